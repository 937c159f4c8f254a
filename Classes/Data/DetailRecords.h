#pragma once

// Derived records: a configuration row joined with the player's state and
// worked out into the numbers the screens show. Each starts with its row (the
// record it derives from) and adds the computed members; all are plain
// values, returned by value.

#include <cstdint>
#include <type_traits>

#include "Data/ConfigRecordsItems.h"
#include "Data/ConfigRecordsPets.h"
#include "Data/ConfigRecordsWorld.h"
#include "engine/base/Geometry.h"

// Five stat bonuses. Each field holds a signed amount in two's complement (a
// table may lower a stat), so fields add with plain unsigned arithmetic.
struct GLOBAL_PROPERTIES_PLUS {
    std::uint32_t hp = 0;
    std::uint32_t sp = 0;
    std::uint32_t attack = 0;
    std::uint32_t defence = 0;
    std::uint32_t speed = 0;

    GLOBAL_PROPERTIES_PLUS& operator+=(const GLOBAL_PROPERTIES_PLUS& other) {
        hp += other.hp;
        sp += other.sp;
        attack += other.attack;
        defence += other.defence;
        speed += other.speed;
        return *this;
    }
};

// One bonus strengthening unlocks on an item.
struct GLOBAL_ITEM_DETAIL_BONUS {
    std::uint8_t level = 0;   // strengthen level needed; 0 no bonus
    std::uint32_t kind = 0;   // a GLOBAL_NATURE_TYPE
    std::uint32_t value = 0;  // the amount
};

// An owned item: its row, then the owned item's facts and its strengthened stats.
struct GLOBAL_ITEM_DETAIL_INFO : GLOBAL_ITEM_INFO {
    static constexpr int kBonusCount = GLOBAL_STRE_ACTIVE_INFO::kBonusCount;

    std::uint32_t itemTypeId = 0;  // 0: no item
    std::uint16_t position = 0;
    std::uint8_t strengthenLevel = 0;
    std::uint32_t strengthenActiveId = 0;  // the row's "Strenthenactive"
    std::uint8_t bonusCount = 0;           // bonuses the strengthen level has reached
    GLOBAL_ITEM_DETAIL_BONUS bonus[kBonusCount];
    std::uint32_t mainKind = 0;   // a GLOBAL_NATURE_TYPE
    std::uint32_t mainValue = 0;  // the main stat after strengthening
    std::uint32_t itemValue = 0;  // the owned item's value at 25
};

// An owned pet: its npc row, its state as the server sent it, and its stats
// with tech, equipment, passive skills and (the main character) fate stones
// and spirit.
struct GLOBAL_NPC_DETAIL_INFO : GLOBAL_NPC_INFO {
    static constexpr int kEquipCount = 5;

    std::uint32_t petKey = 0;
    std::uint32_t formationPos = 0;  // 0: not in the battle formation
    std::uint16_t level = 0;
    std::uint32_t exp = 0;
    std::uint16_t hpMax = 0;
    std::uint16_t hp = 0;
    std::uint16_t spMax = 0;
    std::uint16_t sp = 0;
    std::uint16_t attack = 0;
    std::uint16_t defence = 0;
    std::uint16_t speed = 0;
    std::uint16_t perception = 0;
    // By eNPC_APTITUDE; the perception limit is the row's "Perc_Qual_Max".
    std::uint16_t aptitude[6] = {};
    std::uint16_t aptitudeLimit[6] = {};
    std::uint32_t skill[4] = {};
    std::uint32_t trainingState = 0;  // not 0 while in training
    std::uint8_t stateByte = 0;
    std::uint32_t timedStateLeft = 0;  // ms, as it was when the detail was built
    // By GLOBAL_ITEM_TYPE; an empty slot holds a default detail whose
    // "Subtype" is the slot, so screens know what belongs there.
    GLOBAL_ITEM_DETAIL_INFO equip[kEquipCount];
};

// A skill with its attribute row.
struct GLOBAL_SKILL_DETAIL_INFO : GLOBAL_SKILL_INFO {
    GLOBAL_ATTRIBUTE_INFO attribute;
};

// The effect of one use of a skill.
struct GLOBAL_PROPERTIES_SKILL {
    std::int32_t hpChange = 0;  // a damage is negative
    std::int32_t spChange = 0;
    std::uint32_t hpCost = 0;
    std::uint32_t spCost = 0;
};

// What a buff does to given values.
struct GLOBAL_PROPERTIES_BUFF {
    std::int32_t damage = 0;   // "DMG" piece 1
    float damageFactor = 0.f;  // "DMG" piece 2
    std::int32_t hp = 0;
    std::int32_t sp = 0;
    std::int32_t attack = 0;
    std::int32_t defence = 0;
    std::int32_t speed = 0;
};

struct GLOBAL_BUFF_DETAIL_INFO : GLOBAL_BUFF_INFO {
    GLOBAL_ATTRIBUTE_INFO attribute;
    GLOBAL_PROPERTIES_BUFF properties;
};

// A building value split into its row, type and level.
struct GLOBAL_BUILDING_DETAIL_INFO : GLOBAL_BUILDINGTYPE_INFO {
    std::uint32_t buildingType = 0;  // a GLOBAL_BUILDING_TYPE; 0 without a row
    std::uint32_t level = 0;
};

// The grade of an aptitude: its text and colour.
struct GLOBAL_ABILITY_STYLE {
    char text[256] = {};
    engine::Color3B color;
};

// The battle pet snapshot is cleared byte by byte.
static_assert(std::is_trivially_copyable<GLOBAL_NPC_DETAIL_INFO>::value, "a pet detail is a plain value");
