#pragma once

#include <cstdint>

#include "CoreFramework/CFLabelStroke.h"
#include "Data/ConfigRecordsItems.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// The currency a shop cell shows its price in.
enum BUY_COMMODITY_COST_TYPE {
    BUY_COMMODITY_COST_COIN = 0,      // "Coin_cost" silver, discounted
    BUY_COMMODITY_COST_GOLD = 1,      // "Gold_cost" stones, discounted
    BUY_COMMODITY_COST_PRESTIGE = 2,  // "Coin_cost" prestige, never discounted
};

// The entry of the shop and mall grids: a button with the item's picture,
// name and price; a discounted price is followed by the full price struck through.
class SVCommodityCell : public engine::MenuItemSprite {
public:
    static constexpr const char* kNormalFrame = "Shop_btnSelCom_Normal.png";
    static constexpr const char* kPressFrame = "Shop_btnSelCom_Press.png";

    // discount 1.0 for none. Null when the cell's images are not in the frame cache.
    static SVCommodityCell* create(const GLOBAL_ITEM_INFO& item, engine::Ref* target, engine::SEL_MenuHandler selector,
                                   BUY_COMMODITY_COST_TYPE costType, float discount);
    using engine::MenuItemSprite::init;
    bool init(const GLOBAL_ITEM_INFO& item, engine::Ref* target, engine::SEL_MenuHandler selector,
              BUY_COMMODITY_COST_TYPE costType, float discount);

    // The unit price a cell of that kind and discount shows for the item, the
    // one a shop asks for: the price column times the discount in single
    // precision, the fraction dropped (prestige is never discounted); 0 for
    // a kind the cell does not know.
    static std::uint32_t shownPrice(const GLOBAL_ITEM_INFO& item, BUY_COMMODITY_COST_TYPE costType, float discount);

    engine::Sprite* getIcon() const { return m_spIcon; }
    coreframework::CFLabelStroke* getNameLabel() const { return m_lblName; }
    // None for a price kind the cell does not know.
    coreframework::CFLabelStroke* getPriceLabel() const { return m_lblPrice; }

private:
    engine::Sprite* m_spIcon = nullptr;  // children, or none
    coreframework::CFLabelStroke* m_lblName = nullptr;
    coreframework::CFLabelStroke* m_lblPrice = nullptr;
};
