// The way back of the pet screens: to the town, or to the area hub that
// opened them, which gets its area; also after a formation was sent.
#include "Shell/SceneRegistry.h"
#include "scenes/Pets/PetsFixture.h"

namespace {

// Differs from kArea, so that a hub given the function id in place of the area would show.
constexpr std::uint32_t kFunction = 1101;  // the hub's pet function
constexpr std::uint32_t kArea = 1001;

class BackNavigationTest : public PetsTest {
protected:
    // How a screen is left: each ends with the screen asked to go back.
    struct Leave {
        const char* what;
        // Takes the fixture as an argument because leaves() is static and has no test object of
        // its own. Each run opens its own screen, so the rows do not depend on one another.
        std::function<void(BackNavigationTest&)> run;
    };
    static std::vector<Leave> leaves() {
        return {
            {"the pet list's back key",
             [](BackNavigationTest& t) {
                 t.runPets();
                 t.pressBack();
             }},
            {"the pet list's close button",
             [](BackNavigationTest& t) {
                 t.runPets();
                 t.tap(t.item("m_closeBtn"));
             }},
            {"an unchanged formation",
             [](BackNavigationTest& t) {
                 // Nothing was moved, so closing goes back without an answer from the server.
                 t.runFormation();
                 t.tap(t.item("m_closeBtn"));
             }},
            {"a formation taken by the server",
             [](BackNavigationTest& t) {
                 t.runFormation();
                 // These two presses change the formation. Closing then sends it, and the screen
                 // goes back after the server's answer.
                 t.tap(t.item("m_btnMiddle"));
                 t.tap(t.item("m_btnRest"));
                 t.tap(t.item("m_closeBtn"));
                 t.newBodies(1);
                 t.answer(NPC_HANDLE_SET_BATTLE_POS, NPC_HANDLE_SUCCESS);
             }},
            {"a refused formation left anyway",
             [](BackNavigationTest& t) {
                 t.runFormation();
                 t.tap(t.item("m_btnMiddle"));
                 t.tap(t.item("m_btnRest"));
                 t.pressBack();
                 t.newBodies(1);
                 t.answer(NPC_HANDLE_SET_BATTLE_POS, 1);
                 // Guards the index below: without a dialog the run ends here instead of reading
                 // an empty list.
                 ASSERT_EQ(t.dialogs().size(), 1u);
                 // The second button leaves in spite of the refusal.
                 t.tap(t.dialogs()[0]->getButton(1));
             }},
        };
    }
    // The function id decides that the way back is the hub; the area is what the hub is given.
    static void enteredFromTheHub(std::uint32_t function) {
        GlobalData::sharedData()->setFunctionEnterID(function);
        GlobalData::sharedData()->setBattleEnterAreaID(kArea);
    }
};

TEST_F(BackNavigationTest, WithoutAHubFunctionTheWayBackIsTheTown) {
    for (const Leave& leave : leaves()) {
        SCOPED_TRACE(leave.what);
        // The hub is there to be opened, so reaching the town shows that the missing function id
        // decided it.
        SceneRegistry::add("SelBattleScene", &standInScene<RecordingHub>);
        leave.run(*this);
        EXPECT_TRUE(awaitScreen("MainScene"));
        EXPECT_EQ(GlobalData::sharedData()->getFunctionEnterID(), 0u);
        EXPECT_TRUE(RecordingHub::areas.empty());
    }
}

TEST_F(BackNavigationTest, FromAHubFunctionTheHubGetsItsAreaAndTheIdIsCleared) {
    SceneRegistry::add("SelBattleScene", &standInScene<RecordingHub>);
    for (const Leave& leave : leaves()) {
        SCOPED_TRACE(leave.what);
        // The list is static and outlives the screens, so the areas of the row before must go.
        RecordingHub::areas.clear();
        // Set again for each row, because the hand-over clears the id.
        enteredFromTheHub(kFunction);
        leave.run(*this);
        EXPECT_TRUE(awaitScreen("SelBattleScene"));
        EXPECT_EQ(RecordingHub::areas, std::vector<std::uint32_t>{kArea});
        EXPECT_EQ(GlobalData::sharedData()->getFunctionEnterID(), 0u)
            << "the next pet screen opened from the town goes back to the town";
    }
}

TEST_F(BackNavigationTest, TheHubsPlaceholderGetsNothingAndTheIdStays) {
    SceneRegistry::add("SelBattleScene", [] { return PlaceholderScene::scene("SelBattleScene"); });
    for (const Leave& leave : leaves()) {
        SCOPED_TRACE(leave.what);
        enteredFromTheHub(kFunction);
        leave.run(*this);
        EXPECT_TRUE(awaitScreen("SelBattleScene"));
        // The placeholder is not an AreaHubScreen, so there is nobody to take the area.
        EXPECT_EQ(dynamic_cast<AreaHubScreen*>(runningScene()->getChildAt(0)), nullptr);
        // The id is cleared by a completed hand-over, not by leaving the screen.
        EXPECT_EQ(GlobalData::sharedData()->getFunctionEnterID(), kFunction);
    }
}

TEST_F(BackNavigationTest, TheFrameHandsTheAreaOnlyToAnAreaHub) {
    enteredFromTheHub(kFunction);
    // Null, a scene without a screen and a placeholder are all turned down with false, and the id
    // survives the three calls.
    EXPECT_FALSE(PetItemBackBase::handAreaOver(nullptr));
    EXPECT_FALSE(PetItemBackBase::handAreaOver(engine::Scene::create()));
    EXPECT_FALSE(PetItemBackBase::handAreaOver(PlaceholderScene::scene("SelBattleScene")));
    EXPECT_EQ(GlobalData::sharedData()->getFunctionEnterID(), kFunction);
    // A true result goes together with both effects: the area is passed on and the id is set to 0.
    EXPECT_TRUE(PetItemBackBase::handAreaOver(standInScene<RecordingHub>()));
    EXPECT_EQ(RecordingHub::areas, std::vector<std::uint32_t>{kArea});
    EXPECT_EQ(GlobalData::sharedData()->getFunctionEnterID(), 0u);
}

}  // namespace
