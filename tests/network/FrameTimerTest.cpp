#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreFramework/FrameTimer.h"
#include "engine/core/Director.h"

using coreframework::FrameTimer;
using engine::Director;

namespace {

// A target whose callback records the frame and the time it was given, and
// may run an extra action.
class Ticker : public engine::Ref {
public:
    void onTick(float dt) {
        calls.push_back(dt);
        frames.push_back(Director::getInstance()->getTotalFrames());
        if (action) action();
    }
    std::vector<float> calls;
    std::vector<unsigned long> frames;
    std::function<void()> action;
};

class FrameTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        director()->reset();
        director()->setClock([this] { return m_now; });
        director()->mainLoop();  // starts the clock
    }
    void TearDown() override {
        for (FrameTimer* t : m_timers) t->invalidate();
        director()->reset();
        director()->setClock(nullptr);
    }
    static Director* director() { return Director::getInstance(); }
    void step(double dt) {
        m_now += dt;
        director()->mainLoop();
    }
    // A validated forever timer, invalidated at teardown.
    FrameTimer* timer(Ticker* target, float interval) {
        FrameTimer* t = FrameTimer::timerWithTarget(target, schedule_selector(Ticker::onTick), interval);
        t->validate();
        m_timers.push_back(t);
        return t;
    }
    unsigned long frame() const { return Director::getInstance()->getTotalFrames(); }

    double m_now = 0.0;  // binary fractions below keep sums exact
    std::vector<FrameTimer*> m_timers;
};

TEST_F(FrameTimerTest, ShortIntervalFiresEveryFrameFromTheSecondFrameWithTheFrameTime) {
    Ticker t;
    timer(&t, 1.f / 60.f);
    const unsigned long first = frame();
    for (int i = 0; i < 5; ++i) step(0.02);
    // The first frame only starts the clock; then every frame fires with 0.02 s.
    ASSERT_EQ(t.calls.size(), 4u);
    EXPECT_EQ(t.frames.front(), first + 1);
    for (float dt : t.calls) EXPECT_FLOAT_EQ(dt, 0.02f);
}

TEST_F(FrameTimerTest, LongIntervalFiresWithTheTimeThatPassedAndCarriesNothingOver) {
    Ticker t;
    timer(&t, 1.f);
    const unsigned long first = frame();
    for (int i = 0; i < 10; ++i) step(0.4);
    // Frame 1 starts the clock; 0.4, 0.8, 1.2 fires on frame 4, then every third frame.
    ASSERT_EQ(t.calls.size(), 3u);
    EXPECT_EQ(t.frames[0], first + 3);
    EXPECT_EQ(t.frames[1], first + 6);
    EXPECT_EQ(t.frames[2], first + 9);
    for (float dt : t.calls) EXPECT_FLOAT_EQ(dt, 1.2f);
}

TEST_F(FrameTimerTest, RunsOnGameTimeAndStandsStillWhilePaused) {
    Ticker t;
    timer(&t, 1.f);
    director()->setTimeScale(2.f);
    step(0.25);  // starts the clock
    step(0.25);
    EXPECT_TRUE(t.calls.empty());
    step(0.25);  // 0.5 s of wall-clock time, 1 s of game time
    ASSERT_EQ(t.calls.size(), 1u);
    EXPECT_FLOAT_EQ(t.calls[0], 1.f);

    director()->pause();
    for (int i = 0; i < 20; ++i) step(0.25);
    EXPECT_EQ(t.calls.size(), 1u);
    director()->resume();
    step(0.25);  // the first frame after a resume has no delta
    step(0.25);
    EXPECT_EQ(t.calls.size(), 1u);
    step(0.25);
    EXPECT_EQ(t.calls.size(), 2u);
}

TEST_F(FrameTimerTest, CountedTimerWaitsForItsDelayAndFiresOnUntilInvalidated) {
    Ticker t;
    auto* counted = new FrameTimer();
    counted->initWithTarget(&t, schedule_selector(Ticker::onTick), 0.5f, 0, 0.25f);
    counted->validate();
    const unsigned long first = frame();
    for (int i = 0; i < 6; ++i) step(0.25);
    // The delay of 0.25 s, then the interval; a run-out count does not take
    // the timer off the list, only its owner does.
    ASSERT_EQ(t.calls.size(), 3u);
    EXPECT_EQ(t.frames[0], first + 1);
    EXPECT_FLOAT_EQ(t.calls[0], 0.25f);
    EXPECT_EQ(t.frames[1], first + 3);
    EXPECT_FLOAT_EQ(t.calls[1], 0.5f);
    counted->invalidate();
    for (int i = 0; i < 4; ++i) step(0.25);
    EXPECT_EQ(t.calls.size(), 3u);
    counted->release();
}

TEST_F(FrameTimerTest, ValidateAndInvalidateKeepTheListAndItsReferences) {
    Ticker t;
    FrameTimer* a = FrameTimer::timerWithTarget(&t, schedule_selector(Ticker::onTick), 0.f);
    a->retain();
    a->validate();
    a->validate();  // listed twice: advanced twice per frame
    ASSERT_NE(FrameTimer::getAllTimer(), nullptr);
    EXPECT_EQ(a->retainCount(), 4u);  // ours, the pool's, two listings
    step(0.25);
    step(0.25);
    EXPECT_EQ(t.calls.size(), 3u);  // first update starts, second and third fire
    a->invalidate();
    EXPECT_TRUE(FrameTimer::getAllTimer()->containsObject(a));
    a->invalidate();
    EXPECT_FALSE(FrameTimer::getAllTimer()->containsObject(a));
    EXPECT_EQ(a->retainCount(), 1u);
    step(0.25);
    EXPECT_EQ(t.calls.size(), 3u);
    a->invalidate();  // not listed: nothing happens
    a->release();
}

TEST_F(FrameTimerTest, TimerValidatedInsideACallbackIsAdvancedInTheSamePass) {
    Ticker first, second;
    FrameTimer* late = nullptr;
    timer(&first, 0.f);
    step(0.25);
    first.action = [&] {
        if (late) return;
        late = FrameTimer::timerWithTarget(&second, schedule_selector(Ticker::onTick), 0.f);
        late->validate();
        m_timers.push_back(late);
    };
    step(0.25);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->getElapsed(), 0.f);  // advanced once: its clock started
    EXPECT_TRUE(second.calls.empty());
    step(0.25);
    EXPECT_EQ(second.calls.size(), 1u);
}

// Invalidation from inside a callback, of the running timer (released by its
// owner), of the next one and of an earlier one: nothing is freed while it
// runs and no other timer is skipped.
TEST_F(FrameTimerTest, InvalidationDuringThePassSkipsNoOtherTimer) {
    struct Case {
        const char* name;
        int victim;                      // which of the four timers the callback of timer 1 invalidates
        std::vector<size_t> callsAfter;  // calls of each timer after the second frame
    };
    const Case cases[] = {
        {"itself, released", 1, {1, 1, 1, 1}},
        {"the next one", 2, {1, 1, 0, 1}},
        {"an earlier one", 0, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ticker targets[4];
        FrameTimer* timers[4];
        for (int i = 0; i < 4; ++i) {
            timers[i] = new FrameTimer();  // owned here, like a socket's timeout
            timers[i]->initWithTarget(&targets[i], schedule_selector(Ticker::onTick), 0.f);
            timers[i]->validate();
        }
        step(0.25);  // clocks start
        targets[1].action = [&] {
            timers[c.victim]->invalidate();
            timers[c.victim]->release();  // the owner lets it go inside the callback
            timers[c.victim] = nullptr;
            targets[1].action = nullptr;
        };
        step(0.25);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(targets[i].calls.size(), c.callsAfter[i]) << "timer " << i;
        step(0.25);
        for (int i = 0; i < 4; ++i) {
            const size_t expected = c.callsAfter[i] + (timers[i] ? 1 : 0);
            EXPECT_EQ(targets[i].calls.size(), expected) << "timer " << i;
        }
        for (FrameTimer*& t : timers) {
            if (!t) continue;
            t->invalidate();
            t->release();
        }
    }
}

}  // namespace
