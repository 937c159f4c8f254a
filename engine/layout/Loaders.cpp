#include "engine/layout/Loaders.h"

#include "engine/core/Node.h"

namespace engine {

Node* LayerLoader::createNode(Node*, LayoutReader*) { return Layer::create(); }

void LayerLoader::onHandleBool(Node* node, Node* parent, const std::string& name, bool value,
                               LayoutReader* reader) {
    auto* layer = dynamic_cast<Layer*>(node);
    if (!layer) {
        NodeLoader::onHandleBool(node, parent, name, value, reader);
    } else if (name == "touchEnabled") {
        layer->setTouchEnabled(value);
    } else if (name == "keypadEnabled") {
        layer->setKeypadEnabled(value);
    } else if (name == "swallowsTouches") {
        layer->setSwallowsTouches(value);
    } else {
        NodeLoader::onHandleBool(node, parent, name, value, reader);
    }
}

void LayerLoader::onHandleInteger(Node* node, Node* parent, const std::string& name, int value,
                                  LayoutReader* reader) {
    auto* layer = dynamic_cast<Layer*>(node);
    if (layer && name == "touchPriority") {
        layer->setTouchPriority(value);
    } else {
        NodeLoader::onHandleInteger(node, parent, name, value, reader);
    }
}

Node* LayerColorLoader::createNode(Node*, LayoutReader*) { return LayerColor::create(); }

Node* SceneLoader::createNode(Node*, LayoutReader*) { return Scene::create(); }

void NodeLoaderLibrary::registerDefaultLoaders() {
    registerLoader("Node", NodeLoader::loader());
    registerLoader("Layer", LayerLoader::loader());
    registerLoader("LayerColor", LayerColorLoader::loader());
    registerLoader("Scene", SceneLoader::loader());
}

}  // namespace engine
