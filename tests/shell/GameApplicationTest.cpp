/*
 * Starts the application headless and checks what start-up, the switch to the background and back,
 * and a lost connection leave behind. launch() resets the director, sets the frame size, runs a
 * TracingApplication and steps one frame; the tests then read its trace, the log lines, the
 * recorded audio calls and the running screen. Settings reach a launch through files, so a test
 * writes them and drops the cached singleton before it launches. Much of the state belongs to
 * process-wide singletons, which is why TearDown puts several values back and why listeners that
 * live on the stack are removed by hand.
 */
#include <gmock/gmock.h>
#include <jni.h>

#include <fstream>

#include "Scenes/AppEntry.h"
#include "Shell/GameApplication.h"
#include "Shell/SaveData.h"
#include "engine/core/NotificationCenter.h"
#include "engine/gl/GL.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Label.h"
#include "engine/ui/Texture.h"
#include "shell/ShellFixture.h"
#include "tools/resgen/BuildResources.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);
extern "C" void Java_com_core_engine_EngineRenderer_nativeInit(JNIEnv* env, jclass cls, jint width, jint height);

namespace {

// Writes the launch's steps as they run, and the messages it hears.
class TracingApplication : public GameApplication {
public:
    // Filled before each step's own work runs, so the last entry names the step in which a launch
    // stopped.
    std::vector<std::string> trace;
    // Not owned, and null until a test sets it, so messages that arrive during the launch go
    // unrecorded. A test hands the same list to a Listener, which makes the order between the two
    // visible.
    std::vector<std::string>* heard = nullptr;

    // Records first and then passes the message on, so the application still handles it as it
    // would without the test.
    void onSocketDidReadData(engine::ByteBuffer* data) override {
        if (heard) heard->push_back("application");
        GameApplication::onSocketDidReadData(data);
    }

protected:
    void attachView() override {
        step("attachView", [this] { GameApplication::attachView(); });
    }
    void makeFrameLandscape() override {
        step("makeFrameLandscape", [this] { GameApplication::makeFrameLandscape(); });
    }
    void setDesignResolution() override {
        step("setDesignResolution", [this] { GameApplication::setDesignResolution(); });
    }
    // step() drops what its callable returns, so the result travels out through the captured ok.
    // It has to be handed back, because a swallowed false would hide the failed choice from the
    // launch.
    bool chooseResources() override {
        bool ok = false;
        step("chooseResources", [&] { ok = GameApplication::chooseResources(); });
        return ok;
    }
    void setFrameInterval() override {
        step("setFrameInterval", [this] { GameApplication::setFrameInterval(); });
    }
    void joinNetwork() override {
        step("joinNetwork", [this] { GameApplication::joinNetwork(); });
    }
    void setNetworkTimeout() override {
        step("setNetworkTimeout", [this] { GameApplication::setNetworkTimeout(); });
    }
    void createGameData() override {
        step("createGameData", [this] { GameApplication::createGameData(); });
    }
    void setTextureOptions() override {
        step("setTextureOptions", [this] { GameApplication::setTextureOptions(); });
    }
    void createSceneManager() override {
        step("createSceneManager", [this] { GameApplication::createSceneManager(); });
    }
    void createResponder() override {
        step("createResponder", [this] { GameApplication::createResponder(); });
    }
    void loadSavedSettings() override {
        step("loadSavedSettings", [this] { GameApplication::loadSavedSettings(); });
    }
    void runFirstScreen() override {
        step("runFirstScreen", [this] { GameApplication::runFirstScreen(); });
    }
    void playTownMusic() override {
        step("playTownMusic", [this] { GameApplication::playTownMusic(); });
    }
    void logDeviceFacts() override {
        step("logDeviceFacts", [this] { GameApplication::logDeviceFacts(); });
    }
    void logDate() override {
        step("logDate", [this] { GameApplication::logDate(); });
    }

private:
    // Pushes the name before calling f; the other way round, a step that does not return normally
    // would be missing from the trace. A new launch step shows up in the trace only once it has an
    // override here that goes through this method.
    template <class F>
    void step(const char* name, F f) {
        trace.push_back(name);
        f();
    }
};

// Stands in for a screen that listens to the network. It writes to a list owned by the test, which
// must outlive it.
class Listener : public coreframework::CFNetworkDelegate {
public:
    explicit Listener(std::vector<std::string>* heard) : m_heard(heard) {}
    void onSocketDidReadData(engine::ByteBuffer*) override { m_heard->push_back("screen"); }

private:
    std::vector<std::string>* m_heard;
};

// Counts the notices posted to it and keeps the object sent with the last one.
class Observer : public engine::Ref {
public:
    void onNotice(engine::Ref* object) {
        ++count;
        lastObject = object;
    }
    int count = 0;
    // Starts at an address that is not null and is never dereferenced, so that a notice carrying a
    // null object can be told from no notice at all.
    engine::Ref* lastObject = reinterpret_cast<engine::Ref*>(1);
};

class GameApplicationTest : public ShellTest {
protected:
    // The hooks capture this fixture, so they must be replaced before it is destroyed; TearDown
    // does that by assigning a fresh set.
    void SetUp() override {
        ShellTest::SetUp();
        ShellScreenHooks::shared().releaseTown = [this] { m_hooks.push_back("releaseTown"); };
        ShellScreenHooks::shared().enableTownTouches = [this] { m_hooks.push_back("enableTownTouches"); };
        ShellScreenHooks::shared().removeAnnouncementOverlay = [this] {
            m_hooks.push_back("removeAnnouncementOverlay");
        };
    }
    // The order matters. The test's own application goes first; the delete then catches one the
    // fixture does not own, such as the one made by nativeInit, and does nothing on null. This
    // relies on a destroyed application no longer being returned by sharedApplication(), as it
    // would otherwise be deleted twice. The timeout and the texture flag are values a launch
    // changes and later tests would inherit.
    void TearDown() override {
        m_app.reset();
        delete engine::Application::sharedApplication();
        coreframework::CFNetwork::sharedNetwork()->setTimeout(0);
        engine::Texture2D::PVRImagesHavePremultipliedAlpha(false);
        ShellScreenHooks::shared() = ShellScreenHooks();
        ShellTest::TearDown();
    }

    // A configuration of our own in front of the build's resources.
    void useConfig(const std::string& dictBody) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before anything reads it.
        std::ofstream(tempDir() + "/ApplicationConfig.plist")
            << "<plist><dict><key>ApplyConfigIndex</key><integer>0</integer><key>ConfigList</key><array><dict>"
            << dictBody << "</dict></array></dict></plist>";
        std::vector<std::string> paths = resgen::buildResourcePaths();
        // The first path wins, so this file hides the build's configuration, while images and the
        // rest are still found in the paths behind it.
        paths.insert(paths.begin(), tempDir() + "/");
        engine::FileUtils::getInstance()->setSearchPaths(paths);
        // Drops the configuration already read, so the next access loads the file just written.
        ApplicationConfig::releaseConfig();
    }

    // Launches a tracing application on a frame of that size, as the first
    // native init call would.
    TracingApplication* launch(float width = 480, float height = 320) {
        // Lets one test launch several times, each time with a director that holds no screen from
        // before.
        director()->reset();
        director()->getOpenGLView()->setFrameSize(width, height);
        // On a repeated launch the new application is constructed before the assignment destroys
        // the old one, unless the test has reset m_app itself. Pointers from an earlier launch are
        // dead afterwards.
        m_app = std::make_unique<TracingApplication>();
        // A result other than 0 means start-up stopped early. The application is returned even
        // then, so a test can look at how far the trace got.
        m_launched = m_app->run() == 0;
        stepFrames(1);  // the first screen goes on the stage
        return m_app.get();
    }

    // Finds the dialog by its tag among those now shown, and gives null when there is none, which
    // lets a test poll it with stepUntil.
    coreframework::CFDialog* returnDialog() {
        for (coreframework::CFDialog* d : shown<coreframework::CFDialog>())
            if (d->getTag() == GameApplication::kReturnToLoginTag) return d;
        return nullptr;
    }

    // Owns the application; the pointer that launch() returns is valid until the next launch, a
    // reset or TearDown.
    std::unique_ptr<TracingApplication> m_app;
    bool m_launched = false;
    // The names of the screen hooks in the order they were called.
    std::vector<std::string> m_hooks;
};

// ElementsAre compares the whole list, so a missing, additional or swapped step fails the test.
TEST_F(GameApplicationTest, TheLaunchRunsItsStepsInTheirOrder) {
    TracingApplication* app = launch();
    ASSERT_TRUE(m_launched);
    EXPECT_THAT(app->trace,
                ElementsAre("attachView", "makeFrameLandscape", "setDesignResolution", "chooseResources",
                            "setFrameInterval", "joinNetwork", "setNetworkTimeout", "createGameData",
                            "setTextureOptions", "createSceneManager", "createResponder", "loadSavedSettings",
                            "runFirstScreen", "playTownMusic", "logDeviceFacts", "logDate"));
}

TEST_F(GameApplicationTest, TheLaunchLeavesTheClientOnTheLoginScreenWithEverythingInPlace) {
    SaveData::sharedData()->setLastActiveUser("alice");
    SaveData::sharedData()->save();
    // The saved user is on disk by now; releasing the cached data makes the launch read it from
    // there, which is what the check on getLastActiveUser needs.
    SaveData::releaseData();
    useConfig("<key>SERVER_TIMEOUT</key><integer>25</integer><key>SCREEN_ADAPT</key><integer>2</integer>");
    TracingApplication* app = launch();

    EXPECT_TRUE(director()->isViewAttached());
    EXPECT_EQ(director()->getOpenGLView()->getDesignResolutionSize(), engine::Size(480, 320));
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(coreframework::CFNetwork::sharedNetwork()->getTimeout(), 25);
    EXPECT_TRUE(engine::Texture2D::isPVRImagePremultiplied());
    ASSERT_NE(app->getResponder(), nullptr);
    EXPECT_EQ(app->getResponder()->getApplication(), app);
    EXPECT_FALSE(app->getResponder()->isResumeTimerArmed()) << "start-up does not arm it";
    ASSERT_NE(SaveData::sharedData()->getLastActiveUser(), nullptr) << "the saved settings are loaded";
    EXPECT_EQ(runningScreen(), "LoginScene");
    EXPECT_EQ(GameApplication::sharedGameApplication(), app);

    // The town and the world map are built with the scene manager, before the login screen.
    const std::vector<std::string> lines = logLines();
    // Gives the index of the first matching line, or the number of lines when there is none. A
    // missing line would therefore pass a "greater than" check, so the counts below are needed as
    // well.
    auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    // Every screen's set-up line is the same: the town's comes first (then its
    // cached announcement's, then the world map's), the login screen's last.
    const std::string setUp = "loading.....successed!";
    // Searches from the back for the last set-up line. base() points one past the match, hence the
    // minus 1: a match at index 7 has its base at 8 and yields 7.
    const auto loginBuilt = std::find(lines.rbegin(), lines.rend(), setUp).base() - 1 - lines.begin();
    EXPECT_NE(MainScene::sharedTown(), nullptr);
    EXPECT_NE(WorldMapScene::sharedMap(), nullptr);
    // Four screens log it: the town, its announcement, the world map and the login screen.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), setUp), 4);
    EXPECT_LT(at(setUp), loginBuilt);
    // Four device lines (empty without the Java part), after the first screen.
    const std::string empty = "CFDevice LOG: ----------------------------------------------------------";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), empty), 4);
    EXPECT_GT(at(empty), loginBuilt);
    EXPECT_THAT(audioCallTexts(),
                ElementsAre("PreloadMusic Music/zhucheng_PEZN.mp3", "PlayMusic Music/zhucheng_PEZN.mp3 loop"));
}

// The listener joins after the launch, in which the application has already joined the network, so
// the order heard is the order of joining.
TEST_F(GameApplicationTest, TheApplicationHearsEveryMessageBeforeAnyScreen) {
    std::vector<std::string> heard;
    TracingApplication* app = launch();
    app->heard = &heard;
    Listener screen(&heard);
    coreframework::CFNetwork::sharedNetwork()->addDelegate(&screen);  // as a screen does, after the launch
    auto conn = connectToPeer();
    serverSends(*conn, {12, 0});
    EXPECT_THAT(heard, ElementsAre("application", "screen"));
    // The listener lives on the stack, so the network has to let go of it before the test ends.
    coreframework::CFNetwork::sharedNetwork()->removeDelegate(&screen, true);
}

// Calls the static choice directly, without a launch. Setting 0 gives sd and 1 gives hd at both
// heights tried; setting 2 goes by the height, with the border just above 320: 320 stays sd and
// 321 is already hd. The values -1 and 7 are tried at one height each.
TEST_F(GameApplicationTest, TheResourceSetFollowsTheScreenAdaptSettingAndTheFrame) {
    struct Case {
        int adapt;
        float height;
        const char* directory;
        float scale;
    };
    const Case cases[] = {
        {0, 320, "sd", 1.f}, {0, 640, "sd", 1.f}, {1, 320, "hd", 2.f},  {1, 640, "hd", 2.f}, {2, 320, "sd", 1.f},
        {2, 321, "hd", 2.f}, {2, 480, "hd", 2.f}, {-1, 720, "hd", 2.f}, {7, 320, "sd", 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "adapt " << c.adapt << ", height " << c.height);
        const tagResource& r = GameApplication::chooseResource(c.adapt, c.height);
        EXPECT_STREQ(r.directory, c.directory);
        // The set's own height over the design height of 320 is its scale, so a set 640 high gives
        // 640 / 320 = 2.
        EXPECT_EQ(r.size.height / 320.f, c.scale);
    }
}

// The first case shows why the order counts. A 320x480 frame turned to 480x320 has height 320 and
// gets sd under setting 2; choosing before the turn would have seen height 480 and taken hd. A
// frame of 480x800 becomes 800x480, whose height of 480 is above 320, so it gets hd.
TEST_F(GameApplicationTest, ALaunchOnAPortraitFrameTurnsItLandscapeBeforeChoosing) {
    struct Case {
        float width, height;
        int adapt;
        engine::Size frame;
        const char* directory;
        float scale;
    };
    const Case cases[] = {
        {320, 480, 2, engine::Size(480, 320), "sd", 1.f}, {480, 800, 2, engine::Size(800, 480), "hd", 2.f},
        {800, 480, 2, engine::Size(800, 480), "hd", 2.f}, {960, 640, 0, engine::Size(960, 640), "sd", 1.f},
        {320, 480, 1, engine::Size(480, 320), "hd", 2.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " adapt " << c.adapt);
        useConfig("<key>SCREEN_ADAPT</key><integer>" + std::to_string(c.adapt) + "</integer>");
        // The scene manager is shared and outlives an application, so it is released to have each
        // case build its own.
        SceneManager::releaseManager();
        launch(c.width, c.height);
        EXPECT_EQ(director()->getOpenGLView()->getFrameSize(), c.frame);
        EXPECT_EQ(engine::FileUtils::getInstance()->getResourceDirectory(), c.directory);
        EXPECT_EQ(director()->getContentScaleFactor(), c.scale);
        m_app.reset();
    }
    // The resource directory is also process-wide and this fixture's TearDown does not touch it,
    // so the test undoes its last case here.
    engine::FileUtils::getInstance()->setResourceDirectory("");
}

// The only search path is a folder that was not created, so no configuration can be found. The
// choice of resources needs one, and no later step runs: the trace ends there and no scene is on
// the stage.
TEST_F(GameApplicationTest, WithoutAConfigurationStartUpStops) {
    engine::FileUtils::getInstance()->setSearchPaths({tempDir() + "/nothing/"});
    ApplicationConfig::releaseConfig();
    TracingApplication* app = launch();
    EXPECT_FALSE(m_launched);
    EXPECT_EQ(app->trace.back(), "chooseResources");
    EXPECT_EQ(runningScene(), nullptr);
    ASSERT_FALSE(messageBoxes().empty());
    EXPECT_EQ(messageBoxes()[0].title, "Assert error");
}

// Runs the client twice in one test, with the setting on and then off, so the second launch also
// shows that the start menu does not stick once the configuration has changed.
TEST_F(GameApplicationTest, ThePartnersBuildOpensOnItsStartMenuWhoseStartLeadsToTheLogin) {
    useConfig("<key>SCREEN_ADAPT</key><integer>2</integer><key>PARTNER_START_MENU</key><true/>");
    launch();
    ASSERT_TRUE(m_launched);
    EXPECT_EQ(runningScreen(), "KestrumScene");
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    tap(findByName("m_btnLogin"));
    // Leaves time for the change of screen that the tap began.
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "LoginScene");

    useConfig("<key>SCREEN_ADAPT</key><integer>2</integer><key>PARTNER_START_MENU</key><false/>");
    launch();
    EXPECT_EQ(runningScreen(), "LoginScene");
}

// With music off not even the preload is requested. The pause and resume calls, however, do not
// look at the setting, so they are the only two recorded.
TEST_F(GameApplicationTest, WithMusicOffStartUpIsSilentYetTheForegroundResumesTheMusic) {
    SaveData::sharedData()->setMusicEnabled(false);
    SaveData::sharedData()->save();
    SaveData::releaseData();
    TracingApplication* app = launch();
    EXPECT_THAT(audioCallTexts(), IsEmpty());
    app->applicationDidEnterBackground();
    app->applicationWillEnterForeground();
    EXPECT_THAT(audioCallTexts(), ElementsAre("PauseMusic", "ResumeMusic"));
}

// Going to the background calls no screen hook. On the way back the announcement overlay is
// removed before the town gets its touches, and the comparison is strict about that order.
TEST_F(GameApplicationTest, TheBackgroundStopsTheFrameLoopAndTheForegroundGivesTheTownItsTouchesBack) {
    TracingApplication* app = launch();
    app->applicationDidEnterBackground();
    EXPECT_TRUE(director()->isPaused());
    EXPECT_THAT(m_hooks, IsEmpty());
    app->applicationWillEnterForeground();
    EXPECT_FALSE(director()->isPaused());
    EXPECT_THAT(m_hooks, ElementsAre("removeAnnouncementOverlay", "enableTownTouches"));
    EXPECT_THAT(audioCallTexts(), ElementsAre("PreloadMusic Music/zhucheng_PEZN.mp3",
                                              "PlayMusic Music/zhucheng_PEZN.mp3 loop", "PauseMusic", "ResumeMusic"));
}

TEST_F(GameApplicationTest, ALostConnectionLeadsThroughTheDialogBackToAFreshLoginScreen) {
    launch();
    // Moves off the login screen first; otherwise the final check for it would pass without any
    // screen change.
    SceneManager::sharedManager()->replaceScene("MainScene", false);
    stepSeconds(0.15);
    ASSERT_EQ(runningScreen(), "MainScene");
    auto conn = connectToPeer();
    // Stands for the player's state, so the test can see it dropped when the dialog is confirmed.
    GlobalData::sharedData()->addMissionInfo(mission(1, 100001, 0, 1));
    LoadingDialog::sharedDialog()->show(runningScene(), engine::Point(0, 0), true);

    conn->abort();
    // The loss is noticed on the network's side some frames after the abort, so the test polls
    // instead of checking at once.
    ASSERT_TRUE(stepUntil([this] { return returnDialog() != nullptr; }));
    coreframework::CFDialog* dialog = returnDialog();
    EXPECT_EQ(dialog->getTitleLabel()->getString(), "提示");
    EXPECT_EQ(dialog->getMessageLabel()->getString(), "连接服务器失败！");
    ASSERT_EQ(dialog->getNumberOfButtons(), 1);
    EXPECT_EQ(dialog->buttonTitle(0), "OK");
    EXPECT_FALSE(coreframework::CFNetwork::sharedNetwork()->isConnected());
    EXPECT_FALSE(LoadingDialog::sharedDialog()->isShowing()) << "the busy overlay went first";
    EXPECT_EQ(LoadingDialog::sharedDialog()->getParent(), nullptr);

    stepSeconds(0.5);
    ASSERT_TRUE(tap(dialog->getButton(0)));
    // The state is dropped and the town released within the tap itself, while the login screen
    // needs the frames stepped below.
    EXPECT_TRUE(GlobalData::sharedData()->getMissionList().empty()) << "the player's state is dropped";
    EXPECT_THAT(m_hooks, ElementsAre("releaseTown"));
    stepSeconds(0.15);
    EXPECT_EQ(runningScreen(), "LoginScene");
}

// With the flag set neither the dialog nor the system message box appears. The flag is still set
// afterwards, so handling one loss does not use it up.
TEST_F(GameApplicationTest, ALostConnectionOnPurposeShowsNothingAndKeepsTheFlag) {
    launch();
    GlobalData::sharedData()->setIgnoreCloseSocket(true);
    auto conn = connectToPeer();
    coreframework::CFNetwork::sharedNetwork()->disconnectWithError(coreframework::NET_SOCKET_ERROR_THREAD_FAILED);
    stepSeconds(0.2);
    EXPECT_EQ(returnDialog(), nullptr);
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_TRUE(GlobalData::sharedData()->getIgnoreCloseSocket());
}

// This application is constructed but not run, so there is no scene to carry a dialog and the same
// text goes to the system's box instead.
TEST_F(GameApplicationTest, ALostConnectionWithNoScreenShowsTheSystemMessageBox) {
    GameApplication app;
    app.onSocketWillDisconnectWithError(coreframework::NET_SOCKET_ERROR_CONNECT_FAILED);
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0].message, "连接服务器失败！");
    EXPECT_EQ(messageBoxes()[0].title, "提示");
}

// Neither a dialog with a different tag nor a null one may trigger the return to login: the
// mission stays in the list and the town is not released.
TEST_F(GameApplicationTest, OnlyTheReturnToLoginDialogActs) {
    TracingApplication* app = launch();
    GlobalData::sharedData()->addMissionInfo(mission(1, 100001, 0, 1));
    coreframework::CFDialog* other = coreframework::CFDialog::create("Dialog/dlg_bg.png", "Dialog/dlg_btn_other.png",
                                                                     nullptr, "提示", "x", "OK", nullptr);
    other->setTag(9998);
    app->dialogClickedButtonAtIndex(other, 0);
    app->dialogClickedButtonAtIndex(nullptr, 0);
    stepSeconds(0.2);
    EXPECT_EQ(GlobalData::sharedData()->getMissionList().size(), 1u);
    EXPECT_THAT(m_hooks, IsEmpty());
}

TEST_F(GameApplicationTest, TheResumeTimerSwitchesToTheSilentReLoginOnce) {
    TracingApplication* app = launch();
    GameApplicationResponder* responder = app->getResponder();
    LoadingDialog::sharedDialog()->show(runningScene(), engine::Point(0, 0), true);
    responder->setResumeTimer(1.f);
    responder->setResumeTimer(2.f);  // re-armed: the first is dropped
    // Past the first timer's 1 second but short of the second's 2, so a timer that survived the
    // re-arming would have changed the screen by now.
    stepSeconds(1.5);
    EXPECT_EQ(runningScreen(), "LoginScene");
    // 1.5 + 0.6 = 2.1 seconds since arming, just past the second timer.
    stepSeconds(0.6);
    EXPECT_EQ(runningScreen(), "ReconnectScene");
    EXPECT_FALSE(LoadingDialog::sharedDialog()->isShowing());
    EXPECT_FALSE(responder->isResumeTimerArmed());
    // Longer than either delay, so a timer that repeated would have built the screen again and
    // logged its line twice.
    stepSeconds(3);
    const std::vector<std::string> lines = logLines();
    // Built once; with no saved account it has nothing to log in with.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ReconnectScene: the active account is not saved"), 1);
}

// Through the library's own entries, as the app's Java part calls them.
TEST_F(GameApplicationTest, TheNativeEntriesStartTheClientHeadlessOnTheLoginScreen) {
    director()->reset();
    EXPECT_EQ(JNI_OnLoad(nullptr, nullptr), JNI_VERSION_1_4);
    Java_com_core_engine_EngineRenderer_nativeInit(nullptr, nullptr, 320, 480);
    // This application was made by the native entry and not by launch(), so m_app stays empty and
    // TearDown's delete disposes of it.
    GameApplication* app = GameApplication::sharedGameApplication();
    ASSERT_NE(app, nullptr);
    stepFrames(1);
    EXPECT_EQ(runningScreen(), "LoginScene");
    // The entry was given a portrait size of 320x480; the frame has been turned.
    EXPECT_EQ(director()->getOpenGLView()->getFrameSize(), engine::Size(480, 320));
    // The exact number of registered screens, which has to follow when one is added or removed.
    EXPECT_EQ(SceneRegistry::names().size(), 60u);

    // The GL surface comes again after the context was lost.
    Observer observer;
    engine::NotificationCenter::getInstance()->addObserver(&observer, callfuncO_selector(Observer::onNotice),
                                                           "event_come_to_foreground", nullptr);
    engine::Scene* login = runningScene();
    // Forgets the first init's GL calls, so the checks below can be met only by the second one.
    engine::GLRecorder::shared().clearCalls();
    gameNativeInit(320, 480);
    EXPECT_EQ(GameApplication::sharedGameApplication(), app) << "no second application";
    EXPECT_EQ(observer.count, 1);
    EXPECT_EQ(observer.lastObject, nullptr);
    EXPECT_FALSE(engine::GLRecorder::shared().callsOf("invalidateStateCache").empty());
    EXPECT_TRUE(engine::GLRecorder::shared().isEnabled(engine::GL_BLEND));
    stepFrames(1);
    EXPECT_EQ(runningScene(), login) << "the screens stay as they were";
    // The observer is on the stack too, and must be taken off before it goes out of scope.
    engine::NotificationCenter::getInstance()->removeAllObservers(&observer);
}

}  // namespace
