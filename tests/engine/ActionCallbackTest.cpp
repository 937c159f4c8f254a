// Callback actions, actions across stage presence, and changing the scene
// graph or the running actions from inside a callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionFixture.h"

using namespace engine;

using Log = std::vector<std::string>;

namespace {
// A callback target with its own retain count, so the tests can see who keeps it alive. The log
// and the flag are plain pointers to locals of a test and must outlive it.
class Receiver : public Ref {
public:
    explicit Receiver(Log* log, bool* destroyed = nullptr) : m_log(log), m_destroyed(destroyed) {}
    ~Receiver() override {
        // The flag is optional, and receivers made only for logging pass none.
        if (m_destroyed) *m_destroyed = true;
    }
    void onCall() { m_log->push_back("call"); }
    void onNode(Node* node) { m_log->push_back("node " + std::to_string(node->getTag())); }
    void onObject(Ref* object) { m_log->push_back(object ? "object" : "no object"); }

private:
    Log* m_log;
    bool* m_destroyed;
};

// A node that tells when it is destroyed.
class TrackedNode : public Node {
public:
    // The destructor writes through the flag without a null check, so nodes of this type must come
    // from here, with a flag that outlives them.
    static TrackedNode* create(bool* destroyed) {
        TrackedNode* node = createAutoreleased<TrackedNode>();
        node->m_destroyed = destroyed;
        return node;
    }
    ~TrackedNode() override { *m_destroyed = true; }

private:
    bool* m_destroyed = nullptr;
};
}  // namespace

class ActionCallbackTest : public ActionFixture {};

TEST_F(ActionCallbackTest, CallbacksRunInOrderWithTheirArguments) {
    Log log;
    // `new` leaves a count of one and the RefPtr adds its own. The release below gives back the
    // first, so the RefPtr ends up as the only owner.
    RefPtr<Receiver> receiver(new Receiver(&log));
    receiver->release();
    RefPtr<Ref> object(new Receiver(&log));
    object->release();
    m_node->setTag(5);
    m_node->runAction(Sequence::create(
        CallFunc::create(receiver.get(), callfunc_selector(Receiver::onCall)),
        CallFuncN::create(receiver.get(), callfuncN_selector(Receiver::onNode)),
        CallFuncO::create(receiver.get(), callfuncO_selector(Receiver::onObject), object.get()),
        DelayTime::create(0.1f), CallFunc::create([&] { log.push_back("function"); }),
        CallFuncN::create([&](Node* node) { log.push_back("function node " + std::to_string(node->getTag())); })));
    // The three callbacks before the delay take no time, so they all run in the frame that starts
    // the sequence.
    step();
    EXPECT_EQ(log, (Log{"call", "node 5", "object"}));
    // Six frames of 1/60 s use up the 0.1 s delay, and both callbacks behind it run in that same
    // sixth frame.
    steps(6);
    EXPECT_EQ(log, (Log{"call", "node 5", "object", "function", "function node 5"}));
}

TEST_F(ActionCallbackTest, ActionsOfAFrameRunInTheOrderTheyWereStarted) {
    Log log;
    Node* other = Node::create();
    m_scene->addChild(other);
    // `other` goes first because its first action was started first, although m_node joined the
    // scene earlier. Its later action "c" still runs before "a", since actions are grouped by
    // node.
    other->runAction(logCall(&log, "b"));
    m_node->runAction(logCall(&log, "a"));
    other->runAction(logCall(&log, "c"));
    step();
    EXPECT_EQ(log, (Log{"b run", "c run", "a run"}));  // node by node, each in order
}

TEST_F(ActionCallbackTest, CallFuncORetainsItsObjectWhileTheActionExists) {
    Log log;
    RefPtr<Receiver> receiver(new Receiver(&log));
    receiver->release();
    // Held by a plain pointer with a count of one, so that every further count seen below comes
    // from an action.
    Ref* object = new Receiver(&log);
    {
        RefPtr<CallFuncO> call = CallFuncO::create(receiver.get(), callfuncO_selector(Receiver::onObject), object);
        EXPECT_EQ(object->retainCount(), 2u);
        // The clone shares the object rather than copying it, and retains it for itself: one count
        // for the test and one for each action make three.
        RefPtr<CallFuncO> copy = call->clone();
        EXPECT_EQ(copy->getObject(), object);
        EXPECT_EQ(object->retainCount(), 3u);
        m_node->runAction(call.get());
        step();
    }
    EXPECT_EQ(log, (Log{"object"}));
    // Both RefPtrs are gone by now. Draining drops what the pool still holds of the actions, and
    // as they die they give back their two counts.
    AutoreleasePool::shared().drain();
    EXPECT_EQ(object->retainCount(), 1u);
    object->release();
}

TEST_F(ActionCallbackTest, ACallbackTargetLivesAsLongAsTheAction) {
    Log log;
    bool destroyed = false;
    auto* receiver = new Receiver(&log, &destroyed);
    m_node->runAction(
        Sequence::create(DelayTime::create(0.1f), CallFunc::create(receiver, callfunc_selector(Receiver::onCall))));
    // From here the action's reference is the only one left. Without it the call 0.1 s later would
    // reach a dead object.
    receiver->release();  // its owner lets go before the call
    EXPECT_FALSE(destroyed);
    // One frame starts the clock and six more make up the 0.1 s.
    steps(7);
    EXPECT_EQ(log, (Log{"call"}));
    // The finished sequence may still sit in the pool, and the receiver cannot die before it does.
    AutoreleasePool::shared().drain();
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionCallbackTest, ActionsPauseWhileTheirNodeIsOffTheStage) {
    // The scene is the node's only lasting owner, so without this reference the removal below
    // would destroy the node.
    RefPtr<Node> keep(m_node);
    m_node->runAction(MoveBy::create(0.5f, Point(30.f, 0.f)));
    step();
    step(0.25);
    EXPECT_EQ(m_node->getPositionX(), 15.f);
    // Passing false keeps the action registered with the time it has used, and only pauses it.
    m_node->removeFromParentAndCleanup(false);
    // These 2.5 s would finish the move many times over if time off the stage counted.
    steps(10, 0.25);
    EXPECT_EQ(m_node->getPositionX(), 15.f);
    EXPECT_EQ(m_node->numberOfRunningActions(), 1u);
    m_scene->addChild(m_node);
    // The clock goes on from 0.25 s to 0.375 s of 0.5 s, which is three quarters of 30, or 22.5.
    step(0.125);  // resumes where it was, with no new start of its clock
    EXPECT_EQ(m_node->getPositionX(), 22.5f);
    step(0.125);
    EXPECT_EQ(m_node->getPositionX(), 30.f);
    EXPECT_EQ(m_node->numberOfRunningActions(), 0u);
}

TEST_F(ActionCallbackTest, ActionsOfChildrenPauseWithTheirAncestor) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    m_scene->addChild(parent);
    RefPtr<Node> keep(parent);
    // The action sits on the child while only the parent leaves and returns, so the pause has to
    // reach down the tree.
    child->runAction(RotateBy::create(0.5f, 90.f));
    step();
    m_scene->removeChild(parent, false);
    steps(5, 0.25);
    EXPECT_EQ(child->getRotation(), 0.f);
    m_scene->addChild(parent);
    // The clock was started before the removal, so this delta counts in full: 0.25 s of 0.5 s
    // gives 45 degrees.
    step(0.25);
    EXPECT_EQ(child->getRotation(), 45.f);
}

TEST_F(ActionCallbackTest, ActionsOnANodeNotYetOnTheStageWaitForIt) {
    Node* later = Node::create();
    RefPtr<Node> keep(later);
    later->runAction(ScaleTo::create(0.2f, 3.f));
    steps(20);
    EXPECT_EQ(later->getScale(), 1.f);
    m_scene->addChild(later);
    // Unlike an action paused midway, this one was never stepped. Its first frame on the stage
    // starts the clock, and twelve more make up 0.2 s.
    EXPECT_EQ(framesToFinish(later), 13);
    EXPECT_EQ(later->getScale(), 3.f);
}

TEST_F(ActionCallbackTest, RemovalWithCleanupStopsActionsForGood) {
    RefPtr<Node> keep(m_node);
    int calls = 0;
    m_node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })));
    step();
    // Called without an argument, this cleans up as well, so the actions are dropped rather than
    // paused and adding the node again does not revive them.
    m_node->removeFromParent();
    EXPECT_EQ(m_node->numberOfRunningActions(), 0u);
    m_scene->addChild(m_node);
    steps(20);
    EXPECT_EQ(calls, 0);
}

TEST_F(ActionCallbackTest, DirectorPauseFreezesActions) {
    m_node->runAction(MoveBy::create(1.f, Point(8.f, 0.f)));
    step();
    step(0.25);
    director()->pause();
    // A whole second passes here, yet the node stays at 2, the quarter of the way it had gone
    // before the pause.
    steps(4, 0.25);
    EXPECT_EQ(m_node->getPositionX(), 2.f);
    director()->resume();
    step(0.25);  // the first frame after a resume has no delta
    EXPECT_EQ(m_node->getPositionX(), 2.f);
    step(0.25);
    EXPECT_EQ(m_node->getPositionX(), 4.f);
}

// Changing things from inside a callback.

TEST_F(ActionCallbackTest, ACallbackStoppingAllActionsOfItsNodeEndsThemAll) {
    Log log;
    m_node->runAction(RotateBy::create(1.f, 90.f));
    // The stopping callback sits in the second of three actions, so one action has already been
    // stepped in that frame and one has not. Its own sequence must end too, which leaves "after"
    // unlogged.
    m_node->runAction(Sequence::create(DelayTime::create(0.1f), CallFuncN::create([](Node* n) { n->stopAllActions(); }),
                                       logCall(&log, "after")));
    m_node->runAction(MoveBy::create(1.f, Point(60.f, 0.f)));
    steps(7);
    EXPECT_EQ(m_node->numberOfRunningActions(), 0u);
    const float rotation = m_node->getRotation();
    const Point position = m_node->getPosition();
    // Ten more frames show that nothing still moves or turns the node, beyond the running count
    // being zero.
    steps(10);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(m_node->getRotation(), rotation);
    EXPECT_EQ(m_node->getPosition(), position);
    EXPECT_NEAR(position.x, 5.f, 1e-4);  // five steps; stopped before its step in the callback's frame
}

TEST_F(ActionCallbackTest, ACallbackRemovingItsNodeWithCleanupLetsItGo) {
    bool destroyed = false;
    Log log;
    Node* node = TrackedNode::create(&destroyed);
    m_scene->addChild(node);  // the scene is its only owner
    // The removal drops the node's last lasting owner while its own sequence is being stepped.
    // Node and action have to survive until the callback returns, and neither "after" nor the fade
    // may touch the node later.
    node->runAction(Sequence::create(DelayTime::create(0.1f),
                                     CallFuncN::create([](Node* n) { n->removeFromParentAndCleanup(true); }),
                                     logCall(&log, "after")));
    node->runAction(FadeOut::create(1.f));
    steps(6);
    EXPECT_FALSE(destroyed);
    // The seventh frame runs the callback, and the node is gone by the time the step returns.
    step();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(m_scene->getChildrenCount(), 1u);
}

TEST_F(ActionCallbackTest, ACallbackRemovingAnotherNodeWithActionsIsSafe) {
    bool before = false;
    bool after = false;
    Node* early = TrackedNode::create(&before);
    Node* late = TrackedNode::create(&after);
    m_scene->addChild(early);
    m_scene->addChild(late);
    early->runAction(RepeatForever::create(RotateBy::create(0.1f, 10.f)));
    // The start order puts `early` before this callback in the frame and `late` after it. The
    // removals therefore hit one node already stepped and one still to come, so the walk over the
    // nodes must stand changes on both sides.
    m_node->runAction(CallFunc::create([&] {
        early->removeFromParent();
        late->removeFromParent();
    }));
    late->runAction(RepeatForever::create(RotateBy::create(0.1f, 10.f)));
    step();
    EXPECT_TRUE(before);
    EXPECT_TRUE(after);
}

TEST_F(ActionCallbackTest, ACallbackRunningANewActionOnItsNodeStartsItAtOnce) {
    Log log;
    // The new action gets its first step in the callback's own frame. That step logs "next" and
    // starts the scale's clock, so 0.1 s takes six further frames and not seven.
    m_node->runAction(Sequence::create(DelayTime::create(0.1f), CallFuncN::create([&](Node* n) {
                                           n->runAction(
                                               Sequence::create(logCall(&log, "next"), ScaleTo::create(0.1f, 2.f)));
                                       })));
    steps(7);
    EXPECT_EQ(log, (Log{"next run"}));  // in the same frame
    EXPECT_EQ(m_node->numberOfRunningActions(), 1u);
    EXPECT_EQ(framesToFinish(m_node), 6);
    EXPECT_EQ(m_node->getScale(), 2.f);
}

TEST_F(ActionCallbackTest, ACallbackRestartingItsOwnActionRunsItAgainFromTheStart) {
    // The shape of a retained effect that is stopped and run again.
    int calls = 0;
    RefPtr<Sequence> loop;
    // The lambda captures `loop` by reference and reads it only when called, after the assignment
    // is done. A captured RefPtr copy would make the action own itself.
    loop = Sequence::create(DelayTime::create(0.1f), CallFuncN::create([&](Node* n) {
                                ++calls;
                                // The stop has to come first, because running an action that is
                                // already running has no effect.
                                n->stopAction(loop.get());
                                n->runAction(loop.get());
                            }));
    m_node->runAction(loop.get());
    // Only the first round spends a frame on starting its clock. Each restart takes its first step
    // in the callback's frame, so every round lasts six frames.
    steps(1 + 6 * 3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(m_node->numberOfRunningActions(), 1u);
    // The callback refers to locals of this test, so the endless restarting must end before they
    // go away.
    m_node->stopAllActions();
    loop = nullptr;
}

TEST_F(ActionCallbackTest, CallbacksInsideSpawnAndRepeatForeverCanStopThem) {
    // The first child stops the spawn before its sibling moves the node, so the position stays at
    // the origin even in the starting frame.
    m_node->runAction(
        Spawn::create(CallFuncN::create([](Node* n) { n->stopAllActions(); }), MoveBy::create(0.1f, Point(5.f, 0.f))));
    steps(10);
    EXPECT_EQ(m_node->getPosition(), Point(0.f, 0.f));

    int calls = 0;
    m_node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFuncN::create([&](Node* n) {
                                                                 if (++calls == 3) n->stopAllActions();
                                                             }))));
    // Sixty frames leave room for nine rounds of six frames, so a count of three shows that the
    // stop held.
    steps(60);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(m_node->numberOfRunningActions(), 0u);
}

TEST_F(ActionCallbackTest, RemoveSelfInTheMiddleOfASequenceEndsIt) {
    bool destroyed = false;
    Log log;
    Node* node = TrackedNode::create(&destroyed);
    m_scene->addChild(node);
    // All three children are instants and would run in one step. Removing the node stops the
    // sequence between them, and with the scene as its only lasting owner the node is destroyed in
    // that step.
    node->runAction(Sequence::create(logCall(&log, "before"), RemoveSelf::create(), logCall(&log, "after")));
    step();
    EXPECT_EQ(log, (Log{"before run"}));
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionCallbackTest, ANodeLeavingTheStageInACallbackStepsNoFurtherActionThatFrame) {
    RefPtr<Node> keep(m_node);
    m_node->runAction(Sequence::create(DelayTime::create(0.1f), CallFuncN::create([](Node* n) {
                                           n->removeFromParentAndCleanup(false);
                                       })));
    m_node->runAction(RotateBy::create(1.f, 60.f));
    steps(7);
    // The first of those six steps only starts the clock, which leaves five deltas of one degree
    // each.
    EXPECT_NEAR(m_node->getRotation(), 5.f, 1e-4);  // six steps, none in the callback's frame
    // The sequence has finished, while the rotation is still registered and paused, because the
    // removal did no cleanup.
    EXPECT_EQ(m_node->numberOfRunningActions(), 1u);
}
