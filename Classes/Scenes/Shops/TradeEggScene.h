#pragma once

#include <cstdint>
#include <string>

#include "Scenes/Shops/TradeGoodsPage.h"

// The trading house's page of eggs and other items: the first of its three
// tabs (with TradePetScene and TradeSaleScene). A tapped offer is shown from
// its page record, price included, and bought from there.
class TradeEggScene : public LayoutScreen<TradeEggScene, TradeGoodsPageLayer> {
public:
    static constexpr const char* kClassName = "TradeEggScene";

    TradeEggScene();

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    void updateSaleEggList(const trademsg::TradeGoodToClient* records, int count) { updateGoodsList(records, count); }
    void selectEggCell(engine::Ref* sender) { selectGoodsCell(sender); }
    // The selection layer of an offer: the item, the pet its egg hatches, the price.
    void updateSelectEgg(std::uint32_t type, std::uint32_t price);

protected:
    void showCell(int cell, const trademsg::TradeGoodToClient& record) override;
    void onCellTapped(const trademsg::TradeGoodToClient& record) override;

private:
    engine::RefPtr<engine::LabelTTF> m_lblDesc;
    // Bound and kept; the page does nothing else with it.
    engine::RefPtr<engine::Layer> m_lyrSaleEgg;
};

using TradeEggSceneLoader = TradeEggScene::Loader;
