/*
 * Gives file tests a scratch folder, whole-file byte helpers and a recorder of log lines.
 * TempFolder and LogCapture take hold in the constructor and undo it in the destructor, so a test
 * keeps them as members or locals and cleans up nothing itself.
 */
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"

// A fresh folder under the system temp folder, removed with its content.
class TempFolder {
public:
    TempFolder() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/fc_io_XXXXXX";
        // mkdtemp writes the real name over the X's in place. On failure m_path stays empty, which
        // the destructor takes as nothing to remove.
        if (mkdtemp(&pattern[0])) m_path = pattern;
    }
    ~TempFolder() {
        if (!m_path.empty()) {
            // FTW_DEPTH visits content before its folder, since remove needs an empty one;
            // FTW_PHYS keeps links from being followed out of the folder.
            nftw(
                m_path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
                FTW_DEPTH | FTW_PHYS);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Collects the engine log while alive.
class LogCapture {
public:
    LogCapture() {
        // Captures that overlap must end in reverse order, as each puts back the sink it found.
        m_previous = engine::setLogSink([this](const std::string& line) { m_lines.push_back(line); });
    }
    ~LogCapture() { engine::setLogSink(std::move(m_previous)); }
    const std::vector<std::string>& lines() const { return m_lines; }
    // Lines holding `text`.
    std::size_t count(const std::string& text) const {
        std::size_t n = 0;
        for (const std::string& line : m_lines) n += line.find(text) != std::string::npos;
        return n;
    }
    void clear() { m_lines.clear(); }

private:
    std::vector<std::string> m_lines;
    engine::LogSink m_previous;
};
