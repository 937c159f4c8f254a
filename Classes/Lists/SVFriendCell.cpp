/*
 * Builds a friend button from one server record: the name plate image, then the portrait, sex icon
 * and level plate, and last the name. Only the normal image and the name label are required; the
 * other pieces are left out when their image is missing. The cell's size is set at the end,
 * because its height depends on whether a portrait was loaded.
 */
#include "Lists/SVFriendCell.h"

#include <algorithm>

#include "Data/GlobalData.h"
#include "Lists/SVScrollSupport.h"

using namespace engine;

namespace {

constexpr int kContentZOrder = 10;
const Color3B kGrey(125, 125, 125);
const Color3B kWhite(255, 255, 255);
const Color3B kLevelColour(95, 204, 198);
const Color3B kNameColour(221, 214, 37);
constexpr float kPortraitScale = 0.8f;

// Pressed and disabled states reuse the normal image in grey. Each call makes a separate sprite,
// so the tint does not reach the normal one.
Sprite* tintedFrame(const char* name) {
    Sprite* sprite = svscroll::frameSprite(name);
    if (sprite) sprite->setColor(kGrey);
    return sprite;
}

}  // namespace

SVFriendCell* SVFriendCell::create(SFriendInfoToClient info, Ref* target, SEL_MenuHandler selector) {
    return createAutoreleased<SVFriendCell>(info, target, selector);
}

bool SVFriendCell::init(const SFriendInfoToClient& info, Ref* target, SEL_MenuHandler selector) {
    Sprite* normal = svscroll::frameSprite(kNormalFrame);
    if (!normal ||
        !initWithNormalSprite(normal, tintedFrame(kNormalFrame), tintedFrame(kNormalFrame), target, selector))
        return false;

    m_spPortrait = Sprite::create(GlobalData::getUserIcon(info.roleKind));
    if (m_spPortrait) {
        m_spPortrait->setPosition(25, 50);
        m_spPortrait->setScale(kPortraitScale);
        m_spPortrait->setColor(info.online == 0 ? kGrey : kWhite);
        addChild(m_spPortrait, kContentZOrder);
    }

    // Kinds outside 4 to 6 get the male icon, unknown ones included: 3 and 7 are both male.
    m_spSex = svscroll::frameSprite(isFemale(info.roleKind) ? kFemaleFrame : kMaleFrame);
    if (m_spSex) {
        m_spSex->setPosition(64, 50);
        addChild(m_spSex, kContentZOrder);
    }

    m_spLevelBG = svscroll::frameSprite(kLevelFrame);
    if (m_spLevelBG) {
        m_spLevelBG->setPosition(107, 50);
        addChild(m_spLevelBG, kContentZOrder);
        // The level label belongs to its plate, so without the plate no level is shown and
        // m_lblLevel stays null.
        m_lblLevel = svscroll::createLabel(engine::formatString("LV: %u", info.level), Size(150, 20),
                                           TextAlignment::Center, VerticalTextAlignment::Top, 16, kLevelColour);
        if (m_lblLevel) {
            const Size bg = m_spLevelBG->getContentSize();
            m_lblLevel->setPosition(bg.width / 2, bg.height / 2 - 2);
            m_spLevelBG->addChild(m_lblLevel);
        }
    }

    m_lblName = svscroll::createLabel(recordText(info.name), Size(150, 20), TextAlignment::Center,
                                      VerticalTextAlignment::Top, 14, kNameColour);
    if (!m_lblName) return false;
    const Size normalSize = normal->getContentSize();
    // Centred on the plate image rather than on the cell, whose height is enlarged below for the
    // portrait.
    m_lblName->setPosition(normalSize.width / 2, normalSize.height / 2 - 2);
    addChild(m_lblName, kContentZOrder);

    // The height makes room for the portrait above the name plate.
    const float portraitHeight = m_spPortrait ? m_spPortrait->getContentSize().height : 0.f;
    Size size = svscroll::largestImageSize(this);
    // Only the width of the largest image is kept; the height is worked out afresh. The portrait
    // counts with its unscaled height, since the content size ignores setScale. With images 40
    // high and a portrait of 60, normal and selected give 100, disabled gives 40, and the cell
    // becomes 100 high.
    size.height = 0;
    if (getNormalImage())
        size.height = std::max(size.height, getNormalImage()->getContentSize().height + portraitHeight);
    if (getSelectedImage())
        size.height = std::max(size.height, getSelectedImage()->getContentSize().height + portraitHeight);
    if (getDisabledImage()) size.height = std::max(size.height, getDisabledImage()->getContentSize().height);
    setContentSize(size);
    return true;
}
