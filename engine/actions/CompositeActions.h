#pragma once

#include <vector>

#include "engine/actions/Action.h"

namespace engine {

// Groups split their own time exactly among their children: a child whose
// time is up gets its final update(1) and is stopped before the next one
// starts, all in the same step when one delta spans several children, and
// each instant child runs exactly once. Groups do not overshoot: easing
// beyond [0, 1] is clamped for them. A child may stop its group (or its
// node) from inside; the group then does nothing more.

// Runs its children one after the other; each starts when the one before it
// ends, so it sees the node as the one before left it. Null children (a
// trailing nullptr too) are skipped.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
        return create({first, second});
    }
    template <class... More>
    static Sequence* create(FiniteTimeAction* first, More... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void progressTo(double elapsed) override;
    Sequence* clone() const override;
    // The reversed children in reverse order; null unless every child has one.
    Sequence* reverse() const override;
    std::size_t size() const { return m_actions.size(); }

private:
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<double> m_starts;  // start of each child in our time
    std::size_t m_current = 0;     // the first child not yet finished
    bool m_currentStarted = false;
};

// Runs its children together; it lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
        return create({first, second});
    }
    template <class... More>
    static Spawn* create(FiniteTimeAction* first, More... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void progressTo(double elapsed) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<bool> m_finished;
};

// Runs an action `times` times in a row; each run restarts it from the node
// as the last run left it.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool init(FiniteTimeAction* action, unsigned int times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void progressTo(double elapsed) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    FiniteTimeAction* getInnerAction() const { return m_inner.get(); }
    unsigned int getTimes() const { return m_times; }

private:
    RefPtr<FiniteTimeAction> m_inner;
    unsigned int m_times = 0;
    unsigned int m_runsDone = 0;
    bool m_innerStarted = false;
};

// Runs an action again and again until stopped; time left over at the end of
// a run goes into the next. An action of no duration runs once a step.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);

    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    ActionInterval* getInnerAction() const { return m_inner.get(); }

private:
    RefPtr<ActionInterval> m_inner;
    bool m_innerStarted = false;
};

}  // namespace engine
