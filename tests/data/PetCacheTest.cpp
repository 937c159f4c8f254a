#include <gtest/gtest.h>

#include "RulesFixture.h"

using namespace rulesfixture;

namespace {

using Stats = std::array<int, 5>;  // HP, SP, attack, defence, speed

class PetCache : public RulesFixture {
protected:
    std::vector<std::uint32_t> cachedKeys() const {
        std::vector<std::uint32_t> keys;
        for (const GLOBAL_NPC_DETAIL_INFO& d : m_data->getNPCDetailCacheList()) keys.push_back(d.petKey);
        return keys;
    }
};

}  // namespace

// The player's pets with tech (+30 HP, +20 attack), worn items, and for the
// main character its fate stones and spirit.
TEST_F(PetCache, ThePlayersPetsHaveTheirStats) {
    addPlayer();
    EXPECT_EQ(cachedKeys(), (std::vector<std::uint32_t>{0, 1, 2, 3}));

    struct Case {
        std::uint32_t key;
        Stats stats;
        int perception;
    };
    const Case cases[] = {
        // Level 20 hero: base 480/32/222/63/28 (sword +3 gives attack 130 and
        // defence 16, the charm HP 50); stones HP 60, attack 30; spirit 110021
        // to 110023 and 110014 to 110016: attack 35, SP 40, defence 45, speed
        // 20, HP 25 + 60.
        {0, {625, 72, 287, 108, 48}, 80 + 10},
        // 15 * (121 + 120) / 10 + 30 = 391.5; pendant +5 SP 75 + 8; helmet +6
        // defence 160 + 16, speed 20; armour speed 50.
        {1, {392, 101, 78, 212, 90}, 60 + 8},
        // Level 1, no aptitudes, only the tech: 9.1 + 30, 0.65, 1.56 + 20, 1.1, 0.57.
        {2, {40, 1, 22, 2, 1}, 45},
        {3, {86, 5, 30, 8, 4}, 45 + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const GLOBAL_NPC_DETAIL_INFO d = m_data->getNPCDetailInfo(c.key);
        EXPECT_EQ(stats(d), c.stats);
        EXPECT_EQ(d.perception, c.perception);
        EXPECT_EQ(d.petKey, c.key);
    }

    const GLOBAL_NPC_DETAIL_INFO hero = m_data->getNPCDetailInfo(0);
    EXPECT_EQ(hero.npctype, kHeroSword);
    EXPECT_STREQ(hero.name, "云中客");  // a hero row carries the character's name
    EXPECT_EQ(hero.level, 20);
    EXPECT_EQ(hero.formationPos, 3u);
    EXPECT_EQ(hero.aptitude[APTITUDE_ATTACK], 35);
    EXPECT_EQ(hero.aptitudeLimit[APTITUDE_SPEED], 1004);
    EXPECT_EQ(hero.aptitudeLimit[APTITUDE_PERCEPTION], 1500);  // the row's "Perc_Qual_Max"
    EXPECT_EQ(hero.skill[3], 1004u);
    EXPECT_EQ(hero.equip[0].itemTypeId, kSilverSword);
    EXPECT_EQ(hero.equip[0].mainValue, 130u);
    EXPECT_EQ(hero.equip[4].itemTypeId, kSilverCharm);
    for (int slot : {1, 2, 3}) {
        EXPECT_EQ(hero.equip[slot].itemTypeId, 0u);
        EXPECT_EQ(hero.equip[slot].Subtype, static_cast<std::uint32_t>(slot));
    }
}

// One pet alone, no tech, items or passives: the growth formula itself.
TEST_F(PetCache, TheStatFormula) {
    struct Case {
        const char* what;
        std::uint32_t npcType;
        std::uint32_t level;
        Aptitudes aptitude;
        Stats stats;
    };
    const Case cases[] = {
        // 10 * (91 + 100) / 10, 10 * (65 + 40) / 100, 10 * (78 + 14) / 50, 10 * 66 / 60, 10 * 77 / 100.
        {"fractions go up", kLittleDragon, 10, {50, 20, 7, 0, 10, 0}, {191, 11, 19, 11, 8}},
        {"level 0", kLittleDragon, 0, {50, 20, 7, 0, 10, 0}, {0, 0, 0, 0, 0}},
        // The level is read signed: 0xffffffff is -1 and every stat would be
        // negative; none goes below 0.
        {"negative level", kLittleDragon, 0xffffffffu, {50, 20, 7, 0, 10, 0}, {0, 0, 0, 0, 0}},
        // 612100, 60800, 122040, 101400, 60780: above 65535 a stat stays at
        // 65535 instead of wrapping to a small number (612100 would show 22276).
        {"no wrap at 65536",
         kAzureDragon,
         1000,
         {3000, 3000, 3000, 3000, 3000, 0},
         {65535, 60800, 65535, 65535, 60780}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlobalData::releaseData();
        m_data = GlobalData::sharedData();
        m_data->addNPCStateInfo(pet(5, c.npcType, c.level, c.aptitude));
        EXPECT_EQ(stats(m_data->getNPCDetailInfo(5)), c.stats);
    }
}

// Passive skills add their attribute's bonus, each on the stats before any
// passive: two that give half the HP add 100 each to 200.
TEST_F(PetCache, PassiveSkillsWorkOnTheBaseStats) {
    useShippedTablesWith({
        {"Config/Attribute.txt", "24\t2014\t", "24\t2014\t0\t2$1.40\t0$0\t1$0.5\t0$0\t0$0\t1$0.1\t1$-0.5\t2$7\t无"},
        {"Config/Attribute.txt", "28\t2024\t", "28\t2024\t0\t3$1.40\t0$0\t1$0.5\t0$0\t0$0\t0$0\t0$0\t0$0\t无"},
        // The same columns on the battle skill 2011, which must not count.
        {"Config/Attribute.txt", "21\t2011\t", "21\t2011\t100\t2$1.10\t2$-20\t2$50\t0$0\t0$0\t1$0.5\t0$0\t2$9\t无"},
    });
    // Level 16: HP 16 * (91 + 34) / 10 = 200, attack 16 * (78 + 216) / 50 =
    // 94.08 -> 95, defence 16 * 66 / 60 = 17.6 -> 18, speed 16 * 57 / 100 -> 10.
    m_data->addNPCStateInfo(pet(1, kLittleDragon, 16, {17, 0, 108, 0, 0, 0}, 1, {2014, 2024, 1, 2011}));
    const GLOBAL_NPC_DETAIL_INFO d = m_data->getNPCDetailInfo(1);
    // HP 200 + 100 + 100; SP 16 * 65 / 100 = 10.4 -> 11; attack 95 + 9 (the
    // float 9.5 truncated); defence 18 - 9; speed 10 + 7. Skill 1 (an open
    // slot without a row) and 2011 (not passive) add nothing.
    EXPECT_EQ(stats(d), (Stats{400, 11, 104, 9, 17}));
}

TEST_F(PetCache, TheMainCharactersStonesAndSpirit) {
    addPlayer();
    struct Case {
        std::uint32_t spirit;
        Stats stats;
    };
    const Case cases[] = {
        // Base 480/32/222/63/28 with the stones (HP 60, attack 30).
        // 110023: steps 110021 to 110023 and 110014 to 110016.
        {110023, {625, 72, 287, 108, 48}},
        // 110013, the first stage: steps 110011 (attack 5), 110012 (SP 10),
        // 110013 (defence 15) and none after it.
        {110013, {540, 42, 257, 78, 28}},
        // 110020 names no point (digit 0): every position comes after its
        // own, in the first stage, so none.
        {110020, {540, 32, 252, 63, 28}},
        // No spirit step has a row.
        {0, {540, 32, 252, 63, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spirit);
        m_data->updateBuildingInfo(BUILDING_DATA_SPIRIT, c.spirit);
        m_data->updateNPCDetailCacheInfo(0);
        EXPECT_EQ(stats(m_data->getNPCDetailInfo(0)), c.stats);
    }
    // Stones and spirit are the main character's only.
    EXPECT_EQ(stats(m_data->getNPCDetailInfo(1)), (Stats{392, 101, 78, 212, 90}));
}

// The stats with another item in place of the worn one of its kind.
TEST_F(PetCache, ComparingAnItem) {
    addPlayer();
    const std::vector<GLOBAL_NPC_DETAIL_INFO> before = m_data->getNPCDetailCacheList();

    // Pet 1 wears no weapon: the sword's bonus (attack 130, defence 16) only.
    const GLOBAL_ITEM_DETAIL_INFO sword = m_data->getItemDetailInfo(item(kSilverSword, 100, 3));
    EXPECT_EQ(stats(m_data->getNPCDetailInfo(1, sword)), (Stats{392, 101, 208, 228, 90}));
    // The main character swaps its sword +3 for the bronze sword in the bag
    // (attack 35, no bonus unlocked).
    const GLOBAL_ITEM_DETAIL_INFO bronze = m_data->getItemDetailInfo(100);
    EXPECT_EQ(stats(m_data->getNPCDetailInfo(0, bronze)), (Stats{625, 72, 192, 92, 48}));

    const std::vector<GLOBAL_NPC_DETAIL_INFO> after = m_data->getNPCDetailCacheList();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(bytesOf(after[i]), bytesOf(before[i]));
}

TEST_F(PetCache, RebuildsAfterEquipmentLevelAndTechChanges) {
    addPlayer();
    // The helmet at 7 (pet 1, slot 2) goes: its slot is empty again and the
    // pet loses defence 176 and speed 20.
    m_data->deleteItemInfo(7);
    GLOBAL_NPC_DETAIL_INFO d = m_data->getNPCDetailCacheList()[1];
    EXPECT_EQ(d.equip[2].itemTypeId, 0u);
    EXPECT_EQ(d.equip[2].Subtype, 2u);
    EXPECT_EQ(stats(d), (Stats{392, 101, 78, 36, 70}));

    // The bronze sword moves from the bag onto pet 1's weapon slot.
    m_data->updateItemInfo(100, UPDATE_ITEM_POSITION, 5);
    d = m_data->getNPCDetailCacheList()[1];
    EXPECT_EQ(d.equip[0].itemTypeId, kBronzeSword);
    EXPECT_EQ(stats(d), (Stats{392, 101, 113, 36, 70}));

    // Strengthening the pendant (+5 to +6: SP 80 and the defence bonus 10).
    m_data->updateItemInfo(6, UPDATE_ITEM_STRENGTHEN, 6);
    EXPECT_EQ(stats(m_data->getNPCDetailCacheList()[1]), (Stats{392, 106, 113, 46, 70}));

    // A level of pet 2 rebuilds that pet: 10 * 91 / 10 + 30, 6.5, 15.6 + 20, 11, 5.7.
    m_data->updateNPCInfo(2, UPDATE_NPC_LEVEL, 10);
    EXPECT_EQ(stats(m_data->getNPCDetailCacheList()[2]), (Stats{121, 7, 36, 11, 6}));

    // Attack tech level 2 to 5: every pet gains 30 attack.
    m_data->updateTechInfo(1003005);
    EXPECT_EQ(m_data->getNPCDetailInfo(0).attack, 287 + 30);
    EXPECT_EQ(m_data->getNPCDetailInfo(1).attack, 113 + 30);
    EXPECT_EQ(m_data->getNPCDetailInfo(2).attack, 36 + 30);
    // No tech at all.
    const std::uint32_t none[kTechListCount] = {};
    m_data->setTechList(none, kTechListCount);
    EXPECT_EQ(stats(m_data->getNPCDetailInfo(2)), (Stats{91, 7, 16, 11, 6}));

    // Buildings do not rebuild: the spirit counts from the pet's next rebuild.
    m_data->updateBuildingInfo(BUILDING_DATA_SPIRIT, 0);
    EXPECT_EQ(m_data->getNPCDetailInfo(0).speed, 48);
    m_data->updateNPCInfo(0, UPDATE_NPC_EXP, 1);
    EXPECT_EQ(m_data->getNPCDetailInfo(0).speed, 28);

    EXPECT_EQ(cachedKeys(), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    m_data->deleteNPCInfo(1);
    EXPECT_EQ(cachedKeys(), (std::vector<std::uint32_t>{0, 2, 3}));
    m_data->clear();
    EXPECT_TRUE(m_data->getNPCDetailCacheList().empty());
}

TEST_F(PetCache, EntriesAreMadeWhenFirstAskedAndOnlyForOwnedPets) {
    addPlayer();
    // A pet the dispatcher added without a rebuild is computed when first
    // asked for and appended; a rebuild of one pet keeps its place.
    m_data->addNPCStateInfo(pet(7, kLittleDragon, 1, {0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cachedKeys(), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(m_data->getNPCDetailInfo(7).npctype, kLittleDragon);
    EXPECT_EQ(cachedKeys(), (std::vector<std::uint32_t>{0, 1, 2, 3, 7}));
    m_data->updateNPCDetailCacheInfo(1);
    EXPECT_EQ(cachedKeys(), (std::vector<std::uint32_t>{0, 1, 2, 3, 7}));

    // No such pet, a type without an npc row, type 0: no entry, a default detail.
    m_data->addNPCStateInfo(pet(8, 999, 10, {1, 1, 1, 1, 1, 1}));
    m_data->addNPCStateInfo(pet(9, 0, 10, {1, 1, 1, 1, 1, 1}));
    for (std::uint32_t key : {8u, 9u, 42u, 0x10000u}) {
        SCOPED_TRACE(key);
        const GLOBAL_NPC_DETAIL_INFO d = m_data->getNPCDetailInfo(key);
        EXPECT_EQ(d.npctype, 0u);
        EXPECT_EQ(d.petKey, 0u);
        EXPECT_EQ(stats(d), (Stats{0, 0, 0, 0, 0}));
    }
    EXPECT_EQ(cachedKeys(), (std::vector<std::uint32_t>{0, 1, 2, 3, 7}));

    // The first pet with a key is the one computed.
    m_data->addNPCStateInfo(pet(2, kAzureDragon, 50, {1, 1, 1, 1, 1, 1}));
    m_data->updateAllNPCDetailCacheInfo();
    EXPECT_EQ(m_data->getNPCDetailInfo(2).npctype, kLittleDragon);
    EXPECT_EQ(cachedKeys(), (std::vector<std::uint32_t>{0, 1, 2, 3, 7}));
}

// Pet k wears positions 5k to 5k + 4, all below 100; a key of 20 or more
// would reach into the bag, so such a pet wears nothing.
TEST_F(PetCache, PetKeysOfTwentyOrMoreWearNothing) {
    EXPECT_EQ(GlobalData::getEquipItemPos(3, ITEM_TYPE_HELMET), 17u);
    EXPECT_EQ(GlobalData::getEquipItemPos(19, ITEM_TYPE_TALISMAN), 99u);
    EXPECT_EQ(GlobalData::getEquipItemPos(20, ITEM_TYPE_WEAPON), POSITION_NONE);
    EXPECT_EQ(GlobalData::getEquipItemPos(13107, ITEM_TYPE_ACCESSORY), POSITION_NONE);
    EXPECT_EQ(GlobalData::getNPCPos(17, ITEM_TYPE_HELMET), 3u);

    for (std::uint16_t position = 100; position < 105; ++position) m_data->addItemInfo(item(kSilverSword, position, 3));
    m_data->addNPCStateInfo(pet(20, kLittleDragon, 10, {50, 20, 7, 0, 10, 0}));
    LogCapture log;
    const GLOBAL_NPC_DETAIL_INFO d = m_data->getNPCDetailInfo(20);
    EXPECT_TRUE(log.contains("pet 20"));
    EXPECT_EQ(stats(d), (Stats{191, 11, 19, 11, 8}));
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(d.equip[slot].itemTypeId, 0u);
        EXPECT_EQ(d.equip[slot].Subtype, static_cast<std::uint32_t>(slot));
    }
}
