/*
 * Checks the node tree underneath the widgets: child order, scheduling across removal, coordinate
 * conversion, class names, visibility and draw order. Ticker counts the scheduler's calls, and
 * DrawnNode writes its tag to a list shared by the whole tree, so timing and order can be compared
 * as plain numbers. Most tests work on loose nodes; the scheduling test needs a running scene,
 * because only nodes on the stage are ticked.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"

using namespace engine;

namespace {
class Ticker : public Node {
public:
    static Ticker* create() { return createAutoreleased<Ticker>(); }
    void onTick(float) { ++ticks; }
    int ticks = 0;
};

// A node that notes its tag in a shared list when it is drawn.
class DrawnNode : public Node {
public:
    static DrawnNode* create(int tag, std::vector<int>* drawn) {
        DrawnNode* node = createAutoreleased<DrawnNode>();
        node->setTag(tag);
        // Must be set before the first draw(), which uses it unchecked. The list belongs to the
        // test and has to outlive the drawing.
        node->m_drawn = drawn;
        return node;
    }
    void draw() override { m_drawn->push_back(getTag()); }

private:
    std::vector<int>* m_drawn = nullptr;
};

// Reads the children in stored order, which is the order under test.
std::vector<int> tagsOf(Node* parent) {
    std::vector<int> tags;
    for (Ref* r : *parent->getChildren()) tags.push_back(static_cast<Node*>(r)->getTag());
    return tags;
}
}  // namespace

class NodeTest : public EngineFixture {};

TEST_F(NodeTest, ChildrenAreOrderedByZThenByArrival) {
    Node* parent = Node::create();
    parent->addChild(Node::create(), 1, 10);
    parent->addChild(Node::create(), 0, 20);
    parent->addChild(Node::create(), 1, 30);
    parent->addChild(Node::create(), -1, 40);
    parent->addChild(Node::create(), 0, 50);
    // By z the groups are -1 (40), 0 (20, 50) and 1 (10, 30). Equal z keeps the order of adding.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{40, 20, 50, 10, 30}));
    parent->reorderChild(parent->getChildByTag(20), 0);  // a reorder counts as a new arrival
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{40, 50, 20, 10, 30}));
    parent->getChildByTag(30)->setZOrder(-5);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{30, 40, 50, 20, 10}));
    parent->removeChildByTag(50);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{30, 40, 20, 10}));
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
}

TEST_F(NodeTest, CleanupStopsScheduledCallbacksAndPlainRemovalOnlyPauses) {
    Scene* scene = Scene::create();
    Ticker* kept = Ticker::create();
    Ticker* cleaned = Ticker::create();
    scene->addChild(kept);
    scene->addChild(cleaned);
    director()->runWithScene(scene);
    step();
    kept->schedule(schedule_selector(Ticker::onTick));
    cleaned->schedule(schedule_selector(Ticker::onTick));
    steps(3);
    // Three steps give two ticks, because the first step after scheduling only starts the timer.
    EXPECT_EQ(kept->ticks, 2);
    EXPECT_EQ(cleaned->ticks, 2);

    // Removal gives up the parent's reference. These keep both nodes alive for the checks that
    // follow, and are matched by the releases at the end.
    kept->retain();
    cleaned->retain();
    kept->removeFromParentAndCleanup(false);
    cleaned->removeFromParent();
    steps(2);
    EXPECT_EQ(kept->ticks, 2);
    EXPECT_EQ(cleaned->ticks, 2);
    EXPECT_TRUE(director()->getScheduler()->isScheduled(schedule_selector(Ticker::onTick), kept));
    EXPECT_FALSE(director()->getScheduler()->isScheduled(schedule_selector(Ticker::onTick), cleaned));

    scene->addChild(kept);  // back on the stage: resumes where it was
    steps(1);
    // One step gives one tick at once: the paused timer goes on and doesn't start afresh as it did
    // after schedule().
    EXPECT_EQ(kept->ticks, 3);
    kept->release();
    cleaned->release();
}

TEST_F(NodeTest, ConvertsBetweenWorldAndNodeSpaceThroughAncestors) {
    Node* outer = Node::create();
    outer->setPosition(100, 50);
    outer->setScale(2.f);
    Node* inner = Node::create();
    inner->setContentSize(Size(20, 10));
    inner->setAnchorPoint(Point(0.5f, 0.5f));
    inner->setPosition(10, 10);
    outer->addChild(inner);

    // inner's origin sits at outer-local (0, 5), so world (100, 60).
    const Point origin = inner->convertToWorldSpace(Point(0, 0));
    EXPECT_FLOAT_EQ(origin.x, 100.f);
    EXPECT_FLOAT_EQ(origin.y, 60.f);
    // Undoes the parent first: (120 - 100) / 2 = 10 and (70 - 50) / 2 = 10. Taking off inner's
    // origin (0, 5) leaves (10, 5), the node's centre.
    const Point back = inner->convertToNodeSpace(Point(120, 70));
    EXPECT_FLOAT_EQ(back.x, 10.f);
    EXPECT_FLOAT_EQ(back.y, 5.f);
    // In world space the 20 by 10 node doubles to 40 by 20 and spans (100, 60) to (140, 80), which
    // the points below probe.
    const Rect box = inner->worldBoundingBox();
    EXPECT_FLOAT_EQ(box.size.width, 40.f);
    EXPECT_FLOAT_EQ(box.size.height, 20.f);
    EXPECT_TRUE(inner->containsWorldPoint(Point(120, 70)));
    EXPECT_TRUE(inner->containsWorldPoint(Point(139, 79)));   // inside only at the parent's scale
    EXPECT_FALSE(inner->containsWorldPoint(Point(141, 70)));  // past the right edge
    EXPECT_FALSE(inner->containsWorldPoint(Point(120, 59)));  // below the bottom edge

    inner->setRotation(90.f);  // clockwise: local +x points down in the parent
    // (20, 5) lies 10 to the right of the anchor. After the turn it lies 10 below it, at (10, 0)
    // in the parent, so 100 + 2 * 10 = 120 and 50 + 0 = 50.
    const Point turned = inner->convertToWorldSpace(Point(20, 5));
    EXPECT_NEAR(turned.x, 120.f, 1e-4);
    EXPECT_NEAR(turned.y, 50.f, 1e-4);
}

TEST_F(NodeTest, LayersPlaceTheirOriginAtTheirPosition) {
    Layer* layer = Layer::create();
    layer->setPosition(30, 40);
    EXPECT_EQ(layer->getContentSize(), Size(480, 320));
    // The anchor doesn't shift a layer. Placed by its centre, a 480 by 320 layer would have its
    // origin at (-210, -120).
    const Point origin = layer->convertToWorldSpace(Point(0, 0));
    EXPECT_FLOAT_EQ(origin.x, 30.f);
    EXPECT_FLOAT_EQ(origin.y, 40.f);
}

namespace {
class MyScreenLayer : public Layer {
public:
    static MyScreenLayer* create() { return createAutoreleased<MyScreenLayer>(); }
};
}  // namespace

TEST_F(NodeTest, ClassNamesAreTheUnqualifiedDynamicType) {
    EXPECT_EQ(Layer::create()->getClassName(), "Layer");
    EXPECT_EQ(LayerColor::create()->getClassName(), "LayerColor");
    // Held as a Node and declared in an unnamed namespace, so the name must come from the real
    // type with the qualifier removed.
    Node* n = MyScreenLayer::create();
    EXPECT_EQ(n->getClassName(), "MyScreenLayer");
    EXPECT_NE(dynamic_cast<Layer*>(n), nullptr);
}

TEST_F(NodeTest, RootAndVisibilityInTree) {
    Scene* scene = Scene::create();
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    a->addChild(b);
    EXPECT_EQ(b->getRoot(), scene);
    EXPECT_EQ(b->getScene(), scene);
    EXPECT_TRUE(b->isVisibleInTree());
    // Only the parent's flag changes. isVisible() reports a node's own flag, while
    // isVisibleInTree() also asks its ancestors.
    a->setVisible(false);
    EXPECT_FALSE(b->isVisibleInTree());
    EXPECT_TRUE(b->isVisible());
}

TEST_F(NodeTest, VisitDrawsNegativeZChildrenFirstThenTheNodeThenTheRestAndSkipsHiddenSubtrees) {
    std::vector<int> drawn;
    DrawnNode* parent = DrawnNode::create(0, &drawn);
    parent->addChild(DrawnNode::create(1, &drawn), 1);
    parent->addChild(DrawnNode::create(-1, &drawn), -1);
    parent->addChild(DrawnNode::create(2, &drawn), 0);
    DrawnNode* hidden = DrawnNode::create(3, &drawn);
    hidden->addChild(DrawnNode::create(4, &drawn));
    hidden->setVisible(false);
    parent->addChild(hidden, -2);
    parent->visit();
    // The order by z is 3 (-2), -1 (-1), 2 (0) and 1 (1), with the parent, tag 0, drawn between
    // the negative children and the others. Node 3 is hidden, so its child 4 is left out although
    // its own flag is still set.
    EXPECT_EQ(drawn, (std::vector<int>{-1, 0, 2, 1}));
}
