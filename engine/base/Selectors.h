#pragma once

namespace engine {

class Ref;
class Node;

// Member-function callbacks on engine objects. A derived class's method is
// converted with the macros below; the target is always passed beside it.
using SEL_SCHEDULE = void (Ref::*)(float);
using SEL_CallFunc = void (Ref::*)();
using SEL_CallFuncN = void (Ref::*)(Node*);
using SEL_CallFuncO = void (Ref::*)(Ref*);
using SEL_MenuHandler = void (Ref::*)(Ref*);
// Control events: the sender and the event code.
using SEL_ControlHandler = void (Ref::*)(Ref*, unsigned int);

}  // namespace engine

#define schedule_selector(M) static_cast<::engine::SEL_SCHEDULE>(&M)
#define callfunc_selector(M) static_cast<::engine::SEL_CallFunc>(&M)
#define callfuncN_selector(M) static_cast<::engine::SEL_CallFuncN>(&M)
#define callfuncO_selector(M) static_cast<::engine::SEL_CallFuncO>(&M)
#define menu_selector(M) static_cast<::engine::SEL_MenuHandler>(&M)
#define control_selector(M) static_cast<::engine::SEL_ControlHandler>(&M)
