/*
 * Checks the shared waiting overlay: its looks, its delayed appearance, its hold on touches, its
 * dismissal, and the countdown that closes the connection when no reply comes. A test puts up a
 * screen, shows the dialog on it and steps frames, while CloseListener collects the closings and
 * TouchCounter the touches that get through. SetUp gives the dialog a short timeout by
 * configuration, which must be in place before the dialog is used. The dialog's timer ticks
 * independently of the shows, so a give-up is tested as a range of times and not as one moment.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Sprite.h"
#include "shell/ShellFixture.h"
#include "tools/resgen/BuildResources.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Hears every closing of the connection.
class CloseListener : public coreframework::CFNetworkDelegate {
public:
    // Kept as plain numbers, in order of arrival, so one comparison covers both the error code and
    // how often it came.
    std::vector<int> errors;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override { errors.push_back(error); }
};

class DialogListener : public coreframework::CFDialogDelegate {
public:
    // The dismissal events carry the button index, so a test can see that the index given to
    // dismiss() comes back.
    std::vector<std::string> events;
    void willPresentDialog(coreframework::CFDialog*) override { events.push_back("willPresent"); }
    void didPresentDialog(coreframework::CFDialog*) override { events.push_back("didPresent"); }
    void dialogWillDismissWithButtonIndex(coreframework::CFDialog*, int i) override {
        events.push_back("willDismiss:" + std::to_string(i));
    }
    void dialogDidDismissWithButtonIndex(coreframework::CFDialog*, int i) override {
        events.push_back("didDismiss:" + std::to_string(i));
    }
};

// A screen whose layer counts the touches that reach it.
class TouchCounter : public engine::Layer {
public:
    static TouchCounter* create() { return engine::createAutoreleased<TouchCounter>(); }
    // The size covers the point the tests tap, and touches have to be switched on for the layer to
    // receive them.
    bool init() override {
        if (!Layer::init()) return false;
        setContentSize(engine::Size(480, 320));
        setTouchEnabled(true);
        return true;
    }
    // Counts only touches nothing above has swallowed, so a count of 0 means the overlay held them
    // back.
    bool touchBegan(engine::Touch*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

// In seconds. It feeds both the configuration file and the limits in the tests, so the two change
// together.
constexpr int kTimeout = 2;

class LoadingDialogTest : public ShellTest {
protected:
    // The file goes in front of the build's resources and the cached configuration is dropped, so
    // the next access reads the timeout from here. The base class comes first because it provides
    // the temporary folder.
    void SetUp() override {
        ShellTest::SetUp();
        // A short give-up time for the tests: SERVER_TIMEOUT 2.
        std::ofstream(tempDir() + "/ApplicationConfig.plist")
            << "<plist><dict><key>ApplyConfigIndex</key><integer>0</integer><key>ConfigList</key><array><dict>"
               "<key>SERVER_TIMEOUT</key><integer>"
            << kTimeout << "</integer></dict></array></dict></plist>";
        std::vector<std::string> paths = resgen::buildResourcePaths();
        paths.insert(paths.begin(), tempDir() + "/");
        engine::FileUtils::getInstance()->setSearchPaths(paths);
        ApplicationConfig::releaseConfig();
        coreframework::CFNetwork::sharedNetwork()->addDelegate(&m_closes, true);
    }
    // m_closes is a member of the fixture, so the network must drop it before the fixture is gone.
    void TearDown() override {
        coreframework::CFNetwork::sharedNetwork()->removeDelegate(&m_closes, true);
        ShellTest::TearDown();
    }
    static LoadingDialog* dialog() { return LoadingDialog::sharedDialog(); }
    // Puts a fresh counting layer on the stage. The pointer is filled only for callers that want
    // to read the count.
    engine::Scene* screen(TouchCounter** layer = nullptr) {
        TouchCounter* counter = TouchCounter::create();
        if (layer) *layer = counter;
        return runNode(counter);
    }
    CloseListener m_closes;
};

TEST_F(LoadingDialogTest, TheOverlayIsTheDimWindowWithLogoSpinnerAndHintButNoBox) {
    screen();
    dialog()->show(runningScene(), engine::Point(0, 0), false);
    ASSERT_EQ(dialog()->getParent(), runningScene());
    // The largest 32-bit int, so no sibling can have a higher order and cover the overlay.
    EXPECT_EQ(dialog()->getZOrder(), 2147483647);
    EXPECT_EQ(dialog()->getNumberOfButtons(), 0);
    EXPECT_EQ(dialog()->getBox()->getOpacity(), 0) << "the box image is never seen";
    // The middle of the 480x320 design area.
    EXPECT_EQ(dialog()->getBox()->getPosition(), engine::Point(240, 160));
    ASSERT_NE(dialog()->getLogo(), nullptr);
    const engine::Size box = dialog()->getBox()->getContentSize();
    EXPECT_EQ(dialog()->getLogo()->getPosition(), engine::Point(box.width / 2, box.height / 2 + 20));
    ASSERT_NE(dialog()->getSpinner(), nullptr);
    // The negative y puts the anchor below the image's own lower edge, so the spinner turns about
    // a point outside itself.
    EXPECT_EQ(dialog()->getSpinner()->getAnchorPoint(), engine::Point(0.5f, -0.2f));
    EXPECT_LT(dialog()->getSpinner()->getZOrder(), dialog()->getLogo()->getZOrder());
    EXPECT_NE(findByText(LoadingDialog::kHint), nullptr);
    EXPECT_EQ(dialog()->getOpacity(), 0) << "the window dims only after a second";
    stepSeconds(1.35);
    EXPECT_EQ(dialog()->getOpacity(), 125);
}

// Taps at 0, 0.5 and 1.05 seconds fall before and after the overlay appears, and none may reach
// the layer. Hiding it must therefore not switch off its hold on touches.
TEST_F(LoadingDialogTest, ADelayedShowIsInvisibleForASecondButSwallowsTouchesAtOnce) {
    TouchCounter* layer = nullptr;
    screen(&layer);
    dialog()->show(runningScene(), engine::Point(0, 0), true);
    EXPECT_FALSE(dialog()->isVisibleInTree());
    tapAt(engine::Point(100, 100));
    stepSeconds(0.5);
    EXPECT_FALSE(dialog()->isVisibleInTree());
    tapAt(engine::Point(100, 100));
    EXPECT_EQ(layer->touches, 0);
    stepSeconds(0.55);
    EXPECT_TRUE(dialog()->isVisibleInTree());
    tapAt(engine::Point(100, 100));
    EXPECT_EQ(layer->touches, 0);
}

TEST_F(LoadingDialogTest, AReplyWithinTheFirstSecondIsNeverSeen) {
    TouchCounter* layer = nullptr;
    screen(&layer);
    dialog()->show(runningScene(), engine::Point(0, 0), true);
    bool everVisible = false;
    // Half a second at 60 frames each, looked at frame by frame so that even a single visible
    // frame is caught.
    for (int i = 0; i < 30; ++i) {
        stepFrames(1);
        everVisible = everVisible || dialog()->isVisibleInTree();
    }
    dialog()->dismiss(0, true);
    // Runs to 2 seconds after the show, past the moment the delayed overlay would have appeared,
    // in case the dismissal left that step pending.
    for (int i = 0; i < 90; ++i) {
        stepFrames(1);
        everVisible = everVisible || dialog()->isVisibleInTree();
    }
    EXPECT_FALSE(everVisible);
    EXPECT_EQ(dialog()->getParent(), nullptr);
    // The touch gets through again, so the overlay gave up its hold when it left.
    tapAt(engine::Point(100, 100));
    EXPECT_EQ(layer->touches, 1);
}

TEST_F(LoadingDialogTest, DismissingTellsOnlyTheEndAndWithoutAnimationNothingAtOnce) {
    DialogListener listener;
    dialog()->setDelegate(&listener);
    screen();
    dialog()->show(runningScene(), engine::Point(0, 0), false);
    stepSeconds(0.5);
    EXPECT_THAT(listener.events, ElementsAre("willPresent", "didPresent"));

    listener.events.clear();
    dialog()->dismiss(3, true);
    // The animated dismissal is still under way: the dialog keeps its parent at 0.05 seconds and
    // has lost it by 0.15. Only the end is reported, and willDismiss does not come.
    stepSeconds(0.05);
    EXPECT_EQ(dialog()->getParent(), runningScene());
    EXPECT_THAT(listener.events, IsEmpty());
    stepSeconds(0.1);
    EXPECT_EQ(dialog()->getParent(), nullptr);
    EXPECT_THAT(listener.events, ElementsAre("didDismiss:3"));

    listener.events.clear();
    dialog()->show(runningScene(), engine::Point(0, 0), true);
    // Drops what this show itself reported, so that the list holds only the dismissal's events.
    listener.events.clear();
    dialog()->dismiss(0, false);
    EXPECT_EQ(dialog()->getParent(), nullptr) << "gone in the same frame";
    dialog()->dismiss(0, true);  // a second dismiss does nothing
    stepSeconds(0.3);
    EXPECT_THAT(listener.events, IsEmpty());
    // The dialog is shared and outlives this test's listener, so the pointer to it must be taken
    // back.
    dialog()->setDelegate(nullptr);
}

// The image number runs from 1 to 6 and carries over from one show to the next. n % 6 + 1 gives
// the follower: 3 leads to 4, and 6 leads back to 1. Reading the next number does not use it up,
// as the first show still displays it.
TEST_F(LoadingDialogTest, TheSpinnerImagesRunOnAcrossShows) {
    screen();
    const int first = LoadingDialog::nextSpinnerImage();
    dialog()->show(runningScene(), engine::Point(0, 0), false);
    auto shown = [] { return dialog()->getSpinner()->getDisplayFrameName(); };
    EXPECT_EQ(shown(), engine::formatString("Loading%03d.png", first));
    stepSeconds(1.85);  // one swing lasts 1.8 s
    const int second = first % 6 + 1;
    EXPECT_EQ(shown(), engine::formatString("Loading%03d.png", second));
    dialog()->dismiss(0, false);
    dialog()->show(runningScene(), engine::Point(0, 0), false);
    EXPECT_EQ(shown(), engine::formatString("Loading%03d.png", second % 6 + 1));
    dialog()->dismiss(0, false);
}

// A show can fall anywhere between two ticks, so with a timeout of 2 the give-up comes after 2 to
// 4 seconds, and 0.1 allows for the frames. Polling stops after 60 * 2 * 3 = 360 frames, or 6
// seconds. The further wait shows that the closing is not repeated.
TEST_F(LoadingDialogTest, ARequestThatGetsNoReplyClosesTheConnectionOnceAfterTheTimeout) {
    auto conn = connectToPeer();
    screen();
    const double shownAt = clockTime();
    dialog()->show(runningScene(), engine::Point(0, 0), true);
    ASSERT_TRUE(stepUntil([this] { return !m_closes.errors.empty(); }, 60 * kTimeout * 3));
    const double waited = clockTime() - shownAt;
    EXPECT_GE(waited, kTimeout);
    EXPECT_LE(waited, 2 * kTimeout + 0.1);
    EXPECT_THAT(m_closes.errors, ElementsAre(5));
    EXPECT_TRUE(conn->awaitClientClosed());
    stepSeconds(3 * kTimeout);
    EXPECT_THAT(m_closes.errors, ElementsAre(5));
}

TEST_F(LoadingDialogTest, AReplyInTimeStopsTheCountdown) {
    auto conn = connectToPeer();
    screen();
    dialog()->show(runningScene(), engine::Point(0, 0), true);
    stepSeconds(kTimeout - 0.5);
    dialog()->dismiss(0, true);
    // -1 is the value of a countdown that is not running.
    EXPECT_EQ(dialog()->getCountdown(), -1.f);
    stepSeconds(3 * kTimeout);
    EXPECT_THAT(m_closes.errors, IsEmpty());
    EXPECT_TRUE(coreframework::CFNetwork::sharedNetwork()->isConnected());
}

// A show just before the timer's tick is not cut short by that tick.
TEST_F(LoadingDialogTest, TheWaitIsNeverShorterThanTheTimeoutWhenTheTickComesRightAfterTheShow) {
    screen();
    dialog();                      // the timer starts with the dialog ...
    stepSeconds(kTimeout - 0.02);  // ... and is about to tick
    const double shownAt = clockTime();
    // The tick is due 0.02 seconds from now. If it counted as the whole wait, the connection would
    // be given up almost at once. There is no peer in this test; the closing is still reported to
    // the delegates.
    dialog()->show(runningScene(), engine::Point(0, 0), false);
    ASSERT_TRUE(stepUntil([this] { return !m_closes.errors.empty(); }, 60 * kTimeout * 3));
    EXPECT_GE(clockTime() - shownAt, kTimeout);
}

// At double speed a countdown in game time could end after 1 real second, half the timeout, which
// the lower limit would catch.
TEST_F(LoadingDialogTest, UnderTheBattleSpeedUpTheWaitIsInRealTime) {
    director()->setTimeScale(2.f);
    screen();
    const double shownAt = clockTime();
    dialog()->show(runningScene(), engine::Point(0, 0), true);
    ASSERT_TRUE(stepUntil([this] { return !m_closes.errors.empty(); }, 60 * kTimeout * 3));
    const double waited = clockTime() - shownAt;
    EXPECT_GE(waited, kTimeout);
    EXPECT_LE(waited, 2 * kTimeout + 0.1);
}

TEST_F(LoadingDialogTest, ShowingOnAnotherScreenMovesTheOverlayAndRestartsTheCountdown) {
    screen();
    engine::Scene* first = runningScene();
    dialog()->show(first, engine::Point(0, 0), true);
    // 3.9 seconds with a timeout of 2.
    stepSeconds(2 * kTimeout - 0.1);  // just before this show would give up
    ASSERT_THAT(m_closes.errors, IsEmpty());
    engine::Node* other = engine::Layer::create();
    first->addChild(other);
    dialog()->show(other, engine::Point(0, 0), true);
    EXPECT_EQ(dialog()->getParent(), other);
    EXPECT_FALSE(first->getChildren()->containsObject(dialog()));
    // Higher than one timeout, which a countdown carried over from the first show could not be
    // with 0.1 seconds left.
    EXPECT_GT(dialog()->getCountdown(), kTimeout) << "started again";
    // 3.9 + 1.8 = 5.7 seconds since the first show, well beyond its limit of 4, yet within the
    // second one's wait.
    stepSeconds(kTimeout - 0.2);  // past the first show's give-up
    EXPECT_THAT(m_closes.errors, IsEmpty());
}

// Nobody dismisses the dialog here. Being taken off the stage along with its parent has to end the
// wait, or a later screen's connection would be closed for a request it did not send.
TEST_F(LoadingDialogTest, LeavingTheStageWithItsScreenStopsTheCountdown) {
    screen();
    dialog()->show(runningScene(), engine::Point(0, 0), true);
    runNode(engine::Layer::create());  // the next screen replaces this one
    EXPECT_FALSE(dialog()->isRunning());
    EXPECT_FALSE(dialog()->isShowing());
    EXPECT_EQ(dialog()->getCountdown(), -1.f);
    stepSeconds(3 * kTimeout);
    EXPECT_THAT(m_closes.errors, IsEmpty());
}

TEST_F(LoadingDialogTest, ACountdownStartedForOneConnectionNeverClosesALaterOne) {
    auto first = connectToPeer();
    screen();
    dialog()->show(runningScene(), engine::Point(0, 0), true);
    // The connection the request went out on ends quietly, and another is made.
    coreframework::CFNetwork::sharedNetwork()->disconnect();
    // Lets the old connection's threads finish first, so their ending cannot be mistaken for that
    // of the next connection.
    waitForSocketThreads();
    auto second = connectToPeer();
    EXPECT_EQ(dialog()->getCountdown(), -1.f);
    stepSeconds(3 * kTimeout);
    EXPECT_THAT(m_closes.errors, IsEmpty());
    EXPECT_TRUE(coreframework::CFNetwork::sharedNetwork()->isConnected());
    EXPECT_FALSE(second->clientClosed());
}

// The opposite case to the one above: no connection existed at the show, so the countdown is kept
// and applies to the one made next.
TEST_F(LoadingDialogTest, ACountdownStartedBeforeTheConnectGuardsThatConnection) {
    screen();
    dialog()->show(runningScene(), engine::Point(0, 0), true);  // as the login screen does, then connects
    auto conn = connectToPeer();
    EXPECT_GT(dialog()->getCountdown(), 0.f);
    ASSERT_TRUE(stepUntil([this] { return !m_closes.errors.empty(); }, 60 * kTimeout * 3));
    EXPECT_THAT(m_closes.errors, ElementsAre(5));
    EXPECT_TRUE(conn->awaitClientClosed());
}

TEST_F(LoadingDialogTest, WithoutATimeoutTheDialogNeverGivesUp) {
    std::ofstream(tempDir() + "/ApplicationConfig.plist")
        << "<plist><dict><key>ApplyConfigIndex</key><integer>0</integer><key>ConfigList</key><array><dict>"
           "</dict></array></dict></plist>";
    // SetUp has already put this folder in front, so dropping the cached configuration is enough
    // for the new file to be read.
    ApplicationConfig::releaseConfig();
    screen();
    dialog()->show(runningScene(), engine::Point(0, 0), true);
    // Longer than the 4 seconds within which a timeout of 2 would have given up.
    stepSeconds(5);
    EXPECT_EQ(dialog()->getCountdown(), -1.f);
    EXPECT_THAT(m_closes.errors, IsEmpty());
}

}  // namespace
