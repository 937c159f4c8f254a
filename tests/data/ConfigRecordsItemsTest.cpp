// Item, strengthening, drop, box, recipe and fate-hunter records read from the shipped tables.
#include "data/StoreFixture.h"

using ItemRecords = StoreFixture;

// One reader serves equipment, stones, gifts and currency, so the cases take a row of each kind.
// Fields that do not apply to a kind are read as 0, such as the strengthening and price fields of
// the silver row.
TEST_F(ItemRecords, ItemsFromTheShippedTable) {
    struct Case {
        std::uint32_t id;
        const char* name;
        std::uint32_t subtype, req, qual, mainStat, strengthenActive, coin, back, gold, dValue;
        // A pointer to member lets each case name the stat to compare, since armour is checked on
        // Spd and a weapon on Att. Rows with no stat point at HP and expect 0.
        std::uint32_t GLOBAL_ITEM_INFO::*stat;
        const char* icon;
        const char* overview;
    };
    const Case cases[] = {
        {10310004, "青铜甲", 3, 1, 1, 35, 311, 2000, 500, 20, 0, &GLOBAL_ITEM_INFO::Spd, "ItemIcon/armour_1_0.png",
         "等级1可装备\n品质：青铜"},
        {10014004, "青铜传世剑", 0, 40, 1, 175, 15, 10000, 2500, 20, 0, &GLOBAL_ITEM_INFO::Att,
         "ItemIcon/weapon_1_4.png", "等级40可装备\n品质：青铜"},
        {11110004, "中级幸运石", 5, 1, 3, 0, 0, 0, 200, 20, 3000, &GLOBAL_ITEM_INFO::HP, "ItemIcon/lucky_2.png",
         "强化时提升成功率"},
        {11400158, "新手礼包", 102, 1, 2, 0, 0, 0, 0, 0, 1, &GLOBAL_ITEM_INFO::HP, "ItemIcon/gift_1.png",
         "打开后获得银两和经验丹\n新手专属"},
        {99000000, "银两", 200, 1, 1, 0, 0, 0, 0, 0, 0, &GLOBAL_ITEM_INFO::HP, "ItemIcon/silver.png", "游戏中的基础货币"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const GLOBAL_ITEM_INFO item = m_data->getItemInfo(c.id);
        EXPECT_EQ(item.Itemtype, c.id);
        EXPECT_STREQ(item.Name, c.name);
        EXPECT_EQ(item.Subtype, c.subtype);
        EXPECT_EQ(item.Req_lv, c.req);
        EXPECT_EQ(item.Qual, c.qual);
        // The item supplies the object and the case supplies the field, so a new stat needs only
        // another row above.
        EXPECT_EQ(item.*c.stat, c.mainStat);
        EXPECT_EQ(item.Strenthenactive, c.strengthenActive);
        EXPECT_EQ(item.Coin_cost, c.coin);
        EXPECT_EQ(item.Coin_return, c.back);
        EXPECT_EQ(item.Gold_cost, c.gold);
        EXPECT_EQ(item.D_value, c.dValue);
        EXPECT_STREQ(item.Icon_for, c.icon);
        EXPECT_STREQ(item.Overview, c.overview);  // "$" lines joined by line breaks
    }
}

// The bonus record has four fixed slots, each with its own level, nature and factor; slot 1, for
// example, goes with level 6, nature 3 and 0.15.
TEST_F(ItemRecords, StrengtheningBonusesAndLevels) {
    const GLOBAL_STRE_ACTIVE_INFO bonuses = m_data->getStrengthenActiveInfo(312);
    EXPECT_EQ(bonuses.StrenthenactiveID, 312u);
    const std::uint32_t levels[] = {3, 6, 9, 12};
    const std::uint32_t natures[] = {2, 3, 4, 0};
    const float factors[] = {0.10f, 0.15f, 0.20f, 0.25f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bonuses.Bonus[i].Active_Lv, levels[i]);
        EXPECT_EQ(bonuses.Bonus[i].Active_Nature, natures[i]);
        // Factors such as 0.10 have no exact binary form, so they are compared with a tolerance.
        EXPECT_FLOAT_EQ(bonuses.Bonus[i].Active_Coef, factors[i]);
    }
    const GLOBAL_STRENGENING_INFO level4 = m_data->getStrentheningInfo(4);
    EXPECT_FLOAT_EQ(level4.Strenthen_up, 1.4f);
    // These rates stay whole numbers as the table has them, whereas drop rates are turned into
    // fractions on reading.
    EXPECT_EQ(level4.Strenthen_Rate_Cheat, (std::vector<std::uint32_t>{8400, 7900, 7400, 6900}));
    EXPECT_EQ(level4.Str_Req_coin_coef, 5u);
    EXPECT_EQ(level4.Str_Req_coin_total_coef, 15u);
    EXPECT_EQ(level4.ProStoneReq, 11120001u);
    // Level 0 is a row too: the current level governs the next step.
    EXPECT_EQ(m_data->getStrentheningInfo(0).Strenthen_Rate_Cheat.size(), 4u);
    EXPECT_EQ(m_data->getStrentheningInfo(20).ProStoneReq, 11120003u);
}

// Table rates are divided by 10000 on reading, so 0.26 stands for 2600. Code that uses these
// fields must not divide again.
TEST_F(ItemRecords, DropsAreRatesOverTenThousand) {
    const GLOBAL_DROPITEM_INFO drop = m_data->getDropItemInfo(70001);
    EXPECT_EQ(drop.Itemtype, (std::vector<std::uint32_t>{10024004, 11400102, 12110002}));
    EXPECT_FLOAT_EQ(drop.Loot_rate, 0.26f);
    // Item_rate runs parallel to Itemtype: index 0 pairs item 10024004 with 0.5. The three shares
    // add up to 1, apart from the overall Loot_rate.
    ASSERT_EQ(drop.Item_rate.size(), 3u);
    EXPECT_FLOAT_EQ(drop.Item_rate[0], 0.5f);
    EXPECT_FLOAT_EQ(drop.Item_rate[1], 0.3f);
    EXPECT_FLOAT_EQ(drop.Item_rate[2], 0.2f);
    EXPECT_STREQ(drop.Overview, "第1关掉落");
}

// Items and their counts are joined into one entry each, but the rates remain a separate list
// matched by index.
TEST_F(ItemRecords, BoxesPairItemsWithCounts) {
    const GLOBAL_BOX_INFO box = m_data->getBoxInfo(2);
    EXPECT_EQ(box.AllorOne, 2u);
    EXPECT_EQ(box.BagroomReq, 3u);
    ASSERT_EQ(box.Items.size(), 3u);
    // Order matters here, because Item_rate can be matched to an item only by its position.
    const std::pair<std::uint32_t, std::uint32_t> expected[] = {{99000000, 20000}, {11110003, 2}, {10110004, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box.Items[i].ItemID, expected[i].first);
        EXPECT_EQ(box.Items[i].Count, expected[i].second);
    }
    // Box rates are left on the scale of the table, so 10000 is not reduced to 1 as a drop rate
    // would be.
    EXPECT_EQ(box.Item_rate, (std::vector<std::uint32_t>{10000, 10000, 10000}));
}

TEST_F(ItemRecords, RecipesAndHunters) {
    const GLOBAL_FOMULA_INFO recipe = m_data->getFomulaInfo(2000001);
    EXPECT_STREQ(recipe.Name, "秘方·1");
    EXPECT_EQ(recipe.Rdroom_Lv_Req, 40u);
    EXPECT_EQ(recipe.Time_Cost, 240u);
    EXPECT_EQ(recipe.Npctype_Req1, 3020003u);
    // A requirement may stand for a whole series, so testing it for equality with one pet's
    // npctype would miss pets that qualify.
    EXPECT_EQ(recipe.Npctype_Req2, 8100004u);  // any pet of series 4
    EXPECT_EQ(recipe.Wanted_Npctype_Create, std::vector<std::uint32_t>{12130003});
    // The wanted and the other results are separate lists, and each can hold one or several item
    // ids.
    EXPECT_EQ(m_data->getFomulaInfo(1000001).Other_Npctype_Create, (std::vector<std::uint32_t>{11500001, 11500002}));

    const GLOBAL_HUNTFATE_INFO hunter = m_data->getHuntFateInfo(1);
    EXPECT_STREQ(hunter.HunterName, "凡人");
    EXPECT_EQ(hunter.Fatein, (std::vector<std::uint32_t>{13010001, 13020001, 13030001, 13040001}));
    // Rates match Fatein by index and add up to 10000, so the first fate has 4000 of 10000, or 40
    // percent.
    EXPECT_EQ(hunter.FateRate, (std::vector<std::uint32_t>{4000, 3000, 2000, 1000}));
    EXPECT_EQ(hunter.CoinSpent, 1000u);
    EXPECT_EQ(hunter.SoulSpent, 10u);
}
