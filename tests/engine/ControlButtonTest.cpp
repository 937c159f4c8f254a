/*
 * Checks how a button turns touches into control events and how its look follows its state.
 * Touches are sent to the screen at points or on nodes, and a log object registered as a target
 * collects the events with their senders. Events are single bits: 1 is touch down, 2 and 4 are
 * drags inside and outside, 8 and 16 are entering and leaving, 32 and 64 are a release inside and
 * outside, and 128 is a cancelled touch. One test routes touches through a layer that calls the
 * buttons' handlers itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ControlButton.h"
#include "engine/ui/ImageNames.h"
#include "engine/ui/Label.h"
#include "engine/ui/Scale9Sprite.h"
#include "support/ScreenTest.h"

using namespace engine;

namespace {

// Collects what a button sends. The two lists grow together, so the same index gives the sender
// and the event of one call.
class EventLog : public Ref {
public:
    void onEvent(Ref* sender, unsigned int event) {
        senders.push_back(sender);
        events.push_back(event);
    }
    std::vector<Ref*> senders;
    std::vector<unsigned int> events;
};

// The eight low bits, which cover the event values from 1 to 128 that the tests expect.
constexpr unsigned int kAllTouchEvents = 0xff;

// A modal layer that hands every touch to its buttons, as dialogs do.
class ForwardingLayer : public Layer {
public:
    static ForwardingLayer* create() {
        ForwardingLayer* layer = createAutoreleased<ForwardingLayer>();
        layer->setTouchPriority(-129);
        layer->setTouchEnabled(true);
        return layer;
    }
    // Claims the touch whatever the buttons answer, so that the later phases arrive here too. A
    // button that turned the touch down still gets its moves and its end, and has to ignore them
    // by itself.
    bool touchBegan(Touch* touch) override {
        for (ControlButton* b : buttons) b->touchBegan(touch);
        return true;
    }
    void touchMoved(Touch* touch) override {
        for (ControlButton* b : buttons) b->touchMoved(touch);
    }
    void touchEnded(Touch* touch) override {
        for (ControlButton* b : buttons) b->touchEnded(touch);
    }
    // Plain pointers that keep nothing alive; the buttons must be held by the scene as long as
    // this layer gets touches.
    std::vector<ControlButton*> buttons;
};

class ControlButtonTest : public testkit::ScreenTest {
protected:
    // The sprite frames are registered before any test asks for a background by these names.
    void SetUp() override {
        ScreenTest::SetUp();
        addSpriteFrame("Dialog/dlg_btn_other.png", Size(40, 20));
        addSpriteFrame("Dialog/dlg_btn_default.png", Size(40, 20));
        log = new EventLog();
    }
    // The screen goes first, so that the log is still there while buttons that have it as their
    // target are taken down.
    void TearDown() override {
        ScreenTest::TearDown();
        log->release();
    }
    // A 110 x 40 button centred at (240, 160): its box is (185, 140) to (295, 180).
    ControlButton* makeButton() {
        ControlButton* button = ControlButton::create(LabelTTF::create("OK", "Helvetica", 20),
                                                      scale9SpriteForImage("Dialog/dlg_btn_other.png"));
        button->setPreferredSize(Size(110, 40));
        button->setPosition(240, 160);
        button->addTargetWithActionForControlEvents(log, control_selector(EventLog::onEvent), kAllTouchEvents);
        return button;
    }

    EventLog* log = nullptr;
};

TEST_F(ControlButtonTest, ReportsTheEventOfEachTouchPhase) {
    struct Case {
        const char* gesture;
        std::vector<Point> path;  // down, moves..., up
        bool cancel;
        std::vector<unsigned int> events;
    };
    // The first two points lie inside the button's box; the third is beyond its right edge at 295
    // and its top at 180.
    const Point in(240, 160), in2(250, 165), out(400, 300);
    // Leaving is reported on the first move outside and further moves there as drags outside: in,
    // out, out, out gives 1, 16, 4, 64. Coming back gives 8. A release outside with no move before
    // it gives 64 without a 16.
    const Case cases[] = {
        {"tap", {in, in}, false, {1, 32}},
        {"ends outside", {in, out}, false, {1, 64}},
        {"drags inside", {in, in2, in2}, false, {1, 2, 32}},
        {"drags out and ends there", {in, out, out, out}, false, {1, 16, 4, 64}},
        {"drags out and back", {in, out, in, in}, false, {1, 16, 8, 32}},
        {"cancelled", {in, in}, true, {1, 128}},
        {"begins outside", {out, in}, false, {}},
    };
    for (const Case& c : cases) {
        // A new button for each gesture, so that no pressed state is carried over from the last
        // one.
        ControlButton* button = makeButton();
        runNode(button);
        log->events.clear();
        const int id = touchDown(c.path.front());
        // Sends the points between the first and the last as moves. A path of two points has none
        // and goes straight from down to up.
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i) touchMove(id, c.path[i]);
        if (c.cancel) {
            touchCancel(id, c.path.back());
        } else {
            touchUp(id, c.path.back());
        }
        EXPECT_EQ(log->events, c.events) << c.gesture;
        // However the gesture ends, the button must not stay pressed or highlighted.
        EXPECT_FALSE(button->isPushed()) << c.gesture;
        EXPECT_FALSE(button->isHighlighted()) << c.gesture;
    }
}

TEST_F(ControlButtonTest, SendsOnlyTheEventsATargetAskedFor) {
    ControlButton* button = makeButton();
    auto* upOnly = new EventLog();
    button->addTargetWithActionForControlEvents(upOnly, control_selector(EventLog::onEvent),
                                                kControlEventTouchUpInside | kControlEventTouchDown);
    runNode(button);
    tap(button);
    EXPECT_EQ(upOnly->events, (std::vector<unsigned int>{1, 32}));
    EXPECT_EQ(upOnly->senders, (std::vector<Ref*>{button, button}));
    // Removes one bit of the registration. The release inside stays registered, so the second tap
    // adds just a 32.
    button->removeTargetWithActionForControlEvents(upOnly, control_selector(EventLog::onEvent), kControlEventTouchDown);
    tap(button);
    EXPECT_EQ(upOnly->events, (std::vector<unsigned int>{1, 32, 32}));
    upOnly->release();
}

TEST_F(ControlButtonTest, ADisabledOrHiddenButtonTakesNoTouch) {
    Layer* parent = Layer::create();
    ControlButton* button = makeButton();
    parent->addChild(button);
    runNode(parent);

    button->setEnabled(false);
    tap(button);
    parent->setVisible(false);
    // Enabled again, but under a hidden parent: the button's own flags are not enough, its parents
    // must be visible too.
    button->setEnabled(true);
    tap(button);
    EXPECT_TRUE(log->events.empty());
    parent->setVisible(true);
    tap(button);
    EXPECT_EQ(log->events, (std::vector<unsigned int>{1, 32}));

    // Disabled while held: the press ends without more events.
    log->events.clear();
    const int id = touchDown(Point(240, 160));
    // The touch has begun, so 1 is already logged. The release that follows adds neither a 32 nor
    // a 128.
    button->setEnabled(false);
    touchUp(id, Point(240, 160));
    EXPECT_EQ(log->events, (std::vector<unsigned int>{1}));
}

TEST_F(ControlButtonTest, HandlersCalledDirectlyAnswerOnlyTheirOwnTouch) {
    Layer* root = Layer::create();
    ControlButton* left = makeButton();
    left->setPosition(110, 40);
    ControlButton* right = makeButton();
    right->setPosition(370, 40);
    root->addChild(left);
    root->addChild(right);
    // The buttons are children of the root, not of this layer, which only passes its touches on to
    // them.
    ForwardingLayer* dialog = ForwardingLayer::create();
    dialog->buttons = {left, right};
    root->addChild(dialog);
    runNode(root);

    // Both buttons are handed the same touch. The left one covers x from 55 to 165 and the tap is
    // at 370, so only the right one answers.
    tap(right);
    EXPECT_EQ(log->events, (std::vector<unsigned int>{1, 32}));
    EXPECT_EQ(log->senders, (std::vector<Ref*>{right, right}));

    // A touch that began on neither button and ends on one presses nothing.
    log->events.clear();
    // This point is above both boxes, which end at y = 60. The release is at the centre of the
    // left button, but a press has to begin on a button to count.
    const int id = touchDown(Point(240, 250));
    touchUp(id, Point(110, 40));
    EXPECT_TRUE(log->events.empty());
}

TEST_F(ControlButtonTest, TitlesAndBackgroundsFollowTheStateAndTheSizeFollowsTheTitle) {
    ControlButton* button = ControlButton::create(LabelTTF::create("OK", "Helvetica", 20),
                                                  scale9SpriteForImage("Dialog/dlg_btn_other.png"));
    ASSERT_NE(button, nullptr);
    // "OK" at size 20 is 20 x 20; margins of 8 and 2.
    EXPECT_EQ(button->getContentSize(), Size(36, 24));
    EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), Size(36, 24));
    button->setPreferredSize(Size(260, 40));
    EXPECT_EQ(button->getContentSize(), Size(260, 40));
    EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), Size(260, 40));
    // The title sits in the middle of the new size, at half of 260 x 40.
    EXPECT_EQ(button->getTitleLabel()->getPosition(), Point(130, 20));

    button->setTitleForState("Wait", kControlStateDisabled);
    button->setTitleColorForState(Color3B(125, 125, 125), kControlStateHighlighted);
    button->setTitleTTFSizeForState(24, kControlStateNormal);
    Scale9Sprite* pressed = scale9SpriteForImage("Dialog/dlg_btn_default.png");
    button->setBackgroundSpriteForState(pressed, kControlStateHighlighted);
    EXPECT_EQ(button->getCurrentTitle(), "OK");
    EXPECT_EQ(button->getTitleLabel()->getFontSize(), 24);
    // A background for another state is hidden until the button enters that state.
    EXPECT_FALSE(pressed->isVisible());

    button->setHighlighted(true);
    EXPECT_EQ(button->getState(), kControlStateHighlighted);
    EXPECT_EQ(button->getCurrentTitle(), "OK");  // none of its own: the normal title
    EXPECT_EQ(button->getTitleLabel()->getColor(), Color3B(125, 125, 125));
    EXPECT_EQ(button->getBackgroundSprite(), pressed);
    EXPECT_TRUE(pressed->isVisible());
    // The background for the pressed state takes the button's size as well, although it was set
    // after the preferred size.
    EXPECT_EQ(pressed->getContentSize(), Size(260, 40));

    button->setEnabled(false);
    EXPECT_EQ(button->getState(), kControlStateDisabled);
    EXPECT_EQ(button->getCurrentTitle(), "Wait");
    // The disabled state has a title of its own but no background, so the normal one is shown. The
    // fallback works separately for each property.
    EXPECT_EQ(button->getBackgroundSprite(), button->getBackgroundSpriteForState(kControlStateNormal));
    button->setEnabled(true);
    button->setSelected(true);
    EXPECT_EQ(button->getState(), kControlStateSelected);
    // Found by its title: the button itself, ready to be tapped.
    EXPECT_EQ(findByText("OK", button), button);
}

TEST_F(ControlButtonTest, AButtonWithoutABackgroundIsNotMade) {
    // A background image that can't be found means no button, so callers must check for null
    // before using the result.
    EXPECT_EQ(ControlButton::create(LabelTTF::create("OK", "Helvetica", 20), scale9SpriteForImage("missing.png")),
              nullptr);
    // This form takes only a title, a font and a size, and makes a button without being given a
    // background.
    ControlButton* plain = ControlButton::create("Go", "Helvetica", 12);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getCurrentTitle(), "Go");
}

}  // namespace
