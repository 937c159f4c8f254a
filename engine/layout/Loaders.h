#pragma once

#include "engine/layout/NodeLoader.h"

namespace engine {

// The engine's default loaders, registered by NodeLoaderLibrary under the
// names in docs/layout-format.md. Screens derive their own loaders from
// these (usually from LayerLoader).

class LayerLoader : public NodeLoader {
public:
    static LayerLoader* loader() { return createAutoreleased<LayerLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandleBool(Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) override;
    void onHandleInteger(Node* node, Node* parent, const std::string& name, int value,
                         LayoutReader* reader) override;
};

class LayerColorLoader : public LayerLoader {
public:
    static LayerColorLoader* loader() { return createAutoreleased<LayerColorLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

class SceneLoader : public NodeLoader {
public:
    static SceneLoader* loader() { return createAutoreleased<SceneLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

}  // namespace engine
