#include "engine/base/Ref.h"

namespace engine {

Ref::~Ref() = default;

void AutoreleasePool::drain() {
    // A drain from a destructor it runs: the drain under way takes what comes.
    if (m_isDraining) return;
    m_isDraining = true;
    // Releasing may autorelease more objects (destructors building nothing is
    // the rule, but be safe): keep going until the pool stays empty.
    while (!m_objects.empty()) {
        m_draining.swap(m_objects);
        for (Ref* obj : m_draining) obj->release();
        m_draining.clear();
    }
    m_isDraining = false;
}

}  // namespace engine
