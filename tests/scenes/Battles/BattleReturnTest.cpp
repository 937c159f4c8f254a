// Where the screens that close a battle go when they are left: the followed
// mission's CompleteTo when it is done, else the battle-enter area. One
// router for the reward screen and the catch; each case runs on both.
#include "Scenes/Pets/CatchPetScene.h"
#include "scenes/Battles/FightFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// All 32 bits set, so it reads as -1 when taken as signed. The cases store it as CompleteTo when
// no jump is wanted, and leaving a screen puts it back there.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// One row of the decision: the first three values are stored before the screen is left, the last
// three are what must be seen afterwards.
struct Case {
    const char* what;
    std::uint32_t completeTo;         // the followed mission's, as stored
    std::uint8_t firstMainLineState;  // of mission 100004, the first main-line one, followed (2 finished)
    // Signed because the arena, the world boss and the dragon land are -1, -2 and -3; it is cast
    // to unsigned only when it is stored.
    std::int32_t enterArea;
    const char* opens;
    // The areas the hub is asked for, in order; empty when another screen opens.
    std::vector<std::uint32_t> hubGets;
    bool townMusic;
};

// The parameter is the name of the screen to leave, so each TEST_P below runs once per screen with
// the same expectations.
class BattleReturnTest : public FightTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Leaves the screen of the parameter.
    void leave() {
        // The parameter is a C string; wrapped in std::string it is compared by its text and not
        // by its address.
        if (std::string(GetParam()) == "RewardScene") {
            setResult(1);
            RewardScene* reward = runReward();
            // A fatal assertion here returns from leave() alone; the test goes on and then stops
            // at its awaitScreen.
            ASSERT_NE(reward, nullptr);
            reward->backScene();
        } else {
            setResult(1, 0, 0, 0, 0, 12110001);
            runScreen("CatchPetScene");
            CatchPetScene* catchScreen = screen<CatchPetScene>();
            ASSERT_NE(catchScreen, nullptr);
            catchScreen->backScene();
        }
    }
};

TEST_P(BattleReturnTest, TheFollowedMissionOrTheEnterAreaDecides) {
    // With state 2 the CompleteTo decides, even when it is 0: the second row has enter area 1001
    // and still opens the town, not hub 1001. With kNone, or with state 0, the enter area decides:
    // CompleteTo 1101 with state 0 and area 1003 gives hub 1003 and not PetScene.
    const std::vector<Case> cases = {
        {"no mission, the town", kNone, 0, 0, "MainScene", {}, true},
        {"jump 0: the town without its music", 0, 2, 1001, "MainScene", {}, false},
        {"jump 1801: the hub of the next main-line map", 1801, 2, 0, "SelBattleScene", {1001}, false},
        {"jump 1005: an area id", 1005, 2, 0, "SelBattleScene", {1005}, false},
        {"jump 1204: the golden cat lives in the town", 1204, 2, 0, "MainScene", {}, false},
        {"jump 1101", 1101, 2, 0, "PetScene", {}, false},
        {"the mission is still open: by the enter area", 1101, 0, 1003, "SelBattleScene", {1003}, false},
        {"the arena", kNone, 0, -1, "AthleticsScene", {}, false},
        {"the world boss", kNone, 0, -2, "BossBattleScene", {}, false},
        {"the dragon land", kNone, 0, -3, "DragonLandScene", {}, false},
        {"an area with no row: an empty area", kNone, 0, 1999, "SelBattleScene", {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorded areas pile up across rows, so each row starts from an empty list.
        RecordingHub::areas.clear();
        setMissions({SMissionInfo{1, kFirstMainLineMission, 0, c.firstMainLineState, 1}});
        followMission(kFirstMainLineMission, c.completeTo);
        // A negative area wraps in the cast: -2 is stored as 4294967294 and has to be read back as
        // signed.
        GlobalData::sharedData()->setBattleEnterAreaID(static_cast<std::uint32_t>(c.enterArea));
        // Cleared last before leaving, so that the music count below belongs to this row alone.
        engine::SimpleAudioEngine::getInstance()->clearCalls();
        leave();
        ASSERT_TRUE(awaitScreen(c.opens));
        EXPECT_EQ(RecordingHub::areas, c.hubGets);
        EXPECT_EQ(musicPlays(BattleReturn::kTownMusic), c.townMusic ? 1 : 0);
        EXPECT_EQ(GlobalData::sharedData()->getLastMission().CompleteTo, kNone) << "the last mission is cleared";
        EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
    }
}

// With an empty mission list no mission is still open, so the value of CompleteTo alone has to
// turn the jump down and let area 1002 decide.
TEST_P(BattleReturnTest, CompleteToIsReadAsSignedSoNoneIsNotAnAreaId) {
    setMissions({});
    followMission(kFirstMainLineMission, kNone);
    GlobalData::sharedData()->setBattleEnterAreaID(1002);
    leave();
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
    EXPECT_THAT(RecordingHub::areas, ElementsAre(1002u)) << "not the hub of area 4294967295";
}

TEST_P(BattleReturnTest, OnlyTheFirstMainLineMissionCountsAsTheOneStillOpen) {
    // The followed mission is open but a main-line mission comes before it: it is done with.
    setMissions({SMissionInfo{1, 100003, 0, 0, 1}, SMissionInfo{2, kFirstMainLineMission, 0, 0, 1}});
    followMission(kFirstMainLineMission, 1005);
    leave();
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
    // The followed mission has state 0, as in the table's row that goes by the enter area; here
    // the mission listed before it makes the difference, and its CompleteTo of 1005 is used.
    EXPECT_THAT(RecordingHub::areas, ElementsAre(1005u));
}

// Only the sound is suppressed: the way to the town is the same as with the music on.
TEST_P(BattleReturnTest, TheMusicStaysOffWhenSwitchedOff) {
    SaveData::sharedData()->setMusicEnabled(false);
    setMissions({});
    followMission(kFirstMainLineMission, kNone);
    engine::SimpleAudioEngine::getInstance()->clearCalls();
    leave();
    ASSERT_TRUE(awaitScreen("MainScene"));
    EXPECT_EQ(musicPlays(BattleReturn::kTownMusic), 0);
}

// leave() takes any name other than "RewardScene" for the catch screen, so a third screen needs a
// branch there as well.
INSTANTIATE_TEST_SUITE_P(BothScreens, BattleReturnTest, ::testing::Values("RewardScene", "CatchPetScene"));

// The mapping from code to screen name is checked without running a screen. The last two rows,
// 1005 and 1901, stand for codes the table does not name, which fall to the hub.
TEST(BattleReturnJumps, EveryCodeOfTheTableNamesItsScreenAndAnyOtherTheHub) {
    const std::vector<std::pair<std::uint32_t, std::string>> table = {
        {0, "MainScene"},         {1050, "DragonLandScene"}, {1101, "PetScene"},       {1102, "EquipScene"},
        {1103, "SkillScene"},     {1104, "EmbattleScene"},   {1201, "BuildingScene"},  {1202, "CureScene"},
        {1203, "GlodenScene"},    {1204, "MainScene"},       {1301, "UpgradeScene"},   {1302, "ArtificeScene"},
        {1401, "TalentScene"},    {1501, "StrengthenScene"}, {1502, "InheritScene"},   {1601, "CommodityScene"},
        {1701, "AthleticsScene"}, {1801, "SelBattleScene"},  {1902, "CustodianScene"}, {2001, "MallScene"},
        {2002, "ShopScene"},      {2101, "OnlineScene"},     {2102, "OnlineScene"},    {2201, "BossBattleScene"},
        {2401, "TradeEggScene"},  {1005, "SelBattleScene"},  {1901, "SelBattleScene"},
    };
    for (const auto& [code, name] : table) EXPECT_EQ(BattleReturn::jumpTarget(code), name) << code;
}

}  // namespace
