#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"

namespace engine {

class LayoutReader;
class Node;

// What a layout attribute holds. The reader parses the attribute's text by
// its kind and hands the value to the loader's handler of that kind.
enum class PropertyKind {
    Unknown,
    Position,         // "x,y" in points, each may be "n%" of the parent's size
    Point,            // "x,y" (anchor, content offset)
    Size,             // "w,h" in points, each may be "n%" of the parent's size
    Rect,             // "x,y,w,h" (cap insets)
    Scale,            // "s" or "sx,sy"
    Float,            // "n" (rotation, font size)
    Integer,          // "n" (tag, z order, priority)
    Labeled,          // one name of a fixed list (alignments, direction) or its number
    Bool,             // "true" or "false"
    Byte,             // 0 to 255 (opacity)
    Color,            // "r,g,b" or "#rrggbb"
    Text,             // any text
    Font,             // a font name or file
    Image,            // a sprite-frame name, else an image file
    BlendFunc,        // "source,destination", GL factor names or numbers
    MenuSelector,     // a selector name resolved to SEL_MenuHandler
    ControlSelector,  // a selector name (and the "events" attribute) resolved to SEL_ControlHandler
};

// Creates one kind of node and applies its properties. Loaders form a class
// tree beside the nodes they build; a derived loader handles its own
// property names in the handler of their kind and passes every other name to
// its base class. A name no loader of the chain takes is logged and ignored.
class NodeLoader : public Ref {
public:
    static NodeLoader* loader() { return createAutoreleased<NodeLoader>(); }
    bool init() { return true; }

    // The new node, or nullptr when it cannot be built.
    virtual Node* createNode(Node* parent, LayoutReader* reader);
    // How a property of this loader's nodes is written; Unknown for a name
    // it does not know. The default knows every name the engine's loaders use.
    virtual PropertyKind propertyKind(const std::string& name) const;
    // Puts a child read from the file into the node.
    virtual void addChildNode(Node* node, Node* child);

    // Property handlers, one per kind. Position and size values arrive in
    // points, the percentages already resolved.
    virtual void onHandlePoint(Node* node, Node* parent, const std::string& name, const Point& value,
                               LayoutReader* reader);
    virtual void onHandleSize(Node* node, Node* parent, const std::string& name, const Size& value,
                              LayoutReader* reader);
    virtual void onHandleRect(Node* node, Node* parent, const std::string& name, const Rect& value,
                              LayoutReader* reader);
    virtual void onHandleScale(Node* node, Node* parent, const std::string& name, float scaleX, float scaleY,
                               LayoutReader* reader);
    virtual void onHandleFloat(Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader);
    virtual void onHandleInteger(Node* node, Node* parent, const std::string& name, int value, LayoutReader* reader);
    virtual void onHandleBool(Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader);
    virtual void onHandleByte(Node* node, Node* parent, const std::string& name, std::uint8_t value,
                              LayoutReader* reader);
    virtual void onHandleColor(Node* node, Node* parent, const std::string& name, const Color3B& value,
                               LayoutReader* reader);
    virtual void onHandleText(Node* node, Node* parent, const std::string& name, const std::string& value,
                              LayoutReader* reader);
    virtual void onHandleFont(Node* node, Node* parent, const std::string& name, const std::string& value,
                              LayoutReader* reader);
    virtual void onHandleImage(Node* node, Node* parent, const std::string& name, const std::string& value,
                               LayoutReader* reader);
    virtual void onHandleBlendFunc(Node* node, Node* parent, const std::string& name, unsigned int source,
                                   unsigned int destination, LayoutReader* reader);
    // The selector arrives resolved; the handlers are not called for a name
    // that resolved to nothing.
    virtual void onHandleMenuSelector(Node* node, Node* parent, const std::string& name, Ref* target,
                                      SEL_MenuHandler selector, LayoutReader* reader);
    virtual void onHandleControlSelector(Node* node, Node* parent, const std::string& name, Ref* target,
                                         SEL_ControlHandler selector, unsigned int events, LayoutReader* reader);

protected:
    // Logs a property that reached the end of the handler chain.
    void ignored(Node* node, const std::string& name) const;
};

// The loaders of a reader, by class name.
class NodeLoaderLibrary : public Ref {
public:
    // An empty library.
    static NodeLoaderLibrary* create();
    // A library with a loader for every node kind of the engine.
    static NodeLoaderLibrary* createDefault();
    bool init() { return true; }
    ~NodeLoaderLibrary() override;

    // Replaces a loader already registered under the name.
    void registerLoader(const std::string& className, NodeLoader* loader);
    void unregisterLoader(const std::string& className);
    NodeLoader* getLoader(const std::string& className) const;
    void registerDefaultLoaders();

private:
    std::map<std::string, NodeLoader*> m_loaders;  // retained
};

// The loader of T's nodes built by T::create(), derived from Base.
template <class T, class Base>
class NodeFactoryLoader : public Base {
public:
    static NodeFactoryLoader* loader() { return createAutoreleased<NodeFactoryLoader>(); }
    Node* createNode(Node*, LayoutReader*) override { return T::create(); }
};

}  // namespace engine

// Declares the static `loader()` factory of a loader class and its node
// factory: `class LoginSceneLoader : public engine::LayerLoader {
// LAYOUT_LOADER_FACTORY(LoginSceneLoader, LoginScene) };`
#define LAYOUT_LOADER_FACTORY(LOADER, NODE)                                    \
public:                                                                        \
    static LOADER* loader() { return ::engine::createAutoreleased<LOADER>(); } \
    ::engine::Node* createNode(::engine::Node*, ::engine::LayoutReader*) override { return NODE::create(); }
