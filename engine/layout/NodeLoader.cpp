/*
 * Applies named layout attributes to nodes and keeps the registry of loaders by class name. A name
 * is first looked up for its kind, which decides how its text is parsed; the value then goes to
 * the handler of that kind, where a derived loader compares names before passing the rest down.
 * The handlers here are the end of that chain: they call a setter on the node or log the name as
 * not taken. The library owns one reference to each registered loader, from registration until
 * replacement, removal or its own destruction.
 */
#include "engine/layout/NodeLoader.h"

#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/layout/LayoutReader.h"

namespace engine {

namespace {
// One flat table serves all node classes, so a name has the same kind everywhere. A second entry
// for a name already listed would be dropped silently, because the map keeps the first. No entry
// has the kind ControlSelector, so a loader whose nodes take one must override propertyKind.
const std::unordered_map<std::string, PropertyKind>& standardKinds() {
    using K = PropertyKind;
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::unordered_map<std::string, PropertyKind> kinds = {
        // Every node.
        {"position", K::Position},
        {"anchor", K::Point},
        {"size", K::Size},
        {"scale", K::Scale},
        {"rotation", K::Float},
        {"visible", K::Bool},
        {"tag", K::Integer},
        {"z", K::Integer},
        {"color", K::Color},
        {"opacity", K::Byte},
        {"ignoreAnchor", K::Bool},
        // Layers.
        {"touchEnabled", K::Bool},
        {"keypadEnabled", K::Bool},
        {"touchPriority", K::Integer},
        {"swallowsTouches", K::Bool},
        // Sprites and nine-patches.
        {"image", K::Image},
        {"flipX", K::Bool},
        {"flipY", K::Bool},
        {"blendFunc", K::BlendFunc},
        {"preferredSize", K::Size},
        {"capInsets", K::Rect},
        // Labels and text fields.
        {"string", K::Text},
        {"fontName", K::Font},
        {"fontSize", K::Float},
        {"dimensions", K::Size},
        {"horizontalAlignment", K::Labeled},
        {"verticalAlignment", K::Labeled},
        {"placeholder", K::Text},
        {"placeholderColor", K::Color},
        {"secure", K::Bool},
        // Menu items.
        {"normal", K::Image},
        {"selected", K::Image},
        {"disabled", K::Image},
        {"enabled", K::Bool},
        {"selector", K::MenuSelector},
        // Control buttons.
        {"title", K::Text},
        {"titleHighlighted", K::Text},
        {"titleDisabled", K::Text},
        {"titleSelected", K::Text},
        {"titleColor", K::Color},
        {"titleColorHighlighted", K::Color},
        {"titleColorDisabled", K::Color},
        {"titleColorSelected", K::Color},
        {"titleFontName", K::Font},
        {"titleFontSize", K::Float},
        {"background", K::Image},
        {"backgroundHighlighted", K::Image},
        {"backgroundDisabled", K::Image},
        {"backgroundSelected", K::Image},
        {"zoomOnTouchDown", K::Bool},
        // Scroll views.
        {"viewSize", K::Size},
        {"contentSize", K::Size},
        {"contentOffset", K::Point},
        {"direction", K::Labeled},
        {"bounceable", K::Bool},
        {"clipping", K::Bool},
        {"paging", K::Bool},
        {"scrollBarImages", K::Text},
        {"scrollBarAutoHide", K::Bool},
        // Progress timers.
        {"percentage", K::Float},
        {"type", K::Labeled},
        {"midpoint", K::Point},
        {"barChangeRate", K::Point},
        {"reverse", K::Bool},
        // Art-font labels.
        {"sheet", K::Text},
        {"prefix", K::Text},
        {"spacing", K::Float},
        // Clipping nodes.
        {"clippingRegion", K::Rect},
        {"clippingEnabled", K::Bool},
    };
    return kinds;
}
}  // namespace

// The base loader builds a plain node and needs neither parent nor reader; derived loaders
// override this to build their own type.
Node* NodeLoader::createNode(Node*, LayoutReader*) { return Node::create(); }

// The match is exact and case-sensitive: "opacity" gives Byte, "Opacity" gives Unknown. A known
// kind does not mean that the node takes the property: "fontSize" gives Float for a plain node
// too, and onHandleFloat then logs it.
PropertyKind NodeLoader::propertyKind(const std::string& name) const {
    const auto& kinds = standardKinds();
    auto it = kinds.find(name);
    return it == kinds.end() ? PropertyKind::Unknown : it->second;
}

void NodeLoader::addChildNode(Node* node, Node* child) { node->addChild(child); }

void NodeLoader::ignored(Node* node, const std::string& name) const {
    log("layout: %s does not take the property \"%s\"", node->getClassName().c_str(), name.c_str());
}

// Serves two kinds, Position and Point, since there is no separate handler for positions. The name
// alone tells them apart here.
void NodeLoader::onHandlePoint(Node* node, Node*, const std::string& name, const Point& value, LayoutReader*) {
    if (name == "position") {
        node->setPosition(value);
    } else if (name == "anchor") {
        node->setAnchorPoint(value);
    } else {
        ignored(node, name);
    }
}

// Other names of this kind, such as "viewSize" or "preferredSize", are logged here unless a
// derived handler took them first; they do not fall back to the content size.
void NodeLoader::onHandleSize(Node* node, Node*, const std::string& name, const Size& value, LayoutReader*) {
    if (name == "size") {
        node->setContentSize(value);
    } else {
        ignored(node, name);
    }
}

// The base sets nothing from a rectangle, so a name such as "capInsets" gets this far only when no
// derived handler took it.
void NodeLoader::onHandleRect(Node* node, Node*, const std::string& name, const Rect&, LayoutReader*) {
    ignored(node, name);
}

void NodeLoader::onHandleScale(Node* node, Node*, const std::string& name, float scaleX, float scaleY, LayoutReader*) {
    if (name == "scale") {
        // The axes are set one by one because "sx,sy" may give them different values.
        node->setScaleX(scaleX);
        node->setScaleY(scaleY);
    } else {
        ignored(node, name);
    }
}

void NodeLoader::onHandleFloat(Node* node, Node*, const std::string& name, float value, LayoutReader*) {
    if (name == "rotation") {
        node->setRotation(value);
    } else {
        ignored(node, name);
    }
}

void NodeLoader::onHandleInteger(Node* node, Node*, const std::string& name, int value, LayoutReader*) {
    if (name == "tag") {
        node->setTag(value);
    } else if (name == "z") {
        node->setZOrder(value);
    } else {
        ignored(node, name);
    }
}

void NodeLoader::onHandleBool(Node* node, Node*, const std::string& name, bool value, LayoutReader*) {
    if (name == "visible") {
        node->setVisible(value);
    } else if (name == "ignoreAnchor") {
        node->ignoreAnchorPointForPosition(value);
    } else {
        ignored(node, name);
    }
}

void NodeLoader::onHandleByte(Node* node, Node*, const std::string& name, std::uint8_t value, LayoutReader*) {
    if (name == "opacity") {
        node->setOpacity(value);
    } else {
        ignored(node, name);
    }
}

void NodeLoader::onHandleColor(Node* node, Node*, const std::string& name, const Color3B& value, LayoutReader*) {
    if (name == "color") {
        node->setColor(value);
    } else {
        ignored(node, name);
    }
}

// From here on the base handlers have no property to set. They exist so that a derived loader can
// pass on any name it does not know and have it logged.
void NodeLoader::onHandleText(Node* node, Node*, const std::string& name, const std::string&, LayoutReader*) {
    ignored(node, name);
}

void NodeLoader::onHandleFont(Node* node, Node*, const std::string& name, const std::string&, LayoutReader*) {
    ignored(node, name);
}

void NodeLoader::onHandleImage(Node* node, Node*, const std::string& name, const std::string&, LayoutReader*) {
    ignored(node, name);
}

void NodeLoader::onHandleBlendFunc(Node* node, Node*, const std::string& name, unsigned int, unsigned int,
                                   LayoutReader*) {
    ignored(node, name);
}

void NodeLoader::onHandleMenuSelector(Node* node, Node*, const std::string& name, Ref*, SEL_MenuHandler,
                                      LayoutReader*) {
    ignored(node, name);
}

void NodeLoader::onHandleControlSelector(Node* node, Node*, const std::string& name, Ref*, SEL_ControlHandler,
                                         unsigned int, LayoutReader*) {
    ignored(node, name);
}

// NodeLoaderLibrary

NodeLoaderLibrary* NodeLoaderLibrary::create() { return createAutoreleased<NodeLoaderLibrary>(); }

// The library is autoreleased, so a caller that keeps it must retain it. Loaders registered later
// under a default's class name replace that default.
NodeLoaderLibrary* NodeLoaderLibrary::createDefault() {
    NodeLoaderLibrary* library = create();
    library->registerDefaultLoaders();
    return library;
}

// The map holds raw pointers, so the reference taken for each entry has to be given back by hand.
NodeLoaderLibrary::~NodeLoaderLibrary() {
    for (auto& entry : m_loaders) entry.second->release();
}

// A null loader changes nothing; in particular it does not remove the loader already registered
// under the name.
void NodeLoaderLibrary::registerLoader(const std::string& className, NodeLoader* loader) {
    if (!loader) return;
    // Retained before the old loader is released, because both may be the same object. If the map
    // holds its only reference, the count goes from 1 to 2 and back to 1; releasing first would
    // destroy the loader about to be stored.
    loader->retain();
    auto it = m_loaders.find(className);
    if (it != m_loaders.end()) {
        it->second->release();
        it->second = loader;
    } else {
        m_loaders.emplace(className, loader);
    }
}

// An unknown name is a no-op. The loader is destroyed here if the library held its last reference.
void NodeLoaderLibrary::unregisterLoader(const std::string& className) {
    auto it = m_loaders.find(className);
    if (it == m_loaders.end()) return;
    // Must come before the erase, which invalidates the iterator that leads to the pointer.
    it->second->release();
    m_loaders.erase(it);
}

// Returns a borrowed pointer, or nullptr without a log line. Replacing or unregistering the class
// name may destroy the loader, so a caller that keeps it longer must retain it.
NodeLoader* NodeLoaderLibrary::getLoader(const std::string& className) const {
    auto it = m_loaders.find(className);
    return it == m_loaders.end() ? nullptr : it->second;
}

}  // namespace engine
