/*
 * Delivers touches and keys to registered delegates, while letting those delegates add, remove or
 * reorder registrations from inside their callbacks. handleTouches maps finger ids to Touch
 * objects, runs dispatch over the handlers, then forgets fingers that ended. While m_dispatchDepth
 * is above zero, removal only sets a flag and additions wait in m_pendingAdds; applyPending
 * settles both once the outermost dispatch is over. The keypad side flags and sweeps removals in
 * the same way with m_depth, but appends additions at once and bounds its loop instead.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

namespace engine {

namespace {
// Keeps a delegate that is also an engine object alive during its call.
class KeepAlive {
public:
    // The delegate interfaces do not derive from Ref, so the cast looks at the whole object at run
    // time. It yields null for a delegate that is not a Ref, and then nothing is held. The
    // delegate must still be alive here.
    template <class D>
    explicit KeepAlive(D* delegate) : m_ref(dynamic_cast<Ref*>(delegate)) {}

private:
    RefPtr<Ref> m_ref;
};

}  // namespace

void TouchDispatcher::insertHandler(const Handler& h) {
    auto& list = h.targeted ? m_targeted : m_standard;
    // After every handler of strictly lower priority: a later registration
    // goes in front of earlier ones of the same priority.
    auto pos = std::find_if(list.begin(), list.end(), [&](const Handler* o) { return o->priority >= h.priority; });
    // Handlers live on the heap so that their addresses hold while the vector shifts; dispatch
    // works on copied pointers. applyPending deletes them.
    list.insert(pos, new Handler(h));
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches) {
    // A delegate has at most one live registration over both lists and the queue, so a second add
    // is ignored even with another priority. One flagged as removed no longer counts and can be
    // added again during the same dispatch.
    if (!delegate || isRegistered(delegate)) return;
    Handler h{delegate, priority, swallowsTouches, true, false, {}};
    if (m_dispatchDepth > 0) {
        m_pendingAdds.push_back(h);
    } else {
        insertHandler(h);
    }
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int priority) {
    if (!delegate || isRegistered(delegate)) return;
    Handler h{delegate, priority, false, false, false, {}};
    if (m_dispatchDepth > 0) {
        m_pendingAdds.push_back(h);
    } else {
        insertHandler(h);
    }
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const {
    auto live = [&](const Handler* h) { return h->delegate == delegate && !h->removed; };
    return std::any_of(m_targeted.begin(), m_targeted.end(), live) ||
           std::any_of(m_standard.begin(), m_standard.end(), live) ||
           std::any_of(m_pendingAdds.begin(), m_pendingAdds.end(),
                       [&](const Handler& h) { return h.delegate == delegate && !h.removed; });
}

// The flag stops further calls at once, but the handler itself stays allocated during a dispatch,
// because the running loop still holds pointers to it.
void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (!delegate) return;
    for (auto* list : {&m_targeted, &m_standard})
        for (Handler* h : *list)
            if (h->delegate == delegate) h->removed = true;
    for (Handler& h : m_pendingAdds)
        if (h.delegate == delegate) h.removed = true;
    if (m_dispatchDepth == 0) applyPending();
}

void TouchDispatcher::removeAllDelegates() {
    for (auto* list : {&m_targeted, &m_standard})
        for (Handler* h : *list) h->removed = true;
    m_pendingAdds.clear();
    if (m_dispatchDepth == 0) applyPending();
}

// Moves a handler by flagging the old one and inserting a copy, which keeps the list sorted and
// puts it ahead of others with the same priority. During a dispatch the copy waits in the queue,
// so the delegate gets no more calls from that dispatch.
void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
    for (auto* list : {&m_targeted, &m_standard}) {
        for (Handler* h : *list) {
            if (h->delegate != delegate || h->removed) continue;
            Handler copy = *h;
            copy.priority = priority;
            h->removed = true;
            if (m_dispatchDepth > 0) {
                m_pendingAdds.push_back(copy);
            } else {
                // Both calls alter the list this loop is walking, so the function has to return
                // right after them.
                applyPending();
                insertHandler(copy);
            }
            return;
        }
    }
    // Reached when neither list has a live handler for the delegate. A queued one can be changed
    // in place, since it is sorted only on insertion.
    for (Handler& h : m_pendingAdds)
        if (h.delegate == delegate && !h.removed) h.priority = priority;
}

// Call only at depth zero: it deletes handlers that a running dispatch could still point to.
// Queued additions go in by order of arrival, so among equal priorities the last one queued ends
// up first.
void TouchDispatcher::applyPending() {
    for (auto* list : {&m_targeted, &m_standard}) {
        // Taken by reference so that the slot itself becomes null, which the erase below then
        // collects.
        for (Handler*& h : *list) {
            if (!h->removed) continue;
            delete h;
            h = nullptr;
        }
        list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
    }
    std::vector<Handler> adds;
    adds.swap(m_pendingAdds);
    for (const Handler& h : adds)
        if (!h.removed) insertHandler(h);
}

void TouchDispatcher::handleTouches(TouchPhase phase, const std::vector<std::pair<int, Point>>& points) {
    if (!m_dispatchEvents) return;
    std::vector<Touch*> touches;
    for (const auto& [id, p] : points) {
        auto it = m_touches.find(id);
        if (phase == TouchPhase::Began) {
            if (it != m_touches.end()) continue;  // that finger is already down
            Touch* t = new Touch();
            t->setTouchInfo(id, p);
            // The map keeps the reference that came with new; it is released when the finger ends
            // or is cancelled.
            m_touches[id] = t;
            touches.push_back(t);
        } else if (it != m_touches.end()) {
            // Updated before the callbacks run, so they see the step just made: a move from x 10
            // to x 14 gives a delta of 4.
            it->second->setTouchInfo(id, p);
            touches.push_back(it->second);
        }
    }
    if (touches.empty()) return;
    // A callback may call handleTouches again and end one of these fingers; the extra reference
    // keeps the object valid until this call is done.
    for (Touch* t : touches) t->retain();

    ++m_dispatchDepth;
    dispatch(phase, touches);
    --m_dispatchDepth;

    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (Touch* t : touches) {
            // Handlers do not retain claimed touches, so leftover pointers must go before the
            // touch can be freed.
            for (auto* list : {&m_targeted, &m_standard})
                for (Handler* h : *list) h->claimed.erase(std::remove(h->claimed.begin(), h->claimed.end(), t), h->claimed.end());
            auto it = m_touches.find(t->getID());
            // A nested call may already have removed this finger or started a new touch under the
            // same id, so the map's reference is dropped only if the entry is still this object.
            if (it != m_touches.end() && it->second == t) {
                m_touches.erase(it);
                t->release();
            }
        }
    }
    for (Touch* t : touches) t->release();
    if (m_dispatchDepth == 0) applyPending();
}

void TouchDispatcher::dispatch(TouchPhase phase, std::vector<Touch*>& touches) {
    std::vector<Touch*> remaining = touches;
    const std::vector<Handler*> targeted = m_targeted;
    for (Touch* t : touches) {
        for (Handler* h : targeted) {
            // An earlier callback may have removed this handler and destroyed its delegate, so the
            // flag is tested before the delegate is used.
            if (h->removed) continue;
            KeepAlive keep(h->delegate);
            bool claimed = false;
            if (phase == TouchPhase::Began) {
                claimed = h->delegate->touchBegan(t);
                // A delegate that unregisters inside touchBegan gets no later events for the
                // touch, yet its claim still counts for swallowing below.
                if (claimed && !h->removed) h->claimed.push_back(t);
            } else {
                auto it = std::find(h->claimed.begin(), h->claimed.end(), t);
                if (it != h->claimed.end()) {
                    claimed = true;
                    if (phase == TouchPhase::Moved) {
                        h->delegate->touchMoved(t);
                    } else {
                        // Erased before the callback, which could feed in new touches, change
                        // claimed and invalidate the iterator.
                        h->claimed.erase(it);
                        if (phase == TouchPhase::Ended) {
                            h->delegate->touchEnded(t);
                        } else {
                            h->delegate->touchCancelled(t);
                        }
                    }
                }
            }
            // With touches A and B and A swallowed, standard handlers get only B. A claim without
            // swallowing lets the touch go on to later handlers.
            if (claimed && h->swallows) {
                remaining.erase(std::remove(remaining.begin(), remaining.end(), t), remaining.end());
                break;
            }
        }
    }
    if (remaining.empty()) return;
    const std::vector<Handler*> standard = m_standard;
    for (Handler* h : standard) {
        if (h->removed) continue;
        KeepAlive keep(h->delegate);
        switch (phase) {
            case TouchPhase::Began: h->delegate->touchesBegan(remaining); break;
            case TouchPhase::Moved: h->delegate->touchesMoved(remaining); break;
            case TouchPhase::Ended: h->delegate->touchesEnded(remaining); break;
            case TouchPhase::Cancelled: h->delegate->touchesCancelled(remaining); break;
        }
    }
}

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate, bool claimsBackKey) {
    if (!delegate) return;
    for (Entry& e : m_delegates) {
        if (e.delegate != delegate || e.removed) continue;
        e.claimsBackKey = claimsBackKey;
        return;
    }
    // Appended even during a dispatch, which is why that loop uses indices and a fixed count
    // rather than iterators.
    m_delegates.push_back(Entry{delegate, false, claimsBackKey});
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    for (Entry& e : m_delegates)
        if (e.delegate == delegate) e.removed = true;
    // Erasing during a dispatch would shift the entries under its index, so the sweep then waits
    // for the end of the outermost pass.
    if (m_depth == 0)
        m_delegates.erase(std::remove_if(m_delegates.begin(), m_delegates.end(), [](const Entry& e) { return e.removed; }),
                          m_delegates.end());
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const {
    return std::any_of(m_delegates.begin(), m_delegates.end(),
                       [&](const Entry& e) { return e.delegate == delegate && !e.removed; });
}

bool KeypadDispatcher::claimsBackKey(const KeypadDelegate* delegate) const {
    return std::any_of(m_delegates.begin(), m_delegates.end(),
                       [&](const Entry& e) { return e.delegate == delegate && !e.removed && e.claimsBackKey; });
}

void KeypadDispatcher::removeAllDelegates() {
    for (Entry& e : m_delegates) e.removed = true;
    if (m_depth == 0) m_delegates.clear();
}

void KeypadDispatcher::dispatchBackKey() { dispatch(true); }
void KeypadDispatcher::dispatchMenuKey() { dispatch(false); }

void KeypadDispatcher::dispatch(bool back) {
    ++m_depth;
    const std::size_t count = m_delegates.size();  // added during the pass wait for the next key
    // The newest claim of the back key, if any, is the only receiver.
    std::size_t claimant = count;
    // Searches from the back for the newest claim. With four entries where 1 and 2 claim, claimant
    // becomes 2 and only that entry is called. With no claim it stays 4, which matches no entry
    // and lets all live ones through.
    if (back)
        for (std::size_t i = count; i-- > 0;)
            if (!m_delegates[i].removed && m_delegates[i].claimsBackKey) {
                claimant = i;
                break;
            }
    for (std::size_t i = 0; i < count; ++i) {
        if (m_delegates[i].removed || (claimant != count && i != claimant)) continue;
        // Copied out because the callback may add a delegate and reallocate the vector.
        KeypadDelegate* d = m_delegates[i].delegate;
        KeepAlive keep(d);
        if (back) {
            d->keyBackClicked();
        } else {
            d->keyMenuClicked();
        }
    }
    --m_depth;
    if (m_depth == 0)
        m_delegates.erase(std::remove_if(m_delegates.begin(), m_delegates.end(), [](const Entry& e) { return e.removed; }),
                          m_delegates.end());
}

}  // namespace engine
