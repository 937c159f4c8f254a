/*
 * Bends the time of a wrapped interval action: each update sends t through a curve and hands the
 * result to the inner action, which does the work on the node. The wrapper takes its duration from
 * the inner action and starts and stops it along with itself. The rate classes use powers of t,
 * while easeValue holds the curves without a parameter.
 */
#include "engine/actions/EaseActions.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kBackOvershoot = 1.70158f;
// The in-out back curve overshoots by the same share on each half.
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;

float powIn(float t, float rate) { return std::pow(t, rate); }

// Each half is scaled to half height. With rate 2, t = 0.25 gives 0.5 * 0.5^2 = 0.125, and t =
// 0.75 gives 1 - 0.5 * 0.5^2 = 0.875.
float powInOut(float t, float rate) {
    t *= 2.f;
    if (t < 1.f) return 0.5f * std::pow(t, rate);
    return 1.f - 0.5f * std::pow(2.f - t, rate);
}
}  // namespace

float easeValue(EaseCurve curve, float t) {
    // The formulas do not all hit the ends: ExponentialIn would give 2^-10, about 0.001, at t = 0.
    if (t == 0.f || t == 1.f) return t;
    switch (curve) {
        case EaseCurve::SineIn:
            return 1.f - std::cos(t * kPi / 2.f);
        case EaseCurve::SineOut:
            return std::sin(t * kPi / 2.f);
        case EaseCurve::SineInOut:
            return -0.5f * (std::cos(kPi * t) - 1.f);
        case EaseCurve::BackIn:
            // Below zero until t is about 0.63; at t = 0.5 it gives about -0.088.
            return t * t * ((kBackOvershoot + 1.f) * t - kBackOvershoot);
        case EaseCurve::BackOut:
            t -= 1.f;
            return t * t * ((kBackOvershoot + 1.f) * t + kBackOvershoot) + 1.f;
        case EaseCurve::BackInOut: {
            constexpr float s = kBackInOutOvershoot;
            t *= 2.f;
            if (t < 1.f) return 0.5f * (t * t * ((s + 1.f) * t - s));
            t -= 2.f;
            return 0.5f * (t * t * ((s + 1.f) * t + s) + 2.f);
        }
        case EaseCurve::ExponentialIn:
            return std::pow(2.f, 10.f * (t - 1.f));
        case EaseCurve::ExponentialOut:
            return 1.f - std::pow(2.f, -10.f * t);
        case EaseCurve::ExponentialInOut:
            t *= 2.f;
            if (t < 1.f) return 0.5f * std::pow(2.f, 10.f * (t - 1.f));
            return 0.5f * (2.f - std::pow(2.f, -10.f * (t - 1.f)));
    }
    // Every case returns, so only a value outside the enum gets here, and it eases linearly.
    return t;
}

// ActionEase

bool ActionEase::init(ActionInterval* action) {
    // The other methods use m_inner without a test, so a null action must fail here.
    if (!action) return false;
    m_inner = action;
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop() {
    // Stopped before the base, while m_target still tells whether a run is on.
    if (m_target) m_inner->stop();
    ActionInterval::stop();
}

// An exact 1 must reach the inner action, since MoveTo and others set their goal only on t == 1.
void ActionEase::update(float t) { m_inner->update(t == 0.f || t == 1.f ? t : ease(t)); }

// EaseIn, EaseOut, EaseInOut

bool EaseRateAction::init(ActionInterval* action, float rate) {
    m_rate = rate;
    return ActionEase::init(action);
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) { return createAutoreleased<EaseIn>(action, rate); }

EaseIn* EaseIn::clone() const { return create(m_inner->clone(), m_rate); }

ActionEase* EaseIn::reverse() const {
    // An inner action without a reverse gives null, and so does the ease.
    ActionInterval* r = m_inner->reverse();
    return r ? EaseOut::create(r, m_rate) : nullptr;
}

float EaseIn::ease(float t) const { return powIn(t, m_rate); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) { return createAutoreleased<EaseOut>(action, rate); }

EaseOut* EaseOut::clone() const { return create(m_inner->clone(), m_rate); }

ActionEase* EaseOut::reverse() const {
    ActionInterval* r = m_inner->reverse();
    return r ? EaseIn::create(r, m_rate) : nullptr;
}

// The inverse power of EaseIn: with rate 2, 0.25 becomes 0.5, which EaseIn would turn back into
// 0.25.
float EaseOut::ease(float t) const { return powIn(t, 1.f / m_rate); }

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) { return createAutoreleased<EaseInOut>(action, rate); }

EaseInOut* EaseInOut::clone() const { return create(m_inner->clone(), m_rate); }

EaseInOut* EaseInOut::reverse() const {
    ActionInterval* r = m_inner->reverse();
    return r ? create(r, m_rate) : nullptr;
}

float EaseInOut::ease(float t) const { return powInOut(t, m_rate); }

}  // namespace engine
