// Easing curves and eased actions.
#include <gtest/gtest.h>

#include <algorithm>

#include "ActionFixture.h"

using namespace engine;

// The in-out curves squeeze an in and an out half into one: ExponentialIn gives 0.03125 at 0.5, so
// ExponentialInOut gives half of that, 0.015625, at 0.25. BackInOut is the exception: half of
// BackIn's -0.0877 would be -0.0438, but -0.0997 is expected, so it swings further. The Back
// curves leave the range 0 to 1 on purpose, and callers must not clamp them.
TEST(EaseCurveTest, CurvesTakeTheirKnownValues) {
    struct Case {
        EaseCurve curve;
        float t;
        float expected;
    };
    const Case cases[] = {
        {EaseCurve::SineIn, 0.5f, 0.29289322f},          {EaseCurve::SineOut, 0.5f, 0.70710678f},
        {EaseCurve::SineInOut, 0.25f, 0.14644661f},      {EaseCurve::SineInOut, 0.5f, 0.5f},
        {EaseCurve::BackIn, 0.5f, -0.0876975f},          {EaseCurve::BackOut, 0.5f, 1.0876975f},
        {EaseCurve::BackOut, 0.8f, 1.0464506f},          {EaseCurve::BackInOut, 0.25f, -0.0996818f},
        {EaseCurve::BackInOut, 0.75f, 1.0996818f},       {EaseCurve::ExponentialIn, 0.5f, 0.03125f},
        {EaseCurve::ExponentialOut, 0.5f, 0.96875f},     {EaseCurve::ExponentialInOut, 0.25f, 0.015625f},
        {EaseCurve::ExponentialInOut, 0.75f, 0.984375f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(easeValue(c.curve, c.t), c.expected, 1e-6) << static_cast<int>(c.curve) << " at " << c.t;
}

// The comparison is exact because an eased action has to land on its target. The bare formulas do
// not promise that: 2^-10 at the start of an exponential curve is about 0.001, not 0. The loop
// relies on ExponentialInOut being the last enumerator; a curve added after it would go unchecked.
TEST(EaseCurveTest, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (int i = 0; i <= static_cast<int>(EaseCurve::ExponentialInOut); ++i) {
        const auto curve = static_cast<EaseCurve>(i);
        EXPECT_EQ(easeValue(curve, 0.f), 0.f) << i;
        EXPECT_EQ(easeValue(curve, 1.f), 1.f) << i;
    }
}

class EaseActionTest : public ActionFixture {
protected:
    // The scale of a node eased from 0 to 1 over 1 s, at the given seconds.
    float scaleAt(ActionInterval* (*make)(ActionInterval*), double seconds) {
        // Starting from 0 with a target of 1 makes the scale equal to the curve's value. The first
        // step only starts the action, so the second one alone decides the time reached. Stopping
        // the action afterwards leaves the shared node free for the next case.
        m_node->setScale(0.f);
        m_node->runAction(make(ScaleTo::create(1.f, 1.f)));
        step();
        step(seconds);
        const float scale = m_node->getScale();
        m_node->stopAllActions();
        return scale;
    }
};

TEST_F(EaseActionTest, RateCurvesBendTheInnerActionsTime) {
    struct Case {
        const char* name;
        ActionInterval* (*make)(ActionInterval*);
        double seconds;
        float expected;
    };
    // The rate is an exponent: in 2 at 0.5 gives 0.5^2 = 0.25, out 2 at 0.25 gives 0.25^(1/2) =
    // 0.5, and in-out at 0.75 gives 1 - 0.5^2 / 2 = 0.875. The lambdas spell out their return type
    // because one returning a derived pointer would not convert to the function pointer in Case.
    const Case cases[] = {
        {"in 2", [](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 2.f); }, 0.5, 0.25f},
        {"in 3", [](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 3.f); }, 0.5, 0.125f},
        {"out 2", [](ActionInterval* a) -> ActionInterval* { return EaseOut::create(a, 2.f); }, 0.25, 0.5f},
        {"in-out 2", [](ActionInterval* a) -> ActionInterval* { return EaseInOut::create(a, 2.f); }, 0.25, 0.125f},
        {"in-out 2", [](ActionInterval* a) -> ActionInterval* { return EaseInOut::create(a, 2.f); }, 0.75, 0.875f},
        {"sine out", [](ActionInterval* a) -> ActionInterval* { return EaseSineOut::create(a); }, 0.5, 0.70710678f},
        {"exp in", [](ActionInterval* a) -> ActionInterval* { return EaseExponentialIn::create(a); }, 0.5, 0.03125f},
    };
    for (const Case& c : cases) EXPECT_NEAR(scaleAt(c.make, c.seconds), c.expected, 1e-6) << c.name;
}

TEST_F(EaseActionTest, BackOutOvershootsAndSettlesExactly) {
    // A swing of -90 degrees that goes a little past and comes back.
    m_node->runAction(EaseBackOut::create(RotateBy::create(0.8f, -90.f)));
    float furthest = 0.f;
    step();
    while (m_node->numberOfRunningActions() > 0) {
        step();
        // The rotation is negative, so the furthest point is the minimum. The curve peaks near
        // 1.1, which is about -99 degrees.
        furthest = std::min(furthest, m_node->getRotation());
    }
    EXPECT_LT(furthest, -95.f);
    EXPECT_GT(furthest, -100.f);
    EXPECT_EQ(m_node->getRotation(), -90.f);
}

TEST_F(EaseActionTest, EasedActionsKeepTheirDurationAndReverse) {
    RefPtr<EaseSineIn> eased = EaseSineIn::create(MoveBy::create(0.4f, Point(10.f, 0.f)));
    EXPECT_EQ(eased->getDuration(), 0.4f);
    m_node->setPosition(0.f, 0.f);
    m_node->runAction(Sequence::create(eased.get(), eased->reverse()));
    // Two halves of 0.4 s take 48 frames at 60 a second, and one more frame starts the action.
    EXPECT_EQ(framesToFinish(m_node), 49);
    EXPECT_EQ(m_node->getPosition(), Point(0.f, 0.f));
    // Played backwards, an ease-in is an ease-out, so reversing has to swap the class as well as
    // reverse the inner action.
    EXPECT_NE(dynamic_cast<EaseSineOut*>(eased->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<EaseBackIn*>(EaseBackOut::create(DelayTime::create(1.f))->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<EaseOut*>(EaseIn::create(DelayTime::create(1.f), 2.f)->reverse()), nullptr);
}
