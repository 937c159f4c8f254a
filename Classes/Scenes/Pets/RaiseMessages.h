#pragma once

// The requests of the raising screens (skills, talents, training, spirit)
// and the sizes of their own answers. Packed, little-endian, built on the
// stack and sent whole; every byte their constructors do not set is 0. The
// skill and training requests are answered by the pet result (21,44) of
// PetItemFrame.h, the others by answers of their own; the pushes that carry
// a change always come first.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"

namespace raisemsg {

constexpr std::uint8_t kDataCategory = 21;
constexpr std::uint8_t kSpiritCategory = 36;
// A book position that names no book: the learn request forgets.
constexpr std::uint16_t kNoBook = 0xffff;

// (21,52), the talent raise's answer: its result at 10.
constexpr std::uint8_t kTechUplevelAck = 52;
constexpr std::size_t kTechUplevelAckSize = 14;
// (36,1) and (36,3), the spirit step's and the cooldown clearing's answers: a result byte at 10.
constexpr std::uint8_t kSpiritUpgradeAck = 1;
constexpr std::uint8_t kSpiritClearCooldownAck = 3;
constexpr std::size_t kSpiritAckSize = 11;

#pragma pack(push, 1)

// (21,43): learn the skill of the book at a position into a slot (0 to 3), or forget that slot's skill.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_LEARN_SKILL {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 43};
    std::uint16_t bookPosition = kNoBook;
    std::uint16_t petId = 0;
    std::uint8_t slot = 0;
};
// (21,35): open the pet's next skill slot for gold.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_NPC_SKILL {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 35};
    std::uint16_t petId = 0;
};
// (21,30): put a pet into a training position for 1, 2 or 6 units of 4 hours.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_TRAIN {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 30};
    std::uint8_t exp120 = 0;
    std::uint16_t petId = 0;
    std::uint8_t units = 1;
};
// (21,31): a quick training.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_TRAIN_QUICK {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 31};
    std::uint16_t petId = 0;
};
// (21,32): stop a training; the server settles the experience so far.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_TRAIN_CALC_EXP {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 32};
    std::uint16_t petId = 0;
};
// (21,33): buy the next training position.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_TRAIN_BAG {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 33};
};
// (21,51): raise a talent to the level its tech id names.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_TECH_UPLEVEL {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 51};
    std::uint32_t techId = 0;
};
// (36,0): the next spirit step.
struct MSG_CLIENT2GAME_PRASPIRIT_REQUEST_GAME_UPGRADEPRASPIRIT {
    coreframework::MSG_BASE_FORWARD head{kSpiritCategory, 0};
};
// (36,2): clear the spirit cooldown for gold.
struct MSG_CLIENT2GAME_PRASPIRIT_REQUEST_GAME_CLEARUPGRADEPRASPIRITCD {
    coreframework::MSG_BASE_FORWARD head{kSpiritCategory, 2};
};

#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_LEARN_SKILL) == 15, "(21,43) is 15 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_NPC_SKILL) == 12, "(21,35) is 12 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_TRAIN) == 14, "(21,30) is 14 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_TRAIN_QUICK) == 12, "(21,31) is 12 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_TRAIN_CALC_EXP) == 12, "(21,32) is 12 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_TRAIN_BAG) == 10, "(21,33) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_TECH_UPLEVEL) == 14, "(21,51) is 14 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_PRASPIRIT_REQUEST_GAME_UPGRADEPRASPIRIT) == 10, "(36,0) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_PRASPIRIT_REQUEST_GAME_CLEARUPGRADEPRASPIRITCD) == 10, "(36,2) is 10 bytes");

}  // namespace raisemsg
