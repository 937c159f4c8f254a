#pragma once

#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"
#include "engine/base/Selectors.h"

namespace engine {

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    Show* clone() const override;
    ActionInstant* reverse() const override;

protected:
    void execute() override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    Hide* clone() const override;
    ActionInstant* reverse() const override;

protected:
    void execute() override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    bool init() { return true; }
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override { return clone(); }

protected:
    void execute() override;
};

// Puts the node at a position.
class Place : public ActionInstant {
public:
    static Place* create(const Point& position);
    bool init(const Point& position);
    Place* clone() const override;

protected:
    void execute() override;
    Point m_position;
};

// Takes the node off its parent, by default with cleanup (which stops the
// action that runs this one).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup);
    RemoveSelf* clone() const override;

protected:
    void execute() override;
    bool m_cleanup = true;
};

// Calls `target->*selector()` or a function. The selector's target is
// retained while the action exists, so a node may be taken away before the
// call without the call reaching a freed object.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(Ref* target, SEL_CallFunc selector);
    static CallFunc* create(std::function<void()> function);
    bool init(Ref* target, SEL_CallFunc selector);
    bool init(std::function<void()> function);
    CallFunc* clone() const override;
    CallFunc* reverse() const override { return clone(); }
    Ref* getTargetCallback() const { return m_callTarget.get(); }

protected:
    void execute() override;
    RefPtr<Ref> m_callTarget;

private:
    SEL_CallFunc m_selector = nullptr;
    std::function<void()> m_function;
};

// Calls `target->*selector(node)` or a function with the node that runs it.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(Ref* target, SEL_CallFuncN selector);
    static CallFuncN* create(std::function<void(Node*)> function);
    bool init(Ref* target, SEL_CallFuncN selector);
    bool init(std::function<void(Node*)> function);
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override { return clone(); }

protected:
    void execute() override;

private:
    SEL_CallFuncN m_selector = nullptr;
    std::function<void(Node*)> m_function;
};

// Calls `target->*selector(object)`; the object is retained while the action
// exists.
class CallFuncO : public CallFunc {
public:
    static CallFuncO* create(Ref* target, SEL_CallFuncO selector, Ref* object);
    bool init(Ref* target, SEL_CallFuncO selector, Ref* object);
    CallFuncO* clone() const override;
    CallFuncO* reverse() const override { return clone(); }
    Ref* getObject() const { return m_object.get(); }

protected:
    void execute() override;

private:
    SEL_CallFuncO m_selector = nullptr;
    RefPtr<Ref> m_object;
};

}  // namespace engine
