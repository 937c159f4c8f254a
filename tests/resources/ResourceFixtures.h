/*
 * Gives tests a temporary folder that is deleted together with its owner, and helpers that write a
 * file, read one back as raw bytes or take a picture's size from its header. The helpers take
 * whole paths, which the folder object builds from plain file names.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/ui/Image.h"

// A fresh folder under the system temp folder, removed with its content.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/fc_res_XXXXXX";
        // mkdtemp overwrites the six X characters in the string's own buffer, so pattern then
        // holds the real name. If it fails, m_path stays empty and the destructor removes nothing.
        if (mkdtemp(&pattern[0])) m_path = pattern;
    }
    ~ScratchFolder() {
        // With an error_code, remove_all reports file system errors there instead of throwing from
        // a destructor.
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

// The size in a PNG's or JPEG's header, as the engine reads it.
inline PictureInfo readPictureHeader(const std::string& path) {
    engine::Image::Info info;
    if (!engine::Image::readHeader(path, info)) return {};
    return {info.width, info.height, true};
}
