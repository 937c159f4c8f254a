// The mission book against a scripted peer: the tabs, the detail panel, the
// buttons, the go-to jumps, the way back and the claim.
#include <fstream>

#include "Widgets/WidgetScreens.h"
#include "engine/ui/ScrollView.h"
#include "scenes/Social/WelfareFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A hub that records the area it is handed.
class RecordingHub : public engine::Layer, public AreaHubScreen {
public:
    static RecordingHub* create() { return engine::createAutoreleased<RecordingHub>(); }
    // The same name as the registry key under which installHub adds this layer.
    std::string getClassName() const override { return "SelBattleScene"; }
    void setAreaInfo(GLOBAL_AREA_INFO area) override { areaId = area.AreaID; }
    // Stays 0 until an area is handed over, so 0 in a test means setAreaInfo was not called with a
    // real area.
    std::uint32_t areaId = 0;
};

class MissionSceneTest : public WelfareTest {
protected:
    // Without the release, the shared instance would keep the rows of this test and the next test
    // would read them.
    void TearDown() override {
        WelfareTest::TearDown();
        // A test's own mission table goes with its folder.
        if (m_ownTable) GlobalData::releaseData();
    }

    // A mission table of the test's own rows (after the header), read afresh.
    void useMissionTable(const std::vector<std::string>& rows) {
        // Missions added before this call are lost with the old instance, so a test calls
        // addMission after it.
        const std::string folder = tempDir() + "/config/Config";
        ::mkdir(folder.c_str(), 0700);
        std::ofstream out(folder + "/mission.txt");
        out << "No.\tMissionID\tMissionName\tNextMission\tWannaDo\tForWanna\tWannaNumber\tRewardtype\tForReward\t"
               "Overview\tActManual\tJumpTo\tDoneMovie\tMovieTriBackground\tBlackScreen\tCompleteTo\r\n";
        int no = 1;
        // A row given by a test runs from MissionID to JumpTo. The running number in front and the
        // zero columns behind are added here.
        for (const std::string& row : rows) out << no++ << "\t" << row << "\t0\t0\t0\t0\t0\r\n";
        // The file must be flushed to disk before the table is loaded again.
        out.close();
        // Avatar and buildings are copied by value before the release, because the old instance is
        // gone afterwards. They are then set on the new one, which starts without them.
        const SAvatarInfoToClient avatar = GlobalData::sharedData()->getAvatarInfo();
        const SBuildingInfoToClient buildings = GlobalData::sharedData()->getBuildingInfo();
        GlobalData::releaseData();
        GlobalData::sharedData()->setAvatarInfo(avatar);
        GlobalData::sharedData()->setBuildingInfo(buildings);
        m_ownTable = true;
    }
    // The key is the slot that a claim sends. State 0 is running, 1 completed and 2 finished; kind
    // 1 is main, 2 side and 3 daily. Mind the order: SMissionInfo takes the progress third, before
    // state and kind.
    static void addMission(std::uint8_t key, std::uint32_t id, std::uint8_t state, std::uint8_t kind,
                           std::uint32_t progress = 0) {
        GlobalData::sharedData()->addMissionInfo(SMissionInfo{key, id, progress, state, kind});
    }

    MissionScene* runBook() {
        runScreen("MissionScene");
        return screen<MissionScene>();
    }
    static std::vector<std::uint32_t> shownIds(MissionScene* book) {
        std::vector<std::uint32_t> out;
        for (const SMissionInfo& m : book->getShownMissions()) out.push_back(m.missionId);
        return out;
    }
    // The cell of a mission key, tapped.
    void select(MissionScene* book, std::uint8_t key) {
        // Calls the selection handler directly instead of sending a touch. A key without a cell
        // selects nothing.
        for (engine::Ref* cell : *book->getMissionCells())
            if (static_cast<engine::Node*>(cell)->getTag() == key) book->selectMissionList(cell);
    }
    // The area hub's stand-in, which records the area it is handed.
    void installHub() {
        // The factory runs when the hub is opened, so m_hub stays null until then and afterwards
        // points at the newest layer.
        SceneRegistry::add("SelBattleScene", [this] {
            engine::Scene* scene = engine::Scene::create();
            m_hub = RecordingHub::create();
            scene->addChild(m_hub);
            return scene;
        });
    }

    // Set by useMissionTable, so that tests using the regular table don't pay for a reload.
    bool m_ownTable = false;
    // Not owned: the scene holds the layer, and the pointer is good only while that scene lives.
    RecordingHub* m_hub = nullptr;
};

TEST_F(MissionSceneTest, TheMainTabListsMainMissionsBeforeSideOnesAndNeitherShowsFinishedOnes) {
    // The kinds are mixed on purpose, so store order alone would fail. The main tab takes 100004
    // and 100006 of kind 1, then 100002 and 100005 of kind 2. 100003 and 200002 have state 2 and
    // drop out, which leaves 200001 for the daily tab.
    addMission(0, 200001, 0, 3);
    addMission(1, 100002, 0, 2);
    addMission(2, 100004, 1, 1);
    addMission(3, 100003, 2, 1);
    addMission(4, 100005, 0, 2);
    addMission(5, 200002, 2, 3);
    addMission(6, 100006, 0, 1);
    MissionScene* book = runBook();
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->isMainTab());
    EXPECT_THAT(shownIds(book), ElementsAre(100004u, 100006u, 100002u, 100005u));
    // Works on the store without the book, so the daily list can be asked for while the main tab
    // is showing.
    EXPECT_THAT(MissionScene::tabMissions(false), ::testing::SizeIs(1));
    tap(item("m_btnDay"));
    EXPECT_FALSE(book->isMainTab());
    EXPECT_THAT(shownIds(book), ElementsAre(200001u));
    EXPECT_EQ(findByName<engine::MenuItem>("m_btnExplain")->getTag(), MissionScene::kDailyIntroduction);
    // The button of the tab on show is disabled, the other one enabled.
    EXPECT_FALSE(item("m_btnDay")->isEnabled());
    EXPECT_TRUE(item("m_btnMain")->isEnabled());
    tap(item("m_btnMain"));
    EXPECT_EQ(findByName<engine::MenuItem>("m_btnExplain")->getTag(), MissionScene::kMainIntroduction);
    EXPECT_EQ(book->getMissionScrollView()->getPosition(), engine::Point(23, 42));
}

TEST_F(MissionSceneTest, ATabWithoutMissionsEmptiesTheDetailAndDisablesTheClaim) {
    addMission(0, 100004, 1, 1);
    MissionScene* book = runBook();
    ASSERT_NE(book, nullptr);
    // The completed main mission enables the claim first; otherwise the check after the tab change
    // would pass without anything being switched off.
    EXPECT_TRUE(item("m_btnGet")->isEnabled());
    tap(item("m_btnDay"));
    EXPECT_EQ(book->getMissionScrollView(), nullptr);
    EXPECT_FALSE(item("m_btnGet")->isEnabled());
    EXPECT_EQ(labelText("m_lblExplain"), "");
    EXPECT_EQ(labelText("m_lblEarn"), "");
}

TEST_F(MissionSceneTest, TheButtonsFollowTheGoToCodeAndTheState) {
    // 200006 has no go-to code, 200001 goes to the arena.
    const struct {
        std::uint32_t mission;
        std::uint8_t state;
        bool getShown, getEnabled, startShown, startEnabled;
    } cases[] = {
        {200006, 1, true, true, false, true},
        {200006, 0, true, false, false, true},
        {200001, 1, true, true, false, false},
        {200001, 0, false, false, true, true},
    };
    // Without a code the claim button stays visible and is enabled in state 1 alone, while the
    // go-to button is hidden. With a code the two take turns: state 1 shows the claim, state 0 the
    // go-to button.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mission) + " state " + std::to_string(c.state));
        // All rounds use slot 7, so the mission of the round before has to go first. In the first
        // round there is nothing to delete.
        GlobalData::sharedData()->deleteMissionInfo(7);
        addMission(7, c.mission, c.state, 3);
        MissionScene* book = runBook();
        ASSERT_NE(book, nullptr);
        // The go-to button starts enabled: a code of 0 leaves it as it was.
        item("m_btnStart")->setEnabled(true);
        // Changing the tab fills the detail panel again, which is what sets the buttons, so the
        // button's starting state has to be set before this tap.
        tap(item("m_btnDay"));
        EXPECT_EQ(item("m_btnGet")->isVisible(), c.getShown);
        EXPECT_EQ(item("m_btnGet")->isEnabled(), c.getEnabled);
        EXPECT_EQ(item("m_btnStart")->isVisible(), c.startShown);
        EXPECT_EQ(item("m_btnStart")->isEnabled(), c.startEnabled);
    }
}

TEST_F(MissionSceneTest, TheDetailShowsTheCounterOnlyWithATargetAndTheRewardsByKind) {
    // Reward types and amounts are "$" lists matched by position: 99000000 with 1000, 99000001
    // with 5 and 11400101 with 1. The first two become lines of text, the third goes to the item
    // panel. In the overview text "$" stands for a line break.
    useMissionTable({
        "100001\t主线·甲\t0\t1\t0\t5\t99000000$99000001$11400101\t1000$5$1\t第一行$第二行\t0\t0",
        "100002\t主线·乙\t0\t1\t0\t0\t98000001\t10\t说明\t0\t0",
        "100003\t主线·丙\t0\t1\t0\t0\t11400101$11400102\t1$1\t两件\t0\t0",
    });
    addMission(0, 100001, 0, 1, 7);
    addMission(1, 100002, 0, 1);
    addMission(2, 100003, 0, 1);
    MissionScene* book = runBook();
    ASSERT_NE(book, nullptr);
    // The progress as sent, even above the target.
    EXPECT_EQ(labelText("m_lblExplain"), "第一行\n第二行（7 / 5）");
    EXPECT_EQ(labelText("m_lblEarn"), "1000银两\n5体力");
    EXPECT_TRUE(findByName("m_lyrEquipInfo")->isVisible());
    EXPECT_EQ(labelText("m_lblName"), "灵草");
    const GLOBAL_ITEM_INFO herb = GlobalData::sharedData()->getItemInfo(11400101);
    // The colour comes from the item's own quality, so the expected value is taken from the same
    // table and not fixed here.
    EXPECT_EQ(findByName("m_lblName")->getColor(), GlobalData::getQualityColor(static_cast<std::uint16_t>(herb.Qual)));
    ASSERT_EQ(findByName("m_spIcon")->getChildrenCount(), 1u);
    EXPECT_EQ(dynamic_cast<ItemIcon*>(findByName("m_spIcon")->getChildAt(0))->getItemID(), 11400101u);

    // Coupons are an item here: no counter without a target.
    select(book, 1);
    EXPECT_EQ(labelText("m_lblExplain"), "说明");
    EXPECT_EQ(labelText("m_lblEarn"), "");
    EXPECT_EQ(labelText("m_lblName"), "礼券");
    EXPECT_THAT(dialogMessages(), IsEmpty());

    // A second item: the alert, the first stays.
    select(book, 2);
    EXPECT_THAT(dialogMessages(), ElementsAre("数据表Rewardtype填写错误"));
    // One child also shows that the coupon icon of the mission before was removed.
    ASSERT_EQ(findByName("m_spIcon")->getChildrenCount(), 1u);
    EXPECT_EQ(dynamic_cast<ItemIcon*>(findByName("m_spIcon")->getChildAt(0))->getItemID(), 11400101u);
}

TEST_F(MissionSceneTest, AMissionWithoutARowFillsNothing) {
    addMission(0, 100004, 0, 1);
    addMission(1, 123456, 0, 1);
    MissionScene* book = runBook();
    ASSERT_NE(book, nullptr);
    // Opening the book has already selected the first mission and filled the panel. Selecting one
    // without a table row must clear that, leaving mission id 0 and no icon.
    select(book, 1);
    EXPECT_EQ(book->getSelectedMission().MissionID, 0u);
    EXPECT_EQ(findByName("m_spIcon")->getChildrenCount(), 0u);
}

TEST_F(MissionSceneTest, GoToOpensTheScreenOfItsCodeOrTheHubOfItsArea) {
    installHub();
    const struct {
        std::uint32_t code;
        const char* screen;
        std::uint32_t area;
    } cases[] = {
        {1101, "PetScene", 0},  {1502, "InheritScene", 0},      {1902, "CustodianScene", 0},
        {2001, "ShopScene", 0}, {1801, "SelBattleScene", 1001}, {1003, "SelBattleScene", 1003},
    };
    // Codes such as 1101 open a screen of their own. 1003 is itself an area and goes to the hub as
    // it is, while 1801 leads to the hub with area 1001.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        useMissionTable({"100001\t主线\t0\t1\t0\t1\t99000000\t1\t去\t0\t" + std::to_string(c.code)});
        installHub();
        // Stands for a book opened from a hub. A jump to an area uses this id up and leaves 0, a
        // jump to another screen keeps it.
        GlobalData::sharedData()->setFunctionEnterID(1002);
        addMission(0, 100001, 0, 1);
        // Forgets the hub of an earlier round, so a non-null pointer below means this round opened
        // one.
        m_hub = nullptr;
        MissionScene* book = runBook();
        ASSERT_NE(book, nullptr);
        tap(item("m_btnStart"));
        ASSERT_TRUE(awaitScreen(c.screen)) << runningScreen();
        if (c.area) {
            ASSERT_NE(m_hub, nullptr);
            EXPECT_EQ(m_hub->areaId, c.area);
            EXPECT_EQ(GlobalData::sharedData()->getFunctionEnterID(), 0u);
        } else {
            EXPECT_EQ(GlobalData::sharedData()->getFunctionEnterID(), 1002u);
        }
        stepFrames(2);
    }
}

TEST_F(MissionSceneTest, GoToACodeThatIsNeitherAScreenNorAnAreaDoesNothing) {
    for (const char* code : {"2101", "3000", "1050"}) {
        SCOPED_TRACE(code);
        useMissionTable({std::string("100001\t主线\t0\t1\t0\t1\t99000000\t1\t去\t0\t") + code});
        addMission(0, 100001, 0, 1);
        runBook();
        tap(item("m_btnStart"));
        stepSeconds(0.5);
        EXPECT_EQ(runningScreen(), "MissionScene");
        // The running screen alone would not reveal a change that is scheduled but not yet carried
        // out.
        EXPECT_FALSE(SceneManager::sharedManager()->isChangeScheduled());
    }
}

TEST_F(MissionSceneTest, BackGoesToTheTownOrToTheHubThatOpenedTheBook) {
    // State 0 matters here: a completed main mission would be claimed on the way out, and this
    // test has no connection set up.
    addMission(0, 100004, 0, 1);
    runBook();
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));

    installHub();
    // With an id set, going back leads to the hub and hands it that area. The id is then reset to
    // 0, the value with which the way back leads to the town.
    GlobalData::sharedData()->setFunctionEnterID(1002);
    runBook();
    tap(item("m_btnClose"));
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
    ASSERT_NE(m_hub, nullptr);
    EXPECT_EQ(m_hub->areaId, 1002u);
    EXPECT_EQ(GlobalData::sharedData()->getFunctionEnterID(), 0u);
}

TEST_F(MissionSceneTest, TheClaimSendsTheSelectedSlotAndItsAnswerRebuildsTheTabShown) {
    connectGame();
    // Slots 3 and 5 differ from the list positions and from the mission ids, so the 5 in the
    // request can only be the slot of the selected daily mission.
    addMission(3, 100004, 0, 1);
    addMission(5, 200001, 1, 3);
    MissionScene* book = runBook();
    ASSERT_NE(book, nullptr);
    tap(item("m_btnDay"));
    // Set beforehand so that the successful answer can be seen to clear it.
    GlobalData::sharedData()->setMovieShown(true);
    tap(item("m_btnGet"));
    EXPECT_THAT(newBodies(1), ElementsAre(request(27, 3, {5})));
    EXPECT_TRUE(book->isClaimOutstanding());

    // Short: dropped, the claim still out.
    serverSends(*m_game, Body(27, 4).zeros(7));
    EXPECT_TRUE(book->isClaimOutstanding());
    EXPECT_EQ(toast(), "");

    // The push has finished the daily mission: the daily tab is rebuilt without it.
    GlobalData::sharedData()->updateMissionInfo(5, UPDATE_MISSION_STATE, 2);
    serverSends(*m_game, game(27, 4).u8(0));
    EXPECT_FALSE(book->isClaimOutstanding());
    EXPECT_FALSE(book->isMainTab());
    EXPECT_THAT(shownIds(book), IsEmpty());
    EXPECT_EQ(toast(), "领取奖励成功!");
    EXPECT_FALSE(GlobalData::sharedData()->getMovieShown());
    EXPECT_FALSE(loadingShown());
}

TEST_F(MissionSceneTest, ARefusedClaimChangesNothingAndAnAnswerNobodyAskedForIsIgnored) {
    connectGame();
    addMission(5, 200001, 1, 3);
    MissionScene* book = runBook();
    tap(item("m_btnDay"));
    GlobalData::sharedData()->setMovieShown(true);
    // A success that no claim is waiting for: it must neither raise the toast nor clear the movie
    // flag.
    serverSends(*m_game, game(27, 4).u8(0));
    EXPECT_EQ(toast(), "");
    EXPECT_TRUE(GlobalData::sharedData()->getMovieShown());

    tap(item("m_btnGet"));
    // Waits for the claim to reach the peer and takes it off the list, so that the refusal follows
    // the request.
    newBodies(1);
    serverSends(*m_game, game(27, 4).u8(1));
    EXPECT_FALSE(book->isClaimOutstanding());
    EXPECT_EQ(toast(), "");
    EXPECT_THAT(shownIds(book), ElementsAre(200001u));
    EXPECT_TRUE(GlobalData::sharedData()->getMovieShown());
}

TEST_F(MissionSceneTest, LeavingWithACompletedMainMissionTheManagersClaimIsTakenLikeTheBooksOwn) {
    connectGame();
    // State 1 and kind 1 together are what makes leaving the book send a claim.
    addMission(0, 100004, 1, 1);
    MissionScene* book = runBook();
    ASSERT_NE(book, nullptr);
    GlobalData::sharedData()->setMovieShown(true);
    tap(item("m_btnClose"));
    // The request has the same form as the book's own, here for slot 0, but SceneManager keeps
    // track of it. The change to the town still goes through after the answer.
    EXPECT_THAT(newBodies(1), ElementsAre(request(27, 3, {0})));
    EXPECT_TRUE(SceneManager::sharedManager()->isClaiming());
    serverSends(*m_game, game(27, 4).u8(0));
    EXPECT_EQ(toast(), "领取奖励成功!");
    EXPECT_FALSE(GlobalData::sharedData()->getMovieShown());
    EXPECT_TRUE(awaitScreen("MainScene"));
}

TEST_F(MissionSceneTest, ThePlayersFirstClaimGuideMovesOnWhenTheBookOpens) {
    // The step is set before the book opens, since opening it is what moves the guide on. The
    // mission added next is completed, so there is something to claim.
    ManualManager::sharedManager()->setCurStepManualID(MissionScene::kClaimGuideStep);
    addMission(0, 100004, 1, 1);
    runBook();
    EXPECT_EQ(ManualManager::sharedManager()->getCurStepManualID(), MissionScene::kClaimGuideNextStep);
}

}  // namespace
