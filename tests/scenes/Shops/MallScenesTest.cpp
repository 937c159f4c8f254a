// What the three malls add to the shared grid: hot goods first, the VIP and
// hot badges, the VIP gate, the discount mall's prices and time left, and
// the glamour shop's prices and balance.
#include "CoreFramework/CFDate.h"
#include "scenes/Shops/ShopsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Several cases replace mall.txt or Charmall.txt with a few rows. In those rows the second field
// is the id that a purchase names, the third the VIP level and the fourth the goods, parted by
// "$". In mall.txt the hot goods and the discount in percent follow; in Charmall.txt the prices
// and then the hot goods. A hot field of 0 marks none.
class MallScenesTest : public ShopsTest {
protected:
    // Looks through the direct children of the cell for a sprite showing the named frame. The cast
    // passes over children of other kinds, such as labels. Null means that the badge is absent,
    // which several checks rely on.
    static engine::Sprite* badge(SVCommodityCell* c, const std::string& frame) {
        for (unsigned int i = 0; i < c->getChildrenCount(); ++i) {
            auto* sprite = dynamic_cast<engine::Sprite*>(c->getChildAt(i));
            if (sprite && sprite->getDisplayFrameName() == frame) return sprite;
        }
        return nullptr;
    }
};

TEST_F(MallScenesTest, TheStonesMallListsItsTabHotGoodsFirst) {
    ASSERT_NE(openShop("MallScene"), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_EQ(shop()->getCommodityCount(), 25);
    // A page holds nine cells, so 25 goods need three pages: 9 + 9 + 7.
    EXPECT_EQ(labelText("m_lblPageNum"), "1 / 3");
    // The hot goods of rows 10001, 10002 and 10003, then the rest in table order.
    EXPECT_THAT(shownGoods(),
                ElementsAre(12300001, 12110003, 12140003, 12300002, 12600001, 12600002, 11400106, 12110001, 12110002));
    EXPECT_EQ(cell(12300001)->getPriceLabel()->getString(), "50仙石");
    EXPECT_EQ(labelText("m_lblGlod"), "100");
    EXPECT_EQ(labelText("m_lblCoin"), "5000");
    EXPECT_EQ(labelText("m_lblPayGlod"), "50");
}

TEST_F(MallScenesTest, AHotGoodListedLaterAndAHotIdNoRowListsChangeTheOrderAsTheyShould) {
    // 11400103 and 11400105 are hot, so they move to the front and the others keep their table
    // order. 12300001 is marked hot but stands in no row's list of goods, so it adds no cell.
    useTables({{"mall.txt",
                {mallHeader(), "1\t10001\t0\t11400101$11400102$11400103\t11400103$12300001\t100",
                 "2\t10002\t0\t11400104$11400105\t11400105\t100"}}});
    openShop("MallScene");
    EXPECT_THAT(shownGoods(), ElementsAre(11400103, 11400105, 11400101, 11400102, 11400104));
}

TEST_F(MallScenesTest, BadgesMarkGoodsForVipLevelsAndHotGoodsWhateverThePlayersLevel) {
    struct Case {
        const char* mall;
        // 140 - 15 puts the right edge of the 30-wide badge at 140; a centre of 30 makes it span
        // 15 to 45.
        float vipX;  // the VIP badge's centre in the cell
    } cases[] = {{"MallScene", 140 - 15}, {"DiscountMallScene", 30}, {"GlamourShopScene", 140 - 15}};
    // The same four goods are laid out for each mall: rows 10001 and 10002 of mall.txt for the
    // stones mall, 50001 and 50002 for the discount mall, and Charmall.txt for the glamour shop.
    // One set of expectations then serves all three.
    useTables({{"mall.txt",
                {mallHeader(), "1\t10001\t0\t11400101$11400102\t11400102\t100",
                 "2\t10002\t2\t11400103$11400104\t11400104\t100", "3\t50001\t0\t11400101$11400102\t11400102\t80",
                 "4\t50002\t2\t11400103$11400104\t11400104\t100"}},
               {"Charmall.txt",
                {glamourHeader(), "1\t10001\t0\t11400101$11400102\t10$20\t11400102",
                 "2\t10002\t2\t11400103$11400104\t30$40\t11400104"}}});
    // Level 5 satisfies the rows asking for level 2, so a badge shown just to players who fall
    // short would be missed here.
    setVip(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mall);
        openShop(c.mall);
        EXPECT_THAT(shownGoods(), ElementsAre(11400102, 11400104, 11400101, 11400103));
        // The goods cover the four combinations: 11400101 has no badge, 11400102 only the hot one,
        // 11400103 only the VIP one and 11400104 both.
        for (std::uint32_t good : {11400101u, 11400102u}) EXPECT_EQ(badge(cell(good), "Shop_imgVipLabel.png"), nullptr);
        for (std::uint32_t good : {11400101u, 11400103u})
            EXPECT_EQ(badge(cell(good), "Mall_imgHotSaleLabel.png"), nullptr);
        engine::Sprite* vip = badge(cell(11400103), "Shop_imgVipLabel.png");
        ASSERT_NE(vip, nullptr) << "shown though the player's level is above it";
        EXPECT_EQ(vip->getContentSize(), engine::Size(30, 16));
        EXPECT_EQ(vip->getPosition(), engine::Point(c.vipX, 12));
        engine::Sprite* hot = badge(cell(11400104), "Mall_imgHotSaleLabel.png");
        ASSERT_NE(hot, nullptr);
        EXPECT_NEAR(hot->getPositionX(), 15, 1e-4);
        // 16 x 7 / 6 is about 18.667, which a float cannot hold exactly, hence the tolerance.
        EXPECT_NEAR(hot->getPositionY(), 16.f * 7 / 6, 1e-4);
        ASSERT_NE(badge(cell(11400104), "Shop_imgVipLabel.png"), nullptr);
    }
}

TEST_F(MallScenesTest, AGoodAboveThePlayersVipLevelIsRefusedBeforeAnyPopUp) {
    // Row 10003 asks for VIP level 3; row 10001 for none.
    struct Case {
        // Level 2 falls short of 3 and is refused, while level 3 itself passes: the gate asks for
        // at least the row's level.
        std::uint8_t vip;
        std::uint32_t good;
        bool opens;
    } cases[] = {{2, 12140003, false}, {3, 12140003, true}, {0, 12300001, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "VIP " << int(c.vip) << " " << c.good);
        setVip(c.vip);
        openShop("MallScene");
        tap(cell(c.good));
        if (c.opens) {
            EXPECT_NE(popUp(), nullptr);
            EXPECT_THAT(dialogMessages(), IsEmpty());
            continue;
        }
        EXPECT_EQ(popUp(), nullptr);
        EXPECT_THAT(dialogMessages(), ElementsAre("需要VIP等级3才能购买该物品!"));
        EXPECT_EQ(dialogs()[0]->buttonTitle(0), "OK");
        // No pop-up opened, so the shop must not have given up its touches.
        EXPECT_TRUE(shop()->isTouchGiven());
        EXPECT_THAT(newBodies(), IsEmpty());
        // Dismissed and given time to go, so that the next case, which expects no dialog, does not
        // find this one.
        tap(dialogs()[0]->getButton(0));
        stepSeconds(0.2);
    }
}

// The two lookups run in opposite directions. The gate and the badges take the first row listing
// 11400101, row 10001 at level 0, so neither of its two cells has a VIP badge. The purchase takes
// the last, so the request names row 10002 although that row asks for level 3.
TEST_F(MallScenesTest, AGoodInTwoRowsNeedsTheFirstRowsLevelAndIsBoughtFromTheLast) {
    useTables({{"mall.txt",
                {mallHeader(), "1\t10001\t0\t11400101$11400102\t0\t100", "2\t10002\t3\t11400103$11400101\t0\t100"}}});
    openShop("MallScene");
    EXPECT_EQ(cells(11400101).size(), 2u);
    EXPECT_EQ(shop()->vipRequirement(11400101), 0u);
    EXPECT_EQ(badge(cells(11400101)[0], "Shop_imgVipLabel.png"), nullptr);
    EXPECT_EQ(badge(cells(11400101)[1], "Shop_imgVipLabel.png"), nullptr);
    tap(cells(11400101)[0]);
    ASSERT_NE(popUp(), nullptr) << "VIP 0 passes the first row's gate";
    tap(popUpItem("m_btnBuy"));
    EXPECT_THAT(newBodies(1), ElementsAre(buyRequest(1, 10002, 1)));
}

// The factor is taken once, from the Discount of the first row: 80 / 100 = 0.8. It applies to
// goods of later rows as well, whatever their own Discount says, so an item of 30 stones costs 24.
TEST_F(MallScenesTest, TheDiscountMallPricesEveryGoodAtItsFirstRowsDiscount) {
    ASSERT_NE(openShop("DiscountMallScene"), nullptr);
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_FLOAT_EQ(shop()->getDiscount(), 0.8f);
    // Hot first: 12600001 (row 50001), 11120002 (row 50002, whose own Discount is 100).
    EXPECT_THAT(shownGoods(), ElementsAre(12600001, 11120002, 12300002, 11400104, 12600002, 11110004, 10021004));
    EXPECT_EQ(cell(12600001)->getPriceLabel()->getString(), "24仙石");
    EXPECT_EQ(cell(11120002)->getPriceLabel()->getString(), "24仙石") << "30 at the first row's 80";
    EXPECT_EQ(cell(11400104)->getPriceLabel()->getString(), "4仙石") << "5 x 0.8, the fraction dropped";

    // The pop-up checks the price shown.
    tap(cell(12600001));
    ASSERT_NE(popUp(), nullptr);
    EXPECT_EQ(popUp()->getConsumptionType(), CONSUMPTION_TYPE_DISCOUNT);
    EXPECT_EQ(popUp()->getGoods().Gold_cost, 24u);
    tap(popUpItem("m_btnBuy"));
    EXPECT_THAT(newBodies(1), ElementsAre(buyRequest(2, 50001, 2)));
}

TEST_F(MallScenesTest, ADiscountMallWithoutRowsListsNothingAtTheFullPrice) {
    // The one row left belongs to the stones mall. Without a row to take a discount from, the
    // factor falls back to 1, and the page count stays at 1 instead of dropping to 0.
    useTables({{"mall.txt", {mallHeader(), "1\t10001\t0\t11400101\t0\t100"}}});
    openShop("DiscountMallScene");
    EXPECT_FLOAT_EQ(shop()->getDiscount(), 1.f);
    EXPECT_EQ(labelText("m_lblPageNum"), "1 / 1");
    EXPECT_THAT(shownGoods(), IsEmpty());
}

TEST_F(MallScenesTest, TheDiscountMallShowsTheTimeLeftUntilTheEventEnds) {
    // Operation 1201 ends at 2099-12-31 23:59:59.
    struct Case {
        const char* what;
        // Year, month, day, hour, minute, second. Only whole hours are shown: from 21:30:00 to
        // 23:59:59 is 2:29:59, shown as 02. From the 29th at 10:00:00 it is 2 days and 13:59:59,
        // shown as 02 and 13. Days are not folded into months or cut to two digits, so 365 appears
        // in full, and past the end the time stays at zero.
        std::uint32_t now[6];
        const char* shown;
    } cases[] = {
        {"two hours", {2099, 12, 31, 21, 30, 0}, "还剩下00天02小时"},
        {"two days and a half", {2099, 12, 29, 10, 0, 0}, "还剩下02天13小时"},
        {"forty days ahead", {2099, 11, 21, 23, 59, 59}, "还剩下40天00小时"},
        {"a year ahead", {2098, 12, 31, 23, 59, 59}, "还剩下365天00小时"},
        {"at the end", {2099, 12, 31, 23, 59, 59}, "还剩下00天00小时"},
        {"after the end", {2100, 1, 2, 8, 0, 0}, "还剩下00天00小时"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock is set before the shop opens, as the label is read straight after opening.
        setNow(c.now[0], c.now[1], c.now[2], c.now[3], c.now[4], c.now[5]);
        openShop("DiscountMallScene");
        EXPECT_EQ(labelText("m_lblRemainTime"), c.shown);
    }
    auto* label = findByName<coreframework::CFLabelStroke>("m_lblRemainTime");
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getLineWidth(), 1.f);
    EXPECT_EQ(label->getLineColor(), engine::Color3B(0, 0, 0));
}

TEST_F(MallScenesTest, TheTimeLeftIsEmptyWithoutTheDateOrTheEvent) {
    // An empty optional stands for a device that gives no date. The label is then left blank and
    // the reason logged.
    coreframework::CFDatePlatform::setSource([] { return std::optional<coreframework::CFDeviceDate>(); });
    openShop("DiscountMallScene");
    EXPECT_EQ(labelText("m_lblRemainTime"), "");
    EXPECT_TRUE(loggedContaining("DiscountMallScene: no time left to show (no current date)"));

    // The date is back, so what is missing now is the event: the new table has operation 1 but not
    // 1201, and no end can be found.
    setNow(2099, 1, 1, 0, 0, 0);
    useTables({{"operation.txt",
                {"No.\tOperationID\tOperReq\tRewardtype\tForReward\tOperName\tTimetype\tRewardOverview\tOpenMoment\t"
                 "EndMoment\tOperInterview",
                 "1\t1\t0\t98000001\t0\ta\t0\tb\t24:01:01:00:00:00\t24:12:31:23:59:59\tc"}}});
    openShop("DiscountMallScene");
    EXPECT_EQ(labelText("m_lblRemainTime"), "");
    EXPECT_TRUE(loggedContaining("no time left to show (no end of the event)"));
}

TEST_F(MallScenesTest, TheGlamourShopSellsPricedGoodsAtTheirRowsPrice) {
    // Prices pair with goods by place: in row 10001, 10010004 costs 300 and 10020004 costs 350,
    // and the third good is left without one. 10010004 also stands second in row 10002, at 700, so
    // it gets two cells.
    useTables({{"Charmall.txt",
                {glamourHeader(), "1\t10001\t0\t10010004$10020004$10030004\t300$350\t10020004",
                 "2\t10002\t2\t10040004$10010004\t500$700\t0", "3\t20001\t0\t10110004\t100\t0"}}});
    setVip(2);
    ASSERT_NE(openShop("GlamourShopScene"), nullptr);
    EXPECT_TRUE(messageBoxes().empty());
    // 10030004 has no price; tab 2 is another shop's.
    EXPECT_THAT(shownGoods(), ElementsAre(10020004, 10010004, 10040004, 10010004));
    EXPECT_EQ(cells(10010004)[0]->getPriceLabel()->getString(), "300声望值");
    EXPECT_EQ(cell(10040004)->getPriceLabel()->getString(), "500声望值");
    // An unpriced id still counts for the VIP gate and the row search.
    EXPECT_EQ(shop()->vipRequirement(10030004), 0u);

    tap(cell(10020004));
    ASSERT_NE(popUp(), nullptr);
    EXPECT_EQ(popUp()->getConsumptionType(), CONSUMPTION_TYPE_GLAMOUR);
    EXPECT_EQ(popUp()->getGoods().Charm_cost, 350u) << "the row's price, not the item table's 100";
    tap(popUpItem("m_btnClose"));
    // 10010004 stands in both rows, and the purchase goes to row 10002, where it is the second
    // good: index 1 counting from zero, with the second price of "500$700".
    tap(cells(10010004)[0]);
    EXPECT_EQ(shop()->getSelectShopID(), 10002u) << "the last row listing it";
    EXPECT_EQ(shop()->getSelectIndex(), 1u);
    EXPECT_EQ(popUp()->getGoods().Charm_cost, 700u) << "the price of the place bought from";
}

// The stored points are unsigned, but the label reads the same 32 bits as signed, so 0xffffffff
// appears as -1.
TEST_F(MallScenesTest, TheGlamourBalanceIsSignedAndFollowsEveryAvatarPush) {
    changeAvatar([](SAvatarInfoToClient& a) { a.charmPoints = 1000; });
    openShop("GlamourShopScene");
    EXPECT_EQ(labelText("m_lblGlamour"), "1000");
    changeAvatar([](SAvatarInfoToClient& a) { a.charmPoints = 0xffffffffu; });
    serverSends(*m_game, game(21, 85).u8(38).u32(0xffffffffu));
    EXPECT_EQ(labelText("m_lblGlamour"), "-1");

    // The other shops do not follow it.
    openShop("MallScene");
    changeAvatar([](SAvatarInfoToClient& a) { a.silver = 1; });
    serverSends(*m_game, game(21, 85).u8(0).u32(1));
    // The stored silver is 1 by now, yet the stones mall still shows the 5000 it read on opening.
    EXPECT_EQ(labelText("m_lblCoin"), "5000");
}

TEST_F(MallScenesTest, TheMallsRefusalTipIsWrittenInAscii) {
    struct Case {
        const char* mall;
        const char* balance;
        const char* shown;
    } cases[] = {{"MallScene", "m_lblPayGlod", "50"},
                 {"DiscountMallScene", "m_lblPayGlod", "50"},
                 {"GlamourShopScene", "m_lblGlamour", "1000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mall);
        changeAvatar([](SAvatarInfoToClient& a) { a.charmPoints = 1000; });
        setGold(100, 50);
        openShop(c.mall);
        // The good bought is whichever comes first in each mall; the balances set above cover its
        // price, so a request goes out for the refusal to answer.
        buy(shownGoods().front());
        ASSERT_EQ(newBodies(1).size(), 1u);
        // Whatever the store holds now, a refusal reads no balance.
        setGold(0, 0);
        changeAvatar([](SAvatarInfoToClient& a) { a.charmPoints = 0; });
        answerPurchase(1);
        // The ASCII part is the punctuation: a plain comma and exclamation mark between and after
        // the Chinese words.
        EXPECT_EQ(toast(), "购买失败,系统错误!");
        // The store is empty by now, so the old figure can only remain if the refusal did not
        // refresh the label.
        EXPECT_EQ(labelText(c.balance), c.shown);
        // The tip is shared, and the next mall expects the same text; dropping it here keeps an
        // old tip from passing for the new one.
        TipsDialog::releaseTipsDialog();
    }
}

}  // namespace
