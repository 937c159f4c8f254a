// Operation event, reward, world-boss, resource-war, dragon-ball and arena records
// read from the shipped tables.
#include "CoreFramework/CFDate.h"
#include "data/StoreFixture.h"

using EventRecords = StoreFixture;

// A requirement list mixes zeros with real values and only the real ones survive, so positions in
// OperReq no longer match positions in the table text: 20 stands fourth there but is read at index
// 1.
TEST_F(EventRecords, OperationsDropZeroRequirements) {
    const GLOBAL_OPERATION_INFO opening = m_data->getOperationInfo(1);
    EXPECT_EQ(opening.OperReq, (std::vector<std::uint32_t>{10, 20}));  // from 0$10$0$20
    // ASSERT ends the test when the count is off, so the index reads below it cannot run past the
    // end of the list.
    ASSERT_EQ(opening.Rewards.size(), 3u);
    EXPECT_EQ(opening.Rewards[1].ItemID, 98000001u);
    EXPECT_EQ(opening.Rewards[1].Count, 10u);
    EXPECT_STREQ(opening.OperName, "开服庆典");
    // Type 1 makes the two moments below offsets from the server's opening instead of calendar
    // dates; getDateFromGameTime needs both the text and this type to turn them into a date.
    EXPECT_EQ(opening.Timetype, 1u);
    EXPECT_STREQ(opening.OpenMoment, "00:00:00:00:00:00");
    EXPECT_STREQ(opening.EndMoment, "00:00:07:23:59:59");
    // The "$" stays in this text, unlike in an item's overview, where it has already become a line
    // break.
    EXPECT_STREQ(opening.OperInterview, "活动期间完成条件即可领取奖励$详情请见活动说明");
}

// Both reward tables are chains: each row names the next one and 0 ends the chain, so day 101
// leads to 102 and 107 leads nowhere.
TEST_F(EventRecords, SignInAndOnlineRewards) {
    const GLOBAL_SIGNAWARD_INFO day1 = m_data->getSignAwardInfo(101);
    EXPECT_EQ(day1.DaysReq, 1u);
    EXPECT_EQ(day1.RewardType, 99000000u);
    EXPECT_EQ(day1.ForReward, 5000u);
    EXPECT_EQ(day1.NextReward, 102u);
    EXPECT_EQ(m_data->getSignAwardInfo(107).NextReward, 0u);

    // The day's online gifts are 101 to 108, as the sign-in days; the talisman gifts 11 to 15.
    const GLOBAL_ONLINEAWARD_INFO online = m_data->getOnlineAwardInfo(101);
    EXPECT_EQ(online.Lastingonline, 1u);
    ASSERT_EQ(online.Rewards.size(), 2u);
    EXPECT_EQ(online.Rewards[0].Count, 1000u);
    EXPECT_EQ(online.Rewards[1].ItemID, 99000001u);
    EXPECT_EQ(online.NextAward, 102u);
    EXPECT_EQ(m_data->getOnlineAwardInfo(108).NextAward, 0u);
    // An id without a row gives a record whose own id is 0, and that is how a caller tells a
    // missing gift from a real one.
    EXPECT_EQ(m_data->getOnlineAwardInfo(1).AwardID, 0u);
    // at() throws on an empty list, which fails the test instead of reading out of bounds.
    EXPECT_EQ(m_data->getOnlineAwardInfo(11).Rewards.at(0).ItemID, 11400101u);  // a talisman gift
}

TEST_F(EventRecords, WorldBossesWithTheirOpeningTexts) {
    struct Case {
        std::uint32_t type, npc;
        const char* open;
        const char* close;
    };
    const Case cases[] = {
        {1001, 9600001, "每周一, 三, 五 20:00", "每周一, 三, 五 20:30"},
        {1002, 9600002, "每周二, 四 12:00", "每周二, 四 12:30"},
        {1003, 9600003, "每周六 21:00", "每周六 21:30"},
        {1004, 9600004, "每周日 19:00", "每周日 19:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const GLOBAL_WORLDBOSS_INFO boss = m_data->getWorldBossInfo(c.type);
        EXPECT_TRUE(boss.Found);
        // BossType proves the right row only together with Found, because the default record also
        // carries a valid key.
        EXPECT_EQ(boss.BossType, c.type);
        EXPECT_EQ(boss.NPCType, c.npc);
        EXPECT_STREQ(boss.OpenTime, c.open);
        EXPECT_STREQ(boss.CloseTime, c.close);
    }
    const GLOBAL_WORLDBOSS_INFO first = m_data->getWorldBossInfo(1001);
    EXPECT_EQ(first.ID, 1u);
    EXPECT_EQ(first.KOCoin, 50000u);
    EXPECT_EQ(first.AwardItem, (std::vector<std::uint32_t>{11110004, 10230004}));
    EXPECT_STREQ(first.MapResource, "MapBackground/boss_1");
    // Mended: an absent boss keeps the default key 1001 but says it was not found.
    const GLOBAL_WORLDBOSS_INFO absent = m_data->getWorldBossInfo(1005);
    EXPECT_EQ(absent.BossType, 1001u);
    EXPECT_FALSE(absent.Found);
    EXPECT_EQ(absent.NPCType, 0u);
}

TEST_F(EventRecords, ResourcePointsAndDragonBallTasks) {
    // The level limits belong to the point itself and the values are 20 and 29, one band of ten
    // levels.
    const GLOBAL_RESOURCESWAR_INFO mine = m_data->getResourceWarInfo(2);
    EXPECT_STREQ(mine.Name, "南魂矿");
    EXPECT_EQ(mine.Qual, 1u);
    EXPECT_EQ(mine.Mapto, 23002u);
    EXPECT_EQ(mine.ResourceType, 1);
    EXPECT_EQ(mine.ProPerM, 150u);
    EXPECT_EQ(mine.LvMin, 20u);
    EXPECT_EQ(mine.LvMax, 29u);
    const GLOBAL_DRAGONBALL_INFO task = m_data->getDragonBallInfo(8);
    EXPECT_STREQ(task.ProjectName, "世界地图");
    EXPECT_EQ(task.WannaNumber, 3u);
    EXPECT_EQ(task.ForReward, 20u);
    EXPECT_EQ(task.JumpTo, 3001u);
}

// A rank takes the first row whose RankingReq is not below it, so rank 4 uses the row for 10 and
// rank 35 the row for 40. The amounts then depend on the rank, on that row's formula and on the
// main-city level L.
TEST_F(EventRecords, ArenaRewardsByRankFormulaAndMainCityLevel) {
    SBuildingInfoToClient buildings{};
    // The level is the last three digits of the building's type, and it has to be set before the
    // first read because every formula here multiplies by it.
    buildings.mainCity = 1001010;  // level 10
    m_data->setBuildingInfo(buildings);
    struct Case {
        std::uint32_t rank, rankingReq, silver, soul;
    };
    // Division is on integers and comes last: 51 * 2 * 10 / 150 is 1020 / 150, which gives 6,
    // while dividing 2 by 150 first would give 0. Small results drop to 0, as 20 / 80 does for
    // rank 100.
    const Case cases[] = {
        {0, 1, 5000, 100},   // the first row reaching the rank
        {1, 1, 5000, 100},   // formula 1: c * L
        {4, 10, 2000, 40},
        {35, 40, 200, 6},    // formula 2: (41 - 35) * c * L / 30
        {100, 100, 10, 0},   // formula 3: (101 - 100) * 80 * 10 / 80, 1 * 2 * 10 / 80
        {150, 200, 204, 6},  // formula 4: 51 * 60 * 10 / 150, 51 * 2 * 10 / 150
        {600, 600, 0, 0},    // formula 6: 1 * 20 * 10 / 400
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        const GLOBAL_ARENA_INFO arena = m_data->getArenaInfo(c.rank);
        EXPECT_EQ(arena.RankingReq, c.rankingReq);
        // Both rewards stay in the list even when their count is 0, as for rank 600, so a
        // non-empty list does not mean there is something to receive.
        ASSERT_EQ(arena.Rewards.size(), 2u);
        EXPECT_EQ(arena.Rewards[0].ItemID, 99000000u);
        EXPECT_EQ(arena.Rewards[0].Count, c.silver);
        EXPECT_EQ(arena.Rewards[1].ItemID, 99000003u);
        EXPECT_EQ(arena.Rewards[1].Count, c.soul);
    }
    // Past the last row: no rewards.
    EXPECT_EQ(m_data->getArenaInfo(601).RankingReq, 0u);
    EXPECT_TRUE(m_data->getArenaInfo(601).Rewards.empty());
}

namespace {
// A missing date becomes the word "none", which lets the tests compare null and real dates with
// the same string check.
std::string dateText(const coreframework::CFDate* date) {
    return date ? engine::formatString("%u-%02u-%02u %02u:%02u:%02u", date->getYear(), date->getMonth(),
                                       date->getDay(), date->getHour(), date->getMinute(), date->getSecond())
                : std::string("none");
}
}  // namespace

// The text holds year, month, day, hour, minute and second, the year counted from 2000. Types 0
// and 2 read it as a calendar date, type 1 adds it to the opening time, and type 5 gives no date.
TEST_F(EventRecords, GameTimesAbsoluteAndFromTheServersOpening) {
    EXPECT_EQ(dateText(m_data->getDateFromGameTime("13:06:01:10:30:00", 0)), "2013-06-01 10:30:00");
    EXPECT_EQ(dateText(m_data->getDateFromGameTime("24:10:07:23:59:59", 2)), "2024-10-07 23:59:59");
    EXPECT_EQ(dateText(m_data->getDateFromGameTime("13:06:01:10:30:00", 5)), "none");
    // Mended: relative to an opening time not yet known, there is no date.
    EXPECT_EQ(dateText(m_data->getDateFromGameTime("00:00:07:23:59:59", 1)), "none");

    const char opening[] = "13:05:30:10:00:00";
    // The length 17 covers the characters without the closing null. This call must come after the
    // check for an unknown opening and before the relative dates below.
    m_data->setOpenServerTimer(engine::ByteBuffer::create(opening, 17));
    // Field by field: day 33, hour 30, carried by the date.
    EXPECT_EQ(dateText(m_data->getDateFromGameTime("00:00:03:20:00:00", 1)), "2013-06-03 06:00:00");
    // The shipped opening event runs for a week from the opening.
    const GLOBAL_OPERATION_INFO event = m_data->getOperationInfo(1);
    // Adding 7 days and 23:59:59 to May 30 10:00:00 gives day 37 and hour 33, which carry over to
    // June 7 at 09:59:59.
    EXPECT_EQ(dateText(m_data->getDateFromGameTime(event.EndMoment, event.Timetype)), "2013-06-07 09:59:59");
    // Months past December go into the next year.
    EXPECT_EQ(dateText(m_data->getDateFromGameTime("00:08:00:00:00:00", 1)), "2014-01-30 10:00:00");
}
