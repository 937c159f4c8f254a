#pragma once

// The bag's requests, each answered by the item result (21,17): selling an
// item (operation 6), using one (7) and opening one more lattice (8).
// Packed, little-endian, the forward field 0.

#include <cstdint>

#include "CoreFramework/CFMessage.h"
#include "Scenes/ItemMessages.h"

namespace bagmsg {

#pragma pack(push, 1)
// (21,9): sell the item at a bag position.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SELL_ITEM {
    coreframework::MSG_BASE_FORWARD head{itemmsg::kDataCategory, 9};
    std::uint16_t position = 0;
};
// (21,10): use the item at a bag position.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_USE_ITEM {
    coreframework::MSG_BASE_FORWARD head{itemmsg::kDataCategory, 10};
    std::uint16_t position = 0;
};
// (21,11): one more bag lattice for gold.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_ITEM_BAG {
    coreframework::MSG_BASE_FORWARD head{itemmsg::kDataCategory, 11};
};
#pragma pack(pop)
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SELL_ITEM) == 12, "(21,9) is 12 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_USE_ITEM) == 12, "(21,10) is 12 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_ITEM_BAG) == 10, "(21,11) is 10 bytes");

}  // namespace bagmsg
