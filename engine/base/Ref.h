#pragma once

#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

// Intrusive reference count. A new object starts with one reference owned by
// its creator; `create` factories hand that reference to the autorelease pool.
class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() {
        assert(m_refCount > 0 && "retain of a released object");
        ++m_refCount;
    }
    void release() {
        assert(m_refCount > 0 && "release of a released object");
        if (--m_refCount == 0) delete this;
    }
    inline Ref* autorelease();
    unsigned int retainCount() const { return m_refCount; }

private:
    unsigned int m_refCount = 1;
};

// Objects autoreleased during a frame; the director drains it at the end of
// every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& shared() {
        static AutoreleasePool pool;
        return pool;
    }

    void addObject(Ref* object) { m_objects.push_back(object); }
    // Releases every pooled object; objects autoreleased while draining are
    // drained too.
    void drain();
    std::size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
    // The objects being released; both lists keep their room from frame to
    // frame, so a frame's pool allocates nothing once it has grown.
    std::vector<Ref*> m_draining;
    bool m_isDraining = false;
};

Ref* Ref::autorelease() {
    AutoreleasePool::shared().addObject(this);
    return this;
}

// Smart pointer over the intrusive count, so new code seldom calls release.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : m_p(p) {
        if (m_p) m_p->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.m_p) {}
    RefPtr(RefPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& o) {
        RefPtr(o).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        RefPtr(std::move(o)).swap(*this);
        return *this;
    }
    RefPtr& operator=(T* p) {
        RefPtr(p).swap(*this);
        return *this;
    }

    void reset() {
        T* p = m_p;
        m_p = nullptr;
        if (p) p->release();
    }
    void swap(RefPtr& o) noexcept { std::swap(m_p, o.m_p); }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const T* p) const { return m_p == p; }
    bool operator!=(const T* p) const { return m_p != p; }

private:
    T* m_p = nullptr;
};

// Builds a new object, runs `init(object)` and hands the first reference to
// the pool; nullptr (the object deleted) when init fails. The shape of a
// `create` factory whose init has its own name:
//     return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithFile(file); });
template <class T, class Init>
T* createAutoreleasedWith(Init&& init) {
    T* obj = new T();
    if (!init(obj)) {
        delete obj;
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

// The same through `init(args...)`.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    return createAutoreleasedWith<T>([&](T* obj) { return obj->init(std::forward<Args>(args)...); });
}

}  // namespace engine
