/*
 * Keeps a touch control's state, sends its events to registered targets, and builds on this a
 * button whose look follows the state. The state setters and per-state setters store a value and
 * call needsLayout(), which the button overrides to pick title, font and background for getState()
 * and to size itself. The touch handlers change the pressed and highlighted flags before they send
 * an event, so a target sees the new state. A touch must pass touchBegan() first; the other
 * handlers ignore one whose id was not recorded there.
 */
#include "engine/ui/ControlButton.h"

#include <algorithm>

#include "engine/ui/Label.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine {

// Control

bool Control::init() {
    if (!Layer::init()) return false;
    setContentSize(Size());
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Point(0.5f, 0.5f));
    m_touchPriority = 0;
    m_swallowsTouches = true;
    m_touchMode = TouchMode::OneByOne;
    setTouchEnabled(true);
    m_enabled = true;
    m_selected = false;
    m_highlighted = false;
    return true;
}

// The three state flags are kept apart, so disabling a selected control hides the selection only
// until it is enabled again.
void Control::setEnabled(bool enabled) {
    m_enabled = enabled;
    needsLayout();
}

void Control::setSelected(bool selected) {
    m_selected = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    needsLayout();
}

ControlState Control::getState() const {
    if (!m_enabled) return kControlStateDisabled;
    if (m_selected) return kControlStateSelected;
    if (m_highlighted) return kControlStateHighlighted;
    return kControlStateNormal;
}

void Control::addTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, unsigned int events) {
    if (!action || !events) return;
    // A pair that is already listed gets the new bits merged into its entry and keeps its place in
    // the calling order. Adding 1 and later 32 leaves one entry with events 33.
    for (Action& a : m_actions) {
        if (a.target == target && a.action == action) {
            a.events |= events;
            return;
        }
    }
    m_actions.push_back(Action{target, action, events});
}

void Control::removeTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, unsigned int events) {
    // A null action matches every action of the target. Only the given bits are cleared: an entry
    // with 33 that loses 32 stays with 1, and one that reaches 0 is erased below.
    for (Action& a : m_actions)
        if (a.target == target && (!action || a.action == action)) a.events &= ~events;
    m_actions.erase(std::remove_if(m_actions.begin(), m_actions.end(), [](const Action& a) { return a.events == 0; }),
                    m_actions.end());
}

void Control::sendActionsForControlEvents(unsigned int events) {
    // A handler may drop the last other reference to this control, and the loop still reads
    // m_actions afterwards.
    RefPtr<Control> keep(this);
    // For events 33 this sends 1, then 32. The test against 0 ends the loop once the top bit is
    // shifted out, because 0 <= events would hold for ever.
    for (unsigned int bit = 1; bit != 0 && bit <= events; bit <<= 1) {
        if (!(events & bit)) continue;
        // The actions as they are now: a handler may add or remove some.
        const std::vector<Action> actions = m_actions;
        for (const Action& a : actions) {
            if (!(a.events & bit)) continue;
            Ref* target = a.target;
            SEL_ControlHandler action = a.action;
            if (target) (target->*action)(this, bit);
        }
    }
}

bool Control::isTouchInside(Touch* touch) const { return touch && containsWorldPoint(touch->getLocation()); }

// ControlButton

ControlButton* ControlButton::create() { return createAutoreleased<ControlButton>(); }

ControlButton* ControlButton::create(Scale9Sprite* background) { return create(LabelTTF::create(), background); }

ControlButton* ControlButton::create(LabelTTF* title, Scale9Sprite* background) {
    if (!background) return nullptr;
    return createAutoreleasedWith<ControlButton>(
        [&](ControlButton* button) { return button->initWithLabelAndBackgroundSprite(title, background); });
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    return create(LabelTTF::create(title, fontName, fontSize), Scale9Sprite::create());
}

bool ControlButton::init() { return initWithLabelAndBackgroundSprite(LabelTTF::create(), Scale9Sprite::create()); }

bool ControlButton::initWithLabelAndBackgroundSprite(LabelTTF* title, Scale9Sprite* background) {
    if (!title || !background || !Control::init()) return false;
    // While the flag is set, needsLayout() returns at once, so no layout runs before the normal
    // state has its values. It is cleared before the background is added, and that call does the
    // first layout.
    m_inLayout = true;
    m_titleLabel = title;
    title->setAnchorPoint(Point(0.5f, 0.5f));
    addChild(title, 1);
    // The label's own text, colour and font become the normal state's values, which states without
    // their own fall back to.
    m_titles[kControlStateNormal] = title->getString();
    m_titleColors[kControlStateNormal] = title->getColor();
    m_titleFonts[kControlStateNormal] = title->getFontName();
    m_titleFontSizes[kControlStateNormal] = title->getFontSize();
    m_inLayout = false;
    setBackgroundSpriteForState(background, kControlStateNormal);
    return true;
}

ControlButton::~ControlButton() {
    // Balances the retain() made for each entry in setBackgroundSpriteForState().
    for (auto& entry : m_backgrounds) entry.second->release();
}

namespace {
// Tries the state, then the normal state, then the caller's fallback. With a title stored only
// under 1, asking for 2 gives that title.
template <class T>
T lookup(const std::map<unsigned int, T>& values, ControlState state, const T& fallback) {
    auto it = values.find(state);
    if (it != values.end()) return it->second;
    it = values.find(kControlStateNormal);
    return it != values.end() ? it->second : fallback;
}
}  // namespace

void ControlButton::setTitleForState(const std::string& title, ControlState state) {
    m_titles[state] = title;
    needsLayout();
}

std::string ControlButton::getTitleForState(ControlState state) const { return lookup(m_titles, state, std::string()); }

void ControlButton::setTitleColorForState(const Color3B& color, ControlState state) {
    m_titleColors[state] = color;
    needsLayout();
}

Color3B ControlButton::getTitleColorForState(ControlState state) const {
    return lookup(m_titleColors, state, colors::white);
}

void ControlButton::setTitleTTFForState(const std::string& fontName, ControlState state) {
    m_titleFonts[state] = fontName;
    needsLayout();
}

std::string ControlButton::getTitleTTFForState(ControlState state) const {
    return lookup(m_titleFonts, state, std::string(LabelTTF::kDefaultFontName));
}

void ControlButton::setTitleTTFSizeForState(float size, ControlState state) {
    m_titleFontSizes[state] = size;
    needsLayout();
}

float ControlButton::getTitleTTFSizeForState(ControlState state) const { return lookup(m_titleFontSizes, state, 12.f); }

void ControlButton::setBackgroundSpriteForState(Scale9Sprite* sprite, ControlState state) {
    auto it = m_backgrounds.find(state);
    if (it != m_backgrounds.end()) {
        // Setting the same sprite again has to stop here: the steps below would release it before
        // it is retained anew, which could destroy it.
        if (it->second == sprite) return;
        // Cleared before the sprite goes, so the pointer does not dangle until needsLayout() picks
        // another.
        if (it->second == m_backgroundSprite) m_backgroundSprite = nullptr;
        if (it->second->getParent() == this) removeChild(it->second, true);
        it->second->release();
        m_backgrounds.erase(it);
    }
    if (sprite) {
        // Retained before removeFromParent(), since the old parent may hold the last reference.
        sprite->retain();
        m_backgrounds[state] = sprite;
        if (sprite->getParent()) sprite->removeFromParent();
        sprite->setAnchorPoint(Point(0.5f, 0.5f));
        // Starts hidden; the needsLayout() call at the end shows it if it is the background for
        // the current state.
        sprite->setVisible(false);
        addChild(sprite, -1);
    }
    needsLayout();
}

Scale9Sprite* ControlButton::getBackgroundSpriteForState(ControlState state) const {
    auto it = m_backgrounds.find(state);
    return it == m_backgrounds.end() ? nullptr : it->second;
}

void ControlButton::setPreferredSize(const Size& size) {
    m_preferredSize = size;
    needsLayout();
}

void ControlButton::setOpacity(std::uint8_t opacity) {
    Control::setOpacity(opacity);
    // Hidden backgrounds are set as well, so that a later state change shows a sprite with the
    // same opacity.
    for (auto& entry : m_backgrounds) entry.second->setOpacity(opacity);
    if (m_titleLabel) m_titleLabel->setOpacity(opacity);
}

void ControlButton::setColor(const Color3B& color) {
    Control::setColor(color);
    // The title is left out because each layout gives it the colour stored for the state.
    for (auto& entry : m_backgrounds) entry.second->setColor(color);
}

void ControlButton::needsLayout() {
    // The flag stops the calls below from starting a second layout inside this one.
    if (m_inLayout || !m_titleLabel) return;
    m_inLayout = true;
    const ControlState state = getState();

    m_currentTitle = getTitleForState(state);
    m_titleLabel->setString(m_currentTitle);
    m_titleLabel->setColor(getTitleColorForState(state));
    const std::string font = getTitleTTFForState(state);
    if (font != m_titleLabel->getFontName()) m_titleLabel->setFontName(font);
    m_titleLabel->setFontSize(getTitleTTFSizeForState(state));

    Scale9Sprite* background = getBackgroundSpriteForState(state);
    // Unlike the title getters, the background getter has no fallback of its own, so it is applied
    // here.
    if (!background) background = getBackgroundSpriteForState(kControlStateNormal);
    m_backgroundSprite = background;
    for (auto& entry : m_backgrounds) entry.second->setVisible(entry.second == background);

    Size size = m_preferredSize;
    // One side at or below zero drops the whole preferred size, so 100 by 0 counts as unset. A
    // title of 60 by 20 then gives 60 + 16 by 20 + 4, that is 76 by 24. The label must already
    // have its new text and font here, or the old size would be measured.
    if (size.width <= 0.f || size.height <= 0.f) {
        const Size& title = m_titleLabel->getContentSize();
        size = Size(title.width + 2 * kMarginH, title.height + 2 * kMarginV);
    }
    setContentSize(size);
    const Point centre(size.width / 2, size.height / 2);
    m_titleLabel->setPosition(centre);
    for (auto& entry : m_backgrounds) {
        entry.second->setPreferredSize(size);
        entry.second->setPosition(centre);
    }
    m_inLayout = false;
}

void ControlButton::setEnabled(bool enabled) {
    // The flags are set directly, not through setHighlighted(), so the one layout is done by
    // Control::setEnabled() below; the zoom therefore has to be undone here. No event is sent, and
    // later moves or the end of the touch fail hasTouch().
    if (!enabled && m_pushed) {
        // A press ends with the button's use.
        m_pushed = false;
        m_highlighted = false;
        if (m_zoomOnTouchDown) setScale(1.f);
    }
    Control::setEnabled(enabled);
}

void ControlButton::setSelected(bool selected) { Control::setSelected(selected); }

void ControlButton::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    // The scale depends on m_pushed as well, so callers must change that flag first: touchBegan()
    // sets it and gets 1.1, touchEnded() clears it and gets 1. A highlight set without a press
    // does not zoom.
    if (m_zoomOnTouchDown) setScale(m_pushed && highlighted ? 1.1f : 1.f);
}

bool ControlButton::touchBegan(Touch* touch) {
    // Only one touch is followed at a time; a second one is refused while the first is held.
    if (m_pushed || !m_enabled || !isVisibleInTree() || !isTouchInside(touch)) return false;
    m_pushed = true;
    m_touchId = touch->getID();
    setHighlighted(true);
    sendActionsForControlEvents(kControlEventTouchDown);
    return true;
}

void ControlButton::touchMoved(Touch* touch) {
    if (!hasTouch(touch)) return;
    const bool inside = isTouchInside(touch);
    // The highlight remembers on which side the touch last was. Crossing the edge sends enter (8)
    // or exit (16) once, and moves that stay on one side send 2 or 4.
    if (inside && !m_highlighted) {
        setHighlighted(true);
        sendActionsForControlEvents(kControlEventTouchDragEnter);
    } else if (inside) {
        sendActionsForControlEvents(kControlEventTouchDragInside);
    } else if (m_highlighted) {
        setHighlighted(false);
        sendActionsForControlEvents(kControlEventTouchDragExit);
    } else {
        sendActionsForControlEvents(kControlEventTouchDragOutside);
    }
}

void ControlButton::touchEnded(Touch* touch) {
    if (!hasTouch(touch)) return;
    // Tested while the button still has its pressed scale, because setHighlighted(false) may
    // shrink it.
    const bool inside = isTouchInside(touch);
    m_pushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
}

void ControlButton::touchCancelled(Touch* touch) {
    if (!hasTouch(touch)) return;
    m_pushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(kControlEventTouchCancel);
}

void ControlButton::onExit() {
    // A press does not outlast the exit: highlight and zoom are undone without an event, and a
    // late end of the touch is ignored.
    if (m_pushed) {
        m_pushed = false;
        setHighlighted(false);
    }
    Control::onExit();
}

}  // namespace engine
