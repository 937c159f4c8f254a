#include <gtest/gtest.h>

#include "RulesFixture.h"

using namespace rulesfixture;

namespace {

using Stats = std::array<int, 5>;  // HP, SP, attack, defence, speed
using DetailRules = RulesFixture;

}  // namespace

TEST_F(DetailRules, ItemDetails) {
    struct Case {
        std::uint32_t type;
        std::uint8_t level;
        std::uint32_t mainKind;
        std::uint32_t mainValue;
        int unlocked;
        Stats gives;  // getItemPropertiesPlus
    };
    const Case cases[] = {
        {kSilverSword, 0, NATURE_TYPE_ATTACK, 100, 0, {0, 0, 100, 0, 0}},
        // 100 * 1.1 in single precision is 110 exactly; in double it would be 111.
        {kSilverSword, 1, NATURE_TYPE_ATTACK, 110, 0, {0, 0, 110, 0, 0}},
        // The first bonus (level 3) is defence 100 * 0.15: the float product
        // is slightly above 15, so 16.
        {kSilverSword, 3, NATURE_TYPE_ATTACK, 130, 1, {0, 0, 130, 16, 0}},
        {kSilverSword, 6, NATURE_TYPE_ATTACK, 160, 2, {0, 0, 160, 16, 20}},
        {kSilverSword, 12, NATURE_TYPE_ATTACK, 220, 4, {25, 0, 220 + 31, 16, 20}},
        {kSilverPendant, 5, NATURE_TYPE_SP, 75, 1, {0, 75 + 8, 0, 0, 0}},
        {kSilverHelmet, 6, NATURE_TYPE_DEFENCE, 160, 2, {0, 0, 0, 176, 20}},
        {kSilverArmour, 0, NATURE_TYPE_SPEED, 50, 0, {0, 0, 0, 0, 50}},
        {kSilverCharm, 9, NATURE_TYPE_HP, 95, 3, {95, 8, 0, 10, 13}},
        // Not equipment: no main stat, whatever the level.
        {kPotion, 4, 0, 0, 0, {0, 0, 0, 0, 0}},
        {kWoodFate, 0, 0, 0, 0, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " +" << int{c.level});
        SItemInfoToClient owned = item(c.type, 120, c.level);
        owned.value = 777;
        const GLOBAL_ITEM_DETAIL_INFO d = m_data->getItemDetailInfo(owned);
        EXPECT_EQ(d.itemTypeId, c.type);
        EXPECT_EQ(d.Itemtype, c.type);
        EXPECT_EQ(d.position, 120);
        EXPECT_EQ(d.strengthenLevel, c.level);
        EXPECT_EQ(d.itemValue, 777u);
        EXPECT_EQ(d.strengthenActiveId, d.Strenthenactive);
        EXPECT_EQ(d.mainKind, c.mainKind);
        EXPECT_EQ(d.mainValue, c.mainValue);
        EXPECT_EQ(d.bonusCount, c.unlocked);
        EXPECT_EQ(plus(m_data->getItemPropertiesPlus(d)), c.gives);
    }

    // The sword's four bonuses: levels 3, 6, 9, 12 on defence, speed, HP, attack.
    const GLOBAL_ITEM_DETAIL_INFO sword = m_data->getItemDetailInfo(item(kSilverSword, 0, 3));
    const std::uint32_t levels[] = {3, 6, 9, 12}, kinds[] = {2, 3, 4, 0}, values[] = {16, 20, 25, 31};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sword.bonus[i].level, levels[i]);
        EXPECT_EQ(sword.bonus[i].kind, kinds[i]);
        EXPECT_EQ(sword.bonus[i].value, values[i]);
    }

    // An item type without a row keeps its id, with a default row.
    const GLOBAL_ITEM_DETAIL_INFO unknown = m_data->getItemDetailInfo(item(42, 100, 2));
    EXPECT_EQ(unknown.itemTypeId, 42u);
    EXPECT_EQ(unknown.Itemtype, 0u);
    EXPECT_EQ(unknown.mainValue, 0u);
}

// A bonus row with two bonuses: the empty slots behind them are never unlocked.
TEST_F(DetailRules, EmptyBonusSlotsAreNeverUnlocked) {
    useShippedTablesWith({{"Config/strengthenactive.txt", "6\t22\t", "6\t22\t3$6\t2$3\t0.15$0.20"}});
    const GLOBAL_ITEM_DETAIL_INFO d = m_data->getItemDetailInfo(item(kSilverSword, 120, 12));
    EXPECT_EQ(d.bonusCount, 2);
    EXPECT_EQ(d.bonus[2].level, 0);
    EXPECT_EQ(plus(m_data->getItemPropertiesPlus(d)), (Stats{0, 0, 220, 16, 20}));
}

TEST_F(DetailRules, ItemsByPositionAndStatKinds) {
    addPlayer();
    EXPECT_EQ(m_data->getItemDetailInfo(0u).itemTypeId, kSilverSword);
    EXPECT_EQ(m_data->getItemDetailInfo(0u).mainValue, 130u);
    EXPECT_EQ(m_data->getItemDetailInfo(217u).itemTypeId, kEarthFate);
    for (std::uint32_t empty : {1u, 55u, 195u, std::uint32_t{POSITION_NONE}}) {
        const GLOBAL_ITEM_DETAIL_INFO d = m_data->getItemDetailInfo(empty);
        EXPECT_EQ(d.itemTypeId, 0u);
        EXPECT_EQ(d.Itemtype, 0u);
        EXPECT_EQ(d.position, 0u);
    }

    // The nature kinds number the stats 0 attack, 1 SP, 2 defence, 3 speed, 4 HP.
    EXPECT_EQ(plus(GlobalData::getPropertiesPlus(NATURE_TYPE_ATTACK, 7)), (Stats{0, 0, 7, 0, 0}));
    EXPECT_EQ(plus(GlobalData::getPropertiesPlus(NATURE_TYPE_SP, 7)), (Stats{0, 7, 0, 0, 0}));
    EXPECT_EQ(plus(GlobalData::getPropertiesPlus(NATURE_TYPE_DEFENCE, 7)), (Stats{0, 0, 0, 7, 0}));
    EXPECT_EQ(plus(GlobalData::getPropertiesPlus(NATURE_TYPE_SPEED, 7)), (Stats{0, 0, 0, 0, 7}));
    EXPECT_EQ(plus(GlobalData::getPropertiesPlus(NATURE_TYPE_HP, 7)), (Stats{7, 0, 0, 0, 0}));
    EXPECT_EQ(plus(GlobalData::getPropertiesPlus(static_cast<GLOBAL_NATURE_TYPE>(5), 7)), (Stats{0, 0, 0, 0, 0}));
}

// Invested silver: the total strengthening coefficient of the source's level
// (1, 3, 6, 10, 15, 21, 28, ... 231 at 20) times the source's silver factor;
// the target climbs while each level's total for it is within that.
TEST_F(DetailRules, InheritancePreview) {
    struct Case {
        const char* what;
        std::uint32_t source;
        std::uint8_t sourceLevel;
        std::uint32_t target;
        std::uint8_t targetLevel;
        std::uint8_t result;
    };
    const Case cases[] = {
        // 21 * 100 = 2100 against 400 per total: 1, 3 are within, 6 is not.
        {"up to the last level within", kBronzeSword, 5, kSilverSword, 0, 1},
        {"an equal worth keeps climbing", kSilverSword, 2, kSilverSword, 0, 2},
        // Worth less than the target's own level: one level below it, not
        // down to what it is worth.
        {"one below the current level", kBronzeSword, 1, kSilverSword, 10, 9},
        {"not below 0", kBronzeSword, 0, kSilverSword, 0, 0},
        // 21 * 100 is exactly the total of level 5 for the same sword.
        {"a worth equal to a level's total reaches it", kBronzeSword, 5, kBronzeSword, 0, 5},
        // The top level is tested like the others: 210 * 100 is below 231 * 100.
        {"a level-19 source does not give the top level", kBronzeSword, 19, kBronzeSword, 0, 19},
        {"a level-20 source gives it", kBronzeSword, 20, kBronzeSword, 0, 20},
        // 66 * 400 = 26400 is more than 231 * 100: the table's top level.
        {"the top level", kSilverSword, 10, kBronzeSword, 0, 20},
        // A level above every row (a server's number) is not kept.
        {"never above the table", kBronzeSword, 0, kSilverSword, 25, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GLOBAL_ITEM_DETAIL_INFO source = m_data->getItemDetailInfo(item(c.source, 100, c.sourceLevel));
        const GLOBAL_ITEM_DETAIL_INFO target = m_data->getItemDetailInfo(item(c.target, 7, c.targetLevel));
        const GLOBAL_ITEM_DETAIL_INFO result = m_data->getItemInherit(source, target);
        EXPECT_EQ(result.strengthenLevel, c.result);
        EXPECT_EQ(result.itemTypeId, c.target);
        EXPECT_EQ(result.position, 7);
        EXPECT_EQ(result.mainValue, m_data->getItemDetailInfo(item(c.target, 7, c.result)).mainValue);
    }
}

TEST_F(DetailRules, InheritanceStopsAtTheTablesHighestLevel) {
    std::vector<LineChange> drop;
    for (int level = 11; level <= 20; ++level) {
        drop.push_back(
            {"Config/Strenthening.txt", std::to_string(level + 1) + "\t" + std::to_string(level) + "\t", ""});
    }
    useShippedTablesWith(drop);
    const GLOBAL_ITEM_DETAIL_INFO source = m_data->getItemDetailInfo(item(kSilverSword, 100, 10));
    const GLOBAL_ITEM_DETAIL_INFO target = m_data->getItemDetailInfo(item(kBronzeSword, 7, 0));
    // Levels without a row would cost nothing and the preview would reach 20.
    EXPECT_EQ(m_data->getItemInherit(source, target).strengthenLevel, 10);
}

TEST_F(DetailRules, SkillEffects) {
    struct Case {
        const char* what;
        std::uint32_t skill;
        std::uint32_t attacker;
        std::uint32_t defender;
        std::uint32_t attack;
        std::uint32_t defence;
        bool critical;
        int hpChange;
        int spChange;
        std::uint32_t hpCost;
        std::uint32_t spCost;
    };
    const std::uint32_t kMachine = 3090001;  // "Series" 9
    const Case cases[] = {
        // POWER 100: A = 100 * (100 - 120) / 10 = -200, B = 100 * 15 / 100 = 15;
        // the larger, 15, times the factor 1.0 (dragon on dragon). SP cost 15.
        {"defence above attack", 2011, kLittleDragon, kLittleDragon, 100, 120, false, -15, 0, 0, 15},
        {"critical", 2011, kLittleDragon, kLittleDragon, 100, 120, true, -22, 0, 0, 15},
        // A = 1500, times 1.5 (dragon on immortal); critical 3375.
        {"series factor", 2011, kLittleDragon, kJadeRabbit, 200, 50, false, -2250, 0, 0, 15},
        {"series factor critical", 2011, kLittleDragon, kJadeRabbit, 200, 50, true, -3375, 0, 0, 15},
        // 15 * 0.75 = 11.25 goes up to 12; critical 18.
        {"weak factor", 2011, kLittleDragon, kMachine, 100, 120, false, -12, 0, 0, 0 + 15},
        {"weak factor critical", 2011, kLittleDragon, kMachine, 100, 120, true, -18, 0, 0, 15},
        // POWER 120: 120 * 90 / 10; SP cost 10 percent of the caster's 333 SP.
        {"hero skill", 1001, kHeroSword, kLittleDragon, 150, 60, false, -1080, 0, 0, 33},
        {"row damage", 1002, kLittleDragon, kLittleDragon, 100, 100, false, -15, 0, 0, 25},
        // Healing: 90 * 60 / 60; HP cost 5 percent of 500.
        {"healing", 1003, kHeroSword, kHeroSword, 90, 0, false, 90, 0, 25, 0},
        // SP gain: 100 * 50 / 600 = 8.33; a fixed HP cost of 30.
        {"SP gain", 2013, kLittleDragon, kLittleDragon, 100, 0, false, 0, 9, 30, 0},
        {"passive", 2014, kLittleDragon, kLittleDragon, 100, 0, false, 0, 0, 0, 0},
        {"no skill", 9, kLittleDragon, kLittleDragon, 100, 0, false, 0, 0, 0, 0},
        {"no attacker", 2011, 999, kLittleDragon, 100, 0, false, 0, 0, 0, 0},
        {"no defender", 2011, kLittleDragon, 0, 100, 0, false, 0, 0, 0, 0},
    };
    LogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GLOBAL_PROPERTIES_SKILL e = m_data->getSkillPropertiesEffect(c.skill, c.attacker, c.defender, 12, 500,
                                                                           333, c.attack, c.defence, c.critical);
        EXPECT_EQ(e.hpChange, c.hpChange);
        EXPECT_EQ(e.spChange, c.spChange);
        EXPECT_EQ(e.hpCost, c.hpCost);
        EXPECT_EQ(e.spCost, c.spCost);
    }

    LogCapture log;
    m_data->getSkillPropertiesEffect(2011, kLittleDragon, kJadeRabbit, 12, 500, 333, 100, 120, false);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"LV:12, Powercoef:100, Attack:100, Defense:120, Conficient:1.500000"}));
}

TEST_F(DetailRules, SkillDetailsCostsAndPassiveBonuses) {
    const GLOBAL_SKILL_DETAIL_INFO heal = m_data->getSkillDetailInfo(1003);
    EXPECT_EQ(heal.SkillID, 1003u);
    EXPECT_EQ(heal.attribute.ID, 1003u);
    EXPECT_EQ(heal.attribute.POWER, 60);
    const GLOBAL_SKILL_DETAIL_INFO none = m_data->getSkillDetailInfo(9);
    EXPECT_EQ(none.SkillID, 0u);
    EXPECT_EQ(none.attribute.ID, 0u);

    // A fixed cost whatever the caster has; a ratio of HP or SP by "Costtype".
    EXPECT_FLOAT_EQ(GlobalData::getSkillCost(500, 333, m_data->getSkillInfo(2011)), 15.f);
    EXPECT_FLOAT_EQ(GlobalData::getSkillCost(500, 333, m_data->getSkillInfo(1001)), 33.3f);
    EXPECT_FLOAT_EQ(GlobalData::getSkillCost(500, 333, m_data->getSkillInfo(1003)), 25.f);
    GLOBAL_SKILL_INFO other = m_data->getSkillInfo(1001);
    other.Costtype = 3;
    EXPECT_FLOAT_EQ(GlobalData::getSkillCost(500, 333, other), 0.f);

    GLOBAL_SKILL_DETAIL_INFO passive = m_data->getSkillDetailInfo(2014);
    passive.attribute.HP_MAX = {1, 0.5f, 0};
    passive.attribute.SP_MAX = {2, 0.f, 12};
    passive.attribute.att = {1, 0.1f, 0};
    passive.attribute.def = {1, -0.25f, 0};
    passive.attribute.spd = {3, 0.5f, 40};
    GLOBAL_NPC_DETAIL_INFO petStats;
    petStats.hpMax = 200;
    petStats.spMax = 50;
    petStats.attack = 95;
    petStats.defence = 40;
    petStats.speed = 80;
    const GLOBAL_PROPERTIES_PLUS bonus = GlobalData::getSkillPropertiesPlus(passive, petStats);
    EXPECT_EQ(bonus.hp, 100u);
    EXPECT_EQ(bonus.sp, 12u);
    EXPECT_EQ(bonus.attack, 9u);
    EXPECT_EQ(static_cast<std::int32_t>(bonus.defence), -10);  // a lowering, kept as its signed amount
    EXPECT_EQ(bonus.speed, 0u);
    passive.SkillID = 0;
    EXPECT_EQ(plus(GlobalData::getSkillPropertiesPlus(passive, petStats)), (Stats{0, 0, 0, 0, 0}));
}

TEST_F(DetailRules, TechBonuses) {
    EXPECT_EQ(plus(m_data->getPropertiesPlusFormTech()), (Stats{0, 0, 0, 0, 0}));
    addPlayer();
    EXPECT_EQ(plus(m_data->getPropertiesPlusFormTech()), (Stats{30, 0, 20, 0, 0}));
    // Tech numbers the stats 1 HP, 2 SP, 3 attack, 4 defence, 5 speed; a
    // value without a row adds nothing.
    const std::uint32_t techs[] = {1001001, 1002002, 1003003, 1004004, 1005005, 1006001, 0, 1001002};
    m_data->setTechList(techs, 8);
    EXPECT_EQ(plus(m_data->getPropertiesPlusFormTech()), (Stats{10 + 20, 20, 30, 40, 50}));
}

TEST_F(DetailRules, BuffDetails) {
    struct Case {
        std::uint32_t buff;
        Stats changes;  // HP, SP, attack, defence, speed
    };
    // Caster HP 505, SP 60, attack 100, defence 95, speed 101.
    const Case cases[] = {
        {210401, {-30, 0, 0, 0, 0}},                              // a fixed -30 HP
        {210001, {0, 0, 0, 0, -50}},                              // speed ratio -0.5: ceil(-50.5)
        {200001, {0, 0, -20, 0, 0}}, {110001, {0, 0, 0, 29, 0}},  // defence ratio 0.3: ceil(28.5)
        {110401, {51, 0, 0, 0, 0}},                               // HP ratio 0.1: ceil(50.5)
        {110002, {0, 0, 0, 0, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buff);
        const GLOBAL_BUFF_DETAIL_INFO d = m_data->getBuffDetailInfo(c.buff, 505, 60, 100, 95, 101);
        EXPECT_EQ(d.ID, c.buff);
        EXPECT_EQ(d.attribute.ID, d.AttributeID);
        const GLOBAL_PROPERTIES_BUFF& p = d.properties;
        EXPECT_EQ((Stats{p.hp, p.sp, p.attack, p.defence, p.speed}), c.changes);
    }
    const GLOBAL_BUFF_DETAIL_INFO none = m_data->getBuffDetailInfo(99, 505, 60, 100, 95, 101);
    EXPECT_EQ(none.ID, 0u);
    EXPECT_EQ(none.attribute.ID, 0u);
    EXPECT_EQ(none.properties.hp, 0);

    // The damage pieces of the attribute's "DMG".
    GLOBAL_BUFF_DETAIL_INFO burn = m_data->getBuffDetailInfo(210401, 0, 0, 0, 0, 0);
    EXPECT_EQ(burn.properties.damage, burn.attribute.DMG);
    EXPECT_FLOAT_EQ(burn.properties.damageFactor, burn.attribute.DMGFactor);
}

TEST_F(DetailRules, BuildingDetails) {
    const GLOBAL_BUILDING_DETAIL_INFO room = m_data->getBuildingDetailInfo(3001005u);
    EXPECT_EQ(room.ID, 3001005u);
    EXPECT_EQ(room.buildingType, 3u);
    EXPECT_EQ(room.level, 5u);
    EXPECT_EQ(room.Npc_Store_Max, 3u);
    const GLOBAL_BUILDING_DETAIL_INFO warehouse = m_data->getBuildingDetailInfo(BUILDING_TYPE_WAREHOUSE, 10);
    EXPECT_EQ(warehouse.ID, 4001010u);
    EXPECT_EQ(warehouse.buildingType, 4u);
    EXPECT_EQ(warehouse.level, 10u);
    EXPECT_EQ(warehouse.BackpackLattice, 36u);
    for (std::uint32_t absent : {7001001u, 1001000u, 0u}) {
        const GLOBAL_BUILDING_DETAIL_INFO none = m_data->getBuildingDetailInfo(absent);
        EXPECT_EQ(none.ID, 0u);
        EXPECT_EQ(none.buildingType, 0u);
        EXPECT_EQ(none.level, 0u);
    }
}
