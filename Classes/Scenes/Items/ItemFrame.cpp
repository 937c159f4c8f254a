#include "Scenes/Items/ItemFrame.h"

namespace itemframe {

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

}  // namespace itemframe
