/*
 * Interval actions that change a node's position, scale, rotation, opacity, colour or visibility
 * over time. In general init() stores the goal or the change, startWithTarget() reads the node's
 * present state, and update(t) works out the new value from that start and t rather than from the
 * last step. So startWithTarget() must come before update(), and starting again measures from
 * where the node is then. The moves by an offset differ: moveAlong() also takes in what others did
 * to the position between steps. clone() passes on the arguments, not the progress.
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace engine {

namespace {
// A t outside [0, 1] runs past the ends, which lets the back curves overshoot.
float lerp(float from, float to, float t) { return from + (to - from) * t; }

// A colour channel or opacity part way; easing may overshoot, so clamp.
std::uint8_t lerpByte(int from, int to, float t) {
    const float v = static_cast<float>(from) + static_cast<float>(to - from) * t;
    // Casting a float that does not fit the byte is undefined, so the clamp must come first. The
    // cast drops the fraction: from 0 to 255 at t = 0.5 gives 127.
    return static_cast<std::uint8_t>(std::clamp(v, 0.f, 255.f));
}

// The height of the hops at t: `jumps` parabolas of `height`.
float hop(float t, float height, unsigned int jumps) {
    // frac is the progress within the present hop. With 2 jumps, t = 0.25 gives frac 0.5 and the
    // full height; at t = 1 frac is 0, so the last hop ends on the ground. With 0 jumps the result
    // stays 0.
    const float frac = std::fmod(t * static_cast<float>(jumps), 1.f);
    return height * 4.f * frac * (1.f - frac);
}
}  // namespace

// MoveTo

MoveTo* MoveTo::create(float duration, const Point& position) { return createAutoreleased<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Point& position) {
    m_endPosition = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start and not in init(), so that inside a Sequence the move begins where the
    // child before it left the node.
    m_startPosition = target->getPosition();
}

void MoveTo::update(float t) {
    if (!m_target) return;
    // At t == 1 the goal itself is set, because start + (end - start) can be off by float
    // rounding.
    m_target->setPosition(t == 1.f ? m_endPosition : m_startPosition + (m_endPosition - m_startPosition) * t);
}

MoveTo* MoveTo::clone() const { return create(m_duration, m_endPosition); }

// MoveBy

MoveBy* MoveBy::create(float duration, const Point& delta) { return createAutoreleased<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Point& delta) {
    m_delta = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both begin equal to the node's position, so the first moveAlong() sees no outside move.
    m_startPosition = m_previousPosition = target->getPosition();
}

void MoveBy::update(float t) {
    if (m_target) moveAlong(m_delta * t);
}

// Places the node at start plus offset, after shifting the start by whatever moved the node since
// the last call. Say a move by 100 from x = 0 has put the node at 50 and something else pushes it
// to 60: at t = 0.6 the start becomes 10 and the node goes to 70. Two such moves on one node
// therefore add up. Callers must have checked m_target.
void MoveBy::moveAlong(const Point& offset) {
    m_startPosition = m_startPosition + (m_target->getPosition() - m_previousPosition);
    m_previousPosition = m_startPosition + offset;
    m_target->setPosition(m_previousPosition);
}

MoveBy* MoveBy::clone() const { return create(m_duration, m_delta); }

MoveBy* MoveBy::reverse() const { return create(m_duration, Point(-m_delta.x, -m_delta.y)); }

// JumpBy

JumpBy* JumpBy::create(float duration, const Point& delta, float height, unsigned int jumps) {
    return createAutoreleased<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Point& delta, float height, unsigned int jumps) {
    m_height = height;
    m_jumps = jumps;
    return MoveBy::init(duration, delta);
}

void JumpBy::update(float t) {
    // The hop is part of the offset, so it is replaced at each step and does not pile up in the
    // start position. At t = 1 it is 0 and the node ends at the plain delta.
    if (m_target) moveAlong(Point(m_delta.x * t, m_delta.y * t + hop(t, m_height, m_jumps)));
}

JumpBy* JumpBy::clone() const { return create(m_duration, m_delta, m_height, m_jumps); }

// The height keeps its sign: the way back also hops upwards.
JumpBy* JumpBy::reverse() const { return create(m_duration, Point(-m_delta.x, -m_delta.y), m_height, m_jumps); }

// JumpTo

JumpTo* JumpTo::create(float duration, const Point& position, float height, unsigned int jumps) {
    return createAutoreleased<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Point& position, float height, unsigned int jumps) {
    m_height = height;
    m_jumps = jumps;
    return MoveTo::init(duration, position);
}

void JumpTo::update(float t) {
    if (!m_target) return;
    // Lands exactly on the goal, free of rounding in the path and the hop.
    if (t == 1.f) {
        m_target->setPosition(m_endPosition);
        return;
    }
    const Point delta = m_endPosition - m_startPosition;
    m_target->setPosition(m_startPosition + Point(delta.x * t, delta.y * t + hop(t, m_height, m_jumps)));
}

JumpTo* JumpTo::clone() const { return create(m_duration, m_endPosition, m_height, m_jumps); }

// ScaleTo

ScaleTo* ScaleTo::create(float duration, float scale) { return createAutoreleased<ScaleTo>(duration, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    m_endScaleX = scaleX;
    m_endScaleY = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startScaleX = target->getScaleX();
    m_startScaleY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!m_target) return;
    m_target->setScaleX(t == 1.f ? m_endScaleX : lerp(m_startScaleX, m_endScaleX, t));
    m_target->setScaleY(t == 1.f ? m_endScaleY : lerp(m_startScaleY, m_endScaleY, t));
}

ScaleTo* ScaleTo::clone() const { return create(m_duration, m_endScaleX, m_endScaleY); }

// ScaleBy

ScaleBy* ScaleBy::create(float duration, float factor) { return createAutoreleased<ScaleBy>(duration, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return createAutoreleased<ScaleBy>(duration, factorX, factorY);
}

bool ScaleBy::init(float duration, float factorX, float factorY) {
    m_factorX = factorX;
    m_factorY = factorY;
    return initWithDuration(duration);
}

void ScaleBy::startWithTarget(Node* target) {
    // The base call must come first, as it reads the start scale the goal is built from. The goal
    // is worked out anew at each start, so a factor of 2 run twice from scale 1 ends at 4.
    ScaleTo::startWithTarget(target);
    m_endScaleX = m_startScaleX * m_factorX;
    m_endScaleY = m_startScaleY * m_factorY;
}

ScaleBy* ScaleBy::clone() const { return create(m_duration, m_factorX, m_factorY); }

// Scaling multiplies, so the reverse takes one over each factor: 4 is undone by 0.25.
ScaleBy* ScaleBy::reverse() const {
    // A factor of 0 cannot be undone; keep the node where it ends.
    const float rx = m_factorX != 0.f ? 1.f / m_factorX : 0.f;
    const float ry = m_factorY != 0.f ? 1.f / m_factorY : 0.f;
    return create(m_duration, rx, ry);
}

// RotateTo

RotateTo* RotateTo::create(float duration, float degrees) { return createAutoreleased<RotateTo>(duration, degrees); }

bool RotateTo::init(float duration, float degrees) {
    m_endAngle = degrees;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // fmod keeps the sign, so the start angle lies between -360 and 360, both excluded.
    m_startAngle = std::fmod(target->getRotation(), 360.f);
    m_diffAngle = std::fmod(m_endAngle, 360.f) - m_startAngle;
    // A difference of more than half a turn is moved by one full turn, so the node turns the other
    // way. From 350 to 10 the difference of -340 becomes 20.
    if (m_diffAngle > 180.f) m_diffAngle -= 360.f;
    if (m_diffAngle < -180.f) m_diffAngle += 360.f;
}

void RotateTo::update(float t) {
    // The angle is not wrapped back: going from 350 to 10 ends at 370, which points the same way.
    if (m_target) m_target->setRotation(m_startAngle + m_diffAngle * t);
}

RotateTo* RotateTo::clone() const { return create(m_duration, m_endAngle); }

// RotateBy

RotateBy* RotateBy::create(float duration, float degrees) { return createAutoreleased<RotateBy>(duration, degrees); }

bool RotateBy::init(float duration, float degrees) {
    m_angle = degrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Taken as it is, without fmod, and the angle is not shortened either: a turn by 720 goes
    // round twice.
    m_startAngle = target->getRotation();
}

void RotateBy::update(float t) {
    // Counts from the fixed start, so unlike MoveBy it overwrites a rotation set by others during
    // the run.
    if (m_target) m_target->setRotation(m_startAngle + m_angle * t);
}

RotateBy* RotateBy::clone() const { return create(m_duration, m_angle); }

RotateBy* RotateBy::reverse() const { return create(m_duration, -m_angle); }

// FadeTo, FadeIn, FadeOut

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) { return createAutoreleased<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, std::uint8_t opacity) {
    m_toOpacity = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
    // lerpByte drops fractions, so the last step sets the goal directly and cannot end one short
    // of it.
    if (m_target) m_target->setOpacity(t == 1.f ? m_toOpacity : lerpByte(m_fromOpacity, m_toOpacity, t));
}

FadeTo* FadeTo::clone() const { return create(m_duration, m_toOpacity); }

FadeIn* FadeIn::create(float duration) { return createAutoreleased<FadeIn>(duration); }

FadeIn* FadeIn::clone() const { return create(m_duration); }

FadeTo* FadeIn::reverse() const { return FadeOut::create(m_duration); }

FadeOut* FadeOut::create(float duration) { return createAutoreleased<FadeOut>(duration); }

FadeOut* FadeOut::clone() const { return create(m_duration); }

FadeTo* FadeOut::reverse() const { return FadeIn::create(m_duration); }

// TintTo

TintTo* TintTo::create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return createAutoreleased<TintTo>(duration, Color3B(red, green, blue));
}

bool TintTo::init(float duration, const Color3B& color) {
    m_to = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintTo::update(float t) {
    if (!m_target) return;
    if (t == 1.f) {
        m_target->setColor(m_to);
        return;
    }
    m_target->setColor(
        Color3B(lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t), lerpByte(m_from.b, m_to.b, t)));
}

TintTo* TintTo::clone() const { return create(m_duration, m_to); }

// TintBy

TintBy* TintBy::create(float duration, short deltaRed, short deltaGreen, short deltaBlue) {
    return createAutoreleased<TintBy>(duration, deltaRed, deltaGreen, deltaBlue);
}

bool TintBy::init(float duration, short deltaRed, short deltaGreen, short deltaBlue) {
    m_deltaR = deltaRed;
    m_deltaG = deltaGreen;
    m_deltaB = deltaBlue;
    return initWithDuration(duration);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintBy::update(float t) {
    if (!m_target) return;
    // The sum is an int and may leave the byte range; lerpByte clamps the result of each step, not
    // the goal. A channel at 200 with a delta of 100 is at 250 at t = 0.5, reaches 255 at 0.55 and
    // stays there.
    m_target->setColor(Color3B(lerpByte(m_from.r, m_from.r + m_deltaR, t), lerpByte(m_from.g, m_from.g + m_deltaG, t),
                               lerpByte(m_from.b, m_from.b + m_deltaB, t)));
}

TintBy* TintBy::clone() const { return create(m_duration, m_deltaR, m_deltaG, m_deltaB); }

// Negates the deltas, which leads back to the first colour only if no channel was clamped: 200
// plus 100 ends at 255, and taking off 100 gives 155.
TintBy* TintBy::reverse() const {
    return create(m_duration, static_cast<short>(-m_deltaR), static_cast<short>(-m_deltaG),
                  static_cast<short>(-m_deltaB));
}

// Blink

Blink* Blink::create(float duration, unsigned int times) { return createAutoreleased<Blink>(duration, times); }

bool Blink::init(float duration, unsigned int times) {
    m_times = times;
    return initWithDuration(duration);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Kept so that both the last update and an early stop can put it back.
    m_originalVisible = target->isVisible();
}

void Blink::stop() {
    // A blink cut short may be in its hidden half, so the visibility is restored here, before the
    // base stop, while m_target can still be used.
    if (m_target) m_target->setVisible(m_originalVisible);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!m_target) return;
    // The test for 0 times also keeps the division below from dividing by zero.
    if (t == 1.f || m_times == 0) {
        m_target->setVisible(m_originalVisible);
        return;
    }
    const float slice = 1.f / static_cast<float>(m_times);
    // Each slice is hidden in its first half and shown in its second. With 2 times a slice is 0.5
    // long: hidden up to 0.25, shown up to 0.5, then the same again. A node that was hidden at the
    // start is shown in between too, and ends hidden.
    m_target->setVisible(std::fmod(t, slice) >= slice / 2.f);
}

Blink* Blink::clone() const { return create(m_duration, m_times); }

// DelayTime

DelayTime* DelayTime::create(float duration) { return createAutoreleased<DelayTime>(duration); }

// The duration is the only argument to carry over.
DelayTime* DelayTime::clone() const { return create(m_duration); }

}  // namespace engine
