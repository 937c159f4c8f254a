#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"

namespace engine {

// Synchronous notifications by name. An observer with an object only hears
// posts of that object (or posts without one). Delivery goes to the
// observers registered when the post began; one removed during the delivery
// is not called afterwards. Targets are not retained.
class NotificationCenter {
public:
    static NotificationCenter* getInstance();

    // A second registration of the same target and name is ignored.
    void addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* object);
    void removeObserver(Ref* target, const std::string& name);
    // Removes every registration of the target; returns how many.
    int removeAllObservers(Ref* target);
    void postNotification(const std::string& name) { postNotification(name, nullptr); }
    void postNotification(const std::string& name, Ref* object);
    bool hasObserver(Ref* target, const std::string& name) const;
    std::size_t observerCount() const;

private:
    struct Observer {
        Ref* target;
        SEL_CallFuncO selector;
        std::string name;
        Ref* object;
        bool removed;
        unsigned long id;
    };
    void purge();

    std::vector<Observer> m_observers;
    unsigned long m_nextId = 1;
    int m_depth = 0;
};

}  // namespace engine
