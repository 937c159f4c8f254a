#pragma once

#include <cstring>
#include <string>

#include "Data/ServerRecords.h"
#include "GlobalData.h"
#include "TipsDialog.h"
#include "engine/base/ByteBuffer.h"
#include "support/ScreenTest.h"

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
        GlobalData::sharedData()->clear();
        ScreenTest::TearDown();
    }

    static GlobalData* data() { return GlobalData::sharedData(); }

    // A screen layer (named as its class) in a scene on the stage.
    engine::Layer* runScreen() {
        engine::Layer* screen = engine::Layer::create();
        runNode(screen);
        return screen;
    }

    static MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT chatLine(std::uint8_t channel, const std::string& speaker,
                                                                const std::string& text) {
        MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT line;
        line.channel = channel;
        std::strncpy(line.senderName, speaker.c_str(), sizeof line.senderName);
        std::strncpy(line.text, text.c_str(), sizeof line.text);
        return line;
    }
    template <class Record>
    static engine::ByteBuffer* bufferOf(const Record& record, std::size_t length = sizeof(Record)) {
        return engine::ByteBuffer::create(reinterpret_cast<const std::uint8_t*>(&record), length);
    }
};
