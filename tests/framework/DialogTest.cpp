/*
 * Drives CFDialog with simulated touches and single frames and checks its layout, its animations,
 * the order of its delegate calls and that nothing beneath it is touched. The fixture runs a
 * ScreenBelow whose counters reveal touches that got through, shown() attaches a tagged dialog
 * together with the recording delegate, and press() taps a button through the dispatcher. Delegate
 * calls are logged as strings stamped with the frame number, which tests collect with take() after
 * each phase. Most tests therefore step past the pop-in, empty the log, act, step again and
 * compare. Taps themselves take no frames, so expected stamps can be computed from a frame number
 * read beforehand.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "engine/base/String.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Scale9Sprite.h"
#include "support/ScreenTest.h"

using namespace engine;
using coreframework::CFDialog;
using coreframework::CFDialogDelegate;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr const char* kBackground = "Dialog/dlg_bg.png";
constexpr const char* kButton = "Dialog/dlg_btn_other.png";
constexpr const char* kSecondButton = "Dialog/dlg_btn_default.png";

// Writes each callback as "<event>#<tag>[:<index>]@<frame>", the frame being
// the director's count of finished frames when it came: a call between
// frames n - 1 and n and one during frame n both read n.
class RecordingDelegate : public CFDialogDelegate {
public:
    std::vector<std::string> events;

    void dialogClickedButtonAtIndex(CFDialog* d, int index) override { add("clicked", d, index); }
    void willPresentDialog(CFDialog* d) override { add("willPresent", d); }
    void didPresentDialog(CFDialog* d) override { add("didPresent", d); }
    void dialogWillDismissWithButtonIndex(CFDialog* d, int index) override { add("willDismiss", d, index); }
    void dialogDidDismissWithButtonIndex(CFDialog* d, int index) override {
        add("didDismiss", d, index);
        // The parent is noted inside the callback, so a test can tell whether the dialog had
        // already left the stage when it reported the dismissal.
        parentAfterDismiss = d->getParent();
    }
    // Emptying the log on reading lets each expectation name just the events since the previous
    // take().
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    // Starts as a non-null marker, so that finding nullptr proves the callback came and saw no
    // parent. It must not be dereferenced.
    Node* parentAfterDismiss = reinterpret_cast<Node*>(1);

private:
    // The default -2 stands for an event without an index. -1 would not do, because a dialog
    // really reports it for a sender it does not know.
    void add(const char* what, CFDialog* d, int index = -2) {
        std::string e = std::string(what) + "#" + std::to_string(d->getTag());
        if (index != -2) e += ":" + std::to_string(index);
        e += "@" + std::to_string(Director::getInstance()->getTotalFrames());
        events.push_back(e);
    }
};

// What lies below a dialog: a layer taking targeted touches (it claims
// none), one taking all touches at once, a menu with one item and a button.
class ScreenBelow : public Layer {
public:
    static const Point kOnMenuItem;
    static const Point kOnButton;
    static const Point kOnNothing;

    static ScreenBelow* create() { return createAutoreleased<ScreenBelow>(); }
    bool init() override {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        MenuItem* item = MenuItem::create();
        item->setContentSize(Size(40, 40));
        item->setPosition(kOnMenuItem);
        item->setCallback([this](Ref*) { ++menuActivations; });
        menu = Menu::createWithItem(item);
        menu->setPosition(Point(0, 0));
        addChild(menu);
        button = ControlButton::create(Scale9Sprite::create(kButton));
        button->setPreferredSize(Size(60, 40));
        button->setPosition(kOnButton);
        // Registering for both events makes one complete tap count twice, once on touch down and
        // once on touch up inside.
        button->addTargetWithActionForControlEvents(this, control_selector(ScreenBelow::onButton),
                                                    kControlEventTouchDown | kControlEventTouchUpInside);
        addChild(button);
        allAtOnce = AllAtOnce::create();
        addChild(allAtOnce);
        return true;
    }
    // Declining the touch after counting it leaves it free to reach the layer that takes all
    // touches at once.
    bool touchBegan(Touch*) override {
        ++layerTouches;
        return false;
    }
    void onButton(Ref*, unsigned int) { ++buttonEvents; }
    // One tap on each of the three points adds 6: the menu item 1, the button 2, and on the empty
    // spot this layer 1 and the all-at-once layer 2.
    int received() const { return layerTouches + menuActivations + buttonEvents + allAtOnce->touches; }

    class AllAtOnce : public Layer {
    public:
        static AllAtOnce* create() { return createAutoreleased<AllAtOnce>(); }
        bool init() override {
            if (!Layer::init()) return false;
            setTouchMode(TouchMode::AllAtOnce);
            setTouchEnabled(true);
            return true;
        }
        // Each phase is counted by itself, so an ordinary tap adds 2, for began and ended.
        void touchesBegan(const std::vector<Touch*>& t) override { touches += static_cast<int>(t.size()); }
        void touchesMoved(const std::vector<Touch*>& t) override { touches += static_cast<int>(t.size()); }
        void touchesEnded(const std::vector<Touch*>& t) override { touches += static_cast<int>(t.size()); }
        void touchesCancelled(const std::vector<Touch*>& t) override { touches += static_cast<int>(t.size()); }
        int touches = 0;
    };

    Menu* menu = nullptr;
    ControlButton* button = nullptr;
    AllAtOnce* allAtOnce = nullptr;
    int layerTouches = 0;
    int menuActivations = 0;
    int buttonEvents = 0;
};

const Point ScreenBelow::kOnMenuItem(40, 40);
const Point ScreenBelow::kOnButton(420, 40);
const Point ScreenBelow::kOnNothing(240, 250);

class Dialog : public testkit::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        screen = ScreenBelow::create();
        runNode(screen);
    }

    // The third argument is the missing second button image, and the last nullptr ends the list of
    // button titles.
    CFDialog* oneButton(const std::string& message = "出错了") {
        return CFDialog::create(kBackground, kButton, nullptr, "提示", message, "OK", nullptr);
    }
    // Tag and delegate have to be set before show(), which reports willPresent, with the tag,
    // before it returns.
    CFDialog* shown(CFDialog* dialog, int tag = 7) {
        dialog->setTag(tag);
        dialog->setDelegate(&delegate);
        // Point(0, 0) places the box at the centre of the window, (240, 160), not in the corner.
        dialog->show(screen, Point(0, 0));
        return dialog;
    }
    unsigned long frame() const { return director()->getTotalFrames(); }
    // The stamp of a call in the k-th frame after the moment `start` was read.
    static unsigned long kthFrameAfter(unsigned long start, int k) { return start + static_cast<unsigned long>(k) - 1; }
    // The caller includes the tag and index in the event, as in "clicked#301:1", so that the
    // result matches a logged string exactly.
    std::string at(const char* event, unsigned long frameNumber) { return event + ("@" + std::to_string(frameNumber)); }
    // Taps a button of the dialog through the dispatcher.
    void press(CFDialog* dialog, int index) { tapAt(centreOf(dialog->getButton(index))); }

    ScreenBelow* screen = nullptr;
    // As a member it outlives the test body, and with it the local references that tests hold to
    // their dialogs.
    RecordingDelegate delegate;
};

}  // namespace

TEST_F(Dialog, IsAWindowSizedDimLayerWithABoxOfTitleMessageAndButtons) {
    CFDialog* dialog = oneButton();
    EXPECT_EQ(dialog->getContentSize(), Size(480, 320));
    EXPECT_EQ(dialog->getAnchorPoint(), Point(0, 0));
    EXPECT_EQ(dialog->getColor(), Color3B(0, 0, 0));
    // This is the opacity at rest. show() starts from 0 and fades up to this value.
    EXPECT_EQ(dialog->getOpacity(), 125);

    Scale9Sprite* box = dialog->getBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParent(), dialog);
    EXPECT_EQ(box->getAnchorPoint(), Point(0.5f, 0.5f));
    // The suffix is compared because the frame name may carry a path in front of it.
    EXPECT_THAT(box->getDisplayFrameName(), ::testing::EndsWith(kBackground));

    LabelTTF* title = dialog->getTitleLabel();
    EXPECT_EQ(title->getParent(), box);
    EXPECT_EQ(title->getString(), "提示");
    EXPECT_EQ(title->getFontName(), "Helvetica-Bold");
    EXPECT_EQ(title->getFontSize(), 20);

    LabelTTF* message = dialog->getMessageLabel();
    EXPECT_EQ(message->getParent(), box);
    EXPECT_EQ(message->getString(), "出错了");
    EXPECT_EQ(message->getFontName(), "Helvetica");
    EXPECT_EQ(message->getFontSize(), 20);
    EXPECT_EQ(message->getDimensions(), Size(260, 320));
    EXPECT_EQ(message->getHorizontalAlignment(), TextAlignment::Center);
    EXPECT_EQ(message->getVerticalAlignment(), VerticalTextAlignment::Center);

    ASSERT_EQ(dialog->getNumberOfButtons(), 1);
    ControlButton* ok = dialog->getButton(0);
    EXPECT_EQ(ok->getParent(), box);
    EXPECT_EQ(ok->getZOrder(), 10);
    EXPECT_EQ(ok->getTitleForState(kControlStateNormal), "OK");
    EXPECT_EQ(ok->getTitleTTFSizeForState(kControlStateNormal), 20);
    EXPECT_THAT(ok->getBackgroundSprite()->getDisplayFrameName(), ::testing::EndsWith(kButton));
    EXPECT_EQ(dialog->buttonTitle(0), "OK");
    // An index without a button gives an empty title and a null button instead of failing.
    EXPECT_EQ(dialog->buttonTitle(1), "");
    EXPECT_EQ(dialog->getButton(-1), nullptr);
}

// The height is 160, plus 20 for each full 21 bytes of message, plus 40 per button, except that
// two buttons share one row and add 40 together. 42 bytes with two buttons give 160 + 40 + 40 =
// 240, and 21 bytes with three give 160 + 20 + 120 = 300. Bytes count, not characters. A single
// button, or three and more, sit at x 175 and are stacked upwards in steps of 50. Of two, the
// first is on the right, at x 240.
TEST_F(Dialog, LaysOutItsBoxByMessageLengthAndButtonCount) {
    struct Case {
        std::string message;
        std::vector<std::string> titles;
        float boxHeight;
        std::vector<Point> buttons;
        Size buttonSize;
    } cases[] = {
        // 30 bytes: one line.
        {std::string(30, 'x'), {"OK"}, 220, {{175, 40}}, {260, 40}},
        {std::string(20, 'x'), {"OK"}, 200, {{175, 40}}, {260, 40}},
        // 30 Chinese characters are 90 bytes: four lines.
        {[] {
             std::string s;
             for (int i = 0; i < 30; ++i) s += "字";
             return s;
         }(),
         {"OK"},
         280,
         {{175, 40}},
         {260, 40}},
        {std::string(42, 'x'), {"取消", "确定"}, 240, {{240, 40}, {110, 40}}, {110, 40}},
        {std::string(21, 'x'), {"a", "b", "c"}, 20 + 280, {{175, 40}, {175, 90}, {175, 140}}, {260, 40}},
        {std::string(0, 'x'),
         {"a", "b", "c", "d"},
         160 + 160,
         {{175, 40}, {175, 90}, {175, 140}, {175, 190}},
         {260, 40}},
        {std::string(63, 'x'), {}, 60 + 160, {}, {}},
    };
    for (const Case& c : cases) {
        CFDialog* d = CFDialog::createWithTitles(kBackground, kButton, nullptr, "提示", c.message, c.titles);
        ASSERT_NE(d, nullptr);
        // Adds the message length to failure output, which tells the rows apart.
        SCOPED_TRACE(c.message.size());
        EXPECT_EQ(d->getBox()->getContentSize(), Size(350, c.boxHeight));
        // The title hangs 50 below the top edge, so it moves with the height, while the message
        // stays in the middle.
        EXPECT_EQ(d->getTitleLabel()->getPosition(), Point(175, c.boxHeight - 50));
        EXPECT_EQ(d->getMessageLabel()->getPosition(), Point(175, c.boxHeight / 2));
        // A wrong count has to end the test here, as the loop would go on to use null buttons.
        ASSERT_EQ(d->getNumberOfButtons(), static_cast<int>(c.buttons.size()));
        for (std::size_t i = 0; i < c.buttons.size(); ++i) {
            ControlButton* b = d->getButton(static_cast<int>(i));
            EXPECT_EQ(b->getPosition(), c.buttons[i]) << i;
            EXPECT_EQ(b->getContentSize(), c.buttonSize) << i;
            EXPECT_EQ(d->buttonTitle(static_cast<int>(i)), c.titles[i]);
        }
    }
}

TEST_F(Dialog, OnlyTheButtonWithIndexOneTakesTheSecondImage) {
    // Index 0 is the button on the right and keeps the first image. The second image belongs to
    // index 1 on the left.
    CFDialog* two =
        CFDialog::create(kBackground, kButton, kSecondButton, "提示", "是否退出程序？", "取消", "确定", nullptr);
    ASSERT_EQ(two->getNumberOfButtons(), 2);
    EXPECT_EQ(two->buttonTitle(0), "取消");
    EXPECT_EQ(two->getButton(0)->getPositionX(), 240);
    EXPECT_THAT(two->getButton(0)->getBackgroundSprite()->getDisplayFrameName(), ::testing::EndsWith(kButton));
    EXPECT_EQ(two->buttonTitle(1), "确定");
    EXPECT_EQ(two->getButton(1)->getPositionX(), 110);
    EXPECT_THAT(two->getButton(1)->getBackgroundSprite()->getDisplayFrameName(), ::testing::EndsWith(kSecondButton));

    CFDialog* three =
        CFDialog::create(kBackground, kButton, kSecondButton, "", "", "a", std::string("b"), "c", nullptr, "never");
    ASSERT_EQ(three->getNumberOfButtons(), 3);  // the titles end at the first nullptr
    const char* images[] = {kButton, kSecondButton, kButton};
    for (int i = 0; i < 3; ++i)
        EXPECT_THAT(three->getButton(i)->getBackgroundSprite()->getDisplayFrameName(), ::testing::EndsWith(images[i]));
    // addButton returns the index of the new button, here the fourth, which takes the first image
    // again.
    EXPECT_EQ(three->addButton("d"), 3);
    EXPECT_THAT(three->getButton(3)->getBackgroundSprite()->getDisplayFrameName(), ::testing::EndsWith(kButton));
}

TEST_F(Dialog, AButtonThatCannotBeMadeIsNotAdded) {
    // A missing image costs the dialog its buttons but does not make create() fail, so callers
    // still get a dialog, only one that has nothing to press.
    CFDialog* noImage = CFDialog::create(kBackground, nullptr, nullptr, "提示", "…", "OK", nullptr);
    ASSERT_NE(noImage, nullptr);
    EXPECT_EQ(noImage->getNumberOfButtons(), 0);
    EXPECT_EQ(noImage->addButton("OK"), -1);

    CFDialog* missing = CFDialog::create(kBackground, "Dialog/missing.png", nullptr, "提示", "…", "OK", nullptr);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getNumberOfButtons(), 0);
    EXPECT_EQ(missing->addButton("again"), -1);
    // 160 is the height without a button row: the failed button leaves no gap behind.
    EXPECT_EQ(missing->getBox()->getContentSize(), Size(350, 160));

    // Without its background the dialog still shows its texts and buttons.
    CFDialog* noBox = CFDialog::create("Dialog/missing_bg.png", kButton, nullptr, "提示", "…", "OK", nullptr);
    ASSERT_NE(noBox, nullptr);
    // The size comes from the layout and not from the picture, so it is the usual 160 + 40 for a
    // short message and one button.
    EXPECT_EQ(noBox->getBox()->getContentSize(), Size(350, 200));
    EXPECT_EQ(noBox->getNumberOfButtons(), 1);
}

TEST_F(Dialog, ShowsAboveEverythingAndPopsInOverFourTenthsOfASecond) {
    Node* top = Node::create();
    // A sibling with a very high z order shows that the dialog goes above it, since it uses the
    // largest 32-bit int.
    screen->addChild(top, 1000000);
    CFDialog* dialog = oneButton();
    // Read before show(), because willPresent comes during that call and the animation frames are
    // counted from here.
    const unsigned long shownAt = frame();
    shown(dialog);
    EXPECT_THAT(delegate.take(), ElementsAre(at("willPresent#7", shownAt)));
    EXPECT_EQ(dialog->getParent(), screen);
    EXPECT_EQ(dialog->getZOrder(), 2147483647);
    EXPECT_EQ(screen->getChildAt(screen->getChildrenCount() - 1), dialog);
    EXPECT_EQ(dialog->getBox()->getPosition(), Point(240, 160));
    EXPECT_EQ(dialog->getOpacity(), 0);
    EXPECT_FLOAT_EQ(dialog->getBox()->getScale(), 0.8f);
    // The labels start opaque while the dim layer starts at 0, so they do not take part in the
    // fade-in.
    EXPECT_EQ(dialog->getTitleLabel()->getOpacity(), 255);
    EXPECT_EQ(dialog->getMessageLabel()->getOpacity(), 255);

    // An action's first step only starts its clock: 0.2 s is 13 frames, 0.3 s 19, 0.4 s 25.
    stepFrames(13);
    EXPECT_FLOAT_EQ(dialog->getBox()->getScale(), 1.1f);
    stepFrames(6);
    EXPECT_EQ(dialog->getOpacity(), 125);
    EXPECT_FLOAT_EQ(dialog->getBox()->getScale(), 0.9f);
    // Frame 24 is one short of the end, so didPresent must not have come yet.
    stepFrames(5);
    EXPECT_THAT(delegate.take(), IsEmpty());
    stepFrames(1);
    EXPECT_THAT(delegate.take(), ElementsAre(at("didPresent#7", kthFrameAfter(shownAt, 25))));
    EXPECT_FLOAT_EQ(dialog->getBox()->getScale(), 1.0f);
    // A further second proves that the report comes once and that the animation has really ended.
    stepSeconds(1);
    EXPECT_THAT(delegate.take(), IsEmpty());
    EXPECT_EQ(dialog->getOpacity(), 125);
}

TEST_F(Dialog, ShowsItsBoxAtTheGivenPointAndNowhereWithoutAParent) {
    // No parent holds the dialog while it is not shown, so the test keeps its own reference across
    // the frames.
    RefPtr<CFDialog> dialog = oneButton();
    dialog->setDelegate(&delegate);
    // Without a parent show() does nothing at all: no willPresent, and no didPresent 30 frames
    // later. The same dialog can still be shown properly afterwards.
    dialog->show(nullptr, Point(0, 0));
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_THAT(delegate.take(), IsEmpty());
    stepFrames(30);
    EXPECT_THAT(delegate.take(), IsEmpty());

    // A point other than the origin is taken as the position of the box itself.
    dialog->show(screen, Point(100, 200));
    EXPECT_EQ(dialog->getBox()->getPosition(), Point(100, 200));
}

TEST_F(Dialog, APressReportsWillDismissThenClickedAndATenthOfASecondLaterDidDismiss) {
    CFDialog* dialog = shown(
        CFDialog::create(kBackground, kButton, kSecondButton, "提示", "是否购买？", "取消", "确定", nullptr), 301);
    // Held so that the dialog can still be examined after its parent has let go of it.
    RefPtr<CFDialog> watch(dialog);
    // Half a second is longer than the 0.4 s pop-in, so the press meets a box at rest with scale
    // 1.
    stepSeconds(0.5);
    delegate.take();

    const unsigned long pressedAt = frame();
    press(dialog, 1);
    // Both calls arrive during the tap itself, before any further frame, and willDismiss comes
    // first.
    EXPECT_THAT(delegate.take(), ElementsAre(at("willDismiss#301:1", pressedAt), at("clicked#301:1", pressedAt)));
    EXPECT_TRUE(dialog->isDismissing());
    // 0.1 s: the first frame starts the clock, six more end it.
    stepFrames(6);
    EXPECT_THAT(delegate.take(), IsEmpty());
    EXPECT_EQ(dialog->getParent(), screen);
    // Six frames are the clock start and five of the six steps, so the box has shrunk by 5/6 of
    // 0.2, to about 0.83.
    EXPECT_FLOAT_EQ(dialog->getBox()->getScale(), 1.0f - 0.2f * 5 / 6);
    stepFrames(1);
    EXPECT_THAT(delegate.take(), ElementsAre(at("didDismiss#301:1", kthFrameAfter(pressedAt, 7))));
    EXPECT_EQ(delegate.parentAfterDismiss, nullptr);  // gone from its parent before it says so
    EXPECT_EQ(dialog->getParent(), nullptr);
    // On the way out the labels fade together with the dim layer, unlike on the way in.
    EXPECT_EQ(dialog->getOpacity(), 0);
    EXPECT_EQ(dialog->getTitleLabel()->getOpacity(), 0);
    EXPECT_EQ(dialog->getMessageLabel()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(dialog->getBox()->getScale(), 0.8f);
    EXPECT_EQ(watch->retainCount(), 1u);  // the parent held the last other reference
    EXPECT_FALSE(director()->getTouchDispatcher()->isRegistered(dialog));
}

TEST_F(Dialog, ButtonIndicesFollowTheOrderOfAdding) {
    for (int index = 0; index < 3; ++index) {
        CFDialog* dialog =
            shown(CFDialog::create(kBackground, kButton, nullptr, "", "", "a", "b", "c", nullptr), index);
        stepSeconds(0.5);
        delegate.take();
        press(dialog, index);
        // 0.2 s is comfortably more than the seven frames a dismissal takes.
        stepSeconds(0.2);
        const std::string tag = "#" + std::to_string(index) + ":" + std::to_string(index) + "@";
        const std::vector<std::string> events = delegate.take();
        ASSERT_EQ(events.size(), 3u);
        EXPECT_THAT(events[0], ::testing::StartsWith("willDismiss" + tag));
        EXPECT_THAT(events[1], ::testing::StartsWith("clicked" + tag));
        EXPECT_THAT(events[2], ::testing::StartsWith("didDismiss" + tag));
    }
}

TEST_F(Dialog, ADismissingDialogIgnoresFurtherPresses) {
    CFDialog* dialog = shown(
        CFDialog::create(kBackground, kButton, kSecondButton, "提示", "是否购买？", "取消", "确定", nullptr), 301);
    stepSeconds(0.5);
    delegate.take();
    const unsigned long pressedAt = frame();
    press(dialog, 1);
    // The extra presses fall after frames 2 and 4 of the seven, while the dialog is still on the
    // stage with its buttons.
    stepFrames(2);
    press(dialog, 1);
    press(dialog, 0);
    stepFrames(2);
    press(dialog, 1);
    stepSeconds(1);
    // One set of events remains, with the index and timing of the first press. Pressing button 0
    // in between neither changes the index nor restarts the animation.
    EXPECT_THAT(delegate.take(), ElementsAre(at("willDismiss#301:1", pressedAt), at("clicked#301:1", pressedAt),
                                             at("didDismiss#301:1", kthFrameAfter(pressedAt, 7))));
    // The ignored presses are still swallowed and do not fall through to the screen.
    EXPECT_EQ(screen->received(), 0);
}

TEST_F(Dialog, ADismissWithoutAnimationTakesTheDialogAwayAtTheNextActionStep) {
    CFDialog* dialog = shown(oneButton());
    stepFrames(3);
    delegate.take();
    const unsigned long dismissedAt = frame();
    // The dialog is still popping in after three frames. Index 4 belongs to no button and is
    // passed on as given, and no clicked event follows, since that comes from a press.
    dialog->dismiss(4, false);
    EXPECT_THAT(delegate.take(), ElementsAre(at("willDismiss#7:4", dismissedAt)));
    // Even without animation the dialog stays attached when dismiss() returns. It leaves one frame
    // later, so callers must not count on it being gone at once.
    EXPECT_EQ(dialog->getParent(), screen);
    stepFrames(1);
    EXPECT_THAT(delegate.take(), ElementsAre(at("didDismiss#7:4", kthFrameAfter(dismissedAt, 1))));
    EXPECT_EQ(findByTag(7), nullptr);
    stepSeconds(1);
    EXPECT_THAT(delegate.take(), IsEmpty());  // the pop-in was stopped
}

TEST_F(Dialog, NothingBelowReceivesATouchWhileItIsOnTheStage) {
    const Point everywhere[] = {ScreenBelow::kOnMenuItem, ScreenBelow::kOnButton, ScreenBelow::kOnNothing};
    // Each receiver is first tapped without a dialog. Otherwise a later count of no new touches
    // could simply mean that the points miss their targets.
    tapAt(ScreenBelow::kOnMenuItem);
    EXPECT_EQ(screen->menuActivations, 1);
    tapAt(ScreenBelow::kOnButton);
    EXPECT_EQ(screen->buttonEvents, 2);  // down and up inside
    tapAt(ScreenBelow::kOnNothing);
    EXPECT_EQ(screen->layerTouches, 1);
    EXPECT_EQ(screen->allAtOnce->touches, 2);  // began and ended
    const int reachable = screen->received();
    ASSERT_EQ(reachable, 6);

    // The reference is needed for the parent check after the dialog has left the stage.
    RefPtr<CFDialog> dialog = shown(oneButton());
    // These taps come before the first frame of the pop-in, while the dialog is still fully
    // transparent.
    for (const Point& p : everywhere) tapAt(p);
    drag(ScreenBelow::kOnMenuItem, ScreenBelow::kOnButton);
    stepSeconds(0.5);
    for (const Point& p : everywhere) tapAt(p);
    const int id = touchDown(ScreenBelow::kOnButton);
    touchCancel(id, ScreenBelow::kOnButton);
    EXPECT_EQ(screen->received(), reachable);
    // None of the taps hit the dialog's own button, so it stays open: touching beside the button
    // does not dismiss it.
    EXPECT_THAT(delegate.take(),
                ElementsAre(::testing::StartsWith("willPresent"), ::testing::StartsWith("didPresent")));

    // Its own buttons still work, and it swallows until it has left the stage.
    press(dialog.get(), 0);
    for (const Point& p : everywhere) tapAt(p);
    stepFrames(6);
    for (const Point& p : everywhere) tapAt(p);
    EXPECT_EQ(screen->received(), reachable);
    // The seventh frame takes the dialog off the stage, and from then on the same three taps count
    // 6 again.
    stepFrames(1);
    EXPECT_EQ(dialog->getParent(), nullptr);
    for (const Point& p : everywhere) tapAt(p);
    // Twice the first total means that nothing arrived in between.
    EXPECT_EQ(screen->received(), 2 * reachable);
}

TEST_F(Dialog, ATouchThatBeganBeforeTheDialogStillEndsBelow) {
    // The button below has claimed this touch already, so its later phases go to the button even
    // with a dialog on top. Swallowing them would leave it stuck in its pushed state.
    const int id = touchDown(ScreenBelow::kOnButton);
    ASSERT_TRUE(screen->button->isPushed());
    shown(oneButton());
    touchUp(id, ScreenBelow::kOnButton);
    EXPECT_FALSE(screen->button->isPushed());
    // The count of 2 is touch down and touch up inside, so the tap that was interrupted by the
    // dialog still completes.
    EXPECT_EQ(screen->buttonEvents, 2);
}

TEST_F(Dialog, ButtonsRespondToTheFingerThroughTheDialog) {
    CFDialog* dialog = shown(CFDialog::create(kBackground, kButton, nullptr, "", "", "a", "b", nullptr));
    stepSeconds(0.5);
    delegate.take();
    ControlButton* a = dialog->getButton(0);
    ControlButton* b = dialog->getButton(1);
    // Down on a, out and back in, up outside: nothing.
    const int id = touchDown(centreOf(a));
    EXPECT_TRUE(a->isHighlighted());
    EXPECT_FALSE(b->isHighlighted());
    touchMove(id, Point(10, 10));
    EXPECT_FALSE(a->isHighlighted());
    // Button b stays unlit because the touch belongs to a, where it began, and letting go over b
    // presses neither of them.
    touchMove(id, centreOf(b));
    touchUp(id, centreOf(b));
    EXPECT_FALSE(b->isHighlighted());
    stepFrames(1);
    EXPECT_THAT(delegate.take(), IsEmpty());
    // A cancelled touch presses nothing either.
    const int cancelled = touchDown(centreOf(b));
    touchCancel(cancelled, centreOf(b));
    EXPECT_THAT(delegate.take(), IsEmpty());
    // Down on a and up on a.
    press(dialog, 0);
    EXPECT_THAT(delegate.take(),
                ElementsAre(::testing::StartsWith("willDismiss#7:0"), ::testing::StartsWith("clicked#7:0")));
}

TEST_F(Dialog, TagsTellDialogsApartInTheDelegateAndTheTopOneTakesTheTouch) {
    // Both dialogs have the same z order, so the one added later lies on top. Their boxes
    // coincide, and a press at the same place goes to the upper one until it is gone.
    CFDialog* lower = shown(oneButton(), 999);
    CFDialog* upper = shown(oneButton(), 9999);
    EXPECT_EQ(screen->getChildAt(screen->getChildrenCount() - 1), upper);
    stepSeconds(0.5);
    delegate.take();
    press(upper, 0);
    stepSeconds(0.2);
    // The colon after the tag matters in these prefixes, as it keeps 999 and 9999 from being
    // confused.
    EXPECT_THAT(delegate.take(),
                ElementsAre(::testing::StartsWith("willDismiss#9999:0"), ::testing::StartsWith("clicked#9999:0"),
                            ::testing::StartsWith("didDismiss#9999:0")));
    press(lower, 0);
    stepSeconds(0.2);
    EXPECT_THAT(delegate.take(),
                ElementsAre(::testing::StartsWith("willDismiss#999:0"), ::testing::StartsWith("clicked#999:0"),
                            ::testing::StartsWith("didDismiss#999:0")));
    EXPECT_EQ(screen->received(), 0);
}

TEST_F(Dialog, ASenderThatIsNoButtonOfTheDialogPressesIndexMinusOne) {
    CFDialog* dialog = shown(oneButton());
    stepSeconds(0.5);
    delegate.take();
    // Calls the handler directly with a button from the screen below. The lookup finds no index
    // for it and reports -1, yet the dialog is dismissed like after any press.
    dialog->pressedButton(screen->button, kControlEventTouchUpInside);
    stepSeconds(0.2);
    EXPECT_THAT(delegate.take(),
                ElementsAre(::testing::StartsWith("willDismiss#7:-1"), ::testing::StartsWith("clicked#7:-1"),
                            ::testing::StartsWith("didDismiss#7:-1")));
}

TEST_F(Dialog, ADelegateMayShowTheNextDialogFromItsCallbacks) {
    struct Chain : RecordingDelegate {
        Node* parent = nullptr;
        RefPtr<CFDialog> next;
        void dialogClickedButtonAtIndex(CFDialog* d, int index) override {
            RecordingDelegate::dialogClickedButtonAtIndex(d, index);
            // Only the first dialog opens another one. Without this check the press on the second
            // would open a third and disturb the expected order.
            if (d->getTag() != 1) return;
            next = CFDialog::create(kBackground, kButton, nullptr, "提示", "第二个", "OK", nullptr);
            next->setTag(2);
            next->setDelegate(this);
            next->show(parent, Point(0, 0));
        }
    } chain;
    // The delegate is declared before the reference to the first dialog and is therefore destroyed
    // after it.
    chain.parent = screen;
    RefPtr<CFDialog> first = oneButton();
    first->setTag(1);
    first->setDelegate(&chain);
    first->show(screen, Point(0, 0));
    stepSeconds(0.5);
    press(first.get(), 0);
    // Half a second covers both the 0.1 s dismissal of the first dialog and the 0.4 s pop-in of
    // the second, which run side by side.
    stepSeconds(0.5);
    ASSERT_TRUE(chain.next);
    EXPECT_EQ(chain.next->getParent(), screen);
    EXPECT_EQ(first->getParent(), nullptr);
    press(chain.next.get(), 0);
    stepSeconds(0.5);
    std::vector<std::string> kinds;
    // The frame stamps are cut off because only the order counts here.
    for (const std::string& e : chain.take()) kinds.push_back(e.substr(0, e.find('@')));
    // willPresent#2 comes before didDismiss#1:0, because the second dialog is shown inside the
    // clicked callback while the first is still fading out.
    EXPECT_THAT(kinds,
                ElementsAre("willPresent#1", "didPresent#1", "willDismiss#1:0", "clicked#1:0", "willPresent#2",
                            "didDismiss#1:0", "didPresent#2", "willDismiss#2:0", "clicked#2:0", "didDismiss#2:0"));
    EXPECT_EQ(screen->received(), 0);
}

TEST_F(Dialog, WorksWithoutADelegate) {
    RefPtr<CFDialog> dialog = oneButton();
    // With no delegate set, showing, pressing and leaving the stage must work the same and simply
    // report to nobody.
    dialog->show(screen, Point(0, 0));
    stepSeconds(0.5);
    press(dialog.get(), 0);
    stepSeconds(0.2);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(Dialog, ShowAlertShowsTheOneButtonAlertOnItsParentOrTheRunningScene) {
    CFDialog* alert = CFDialog::showAlert(screen, "出错了", &delegate, 42);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getParent(), screen);
    // The constant is the z order that show() applies, so alerts stack like other dialogs.
    EXPECT_EQ(alert->getZOrder(), CFDialog::kZOrder);
    EXPECT_EQ(alert->getBox()->getPosition(), Point(240, 160));
    EXPECT_THAT(alert->getBox()->getDisplayFrameName(), ::testing::EndsWith(kBackground));
    EXPECT_EQ(alert->getTitleLabel()->getString(), "提示");
    EXPECT_EQ(alert->getMessageLabel()->getString(), "出错了");
    ASSERT_EQ(alert->getNumberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitle(0), "OK");
    EXPECT_THAT(alert->getButton(0)->getBackgroundSprite()->getDisplayFrameName(), ::testing::EndsWith(kButton));
    EXPECT_THAT(delegate.take(), ElementsAre(::testing::StartsWith("willPresent#42@")));
    stepSeconds(0.5);
    press(alert, 0);
    stepSeconds(0.2);
    EXPECT_THAT(delegate.take(),
                ElementsAre(::testing::StartsWith("didPresent#42@"), ::testing::StartsWith("willDismiss#42:0@"),
                            ::testing::StartsWith("clicked#42:0@"), ::testing::StartsWith("didDismiss#42:0@")));

    // A null parent selects the running scene. Left-out arguments mean no delegate and the invalid
    // tag.
    CFDialog* onScene = CFDialog::showAlert(nullptr, "无父节点");
    ASSERT_NE(onScene, nullptr);
    EXPECT_EQ(onScene->getParent(), runningScene());
    EXPECT_EQ(onScene->getTag(), Node::kInvalidTag);
    EXPECT_EQ(onScene->getDelegate(), nullptr);

    // After the reset there is no running scene to fall back on, so showAlert returns nullptr and
    // logs the message text. The dialogs and the screen from above are not used from here on.
    director()->reset();
    EXPECT_EQ(CFDialog::showAlert(nullptr, "无处显示"), nullptr);
    EXPECT_TRUE(loggedContaining("no running scene for the dialog \"无处显示\""));
}
