/*
 * Delivers named notifications to registered targets, synchronously and in order of registration.
 * Handlers may add or remove observers or post again, so removal only marks entries, and purge
 * erases them once no post is under way.
 */
#include "engine/core/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter center;
    return &center;
}

void NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* object) {
    // Target and name form the key: a second registration with another selector or object is
    // ignored.
    if (!target || !selector || hasObserver(target, name)) return;
    m_observers.push_back(Observer{target, selector, name, object, false, m_nextId++});
}

bool NotificationCenter::hasObserver(Ref* target, const std::string& name) const {
    return std::any_of(m_observers.begin(), m_observers.end(),
                       [&](const Observer& o) { return !o.removed && o.target == target && o.name == name; });
}

std::size_t NotificationCenter::observerCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_observers.begin(), m_observers.end(), [](const Observer& o) { return !o.removed; }));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    for (Observer& o : m_observers)
        if (o.target == target && o.name == name) o.removed = true;
    purge();
}

int NotificationCenter::removeAllObservers(Ref* target) {
    int count = 0;
    for (Observer& o : m_observers) {
        if (o.target == target && !o.removed) {
            o.removed = true;
            ++count;
        }
    }
    purge();
    return count;
}

void NotificationCenter::purge() {
    // Posts can nest; marked entries stay until the outermost one has finished.
    if (m_depth > 0) return;
    m_observers.erase(
        std::remove_if(m_observers.begin(), m_observers.end(), [](const Observer& o) { return o.removed; }),
        m_observers.end());
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    std::vector<unsigned long> snapshot;
    // A null object on either side matches anything; two different non-null objects do not match.
    for (const Observer& o : m_observers)
        if (!o.removed && o.name == name && (!o.object || !object || o.object == object)) snapshot.push_back(o.id);
    ++m_depth;
    for (unsigned long id : snapshot) {
        // Looked up again by id because a handler may have changed the vector. Observers added
        // during the post are not in the snapshot and wait for the next one.
        auto it = std::find_if(m_observers.begin(), m_observers.end(), [&](const Observer& o) { return o.id == id; });
        if (it == m_observers.end() || it->removed) continue;
        Ref* target = it->target;
        // Copied out first, since the handler may add observers and invalidate the iterator.
        SEL_CallFuncO selector = it->selector;
        RefPtr<Ref> keep(target);
        (target->*selector)(object);
    }
    --m_depth;
    purge();
}

}  // namespace engine
