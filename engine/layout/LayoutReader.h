#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/layout/Loaders.h"
#include "engine/layout/NodeLoader.h"

namespace pugi {
class xml_node;
}

namespace engine {

class Node;

// Binds the nodes a layout file names ("member" attributes) onto the
// object they target: the file's root node, or the reader's owner for nodes
// marked target="owner". Return true when the name was bound. Names the
// object does not know are left alone (return false); a node of the wrong
// kind raises the assertion box (LAYOUT_ASSIGN_MEMBER does both).
class MemberAssigner {
public:
    virtual ~MemberAssigner() = default;
    virtual bool onAssignMember(Ref* target, const std::string& name, Node* node) = 0;
};

// Resolves the selector names of a layout file on the object they target;
// an unknown name resolves to nullptr.
class SelectorResolver {
public:
    virtual ~SelectorResolver() = default;
    virtual SEL_MenuHandler onResolveMenuSelector(Ref* target, const std::string& name) = 0;
    virtual SEL_ControlHandler onResolveControlSelector(Ref* target, const std::string& name) = 0;
};

// Told once per node that implements it, after the node's whole subtree is
// read and bound; the root hears it last, when the whole file is done.
class NodeLoadedListener {
public:
    virtual ~NodeLoadedListener() = default;
    virtual void onNodeLoaded(Node* node, NodeLoader* loader) = 0;
};

// Reads a layout file (docs/layout-format.md) into a node tree.
class LayoutReader : public Ref {
public:
    static LayoutReader* create(NodeLoaderLibrary* library);
    bool init(NodeLoaderLibrary* library);

    // The file's root node (autoreleased), or nullptr when the file cannot be
    // read or its root cannot be built. ".xml" is added to a name without an
    // extension. Percentages of the root refer to `parentSize` (the window by
    // default).
    Node* readNodeGraphFromFile(const std::string& file, Ref* owner = nullptr);
    Node* readNodeGraphFromFile(const std::string& file, Ref* owner, const Size& parentSize);
    // The same from the text of a layout.
    Node* readNodeGraphFromString(const std::string& text, Ref* owner = nullptr);
    Node* readNodeGraphFromString(const std::string& text, Ref* owner, const Size& parentSize);

    NodeLoaderLibrary* getLibrary() const { return m_library.get(); }
    // While reading: the owner given to the read and the root built so far.
    Ref* getOwner() const { return m_owner; }
    Node* getRootNode() const { return m_root.get(); }
    // The file being read ("" for a text).
    const std::string& getFileName() const { return m_file; }
    // An attribute of the element being built, for loaders whose nodes need
    // their properties to be made (nullptr when it is absent).
    const char* getAttribute(const std::string& name) const;

private:
    Node* read(const std::string& text, Ref* owner, const Size& parentSize);
    Node* readNode(const pugi::xml_node& element, Node* parent);
    void applyProperties(const pugi::xml_node& element, Node* node, Node* parent, NodeLoader* loader);
    bool applyProperty(const pugi::xml_node& element, const std::string& name, const std::string& value,
                       PropertyKind kind, Node* node, Node* parent, NodeLoader* loader);
    Ref* targetOf(const pugi::xml_node& element) const;
    Size parentSizeOf(Node* parent) const;

    RefPtr<NodeLoaderLibrary> m_library;
    Ref* m_owner = nullptr;  // not retained; the caller holds it during the read
    RefPtr<Node> m_root;
    Size m_rootParentSize;
    std::string m_file;
    const pugi::xml_node* m_element = nullptr;  // while it is built
};

namespace layout {

// Binds `node` to `member` when it is a T: the new node is retained and the
// previous one released. False when the node is of another kind.
template <class T>
bool assignMember(T*& member, Node* node) {
    T* typed = dynamic_cast<T*>(node);
    if (!typed) return false;
    typed->retain();
    if (member) member->release();
    member = typed;
    return true;
}

template <class T>
bool assignMember(RefPtr<T>& member, Node* node) {
    T* typed = dynamic_cast<T*>(node);
    if (!typed) return false;
    member = typed;
    return true;
}

}  // namespace layout
}  // namespace engine

// For use inside onAssignMember(Ref* target, const std::string& name, Node* node):
// binds the node when the target and name match; a node that is not a TYPE
// raises the "Assert error" box from the calling function.
#define LAYOUT_ASSIGN_MEMBER(TARGET, NAME, TYPE, MEMBER)                       \
    if (target == (TARGET) && name == (NAME)) {                                \
        if (::engine::layout::assignMember<TYPE>((MEMBER), node)) return true; \
        ENGINE_ASSERT_BOX();                                                   \
        return false;                                                          \
    }

// For use inside the resolver's functions (Ref* target, const std::string& name).
#define LAYOUT_MENU_SELECTOR(TARGET, NAME, METHOD) \
    if (target == (TARGET) && name == (NAME)) return menu_selector(METHOD);
#define LAYOUT_CONTROL_SELECTOR(TARGET, NAME, METHOD) \
    if (target == (TARGET) && name == (NAME)) return control_selector(METHOD);
