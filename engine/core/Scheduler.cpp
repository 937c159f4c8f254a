/*
 * Drives per-frame node updates and interval timers from one tick. Scheduler::update runs the
 * system update, then the node entries, then the timer entries; a Timer that is due calls its
 * target's selector, and a counted one that has run out asks the scheduler to drop it. Callbacks
 * may schedule and unschedule in mid-pass, so m_passDepth decides how entries leave: during a pass
 * they are marked and m_dirty is set, outside one they are erased at once. Targets are plain
 * pointers, so they must be unscheduled before they die.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Node.h"

namespace engine {

Timer* Timer::timerWithTarget(Ref* target, SEL_SCHEDULE selector, float interval) {
    Timer* timer = new Timer();
    timer->initWithTarget(target, selector, interval);
    timer->autorelease();
    return timer;
}

bool Timer::initWithTarget(Ref* target, SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    m_target = target;
    m_selector = selector;
    m_interval = interval;
    m_elapsed = -1.f;
    m_repeat = repeat;
    m_delay = delay;
    m_useDelay = delay > 0.f;
    m_runForever = repeat == kRepeatForever;
    m_timesExecuted = 0;
    return true;
}

void Timer::fire(float elapsed) {
    if (m_target && m_selector) (m_target->*m_selector)(elapsed);
}

void Timer::update(float dt) {
    // This dt is thrown away: with interval 0.5 and steps of 0.2 the timer first fires on the
    // fourth update, at 0.6.
    if (m_elapsed == -1.f) {
        m_elapsed = 0.f;
        m_timesExecuted = 0;
        return;
    }
    m_elapsed += dt;
    if (m_runForever && !m_useDelay) {
        if (m_elapsed >= m_interval) {
            fire(m_elapsed);
            m_elapsed = 0.f;
        }
        return;
    }
    if (m_useDelay) {
        if (m_elapsed >= m_delay) {
            fire(m_elapsed);
            // Time beyond the delay counts towards the first interval: delay 1 reached at 1.25
            // leaves 0.25.
            m_elapsed -= m_delay;
            ++m_timesExecuted;
            m_useDelay = false;
        }
    } else if (m_elapsed >= m_interval) {
        fire(m_elapsed);
        m_elapsed = 0.f;
        ++m_timesExecuted;
    }
    // repeat counts the extra runs: with repeat 2 the timer fires three times and goes when 3 > 2.
    if (!m_runForever && m_timesExecuted > m_repeat) {
        // Our own entry, not one the callback may have scheduled afresh for the same selector.
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        if (!scheduler->unscheduleTimer(this)) scheduler->unscheduleSelector(m_selector, m_target);
    }
}

void Scheduler::update(float dt) {
    // A depth, not a flag: a callback may call update again, and only the outermost pass may erase
    // or sort, since the outer loops still hold indices.
    ++m_passDepth;
    if (m_systemUpdate) m_systemUpdate(dt);

    const std::size_t updateCount = m_updates.size();
    for (std::size_t i = 0; i < updateCount && i < m_updates.size(); ++i) {
        if (m_updates[i].removed || m_updates[i].paused) continue;
        // The callback may drop the last other reference to the node; this one keeps it alive
        // until update returns.
        RefPtr<Node> keep(m_updates[i].target);
        keep->update(dt);
    }

    // Read after the node updates, so a timer they scheduled is already stepped here, which just
    // starts its clock.
    const std::size_t timerCount = m_timers.size();
    for (std::size_t i = 0; i < timerCount && i < m_timers.size(); ++i) {
        if (m_timers[i].removed || m_timers[i].paused) continue;
        // A copy, because a callback that schedules can reallocate m_timers while this timer is
        // still running.
        RefPtr<Timer> timer = m_timers[i].timer;
        RefPtr<Ref> keep(m_timers[i].target);
        timer->update(dt);
    }
    --m_passDepth;
    if (m_passDepth > 0) return;
    if (m_dirty) purgeRemoved();
    if (m_updatesUnsorted) {
        // Stable: equal priorities keep the order they were scheduled in.
        std::stable_sort(m_updates.begin(), m_updates.end(),
                         [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; });
        m_updatesUnsorted = false;
    }
}

void Scheduler::purgeRemoved() {
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const TimerEntry& e) { return e.removed; }),
                   m_timers.end());
    m_updates.erase(
        std::remove_if(m_updates.begin(), m_updates.end(), [](const UpdateEntry& e) { return e.removed; }),
        m_updates.end());
    m_dirty = false;
}

void Scheduler::scheduleSelector(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat,
                                 float delay, bool paused) {
    if (!target || !selector) return;
    // Entries marked removed do not match, so a selector unscheduled in a callback can be
    // scheduled afresh within the same pass.
    for (TimerEntry& e : m_timers) {
        if (!e.removed && e.target == target && e.timer->getSelector() == selector) {
            e.timer->setInterval(interval);
            return;
        }
    }
    Timer* timer = new Timer();
    timer->initWithTarget(target, selector, interval, repeat, delay);
    m_timers.push_back(TimerEntry{target, RefPtr<Timer>(timer), paused, false});
    // The entry holds its own reference now; this gives up the one from new.
    timer->release();
}

void Scheduler::dropTimerAt(std::size_t index) {
    if (m_passDepth > 0) {
        m_timers[index].removed = true;
        m_dirty = true;
    } else {
        m_timers.erase(m_timers.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void Scheduler::unscheduleSelector(SEL_SCHEDULE selector, Ref* target) {
    for (std::size_t i = 0; i < m_timers.size(); ++i) {
        const TimerEntry& e = m_timers[i];
        if (e.removed || e.target != target || e.timer->getSelector() != selector) continue;
        dropTimerAt(i);
        return;
    }
}

bool Scheduler::unscheduleTimer(const Timer* timer) {
    for (std::size_t i = 0; i < m_timers.size(); ++i) {
        if (m_timers[i].timer.get() != timer) continue;
        if (!m_timers[i].removed) dropTimerAt(i);
        // Also true for an entry already marked removed. Otherwise Timer::update would fall back
        // to the selector and drop a fresh entry the callback had just made.
        return true;
    }
    return false;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, Ref* target) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const TimerEntry& e) {
        return !e.removed && e.target == target && e.timer->getSelector() == selector;
    });
}

void Scheduler::scheduleUpdateForTarget(Node* target, int priority, bool paused) {
    if (!target) return;
    for (UpdateEntry& e : m_updates) {
        // A target has one live entry at most; asking again changes neither its priority nor its
        // paused state.
        if (!e.removed && e.target == target) return;
    }
    // Behind equal priorities: a new 0 among 0, 0, 5 goes to index 2. Used only outside a pass,
    // when the list is sorted.
    auto pos = std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                                [](int p, const UpdateEntry& e) { return p < e.priority; });
    if (m_passDepth > 0) {
        // Keep indices of the running pass stable: new entries go to the end
        // and into their place after the pass.
        m_updates.push_back(UpdateEntry{target, priority, paused, false});
        m_updatesUnsorted = true;
    } else {
        m_updates.insert(pos, UpdateEntry{target, priority, paused, false});
    }
}

void Scheduler::unscheduleUpdateForTarget(const Node* target) {
    for (std::size_t i = 0; i < m_updates.size(); ++i) {
        if (m_updates[i].removed || m_updates[i].target != target) continue;
        if (m_passDepth > 0) {
            m_updates[i].removed = true;
            m_dirty = true;
        } else {
            m_updates.erase(m_updates.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    if (!target) return;
    // Backwards, because outside a pass each removal erases entry i and shifts those after it.
    for (std::size_t i = m_timers.size(); i-- > 0;) {
        if (m_timers[i].target == target && !m_timers[i].removed)
            unscheduleSelector(m_timers[i].timer->getSelector(), target);
    }
    if (Node* node = dynamic_cast<Node*>(target)) unscheduleUpdateForTarget(node);
}

void Scheduler::unscheduleAll() {
    if (m_passDepth > 0) {
        // Clearing here would pull the entries from under the running loops.
        for (auto& e : m_timers) e.removed = true;
        for (auto& e : m_updates) e.removed = true;
        m_dirty = true;
    } else {
        m_timers.clear();
        m_updates.clear();
    }
}

// Marks existing entries only; one scheduled later takes the paused argument it is given.
void Scheduler::pauseTarget(Ref* target) {
    for (auto& e : m_timers)
        if (e.target == target) e.paused = true;
    for (auto& e : m_updates)
        if (e.target == target) e.paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    for (auto& e : m_timers)
        if (e.target == target) e.paused = false;
    for (auto& e : m_updates)
        if (e.target == target) e.paused = false;
}

// The first live entry answers, timers before updates; a target without entries counts as not
// paused.
bool Scheduler::isTargetPaused(Ref* target) const {
    for (const auto& e : m_timers)
        if (!e.removed && e.target == target) return e.paused;
    for (const auto& e : m_updates)
        if (!e.removed && e.target == target) return e.paused;
    return false;
}

}  // namespace engine

