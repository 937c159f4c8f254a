#pragma once

#include <string>

#include "Scenes/Shops/BuyPopUp.h"

// The purchase pop-up of a good that is not equipment: its icon, name in its
// quality colour, required level and description over the shop that opened
// it. It has no registry name; the shops build it with scene().
class BuyCommodityScene : public LayoutScreen<BuyCommodityScene, BuyPopUpLayer> {
public:
    static constexpr const char* kClassName = "BuyCommodityScene";

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    void setItemInfo(GLOBAL_ITEM_DETAIL_INFO goods, GLOBAL_CONSUMPTION_TYPE type) { setGoods(goods, type); }
    void readItemInfo();

protected:
    void drawGoods() override { readItemInfo(); }
    void onPopUpLoaded() override;

private:
    // One piece a purchase: the count buttons stay off.
    engine::RefPtr<engine::MenuItem> m_btnSub;
    engine::RefPtr<engine::MenuItem> m_btnAdd;
    engine::RefPtr<engine::LabelTTF> m_lblBuyNum;
};

using BuyCommoditySceneLoader = BuyCommodityScene::Loader;
