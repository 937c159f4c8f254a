// Pet, skill and combat-effect records read from the shipped tables.
#include <cstring>

#include "data/StoreFixture.h"

using PetRecords = StoreFixture;

// Pets and world bosses share one table and one reader. The boss case uses 9600001, the NPCType of
// world boss 1001, so a boss row can be followed to its model and skills through getNPCInfo.
TEST_F(PetRecords, PetsFromTheShippedTable) {
    struct Case {
        std::uint32_t npctype;
        const char* name;
        std::uint32_t series, nature, qual, lv, hpBone, catchRate;
        // A pet with fewer than four skills has 0 in the remaining slots, so each slot must be
        // tested before its skill is looked up.
        std::uint32_t skills[4];
        const char* icon;
        const char* model;
        // Origin and size are stored, not two corners. 20, 5, 80, 115 reaches from 20, 5 to 100,
        // 120, which is 40, 10 to 200, 240 before the halving.
        engine::Rect act;
    };
    const Case cases[] = {
        {3010001, "小青龙", 1, 1, 1, 1, 91, 6500, {2011, 2012, 0, 0}, "NPCIcon/pet_3010001.png",
         "NPCModel/pet_3010001.png", {20, 5, 80, 115}},
        {3080003, "东海龙王", 8, 0, 3, 1, 118, 3500, {2081, 2082, 2083, 2084}, "NPCIcon/pet_3080003.png",
         "NPCModel/pet_3080003.xml", {24, 5, 86, 135}},
        {9600001, "焚天魔龙", 1, 4, 4, 60, 9000, 0, {2011, 2012, 0, 0}, "NPCIcon/boss_9600001.png",
         "NPCModel/boss_9600001.xml", {0, 0, 200, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.npctype);
        const GLOBAL_NPC_INFO npc = m_data->getNPCInfo(c.npctype);
        EXPECT_EQ(npc.npctype, c.npctype);
        EXPECT_STREQ(npc.name, c.name);
        EXPECT_EQ(npc.Series, c.series);
        EXPECT_EQ(npc.naturetype, c.nature);
        EXPECT_EQ(npc.Qual, c.qual);
        EXPECT_EQ(npc.Lv, c.lv);
        EXPECT_EQ(npc.HP_Bone, c.hpBone);
        EXPECT_EQ(npc.Base_Catch_Rate, c.catchRate);
        EXPECT_EQ(npc.Skill1, c.skills[0]);
        EXPECT_EQ(npc.Skill2, c.skills[1]);
        EXPECT_EQ(npc.Skill3, c.skills[2]);
        EXPECT_EQ(npc.Skill4, c.skills[3]);
        EXPECT_STREQ(npc.Icon_for, c.icon);
        EXPECT_STREQ(npc.Model_for, c.model);
        EXPECT_EQ(npc.ActPosition, c.act);  // the corners, halved
    }
    EXPECT_STREQ(m_data->getNPCInfo(3080003).Overview, "海系宠物，极为稀有。");
}

// For series 10 the name is taken from the avatar record at each read, and the table's own name is
// not used. Until an avatar is set the name is empty, so the roles are read once before that and
// again after.
TEST_F(PetRecords, TheHeroCarriesThePlayersNameOnEveryRead) {
    // Roles of character creation: three of each sex, all of the hero series.
    for (std::uint32_t role : {2004001u, 2002001u, 2003001u, 2014001u, 2012001u, 2013001u}) {
        const GLOBAL_NPC_INFO hero = m_data->getNPCInfo(role);
        EXPECT_EQ(hero.Series, 10u) << role;
        EXPECT_STREQ(hero.name, "") << role;  // no character yet
    }
    SAvatarInfoToClient avatar{};
    // sizeof on the literal counts bytes and includes the closing null, so the copied name is
    // properly ended.
    std::memcpy(avatar.name, "李逍遥", sizeof "李逍遥");
    m_data->setAvatarInfo(avatar);
    EXPECT_STREQ(m_data->getNPCInfo(2004001).name, "李逍遥");
    EXPECT_STREQ(m_data->getNPCInfo(3010001).name, "小青龙");  // other series keep theirs
    // A name filling its whole field without an end is taken bounded.
    std::memset(avatar.name, 'x', sizeof avatar.name);
    m_data->setAvatarInfo(avatar);
    // The text is compared as a std::string, so its length counts too: exactly 37 characters come
    // back, with nothing read from beyond the field.
    EXPECT_EQ(std::string(m_data->getNPCInfo(2012001).name), std::string(37, 'x'));
}

// The sign of the cost text decides its kind. A negative number is a percentage, stored in
// CostRatio with CostKind 1, and anything else is a fixed amount in CostValue with CostKind 2. The
// field not used stays 0.
TEST_F(PetRecords, SkillsWithTheirCostsAndEffects) {
    struct Case {
        std::uint32_t id;
        std::int32_t type, costtype, costKind;
        float costRatio;
        std::int32_t costValue;
        // Each buff id is paired with its target. A skill without a buff still has one pair, 0 and
        // 0, so the list is not empty and the id has to be tested.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> buffs;
        const char* casting;
        const char* flight;
        const char* hit;
        // Dashing is a flag of its own and cannot be worked out from the type: 1012 and 2012 both
        // have type 4, but only the first dashes.
        bool dash;
    };
    const std::vector<Case> cases = {
        // "-10": a ratio of 10 percent.
        {1001, 1, 2, 1, 0.1f, 0, {{100001, 1}}, "Effect/hero_sword/hero_sword.xml", "0",
         "Effect/hero_sword_hit/hero_sword_hit.xml", true},
        // "25": a fixed amount; a ".plist" effect keeps its extension.
        {1012, 4, 2, 2, 0.f, 25, {{210401, 1}}, "Effect/hero_fist/hero_fist.xml",
         "Effect/hero_fist_fly/hero_fist_fly.plist", "Effect/hero_fist_hit/hero_fist_hit.xml", true},
        {2011, 1, 2, 2, 0.f, 15, {{210001, 4}}, "Effect/ice/ice.xml", "0", "Effect/ice_hit/ice_hit.xml", true},
        {2012, 4, 2, 1, 0.2f, 0, {{0, 0}}, "Effect/ice/ice.xml", "Effect/ice_fly/ice_fly.plist",
         "Effect/ice_hit/ice_hit.xml", false},
        // A passive skill: cost "0" is a fixed amount of 0.
        {1004, 8, 0, 2, 0.f, 0, {{0, 0}}, "Effect/hero_sword/hero_sword.xml", "0",
         "Effect/hero_sword_hit/hero_sword_hit.xml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const GLOBAL_SKILL_INFO skill = m_data->getSkillInfo(c.id);
        EXPECT_EQ(skill.SkillID, c.id);
        EXPECT_EQ(skill.type, c.type);
        EXPECT_EQ(skill.Costtype, c.costtype);
        EXPECT_EQ(skill.CostKind, c.costKind);
        EXPECT_FLOAT_EQ(skill.CostRatio, c.costRatio);
        EXPECT_EQ(skill.CostValue, c.costValue);
        // Equal sizes must be established before the loop, which indexes the skill's list by the
        // length of the expected one.
        ASSERT_EQ(skill.BuffTarget.size(), c.buffs.size());
        for (std::size_t i = 0; i < c.buffs.size(); ++i) {
            EXPECT_EQ(skill.BuffTarget[i].BuffID, c.buffs[i].first);
            EXPECT_EQ(skill.BuffTarget[i].Target, c.buffs[i].second);
        }
        EXPECT_STREQ(skill.Casting_EFFE, c.casting);
        // An effect is a path with the folder repeated as the file name, while "0" passes through
        // unchanged and must not be loaded as a file.
        EXPECT_STREQ(skill.Flight_EFFE, c.flight);
        EXPECT_STREQ(skill.Hit_EFFE, c.hit);
        EXPECT_EQ(skill.IsDash, c.dash);
        // In these rows the attribute id equals the skill id, and it is the key for
        // getAttributeInfo, as the check of attribute 1001 further down shows for power and
        // damage.
        EXPECT_EQ(skill.Attribute_ID, c.id);
        EXPECT_EQ(std::string(skill.Icon_for), "SkillIcon/skill_" + std::to_string(c.id) + ".png");
        EXPECT_EQ(std::string(skill.Casting_Sound), "Sound/BattleSound/skill_" + std::to_string(c.id) + ".mp3");
    }
    // Skill slot value 1 means an open slot: no skill may have that id.
    EXPECT_EQ(m_data->getSkillInfo(1).SkillID, 0u);
}

// A buff holds its duration and effects but not its numbers. AttributeID leads to those: buff
// 210001 points to attribute 512, which halves speed.
TEST_F(PetRecords, BuffsAndTheirAttributeChanges) {
    const GLOBAL_BUFF_INFO frozen = m_data->getBuffInfo(210001);
    EXPECT_STREQ(frozen.Name, "冰冻");
    EXPECT_EQ(frozen.Round, 1);
    EXPECT_EQ(frozen.AttributeID, 512u);
    EXPECT_STREQ(frozen.EFFE, "Effect/ice/ice.xml");
    EXPECT_STREQ(frozen.Last_EFFE, "0");
    EXPECT_STREQ(frozen.Sound, "Sound/BattleSound/buff_12.mp3");
    EXPECT_STREQ(frozen.Icon_for, "BuffIcon/buff_12.png");
    EXPECT_EQ(frozen.LastEFFE_Pos, 1u);
    EXPECT_STREQ(m_data->getBuffInfo(100001).Last_EFFE, "Effect/light_last/light_last.plist");

    // One attribute row can change several stats, so each case picks the row and, through a
    // pointer to member, the stat within it. Row 2012 appears twice for that reason.
    struct Change {
        std::uint32_t attribute;
        GLOBAL_ATTRIBUTE_CHANGE GLOBAL_ATTRIBUTE_INFO::*field;
        std::int32_t kind;
        float ratio;
        std::int32_t amount;
    };
    // Only one of ratio and amount is filled for a change, and the other stays 0. Kind 0 with both
    // at 0 means the stat is left alone.
    const Change changes[] = {
        {512, &GLOBAL_ATTRIBUTE_INFO::spd, 1, -0.5f, 0},  // kind 1: a ratio
        {515, &GLOBAL_ATTRIBUTE_INFO::att, 1, 0.25f, 0},
        {518, &GLOBAL_ATTRIBUTE_INFO::spd, 2, 0.f, 40},  // any other kind: an amount
        {2012, &GLOBAL_ATTRIBUTE_INFO::HP, 2, 0.f, -30},
        {2012, &GLOBAL_ATTRIBUTE_INFO::def, 0, 0.f, 0},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.attribute);
        const GLOBAL_ATTRIBUTE_INFO attribute = m_data->getAttributeInfo(c.attribute);
        // The parentheses are needed because member access binds tighter than the
        // pointer-to-member operator; without them c.field.kind would be taken first and would not
        // compile.
        EXPECT_EQ((attribute.*c.field).kind, c.kind);
        EXPECT_FLOAT_EQ((attribute.*c.field).ratio, c.ratio);
        EXPECT_EQ((attribute.*c.field).amount, c.amount);
    }
    const GLOBAL_ATTRIBUTE_INFO strike = m_data->getAttributeInfo(1001);
    EXPECT_EQ(strike.POWER, 120);
    EXPECT_EQ(strike.DMG, 3);
    EXPECT_FLOAT_EQ(strike.DMGFactor, 1.1f);
}

// Factors exist for opposing series 1 to 10. Against 10, the hero's series, this one is neutral at
// 1.0.
TEST_F(PetRecords, SeriesFactorsAndLevels) {
    const GLOBAL_SERIES_CONFICIENT_INFO dragon = m_data->getSeriesConficientInfo(1);
    EXPECT_EQ(dragon.series, 1u);
    EXPECT_FLOAT_EQ(dragon.against(2), 1.5f);
    EXPECT_FLOAT_EQ(dragon.against(9), 0.75f);
    EXPECT_FLOAT_EQ(dragon.against(10), 1.0f);
    EXPECT_FLOAT_EQ(dragon.against(0), 0.f);   // no series
    // A series outside the range gives 0, not 1, so a product with it vanishes instead of staying
    // unchanged.
    EXPECT_FLOAT_EQ(dragon.against(11), 0.f);
    EXPECT_EQ(m_data->getLevelUpInfo(7).Exp_Cost, 6300u);
    EXPECT_EQ(m_data->getLevelUpInfo(100).Lv, 100);
}
