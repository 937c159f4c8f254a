/*
 * Drives the director frame by frame on the fixture's fake clock and checks the order of work in a
 * frame, how delta time is formed, when scene changes take effect and when autoreleased objects
 * die. Recorder, TraceAction and Pooled append a word to the shared g_trace when the engine calls
 * them, so a test clears the trace, steps and compares the whole list. The last test stands apart:
 * it needs no director and checks how View fits a design area into a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/actions/Action.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"

using namespace engine;

namespace {
std::vector<std::string> g_trace;

class Recorder : public Layer {
public:
    static Recorder* create() { return createAutoreleased<Recorder>(); }
    void draw() override { g_trace.push_back("draw"); }
    void update(float) override { g_trace.push_back("update"); }
    void onTick(float) { g_trace.push_back("tick"); }
    // The base runs first on entering and last on leaving, so each word is traced while the layer
    // is still in its entered state.
    void onEnter() override {
        Layer::onEnter();
        g_trace.push_back("enter");
    }
    void onExit() override {
        g_trace.push_back("exit");
        Layer::onExit();
    }
    void cleanup() override {
        g_trace.push_back("cleanup");
        Layer::cleanup();
    }
};

class TraceAction : public ActionInstant {
public:
    TraceAction* clone() const override { return new TraceAction(); }

protected:
    void execute() override { g_trace.push_back("action"); }
};

class Pooled : public Ref {
public:
    // The word appears only when the last reference goes, which dates the moment the autorelease
    // pool is emptied.
    ~Pooled() override { g_trace.push_back("pool"); }
};

Scene* sceneWith(Node* child) {
    Scene* scene = Scene::create();
    scene->addChild(child);
    return scene;
}
}  // namespace

class DirectorTest : public EngineFixture {
protected:
    void SetUp() override {
        // The base setup already runs one frame, so the trace is cleared after it.
        EngineFixture::SetUp();
        g_trace.clear();
    }
    void TearDown() override {
        // Hooks here capture locals of the test body by reference, and those are gone by now. The
        // hook must be removed before the base teardown touches the director again.
        director()->setTimerHook(nullptr);
        EngineFixture::TearDown();
    }
};

TEST_F(DirectorTest, AFrameRunsQueueSchedulerTimersDrawThenPool) {
    Recorder* layer = Recorder::create();
    director()->runWithScene(sceneWith(layer));
    // A scene handed to runWithScene is entered only by the next frame, so this step comes before
    // anything is scheduled.
    step();
    layer->scheduleUpdate();
    layer->schedule(schedule_selector(Recorder::onTick), 0.f);
    step();  // the tick's first call only starts its clock
    g_trace.clear();

    auto* action = new TraceAction();
    layer->runAction(action);
    // Drops the reference that came with new. The action still has to run in the next frame, so
    // from here it lives on the reference runAction took.
    action->release();
    director()->setTimerHook([](float) { g_trace.push_back("timers"); });
    director()->getRenderQueue()->post([] { g_trace.push_back("queue"); });
    (new Pooled())->autorelease();
    step();

    EXPECT_EQ(g_trace, (std::vector<std::string>{"queue", "action", "update", "tick", "timers", "draw", "pool"}));
}

// The fixture's first frame set the clock's start, so the first step already gives 0.1. With scale
// 2 the next 0.1 becomes 0.2, and the backward clock gives 0. The skip flag zeroes the 0.5 step
// and is then spent, so the last 0.25 gives 0.5: measured from the skipped frame and still scaled.
TEST_F(DirectorTest, DeltaIsScaledClampedAndSkippable) {
    std::vector<float> deltas;
    director()->setTimerHook([&](float dt) { deltas.push_back(dt); });
    step(0.1);
    director()->setTimeScale(2.f);
    step(0.1);
    m_now -= 5.0;  // a clock going backwards gives no negative delta
    director()->mainLoop();
    director()->setNextDeltaTimeZero(true);
    step(0.5);
    step(0.25);
    ASSERT_EQ(deltas.size(), 5u);
    EXPECT_NEAR(deltas[0], 0.1f, 1e-6);
    EXPECT_NEAR(deltas[1], 0.2f, 1e-6);
    EXPECT_EQ(deltas[2], 0.f);
    EXPECT_EQ(deltas[3], 0.f);
    EXPECT_NEAR(deltas[4], 0.5f, 1e-6);
}

TEST_F(DirectorTest, PauseStopsGameTimeButKeepsDrawing) {
    Recorder* layer = Recorder::create();
    director()->runWithScene(sceneWith(layer));
    layer->scheduleUpdate();
    int timerCalls = 0;
    director()->setTimerHook([&](float) { ++timerCalls; });
    step();
    director()->pause();
    g_trace.clear();
    timerCalls = 0;
    steps(3);
    // Three frames give three draws and no update, although the layer's update is still scheduled.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"draw", "draw", "draw"}));
    EXPECT_EQ(timerCalls, 0);

    std::vector<float> deltas;
    director()->setTimerHook([&](float dt) { deltas.push_back(dt); });
    director()->resume();
    step(2.0);  // the time spent in the background does not count
    step(0.1);
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(deltas[0], 0.f);
    EXPECT_NEAR(deltas[1], 0.1f, 1e-6);
}

TEST_F(DirectorTest, SceneChangesTakeEffectAtTheNextFrame) {
    Recorder* first = Recorder::create();
    Scene* one = sceneWith(first);
    director()->runWithScene(one);
    // Only the request is stored so far; no scene runs until the frame begins.
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    step();
    EXPECT_EQ(director()->getRunningScene(), one);
    EXPECT_TRUE(first->isRunning());

    Recorder* second = Recorder::create();
    Scene* two = sceneWith(second);
    g_trace.clear();
    director()->replaceScene(two);
    EXPECT_EQ(director()->getRunningScene(), one);
    step();
    EXPECT_EQ(director()->getRunningScene(), two);
    // The replaced scene leaves and is cleaned up before the new one enters.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"exit", "cleanup", "enter", "draw"}));
    EXPECT_EQ(director()->sceneStackSize(), 1u);
}

TEST_F(DirectorTest, PushKeepsTheSceneBelowAndPopReturnsToIt) {
    Recorder* below = Recorder::create();
    Scene* base = sceneWith(below);
    director()->runWithScene(base);
    step();
    below->scheduleUpdate();

    Scene* top = sceneWith(Recorder::create());
    director()->pushScene(top);
    step();
    EXPECT_EQ(director()->getRunningScene(), top);
    // A covered scene has left the stage but stays on the stack, hence the size of 2 below.
    EXPECT_FALSE(below->isRunning());
    EXPECT_EQ(director()->sceneStackSize(), 2u);

    director()->popScene();
    step();
    EXPECT_EQ(director()->getRunningScene(), base);
    EXPECT_TRUE(below->isRunning());
    g_trace.clear();
    step();
    // Pushed-over scenes are not cleaned up: its update still runs.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"update", "draw"}));

    // Popping the last scene ends the director at once, without waiting for a frame. Later calls
    // of mainLoop then no longer count as frames.
    director()->popScene();
    EXPECT_TRUE(director()->isEnded());
    const unsigned long frames = director()->getTotalFrames();
    step();
    EXPECT_EQ(director()->getTotalFrames(), frames);
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveUntilTheEndOfTheFrame) {
    Node* kept = Node::create();
    // One reference belongs to the pool and one to the test, which makes 2. The frame's end takes
    // the pool's, so the test has to release its own. The dropped node has only the pool's and
    // must not be touched after the step.
    kept->retain();
    Node* dropped = Node::create();
    (void)dropped;
    EXPECT_EQ(kept->retainCount(), 2u);
    step();
    EXPECT_EQ(kept->retainCount(), 1u);
    kept->release();
}

// The scale is the smaller of the two ratios, and the space left over is split evenly. For 800 x
// 480 the ratios are 1.667 and 1.5, so 1.5 wins; the width becomes 720 and (800 - 720) / 2 leaves
// 40 at each side. For 1024 x 768 the width decides, and the bars lie above and below.
TEST(View, ShowAllKeepsTheWholeDesignAreaWithLetterbox) {
    struct Case {
        float frameW, frameH;
        float scale, offsetX, offsetY;
    } cases[] = {
        {480, 320, 1.f, 0, 0},
        {960, 640, 2.f, 0, 0},
        {800, 480, 1.5f, 40, 0},
        {1024, 768, 2.1333333f, 0, 42.666668f},
    };
    for (const Case& c : cases) {
        View view;
        view.setFrameSize(c.frameW, c.frameH);
        view.setDesignResolutionSize(480, 320, View::Policy::ShowAll);
        EXPECT_FLOAT_EQ(view.getScaleX(), c.scale) << c.frameW;
        EXPECT_FLOAT_EQ(view.getScaleY(), c.scale) << c.frameW;
        EXPECT_FLOAT_EQ(view.getViewPortRect().origin.x, c.offsetX) << c.frameW;
        EXPECT_FLOAT_EQ(view.getViewPortRect().origin.y, c.offsetY) << c.frameW;
        // The design centre maps to the frame centre both ways.
        const Point centre = view.frameToDesign(Point(c.frameW / 2, c.frameH / 2));
        EXPECT_NEAR(centre.x, 240, 1e-3);
        EXPECT_NEAR(centre.y, 160, 1e-3);
        const Rect r = view.designToFrame(Rect(0, 0, 480, 320));
        EXPECT_NEAR(r.origin.x, c.offsetX, 1e-3);
        EXPECT_NEAR(r.size.width, 480 * c.scale, 1e-3);
    }
}
