#pragma once

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/ui/Sprite.h"

namespace engine {

// Shows part of a sprite by a percentage: a bar that grows from its
// midpoint along the axes whose change rate is 1, or a radial wipe that
// sweeps clockwise (counter-clockwise when reversed) from twelve o'clock
// around the midpoint. The content size is the sprite's.
class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };

    // nullptr without a sprite.
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    Sprite* getSprite() const { return m_sprite.get(); }
    void setSprite(Sprite* sprite);
    Type getType() const { return m_type; }
    void setType(Type type) { m_type = type; }
    // 0 to 100.
    float getPercentage() const { return m_percentage; }
    void setPercentage(float percentage);
    // Both in [0, 1]. A bar grows away from the midpoint; a change rate of
    // 0 keeps that axis whole, 1 lets the percentage shrink it.
    const Point& getMidpoint() const { return m_midpoint; }
    void setMidpoint(const Point& midpoint);
    const Point& getBarChangeRate() const { return m_barChangeRate; }
    void setBarChangeRate(const Point& rate);
    bool isReverseDirection() const { return m_reverseDirection; }
    void setReverseDirection(bool reverse) { m_reverseDirection = reverse; }

    // What shows now. Bar: the rectangle in node space. Radial: the angle
    // swept, in degrees clockwise from twelve o'clock (negative reversed).
    Rect getBarRect() const;
    float getSweepDegrees() const;

    void draw() override;

private:
    RefPtr<Sprite> m_sprite;
    Type m_type = Type::Radial;
    float m_percentage = 0.f;
    Point m_midpoint{0.5f, 0.5f};
    Point m_barChangeRate{1.f, 1.f};
    bool m_reverseDirection = false;
};

}  // namespace engine
