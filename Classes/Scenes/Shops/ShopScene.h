#pragma once

#include <string>
#include <vector>

#include "Scenes/Shops/CommodityShop.h"

// The silver shop: the goods of the "Config/shop.txt" rows open at the pet
// room's level, for silver, with tabs to the three malls.
class ShopScene : public LayoutScreen<ShopScene, CommodityShopLayer> {
public:
    static constexpr const char* kClassName = "ShopScene";

    ShopScene();

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    // Silver and the two gold balances.
    void updateCoin();

protected:
    Goods readGoods() const override;
    void updateBalances() override { updateCoin(); }
    std::vector<Tab> tabs() const override;

private:
    engine::RefPtr<engine::LabelTTF> m_lblMoney;
    engine::RefPtr<engine::LabelTTF> m_lblGlod;
    engine::RefPtr<engine::LabelTTF> m_lblPayGlod;
};

using ShopSceneLoader = ShopScene::Loader;
