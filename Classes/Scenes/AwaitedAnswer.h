#pragma once

// The one answer a screen waits for, by the kind of its request (an enum
// class whose `Nothing` is no request). The loading dialog covers the screen
// from the request to its answer; a lost connection ends the wait.
//
//     m_awaiting.ask(this, Awaiting::Reset);  // after the request is sent
//     ...
//     if (!m_awaiting.is(Awaiting::Reset)) return;  // nobody's answer
//     if (!in.has(kResetAckSize)) return;           // dropped; still waiting
//     m_awaiting.answered();
//     ...
//     void onSocketWillDisconnectWithError(NetSocketError) { m_awaiting.forget(); }

#include "Shell/LoadingDialog.h"
#include "engine/base/Geometry.h"
#include "engine/core/Node.h"

template <class Kind>
class AwaitedAnswer {
public:
    // The request is out: the loading dialog goes up over the screen.
    void ask(engine::Node* screen, Kind what) {
        m_what = what;
        LoadingDialog::sharedDialog()->show(screen, engine::Point(0, 0), true);
    }
    // Its answer came: the wait ends and the loading dialog goes.
    void answered() {
        m_what = Kind::Nothing;
        LoadingDialog::sharedDialog()->dismiss(0, true);
    }
    // answered() when `what` is the request out; whether it was.
    bool take(Kind what) {
        if (m_what != what) return false;
        answered();
        return true;
    }
    // The wait ends without an answer (the dialog is left as it is).
    void forget() { m_what = Kind::Nothing; }

    bool is(Kind what) const { return m_what == what; }
    bool isOut() const { return m_what != Kind::Nothing; }
    Kind awaited() const { return m_what; }

private:
    Kind m_what = Kind::Nothing;
};
