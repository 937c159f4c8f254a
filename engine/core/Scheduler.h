#pragma once

#include <climits>
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"

namespace engine {

class Node;

// Repeat count meaning "for ever".
constexpr unsigned int kRepeatForever = UINT_MAX - 1;

// A timer calling `target->*selector(elapsed)` at an interval of game time.
// elapsed is -1 until the first update, which only starts the clock; the
// callback receives the time that passed, and time beyond the interval is not
// carried over. When a counted timer has run out the scheduler drops it (a
// timer the scheduler does not hold asks it to drop the target's selector).
class Timer : public Ref {
public:
    static Timer* timerWithTarget(Ref* target, SEL_SCHEDULE selector, float interval);
    bool initWithTarget(Ref* target, SEL_SCHEDULE selector, float interval, unsigned int repeat = kRepeatForever,
                        float delay = 0.f);

    virtual void update(float dt);

    float getInterval() const { return m_interval; }
    void setInterval(float interval) { m_interval = interval; }
    SEL_SCHEDULE getSelector() const { return m_selector; }
    Ref* getTarget() const { return m_target; }
    float getElapsed() const { return m_elapsed; }
    unsigned int getTimesExecuted() const { return m_timesExecuted; }

protected:
    virtual void fire(float elapsed);

    Ref* m_target = nullptr;  // not retained
    SEL_SCHEDULE m_selector = nullptr;
    float m_interval = 0.f;
    float m_elapsed = -1.f;
    bool m_runForever = true;
    bool m_useDelay = false;
    unsigned int m_timesExecuted = 0;
    unsigned int m_repeat = 0;
    float m_delay = 0.f;
};

// Per-target callbacks and per-frame updates. Targets are not retained; a
// node unschedules everything when it is cleaned up or destroyed. Adding or
// removing during a pass is safe: removed entries are skipped at once and
// erased after the pass, added ones run from the next pass.
class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void update(float dt);

    // Rescheduling an existing selector only changes its interval.
    void scheduleSelector(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                          bool paused);
    void scheduleSelector(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
        scheduleSelector(selector, target, interval, kRepeatForever, 0.f, paused);
    }
    void unscheduleSelector(SEL_SCHEDULE selector, Ref* target);
    // Drops the entry of this very timer; false when the scheduler does not hold it.
    bool unscheduleTimer(const Timer* timer);
    bool isScheduled(SEL_SCHEDULE selector, Ref* target) const;

    // Calls node->update(dt) every frame; lower priority first.
    void scheduleUpdateForTarget(Node* target, int priority, bool paused);
    void unscheduleUpdateForTarget(const Node* target);

    // Runs before every other update (the action manager).
    void setSystemUpdate(std::function<void(float)> update) { m_systemUpdate = std::move(update); }

    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

private:
    struct TimerEntry {
        Ref* target;
        RefPtr<Timer> timer;
        bool paused;
        bool removed;
    };
    struct UpdateEntry {
        Node* target;
        int priority;
        bool paused;
        bool removed;
    };
    void purgeRemoved();
    void dropTimerAt(std::size_t index);

    std::vector<TimerEntry> m_timers;
    std::vector<UpdateEntry> m_updates;
    std::function<void(float)> m_systemUpdate;
    int m_passDepth = 0;
    bool m_dirty = false;
    bool m_updatesUnsorted = false;
};

}  // namespace engine
