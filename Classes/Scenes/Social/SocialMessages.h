#pragma once

// The game messages of the chat window and its name panel, the friend panel
// and the mailbox. Client records are packed, little-endian, built on the
// stack and sent whole; their constructors set the category and id, every
// other byte starts as 0. Server messages are read with CFMessageReader at
// the offsets below, after checking their size.
//
// The chat line (24,0) is also how other screens call players to them (the
// team lobby, the refining house): they send it as a world line.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "CoreFramework/CFMessage.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/ConfigCells.h"
#include "engine/base/ByteBuffer.h"

namespace socialmsg {

using coreframework::MSG_BASE_FORWARD;

constexpr std::uint8_t kDataCategory = 21;
constexpr std::uint8_t kChatCategory = 24;
constexpr std::uint8_t kMailCategory = 25;
constexpr std::uint8_t kFriendCategory = 26;

// A character name's field: at most 36 bytes of whole characters, then 0.
constexpr std::size_t kNameField = 37;
constexpr std::size_t kChatTextField = 150;

#pragma pack(push, 1)

// (24,0): a chat line, to the world or privately to one character.
struct MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT {
    MSG_BASE_FORWARD head{kChatCategory, 0};
    std::uint16_t length = 0;    // bytes of the text with its terminator
    std::uint8_t privately = 0;  // 1: to `target` alone
    char target[kNameField] = {};
    char text[kChatTextField] = {};

    MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT() = default;
    // A world line, or a private one to `partner` when that is not empty.
    // Both texts are cut at a whole character to fit their fields.
    explicit MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT(const std::string& line, const std::string& partner = "") {
        configcell::copyText(text, line);
        length = static_cast<std::uint16_t>(std::strlen(text) + 1);
        if (partner.empty()) return;
        privately = 1;
        configcell::copyText(target, partner);
    }
};
// (21,103): hit-name money for a character.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_HITNAMEMONEY {
    MSG_BASE_FORWARD head{kDataCategory, 103};
    char name[kNameField] = {};

    explicit MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_HITNAMEMONEY(const std::string& player) {
        configcell::copyText(name, player);
    }
};
// (26,0): ask a character to be a friend.
struct MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_APPLY_FRIEND {
    MSG_BASE_FORWARD head{kFriendCategory, 0};
    char name[kNameField] = {};

    explicit MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_APPLY_FRIEND(const std::string& player) {
        configcell::copyText(name, player);
    }
};
// (26,2): drop a friend, by key.
struct MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_DEL_FRIEND {
    MSG_BASE_FORWARD head{kFriendCategory, 2};
    std::uint8_t key = 0;
};
// (26,4): who of the friends is online, at what level.
struct MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_FRIEND_STATE {
    MSG_BASE_FORWARD head{kFriendCategory, 4};
};
// (26,6): send a friend a blessing, by key.
struct MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_WISHES {
    MSG_BASE_FORWARD head{kFriendCategory, 6};
    std::uint8_t key = 0;
};
// (25,1): a mail was opened; the server marks it read with the mail push.
struct MSG_CLIENT2GAME_MAIL_CLIENT_REQUEST_GAME_READ_MAIL {
    MSG_BASE_FORWARD head{kMailCategory, 1};
    std::uint32_t mailId = 0;
};
// (25,3): delete a mail.
struct MSG_CLIENT2GAME_MAIL_CLIENT_REQUEST_GAME_DELETE_MAIL {
    MSG_BASE_FORWARD head{kMailCategory, 3};
    std::uint32_t mailId = 0;
};
// (25,5): take a mail's attachment.
struct MSG_CLIENT2GAME_MAIL_CLIENT_REQUEST_GAME_CHARGE_ATTACHMENT_MAIL {
    MSG_BASE_FORWARD head{kMailCategory, 5};
    std::uint32_t mailId = 0;
};

#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT) == 200, "(24,0) is 200 bytes");
static_assert(offsetof(MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT, target) == 13, "(24,0) target at 13");
static_assert(offsetof(MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT, text) == 50, "(24,0) text at 50");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_HITNAMEMONEY) == 47, "(21,103) is 47 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_APPLY_FRIEND) == 47, "(26,0) is 47 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_DEL_FRIEND) == 11, "(26,2) is 11 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_FRIEND_STATE) == 10, "(26,4) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_WISHES) == 11, "(26,6) is 11 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_MAIL_CLIENT_REQUEST_GAME_READ_MAIL) == 14, "(25,1) is 14 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_MAIL_CLIENT_REQUEST_GAME_DELETE_MAIL) == 14, "(25,3) is 14 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_MAIL_CLIENT_REQUEST_GAME_CHARGE_ATTACHMENT_MAIL) == 14, "(25,5) is 14 bytes");

// Server messages read here: id, size, fields. Every answer is 11 bytes with
// its result at 10, 0 for done.
constexpr std::size_t kAnswerSize = 11;
constexpr std::size_t kResultAt = 10;
constexpr std::uint8_t kChatLine = 1;              // (24,1): the whole chat record, 237 bytes
constexpr std::uint8_t kAnnouncement = 2;          // (24,2)
constexpr std::size_t kAnnouncementHeadSize = 13;  // flag u8 at 10 (1: a chat line too), text from 13
constexpr std::size_t kAnnouncementFlagAt = 10;
constexpr std::uint8_t kHitNameMoneyAck = 104;    // (21,104)
constexpr std::uint8_t kUpdateAvatar = 85;        // (21,85)
constexpr std::uint8_t kApplyFriendAck = 1;       // (26,1): 0 added, 1 already a friend, 2 offline or unknown
constexpr std::uint8_t kDelFriendAck = 3;         // (26,3)
constexpr std::uint8_t kFriendStateAck = 5;       // (26,5)
constexpr std::size_t kFriendStateHeadSize = 11;  // count u8 at 10, then the entries
constexpr std::size_t kFriendStateEntrySize = 4;  // key u8, level u16, online u8
constexpr std::uint8_t kWishesAck = 7;            // (26,7)
constexpr std::uint8_t kDeleteMailAck = 4;        // (25,4)
constexpr std::uint8_t kChargeAttachmentAck = 6;  // (25,6)

constexpr std::uint8_t kApplyAlreadyFriend = 1;
constexpr std::uint8_t kApplyOfflineOrUnknown = 2;

// Sends a record on the game connection with write tag 0.
template <class Record>
void send(const Record& record) {
    coreframework::CFNetwork::sharedNetwork()->sendMessage(engine::ByteBuffer::create(&record, sizeof(Record)), 0);
}

}  // namespace socialmsg
