/*
 * Reads size and alpha from PNG and JPEG headers without decoding pixels, and writes both formats
 * row by row from a painter callback. For reading, the leading bytes choose the library that
 * parses the header. The JPEG reader and both writers are left by longjmp when the library reports
 * an error, so each sets its jump point before the library calls that can jump, destroys the
 * library's struct there and returns false. Working state is local to each call.
 */
#include "engine/ui/Image.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine {

namespace {

Image::Format sniff(const std::string& path) {
    unsigned char sig[8] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Image::Format::Unknown;
    const std::size_t n = std::fread(sig, 1, sizeof sig, f);
    std::fclose(f);
    // The byte count is checked too: a file shorter than eight bytes cannot match as PNG, and the
    // JPEG test needs three bytes.
    if (n == 8 && png_sig_cmp(sig, 0, 8) == 0) return Image::Format::PNG;
    if (n >= 3 && sig[0] == 0xFF && sig[1] == 0xD8 && sig[2] == 0xFF) return Image::Format::JPEG;
    return Image::Format::Unknown;
}

bool readPngHeader(const std::string& path, Image::Info& out) {
    png_image image;
    // libpng expects the struct zeroed and its version set before the begin call. As the read is
    // never finished, png_image_free() has to release what that call set up.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        png_image_free(&image);
        return false;
    }
    out.width = image.width;
    out.height = image.height;
    out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png_image_free(&image);
    return out.width > 0 && out.height > 0;
}

// libjpeg reports errors by a call that must not return; jump back instead
// of letting it end the process, keeping its message. Warnings are dropped.
struct JpegError {
    // Must stay the first member: error_exit receives a pointer to mgr and casts it back to the
    // whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};

    // Fills mgr with the library's defaults, then replaces two handlers. The caller stores the
    // returned pointer in info.err and must call setjmp() on `jump` before any further libjpeg
    // call, or an error would jump to an unset place.
    jpeg_error_mgr* install() {
        jpeg_error_mgr* standard = jpeg_std_error(&mgr);
        mgr.error_exit = [](j_common_ptr info) {
            auto* error = reinterpret_cast<JpegError*>(info->err);
            info->err->format_message(info, error->message);
            std::longjmp(error->jump, 1);
        };
        mgr.output_message = [](j_common_ptr) {};
        return standard;
    }
};

bool readJpegHeader(std::FILE* file, Image::Info& out) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = error.install();
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    // TRUE makes a file that holds only tables and no image an error, which takes the jump above.
    jpeg_read_header(&info, TRUE);
    out.width = info.image_width;
    out.height = info.image_height;
    out.hasAlpha = false;
    jpeg_destroy_decompress(&info);
    return out.width > 0 && out.height > 0;
}

// A file written through stdio; closed on every path, and its close checked.
struct OutputFile {
    std::FILE* handle = nullptr;
    explicit OutputFile(const std::string& path) : handle(std::fopen(path.c_str(), "wb")) {}
    ~OutputFile() {
        if (handle) std::fclose(handle);
    }
    // False when buffered bytes cannot be written out.
    bool close() {
        // Buffered bytes may fail to reach the disk only at this point, so the result counts.
        // Clearing the handle keeps the destructor from closing it twice.
        const bool ok = std::fclose(handle) == 0;
        handle = nullptr;
        return ok;
    }
};

// Returns false so that a caller can set the message and leave in one statement.
bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Reads errno, so it has to be called before anything else can change it.
std::string cannotWrite(const std::string& path) { return "cannot write " + path + ": " + std::strerror(errno); }

// libpng reports errors by a call that must not return: its message is kept
// and the write jumps back to its start.
struct PngFailure {
    char message[256] = {};
};

void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    // Copied before the jump, which does not return here; a message longer than 255 characters is
    // cut.
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool Image::readHeader(const std::string& fullPath, Info& out) {
    out = Info();
    const Format format = sniff(fullPath);
    bool ok = false;
    if (format == Format::PNG) {
        ok = readPngHeader(fullPath, out);
    } else if (format == Format::JPEG) {
        std::FILE* f = std::fopen(fullPath.c_str(), "rb");
        if (f) {
            ok = readJpegHeader(f, out);
            std::fclose(f);
        }
    }
    if (!ok) {
        // A reader may have filled some fields before it failed, for example a height beside a
        // width of 0, so they are cleared again.
        out = Info();
        return false;
    }
    out.format = format;
    return true;
}

bool Image::writePNG(const std::string& path, unsigned int width, unsigned int height, const RowPainter& paint,
                     const std::string& title, std::string* error) {
    // Refused before the file is opened, because opening with "wb" would empty an existing
    // picture.
    if (width == 0 || height == 0) return fail(error, path + ": a picture of no size");
    OutputFile file(path);
    if (!file.handle) return fail(error, cannotWrite(path));
    // The file and the row buffer are made before setjmp(), so a jump back skips neither
    // destructor and the return in the error branch still cleans up both.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers both failed creations; the destroy call accepts a null png.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return fail(error, "out of memory writing " + path);
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return fail(error, path + ": " + failure.message);
    }
    png_init_io(png, file.handle);
    // Flat colours compress to almost nothing without row filters and at the
    // fastest level; trying every filter on every row would dominate a build
    // that writes thousands of pictures.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_text text;
    std::memset(&text, 0, sizeof text);
    // The text has to be set before png_write_info(), which writes it ahead of the pixels.
    if (!title.empty()) {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("Title");
        text.text = const_cast<char*>(title.c_str());
        text.text_length = title.size();
        png_set_text(png, info, &text, 1);
    }
    png_write_info(png, info);
    // One buffer serves all rows and still holds the previous row when paint is called, so the
    // painter must fill all width x 4 bytes.
    for (unsigned int y = 0; y < height; ++y) {
        paint(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file.close() || fail(error, cannotWrite(path));
}

bool Image::writeJPEG(const std::string& path, unsigned int width, unsigned int height, const RowPainter& paint,
                      const std::string& title, std::string* error) {
    if (width == 0 || height == 0) return fail(error, path + ": a picture of no size");
    OutputFile file(path);
    if (!file.handle) return fail(error, cannotWrite(path));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * 4);
    std::vector<JSAMPLE> rgb(static_cast<std::size_t>(width) * 3);
    jpeg_compress_struct info;
    JpegError jpegError;
    info.err = jpegError.install();
    if (setjmp(jpegError.jump)) {
        jpeg_destroy_compress(&info);
        return fail(error, path + ": " + jpegError.message);
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.handle);
    info.image_width = width;
    info.image_height = height;
    // JPEG stores no alpha, so three components are announced. The colour space must be set before
    // jpeg_set_defaults(), which derives its settings from it.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    // A marker's 16-bit length counts its own two bytes, which leaves 65535 - 2 = 65533 for the
    // text; a longer title is cut. The marker must come after jpeg_start_compress() and before the
    // first row.
    if (!title.empty())
        jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(title.data()),
                          static_cast<unsigned int>(std::min<std::size_t>(title.size(), 65533)));
    JSAMPROW rows[1] = {rgb.data()};
    // jpeg_write_scanlines() advances next_scanline, which makes it both the loop counter and the
    // row number for the painter.
    while (info.next_scanline < info.image_height) {
        paint(info.next_scanline, rgba.data());
        // Drops each fourth byte: pixel 2 goes from bytes 8 to 10 of rgba to bytes 6 to 8 of rgb.
        for (unsigned int x = 0; x < width; ++x) std::memcpy(&rgb[x * 3], &rgba[x * 4], 3);
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return file.close() || fail(error, cannotWrite(path));
}

namespace {
Image::RowPainter solid(unsigned int width, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    // The values are captured by copy, so the painter can be used after this function returns. For
    // a width of 3, i takes 0, 4 and 8.
    return [=](unsigned int, std::uint8_t* row) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(width) * 4; i += 4) {
            row[i] = r;
            row[i + 1] = g;
            row[i + 2] = b;
            row[i + 3] = a;
        }
    };
}
}  // namespace

bool Image::writeSolidPNG(const std::string& path, unsigned int width, unsigned int height, std::uint8_t r,
                          std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return writePNG(path, width, height, solid(width, r, g, b, a));
}

bool Image::writeSolidJPEG(const std::string& path, unsigned int width, unsigned int height, std::uint8_t r,
                           std::uint8_t g, std::uint8_t b) {
    // The 255 only completes the RGBA row; writeJPEG() drops it.
    return writeJPEG(path, width, height, solid(width, r, g, b, 255));
}

}  // namespace engine
