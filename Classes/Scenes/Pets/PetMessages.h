#pragma once

// The requests of the pet list and the formation. Packed, little-endian,
// built on the stack and sent whole; every byte their constructors do not
// set is 0. The server answers each with the pet result (21,44) of
// PetItemFrame.h, after the pushes that carry the change.

#include <cstdint>

#include "CoreFramework/CFMessage.h"

namespace petmsg {

constexpr std::uint8_t kDataCategory = 21;
// A formation position without a pet.
constexpr std::uint16_t kNoPet = 0xffff;

#pragma pack(push, 1)

// (21,26): the whole formation, front, middle and back.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SET_NPC_BATTLE_POS {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 26};
    std::uint16_t front = kNoPet;
    std::uint16_t middle = kNoPet;
    std::uint16_t back = kNoPet;
};
// (21,27): release a pet.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_FREE_NPC {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 27};
    std::uint16_t petId = 0;
};
// (21,34): buy one more pet slot for gold.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_PET_BAG {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 34};
};

#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SET_NPC_BATTLE_POS) == 16, "(21,26) is 16 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_FREE_NPC) == 12, "(21,27) is 12 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_PET_BAG) == 10, "(21,34) is 10 bytes");

}  // namespace petmsg
