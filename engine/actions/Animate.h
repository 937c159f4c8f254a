#pragma once

#include <cstddef>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/ui/Animation.h"

namespace engine {

class Sprite;

// Plays a frame animation on its sprite target: frame i shows from the sum
// of the earlier frames' delay units times the delay per unit, in each of
// the animation's loops; the action lasts one run times the loops and ends
// on the last frame. With the animation's restore flag the sprite gets its
// earlier frame back when the action stops. A target that is not a sprite
// is left alone.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);

    Animation* getAnimation() const { return m_animation.get(); }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // Both autoreleased and not started.
    Animate* clone() const override;
    // The frames in reverse order.
    Animate* reverse() const override;

private:
    RefPtr<Animation> m_animation;
    std::vector<double> m_starts;  // delay units before each frame
    double m_unitsPerLoop = 0.0;
    std::size_t m_shown = static_cast<std::size_t>(-1);
    RefPtr<SpriteFrame> m_originalFrame;
};

}  // namespace engine
