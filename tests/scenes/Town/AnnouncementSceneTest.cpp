// The announcement overlay on the town (its web view's calls to the Java
// part are in tests/jni/AnnouncementSceneTest.cpp).
#include "Scenes/Town/AnnouncementScene.h"
#include "Shell/SceneRegistry.h"
#include "scenes/Town/TownFixture.h"

namespace {

// The overlay lives in a shared container scene that is attached to the town while shown and taken
// off when closed. The helpers read that state: the container's parent tells whether it is up, and
// its first child is the announcement layer.
class AnnouncementSceneTest : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        connectGame();
    }
    MainScene* town() const { return MainScene::sharedTown(); }
    AnnouncementScene* announcement() const {
        engine::Scene* cached = AnnouncementScene::sharedScene();
        // Null when the container is empty or its first child is of another kind.
        return cached->getChildrenCount() ? dynamic_cast<AnnouncementScene*>(cached->getChildAt(0)) : nullptr;
    }
    bool shownOnTown() const { return AnnouncementScene::sharedScene()->getParent() == town(); }
    void openFromTheTown() {
        // A town that is already running is kept. A fresh one sends a request on entry, which is
        // taken here so that it does not count later.
        if (runningScreen() != "MainScene") {
            runTown();
            newBodies(1);
        }
        ASSERT_TRUE(tap(item("m_btnAnnouncement")));
        ASSERT_TRUE(shownOnTown());
    }
};

TEST_F(AnnouncementSceneTest, TheButtonShowsThePageOverTheTownUntilClosedAndTheContainerStays) {
    openFromTheTown();
    AnnouncementScene* shown = announcement();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_FALSE(town()->isTouchGiven());
    EXPECT_NE(shown->getWebView(), nullptr);
    EXPECT_FALSE(shown->isTouchEnabled()) << "the layer takes no touches of its own";

    tap(item("m_btnClose"));
    EXPECT_FALSE(shownOnTown());
    EXPECT_TRUE(town()->isTouchGiven());
    EXPECT_EQ(shown->getWebView(), nullptr) << "the view went with the stage";
    EXPECT_TRUE(logged("Button tag: 920"));

    // The back key closes it too; the cached container comes back each time.
    openFromTheTown();
    // The same layer as before, but with a web view again after the close had removed it.
    EXPECT_EQ(announcement(), shown);
    EXPECT_NE(shown->getWebView(), nullptr);
    pressBack();
    EXPECT_FALSE(shownOnTown());
    EXPECT_TRUE(town()->isTouchGiven());
}

TEST_F(AnnouncementSceneTest, TheTownsEntryAndTheReturnFromTheBackgroundTakeItOff) {
    openFromTheTown();
    // Leaves the town without closing the overlay, so the town's next entry has to clear it.
    runScreen("PetScene");
    EXPECT_EQ(announcement()->getWebView(), nullptr) << "off the stage with the town";
    runTown();
    EXPECT_FALSE(shownOnTown()) << "the entry takes it off";
    EXPECT_TRUE(town()->isTouchGiven());

    openFromTheTown();
    ShellScreenHooks& hooks = ShellScreenHooks::shared();
    // Calls the shell's hooks directly, in place of a real return from the background.
    hooks.removeAnnouncementOverlay();
    hooks.enableTownTouches();
    EXPECT_FALSE(shownOnTown());
    EXPECT_EQ(announcement()->getWebView(), nullptr);
    EXPECT_TRUE(town()->isTouchGiven());
}

TEST_F(AnnouncementSceneTest, AwayFromTheTownItsCloseDoesNothing) {
    // Makes the container's parent a scene other than the town; closing must then leave it where
    // it is.
    engine::Scene* holder = runNode(AnnouncementScene::sharedScene());
    ASSERT_NE(announcement(), nullptr);
    announcement()->closeOverlay();
    EXPECT_EQ(AnnouncementScene::sharedScene()->getParent(), holder);
}

}  // namespace
