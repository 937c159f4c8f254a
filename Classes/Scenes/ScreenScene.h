#pragma once

#include "engine/core/Node.h"
#include "engine/layout/NodeLoader.h"

// A new scene holding the layer of the layout "Scene/<className>", which
// `loader` builds (an unreadable layout leaves the scene empty). The
// engine's node kinds and the stroked label can be read in it.
engine::Scene* layoutScene(const char* className, engine::NodeLoader* loader);

// Whether the node's scene is the one the director runs: a screen acts on
// the answers it waits for only then.
bool isOnRunningScene(engine::Node* node);
