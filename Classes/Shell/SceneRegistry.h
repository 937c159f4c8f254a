#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

// The screens by class name. The shell knows screens by their names only:
// the screens library fills the registry before start-up (the table in
// Scenes/SceneTable.cpp), and a screen is reached by the text of its name.
class SceneRegistry {
public:
    // Returns the screen's autoreleased scene, whose first child is the screen's layer.
    using Factory = std::function<engine::Scene*()>;

    // Appends an entry, or replaces the factory of an entry of that name in place.
    static void add(const std::string& className, Factory factory);
    // The screen's scene, or nullptr when no entry has that name.
    static engine::Scene* create(const std::string& className);
    static bool contains(const std::string& className);
    // The names in registration order.
    static std::vector<std::string> names();
    static void clear();
};

// What the shell asks of the town hub and its overlays, which it cannot name
// either; the screens library fills them beside the registry. Each may be
// empty, which does nothing.
struct ShellScreenHooks {
    // The cached town is released, so the next entry builds a fresh one.
    std::function<void()> releaseTown;
    // The cached town gets its touches back (its first child's setForbidTouch with true).
    std::function<void()> enableTownTouches;
    // The cached announcement overlay leaves its parent, with clean-up.
    std::function<void()> removeAnnouncementOverlay;
    // A new silent re-login screen.
    std::function<engine::Scene*()> reconnectScene;
    // A new start menu of the distribution partner's build.
    std::function<engine::Scene*()> partnerStartMenu;

    static ShellScreenHooks& shared();
};
