#pragma once

#include <string>

#include "CoreFramework/CFDialog.h"
#include "Data/DetailRecords.h"
#include "Scenes/ScreenScene.h"
#include "Scenes/Shops/BuySceneDelegate.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

// What the two purchase pop-ups share (BuyCommodityScene, BuyEquipScene,
// each deriving through LayoutScreen<PopUp, BuyPopUpLayer>): the good handed
// over by the shop that opened it, the checks of bag room and currency on
// buy, the recharge question, and close. A purchase is always of one piece;
// the pop-up asks its host to send it and leaves.
//
// Its layout is read inside scene(), before the shop hands the good over, so
// the good is drawn when it comes (drawGoods).
class BuyPopUpLayer : public LayoutLayer, public coreframework::CFDialogDelegate {
public:
    // The recharge question's tag.
    static constexpr int kRechargeDialogTag = 701;

    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // Stores the good and the shop's kind, then draws the good.
    void setGoods(const GLOBAL_ITEM_DETAIL_INFO& goods, GLOBAL_CONSUMPTION_TYPE type);
    void pressedButton(engine::Ref* sender);
    // The same as close.
    void keyBackClicked() override;
    // "是 " on the recharge question opens the recharge screen over everything.
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;

    const GLOBAL_ITEM_DETAIL_INFO& getGoods() const { return m_goods; }
    GLOBAL_CONSUMPTION_TYPE getConsumptionType() const { return m_eConsumptionType; }
    // The shop the pop-up's scene node was added to, or none.
    BuySceneDelegate* host() const;

protected:
    // Draws the good; nothing while its item type id is 0.
    virtual void drawGoods() = 0;
    // The pop-up's own steps at the end of loading.
    virtual void onPopUpLoaded() {}
    // The good's icon in the holder, when its picture can be made.
    void addIcon();

    engine::RefPtr<engine::Node> m_spIcon;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnBuy;
    engine::RefPtr<engine::LabelTTF> m_lblName;
    engine::RefPtr<engine::LabelTTF> m_lblLevel;
    engine::RefPtr<engine::LabelTTF> m_lblExplain;

    GLOBAL_ITEM_DETAIL_INFO m_goods;
    GLOBAL_CONSUMPTION_TYPE m_eConsumptionType = CONSUMPTION_TYPE_COIN;

private:
    void buy();
    // Gives the host its touches back and leaves it.
    void close();
};
