#pragma once

#include <map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/Touch.h"

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Hands touches to targeted receivers (lower priority first; among equal
// priorities the later registration first), then to standard receivers.
// A targeted receiver that claims a touch gets its moves and end; when it
// swallows, receivers after it never see that touch. Registrations made
// during a dispatch take effect after it; removals take effect at once.
class TouchDispatcher {
public:
    TouchDispatcher() = default;
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void addStandardDelegate(TouchDelegate* delegate, int priority);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    void setPriority(int priority, TouchDelegate* delegate);
    bool isRegistered(const TouchDelegate* delegate) const;
    void setDispatchEvents(bool dispatch) { m_dispatchEvents = dispatch; }
    bool isDispatchEvents() const { return m_dispatchEvents; }

    // Platform input: one phase for a set of (id, point in design units).
    void handleTouches(TouchPhase phase, const std::vector<std::pair<int, Point>>& points);
    // A single touch.
    void handleTouch(TouchPhase phase, int id, const Point& p) { handleTouches(phase, {{id, p}}); }

private:
    struct Handler {
        TouchDelegate* delegate;
        int priority;
        bool swallows;
        bool targeted;
        bool removed;
        std::vector<Touch*> claimed;  // not retained; the dispatcher's touch map owns them
    };
    void insertHandler(const Handler& h);
    void applyPending();
    void dispatch(TouchPhase phase, std::vector<Touch*>& touches);

    std::vector<Handler*> m_targeted;
    std::vector<Handler*> m_standard;
    std::vector<Handler> m_pendingAdds;
    std::map<int, Touch*> m_touches;  // retained, live between began and ended
    int m_dispatchDepth = 0;
    bool m_dispatchEvents = true;
};

// The back and menu keys, sent to every registered receiver in the order of
// registration. A receiver that claims the back key (a pop-up over a screen
// that answers it too) takes it alone while it is registered: the back key
// goes to the newest claiming receiver and to nobody else, as a swallowing
// touch receiver keeps its touch from those behind it. The menu key still
// reaches everyone.
class KeypadDispatcher {
public:
    // A receiver added again keeps its place and takes the new claim.
    void addDelegate(KeypadDelegate* delegate, bool claimsBackKey = false);
    void removeDelegate(KeypadDelegate* delegate);
    bool isRegistered(const KeypadDelegate* delegate) const;
    bool claimsBackKey(const KeypadDelegate* delegate) const;
    void removeAllDelegates();
    void dispatchBackKey();
    void dispatchMenuKey();

private:
    void dispatch(bool back);
    struct Entry {
        KeypadDelegate* delegate;
        bool removed;
        bool claimsBackKey;
    };
    std::vector<Entry> m_delegates;
    int m_depth = 0;
};

}  // namespace engine
