// Shop, mall, VIP, currency-pack and price-step records read from the shipped tables.
#include "data/StoreFixture.h"

using ShopRecords = StoreFixture;

// Goods are lists of item ids in table order, and each id leads to its item record.
TEST_F(ShopRecords, ShopAndMallRows) {
    const GLOBAL_SHOP_INFO shop = m_data->getShopInfo(102);
    EXPECT_EQ(shop.PethouseLv, 5u);
    EXPECT_EQ(shop.Itemlist,
              (std::vector<std::uint32_t>{10032004, 11302013, 11400103, 10044004, 11302014, 11400104}));

    const GLOBAL_MALL_INFO mall = m_data->getMallInfo(10003);
    // The ten-thousands of the id give the tab, so 10003 falls in tab 1, and 20001 and 30001 in
    // tabs 2 and 3.
    EXPECT_EQ(mall.MallID / 10000, 1u);  // its tab
    EXPECT_EQ(mall.VIPLvReq, 3u);
    EXPECT_EQ(mall.Itemlist.size(), 10u);
    EXPECT_EQ(mall.Hotlist, std::vector<std::uint32_t>{12140003});
    EXPECT_EQ(mall.Discount, 90u);
    // The stones bought in place by the strengthening screen.
    EXPECT_EQ(m_data->getMallInfo(20001).Itemlist, (std::vector<std::uint32_t>{11110003, 11110004, 11110006}));
    EXPECT_EQ(m_data->getMallInfo(30001).Itemlist, (std::vector<std::uint32_t>{11120001, 11120002, 11120003}));

    // Id 20001 also exists in the mall table read above, so an id means nothing without knowing
    // which of the two tables it belongs to.
    const GLOBAL_GLAMOUR_MALL_INFO glamour = m_data->getGlamourMallInfo(20001);
    EXPECT_EQ(glamour.Itemlist.size(), 9u);
    // Prices match items by index and this list is one shorter, so an index valid for Itemlist
    // must be checked against the price list before a price is read.
    EXPECT_EQ(glamour.CharmCostlist.size(), 8u);  // the last item has no price
    EXPECT_EQ(glamour.CharmCostlist.front(), 800u);
    EXPECT_EQ(glamour.Hotlist, std::vector<std::uint32_t>{12170003});
}

TEST_F(ShopRecords, VipLevelsAndPacks) {
    const GLOBAL_VIP_INFO vip = m_data->getVIPInfo(5);
    EXPECT_EQ(vip.PayGoldReq, 5000u);
    EXPECT_EQ(vip.TraningTimeLast, 6u);
    EXPECT_EQ(vip.TaxesTimes, 999u);  // unlimited, as silver collecting shows it
    EXPECT_EQ(vip.BuyTroptimes, 4u);
    EXPECT_FLOAT_EQ(vip.CoinCoef, 1.5f);
    // Each privilege line becomes a string of its own, and RedMark matches them by index: its 0
    // leaves the second line unmarked while the other three are marked.
    EXPECT_EQ(vip.Text, (std::vector<std::string>{"每日可购买体力4次", "每日可摇钱10次", "开启高级训练",
                                                  "训练时间延长至24小时"}));
    EXPECT_EQ(vip.RedMark, (std::vector<std::uint32_t>{1, 0, 1, 1}));
    EXPECT_EQ(vip.DirRefTimes, 2u);
    // Players without VIP are served by a row like the others, so level 0 must not be taken for a
    // missing record.
    EXPECT_EQ(m_data->getVIPInfo(0).BuyTroptimes, 2u);  // level 0 is a row

    const GLOBAL_91SHOP_INFO pack = m_data->get91ShopInfo(10003);
    EXPECT_STREQ(pack.BeenName, "300仙石");
    EXPECT_EQ(pack.BeenCount, 30u);
    EXPECT_EQ(pack.GoldCount, 300u);
    EXPECT_EQ(pack.GoldReward, 5u);
    EXPECT_STREQ(pack.Iconfor, "ItemIcon/gold_pack_3.png");
    EXPECT_EQ(pack.ExtraGold, 10u);
    const GLOBAL_ANDROIDPAY_INFO paid = m_data->getAndroidPayInfo(3);
    EXPECT_STREQ(paid.PaidName, "10元礼包");
    EXPECT_EQ(paid.RMBCount, 10u);
    EXPECT_EQ(paid.ChestItem, 11400131u);
    EXPECT_STREQ(paid.Iconfor, "ItemIcon/gold_pack_3.png");
}

// The thousands digit of the id decides which field receives the value: 101001 / 1000 % 10 is 1
// and fills T_Value1, while 132001 gives 2 and fills T_Value2.
TEST_F(ShopRecords, PriceStepsByTheDigitsOfTheirId) {
    struct Case {
        std::uint32_t id, time, value1, value2, group;
    };
    const Case cases[] = {
        {101001, 1, 10, 0, 1},  // thousands digit 1
        {121002, 3, 10, 0, 1},
        {132001, 1, 0, 2, 1},   // thousands digit 2
        {191004, 46, 90, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const GLOBAL_TIMES_INFO times = m_data->getTimesInfo(c.id);
        EXPECT_EQ(times.TimesID, c.id);
        EXPECT_EQ(times.Time, c.time);
        // The field not chosen is expected to be exactly 0, so a value landing in the wrong one
        // fails two checks.
        EXPECT_EQ(times.T_Value1, c.value1);
        EXPECT_EQ(times.T_Value2, c.value2);
        EXPECT_EQ(times.TimesGroup, c.group);
    }
}
