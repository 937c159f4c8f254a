/*
 * Checks how a Scale9Sprite cuts its image into nine cells, lays them out at a chosen size and
 * turns them into triangles. Cells run row by row from the bottom left, so index 0 is the
 * bottom-left corner, 4 the centre and 8 the top right. Cap insets are given as a rectangle
 * measured from the image's top left, while destinations are measured from the bottom left, so
 * vertical values swap ends between the two. The later tests look at recorded GL calls, canvas
 * stamps and single vertices.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/RenderTexture.h"
#include "engine/ui/Scale9Sprite.h"

using namespace engine;

namespace {
class Scale9SpriteTest : public UiFixture {};
using Piece = Scale9Sprite::Piece;

// Reduces the pieces to their destination rectangles, in cell order, for comparison as one list.
std::vector<Rect> dests(const Scale9Sprite* s) {
    std::vector<Rect> out;
    for (const auto& p : s->getPieces()) out.push_back(p.dest);
    return out;
}
}  // namespace

TEST_F(Scale9SpriteTest, APreferredSizeStretchesTheMiddleAndKeepsTheCorners) {
    png("Dialog/dlg_bg.png", 30, 30);
    // The cap rectangle marks the stretching middle of the 30 by 30 image. Left and top are its
    // origin, 10 and 5; right is 30 - 10 - 10 = 10 and bottom is 30 - 5 - 15 = 10.
    Scale9Sprite* box = Scale9Sprite::create("Dialog/dlg_bg.png", Rect(), Rect(10, 5, 10, 15));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getOriginalSize(), Size(30, 30));
    EXPECT_EQ(box->getContentSize(), Size(30, 30));
    EXPECT_EQ(box->getAnchorPoint(), Point(0.5f, 0.5f));
    EXPECT_EQ(box->getInsetLeft(), 10);
    EXPECT_EQ(box->getInsetTop(), 5);
    EXPECT_EQ(box->getInsetRight(), 10);
    EXPECT_EQ(box->getInsetBottom(), 10);

    box->setPreferredSize(Size(350, 220));
    EXPECT_EQ(box->getPreferredSize(), Size(350, 220));
    EXPECT_EQ(box->getContentSize(), Size(350, 220));
    // The borders keep their size and the middle takes the rest: 350 - 10 - 10 = 330 wide and 220
    // - 10 - 5 = 205 high, so the top row starts at 10 + 205 = 215.
    const std::vector<Rect> expected = {
        Rect(0, 0, 10, 10),   Rect(10, 0, 330, 10),   Rect(340, 0, 10, 10),    // bottom row
        Rect(0, 10, 10, 205), Rect(10, 10, 330, 205), Rect(340, 10, 10, 205),  // middle row
        Rect(0, 215, 10, 5),  Rect(10, 215, 330, 5),  Rect(340, 215, 10, 5),   // top row
    };
    EXPECT_EQ(dests(box), expected);
    // The bottom-left cell shows the image's bottom-left corner (image rows run downwards).
    EXPECT_EQ(box->getPieces()[0].source, Rect(0, 20, 10, 10));
    // The top-right cell comes from image row 0 and is only as high as the top inset, 5.
    EXPECT_EQ(box->getPieces()[8].source, Rect(20, 0, 10, 5));
}

TEST_F(Scale9SpriteTest, DefaultInsetsAreTheMiddleThird) {
    png("btn.png", 60, 30);
    Scale9Sprite* btn = Scale9Sprite::create("btn.png");
    ASSERT_NE(btn, nullptr);
    // Without a cap rectangle each border is a third of the image: 60 / 3 = 20 across and 30 / 3 =
    // 10 down.
    EXPECT_EQ(btn->getInsetLeft(), 20);
    EXPECT_EQ(btn->getInsetRight(), 20);
    EXPECT_EQ(btn->getInsetTop(), 10);
    EXPECT_EQ(btn->getInsetBottom(), 10);
    btn->setPreferredSize(Size(110, 40));
    // The centre cell gets 110 - 2 * 20 = 70 by 40 - 2 * 10 = 20.
    EXPECT_EQ(btn->getPieces()[4].dest, Rect(20, 10, 70, 20));
}

TEST_F(Scale9SpriteTest, ASizeBelowTheBordersSqueezesThem) {
    png("tick.png", 40, 40);
    Scale9Sprite* tick = Scale9Sprite::create("tick.png", Rect(), Rect(10, 10, 20, 20));
    // The borders need 20 in each direction. A width of 10 halves them to 5 and leaves no middle
    // column; a height of 30 is enough, so the rows stay 10 high. The two axes are squeezed
    // independently.
    tick->setPreferredSize(Size(10, 30));
    EXPECT_EQ(tick->getPieces()[0].dest, Rect(0, 0, 5, 10));
    EXPECT_EQ(tick->getPieces()[1].dest.size.width, 0);
    EXPECT_EQ(tick->getPieces()[2].dest, Rect(5, 0, 5, 10));
    EXPECT_EQ(tick->getPieces()[4].dest, Rect(5, 10, 0, 10));
}

TEST_F(Scale9SpriteTest, FromFramesAndChangingImage) {
    png("Scene/Main.png", 64, 64);
    sheet("Scene/Main.plist", "Main.png", {{"Main_imgCircle.png", "{{0,0},{24,24}}"}, {"big.png", "{{0,24},{30,36}}"}});
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Scene/Main.plist");
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("none.png"), nullptr);
    EXPECT_EQ(Scale9Sprite::create("none.png"), nullptr);

    Scale9Sprite* circle = Scale9Sprite::createWithSpriteFrameName("Main_imgCircle.png");
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->getContentSize(), Size(24, 24));
    EXPECT_EQ(circle->getDisplayFrameName(), "Main_imgCircle.png");

    circle->setPreferredSize(Size(50, 50));
    circle->setSpriteFrame(SpriteFrameCache::getInstance()->spriteFrameByName("big.png"));
    // The preferred size survives the change of image, while the original size and the insets
    // follow the new one.
    EXPECT_EQ(circle->getContentSize(), Size(50, 50));
    EXPECT_EQ(circle->getOriginalSize(), Size(30, 36));
    // Worked out again as a third of the new width, 30 / 3; the old frame would have given 8.
    EXPECT_EQ(circle->getInsetLeft(), 10);

    // Makes another sprite on the same frame. Its right inset is 30 - 1 - 28 = 1.
    Scale9Sprite* again = circle->resizableSpriteWithCapInsets(Rect(1, 1, 28, 34));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getInsetRight(), 1);
    EXPECT_EQ(again->getSpriteFrame(), circle->getSpriteFrame());
}

TEST_F(Scale9SpriteTest, DrawsItsNineCellsInOneDrawAsOneStamp) {
    png("b.png", 30, 30);
    Scale9Sprite* box = Scale9Sprite::create("b.png");
    box->setPreferredSize(Size(100, 50));
    RenderTexture* canvas = RenderTexture::create(100, 50);
    // Reset after the sprite and the canvas are made, so calls from their creation do not enter
    // the list.
    GLRecorder::shared().reset();
    canvas->begin();
    box->visit();
    canvas->end();
    // The shared state once, the attributes pointed at all nine cells, one draw of their triangles.
    std::vector<std::string> ops;
    for (const auto& c : GLRecorder::shared().calls()) ops.emplace_back(c.op);
    // The first and last entries switch to the canvas and back. The three attributes are the
    // position, colour and texture coordinates of a vertex.
    EXPECT_EQ(ops, (std::vector<std::string>{"bindFramebuffer", "useProgram", "uniform", "blendFunc", "bindTexture",
                                             "enableVertexAttrib", "enableVertexAttrib", "enableVertexAttrib",
                                             "vertexAttribPointer", "vertexAttribPointer", "vertexAttribPointer",
                                             "drawArrays", "bindFramebuffer"}));
    EXPECT_EQ(GLRecorder::shared().drawCalls(), 1u);
    // Nine cells of two triangles with three corners each make 54 vertices.
    EXPECT_EQ(GLRecorder::shared().callsOf("drawArrays")[0].args, (std::vector<float>{float(GL_TRIANGLES), 0, 54}));
    ASSERT_EQ(canvas->getStamps().size(), 1u);
    EXPECT_EQ(canvas->getStamps()[0].frameName, "b.png");
    EXPECT_EQ(canvas->getStamps()[0].contentSize, Size(100, 50));
}

TEST_F(Scale9SpriteTest, EachInsetSetterMovesOneBorderOnly) {
    png("Dialog/dlg_bg.png", 30, 30);
    Scale9Sprite* box = Scale9Sprite::create("Dialog/dlg_bg.png", Rect(), Rect(10, 5, 10, 15));  // 10, 5, 10, 10
    box->setInsetLeft(4);
    // A setter moves one edge and the opposite inset stays: the width becomes 30 - 4 - 10 = 16.
    EXPECT_EQ(box->getCapInsets(), Rect(4, 5, 16, 15));
    box->setInsetTop(2);
    // The height becomes 30 - 2 - 10 = 18, keeping the bottom at 10.
    EXPECT_EQ(box->getCapInsets(), Rect(4, 2, 16, 18));
    box->setInsetRight(6);
    // Now the origin stays and only the width grows: 30 - 4 - 6 = 20.
    EXPECT_EQ(box->getCapInsets(), Rect(4, 2, 20, 18));
    box->setInsetBottom(8);
    // Likewise for the height: 30 - 2 - 8 = 20.
    EXPECT_EQ(box->getCapInsets(), Rect(4, 2, 20, 20));
    EXPECT_EQ(box->getInsetLeft(), 4);
    EXPECT_EQ(box->getInsetTop(), 2);
    EXPECT_EQ(box->getInsetRight(), 6);
    EXPECT_EQ(box->getInsetBottom(), 8);
}

TEST_F(Scale9SpriteTest, ItsTrianglesCoverEachCellWithItsPartOfTheFrame) {
    png("Scene/Sheet.png", 128, 128);
    sheet("Scene/Sheet.plist", "Sheet.png",
          {{"flat.png", "{{8,16},{30,36}}"}, {"turned.png", "{{64,0},{30,36}}", true}});
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Scene/Sheet.plist");
    // For the flat frame the image point is added to the frame's origin (8, 16): (0, 36) lands on
    // (8, 52) and (10, 24) on (18, 40). For the turned one, u is 64 + 36 - y and v is x: the same
    // points land on (64, 0) and (76, 10). All are divided by the texture size of 128.
    struct Case {
        const char* frame;
        Tex2F bottomLeft, topRight;  // of the bottom-left cell: the image's (0, 36) and (10, 24)
    } cases[] = {
        {"flat.png", {8.f / 128, 52.f / 128}, {18.f / 128, 40.f / 128}},
        // Turned a quarter clockwise: the image's x runs down the texture, its y from right to left.
        {"turned.png", {64.f / 128, 0.f}, {76.f / 128, 10.f / 128}},
    };
    for (const Case& c : cases) {
        Scale9Sprite* box = Scale9Sprite::createWithSpriteFrameName(c.frame, Rect(10, 12, 10, 12));
        box->setPreferredSize(Size(100, 50));
        box->setOpacity(128);
        ASSERT_EQ(box->getVertexCount(), 54u) << c.frame;
        const V3F_C4B_T2F* v = box->getVertices();
        // Cell by cell, two triangles: bottom left, bottom right, top left; top left, bottom right, top right.
        const std::array<Piece, 9>& pieces = box->getPieces();
        // Vertex 0 of a cell is its bottom left and vertex 5 its top right. Vertices 2 and 3 are
        // both the top left, and 1 and 4 both the bottom right, so their texture coordinates must
        // agree.
        for (std::size_t i = 0; i < 9; ++i) {
            const Rect& d = pieces[i].dest;
            EXPECT_EQ(v[i * 6].vertices.x, d.getMinX());
            EXPECT_EQ(v[i * 6].vertices.y, d.getMinY());
            EXPECT_EQ(v[i * 6 + 5].vertices.x, d.getMaxX());
            EXPECT_EQ(v[i * 6 + 5].vertices.y, d.getMaxY());
            EXPECT_EQ(v[i * 6 + 2].texCoords.u, v[i * 6 + 3].texCoords.u);
            EXPECT_EQ(v[i * 6 + 1].texCoords.v, v[i * 6 + 4].texCoords.v);
        }
        EXPECT_FLOAT_EQ(v[0].texCoords.u, c.bottomLeft.u) << c.frame;
        EXPECT_FLOAT_EQ(v[0].texCoords.v, c.bottomLeft.v) << c.frame;
        EXPECT_FLOAT_EQ(v[5].texCoords.u, c.topRight.u) << c.frame;
        EXPECT_FLOAT_EQ(v[5].texCoords.v, c.topRight.v) << c.frame;
        // The sprite's colour is white, so every channel is 255 * 128 / 255 = 128.
        EXPECT_EQ(v[0].colors, Color4B(128, 128, 128, 128)) << "premultiplied: the colour scaled by the opacity";
    }

    // A size below the borders leaves no centre: its cells draw nothing.
    Scale9Sprite* small = Scale9Sprite::createWithSpriteFrameName("flat.png", Rect(10, 12, 10, 12));
    small->setContentSize(Size(10, 12));
    // Borders of 10 and 10 fill the width and 12 and 12 the height, so the middle row and column
    // vanish. Only the four corners still have an area, with six vertices each.
    EXPECT_EQ(small->getVertexCount(), 4u * 6);
    small->setContentSize(Size(100, 50));
    // Growing again brings the five skipped cells back.
    EXPECT_EQ(small->getVertexCount(), 9u * 6) << "laid out again";
}
