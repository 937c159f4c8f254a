#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

// Moves to an absolute position; it ends exactly there.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Point& position);
    bool init(float duration, const Point& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;

protected:
    Point m_endPosition;
    Point m_startPosition;
};

// Moves by an offset. Moves by several actions at once add up: each step
// keeps whatever other actions or the game moved the node meanwhile.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Point& delta);
    bool init(float duration, const Point& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    // Puts the node `offset` along the path from where it started, the path
    // shifted by whatever else moved the node since our last step.
    void moveAlong(const Point& offset);

    Point m_delta;
    Point m_startPosition;
    Point m_previousPosition;
};

// Hops by an offset in `jumps` parabolic jumps of `height`; adds up with
// other moves like MoveBy.
class JumpBy : public MoveBy {
public:
    static JumpBy* create(float duration, const Point& delta, float height, unsigned int jumps);
    bool init(float duration, const Point& delta, float height, unsigned int jumps);
    void update(float t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;

protected:
    float m_height = 0.f;
    unsigned int m_jumps = 1;
};

// Hops to an absolute position; it ends exactly there.
class JumpTo : public MoveTo {
public:
    static JumpTo* create(float duration, const Point& position, float height, unsigned int jumps);
    bool init(float duration, const Point& position, float height, unsigned int jumps);
    void update(float t) override;
    JumpTo* clone() const override;

protected:
    float m_height = 0.f;
    unsigned int m_jumps = 1;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scale) { return init(duration, scale, scale); }
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

protected:
    float m_endScaleX = 1.f;
    float m_endScaleY = 1.f;
    float m_startScaleX = 1.f;
    float m_startScaleY = 1.f;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    bool init(float duration, float factor) { return init(duration, factor, factor); }
    bool init(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;

protected:
    float m_factorX = 1.f;
    float m_factorY = 1.f;
};

// Turns to an angle (degrees, clockwise) the short way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;

protected:
    float m_endAngle = 0.f;
    float m_startAngle = 0.f;
    float m_diffAngle = 0.f;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

protected:
    float m_angle = 0.f;
    float m_startAngle = 0.f;
};

// Fades the node's own opacity from what it is at the start.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    bool init(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    std::uint8_t m_toOpacity = 255;
    std::uint8_t m_fromOpacity = 255;
};

// FadeTo full opacity.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 255); }
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

// FadeTo transparent.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 0); }
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

// Tints the node's own colour from what it is at the start.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    static TintTo* create(float duration, const Color3B& color) { return create(duration, color.r, color.g, color.b); }
    bool init(float duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;

protected:
    Color3B m_to;
    Color3B m_from;
};

// Shifts each colour channel by a signed amount.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, short deltaRed, short deltaGreen, short deltaBlue);
    bool init(float duration, short deltaRed, short deltaGreen, short deltaBlue);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* clone() const override;
    TintBy* reverse() const override;

protected:
    short m_deltaR = 0, m_deltaG = 0, m_deltaB = 0;
    Color3B m_from;
};

// Hides and shows the node `times` times: each blink is hidden for the first
// half of its slice and shown for the second. The node's visibility from
// before the action comes back at the end or when it is stopped.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, unsigned int times);
    bool init(float duration, unsigned int times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Blink* clone() const override;
    Blink* reverse() const override { return clone(); }

protected:
    unsigned int m_times = 1;
    bool m_originalVisible = true;
};

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    void update(float) override {}
    DelayTime* clone() const override;
    DelayTime* reverse() const override { return clone(); }
};

}  // namespace engine
