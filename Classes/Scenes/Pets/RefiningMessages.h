#pragma once

// The requests of the refining screens. Packed, little-endian, built on the
// stack and sent whole; every byte their constructors do not set is 0. The
// server answers each with the pet result (21,44) of PetItemFrame.h; the
// look-up (21,41), its record (21,50) and the list (21,49) are the shared
// ones of ComposeMessages.h.

#include <cstdint>

#include "CoreFramework/CFMessage.h"
#include "Scenes/ComposeMessages.h"

namespace refiningmsg {

#pragma pack(push, 1)

// (21,36): start a refining by a normal formula.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_COMPOSE_NORMAL {
    coreframework::MSG_BASE_FORWARD head{composemsg::kDataCategory, 36};
    std::uint32_t formulaId = 0;
    std::uint16_t mainPet = 0;
    std::uint16_t assistantPet = 0;
};
// (21,37): start a refining by a formula page, named by its bag position.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_COMPOSE {
    coreframework::MSG_BASE_FORWARD head{composemsg::kDataCategory, 37};
    std::uint16_t page = 0;
    std::uint16_t mainPet = 0;
    std::uint16_t assistantPet = 0;
};
// (21,38): finish the own running refining at once, for gold.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_FINISH_COMPOSE {
    coreframework::MSG_BASE_FORWARD head{composemsg::kDataCategory, 38};
};
// (21,42): the running refinings one may guard; answered by (21,49).
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_LOOK_BEHELP {
    coreframework::MSG_BASE_FORWARD head{composemsg::kDataCategory, 42};
};

#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_COMPOSE_NORMAL) == 18, "(21,36) is 18 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_COMPOSE) == 16, "(21,37) is 16 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_FINISH_COMPOSE) == 10, "(21,38) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_LOOK_BEHELP) == 10, "(21,42) is 10 bytes");

}  // namespace refiningmsg
