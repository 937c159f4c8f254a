/*
 * Taps points on a 480 by 320 stage and checks whether a CFColorMask swallows the touch or lets it
 * through to what lies beneath. SetUp makes a touch-claiming layer the running node, a test hangs
 * a mask somewhere below it, and passes() turns the layer's touch counter into a yes or no. The
 * menu test counts activations of a window-filling item instead. Taps are given in screen
 * coordinates, so the expectations also check where the mask's rectangle ends up after its
 * ancestors' positions and scales.
 */
#include <gmock/gmock.h>

#include "CoreFramework/CFColorMask.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/ui/Menu.h"
#include "support/ScreenTest.h"

using namespace engine;
using coreframework::CFColorMask;

namespace {

// The screen under the mask: it claims every touch that reaches it.
class Screen : public Layer {
public:
    static Screen* create() { return createAutoreleased<Screen>(); }
    bool init() override {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        return true;
    }
    bool touchBegan(Touch*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

class ColorMask : public testkit::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        screen = Screen::create();
        runNode(screen);
    }
    // Whether a tap at `p` got past the mask to the screen.
    bool passes(const Point& p) {
        // Comparing with the count before the tap lets a test ask repeatedly without resetting the
        // counter.
        const int before = screen->touches;
        tapAt(p);
        return screen->touches > before;
    }
    Screen* screen = nullptr;
};

}  // namespace

TEST_F(ColorMask, SwallowsTheTouchesOnItsRectangleAndPassesTheOthers) {
    Layer* holder = Layer::create();
    holder->setPosition(Point(100, 100));
    screen->addChild(holder);
    CFColorMask* mask = CFColorMask::create(Color4B(0, 0, 0, 125), 100, 50);
    mask->setPosition(Point(10, 20));
    holder->addChild(mask);
    // The offsets add up, 100 + 10 and 100 + 20, so the mask covers (110, 120) to (210, 170). The
    // misses at x 109 and y 171 lie one point outside.
    EXPECT_EQ(mask->getPositionWorldPlace(), Point(110, 120));
    EXPECT_FALSE(passes(Point(150, 140)));
    EXPECT_TRUE(passes(Point(250, 140)));
    EXPECT_FALSE(passes(Point(110, 120)));  // its edges are on it
    EXPECT_FALSE(passes(Point(210, 170)));
    EXPECT_TRUE(passes(Point(109, 140)));
    EXPECT_TRUE(passes(Point(150, 171)));
}

TEST_F(ColorMask, ScalesAndAnchorsOfItsAncestorsCount) {
    Node* holder = Node::create();
    holder->setPosition(Point(100, 100));
    // The scale doubles the mask's offset to (20, 40) and its size to 200 by 100, whereas
    // getPositionWorldPlace sums the plain positions and still gives (110, 120).
    holder->setScale(2);
    screen->addChild(holder);
    CFColorMask* mask = CFColorMask::create(Color4B(0, 0, 0, 125), 100, 50);
    mask->setPosition(Point(10, 20));
    holder->addChild(mask);
    // On the screen it covers (120, 140) to (320, 240).
    EXPECT_EQ(mask->getPositionWorldPlace(), Point(110, 120));
    EXPECT_FALSE(passes(Point(300, 230)));
    EXPECT_TRUE(passes(Point(150, 130)));  // inside the unscaled sum of positions, outside the mask

    // Its own anchor too, once it no longer ignores it for its position.
    mask->ignoreAnchorPointForPosition(false);
    // The centre anchor shifts the mask by half its scaled size, (100, 50), back from (120, 140).
    mask->setAnchorPoint(Point(0.5f, 0.5f));  // now (20, 90) to (220, 190)
    EXPECT_FALSE(passes(Point(30, 100)));
    EXPECT_TRUE(passes(Point(300, 230)));
}

TEST_F(ColorMask, TakesTouchesOnlyWhileOnTheStageAndAboveMenus) {
    int activations = 0;
    MenuItem* item = MenuItem::create();
    item->setContentSize(Size(480, 320));
    item->setPosition(Point(240, 160));
    item->setCallback([&](Ref*) { ++activations; });
    Menu* menu = Menu::createWithItem(item);
    menu->setPosition(Point(0, 0));
    screen->addChild(menu);

    // The reference keeps the mask alive after removeFromParent, so its registration can still be
    // queried.
    RefPtr<CFColorMask> mask = CFColorMask::create(Color4B(255, 0, 0, 255), 200, 100);
    screen->addChild(mask.get());
    TouchDispatcher* touches = director()->getTouchDispatcher();
    EXPECT_TRUE(touches->isRegistered(mask.get()));
    // x 50 is on the 200 wide mask and x 300 is beside it, while the menu item lies under both.
    tapAt(Point(50, 50));
    EXPECT_EQ(activations, 0);
    tapAt(Point(300, 50));
    EXPECT_EQ(activations, 1);

    mask->removeFromParent();
    EXPECT_FALSE(touches->isRegistered(mask.get()));
    tapAt(Point(50, 50));
    EXPECT_EQ(activations, 2);
}

TEST_F(ColorMask, CoversTheWindowUnlessGivenASize) {
    CFColorMask* plain = CFColorMask::create();
    EXPECT_EQ(plain->getContentSize(), Size(480, 320));
    EXPECT_EQ(plain->getOpacity(), 0);
    CFColorMask* coloured = CFColorMask::layerWithColor(Color4B(10, 20, 30, 40));
    EXPECT_EQ(coloured->getContentSize(), Size(480, 320));
    EXPECT_EQ(coloured->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(coloured->getOpacity(), 40);
    CFColorMask* sized = CFColorMask::layerWithColor(Color4B(1, 2, 3, 4), 30, 40);
    EXPECT_EQ(sized->getContentSize(), Size(30, 40));
    screen->addChild(plain);
    // Opacity 0 makes the mask invisible but does not stop it from taking touches.
    EXPECT_FALSE(passes(Point(479, 1)));
}
