#pragma once

// The trading house's messages, category 32: the requests of the egg, pet
// and sale pages, packed, little-endian and built whole (their constructors
// set only the category and id, every other byte starts as 0), and the
// offsets of the replies, read with CFMessageReader after checking their
// size. The player's own goods (TradeGoodInfo) live in GlobalData's trade
// list, which the push dispatcher keeps from (32,11) to (32,13); the town
// sends (32,3) and reads (32,17) itself.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/ServerRecords.h"
#include "engine/base/ByteBuffer.h"

namespace trademsg {

using coreframework::MSG_BASE_FORWARD;

constexpr std::uint8_t kTradeCategory = 32;

// The request ids, which the trade result (32,10) names.
enum TRADE_REQUEST : std::uint8_t {
    TRADE_REQUEST_LOOK_PET_LIST = 0,
    TRADE_REQUEST_LOOK_EGG_LIST = 1,
    TRADE_REQUEST_LOOK_GOOD_DETAIL = 2,
    TRADE_REQUEST_PLAYER_TRADE = 3,
    TRADE_REQUEST_SELL_PET = 4,
    TRADE_REQUEST_SELL_EGG = 5,
    TRADE_REQUEST_RESELL = 6,
    TRADE_REQUEST_CANCEL_SELL = 7,
    TRADE_REQUEST_BUY_GOOD = 8,
    TRADE_REQUEST_GET_GOOD = 9,
};

#pragma pack(push, 1)

// One offer of a page: 0 goods id marks an empty place.
struct TradeGoodToClient {
    std::uint64_t goodsId;  // 0: sent back to look at or buy the good
    std::uint32_t good;     // 8: kind and type, as in TradeGoodInfo
    std::uint32_t price;    // 12: stones
};

// (32,0) and (32,1): a page of the pets, or of the eggs and other items.
struct MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_LOOK_PET_LIST {
    MSG_BASE_FORWARD head{kTradeCategory, TRADE_REQUEST_LOOK_PET_LIST};
    std::uint16_t page = 0;  // the first is 0
};
struct MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_LOOK_EGG_LIST {
    MSG_BASE_FORWARD head{kTradeCategory, TRADE_REQUEST_LOOK_EGG_LIST};
    std::uint16_t page = 0;
};
// (32,2): the whole record of an offer.
struct MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_LOOK_GOOD_DETAIL {
    MSG_BASE_FORWARD head{kTradeCategory, TRADE_REQUEST_LOOK_GOOD_DETAIL};
    std::uint64_t goodsId = 0;
};
// (32,4): put an owned pet up for sale.
struct MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_SELL_PET {
    MSG_BASE_FORWARD head{kTradeCategory, TRADE_REQUEST_SELL_PET};
    std::uint32_t price = 0;
    std::uint8_t petId = 0;  // the low 8 bits of the pet's key
    std::uint8_t slot = 0;   // 1 to 4
};
// (32,5): put an egg of the bag up for sale.
struct MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_SELL_EGG {
    MSG_BASE_FORWARD head{kTradeCategory, TRADE_REQUEST_SELL_EGG};
    std::uint32_t price = 0;
    std::uint16_t position = 0;
    std::uint8_t slot = 0;
};
// (32,6): put an ended sale up again.
struct MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_RESELL {
    MSG_BASE_FORWARD head{kTradeCategory, TRADE_REQUEST_RESELL};
    std::uint32_t price = 0;
    std::uint8_t slot = 0;
};
// (32,7): withdraw a running sale.
struct MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_CANCEL_SELL {
    MSG_BASE_FORWARD head{kTradeCategory, TRADE_REQUEST_CANCEL_SELL};
    std::uint8_t slot = 0;
};
// (32,8): buy an offer; the good then waits in slot 0.
struct MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_BUY_GOOD {
    MSG_BASE_FORWARD head{kTradeCategory, TRADE_REQUEST_BUY_GOOD};
    std::uint64_t goodsId = 0;
};
// (32,9): take the good of a slot: 0 the bought one, 1 to 4 an ended sale's.
struct MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_GET_GOOD {
    MSG_BASE_FORWARD head{kTradeCategory, TRADE_REQUEST_GET_GOOD};
    std::uint8_t slot = 0;
};

#pragma pack(pop)

static_assert(sizeof(TradeGoodToClient) == 16, "an offer is 16 bytes");
static_assert(offsetof(TradeGoodToClient, good) == 8 && offsetof(TradeGoodToClient, price) == 12, "an offer's fields");
static_assert(sizeof(MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_LOOK_PET_LIST) == 12, "(32,0) is 12 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_LOOK_EGG_LIST) == 12, "(32,1) is 12 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_LOOK_GOOD_DETAIL) == 18, "(32,2) is 18 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_SELL_PET) == 16, "(32,4) is 16 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_SELL_EGG) == 17, "(32,5) is 17 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_RESELL) == 15, "(32,6) is 15 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_CANCEL_SELL) == 11, "(32,7) is 11 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_BUY_GOOD) == 18, "(32,8) is 18 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_GET_GOOD) == 11, "(32,9) is 11 bytes");

// The replies the pages read: id, size, fields.
constexpr std::uint8_t kTradeResult = 10;     // (32,10)
constexpr std::size_t kTradeResultSize = 12;  // result u8 at 10, the request answered u8 at 11
constexpr std::size_t kTradeResultAt = 10;
constexpr std::size_t kTradeRequestAt = 11;
constexpr std::uint8_t kLookPetListAck = 14;  // (32,14)
constexpr std::uint8_t kLookEggListAck = 15;  // (32,15)
constexpr std::size_t kPageSize = 6;
constexpr std::size_t kListAckSize = 108;  // page count u16 at 10, six offers from 12
constexpr std::size_t kPageCountAt = 10;
constexpr std::size_t kOffersAt = 12;
constexpr std::uint8_t kLookGoodDetailAck = 16;  // (32,16)
constexpr std::size_t kDetailAckSize = 53;       // a TradeGoodInfo at 10
constexpr std::size_t kDetailAt = 10;
static_assert(kOffersAt + kPageSize * sizeof(TradeGoodToClient) == kListAckSize, "a page reply is whole");
static_assert(kDetailAt + sizeof(TradeGoodInfo) == kDetailAckSize, "a detail reply is whole");

// Results of (32,10).
enum TRADE_RESULT : std::uint8_t {
    TRADE_RESULT_SUCCESS = 0,
    TRADE_RESULT_LOOK_FAILED = 1,
    TRADE_RESULT_GOOD_GONE = 2,
    TRADE_RESULT_SYSTEM_ERROR = 3,
};

// Slot 0 holds a bought good until it is picked up; 1 to 4 are the sales.
constexpr std::uint8_t kBoughtSlot = 0;
constexpr std::uint8_t kFirstSaleSlot = 1;
constexpr std::uint8_t kLastSaleSlot = 4;

// The sale state of TradeGoodInfo::timeLeft, besides the milliseconds a running sale has left.
constexpr std::uint32_t kSaleExpired = 0;
constexpr std::uint32_t kSaleWithdrawn = 1;

// The kind and type word: the top bit marks a pet whatever the rest says.
constexpr bool isPet(std::uint32_t good) { return (good & kTradeGoodPetBit) != 0; }
// The npc type of a pet or the item type of anything else.
constexpr std::uint32_t typeOf(std::uint32_t good) { return good & ~kTradeGoodPetBit; }

// Sends a record on the game connection with write tag 0.
template <class Record>
void send(const Record& record) {
    coreframework::CFNetwork::sharedNetwork()->sendMessage(engine::ByteBuffer::create(&record, sizeof(Record)), 0);
}

}  // namespace trademsg
