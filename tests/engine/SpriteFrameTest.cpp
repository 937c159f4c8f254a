/*
 * Tests how a sheet, a plist of named rectangles over one image, becomes frames in the shared
 * SpriteFrameCache, and how those frames are looked up, measured, removed and kept alive. The
 * fixture prepares one image and one sheet, but the tests load the sheet themselves, as loading is
 * part of what they check. Frames of a sheet share its texture, and the cache can drop them by
 * name, by sheet, by texture or when nobody else holds them. The expected counts rely on a cache
 * that is empty when a test begins.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/SpriteFrame.h"

using namespace engine;

namespace {

class SpriteFrameTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        png("Scene/Battle/Battle.png", 128, 64);
        // Three kinds of frame: a plain one, a rotated one whose rectangle is written with spaces,
        // and a trimmed one, where 60 x 30 pixels are kept of a 64 x 40 picture with an offset of
        // (-2, 3).
        sheet("Scene/Battle/Battle.plist", "Battle.png",
              {{"Battle_HP.png", "{{2,40},{96,8}}"},
               {"Battle_MP.png", "{{2, 50}, {96, 6}}", true},
               {"Battle_chaInfo.png", "{{0,0},{60,30}}", false, "{-2,3}", "{64,40}"}});
    }
    SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }
};

}  // namespace

TEST_F(SpriteFrameTest, LoadsFramesOfASheetByName) {
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("Scene/Battle/Battle.plist"));
    EXPECT_EQ(cache()->count(), 3u);

    SpriteFrame* hp = cache()->spriteFrameByName("Battle_HP.png");
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(hp->getRect(), Rect(2, 40, 96, 8));
    EXPECT_FALSE(hp->isRotated());
    // The sheet gives this frame no offset or original size, so they fall back to zero and to the
    // size of the rectangle.
    EXPECT_EQ(hp->getOffset(), Point(0, 0));
    EXPECT_EQ(hp->getOriginalSize(), Size(96, 8));
    EXPECT_EQ(hp->getName(), "Battle_HP.png");
    ASSERT_NE(hp->getTexture(), nullptr);
    // The sheet names just "Battle.png"; the path is resolved in the folder of the plist.
    EXPECT_EQ(hp->getTexture()->getPath(), m_dir.file("Scene/Battle/Battle.png"));

    SpriteFrame* mp = cache()->spriteFrameByName("Battle_MP.png");
    ASSERT_NE(mp, nullptr);
    EXPECT_TRUE(mp->isRotated());
    // The rectangle of a rotated frame keeps the upright width and height, 96 x 6.
    EXPECT_EQ(mp->getRect(), Rect(2, 50, 96, 6));
    EXPECT_EQ(mp->getTexture(), hp->getTexture());

    SpriteFrame* info = cache()->spriteFrameByName("Battle_chaInfo.png");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getOffset(), Point(-2, 3));
    EXPECT_EQ(info->getOriginalSize(), Size(64, 40));
}

TEST_F(SpriteFrameTest, AMissingFrameNameIsNullAndLogged) {
    LogCapture log;
    cache()->addSpriteFramesWithFile("Scene/Battle/Battle.plist");
    EXPECT_EQ(cache()->spriteFrameByName("Battle_SP.png"), nullptr);
    // Counted before hasSpriteFrame is asked, so the one message belongs to the lookup above.
    EXPECT_EQ(log.count("Battle_SP.png"), 1u);
    EXPECT_FALSE(cache()->hasSpriteFrame("Battle_SP.png"));
}

TEST_F(SpriteFrameTest, RectanglesAreInPointsUnderAContentScale) {
    director()->setContentScaleFactor(2.f);
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("Scene/Battle/Battle.plist"));
    SpriteFrame* info = cache()->spriteFrameByName("Battle_chaInfo.png");
    ASSERT_NE(info, nullptr);
    // Points are pixels divided by the scale of 2: 60 x 30 becomes 30 x 15, the offset (-2, 3)
    // becomes (-1, 1.5) and 64 x 40 becomes 32 x 20. The pixel rectangle stays as the sheet has
    // it.
    EXPECT_EQ(info->getRect(), Rect(0, 0, 30, 15));
    EXPECT_EQ(info->getRectInPixels(), Rect(0, 0, 60, 30));
    EXPECT_EQ(info->getOffset(), Point(-1, 1.5f));
    EXPECT_EQ(info->getOriginalSize(), Size(32, 20));
}

TEST_F(SpriteFrameTest, RemovingASheetsFramesAndLoadingItAgain) {
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("Scene/Battle/Battle.plist"));
    // This frame uses the sheet's image but is not listed in the sheet, so removing the sheet's
    // frames must leave it.
    cache()->addSpriteFrame(SpriteFrame::createWithTexture(
                                TextureCache::getInstance()->addImage("Scene/Battle/Battle.png"), Rect(0, 0, 4, 4)),
                            "Other.png");
    EXPECT_EQ(cache()->frameNamesOfFile("Scene/Battle/Battle.plist").size(), 3u);

    cache()->removeSpriteFramesFromFile("Scene/Battle/Battle.plist");
    EXPECT_EQ(cache()->count(), 1u);
    EXPECT_TRUE(cache()->hasSpriteFrame("Other.png"));

    // Removal also has to forget that the sheet was loaded; a cache that skipped known sheets
    // would stay at one frame instead of 3 + 1.
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("Scene/Battle/Battle.plist"));
    EXPECT_EQ(cache()->count(), 4u);

    // One frame removed by name: loading the sheet again brings it back.
    cache()->removeSpriteFrameByName("Battle_HP.png");
    EXPECT_FALSE(cache()->hasSpriteFrame("Battle_HP.png"));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("Scene/Battle/Battle.plist"));
    EXPECT_TRUE(cache()->hasSpriteFrame("Battle_HP.png"));
}

TEST_F(SpriteFrameTest, FramesStillHeldOutliveTheirRemoval) {
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("Scene/Battle/Battle.plist"));
    RefPtr<SpriteFrame> held = cache()->spriteFrameByName("Battle_HP.png");
    // Until the pool lets go, its references would make the frames look used and
    // removeUnusedSpriteFrames would keep them.
    step();  // the frames' first references leave with the pool
    cache()->removeUnusedSpriteFrames();
    EXPECT_EQ(cache()->count(), 1u);
    // Removal by texture takes frames out even while they are in use. The RefPtr keeps its frame
    // alive, so its rectangle can still be read below.
    cache()->removeSpriteFramesFromTexture(held->getTexture());
    EXPECT_EQ(cache()->count(), 0u);
    EXPECT_EQ(held->getRect(), Rect(2, 40, 96, 8));
}

TEST_F(SpriteFrameTest, TheTextureDefaultsToThePlistsNameAsPng) {
    png("TipsArtFont.png", 64, 16);
    sheet("TipsArtFont.plist", "", {{"TipsArtFont1.png", "{{0,0},{8,16}}"}});
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("TipsArtFont.plist"));
    SpriteFrame* one = cache()->spriteFrameByName("TipsArtFont1.png");
    ASSERT_NE(one, nullptr);
    // TipsArtFont.plist gives TipsArtFont.png in the same folder.
    EXPECT_EQ(one->getTexture()->getPath(), m_dir.file("TipsArtFont.png"));
}

TEST_F(SpriteFrameTest, BrokenSheetsAndFramesAreSkippedAndLogged) {
    LogCapture log;
    EXPECT_FALSE(cache()->addSpriteFramesWithFile("missing.plist"));
    sheet("NoTexture.plist", "Nowhere.png", {{"a.png", "{{0,0},{1,1}}"}});
    // Without its image the whole sheet fails, and none of its frames is added.
    EXPECT_FALSE(cache()->addSpriteFramesWithFile("NoTexture.plist"));
    EXPECT_FALSE(cache()->hasSpriteFrame("a.png"));

    png("Bad.png", 16, 16);
    sheet("Bad.plist", "Bad.png",
          {{"good.png", "{{0,0},{4,4}}"},
           {"three.png", "{{0,0},{4}}"},
           {"words.png", "{{a,b},{c,d}}"},
           {"negative.png", "{{0,0},{-4,4}}"},
           {"badOffset.png", "{{0,0},{4,4}}", false, "{1}"}});
    // A bad frame does not fail its sheet: one of the five is kept, and the other four are logged
    // for a size with one number, words for numbers, a negative width and an offset with one
    // number.
    EXPECT_TRUE(cache()->addSpriteFramesWithFile("Bad.plist"));
    EXPECT_TRUE(cache()->hasSpriteFrame("good.png"));
    EXPECT_EQ(cache()->count(), 1u);
    EXPECT_EQ(log.count("bad frame"), 4u);

    // The text breaks off before its closing tags.
    text("NotAPlist.plist", "<plist><dict><key>frames</key>");
    EXPECT_FALSE(cache()->addSpriteFramesWithFile("NotAPlist.plist"));
}

TEST_F(SpriteFrameTest, AFrameOfAnImageFile) {
    png("Dialog/dlg_bg.png", 40, 30);
    SpriteFrame* f = SpriteFrame::create("Dialog/dlg_bg.png", Rect(0, 0, 20, 30));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getName(), "Dialog/dlg_bg.png");
    EXPECT_EQ(f->getRect(), Rect(0, 0, 20, 30));
    EXPECT_EQ(SpriteFrame::create("Dialog/none.png", Rect(0, 0, 1, 1)), nullptr);
    // The clone is a frame of its own but points to the same texture.
    SpriteFrame* copy = f->clone();
    EXPECT_NE(copy, f);
    EXPECT_EQ(copy->getRect(), f->getRect());
    EXPECT_EQ(copy->getTexture(), f->getTexture());
}
