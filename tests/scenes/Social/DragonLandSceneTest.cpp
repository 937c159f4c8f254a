// The dragon land against a scripted peer: the maps reached, the chosen map's
// panel and buttons, the battle asked for and its record, the way back to
// the first map and the battle's background.
#include "Lists/SVPetCell.h"
#include "Scenes/Social/DragonLandScene.h"
#include "scenes/Social/EventsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The shipped map.txt: dragon-land maps 40001 to 40010, map 400xx costing xx balls.
class DragonLandSceneTest : public EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        installStandIn<RecordingBattle>("BattleScene");
    }
    static void setLand(std::uint32_t map, std::uint32_t balls) {
        changeAvatar([&](SAvatarInfoToClient& a) {
            a.dragonLandMap = map;
            a.dragonBalls = balls;
        });
    }
    // Connects on the first call only; a later call in the same test reuses the peer and just runs
    // the screen again. The pointer may be null, so callers assert it before use.
    DragonLandScene* openScreen() {
        if (!m_game) connectGame();
        runScreen("DragonLandScene");
        stepSeconds(0.3);
        return screen<DragonLandScene>();
    }
    // Sorted by tag, so a check names the maps in rising order whatever order the cells are kept
    // in.
    static std::vector<std::uint32_t> listedMaps(DragonLandScene* s) {
        std::vector<std::uint32_t> out;
        for (engine::Ref* cell : *s->getPetCells()) out.push_back(static_cast<engine::Node*>(cell)->getTag());
        std::sort(out.begin(), out.end());
        return out;
    }
    // A map counts as finished when its cell has a direct child sprite showing the finish frame. A
    // map that is not listed also gives false, so a false answer alone doesn't show that the cell
    // exists.
    static bool finished(DragonLandScene* s, std::uint32_t map) {
        for (engine::Ref* c : *s->getPetCells()) {
            auto* cell = static_cast<engine::Node*>(c);
            if (static_cast<std::uint32_t>(cell->getTag()) != map) continue;
            for (unsigned i = 0; i < cell->getChildrenCount(); ++i)
                if (auto* sprite = dynamic_cast<engine::Sprite*>(cell->getChildAt(i));
                    sprite && sprite->getDisplayFrameName() == "ML_imgFinish.png")
                    return true;
        }
        return false;
    }
    // True only with both buttons on. Tests that expect them off check each by itself, since the
    // negation would pass with just one of them off.
    bool startAndResetEnabled() const { return item("m_btnStart")->isEnabled() && item("m_btnQuick")->isEnabled(); }
};

TEST_F(DragonLandSceneTest, OnTheFirstMapItAloneIsListedChosenAndStartableAndResetIsRefusedHere) {
    setLand(40001, 5);
    DragonLandScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_THAT(listedMaps(s), ElementsAre(40001));
    EXPECT_EQ(s->getChosenMap(), 40001u);
    EXPECT_TRUE(startAndResetEnabled());
    EXPECT_FALSE(finished(s, 40001));
    EXPECT_EQ(labelText("m_lblCostValue"), "1");
    EXPECT_EQ(labelText("m_lblCurDragonBall"), "当前龙珠: 5");
    EXPECT_EQ(labelText("m_lblCostType"), "消耗龙珠：");
    // The refusal is decided on the client: a dialog appears and no request goes out.
    tap(item("m_btnReset"));
    EXPECT_THAT(dialogMessages(), ElementsAre("已经是第一张地图! "));
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(DragonLandSceneTest, AFinishedLandListsEveryMapFinishedAndChoosesTheLastWithoutStart) {
    setLand(0, 50);  // not a dragon-land map: 99999
    // 99999 lies above each id from 40001 to 40010, so all ten maps count as passed and none is
    // left to fight.
    ASSERT_EQ(GlobalData::sharedData()->getDragonLandMapUnlocked(), 99999u);
    DragonLandScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(listedMaps(s).size(), 10u);
    for (std::uint32_t map = 40001; map <= 40010; ++map) EXPECT_TRUE(finished(s, map)) << map;
    EXPECT_EQ(s->getChosenMap(), 40010u);
    EXPECT_FALSE(item("m_btnStart")->isEnabled());
    EXPECT_FALSE(item("m_btnQuick")->isEnabled());
}

TEST_F(DragonLandSceneTest, AShortListShowsFromItsTopALongOneFromItsBottom) {
    // The heights fit 55 a row less 4: three rows give 161, four 216, six 326. The offset of 54
    // brings 161 up to 215, so the short list sits at the top; 216 is already one more than that
    // and stays at 0, showing its bottom end.
    const struct {
        std::uint32_t map;
        float containerHeight;
        float offset;
    } cases[] = {{40003, 161, 54}, {40004, 216, 0}, {40006, 326, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        setLand(c.map, 0);
        DragonLandScene* s = openScreen();
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->getPetScrollView(), nullptr);
        EXPECT_FLOAT_EQ(s->getPetScrollView()->getContainer()->getContentSize().height, c.containerHeight);
        EXPECT_FLOAT_EQ(s->getPetScrollView()->getContentOffset().y, c.offset);
        EXPECT_EQ(s->getChosenMap(), c.map) << "the latest";
        // Passed maps are those below the player's own: with 40003 stored, 40002 is marked and
        // 40003 is not.
        EXPECT_TRUE(finished(s, c.map - 1));
        EXPECT_FALSE(finished(s, c.map));
    }
}

TEST_F(DragonLandSceneTest, AFinishedMapShowsItsDetailsWithoutStart) {
    setLand(40003, 10);
    DragonLandScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    // Ten balls would easily pay this map's cost of 1, so the buttons are off because the map is
    // finished, not for want of balls.
    s->selectPetListItem(40001);
    EXPECT_EQ(s->getChosenMap(), 40001u);
    EXPECT_EQ(labelText("m_lblCostValue"), "1");
    EXPECT_FALSE(item("m_btnStart")->isEnabled());
    EXPECT_FALSE(item("m_btnQuick")->isEnabled());
    // The way back goes by the player's map, not the one looked at.
    tap(item("m_btnReset"));
    // The stored map is 40003, so the first-map refusal doesn't apply although 40001 is the one
    // chosen, and the request goes out.
    EXPECT_THAT(dialogs(), IsEmpty());
    EXPECT_THAT(newBodies(1), ElementsAre(request(28, 7)));
    EXPECT_TRUE(loadingShown());
    // Two bytes where the answer needs four. The logged 12 counts the ten bytes ahead of them as
    // well. A dropped answer doesn't end the request, so the full one below is still accepted.
    serverSends(*m_game, game(28, 8).u16(0));
    EXPECT_TRUE(loggedContaining("DragonLandScene: first-map answer of 12 bytes dropped"));
    // The store has to change before the answer arrives, because the answer rebuilds the list from
    // the stored map.
    setLand(40001, 10);  // the server's push
    serverSends(*m_game, game(28, 8).u32(0));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "操作成功!");
    EXPECT_THAT(listedMaps(s), ElementsAre(40001)) << "rebuilt";
}

// Amounts of zero give no line, and the order is fixed as experience, silver, soul, whichever was
// set first.
TEST_F(DragonLandSceneTest, TheRewardLinesByTheMapsAmounts) {
    GLOBAL_MAP_INFO map;
    EXPECT_EQ(DragonLandScene::rewardText(map), "");
    map.Coin_reward = 300;
    EXPECT_EQ(DragonLandScene::rewardText(map), "300 银两\n");
    map.Exp_reward = 20;
    map.Soul_reward = 5;
    EXPECT_EQ(DragonLandScene::rewardText(map), "20 经验\n300 银两\n5 武魂\n");
}

TEST_F(DragonLandSceneTest, TooFewBallsSendNothingAndTheCostItselfIsEnough) {
    // One ball short: map 40003 costs 3.
    setLand(40003, 2);
    DragonLandScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    tap(item("m_btnStart"));
    EXPECT_THAT(dialogMessages(), ElementsAre("龙珠不够"));
    EXPECT_THAT(newBodies(), IsEmpty());
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.5);

    // Exactly the cost. The store changes under the open screen, so the check must read the balls
    // at the tap and not when the screen was built.
    setLand(40003, 3);
    tap(item("m_btnStart"));
    EXPECT_THAT(newBodies(1), ElementsAre(request(22, 0, {0x43, 0x9c, 0, 0})));  // 40003
    EXPECT_TRUE(loadingShown());
}

TEST_F(DragonLandSceneTest, AnAcceptedBattleAsksItsRecordAndItsEndLeavesForTheBattleWithTheMapsBackground) {
    setLand(40002, 2);
    DragonLandScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    // The same record body that later starts the battle has no effect while no request is out.
    serverSends(*m_game, game(22, 6));
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "DragonLandScene") << "a record nobody asked for";

    tap(item("m_btnStart"));
    // Takes the start request off the unseen bodies, so that the next check finds the record
    // request alone.
    newBodies(1);
    // An answer without its result byte is logged and dropped, and the request stays open for the
    // one that follows.
    serverSends(*m_game, game(22, 1));
    EXPECT_TRUE(loggedContaining("BattleEntry: battle answer of 10 bytes dropped"));
    // Result 0 accepts the battle. The loading dialog stays up through the second request and goes
    // only when the record arrives.
    serverSends(*m_game, game(22, 1).u8(0));
    EXPECT_THAT(newBodies(1), ElementsAre(request(22, 2)));
    EXPECT_TRUE(loadingShown());
    serverSends(*m_game, game(22, 6));
    EXPECT_FALSE(loadingShown());
    ASSERT_TRUE(awaitScreen("BattleScene"));
    // The id is unsigned: -3 wraps to 4294967296 - 3 = 4294967293.
    EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), 4294967293u) << "-3, the dragon land";
    EXPECT_THAT(RecordingBattle::backgrounds,
                ElementsAre(std::string(GlobalData::sharedData()->getMapInfo(40002).Resource)));
    // The screen has given up its place as the scene manager's delegate by the time the battle
    // runs.
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
}

TEST_F(DragonLandSceneTest, ARefusedBattleDismissesTheLoadingDialogAndSendsNothingMore) {
    setLand(40002, 2);
    DragonLandScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    tap(item("m_btnStart"));
    newBodies(1);
    // A result other than 0 ends the exchange here, so the record sent below is again one that
    // nobody asked for.
    serverSends(*m_game, game(22, 1).u8(1));
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(s->isRequestOutstanding());
    EXPECT_THAT(newBodies(), IsEmpty());
    serverSends(*m_game, game(22, 6));
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "DragonLandScene");
}

TEST_F(DragonLandSceneTest, TheServersRefusalToGoBackIsToldAndTheListRebuilt) {
    setLand(40002, 0);
    DragonLandScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    // An answer without a request must raise no toast; two frames give a wrong one the chance to
    // show.
    serverSends(*m_game, game(28, 8).u32(1));
    stepFrames(2);
    EXPECT_EQ(toast(), "") << "nobody asked";
    tap(item("m_btnReset"));
    newBodies(1);
    serverSends(*m_game, game(28, 8).u32(1));
    EXPECT_EQ(toast(), "已经是第一张地图!");
    // The stored map is still 40002, so the rebuilt list holds the same two maps.
    EXPECT_THAT(listedMaps(s), ElementsAre(40001, 40002));
}

TEST_F(DragonLandSceneTest, BackAndCloseReturnToTheWorldMap) {
    setLand(40001, 0);
    openScreen();
    // The back key and the close button are tried on separate openings, since either one leaves
    // the screen.
    pressBack();
    EXPECT_TRUE(awaitScreen("WorldMapScene"));
    openScreen();
    tap(item("m_btnClose"));
    EXPECT_TRUE(awaitScreen("WorldMapScene"));
}

}  // namespace
