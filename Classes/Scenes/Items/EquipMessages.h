#pragma once

// The equipment screens' requests, each answered by the item result (21,17):
// putting an item on a pet (operation 1) and taking it off, strengthening
// one step (3) and inheriting strengthening (4). Packed, little-endian, the
// forward field 0.

#include <cstdint>

#include "CoreFramework/CFMessage.h"
#include "Scenes/ItemMessages.h"

namespace equipmsg {

#pragma pack(push, 1)
// (21,4): the bag item at `bagPosition` goes on the pet.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_EQUIP_ITEM {
    coreframework::MSG_BASE_FORWARD head{itemmsg::kDataCategory, 4};
    std::uint32_t petId = 0;  // the 16-bit pet id, widened
    std::uint16_t bagPosition = 0;
};
// (21,5): the item worn at `wornPosition` (pet id x 5 + slot) goes to `bagPosition`.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_UNEQUIP_ITEM {
    coreframework::MSG_BASE_FORWARD head{itemmsg::kDataCategory, 5};
    std::uint16_t bagPosition = 0;
    std::uint16_t wornPosition = 0;
};
// (21,6): one strengthening step of the item at `position`, with the stones
// at their bag positions (0xffff for none).
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_EQUIP_LEVELUP {
    coreframework::MSG_BASE_FORWARD head{itemmsg::kDataCategory, 6};
    std::uint16_t position = 0;
    std::uint16_t luckyPosition = 0xffff;
    std::uint16_t protectPosition = 0xffff;
};
// (21,7): the target takes over the source's strengthening at `level`.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_EQUIP_INHERIT {
    coreframework::MSG_BASE_FORWARD head{itemmsg::kDataCategory, 7};
    std::uint16_t targetPosition = 0;
    std::uint16_t level = 0;
    std::uint16_t sourcePosition = 0;
};
#pragma pack(pop)
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_EQUIP_ITEM) == 16, "(21,4) is 16 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_UNEQUIP_ITEM) == 14, "(21,5) is 14 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_EQUIP_LEVELUP) == 16, "(21,6) is 16 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_EQUIP_INHERIT) == 16, "(21,7) is 16 bytes");

}  // namespace equipmsg
