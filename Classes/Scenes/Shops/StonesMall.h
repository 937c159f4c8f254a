#pragma once

#include <cstdint>
#include <string>

#include "Scenes/Shops/CommodityShop.h"

// What the stones mall and the discount mall share: the rows of one tab of
// "Config/mall.txt" (MallID / 10000), priced in stones, and the three
// balance labels.
class StonesMallLayer : public CommodityShopLayer {
public:
    StonesMallLayer(const Traits& traits, std::int32_t tab) : CommodityShopLayer(traits), m_tab(tab) {}

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    // Coupons, silver and stones.
    void updateGlod();

protected:
    Goods readGoods() const override;
    void updateBalances() override { updateGlod(); }

private:
    const std::int32_t m_tab;
    engine::RefPtr<engine::LabelTTF> m_lblGlod;
    engine::RefPtr<engine::LabelTTF> m_lblCoin;
    engine::RefPtr<engine::LabelTTF> m_lblPayGlod;
};
