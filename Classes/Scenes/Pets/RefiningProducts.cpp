/*
 * Turns a product's item type into an icon or a name through the item table, going on to the pet
 * table by the item's D_value when it is a pet card. showProducts builds on productIcon to refill
 * a screen's holders.
 */
#include "Scenes/Pets/RefiningProducts.h"

#include "Data/GlobalData.h"
#include "Widgets/IconBase.h"

namespace refining {

IconBase* productIcon(std::uint32_t itemType) {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_ITEM_INFO item = data->getItemInfo(itemType);
    if (item.Itemtype == 0) return nullptr;
    if (item.Subtype == kPetCardSubtype) {
        const GLOBAL_NPC_INFO pet = data->getNPCInfo(item.D_value);
        return NPCIcon::create(recordText(pet.Icon_for), pet.npctype, NPCIcon::kNotOwned);
    }
    return ItemIcon::create(recordText(item.Icon_for), item.Itemtype, ItemIcon::kNotOwned);
}

std::string productName(std::uint32_t itemType) {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_ITEM_INFO item = data->getItemInfo(itemType);
    if (item.Subtype == kPetCardSubtype) return recordText(data->getNPCInfo(item.D_value).name);
    return recordText(item.Name);
}

std::vector<IconBase*> showProducts(const std::vector<std::uint32_t>& products, engine::Node* const (&holders)[3]) {
    std::vector<IconBase*> shown;
    for (engine::Node* holder : holders)
        if (holder) holder->removeAllChildrenWithCleanup(true);
    // Product and holder share the index, so a missing holder or an unknown item leaves a gap
    // instead of shifting the rest. With an unknown second product of three, holders 0 and 2 are
    // filled and the result has two icons.
    for (std::size_t k = 0; k < products.size() && k < kShownProducts; ++k) {
        IconBase* icon = holders[k] ? productIcon(products[k]) : nullptr;
        if (!icon) continue;
        holders[k]->addChild(icon);
        shown.push_back(icon);
    }
    return shown;
}

}  // namespace refining
