/*
 * Feeds the chat, friend and mail screens of the tests from plain values: static builders fill
 * wire records, pushes and answers, and the run helpers open a screen by name and return it typed.
 * Set-up lays down the town's player first, then raises the building level and connects the game
 * peer, so a screen run afterwards finds both ready. The cooldown helper writes straight to the
 * shared store, which the screens have in common.
 */
#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Scenes/Social/ChatScene.h"
#include "Scenes/Social/FriendScene.h"
#include "Scenes/Social/MailScene.h"
#include "Widgets/RewardItemTips.h"
#include "scenes/Town/TownFixture.h"

// The texts of the chat view's line blocks, oldest first.
inline std::vector<std::string> lineTexts(ChatScene* chat) {
    std::vector<std::string> out;
    // A block without children still adds an empty string, so an index into the result is also the
    // block's index.
    for (std::size_t i = 0; i < chat->getLineCount(); ++i) {
        std::string text;
        engine::Node* block = chat->getLineBlock(i);
        // Children are joined last to first. The test comes before the decrement, so the unsigned
        // index ends cleanly: three children give 2, 1, 0, and none skips the body.
        for (std::size_t j = block->getChildrenCount(); j-- > 0;)
            text += static_cast<engine::LabelTTF*>(block->getChildAt(j))->getString();
        out.push_back(text);
    }
    return out;
}

// The social screens against a scripted peer on the game connection, for the
// player of the town's tests (main city at level 15 here, so that he may
// chat). The store is filled by hand: no dispatcher runs.
class SocialTest : public TownTest {
protected:
    static constexpr const char* kFriendA = "青云子";
    static constexpr const char* kFriendB = "紫霞仙";
    static constexpr const char* kFriendC = "白衣客";

    void SetUp() override {
        TownTest::SetUp();
        setBuildingLevel(15);
        connectGame();
    }

    // A chat record as the push carries it.
    static MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT chatLine(std::uint8_t channel, const std::string& sender,
                                                                 const std::string& text) {
        MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT chat;
        chat.channel = channel;
        setRecordText(chat.senderName, sender);
        setRecordText(chat.text, text);
        return chat;
    }
    static Bytes chatPush(const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT& chat) {
        // Copies the record's memory as it stands, so the bytes follow the struct's own layout,
        // unused tail of a text field included.
        const auto* p = reinterpret_cast<const std::uint8_t*>(&chat);
        return Bytes(p, p + sizeof chat);
    }
    static SFriendInfoToClient friendRecord(std::uint8_t key, const std::string& name, std::uint16_t level, bool online,
                                            std::uint8_t role = 1) {
        // Zeroed first, so a field not set below goes out as 0.
        SFriendInfoToClient f{};
        f.key = key;
        setRecordText(f.name, name);
        f.level = level;
        f.online = online ? 1 : 0;
        f.roleKind = role;
        return f;
    }
    static SMailInfoToClent mailRecord(std::uint32_t id, std::uint8_t type, std::uint8_t read,
                                       std::uint32_t attachment = 0, std::uint32_t count = 0,
                                       const std::string& text = "") {
        SMailInfoToClent m{};
        m.mailId = id;
        m.type = type;
        setRecordText(m.date, "24-05-01 10:00");
        m.attachmentItem = attachment;
        m.attachmentCount = count;
        m.read = read;
        setRecordText(m.body, text);
        return m;
    }
    static void setCooldown(std::uint32_t seconds) {
        // Reads the whole record, changes one field and writes it back, which keeps the other
        // cooldowns.
        SAvatarCDInfoToClient cd = GlobalData::sharedData()->getAvatarCDInfo();
        cd.chatFriendCooldown = seconds;
        GlobalData::sharedData()->setAvatarCDInfo(cd);
    }
    // An answer of 11 bytes.
    static Bytes answer(std::uint8_t category, std::uint8_t id, std::uint8_t result) {
        // A head of 10 bytes from game() and the one result byte.
        return game(category, id).u8(result);
    }

    ChatScene* runChat() {
        runScreen("ChatScene");
        return screen<ChatScene>();
    }
    MailScene* runMail() {
        runScreen("MailScene");
        return screen<MailScene>();
    }
    std::vector<RewardItemTips*> rewardTips() const { return findAll<RewardItemTips>(); }
};
