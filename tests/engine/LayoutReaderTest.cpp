/*
 * Checks how a LayoutReader turns layout XML into a node tree. A NodeLoaderLibrary maps tag and
 * class names to loaders, which create the nodes and apply their properties; the reader then hands
 * member names and selector names to the root or to a separate owner, and tells listeners when
 * loading is done. The classes defined first stand in for a screen, an owner and a listener and
 * record what reaches them. The tests feed in short layouts and compare the tree, these records,
 * the log and the message boxes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/io/FileUtils.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/Loaders.h"
#include "support/ScreenTest.h"

using namespace engine;

namespace {

// The order in which loaded callbacks arrive, while a test watches.
std::vector<std::string>* g_loadOrder = nullptr;

// A screen-like owner of a layout: binds members, resolves selectors and
// counts its loaded callbacks.
class OwnerLayer : public Layer, public MemberAssigner, public SelectorResolver, public NodeLoadedListener {
public:
    static OwnerLayer* create() { return createAutoreleased<OwnerLayer>(); }
    // Binding a member retains the node, and the fields are raw pointers, so each bound field is
    // released once here. A further bound field needs its own release, or its node is leaked.
    ~OwnerLayer() override {
        if (m_lyrPanel) m_lyrPanel->release();
        if (m_lyrMask) m_lyrMask->release();
        if (m_anyNode) m_anyNode->release();
    }

    bool onAssignMember(Ref* target, const std::string& name, Node* node) override {
        // Noted before the macros run, so the list shows each name that arrives, whether or not a
        // macro takes it.
        assigned.push_back(name);
        // The macro is not passed target, name or node, so it relies on the parameters having
        // these names. The same goes for the selector macros below.
        LAYOUT_ASSIGN_MEMBER(this, "m_lyrPanel", Layer, m_lyrPanel);
        LAYOUT_ASSIGN_MEMBER(this, "m_lyrMask", LayerColor, m_lyrMask);
        LAYOUT_ASSIGN_MEMBER(this, "m_anyNode", Node, m_anyNode);
        // Reached for a name that no field claims; false says it was not assigned.
        return false;
    }
    SEL_MenuHandler onResolveMenuSelector(Ref* target, const std::string& name) override {
        LAYOUT_MENU_SELECTOR(this, "pressedButton", OwnerLayer::pressedButton);
        // A null selector means the name is not known here.
        return nullptr;
    }
    SEL_ControlHandler onResolveControlSelector(Ref* target, const std::string& name) override {
        LAYOUT_CONTROL_SELECTOR(this, "pressedControl", OwnerLayer::pressedControl);
        return nullptr;
    }
    void onNodeLoaded(Node* node, NodeLoader*) override {
        ++loadedCalls;
        // The list is set by the one test that compares the order; in the others the pointer is
        // null and only the count is kept.
        if (g_loadOrder) g_loadOrder->push_back("root");
        // Tells whether the members were already bound when the callback came, which a check after
        // the read could not show.
        loadedWithPanel = m_lyrPanel != nullptr && m_anyNode != nullptr;
        EXPECT_EQ(node, this);
    }

    void pressedButton(Ref* sender) { pressedBy.push_back(sender); }
    void pressedControl(Ref* sender, unsigned int event) {
        pressedBy.push_back(sender);
        events.push_back(event);
    }

    Layer* m_lyrPanel = nullptr;
    LayerColor* m_lyrMask = nullptr;
    Node* m_anyNode = nullptr;
    std::vector<std::string> assigned;
    std::vector<Ref*> pressedBy;
    std::vector<unsigned int> events;
    int loadedCalls = 0;
    bool loadedWithPanel = false;
};

class OwnerLayerLoader : public LayerLoader {
    // Supplies the loader() that SetUp registers and ties it to OwnerLayer as the class to create.
    LAYOUT_LOADER_FACTORY(OwnerLayerLoader, OwnerLayer)
};

// A plain object that is the reader's owner for target="owner" nodes.
class OwnerObject : public Ref, public MemberAssigner {
public:
    bool onAssignMember(Ref* target, const std::string& name, Node* node) override {
        LAYOUT_ASSIGN_MEMBER(this, "m_ownersNode", Node, m_ownersNode);
        return false;
    }
    RefPtr<Node> m_ownersNode;
};

// A node that keeps the selectors its loader handed it.
class SelectorProbe : public Node {
public:
    static SelectorProbe* create() { return createAutoreleased<SelectorProbe>(); }
    // Plain pointers that retain nothing: the targets stay valid only as long as the tree they
    // belong to.
    Ref* menuTarget = nullptr;
    SEL_MenuHandler menuSelector = nullptr;
    Ref* controlTarget = nullptr;
    SEL_ControlHandler controlSelector = nullptr;
    unsigned int controlEvents = 0;
};

class SelectorProbeLoader : public NodeLoader {
public:
    LAYOUT_LOADER_FACTORY(SelectorProbeLoader, SelectorProbe)
    PropertyKind propertyKind(const std::string& name) const override {
        // Declares controlSelector as a property of this node. Names not listed here, "selector"
        // among them, are left to the base loader to classify.
        if (name == "controlSelector") return PropertyKind::ControlSelector;
        return NodeLoader::propertyKind(name);
    }
    void onHandleMenuSelector(Node* node, Node* parent, const std::string& name, Ref* target, SEL_MenuHandler selector,
                              LayoutReader* reader) override {
        // Takes just the one property and passes a menu selector under another name on to the base
        // loader.
        if (name != "selector") return NodeLoader::onHandleMenuSelector(node, parent, name, target, selector, reader);
        static_cast<SelectorProbe*>(node)->menuTarget = target;
        static_cast<SelectorProbe*>(node)->menuSelector = selector;
    }
    void onHandleControlSelector(Node* node, Node*, const std::string&, Ref* target, SEL_ControlHandler selector,
                                 unsigned int events, LayoutReader*) override {
        auto* probe = static_cast<SelectorProbe*>(node);
        probe->controlTarget = target;
        probe->controlSelector = selector;
        // The mask is kept as the reader worked it out, so a test can see both parsed events and
        // the default.
        probe->controlEvents = events;
    }
};

// A listener nested in the tree: told before the root.
class NestedListener : public Node, public NodeLoadedListener {
public:
    static NestedListener* create() { return createAutoreleased<NestedListener>(); }
    // Writes without a null check, so g_loadOrder must point to a list before a layout with this
    // node is read.
    void onNodeLoaded(Node*, NodeLoader*) override { g_loadOrder->push_back("nested"); }
};

class LayoutReaderTest : public testkit::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A new library for each test, so a loader that one test registers, such as "Nested", does
        // not carry over to the next.
        library = NodeLoaderLibrary::createDefault();
        library->registerLoader("OwnerLayer", OwnerLayerLoader::loader());
        library->registerLoader("SelectorProbe", SelectorProbeLoader::loader());
    }
    void TearDown() override {
        // Let go before the base TearDown, in the reverse order of SetUp.
        library = nullptr;
        ScreenTest::TearDown();
    }
    // The reader is gone when this returns, and the root comes back as a plain pointer that the
    // caller does not own. A test that steps frames must hold the root in a RefPtr first, or it
    // may be freed under it. Without an owner, target="owner" has no object to bind to.
    Node* read(const std::string& text, Ref* owner = nullptr) {
        RefPtr<LayoutReader> reader = LayoutReader::create(library.get());
        return reader->readNodeGraphFromString(text, owner);
    }

    RefPtr<NodeLoaderLibrary> library;
};

TEST_F(LayoutReaderTest, AppliesNodePropertiesAndBuildsTheTreeInZOrder) {
    Node* root = read(R"(
        <Layer size="480,320">
          <Node member="a" position="50%,25%" anchor="0.5,1" size="40,20" scale="2" rotation="90" tag="7"
                z="3" color="#ff8000" opacity="128"/>
          <Node member="b" position="10,20" size="10%,50%" scale="1,3" visible="false" z="-1" color="1, 2, 3"/>
          <LayerColor member="c" size="100,50" color="0,0,255" opacity="200" ignoreAnchor="false">
            <Node member="d" position="50%,100%"/>
          </LayerColor>
        </Layer>)");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildrenCount(), 3u);
    // The member attribute also becomes the node's name, so nodes can be found by it even under a
    // plain Layer that binds nothing.
    Node* a = findByName("a", root);
    Node* b = findByName("b", root);
    Node* c = findByName("c", root);
    ASSERT_TRUE(a && b && c);
    // z orders sort the children: b (-1), c (0), a (3).
    EXPECT_EQ(root->getChildAt(0), b);
    EXPECT_EQ(root->getChildAt(1), c);
    EXPECT_EQ(root->getChildAt(2), a);

    // Percentages are taken of the root's 480 x 320: 50% is 240 and 25% is 80. For d they are
    // taken of c's 100 x 50, so "50%,100%" gives 50, 50.
    EXPECT_EQ(a->getPosition(), Point(240, 80));
    EXPECT_EQ(a->getAnchorPoint(), Point(0.5f, 1));
    EXPECT_EQ(a->getContentSize(), Size(40, 20));
    // A single scale value sets both axes, while b's "1,3" sets them one by one.
    EXPECT_EQ(a->getScaleX(), 2);
    EXPECT_EQ(a->getScaleY(), 2);
    EXPECT_EQ(a->getRotation(), 90);
    EXPECT_EQ(a->getTag(), 7);
    EXPECT_EQ(a->getZOrder(), 3);
    // Hex pairs: ff is 255, 80 is 128, 00 is 0. The colour of b uses the decimal form, where
    // spaces after the commas are accepted.
    EXPECT_EQ(a->getColor(), Color3B(255, 128, 0));
    EXPECT_EQ(a->getOpacity(), 128);
    EXPECT_TRUE(a->isVisible());

    // 10% of 480 is 48 and 50% of 320 is 160.
    EXPECT_EQ(b->getContentSize(), Size(48, 160));
    EXPECT_EQ(b->getScaleX(), 1);
    EXPECT_EQ(b->getScaleY(), 3);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(b->getColor(), Color3B(1, 2, 3));

    ASSERT_NE(dynamic_cast<LayerColor*>(c), nullptr);
    EXPECT_EQ(c->getOpacity(), 200);
    EXPECT_FALSE(c->isIgnoreAnchorPointForPosition());
    // Percentages of a child refer to its parent's size.
    EXPECT_EQ(findByName("d", root)->getPosition(), Point(50, 50));
    // Correct attributes must leave no line in the log, so a property the reader stopped knowing
    // would show up here as well.
    EXPECT_TRUE(logLines().empty());
}

TEST_F(LayoutReaderTest, BindsMembersOntoTheRootAndCallsTheLoadedCallbackOnceAtTheEnd) {
    // Made with new and not autoreleased, so the test holds the first reference and gives it up
    // with the release at the end.
    auto* owner = new OwnerObject();
    Node* root = read(R"(
        <Layer class="OwnerLayer">
          <Layer member="m_lyrPanel">
            <Node member="m_anyNode"/>
          </Layer>
          <Node member="m_notAMember"/>
          <Node member="m_ownersNode" target="owner"/>
        </Layer>)",
                      owner);
    auto* screen = dynamic_cast<OwnerLayer*>(root);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->m_lyrPanel, nullptr);
    EXPECT_EQ(screen->m_lyrPanel->getName(), "m_lyrPanel");
    EXPECT_EQ(screen->m_anyNode, screen->m_lyrPanel->getChildAt(0));
    // This binding goes to the owner object, so the name is absent from the root's list below.
    // That list also shows the order: m_anyNode comes before m_lyrPanel, a child before the parent
    // that contains it.
    EXPECT_EQ(owner->m_ownersNode.get(), findByName("m_ownersNode", root));
    // Unknown names reach the assigner and are ignored quietly.
    EXPECT_EQ(screen->assigned, (std::vector<std::string>{"m_anyNode", "m_lyrPanel", "m_notAMember"}));
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_EQ(screen->loadedCalls, 1);
    // Both fields were set when the callback ran, so a screen may use its members there.
    EXPECT_TRUE(screen->loadedWithPanel);

    // Bound nodes are retained: they outlive their removal from the tree.
    RefPtr<OwnerLayer> keep(screen);
    // Removing the children drops the tree's references, and the frame step lets pending
    // autoreleases run. A count of 1 is then the reference taken by the binding alone.
    screen->removeAllChildren();
    stepFrames(1);
    EXPECT_EQ(screen->m_lyrPanel->retainCount(), 1u);
    EXPECT_EQ(screen->m_lyrPanel->getName(), "m_lyrPanel");
    owner->release();
}

TEST_F(LayoutReaderTest, AMemberOfTheWrongKindRaisesTheAssertionBox) {
    Node* root = read(R"(
        <Layer class="OwnerLayer">
          <Node member="m_lyrPanel"/>
          <Layer member="m_lyrMask"/>
        </Layer>)");
    auto* screen = dynamic_cast<OwnerLayer*>(root);
    ASSERT_NE(screen, nullptr);
    // A Node is not a Layer and a plain Layer is not a LayerColor, so both fields stay null
    // instead of holding a pointer of the wrong type.
    EXPECT_EQ(screen->m_lyrPanel, nullptr);
    EXPECT_EQ(screen->m_lyrMask, nullptr);
    const auto boxes = messageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.title, "Assert error");
        // The box names the file and function where the macro stands, so renaming this file or
        // moving the macros out of onAssignMember changes the expected text.
        EXPECT_NE(box.message.find("LayoutReaderTest.cpp function:onAssignMember line:"), std::string::npos)
            << box.message;
    }
    // A failed binding does not stop the read: the callback still comes once.
    EXPECT_EQ(screen->loadedCalls, 1);
}

TEST_F(LayoutReaderTest, ResolvesSelectorsOnTheirTargetAndUnknownNamesToNothing) {
    Node* root = read(R"(
        <Layer class="OwnerLayer">
          <SelectorProbe member="known" selector="pressedButton" controlSelector="pressedControl"
                         events="touchDown|touchUpInside"/>
          <SelectorProbe member="default" controlSelector="pressedControl"/>
          <SelectorProbe member="unknown" selector="noSuchHandler" controlSelector="noSuchControl"/>
        </Layer>)");
    auto* screen = dynamic_cast<OwnerLayer*>(root);
    ASSERT_NE(screen, nullptr);
    auto* known = dynamic_cast<SelectorProbe*>(findByName("known", root));
    auto* byDefault = dynamic_cast<SelectorProbe*>(findByName("default", root));
    auto* unknown = dynamic_cast<SelectorProbe*>(findByName("unknown", root));
    ASSERT_TRUE(known && byDefault && unknown);

    // Called through locals: GCC's UBSan build miscompiles (p->t->*p->s)(p).
    Ref* target = known->menuTarget;
    SEL_MenuHandler menuSelector = known->menuSelector;
    // The target is the root, because the layout names no other one.
    ASSERT_EQ(target, screen);
    ASSERT_NE(menuSelector, nullptr);
    (target->*menuSelector)(known);
    target = known->controlTarget;
    SEL_ControlHandler controlSelector = known->controlSelector;
    ASSERT_EQ(target, screen);
    // The two names joined by "|" are or-ed into one mask: 1 for touchDown and 32 for
    // touchUpInside make 33.
    EXPECT_EQ(known->controlEvents, 1u | 32u);
    (target->*controlSelector)(known, 32);
    EXPECT_EQ(screen->pressedBy, (std::vector<Ref*>{known, known}));
    // Both handlers add to pressedBy, but only the control handler records an event, hence two
    // senders and one event.
    EXPECT_EQ(screen->events, (std::vector<unsigned int>{32}));

    EXPECT_EQ(byDefault->controlEvents, 32u);  // touch-up-inside unless told otherwise
    EXPECT_EQ(unknown->menuSelector, nullptr);
    EXPECT_EQ(unknown->controlSelector, nullptr);
    EXPECT_TRUE(loggedContaining("\"noSuchHandler\" resolves to nothing"));
    // An unknown selector is only logged, unlike a member of the wrong type, which raises a box.
    EXPECT_TRUE(messageBoxes().empty());
}

TEST_F(LayoutReaderTest, NestedListenersHearBeforeTheRoot) {
    std::vector<std::string> order;
    g_loadOrder = &order;
    // The template builds a loader from a node class and a base loader, which saves a loader class
    // of its own for a node without special properties.
    library->registerLoader("Nested", NodeFactoryLoader<NestedListener, NodeLoader>::loader());
    Node* root = read(R"(<Layer class="OwnerLayer"><Layer><Nested/></Layer><Nested/></Layer>)");
    // Reset before the assertion that may leave the test, since the list is a local and a later
    // read must not write to it.
    g_loadOrder = nullptr;
    ASSERT_NE(root, nullptr);
    // The two nested nodes lie at different depths, and both still report before the root.
    EXPECT_EQ(order, (std::vector<std::string>{"nested", "nested", "root"}));
    EXPECT_EQ(static_cast<OwnerLayer*>(root)->loadedCalls, 1);
}

TEST_F(LayoutReaderTest, ReportsWhatItCannotReadAndGoesOn) {
    struct Case {
        const char* text;
        // False where no root can be made: broken XML or a root tag without a loader. In the other
        // cases the faulty part is logged and the rest is built, as with an unregistered class,
        // where the tag's own loader steps in.
        bool builds;
        const char* logPart;
    };
    const Case cases[] = {
        {"<Layer><Node", false, "is not well formed"},
        {"", false, "is not well formed"},
        {"<Nothing/>", false, "no loader for <Nothing>"},
        {R"(<Layer class="Unregistered"/>)", true, "no loader for the class Unregistered, <Layer> is used"},
        {R"(<Layer><Gadget/><Node/></Layer>)", true, "no loader for <Gadget>"},
        {R"(<Layer colour="1,2,3"/>)", true, "unknown property \"colour\" on <Layer>"},
        {R"(<Layer position="10"/>)", true, "bad value \"10\" for \"position\""},
        {R"(<Layer opacity="300"/>)", true, "bad value \"300\" for \"opacity\""},
        {R"(<Layer tag="1.5"/>)", true, "bad value \"1.5\" for \"tag\""},
        {R"(<Layer visible="yes"/>)", true, "bad value \"yes\" for \"visible\""},
        {R"(<Layer color="#12345"/>)", true, "bad value \"#12345\" for \"color\""},
        {R"(<Layer anchor="50%,0"/>)", true, "bad value \"50%,0\" for \"anchor\""},
        {R"(<Node fontName="Helvetica"/>)", true, "Node does not take the property \"fontName\""},
        {R"(<Node member="x" target="parent"/>)", true, "unknown target \"parent\""},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a match cannot come from the line an earlier case left.
        clearLog();
        Node* root = read(c.text);
        EXPECT_EQ(root != nullptr, c.builds) << c.text;
        EXPECT_TRUE(loggedContaining(c.logPart))
            << c.text << " logged: " << (logLines().empty() ? "" : logLines().front());
    }
    // The good sibling of an unreadable node is still built.
    Node* root = read(R"(<Layer><Gadget/><Node tag="5"/></Layer>)");
    ASSERT_NE(root, nullptr);
    // The tag proves that the node after the unreadable one was built with its properties applied.
    EXPECT_NE(root->getChildByTag(5), nullptr);
}

TEST_F(LayoutReaderTest, ReadsAFileFromTheSearchPathsAddingTheExtension) {
    // The macro must expand to a string literal, since the slash is joined to it at compile time.
    FileUtils::getInstance()->setSearchPaths({FC_TEST_DATA_DIR "/"});
    RefPtr<LayoutReader> reader = LayoutReader::create(library.get());
    // The name has no extension; the failure message further down shows that ".xml" is what the
    // reader adds.
    Node* root = reader->readNodeGraphFromFile("Scene/ReaderSample");
    ASSERT_NE(root, nullptr);
    // The sample's root is an OwnerLayer, so it loads as such only because SetUp registered that
    // class.
    EXPECT_EQ(root->getClassName(), "OwnerLayer");
    EXPECT_EQ(static_cast<OwnerLayer*>(root)->loadedCalls, 1);
    // The same reader is used again after a good read; a missing file gives null and a log line
    // with the full name.
    EXPECT_EQ(reader->readNodeGraphFromFile("Scene/NoSuchLayout"), nullptr);
    EXPECT_TRUE(loggedContaining("cannot read the file Scene/NoSuchLayout.xml"));
}

}  // namespace
