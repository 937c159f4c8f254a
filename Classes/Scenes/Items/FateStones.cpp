/*
 * Reads the player's fate stones and current alchemist from GlobalData. Nothing is cached, so each
 * call shows the store as it is at that moment, and an index from bagItems fits bagStones only
 * while the item list stays unchanged.
 */
#include "Scenes/Items/FateStones.h"

#include "Data/GlobalData.h"
#include "Scenes/Items/ItemFrame.h"

namespace fatestone {

std::vector<SItemInfoToClient> bagItems() {
    std::vector<SItemInfoToClient> out;
    for (const SItemInfoToClient& item : GlobalData::sharedData()->getItemList())
        if (itemframe::isFateBagPosition(item.position)) out.push_back(item);
    return out;
}

std::vector<GLOBAL_ITEM_DETAIL_INFO> bagStones() {
    GlobalData* data = GlobalData::sharedData();
    std::vector<GLOBAL_ITEM_DETAIL_INFO> out;
    for (const SItemInfoToClient& item : bagItems()) out.push_back(data->getItemDetailInfo(item));
    return out;
}

GLOBAL_ITEM_DETAIL_INFO slotStone(int slot) {
    // With four slots LAST - FIRST is 3, so slot 3 is still accepted; -1 or 4 returns a default
    // record without asking the store.
    if (slot < 0 || slot > static_cast<int>(itemframe::ITEM_POS_FATE_SLOT_LAST - itemframe::ITEM_POS_FATE_SLOT_FIRST))
        return GLOBAL_ITEM_DETAIL_INFO();
    return GlobalData::sharedData()->getItemDetailInfo(itemframe::ITEM_POS_FATE_SLOT_FIRST +
                                                       static_cast<std::uint32_t>(slot));
}

std::uint32_t hunterId() { return GlobalData::sharedData()->getAvatarInfo().fateHunter; }

GLOBAL_HUNTFATE_INFO hunter() { return GlobalData::sharedData()->getHuntFateInfo(hunterId()); }

}  // namespace fatestone
