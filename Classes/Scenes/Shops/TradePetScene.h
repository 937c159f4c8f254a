#pragma once

#include <string>

#include "Scenes/Shops/TradeGoodsPage.h"

// The trading house's page of pets, a tab beside TradeEggScene and
// TradeSaleScene. A tapped pet is asked of the server with (32,2); its whole
// record (32,16), aptitudes and price, fills the selection layer, and only
// once it is in can the pet be bought.
class TradePetScene : public LayoutScreen<TradePetScene, TradeGoodsPageLayer> {
public:
    static constexpr const char* kClassName = "TradePetScene";

    TradePetScene();

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    void updateSalePetList(const trademsg::TradeGoodToClient* records, int count) { updateGoodsList(records, count); }
    void selectPetCell(engine::Ref* sender) { selectGoodsCell(sender); }
    // The selection layer from the pet's whole record; a record of goods id 0 leaves it empty.
    void updateSelectPet(TradeGoodInfo good);

    bool isLookOutstanding() const { return m_bLookOutstanding; }
    bool isRecordIn() const { return m_bRecordIn; }

    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

protected:
    void showCell(int cell, const trademsg::TradeGoodToClient& record) override;
    void onCellTapped(const trademsg::TradeGoodToClient& record) override;
    bool isSelectionComplete() const override { return m_bRecordIn; }
    void onPageMessage(const coreframework::CFMessageReader& in) override;
    void clearSelection() override;

private:
    engine::RefPtr<engine::LabelTTF> m_lblHPEx;
    engine::RefPtr<engine::LabelTTF> m_lblSPEx;
    engine::RefPtr<engine::LabelTTF> m_lblAtkEx;
    engine::RefPtr<engine::LabelTTF> m_lblDefEx;
    engine::RefPtr<engine::LabelTTF> m_lblSpdEx;
    engine::RefPtr<engine::LabelTTF> m_lblPcpEx;

    // (32,2) is out and its (32,16) not yet in.
    bool m_bLookOutstanding = false;
    // The selected pet's record is in: its price is the selected price.
    bool m_bRecordIn = false;
};

using TradePetSceneLoader = TradePetScene::Loader;
