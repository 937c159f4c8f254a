#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Base of every action. The action manager calls step(dt) once per frame
// with the scaled delta until isDone(). clone() and reverse() return new
// autoreleased actions that have not been started.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(float dt);
    // t in [0, 1] for interval actions.
    virtual void update(float t);
    virtual Action* clone() const = 0;

    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    // Changes on every start and stop: an action that calls out (into a
    // callback or a child action) compares it afterwards to learn whether
    // it was stopped or restarted meanwhile.
    std::uint32_t runSerial() const { return m_runSerial; }

    Node* m_target = nullptr;          // not retained; the manager holds the node
    Node* m_originalTarget = nullptr;  // not retained
    int m_tag = kInvalidTag;

private:
    std::uint32_t m_runSerial = 0;
};

class FiniteTimeAction : public Action {
public:
    // Time differences below this count as none, so exact frame counts do
    // not depend on float rounding.
    static constexpr double kTimeEpsilon = 1e-6;

    float getDuration() const { return m_duration; }
    void setDuration(float d) { m_duration = d; }
    virtual FiniteTimeAction* reverse() const { return nullptr; }
    FiniteTimeAction* clone() const override = 0;

    // Brings a started action to `elapsed` seconds after its start. Once
    // elapsed reaches the duration this is update(1); before, update with
    // the fraction. Groups override it to hand exact time to their children.
    virtual void progressTo(double elapsed);

protected:
    float m_duration = 0.f;
};

// An action over a duration. The first step only starts the clock (elapsed
// 0); each later step adds its delta; the action is done once elapsed reaches
// the duration (within a microsecond, so exact frame counts do not depend on
// float rounding).
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    float getElapsed() const { return static_cast<float>(m_elapsed); }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    double m_elapsed = 0.0;
    bool m_firstTick = true;
};

// An action done in its first step.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return m_done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }

protected:
    // What the instant action does.
    virtual void execute() = 0;
    bool m_done = false;
};

// Runs actions on their targets. It holds a reference to each running action
// and to each target that has actions. Safe against actions that stop
// themselves, other actions or their node from inside a step. An action
// runs on one target at a time: adding a running action again is refused.
class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, Node* target) const;
    unsigned int numberOfRunningActionsInTarget(Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Every running action, in order (for tests and the scene snapshot).
    std::vector<Action*> runningActions() const;

    void update(float dt);

private:
    struct Element {
        Node* target;  // retained while the element exists
        std::vector<Action*> actions;  // retained
        bool paused = false;
    };
    Element* find(const Node* target);
    const Element* find(const Node* target) const;
    void removeActionsOf(Element* e);
    void eraseEmpty();

    std::vector<Element*> m_elements;
    // The element of each target, so that a node's clean-up finds its actions
    // without walking every running target.
    std::unordered_map<const Node*, Element*> m_byTarget;
    int m_passDepth = 0;
};

}  // namespace engine
