#pragma once

#include <jpeglib.h>
#include <png.h>
#include <stdlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh folder under the system temp folder, removed with its content.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/fc_res_XXXXXX";
        if (mkdtemp(&pattern[0])) m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct PictureInfo {
    unsigned int width = 0, height = 0;
    bool ok = false;
};

// The size in a PNG's or JPEG's header, read with the image libraries.
inline PictureInfo readPictureHeader(const std::string& path) {
    PictureInfo info;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str())) {
        info = {image.width, image.height, true};
        png_image_free(&image);
        return info;
    }
    png_image_free(&image);

    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return info;
    struct Error {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    } error;
    jpeg_decompress_struct jpeg;
    jpeg.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<Error*>(c->err)->jump, 1); };
    error.manager.output_message = [](j_common_ptr) {};
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&jpeg);
        std::fclose(file);
        return info;
    }
    jpeg_create_decompress(&jpeg);
    jpeg_stdio_src(&jpeg, file);
    jpeg_read_header(&jpeg, TRUE);
    info = {jpeg.image_width, jpeg.image_height, true};
    jpeg_destroy_decompress(&jpeg);
    std::fclose(file);
    return info;
}
