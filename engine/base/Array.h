#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class String;

// An ordered array of engine objects; it holds a reference to each element.
class Array : public Ref {
public:
    static Array* create();
    // The capacity is only a hint.
    static Array* createWithCapacity(std::size_t capacity);
    ~Array() override;

    std::size_t count() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    Ref* objectAtIndex(std::size_t index) const { return index < m_items.size() ? m_items[index] : nullptr; }
    Ref* lastObject() const { return m_items.empty() ? nullptr : m_items.back(); }
    bool containsObject(const Ref* object) const;
    // Index of the first occurrence, or npos.
    std::size_t indexOfObject(const Ref* object) const;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    void addObject(Ref* object);
    void insertObject(Ref* object, std::size_t index);
    // Removes the first occurrence only.
    void removeObject(Ref* object);
    void removeObjectAtIndex(std::size_t index);
    void removeLastObject();
    void removeAllObjects();

    // Typed access, nullptr when the element is of another class.
    template <class T>
    T* at(std::size_t index) const {
        return dynamic_cast<T*>(objectAtIndex(index));
    }

    std::vector<Ref*>::const_iterator begin() const { return m_items.begin(); }
    std::vector<Ref*>::const_iterator end() const { return m_items.end(); }

    bool init() { return true; }

private:
    std::vector<Ref*> m_items;
};

// String-keyed dictionary of engine objects (plist dictionaries); holds a
// reference to each value. Keys are kept sorted.
class Dictionary : public Ref {
public:
    static Dictionary* create();
    ~Dictionary() override;

    std::size_t count() const { return m_items.size(); }
    Ref* objectForKey(const std::string& key) const;
    template <class T>
    T* objectForKey(const std::string& key) const {
        return dynamic_cast<T*>(objectForKey(key));
    }
    // The value as text ("" when absent); numbers are printed.
    std::string valueForKey(const std::string& key) const;
    void setObject(Ref* object, const std::string& key);
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();
    std::vector<std::string> allKeys() const;

    std::map<std::string, Ref*>::const_iterator begin() const { return m_items.begin(); }
    std::map<std::string, Ref*>::const_iterator end() const { return m_items.end(); }

    bool init() { return true; }

private:
    std::map<std::string, Ref*> m_items;
};

}  // namespace engine
