#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Node.h"
#include "engine/input/TouchDispatcher.h"

using namespace engine;

namespace {
std::vector<std::string> g_calls;

// A targeted receiver that records its calls; it claims when told to.
class Probe : public Ref, public TouchDelegate {
public:
    Probe(std::string name, bool claims) : m_name(std::move(name)), m_claims(claims) {}
    bool touchBegan(Touch*) override {
        g_calls.push_back(m_name + ":began");
        if (onBegan) onBegan();
        return m_claims;
    }
    void touchMoved(Touch*) override { g_calls.push_back(m_name + ":moved"); }
    void touchEnded(Touch*) override {
        g_calls.push_back(m_name + ":ended");
        if (onEnded) onEnded();
    }
    void touchCancelled(Touch*) override { g_calls.push_back(m_name + ":cancelled"); }
    void touchesBegan(const std::vector<Touch*>& touches) override {
        g_calls.push_back(m_name + ":all-began" + std::to_string(touches.size()));
    }

    std::function<void()> onBegan;
    std::function<void()> onEnded;

private:
    std::string m_name;
    bool m_claims;
};

class TouchTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_calls.clear();
    }
    void tap(const Point& p = Point(10, 10)) {
        dispatcher()->handleTouch(TouchPhase::Began, 1, p);
        dispatcher()->handleTouch(TouchPhase::Ended, 1, p);
    }
    TouchDispatcher* dispatcher() { return director()->getTouchDispatcher(); }
};
}  // namespace

TEST_F(TouchTest, LowerPriorityFirstAndSwallowingStopsTheRest) {
    Probe menu("menu", true), modal("modal", true), below("below", true);
    dispatcher()->addTargetedDelegate(&menu, -128, true);
    dispatcher()->addTargetedDelegate(&below, 0, true);
    dispatcher()->addTargetedDelegate(&modal, -129, true);
    tap();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"modal:began", "modal:ended"}));
    dispatcher()->removeDelegate(&menu);
    dispatcher()->removeDelegate(&below);
    dispatcher()->removeDelegate(&modal);
}

TEST_F(TouchTest, EqualPrioritiesGoToTheLaterRegistrationFirst) {
    Probe early("early", true), late("late", true);
    dispatcher()->addTargetedDelegate(&early, 0, true);
    dispatcher()->addTargetedDelegate(&late, 0, true);
    tap();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"late:began", "late:ended"}));
    dispatcher()->removeAllDelegates();
}

TEST_F(TouchTest, UnclaimedOrUnswallowedTouchesGoOn) {
    Probe passes("passes", false), watches("watches", true), takes("takes", true), standard("std", false);
    dispatcher()->addTargetedDelegate(&passes, -10, true);
    dispatcher()->addTargetedDelegate(&watches, -5, false);
    dispatcher()->addTargetedDelegate(&takes, 0, true);
    dispatcher()->addStandardDelegate(&standard, 0);
    dispatcher()->handleTouch(TouchPhase::Began, 1, Point(1, 1));
    dispatcher()->handleTouch(TouchPhase::Moved, 1, Point(2, 2));
    dispatcher()->handleTouch(TouchPhase::Ended, 1, Point(2, 2));
    // Moves and ends go only to the receivers that claimed the touch.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"passes:began", "watches:began", "takes:began", "watches:moved",
                                                 "takes:moved", "watches:ended", "takes:ended"}));

    g_calls.clear();
    dispatcher()->removeDelegate(&takes);
    dispatcher()->handleTouch(TouchPhase::Began, 2, Point(1, 1));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"passes:began", "watches:began", "std:all-began1"}));
    dispatcher()->handleTouch(TouchPhase::Cancelled, 2, Point(1, 1));
    dispatcher()->removeAllDelegates();
}

TEST_F(TouchTest, RemovalDuringDispatchTakesEffectAtOnceAdditionAfterwards) {
    Probe first("first", false), second("second", true), added("added", true);
    first.onBegan = [&] {
        dispatcher()->removeDelegate(&second);
        dispatcher()->addTargetedDelegate(&added, 100, true);
    };
    dispatcher()->addTargetedDelegate(&first, -1, true);
    dispatcher()->addTargetedDelegate(&second, 0, true);
    dispatcher()->handleTouch(TouchPhase::Began, 1, Point());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first:began"}));
    dispatcher()->handleTouch(TouchPhase::Ended, 1, Point());
    first.onBegan = nullptr;
    g_calls.clear();
    tap();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first:began", "added:began", "added:ended"}));
    dispatcher()->removeAllDelegates();
}

TEST_F(TouchTest, AReceiverReleasedDuringItsOwnCallbackIsSafe) {
    auto* probe = new Probe("gone", true);
    dispatcher()->addTargetedDelegate(probe, 0, true);
    probe->onEnded = [&] {
        dispatcher()->removeDelegate(probe);
        probe->release();  // the last reference the test held
    };
    tap();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"gone:began", "gone:ended"}));
    EXPECT_FALSE(dispatcher()->isRegistered(probe));
}

namespace {
class TouchLayer : public Layer {
public:
    static TouchLayer* create() { return createAutoreleased<TouchLayer>(); }
    bool touchBegan(Touch* t) override {
        g_calls.push_back("layer:began@" + std::to_string(static_cast<int>(t->getLocation().x)));
        return true;
    }
    void keyBackClicked() override { g_calls.push_back("layer:back"); }
};
}  // namespace

TEST_F(TouchTest, LayersRegisterOnStageEntryAndLeaveOnExit) {
    TouchLayer* layer = TouchLayer::create();
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    EXPECT_FALSE(dispatcher()->isRegistered(layer));
    Scene* scene = Scene::create();
    scene->addChild(layer);
    director()->runWithScene(scene);
    step();
    EXPECT_TRUE(dispatcher()->isRegistered(layer));
    tap(Point(42, 7));
    director()->getKeypadDispatcher()->dispatchBackKey();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"layer:began@42", "layer:back"}));

    layer->retain();
    layer->removeFromParent();
    EXPECT_FALSE(dispatcher()->isRegistered(layer));
    g_calls.clear();
    tap();
    director()->getKeypadDispatcher()->dispatchBackKey();
    EXPECT_TRUE(g_calls.empty());
    layer->release();
}

TEST_F(TouchTest, ChildrenOfEqualPriorityHearTouchesBeforeTheirParent) {
    TouchLayer* parent = TouchLayer::create();
    TouchLayer* child = TouchLayer::create();
    parent->setTouchEnabled(true);
    child->setTouchEnabled(true);
    child->setSwallowsTouches(true);
    parent->addChild(child);
    Scene* scene = Scene::create();
    scene->addChild(parent);
    director()->runWithScene(scene);
    step();
    // Both claim and swallow: only the one registered later (the child) hears it.
    g_calls.clear();
    tap(Point(5, 5));
    EXPECT_EQ(g_calls.size(), 1u);
    child->setTouchEnabled(false);
    g_calls.clear();
    tap(Point(6, 6));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"layer:began@6"}));
}
