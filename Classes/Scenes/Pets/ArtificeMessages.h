#pragma once

// The requests of the aptitude refining and cure screens, and the one
// aptitude table both refining screens read. Client records are packed,
// little-endian, built on the stack and sent whole; every byte their
// constructors do not set is 0.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"
#include "Data/ConfigRecordsPets.h"
#include "Data/ServerRecords.h"

namespace artificemsg {

constexpr std::uint8_t kDataCategory = 21;

#pragma pack(push, 1)

// (21,28): refine a pet's aptitudes with a material; code 0 refines all six.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_REFINE {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 28};
    std::uint16_t petId = 0;
    std::uint8_t code = 0;  // an Aptitude::code, or 0
    std::uint16_t material = POSITION_NONE;
};
// (21,29): refine all six with silver alone.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_MONEY_NPC_REFINE {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 29};
    std::uint16_t petId = 0;
    std::uint8_t code = 0;
};
// (21,60): buy HP and SP for the cure building's reserves.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_RECOVER {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, 60};
    std::uint32_t hp = 0;
    std::uint32_t sp = 0;
};

#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_REFINE) == 15, "(21,28) is 15 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_MONEY_NPC_REFINE) == 13, "(21,29) is 13 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_RECOVER) == 18, "(21,60) is 18 bytes");

// (21,61), the cure's acknowledgement: result u8 at 10, 0 for success.
constexpr std::uint8_t kRecoverAck = 61;
constexpr std::size_t kRecoverAckSize = 11;

// The items that refine: their item-type row's "Subtype".
constexpr std::uint32_t kMaterialSubtype = 101;

// One aptitude in its three numberings: its pair in the pet's detail, its
// nature value (what the overview hands the single screen) and its code in
// the refine request, which is also its (21,47) update type.
struct Aptitude {
    eNPC_APTITUDE pair;
    GLOBAL_NATURE_TYPE nature;
    std::uint8_t code;
    const char* name;  // the single screen's caption
};

// In the detail's order: HP, SP, attack, defence, speed, perception.
constexpr Aptitude kAptitudes[6] = {
    {APTITUDE_HP, NATURE_TYPE_HP, 12, "HP资质："},
    {APTITUDE_SP, NATURE_TYPE_SP, 13, "SP资质："},
    {APTITUDE_ATTACK, NATURE_TYPE_ATTACK, 14, "攻击资质："},
    {APTITUDE_DEFENCE, NATURE_TYPE_DEFENCE, 15, "防御资质："},
    {APTITUDE_SPEED, NATURE_TYPE_SPEED, 16, "速度资质："},
    {APTITUDE_PERCEPTION, NATURE_TYPE_PERCEPTION, 17, "悟性资质："},
};

// The aptitude of a nature value; nullptr for a value that names none.
inline const Aptitude* aptitudeOfNature(int nature) {
    for (const Aptitude& a : kAptitudes)
        if (a.nature == nature) return &a;
    return nullptr;
}

// Silver a refining costs a pet of that level and quality: with a material,
// and with silver alone. In 64 bits: a large level times a large quality
// passes 32.
constexpr std::uint64_t kSilverOnlyExtra = 20000;
inline std::uint64_t materialRefineCost(std::uint32_t level, std::uint32_t quality) {
    return (25ull * level + 2500ull) * quality;
}
inline std::uint64_t silverRefineCost(std::uint32_t level, std::uint32_t quality) {
    return materialRefineCost(level, quality) + kSilverOnlyExtra;
}

}  // namespace artificemsg
