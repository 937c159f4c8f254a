#include <gtest/gtest.h>

#include "RulesFixture.h"

using namespace rulesfixture;

namespace {

using CostRules = RulesFixture;

SSpecialInfoToClient activity(std::uint32_t id, std::uint8_t state) {
    SSpecialInfoToClient r{};
    r.activityId = id;
    r.state = state;
    return r;
}

}  // namespace

// The shipped feature rows against the player: main-line map 10004, main
// city 12, training house 5, pet room 5, warehouse 5, tech room 3,
// refining house 1, VIP 3.
TEST_F(CostRules, FeatureGates) {
    addPlayer();
    struct Case {
        int feature;
        bool open;
    };
    const Case cases[] = {
        {1101, true},   // always
        {999, true},    // no row: open
        {1102, true},   // map 10002 passed
        {3002, true},   // map 10004: the map passed itself
        {1501, false},  // map 10006
        {1203, true},   // main city 1001005
        {2314, true},   // main city 1001012: that level itself
        {1502, false},  // main city 1001020
        {3004, true},   // the double speed: main city 1001010
        {1301, true},   // training house 2001001
        {1401, true},   // tech room 5001001
        {1901, true},   // refining house 6001001
        {1902, false},  // refining house 6001010
        {2312, true},   // VIP above 2
        {1302, false},  // mission 100012, and there are no missions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature);
        EXPECT_EQ(m_data->isSystemOpen(static_cast<GLOBAL_SYSTEM_OPEN_TYPE>(c.feature)), c.open);
    }

    // Type 5 is strict: "OpenCondition" 2 needs VIP 3.
    m_data->updateAccountInfo(UPDATE_ACCOUNT_VIP_LEVEL, 2);
    EXPECT_FALSE(m_data->isSystemOpen(static_cast<GLOBAL_SYSTEM_OPEN_TYPE>(2312)));
    m_data->updateAccountInfo(UPDATE_ACCOUNT_VIP_LEVEL, 3);
    EXPECT_TRUE(m_data->isSystemOpen(static_cast<GLOBAL_SYSTEM_OPEN_TYPE>(2312)));
}

TEST_F(CostRules, FeatureGateByMission) {
    const auto open = [this] { return m_data->isSystemOpen(static_cast<GLOBAL_SYSTEM_OPEN_TYPE>(1302)); };  // 100012
    struct Case {
        std::vector<SMissionInfo> missions;
        bool open;
    };
    const Case cases[] = {
        {{}, false},
        {{mission(1, 100013, 0)}, true},
        {{mission(1, 100012, 2)}, true},
        {{mission(1, 100012, 1)}, false},
        {{mission(1, 100011, 2)}, false},
        // The main-line mission counts, wherever it stands in the list.
        {{mission(1, 300001, 1, 3), mission(2, 100011, 1), mission(3, 300002, 1, 3)}, false},
        // Without one, the last mission of the list.
        {{mission(1, 90000, 1, 3), mission(2, 300001, 1, 3)}, true},
        {{mission(1, 300001, 1, 3), mission(2, 90000, 1, 3)}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        m_data->clear();
        for (const SMissionInfo& m : cases[i].missions) m_data->addMissionInfo(m);
        EXPECT_EQ(open(), cases[i].open);
    }
}

TEST_F(CostRules, FeatureGatesOnChangedRows) {
    useShippedTablesWith({
        {"Config/systemopen.txt", "7\t1203\t", "7\t1203\t3\t3001005"},
        {"Config/systemopen.txt", "8\t1301\t", "8\t1301\t3\t7001001"},
        {"Config/systemopen.txt", "9\t1302\t", "9\t1302\t6\t0"},
    });
    const auto open = [this](int feature) {
        return m_data->isSystemOpen(static_cast<GLOBAL_SYSTEM_OPEN_TYPE>(feature));
    };
    m_data->updateBuildingInfo(BUILDING_DATA_PET_ROOM, 3001004);
    EXPECT_FALSE(open(1203));
    m_data->updateBuildingInfo(BUILDING_DATA_PET_ROOM, 3001005);
    EXPECT_TRUE(open(1203));
    m_data->updateBuildingInfo(BUILDING_DATA_PET_ROOM, 3001006);
    EXPECT_TRUE(open(1203));
    // A building type beyond the six, and an unknown decision type: closed.
    EXPECT_FALSE(open(1301));
    EXPECT_FALSE(open(1302));
}

// "Time" is the last use a price applies to: silver collecting (kind 2) has
// rows 121001 to 121004 with "Time" 1, 3, 10, 30.
TEST_F(CostRules, PriceRows) {
    struct Case {
        int kind;
        std::uint32_t uses;
        std::uint32_t id;
    };
    const Case cases[] = {
        {2, 0, 121001},  {2, 1, 121002},  {2, 2, 121002},  {2, 3, 121003},           {2, 9, 121003},
        {2, 10, 121004}, {2, 29, 121004}, {2, 50, 121004}, {2, 0xffffffffu, 121004}, {3, 0, 132001},
        {3, 4, 132002},  {3, 5, 132003},  {0, 0, 101001},  {0, 45, 101004},          {4, 0, 0},  // no rows of that kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " after " << c.uses);
        EXPECT_EQ(m_data->getTimeID(static_cast<GLOBAL_TIMES_TYPE>(c.kind), c.uses), c.id);
    }

    // Vigour: a base by level and a step by purchase number.
    const std::uint32_t vigour[][3] = {
        {35, 7, 151003},  {81, 1, 1},       {0, 0, 0},       {1, 1, 101001},   {20, 6, 101002}, {21, 46, 151004},
        {41, 22, 161004}, {50, 47, 161000}, {51, 2, 171002}, {70, 21, 181003}, {80, 1, 191001}, {61, 0, 181000},
    };
    for (const auto& v : vigour) {
        SCOPED_TRACE(testing::Message() << "level " << v[0] << ", purchase " << v[1]);
        EXPECT_EQ(GlobalData::getBuyVigourTimeID(v[0], v[1]), v[2]);
    }
}

TEST_F(CostRules, PetsAndSkills) {
    addPlayer();
    EXPECT_EQ(m_data->getSkillStudyCost(2012, 10), 3u * 10 * 200);  // "Qual" 2
    EXPECT_EQ(m_data->getSkillStudyCost(9, 10), 1u * 10 * 200);
    EXPECT_EQ(GlobalData::getSkillForgetCost(2012, 10), 10u);

    const std::uint32_t prices[] = {50, 100, 200, 200, 300, 500, 500, 800, 0, 0};
    for (std::uint8_t bought = 0; bought < std::size(prices); ++bought) {
        SCOPED_TRACE(int{bought});
        m_data->updateAvatarInfo(UPDATE_AVATAR_PET_SLOTS, bought);
        EXPECT_EQ(m_data->getPetSlotOpenCostGold(), prices[bought]);
    }

    // Pet room level 5: 3 slots, and 2 bought; four pets.
    m_data->updateAvatarInfo(UPDATE_AVATAR_PET_SLOTS, 2);
    EXPECT_EQ(m_data->getNPCSlotNum(), 5u);
    EXPECT_FALSE(m_data->isNPCFull());
    m_data->addNPCStateInfo(pet(4, kLittleDragon, 1, {}));
    EXPECT_TRUE(m_data->isNPCFull());

    // Experience for the next level: the level's cost times the quality's factor.
    const auto detail = [](std::uint16_t level, std::uint16_t quality) {
        GLOBAL_NPC_DETAIL_INFO d;
        d.level = level;
        d.Qual = quality;
        return d;
    };
    EXPECT_EQ(m_data->getNPCLevelupExp(detail(1, 1)), 300u);
    EXPECT_EQ(m_data->getNPCLevelupExp(detail(1, 2)), 390u);
    EXPECT_EQ(m_data->getNPCLevelupExp(detail(1, 3)), 540u);
    EXPECT_EQ(m_data->getNPCLevelupExp(detail(15, 4)), 66300u);  // 25500 * 2.6
    EXPECT_EQ(m_data->getNPCLevelupExp(detail(1, 5)), 0u);
    EXPECT_EQ(m_data->getNPCLevelupExp(m_data->getNPCDetailInfo(1)), 66300u);

    // The training house at level 5 gives 500 a period of 240.
    EXPECT_EQ(m_data->getTrainingExp(480), 1000u);
    EXPECT_EQ(m_data->getTrainingExp(100), 208u);
    EXPECT_EQ(m_data->getTrainingExp(0xffffffffu), 0xffffffffu);  // 8947848531 does not fit
    EXPECT_EQ(m_data->getTrainingFastExp(true), 150u);
    EXPECT_EQ(m_data->getTrainingFastExp(false), 100u);
}

// The warehouse at level 5 holds 30, and 3 cells were bought: 33. The player
// has 3 items in the bag; worn items and fate stones do not count.
TEST_F(CostRules, BagAndFateStoneBag) {
    addPlayer();
    EXPECT_EQ(m_data->getBackpackNum(), 33u);
    EXPECT_EQ(m_data->getBackpackItemNum(), 3u);
    struct Case {
        int more;
        bool fits;
    };
    // The last free cell can be filled: 3 + 30 of 33 fit.
    const Case cases[] = {{30, true}, {31, false}, {1, true}, {0, true}, {-100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.more);
        EXPECT_EQ(m_data->checkBackpackCanAdd(c.more), c.fits);
        EXPECT_EQ(m_data->checkBackPackFull(c.more), !c.fits);
    }
    // One cell left: one item fits, two do not; then none.
    for (std::uint16_t position = 102; position < 131; ++position) m_data->addItemInfo(item(kPotion, position));
    EXPECT_EQ(m_data->getBackpackItemNum(), 32u);
    EXPECT_TRUE(m_data->checkBackpackCanAdd(1));
    EXPECT_FALSE(m_data->checkBackpackCanAdd(2));
    m_data->addItemInfo(item(kPotion, 195));
    EXPECT_FALSE(m_data->checkBackpackCanAdd(1));
    EXPECT_TRUE(m_data->checkBackPackFull(1));

    // The fate-stone bag (196 to 215) holds 20; the player has one stone in it.
    EXPECT_TRUE(m_data->checkAlchemFragmentCanAdd(19));
    EXPECT_FALSE(m_data->checkAlchemFragmentCanAdd(20));
    for (std::uint16_t position = 197; position <= 215; ++position) m_data->addItemInfo(item(kWoodFate, position));
    EXPECT_FALSE(m_data->checkAlchemFragmentCanAdd(1));
    EXPECT_TRUE(m_data->checkAlchemFragmentCanAdd(0));

    // The next cell costs 2, 4, 8, 16, 32 and then 32, until the warehouse's
    // 66 cells that can be bought are bought.
    const int costs[][2] = {{0, 2}, {3, 16}, {4, 32}, {6, 32}, {65, 32}, {66, -1}, {200, -1}};
    for (const auto& c : costs) {
        SCOPED_TRACE(c[0]);
        m_data->updateAvatarInfo(UPDATE_AVATAR_BAG_CELLS, static_cast<std::uint32_t>(c[0]));
        EXPECT_EQ(m_data->getOpenBackpackCost(), c[1]);
    }
    m_data->updateBuildingInfo(BUILDING_DATA_WAREHOUSE, 0);
    EXPECT_EQ(m_data->getOpenBackpackCost(), -1);  // no row: nothing to buy
    EXPECT_EQ(m_data->getBackpackNum(), 200u);

    // Strengthening silver: the level's coefficient times the item's factor.
    EXPECT_EQ(m_data->getItemLevelupCost(m_data->getItemDetailInfo(0u)), 4u * 400);
    EXPECT_EQ(m_data->getItemLevelupCost(m_data->getItemDetailInfo(100u)), 1u * 100);
    EXPECT_EQ(m_data->getItemNum(kPotion), 2 + 29 + 1);
    EXPECT_EQ(m_data->getItemNum(42), 0);
}

// The shown rate: each value a hundredth, truncated before the sum; above
// 98 it shows 99, never 100.
TEST_F(CostRules, StrengthenRate) {
    GLOBAL_STRENGENING_INFO level;
    level.Strenthen_Rate_Cheat = {9050, 850, 4999, 9900};
    struct Case {
        const char* what;
        std::uint32_t quality;
        std::uint32_t lucky;
        std::uint32_t shown;
    };
    const Case cases[] = {
        {"capped", 1, 5000, 99},    {"truncated", 2, 0, 8},       {"each term truncated", 3, 2000, 69},
        {"99 stays 99", 4, 0, 99},  {"98 is shown", 3, 4900, 98}, {"a quality without a value", 5, 0, 0},
        {"quality 0", 0, 2000, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GlobalData::getStrengthenRate(level, c.quality, c.lucky), c.shown);
    }
    // The shipped level 1 for quality 1, with the first lucky stone.
    EXPECT_EQ(GlobalData::getStrengthenRate(m_data->getStrentheningInfo(1), 1, 0), 96u);
    EXPECT_EQ(GlobalData::getStrengthenRate(m_data->getStrentheningInfo(1), 1, 2000), 99u);
}

TEST_F(CostRules, Unlocks) {
    addPlayer();
    EXPECT_EQ(m_data->getMapUnlocked(), 10005u);
    EXPECT_EQ(m_data->getAreaUnlocked(), 1002u);  // chapter 2 holds 10005 to 10008
    EXPECT_EQ(m_data->getLevelReward(), 20u);

    m_data->updateAvatarInfo(UPDATE_AVATAR_MAIN_LINE_PROGRESS, 0);
    EXPECT_EQ(m_data->getMapUnlocked(), 10001u);
    EXPECT_EQ(m_data->getAreaUnlocked(), 1001u);
    m_data->updateAvatarInfo(UPDATE_AVATAR_MAIN_LINE_PROGRESS, 10036);  // the last main-line map
    EXPECT_EQ(m_data->getMapUnlocked(), 99999u);
    EXPECT_EQ(m_data->getAreaUnlocked(), 1009u);  // no area holds it: the last one

    const std::uint32_t gifts[][2] = {{0, 10}, {1, 20}, {2, 50}, {3, 80}, {4, 100}, {5, 0}};
    for (const auto& g : gifts) {
        m_data->updateAvatarInfo(UPDATE_AVATAR_LEVEL_GIFTS, g[0]);
        EXPECT_EQ(m_data->getLevelReward(), g[1]);
    }

    EXPECT_EQ(m_data->getDragonBallMissionID(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(m_data->getDragonLandMapID(),
              (std::vector<std::uint32_t>{40001, 40002, 40003, 40004, 40005, 40006, 40007, 40008, 40009, 40010}));
    EXPECT_EQ(m_data->getDragonLandMapUnlocked(), 40003u);
    for (std::uint32_t map : {40011u, 10001u, 0u}) {
        m_data->updateAvatarInfo(UPDATE_AVATAR_DRAGON_LAND_MAP, map);
        EXPECT_EQ(m_data->getDragonLandMapUnlocked(), 99999u);
    }
}

TEST_F(CostRules, GoldAndBadges) {
    addPlayer();
    EXPECT_EQ(m_data->getTotalGlod(), 350u);
    m_data->updateAccountInfo(UPDATE_ACCOUNT_GIFT_GOLD, 0xffffffffu);
    EXPECT_EQ(m_data->getTotalGlod(), 0xffffffffull + 250);

    const std::uint32_t cooldowns[][2] = {{0, 0}, {1, 1}, {60, 1}, {61, 2}, {3600, 60}};
    for (const auto& c : cooldowns) {
        m_data->updateAvatarCDInfo(UPDATE_AVATAR_CD_ARENA, c[0]);
        EXPECT_EQ(m_data->getAvatarCDGoldCost(), c[1]);
    }
    // 20 gold for each challenge missing from 20, never below 0.
    const std::uint32_t challenges[][2] = {{15, 100}, {0, 400}, {19, 20}, {20, 0}, {25, 0}};
    for (const auto& c : challenges) {
        m_data->updateAvatarInfo(UPDATE_AVATAR_ARENA_CHALLENGES, c[0]);
        EXPECT_EQ(m_data->getAvatarNumGoldCost(), c[1]);
    }

    for (std::uint32_t id : {98000001u, 99000000u, 99000001u, 99000003u}) EXPECT_TRUE(GlobalData::isRewardItem(id));
    for (std::uint32_t id : {99000002u, 98000000u, 0u, kPotion}) EXPECT_FALSE(GlobalData::isRewardItem(id));

    EXPECT_EQ(m_data->checkAvailableMission(), 0);
    EXPECT_EQ(m_data->checkNewMail(), 0);
    EXPECT_FALSE(m_data->checkAvailableActivity());
    for (const SMissionInfo& m :
         {mission(1, 100005, 1), mission(2, 100006, 0), mission(3, 300001, 1, 3), mission(4, 300002, 2, 3)}) {
        m_data->addMissionInfo(m);
    }
    for (std::uint8_t read : {0, 1, 2, 0}) m_data->addMailInfo(mail(read + 10u, read));
    m_data->addActivityInfo(activity(1, 0));
    m_data->addActivityInfo(activity(2, 2));
    EXPECT_EQ(m_data->checkAvailableMission(), 2);
    EXPECT_EQ(m_data->checkNewMail(), 3);
    EXPECT_FALSE(m_data->checkAvailableActivity());
    m_data->addActivityInfo(activity(3, 1));
    EXPECT_TRUE(m_data->checkAvailableActivity());
}

TEST_F(CostRules, FormulasByRefiningLevel) {
    const auto ids = [this](std::uint32_t low, std::uint32_t high) {
        std::vector<std::uint32_t> out;
        for (const GLOBAL_FOMULA_INFO& f : m_data->getFomulaList(low, high)) out.push_back(f.FormulaID);
        return out;
    };
    EXPECT_EQ(ids(0, 20), (std::vector<std::uint32_t>{1000001, 1000002}));
    EXPECT_EQ(ids(10, 41), (std::vector<std::uint32_t>{1000002, 1000003, 1000004, 2000001, 2000002, 2000003}));
    EXPECT_EQ(ids(40, 40), (std::vector<std::uint32_t>{}));
    EXPECT_EQ(ids(41, 1000), (std::vector<std::uint32_t>{}));
}
