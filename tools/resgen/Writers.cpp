#include "tools/resgen/Writers.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace resgen {

namespace {

struct File {
    std::FILE* handle = nullptr;
    explicit File(const std::string& path) : handle(std::fopen(path.c_str(), "wb")) {}
    ~File() {
        if (handle) std::fclose(handle);
    }
    // False when buffered bytes cannot be written out.
    bool close() {
        const bool ok = std::fclose(handle) == 0;
        handle = nullptr;
        return ok;
    }
};

std::string cannotWrite(const std::string& path) { return "cannot write " + path + ": " + std::strerror(errno); }

// libpng reports errors by a call that must not return; its message is kept
// and the write jumps back to its start.
struct PngFailure {
    char message[256] = {};
};

void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

void onJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

void onJpegMessage(j_common_ptr) {}

// One pixel, then the filled part copied onto the rest in doubling steps:
// quick even in an unoptimised build.
void fillSpan(std::uint8_t* row, unsigned int from, unsigned int to, const Colour& c) {
    if (from >= to) return;
    std::uint8_t* start = row + static_cast<std::size_t>(from) * 4;
    const std::size_t bytes = static_cast<std::size_t>(to - from) * 4;
    start[0] = c.r;
    start[1] = c.g;
    start[2] = c.b;
    start[3] = c.a;
    for (std::size_t done = 4; done < bytes; done *= 2) std::memcpy(start + done, start, std::min(done, bytes - done));
}

Colour darker(const Colour& c) {
    return {static_cast<std::uint8_t>(c.r / 2), static_cast<std::uint8_t>(c.g / 2), static_cast<std::uint8_t>(c.b / 2),
            c.a};
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void putLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

Colour colourFor(const std::string& name) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return {static_cast<std::uint8_t>(64 + (h & 0x7f)), static_cast<std::uint8_t>(64 + ((h >> 8) & 0x7f)),
            static_cast<std::uint8_t>(64 + ((h >> 16) & 0x7f)), 255};
}

bool writePng(const std::string& path, unsigned int width, unsigned int height, const RowPainter& paint,
              const std::string& title, std::string& error) {
    File file(path);
    if (!file.handle) {
        error = cannotWrite(path);
        return false;
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory writing " + path;
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = path + ": " + failure.message;
        return false;
    }
    png_init_io(png, file.handle);
    // Flat colours compress to almost nothing without row filters and at the
    // fastest level; trying every filter on every row would dominate the build.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_text text;
    std::memset(&text, 0, sizeof text);
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Title");
    text.text = const_cast<char*>(title.c_str());
    text.text_length = title.size();
    png_set_text(png, info, &text, 1);
    png_write_info(png, info);
    for (unsigned int y = 0; y < height; ++y) {
        paint(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (!file.close()) {
        error = cannotWrite(path);
        return false;
    }
    return true;
}

bool writeJpeg(const std::string& path, unsigned int width, unsigned int height, const RowPainter& paint,
               const std::string& title, std::string& error) {
    File file(path);
    if (!file.handle) {
        error = cannotWrite(path);
        return false;
    }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * 4);
    std::vector<JSAMPLE> rgb(static_cast<std::size_t>(width) * 3);
    jpeg_compress_struct info;
    JpegError jpegError;
    info.err = jpeg_std_error(&jpegError.manager);
    jpegError.manager.error_exit = onJpegError;
    jpegError.manager.output_message = onJpegMessage;
    if (setjmp(jpegError.jump)) {
        jpeg_destroy_compress(&info);
        error = path + ": " + jpegError.message;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.handle);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(title.data()),
                      static_cast<unsigned int>(title.size() < 65533 ? title.size() : 65533));
    JSAMPROW rows[1] = {rgb.data()};
    while (info.next_scanline < info.image_height) {
        paint(info.next_scanline, rgba.data());
        for (unsigned int x = 0; x < width; ++x) std::memcpy(&rgb[x * 3], &rgba[x * 4], 3);
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (!file.close()) {
        error = cannotWrite(path);
        return false;
    }
    return true;
}

bool writeFlatPicture(const std::string& path, unsigned int width, unsigned int height, const Colour& colour,
                      const std::string& title, std::string& error) {
    const Colour border = darker(colour);
    const RowPainter paint = [&](unsigned int y, std::uint8_t* row) {
        if (y == 0 || y + 1 == height) {
            fillSpan(row, 0, width, border);
            return;
        }
        fillSpan(row, 0, width, colour);
        fillSpan(row, 0, 1, border);
        fillSpan(row, width - 1, width, border);
    };
    return endsWith(path, ".jpg") ? writeJpeg(path, width, height, paint, title, error)
                                  : writePng(path, width, height, paint, title, error);
}

bool writeAtlas(const std::string& path, unsigned int width, unsigned int height, const std::vector<AtlasRect>& rects,
                const std::string& title, std::string& error) {
    const RowPainter paint = [&](unsigned int y, std::uint8_t* row) {
        std::memset(row, 0, static_cast<std::size_t>(width) * 4);
        for (const AtlasRect& r : rects) {
            if (y < r.y || y >= r.y + r.height) continue;
            const bool edge = y == r.y || y + 1 == r.y + r.height;
            if (edge) {
                fillSpan(row, r.x, r.x + r.width, darker(r.colour));
            } else {
                fillSpan(row, r.x, r.x + r.width, r.colour);
                fillSpan(row, r.x, r.x + 1, darker(r.colour));
                fillSpan(row, r.x + r.width - 1, r.x + r.width, darker(r.colour));
            }
        }
    };
    return writePng(path, width, height, paint, title, error);
}

std::string silentWav() {
    constexpr std::uint32_t kRate = 44100;
    constexpr std::uint32_t kSamples = 441;
    constexpr std::uint32_t kDataBytes = kSamples * 2;
    std::string out = "RIFF";
    putLE(out, 36 + kDataBytes, 4);
    out += "WAVEfmt ";
    putLE(out, 16, 4);         // fmt chunk size
    putLE(out, 1, 2);          // PCM
    putLE(out, 1, 2);          // mono
    putLE(out, kRate, 4);      // sample rate
    putLE(out, kRate * 2, 4);  // bytes per second
    putLE(out, 2, 2);          // block align
    putLE(out, 16, 2);         // bits per sample
    out += "data";
    putLE(out, kDataBytes, 4);
    out.append(kDataBytes, '\0');
    return out;
}

std::string silentMp3() {
    // Sync, MPEG-1, layer III, no CRC; 128 kbit/s, 44.1 kHz, no padding;
    // mono, original. Zero side information and main data decode to silence.
    constexpr std::size_t kFrameBytes = 144 * 128000 / 44100;  // 417
    std::string out(kFrameBytes, '\0');
    out[0] = static_cast<char>(0xFF);
    out[1] = static_cast<char>(0xFB);
    out[2] = static_cast<char>(0x90);
    out[3] = static_cast<char>(0xC4);
    return out;
}

std::string placeholderTtf() {
    // sfnt version 1.0, no tables, so search range, entry selector and range
    // shift are 0 as well (big-endian).
    return std::string("\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12);
}

bool writeBytes(const std::string& path, const std::string& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = cannotWrite(path);
        return false;
    }
    return true;
}

}  // namespace resgen
