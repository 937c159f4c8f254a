#pragma once

// Argument kinds and constants of the game rules.

#include <cstdint>

// A feature: the "OpenUI" key of "Config/systemopen.txt"; a button's tag is
// its feature's id.
enum GLOBAL_SYSTEM_OPEN_TYPE : int {
    SYSTEM_OPEN_RANDOM_MONSTER = 3002,
    SYSTEM_OPEN_DOUBLE_SPEED = 3004,
    SYSTEM_OPEN_WORLD_AREAS = 7002,  // the world map's nine areas
};

// A paid action whose price rises with its uses: the ten-thousands digit of
// the "Config/times.txt" ids of its prices.
enum GLOBAL_TIMES_TYPE : int {
    TIMES_TYPE_COLLECT_SILVER = 2,
};

// Saved battle pets: the formation holds three.
constexpr int kBattlePetSlots = 3;

// Item positions by holder.
constexpr std::uint16_t kWornPositionEnd = 100;  // below: worn, pet key * 5 + slot
constexpr std::uint16_t kBagFirst = 100;
constexpr std::uint16_t kBagLast = 195;
constexpr std::uint16_t kFateBagFirst = 196;
constexpr std::uint16_t kFateBagLast = 215;
constexpr std::uint16_t kFateSlotFirst = 216;  // the main character's fate stones
constexpr std::uint16_t kFateSlotLast = 219;
// Pets with a key from here on have no worn positions.
constexpr std::uint32_t kWearingPetKeyEnd = kWornPositionEnd / 5;
