/*
 * Writes one pet's record into widgets that a screen lends through a Panel of plain pointers,
 * keeping no state of its own. fill is the main path: it sets the texts and the picture, then
 * passes the worn items one by one to setEquipIcon, which can also redraw a single slot. A null
 * widget is skipped, so a screen may bind just part of the panel.
 */
#include "Scenes/Pets/PetPanel.h"

#include "Data/ConfigRecordsPets.h"
#include "Data/GlobalData.h"
#include "Widgets/IconBase.h"
#include "engine/base/String.h"
#include "engine/core/Node.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"

namespace petpanel {

namespace {

void setNumber(engine::LabelTTF* label, int value) {
    if (label) label->setString(engine::formatString("%d", value));
}

}  // namespace

bool isMainCharacter(const GLOBAL_NPC_DETAIL_INFO& pet) { return pet.Series == NPC_SERIES_HERO; }

void fill(const Panel& panel, const GLOBAL_NPC_DETAIL_INFO& pet) {
    if (panel.name) panel.name->setString(recordText(pet.name));
    setNumber(panel.level, pet.level);
    if (panel.racial) panel.racial->setString(GlobalData::getSeriesName(static_cast<GLOBAL_NPC_SERIES>(pet.Series)));
    setNumber(panel.hp, pet.hp);
    setNumber(panel.sp, pet.sp);
    setNumber(panel.attack, pet.attack);
    setNumber(panel.defense, pet.defence);
    setNumber(panel.speed, pet.speed);
    setNumber(panel.perception, pet.perception);
    if (panel.icon) {
        // The former picture goes first, so pictures do not pile up and a pet whose sprite cannot
        // be made leaves the holder empty.
        panel.icon->removeAllChildrenWithCleanup(true);
        if (engine::Sprite* picture = engine::Sprite::create(recordText(pet.Icon_for))) panel.icon->addChild(picture);
    }
    for (const GLOBAL_ITEM_DETAIL_INFO& item : pet.equip) setEquipIcon(panel, item);
}

void setAbilityExLabel(engine::LabelTTF* label, std::uint16_t value, std::uint16_t cap) {
    if (!label) return;
    const GLOBAL_ABILITY_STYLE grade = GlobalData::getAbilityExStyle(cap);
    label->setColor(grade.color);
    label->setString(engine::formatString("%s(%u/%u)", grade.text, unsigned{value}, unsigned{cap}));
}

void setEquipIcon(const Panel& panel, const GLOBAL_ITEM_DETAIL_INFO& item) {
    // Subtype is used as an array index below, so anything from kEquipCount upward is dropped
    // before it could read past the slots.
    if (item.Subtype >= GLOBAL_NPC_DETAIL_INFO::kEquipCount) return;
    engine::Node* holder = panel.equip[item.Subtype];
    if (!holder) return;
    ItemIcon* icon =
        item.itemTypeId != 0 ? ItemIcon::create(recordText(item.Icon_for), item.itemTypeId, item.position) : nullptr;
    holder->removeAllChildrenWithCleanup(true);
    if (icon) holder->addChild(icon);
}

}  // namespace petpanel
