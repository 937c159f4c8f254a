// How actions split game time: frame counts, groups, repeats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionFixture.h"

using namespace engine;

using Log = std::vector<std::string>;

// The frame counts in these tests hold only if rounding in the summed deltas never shifts an end:
// 0.1 s is six frames of 1/60 s and must not need a seventh.
class ActionTimingTest : public ActionFixture {};

TEST_F(ActionTimingTest, ActionEndsOnTheFrameItsTimeIsUpUnderEachTimeScale) {
    // The first frame only starts the clock; every later one adds its delta.
    struct Case {
        float duration;
        float timeScale;
        int frames;
    };
    // The count is one starting frame plus the duration over the scaled delta, rounded up. 0.33 s
    // is 19.8 deltas, so 20 and 1 make 21; 0.25 s at double speed is 7.5, so 8 and 1 make 9.
    const Case cases[] = {
        {0.f, 1.f, 1},  {0.1f, 1.f, 7},  {0.2f, 1.f, 13},  {0.25f, 1.f, 16}, {0.33f, 1.f, 21}, {1.8f, 1.f, 109},
        {0.2f, 2.f, 7}, {0.25f, 2.f, 9}, {0.33f, 2.f, 11}, {1.8f, 2.f, 55},  {0.1f, 0.5f, 13},
    };
    for (const Case& c : cases) {
        director()->setTimeScale(c.timeScale);
        m_node->runAction(ScaleTo::create(c.duration, 2.f));
        EXPECT_EQ(framesToFinish(m_node), c.frames) << c.duration << " s at time scale " << c.timeScale;
        EXPECT_EQ(m_node->getScale(), 2.f);
        // Without this reset the next case would start at its target scale, and the check of the
        // end value would prove nothing.
        m_node->setScale(1.f);
    }
}

TEST_F(ActionTimingTest, PopInSequenceCallsBackOnTheFrameItsTotalTimeIsUp) {
    int callbackFrame = 0;
    int frame = 0;
    m_node->setScale(0.8f);
    m_node->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.1f, 0.9f),
                                       ScaleTo::create(0.1f, 1.0f), CallFunc::create([&] { callbackFrame = frame; })));
    std::vector<float> scales;
    // The limit keeps a sequence that never ends from hanging the test. The counter goes up before
    // the step, so the callback reads the number of the frame it runs in.
    while (m_node->numberOfRunningActions() > 0 && frame < 100) {
        ++frame;
        step();
        scales.push_back(m_node->getScale());
    }
    // 0.4 s of 1/60 s frames after the frame that started the clock.
    EXPECT_EQ(callbackFrame, 25);
    EXPECT_EQ(frame, 25);
    EXPECT_EQ(scales[0], 0.8f);
    // Index 11 is the twelfth frame, with eleven deltas counted, one short of 0.2 s. The ends then
    // fall on 12, 18 and 24 deltas.
    EXPECT_LT(scales[11], 1.1f);
    EXPECT_EQ(scales[12], 1.1f);  // each part ends exactly on its value
    EXPECT_EQ(scales[18], 0.9f);
    EXPECT_EQ(scales[24], 1.0f);
}

TEST_F(ActionTimingTest, PopInAtDoubleSpeedTakesHalfTheFrames) {
    director()->setTimeScale(2.f);
    int calls = 0;
    m_node->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.1f, 0.9f),
                                       ScaleTo::create(0.1f, 1.0f), CallFunc::create([&] { ++calls; })));
    // A doubled delta is 1/30 s, so the 0.4 s take twelve frames after the starting one.
    EXPECT_EQ(framesToFinish(m_node), 13);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTimingTest, OneDeltaSpanningSeveralChildrenEndsEachExactlyOnceInOrder) {
    Log log;
    ProbeAction* last = ProbeAction::create("c", 0.1f, &log);
    m_node->runAction(Sequence::create(ProbeAction::create("a", 0.2f, &log), logCall(&log, "x"),
                                       ProbeAction::create("b", 0.1f, &log), logCall(&log, "y"), last));
    step();  // starts the clock
    EXPECT_EQ(log, (Log{"a start"}));
    log.clear();
    // 0.35 s covers the 0.2 s of "a" and the 0.1 s of "b" and leaves 0.05 s for "c", half of its
    // time. Each child must get its final update and its stop before the next one starts.
    step(0.35);
    EXPECT_EQ(log, (Log{"a end", "a stop", "x run", "b start", "b end", "b stop", "y run", "c start"}));
    EXPECT_NEAR(last->lastT(), 0.5f, 1e-4);
    log.clear();
    step(0.05);
    EXPECT_EQ(log, (Log{"c end", "c stop"}));
    EXPECT_EQ(m_node->numberOfRunningActions(), 0u);
}

TEST_F(ActionTimingTest, InstantsBetweenChildrenRunOnceEvenWhenADeltaSpansThem) {
    Log log;
    m_node->runAction(Sequence::create(DelayTime::create(0.1f), logCall(&log, "x"), DelayTime::create(0.1f),
                                       logCall(&log, "y"), logCall(&log, "z")));
    step();
    step(1.0);
    // The sequence ended in the step before, so this one must not run the instants again.
    step(1.0);
    EXPECT_EQ(log, (Log{"x run", "y run", "z run"}));
}

TEST_F(ActionTimingTest, ZeroDurationChildrenAndInstantsAtTheStartRunOnTheFirstStep) {
    Log log;
    m_node->setPosition(100.f, 100.f);
    // The shape of a level-up effect: set up at once, then animate.
    m_node->runAction(Sequence::create(
        logCall(&log, "x"), MoveBy::create(0.f, Point(0, -30)), ScaleTo::create(0.f, 0.5f), logCall(&log, "y"),
        Spawn::create(ScaleTo::create(0.4f, 1.f), MoveBy::create(0.4f, Point(0, 30))), FadeOut::create(0.5f)));
    // Everything up to the spawn has no duration and is done in this one step, including the move
    // from 100 to 70. The spawn also starts here, so the 0.9 s left take 54 frames with no extra
    // one.
    step();
    EXPECT_EQ(log, (Log{"x run", "y run"}));
    EXPECT_EQ(m_node->getPosition(), Point(100.f, 70.f));
    EXPECT_EQ(m_node->getScale(), 0.5f);
    EXPECT_EQ(framesToFinish(m_node), 54);  // 0.9 s more
    EXPECT_EQ(m_node->getPosition(), Point(100.f, 100.f));
    EXPECT_EQ(m_node->getOpacity(), 0);
}

TEST_F(ActionTimingTest, GroupsOfNoDurationFinishOnTheFirstStep) {
    Log log;
    m_node->runAction(Sequence::create(logCall(&log, "a"), logCall(&log, "b")));
    m_node->runAction(Spawn::create(logCall(&log, "c"), DelayTime::create(0.f)));
    // All three rounds run in a single step, because a round without duration uses up no time.
    m_node->runAction(Repeat::create(logCall(&log, "d"), 3));
    // A sequence without children must finish at once as well, and not stay registered.
    m_node->runAction(Sequence::create(std::vector<FiniteTimeAction*>{}));
    EXPECT_EQ(framesToFinish(m_node), 1);
    EXPECT_EQ(log, (Log{"a run", "b run", "c run", "d run", "d run", "d run"}));
}

TEST_F(ActionTimingTest, RepeatRunsItsActionTheGivenNumberOfTimes) {
    struct Case {
        unsigned int times;
        int frames;
    };
    // Only the first round needs a starting frame, so the count is six per round plus one. Zero
    // rounds still take one frame to finish, without a call.
    for (const Case& c : {Case{0, 1}, Case{1, 7}, Case{3, 19}, Case{10, 61}}) {
        int calls = 0;
        m_node->runAction(
            Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })), c.times));
        EXPECT_EQ(framesToFinish(m_node), c.frames) << c.times;
        EXPECT_EQ(calls, static_cast<int>(c.times));
    }
}

TEST_F(ActionTimingTest, RepeatRestartsFromWhereTheLastRunLeftTheNode) {
    m_node->runAction(Repeat::create(MoveBy::create(0.1f, Point(10, 0)), 3));
    step();
    // Each run adds its 10 to where the node is by then. Starting again from the first position
    // would leave it near 5 instead of 25.
    step(0.25);  // two and a half runs
    EXPECT_NEAR(m_node->getPositionX(), 25.f, 1e-3);
    step(0.05);
    EXPECT_EQ(m_node->getPositionX(), 30.f);
    EXPECT_EQ(m_node->numberOfRunningActions(), 0u);
}

TEST_F(ActionTimingTest, RepeatForeverCarriesLeftoverTimeIntoTheNextRun) {
    int calls = 0;
    m_node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.3f), CallFunc::create([&] { ++calls; }))));
    step(0.125);
    // The ends do not line up with the deltas: the first run is over at 0.375 s with 0.075 s to
    // spare. If that rest were dropped, each run would take three deltas and only two would end
    // within 1.0 s.
    steps(8, 0.125);  // 1.0 s: runs end at 0.3, 0.6 and 0.9
    EXPECT_EQ(calls, 3);
    steps(2, 0.125);  // 1.25 s
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(m_node->numberOfRunningActions(), 1u);
}

TEST_F(ActionTimingTest, RepeatForeverOfNoDurationRunsOncePerStep) {
    int calls = 0;
    m_node->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++calls; }))));
    // A run of no length never uses up the delta, so repeating until the time is spent would never
    // return. One run per step avoids that, and the starting step counts too.
    steps(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(ActionTimingTest, SpawnLastsAsLongAsItsLongestChild) {
    Log log;
    m_node->runAction(Spawn::create(ProbeAction::create("short", 0.1f, &log), ProbeAction::create("long", 0.3f, &log),
                                    logCall(&log, "x")));
    EXPECT_EQ(Spawn::create(DelayTime::create(0.1f), DelayTime::create(0.3f))->getDuration(), 0.3f);
    step();
    EXPECT_EQ(log, (Log{"short start", "long start", "x run"}));
    log.clear();
    // Six deltas make 0.1 s, so the short child ends and is stopped by itself while the long one
    // goes on.
    steps(6);
    EXPECT_EQ(log, (Log{"short end", "short stop"}));
    log.clear();
    // The long child needs 18 deltas in all and has had six.
    EXPECT_EQ(framesToFinish(m_node), 12);
    EXPECT_EQ(log, (Log{"long end", "long stop"}));
}

TEST_F(ActionTimingTest, LongSequencesKeepExactBoundaries) {
    // A chat line: in, a minute on screen, out.
    Log log;
    m_node->runAction(Sequence::create(DelayTime::create(0.2f), DelayTime::create(60.f), logCall(&log, "out"),
                                       DelayTime::create(0.2f), logCall(&log, "done")));
    step();
    // 0.2 s is 12 frames and a minute is 3600, so this stops one frame short of "out". The
    // rounding of thousands of added deltas must not move that boundary either way.
    steps(12 + 3600 - 1);
    EXPECT_TRUE(log.empty());
    step();
    EXPECT_EQ(log, (Log{"out run"}));
    EXPECT_EQ(framesToFinish(m_node), 12);
    EXPECT_EQ(log, (Log{"out run", "done run"}));
}

TEST_F(ActionTimingTest, EasedSequenceStillEndsEveryChildOnce) {
    Log log;
    m_node->runAction(EaseIn::create(
        Sequence::create(ProbeAction::create("a", 0.1f, &log), ProbeAction::create("b", 0.1f, &log)), 2.f));
    // Easing bends the progress within the 0.2 s but not their length, so the total is still
    // twelve frames plus one. The change from "a" to "b" may fall elsewhere than half time, yet
    // each still ends just once.
    EXPECT_EQ(framesToFinish(m_node), 13);
    EXPECT_EQ(log, (Log{"a start", "a end", "a stop", "b start", "b end", "b stop"}));
}
