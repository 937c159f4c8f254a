#include "engine/ui/Image.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

Image::Format sniff(const std::string& path) {
    unsigned char sig[8] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Image::Format::Unknown;
    const std::size_t n = std::fread(sig, 1, sizeof sig, f);
    std::fclose(f);
    if (n == 8 && png_sig_cmp(sig, 0, 8) == 0) return Image::Format::PNG;
    if (n >= 3 && sig[0] == 0xFF && sig[1] == 0xD8 && sig[2] == 0xFF) return Image::Format::JPEG;
    return Image::Format::Unknown;
}

bool readPngHeader(const std::string& path, Image::Info& out) {
    png_image image;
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
// of letting it end the process.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void onJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void onJpegMessage(j_common_ptr) {}

bool readJpegHeader(std::FILE* file, Image::Info& out) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = onJpegError;
    error.mgr.output_message = onJpegMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    out.width = info.image_width;
    out.height = info.image_height;
    out.hasAlpha = false;
    jpeg_destroy_decompress(&info);
    return out.width > 0 && out.height > 0;
}

bool writeJpeg(std::FILE* file, unsigned int width, const std::vector<JSAMPLE>& row, unsigned int height) {
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = onJpegError;
    error.mgr.output_message = onJpegMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    JSAMPROW rows[1] = {const_cast<JSAMPLE*>(row.data())};
    while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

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
        out = Info();
        return false;
    }
    out.format = format;
    return true;
}

bool Image::writePNG(const std::string& path, unsigned int width, unsigned int height,
                     const std::vector<std::uint8_t>& rgba) {
    if (width == 0 || height == 0 || rgba.size() / 4 / width < height) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

bool Image::writeSolidPNG(const std::string& path, unsigned int width, unsigned int height, std::uint8_t r,
                          std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = a;
    }
    return writePNG(path, width, height, pixels);
}

bool Image::writeSolidJPEG(const std::string& path, unsigned int width, unsigned int height, std::uint8_t r,
                           std::uint8_t g, std::uint8_t b) {
    if (width == 0 || height == 0) return false;
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    for (std::size_t i = 0; i < row.size(); i += 3) {
        row[i] = r;
        row[i + 1] = g;
        row[i + 2] = b;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = writeJpeg(f, width, row, height);
    return std::fclose(f) == 0 && ok;
}

}  // namespace engine
