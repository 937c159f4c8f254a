#pragma once

#include <string>

#include "engine/actions/Animate.h"
#include "engine/base/Selectors.h"
#include "engine/ui/Sprite.h"

// A sprite that plays the one frame animation ("untitle0") of an effect file
// under "Effect/". The frames are shown by a child sprite, on which every
// play runs, so the effect node itself can be moved, scaled and re-parented
// freely while it plays.
//
// A missing or broken effect file gives no effect: create and
// createWithConfig return null, and callers check.
class AnimateEffect : public engine::Sprite {
public:
    // The effect of that name: "Effect/<name>/<name>.xml".
    static AnimateEffect* createWithConfig(const std::string& effectName);
    static std::string getEffectFileName(const std::string& effectName);
    // Autoreleased, or null when the file or its animation is missing.
    static AnimateEffect* create(const std::string& file);

    virtual bool initAnimateEffect(const std::string& file);
    // A new effect (autoreleased) of the same frames, made without reading
    // the file again; it plays on its own.
    AnimateEffect* clone() const;

    // Restarts the animation. Looping, it runs until stopped and the other
    // arguments are unused; otherwise it waits `delay` seconds, plays once,
    // takes the effect off its parent and then calls `selector` on `target`
    // (when both are given).
    void playEffect(bool loop, engine::Ref* target = nullptr, engine::SEL_CallFunc selector = nullptr,
                    float delay = 0.f);
    // Plays `times` times (0: forever) beside whatever already runs; the
    // effect stays on its parent, showing the last frame.
    void playEffectWithTimes(unsigned int times);
    void stopEffect(bool remove);
    // Stops and takes the effect off its parent with clean-up.
    void removeEffect();
    void setEffectFlipX(bool flip);

    // The child that shows the frames (every play runs on it).
    engine::Sprite* getPlayer() const { return m_pPlayer; }
    engine::Animate* getAnimate() const { return m_pAnimate.get(); }

private:
    bool initWithAnimate(engine::Animate* animate);

    engine::RefPtr<engine::Animate> m_pAnimate;  // each play runs a copy
    engine::Sprite* m_pPlayer = nullptr;         // child
};
