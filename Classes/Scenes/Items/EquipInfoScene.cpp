/*
 * Fills the equipment detail pop-up from a copied item record and routes its buttons. The layout
 * loader first binds the nodes by name. The record can arrive before or after that, so both the
 * setter and the load hook run the same drawing routine, which skips nodes not yet bound. Sale and
 * close report to the host that opened the pop-up, if it qualifies, and then remove the pop-up;
 * strengthening replaces the whole screen instead.
 */
#include "Scenes/Items/EquipInfoScene.h"

#include "Data/GlobalData.h"
#include "Scenes/Items/ItemFrame.h"
#include "Shell/SceneManager.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

EquipInfoScene::EquipInfoScene() {
    // The lit star is a frame of this sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
}

engine::SEL_MenuHandler EquipInfoScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", EquipInfoScene::pressedButton);
    return nullptr;
}

bool EquipInfoScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_spIcon", engine::Node, m_spIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_pMenu", engine::Menu, m_pMenu);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSale", engine::MenuItem, m_btnSale);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStrong", engine::MenuItem, m_btnStrong);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblName", engine::LabelTTF, m_lblName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblLevel", engine::LabelTTF, m_lblLevel);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblRequestLv", engine::LabelTTF, m_lblRequestLv);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblEffect", engine::LabelTTF, m_lblEffect);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblExplain", engine::LabelTTF, m_lblExplain);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblExtraMsg", engine::LabelTTF, m_lblExtraMsg);
    // Layout names count from 1 and the array from 0: i = 0 binds "m_lyrStrong1", "m_lblStrong1Up"
    // and "m_spStar1" into m_tiers[0].
    for (int i = 0; i < kTierCount; ++i) {
        Tier& tier = m_tiers[static_cast<std::size_t>(i)];
        const std::string digit = std::to_string(i + 1);
        LAYOUT_ASSIGN_MEMBER(this, "m_lyrStrong" + digit, engine::Layer, tier.layer);
        LAYOUT_ASSIGN_MEMBER(this, "m_lblStrong" + digit, engine::LabelTTF, tier.label);
        LAYOUT_ASSIGN_MEMBER(this, "m_lblStrong" + digit + "Up", engine::LabelTTF, tier.levelNeeded);
        LAYOUT_ASSIGN_MEMBER(this, "m_lblStrong" + digit + "Prp", engine::LabelTTF, tier.stat);
        LAYOUT_ASSIGN_MEMBER(this, "m_lblStrong" + digit + "PrpUp", engine::LabelTTF, tier.bonus);
        LAYOUT_ASSIGN_MEMBER(this, "m_spStar" + digit, engine::Node, tier.star);
    }
    return false;
}

void EquipInfoScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    startPopUp();
    // Rows are hidden before the drawing below, which only ever shows them; in the other order the
    // rows just filled would vanish.
    for (Tier& tier : m_tiers)
        if (tier.layer) tier.layer->setVisible(false);
    readEquipInfo();
}

void EquipInfoScene::setEquipInfo(GLOBAL_ITEM_DETAIL_INFO info) {
    m_item = info;
    readEquipInfo();
}

void EquipInfoScene::readEquipInfo() {
    // Type id 0 means no item has been set, so the layout's own texts stay until setEquipInfo
    // brings a record.
    if (m_item.itemTypeId == 0) return;
    itemframe::showIconAndName(m_spIcon.get(), m_lblName.get(), m_item);
    // An unstrengthened item gets an empty label rather than "+0"; level 3 reads "+3".
    if (m_lblLevel)
        m_lblLevel->setString(m_item.strengthenLevel != 0 ? engine::formatString("+%u", m_item.strengthenLevel)
                                                          : std::string());
    if (m_lblRequestLv) m_lblRequestLv->setString(engine::formatString("%u", m_item.Req_lv));
    if (m_lblEffect)
        m_lblEffect->setString(
            GlobalData::getItemPropertyString(static_cast<GLOBAL_NATURE_TYPE>(m_item.mainKind), m_item.mainValue));
    if (m_lblExplain) m_lblExplain->setString(recordText(m_item.Overview));

    for (int i = 0; i < kTierCount; ++i) {
        const GLOBAL_ITEM_DETAIL_BONUS& bonus = m_item.bonus[i];
        Tier& tier = m_tiers[static_cast<std::size_t>(i)];
        // Level 0 marks an unused bonus slot. The loop goes on, so a used slot after it is still
        // drawn.
        if (bonus.level == 0) continue;
        if (tier.layer) tier.layer->setVisible(true);
        if (tier.levelNeeded) tier.levelNeeded->setString(engine::formatString("%u", bonus.level));
        // A kind without a name leaves the layout's text in place.
        if (const char* stat = GlobalData::getNatureName(bonus.kind))
            if (tier.stat) tier.stat->setString(stat);
        if (tier.bonus) tier.bonus->setString(engine::formatString("+%u", bonus.value));
        // Reaching the level is enough: with bonus.level 5, an item at +5 lights the star and one
        // at +4 does not.
        if (m_item.strengthenLevel < bonus.level || !tier.star) continue;
        // Emptying the star node first keeps a redraw from stacking a second lit sprite on it.
        tier.star->removeAllChildrenWithCleanup(true);
        if (engine::Sprite* lit = engine::Sprite::createWithSpriteFrameName(kLitStarFrame)) {
            lit->setAnchorPoint(engine::Point(0, 0));
            tier.star->addChild(lit);
        }
    }
}

void EquipInfoScene::setEnableControl(bool enable) {
    if (m_btnSale) m_btnSale->setVisible(enable);
    if (m_btnStrong) m_btnStrong->setVisible(enable);
}

// Gives the host only if it is one that doesn't keep fate stones, otherwise null; callers then
// skip the host and just close.
ItemPopUpHost* EquipInfoScene::bagHost() const {
    ItemPopUpHost* host = getHost();
    return host && !host->keepsFateStones() ? host : nullptr;
}

void EquipInfoScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnClose)) return keyBackClicked();
    if (press.is(m_btnSale)) {
        // Holds a reference until the handler returns, since removePopUp may drop the last other
        // one.
        engine::RefPtr<EquipInfoScene> keep(this);
        if (ItemPopUpHost* host = bagHost()) {
            host->setForbidTouch(true);
            host->saleItem();
        }
        removePopUp();
    } else if (press.is(m_btnStrong)) {
        // The pop-up goes with the screen it is shown over.
        SceneManager::sharedManager()->replaceScene(kStrengthenScene, false, nullptr);
    }
}

void EquipInfoScene::keyBackClicked() {
    // The local reference keeps this object alive through removePopUp, also when called from
    // pressedButton.
    engine::RefPtr<EquipInfoScene> keep(this);
    if (ItemPopUpHost* host = bagHost()) host->setForbidTouch(true);
    removePopUp();
}
