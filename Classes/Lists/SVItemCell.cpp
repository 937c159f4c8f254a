/*
 * Lays out one item button in init. The record gives just the position; texts, colour, icon and
 * stars come from the detail row looked up with it. The normal image and the two main labels are
 * required and init fails without them, while the icon, the active label and single stars are
 * skipped when they cannot be made. Users of the getters must therefore expect null.
 */
#include "Lists/SVItemCell.h"

#include "Data/GlobalData.h"
#include "Lists/SVScrollSupport.h"
#include "Widgets/IconBase.h"

using namespace engine;

namespace {

constexpr int kContentZOrder = 10;
constexpr int kIconZOrder = 100;
constexpr float kFontSize = 14;
const Size kLabelBox(100, 20);
const Color3B kGreen(0, 255, 0);
constexpr float kStarSpacing = 15;

// Subtypes 0 to 4 are the five kinds of equipment.
bool isEquipment(const GLOBAL_ITEM_INFO& row) { return row.Subtype < 5; }

}  // namespace

SVItemCell* SVItemCell::create(const SItemInfoToClient& item, Ref* target, SEL_MenuHandler selector) {
    return createAutoreleased<SVItemCell>(item, target, selector);
}

bool SVItemCell::init(const SItemInfoToClient& item, Ref* target, SEL_MenuHandler selector) {
    Sprite* normal = svscroll::frameSprite(kNormalFrame);
    // The selected slot gets the normal frame as well, so touching the cell does not change its
    // look; the press frame sits in the disabled slot and shows when the list disables the chosen
    // entry.
    if (!normal || !initWithNormalSprite(normal, svscroll::frameSprite(kNormalFrame),
                                         svscroll::frameSprite(kPressFrame), target, selector))
        return false;

    const GLOBAL_ITEM_DETAIL_INFO detail = GlobalData::sharedData()->getItemDetailInfo(item.position);

    // A tap goes to the cell, not to the icon's pop-up.
    m_pIcon = ItemIcon::create(recordText(detail.Icon_for), 0, ItemIcon::kNotOwned);
    if (m_pIcon) {
        m_pIcon->setTouchEnabled(false);
        m_pIcon->setPosition(29, 27);
        addChild(m_pIcon, kIconZOrder);
    }

    m_lblName = svscroll::createLabel(GlobalData::getItemName(detail), kLabelBox, TextAlignment::Left,
                                      VerticalTextAlignment::Top, kFontSize,
                                      GlobalData::getQualityColor(static_cast<std::uint16_t>(detail.Qual)));
    m_lblProperties = svscroll::createLabel(engine::formatString("需求等级：%u", detail.Req_lv), kLabelBox,
                                            TextAlignment::Left, VerticalTextAlignment::Top, kFontSize, kGreen);
    if (!m_lblName || !m_lblProperties) return false;
    addChild(m_lblName, kContentZOrder);
    addChild(m_lblProperties, kContentZOrder);

    // Subtype 4 still takes this branch, 5 does not. Equipment has a third row at the bottom, so
    // its level line sits at 26 instead of 12; for other items the active label and star layer
    // stay null.
    if (isEquipment(detail)) {
        m_lblName->setPosition(105, 41);
        m_lblProperties->setPosition(105, 26);
        m_lblActive = svscroll::createLabel("激活", kLabelBox, TextAlignment::Left, VerticalTextAlignment::Top,
                                            kFontSize, kGreen);
        if (m_lblActive) {
            m_lblActive->setPosition(105, 10);
            addChild(m_lblActive, kContentZOrder);
        }
        m_lyrStars = Layer::create();
        m_lyrStars->setPosition(92, 12);
        addChild(m_lyrStars, kContentZOrder);
        // With Qual 4 and bonusCount 2, stars 0 and 1 are lit and 2 and 3 dark, at x 0, 15, 30 and
        // 45. A bonusCount above Qual adds no stars.
        for (std::uint32_t i = 0; i < detail.Qual; ++i) {
            Sprite* star = svscroll::frameSprite(i < detail.bonusCount ? kLitStarFrame : kDarkStarFrame);
            // The place comes from i, so a missing frame leaves a gap and later stars keep their
            // positions.
            if (!star) continue;
            star->setPosition(kStarSpacing * static_cast<float>(i), 0);
            m_lyrStars->addChild(star);
        }
    } else {
        m_lblName->setPosition(105, 38);
        m_lblProperties->setPosition(105, 12);
    }

    setContentSize(svscroll::largestImageSize(this));
    return true;
}

void SVItemCell::setName(const std::string& text) {
    if (m_lblName) m_lblName->setString(text);
}

void SVItemCell::setProperties(const std::string& text) {
    if (m_lblProperties) m_lblProperties->setString(text);
}
