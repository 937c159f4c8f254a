// Scheduled callbacks and per-frame updates. Frames here use deltas that
// floats hold exactly, so every comparison of elapsed time is exact.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"

using namespace engine;

using Log = std::vector<std::string>;

namespace {
// A hook may replace itself: call a copy.
void runHook(const std::function<void()>& hook) {
    // Calling an empty std::function throws, and a target without a hook is the normal case here.
    if (!hook) return;
    // With the call made on the stored function itself, a hook that runs setHook(nullptr) would
    // destroy its own captures while still using them.
    std::function<void()> call = hook;
    call();
}

// A scheduler target that logs "<name> <elapsed>" and then runs its hook.
class Ticker : public Ref {
public:
    Ticker(std::string name, Log* log) : m_name(std::move(name)), m_log(log) {}
    void onTick(float elapsed) {
        // The time goes to this ticker's own vector and the bare name to the shared log, so tests
        // can check the order across targets apart from the times of one target.
        m_elapsed.push_back(elapsed);
        m_log->push_back(m_name);
        // The hook runs last, so a tick is already logged when its hook unschedules the ticker.
        runHook(m_hook);
    }
    // A second selector on the same target. It ignores the time and runs no hook; its log entry
    // tells the two timers of one target apart.
    void onOther(float) { m_log->push_back(m_name + " other"); }
    void setHook(std::function<void()> hook) { m_hook = std::move(hook); }
    const std::vector<float>& elapsed() const { return m_elapsed; }

private:
    std::string m_name;
    Log* m_log;
    std::vector<float> m_elapsed;
    std::function<void()> m_hook;
};

// Counterpart of Ticker for the per-frame update that a node gets through scheduleUpdate. It logs
// its name on each update and then runs its hook, which lets a test change the schedule in the
// middle of a pass.
class UpdateNode : public Node {
public:
    static UpdateNode* create(std::string name, Log* log) {
        UpdateNode* node = createAutoreleased<UpdateNode>();
        node->m_name = std::move(name);
        // update() uses the log without a null check, so it must be set before the node is
        // scheduled, and the log must outlive the updates.
        node->m_log = log;
        return node;
    }
    void update(float) override {
        m_log->push_back(m_name);
        runHook(m_hook);
    }
    void setHook(std::function<void()> hook) { m_hook = std::move(hook); }

private:
    std::string m_name;
    Log* m_log = nullptr;
    std::function<void()> m_hook;
};

const SEL_SCHEDULE kTick = schedule_selector(Ticker::onTick);
const SEL_SCHEDULE kOther = schedule_selector(Ticker::onOther);
}  // namespace

class SchedulerTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_a = make("a");
        m_b = make("b");
        m_c = make("c");
    }
    void TearDown() override {
        // The timers refer to tickers that write into this fixture's m_log. They go first, while
        // the director that leads to the scheduler is still in use by the fixture.
        scheduler()->unscheduleAll();
        EngineFixture::TearDown();
    }
    RefPtr<Ticker> make(const char* name) {
        RefPtr<Ticker> t(new Ticker(name, &m_log));
        // Drops the reference that came with new. The RefPtr took its own, so it is now the sole
        // owner, and the ticker dies with the last RefPtr to it.
        t->release();
        return t;
    }
    static Scheduler* scheduler() { return director()->getScheduler(); }

    Log m_log;
    RefPtr<Ticker> m_a, m_b, m_c;
};

TEST_F(SchedulerTest, IntervalCallbacksGetTheElapsedTimeWithoutCarryOver) {
    struct Case {
        double frame;
        float interval;
        std::vector<float> elapsed;  // over eight frames after the first
    };
    // At 0.375 a frame and an interval of 0.5, the second frame brings the clock to 0.75 and
    // fires. The next call again reports 0.75, so the 0.25 past the interval was not kept. Eight
    // frames thus give four calls.
    const Case cases[] = {
        {0.25, 0.5f, {0.5f, 0.5f, 0.5f, 0.5f}},
        {0.375, 0.5f, {0.75f, 0.75f, 0.75f, 0.75f}},  // what is past the interval is dropped
        {0.25, 0.f, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}},
        {0.125, 1.f, {1.f}},
    };
    for (const Case& c : cases) {
        // A fresh ticker for each case starts with an empty list of times.
        RefPtr<Ticker> ticker = make("t");
        scheduler()->scheduleSelector(kTick, ticker.get(), c.interval, false);
        step(c.frame);  // starts its clock
        steps(8, c.frame);
        EXPECT_EQ(ticker->elapsed(), c.elapsed) << c.frame << " / " << c.interval;
        // Otherwise this case's timer would still be scheduled during the next case.
        scheduler()->unscheduleSelector(kTick, ticker.get());
    }
}

TEST_F(SchedulerTest, RepeatCountsCallsAfterTheFirstAndDelayComesFirst) {
    struct Case {
        double frame;
        float interval;
        unsigned int repeat;
        float delay;
        std::vector<float> elapsed;  // over twelve frames after the first
    };
    // Repeat 2 means three calls. In the second case three frames make 1.125, which passes the
    // delay of 1; the 0.125 left over plus one frame of 0.375 reaches the interval, so the next
    // call reports 0.5. In the last case three seconds hold calls at 0.5, 1.5 and 2.5.
    const Case cases[] = {
        {0.25, 0.5f, 2, 1.f, {1.f, 0.5f, 0.5f}},
        {0.375, 0.5f, 1, 1.f, {1.125f, 0.5f}},  // time past the delay counts towards the interval
        {0.25, 0.5f, 0, 0.f, {0.5f}},
        {0.25, 0.f, 0, 0.75f, {0.75f}},  // a one-shot
        {0.25, 1.f, kRepeatForever, 0.5f, {0.5f, 1.f, 1.f}},
    };
    for (const Case& c : cases) {
        RefPtr<Ticker> ticker = make("t");
        scheduler()->scheduleSelector(kTick, ticker.get(), c.interval, c.repeat, c.delay, false);
        step(c.frame);
        steps(12, c.frame);
        EXPECT_EQ(ticker->elapsed(), c.elapsed) << c.interval << " x" << c.repeat << " after " << c.delay;
        // A timer that has used up its count leaves the scheduler by itself, so the unschedule
        // below finds nothing to remove for the counted cases.
        EXPECT_EQ(scheduler()->isScheduled(kTick, ticker.get()), c.repeat == kRepeatForever);
        scheduler()->unscheduleSelector(kTick, ticker.get());
    }
}

TEST_F(SchedulerTest, ReschedulingOnlyChangesTheInterval) {
    scheduler()->scheduleSelector(kTick, m_a.get(), 1.f, false);
    // Same target and selector, so the existing timer is changed. A second timer beside the first
    // would give five calls in the four frames, and an unchanged interval just one.
    scheduler()->scheduleSelector(kTick, m_a.get(), 0.25f, false);
    step(0.25);
    steps(4, 0.25);
    EXPECT_EQ(m_log, (Log{"a", "a", "a", "a"}));
}

TEST_F(SchedulerTest, PausingATargetHoldsAllItsCallbacksAndOnlyItsOwn) {
    scheduler()->scheduleSelector(kTick, m_a.get(), 0.f, false);
    scheduler()->scheduleSelector(kOther, m_a.get(), 0.f, false);
    scheduler()->scheduleSelector(kTick, m_b.get(), 0.f, false);
    scheduler()->scheduleSelector(kTick, m_c.get(), 0.f, true);  // paused from the start
    // Starts the clocks of a and b without a call. c is paused and its clock does not start.
    step(0.25);
    scheduler()->pauseTarget(m_a.get());
    EXPECT_TRUE(scheduler()->isTargetPaused(m_a.get()));
    EXPECT_FALSE(scheduler()->isTargetPaused(m_b.get()));
    steps(2, 0.25);
    EXPECT_EQ(m_log, (Log{"b", "b"}));
    m_log.clear();
    scheduler()->resumeTarget(m_a.get());
    scheduler()->resumeTarget(m_c.get());
    step(0.25);
    // The paused timer of a kept its clock; c's clock starts now.
    EXPECT_EQ(m_log, (Log{"a", "a other", "b"}));
    // The two frames spent paused are not made up: the call reports 0.25, not 0.75.
    EXPECT_EQ(m_a->elapsed(), (std::vector<float>{0.25f}));
}

TEST_F(SchedulerTest, NodeCallbacksRunOnlyWhileTheNodeIsOnTheStage) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    step(0.25);
    Log log;
    UpdateNode* node = UpdateNode::create("n", &log);
    // Keeps the node alive after it leaves the scene, so the silence at the end comes from being
    // off the stage and not from the node's destruction.
    RefPtr<Node> keep(node);
    // Scheduling is accepted before the node has a parent; the updates begin once it is added to
    // the running scene.
    node->scheduleUpdate();
    steps(2, 0.25);
    EXPECT_TRUE(log.empty());
    scene->addChild(node);
    steps(2, 0.25);
    EXPECT_EQ(log, (Log{"n", "n"}));
    scene->removeChild(node, false);
    steps(2, 0.25);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(SchedulerTest, UnschedulingDuringAPassTakesEffectAtOnce) {
    scheduler()->scheduleSelector(kTick, m_a.get(), 0.f, false);
    scheduler()->scheduleSelector(kTick, m_b.get(), 0.f, false);
    scheduler()->scheduleSelector(kTick, m_c.get(), 0.f, false);
    step(0.25);
    // a drops b (later in the list) and itself; c goes on.
    m_a->setHook([this] {
        scheduler()->unscheduleSelector(kTick, m_b.get());
        scheduler()->unscheduleSelector(kTick, m_a.get());
    });
    // a logs before its hook runs, hence its single entry. b comes after a in the same pass and is
    // skipped from the first frame on.
    steps(3, 0.25);
    EXPECT_EQ(m_log, (Log{"a", "c", "c", "c"}));

    // Everything at once, from inside.
    m_a->setHook(nullptr);
    // Drops c as well, so the three schedules below start with new clocks and need the extra step
    // before the hook is set.
    scheduler()->unscheduleAll();
    m_log.clear();
    for (Ticker* t : {m_a.get(), m_b.get(), m_c.get()}) scheduler()->scheduleSelector(kTick, t, 0.f, false);
    step(0.25);
    m_a->setHook([] { scheduler()->unscheduleAll(); });
    steps(3, 0.25);
    // b and c were still due in the pass in which a emptied the scheduler, and neither ran.
    EXPECT_EQ(m_log, (Log{"a"}));
}

TEST_F(SchedulerTest, AOneShotThatSchedulesItselfAfreshKeepsTheNewSchedule) {
    // A retry: the callback drops its own selector and schedules it again.
    scheduler()->scheduleSelector(kTick, m_a.get(), 0.f, 0, 0.5f, false);
    // The old timer is at the end of its count while this runs. Its own removal afterwards must
    // not take the new schedule for the same selector with it.
    m_a->setHook([this] {
        scheduler()->unscheduleSelector(kTick, m_a.get());
        scheduler()->scheduleSelector(kTick, m_a.get(), 0.f, 0, 0.5f, false);
    });
    step(0.25);
    steps(2, 0.25);
    EXPECT_EQ(m_log, (Log{"a"}));
    EXPECT_TRUE(scheduler()->isScheduled(kTick, m_a.get()));
    steps(3, 0.25);  // the new one's clock starts, then its delay passes
    EXPECT_EQ(m_log, (Log{"a", "a"}));
}

TEST_F(SchedulerTest, ARunOutTimerTheSchedulerDoesNotHoldDropsTheTargetsSelector) {
    scheduler()->scheduleSelector(kTick, m_a.get(), 10.f, false);
    RefPtr<Timer> own(new Timer());
    // As in make(): the RefPtr stays the sole owner.
    own->release();
    own->initWithTarget(m_a.get(), kTick, 0.f, 0);
    own->update(0.25f);  // starts its clock
    own->update(0.25f);  // fires once, which is its count
    EXPECT_EQ(m_log, (Log{"a"}));
    // The scheduler was not stepped, so its ten-second timer can't have ended by itself. A timer
    // that runs out unschedules by target and selector, whichever timer the scheduler holds for
    // that pair.
    EXPECT_FALSE(scheduler()->isScheduled(kTick, m_a.get()));
}

TEST_F(SchedulerTest, SchedulingDuringAPassStartsFromTheNextPass) {
    scheduler()->scheduleSelector(kTick, m_a.get(), 0.f, false);
    step(0.25);
    m_a->setHook([this] {
        scheduler()->scheduleSelector(kTick, m_b.get(), 0.f, false);
        // Clears the hook from inside itself, so b is scheduled once; runHook's copy makes this
        // possible.
        m_a->setHook(nullptr);
    });
    step(0.25);
    EXPECT_EQ(m_log, (Log{"a"}));
    step(0.25);  // b's clock starts
    step(0.25);
    EXPECT_EQ(m_log, (Log{"a", "a", "a", "b"}));
    EXPECT_EQ(m_b->elapsed(), (std::vector<float>{0.25f}));
}

TEST_F(SchedulerTest, UpdatesRunByPriorityAlsoWhenScheduledDuringAPass) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    step(0.25);
    Log log;
    UpdateNode* zero = UpdateNode::create("0", &log);
    UpdateNode* late = UpdateNode::create("5", &log);
    UpdateNode* early = UpdateNode::create("-5", &log);
    UpdateNode* alsoZero = UpdateNode::create("0 again", &log);
    for (Node* n :
         {static_cast<Node*>(zero), static_cast<Node*>(late), static_cast<Node*>(early), static_cast<Node*>(alsoZero)})
        scene->addChild(n);
    // The nodes are already on the stage, so these updates are active at once. Unlike timers they
    // spend no first frame on starting a clock.
    zero->scheduleUpdate(0);
    late->scheduleUpdate(5);
    zero->setHook([&] {
        early->scheduleUpdate(-5);
        alsoZero->scheduleUpdate(0);
        zero->setHook(nullptr);
    });
    step(0.25);
    // "0 again" would sort after the running "0", yet it too waits for the next pass.
    EXPECT_EQ(log, (Log{"0", "5"}));
    log.clear();
    step(0.25);
    // Lower priorities run first, and equal ones in the order they were scheduled.
    EXPECT_EQ(log, (Log{"-5", "0", "0 again", "5"}));

    // An update that drops a later one skips it in the same pass.
    log.clear();
    early->setHook([&] { late->unscheduleUpdate(); });
    step(0.25);
    EXPECT_EQ(log, (Log{"-5", "0", "0 again"}));
}
