/*
 * Gives item screens two shared helpers: one picks the kind of pop-up from an item's subtype, the
 * other fills an icon holder and a name label from its record.
 */
#include "Scenes/Items/ItemFrame.h"

#include "Data/GlobalData.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"

namespace itemframe {

// Equipment is decided first and never reaches the switch; a subtype not listed there gets
// PopUp::None.
PopUp bagPopUpOf(std::uint32_t subtype) {
    if (isEquipment(subtype)) return PopUp::Equip;
    switch (subtype) {
        case kLuckyStone:
        case 6:
        case kSkillBook:
        case kSpecialFormula:
        case kPetCard:
        case kBox:
            return PopUp::Commodity;
        default:
            return PopUp::None;
    }
}

void showIconAndName(engine::Node* iconHolder, engine::LabelTTF* name, const GLOBAL_ITEM_DETAIL_INFO& item) {
    if (iconHolder) {
        // Cleared before the file name is checked, so an item without a usable icon leaves the
        // holder empty instead of showing the previous one.
        iconHolder->removeAllChildrenWithCleanup(true);
        const std::string file = recordText(item.Icon_for);
        if (engine::Sprite* icon = file.empty() ? nullptr : engine::Sprite::create(file)) {
            const engine::Size holder = iconHolder->getContentSize();
            icon->setPosition(holder.width / 2, holder.height / 2);
            iconHolder->addChild(icon);
        }
    }
    if (name) {
        name->setString(recordText(item.Name));
        name->setColor(GlobalData::getQualityColor(static_cast<std::uint16_t>(item.Qual)));
    }
}

}  // namespace itemframe
