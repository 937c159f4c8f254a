#pragma once

#include <string>
#include <vector>

#include "Scenes/Shops/CommodityShop.h"

// The glamour shop: the goods of the first tab of "Config/Charmall.txt" that
// have a price, in prestige points, each at its row's price. Its balance
// follows every avatar push. Reached from the other shops' tabs.
class GlamourShopScene : public LayoutScreen<GlamourShopScene, CommodityShopLayer> {
public:
    static constexpr const char* kClassName = "GlamourShopScene";
    static constexpr std::int32_t kTab = 1;

    GlamourShopScene();

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    // The prestige points.
    void updateGlod();

protected:
    Goods readGoods() const override;
    void updateBalances() override { updateGlod(); }
    std::vector<Tab> tabs() const override;
    // The pop-up checks the row's price, which the cell shows.
    void priceGoods(GLOBAL_ITEM_DETAIL_INFO& detail, const Row& row, std::size_t index) const override;
    void onShopMessage(const coreframework::CFMessageReader& message) override;

private:
    engine::RefPtr<engine::LabelTTF> m_lblGlamour;
};

using GlamourShopSceneLoader = GlamourShopScene::Loader;
