/*
 * Starts the whole client through the Java renderer's nativeInit and checks what stands
 * afterwards. The first call creates the application, sets up the view and brings up the login
 * screen; a later call must keep all that and just tell observers about the return. A first start
 * depends on the director having no view, which the fixture ensures, and the application made by
 * the start is deleted after each test.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Shell/ApplicationConfig.h"
#include "Shell/GameApplication.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SaveData.h"
#include "Shell/SceneManager.h"
#include "Shell/SceneRegistry.h"
#include "engine/core/NotificationCenter.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "jni/support/JavaTestKit.h"

namespace {

// Counts notices, so a test can tell one delivery from none or from several.
class Observer : public engine::Ref {
public:
    void onNotice(engine::Ref*) { ++count; }
    int count = 0;
};

// The client started the way the app starts it: the Java renderer calls the
// library's native init entry, bound by its exported name.
class StartUp : public testkit::JniTest {
protected:
    void SetUp() override {
        JniTest::SetUp();
        m_writable = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(tempDir());
        engine::UserDefault::getInstance()->setStoragePath(tempDir());
        SaveData::releaseData();
        director()->reset();  // no view attached yet: the next init is a first one
    }
    void TearDown() override {
        // The application was created by the native init, not by the test, and a leftover one
        // would not let the next test begin with a first start. Deleting is harmless if none
        // exists.
        delete engine::Application::sharedApplication();
        // The network object is shared and is not released here, so its timeout is set back to 0
        // by hand.
        coreframework::CFNetwork::sharedNetwork()->setTimeout(0);
        SceneManager::releaseManager();
        LoadingDialog::releaseDialog();
        SaveData::releaseData();
        ApplicationConfig::releaseConfig();
        engine::FileUtils::getInstance()->setWritablePath(m_writable);
        JniTest::TearDown();
    }
    std::string runningScreen() const {
        engine::Scene* scene = runningScene();
        return scene && scene->getChildrenCount() ? scene->getChildAt(0)->getClassName() : std::string();
    }
    std::string m_writable;
};

TEST_F(StartUp, TheRenderersFirstInitStartsTheClientOnTheLoginScreen) {
    // The size is passed upright, 720 by 1280, yet the view below must report 1280 by 720, with
    // the longer side as the width.
    testkit::callStaticVoid("com/core/engine/EngineRenderer", "nativeInit", "(II)V", 720, 1280);
    GameApplication* app = GameApplication::sharedGameApplication();
    ASSERT_NE(app, nullptr);
    stepFrames(1);
    EXPECT_EQ(runningScreen(), "LoginScene");
    EXPECT_EQ(director()->getOpenGLView()->getFrameSize(), engine::Size(1280, 720));
    EXPECT_EQ(engine::FileUtils::getInstance()->getResourceDirectory(), "hd");
    EXPECT_EQ(SceneRegistry::names().size(), 60u);

    // The device facts and the date come from the Java part.
    const std::vector<std::string> log = takeLog();
    const std::string dashes = "----------------------------------------------------------";
    std::vector<std::string> device;
    // Keeps only the device lines, so other start-up messages may come between them while their
    // own order is still checked.
    for (const std::string& line : log)
        if (line.rfind("CFDevice LOG: ", 0) == 0) device.push_back(line);
    EXPECT_THAT(device, ::testing::ElementsAre("CFDevice LOG: 中国移动" + dashes, "CFDevice LOG: Android" + dashes,
                                               "CFDevice LOG: 14" + dashes, "CFDevice LOG: Pixel 8" + dashes));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        // Only the beginning is compared; whatever follows the time in that line is left open.
        return line.rfind("Now Date: 2024-05-17 09:30:05 ", 0) == 0;
    }));
    testkit::takeJavaCalls();
    // TearDown does not reset the resource directory, so the "hd" chosen by this start is cleared
    // here.
    engine::FileUtils::getInstance()->setResourceDirectory("");
}

TEST_F(StartUp, ALaterInitOnlyRestoresTheGraphicsAndTellsTheScreens) {
    testkit::callStaticVoid("com/core/engine/EngineRenderer", "nativeInit", "(II)V", 800, 480);
    GameApplication* app = GameApplication::sharedGameApplication();
    stepFrames(1);
    // Kept to compare addresses later: an equal class name would not show whether the login screen
    // had been built anew.
    engine::Scene* login = runningScene();
    Observer observer;
    engine::NotificationCenter::getInstance()->addObserver(&observer, callfuncO_selector(Observer::onNotice),
                                                           "event_come_to_foreground", nullptr);
    testkit::callStaticVoid("com/core/engine/EngineRenderer", "nativeInit", "(II)V", 800, 480);
    EXPECT_EQ(GameApplication::sharedGameApplication(), app);
    // Checked before any frame is stepped, so the notice has to be sent within the init call
    // itself, and once.
    EXPECT_EQ(observer.count, 1);
    stepFrames(1);
    EXPECT_EQ(runningScene(), login);
    // The observer lives on the stack, so it must be removed from the shared center before the
    // test returns.
    engine::NotificationCenter::getInstance()->removeAllObservers(&observer);
    testkit::takeJavaCalls();
    engine::FileUtils::getInstance()->setResourceDirectory("");
}

}  // namespace
