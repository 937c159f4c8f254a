#include "engine/base/Ref.h"

#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    assert(m_refCount > 0 && "retain of a released object");
    ++m_refCount;
}

void Ref::release() {
    assert(m_refCount > 0 && "release of a released object");
    if (--m_refCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::shared().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::shared() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    // Releasing may autorelease more objects (destructors building nothing is
    // the rule, but be safe): keep going until the pool stays empty.
    while (!m_objects.empty()) {
        std::vector<Ref*> batch;
        batch.swap(m_objects);
        for (Ref* obj : batch) obj->release();
    }
}

}  // namespace engine
