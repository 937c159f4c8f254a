#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/ui/SpriteFrame.h"

namespace engine {

class Array;

// One frame of a frame animation: a sprite frame shown for a number of
// delay units.
class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(SpriteFrame* frame, float delayUnits = 1.f);
    SpriteFrame* getSpriteFrame() const { return m_frame.get(); }
    float getDelayUnits() const { return m_delayUnits; }
    AnimationFrame* clone() const;

private:
    RefPtr<SpriteFrame> m_frame;
    float m_delayUnits = 1.f;
};

// Frames, the seconds per delay unit and how many times the frames run
// (at least once). One run lasts the sum of the delay units times the delay.
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0.f,
                                             unsigned int loops = 1);
    // An engine array of SpriteFrame (other elements are skipped).
    static Animation* createWithSpriteFrames(Array* frames, float delayPerUnit = 0.f, unsigned int loops = 1);
    static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops = 1);

    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1.f);
    // False when the image cannot be loaded.
    bool addSpriteFrameWithFileName(const std::string& file);
    void addFrame(AnimationFrame* frame);
    const std::vector<RefPtr<AnimationFrame>>& getFrames() const { return m_frames; }

    float getDelayPerUnit() const { return m_delayPerUnit; }
    void setDelayPerUnit(float seconds) { m_delayPerUnit = seconds < 0.f ? 0.f : seconds; }
    unsigned int getLoops() const { return m_loops; }
    void setLoops(unsigned int loops) { m_loops = loops < 1 ? 1 : loops; }
    // Whether an animate action puts the sprite's earlier frame back when it stops.
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    float getTotalDelayUnits() const;
    // One run, in seconds.
    float getDuration() const { return getTotalDelayUnits() * m_delayPerUnit; }

    // An autoreleased copy sharing the frames.
    Animation* clone() const;

    bool init() { return true; }

private:
    std::vector<RefPtr<AnimationFrame>> m_frames;
    float m_delayPerUnit = 0.f;
    unsigned int m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

// Animations by name.
class AnimationCache {
public:
    static AnimationCache* getInstance();

    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimationByName(const std::string& name);
    // nullptr (and a log line) when there is none.
    Animation* animationByName(const std::string& name) const;
    std::size_t count() const { return m_animations.size(); }
    void purge() { m_animations.clear(); }

private:
    AnimationCache() = default;
    std::map<std::string, RefPtr<Animation>> m_animations;
};

}  // namespace engine
