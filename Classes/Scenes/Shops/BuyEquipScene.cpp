/*
 * Draws a piece of equipment and its strengthen tiers into the purchase pop-up. Reading the layout
 * binds the labels, onPopUpLoaded then hides the tier panels, and readEquipInfo shows again those
 * the good has, once BuyPopUpLayer holds a good with an id. Buying and closing are left to the
 * base class.
 */
#include "Scenes/Shops/BuyEquipScene.h"

#include "Data/GlobalData.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

engine::Scene* BuyEquipScene::scene() {
    // The frames must be in the cache before readEquipInfo asks for kLitStarFrame by name. This
    // scene() hides the one in LayoutScreen, and calling that one directly would skip the sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    return LayoutScreen::scene();
}

bool BuyEquipScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lblRequestLv", engine::LabelTTF, m_lblRequestLv);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblEffect", engine::LabelTTF, m_lblEffect);
    for (int i = 0; i < kTierCount; ++i) {
        // Names count from 1 and tiers from 0: i = 0 binds m_lyrStrong1 and m_lblStrong1PrpUp to
        // m_tiers[0].
        const std::string digit = std::to_string(i + 1);
        Tier& tier = m_tiers[static_cast<std::size_t>(i)];
        LAYOUT_ASSIGN_MEMBER(this, "m_lyrStrong" + digit, engine::Layer, tier.panel);
        LAYOUT_ASSIGN_MEMBER(this, "m_lblStrong" + digit, engine::LabelTTF, tier.caption);
        LAYOUT_ASSIGN_MEMBER(this, "m_lblStrong" + digit + "Up", engine::LabelTTF, tier.levelNeeded);
        LAYOUT_ASSIGN_MEMBER(this, "m_lblStrong" + digit + "Prp", engine::LabelTTF, tier.stat);
        LAYOUT_ASSIGN_MEMBER(this, "m_lblStrong" + digit + "PrpUp", engine::LabelTTF, tier.bonus);
        LAYOUT_ASSIGN_MEMBER(this, "m_spStar" + digit, engine::Sprite, tier.star);
    }
    return BuyPopUpLayer::onAssignMember(target, name, node);
}

void BuyEquipScene::onPopUpLoaded() {
    for (Tier& tier : m_tiers)
        if (tier.panel) tier.panel->setVisible(false);
}

const char* BuyEquipScene::tierStatName(std::uint32_t kind) { return GlobalData::getNatureName(kind); }

void BuyEquipScene::readEquipInfo() {
    if (m_goods.itemTypeId == 0) return;
    addIcon();
    if (m_lblName) m_lblName->setString(recordText(m_goods.Name));
    if (m_lblLevel)
        m_lblLevel->setString(m_goods.strengthenLevel != 0 ? engine::formatString("+%u", m_goods.strengthenLevel)
                                                           : std::string());
    if (m_lblRequestLv) m_lblRequestLv->setString(engine::formatString("%u", m_goods.Req_lv));
    if (m_lblEffect)
        m_lblEffect->setString(
            GlobalData::getItemPropertyString(static_cast<GLOBAL_NATURE_TYPE>(m_goods.mainKind), m_goods.mainValue));
    if (m_lblExplain) m_lblExplain->setString(recordText(m_goods.Overview));

    for (int i = 0; i < kTierCount; ++i) {
        const GLOBAL_ITEM_DETAIL_BONUS& bonus = m_goods.bonus[i];
        Tier& tier = m_tiers[static_cast<std::size_t>(i)];
        // Level 0 marks a tier the good lacks; its panel stays hidden and the later tiers are
        // still looked at.
        if (bonus.level == 0) continue;
        if (tier.panel) tier.panel->setVisible(true);
        if (tier.levelNeeded) tier.levelNeeded->setString(engine::formatString("%u", bonus.level));
        if (const char* stat = tierStatName(bonus.kind))
            if (tier.stat) tier.stat->setString(stat);
        if (tier.bonus) tier.bonus->setString(engine::formatString("+%u", bonus.value));
        // Reaching the level is enough: at +5 a tier that needs 5 is lit and one that needs 6 is
        // not.
        if (m_goods.strengthenLevel >= bonus.level && tier.star) {
            if (engine::Sprite* lit = engine::Sprite::createWithSpriteFrameName(kLitStarFrame)) {
                // With its corner as anchor and no position set, the lit star lies on the lower
                // left corner of the plain one.
                lit->setAnchorPoint(engine::Point(0, 0));
                tier.star->addChild(lit);
            }
        }
    }
}
