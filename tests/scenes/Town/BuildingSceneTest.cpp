/*
 * Checks the main city's building screen: what it shows of the current and next level, the
 * upgrade, and the tabs. The tests play the server. A tap on upgrade sends request 21/56, answer
 * 21/57 ends the wait, and the new level itself arrives separately through the store and its
 * notification. The store is set up before the screen is run, and a loop over cases runs the
 * screen anew for each.
 */
#include "scenes/Town/TownFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class BuildingSceneTest : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        connectGame();
    }
    static Bytes upgradeRequest() { return TownTest::game(21, 56).u8(0); }
    // Result 0 is success; the refusal test sends 3.
    void answerUpgrade(std::uint8_t result) { serverSends(*m_game, game(21, 57).u8(result)); }
    // What the building push does in the store, with its notification.
    static void pushMainCity(std::uint32_t value) {
        // The store is changed before the notification goes out, because whoever is notified reads
        // the store. The value is 1001000 plus the level, so 1001002 is level 2.
        GlobalData::sharedData()->updateBuildingInfo(BUILDING_DATA_MAIN_CITY, value);
        engine::NotificationCenter::getInstance()->postNotification("BUILDINFO", engine::String::create("1"));
    }
    engine::Sprite* levelup() const { return findByName<engine::Sprite>("m_spLevelup"); }
};

TEST_F(BuildingSceneTest, ShowsTheMainCityAndWhatItsNextLevelCosts) {
    ASSERT_NE(runBuilding(), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_EQ(labelText("m_lblName"), "主城");
    EXPECT_EQ(labelText("m_lblLevel"), "LV: 1");
    EXPECT_EQ(labelText("m_lblExplain"), "主城1级：提升体力上限与每日银两");
    EXPECT_EQ(labelText("m_lblExplainNextLv"), "主城2级：提升体力上限与每日银两");
    EXPECT_EQ(labelText("m_lblMoney"), "1000银两");
    EXPECT_EQ(labelText("m_lblVigour"), "4活力");
    EXPECT_EQ(labelText("m_lblRequest"), "通关:青云镇·小径");
    EXPECT_TRUE(item("m_btnUpgrade")->isEnabled());
    EXPECT_FALSE(levelup()->isVisible());
    // The resting point of the effect, worked out from the position 270, 250 less the two offsets;
    // the animation test measures from it.
    EXPECT_EQ(screen<BuildingScene>()->getLevelupStart(),
              engine::Point(270 - BuildingScene::kLevelupOffsetX, 250 - BuildingScene::kLevelupOffsetY));
}

TEST_F(BuildingSceneTest, AnOverviewShowsOneLinePerPiece) {
    struct Case {
        const char* overview;
        const char* shown;
    } cases[] = {
        {"a$b$c", "a\nb\nc"},  // two separators, three lines
        {"a", "a"},
        {"", ""},            // nothing to show
        {"$a$$b$", "a\nb"},  // empty pieces leave no line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overview);
        // The last case splits into "", "a", "", "b", "" and keeps two pieces, with one line break
        // between them and none at the ends.
        EXPECT_EQ(BuildingScene::overviewLines(c.overview), c.shown);
    }
}

// Each short row misses by one, 999 of 1000 silver, 3 of 4 vigour, map 10001 for 10002, and the
// last row meets all three exactly, so the limits are inclusive. The row short of everything fixes
// the order: silver is reported first, and alone.
TEST_F(BuildingSceneTest, TheUpgradeChecksSilverThenVigourThenTheMainLineAndSendsNothingWhenShort) {
    // Level 2 needs 1000 silver, 4 vigour and map 10002 passed.
    struct Case {
        const char* what;
        std::uint32_t silver, vigour, progress;
        const char* dialog;  // nullptr: the request goes out
    } cases[] = {
        {"silver short", 999, 4, 10002, "银两不够"},
        {"short of all three", 0, 0, 0, "银两不够"},
        {"vigour short", 1000, 3, 10002, "活力不够，可用仙石补充！"},
        {"map not passed", 1000, 4, 10001, "必须通过主线战斗-青云镇·小径才能升级主城"},
        {"exactly enough", 1000, 4, 10002, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Changed before the screen is run, so each row starts with its own means.
        changeAvatar([&](SAvatarInfoToClient& a) {
            a.silver = c.silver;
            a.vigour = c.vigour;
            a.mainLineProgress = c.progress;
        });
        runBuilding();
        tap(item("m_btnUpgrade"));
        if (c.dialog) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
            ASSERT_EQ(dialogs().size(), 1u);
            EXPECT_EQ(dialogs()[0]->getTitleLabel()->getString(), "提示");
            EXPECT_EQ(dialogs()[0]->getNumberOfButtons(), 1);
            EXPECT_EQ(dialogs()[0]->buttonTitle(0), "OK");
            // Nothing may reach the peer after a failed check, and no loading sign may be left
            // waiting for an answer.
            EXPECT_THAT(newBodies(), IsEmpty());
            EXPECT_FALSE(loadingShown());
        } else {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            EXPECT_THAT(newBodies(1), ElementsAre(upgradeRequest()));
            EXPECT_TRUE(loadingShown());
            EXPECT_TRUE(screen<BuildingScene>()->isUpgradeOutstanding());
        }
    }
}

TEST_F(BuildingSceneTest, TheNewLevelShowsWhicheverOrderThePushAndTheAnswerComeIn) {
    // Push and answer are separate messages, so the screen has to cope with both orders. The
    // answer ends the wait and starts the effect; the push brings the new level and costs.
    for (bool pushFirst : {true, false}) {
        SCOPED_TRACE(pushFirst ? "push, then answer" : "answer, then push");
        // Back to level 1, since the first pass left level 2 in the store.
        setBuildingLevel(1);
        runBuilding();
        tap(item("m_btnUpgrade"));
        ASSERT_THAT(newBodies(1), ElementsAre(upgradeRequest()));
        if (pushFirst) pushMainCity(1001002);
        answerUpgrade(0);
        EXPECT_FALSE(loadingShown());
        EXPECT_TRUE(levelup()->isVisible());
        EXPECT_EQ(levelup()->numberOfRunningActions(), 1u) << "the effect plays once";
        if (!pushFirst) {
            EXPECT_EQ(labelText("m_lblLevel"), "LV: 1") << "the store has the old level still";
            pushMainCity(1001002);
        }
        // Both orders end the same: level 2, with the price and the map for level 3.
        EXPECT_EQ(labelText("m_lblLevel"), "LV: 2");
        EXPECT_EQ(labelText("m_lblMoney"), "1500银两");
        EXPECT_EQ(labelText("m_lblRequest"), "通关:青云镇·深处");
        EXPECT_EQ(screen<BuildingScene>()->getShownBuilding().ID, 1001002u);
        EXPECT_TRUE(logged(pushFirst ? "主城等级:2" : "主城等级:1")) << "the levels as the answer found them";
        EXPECT_TRUE(logged("炼妖房等级:1"));
        // The refining level's line is the same in both passes; without clearing, the second pass
        // would find the one from the first.
        clearLog();
    }
}

TEST_F(BuildingSceneTest, TheLevelupEffectRisesFadesInAndOut) {
    runBuilding();
    screen<BuildingScene>()->runLevelupAnimation();
    engine::Sprite* effect = levelup();
    const engine::Point start = screen<BuildingScene>()->getLevelupStart();
    EXPECT_TRUE(effect->isVisible());
    // Visible but fully transparent at first, so nothing flashes up before the fade-in.
    EXPECT_EQ(effect->getOpacity(), 0);
    stepFrames(1);
    // The starting position and size are read after one frame: 30 below the resting point, at half
    // scale.
    EXPECT_EQ(effect->getPosition(), start + engine::Point(0, -30));
    EXPECT_FLOAT_EQ(effect->getScale(), 0.5f);
    // After 0.4 seconds the rise, the growth and the fade-in are complete; the 0.55 seconds that
    // follow cover the fade-out, after which no action is left running.
    stepSeconds(0.4);
    EXPECT_NEAR(effect->getPositionY(), start.y, 0.01);
    EXPECT_FLOAT_EQ(effect->getScale(), 1.f);
    EXPECT_EQ(effect->getOpacity(), 255);
    stepSeconds(0.55);
    EXPECT_EQ(effect->getOpacity(), 0);
    EXPECT_EQ(effect->numberOfRunningActions(), 0u);
}

TEST_F(BuildingSceneTest, ARefusalShowsItsDialogAndKeepsTheOldLevel) {
    runBuilding();
    tap(item("m_btnUpgrade"));
    ASSERT_THAT(newBodies(1), ElementsAre(upgradeRequest()));
    // A refusal ends the wait like a success does, but brings a dialog in place of the effect.
    answerUpgrade(3);
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(dialogMessages(), ElementsAre("升级失败，系统错误！"));
    EXPECT_EQ(labelText("m_lblLevel"), "LV: 1");
    EXPECT_FALSE(levelup()->isVisible());
    EXPECT_FALSE(screen<BuildingScene>()->isUpgradeOutstanding());
}

TEST_F(BuildingSceneTest, AnAnswerNobodyAskedForAndAShortOneAreIgnored) {
    runBuilding();
    // The same answer that succeeds further down; here no request is out, so it must have no
    // effect.
    answerUpgrade(0);
    EXPECT_FALSE(levelup()->isVisible()) << "no upgrade was asked for";
    tap(item("m_btnUpgrade"));
    ASSERT_THAT(newBodies(1), ElementsAre(upgradeRequest()));
    // The head alone, 10 bytes without the result. It is dropped and does not end the wait, so the
    // complete answer after it still counts.
    serverSends(*m_game, game(21, 57));
    EXPECT_TRUE(loggedContaining("upgrade answer of 10 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(screen<BuildingScene>()->isUpgradeOutstanding());
    answerUpgrade(0);
    EXPECT_TRUE(levelup()->isVisible());
}

TEST_F(BuildingSceneTest, TheTopOfTheTableHasNothingToPayFor) {
    // The shipped main city ends at level 80.
    setBuildingLevel(80);
    // Level 80 has no next level, so the cost labels are empty and upgrading is disabled. Level 79
    // below is the other side of that limit, where everything is still offered.
    runBuilding();
    EXPECT_EQ(labelText("m_lblLevel"), "LV: 80");
    EXPECT_EQ(labelText("m_lblExplainNextLv"), "");
    for (const char* label : {"m_lblMoney", "m_lblVigour", "m_lblRequest"}) EXPECT_EQ(labelText(label), "") << label;
    EXPECT_FALSE(item("m_btnUpgrade")->isEnabled());

    setBuildingLevel(79);
    runBuilding();
    EXPECT_NE(labelText("m_lblExplainNextLv"), "");
    EXPECT_NE(labelText("m_lblMoney"), "");
    EXPECT_TRUE(item("m_btnUpgrade")->isEnabled());
}

TEST_F(BuildingSceneTest, TheTabsStayLockedBelowTheirLevelAndOpenWithTheUpgrade) {
    // Cure opens after map 10008, silver collecting at main-city level 5.
    setBuildingLevel(4);
    // Both values are one short of what opens a tab: level 4 for 5, and map 10007 for 10008.
    changeAvatar([](SAvatarInfoToClient& a) { a.mainLineProgress = 10007; });
    runBuilding();
    for (const char* tab : {"m_btnCure", "m_btnMoney"}) {
        SCOPED_TRACE(tab);
        // The cast is needed to reach the normal and selected images, which show how the button is
        // drawn.
        auto* button = dynamic_cast<engine::MenuItemSprite*>(item(tab));
        EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(button->getSelectedImage()->isVisible()) << "drawn greyed";
        EXPECT_FALSE(button->getNormalImage()->isVisible());
        // A tap on a locked tab must not change the screen; the wait gives a wrong change time to
        // show.
        tap(button);
        stepSeconds(0.2);
        EXPECT_EQ(runningScreen(), "BuildingScene");
    }
    EXPECT_TRUE(item("m_btnBuilding")->isEnabled());

    tap(item("m_btnUpgrade"));
    ASSERT_THAT(newBodies(1), ElementsAre(upgradeRequest()));
    pushMainCity(1001005);
    answerUpgrade(0);
    auto* money = dynamic_cast<engine::MenuItemSprite*>(item("m_btnMoney"));
    EXPECT_TRUE(money->isEnabled()) << "the new level opened it";
    EXPECT_TRUE(money->getNormalImage()->isVisible());
    EXPECT_FALSE(money->getSelectedImage()->isVisible());
    // The upgrade meets the level condition alone; the map is still 10007, so this tab stays
    // locked.
    EXPECT_FALSE(item("m_btnCure")->isEnabled());
}

TEST_F(BuildingSceneTest, TheTabsAndTheCloseButtonChangeScreen) {
    setBuildingLevel(5);
    // With level 5 above, exactly the values at which both tabs open.
    changeAvatar([](SAvatarInfoToClient& a) { a.mainLineProgress = 10008; });
    struct Case {
        const char* button;
        const char* screen;
    } cases[] = {{"m_btnCure", "CureScene"}, {"m_btnMoney", "GlodenScene"}, {"m_btnClose", "MainScene"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The tap before has left the building screen, so each row has to run it again.
        runBuilding();
        tap(item(c.button));
        EXPECT_TRUE(awaitScreen(c.screen));
    }
    runBuilding();
    // The tab of the screen already shown leaves it running.
    tap(item("m_btnBuilding"));
    stepSeconds(0.2);
    EXPECT_EQ(runningScreen(), "BuildingScene");
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

TEST_F(BuildingSceneTest, AnUpgradeOutWhenTheConnectionGoesDownIsOver) {
    runBuilding();
    tap(item("m_btnUpgrade"));
    ASSERT_THAT(newBodies(1), ElementsAre(upgradeRequest()));
    m_game->abort();
    // The client notices the lost connection in a later frame, so the test steps until the upgrade
    // is given up.
    ASSERT_TRUE(stepUntil([&] { return !screen<BuildingScene>()->isUpgradeOutstanding(); }));
    connectGame();
    // The count of bodies already looked at starts over with the new peer.
    m_seenBodies = 0;
    // A success result, so only the forgotten request can keep the effect from playing.
    answerUpgrade(0);
    EXPECT_FALSE(levelup()->isVisible()) << "the answer on a new connection is nobody's";
}

}  // namespace
