// The shop, mall and glamour-mall pages over the shipped tables.
#include "data/StoreFixture.h"

using ShopPages = StoreFixture;

// A page holds the matching shop rows and, beside them, one flat list of goods built from the
// rows' item lists. At level 0 that is one row and its six goods.
TEST_F(ShopPages, TheShopOffersTheRowsOfThePetRoomLevel) {
    const GLOBAL_SHOP_ITEM first = m_data->getShopItem(0);
    ASSERT_EQ(first.Shops.size(), 1u);  // only rows of "PethouseLv" 0
    EXPECT_EQ(first.Shops[0].ShopID, 101u);
    ASSERT_EQ(first.Items.size(), 6u);
    for (std::size_t i = 0; i < first.Items.size(); ++i) {
        const GLOBAL_ITEM_DETAIL_INFO& goods = first.Items[i];
        EXPECT_EQ(goods.itemTypeId, first.Shops[0].Itemlist[i]);
        EXPECT_EQ(goods.Itemtype, first.Shops[0].Itemlist[i]);  // the item row is filled in
        EXPECT_EQ(goods.strengthenLevel, 0);
    }
    EXPECT_STREQ(first.Items[0].Name, "青铜剑");
    EXPECT_STREQ(first.Items[0].Icon_for, "ItemIcon/weapon_1_0.png");

    // Raising the level never removes a row; goods follow rows, then list order.
    std::size_t rows = 0;
    // Walks the levels upwards and carries the row count from one to the next, so a drop at any
    // level fails there.
    for (std::uint32_t level = 0; level <= 40; ++level) {
        const GLOBAL_SHOP_ITEM page = m_data->getShopItem(level);
        EXPECT_GE(page.Shops.size(), rows) << level;
        rows = page.Shops.size();
        std::size_t goods = 0;
        for (const GLOBAL_SHOP_INFO& shop : page.Shops) {
            EXPECT_LE(shop.PethouseLv, level);
            // The index runs on across rows, which makes Items the rows' lists joined end to end.
            // The checked access throws if the page has too few goods.
            for (std::uint32_t id : shop.Itemlist) EXPECT_EQ(page.Items.at(goods++).itemTypeId, id);
        }
        // Catches goods left over after the last row.
        EXPECT_EQ(goods, page.Items.size());
    }
    // After the loop this is the count at level 40.
    EXPECT_EQ(rows, 8u);
    EXPECT_EQ(m_data->getShopItem(40).Items.size(), 48u);
}

// The second argument picks the tab, and its rows' goods are joined into one list: three rows of
// tab 1 give 25 goods.
TEST_F(ShopPages, TheMallPageIsOneTab) {
    const GLOBAL_MALL_ITEM stones = m_data->getMallItem(7, 2);
    ASSERT_EQ(stones.Malls.size(), 1u);
    EXPECT_EQ(stones.Malls[0].MallID, 20001u);
    ASSERT_EQ(stones.Items.size(), 3u);
    EXPECT_EQ(stones.Items[2].itemTypeId, 11110006u);
    EXPECT_STREQ(stones.Items[2].Name, "高级幸运石");
    EXPECT_EQ(stones.Items[2].Gold_cost, 40u);

    const GLOBAL_MALL_ITEM first = m_data->getMallItem(0, 1);
    ASSERT_EQ(first.Malls.size(), 3u);
    EXPECT_EQ(first.Malls[0].MallID, 10001u);
    EXPECT_EQ(first.Malls[2].MallID, 10003u);
    EXPECT_EQ(first.Items.size(), 25u);
    // The first argument changes nothing.
    EXPECT_EQ(m_data->getMallItem(10, 1).Items.size(), 25u);
    // A tab without rows gives an empty page, not an error.
    const GLOBAL_MALL_ITEM none = m_data->getMallItem(0, 9);
    EXPECT_TRUE(none.Malls.empty());
    EXPECT_TRUE(none.Items.empty());
}

// The price is taken from the charm list at the item's own index and put in Coin_cost, so an item
// without a partner there has no price to show.
TEST_F(ShopPages, GlamourGoodsArePricedInCharm) {
    const GLOBAL_GLAMOUR_MALL_ITEM pets = m_data->getGlamourMallItem(0, 2);
    ASSERT_EQ(pets.Malls.size(), 1u);
    ASSERT_EQ(pets.Malls[0].Itemlist.size(), 9u);
    ASSERT_EQ(pets.Items.size(), 8u);  // nine items, eight prices: the ninth is not offered
    for (std::size_t j = 0; j < pets.Items.size(); ++j) {
        EXPECT_EQ(pets.Items[j].itemTypeId, pets.Malls[0].Itemlist[j]);
        EXPECT_EQ(pets.Items[j].Coin_cost, pets.Malls[0].CharmCostlist[j]);
    }
    EXPECT_EQ(pets.Items[0].Coin_cost, 800u);
    // The item row's own price is not the glamour price.
    EXPECT_NE(m_data->getItemInfo(pets.Items[0].itemTypeId).Coin_cost, 800u);

    const GLOBAL_GLAMOUR_MALL_ITEM first = m_data->getGlamourMallItem(0, 1);
    EXPECT_EQ(first.Malls.size(), 2u);
    EXPECT_EQ(first.Items.size(), 18u);
    // Tab 3 has no goods, and that too is an empty list.
    EXPECT_TRUE(m_data->getGlamourMallItem(0, 3).Items.empty());
}
