/*
 * Shows the frames of an Animation on a sprite by turning the fraction of elapsed time into a
 * frame index. initWithAnimation() prepares the start of each frame in delay units, update() looks
 * the index up there, and stop() gives the sprite its earlier frame back if the animation asks for
 * it.
 */
#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Sprite.h"

namespace engine {

namespace {
// The largest index, which no frame has, so the first update after a start sets its frame.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
}

Animate* Animate::create(Animation* animation) {
    return createAutoreleasedWith<Animate>([&](Animate* a) { return a->initWithAnimation(animation); });
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) return false;
    m_animation = animation;
    m_starts.clear();
    double units = 0.0;
    for (const auto& f : animation->getFrames()) {
        // Delays of 1, 2 and 1 units give starts of 0, 1 and 3 and 4 units per loop.
        m_starts.push_back(units);
        units += f->getDelayUnits();
    }
    m_unitsPerLoop = units;
    return initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_shown = kNone;
    m_originalFrame = nullptr;
    if (auto* sprite = dynamic_cast<Sprite*>(target))
        if (m_animation->getRestoreOriginalFrame()) m_originalFrame = sprite->displayFrame();
}

void Animate::stop() {
    // Runs before the base class's stop(), which clears m_target.
    if (auto* sprite = dynamic_cast<Sprite*>(m_target))
        if (m_animation->getRestoreOriginalFrame() && m_originalFrame) sprite->setDisplayFrame(m_originalFrame.get());
    m_originalFrame = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    const auto& frames = m_animation->getFrames();
    if (!sprite || frames.empty()) return;
    std::size_t index = frames.size() - 1;
    // At t = 1 the last frame stays, instead of wrapping round to the first. Before that, with 4
    // units per loop and 2 loops, t = 0.625 is unit 5: loop 1, local 1, so frame 1 when the starts
    // are 0, 1 and 3.
    if (t < 1.f && m_unitsPerLoop > 0.0) {
        const double loops = std::max(1u, m_animation->getLoops());
        const double units = static_cast<double>(t) * loops * m_unitsPerLoop;
        // t is a float: allow for its rounding at frame and loop boundaries.
        const double eps = 1e-5 * loops * m_unitsPerLoop;
        const double loop = std::floor((units + eps) / m_unitsPerLoop);
        const double local = std::max(0.0, units - loop * m_unitsPerLoop);
        index = 0;
        while (index + 1 < m_starts.size() && m_starts[index + 1] <= local + eps) ++index;
    }
    // Leaves the sprite alone while the same frame goes on showing.
    if (index == m_shown) return;
    m_shown = index;
    sprite->setDisplayFrame(frames[index]->getSpriteFrame());
}

Animate* Animate::clone() const {
    // The copy shares the Animation and has its own playing state.
    Animate* a = create(m_animation.get());
    if (a) a->setTag(m_tag);
    return a;
}

// Builds a new Animation from the same frame objects, so each frame keeps its own delay units.
Animate* Animate::reverse() const {
    std::vector<AnimationFrame*> frames;
    for (auto it = m_animation->getFrames().rbegin(); it != m_animation->getFrames().rend(); ++it)
        frames.push_back(it->get());
    Animation* reversed = Animation::create(frames, m_animation->getDelayPerUnit(), m_animation->getLoops());
    reversed->setRestoreOriginalFrame(m_animation->getRestoreOriginalFrame());
    return create(reversed);
}

}  // namespace engine
