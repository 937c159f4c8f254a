#pragma once

// What the item screens share besides the item result (ItemMessages.h): the
// item kinds by the item table's "Subtype", the positions an owned item can
// hold, and which detail pop-up an item opens.

#include <cstdint>

#include "Data/DetailRecords.h"

namespace engine {
class LabelTTF;
class Node;
}  // namespace engine

namespace itemframe {

// Item kinds by "Subtype": 0 to 4 equipment (its main stat in the order of
// GLOBAL_NATURE_TYPE), 5 a lucky stone, 6, 8 and 9 other goods (8 skill
// books, 9 special formulas), 101 a pet card, 102 a box.
constexpr std::uint32_t kLastEquipmentSubtype = 4;
constexpr std::uint32_t kLuckyStone = 5;
constexpr std::uint32_t kSkillBook = 8;
constexpr std::uint32_t kSpecialFormula = 9;
constexpr std::uint32_t kPetCard = 101;
constexpr std::uint32_t kBox = 102;
// Items that are used from their pop-up ("Subtype" 100 to 199).
constexpr std::uint32_t kFirstUsableSubtype = 100;
constexpr std::uint32_t kLastUsableSubtype = 199;

// Type ids from here on are currencies in reward lists, never bag items.
constexpr std::uint32_t kFirstCurrencyId = 98000000;
constexpr std::uint32_t kSilverId = 99000000;

// Positions: below 100 worn (pet x 5 + slot), the bag, the fate-stone bag,
// the main character's fate-stone slots (none is POSITION_NONE).
constexpr std::uint32_t ITEM_POS_BAG_FIRST = 100;
constexpr std::uint32_t ITEM_POS_BAG_LAST = 195;
constexpr std::uint32_t ITEM_POS_FATE_BAG_FIRST = 196;
constexpr std::uint32_t ITEM_POS_FATE_BAG_LAST = 215;
constexpr std::uint32_t ITEM_POS_FATE_SLOT_FIRST = 216;
constexpr std::uint32_t ITEM_POS_FATE_SLOT_LAST = 219;

inline bool isEquipment(std::uint32_t subtype) { return subtype <= kLastEquipmentSubtype; }
inline bool isUsable(std::uint32_t subtype) { return subtype >= kFirstUsableSubtype && subtype <= kLastUsableSubtype; }
inline bool isBagPosition(std::uint32_t position) {
    return position >= ITEM_POS_BAG_FIRST && position <= ITEM_POS_BAG_LAST;
}
inline bool isFateBagPosition(std::uint32_t position) {
    return position >= ITEM_POS_FATE_BAG_FIRST && position <= ITEM_POS_FATE_BAG_LAST;
}

// The pop-up an item opens.
enum class PopUp { None, Equip, Commodity };

// From the bag: equipment its pop-up, the goods listed above the item
// pop-up, any other kind (the experience pill, 7, among them) nothing.
PopUp bagPopUpOf(std::uint32_t subtype);
// From an item icon elsewhere: equipment its pop-up, any other kind the item pop-up.
inline PopUp iconPopUpOf(std::uint32_t subtype) { return isEquipment(subtype) ? PopUp::Equip : PopUp::Commodity; }

// The head both item pop-ups draw: the item's picture centred in its holder
// (replacing what was there) and its name in its quality's colour; either
// node may be missing from a layout.
void showIconAndName(engine::Node* iconHolder, engine::LabelTTF* name, const GLOBAL_ITEM_DETAIL_INFO& item);

}  // namespace itemframe
