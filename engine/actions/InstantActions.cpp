/*
 * Actions that do their whole work in one execute(): they change the node's visibility or
 * position, take it off its parent, or make a callback. Those that change the node do nothing
 * without a target. The callback actions store either a selector with its retained receiver or a
 * function, and run from local references and copies, because the callback may stop or release the
 * action in the middle of the call.
 */
#include "engine/actions/InstantActions.h"

#include "engine/core/Node.h"

namespace engine {

// Show, Hide, ToggleVisibility

Show* Show::create() { return createAutoreleased<Show>(); }

Show* Show::clone() const { return create(); }

// The reverse hides the node whatever it was before; the earlier visibility is not remembered.
ActionInstant* Show::reverse() const { return Hide::create(); }

void Show::execute() {
    if (m_target) m_target->setVisible(true);
}

Hide* Hide::create() { return createAutoreleased<Hide>(); }

Hide* Hide::clone() const { return create(); }

ActionInstant* Hide::reverse() const { return Show::create(); }

void Hide::execute() {
    if (m_target) m_target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return createAutoreleased<ToggleVisibility>(); }

ToggleVisibility* ToggleVisibility::clone() const { return create(); }

void ToggleVisibility::execute() {
    // Two toggles cancel out, which is why a clone can serve as the reverse.
    if (m_target) m_target->setVisible(!m_target->isVisible());
}

// Place

Place* Place::create(const Point& position) { return createAutoreleased<Place>(position); }

bool Place::init(const Point& position) {
    m_position = position;
    return true;
}

Place* Place::clone() const { return create(m_position); }

void Place::execute() {
    if (m_target) m_target->setPosition(m_position);
}

// RemoveSelf

RemoveSelf* RemoveSelf::create(bool cleanup) { return createAutoreleased<RemoveSelf>(cleanup); }

bool RemoveSelf::init(bool cleanup) {
    m_cleanup = cleanup;
    return true;
}

RemoveSelf* RemoveSelf::clone() const { return create(m_cleanup); }

void RemoveSelf::execute() {
    // With cleanup this call stops the action that is running, so nothing here reads a member
    // after it.
    if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}

// CallFunc

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    return createAutoreleased<CallFunc>(target, selector);
}

CallFunc* CallFunc::create(std::function<void()> function) { return createAutoreleased<CallFunc>(std::move(function)); }

// A null target or selector is accepted here; execute() then makes no call.
bool CallFunc::init(Ref* target, SEL_CallFunc selector) {
    m_callTarget = target;
    m_selector = selector;
    return true;
}

bool CallFunc::init(std::function<void()> function) {
    m_function = std::move(function);
    return true;
}

// A function takes precedence, as in execute(). A clone made from a selector shares the receiver,
// it does not copy it.
CallFunc* CallFunc::clone() const { return m_function ? create(m_function) : create(m_callTarget.get(), m_selector); }

void CallFunc::execute() {
    // The call may stop this action and drop the last other references.
    RefPtr<Ref> keepSelf(this);
    if (m_function) {
        // The copy stays whole even if the callback changes m_function. It also means that changes
        // a function makes to its own by-value captures are gone at the next run.
        std::function<void()> function = m_function;
        function();
    } else if (m_callTarget && m_selector) {
        // Through locals: member-pointer calls on members miscompile under GCC's UBSan.
        RefPtr<Ref> target = m_callTarget;
        const SEL_CallFunc selector = m_selector;
        (target.get()->*selector)();
    }
}

// CallFuncN

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN selector) {
    return createAutoreleased<CallFuncN>(target, selector);
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return createAutoreleased<CallFuncN>(std::move(function));
}

// Sets this class's own m_selector, which hides the one in CallFunc; the receiver lives in the
// base's m_callTarget.
bool CallFuncN::init(Ref* target, SEL_CallFuncN selector) {
    m_callTarget = target;
    m_selector = selector;
    return true;
}

bool CallFuncN::init(std::function<void(Node*)> function) {
    m_function = std::move(function);
    return true;
}

CallFuncN* CallFuncN::clone() const { return m_function ? create(m_function) : create(m_callTarget.get(), m_selector); }

void CallFuncN::execute() {
    RefPtr<Ref> keepSelf(this);
    // The node is held as well, since the callback may take it off its parent and drop its last
    // reference. Without a target the callback is still made, with a null node.
    RefPtr<Node> node(m_target);
    if (m_function) {
        std::function<void(Node*)> function = m_function;
        function(node.get());
    } else if (m_callTarget && m_selector) {
        RefPtr<Ref> target = m_callTarget;
        const SEL_CallFuncN selector = m_selector;
        (target.get()->*selector)(node.get());
    }
}

// CallFuncO

CallFuncO* CallFuncO::create(Ref* target, SEL_CallFuncO selector, Ref* object) {
    return createAutoreleased<CallFuncO>(target, selector, object);
}

bool CallFuncO::init(Ref* target, SEL_CallFuncO selector, Ref* object) {
    m_callTarget = target;
    m_selector = selector;
    m_object = object;
    return true;
}

// Receiver and object are shared with the clone, not copied.
CallFuncO* CallFuncO::clone() const { return create(m_callTarget.get(), m_selector, m_object.get()); }

void CallFuncO::execute() {
    // Only the receiver and the selector are required; a null object is passed on as it is.
    if (!m_callTarget || !m_selector) return;
    RefPtr<Ref> keepSelf(this);
    RefPtr<Ref> target = m_callTarget;
    RefPtr<Ref> object = m_object;
    const SEL_CallFuncO selector = m_selector;
    (target.get()->*selector)(object.get());
}

}  // namespace engine
