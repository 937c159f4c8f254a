#pragma once

#include <string>

#include "engine/core/Node.h"

// Stands in for a screen that is not built yet, so every change of screen by
// name already works: a scene whose first child is a plain layer answering to
// the screen's class name. Each real screen replaces its placeholder in the
// scene table.
class PlaceholderLayer : public engine::Layer {
public:
    static PlaceholderLayer* create(const std::string& className);
    std::string getClassName() const override { return m_className; }

private:
    std::string m_className;
};

class PlaceholderScene {
public:
    // A new scene each time; its creation is logged.
    static engine::Scene* scene(const std::string& className);
    // A cached scene, built on first use and kept until released.
    static engine::Scene* sharedScene(const std::string& className);
    static void releasedScene(const std::string& className);
};
