#pragma once

// The game messages of the town and its main-city building screen. Client
// records are packed, little-endian, built on the stack and sent whole; their
// constructors set only the category and id, every other byte starts as 0.
// Server messages are read with CFMessageReader at the offsets below, after
// checking their size. The refining look-up and its record are the shared
// ones of ComposeMessages.h.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/ServerRecords.h"
#include "Scenes/ComposeMessages.h"
#include "Scenes/ItemMessages.h"
#include "Scenes/RewardMessages.h"
#include "engine/base/ByteBuffer.h"

namespace townmsg {

using coreframework::MSG_BASE_FORWARD;

constexpr std::uint8_t kDataCategory = 21;
constexpr std::uint8_t kChatCategory = 24;
constexpr std::uint8_t kActivityCategory = 30;
constexpr std::uint8_t kTradeCategory = 32;

#pragma pack(push, 1)

// (21,56): raise a building by one level; 0 is the main city, the only one this client raises.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUILDING_UPLEVEL {
    MSG_BASE_FORWARD head{kDataCategory, 56};
    std::uint8_t building = 0;
};
// (21,12): refill all vigour for stones.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_TROOP {
    MSG_BASE_FORWARD head{kDataCategory, 12};
};
// (21,105): the quick battle was used.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_CLICK_QUICK_BATTLE {
    MSG_BASE_FORWARD head{kDataCategory, 105};
};
// (21,106): the secretary panel was opened.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_CLICK_SECRETARY {
    MSG_BASE_FORWARD head{kDataCategory, 106};
};
// (30,0): ask for the opening times of the activities.
struct MSG_CLIENT2GAME_ACTIVITY_CLIENT_REQUEST_OPENED_ACTIVITY {
    MSG_BASE_FORWARD head{kActivityCategory, 0};
};
// (32,3): ask to enter the trading house.
struct MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_PLAYER_TRADE {
    MSG_BASE_FORWARD head{kTradeCategory, 3};
};

#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUILDING_UPLEVEL) == 11, "(21,56) is 11 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_TROOP) == 10, "(21,12) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_CLICK_QUICK_BATTLE) == 10, "(21,105) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_CLICK_SECRETARY) == 10, "(21,106) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_ACTIVITY_CLIENT_REQUEST_OPENED_ACTIVITY) == 10, "(30,0) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_PLAYER_TRADE) == 10, "(32,3) is 10 bytes");

// The timed rewards' claim (21,66) and its answer (21,67), shared with the welfare screens.
using ::kGetRewardAck;
using ::kGetRewardAckSize;
using ::kRewardOnline;
using ::kRewardSymbol;
using ::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GET_REWARD;

// Server messages the town and the building screen read: id, size, fields.
constexpr std::uint8_t kBuildingUpgradeAck = 57;     // (21,57)
constexpr std::size_t kBuildingUpgradeAckSize = 11;  // result u8 at 10: 0 upgraded
// (21,17) is shared with the other screens that buy and handle items.
using itemmsg::kItemResult;
using itemmsg::kItemResultSize;
constexpr std::uint32_t kItemHandleBuyTroop = itemmsg::ITEM_HANDLE_BUY_TROOP;
constexpr std::uint8_t kAddItem = 20;       // (21,20)
constexpr std::uint8_t kNpcResult = 44;     // (21,44)
constexpr std::size_t kNpcResultSize = 18;  // result u32 at 10, operation u32 at 14
constexpr std::uint32_t kNpcHandleComposeInfo = 12;
constexpr std::uint32_t kNpcHandleNotFound = 6;
constexpr std::uint8_t kCollectAck = 63;         // (21,63)
constexpr std::uint8_t kUpdateAvatar = 85;       // (21,85)
constexpr std::uint8_t kUpdateAccount = 86;      // (21,86)
constexpr std::size_t kUpdateSize = 15;          // type u8 at 10, value u32 at 11
constexpr std::uint8_t kAddMail = 93;            // (21,93)
constexpr std::uint8_t kChatLine = 1;            // (24,1)
constexpr std::uint8_t kOpenedActivityAck = 1;   // (30,1)
constexpr std::uint8_t kTradeResult = 10;        // (32,10)
constexpr std::size_t kTradeResultSize = 12;     // result u8 at 10, request id u8 at 11
constexpr std::uint8_t kTradeRequestPlayer = 3;  // the request id of (32,3)
constexpr std::uint8_t kTradeList = 17;          // (32,17)
constexpr std::size_t kTradeListHeadSize = 11;   // count u8 at 10, 43-byte records from 11

// Sends a record on the game connection with write tag 0.
template <class Record>
void send(const Record& record) {
    coreframework::CFNetwork::sharedNetwork()->sendMessage(engine::ByteBuffer::create(&record, sizeof(Record)), 0);
}

}  // namespace townmsg
