// The reading rules of special cells, on small tables of our own: absent keys,
// costs, effect files, pairs, rectangles, parallel lists, bounded texts.
#include <cstring>

#include "CoreFramework/CFUtils.h"
#include "data/DataFixture.h"
#include "engine/core/Director.h"

namespace {

// Builds a table file from a header and rows of cells.
std::string table(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows) {
    // Tabs go between cells and not after the last one, and each line ends in CRLF. Cells are
    // neither escaped nor padded, so a row has to list its cells in header order and must hold no
    // tab or line break.
    auto line = [](const std::vector<std::string>& cells) {
        std::string out;
        for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "\t" : "") + cells[i];
        return out + "\r\n";
    };
    std::string bytes = line(header);
    for (const auto& row : rows) bytes += line(row);
    return bytes;
}

// Fixture for tables written inside a test. The rows are in the test body, so each expected value
// can be worked out from the cell above it.
class RecordRules : public DataFixture {
protected:
    // A store over the given tables only; the other tables are empty.
    GlobalData* storeWith(const std::vector<std::pair<std::string, std::string>>& files) {
        // The resources are replaced before the store is asked for, since the store reads its
        // tables from them. The capture lives until the return, so it also covers the call to
        // sharedData().
        useResources(makeResources(files));
        LogCapture quiet;  // the missing tables are reported, as they should be
        return GlobalData::sharedData();
    }
};

}  // namespace

// An absent key yields a complete record, not an error. Most defaults are 0 or empty, and the
// exceptions are spelled out here because callers use those values without a check.
TEST_F(RecordRules, AbsentKeysGiveDefaultRecords) {
    GlobalData* data = GlobalData::sharedData();  // the shipped tables
    const GLOBAL_NPC_INFO npc = data->getNPCInfo(1);
    // The key field stays 0 when no row matched, which tells a default record from a loaded one.
    // The other fields cannot serve for this: naturetype is 4 even without a row.
    EXPECT_EQ(npc.npctype, 0u);
    EXPECT_EQ(npc.naturetype, 4u);
    EXPECT_STREQ(npc.Icon_for, "");
    const GLOBAL_SKILL_INFO skill = data->getSkillInfo(999999);
    EXPECT_EQ(skill.SkillID, 0u);
    EXPECT_EQ(skill.type, 1);
    EXPECT_EQ(skill.Target, 4);
    EXPECT_EQ(skill.Target_Select, 3);
    EXPECT_TRUE(skill.BuffTarget.empty());
    EXPECT_EQ(data->getTechInfo(1).Abilitytype, 3u);
    EXPECT_EQ(data->getTechInfo(1).TechID, 0u);
    const GLOBAL_MISSION_INFO mission = data->getMissionInfo(1);
    EXPECT_EQ(mission.MissionID, 0u);
    EXPECT_EQ(mission.WannaDo, 100);
    // 4294967295 has all 32 bits set, the same bits as -1, so this default is the top of the
    // unsigned range and not 0.
    EXPECT_EQ(mission.CompleteTo, 4294967295u);
    EXPECT_TRUE(mission.Rewards.empty());
    const GLOBAL_SYSOPEN_INFO feature = data->getSystemOpenInfo(-5);
    EXPECT_EQ(feature.OpenUI, 0);
    EXPECT_EQ(feature.DecisionType, 1);  // a feature without a row is open
    // The default BossType equals a key that a real row can have, so here the key does not show
    // absence. Found does.
    EXPECT_EQ(data->getWorldBossInfo(0).BossType, 1001u);
    EXPECT_FALSE(data->getWorldBossInfo(0).Found);
    // Every other record: the key field 0 and empty lists.
    EXPECT_EQ(data->getBuffInfo(1).ID, 0u);
    EXPECT_EQ(data->getAttributeInfo(1).ID, 0u);
    EXPECT_EQ(data->getSeriesConficientInfo(11).series, 0u);
    EXPECT_EQ(data->getLevelUpInfo(0).Lv, 0);
    EXPECT_EQ(data->getItemInfo(1).Itemtype, 0u);
    EXPECT_EQ(data->getStrengthenActiveInfo(0).StrenthenactiveID, 0u);
    EXPECT_EQ(data->getStrentheningInfo(99).Strenthen_Lv, 0u);
    EXPECT_TRUE(data->getDropItemInfo(1).Itemtype.empty());
    EXPECT_TRUE(data->getBoxInfo(99).Items.empty());
    EXPECT_TRUE(data->getFomulaInfo(1).Wanted_Npctype_Create.empty());
    EXPECT_EQ(data->getHuntFateInfo(99).HunterID, 0u);
    EXPECT_TRUE(data->getHuntFateInfo(99).Fatein.empty());
    EXPECT_EQ(data->getBuildingInfo(1001000).ID, 0u);
    EXPECT_EQ(data->getSpiritInfo(1).SpiritID, 0u);
    EXPECT_EQ(data->getMapInfo(1).Maptype, 0u);
    const GLOBAL_AREA_INFO area = data->getAreaInfo(1);
    EXPECT_EQ(area.AreaID, 0u);
    EXPECT_TRUE(area.PVNposition.empty());
    EXPECT_TRUE(data->getPVEInfo(1).MapList.empty());
    EXPECT_TRUE(data->getRotaryInfo(1).Rewards.empty());
    EXPECT_EQ(data->getShopInfo(1).ShopID, 0u);
    EXPECT_EQ(data->getMallInfo(1).MallID, 0u);
    EXPECT_EQ(data->getGlamourMallInfo(1).CharMallID, 0u);
    const GLOBAL_VIP_INFO vip = data->getVIPInfo(99);
    EXPECT_EQ(vip.BuyTroptimes, 0u);
    EXPECT_FLOAT_EQ(vip.CoinCoef, 0.f);
    EXPECT_TRUE(vip.Text.empty());
    EXPECT_EQ(data->get91ShopInfo(99).Beentype, 0u);
    EXPECT_EQ(data->getAndroidPayInfo(99).Paidtype, 0u);
    EXPECT_EQ(data->getTimesInfo(1).TimesID, 0u);
    EXPECT_EQ(data->getManualInfo(999).ID, 0u);
    EXPECT_EQ(data->getForceManualInfo(99).BlackID, 0u);
    EXPECT_EQ(data->getSystemIntroductionInfo(99).ID, 0u);
    EXPECT_EQ(data->getMovieInfo(1).MovieID, 0u);
    EXPECT_EQ(data->getOperationInfo(99).OperationID, 0u);
    EXPECT_EQ(data->getSignAwardInfo(1).SignRewardID, 0u);
    EXPECT_EQ(data->getOnlineAwardInfo(99).AwardID, 0u);
    EXPECT_EQ(data->getResourceWarInfo(99).ResourcesID, 0u);
    EXPECT_EQ(data->getDragonBallInfo(99).ProjectID, 0u);
}

TEST_F(RecordRules, SkillCostsEffectsAndBuffTargets) {
    GlobalData* data = storeWith({
        {"Config/skill.txt", table({"No.", "SkillID", "Cost", "Buff&Target", "Casting_EFFE", "Flight_EFFE", "Hit_EFFE", "IsDash"},
                                   {{"1", "10", "-30", "1203$1501", "fire.plist", "fire.png", "fire", "0"},
                                    {"2", "11", "25", "0", "0", "a.b.xml", "x.XML", "false"},
                                    {"3", "12", "10-5", "1$$2", "fire.xml", "fire.plist", "fire.", "yes"}})},
    });
    // Records are found by the SkillID column, not by "No.": this is row 1 with id 10.
    const GLOBAL_SKILL_INFO ratio = data->getSkillInfo(10);
    // A leading minus makes the cost a percentage: "-30" gives kind 1 and ratio 30 / 100 = 0.3,
    // and CostValue stays 0.
    EXPECT_EQ(ratio.CostKind, 1);
    EXPECT_FLOAT_EQ(ratio.CostRatio, 0.3f);
    EXPECT_EQ(ratio.CostValue, 0);
    // ASSERT stops the test when the size is wrong, so the indexing below cannot run past the
    // list.
    ASSERT_EQ(ratio.BuffTarget.size(), 2u);
    // The last two digits of a piece are the target and the digits before them the buff: 1203
    // gives 12 and 3, 1501 gives 15 and 1.
    EXPECT_EQ(ratio.BuffTarget[0].BuffID, 12u);
    EXPECT_EQ(ratio.BuffTarget[0].Target, 3u);
    EXPECT_EQ(ratio.BuffTarget[1].BuffID, 15u);
    EXPECT_EQ(ratio.BuffTarget[1].Target, 1u);
    // The name before the dot is used twice, as folder and as file. Only the extension "plist" is
    // kept; "png" and a name with no extension both end in .xml.
    EXPECT_STREQ(ratio.Casting_EFFE, "Effect/fire/fire.plist");
    EXPECT_STREQ(ratio.Flight_EFFE, "Effect/fire/fire.xml");
    EXPECT_STREQ(ratio.Hit_EFFE, "Effect/fire/fire.xml");
    EXPECT_FALSE(ratio.IsDash);

    const GLOBAL_SKILL_INFO fixed = data->getSkillInfo(11);
    EXPECT_EQ(fixed.CostKind, 2);
    EXPECT_EQ(fixed.CostValue, 25);
    // A cell of "0" stays as it is and gets neither folder nor extension.
    EXPECT_STREQ(fixed.Casting_EFFE, "0");
    // The name ends at the first dot, so "a.b.xml" becomes "a" and the "b" is lost.
    EXPECT_STREQ(fixed.Flight_EFFE, "Effect/a/a.xml");
    EXPECT_STREQ(fixed.Hit_EFFE, "Effect/x/x.xml");  // the extension is compared as written
    EXPECT_FALSE(fixed.IsDash);

    const GLOBAL_SKILL_INFO dashed = data->getSkillInfo(12);
    // Only a minus at the front selects the ratio. In "10-5" it comes later, so this is a fixed
    // cost.
    EXPECT_EQ(dashed.CostKind, 2);
    EXPECT_EQ(dashed.CostValue, 10);  // the number before the "-"
    // "yes" counts as true, while "0" and "false" in the rows above count as false.
    EXPECT_TRUE(dashed.IsDash);
    ASSERT_EQ(dashed.BuffTarget.size(), 2u);  // 1$$2: the pieces 1 and $2
    // "$2" does not start with a digit, so it reads as 0 and gives buff 0. The entry is still kept
    // in the list.
    EXPECT_EQ(dashed.BuffTarget[1].BuffID, 0u);
    EXPECT_STREQ(dashed.Hit_EFFE, "Effect/fire/fire.xml");
}

// A pair is a kind and a number. Kind 1 stores the number as ratio, other kinds store it as
// amount, and the unused field stays 0. A cell with one or three pieces leaves the whole pair at
// 0.
TEST_F(RecordRules, AttributePairsNeedExactlyTwoPieces) {
    GlobalData* data = storeWith({
        {"Config/Attribute.txt", table({"No.", "ID", "DMG", "HP", "SP", "att", "def"},
                                       {{"1", "1", "2$1.5", "1$0.25", "2$40", "5", "1$2$3"},
                                        {"2", "2", "7", "1$$2", "2$-3", "-1$9", "0$0"}})},
    });
    const GLOBAL_ATTRIBUTE_INFO a = data->getAttributeInfo(1);
    // DMG has no kind: its first piece is the value itself and the second the factor. The
    // two-piece rule still holds, so the lone "7" in row 2 gives 0.
    EXPECT_EQ(a.DMG, 2);
    EXPECT_FLOAT_EQ(a.DMGFactor, 1.5f);
    EXPECT_EQ(a.HP.kind, 1);
    EXPECT_FLOAT_EQ(a.HP.ratio, 0.25f);
    EXPECT_EQ(a.HP.amount, 0);
    EXPECT_EQ(a.SP.kind, 2);
    EXPECT_EQ(a.SP.amount, 40);
    EXPECT_FLOAT_EQ(a.SP.ratio, 0.f);
    EXPECT_EQ(a.att.kind, 0);  // one piece
    EXPECT_EQ(a.def.kind, 0);  // three pieces
    EXPECT_EQ(a.def.amount, 0);
    const GLOBAL_ATTRIBUTE_INFO b = data->getAttributeInfo(2);
    EXPECT_EQ(b.DMG, 0);
    EXPECT_EQ(b.HP.kind, 1);  // 1$$2: the second piece "$2" reads as 0
    EXPECT_FLOAT_EQ(b.HP.ratio, 0.f);
    EXPECT_EQ(b.SP.amount, -3);
    // The kind is read signed and is not checked against a range. As -1 is not 1, the 9 goes to
    // amount.
    EXPECT_EQ(b.att.kind, -1);
    EXPECT_EQ(b.att.amount, 9);
}

TEST_F(RecordRules, RectanglesAndPoints) {
    GlobalData* data = storeWith({
        {"Config/npc.txt", table({"No.", "npctype", "Series", "ActPosition"},
                                 {{"1", "1", "1", "100,200,300,500"}, {"2", "2", "1", "100,200"}})},
        {"Config/Blacks.txt", table({"No.", "BlackID", "TargetPos", "Diapos", "EnterManual"},
                                    {{"1", "1", "100,200,300,260", "0,0,960,640", "-1$4"}})},
        {"Config/movie.txt", table({"No.", "MovieID", "InsertPosition", "Narrator"},
                                   {{"1", "1", "12,34", "one$two$three"}, {"2", "2", "5", "0"}})},
    });
    // The cell holds two corners, and the result is halved: origin (100/2, 200/2), width
    // (300-100)/2 = 100, height (500-200)/2 = 150.
    EXPECT_EQ(data->getNPCInfo(1).ActPosition, engine::Rect(50, 100, 100, 150));
    // Missing numbers read as 0; nothing is read past the cell.
    EXPECT_EQ(data->getNPCInfo(2).ActPosition, engine::Rect(50, 100, -50, -100));
    // The guide rectangles below are measured against a design height of 320, so the size is fixed
    // before the record is fetched.
    engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(480, 320, engine::View::Policy::ShowAll);
    const GLOBAL_FORCE_MANUAL_INFO guide = data->getForceManualInfo(1);
    // Here y is flipped as well as halved: the lower edge 260/2 = 130 becomes 320-130 = 190, and
    // the height is (260-200)/2 = 30.
    EXPECT_EQ(guide.TargetPos, engine::Rect(50, 190, 100, 30));
    EXPECT_EQ(guide.Diapos, engine::Rect(0, 0, 480, 320));
    EXPECT_EQ(guide.EnterManual, (std::vector<std::uint32_t>{4294967295u, 4}));  // read signed, kept as bits
    // Points are taken as written, neither halved nor flipped.
    EXPECT_EQ(data->getMovieInfo(1).InsertPosition, engine::Point(12, 34));
    // Each "$" in a narration becomes a line break.
    EXPECT_STREQ(data->getMovieInfo(1).Narrator, "one\ntwo\nthree");
    EXPECT_EQ(data->getMovieInfo(2).InsertPosition, engine::Point(5, 0));
    EXPECT_STREQ(data->getMovieInfo(2).Narrator, "0");
}

TEST_F(RecordRules, ListsWithMorePiecesThanARecordHoldsAreCut) {
    GlobalData* data = storeWith({
        {"Config/strengthenactive.txt",
         table({"No.", "StrenthenactiveID", "Active_Lv", "Active_Nature", "Active_Coef"},
               {{"1", "1", "2$5$8$10$12$14", "0$1$2$4$3$3", "0.15$0.2$0.3$0.5$0.9$1"}, {"2", "2", "2$5", "1", "0.5"}})},
        {"Config/map.txt", table({"No.", "Maptype", "Costtype", "Cost", "NPC_Conf"},
                                 {{"1", "10001", "1$3$1", "5$2$7", "1$2$3$4$5"},
                                  {"2", "10002", "0$6$2", "9$9", "7"},
                                  {"3", "10003", "4$5$2$1$3", "1$2$3$4$5", "0"}})},
        {"Config/buildingtype.txt", table({"No.", "ID", "Npc_Store_Max", "BackpackLattice"},
                                          {{"1", "3001001", "5", "30$66$99"}})},
        {"Config/Area.txt", table({"No.", "AreaID", "Area_Lv", "PVN", "AreaModel"},
                                  {{"1", "1001", "5$10$15", "300001", "9"}})},
    });
    // Piece n of the three lists goes together into one bonus. Bonus[3] takes the fourth of each:
    // 10, 4 and 0.5.
    const GLOBAL_STRE_ACTIVE_INFO six = data->getStrengthenActiveInfo(1);
    EXPECT_EQ(six.Bonus[3].Active_Lv, 10u);
    EXPECT_EQ(six.Bonus[3].Active_Nature, 4u);
    EXPECT_FLOAT_EQ(six.Bonus[3].Active_Coef, 0.5f);
    const GLOBAL_STRE_ACTIVE_INFO two = data->getStrengthenActiveInfo(2);
    EXPECT_EQ(two.Bonus[1].Active_Lv, 5u);
    EXPECT_EQ(two.Bonus[1].Active_Nature, 0u);  // missing pieces read as 0
    EXPECT_EQ(two.Bonus[3].Active_Lv, 0u);

    const GLOBAL_MAP_INFO costs = data->getMapInfo(10001);
    // The cost kind picks the field and equal kinds add up: kinds 1$3$1 with costs 5$2$7 give
    // Cost1 = 5+7 = 12 and Cost3 = 2.
    EXPECT_EQ(costs.Cost1, 12);
    EXPECT_EQ(costs.Cost3, 2);
    EXPECT_EQ(costs.Cost2 + costs.Cost4 + costs.Cost5, 0);
    EXPECT_EQ(costs.NPC_Conf[2], 3u);  // pieces past the third are ignored
    const GLOBAL_MAP_INFO odd = data->getMapInfo(10002);
    // A skipped kind still uses up its cost piece. Kinds 0$6$2 face costs 9$9, so kind 2 is third
    // and finds nothing left.
    EXPECT_EQ(odd.Cost1 + odd.Cost3 + odd.Cost4 + odd.Cost5, 0);  // kinds 0 and 6 add nothing
    EXPECT_EQ(odd.Cost2, 0);  // its cost piece is missing
    EXPECT_EQ(odd.NPC_Conf[0], 7u);
    EXPECT_EQ(odd.NPC_Conf[1], 0u);
    const GLOBAL_MAP_INFO order = data->getMapInfo(10003);
    // Kinds 4$5$2$1$3 with costs 1 to 5 show that the field follows the kind and not the position
    // in the list.
    EXPECT_EQ(order.Cost4, 1);
    EXPECT_EQ(order.Cost5, 2);
    EXPECT_EQ(order.Cost2, 3);
    EXPECT_EQ(order.Cost1, 4);
    EXPECT_EQ(order.Cost3, 5);

    const GLOBAL_BUILDINGTYPE_INFO room = data->getBuildingInfo(3001001);
    EXPECT_EQ(room.Npc_Store_Max, 0u);  // a single piece gives neither value
    EXPECT_EQ(room.Npc_Store_Max_Buy, 0u);
    // With two or more pieces the first is the base value and the second the _Buy value. The
    // third, 99, is ignored.
    EXPECT_EQ(room.BackpackLattice, 30u);
    EXPECT_EQ(room.BackpackLattice_Buy, 66u);

    const GLOBAL_AREA_INFO area = data->getAreaInfo(1001);
    // The first two of the three pieces are the bounds, and 15 is dropped.
    EXPECT_EQ(area.Area_Lv_Min, 5);
    EXPECT_EQ(area.Area_Lv_Max, 10);
    // Its model row is absent: the model fields keep their defaults.
    EXPECT_STREQ(area.AreaBackground, "");
    EXPECT_EQ(area.PVEposition, engine::Point());
    // The area row does name 300001 in its PVN cell, yet both lists stay empty while the model row
    // is absent.
    EXPECT_TRUE(area.PVNposition.empty());
    EXPECT_TRUE(area.PVN_LV.empty());
}

// The first list of a group fixes the number of entries. Shorter partner lists are filled with 0
// and surplus pieces in them are dropped.
TEST_F(RecordRules, ParallelListsTakeOneEntryPerLeadingPiece) {
    GlobalData* data = storeWith({
        {"Config/box.txt", table({"No.", "Box_id", "Itemtype", "Itemcounts"},
                                 {{"1", "1", "101$102", "1$5"}, {"2", "2", "101$102$103", "1"}})},
        {"Config/mission.txt", table({"No.", "MissionID", "Rewardtype", "ForReward", "DoneMovie"},
                                     {{"1", "100001", "99000000$99000001$101", "-50$5", "3001$3002"}})},
        {"Config/Rotary.txt", table({"No.", "RotaryID", "reward_host", "reward_item", "reward_count", "map_host", "map_list"},
                                    {{"1", "1", "1$2", "101", "3$4$5", "1", "21001$21002"}})},
        {"Config/operation.txt", table({"No.", "OperationID", "OperReq", "Rewardtype", "ForReward"},
                                       {{"1", "1", "0$5$0$7", "99000000", "100$200"}})},
        {"Config/onlineaward.txt", table({"No.", "AwardID", "Awardtype", "Foraward"}, {{"1", "1", "101$102", "7"}})},
    });
    const GLOBAL_BOX_INFO box = data->getBoxInfo(1);
    ASSERT_EQ(box.Items.size(), 2u);
    EXPECT_EQ(box.Items[1].ItemID, 102u);
    EXPECT_EQ(box.Items[1].Count, 5u);
    const GLOBAL_BOX_INFO shortCounts = data->getBoxInfo(2);
    ASSERT_EQ(shortCounts.Items.size(), 3u);
    EXPECT_EQ(shortCounts.Items[2].Count, 0u);  // no count piece: 0

    SBuildingInfoToClient buildings{};
    // The level is the tail of the building id, 12 in 1001012. It must be set before the mission
    // is fetched, because a negative reward is multiplied by it: 50 * 12 = 600.
    buildings.mainCity = 1001012;
    data->setBuildingInfo(buildings);
    const GLOBAL_MISSION_INFO mission = data->getMissionInfo(100001);
    ASSERT_EQ(mission.Rewards.size(), 3u);
    EXPECT_EQ(mission.Rewards[0].Count, 600u);  // -50 at main-city level 12
    // Three reward types face two counts, so the third count is 0.
    EXPECT_EQ(mission.Rewards[2].Count, 0u);
    EXPECT_EQ(mission.DoneMovie, (std::vector<std::uint32_t>{3001, 3002}));

    const GLOBAL_ROTARY_INFO rotary = data->getRotaryInfo(1);
    // Two hosts give two rewards. The second has no item piece and gets 0, and the third count, 5,
    // has no host and is dropped.
    ASSERT_EQ(rotary.Rewards.size(), 2u);
    EXPECT_EQ(rotary.Rewards[1].item, 0u);
    EXPECT_EQ(rotary.Rewards[1].count, 4u);
    // One map host gives one map, so 21002 is left out.
    ASSERT_EQ(rotary.Maps.size(), 1u);
    EXPECT_EQ(rotary.Maps[0].map, 21001u);

    const GLOBAL_OPERATION_INFO operation = data->getOperationInfo(1);
    // Zeros in the requirement list are dropped, not stored: 0$5$0$7 leaves 5 and 7.
    EXPECT_EQ(operation.OperReq, (std::vector<std::uint32_t>{5, 7}));
    ASSERT_EQ(operation.Rewards.size(), 1u);
    EXPECT_EQ(operation.Rewards[0].Count, 100u);
    ASSERT_EQ(data->getOnlineAwardInfo(1).Rewards.size(), 2u);
    EXPECT_EQ(data->getOnlineAwardInfo(1).Rewards[1].Count, 0u);
}

TEST_F(RecordRules, StagesByRangePriceDigitsAndOpeningTexts) {
    GlobalData* data = storeWith({
        {"Config/PVE.txt", table({"No.", "PVEID", "MapList"},
                                 {{"1", "100001", "10001$10002"}, {"2", "500001", "22001"}, {"3", "300001", "3101"}})},
        {"Config/times.txt", table({"No.", "TimesID", "Time", "T_Value"},
                                   {{"1", "101002", "3", "20"}, {"2", "152003", "5", "30"}, {"3", "100003", "1", "40"}})},
        {"Config/worldboss.txt", table({"ID", "BossType", "Opendaybyweek", "OpenTime", "CloseTime"},
                                       {{"1", "1001", "1$3$5", "13:01:01:20:00:00", "20:00"},
                                        {"2", "1002", "0$7$4", "13:01:01:9:5:0", "13:01:01:23:59:00"}})},
    });
    // The range of the PVEID decides which field the MapList cell fills: the list for 100001,
    // TeamMapID for 500001, MapRotaryID for 300001. The other fields stay empty or 0.
    EXPECT_EQ(data->getPVEInfo(100001).MapList, (std::vector<std::uint32_t>{10001, 10002}));
    EXPECT_EQ(data->getPVEInfo(500001).TeamMapID, 22001u);
    EXPECT_TRUE(data->getPVEInfo(500001).MapList.empty());
    EXPECT_EQ(data->getPVEInfo(300001).MapRotaryID, 3101u);
    EXPECT_EQ(data->getPVEInfo(300001).TeamMapID, 0u);

    // The digits of the TimesID decide where T_Value goes: 101002 fills T_Value1, 152003 fills
    // T_Value2, and 100003 fills neither although its cell holds 40.
    const GLOBAL_TIMES_INFO first = data->getTimesInfo(101002);
    EXPECT_EQ(first.T_Value1, 20u);
    EXPECT_EQ(first.T_Value2, 0u);
    EXPECT_EQ(first.TimesGroup, 1u);
    EXPECT_EQ(data->getTimesInfo(152003).T_Value2, 30u);
    EXPECT_EQ(data->getTimesInfo(152003).T_Value1, 0u);
    EXPECT_EQ(data->getTimesInfo(100003).T_Value1 + data->getTimesInfo(100003).T_Value2, 0u);

    const GLOBAL_WORLDBOSS_INFO boss = data->getWorldBossInfo(1001);
    // The fourth and fifth pieces of the time are hour and minute, so 13:01:01:20:00:00 shows as
    // 20:00. The weekday numbers become the words in front, and the separators between them are
    // compared exactly.
    EXPECT_STREQ(boss.OpenTime, "每周一, 三, 五 20:00");
    EXPECT_STREQ(boss.CloseTime, "");  // two pieces: no text
    const GLOBAL_WORLDBOSS_INFO other = data->getWorldBossInfo(1002);
    // Day 0 is written 日, and hour 9 and minute 5 are padded to 09:05.
    EXPECT_STREQ(other.OpenTime, "每周日 四 09:05");  // day 7 adds nothing; two digits each
    EXPECT_STREQ(other.CloseTime, "每周日 四 23:59");
}

TEST_F(RecordRules, TextsAndPathsAreBoundedByTheirFields) {
    std::string longName;
    while (longName.size() < 600) longName += "龙";  // three bytes a character
    const std::string longIcon(400, 'i');
    std::string manyLines;
    // The 300 lines take 300 * 6 bytes plus 299 separators, 2099 in all, which is more than the
    // Overview field can hold.
    for (int i = 0; i < 300; ++i) manyLines += (i ? "$" : "") + std::string("第行");
    GlobalData* data = storeWith({
        {"Config/npc.txt", table({"No.", "npctype", "name", "Icon_for", "Overview"}, {{"1", "1", longName, longIcon, longName}})},
        {"Config/itemtype.txt", table({"No.", "Itemtype", "Name", "Overview"}, {{"1", "1", longName, manyLines}})},
    });
    const GLOBAL_NPC_INFO npc = data->getNPCInfo(1);
    // The name has 600 bytes, and 255 is exactly 85 * 3, so the limit falls on a character
    // boundary here.
    EXPECT_EQ(std::string(npc.name), longName.substr(0, 255));  // 85 whole characters
    // The folder counts towards the limit: 8 bytes of "NPCIcon/" leave room for 247 of the 400
    // letters.
    EXPECT_EQ(std::string(npc.Icon_for), ("NPCIcon/" + longIcon).substr(0, 255));
    EXPECT_EQ(std::string(npc.Overview), longName);  // fits in 2048
    const GLOBAL_ITEM_INFO item = data->getItemInfo(1);
    const std::string overview = item.Overview;
    EXPECT_LE(overview.size(), 2047u);
    // Lines of "第行", the last cut at a whole character.
    const std::vector<std::string> lines = engine::splitString(overview, '\n');
    ASSERT_GT(lines.size(), 200u);
    // The last line is left out because the cut may shorten it. Writing i + 1 on the left avoids
    // size() - 1, which would wrap around on an empty list.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], "第行");
    // A full line with its break takes 7 bytes, so 292 lines fill 2044 of 2047 bytes and the 3
    // left hold just "第".
    EXPECT_TRUE(lines.back() == "第行" || lines.back() == "第") << lines.back();
}

TEST_F(RecordRules, RandomNamesNeedBothKinds) {
    // Mended: without given names there is nothing to draw from: an empty name, no division by zero.
    GlobalData* data = storeWith({{"Config/randomname.txt", table({"tpye", "name"}, {{"1", "李"}, {"1", "王"}})}});
    // The pool starts at a known number, so the check at the end can tell whether a random number
    // was used up.
    coreframework::CFUtils::setRandomPool(5);
    // The result is dereferenced without a check: even with no name to draw, a string object comes
    // back, not null.
    EXPECT_EQ(data->getRandomName()->getString(), "");
    EXPECT_EQ(coreframework::CFUtils::getRandomPool(), 5u);  // nothing drawn
}
