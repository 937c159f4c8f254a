// What each action does to its node along the way, and clone/reverse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionFixture.h"

using namespace engine;

// Floats are compared exactly here. That works because the deltas and durations are sums of powers
// of two, such as 0.25 s of 0.5 s, so the progress carries no rounding error.
class ActionEffectTest : public ActionFixture {
protected:
    // Runs `action`, starts its clock and lets `seconds` pass.
    void runTo(Action* action, double seconds) {
        m_node->runAction(action);
        // The first step uses none of its delta, so the next one lands exactly on `seconds`.
        step();
        // With zero seconds the action gets the starting step alone, which is enough for one of no
        // duration.
        if (seconds > 0) step(seconds);
    }
};

TEST_F(ActionEffectTest, MovesGoPartWayAndEndExactly) {
    m_node->setPosition(10.f, 20.f);
    // A quarter of the way from (10, 20): x gains 25 of 100 and y loses 25 of 100.
    runTo(MoveTo::create(1.f, Point(110.f, -80.f)), 0.25);
    EXPECT_EQ(m_node->getPosition(), Point(35.f, -5.f));
    step(0.75);
    EXPECT_EQ(m_node->getPosition(), Point(110.f, -80.f));

    // The offset counts from where the last move ended, (110, -80), so half of it gives (105,
    // -78).
    runTo(MoveBy::create(0.5f, Point(-10.f, 4.f)), 0.25);
    EXPECT_EQ(m_node->getPosition(), Point(105.f, -78.f));
    step(0.25);
    EXPECT_EQ(m_node->getPosition(), Point(100.f, -76.f));
}

TEST_F(ActionEffectTest, MovesByAddUpWithOtherMovesAndWithTheGame) {
    // A shake: two opposite moves at once leave the node where it was.
    m_node->setPosition(50.f, 50.f);
    // Each move must add its own change to the current position. If it set start plus offset
    // instead, the later child would overwrite the earlier one and the node would drift by up to
    // 8.
    m_node->runAction(Spawn::create(MoveBy::create(0.25f, Point(8.f, 0.f)), MoveBy::create(0.25f, Point(-8.f, 0.f))));
    step();
    step(0.125);
    EXPECT_EQ(m_node->getPosition(), Point(50.f, 50.f));
    step(0.125);
    EXPECT_EQ(m_node->getPosition(), Point(50.f, 50.f));

    // The game moving the node meanwhile shifts the rest of the path.
    m_node->runAction(MoveBy::create(1.f, Point(100.f, 0.f)));
    step();
    step(0.5);
    // The move goes on from the new height and does not pull the node back to y 50, so it ends at
    // (150, 0).
    m_node->setPositionY(0.f);
    step(0.5);
    EXPECT_EQ(m_node->getPosition(), Point(150.f, 0.f));
}

TEST_F(ActionEffectTest, JumpsHopAndLandOnTheirTarget) {
    // Two hops in 1 s last 0.5 s each, so 0.25 s is the top of the first, with a quarter of the 40
    // covered. At 0.5 s the node touches down between the hops.
    runTo(JumpBy::create(1.f, Point(40.f, 0.f), 3.f, 2), 0.25);
    EXPECT_EQ(m_node->getPosition(), Point(10.f, 3.f));  // top of the first hop
    step(0.25);
    EXPECT_EQ(m_node->getPosition(), Point(20.f, 0.f));
    step(0.5);
    EXPECT_EQ(m_node->getPosition(), Point(40.f, 0.f));

    // Half way from (40, 0) to (0, 10) the straight line is at (20, 5), and the top of the hop
    // adds 8.
    runTo(JumpTo::create(0.5f, Point(0.f, 10.f), 8.f, 1), 0.25);
    EXPECT_EQ(m_node->getPosition(), Point(20.f, 13.f));
    step(0.25);
    EXPECT_EQ(m_node->getPosition(), Point(0.f, 10.f));
}

TEST_F(ActionEffectTest, ScalesSetBothAxes) {
    m_node->setScale(2.f);
    // The axes run separately: x goes from 2 to 0.5 and passes 1.25, y goes from 2 to 1 and passes
    // 1.5.
    runTo(ScaleTo::create(1.f, 0.5f, 1.f), 0.5);
    EXPECT_EQ(m_node->getScaleX(), 1.25f);
    EXPECT_EQ(m_node->getScaleY(), 1.5f);
    step(0.5);
    EXPECT_EQ(m_node->getScaleX(), 0.5f);
    EXPECT_EQ(m_node->getScaleY(), 1.f);

    // The factor multiplies the scale found at the start, (0.5, 1), and gives (1.5, 3).
    runTo(ScaleBy::create(0.5f, 3.f), 0.5);  // from the scale it starts at
    EXPECT_EQ(m_node->getScaleX(), 1.5f);
    EXPECT_EQ(m_node->getScaleY(), 3.f);
}

TEST_F(ActionEffectTest, RotationsTurnByOrToTheShortWay) {
    struct Case {
        float from;
        float to;
        float half;  // rotation half way
        float end;
    };
    // The turn takes the shorter side and the result is not wrapped into 0 to 360. From 350 to 10
    // it adds 20 and ends at 370; from 10 to 350 it subtracts 20 and ends at -10.
    for (const Case& c : {Case{350.f, 10.f, 360.f, 370.f}, Case{10.f, 350.f, 0.f, -10.f}, Case{0.f, 90.f, 45.f, 90.f},
                          Case{-90.f, 0.f, -45.f, 0.f}}) {
        m_node->setRotation(c.from);
        runTo(RotateTo::create(1.f, c.to), 0.5);
        EXPECT_EQ(m_node->getRotation(), c.half) << c.from << " to " << c.to;
        step(0.5);
        EXPECT_EQ(m_node->getRotation(), c.end) << c.from << " to " << c.to;
    }
    m_node->setRotation(0.f);
    // A relative turn is taken as given, so a full circle is not shortened to nothing.
    runTo(RotateBy::create(0.5f, -360.f), 0.25);
    EXPECT_EQ(m_node->getRotation(), -180.f);
    step(0.25);
    EXPECT_EQ(m_node->getRotation(), -360.f);
}

TEST_F(ActionEffectTest, FadesStartFromTheCurrentOpacity) {
    m_node->setOpacity(125);
    // Half of 125 is 62.5, and the fraction is cut off rather than rounded.
    runTo(FadeOut::create(0.5f), 0.25);
    EXPECT_EQ(m_node->getOpacity(), 62);
    step(0.25);
    EXPECT_EQ(m_node->getOpacity(), 0);

    // The fade before left the opacity at 0, so half way to 255 is 127.5, cut to 127.
    runTo(FadeIn::create(0.5f), 0.25);
    EXPECT_EQ(m_node->getOpacity(), 127);
    step(0.25);
    EXPECT_EQ(m_node->getOpacity(), 255);

    runTo(FadeTo::create(0.f, 0), 0);  // an instant fade
    EXPECT_EQ(m_node->getOpacity(), 0);
}

TEST_F(ActionEffectTest, TintsMoveEachChannel) {
    m_node->setColor(Color3B(0, 0, 0));
    // Each channel is cut to a whole number like the opacity, so 127.5 becomes 127.
    runTo(TintTo::create(0.5f, 255, 255, 255), 0.25);
    EXPECT_EQ(m_node->getColor(), Color3B(127, 127, 127));
    step(0.25);
    EXPECT_EQ(m_node->getColor(), Color3B(255, 255, 255));

    // The changes are signed and added per channel to white: 255 - 100 is 155, green stays, and
    // 255 - 255 is 0.
    runTo(TintBy::create(0.5f, -100, 0, -255), 0.5);
    EXPECT_EQ(m_node->getColor(), Color3B(155, 255, 0));
}

TEST_F(ActionEffectTest, BlinkHidesThenShowsEachSliceAndRestoresVisibility) {
    // Two blinks in 0.5 s: each 0.25 s, hidden for its first half.
    m_node->runAction(Blink::create(0.5f, 2));
    std::vector<bool> visible;
    step();
    visible.push_back(m_node->isVisible());
    // Each step is a quarter of a blink. A sample exactly on a boundary belongs to the part that
    // begins there, so 0.125 s is already shown and 0.25 s is hidden again; the last sample is the
    // restored state.
    for (int i = 0; i < 8; ++i) {
        step(0.0625);
        visible.push_back(m_node->isVisible());
    }
    EXPECT_EQ(visible, (std::vector<bool>{false, false, true, true, false, false, true, true, true}));
    EXPECT_EQ(m_node->numberOfRunningActions(), 0u);

    // Stopped while hidden, a hidden node stays hidden and a shown one shows.
    m_node->runAction(Blink::create(1.f, 2));
    step();
    EXPECT_FALSE(m_node->isVisible());
    // Stopping brings back the visibility the node had when the blink started, not the one of the
    // moment.
    m_node->stopAllActions();
    EXPECT_TRUE(m_node->isVisible());
    m_node->setVisible(false);
    m_node->runAction(Blink::create(1.f, 2));
    step();
    // Each blink lasts 0.5 s here, so 0.375 s falls in the shown half of the first. The stop must
    // then hide the node, since it was hidden at the start.
    step(0.375);
    EXPECT_TRUE(m_node->isVisible());
    m_node->stopAllActions();
    EXPECT_FALSE(m_node->isVisible());
}

TEST_F(ActionEffectTest, InstantsSetTheirProperty) {
    // In the platform's style, with a closing null.
    m_node->runAction(Sequence::create(Hide::create(), Place::create(Point(3.f, 4.f)), nullptr));
    step();
    EXPECT_FALSE(m_node->isVisible());
    EXPECT_EQ(m_node->getPosition(), Point(3.f, 4.f));
    m_node->runAction(Show::create());
    step();
    EXPECT_TRUE(m_node->isVisible());
    // The toggle flips whatever state it finds, here the visible one left by the action before.
    m_node->runAction(ToggleVisibility::create());
    step();
    EXPECT_FALSE(m_node->isVisible());
}

TEST_F(ActionEffectTest, DelayChangesNothing) {
    m_node->setPosition(1.f, 2.f);
    m_node->runAction(Sequence::create(DelayTime::create(0.5f), MoveBy::create(0.5f, Point(10.f, 0.f))));
    step();
    // This delta uses up the delay exactly and leaves nothing over for the move, so the node has
    // not moved yet.
    step(0.5);
    EXPECT_EQ(m_node->getPosition(), Point(1.f, 2.f));
    step(0.25);
    EXPECT_EQ(m_node->getPosition(), Point(6.f, 2.f));
}

TEST_F(ActionEffectTest, ReversedActionsRetraceTheirPath) {
    m_node->setPosition(0.f, 0.f);
    Sequence* path = Sequence::create(MoveBy::create(0.25f, Point(10.f, 0.f)), MoveBy::create(0.25f, Point(0.f, 20.f)));
    // Reversing the sequence reverses each child as well as their order, so the second half leads
    // back over the corner at (10, 0) and not straight across.
    m_node->runAction(Sequence::create(path, path->reverse()));
    step();
    step(0.5);
    EXPECT_EQ(m_node->getPosition(), Point(10.f, 20.f));
    step(0.25);  // the last move is undone first
    EXPECT_EQ(m_node->getPosition(), Point(10.f, 0.f));
    step(0.25);
    EXPECT_EQ(m_node->getPosition(), Point(0.f, 0.f));

    m_node->setScale(1.f);
    m_node->setRotation(0.f);
    m_node->setOpacity(255);
    // The rotation takes only the first half of the spawn and then holds at 90 degrees. Played
    // backwards, it has to hold first and turn in the last 0.25 s.
    FiniteTimeAction* forward =
        Spawn::create(ScaleBy::create(0.5f, 4.f), RotateBy::create(0.25f, 90.f), FadeOut::create(0.5f));
    m_node->runAction(Sequence::create(forward, forward->reverse()));
    step();
    step(0.5);
    EXPECT_EQ(m_node->getScale(), 4.f);
    EXPECT_EQ(m_node->getRotation(), 90.f);
    EXPECT_EQ(m_node->getOpacity(), 0);
    step(0.25);  // the shorter child waits in the reverse so it ends with the rest
    EXPECT_EQ(m_node->getRotation(), 90.f);
    step(0.25);
    EXPECT_EQ(m_node->getScale(), 1.f);
    EXPECT_EQ(m_node->getRotation(), 0.f);
    EXPECT_EQ(m_node->getOpacity(), 255);
}

TEST_F(ActionEffectTest, ReverseIsNullWhereItMeansNothing) {
    // An action that names only its end value cannot know where it started, so it has no opposite.
    EXPECT_EQ(MoveTo::create(1.f, Point())->reverse(), nullptr);
    EXPECT_EQ(ScaleTo::create(1.f, 2.f)->reverse(), nullptr);
    // One child without a reverse is enough to leave the whole group without one. The repeat and
    // the ease below pass on the null of their inner action in the same way.
    EXPECT_EQ(Sequence::create(MoveBy::create(1.f, Point()), MoveTo::create(1.f, Point()))->reverse(), nullptr);
    EXPECT_EQ(Repeat::create(TintTo::create(1.f, 0, 0, 0), 2)->reverse(), nullptr);
    EXPECT_EQ(EaseSineIn::create(FadeTo::create(1.f, 3))->reverse(), nullptr);
    EXPECT_NE(RepeatForever::create(RotateBy::create(1.f, 5.f))->reverse(), nullptr);
}

TEST_F(ActionEffectTest, ClonesRunLikeTheOriginalWithoutSharingState) {
    std::vector<std::string> log;
    Sequence* original = Sequence::create(MoveBy::create(0.25f, Point(4.f, 0.f)), logCall(&log, "x"));
    RefPtr<Sequence> copy = original->clone();  // run after a frame drained the pool
    EXPECT_NE(copy.get(), original);
    EXPECT_EQ(copy->getDuration(), original->getDuration());
    EXPECT_EQ(copy->size(), 2u);

    Node* other = Node::create();
    m_scene->addChild(other);
    m_node->setPosition(0.f, 0.f);
    m_node->runAction(original);
    step();
    // The copy starts one frame later, so the two would show the same positions if they shared a
    // clock or a start point.
    other->runAction(copy.get());
    step(0.25);
    EXPECT_EQ(m_node->getPosition(), Point(4.f, 0.f));
    EXPECT_EQ(other->getPosition(), Point(0.f, 0.f));  // this frame started its clock
    EXPECT_EQ(log, (std::vector<std::string>{"x run"}));
    step(0.125);
    EXPECT_EQ(other->getPosition(), Point(2.f, 0.f));
    step(0.125);
    EXPECT_EQ(other->getPosition(), Point(4.f, 0.f));
    // The cloned callback writes to the same log, so each run adds one entry.
    EXPECT_EQ(log, (std::vector<std::string>{"x run", "x run"}));
}

TEST_F(ActionEffectTest, RemoveSelfTakesTheNodeOffItsParent) {
    // Without this reference the removal would destroy the node before the checks below could read
    // it.
    RefPtr<Node> keep(m_node);
    std::vector<std::string> log;
    m_node->runAction(Sequence::create(DelayTime::create(0.25f), RemoveSelf::create(), logCall(&log, "after")));
    step();
    step(0.25);
    EXPECT_EQ(m_node->getParent(), nullptr);
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
    // With cleanup it stopped the sequence that removed it.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(m_node->numberOfRunningActions(), 0u);
}

TEST_F(ActionEffectTest, ActionsAreFoundByTagAndStoppedOneByOne) {
    Action* move = MoveBy::create(1.f, Point(1.f, 0.f));
    move->setTag(7);
    m_node->runAction(move);
    m_node->runAction(FadeOut::create(1.f));
    // The action can be found as soon as it is run, before any frame has stepped it.
    EXPECT_EQ(m_node->getActionByTag(7), move);
    EXPECT_EQ(m_node->numberOfRunningActions(), 2u);
    m_node->stopActionByTag(7);
    EXPECT_EQ(m_node->getActionByTag(7), nullptr);
    EXPECT_EQ(m_node->numberOfRunningActions(), 1u);
}

TEST_F(ActionEffectTest, ARunningActionIsNotRunTwice) {
    Action* move = MoveBy::create(1.f, Point(10.f, 0.f));
    m_node->runAction(move);
    // The second call is ignored. Half a second later the node is at 5 of 10, as it should be for
    // a single run.
    m_node->runAction(move);
    EXPECT_EQ(m_node->numberOfRunningActions(), 1u);
    step();
    step(0.5);
    EXPECT_EQ(m_node->getPositionX(), 5.f);
}

TEST_F(ActionEffectTest, RemovingEveryActionStopsEachOne) {
    m_node->runAction(Blink::create(1.f, 2));
    step();
    EXPECT_FALSE(m_node->isVisible());
    // A blink restores visibility only when it is stopped, so the node showing again proves that
    // the actions were stopped and not just dropped from the list.
    director()->getActionManager()->removeAllActions();
    EXPECT_TRUE(m_node->isVisible());
    EXPECT_TRUE(director()->getActionManager()->runningActions().empty());
}
