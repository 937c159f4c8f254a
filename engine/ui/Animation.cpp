/*
 * Builds, copies and caches frame animations. Each frame carries a length in delay units, and the
 * animation holds one delay per unit that turns those into seconds. The factories go through the
 * adders and setters, so null frames are dropped and negative delays or zero loops are corrected
 * on every path. Frames and cached animations are held by counted references.
 */
#include "engine/ui/Animation.h"

#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/ui/Texture.h"

namespace engine {

// Returns nullptr without a sprite frame, which addSpriteFrame relies on to skip null entries.
// Negative units become 0.
AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits) {
    if (!frame) return nullptr;
    auto* f = new AnimationFrame();
    f->m_frame = frame;
    f->m_delayUnits = delayUnits < 0.f ? 0.f : delayUnits;
    f->autorelease();
    return f;
}

// The copy is a new frame object that refers to the same sprite frame.
AnimationFrame* AnimationFrame::clone() const { return create(m_frame.get(), m_delayUnits); }

Animation* Animation::create() { return createAutoreleased<Animation>(); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops) {
    Animation* a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

// A null array gives an animation without frames, not nullptr.
Animation* Animation::createWithSpriteFrames(Array* frames, float delayPerUnit, unsigned int loops) {
    std::vector<SpriteFrame*> list;
    if (frames)
        for (Ref* r : *frames)
            if (auto* f = dynamic_cast<SpriteFrame*>(r)) list.push_back(f);
    return createWithSpriteFrames(list, delayPerUnit, loops);
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops) {
    Animation* a = create();
    for (AnimationFrame* f : frames) a->addFrame(f);
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    if (AnimationFrame* f = AnimationFrame::create(frame, delayUnits)) m_frames.emplace_back(f);
}

// The whole image becomes one frame of one delay unit, named after the file. On failure no frame
// is added.
bool Animation::addSpriteFrameWithFileName(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    const Size size = texture->getContentSize();
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, size.width, size.height));
    frame->setName(file);
    addSpriteFrame(frame);
    return true;
}

void Animation::addFrame(AnimationFrame* frame) {
    if (frame) m_frames.emplace_back(frame);
}

// Covers a single run, without the loops. Units of 1, 2 and 0.5 give 3.5, which getDuration turns
// into 0.35 seconds at 0.1 seconds per unit.
float Animation::getTotalDelayUnits() const {
    float units = 0.f;
    for (const auto& f : m_frames) units += f->getDelayUnits();
    return units;
}

// The frame list is copied but its elements are shared, so adding a frame to one animation leaves
// the other's list alone.
Animation* Animation::clone() const {
    Animation* a = create();
    a->m_frames = m_frames;
    a->m_delayPerUnit = m_delayPerUnit;
    a->m_loops = m_loops;
    a->m_restoreOriginalFrame = m_restoreOriginalFrame;
    return a;
}

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache cache;
    return &cache;
}

// An animation already stored under the name is replaced; a null one is ignored and the old entry
// stays.
void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation) m_animations[name] = animation;
}

void AnimationCache::removeAnimationByName(const std::string& name) { m_animations.erase(name); }

Animation* AnimationCache::animationByName(const std::string& name) const {
    auto it = m_animations.find(name);
    if (it == m_animations.end()) {
        log("AnimationCache: no animation named %s", name.c_str());
        return nullptr;
    }
    // A borrowed pointer: once the entry is removed, replaced or purged, the cache no longer keeps
    // the animation alive.
    return it->second.get();
}

}  // namespace engine
