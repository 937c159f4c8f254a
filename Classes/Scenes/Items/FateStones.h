#pragma once

// The fate-stone rules the refining, slots and smelting screens share: the
// stones of the fate-stone bag as a list, a stone's level, the player's
// alchemist and its prices.

#include <cstdint>
#include <vector>

#include "Data/ConfigRecordsItems.h"
#include "Data/DetailRecords.h"
#include "Data/ServerRecords.h"

namespace fatestone {

// The jump to another alchemist costs this much gold.
constexpr std::uint32_t kJumpPrice = 200;
// Alchemists shown, lowest first.
constexpr int kAlchemistCount = 5;

// The owned items of the fate-stone bag (positions 196 to 215) in the order
// of the player's item list: entry i is the i-th such item, whatever its position.
std::vector<SItemInfoToClient> bagItems();
// Their details, in the same order.
std::vector<GLOBAL_ITEM_DETAIL_INFO> bagStones();
// The stone at a slot (0 to 3) of the main character: an item type id of 0 for an empty slot.
GLOBAL_ITEM_DETAIL_INFO slotStone(int slot);
// A stone's level: its item type id modulo 100.
inline std::uint32_t levelOf(const GLOBAL_ITEM_DETAIL_INFO& stone) { return stone.itemTypeId % 100; }
// The main character's current alchemist ("HunterID") and its row (all 0 for one the table lacks).
std::uint32_t hunterId();
GLOBAL_HUNTFATE_INFO hunter();
// The lit alchemists of a "HunterID": its remainder by 1000 less one, -1 for none.
inline int alchemistLevel(std::uint32_t hunterId) { return static_cast<int>(hunterId % 1000) - 1; }

}  // namespace fatestone
