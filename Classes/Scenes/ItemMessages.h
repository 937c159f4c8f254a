#pragma once

// The item messages more than one family of screens uses: the purchase
// request (21,8), sent by the shops, the pet-catching screen and the
// strengthening screen's stone panels, and the generic item result (21,17)
// that answers it and the other item requests. The request is packed,
// little-endian and built whole; the result is read with CFMessageReader at
// the offsets below after checking its size.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "engine/base/ByteBuffer.h"
#include "engine/base/Log.h"

namespace itemmsg {

constexpr std::uint8_t kDataCategory = 21;

// Where a purchase is made, and so which table its row comes from.
enum BUY_ITEM_SHOP : std::uint8_t {
    BUY_ITEM_SHOP_SILVER = 0,    // a row of "Config/shop.txt"
    BUY_ITEM_SHOP_MALL = 1,      // a row of "Config/mall.txt"
    BUY_ITEM_SHOP_DISCOUNT = 2,  // a "Config/mall.txt" row of the discount tab
    BUY_ITEM_SHOP_GLAMOUR = 3,   // a row of "Config/Charmall.txt"
};

#pragma pack(push, 1)
// (21,8): buy `count` pieces of the good at `index` of the row's "Itemlist".
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_ITEM {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 8};
    std::uint8_t shop = 0;    // a BUY_ITEM_SHOP
    std::uint16_t row = 0;    // "ShopID", "MallID" or "CharMallID"
    std::uint16_t index = 0;  // from 0
    std::uint16_t count = 0;
};
#pragma pack(pop)
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_ITEM) == 17, "(21,8) is 17 bytes");

// Sends the purchase request on the game connection with write tag 0; the
// numbers go out as their low 16 bits.
inline void sendBuyItem(BUY_ITEM_SHOP shop, std::uint32_t row, std::uint32_t index, std::uint32_t count) {
    MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_ITEM request;
    request.shop = shop;
    request.row = static_cast<std::uint16_t>(row);
    request.index = static_cast<std::uint16_t>(index);
    request.count = static_cast<std::uint16_t>(count);
    coreframework::CFNetwork::sharedNetwork()->sendMessage(engine::ByteBuffer::create(&request, sizeof request), 0);
}

// (21,17), MSG_CLIENT2GAME_DATA_GAME_REPLY_ITEM_RESULT: result u32 at 10,
// operation u32 at 14.
constexpr std::uint8_t kItemResult = 17;
constexpr std::size_t kItemResultSize = 18;
constexpr std::size_t kItemResultAt = 10;
constexpr std::size_t kItemOperationAt = 14;
constexpr std::uint32_t ITEM_HANDLE_SUCCESS = 0;

// The request a (21,17) answers.
enum ITEM_HANDLE_TYPE : std::uint32_t {
    ITEM_HANDLE_EQUIP = 1,      // (21,4)
    ITEM_HANDLE_LEVELUP = 3,    // (21,6)
    ITEM_HANDLE_INHERIT = 4,    // (21,7)
    ITEM_HANDLE_BUY = 5,        // (21,8)
    ITEM_HANDLE_SELL = 6,       // (21,9), and the fate stones' (35,8)
    ITEM_HANDLE_USE = 7,        // (21,10)
    ITEM_HANDLE_OPEN_BAG = 8,   // (21,11)
    ITEM_HANDLE_BUY_TROOP = 9,  // (21,12)
};

// Its results besides success; any other value is a plain failure.
constexpr std::uint32_t ITEM_HANDLE_BAG_FULL = 3;
constexpr std::uint32_t ITEM_HANDLE_LEVELUP_FAILED = 5;  // with ITEM_HANDLE_LEVELUP: the roll failed

#pragma pack(push, 1)
struct MSG_CLIENT2GAME_DATA_GAME_REPLY_ITEM_RESULT {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, kItemResult};
    std::uint32_t result = ITEM_HANDLE_SUCCESS;
    std::uint32_t operation = 0;  // an ITEM_HANDLE_TYPE
};
#pragma pack(pop)
static_assert(sizeof(MSG_CLIENT2GAME_DATA_GAME_REPLY_ITEM_RESULT) == kItemResultSize, "(21,17) is 18 bytes");

// Reads a (21,17) into `out`. False for any other message, and for one
// shorter than its 18 bytes, which is logged with the screen's name and
// dropped: nothing is read past its end.
inline bool readItemResult(const coreframework::CFMessageReader& in, const char* screen,
                           MSG_CLIENT2GAME_DATA_GAME_REPLY_ITEM_RESULT& out) {
    if (!in.is(kDataCategory, kItemResult)) return false;
    if (!in.record(0, out)) {
        engine::log("%s: item result of %zu bytes dropped", screen, in.length());
        return false;
    }
    return true;
}

}  // namespace itemmsg
