/*
 * Builds a pet button from two sprite frames, an optional icon and two outlined labels, all placed
 * at fixed points inside the button. The setters change these parts later, so a screen can reuse
 * the cell for other content. The content size is fixed at the end of init, and the list relies on
 * it to place the cell.
 */
#include "Lists/SVPetCell.h"

#include "Data/GlobalData.h"
#include "Lists/SVScrollSupport.h"
#include "Widgets/IconBase.h"

using namespace engine;

namespace {

constexpr int kContentZOrder = 10;
constexpr int kIconZOrder = 100;
constexpr float kFontSize = 15;
const Size kLabelBox(100, 20);
const Color3B kGreen(0, 255, 0);

}  // namespace

SVPetCell* SVPetCell::create(const std::string& iconPath, const std::string& name, unsigned int level,
                             unsigned short quality, Ref* target, SEL_MenuHandler selector) {
    return createAutoreleased<SVPetCell>(iconPath, name, level, quality, target, selector);
}

bool SVPetCell::init(const std::string& iconPath, const std::string& name, unsigned int level, unsigned short quality,
                     Ref* target, SEL_MenuHandler selector) {
    // The press frame is passed as the disabled image, because svscroll::showSelected disables the
    // chosen cell. The normal frame serves twice, as a separate sprite for each image.
    Sprite* normal = svscroll::frameSprite(kNormalFrame);
    if (!normal || !initWithNormalSprite(normal, svscroll::frameSprite(kNormalFrame),
                                         svscroll::frameSprite(kPressFrame), target, selector))
        return false;

    if (!iconPath.empty()) setIcon(iconPath);

    m_lblName = svscroll::createLabel(name, kLabelBox, TextAlignment::Left, VerticalTextAlignment::Top, kFontSize,
                                      GlobalData::getQualityColor(quality));
    m_lblLevel = svscroll::createLabel(level == 0 ? std::string() : engine::formatString("LV %u", level), kLabelBox,
                                       TextAlignment::Left, VerticalTextAlignment::Top, kFontSize, kGreen);
    // Checked before either label is positioned or added, so a failed label makes init fail with
    // neither attached.
    if (!m_lblName || !m_lblLevel) return false;
    m_lblName->setPosition(105, 35);
    m_lblLevel->setPosition(105, 13);
    addChild(m_lblName, kContentZOrder);
    addChild(m_lblLevel, kContentZOrder);

    // buildCellList reads this height to compute the cell's y, so it must be set before init
    // returns.
    setContentSize(svscroll::largestImageSize(this));
    return true;
}

void SVPetCell::setName(const std::string& text) {
    if (m_lblName) m_lblName->setString(text);
}

void SVPetCell::setIcon(const std::string& iconPath) {
    // The pointer is cleared along with the child, so if the new icon cannot be made the cell has
    // none instead of a stale pointer.
    if (m_pIcon) {
        m_pIcon->removeFromParentAndCleanup(true);
        m_pIcon = nullptr;
    }
    // A tap goes to the cell, not to the icon's pop-up.
    m_pIcon = NPCIcon::create(iconPath, 0, NPCIcon::kNotOwned);
    if (!m_pIcon) return;
    m_pIcon->setTouchEnabled(false);
    m_pIcon->setPosition(29, 27);
    addChild(m_pIcon, kIconZOrder);
}

void SVPetCell::setLevel(std::uint16_t level) {
    if (m_lblLevel) m_lblLevel->setString(engine::formatString("LV %u", level));
}
