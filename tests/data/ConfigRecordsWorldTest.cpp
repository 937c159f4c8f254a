// Building, tech, spirit, map, area, stage and roulette records read from the shipped tables.
#include "data/StoreFixture.h"

using WorldRecords = StoreFixture;

// Each case pins one building value. The zeros matter as much as the numbers: 3001010 must report
// 4 store slots, 8 with the bought ones, and no backpack cells, so a column read into the wrong
// field shows up at once.
TEST_F(WorldRecords, BuildingsByValue) {
    struct Case {
        std::uint32_t value;
        const char* name;
        // The initialisers below fill these by position, and all eight share one type. A new field
        // has to go in at the same place in each row, or the numbers shift without a compile
        // error.
        std::uint32_t coin, mapReq, slots, slotsBuy, cells, cellsBuy, vigourCap, formula;
    };
    const Case cases[] = {
        {1001001, "主城", 500, 0, 0, 0, 0, 0, 102, 0},
        {3001010, "宠物屋", 15000, 10006, 4, 8, 0, 0, 0, 0},
        {4001012, "仓库", 24000, 10008, 0, 0, 36, 66, 0, 0},
        {6001011, "炼化房", 33000, 10007, 0, 0, 0, 0, 0, 1000002},
    };
    for (const Case& c : cases) {
        // All cases share the same expectation lines, so the trace is what tells which building
        // value failed.
        SCOPED_TRACE(c.value);
        const GLOBAL_BUILDINGTYPE_INFO b = m_data->getBuildingInfo(c.value);
        EXPECT_EQ(b.ID, c.value);
        EXPECT_STREQ(b.Name, c.name);
        EXPECT_EQ(b.Lvup_coin_Req, c.coin);
        EXPECT_EQ(b.Lvup_Map_Req, c.mapReq);
        EXPECT_EQ(b.Npc_Store_Max, c.slots);
        EXPECT_EQ(b.Npc_Store_Max_Buy, c.slotsBuy);
        EXPECT_EQ(b.BackpackLattice, c.cells);
        EXPECT_EQ(b.BackpackLattice_Buy, c.cellsBuy);
        EXPECT_EQ(b.Trop_Store_Max, c.vigourCap);
        EXPECT_EQ(b.Formula_Supply, c.formula);
    }
    const GLOBAL_BUILDINGTYPE_INFO city = m_data->getBuildingInfo(1001001);
    EXPECT_EQ(city.HPCureMax, 5000u);
    EXPECT_EQ(city.SPCureMax, 3000u);
    EXPECT_EQ(city.Coin_Supply_daily, 1100u);
    EXPECT_STREQ(city.Model_For, "building_1.png");
}

// The room list depends on state: setTechList stores the learnt techs in the store, and
// getTechListAll then works out its answer from them. The tech and spirit lookups before it need
// no such step.
TEST_F(WorldRecords, TechsSpiritsAndTheTechRoomList) {
    const GLOBAL_TECH_INFO tech = m_data->getTechInfo(1003002);
    EXPECT_STREQ(tech.Name, "攻击·2级");
    EXPECT_EQ(tech.Abilitytype, 3u);
    EXPECT_EQ(tech.Value, 20u);
    EXPECT_EQ(tech.Soul_cost, 400u);
    EXPECT_STREQ(tech.Icon_for, "ItemIcon/tech_3.png");
    // Stage 1, point 3.
    const GLOBAL_SPIRIT_INFO spirit = m_data->getSpiritInfo(110013);
    EXPECT_STREQ(spirit.SpiritName, "炼气初期·第3重");
    EXPECT_EQ(spirit.Abilitytype, 2);
    EXPECT_EQ(spirit.SpiritReq, 110012u);
    EXPECT_STREQ(spirit.Overview, "炼气初期·第3重$主角防御提升15");
    EXPECT_EQ(m_data->getSpiritInfo(110366).SpiritReq, 110365u) << "the last break";
    // 110021 is stage 2, point 1. Its requirement is 110016, the sixth point of stage 1, so it
    // can't be had by subtracting one from the ID.
    EXPECT_EQ(m_data->getSpiritInfo(110021).SpiritReq, 110016u) << "a stage follows the break before it";
    // A stage stops at its sixth point, so 110017 names no row. The lookup is then expected to
    // give a record whose ID is 0.
    EXPECT_EQ(m_data->getSpiritInfo(110017).SpiritID, 0u);

    // Slot 1 learnt at level 3 shows level 4; slot 3 at its top level stays;
    // slots not learnt show their first level.
    const std::uint32_t learnt[5] = {1001003, 0, 1003010, 0, 1005001};
    ASSERT_TRUE(m_data->setTechList(learnt, 5));
    const std::vector<GLOBAL_TECH_INFO> room = m_data->getTechListAll();
    // Stops here on a wrong size, since the loop below indexes five entries without a check.
    ASSERT_EQ(room.size(), 5u);
    const std::uint32_t shown[5] = {1001004, 1002001, 1003010, 1004001, 1005002};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(room[i].TechID, shown[i]) << i;
}

TEST_F(WorldRecords, MapsWithCostTotalsAndRewards) {
    const GLOBAL_MAP_INFO boss = m_data->getMapInfo(10004);
    EXPECT_EQ(boss.Req_lv, 7);
    // "Costtype" 3$1$5 with "Cost" 6$600$1.
    EXPECT_EQ(boss.Cost1, 600);
    // Types and amounts pair by position, not by size: type 3 takes 6, type 1 takes 600 and type 5
    // takes 1.
    EXPECT_EQ(boss.Cost3, 6);
    EXPECT_EQ(boss.Cost5, 1);
    // Types the list doesn't name stay at 0.
    EXPECT_EQ(boss.Cost2, 0);
    EXPECT_EQ(boss.Cost4, 0);
    EXPECT_STREQ(boss.Mapname, "青云镇·首领");
    EXPECT_EQ(boss.NPC_Conf[0], 5000005u);
    // This map names one NPC, so the second place stays 0; map 40001 below fills it.
    EXPECT_EQ(boss.NPC_Conf[1], 0u);
    EXPECT_STREQ(boss.Resource, "MapBackground/mainline_1");
    EXPECT_EQ(boss.Soul_reward, 40u);
    EXPECT_EQ(boss.Exp_reward, 200u);
    EXPECT_EQ(boss.Coin_reward, 800u);
    EXPECT_EQ(boss.Item_reward, 70004u);
    EXPECT_STREQ(boss.Map_Conf, "MapIcon/map_4.png");
    const GLOBAL_MAP_INFO dragon = m_data->getMapInfo(40001);
    EXPECT_EQ(dragon.Cost3, 10);
    EXPECT_EQ(dragon.Cost5, 1);  // dragon balls
    EXPECT_EQ(dragon.NPC_Conf[1], 5000005u);
}

// One record is put together from two rows: the area's own row gives name, levels and stage lists,
// the model row gives title, background, sound and positions.
TEST_F(WorldRecords, AreasJoinTheirModel) {
    const GLOBAL_AREA_INFO area = m_data->getAreaInfo(1004);
    EXPECT_STREQ(area.AreaName, "东海之滨");
    EXPECT_EQ(area.Area_Lv_Min, 25);
    EXPECT_EQ(area.Area_Lv_Max, 32);
    EXPECT_EQ(area.Open_Req_Map, 10012u);
    EXPECT_EQ(area.PVE, 100004u);
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(area.PVN, (std::vector<std::uint32_t>{300031, 300032}));
    EXPECT_EQ(area.NPVE, 500001u);
    // From AreaModel.txt row 4.
    EXPECT_STREQ(area.AreaTitle, "AreaResources/area_title_4.png");
    EXPECT_STREQ(area.AreaBackground, "AreaResources/area_bg_4");
    EXPECT_STREQ(area.AreaSound, "Music/area_4.mp3");
    EXPECT_EQ(area.PVEposition, engine::Point(150, 160));
    // Positions and level ranges run parallel to PVN: two stages, two points, two ranges. The
    // sizes are asserted first because the next lines index them.
    ASSERT_EQ(area.PVNposition.size(), 2u);
    EXPECT_EQ(area.PVNposition[1], engine::Point(380, 120));
    ASSERT_EQ(area.PVN_LV.size(), 2u);
    EXPECT_EQ(area.PVN_LV[0].min, 25);
    EXPECT_EQ(area.PVN_LV[1].max, 32);
    // Copies are deep.
    GLOBAL_AREA_INFO copy = area;
    copy.PVN.clear();
    EXPECT_EQ(area.PVN.size(), 2u);
}

// The stage ID decides which one of the three fields is filled: 100001 has a map list, 500001 a
// team map and 300031 a roulette. The other two must stay empty or 0.
TEST_F(WorldRecords, StagesByIdRangeAndRoulettes) {
    const GLOBAL_PVE_INFO chapter = m_data->getPVEInfo(100001);
    EXPECT_EQ(chapter.MapList, (std::vector<std::uint32_t>{10001, 10002, 10003, 10004}));
    EXPECT_EQ(chapter.MapRotaryID, 0u);
    EXPECT_EQ(chapter.TeamMapID, 0u);
    const GLOBAL_PVE_INFO team = m_data->getPVEInfo(500001);
    EXPECT_TRUE(team.MapList.empty());
    EXPECT_EQ(team.TeamMapID, 22001u);
    EXPECT_EQ(team.MapRotaryID, 0u);
    const GLOBAL_PVE_INFO random = m_data->getPVEInfo(300031);
    EXPECT_TRUE(random.MapList.empty());
    EXPECT_EQ(random.MapRotaryID, 3107u);
    EXPECT_EQ(random.TeamMapID, 0u);

    // Follows the ID the stage gave, 3107, so the link between the two tables is tested along with
    // the roulette row.
    const GLOBAL_ROTARY_INFO roulette = m_data->getRotaryInfo(random.MapRotaryID);
    EXPECT_EQ(roulette.CostType, 1u);
    EXPECT_EQ(roulette.Cost, 2000u);
    // The rewards take the slots the monsters leave.
    ASSERT_EQ(roulette.Rewards.size(), 8u);
    EXPECT_EQ(roulette.Rewards[0].host, 1u);
    EXPECT_EQ(roulette.Rewards[0].item, 99000000u);
    EXPECT_EQ(roulette.Rewards[0].count, 4000u);
    // Eight rewards and four maps share slots 1 to 12. The second reward sits in slot 3, so slot 2
    // belongs to a map.
    EXPECT_EQ(roulette.Rewards[1].host, 3u);
    EXPECT_EQ(roulette.Rewards[7].host, 12u);
    EXPECT_EQ(roulette.Rewards[7].item, 11400106u);
    ASSERT_EQ(roulette.Maps.size(), 4u);
    EXPECT_EQ(roulette.Maps[3].host, 11u);
    EXPECT_EQ(roulette.Maps[3].map, 21010u);
}
