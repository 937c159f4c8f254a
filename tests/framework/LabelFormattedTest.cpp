/*
 * Checks how CFLabelFormatted turns text with {r,g,b} colour codes into one LabelTTF per
 * character, grouped under line nodes, and how it wraps, aligns and clips them. The free functions
 * walk the tree from getLines() down to the characters and flatten it into strings or points that
 * gmock can compare. The fixture covers drawing: clipsOfOneVisit() empties the shared GLRecorder,
 * visits a node once and returns the scissor boxes, leaving the recorded calls in place for the
 * test to inspect next.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "CoreFramework/CFLabelFormatted.h"
#include "engine/base/String.h"
#include "engine/gl/GL.h"
#include "engine/ui/ClippingRectNode.h"
#include "support/ScreenTest.h"

using namespace engine;
using coreframework::CFLabelFormatted;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Each character label as "<text>:<r>,<g>,<b>", line by line.
std::vector<std::vector<std::string>> glyphs(const CFLabelFormatted* label) {
    // The casts are unchecked, so this relies on getLines() holding nodes whose children are
    // LabelTTF objects. A label without lines gives an empty outer list, not a list with one empty
    // line in it.
    std::vector<std::vector<std::string>> lines;
    for (Ref* r : *label->getLines()) {
        auto* line = static_cast<Node*>(r);
        std::vector<std::string> out;
        for (Ref* c : *line->getChildren()) {
            auto* l = static_cast<LabelTTF*>(c);
            const Color3B& k = l->getColor();
            out.push_back(l->getString() + ":" + std::to_string(k.r) + "," + std::to_string(k.g) + "," +
                          std::to_string(k.b));
        }
        lines.push_back(out);
    }
    return lines;
}

// The lines' texts.
std::vector<std::string> lineTexts(const CFLabelFormatted* label) {
    // Colours are left out, so "AB{255,0,0}CD" on one line reads as "ABCD" and wrapping can be
    // checked apart from mark-up.
    std::vector<std::string> out;
    for (Ref* r : *label->getLines()) {
        std::string text;
        for (Ref* c : *static_cast<Node*>(r)->getChildren()) text += static_cast<LabelTTF*>(c)->getString();
        out.push_back(text);
    }
    return out;
}

// Positions are relative to the label, which is the parent of the lines, and come in the order of
// getLines(), top line first.
std::vector<Point> linePositions(const CFLabelFormatted* label) {
    std::vector<Point> out;
    for (Ref* r : *label->getLines()) out.push_back(static_cast<Node*>(r)->getPosition());
    return out;
}

class LabelFormatted : public testkit::ScreenTest {
protected:
    // The scissor boxes set during one visit and whether the test is off afterwards.
    std::vector<Rect> clipsOfOneVisit(Node* node) {
        // Cleared before the visit so that the boxes, and the draw calls that tests count
        // afterwards, belong to this visit alone.
        GLRecorder::shared().clearCalls();
        node->visit();
        std::vector<Rect> boxes;
        // The scissor arguments are x, y, width and height, the same order that Rect takes.
        for (const GLRecorder::Call& c : GLRecorder::shared().callsOf("scissor"))
            boxes.emplace_back(c.args[0], c.args[1], c.args[2], c.args[3]);
        return boxes;
    }
    // ShowAll scales the 480 x 320 design area by the smaller of the two frame ratios and leaves
    // the rest as border. For 1280 x 720 the ratios are 2.67 and 2.25, so the area becomes 1080 x
    // 720 with 100 pixels free on the left and on the right.
    void frame(float width, float height) {
        director()->getOpenGLView()->setFrameSize(width, height);
        director()->getOpenGLView()->setDesignResolutionSize(480, 320, View::Policy::ShowAll);
    }
};

}  // namespace

// A code with other than two commas is dropped and the colour stays as it was, here white; with
// two commas, missing numbers count as 0, so "{,,}" gives black. A stray "}" vanishes, and a code
// at the end of the text adds no character. Characters are split by UTF-8 sequence, and a sequence
// cut short keeps its bytes together in one label. The literal with \x80 is in two pieces because
// a hex escape would otherwise swallow the "A" after it.
TEST_F(LabelFormatted, MarkUpSwitchesTheColourAndEveryCharacterIsALabel) {
    const std::string W = ":255,255,255";
    struct Case {
        std::string text;
        std::vector<std::string> glyphs;
    } cases[] = {
        {"AB{255,0,0}CD", {"A" + W, "B" + W, "C:255,0,0", "D:255,0,0"}},
        {"{1,2}X", {"X" + W}},
        {"{1,2,3,4}X", {"X" + W}},
        {"{}X", {"X" + W}},
        {"{,,}X", {"X:0,0,0"}},
        {"{ 10, 20 ,30}X", {"X:10,20,30"}},
        // Clamped, not wrapped: 300 stays 255 rather than 44.
        {"{300,-5,12px}X", {"X:255,0,12"}},
        {"{99999999999,0,256}X", {"X:255,0,255"}},
        {"{0,255,0}绿色{0,0,255}蓝", {"绿:0,255,0", "色:0,255,0", "蓝:0,0,255"}},
        {"{255,0,0}A{0,0,0}", {"A:255,0,0"}},
        {"A}B", {"A" + W, "B" + W}},
        {"A{255,0,0", {"A" + W}},  // an unclosed colour code hides the rest
        {"é😀", {"\xc3\xa9" + W, "\xf0\x9f\x98\x80" + W}},
        // Sequences cut short, by the end of the text or by another character.
        {"end\xe4\xb8", {"e" + W, "n" + W, "d" + W, "\xe4\xb8" + W}},
        {"\xe4\xb8X", {"\xe4\xb8" + W, "X" + W}},
        {"\xf0\x9f", {"\xf0\x9f" + W}},
        {"\x80"
         "A\xff",
         {"\x80" + W, "A" + W, "\xff" + W}},
    };
    for (const Case& c : cases) {
        CFLabelFormatted* label = CFLabelFormatted::create(c.text, "Helvetica", 20);
        // Stops here on null, since glyphs() dereferences the label.
        ASSERT_NE(label, nullptr);
        // ElementsAre with a single vector also demands that there is exactly one line.
        EXPECT_THAT(glyphs(label), ElementsAre(c.glyphs)) << c.text;
    }
}

// Lines come from visible characters, so a text that is only a colour code has none, just like an
// empty one. The size depends on the dimensions instead: given a 50 x 40 box, the label keeps that
// size even with nothing in it.
TEST_F(LabelFormatted, AnEmptyTextHasNoLineAndNoSize) {
    CFLabelFormatted* label = CFLabelFormatted::create("", "Helvetica", 20);
    EXPECT_EQ(label->getLines()->count(), 0u);
    EXPECT_EQ(label->getChildrenCount(), 0u);
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    CFLabelFormatted* onlyMarkUp = CFLabelFormatted::create("{255,0,0}", "Helvetica", 20);
    EXPECT_EQ(onlyMarkUp->getLines()->count(), 0u);
    CFLabelFormatted* boxed =
        CFLabelFormatted::create("", Size(50, 40), TextAlignment::Left, VerticalTextAlignment::Top, "Helvetica", 20);
    EXPECT_EQ(boxed->getContentSize(), Size(50, 40));
}

TEST_F(LabelFormatted, WithoutDimensionsItIsOneLineAsWideAsItsText) {
    CFLabelFormatted* label = CFLabelFormatted::create("AB{255,0,0}CD", "Helvetica", 20);
    EXPECT_EQ(label->getDimensions(), Size(0, 0));
    EXPECT_EQ(label->getHorizionalAlignment(), TextAlignment::Center);
    EXPECT_EQ(label->getVerticalAlignment(), VerticalTextAlignment::Center);
    EXPECT_EQ(label->getFontName(), "Helvetica");
    EXPECT_EQ(label->getFontSize(), 20);
    EXPECT_EQ(label->getFormatString(), "AB{255,0,0}CD");
    EXPECT_THAT(lineTexts(label), ElementsAre("ABCD"));
    // Four characters at half of size 20 are 4 x 10 = 40 wide; the colour code adds no width.
    EXPECT_EQ(label->getContentSize(), Size(40, 20));
    // Centred on nothing: around x 0.
    EXPECT_THAT(linePositions(label), ElementsAre(Point(-20, 0)));
    // The line node has the size of its text, and its characters sit at x 0, 10, 20 and 30. Their
    // anchor must be the lower left corner for these positions to be the left edges of the
    // characters.
    Node* line = label->getChildAt(0);
    EXPECT_EQ(line->getContentSize(), Size(40, 20));
    std::vector<Point> pens;
    for (Ref* c : *line->getChildren()) {
        EXPECT_EQ(static_cast<Node*>(c)->getAnchorPoint(), Point(0, 0));
        pens.push_back(static_cast<Node*>(c)->getPosition());
    }
    EXPECT_THAT(pens, ElementsAre(Point(0, 0), Point(10, 0), Point(20, 0), Point(30, 0)));
}

// A line breaks before the character that would pass the width, and an exact fit stays. At size
// 40, "ABCD" in 50 puts AB (40) on the first line as C would make 60, while 60 holds all of ABC. A
// colour code neither breaks a line nor takes up room. In the mixed case A is 10 wide, so 宝 has to
// be wider than 15 to be pushed off the 25 wide line.
TEST_F(LabelFormatted, WrapsAtTheDimensionsWidthBetweenAnyTwoCharacters) {
    struct Case {
        std::string text;
        float fontSize;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"ABCD", 40, 50, {"AB", "CD"}},  // characters 20 wide
        {"ABCDE", 40, 60, {"ABC", "DE"}},
        {"AB{255,0,0}CD", 40, 40, {"AB", "CD"}},
        {"宝石宝石宝", 20, 50, {"宝石", "宝石", "宝"}},
        {"A宝B", 20, 25, {"A", "宝", "B"}},
    };
    for (const Case& c : cases) {
        CFLabelFormatted* label = CFLabelFormatted::create(c.text, Size(c.width, 200), TextAlignment::Left,
                                                           VerticalTextAlignment::Top, "Helvetica", c.fontSize);
        EXPECT_EQ(lineTexts(label), c.lines) << c.text;
        // The size stays that of the box, however many lines the text fills.
        EXPECT_EQ(label->getContentSize(), Size(c.width, 200));
    }
}

// Positions are the lower left corners of the lines. Top puts the first line at 100 - 20 = 80.
// Centre has 100 - 40 = 60 to spare, so the lower line starts at 30 and the upper one at 50.
// Horizontally "FG" moves by (50 - 20) / 2 = 15 when centred and by 30 when right aligned, while
// "ABCDE" fills the width and stays at 0.
TEST_F(LabelFormatted, AlignsItsLinesInsideItsDimensions) {
    struct Case {
        TextAlignment h;
        VerticalTextAlignment v;
        std::vector<Point> lines;
    } cases[] = {
        // "ABCDEFG" at size 20 in 50 x 100: "ABCDE" 50 wide and "FG" 20 wide, each 20 high.
        {TextAlignment::Left, VerticalTextAlignment::Bottom, {{0, 20}, {0, 0}}},
        {TextAlignment::Left, VerticalTextAlignment::Top, {{0, 80}, {0, 60}}},
        {TextAlignment::Left, VerticalTextAlignment::Center, {{0, 50}, {0, 30}}},
        {TextAlignment::Center, VerticalTextAlignment::Top, {{0, 80}, {15, 60}}},
        {TextAlignment::Right, VerticalTextAlignment::Top, {{0, 80}, {30, 60}}},
    };
    for (const Case& c : cases) {
        CFLabelFormatted* label = CFLabelFormatted::create("ABCDEFG", Size(50, 100), c.h, c.v, "Helvetica", 20);
        EXPECT_THAT(lineTexts(label), ElementsAre("ABCDE", "FG"));
        EXPECT_EQ(linePositions(label), c.lines) << static_cast<int>(c.h) << " " << static_cast<int>(c.v);
    }
}

TEST_F(LabelFormatted, SettersLayTheTextOutAgain) {
    CFLabelFormatted* label = CFLabelFormatted::create("ABCD", "Helvetica", 40);
    EXPECT_THAT(lineTexts(label), ElementsAre("ABCD"));
    label->setDimensions(Size(50, 80));
    EXPECT_THAT(lineTexts(label), ElementsAre("AB", "CD"));
    // Exactly two children shows that the old single line was removed when the text was laid out
    // again.
    EXPECT_EQ(label->getChildrenCount(), 2u);
    label->setHorizontalAlignment(TextAlignment::Right);
    EXPECT_EQ(label->getHorizionalAlignment(), TextAlignment::Right);
    EXPECT_THAT(linePositions(label), ElementsAre(Point(10, 40), Point(10, 0)));
    label->setVerticalAlignment(VerticalTextAlignment::Top);
    EXPECT_THAT(linePositions(label), ElementsAre(Point(10, 40), Point(10, 0)));
    label->setVerticalAlignment(VerticalTextAlignment::Bottom);
    EXPECT_THAT(linePositions(label), ElementsAre(Point(10, 40), Point(10, 0)));
    // Zero dimensions switch wrapping off again, and the size returns to that of the text, 4 x 20
    // = 80 by 40.
    label->setDimensions(Size(0, 0));
    EXPECT_THAT(lineTexts(label), ElementsAre("ABCD"));
    EXPECT_EQ(label->getContentSize(), Size(80, 40));
}

// The scissor box is in frame pixels, so the label's rectangle is scaled and then shifted by the
// border. At 1280 x 720 x is 40 x 2.25 + 100 = 190 and the width 200 x 2.25 = 450. At 480 x 400
// the scale is 1 and the 80 spare pixels are split, so y is 60 + 40 = 100.
TEST_F(LabelFormatted, ClipsItsCharactersToItsDimensionsOnTheFramesPixels) {
    struct Case {
        Size frameSize;
        Rect clip;
    } cases[] = {
        {{480, 320}, {40, 60, 200, 100}},
        {{960, 640}, {80, 120, 400, 200}},
        // Letterboxed: 2.25 times, 100 pixels of border on each side.
        {{1280, 720}, {190, 135, 450, 225}},
        {{480, 400}, {40, 100, 200, 100}},
    };
    for (const Case& c : cases) {
        frame(c.frameSize.width, c.frameSize.height);
        CFLabelFormatted* label = CFLabelFormatted::create("{255,0,0}ABCD", Size(200, 100), TextAlignment::Left,
                                                           VerticalTextAlignment::Top, "Helvetica", 20);
        label->setPosition(Point(40, 60));
        EXPECT_THAT(clipsOfOneVisit(label), ElementsAre(c.clip)) << c.frameSize.width;
        EXPECT_EQ(label->getClippingRectInFrame(), c.clip);
        const auto calls = GLRecorder::shared().calls();
        // At least three calls are needed before front() and back() mean anything. With enable
        // first and disable last, the scissor call and all the drawing must lie between them.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.front().op, "enable");
        EXPECT_EQ(calls.back().op, "disable");
        EXPECT_EQ(GLRecorder::shared().callsOf("drawArrays").size(), 4u);  // the characters, inside the clip
        EXPECT_FALSE(GLRecorder::shared().isEnabled(GL_SCISSOR_TEST));
    }
}

TEST_F(LabelFormatted, TheClipFollowsScaledAncestors) {
    frame(960, 640);
    Node* parent = Node::create();
    parent->setPosition(Point(100, 50));
    parent->setScale(0.5f);
    CFLabelFormatted* label = CFLabelFormatted::create("AB", Size(200, 100), TextAlignment::Left,
                                                       VerticalTextAlignment::Top, "Helvetica", 20);
    label->setPosition(Point(40, 60));
    parent->addChild(label);
    // This sum ignores scale: 100 + 40 and 50 + 60. With a node passed in, the sum starts at that
    // node, so the parent gives its own position. The clip below does take the scale of 0.5 into
    // account, so the two differ.
    EXPECT_EQ(label->getPositionWorldPlace(), Point(140, 110));
    EXPECT_EQ(label->getPositionWorldPlace(parent), Point(100, 50));
    // World (120, 80) 100 x 50, twice that in pixels.
    EXPECT_THAT(clipsOfOneVisit(parent), ElementsAre(Rect(240, 160, 200, 100)));
}

TEST_F(LabelFormatted, InsideAnotherClipItClipsToBothAndGivesTheOuterClipBack) {
    ClippingRectNode* outer = ClippingRectNode::create(Rect(0, 0, 100, 100));
    CFLabelFormatted* label = CFLabelFormatted::create("AB", Size(200, 100), TextAlignment::Left,
                                                       VerticalTextAlignment::Top, "Helvetica", 20);
    label->setPosition(Point(40, 60));
    outer->addChild(label);
    // The label covers x 40 to 240 and y 60 to 160; cut to the outer 100 x 100 that leaves 60 x 40
    // at (40, 60). The third box puts the outer clip back, so that siblings drawn after the label
    // would still be clipped by it.
    EXPECT_THAT(clipsOfOneVisit(outer), ElementsAre(Rect(0, 0, 100, 100), Rect(40, 60, 60, 40), Rect(0, 0, 100, 100)));
    EXPECT_FALSE(GLRecorder::shared().isEnabled(GL_SCISSOR_TEST));
}

TEST_F(LabelFormatted, WithoutDimensionsNothingIsClipped) {
    CFLabelFormatted* label = CFLabelFormatted::create("ABCD", "Helvetica", 20);
    // A label with no dimensions must skip the scissor altogether, as a 0 x 0 box would hide all
    // four characters.
    EXPECT_THAT(clipsOfOneVisit(label), IsEmpty());
    EXPECT_EQ(GLRecorder::shared().callsOf("drawArrays").size(), 4u);
    label->setVisible(false);
    EXPECT_THAT(clipsOfOneVisit(label), IsEmpty());
    EXPECT_THAT(GLRecorder::shared().callsOf("drawArrays"), IsEmpty());
}

// Plain TEST, as phaseColor3() is static and needs no stage. It gets the text between the braces
// and falls back to white when the comma count is wrong, so a trailing comma is enough to lose the
// colour. Otherwise each part is clamped to 0..255 and a part that is not a number becomes 0.
TEST(FormattedColour, AColourCodeNeedsExactlyTwoCommas) {
    EXPECT_EQ(CFLabelFormatted::phaseColor3("255,0,0"), Color3B(255, 0, 0));
    EXPECT_EQ(CFLabelFormatted::phaseColor3("1,2"), Color3B(255, 255, 255));
    EXPECT_EQ(CFLabelFormatted::phaseColor3("1,2,3,"), Color3B(255, 255, 255));
    EXPECT_EQ(CFLabelFormatted::phaseColor3("-1,256,x"), Color3B(0, 255, 0));
}
