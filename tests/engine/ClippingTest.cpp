/*
 * Checks the scissor box a clipping node sets while its children are drawn. A probe child notes
 * the OpenGL state from inside its own draw call, because the clipper switches the test off again
 * before a step returns. Other tests ask the node for its box directly, without drawing. Boxes are
 * checked in frame pixels or world units, depending on the method asked.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/ClippingRectNode.h"

using namespace engine;

namespace {

class ClippingTest : public UiFixture {};

// Notes the scissor state each time it is drawn.
class Probe : public Node {
public:
    static Probe* create() { return createAutoreleased<Probe>(); }
    void draw() override {
        // Both lists get one entry per draw, so an index is the number of the draw and the size
        // tells how often the node was drawn.
        enabled.push_back(glIsEnabled(GL_SCISSOR_TEST));
        boxes.push_back(GLRecorder::shared().scissorBox());
    }
    std::vector<bool> enabled;
    std::vector<Rect> boxes;
};

}  // namespace

TEST_F(ClippingTest, TheScissorBoxIsInFramePixelsWithScaleAndLetterbox) {
    // 1280 x 720 shows the 480 x 320 design at 2.25, 100 pixels in from each side.
    director()->getOpenGLView()->setFrameSize(1280, 720);
    director()->getOpenGLView()->setDesignResolutionSize(480, 320, View::Policy::ShowAll);
    Layer* layer = Layer::create();
    layer->setPosition(100, 100);
    ClippingRectNode* strip = ClippingRectNode::create(Rect(0, 0, 300, 20));
    strip->setPosition(10, 20);
    Probe* probe = Probe::create();
    strip->addChild(probe);
    layer->addChild(strip);
    Scene* scene = Scene::create();
    scene->addChild(layer);
    director()->runWithScene(scene);
    step();

    ASSERT_EQ(probe->enabled.size(), 1u);
    EXPECT_TRUE(probe->enabled[0]);
    // (110, 120, 300, 20) in design units is (347.5, 270, 675, 45) in pixels, rounded outwards.
    EXPECT_EQ(probe->boxes[0], Rect(347, 270, 676, 45));
    EXPECT_EQ(strip->getClippingRectInFrame(), Rect(347, 270, 676, 45));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));  // off again after the children

    std::vector<std::string> ops;
    // Enable and disable are collected for any capability, so the expected list also shows that
    // nothing else is switched while this scene is drawn.
    for (const auto& c : GLRecorder::shared().calls())
        if (c.op == "enable" || c.op == "disable" || c.op == "scissor") ops.emplace_back(c.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"enable", "scissor", "disable"}));
}

TEST_F(ClippingTest, TheNodesOwnScaleAndContentRectangle) {
    ClippingRectNode* clip = ClippingRectNode::create();
    clip->setContentSize(Size(100, 50));
    clip->setPosition(40, 30);
    clip->setScale(2.f);
    // With no rectangle given, the region is the content size starting at the node's origin.
    EXPECT_EQ(clip->getClippingRegion(), Rect(0, 0, 100, 50));
    // The node's own scale applies to the region: 100 x 50 at scale 2 is 200 x 100, starting at
    // the node's position.
    EXPECT_EQ(clip->getClippingRectInFrame(), Rect(40, 30, 200, 100));
}

TEST_F(ClippingTest, NestedClippersIntersectAndRestoreTheOuterBox) {
    ClippingRectNode* outer = ClippingRectNode::create(Rect(0, 0, 200, 100));
    ClippingRectNode* inner = ClippingRectNode::create(Rect(150, 50, 100, 100));
    Probe* inside = Probe::create();
    Probe* after = Probe::create();
    inner->addChild(inside);
    outer->addChild(inner);
    // Added after the inner clipper, this probe is drawn once that one is done, so it sees the box
    // the inner clipper leaves behind.
    outer->addChild(after);
    Scene* scene = Scene::create();
    scene->addChild(outer);
    director()->runWithScene(scene);
    step();
    // The outer box spans 0 to 200 by 0 to 100 and the inner one 150 to 250 by 50 to 150. They
    // share 150 to 200 by 50 to 100, hence 50 x 50.
    EXPECT_EQ(inside->boxes.at(0), Rect(150, 50, 50, 50));
    EXPECT_EQ(after->boxes.at(0), Rect(0, 0, 200, 100));
    EXPECT_TRUE(after->enabled.at(0));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    // Switched off it draws unclipped; hidden it draws nothing.
    outer->setClippingEnabled(false);
    step();
    EXPECT_FALSE(after->enabled.at(1));
    outer->setVisible(false);
    step();
    // Still two entries: the step with the hidden parent did not reach the probe.
    EXPECT_EQ(after->enabled.size(), 2u);
}

TEST_F(ClippingTest, TellsTheWorldBoxItClipsItsChildrenToWhileEnabled) {
    Layer* layer = Layer::create();
    layer->setPosition(100, 100);
    ClippingRectNode* strip = ClippingRectNode::create(Rect(5, 0, 30, 20));
    strip->setPosition(10, 20);
    layer->addChild(strip);
    Rect box;
    ASSERT_TRUE(strip->getChildClipBox(box));
    // The offsets add up along the parents: x is 100 + 10 + 5 = 115 and y is 100 + 20 + 0 = 120.
    // No scene or step is needed for this.
    EXPECT_EQ(box, Rect(115, 120, 30, 20));
    strip->setClippingEnabled(false);
    // False means that the children are not clipped, so a caller must not rely on the box in that
    // case.
    EXPECT_FALSE(strip->getChildClipBox(box));
}
