/*
 * Turns a percentage into a visible part of a sprite and draws it. The setters clamp what they
 * store, so getBarRect() and getSweepDegrees() compute from values already in range. draw()
 * borrows the sprite's texture, shader and blend function, then reports the draw to the render
 * texture being drawn into.
 */
#include "engine/ui/ProgressTimer.h"

#include <algorithm>

#include "engine/ui/RenderTexture.h"

namespace engine {

namespace {
float clamp01(float v) { return std::max(0.f, std::min(1.f, v)); }
}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return createAutoreleasedWith<ProgressTimer>([&](ProgressTimer* timer) { return timer->initWithSprite(sprite); });
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite) return false;
    setAnchorPoint(Point(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    // The sprite's size is copied here once; if the sprite is resized later, call setSprite()
    // again to follow it.
    m_sprite = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percentage) { m_percentage = std::max(0.f, std::min(100.f, percentage)); }

void ProgressTimer::setMidpoint(const Point& midpoint) { m_midpoint = Point(clamp01(midpoint.x), clamp01(midpoint.y)); }

void ProgressTimer::setBarChangeRate(const Point& rate) { m_barChangeRate = Point(clamp01(rate.x), clamp01(rate.y)); }

// With percentage 25, change rate (1, 0), midpoint (0.5, 0.5) and size 200x20, fx is 0.25 and fy
// 1, so the bar runs from x = 75 to 125 at full height. Moving the midpoint to x = 0 gives 0 to
// 50.
Rect ProgressTimer::getBarRect() const {
    const float alpha = m_percentage / 100.f;
    // The fraction of each axis shown, and where it starts so that it grows
    // away from the midpoint.
    const float fx = 1.f - m_barChangeRate.x * (1.f - alpha);
    const float fy = 1.f - m_barChangeRate.y * (1.f - alpha);
    const float x0 = m_midpoint.x * (1.f - fx);
    const float y0 = m_midpoint.y * (1.f - fy);
    const Size& s = m_contentSize;
    return Rect(x0 * s.width, y0 * s.height, fx * s.width, fy * s.height);
}

float ProgressTimer::getSweepDegrees() const {
    const float degrees = 360.f * m_percentage / 100.f;
    return m_reverseDirection ? -degrees : degrees;
}

void ProgressTimer::draw() {
    // At zero percent nothing is drawn and no stamp is recorded.
    if (!m_sprite || !m_sprite->getTexture() || m_percentage <= 0.f) return;
    if (m_type == Type::Bar) {
        const Rect r = getBarRect();
        if (r.size.width <= 0.f || r.size.height <= 0.f) return;
    }
    GLProgram* program = m_sprite->getShaderProgram()
                             ? m_sprite->getShaderProgram()
                             : ShaderCache::getInstance()->programForKey(ShaderCache::kPositionTextureColor);
    program->use();
    program->setUniformsForBuiltins();
    glBlendFunc(m_sprite->getBlendFunc().src, m_sprite->getBlendFunc().dst);
    glBindTexture(GL_TEXTURE_2D, m_sprite->getTexture()->getName());
    // A bar is one quad; a wipe a fan of up to eight triangles.
    if (m_type == Type::Bar) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    } else {
        glDrawArrays(GL_TRIANGLE_FAN, 0, 10);
    }
    // The stamp takes position, scale and colour from the timer, but the image name and blend
    // function from the sprite.
    RenderTexture::recordDraw(this, m_sprite->getDisplayFrameName(), m_sprite->getBlendFunc());
}

}  // namespace engine
