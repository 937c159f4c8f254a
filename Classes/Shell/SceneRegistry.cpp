/*
 * Keeps the screen factories in one ordered table that is searched by exact name, and holds the
 * single set of shell hooks.
 */
#include "Shell/SceneRegistry.h"

#include <utility>

namespace {

struct Entry {
    std::string name;
    SceneRegistry::Factory factory;
};

// Built on first use, so entries can be added at any point of start-up, whatever the order of
// static initialisation.
std::vector<Entry>& entries() {
    static std::vector<Entry> table;
    return table;
}

}  // namespace

void SceneRegistry::add(const std::string& className, Factory factory) {
    for (Entry& e : entries()) {
        if (e.name == className) {
            e.factory = std::move(factory);
            return;
        }
    }
    entries().push_back({className, std::move(factory)});
}

// An entry with an empty factory also gives nullptr, because calling an empty std::function
// throws. For such an entry contains still returns true.
engine::Scene* SceneRegistry::create(const std::string& className) {
    for (const Entry& e : entries())
        if (e.name == className) return e.factory ? e.factory() : nullptr;
    return nullptr;
}

bool SceneRegistry::contains(const std::string& className) {
    for (const Entry& e : entries())
        if (e.name == className) return true;
    return false;
}

std::vector<std::string> SceneRegistry::names() {
    std::vector<std::string> out;
    for (const Entry& e : entries()) out.push_back(e.name);
    return out;
}

void SceneRegistry::clear() { entries().clear(); }

ShellScreenHooks& ShellScreenHooks::shared() {
    static ShellScreenHooks hooks;
    return hooks;
}
