/*
 * Gives data tests a known resource root and a way to read the log. Setup saves the global search
 * settings, a test may then switch to temporary files, and teardown restores what was saved.
 * Tables are loaded inside GlobalData::sharedData(), so a test has to choose its root before that
 * call.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Data/GlobalData.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

// Points the file lookup at a resource root for the test and drops the data
// store afterwards, so every test builds its own.
class DataFixture : public ::testing::Test {
protected:
    static std::string shippedResources() { return FC_RESOURCES_DIR; }

    void useResources(const std::string& root) {
        engine::FileUtils::getInstance()->setSearchPaths({root});
        engine::FileUtils::getInstance()->setResourceDirectory("");
    }
    void SetUp() override {
        // Both settings are read before useResources overwrites them, otherwise TearDown would
        // restore the test's own root.
        m_savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        m_savedDirectory = engine::FileUtils::getInstance()->getResourceDirectory();
        GlobalData::releaseData();
        useResources(shippedResources());
    }
    void TearDown() override {
        GlobalData::releaseData();
        if (!m_tempRoot.empty()) std::filesystem::remove_all(m_tempRoot);
        engine::FileUtils::getInstance()->setSearchPaths(m_savedPaths);
        engine::FileUtils::getInstance()->setResourceDirectory(m_savedDirectory);
    }

    // A fresh resource root of this test's own, holding the given files.
    std::string makeResources(const std::vector<std::pair<std::string, std::string>>& files) {
        // One directory serves the whole test, so a second call adds files to it or overwrites
        // those of the same name. mkdtemp fills in the X characters in place, which is why pattern
        // holds the real path afterwards.
        if (m_tempRoot.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "fc-data-XXXXXX").string();
            m_tempRoot = ::mkdtemp(&pattern[0]) ? pattern : std::string();
        }
        for (const auto& [name, bytes] : files) {
            const std::filesystem::path path = std::filesystem::path(m_tempRoot) / name;
            std::filesystem::create_directories(path.parent_path());
            // Binary mode keeps the "\r\n" line ends exactly as the test wrote them.
            std::ofstream(path, std::ios::binary) << bytes;
        }
        return m_tempRoot;
    }

private:
    std::string m_tempRoot;
    std::vector<std::string> m_savedPaths;
    std::string m_savedDirectory;
};

// Captures the log while alive.
class LogCapture {
public:
    LogCapture() {
        m_previous = engine::setLogSink([this](const std::string& line) { m_lines.push_back(line); });
    }
    // The sink holds this object's address, so it must be replaced before the object goes. Nested
    // captures unwind in reverse order.
    ~LogCapture() { engine::setLogSink(m_previous); }
    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(const std::string& text) const {
        for (const std::string& line : m_lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    engine::LogSink m_previous;
    std::vector<std::string> m_lines;
};
