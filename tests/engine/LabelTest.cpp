/*
 * Checks the text layout of LabelTTF: line breaking, content size, line rectangles, alignment and
 * the fallback for unknown fonts. The expected numbers follow a simple measure: a narrow character
 * is half the font size wide, a wide one the full font size, and a line is as high as the font
 * size. Each test makes labels, changes them through setters where needed, and reads back the
 * lines, the size and the texture.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Label.h"

using namespace engine;

namespace {
class LabelTest : public UiFixture {};

std::vector<std::string> lineTexts(const LabelTTF* label) {
    std::vector<std::string> out;
    for (const auto& l : label->getLines()) out.push_back(l.text);
    return out;
}
}  // namespace

TEST_F(LabelTest, MetricsTable) {
    // A 0 in dimensions leaves that side to the text. "a" and a lone lead byte at size 10 give 5 +
    // 10 = 15, as the cut-short character counts as wide. "abc" at 15 measures 22.5 and is rounded
    // up to 23. With a width of 15 at size 10, "ab" takes 10 and the next wide character would
    // make 20, so it moves down; the last wide one and "c" fill 15 exactly and stay together.
    struct Case {
        const char* text;
        float fontSize;
        Size dimensions;
        Size contentSize;
        std::vector<std::string> lines;
    } cases[] = {
        {"abcd", 20, {}, {40, 20}, {"abcd"}},
        {"\xE4\xB8\xAD\xE6\x96\x87", 20, {}, {40, 20}, {"\xE4\xB8\xAD\xE6\x96\x87"}},  // two wide
        {"a\xE4\xB8\xAD", 20, {}, {30, 20}, {"a\xE4\xB8\xAD"}},                        // mixed
        {"ab\ncde", 10, {}, {15, 20}, {"ab", "cde"}},                                  // line break
        {"ab\n", 10, {}, {10, 20}, {"ab", ""}},                                        // trailing break
        {"a\xE4", 10, {}, {15, 10}, {"a\xE4"}},                                        // cut-short wide
        {"abc", 15, {}, {23, 15}, {"abc"}},                                            // whole pixels
        {"abcdefgh", 10, {20, 0}, {20, 20}, {"abcd", "efgh"}},                         // wrapping
        {"ab\xE4\xB8\xAD\xE6\x96\x87"
         "c",
         10,
         {15, 0},
         {15, 30},
         {"ab", "\xE4\xB8\xAD",
          "\xE6\x96\x87"
          "c"}},
        {"\xE4\xB8\xAD", 20, {10, 0}, {10, 20}, {"\xE4\xB8\xAD"}},  // one per line at least
        {"abc", 20, {100, 60}, {100, 60}, {"abc"}},                 // dimensions
        {"abc", 20, {0, 60}, {30, 60}, {"abc"}},                    // height only
        {"", 20, {}, {0, 0}, {}},
        {"", 20, {100, 60}, {100, 60}, {}},
    };
    for (const Case& c : cases) {
        LabelTTF* label = LabelTTF::create(c.text, "Helvetica", c.fontSize, c.dimensions, TextAlignment::Left);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getContentSize(), c.contentSize) << c.text;
        EXPECT_EQ(lineTexts(label), c.lines) << c.text;
        // Empty text has no texture, even where dimensions give the label a size.
        EXPECT_EQ(label->getTexture() != nullptr, *c.text != '\0') << c.text;
        if (label->getTexture()) {
            EXPECT_EQ(label->getTexture()->getContentSize(), c.contentSize) << c.text;
        }
    }
}

TEST_F(LabelTest, AContentScaleKeepsHalfPoints) {
    director()->setContentScaleFactor(2.f);
    LabelTTF* label = LabelTTF::create("abc", "Helvetica", 15);
    // At scale 2 the width of 22.5 points is 45 whole pixels, so nothing is rounded, unlike the 23
    // at scale 1.
    EXPECT_EQ(label->getContentSize(), Size(22.5f, 15));
    EXPECT_EQ(label->getTexture()->getContentSizeInPixels(), Size(45, 30));
}

TEST_F(LabelTest, AlignmentPlacesLinesInsideTheBox) {
    // Rectangles count y upwards from the bottom of the box. Two lines of 20 form a block of 40 in
    // a height of 60: at the top they start at 40 and 20, centred at 30 and 10, at the bottom at
    // 20 and 0. Across the width of 100, "ab" is 20 wide and starts at 0, 40 or 80.
    struct Case {
        TextAlignment h;
        VerticalTextAlignment v;
        Rect first, second;
    } cases[] = {
        {TextAlignment::Left, VerticalTextAlignment::Top, {0, 40, 20, 20}, {0, 20, 40, 20}},
        {TextAlignment::Center, VerticalTextAlignment::Center, {40, 30, 20, 20}, {30, 10, 40, 20}},
        {TextAlignment::Right, VerticalTextAlignment::Bottom, {80, 20, 20, 20}, {60, 0, 40, 20}},
    };
    for (const Case& c : cases) {
        LabelTTF* label = LabelTTF::create("ab\ncdef", "Helvetica", 20, Size(100, 60), c.h, c.v);
        ASSERT_EQ(label->getLines().size(), 2u);
        EXPECT_EQ(label->getLines()[0].rect, c.first);
        EXPECT_EQ(label->getLines()[1].rect, c.second);
    }
    // Without dimensions lines align to the widest; centred is the default.
    LabelTTF* label = LabelTTF::create("ab\ncdef", "Helvetica", 20);
    EXPECT_EQ(label->getHorizontalAlignment(), TextAlignment::Center);
    EXPECT_EQ(label->getVerticalAlignment(), VerticalTextAlignment::Top);
    // The widest line is 40, so "ab" with its 20 is centred at x 10 and right-aligned at x 20.
    EXPECT_EQ(label->getLines()[0].rect, Rect(10, 20, 20, 20));
    label->setHorizontalAlignment(TextAlignment::Right);
    EXPECT_EQ(label->getLines()[0].rect, Rect(20, 20, 20, 20));
}

TEST_F(LabelTest, SettersRelayOut) {
    LabelTTF* label = LabelTTF::create("", "Helvetica", 20);
    EXPECT_EQ(label->getTexture(), nullptr);
    label->setString("abcd");
    EXPECT_EQ(label->getString(), "abcd");
    EXPECT_EQ(label->getContentSize(), Size(40, 20));
    label->setFontSize(10);
    EXPECT_EQ(label->getContentSize(), Size(20, 10));
    label->setDimensions(Size(10, 0));
    // A width of 10 holds two characters of 5, so "abcd" becomes two lines of 10.
    EXPECT_EQ(label->getContentSize(), Size(10, 20));
    label->setString("");
    EXPECT_EQ(label->getTexture(), nullptr);
    // The fixed width stays while the free height falls to 0.
    EXPECT_EQ(label->getContentSize(), Size(10, 0));

    LabelTTF* plain = LabelTTF::create();
    EXPECT_EQ(plain->getFontName(), "Helvetica");
    EXPECT_EQ(plain->getFontSize(), 12);
    EXPECT_EQ(plain->getString(), "");
}

TEST_F(LabelTest, AMissingFontFallsBackAndIsLoggedOnce) {
    LogCapture log;
    // The content is no real font, so the name counts as found because the file exists.
    text("Scene/Font/FZCuYuan-M03S.ttf", "font bytes");
    LabelTTF* ui = LabelTTF::create("a", "Scene/Font/FZCuYuan-M03S.ttf", 16);
    EXPECT_EQ(ui->getEffectiveFontName(), "Scene/Font/FZCuYuan-M03S.ttf");
    LabelTTF* bold = LabelTTF::create("a", "Helvetica-Bold", 20);
    EXPECT_EQ(bold->getEffectiveFontName(), "Helvetica-Bold");
    EXPECT_EQ(log.lines().size(), 0u);

    // Once per process: a name of its own for each run of this test.
    static int run = 0;
    const std::string missing = "Helvatica-" + std::to_string(++run);
    LabelTTF* typo = LabelTTF::create("abc", missing, 16);
    LabelTTF::create("abc", missing, 16);
    EXPECT_EQ(typo->getFontName(), missing);
    EXPECT_EQ(typo->getEffectiveFontName(), "Helvetica");
    // Measured as usual with the fallback: 3 * 8 = 24.
    EXPECT_EQ(typo->getContentSize(), Size(24, 16));
    EXPECT_EQ(log.count(missing), 1u);
}
