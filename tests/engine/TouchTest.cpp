/*
 * Checks how touches and the back and menu keys are handed out: by priority, by order of
 * registration, by claiming and swallowing, and while receivers come and go. Receivers append
 * their name and the event to one shared list, so a single comparison covers who was called and in
 * what order. Touches are fed phase by phase into the director's dispatcher, where the touch id
 * ties a Began to its later Moved, Ended or Cancelled. Receivers on the stack are taken out of the
 * dispatchers before the test returns, because the dispatchers outlive them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Node.h"
#include "engine/input/TouchDispatcher.h"

using namespace engine;

namespace {
// One list for all receivers, so that the order between them is kept. SetUp empties it, and tests
// clear it again before a step they want to judge alone.
std::vector<std::string> g_calls;

// A targeted receiver that records its calls; it claims when told to.
class Probe : public Ref, public TouchDelegate {
public:
    Probe(std::string name, bool claims) : m_name(std::move(name)), m_claims(claims) {}
    // The call is recorded before the hook runs, so it shows even if the hook changes the
    // dispatcher. m_claims is read after the hook, so onBegan must leave the probe alive.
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
    // The entry carries the number of touches delivered together: one touch for "std" gives
    // "std:all-began1".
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
    // Both phases use the same id, without which the Ended would not belong to the touch that
    // began.
    void tap(const Point& p = Point(10, 10)) {
        dispatcher()->handleTouch(TouchPhase::Began, 1, p);
        dispatcher()->handleTouch(TouchPhase::Ended, 1, p);
    }
    TouchDispatcher* dispatcher() { return director()->getTouchDispatcher(); }
};
}  // namespace

TEST_F(TouchTest, LowerPriorityFirstAndSwallowingStopsTheRest) {
    Probe menu("menu", true), modal("modal", true), below("below", true);
    // Registered as menu, below, modal, but asked by number: modal at -129 comes before menu at
    // -128 and below at 0. It claims and swallows the touch, so the other two hear neither its
    // start nor its end.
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
    // `passes` refuses the touch, so its swallow flag has no effect. `watches` claims without
    // swallowing and lets it go on. `takes` claims and swallows, so the standard receiver hears
    // nothing.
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
    // With `takes` gone nobody swallows the touch, and it gets as far as the standard receiver
    // although `watches` has claimed it.
    dispatcher()->removeDelegate(&takes);
    dispatcher()->handleTouch(TouchPhase::Began, 2, Point(1, 1));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"passes:began", "watches:began", "std:all-began1"}));
    // Touch 2 is still open and claimed by `watches`; the cancel closes it before the receivers
    // go.
    dispatcher()->handleTouch(TouchPhase::Cancelled, 2, Point(1, 1));
    dispatcher()->removeAllDelegates();
}

TEST_F(TouchTest, RemovalDuringDispatchTakesEffectAtOnceAdditionAfterwards) {
    Probe first("first", false), second("second", true), added("added", true);
    // `first` refuses the touch, so it would go on to `second` at 0, had `second` not just been
    // removed. `added` is registered in time but must not be asked about a touch already being
    // dispatched.
    first.onBegan = [&] {
        dispatcher()->removeDelegate(&second);
        dispatcher()->addTargetedDelegate(&added, 100, true);
    };
    dispatcher()->addTargetedDelegate(&first, -1, true);
    dispatcher()->addTargetedDelegate(&second, 0, true);
    dispatcher()->handleTouch(TouchPhase::Began, 1, Point());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first:began"}));
    dispatcher()->handleTouch(TouchPhase::Ended, 1, Point());
    // Without the hook the next tap changes no registrations, and `added` is now asked like any
    // other receiver.
    first.onBegan = nullptr;
    g_calls.clear();
    tap();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first:began", "added:began", "added:ended"}));
    dispatcher()->removeAllDelegates();
}

TEST_F(TouchTest, AReceiverReleasedDuringItsOwnCallbackIsSafe) {
    // Made on the heap because its last release() deletes it; the probes on the stack must never
    // be released to zero.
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
    // The whole part of x goes into the entry to tell taps apart: a tap at (42, 7) gives
    // "layer:began@42".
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
    // Enabling touches off the stage only notes the wish; registration waits until the layer
    // enters with its scene.
    EXPECT_FALSE(dispatcher()->isRegistered(layer));
    Scene* scene = Scene::create();
    scene->addChild(layer);
    director()->runWithScene(scene);
    step();
    EXPECT_TRUE(dispatcher()->isRegistered(layer));
    tap(Point(42, 7));
    director()->getKeypadDispatcher()->dispatchBackKey();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"layer:began@42", "layer:back"}));

    // Keeps the layer alive once its parent lets go, so the checks below see the effect of leaving
    // the stage and not of destruction.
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
    // Parent and child would write the same text, "layer:began@5", so the count is what shows that
    // just one of them was called.
    EXPECT_EQ(g_calls.size(), 1u);
    // Turned off while on the stage, the child stops taking touches at once and the next tap
    // reaches the parent.
    child->setTouchEnabled(false);
    g_calls.clear();
    tap(Point(6, 6));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"layer:began@6"}));
}

namespace {
// A back-key receiver that records the keys it hears.
class KeyProbe : public Ref, public KeypadDelegate {
public:
    explicit KeyProbe(std::string name) : m_name(std::move(name)) {}
    void keyBackClicked() override { g_calls.push_back(m_name + ":back"); }
    void keyMenuClicked() override { g_calls.push_back(m_name + ":menu"); }

private:
    std::string m_name;
};

class BackKeyLayer : public Layer {
public:
    static BackKeyLayer* create(const std::string& name) {
        return createAutoreleasedWith<BackKeyLayer>([&](BackKeyLayer* layer) {
            // The name is set before init() runs, and the result of init() is handed back to the
            // factory.
            layer->m_name = name;
            return layer->init();
        });
    }
    void keyBackClicked() override { g_calls.push_back(m_name + ":back"); }

private:
    std::string m_name;
};
}  // namespace

TEST_F(TouchTest, TheNewestClaimOfTheBackKeyTakesItAloneAndTheMenuKeyStillReachesEveryone) {
    KeyProbe screen("screen"), popUp("popUp"), later("later"), top("top");
    KeypadDispatcher* keys = director()->getKeypadDispatcher();
    keys->addDelegate(&screen);
    // The second argument claims the back key. The receivers added without it only listen, and a
    // claim silences them for that key but not for the menu key.
    keys->addDelegate(&popUp, true);
    keys->addDelegate(&later);
    // Clears the list first and returns a copy of it, so each press is judged alone and the result
    // outlasts the next clear.
    auto press = [&](bool back) {
        g_calls.clear();
        back ? keys->dispatchBackKey() : keys->dispatchMenuKey();
        return g_calls;
    };
    using Calls = std::vector<std::string>;
    EXPECT_EQ(press(true), Calls{"popUp:back"}) << "not those before it, nor those after";
    EXPECT_EQ(press(false), (Calls{"screen:menu", "popUp:menu", "later:menu"}));

    keys->addDelegate(&top, true);
    EXPECT_EQ(press(true), Calls{"top:back"}) << "the newest claim";
    keys->removeDelegate(&top);
    EXPECT_EQ(press(true), Calls{"popUp:back"});
    keys->removeDelegate(&popUp);
    // The order is that of registration, unlike touches of equal priority, where the later one
    // comes first.
    EXPECT_EQ(press(true), (Calls{"screen:back", "later:back"})) << "no claim left: everyone, in order";

    // A receiver added again keeps its place and takes the new claim.
    keys->addDelegate(&screen, true);
    EXPECT_TRUE(keys->claimsBackKey(&screen));
    EXPECT_EQ(press(true), Calls{"screen:back"});
    EXPECT_EQ(press(false), (Calls{"screen:menu", "later:menu"}));
    // Adding it once more without the claim withdraws the claim but leaves the receiver registered
    // in its first place.
    keys->addDelegate(&screen, false);
    EXPECT_EQ(press(true), (Calls{"screen:back", "later:back"}));
    keys->removeAllDelegates();
}

TEST_F(TouchTest, AClaimRemovedDuringTheKeyIsNotHeardAgainAndALayerClaimsWhileOnTheStage) {
    KeyProbe popUp("popUp"), screen("screen");
    KeypadDispatcher* keys = director()->getKeypadDispatcher();
    keys->addDelegate(&screen);
    keys->addDelegate(&popUp, true);
    g_calls.clear();
    keys->dispatchBackKey();
    // Between the two presses the claim goes, so the second press reaches `screen` and `popUp`
    // appears only once.
    keys->removeDelegate(&popUp);
    keys->dispatchBackKey();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"popUp:back", "screen:back"}));
    keys->removeAllDelegates();

    BackKeyLayer* below = BackKeyLayer::create("below");
    BackKeyLayer* over = BackKeyLayer::create("over");
    for (BackKeyLayer* layer : {below, over}) layer->setKeypadEnabled(true);
    // Set before the layer is on the stage, so the claim has to be carried along when it registers
    // on entry.
    over->setClaimsBackKey(true);
    Scene* scene = Scene::create();
    scene->addChild(below);
    scene->addChild(over);
    director()->runWithScene(scene);
    step();
    g_calls.clear();
    keys->dispatchBackKey();
    EXPECT_EQ(g_calls, std::vector<std::string>{"over:back"});

    over->setClaimsBackKey(false);
    g_calls.clear();
    keys->dispatchBackKey();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"below:back", "over:back"})) << "a claim given up while registered";
    // Claims again before leaving, so that only the exit from the stage can have ended the claim.
    over->setClaimsBackKey(true);
    over->removeFromParent();
    g_calls.clear();
    keys->dispatchBackKey();
    EXPECT_EQ(g_calls, std::vector<std::string>{"below:back"}) << "the claim left with the layer";
}
