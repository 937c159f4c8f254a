#pragma once

// The fate-stone messages (category 35) of the refining, slots and smelting
// screens. Requests are packed, little-endian and built whole, the forward
// field and every byte their builder does not set 0; positions travel as
// single bytes. Answers carry a result byte at 10 (the smelting's answer also
// the resulting stone's position at 11) and are read only once their size
// is checked. The sale (35,8) is answered by the item result (21,17),
// operation 6.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"

namespace fatemsg {

constexpr std::uint8_t kDiamondCategory = 35;

// The answers' ids and the bytes each must hold.
constexpr std::uint8_t kRefiningAck = 1;
constexpr std::uint8_t kUpgradeAck = 3;
constexpr std::uint8_t kEquipAck = 5;
constexpr std::uint8_t kUnequipAck = 7;
constexpr std::size_t kResultAt = 10;
constexpr std::size_t kResultPositionAt = 11;  // (35,3) only
constexpr std::size_t kAckSize = 11;
constexpr std::size_t kUpgradeAckSize = 12;

// (35,1) results.
enum REFINING_RESULT : std::uint8_t {
    REFINING_DONE = 0,
    REFINING_DATA_ERROR = 1,
    REFINING_SILVER_SHORT = 2,
    REFINING_BAG_FULL = 3,
    REFINING_SOUL_SHORT = 4,
};
// (35,3) results besides success (0); any other value is a plain failure.
constexpr std::uint8_t kUpgradeMainInvalid = 1;

// Up to this many positions in a sale or a smelting.
constexpr std::size_t kPositionCount = 20;

#pragma pack(push, 1)
// (35,0): one stone, or every free lattice of the fate-stone bag, paid in silver (1) or martial soul (0).
struct MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_REFINING_DIAMOND {
    coreframework::MSG_BASE_FORWARD head{kDiamondCategory, 0};
    std::uint8_t refineAll = 0;
    std::uint8_t paySilver = 1;
};
// (35,2): the main stone absorbs the materials, in the order they were marked.
struct MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_UPGRADEDIAMOND {
    coreframework::MSG_BASE_FORWARD head{kDiamondCategory, 2};
    std::uint8_t mainPosition = 0;
    std::uint8_t materials[kPositionCount] = {};
    std::uint8_t reserved = 0;
};
// (35,4): a stone of the fate-stone bag into an empty slot.
struct MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_EQUIPDIAMOND {
    coreframework::MSG_BASE_FORWARD head{kDiamondCategory, 4};
    std::uint8_t fromPosition = 0;
    std::uint8_t toPosition = 0;
};
// (35,6): the stone of a slot back into the bag; the server picks the lattice.
struct MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_UNEQUIPDIAMOND {
    coreframework::MSG_BASE_FORWARD head{kDiamondCategory, 6};
    std::uint8_t slotPosition = 0;
};
// (35,8): sell the stones at these fate-bag positions, the rest 0.
struct MSG_CLIENT2GAME_DIAMOND_NOTIFY_GAME_SELLDIAMOND {
    coreframework::MSG_BASE_FORWARD head{kDiamondCategory, 8};
    std::uint8_t positions[kPositionCount] = {};
};
// (35,9): jump to another alchemist for gold; the new alchemist comes as (21,85) of type 39.
struct MSG_CLIENT2GAME_DIAMOND_NOTIFY_GAME_JUMMPGRID {
    coreframework::MSG_BASE_FORWARD head{kDiamondCategory, 9};
};
#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_REFINING_DIAMOND) == 12, "(35,0) is 12 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_UPGRADEDIAMOND) == 32, "(35,2) is 32 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_EQUIPDIAMOND) == 12, "(35,4) is 12 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_UNEQUIPDIAMOND) == 11, "(35,6) is 11 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DIAMOND_NOTIFY_GAME_SELLDIAMOND) == 30, "(35,8) is 30 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DIAMOND_NOTIFY_GAME_JUMMPGRID) == 10, "(35,9) is 10 bytes");

}  // namespace fatemsg
