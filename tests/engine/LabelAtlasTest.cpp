/*
 * Checks how a LabelAtlas lays out a string as sprite frames, each named by a prefix, the
 * character and ".png". The fixture registers one sheet with two sets of digits, and the tests
 * read back glyph rectangles, content size, log lines and what a RenderTexture records when the
 * label is drawn.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/RenderTexture.h"

using namespace engine;

namespace {
class LabelAtlasTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        png("ArtFont.png", 256, 64);
        std::vector<SheetFrame> frames;
        for (int d = 0; d < 10; ++d) {
            // Digits stand 12 apart, so "3" starts at x 36, with the G row at y 0 and the R row at
            // y 20.
            const std::string x = std::to_string(d * 12);
            frames.emplace_back("battleG" + std::to_string(d) + ".png", "{{" + x + ",0},{12,20}}");
            frames.emplace_back("battleR" + std::to_string(d) + ".png", "{{" + x + ",20},{12,20}}");
        }
        // Each set has just one sign, which leaves "battleG-.png" free to serve as a missing
        // frame.
        frames.emplace_back("battleG+.png", "{{120,0},{14,14}}");
        frames.emplace_back("battleR-.png", "{{120,20},{10,6}}");
        sheet("ArtFont.plist", "ArtFont.png", frames);
    }
};
}  // namespace

TEST_F(LabelAtlasTest, OneFramePerCharacterLeftToRight) {
    LabelAtlas* label = LabelAtlas::create("+120", "ArtFont.plist", "battleG", -2);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "+120");
    ASSERT_EQ(label->getGlyphs().size(), 4u);
    EXPECT_EQ(label->getGlyphs()[0].frameName, "battleG+.png");
    EXPECT_EQ(label->getGlyphs()[0].rect, Rect(0, 0, 14, 14));
    EXPECT_EQ(label->getGlyphs()[1].rect, Rect(12, 0, 12, 20));
    EXPECT_EQ(label->getGlyphs()[3].frameName, "battleG0.png");
    // Each step is the glyph width plus the spacing of -2: 0, 14 - 2 = 12, 12 + 10 = 22, 22 + 10 =
    // 32. No spacing follows the last glyph, so the width is 32 + 12 = 44.
    EXPECT_EQ(label->getGlyphs()[3].rect, Rect(32, 0, 12, 20));
    EXPECT_EQ(label->getContentSize(), Size(44, 20));
    EXPECT_EQ(label->getAnchorPoint(), Point(0.5f, 0.5f));

    label->setString("-7");  // no "battleG-.png": left out
    ASSERT_EQ(label->getGlyphs().size(), 1u);
    EXPECT_EQ(label->getContentSize(), Size(12, 20));
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
}

TEST_F(LabelAtlasTest, MissingFramesAreLoggedOnceAndAMissingSheetMakesNoLabel) {
    LogCapture log;
    LabelAtlas* label = LabelAtlas::create("x1x", "ArtFont.plist", "battleR");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getGlyphs().size(), 1u);
    label->setString("1x");
    // The frame is looked for by three characters over two strings, yet logged once.
    EXPECT_EQ(log.count("battleRx.png"), 1u);
    EXPECT_EQ(LabelAtlas::create("1", "NoSuch.plist", "battleR"), nullptr);
}

TEST_F(LabelAtlasTest, ASheetUnloadedMeanwhileIsLoadedAgain) {
    LabelAtlas* label = LabelAtlas::create("1", "ArtFont.plist", "battleR");
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("ArtFont.plist");
    label->setString("23");
    EXPECT_EQ(label->getGlyphs().size(), 2u);

    RenderTexture* canvas = RenderTexture::create(40, 20);
    canvas->begin();
    label->visit();
    canvas->end();
    // The whole label leaves one stamp, not one for each glyph.
    ASSERT_EQ(canvas->getStamps().size(), 1u);
    EXPECT_EQ(canvas->getStamps()[0].text, "23");
}
