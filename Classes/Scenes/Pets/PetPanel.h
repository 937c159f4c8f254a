#pragma once

// The drawing the pet screens share: the selected pet's summary panel, its
// aptitude labels and its equipment slots. Each screen binds its own members
// and hands them over; a member the layout lacks is null and left alone.

#include <cstdint>

#include "Data/DetailRecords.h"

namespace engine {
class LabelTTF;
class Node;
}  // namespace engine

namespace petpanel {

// The members of a summary panel.
struct Panel {
    engine::LabelTTF* name = nullptr;
    engine::LabelTTF* level = nullptr;
    engine::LabelTTF* racial = nullptr;  // the series
    engine::LabelTTF* hp = nullptr;
    engine::LabelTTF* sp = nullptr;
    engine::LabelTTF* attack = nullptr;
    engine::LabelTTF* defense = nullptr;
    engine::LabelTTF* speed = nullptr;
    engine::LabelTTF* perception = nullptr;
    engine::Node* icon = nullptr;  // holds the pet's picture
    // The slot holders by equipment type: weapon, accessory, helmet, armour, talisman.
    engine::Node* equip[GLOBAL_NPC_DETAIL_INFO::kEquipCount] = {};
};

// Whether the pet is the main character (its npc row is of the hero series).
bool isMainCharacter(const GLOBAL_NPC_DETAIL_INFO& pet);

// Name, level, series, the six current values, the picture and the five
// worn items of the pet.
void fill(const Panel& panel, const GLOBAL_NPC_DETAIL_INFO& pet);

// "grade(value/cap)" in the grade's colour; the grade is the cap's.
void setAbilityExLabel(engine::LabelTTF* label, std::uint16_t value, std::uint16_t cap);

// One slot: the holder of the item's type is emptied, then shows the item's
// icon when an item is worn there (a tap on it opens the item's detail).
void setEquipIcon(const Panel& panel, const GLOBAL_ITEM_DETAIL_INFO& item);

}  // namespace petpanel
