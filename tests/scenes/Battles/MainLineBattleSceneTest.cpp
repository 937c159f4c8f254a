// The main-line stage: the list of maps reached, the selected map's
// details, the checks before a battle, the return place of the first maps,
// and the battle entry over a scripted peer.
#include <map>

#include "Scenes/Battles/MainLineBattleScene.h"
#include "Widgets/IconBase.h"
#include "scenes/Battles/FightFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Takes the main-line stage from its map list to the battle, with the test playing the server. A
// press on start runs the checks, sends the stage request and waits; an accepting answer brings
// out the record request, and the record's end opens the battle. The tests take the sent messages
// with newBodies between these steps, as each answer counts only when it was asked for. Progress,
// costs and the return area are read from the shared GlobalData, which the tests change before
// they build the stage.
class MainLineBattleSceneTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        // After the base SetUp, which sets this area to 0; starting from 1001 makes it visible
        // when a press changes it.
        GlobalData::sharedData()->setBattleEnterAreaID(1001);
        connectGame();
    }
    // The stage as the hub hands it over: built, the chapter, the area, then on the stage.
    MainLineBattleScene* runStage(std::uint32_t pveId = 100001, std::uint32_t areaId = 1001) {
        engine::Scene* scene = SceneRegistry::create("MainLineBattleScene");
        auto* stage = dynamic_cast<MainLineBattleScene*>(scene->getChildAt(0));
        EXPECT_NE(stage, nullptr);
        // EXPECT does not end the function and ASSERT cannot be used where a value is returned, so
        // a missing stage has to be turned away here.
        if (!stage) return nullptr;
        stage->setPVEID(pveId);
        stage->setAreaInfo(GlobalData::sharedData()->getAreaInfo(areaId));
        runScene(scene);
        return stage;
    }
    std::vector<SVPetCell*> cells() const { return findAll<SVPetCell>(); }
    // The mark is a sprite placed directly on the cell, known by its frame name.
    static bool cleared(SVPetCell* cell) {
        for (unsigned int i = 0; i < cell->getChildrenCount(); ++i)
            if (auto* sprite = dynamic_cast<engine::Sprite*>(cell->getChildAt(i)))
                if (sprite->getDisplayFrameName() == MainLineBattleScene::kClearedMark) return true;
        return false;
    }
    // What the client has to send for a map: 22 and 0, eight zero bytes, then the map's id. The
    // record request below is 22 and 2 without an id.
    static Bytes addPve(std::uint32_t map) { return Body(22, 0).zeros(8).u32(map); }
    static Bytes recordRequest() { return Body(22, 2).zeros(8); }
    // The byte is the result: 0 lets the entry go on to the record request, 1 refuses it.
    void accept(std::uint8_t result = 0) { serverSends(*m_game, game(22, 1).u8(result)); }
    void recordEnd() { serverSends(*m_game, game(22, 6)); }
};

TEST_F(MainLineBattleSceneTest, TheListHoldsTheMapsReachedWithTheClearedMarkedAndTheNextSelected) {
    MainLineBattleScene* stage = runStage();  // progress 10003: 10004 is next
    ASSERT_NE(stage, nullptr);
    // Sorted by map id, so the comparison does not depend on the order of the cells in the tree.
    std::map<int, bool> marked;  // by map id
    for (SVPetCell* cell : cells()) marked[cell->getTag()] = cleared(cell);
    EXPECT_THAT(marked, ElementsAre(std::pair<const int, bool>(10001, true), std::pair<const int, bool>(10002, true),
                                    std::pair<const int, bool>(10003, true), std::pair<const int, bool>(10004, false)));
    EXPECT_EQ(stage->getSelectedMapID(), 10004u);
    EXPECT_EQ(stage->getSelectedPetID(), 10004u);
    EXPECT_EQ(labelText("m_lblTagName"), "青云镇·首领");
    engine::ScrollView* view = stage->getPetScrollView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getParent(), findByName("m_pContainer"));
    EXPECT_EQ(view->getPosition(), engine::Point(16.5f, 40));
    EXPECT_EQ(view->getViewSize(), engine::Size(150, 215));
    // Four cells 55 apart, without the 4 points of gap after the last: 216, one more than the view
    // is high.
    EXPECT_EQ(view->getContentSize(), engine::Size(150, 55 * 4 - 4));
    // The larger of 0 and the view's height less the content's: 216 points of content stand at 0.
    EXPECT_EQ(view->getContentOffset(), engine::Point(0, 0));
}

TEST_F(MainLineBattleSceneTest, AChapterOfTenMapsShowsTheFirstFourWithTheFourthUnlocked) {
    MainLineBattleScene* stage = runStage();
    // With progress at 10003 only the three cleared maps and the next one are listed, however long
    // the chapter is.
    stage->setMapID({10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 10009, 10010});
    EXPECT_EQ(cells().size(), 4u);
    EXPECT_EQ(stage->getSelectedMapID(), 10004u);
    EXPECT_TRUE(item("m_btnStart")->isEnabled());
    // Two maps reached: the short list stands at the top of the view.
    changeAvatar([](SAvatarInfoToClient& a) { a.mainLineProgress = 10001; });
    // The list follows the new progress only when it is rebuilt.
    stage->updateList(false);
    EXPECT_EQ(cells().size(), 2u);
    EXPECT_EQ(stage->getSelectedMapID(), 10002u);
    // Two cells make 55 * 2 - 4 = 106 points, so the content is raised by 215 - 106 = 109 to reach
    // the top.
    EXPECT_EQ(stage->getPetScrollView()->getContentOffset(), engine::Point(0, 215 - (55 * 2 - 4)));
}

TEST_F(MainLineBattleSceneTest, AChapterWithoutMapsShowsNothingAndStartSendsNothing) {
    MainLineBattleScene* stage = runStage(999999);
    EXPECT_TRUE(cells().empty());
    EXPECT_EQ(stage->getSelectedMapID(), 0u);
    // Clears what was sent so far, so that the next look holds only what the press caused.
    newBodies();
    tap(item("m_btnStart"));
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(MainLineBattleSceneTest, TheDetailTextsOfAMap) {
    struct Case {
        const char* what;
        std::int32_t vigour, silver, stones, souls;
        std::string values, captions;
    };
    // Values and captions must stay line by line beside each other. Vigour keeps the first line
    // even when it is 0, if another cost follows, hence the leading line break; other costs of 0
    // get no line, and no costs at all give empty texts.
    const std::vector<Case> cases = {
        {"vigour and stones", 5, 0, 2, 0, "5\n2", "消耗活力：\n消耗仙石："},
        {"no vigour", 0, 600, 0, 3, "\n600\n3", "\n消耗银两：\n消耗武魂："},
        {"all four", 6, 600, 2, 3, "6\n600\n2\n3", "消耗活力：\n消耗银两：\n消耗仙石：\n消耗武魂："},
        {"no costs", 0, 0, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GLOBAL_MAP_INFO map;
        // The lines come as vigour, silver, stones and souls, which are Cost3, Cost1, Cost2 and
        // Cost4, not in the order of the fields' numbers.
        map.Cost3 = c.vigour;
        map.Cost1 = c.silver;
        map.Cost2 = c.stones;
        map.Cost4 = c.souls;
        map.Cost5 = 7;  // read, never shown
        const MainLineBattleScene::CostTexts texts = MainLineBattleScene::costTexts(map);
        EXPECT_EQ(texts.values, c.values);
        EXPECT_EQ(texts.captions, c.captions);
    }
    GLOBAL_MAP_INFO map;
    map.Exp_reward = 200;
    map.Coin_reward = 0x100000320ull;  // its low 32 bits are 800
    map.Soul_reward = 40;
    EXPECT_EQ(MainLineBattleScene::rewardText(map), "200 经验\n800 银两\n40 武魂\n");
    // A reward of 0 drops its whole line. Unlike the costs, each reward line ends with a line
    // break, the last one too.
    map.Coin_reward = 0;
    EXPECT_EQ(MainLineBattleScene::rewardText(map), "200 经验\n40 武魂\n");
    EXPECT_EQ(MainLineBattleScene::rewardText(GLOBAL_MAP_INFO()), "");
}

TEST_F(MainLineBattleSceneTest, TheSelectedMapsDetailsAndItsEnemiesInTheirPlaces) {
    MainLineBattleScene* stage = runStage();
    EXPECT_EQ(labelText("m_lblTagLv"), "7");
    EXPECT_EQ(labelText("m_lblDescription"), "青云镇第4关");
    EXPECT_EQ(labelText("m_lblCostValue"), "6\n600");
    EXPECT_EQ(labelText("m_lblCostType"), "消耗活力：\n消耗银两：");
    EXPECT_EQ(labelText("m_lblReward"), "200 经验\n800 银两\n40 武魂\n");
    EXPECT_TRUE(findByName("m_spRewards")->isVisible());
    ASSERT_EQ(findAll<ItemIcon>(findByName("m_ndRewardItem")).size(), 1u);
    EXPECT_EQ(findAll<NPCIcon>(findByName("m_spTagIcon")).size(), 1u);
    // 10004 has one enemy, in the first place.
    EXPECT_EQ(findByName("m_spPetIcon[0]")->getChildrenCount(), 1u);
    // An unused place has neither an icon nor a name.
    EXPECT_EQ(findByName("m_spPetIcon[1]")->getChildrenCount(), 0u);
    EXPECT_EQ(labelText("m_lblPetName[1]"), "");
    // 10002 has two; the third place stays empty and earlier names go.
    stage->selectPetListItem(10002);
    EXPECT_EQ(findByName("m_spPetIcon[1]")->getChildrenCount(), 1u);
    EXPECT_EQ(findByName("m_spPetIcon[2]")->getChildrenCount(), 0u);
    EXPECT_EQ(labelText("m_lblPetName[2]"), "");
    EXPECT_NE(labelText("m_lblPetName[1]"), "");
    // An id of 0 changes nothing.
    stage->onPetScrollViewSelected(0);
    EXPECT_EQ(stage->getSelectedMapID(), 10002u);
}

TEST_F(MainLineBattleSceneTest, TheChecksComeInOrderAndAFailureSendsNothing) {
    struct Case {
        std::uint32_t vigour, souls, silver;
        const char* alert;
    };
    // The map costs 6 vigour and 600 silver, so 5 and 599 are each one short. The first row lacks
    // both and shows that vigour is checked before silver.
    const std::vector<Case> cases = {
        {5, 100, 0, "活力不够，可用仙石补充！"},  // vigour and silver short: only the first
        {50, 100, 599, "银两不够"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alert);
        changeAvatar([&](SAvatarInfoToClient& a) {
            a.vigour = c.vigour;
            a.heroSoul = c.souls;
            a.silver = c.silver;
        });
        runStage();
        newBodies();
        tap(item("m_btnStart"));
        EXPECT_THAT(dialogMessages(), ElementsAre(c.alert));
        EXPECT_THAT(newBodies(), IsEmpty());
        // The dialog belongs to a request under way, and none was sent.
        EXPECT_FALSE(loadingShown());
    }
}

TEST_F(MainLineBattleSceneTest, TheFirstMapsReturnToTheTownLaterOnesToTheHub) {
    struct Case {
        std::uint32_t progress;  // the next map is one more
        std::uint32_t enterArea;
    };
    // The two sides of the limit: progress 10029 makes 10030 the next map, which still returns to
    // the town (0); 10030 makes it 10031, which keeps area 1001.
    for (const Case& c : {Case{10029, 0}, Case{10030, 1001}}) {
        SCOPED_TRACE(c.progress);
        changeAvatar([&](SAvatarInfoToClient& a) { a.mainLineProgress = c.progress; });
        // Set again for each row, because the first one leaves 0 behind.
        GlobalData::sharedData()->setBattleEnterAreaID(1001);
        MainLineBattleScene* stage = runStage();
        // Any press decides it, the hidden quick button's too.
        stage->pressedButton(item("m_btnQuick"));
        EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), c.enterArea);
    }
}

TEST_F(MainLineBattleSceneTest, StartSendsTheStageRequestThenTheRecordRequestOnAcceptance) {
    // Two missions of the same kind around one whose last field differs; the stage has to follow
    // 100004 and not the earlier 100003.
    setMissions({SMissionInfo{1, 100003, 0, 2, 1}, SMissionInfo{2, 200001, 0, 0, 3}, SMissionInfo{3, 100004, 0, 0, 1}});
    runStage();
    newBodies();
    EXPECT_FALSE(item("m_btnQuick")->isVisible());
    tap(item("m_btnStart"));
    // Only the stage request goes out here; the record may not be asked for before the server has
    // accepted.
    EXPECT_THAT(newBodies(1), ElementsAre(addPve(10004)));
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(GlobalData::sharedData()->getLastMission().MissionID, 100004u) << "the last main-line one wins";
    accept();
    EXPECT_THAT(newBodies(1), ElementsAre(recordRequest()));
    // The dialog stays up over both requests until the record has ended.
    EXPECT_TRUE(loadingShown());
}

TEST_F(MainLineBattleSceneTest, ARefusalTakesTheLoadingDialogAwayAndSendsNothing) {
    MainLineBattleScene* stage = runStage();
    tap(item("m_btnStart"));
    newBodies(1);
    accept(1);
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(newBodies(), IsEmpty());
    // The entry is free again, so a further answer would count as unasked.
    EXPECT_FALSE(stage->getBattleEntry().isWaiting());
}

TEST_F(MainLineBattleSceneTest, AShortOrUnaskedAnswerIsNotTaken) {
    MainLineBattleScene* stage = runStage();
    newBodies();
    // Nothing was pressed yet, so even a good answer must not bring out a record request.
    accept();  // nothing asked
    EXPECT_THAT(newBodies(), IsEmpty());
    tap(item("m_btnStart"));
    newBodies(1);
    // The result byte is missing. The message is dropped without ending the wait, so a complete
    // answer can still be taken.
    serverSends(*m_game, game(22, 1));  // 10 bytes
    EXPECT_THAT(newBodies(), IsEmpty());
    EXPECT_TRUE(loggedContaining("battle answer of 10 bytes dropped"));
    EXPECT_TRUE(stage->getBattleEntry().isWaiting());
    // The entry still waits for its acceptance, and a record's end at this point must not open the
    // battle.
    recordEnd();  // before the record was asked for
    EXPECT_EQ(runningScreen(), "MainLineBattleScene");
}

TEST_F(MainLineBattleSceneTest, TheRecordsEndOpensTheBattleWithTheMapsBackground) {
    runStage();
    tap(item("m_btnStart"));
    newBodies(1);
    accept();
    newBodies(1);
    recordEnd();
    EXPECT_FALSE(loadingShown());
    ASSERT_TRUE(awaitScreen("BattleScene"));
    auto* battle = screen<BattleScene>();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->getBackgroundHolder()->getChildrenCount(), 1u) << "MapBackground/mainline_1";
    // The stage has given up its place as delegate by the time the battle runs.
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
    EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), 0u) << "map 10004 returns to the town";
}

TEST_F(MainLineBattleSceneTest, TheRecordsEndAfterLeavingDoesNothingHere) {
    runStage();
    tap(item("m_btnStart"));
    newBodies(1);
    accept();
    newBodies(1);
    // Leaves while the record is on its way, at the point where its end would otherwise open the
    // battle.
    runScene(engine::Scene::create());
    stepFrames(2);
    recordEnd();
    // Time enough for a change of scene to show if one had been started.
    stepSeconds(0.5);
    EXPECT_NE(runningScreen(), "BattleScene");
}

TEST_F(MainLineBattleSceneTest, BackGivesTheHubTheKeptArea) {
    // Area 1002 differs from the 1001 of SetUp, so the hub's area can only come from the one
    // handed to the stage.
    runStage(100002, 1002);
    tap(item("m_btnClose"));
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
    EXPECT_THAT(RecordingHub::areas, ElementsAre(1002u));
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
}

}  // namespace
