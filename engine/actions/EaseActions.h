#pragma once

#include "engine/actions/Action.h"

namespace engine {

// Runs an interval action with its time bent by a curve f: the inner action
// gets update(f(t)). Every curve keeps f(0) = 0 and f(1) = 1; the back
// curves overshoot in between. reverse() is the reversed inner action under
// the mirrored curve (for EaseIn and EaseOut: the other one, same rate).
class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return m_inner.get(); }

protected:
    // f(t) for t strictly between 0 and 1; the ends pass through as they are.
    virtual float ease(float t) const = 0;
    RefPtr<ActionInterval> m_inner;
};

// A curve with a rate (the power of t).
class EaseRateAction : public ActionEase {
public:
    bool init(ActionInterval* action, float rate);
    float getRate() const { return m_rate; }

protected:
    float m_rate = 1.f;
};

// t^rate.
class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    // EaseOut at the same rate: also slow at the reversed end.
    ActionEase* reverse() const override;

protected:
    float ease(float t) const override;
};

// t^(1/rate).
class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    // EaseIn at the same rate.
    ActionEase* reverse() const override;

protected:
    float ease(float t) const override;
};

// EaseIn over the first half, its mirror over the second.
class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
    EaseInOut* reverse() const override;

protected:
    float ease(float t) const override;
};

// The curves without a parameter.
enum class EaseCurve {
    SineIn,
    SineOut,
    SineInOut,
    BackIn,
    BackOut,
    BackInOut,
    ExponentialIn,
    ExponentialOut,
    ExponentialInOut,
};

// f(t) of a curve, for tests and for code that eases by hand.
float easeValue(EaseCurve curve, float t);

template <EaseCurve Curve, EaseCurve Mirror>
class EaseWithCurve : public ActionEase {
public:
    static EaseWithCurve* create(ActionInterval* action) { return createAutoreleased<EaseWithCurve>(action); }
    EaseWithCurve* clone() const override { return create(m_inner->clone()); }
    ActionEase* reverse() const override;

protected:
    float ease(float t) const override { return easeValue(Curve, t); }
};

using EaseSineIn = EaseWithCurve<EaseCurve::SineIn, EaseCurve::SineOut>;
using EaseSineOut = EaseWithCurve<EaseCurve::SineOut, EaseCurve::SineIn>;
using EaseSineInOut = EaseWithCurve<EaseCurve::SineInOut, EaseCurve::SineInOut>;
// Overshoot 1.70158 (about 10 percent).
using EaseBackIn = EaseWithCurve<EaseCurve::BackIn, EaseCurve::BackOut>;
using EaseBackOut = EaseWithCurve<EaseCurve::BackOut, EaseCurve::BackIn>;
using EaseBackInOut = EaseWithCurve<EaseCurve::BackInOut, EaseCurve::BackInOut>;
using EaseExponentialIn = EaseWithCurve<EaseCurve::ExponentialIn, EaseCurve::ExponentialOut>;
using EaseExponentialOut = EaseWithCurve<EaseCurve::ExponentialOut, EaseCurve::ExponentialIn>;
using EaseExponentialInOut = EaseWithCurve<EaseCurve::ExponentialInOut, EaseCurve::ExponentialInOut>;

template <EaseCurve Curve, EaseCurve Mirror>
ActionEase* EaseWithCurve<Curve, Mirror>::reverse() const {
    ActionInterval* r = m_inner->reverse();
    return r ? EaseWithCurve<Mirror, Curve>::create(r) : nullptr;
}

}  // namespace engine
