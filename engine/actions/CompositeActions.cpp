/*
 * Runs child actions one after another, side by side or repeatedly by translating the group's
 * elapsed time into each child's own time. The group starts a child, hands it exact time through
 * progressTo(), gives it its full duration at the end and then stops it. A child may call out and
 * stop or restart the group, so runSerial() is compared after such calls, and on a change the
 * method returns without touching the new state. The started and finished flags change before the
 * matching call to a child, so a nested stop() does not stop that child twice.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>

#include "engine/actions/IntervalActions.h"

namespace engine {

namespace {
// What a group's update(t) means in its own time; groups do not overshoot.
double groupTime(float t, float duration) {
    // Returns the duration itself, so the end does not depend on a product. Below that, t = 0.25
    // of 4 s is 1 s, and a negative t counts as 0.
    if (t >= 1.f) return duration;
    return static_cast<double>(std::max(0.f, t)) * duration;
}

// Clones (or reverses) every action; null when one of them gives null.
template <class Make>
std::vector<FiniteTimeAction*> mapAll(const std::vector<RefPtr<FiniteTimeAction>>& actions, Make make) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(actions.size());
    for (const RefPtr<FiniteTimeAction>& a : actions) {
        FiniteTimeAction* made = make(a.get());
        // One failure gives an empty list, and the reverse() methods detect it by comparing sizes.
        // The actions already made are autoreleased, so dropping their pointers leaks nothing.
        if (!made) return {};
        out.push_back(made);
    }
    return out;
}
}  // namespace

// Sequence

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

// Null entries are left out, so m_actions and m_starts stay in step. Durations of 1, 0 and 2 give
// starts of 0, 1 and 1 and a total of 3.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    m_actions.clear();
    m_starts.clear();
    double total = 0.0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        m_actions.emplace_back(a);
        m_starts.push_back(total);
        total += a->getDuration();
    }
    return initWithDuration(static_cast<float>(total));
}

// Starts the first child only. Each later one starts in progressTo() when its turn comes, so it
// sees the node as the children before it left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
    if (!m_actions.empty()) {
        m_currentStarted = true;
        m_actions.front()->startWithTarget(target);
    }
}

void Sequence::stop() {
    // Only the current child can be running: the earlier ones were stopped as they finished and
    // the later ones have not started.
    if (m_target && m_currentStarted && m_current < m_actions.size()) {
        m_currentStarted = false;
        m_actions[m_current]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) { progressTo(groupTime(t, m_duration)); }

// One long step can finish several children. With durations 1 and 2, going from 0.5 to 1.5 gives
// the first its full 1, stops it, starts the second and gives that 0.5. A child of zero length
// runs whole on the way.
void Sequence::progressTo(double elapsed) {
    const std::uint32_t serial = runSerial();
    // At the end all remaining children are completed, even if the sum of their lengths differs
    // from the group's float duration by rounding.
    const bool atEnd = elapsed + kTimeEpsilon >= m_duration;
    while (m_current < m_actions.size()) {
        // Keep the child alive even if a callback inside it stops us.
        RefPtr<FiniteTimeAction> child = m_actions[m_current];
        if (!m_currentStarted) {
            m_currentStarted = true;
            child->startWithTarget(m_target);
            if (runSerial() != serial) return;
        }
        const double start = m_starts[m_current];
        const double duration = child->getDuration();
        if (!atEnd && elapsed + kTimeEpsilon < start + duration) {
            child->progressTo(std::max(0.0, elapsed - start));
            return;
        }
        child->progressTo(duration);
        if (runSerial() != serial) return;
        // The sequence moves on before the child's stop(), so a call back into the group finds the
        // child already finished.
        m_currentStarted = false;
        ++m_current;
        child->stop();
        if (runSerial() != serial) return;
    }
}

Sequence* Sequence::clone() const {
    const std::vector<FiniteTimeAction*> copies =
        mapAll(m_actions, [](FiniteTimeAction* a) -> FiniteTimeAction* { return a->clone(); });
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed =
        mapAll(m_actions, [](FiniteTimeAction* a) -> FiniteTimeAction* { return a->reverse(); });
    // An empty result for a sequence with children means that one of them has no reverse, and then
    // the whole has none.
    if (reversed.size() != m_actions.size()) return nullptr;
    std::reverse(reversed.begin(), reversed.end());
    return create(reversed);
}

// Spawn

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return createAutoreleased<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    m_actions.clear();
    float longest = 0.f;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        m_actions.emplace_back(a);
        longest = std::max(longest, a->getDuration());
    }
    // Marked as finished until the start, so that no child counts as running before it.
    m_finished.assign(m_actions.size(), true);
    return initWithDuration(longest);
}

// All flags are cleared before the first child starts, so a stop() from inside a child's start
// reaches all the children.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_finished.assign(m_actions.size(), false);
    for (const RefPtr<FiniteTimeAction>& a : m_actions) a->startWithTarget(target);
}

void Spawn::stop() {
    if (m_target) {
        for (std::size_t i = 0; i < m_actions.size(); ++i) {
            if (m_finished[i]) continue;
            m_finished[i] = true;
            m_actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) { progressTo(groupTime(t, m_duration)); }

// All children share the group's clock. With durations 1 and 3 and 2 s elapsed, the first gets its
// full 1 and is stopped, while the second is brought to 2. A finished child is skipped from then
// on.
void Spawn::progressTo(double elapsed) {
    const std::uint32_t serial = runSerial();
    const bool atEnd = elapsed + kTimeEpsilon >= m_duration;
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) continue;
        RefPtr<FiniteTimeAction> child = m_actions[i];
        const double duration = child->getDuration();
        if (!atEnd && elapsed + kTimeEpsilon < duration) {
            child->progressTo(elapsed);
            if (runSerial() != serial) return;
            continue;
        }
        child->progressTo(duration);
        if (runSerial() != serial) return;
        m_finished[i] = true;
        child->stop();
        if (runSerial() != serial) return;
    }
}

Spawn* Spawn::clone() const {
    return create(mapAll(m_actions, [](FiniteTimeAction* a) -> FiniteTimeAction* { return a->clone(); }));
}

Spawn* Spawn::reverse() const {
    // A shorter child ran at the start; reversed, it has to end with the rest.
    const float duration = m_duration;
    std::vector<FiniteTimeAction*> reversed = mapAll(m_actions, [duration](FiniteTimeAction* a) -> FiniteTimeAction* {
        FiniteTimeAction* r = a->reverse();
        if (!r || r->getDuration() >= duration) return r;
        // With children of 1 s and 3 s, the reversed short one waits 2 s and then runs for 1 s, so
        // both end at 3 s. A null reverse is passed on for mapAll to notice.
        return Sequence::create(DelayTime::create(duration - r->getDuration()), r);
    });
    if (reversed.size() != m_actions.size()) return nullptr;
    return create(reversed);
}

// Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    return createAutoreleased<Repeat>(action, times);
}

// The length is multiplied in double and rounded to float once. With times = 0 the duration is 0
// and the inner action is never started.
bool Repeat::init(FiniteTimeAction* action, unsigned int times) {
    if (!action) return false;
    m_inner = action;
    m_times = times;
    return initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_runsDone = 0;
    m_innerStarted = m_times > 0;
    if (m_innerStarted) m_inner->startWithTarget(target);
}

void Repeat::stop() {
    if (m_target && m_innerStarted) {
        m_innerStarted = false;
        m_inner->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) { progressTo(groupTime(t, m_duration)); }

// Run n covers the time from n * runLength to (n + 1) * runLength. With runs of 2 s, going from
// 3.5 to 5 completes the second run at its full 2, restarts the inner action and brings it to 1.
// An inner action of zero length does all its runs in one call.
void Repeat::progressTo(double elapsed) {
    const std::uint32_t serial = runSerial();
    const bool atEnd = elapsed + kTimeEpsilon >= m_duration;
    const double runLength = m_inner->getDuration();
    // A second reference, so the inner action survives if a callback inside it releases this
    // group.
    RefPtr<FiniteTimeAction> inner = m_inner;
    while (m_runsDone < m_times) {
        if (!m_innerStarted) {
            m_innerStarted = true;
            inner->startWithTarget(m_target);
            if (runSerial() != serial) return;
        }
        // Multiplied afresh for each run, so rounding errors do not add up over many runs.
        const double runStart = runLength * m_runsDone;
        if (!atEnd && elapsed + kTimeEpsilon < runStart + runLength) {
            inner->progressTo(std::max(0.0, elapsed - runStart));
            return;
        }
        inner->progressTo(runLength);
        if (runSerial() != serial) return;
        m_innerStarted = false;
        ++m_runsDone;
        inner->stop();
        if (runSerial() != serial) return;
    }
}

Repeat* Repeat::clone() const { return create(m_inner->clone(), m_times); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = m_inner->reverse();
    return r ? create(r, m_times) : nullptr;
}

// RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) { return createAutoreleased<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    m_inner = action;
    // There is no total length to give; step() measures time by the inner action's duration
    // instead.
    return initWithDuration(0.f);
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_innerStarted = true;
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    if (m_target && m_innerStarted) {
        m_innerStarted = false;
        m_inner->stop();
    }
    ActionInterval::stop();
}

// m_elapsed is the time within the current run, and what is left over goes into the next. With
// runs of 1 s, 0.9 plus a delta of 0.3 makes 1.2: the run is completed, the inner action restarts
// and gets 0.2 in the same step. A delta longer than several runs goes through all of them.
void RepeatForever::step(float dt) {
    if (m_firstTick) {
        m_firstTick = false;
        m_elapsed = 0.0;
    } else {
        m_elapsed += dt;
    }
    const std::uint32_t serial = runSerial();
    const double runLength = m_inner->getDuration();
    RefPtr<ActionInterval> inner = m_inner;
    for (;;) {
        if (!m_innerStarted) {
            m_innerStarted = true;
            inner->startWithTarget(m_target);
            if (runSerial() != serial) return;
        }
        if (m_elapsed + kTimeEpsilon < runLength) {
            inner->progressTo(m_elapsed);
            return;
        }
        inner->progressTo(runLength);
        if (runSerial() != serial) return;
        m_innerStarted = false;
        inner->stop();
        if (runSerial() != serial) return;
        // A run of no length uses up no time, so without this return the loop would not end.
        if (runLength <= kTimeEpsilon) {
            // Nothing to carry over; the next run starts next step.
            m_elapsed = 0.0;
            return;
        }
        m_elapsed -= runLength;
    }
}

RepeatForever* RepeatForever::clone() const { return create(m_inner->clone()); }

// Gives null when the inner action has no reverse.
RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = m_inner->reverse();
    return r ? create(r) : nullptr;
}

}  // namespace engine
