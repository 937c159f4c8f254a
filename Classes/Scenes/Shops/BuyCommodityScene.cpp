/*
 * Fills the purchase pop-up of a good that is not equipment. BuyPopUpLayer calls onPopUpLoaded
 * when the layout is read and reaches readItemInfo through drawGoods, at that point and again once
 * the shop sets the good.
 */
#include "Scenes/Shops/BuyCommodityScene.h"

#include "Data/GlobalData.h"
#include "engine/base/String.h"

bool BuyCommodityScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSub", engine::MenuItem, m_btnSub);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnAdd", engine::MenuItem, m_btnAdd);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblBuyNum", engine::LabelTTF, m_lblBuyNum);
    return BuyPopUpLayer::onAssignMember(target, name, node);
}

void BuyCommodityScene::onPopUpLoaded() {
    // buy() asks the host for one piece, so the count buttons are switched off as well as hidden;
    // a button the layout lacks is skipped.
    for (engine::MenuItem* button : {m_btnSub.get(), m_btnAdd.get()}) {
        if (!button) continue;
        button->setEnabled(false);
        button->setVisible(false);
    }
}

void BuyCommodityScene::readItemInfo() {
    if (m_goods.itemTypeId == 0) return;
    addIcon();
    if (m_lblName) {
        m_lblName->setString(recordText(m_goods.Name));
        m_lblName->setColor(GlobalData::getQualityColor(static_cast<std::uint16_t>(m_goods.Qual)));
    }
    if (m_lblLevel) m_lblLevel->setString(engine::formatString("%d", static_cast<int>(m_goods.Req_lv)));
    if (m_lblExplain) m_lblExplain->setString(recordText(m_goods.Overview));
}
