/*
 * Checks CFLabelStroke, which draws an outline by stamping its text many times into a
 * RenderTexture placed behind the real text. The tests create a label, give it a stroke width and
 * colour, and read back the stamps held by that canvas: their positions, colour, opacity and
 * blending. Setters then change the text or its look, and the canvas is expected to be cleared and
 * redrawn, replaced when its size changes, or dropped when there is nothing to outline. The last
 * test builds labels from a layout through CFLabelStrokeLoader.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "CoreFramework/CFLabelStroke.h"
#include "engine/gl/GL.h"
#include "engine/layout/LayoutReader.h"
#include "support/ScreenTest.h"

using namespace engine;
using coreframework::CFLabelStroke;
using coreframework::CFLabelStrokeLoader;

namespace {

class LabelStroke : public testkit::ScreenTest {
protected:
    // Characters of the headless font are half the font size wide: "ABCD" at
    // size 20 is a 40 x 20 texture.
    CFLabelStroke* label(const std::string& text = "ABCD") { return CFLabelStroke::create(text, "Helvetica", 20); }

    // Needs a canvas, so a label without an outline must not be passed in. Call it again after a
    // setter instead of keeping the result, since the canvas may have been replaced.
    static const std::vector<DrawStamp>& stamps(const CFLabelStroke* l) { return l->getRenderTexture()->getStamps(); }

    // How many stamps lie at each distance from `centre`, each distance
    // rounded to a hundredth.
    static std::map<int, int> radii(const CFLabelStroke* l, const Point& centre) {
        // Whole hundredths serve as keys so that rounding noise does not split one ring into
        // several: a distance of 1.00002 still counts under 100.
        std::map<int, int> out;
        for (const DrawStamp& s : stamps(l)) {
            const float d = std::hypot(s.position.x - centre.x, s.position.y - centre.y);
            ++out[static_cast<int>(std::lround(d * 100))];
        }
        return out;
    }
};

}  // namespace

TEST_F(LabelStroke, StartsWithoutAnOutline) {
    CFLabelStroke* l = CFLabelStroke::create();
    EXPECT_EQ(l->getString(), "");
    EXPECT_EQ(l->getFontName(), "Helvetica");
    EXPECT_EQ(l->getFontSize(), 12);
    EXPECT_TRUE(l->getCanStroke());
    EXPECT_EQ(l->getLineWidth(), 0);
    EXPECT_EQ(l->getLineColor(), Color3B(0, 0, 0));
    EXPECT_EQ(l->getRenderTexture(), nullptr);
    EXPECT_FALSE(l->getEnableGradient());
    EXPECT_EQ(l->getGradientValue(), 255);
    EXPECT_FALSE(l->getAutoSize());
    EXPECT_EQ(l->getOrgDimensions(), Size(0, 0));
    // The text is a child node of the label, so the outline and the text move with it.
    EXPECT_EQ(l->getLabel()->getParent(), l);

    // The way of construction decides the default alignment: create() with a text centres it
    // horizontally, while initWithString() further down leaves it on the left. Both start at the
    // top.
    CFLabelStroke* centred = CFLabelStroke::create("银两", "Scene/Font/FZCuYuan-M03S.ttf", 16);
    EXPECT_EQ(centred->getLabel()->getHorizontalAlignment(), TextAlignment::Center);
    EXPECT_EQ(centred->getLabel()->getVerticalAlignment(), VerticalTextAlignment::Top);
    EXPECT_EQ(centred->getFontName(), "Scene/Font/FZCuYuan-M03S.ttf");
    CFLabelStroke* boxed = CFLabelStroke::create("x", Size(100, 30), TextAlignment::Right, "Helvetica", 14);
    EXPECT_EQ(boxed->getLabel()->getVerticalAlignment(), VerticalTextAlignment::Top);
    EXPECT_EQ(boxed->getOrgDimensions(), Size(100, 30));
    EXPECT_EQ(boxed->getLabel()->getDimensions(), Size(100, 30));

    // The object starts with one reference and RefPtr adds its own, so the first must be given up
    // or the label would never be freed.
    RefPtr<CFLabelStroke> plain(new CFLabelStroke());
    plain->release();  // the pointer holds the only reference
    ASSERT_TRUE(plain->initWithString("y", "Helvetica", 12));
    EXPECT_EQ(plain->getLabel()->getHorizontalAlignment(), TextAlignment::Left);
    EXPECT_EQ(plain->getLabel()->getVerticalAlignment(), VerticalTextAlignment::Top);
}

TEST_F(LabelStroke, WithoutAnOutlineItIsTheSizeOfItsTextWithTheTextAtTheOrigin) {
    // Zero and negative widths both mean no outline. A negative width must not shrink the label
    // either, so the size stays 4 x 10 by 20.
    for (float width : {0.f, -1.f, -3.5f}) {
        CFLabelStroke* l = label();
        l->setStroke(width, colors::black);
        EXPECT_EQ(l->getContentSize(), Size(40, 20)) << width;
        EXPECT_EQ(l->getLabel()->getAnchorPoint(), Point(0, 0)) << width;
        EXPECT_EQ(l->getLabel()->getPosition(), Point(0, 0)) << width;
        EXPECT_EQ(l->getRenderTexture(), nullptr) << width;
    }
}

TEST_F(LabelStroke, AnOutlineOfWidthOneIsTwentyFourStampsAroundTheText) {
    CFLabelStroke* l = label();
    l->setColor(Color3B(255, 255, 0));
    l->setStroke(1, Color3B(0, 0, 0));
    // The outline adds its width on both sides: 40 + 2 and 20 + 2. The canvas is placed by its
    // centre, (21, 11), and the text moves in by the width to (1, 1), which keeps the two aligned.
    // The z-order of -1 makes the canvas draw before the text.
    EXPECT_EQ(l->getContentSize(), Size(42, 22));
    RenderTexture* canvas = l->getRenderTexture();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->getParent(), l);
    EXPECT_EQ(canvas->getZOrder(), -1);
    EXPECT_EQ(canvas->getWidth(), 42);
    EXPECT_EQ(canvas->getHeight(), 22);
    EXPECT_EQ(canvas->getContentSize(), Size(42, 22));
    EXPECT_EQ(canvas->getPosition(), Point(21, 11));
    EXPECT_EQ(l->getLabel()->getAnchorPoint(), Point(0, 0));
    EXPECT_EQ(l->getLabel()->getPosition(), Point(1, 1));

    ASSERT_EQ(stamps(l).size(), 24u);
    // Rounded to thousandths and kept in a set, so two stamps on the same spot would make the
    // count fall below 24.
    std::set<std::pair<int, int>> places;
    for (const DrawStamp& s : stamps(l)) {
        EXPECT_EQ(s.text, "ABCD");
        EXPECT_EQ(s.color, Color3B(0, 0, 0));
        EXPECT_EQ(s.opacity, 255);
        EXPECT_EQ(s.blendFunc, (BlendFunc{GL_SRC_ALPHA, GL_ONE}));
        places.insert(
            {static_cast<int>(std::lround(s.position.x * 1000)), static_cast<int>(std::lround(s.position.y * 1000))});
    }
    // The stamps are 15 degrees apart, so index 6 is 90 degrees. Offsets are added to the text's
    // position (1, 1): up gives (1, 2), right gives (2, 1).
    EXPECT_EQ(places.size(), 24u);  // 24 directions
    // Up first, then clockwise: 0, 90, 180 and 270 degrees.
    EXPECT_NEAR(stamps(l)[0].position.x, 1, 1e-4);
    EXPECT_NEAR(stamps(l)[0].position.y, 2, 1e-4);
    EXPECT_NEAR(stamps(l)[6].position.x, 2, 1e-4);
    EXPECT_NEAR(stamps(l)[6].position.y, 1, 1e-4);
    EXPECT_NEAR(stamps(l)[12].position.y, 0, 1e-4);
    EXPECT_NEAR(stamps(l)[18].position.x, 0, 1e-4);
    EXPECT_EQ(radii(l, Point(1, 1)), (std::map<int, int>{{100, 24}}));

    // The text itself is left as it was.
    EXPECT_EQ(l->getLabel()->getColor(), Color3B(255, 255, 0));
    EXPECT_EQ(l->getLabel()->getBlendFunc(), kBlendFuncDefault);
    EXPECT_EQ(l->getLabel()->getOpacity(), 255);
}

// Rings lie at radius 1, 2 and so on until the width is reached, so 1.5 needs the rings 1 and 2
// and 0.5 still gets ring 1. The canvas grows by twice the exact width: 40 + 3 = 43. With the
// gradient on, the stamp opacity is 255 divided by the width and cut to a whole number: 255 / 2
// gives 127 and 255 / 1.5 gives 170. With it off, stamps take the opacity of the text, here 200.
TEST_F(LabelStroke, AWiderOutlineStampsEveryRadiusUpToItsWidth) {
    struct Case {
        float width;
        bool gradient;
        std::uint8_t textOpacity;
        Size canvas;
        std::map<int, int> radii;
        std::uint8_t stampOpacity;
    } cases[] = {
        {2, true, 255, {44, 24}, {{100, 24}, {200, 24}}, 127},
        {2, false, 200, {44, 24}, {{100, 24}, {200, 24}}, 200},
        {3, true, 255, {46, 26}, {{100, 24}, {200, 24}, {300, 24}}, 85},
        {1.5f, true, 255, {43, 23}, {{100, 24}, {200, 24}}, 170},
        // 255 / 0.5 is 510: kept at 255 rather than wrapped.
        {0.5f, true, 255, {41, 21}, {{100, 24}}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CFLabelStroke* l = label();
        l->setOpacity(c.textOpacity);
        l->setEnableGradient(c.gradient);
        l->setStroke(c.width, colors::red);
        EXPECT_EQ(l->getContentSize(), c.canvas);
        EXPECT_EQ(l->getLabel()->getPosition(), Point(c.width, c.width));
        EXPECT_EQ(radii(l, Point(c.width, c.width)), c.radii);
        // ASSERT ends the test at the first wrong stamp rather than reporting up to 72 of them.
        for (const DrawStamp& s : stamps(l)) ASSERT_EQ(s.opacity, c.stampOpacity);
        EXPECT_EQ(l->getLabel()->getOpacity(), c.textOpacity);
    }
}

TEST_F(LabelStroke, TheGradientValueSetsTheStampOpacity) {
    CFLabelStroke* l = label();
    l->setStroke(2, colors::black);
    l->setEnableGradient(true);
    // Set after the stroke, so the new value only shows if the setter redraws: 100 / 2 = 50.
    l->setGradientValue(100);
    EXPECT_EQ(l->getGradientValue(), 100);
    for (const DrawStamp& s : stamps(l)) ASSERT_EQ(s.opacity, 50);
}

TEST_F(LabelStroke, ItCannotBeStrokedWhileStrokingIsSwitchedOff) {
    CFLabelStroke* l = label();
    // While switched off, setStroke() changes nothing at all: width and colour are not even stored
    // for later.
    l->setCanStroke(false);
    l->setStroke(1, colors::red);
    EXPECT_EQ(l->getLineWidth(), 0);
    EXPECT_EQ(l->getLineColor(), Color3B(0, 0, 0));
    EXPECT_EQ(l->getRenderTexture(), nullptr);
    EXPECT_EQ(l->getContentSize(), Size(40, 20));

    l->setCanStroke(true);
    l->setStroke(1, colors::red);
    // Switching off does not remove an outline that is already there. It only blocks the next
    // setStroke(), so width 1 and its 24 stamps remain.
    l->setCanStroke(false);
    l->setStroke(3, colors::black);
    EXPECT_EQ(l->getLineWidth(), 1);
    EXPECT_EQ(stamps(l).size(), 24u);
}

TEST_F(LabelStroke, TheCanvasIsClearedWhileItsSizeHoldsAndReplacedWhenItChanges) {
    CFLabelStroke* l = label();
    l->setStroke(1, colors::black);
    RenderTexture* first = l->getRenderTexture();
    const std::size_t clears = first->getClearCount();
    // "WXYZ" is as wide as "ABCD", so the 42 x 22 canvas can be used again. It has to be cleared
    // first, or the old stamps would remain under the new ones and the count would be 48.
    l->setString("WXYZ");
    EXPECT_EQ(l->getRenderTexture(), first);
    EXPECT_EQ(first->getClearCount(), clears + 1);
    ASSERT_EQ(stamps(l).size(), 24u);
    EXPECT_EQ(stamps(l).front().text, "WXYZ");

    // Holding the old canvas keeps its memory from being reused, so comparing the pointers is
    // meaningful and its parent can still be read after it was removed.
    RefPtr<RenderTexture> old(first);
    l->setString("ABCDEF");
    ASSERT_NE(l->getRenderTexture(), nullptr);
    EXPECT_NE(l->getRenderTexture(), old.get());
    EXPECT_EQ(old->getParent(), nullptr);
    // Six characters of 10 plus the outline on both sides make 62.
    EXPECT_EQ(l->getRenderTexture()->getWidth(), 62);
    EXPECT_EQ(l->getContentSize(), Size(62, 22));
    EXPECT_EQ(l->getChildrenCount(), 2u);  // the canvas and the text
}

TEST_F(LabelStroke, AnOutlineOfNothingLeavesNoOutlineBehind) {
    CFLabelStroke* l = label();
    l->setStroke(1, colors::black);
    ASSERT_NE(l->getRenderTexture(), nullptr);
    // An empty text drops the canvas but not the stroke settings, which is why the next text gets
    // its outline back without another setStroke(): 2 x 10 + 2 = 22.
    l->setString("");
    EXPECT_EQ(l->getRenderTexture(), nullptr);
    l->setString("AB");
    ASSERT_NE(l->getRenderTexture(), nullptr);
    EXPECT_EQ(l->getContentSize(), Size(22, 22));
    // Width 0 also undoes the layout: the size loses its margin and the text goes back from (1, 1)
    // to the origin.
    l->setStroke(0, colors::black);
    EXPECT_EQ(l->getRenderTexture(), nullptr);
    EXPECT_EQ(l->getContentSize(), Size(20, 20));
    EXPECT_EQ(l->getLabel()->getPosition(), Point(0, 0));
}

TEST_F(LabelStroke, AutoSizeShrinksAWideTextAndReturnsToFullSizeForOneThatFits) {
    CFLabelStroke* l = CFLabelStroke::create(std::string(15, 'N'), Size(100, 30), TextAlignment::Left, "Helvetica", 20);
    l->setStroke(1, colors::black);
    EXPECT_EQ(l->getLabel()->getScale(), 1);
    l->setAutoSize(true);
    // Natural width 150 over a base width of 100.
    EXPECT_FLOAT_EQ(l->getLabel()->getScale(), 0.625f);
    EXPECT_EQ(l->getLabel()->getDimensions(), Size(160, 30));
    EXPECT_EQ(l->getOrgDimensions(), Size(100, 30));
    EXPECT_EQ(l->getContentSize(), Size(162, 32));

    // Five characters are 50 wide and fit into 100, so both the scale and the box must return to
    // their original values.
    l->setString("NNNNN");
    EXPECT_EQ(l->getLabel()->getScale(), 1);
    EXPECT_EQ(l->getLabel()->getDimensions(), Size(100, 30));

    // The same long text that was shrunk before now stays at full scale, as fitting is off.
    l->setAutoSize(false);
    l->setString(std::string(15, 'N'));
    EXPECT_EQ(l->getLabel()->getScale(), 1);
    EXPECT_EQ(l->getLabel()->getDimensions(), Size(100, 30));

    // Without a base width there is nothing to fit into.
    CFLabelStroke* free = label(std::string(30, 'N'));
    // With dimensions of zero the text keeps its natural width of 300, and the outline makes it
    // 302.
    free->setAutoSize(true);
    free->setStroke(1, colors::black);
    EXPECT_EQ(free->getLabel()->getScale(), 1);
    EXPECT_EQ(free->getContentSize(), Size(302, 22));
}

TEST_F(LabelStroke, SettersReachTheTextAndRedraw) {
    CFLabelStroke* l = label();
    l->setStroke(1, colors::black);
    RenderTexture* canvas = l->getRenderTexture();
    // Counts the clears of the canvas captured above, so it is valid only while that canvas is
    // kept. The setters that change the size therefore come last, after the final use of this
    // counter.
    auto redraws = [&] { return canvas->getClearCount(); };
    std::size_t before = redraws();

    // The stamps have the outline's colour, not the text's, so a new text colour leaves the canvas
    // as it is.
    l->setColor(colors::green);  // no redraw
    EXPECT_EQ(l->getColor(), colors::green);
    EXPECT_EQ(l->getLabel()->getColor(), colors::green);
    EXPECT_EQ(redraws(), before);

    l->setOpacity(90);
    EXPECT_EQ(l->getOpacity(), 90);
    EXPECT_EQ(l->getLabel()->getOpacity(), 90);
    // Each ++before expects exactly one redraw for the setter before it, so a setter that redraws
    // twice fails as well.
    EXPECT_EQ(redraws(), ++before);
    EXPECT_EQ(stamps(l).front().opacity, 90);

    l->setOpacityModifyRGB(false);
    EXPECT_FALSE(l->isOpacityModifyRGB());
    EXPECT_FALSE(l->getLabel()->isOpacityModifyRGB());

    l->setFontName("Arial");
    EXPECT_EQ(l->getLabel()->getFontName(), "Arial");
    // One step since the opacity change also shows that setOpacityModifyRGB() did not redraw.
    EXPECT_EQ(redraws(), ++before);
    l->setHorizontalAlignment(TextAlignment::Right);
    EXPECT_EQ(l->getLabel()->getHorizontalAlignment(), TextAlignment::Right);
    EXPECT_EQ(redraws(), ++before);
    l->setVerticalAlignment(VerticalTextAlignment::Bottom);
    EXPECT_EQ(l->getLabel()->getVerticalAlignment(), VerticalTextAlignment::Bottom);
    EXPECT_EQ(redraws(), ++before);

    l->setFontSize(10);  // a smaller canvas: a new one
    // Characters are now 5 wide: 4 x 5 + 2 = 22 by 10 + 2 = 12.
    EXPECT_EQ(l->getContentSize(), Size(22, 12));
    l->setDimensions(Size(60, 30));
    EXPECT_EQ(l->getOrgDimensions(), Size(60, 30));
    EXPECT_EQ(l->getLabel()->getDimensions(), Size(60, 30));
    EXPECT_EQ(l->getContentSize(), Size(62, 32));
}

TEST_F(LabelStroke, VisibilityReachesTheTextAndTheOutline) {
    CFLabelStroke* l = label();
    l->setStroke(1, colors::black);
    // The flag is passed on to both children, and hiding the label keeps its canvas; shown again,
    // the outline still has all its stamps.
    l->setVisible(false);
    EXPECT_FALSE(l->isVisible());
    EXPECT_FALSE(l->getLabel()->isVisible());
    EXPECT_FALSE(l->getRenderTexture()->isVisible());
    l->setVisible(true);
    EXPECT_TRUE(l->getLabel()->isVisible());
    EXPECT_TRUE(l->getRenderTexture()->isVisible());
    EXPECT_EQ(stamps(l).size(), 24u);
}

TEST_F(LabelStroke, OnTheStageItDrawsItsOutlineBeforeItsText) {
    CFLabelStroke* l = label("银两");
    l->setStroke(1, colors::black);
    l->setPosition(Point(100, 100));
    runNode(l);
    // The search has to return the stroke label itself and not the text node inside it, which
    // holds the same string.
    EXPECT_EQ(findByText("银两"), l);
    // The stamping took place in setStroke(), before this reset, so the count covers only what one
    // ordinary frame costs.
    GLRecorder::shared().reset();
    stepFrames(1);
    // The canvas's sprite, then the text: two draws a frame whatever the width.
    EXPECT_EQ(GLRecorder::shared().drawCalls(), 2u);
    EXPECT_EQ(stamps(l).size(), 24u);
}

TEST_F(LabelStroke, TheLayoutLoaderAppliesTheLabelProperties) {
    RefPtr<NodeLoaderLibrary> library = NodeLoaderLibrary::createDefault();
    // The loader has to be registered before the layout is read, as the reader looks up the class
    // name in this library.
    CFLabelStrokeLoader::registerWith(library.get());
    ASSERT_NE(dynamic_cast<CFLabelStrokeLoader*>(library->getLoader("CFLabelStroke")), nullptr);
    RefPtr<LayoutReader> reader = LayoutReader::create(library.get());
    // The first element names the class by its tag, the second through the class attribute of a
    // Sprite. Both must end up as CFLabelStroke.
    Node* root = reader->readNodeGraphFromString(R"(
        <Layer>
          <CFLabelStroke member="m_lblName" color="255,255,0" opacity="200" blendFunc="srcAlpha,one"
                         fontName="Scene/Font/FZCuYuan-M03S.ttf" string="银两" fontSize="16"
                         horizontalAlignment="right" verticalAlignment="center" dimensions="100,20"
                         position="10,20" tag="5" anchor="0,0.5"/>
          <Sprite class="CFLabelStroke" member="m_lblOther" string="其他" verticalAlignment="7"/>
        </Layer>)");
    ASSERT_NE(root, nullptr);
    auto* l = findByName<CFLabelStroke>("m_lblName", root);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getColor(), Color3B(255, 255, 0));
    EXPECT_EQ(l->getLabel()->getOpacity(), 200);
    EXPECT_EQ(l->getBlendFunc(), (BlendFunc{GL_SRC_ALPHA, GL_ONE}));
    EXPECT_EQ(l->getFontName(), "Scene/Font/FZCuYuan-M03S.ttf");
    EXPECT_EQ(l->getString(), "银两");
    EXPECT_EQ(l->getFontSize(), 16);
    EXPECT_EQ(l->getLabel()->getHorizontalAlignment(), TextAlignment::Right);
    EXPECT_EQ(l->getLabel()->getVerticalAlignment(), VerticalTextAlignment::Center);
    EXPECT_EQ(l->getOrgDimensions(), Size(100, 20));
    EXPECT_EQ(l->getPosition(), Point(10, 20));
    EXPECT_EQ(l->getTag(), 5);
    EXPECT_EQ(l->getAnchorPoint(), Point(0, 0.5f));
    // Screens then give it its outline and text.
    l->setStroke(1, colors::black);
    // Called through the LabelProtocol interface, to show that setting the text this way redraws
    // the outline too.
    static_cast<LabelProtocol*>(l)->setString("银两1000");
    EXPECT_EQ(stamps(l).front().text, "银两1000");

    auto* other = findByName<CFLabelStroke>("m_lblOther", root);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getString(), "其他");
    // An alignment value of 7 is not accepted: the label keeps its default of Top and the property
    // is named in the log, while the rest of the element still loads.
    EXPECT_EQ(other->getLabel()->getVerticalAlignment(), VerticalTextAlignment::Top);
    EXPECT_TRUE(loggedContaining("verticalAlignment"));
}
