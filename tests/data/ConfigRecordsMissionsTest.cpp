// Mission, tutorial, feature, cutscene and text records read from the shipped tables.
#include "CoreFramework/CFUtils.h"
#include "data/StoreFixture.h"

using MissionRecords = StoreFixture;

namespace {
// Level 12 becomes building type 1001012. The whole building record is replaced, so every other
// building in it is reset to zero, and the level must stay below 1000 to fit the last three
// digits.
void setMainCityLevel(GlobalData* data, std::uint32_t level) {
    SBuildingInfoToClient buildings{};
    buildings.mainCity = 1001000 + level;
    data->setBuildingInfo(buildings);
}
}  // namespace

// A negative count in the table means an amount per main-city level, so the level is set before
// the first read. A positive count is used as it stands.
TEST_F(MissionRecords, MissionsWithRewardsPerMainCityLevel) {
    setMainCityLevel(m_data, 12);
    const GLOBAL_MISSION_INFO first = m_data->getMissionInfo(100001);
    EXPECT_STREQ(first.MissionName, "主线·初入江湖");
    EXPECT_EQ(first.NextMission, std::vector<std::uint32_t>{100002});
    EXPECT_EQ(first.WannaDo, 1);
    EXPECT_EQ(first.ForWanna, 10001u);
    // The size is asserted first because the lines after it index the list directly.
    ASSERT_EQ(first.Rewards.size(), 2u);
    EXPECT_EQ(first.Rewards[0].ItemID, 99000000u);
    EXPECT_EQ(first.Rewards[0].Count, 1200u);  // -100: 100 per main-city level
    EXPECT_EQ(first.Rewards[1].ItemID, 99000001u);
    EXPECT_EQ(first.Rewards[1].Count, 5u);
    EXPECT_STREQ(first.Overview, "完成战斗$可获得丰厚奖励");  // kept whole; the mission screen splits it
    EXPECT_EQ(first.ActManual, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(first.JumpTo, 1001u);
    EXPECT_EQ(first.DoneMovie, (std::vector<std::uint32_t>{3001, 3002, 3003}));
    EXPECT_EQ(first.MovieTriBackground, 1);
    EXPECT_EQ(first.BlackScreen, 1u);
    EXPECT_EQ(first.CompleteTo, 1801u);
    // Read again after the city grew: no caching.
    setMainCityLevel(m_data, 13);
    // The same row now gives 13 * 100. A record obtained earlier keeps its old count, so a screen
    // has to read the mission again after the city grows.
    EXPECT_EQ(m_data->getMissionInfo(100001).Rewards[0].Count, 1300u);

    const GLOBAL_MISSION_INFO bag = m_data->getMissionInfo(100010);
    EXPECT_TRUE(bag.DoneMovie.empty());  // "0": no cutscene
    // This count is positive in the table, so level 13 leaves it at 5000.
    EXPECT_EQ(bag.Rewards[0].Count, 5000u);
    EXPECT_EQ(bag.ActManual, (std::vector<std::uint32_t>{5, 6}));
    EXPECT_EQ(bag.CompleteTo, 0u);
    EXPECT_EQ(m_data->getMissionInfo(100009).Rewards[2].ItemID, 11400158u);  // the gift the bag guide opens
    const GLOBAL_MISSION_INFO daily = m_data->getMissionInfo(200001);
    // This is the largest 32-bit unsigned value, the one -1 turns into, so it must be compared as
    // unsigned and kept apart from 0, which the bag mission has.
    EXPECT_EQ(daily.CompleteTo, 4294967295u);
    EXPECT_EQ(daily.Rewards[0].Count, 2600u);  // -200 at level 13
    // The last mission's list holds a single 0 and is not empty. Code that follows the chain has
    // to check for the value 0, while for DoneMovie an empty list is the sign.
    EXPECT_EQ(daily.NextMission, std::vector<std::uint32_t>{0});
}

TEST_F(MissionRecords, TutorialAndForcedGuideSteps) {
    const GLOBAL_MANUAL_INFO step = m_data->getManualInfo(8);
    EXPECT_STREQ(step.Name, "布阵");
    EXPECT_EQ(step.Type, 2u);
    // Both scene names stay in one string with the "$" between them, so whoever uses the stage has
    // to split it.
    EXPECT_STREQ(step.Stage, "PetScene$EmbattleScene");
    EXPECT_EQ(step.Button, 1104);
    EXPECT_TRUE(step.Save);
    EXPECT_EQ(step.FlashType, 0);
    EXPECT_FALSE(m_data->getManualInfo(4).Save);

    // The expected rectangles below belong to a 480 by 320 design size, half of the table's 960 by
    // 640 space in each direction.
    director()->getOpenGLView()->setDesignResolutionSize(480, 320, engine::View::Policy::ShowAll);
    const GLOBAL_FORCE_MANUAL_INFO guide = m_data->getForceManualInfo(1);
    EXPECT_EQ(guide.forUI, 1801u);
    EXPECT_STREQ(guide.Effect, "guide_ring");
    // Corners 20,480,140,600 in a 960 by 640 space, y down.
    EXPECT_EQ(guide.TargetPos, engine::Rect(10, 20, 60, 60));
    // Corners become origin and size with y turned upwards. For the target above, x is 20 / 2,
    // width (140 - 20) / 2, y (640 - 600) / 2 and height (600 - 480) / 2, which gives 10, 20, 60,
    // 60.
    EXPECT_EQ(guide.Diapos, engine::Rect(80, 80, 180, 60));
    EXPECT_EQ(guide.DiaDirection, 1u);
    EXPECT_STREQ(guide.BlackDia, "点击这里开始冒险");
    EXPECT_EQ(guide.EnterManual, (std::vector<std::uint32_t>{2, 3}));
}

TEST_F(MissionRecords, FeaturesIntroductionsAndCutscenes) {
    const GLOBAL_SYSOPEN_INFO collect = m_data->getSystemOpenInfo(1203);
    EXPECT_EQ(collect.OpenUI, 1203);
    EXPECT_EQ(collect.DecisionType, 3);
    // The condition has the same form as a main-city building type, here with level 5 in its last
    // digits. The next row holds a number of another form, so DecisionType has to be looked at
    // first.
    EXPECT_EQ(collect.OpenCondition, 1001005u);
    EXPECT_EQ(m_data->getSystemOpenInfo(3002).OpenCondition, 10004u);

    const GLOBAL_SYSTEMINTRO_INFO intro = m_data->getSystemIntroductionInfo(3);
    EXPECT_STREQ(intro.UiName, "强化");
    EXPECT_STREQ(intro.overview, "强化装备提升主属性\n幸运石可提高成功率\n4级以上可使用保护石");

    const GLOBAL_MOVIE_INFO opening = m_data->getMovieInfo(3001);
    EXPECT_STREQ(opening.Background, "movie_bg_1.jpg");
    // "0" is kept as text, so an emptiness check on this field would not catch it.
    EXPECT_STREQ(opening.InsertIcon, "0");
    EXPECT_STREQ(opening.Narrator, "很久很久以前\n天地初开，仙魔并立");
    EXPECT_EQ(opening.LastSecond, 4);
    const GLOBAL_MOVIE_INFO hero = m_data->getMovieInfo(3002);
    EXPECT_EQ(hero.InsertPosition, engine::Point(240, 160));
    EXPECT_EQ(m_data->getMovieInfo(3003).MaskType, 2);
}

// A type gathers all rows whose JumpID divided by 1000 equals it: 11001 to 11003 belong to type
// 11. The order of the table is kept, so index 0 is its first row.
TEST_F(MissionRecords, SecretaryEntriesInFileOrder) {
    const std::vector<GLOBAL_SECRETARY_INFO> silver = m_data->getSecretaryInfoList(11);
    ASSERT_EQ(silver.size(), 3u);
    EXPECT_EQ(silver[0].JumpID, 11001u);
    EXPECT_STREQ(silver[0].JumpName, "摇钱树");
    EXPECT_EQ(silver[0].Jumpto, 1203u);
    EXPECT_EQ(silver[2].JumpID, 11003u);
    for (std::uint32_t type = 11; type <= 17; ++type)
        for (const GLOBAL_SECRETARY_INFO& entry : m_data->getSecretaryInfoList(type)) EXPECT_EQ(entry.JumpID / 1000, type);
    const std::vector<GLOBAL_SECRETARY_INFO> vigour = m_data->getSecretaryInfoList(12);
    ASSERT_FALSE(vigour.empty());
    EXPECT_EQ(vigour[0].OpenUI, 2316u);
    // A type without rows gives an empty list, not a default entry.
    EXPECT_TRUE(m_data->getSecretaryInfoList(18).empty());
}

// Callers get a plain pointer to the format text, or null when the id has no row, so they must
// check it before formatting with it.
TEST_F(MissionRecords, FormatStringsAreTheTablesOwnText) {
    const char* level = m_data->getFormatString(2);
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level, "等级%u");
    // Comparing two char pointers this way compares addresses, not letters, so this proves that
    // both calls return the very same text.
    EXPECT_EQ(m_data->getFormatString(2), level);  // the same text every time
    EXPECT_EQ(m_data->getFormatString(5), nullptr);
    EXPECT_STREQ(m_data->getFormatString(7), "战斗力：%u");
}

TEST_F(MissionRecords, RandomNamesJoinAFamilyAndAGivenName) {
    // 14 family names, then 10 given names of kind 2 and 8 of kind 3 in one pool.
    struct Case {
        std::uint32_t pool;
        const char* name;
    };
    // The number is split by 14: the remainder picks the family name and the quotient the given
    // name. 73 is 3 + 14 * 5, so family 3 and given name 5. Given names 10 to 17 are those of kind
    // 3, and 13 + 14 * 17 = 251 is the last of the 252 pairs.
    for (const Case& c : {Case{3 + 14 * 5, "刘雪见"}, Case{0 + 14 * 12, "李雨"}, Case{13 + 14 * 17, "司马羽"}}) {
        coreframework::CFUtils::setRandomPool(c.pool);
        engine::String* name = m_data->getRandomName();
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getString(), c.name);
    }
    coreframework::CFUtils::setRandomPool(0);
    // No particular name is expected here, only that each of the twenty draws yields some text.
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(m_data->getRandomName()->getString().empty());
}
