#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Data/GlobalData.h"
#include "Data/ServerRecords.h"
#include "Widgets/TipsDialog.h"
#include "engine/base/ByteBuffer.h"
#include "engine/io/FileUtils.h"
#include "support/ScreenTest.h"

// Puts "Config/<file>" (the header and the rows, with their CR LF) under
// `dir`, puts `dir` in front of the search paths and drops the store, so the
// next GlobalData::sharedData() reads it in place of the shipped table. The
// test then releases the store again for the next one.
inline void installTable(const std::string& dir, const std::string& file, const std::string& text) {
    const std::filesystem::path config = std::filesystem::path(dir) / "Config";
    std::filesystem::create_directories(config);
    std::ofstream(config / file, std::ios::binary) << text;
    std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
    if (paths.empty() || paths.front() != dir) paths.insert(paths.begin(), dir);
    engine::FileUtils::getInstance()->setSearchPaths(paths);
    GlobalData::releaseData();
}

// A chat line as the server sends it.
inline MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT chatLine(std::uint8_t channel, const std::string& speaker,
                                                             const std::string& text) {
    MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT line{};
    line.channel = channel;
    // Texts as long as their field go without a terminator, as the server may send them.
    std::memcpy(line.senderName, speaker.data(), std::min(speaker.size(), sizeof line.senderName));
    std::memcpy(line.text, text.data(), std::min(text.size(), sizeof line.text));
    return line;
}

// The shared widgets' tests: a screen test with the game store emptied of
// any player before and after.
class WidgetTest : public testkit::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        GlobalData::sharedData()->clear();
    }
    void TearDown() override {
        TipsDialog::releaseTipsDialog();
        if (m_ownTables)
            GlobalData::releaseData();  // the next test loads the shipped tables
        else
            GlobalData::sharedData()->clear();
        ScreenTest::TearDown();
    }

    static GlobalData* data() { return GlobalData::sharedData(); }

    // A configuration table of our own in front of the shipped ones, for
    // the store the next data() call builds (installTable).
    void useTable(const std::string& file, const std::string& text) {
        installTable(tempDir(), file, text);
        m_ownTables = true;
    }

    // A screen layer (named as its class) in a scene on the stage.
    engine::Layer* runScreen() {
        engine::Layer* screen = engine::Layer::create();
        runNode(screen);
        return screen;
    }

    template <class Record>
    static engine::ByteBuffer* bufferOf(const Record& record, std::size_t length = sizeof(Record)) {
        return engine::ByteBuffer::create(reinterpret_cast<const std::uint8_t*>(&record), length);
    }

private:
    bool m_ownTables = false;
};
