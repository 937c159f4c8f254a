#pragma once

// The game messages of the mission book, the welfare panel and the sign-in
// screen. Client records are packed, little-endian, built on the stack and
// sent whole; their constructors set only the category and id. Server
// messages are read with CFMessageReader at the offsets below, after checking
// their size. The timed rewards' claim is shared (Scenes/RewardMessages.h),
// the mission claim is the scene manager's (Shell/SceneManager.h).

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"
#include "CoreFramework/CFMessageWriter.h"
#include "CoreFramework/CFNetwork.h"
#include "Scenes/RewardMessages.h"

namespace welfaremsg {

using coreframework::MSG_BASE_FORWARD;

constexpr std::uint8_t kDataCategory = 21;
constexpr std::uint8_t kMissionCategory = 27;

#pragma pack(push, 1)
// (21,68): eat the ginseng fruit.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_GET_FRUIT {
    MSG_BASE_FORWARD head{kDataCategory, 68};
};
// (21,70): take one of the daily login gifts.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_GET_EVERYDAYLOGINREWARD {
    MSG_BASE_FORWARD head{kDataCategory, 70};
    std::uint8_t gift = 0;  // kLoginGift...
};
// (21,72): take the next main-city level gift.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_GET_10LEVELREWARD {
    MSG_BASE_FORWARD head{kDataCategory, 72};
};
#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_GET_FRUIT) == 10, "(21,68) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_GET_EVERYDAYLOGINREWARD) == 11, "(21,70) is 11 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_GET_10LEVELREWARD) == 10, "(21,72) is 10 bytes");

// The daily login gifts of (21,70).
constexpr std::uint8_t kLoginGiftEgg = 0;
constexpr std::uint8_t kLoginGiftVigour = 1;
constexpr std::uint8_t kLoginGiftSilver = 2;
constexpr std::uint8_t kLoginGiftCoupons = 3;

// Server messages: id, size, fields.
constexpr std::uint8_t kFruitAck = 69;           // (21,69)
constexpr std::size_t kFruitAckSize = 11;        // result u8 at 10
constexpr std::uint8_t kLoginGiftAck = 71;       // (21,71)
constexpr std::size_t kLoginGiftAckSize = 11;    // result u8 at 10
constexpr std::uint8_t kLevelGiftAck = 73;       // (21,73)
constexpr std::size_t kLevelGiftAckSize = 11;    // result u8 at 10
constexpr std::uint8_t kUpdateAvatar = 85;       // (21,85)
constexpr std::size_t kUpdateSize = 15;          // type u8 at 10, value u32 at 11
constexpr std::uint8_t kMissionOverAck = 4;      // (27,4)
constexpr std::size_t kMissionOverAckSize = 11;  // result u8 at 10

// Sends a record on the game connection with write tag 0.
template <class Record>
void send(const Record& record) {
    coreframework::CFNetwork::sharedNetwork()->sendMessage(coreframework::CFMessageWriter().record(record).buffer(), 0);
}

}  // namespace welfaremsg
