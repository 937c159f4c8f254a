/*
 * Checks a scrolling announcement strip that takes its texts from the shared data store and clips
 * its label to its own box. The running tests queue texts, call startRoll with the seconds per
 * pass and the number of passes, and count frames of 1/60 s to find the label halfway, the next
 * text or the final fade. The clipping tests draw one frame and read the scissor calls back from
 * the recording GL, then compare them with the strip's box in frame pixels.
 */
#include <gtest/gtest.h>

#include "Widgets/Billboard.h"
#include "engine/gl/GL.h"
#include "widgets/WidgetFixture.h"

using namespace engine;

namespace {

class BillboardTest : public WidgetTest {
protected:
    // The town's strip: 300 x 20 at (90, 290).
    Billboard* townStrip() {
        Scene* scene = runNode(Node::create());
        Billboard* strip = Billboard::create("", Size(300, 20));
        EXPECT_NE(strip, nullptr);
        if (!strip) return nullptr;
        strip->setPosition(Point(90, 290));
        scene->addChild(strip);
        return strip;
    }
    static void queue(const std::string& text) { data()->addBillboardString(text, -1); }
    static std::size_t queued() { return data()->getBillboardStrings()->count(); }
    // The scissor box of the next drawn frame; empty when none was set.
    Rect drawnScissor() {
        // Drops the calls of earlier frames, so the box read below belongs to the one frame
        // stepped here; the last call counts when there are several.
        GLRecorder::shared().clearCalls();
        stepFrames(1);
        const std::vector<GLRecorder::Call> boxes = GLRecorder::shared().callsOf("scissor");
        if (boxes.empty()) return Rect();
        const std::vector<float>& a = boxes.back().args;
        return Rect(a[0], a[1], a[2], a[3]);
    }
};

}  // namespace

TEST_F(BillboardTest, TheStripIsATransparentBandWithItsLabelJustBeyondTheRightEdge) {
    Billboard* strip = townStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getContentSize(), Size(300, 20));
    EXPECT_EQ(strip->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(strip->getOpacity(), 0);
    EXPECT_EQ(strip->getClipSize(), Size(300, 20));
    coreframework::CFLabelStroke* label = strip->getLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), strip);
    EXPECT_EQ(label->getPosition(), Point(300, 10));
    EXPECT_EQ(label->getAnchorPoint(), Point(0, 0.5f));
    EXPECT_EQ(label->getFontName(), "Helvatica");
    EXPECT_FLOAT_EQ(label->getFontSize(), 16);
    EXPECT_FLOAT_EQ(label->getLineWidth(), 1);
    EXPECT_EQ(label->getLineColor(), Color3B(0, 0, 0));
    EXPECT_EQ(strip->getPositionWorldPlace(), Point(90, 290));
}

TEST_F(BillboardTest, QueuedTextsRunOneAfterAnotherThenTheStripFadesOut) {
    Billboard* strip = townStrip();
    ASSERT_NE(strip, nullptr);
    strip->setColor(Color3B(125, 125, 125));
    strip->setOpacity(200);
    for (const char* text : {"一", "二", "三"}) queue(text);
    strip->startRoll(10, 1);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->getLabel()->getString(), "一");
    EXPECT_EQ(queued(), 2u);  // taken off at once
    EXPECT_TRUE(logged("一"));
    EXPECT_EQ(strip->getLabel()->getPosition(), Point(300, 10));
    // The label's width depends on the text, so the halfway position is computed from it: the run
    // goes from x = 300 to x = -width, and a width of 16 would give (300 - 16) / 2 = 142.
    const float width = strip->getLabel()->getContentSize().width;

    stepFrames(1);
    stepFrames(300);  // half a pass
    EXPECT_NEAR(strip->getLabel()->getPositionX(), (300 - width) / 2, 0.01);
    stepFrames(300);
    EXPECT_EQ(strip->getLabel()->getString(), "二");
    EXPECT_EQ(strip->getLabel()->getPosition(), Point(300, 10));
    EXPECT_EQ(strip->getOpacity(), 200);  // no fade between texts
    stepFrames(600);
    EXPECT_EQ(strip->getLabel()->getString(), "三");
    EXPECT_EQ(queued(), 0u);
    stepFrames(600);
    // The last one has left: 0.5 s of fading.
    EXPECT_TRUE(strip->isVisible());
    stepFrames(15);
    EXPECT_LT(strip->getOpacity(), 200);
    EXPECT_GT(strip->getOpacity(), 0);
    stepFrames(15);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(strip->getOpacity(), 255);  // ready for the next show
    EXPECT_EQ(strip->numberOfRunningActions(), 0u);
}

TEST_F(BillboardTest, ATextQueuedWhileRunningFollowsWithoutAFade) {
    Billboard* strip = townStrip();
    ASSERT_NE(strip, nullptr);
    queue("first");
    strip->startRoll(10, 1);
    stepFrames(1);
    stepFrames(300);
    // Queued 5 s into the 10 s pass: the store is read again when the pass ends, so this text
    // still counts. A fade would show as a running action on the strip.
    queue("second");
    stepFrames(300);
    EXPECT_EQ(strip->getLabel()->getString(), "second");
    EXPECT_EQ(strip->numberOfRunningActions(), 0u);
    EXPECT_TRUE(strip->isVisible());
}

TEST_F(BillboardTest, PassesRepeatTheRunAndNoneDoNothing) {
    Billboard* strip = townStrip();
    ASSERT_NE(strip, nullptr);
    strip->setVisible(false);
    queue("twice");
    // Zero passes change nothing: the hidden strip stays hidden and the text stays queued for the
    // next call.
    strip->startRoll(2, 0);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(queued(), 1u);
    strip->startRoll(2, 2);
    stepFrames(1);
    // A pass takes 2 s, so the label is a quarter of the way through the second one, at 300 - (300
    // + width) / 4, between the two bounds checked here.
    stepFrames(150);  // 2.5 s: in the second pass
    EXPECT_EQ(strip->getLabel()->getString(), "twice");
    EXPECT_LT(strip->getLabel()->getPositionX(), 300);
    EXPECT_GT(strip->getLabel()->getPositionX(), 0);
    stepFrames(90);  // 4 s: both passes done, fading
    EXPECT_GT(strip->numberOfRunningActions(), 0u);
    stepFrames(30);
    EXPECT_FALSE(strip->isVisible());
}

TEST_F(BillboardTest, AnnouncementsAreShownAndLoggedAsTheyAre) {
    Billboard* strip = townStrip();
    ASSERT_NE(strip, nullptr);
    // Percent sequences would be altered if the text were used as a format string, so the label
    // and the log must both give back the same characters.
    queue("100%s%n%d");
    strip->startRoll(10, 1);
    EXPECT_EQ(strip->getLabel()->getString(), "100%s%n%d");
    EXPECT_TRUE(logged("100%s%n%d"));
}

TEST_F(BillboardTest, TheClipIsTheStripInFramePixelsThroughTheViewsScaleAndLetterbox) {
    Billboard* strip = townStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(drawnScissor(), Rect(90, 290, 300, 20));
    EXPECT_FALSE(GLRecorder::shared().isEnabled(GL_SCISSOR_TEST));  // off again after the strip

    // A 16:9 frame shows the 3:2 picture at scale 2 with 88 pixels beside it.
    View* view = director()->getOpenGLView();
    view->setFrameSize(1136, 640);
    // ShowAll takes the smaller of 1136 / 480 = 2.37 and 640 / 320 = 2; the picture is then 960
    // pixels wide, which leaves (1136 - 960) / 2 = 88 on each side.
    view->setDesignResolutionSize(480, 320, View::Policy::ShowAll);
    EXPECT_EQ(drawnScissor(), Rect(90 * 2 + 88, 290 * 2, 600, 40));
    EXPECT_EQ(strip->getClipRectInFrame(), Rect(268, 580, 600, 40));
    // The strip's own scale sizes the band; the offset stays the view's.
    strip->setScale(1.5f);
    EXPECT_EQ(strip->getClipRectInFrame(), Rect(268, 580, 900, 60));
    // Ancestors' positions count.
    Node* holder = Node::create();
    holder->setPosition(Point(10, -100));
    strip->getParent()->addChild(holder);
    RefPtr<Billboard> keep(strip);
    strip->removeFromParentAndCleanup(false);
    holder->addChild(strip);
    // 10 + 90 = 100 and -100 + 290 = 190; in frame pixels that is 100 * 2 + 88 = 288 and 190 * 2 =
    // 380.
    EXPECT_EQ(strip->getPositionWorldPlace(), Point(100, 190));
    EXPECT_EQ(strip->getClipRectInFrame(), Rect(288, 380, 900, 60));
}

TEST_F(BillboardTest, AStripOfNoSizeIsNotClipped) {
    Scene* scene = runNode(Node::create());
    Billboard* strip = Billboard::create("free", Size(0, 0));
    ASSERT_NE(strip, nullptr);
    scene->addChild(strip);
    EXPECT_EQ(drawnScissor(), Rect());
    EXPECT_TRUE(GLRecorder::shared().callsOf("enable").empty() ||
                GLRecorder::shared().callsOf("enable").back().args.front() != GL_SCISSOR_TEST);
}
