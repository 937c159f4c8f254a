/*
 * Follows one touch at a time from touchBegan to touchEnded or touchCancelled and passes it to the
 * layer's menu. m_touchId holds the followed touch, or -1 when there is none, and m_bMenuTouched
 * decides whether its later events reach the menu. startPopUp has to run after the layout has
 * filled the members, because it shows an extra text that was set before the label existed.
 */
#include "Scenes/DetailPopUp.h"

#include "Widgets/WidgetScreens.h"
#include "engine/base/String.h"

void DetailPopUpLayer::startPopUp() {
    setKeypadEnabled(true);
    // The host answers the back key too; while shown, only the pop-up does.
    setClaimsBackKey(true);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    if (!m_extraMessage.empty() && m_lblExtraMsg) m_lblExtraMsg->setString(m_extraMessage);
}

// Null counts as empty text. Whole characters are added while the total stays within 255 bytes:
// after 254 bytes a three-byte character would make 257, so the text ends at 254.
void DetailPopUpLayer::setExtraMessage(const char* text) {
    const std::string given = text ? text : "";
    std::size_t length = 0;
    while (length < given.size()) {
        const std::size_t width = engine::utf8CharacterBytes(given, length);
        if (length + width > kExtraMessageSize - 1) break;
        length += width;
    }
    m_extraMessage = given.substr(0, length);
    if (m_lblExtraMsg) m_lblExtraMsg->setString(m_extraMessage);
}

ItemPopUpHost* DetailPopUpLayer::getHost() const {
    engine::Node* holder = getParent();
    return holder ? dynamic_cast<ItemPopUpHost*>(holder->getParent()) : nullptr;
}

void DetailPopUpLayer::removePopUp() {
    engine::Node* holder = getParent();
    if (!holder || !holder->getParent()) return;
    // The holder may have the last reference to this layer, so it is kept alive until the removal
    // has returned.
    engine::RefPtr<DetailPopUpLayer> keep(this);
    holder->removeFromParentAndCleanup(true);
}

bool DetailPopUpLayer::touchBegan(engine::Touch* touch) {
    // Every touch is the pop-up's; one at a time goes on to the menu.
    if (m_touchId >= 0) return true;
    m_touchId = touch->getID();
    m_bMenuTouched = m_pMenu && m_pMenu->touchBegan(touch);
    return true;
}

void DetailPopUpLayer::touchMoved(engine::Touch* touch) {
    if (touch->getID() == m_touchId && m_bMenuTouched && m_pMenu) m_pMenu->touchMoved(touch);
}

void DetailPopUpLayer::touchEnded(engine::Touch* touch) {
    if (touch->getID() != m_touchId) return;
    m_touchId = -1;
    // A button may take the pop-up off the stage on the way.
    engine::RefPtr<DetailPopUpLayer> keep(this);
    if (m_bMenuTouched && m_pMenu) m_pMenu->touchEnded(touch);
}

void DetailPopUpLayer::touchCancelled(engine::Touch* touch) {
    if (touch->getID() != m_touchId) return;
    m_touchId = -1;
    engine::RefPtr<DetailPopUpLayer> keep(this);
    if (m_bMenuTouched && m_pMenu) m_pMenu->touchCancelled(touch);
}
