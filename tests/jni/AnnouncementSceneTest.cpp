// The announcement overlay's web view, against the app's Java view class.
#include <gmock/gmock.h>

#include "Data/GlobalData.h"
#include "Scenes/SceneTable.h"
#include "Scenes/Town/AnnouncementScene.h"
#include "Shell/ApplicationConfig.h"
#include "Shell/SceneRegistry.h"
#include "engine/core/Director.h"
#include "jni/support/JavaTestKit.h"

using ::testing::ElementsAre;

namespace {

// Runs the overlay in a frame of twice the design size with server 7 chosen, so that both the
// scaling and the server number show up in the recorded Java calls.
class Announcement : public testkit::JniTest {
protected:
    void SetUp() override {
        JniTest::SetUp();
        engine::View* view = engine::Director::getInstance()->getOpenGLView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(480, 320, engine::View::Policy::ShowAll);
        GlobalData::sharedData()->setServerID(7);
    }
    void TearDown() override {
        // The shared overlay and the running scene are cleared, and frames stepped, while the Java
        // fixture is still up. The server number is shared data as well and goes back to 0 for the
        // next test.
        AnnouncementScene::releasedScene();
        director()->reset();
        stepFrames();
        GlobalData::sharedData()->setServerID(0);
        JniTest::TearDown();
    }
    static std::string initCall(int index) {
        // The id passed to init() is asked from the Java side by creation index instead of being
        // written into the tests.
        const int id = testkit::callStaticInt("com/core/coreframework/CoreFrameworkWebView", "listIdOf", "(I)I",
                                              static_cast<jint>(index));
        return "view" + std::to_string(index) + ".init(" + std::to_string(id) + ")";
    }
};

}  // namespace

TEST_F(Announcement, EachShowingMakesAViewOverTheContentFrameWithTheServersPageAndLetsItGoAfter) {
    useConfig("<key>ANNOUNCEMENT_URL</key><string>https://notice.example.cn/index.php?game=fc</string>");
    engine::Scene* holder = runNode(AnnouncementScene::sharedScene());
    // The expected y is turned over and then scaled: (320 - 40 - 230) * 2 = 100. The x is 60 * 2 =
    // 120.
    stepFrames();
    // m_lyrContent: 360 x 230 at (60, 40), at twice the design size from the top left.
    EXPECT_THAT(
        testkit::takeJavaCalls(),
        ElementsAre("createView()", initCall(0), "view0.setFrame(120, 100, 720, 460)",
                    "view0.loadRequest(\"https://notice.example.cn/index.php?game=fc&sid=7\")", "view0.show()"));

    // No frame is stepped before the check, so the three closing calls must come from the removal
    // itself.
    AnnouncementScene::sharedScene()->removeFromParentAndCleanup(true);
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("view0.hide()", "view0.reload()", "view0.destroy()"));

    GlobalData::sharedData()->setServerID(12);
    // The holder scene is still running, so the overlay can be shown again without starting
    // another scene.
    holder->addChild(AnnouncementScene::sharedScene());
    stepFrames();
    EXPECT_THAT(
        testkit::takeJavaCalls(),
        ElementsAre("createView()", initCall(1), "view1.setFrame(120, 100, 720, 460)",
                    "view1.loadRequest(\"https://notice.example.cn/index.php?game=fc&sid=12\")", "view1.show()"))
        << "a new view, and the page of the server now chosen";
    // The return from the background takes the overlay off.
    registerGameScreens();
    ShellScreenHooks::shared().removeAnnouncementOverlay();
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("view1.hide()", "view1.reload()", "view1.destroy()"));
    // Both Java views can be collected, which they couldn't be if the native side still held a
    // strong reference.
    EXPECT_TRUE(testkit::isJavaObjectCollected(0));
    EXPECT_TRUE(testkit::isJavaObjectCollected(1));
    SceneRegistry::clear();
}

TEST_F(Announcement, WithoutTheSettingTheEmptyAddressLoads) {
    useConfig("");
    // Server 7 is chosen here too, but no sid is added to an empty address.
    runNode(AnnouncementScene::sharedScene());
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("createView()", initCall(0), "view0.setFrame(120, 100, 720, 460)",
                                                      "view0.loadRequest(\"\")", "view0.show()"));
}
