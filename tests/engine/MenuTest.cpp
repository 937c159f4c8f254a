/*
 * Drives menus with simulated touches and checks which item is activated, which image it shows and
 * which layer gets the touch. makeItem() builds the usual scene, a menu with one item that reports
 * to the fixture's receiver, whose senders list is the record of activations. ModalLayer competes
 * for the same touches, either behind the menu or ahead of it, depending on its priority. The
 * remaining tests cover fallback images, toggles, label items and an item that removes its own
 * menu.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReceiverFixture.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "support/ScreenTest.h"

using namespace engine;

namespace {

// A layer that claims every touch, as modal layers do.
class ModalLayer : public Layer {
public:
    // The priority is set before touches are switched on, so the layer does not start listening
    // under a different one. Lower numbers are asked first.
    static ModalLayer* create(int priority) {
        ModalLayer* layer = createAutoreleased<ModalLayer>();
        layer->setTouchPriority(priority);
        layer->setTouchEnabled(true);
        return layer;
    }
    // Returning true claims the touch. The count shows whether the touch got this far at all.
    bool touchBegan(Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class MenuTest : public ReceiverScreenTest {
protected:
    void SetUp() override {
        ReceiverScreenTest::SetUp();
        // The three frames share one size, so an item covers the same area whichever image it
        // shows.
        addSpriteFrame("btn_normal.png", Size(60, 30));
        addSpriteFrame("btn_press.png", Size(60, 30));
        addSpriteFrame("btn_disable.png", Size(60, 30));
    }
    // A menu at (0, 0) holding one item at (100, 100).
    MenuItemImage* makeItem(Layer* root) {
        MenuItemImage* item = MenuItemImage::create("btn_normal.png", "btn_press.png", "btn_disable.png", receiver,
                                                    menu_selector(Receiver::pressed));
        item->setPosition(100, 100);
        menu = Menu::createWithItem(item);
        // With the menu at the origin, the item's position is also the screen point the tests tap.
        menu->setPosition(0, 0);
        root->addChild(menu);
        return item;
    }

    // Belongs to the latest makeItem() call, which replaces it. The node tree owns the menu, not
    // this pointer.
    Menu* menu = nullptr;
};

TEST_F(MenuTest, ATapActivatesTheItemWithItselfAsSenderAndShowsTheSelectedLookMeanwhile) {
    Layer* root = Layer::create();
    MenuItemImage* item = makeItem(root);
    runNode(root);
    EXPECT_EQ(menu->getTouchPriority(), kMenuTouchPriority);
    EXPECT_EQ(item->getContentSize(), Size(60, 30));

    const int id = touchDown(Point(100, 100));
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->getShownImage(), item->getSelectedImage());
    // Touching down only changes the look; the receiver is called when the finger lifts.
    EXPECT_TRUE(receiver->senders.empty());
    // The finger lifts 5 to the right and 5 lower, still on the 60 by 30 item, so small movements
    // don't lose the tap.
    touchUp(id, Point(105, 95));
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->getShownImage(), item->getNormalImage());
    EXPECT_EQ(receiver->senders, (std::vector<Ref*>{item}));
}

TEST_F(MenuTest, OnlyAFingerLiftedOnTheItemActivatesIt) {
    Layer* root = Layer::create();
    MenuItemImage* item = makeItem(root);
    runNode(root);

    drag(Point(100, 100), Point(200, 200));  // off the item
    EXPECT_TRUE(receiver->senders.empty());
    EXPECT_FALSE(item->isSelected());

    const int id = touchDown(Point(100, 100));
    // Leaving the item drops the selected look but not the touch: the menu keeps following it, so
    // coming back selects the item again.
    touchMove(id, Point(200, 200));
    EXPECT_FALSE(item->isSelected());
    touchMove(id, Point(110, 100));  // back on it
    EXPECT_TRUE(item->isSelected());
    touchUp(id, Point(110, 100));
    EXPECT_EQ(receiver->senders.size(), 1u);

    // A cancelled touch resets the look without activating, even though it ends on the item. The
    // count stays at the 1 from before.
    const int cancelled = touchDown(Point(100, 100));
    touchCancel(cancelled, Point(100, 100));
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(receiver->senders.size(), 1u);
}

TEST_F(MenuTest, DisabledHiddenOrSwitchedOffMenusLetTheTouchThrough) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply)(Layer* parent, Menu* menu, MenuItemImage* item);
    };
    const Case cases[] = {
        {"item disabled", [](Layer*, Menu*, MenuItemImage* item) { item->setEnabled(false); }},
        {"item hidden", [](Layer*, Menu*, MenuItemImage* item) { item->setVisible(false); }},
        {"menu disabled", [](Layer*, Menu* menu, MenuItemImage*) { menu->setEnabled(false); }},
        {"menu touch off", [](Layer*, Menu* menu, MenuItemImage*) { menu->setTouchEnabled(false); }},
        {"ancestor hidden", [](Layer* parent, Menu*, MenuItemImage*) { parent->setVisible(false); }},
    };
    // Each case gets a new tree, since the change applied to the last one is not undone.
    for (const Case& c : cases) {
        Layer* root = Layer::create();
        ModalLayer* below = ModalLayer::create(0);  // sees what the menu leaves
        root->addChild(below);
        Layer* parent = Layer::create();
        root->addChild(parent);
        MenuItemImage* item = makeItem(parent);
        runNode(root);
        // Applied after the tree is running, so the menu has to notice the change when the touch
        // arrives.
        c.apply(parent, menu, item);
        tapAt(Point(100, 100));
        EXPECT_TRUE(receiver->senders.empty()) << c.what;
        // The empty senders list alone would also fit a menu that swallowed the touch. One touch
        // on the layer below proves that it passed through.
        EXPECT_EQ(below->began, 1) << c.what;
    }
}

TEST_F(MenuTest, AModalLayerAtMinus129ThatSwallowsBeatsTheMenu) {
    Layer* root = Layer::create();
    makeItem(root);
    runNode(root);
    ModalLayer* modal = ModalLayer::create(-129);
    root->addChild(modal);  // registered after the menu, yet first by priority

    tapAt(Point(100, 100));
    EXPECT_EQ(modal->began, 1);
    EXPECT_TRUE(receiver->senders.empty());

    // With the modal layer gone, the same tap reaches the menu again.
    modal->removeFromParent();
    tapAt(Point(100, 100));
    EXPECT_EQ(receiver->senders.size(), 1u);
}

TEST_F(MenuTest, TheStateImageShowsAndItemsWithoutANormalImageAreNotMade) {
    MenuItemImage* item = MenuItemImage::create("btn_normal.png", "btn_press.png", "btn_disable.png");
    ASSERT_NE(item, nullptr);
    item->setEnabled(false);
    EXPECT_EQ(item->getShownImage(), item->getDisabledImage());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    item->setEnabled(true);
    EXPECT_EQ(item->getShownImage(), item->getNormalImage());
    EXPECT_EQ(static_cast<Sprite*>(item->getDisabledImage())->getDisplayFrameName(), "btn_disable.png");

    // The normal image is the one an item can't do without. A missing pressed image only leaves
    // that state empty, and the item then keeps showing its normal image.
    EXPECT_EQ(MenuItemImage::create("no_such.png", "btn_press.png"), nullptr);
    MenuItemImage* partial = MenuItemImage::create("btn_normal.png", "no_such_press.png");
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->getSelectedImage(), nullptr);
    partial->selected();
    EXPECT_EQ(partial->getShownImage(), partial->getNormalImage());

    // Colour reaches every image.
    item->setColor(Color3B(125, 125, 125));
    EXPECT_EQ(item->getSelectedImage()->getColor(), Color3B(125, 125, 125));
}

TEST_F(MenuTest, ToggleStepsThroughItsItemsAndLabelItemsShowTheirStateOnTheLabel) {
    MenuItemImage* off = MenuItemImage::create("btn_normal.png", "btn_press.png");
    MenuItemImage* on = MenuItemImage::create("btn_disable.png", "btn_press.png");
    MenuItemToggle* toggle = MenuItemToggle::create(receiver, menu_selector(Receiver::pressed), {off, on});
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->selectedItem(), off);
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    // The toggle holds its current item as its child, so stepping swaps the child too.
    EXPECT_EQ(toggle->getChildAt(0), on);
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    // The sender is the toggle itself, not the item it shows. Two items wrap around after two
    // steps, 0 to 1 to 0, with one call for each step.
    EXPECT_EQ(receiver->senders, (std::vector<Ref*>{toggle, toggle}));
    // Only 0 and 1 are valid with two items.
    toggle->setSelectedIndex(7);  // ignored
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);

    LabelTTF* text = LabelTTF::create("Go", "Helvetica", 20);
    MenuItemLabel* label = MenuItemLabel::create(text, receiver, menu_selector(Receiver::pressed));
    EXPECT_EQ(label->getContentSize(), text->getContentSize());
    label->selected();
    // A label item has no second image, so it grows to 1.2 times its size while pressed.
    EXPECT_FLOAT_EQ(label->getScale(), 1.2f);
    label->unselected();
    EXPECT_FLOAT_EQ(label->getScale(), 1.f);
    label->setEnabled(false);
    EXPECT_EQ(text->getColor(), label->getDisabledColor());
    label->activate();
    EXPECT_EQ(receiver->senders.size(), 2u);  // disabled: not called
    label->setEnabled(true);
    EXPECT_EQ(text->getColor(), colors::white);
}

TEST_F(MenuTest, AnItemMayRemoveItsMenuFromItsOwnCallback) {
    Layer* root = Layer::create();
    MenuItemImage* item = makeItem(root);
    Menu* removed = menu;
    // The callback doesn't replace the receiver: one tap runs both, as the count of 1 below shows.
    // The item must therefore outlive the removal of its menu until the tap has been handled.
    item->setCallback([removed](Ref*) { removed->removeFromParent(); });
    runNode(root);
    tapAt(Point(100, 100));
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(receiver->senders.size(), 1u);
    // Runs a frame without the menu, where anything still referring to it would show up.
    stepFrames(1);
}

}  // namespace
