/*
 * Turns frame time into progress of actions and keeps the list of actions running on each node.
 * The manager's update() calls step() on each action of an unpaused target; an interval action
 * adds up the time and passes it through progressTo() to update() as a fraction, while an instant
 * action executes at once. Actions may add or remove others during a pass, so a removal only nulls
 * the slot, and eraseEmpty() closes the gaps after the outermost pass. A node and its actions are
 * retained from addAction() until they are removed.
 */
#include "engine/actions/Action.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    ++m_runSerial;
    m_originalTarget = target;
    m_target = target;
}

// A null target also marks the action as not running; the groups test it before they stop their
// children.
void Action::stop() {
    ++m_runSerial;
    m_target = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

void FiniteTimeAction::progressTo(double elapsed) {
    // The duration is tested first, so a zero length goes straight to update(1) and is never
    // divided by. Otherwise 0.5 s into 2 s gives update(0.25), and a negative time counts as 0.
    if (m_duration <= 0.f || elapsed + kTimeEpsilon >= m_duration) {
        update(1.f);
    } else {
        update(std::max(0.f, static_cast<float>(elapsed / m_duration)));
    }
}

bool ActionInterval::initWithDuration(float duration) {
    m_duration = duration;
    m_elapsed = 0.0;
    m_firstTick = true;
    return true;
}

bool ActionInterval::isDone() const { return m_elapsed + kTimeEpsilon >= m_duration; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0.0;
    m_firstTick = true;
}

// The delta of the first step is dropped, because it covers time before the action began. With a
// duration of 0.1 and steps of 0.05 the elapsed time goes 0, 0.05, 0.1, so the third step ends the
// action.
void ActionInterval::step(float dt) {
    if (m_firstTick) {
        m_firstTick = false;
        m_elapsed = 0.0;
    } else {
        m_elapsed += dt;
    }
    progressTo(m_elapsed);
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float) { update(1.f); }

void ActionInstant::update(float) {
    // Set before execute(): if the call restarts this action, startWithTarget() clears the flag
    // and that must not be overwritten afterwards.
    m_done = true;
    execute();
}

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) {
    const auto e = m_byTarget.find(target);
    return e == m_byTarget.end() ? nullptr : e->second;
}

const ActionManager::Element* ActionManager::find(const Node* target) const {
    const auto e = m_byTarget.find(target);
    return e == m_byTarget.end() ? nullptr : e->second;
}

// Searches the lists of all targets, since one action object holds the state of a single run. The
// paused argument counts only for a target without an element; an existing element keeps its own
// state.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    for (const Element* e : m_elements) {
        if (std::find(e->actions.begin(), e->actions.end(), action) != e->actions.end()) {
            log("addAction: the action is already running");
            return;
        }
    }
    Element* e = find(target);
    if (!e) {
        e = new Element{target, {}, paused};
        target->retain();
        m_elements.push_back(e);
        m_byTarget.emplace(target, e);
    }
    action->retain();
    // The action is listed and retained before it starts, so a call back into the manager from its
    // start can find it. If this happens during a pass and the slot lies ahead of the pass, the
    // action gets its first step in the same frame.
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    // Indices, not iterators: a stopping action may call out and add more.
    for (std::size_t i = 0; i < m_elements.size(); ++i) removeActionsOf(m_elements[i]);
    eraseEmpty();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    removeActionsOf(e);
    eraseEmpty();
}

// Empties each slot before calling stop(), so that a nested removal does not stop or release the
// action a second time. The list's reference goes last and keeps the action alive through stop().
// The size is read again each round because stop() may add actions.
void ActionManager::removeActionsOf(Element* e) {
    for (std::size_t j = 0; j < e->actions.size(); ++j) {
        Action* gone = e->actions[j];
        if (!gone) continue;
        e->actions[j] = nullptr;
        gone->stop();
        gone->release();
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (Element* e : m_elements) {
        for (Action*& a : e->actions) {
            if (a != action) continue;
            a = nullptr;
            action->stop();
            action->release();
            eraseEmpty();
            // Has to leave both loops here: eraseEmpty() may have changed the lists they walk
            // over.
            return;
        }
    }
}

// Removes the first match in the order of adding; later actions with the same tag go on running.
void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (Action* a : e->actions) {
        if (a && a->getTag() == tag) {
            removeAction(a);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    const Element* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

unsigned int ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    const Element* e = find(target);
    if (!e) return 0;
    // Skips the null slots that removals leave behind during a pass.
    return static_cast<unsigned int>(std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) { return a; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

std::vector<Action*> ActionManager::runningActions() const {
    std::vector<Action*> out;
    for (const Element* e : m_elements)
        for (Action* a : e->actions)
            if (a) out.push_back(a);
    return out;
}

void ActionManager::update(float dt) {
    // A depth and not a flag, so that an update() called from inside an action does not compact
    // the lists under the outer pass.
    ++m_passDepth;
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        Element* e = m_elements[i];
        // Holds the node through all its steps, even if one of them drops the other references to
        // it.
        RefPtr<Node> keepTarget(e->target);
        // An action may take its node off the stage, which pauses the rest.
        for (std::size_t j = 0; j < e->actions.size() && !e->paused; ++j) {
            Action* a = e->actions[j];
            if (!a) continue;
            RefPtr<Action> keep(a);
            a->step(dt);
            // The step may have removed this action, which was then stopped and released already.
            // Only if the slot still holds it is the end handled here.
            if (j < e->actions.size() && e->actions[j] == a && a->isDone()) {
                e->actions[j] = nullptr;
                a->stop();
                a->release();
            }
        }
    }
    --m_passDepth;
    eraseEmpty();
}

// Does nothing during a pass, where indices and element pointers are in use. Otherwise it closes
// the gaps in order and drops the targets left without actions.
void ActionManager::eraseEmpty() {
    if (m_passDepth > 0) return;
    std::vector<Element*> gone;
    for (Element* e : m_elements) {
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        if (e->actions.empty()) gone.push_back(e);
    }
    if (gone.empty()) return;
    m_elements.erase(std::remove_if(m_elements.begin(), m_elements.end(),
                                    [](Element* e) { return e->actions.empty(); }),
                     m_elements.end());
    for (const Element* e : gone) m_byTarget.erase(e->target);
    // Releasing a target may destroy it, and its destructor asks us to drop
    // its actions again: only after our own lists are consistent.
    for (Element* e : gone) {
        // Copied out first, because the element is deleted before the node is released.
        Node* target = e->target;
        delete e;
        target->release();
    }
}

}  // namespace engine
