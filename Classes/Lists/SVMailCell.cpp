/*
 * Assembles a mail button whose read state can change after it is built. init makes both envelopes
 * once and setIsReaded switches which one is visible. The normal image and the title are required;
 * an envelope whose frame is missing is left out.
 */
#include "Lists/SVMailCell.h"

#include "Lists/SVScrollSupport.h"

using namespace engine;

namespace {

constexpr int kContentZOrder = 10;
const Color3B kTitleColour(221, 214, 37);

Sprite* envelope(const char* frame) {
    Sprite* icon = svscroll::frameSprite(frame);
    if (icon) {
        // Anchored at the left edge, so the envelope starts at x 5 whatever its width; the title
        // starts at 30 in the same way.
        icon->setAnchorPoint(Point(0, 0.5f));
        icon->setPosition(5, 19);
    }
    return icon;
}

}  // namespace

SVMailCell* SVMailCell::create(const std::string& title, bool read, Ref* target, SEL_MenuHandler selector) {
    return createAutoreleased<SVMailCell>(title, read, target, selector);
}

bool SVMailCell::init(const std::string& title, bool read, Ref* target, SEL_MenuHandler selector) {
    Sprite* normal = svscroll::frameSprite(kNormalFrame);
    if (!normal || !initWithNormalSprite(normal, svscroll::frameSprite(kPressFrame), svscroll::frameSprite(kPressFrame),
                                         target, selector))
        return false;

    m_lblTitle =
        svscroll::createLabel(title, Size(150, 20), TextAlignment::Left, VerticalTextAlignment::Top, 16, kTitleColour);
    if (!m_lblTitle) return false;
    m_lblTitle->setAnchorPoint(Point(0, 0.5f));
    m_lblTitle->setPosition(30, 15);
    addChild(m_lblTitle, kContentZOrder);

    m_spOpened = envelope(kOpenedFrame);
    m_spClosed = envelope(kClosedFrame);
    if (m_spOpened) addChild(m_spOpened, kContentZOrder);
    if (m_spClosed) addChild(m_spClosed, kContentZOrder);
    // Comes after both envelopes are made; without this call both would show at once on the same
    // spot.
    setIsReaded(read);

    setContentSize(svscroll::largestImageSize(this));
    return true;
}

void SVMailCell::setIsReaded(bool read) {
    if (m_spOpened) m_spOpened->setVisible(read);
    if (m_spClosed) m_spClosed->setVisible(!read);
}
