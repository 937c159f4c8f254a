/*
 * Lets one finger choose a value from a range by moving a thumb along a track. A touch goes
 * through moveTo and valueForLocationX to setValue, which clamps the value, redraws and sends the
 * change event; needsLayout maps the value back to a thumb position. The control takes the track's
 * size, so both mappings use the same width. m_touchId holds the finger followed, or -1 for none.
 */
#include "engine/ui/Slider.h"

#include <algorithm>

#include "engine/input/Touch.h"

namespace engine {

ControlSlider* ControlSlider::create(const std::string& trackFile, const std::string& progressFile,
                                     const std::string& thumbFile) {
    return create(Sprite::create(trackFile), Sprite::create(progressFile), Sprite::create(thumbFile));
}

ControlSlider* ControlSlider::create(Sprite* track, Sprite* progress, Sprite* thumb) {
    if (!track || !progress || !thumb) return nullptr;
    return createAutoreleasedWith<ControlSlider>(
        [&](ControlSlider* slider) { return slider->initWithSprites(track, progress, thumb); });
}

bool ControlSlider::initWithSprites(Sprite* track, Sprite* progress, Sprite* thumb) {
    if (!Control::init() || !track || !progress || !thumb) return false;
    m_track = track;
    m_progress = progress;
    m_thumb = thumb;
    const Size size = track->getContentSize();
    setContentSize(size);
    track->setAnchorPoint(Point(0.5f, 0.5f));
    track->setPosition(size.width / 2, size.height / 2);
    addChild(track);
    m_progressSize = progress->getContentSize();
    // Anchored at its left edge, so the bar grows to the right as more of it is shown.
    progress->setAnchorPoint(Point(0.f, 0.5f));
    progress->setPosition(0, size.height / 2);
    addChild(progress);
    thumb->setAnchorPoint(Point(0.5f, 0.5f));
    addChild(thumb);
    // Set directly, so setting up sends no change event.
    m_minimumValue = 0.f;
    m_maximumValue = 1.f;
    m_value = 0.f;
    needsLayout();
    return true;
}

// Sends the event even when the clamped value is the same as before; moveTo filters that case for
// drags.
void ControlSlider::setValue(float value) {
    value = std::min(std::max(value, m_minimumValue), m_maximumValue);
    m_value = value;
    needsLayout();
    sendActionsForControlEvents(kControlEventValueChanged);
}

void ControlSlider::setMinimumValue(float value) {
    m_minimumValue = value;
    // Keeps the range above zero: a minimum of 5 with a maximum of 1 moves the maximum to 6. The
    // setValue call then brings the value inside and sends the event.
    if (m_maximumValue <= m_minimumValue) m_maximumValue = m_minimumValue + 1.f;
    setValue(m_value);
}

void ControlSlider::setMaximumValue(float value) {
    m_maximumValue = value;
    // The mirror case: a maximum of -2 with a minimum of 0 moves the minimum to -3.
    if (m_maximumValue <= m_minimumValue) m_minimumValue = m_maximumValue - 1.f;
    setValue(m_value);
}

// On a width of 200 with range 0 to 10, x = 50 gives 2.5. Positions beyond the ends give the
// limits, and a width of zero gives the minimum.
float ControlSlider::valueForLocationX(float x) const {
    const float width = getContentSize().width;
    const float ratio = width > 0 ? std::min(std::max(x / width, 0.f), 1.f) : 0.f;
    return m_minimumValue + ratio * (m_maximumValue - m_minimumValue);
}

void ControlSlider::needsLayout() {
    // Nothing to lay out until initWithSprites has stored the sprites.
    if (!m_track) return;
    const Size size = getContentSize();
    const float range = m_maximumValue - m_minimumValue;
    const float ratio = range > 0 ? (m_value - m_minimumValue) / range : 0.f;
    const float x = size.width * ratio;
    m_thumb->setPosition(x, size.height / 2);
    // Cuts the image instead of stretching it; at x = 150 an image 120 wide just shows whole.
    m_progress->setTextureRect(Rect(0, 0, std::min(x, m_progressSize.width), m_progressSize.height));
    m_thumb->setColor(m_highlighted ? Color3B(200, 200, 200) : Color3B(255, 255, 255));
    const std::uint8_t opacity = m_enabled ? 255 : 128;
    for (Sprite* sprite : {m_track.get(), m_progress.get(), m_thumb.get()}) sprite->setOpacity(opacity);
}

void ControlSlider::moveTo(Touch* touch) {
    const float x = convertToNodeSpace(touch->getLocation()).x;
    const float value = valueForLocationX(x);
    if (value != m_value) setValue(value);
}

bool ControlSlider::touchBegan(Touch* touch) {
    if (m_touchId != -1 || !m_enabled || !isVisibleInTree() || !isTouchInside(touch)) return false;
    m_touchId = touch->getID();
    setHighlighted(true);
    // The thumb jumps to the finger on touch down, before it moves.
    moveTo(touch);
    return true;
}

void ControlSlider::touchMoved(Touch* touch) {
    if (!touch || touch->getID() != m_touchId) return;
    moveTo(touch);
}

// The value stays where the last move left it, also after a cancel.
void ControlSlider::touchEnded(Touch* touch) {
    if (!touch || touch->getID() != m_touchId) return;
    m_touchId = -1;
    setHighlighted(false);
}

void ControlSlider::touchCancelled(Touch* touch) { touchEnded(touch); }

void ControlSlider::onExit() {
    // A finger left over here would make touchBegan refuse all later ones.
    m_touchId = -1;
    m_highlighted = false;
    Control::onExit();
}

void ControlSlider::setEnabled(bool enabled) {
    // Disabling during a drag lets go of the finger, so its further moves no longer match.
    if (!enabled) m_touchId = -1;
    Control::setEnabled(enabled);
}

}  // namespace engine
