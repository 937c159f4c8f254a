/*
 * Implements the two reference-holding containers, a vector and a sorted map of Ref pointers.
 * Whatever enters is retained once and whatever leaves is released once, and null is never stored.
 * Removal takes the pointer out of the container before releasing it, because a release may
 * destroy the object and run code that comes back to the same container.
 */
#include "engine/base/Array.h"

#include <algorithm>

#include "engine/base/String.h"

namespace engine {

Array* Array::create() { return createAutoreleased<Array>(); }

Array* Array::createWithCapacity(std::size_t capacity) {
    Array* a = create();
    a->m_items.reserve(capacity);
    return a;
}

Array::~Array() { removeAllObjects(); }

bool Array::containsObject(const Ref* object) const { return indexOfObject(object) != npos; }

std::size_t Array::indexOfObject(const Ref* object) const {
    // Compares addresses, so two equal strings held in different objects do not match.
    auto it = std::find(m_items.begin(), m_items.end(), object);
    return it == m_items.end() ? npos : static_cast<std::size_t>(it - m_items.begin());
}

void Array::addObject(Ref* object) {
    if (!object) return;
    // An object added twice is retained twice, which matches the one release each removal makes.
    object->retain();
    m_items.push_back(object);
}

void Array::insertObject(Ref* object, std::size_t index) {
    if (!object) return;
    object->retain();
    // An index past the end is clamped: 9 in an array of 3 inserts at 3, which appends.
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_items.size())), object);
}

void Array::removeObject(Ref* object) {
    const std::size_t index = indexOfObject(object);
    if (index != npos) removeObjectAtIndex(index);
}

void Array::removeObjectAtIndex(std::size_t index) {
    if (index >= m_items.size()) return;
    Ref* object = m_items[index];
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    object->release();
}

void Array::removeLastObject() {
    if (!m_items.empty()) removeObjectAtIndex(m_items.size() - 1);
}

void Array::removeAllObjects() {
    std::vector<Ref*> items;
    // The loop walks a local vector, so a destructor that changes this array cannot disturb it.
    items.swap(m_items);
    for (Ref* object : items) object->release();
}

Dictionary* Dictionary::create() { return createAutoreleased<Dictionary>(); }

Dictionary::~Dictionary() { removeAllObjects(); }

Ref* Dictionary::objectForKey(const std::string& key) const {
    auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : it->second;
}

std::string Dictionary::valueForKey(const std::string& key) const {
    Ref* object = objectForKey(key);
    // A missing key gives null, which fails both casts and ends as "", as does a value of another
    // class.
    if (auto* s = dynamic_cast<String*>(object)) return s->getString();
    if (auto* n = dynamic_cast<Number*>(object)) {
        switch (n->kind()) {
            case Number::Kind::Boolean: return n->boolValue() ? "true" : "false";
            case Number::Kind::Integer: return std::to_string(n->int64Value());
            // %g keeps six significant digits, so 1234567.0 comes out as 1.23457e+06.
            case Number::Kind::Real: return formatString("%g", n->doubleValue());
        }
    }
    return std::string();
}

void Dictionary::setObject(Ref* object, const std::string& key) {
    if (!object) {
        removeObjectForKey(key);
        return;
    }
    // Retained before the old value is released: setting the same object again, held only here,
    // goes from 1 to 2 and back to 1 instead of being destroyed at 0.
    object->retain();
    auto it = m_items.find(key);
    if (it != m_items.end()) {
        Ref* old = it->second;
        it->second = object;
        old->release();
    } else {
        m_items.emplace(key, object);
    }
}

void Dictionary::removeObjectForKey(const std::string& key) {
    auto it = m_items.find(key);
    if (it == m_items.end()) return;
    Ref* old = it->second;
    m_items.erase(it);
    old->release();
}

void Dictionary::removeAllObjects() {
    std::map<std::string, Ref*> items;
    items.swap(m_items);
    for (auto& kv : items) kv.second->release();
}

std::vector<std::string> Dictionary::allKeys() const {
    // The keys are copies in map order, so the caller may change the dictionary while going
    // through them.
    std::vector<std::string> keys;
    keys.reserve(m_items.size());
    for (const auto& kv : m_items) keys.push_back(kv.first);
    return keys;
}

}  // namespace engine
