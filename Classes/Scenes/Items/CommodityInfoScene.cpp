/*
 * Draws one item record into the pop-up's labels and turns its buttons into calls on the host.
 * Both setItemInfo and onNodeLoaded end in readItemInfo, so the record may arrive before or after
 * the layout. Sale, use and close all finish with removePopUp, and a host that matches the item
 * gets its touch back before that.
 */
#include "Scenes/Items/CommodityInfoScene.h"

#include "Data/GlobalData.h"
#include "Scenes/Items/ItemFrame.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

engine::SEL_MenuHandler CommodityInfoScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", CommodityInfoScene::pressedButton);
    return nullptr;
}

bool CommodityInfoScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_spIcon", engine::Node, m_spIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_pMenu", engine::Menu, m_pMenu);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSale", engine::MenuItem, m_btnSale);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnUse", engine::MenuItem, m_btnUse);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblName", engine::LabelTTF, m_lblName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblLevel", engine::LabelTTF, m_lblLevel);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblExplain", engine::LabelTTF, m_lblExplain);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblExtraMsg", engine::LabelTTF, m_lblExtraMsg);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblItemExp", engine::LabelTTF, m_lblItemExp);
    return false;
}

void CommodityInfoScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    startPopUp();
    readItemInfo();
    checkDisplayManual(this, kClassName);
}

void CommodityInfoScene::setItemInfo(GLOBAL_ITEM_DETAIL_INFO info) {
    m_item = info;
    readItemInfo();
}

// Type id 0 means no item has been set yet, so nothing is drawn; the call from onNodeLoaded relies
// on this.
void CommodityInfoScene::readItemInfo() {
    if (m_item.itemTypeId == 0) return;
    itemframe::showIconAndName(m_spIcon.get(), m_lblName.get(), m_item);
    if (m_lblLevel) m_lblLevel->setString(engine::formatString("%d", static_cast<int>(m_item.Req_lv)));
    if (m_lblExplain) m_lblExplain->setString(recordText(m_item.Overview));
    if (m_btnUse) m_btnUse->setEnabled(itemframe::isUsable(m_item.Subtype));
}

void CommodityInfoScene::setEnableControl(bool enable) {
    if (m_btnSale) m_btnSale->setVisible(enable);
    if (m_btnUse) m_btnUse->setVisible(enable);
}

void CommodityInfoScene::setSaleEnable(bool enable) {
    if (m_btnSale) m_btnSale->setEnabled(enable);
}

// The text is kept even while the label is missing, and null counts as empty.
void CommodityInfoScene::setItemExpMessage(const char* text) {
    m_itemExp = text ? text : "";
    if (m_lblItemExp) m_lblItemExp->setString(m_itemExp);
}

void CommodityInfoScene::setItemExpVisible(bool visible) {
    if (m_lblItemExp) m_lblItemExp->setVisible(visible);
}

// The host must keep the kind of item shown. A stone in the fate bag opened over the bag screen
// compares false with true and gives null, so that opener is neither called nor has its touch
// changed.
ItemPopUpHost* CommodityInfoScene::hostOfItem() const {
    ItemPopUpHost* host = getHost();
    if (!host || host->keepsFateStones() != itemframe::isFateBagPosition(m_item.position)) return nullptr;
    return host;
}

void CommodityInfoScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    if (press.is(m_btnClose)) return keyBackClicked();
    // Holds the layer until the method returns, since removePopUp may drop the last other
    // reference to it.
    engine::RefPtr<CommodityInfoScene> keep(this);
    if (press.is(m_btnSale)) {
        if (ItemPopUpHost* host = hostOfItem()) {
            // Touch comes back first, so the host is usable again even when its saleItem only
            // shows an alert.
            host->setForbidTouch(true);
            host->saleItem();
        }
        removePopUp();
    } else if (press.is(m_btnUse)) {
        ItemPopUpHost* host = getHost();
        // Use looks at the host alone, not at the item's position: a host that keeps fate stones
        // is never asked to use anything.
        if (host && !host->keepsFateStones()) {
            host->setForbidTouch(true);
            host->useItem();
        }
        removePopUp();
    }
}

void CommodityInfoScene::keyBackClicked() {
    engine::RefPtr<CommodityInfoScene> keep(this);
    if (ItemPopUpHost* host = hostOfItem()) host->setForbidTouch(true);
    removePopUp();
}
