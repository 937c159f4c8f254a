/*
 * Checks that a RenderTexture records one stamp for each draw made while it is the current canvas,
 * and that the canvas is itself a node showing its result through a child sprite. Drawing is done
 * by calling visit between begin and end. Canvases nest: an inner begin takes over the draws until
 * its end hands them back to the outer one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "engine/ui/Label.h"
#include "engine/ui/RenderTexture.h"

using namespace engine;

namespace {
class RenderTextureTest : public UiFixture {};
}  // namespace

TEST_F(RenderTextureTest, RecordsAStampForEachDrawBetweenBeginAndEnd) {
    // The outline of a label: stamped around its centre, then the text itself.
    LabelTTF* label = LabelTTF::create("abcd", "Helvetica", 20);
    // The parent's offset makes the label's own position and its world position differ, so a stamp
    // that mixed them up would fail.
    Node* holder = Node::create();
    holder->setPosition(100, 50);
    holder->addChild(label);
    label->setColor(colors::black);
    label->setBlendFunc(kBlendFuncAdditive);
    RenderTexture* canvas = RenderTexture::create(42, 22);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(RenderTexture::current(), nullptr);

    canvas->beginWithClear(0, 0, 0, 0);
    EXPECT_EQ(RenderTexture::current(), canvas);
    // Half of the 42 by 22 canvas.
    const Point centre(21, 11);
    // Steps of 45 degrees below 360 give eight visits, hence eight stamps.
    for (int a = 0; a < 360; a += 45) {
        const float r = static_cast<float>(a) * static_cast<float>(M_PI) / 180.f;
        label->setPosition(centre + Point(std::sin(r), std::cos(r)));
        label->visit();
    }
    canvas->end();
    EXPECT_EQ(RenderTexture::current(), nullptr);

    ASSERT_EQ(canvas->getStamps().size(), 8u);
    const DrawStamp& first = canvas->getStamps()[0];
    EXPECT_EQ(first.node, label);
    EXPECT_EQ(first.className, "LabelTTF");
    EXPECT_EQ(first.text, "abcd");
    // At angle 0 the sine is 0 and the cosine 1, so the first stamp lies one unit above the
    // centre: (21, 11 + 1). The holder's (100, 50) then gives (121, 62) in world space.
    EXPECT_EQ(first.position, Point(21, 12));
    EXPECT_EQ(first.worldPosition, Point(121, 62));
    EXPECT_EQ(first.color, colors::black);
    EXPECT_EQ(first.opacity, 255);
    EXPECT_EQ(first.blendFunc, kBlendFuncAdditive);
    EXPECT_EQ(first.contentSize, Size(40, 20));

    // Outside begin/end nothing is recorded; a clear empties the canvas.
    label->visit();
    EXPECT_EQ(canvas->getStamps().size(), 8u);
    canvas->clear(0, 0, 0, 0);
    EXPECT_TRUE(canvas->getStamps().empty());
    // beginWithClear counted as the first clear.
    EXPECT_EQ(canvas->getClearCount(), 2u);
}

TEST_F(RenderTextureTest, ItIsANodeShowingTheCanvasThroughASprite) {
    RenderTexture* canvas = RenderTexture::create(42, 22);
    ASSERT_NE(canvas->getSprite(), nullptr);
    EXPECT_EQ(canvas->getChildrenCount(), 1u);
    EXPECT_EQ(canvas->getChildAt(0), canvas->getSprite());
    EXPECT_EQ(canvas->getSprite()->getContentSize(), Size(42, 22));
    EXPECT_EQ(canvas->getSprite()->getPosition(), Point(0, 0));
    // A canvas without width is refused with null.
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);

    director()->setContentScaleFactor(2.f);
    RenderTexture* hd = RenderTexture::create(42, 22);
    // Pixels follow the scale factor, 42 * 2 by 22 * 2, while the size in points stays as asked.
    EXPECT_EQ(hd->getSprite()->getTexture()->getContentSizeInPixels(), Size(84, 44));
    EXPECT_EQ(hd->getSprite()->getContentSize(), Size(42, 22));
}

TEST_F(RenderTextureTest, NestedCanvasesTakeTheirOwnDraws) {
    LabelTTF* label = LabelTTF::create("x", "Helvetica", 10);
    RenderTexture* outer = RenderTexture::create(10, 10);
    RenderTexture* inner = RenderTexture::create(10, 10);
    outer->begin();
    label->visit();
    inner->begin();
    label->visit();
    label->visit();
    inner->end();
    inner->visit();  // the inner canvas drawn into the outer one
    outer->end();
    EXPECT_EQ(inner->getStamps().size(), 2u);
    ASSERT_EQ(outer->getStamps().size(), 2u);
    // The outer canvas holds the label and then the inner canvas, stamped as its sprite and not as
    // the RenderTexture node.
    EXPECT_EQ(outer->getStamps()[1].node, inner->getSprite());
}

TEST_F(RenderTextureTest, ACanvasDestroyedWhileDrawingLeavesNoneCurrent) {
    {
        RefPtr<RenderTexture> canvas = RenderTexture::create(4, 4);
        // Lets go of the reference that create left to the autorelease pool, so leaving the scope
        // really destroys the canvas.
        step();  // only our reference is left
        // There is no matching end on purpose: the destructor has to give up the current canvas by
        // itself.
        canvas->begin();
    }
    EXPECT_EQ(RenderTexture::current(), nullptr);
}
