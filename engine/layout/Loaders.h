/*
 * Declares the loaders for the built-in node types. The class tree decides what becomes of a
 * property: an override deals with the names it knows and leaves the rest to its base, so choosing
 * a base class also chooses the inherited properties. createNode makes the node, the onHandle
 * methods then fill it in one value at a time, and a loader can also override how children are
 * attached or how a property is classified. The classes add no fields and work on what is passed
 * in.
 */
#pragma once

#include "engine/layout/NodeLoader.h"

namespace engine {

// The engine's default loaders, registered by NodeLoaderLibrary under the
// names in docs/layout-format.md. Screens derive their own loaders from
// these (a screen's from LayerLoader, "CFLabelStroke" from SpriteLoader).

class LayerLoader : public NodeLoader {
public:
    // Each class declares its own loader() because a static method isn't virtual: a derived class
    // without one would inherit this version and hand out a plain LayerLoader, with the wrong
    // createNode.
    static LayerLoader* loader() { return createAutoreleased<LayerLoader>(); }
    // LabelAtlasLoader and ProgressTimerLoader read attributes from the reader while building; the
    // other loaders here use neither argument.
    Node* createNode(Node* parent, LayoutReader* reader) override;
    // Handlers share this shape: the node being filled, its parent, the property name, the value
    // and the reader. An override has to call its base for names it doesn't know, or the inherited
    // properties stop working.
    void onHandleBool(Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) override;
    void onHandleInteger(Node* node, Node* parent, const std::string& name, int value, LayoutReader* reader) override;
};

// Derives from LayerLoader to keep the layer properties and replaces only the node that is made.
class LayerColorLoader : public LayerLoader {
public:
    static LayerColorLoader* loader() { return createAutoreleased<LayerColorLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// Derives from NodeLoader, so the layer handlers aren't inherited.
class SceneLoader : public NodeLoader {
public:
    static SceneLoader* loader() { return createAutoreleased<SceneLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// Also the base of LabelTTFLoader and, through it, of TextFieldLoader, so a property added or
// changed here affects labels and text fields too.
class SpriteLoader : public NodeLoader {
public:
    static SpriteLoader* loader() { return createAutoreleased<SpriteLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandleImage(Node* node, Node* parent, const std::string& name, const std::string& value,
                       LayoutReader* reader) override;
    void onHandleBool(Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) override;
    void onHandleBlendFunc(Node* node, Node* parent, const std::string& name, unsigned int source,
                           unsigned int destination, LayoutReader* reader) override;
};

// Stands beside SpriteLoader, not below it: "flipX" and "flipY" have no handler here, and "image"
// may also set the node's size.
class Scale9SpriteLoader : public NodeLoader {
public:
    static Scale9SpriteLoader* loader() { return createAutoreleased<Scale9SpriteLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandleImage(Node* node, Node* parent, const std::string& name, const std::string& value,
                       LayoutReader* reader) override;
    void onHandleSize(Node* node, Node* parent, const std::string& name, const Size& value,
                      LayoutReader* reader) override;
    void onHandleRect(Node* node, Node* parent, const std::string& name, const Rect& value,
                      LayoutReader* reader) override;
    void onHandleBlendFunc(Node* node, Node* parent, const std::string& name, unsigned int source,
                           unsigned int destination, LayoutReader* reader) override;
};

// Adds the text properties on top of the sprite ones. Names it doesn't match go to SpriteLoader
// first and reach NodeLoader only after that.
class LabelTTFLoader : public SpriteLoader {
public:
    static LabelTTFLoader* loader() { return createAutoreleased<LabelTTFLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandleText(Node* node, Node* parent, const std::string& name, const std::string& value,
                      LayoutReader* reader) override;
    void onHandleFont(Node* node, Node* parent, const std::string& name, const std::string& value,
                      LayoutReader* reader) override;
    void onHandleFloat(Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader) override;
    void onHandleSize(Node* node, Node* parent, const std::string& name, const Size& value,
                      LayoutReader* reader) override;
    void onHandleInteger(Node* node, Node* parent, const std::string& name, int value, LayoutReader* reader) override;
};

// "size" of a text field is its dimensions (its touch box).
class TextFieldLoader : public LabelTTFLoader {
public:
    static TextFieldLoader* loader() { return createAutoreleased<TextFieldLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandleText(Node* node, Node* parent, const std::string& name, const std::string& value,
                      LayoutReader* reader) override;
    // Needed for the placeholder's colour only; the colour of the text itself has no handler in
    // the classes between this one and NodeLoader.
    void onHandleColor(Node* node, Node* parent, const std::string& name, const Color3B& value,
                       LayoutReader* reader) override;
    void onHandleBool(Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) override;
    void onHandleSize(Node* node, Node* parent, const std::string& name, const Size& value,
                      LayoutReader* reader) override;
};

// A menu read from a layout stands at (0, 0) unless placed.
class MenuLoader : public LayerLoader {
public:
    static MenuLoader* loader() { return createAutoreleased<MenuLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
    // Adds "enabled" before the layer switches; "touchPriority" is inherited from LayerLoader
    // without an override.
    void onHandleBool(Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) override;
};

// Holds what items have in common, the enabled state and the action, so that a loader for another
// sort of item need only add its look.
class MenuItemLoader : public NodeLoader {
public:
    static MenuItemLoader* loader() { return createAutoreleased<MenuItemLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandleBool(Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) override;
    // The counterpart for buttons is onHandleControlSelector. The signatures differ, so a loader
    // that overrides the wrong one is never given its "selector".
    void onHandleMenuSelector(Node* node, Node* parent, const std::string& name, Ref* target, SEL_MenuHandler selector,
                              LayoutReader* reader) override;
};

// Each of the three pictures is a property of its own, set independently, so a layout may leave
// some out. The enabled state and the action come from MenuItemLoader.
class MenuItemImageLoader : public MenuItemLoader {
public:
    static MenuItemImageLoader* loader() { return createAutoreleased<MenuItemImageLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandleImage(Node* node, Node* parent, const std::string& name, const std::string& value,
                       LayoutReader* reader) override;
};

// "selector" is a control selector; "selected" the selected state.
class ControlButtonLoader : public LayerLoader {
public:
    static ControlButtonLoader* loader() { return createAutoreleased<ControlButtonLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
    // Must be kept in step with the handlers: a new property whose name LayerLoader would classify
    // differently needs a line there as well as a handler here.
    PropertyKind propertyKind(const std::string& name) const override;
    void onHandleText(Node* node, Node* parent, const std::string& name, const std::string& value,
                      LayoutReader* reader) override;
    void onHandleColor(Node* node, Node* parent, const std::string& name, const Color3B& value,
                       LayoutReader* reader) override;
    void onHandleFont(Node* node, Node* parent, const std::string& name, const std::string& value,
                      LayoutReader* reader) override;
    // Covers the title's font size, which like the font name applies to the normal state only.
    void onHandleFloat(Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader) override;
    // Takes "background" with an optional state suffix, the same scheme as for titles and title
    // colours.
    void onHandleImage(Node* node, Node* parent, const std::string& name, const std::string& value,
                       LayoutReader* reader) override;
    void onHandleSize(Node* node, Node* parent, const std::string& name, const Size& value,
                      LayoutReader* reader) override;
    void onHandleBool(Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) override;
    void onHandleControlSelector(Node* node, Node* parent, const std::string& name, Ref* target,
                                 SEL_ControlHandler selector, unsigned int events, LayoutReader* reader) override;
};

// Children of a scroll view go into its container; layers among them
// (menus) are added as touchable children.
class ScrollViewLoader : public LayerLoader {
public:
    static ScrollViewLoader* loader() { return createAutoreleased<ScrollViewLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
    // Chooses by the child's type, not by its name in the layout, so a loader for a new layer
    // class gets the touchable treatment without a change here.
    void addChildNode(Node* node, Node* child) override;
    void onHandleSize(Node* node, Node* parent, const std::string& name, const Size& value,
                      LayoutReader* reader) override;
    void onHandlePoint(Node* node, Node* parent, const std::string& name, const Point& value,
                       LayoutReader* reader) override;
    void onHandleInteger(Node* node, Node* parent, const std::string& name, int value, LayoutReader* reader) override;
    // These switches are independent properties, and those not matched, such as "touchEnabled",
    // are still offered to LayerLoader.
    void onHandleBool(Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) override;
    // Takes the two scroll bar pictures as one text value, "track,mark", so they are set together.
    void onHandleText(Node* node, Node* parent, const std::string& name, const std::string& value,
                      LayoutReader* reader) override;
};

// An art-font label; "sheet", "prefix" and "string" make it.
class LabelAtlasLoader : public NodeLoader {
public:
    static LabelAtlasLoader* loader() { return createAutoreleased<LabelAtlasLoader>(); }
    // Returns null when there is no "sheet", so callers have to allow for an element that yields
    // no node.
    Node* createNode(Node* parent, LayoutReader* reader) override;
    // Lets "string" change the text after creation, but not "sheet" or "prefix", which count only
    // while the label is being made.
    void onHandleText(Node* node, Node* parent, const std::string& name, const std::string& value,
                      LayoutReader* reader) override;
    void onHandleFloat(Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader) override;
};

// A progress timer over the sprite of its "image".
class ProgressTimerLoader : public NodeLoader {
public:
    static ProgressTimerLoader* loader() { return createAutoreleased<ProgressTimerLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
    // Exists to stop "image": the picture was used in createNode, so the name is dropped here and
    // not offered to NodeLoader.
    void onHandleImage(Node* node, Node* parent, const std::string& name, const std::string& value,
                       LayoutReader* reader) override;
    void onHandleInteger(Node* node, Node* parent, const std::string& name, int value, LayoutReader* reader) override;
    void onHandleFloat(Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader) override;
    void onHandlePoint(Node* node, Node* parent, const std::string& name, const Point& value,
                       LayoutReader* reader) override;
    void onHandleBool(Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) override;
};

// Clipping has two parts, a rectangle and a switch, each with its own handler; neither handler
// touches the other's setting.
class ClippingRectNodeLoader : public NodeLoader {
public:
    static ClippingRectNodeLoader* loader() { return createAutoreleased<ClippingRectNodeLoader>(); }
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandleRect(Node* node, Node* parent, const std::string& name, const Rect& value,
                      LayoutReader* reader) override;
    void onHandleBool(Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) override;
};

}  // namespace engine
