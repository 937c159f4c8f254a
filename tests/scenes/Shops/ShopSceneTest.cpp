// The goods grid, its paging, the tap, the touch switch and the purchase as
// the four shops share them, seen through the silver shop and the malls.
#include "scenes/Shops/ShopsFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Drives real taps against shop tables the test writes itself, so a page count or a place in a row
// follows from the ids passed in, not from the shipped goods. The paging helpers only tap: a page
// slide still has to be stepped through before the grid or the page label can be checked.
class ShopSceneTest : public ShopsTest {
protected:
    // One shop row of level 0 with these goods.
    void useShopGoods(const std::vector<std::uint32_t>& ids) {
        // With no ids the table holds its header alone, which gives a shop without a single good
        // rather than a row with an empty list.
        std::vector<std::string> rows = {shopHeader()};
        if (!ids.empty()) rows.push_back("1\t101\t0\t" + list(ids));
        useTables({{"shop.txt", rows}});
    }
    // The menus stand in the order of the shown goods, one to a cell. An entry that is no node
    // gives (-1, -1), which matches none of the positions the tests expect, so the comparison
    // fails instead of crashing.
    engine::Point menuPosition(std::size_t i) const {
        auto* menu = dynamic_cast<engine::Node*>(shop()->getCommodityMenus()->objectAtIndex(i));
        return menu ? menu->getPosition() : engine::Point(-1, -1);
    }
    void pageDown() { tap(item("m_btnPageDown")); }
    void pageUp() { tap(item("m_btnPageUp")); }
};

TEST_F(ShopSceneTest, ShowsNineGoodsAPageAndTheBalances) {
    ASSERT_NE(openShop("ShopScene"), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    // Pet room level 1: the 101 row.
    EXPECT_THAT(shownGoods(), ElementsAre(10010004, 11302011, 11400101, 10021004, 11302012, 11400102));
    EXPECT_EQ(labelText("m_lblPageNum"), "1 / 1");
    EXPECT_EQ(labelText("m_lblMoney"), "5000");
    EXPECT_EQ(labelText("m_lblGlod"), "100");
    EXPECT_EQ(labelText("m_lblPayGlod"), "50");
    EXPECT_EQ(cell(11400101)->getPriceLabel()->getString(), "300银两");
    // The grid fills row by row: three columns 142 apart (98, 240, 382), then the next row 52
    // lower (194 to 142). Six goods therefore take two full rows.
    const engine::Point expected[] = {{98, 194}, {240, 194}, {382, 194}, {98, 142}, {240, 142}, {382, 142}};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(menuPosition(i), expected[i]) << i;
    EXPECT_TRUE(shop()->isTouchGiven());
}

// Walks from the first page to the last for counts around the page size. Pages are the goods
// divided by nine, rounded up, but at least one: 0 and 9 goods give one page, 10 and 18 give two,
// with 10 - 9 = 1 good on the last.
TEST_F(ShopSceneTest, PagesHoldNineGoodsAndTheEndsSayWhereTheyAre) {
    struct Case {
        std::size_t goods;
        const char* first;  // the label on the first page
        const char* last;   // the label on the last page
        std::size_t onLast;
    } cases[] = {
        {0, "1 / 1", "1 / 1", 0}, {9, "1 / 1", "1 / 1", 9}, {10, "1 / 2", "2 / 2", 1}, {18, "1 / 2", "2 / 2", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goods);
        // The table has to be in place before the shop opens, so each count gets its own table and
        // its own shop.
        useShopGoods(equipment(c.goods));
        openShop("ShopScene");
        EXPECT_EQ(shop()->getCommodityCount(), static_cast<int>(c.goods));
        EXPECT_EQ(labelText("m_lblPageNum"), c.first);
        EXPECT_EQ(shownGoods().size(), std::min<std::size_t>(c.goods, 9));

        pageUp();
        EXPECT_THAT(dialogMessages(), ElementsAre("已经是第一页"));
        EXPECT_EQ(dialogs()[0]->getTitleLabel()->getString(), "提示");
        EXPECT_EQ(dialogs()[0]->buttonTitle(0), "OK");
        // The dialog must be gone before the other end is tried, because the later check expects
        // exactly one message among the open dialogs.
        tap(dialogs()[0]->getButton(0));
        stepSeconds(0.2);

        if (c.goods > 9) {
            pageDown();
            // The page is counted from zero, so 1 here is what the label will call page 2.
            EXPECT_EQ(shop()->getPage(), 1) << "the page changes as the slide starts";
            stepSeconds(0.25);
        }
        EXPECT_EQ(labelText("m_lblPageNum"), c.last);
        EXPECT_EQ(shownGoods().size(), c.onLast);
        if (c.goods == 10) {
            EXPECT_THAT(shownGoods(), ElementsAre(equipment(10).back()));
            EXPECT_EQ(menuPosition(0), engine::Point(98, 194)) << "the lone good stands first";
        }
        // With up to nine goods the first page is also the last, so this tap meets the end without
        // any slide before it.
        pageDown();
        EXPECT_THAT(dialogMessages(), ElementsAre("已经是最后一页"));
        tap(dialogs()[0]->getButton(0));
        stepSeconds(0.2);
    }
}

TEST_F(ShopSceneTest, ThePageSlidesOutAndBackAndTheGridIsRebuiltWhenItIsBack) {
    setBuildingLevel(15);  // four rows, 24 goods, three pages
    openShop("ShopScene");
    engine::Layer* grid = shop()->getCommodityLayer();
    // Kept as the reference for three checks: unchanged in mid-slide, different on page two, and
    // the same again after paging back.
    const std::vector<std::uint32_t> first = shownGoods();
    pageDown();
    stepFrames(3);  // 0.05 s of the first 0.1 s
    EXPECT_LT(grid->getPositionX(), 0.f) << "out to the left";
    EXPECT_EQ(shownGoods(), first) << "the old page until the slide ends";
    stepSeconds(0.2);
    EXPECT_EQ(grid->getPosition(), engine::Point(0, 0));
    EXPECT_EQ(labelText("m_lblPageNum"), "2 / 3");
    EXPECT_EQ(shownGoods().size(), 9u);
    EXPECT_NE(shownGoods(), first);

    pageUp();
    stepFrames(3);
    EXPECT_GT(grid->getPositionX(), 0.f) << "the previous page slides out to the right";
    stepSeconds(0.2);
    EXPECT_EQ(shownGoods(), first);
}

// The page number moves with the tap and not with the end of the slide, so the second tap counts
// on from 1 to 2 although the first slide is still running.
TEST_F(ShopSceneTest, TwoQuickNextPageTapsRunTwoSlidesAndEndOnTheThirdPage) {
    setBuildingLevel(15);
    openShop("ShopScene");
    pageDown();
    pageDown();
    EXPECT_EQ(shop()->getPage(), 2);
    EXPECT_EQ(shop()->getCommodityLayer()->numberOfRunningActions(), 2u);
    stepSeconds(0.3);
    EXPECT_EQ(shop()->getCommodityLayer()->numberOfRunningActions(), 0u);
    EXPECT_EQ(labelText("m_lblPageNum"), "3 / 3");
    // The last six goods: rows 104's, each once though both slides rebuilt.
    EXPECT_THAT(shownGoods(), ElementsAre(10142004, 11302023, 11400107, 10214004, 11302024, 11400101));
    // Each slide ends in a rebuild of the same layer. Six children show that the second rebuild
    // replaced the cells of the first; had it added to them there would be twelve.
    EXPECT_EQ(shop()->getCommodityLayer()->getChildrenCount(), 6u);
}

TEST_F(ShopSceneTest, CurrenciesAndNothingAreNeverShownButStillCountForTheRowsPlaces) {
    // Five of the seven entries are left out: the 0 and the ids beginning with 98 or 99. The two
    // goods that remain sit at places 1 and 6, counted from zero.
    const std::vector<std::uint32_t> row = {99000000, 11400101, 98000001, 0, 99999999, 98999999, 11400102};
    for (const char* screen : {"ShopScene", "MallScene"}) {
        SCOPED_TRACE(screen);
        useTables({{"shop.txt", {shopHeader(), "1\t101\t0\t" + list(row)}},
                   {"mall.txt", {mallHeader(), "1\t10001\t0\t" + list(row) + "\t0\t100"}}});
        openShop(screen);
        EXPECT_THAT(shownGoods(), ElementsAre(11400101, 11400102));
        EXPECT_EQ(labelText("m_lblPageNum"), "1 / 1");
        EXPECT_EQ(shop()->getCommodityCount(), 2);
        tap(cell(11400102));
        // 11400102 is the second cell on screen but the seventh entry of its row. The index has to
        // be 6, since a purchase names its good by the place in the row.
        EXPECT_EQ(shop()->getSelectIndex(), 6u) << "the place in the row's own list";
    }
}

TEST_F(ShopSceneTest, AGoodInTwoRowsIsShownTwiceAndBoughtFromTheLastPlaceThatListsIt) {
    setBuildingLevel(15);  // 11400101 is third in row 101 and sixth in row 104
    openShop("ShopScene");
    pageDown();
    pageDown();
    stepSeconds(0.3);
    ASSERT_EQ(cells(11400101).size(), 1u) << "its second cell is on the last page";
    pageUp();
    pageUp();
    stepSeconds(0.3);
    ASSERT_EQ(cells(11400101).size(), 1u);
    tap(cell(11400101));
    ASSERT_NE(popUp(), nullptr);
    tap(popUpItem("m_btnBuy"));
    // The tapped cell comes from row 101, place 2, but the request names row 104, place 5, the
    // sixth good counted from zero. The place is looked up by item id, and the later listing wins.
    EXPECT_THAT(newBodies(1), ElementsAre(buyRequest(0, 104, 5)));
}

TEST_F(ShopSceneTest, ATapOpensThePopUpOfTheGoodsKindOverTheShop) {
    struct Case {
        std::uint32_t good;
        const char* popUp;  // nullptr: none
    } cases[] = {
        {10010004, "BuyEquipScene"},      // Subtype 0
        {10410004, "BuyEquipScene"},      // 4
        {11110003, "BuyCommodityScene"},  // 5
        {11302011, "BuyCommodityScene"},  // 8
        {12110001, "BuyCommodityScene"},  // 101
        {12300001, "BuyCommodityScene"},  // 102
        {13010001, nullptr},              // 10, a fate stone
    };
    std::vector<std::uint32_t> ids;
    for (const Case& c : cases) ids.push_back(c.good);
    // All seven goods go into one row and fit on one page, so every cell can be tapped without
    // paging.
    useShopGoods(ids);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.good);
        // Opening the shop anew for each good leaves no pop-up from the case before, which would
        // hold back the tap.
        openShop("ShopScene");
        tap(cell(c.good));
        if (!c.popUp) {
            EXPECT_EQ(popUp(), nullptr);
            EXPECT_TRUE(shop()->isTouchGiven());
            continue;
        }
        BuyPopUpLayer* open = popUp();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->getClassName(), c.popUp);
        EXPECT_EQ(open->getParent()->getParent(), shop()) << "the pop-up's scene node is the shop's child";
        EXPECT_EQ(open->getGoods().itemTypeId, c.good);
        EXPECT_EQ(open->getGoods().strengthenLevel, 0);
        EXPECT_EQ(open->getConsumptionType(), CONSUMPTION_TYPE_COIN);
        EXPECT_FALSE(shop()->isTouchGiven());
        // Two things are switched off together: the cells' own menus, which isTouchGiven tells of,
        // and the screen's menu with its tabs, paging and close buttons.
        EXPECT_FALSE(findByName<engine::Menu>("m_menu")->isEnabled());
    }
}

TEST_F(ShopSceneTest, WhileAPopUpIsOpenNothingOfTheShopTakesATouchAndClosingGivesThemBack) {
    openShop("ShopScene");
    tap(cell(11400101));
    ASSERT_NE(popUp(), nullptr);
    // Each cell has a menu of its own, so the switch has to reach every entry of the array; a
    // single one left on would take taps through the pop-up.
    for (engine::Ref* object : *shop()->getCommodityMenus())
        EXPECT_FALSE(dynamic_cast<engine::Menu*>(object)->isTouchEnabled());
    // A tap where a cell lies under the pop-up opens no second one.
    tapAt(centreOf(cell(10010004)));
    EXPECT_EQ(findAll<BuyPopUpLayer>().size(), 1u);
    tap(popUpItem("m_btnClose"));
    EXPECT_EQ(popUp(), nullptr);
    EXPECT_TRUE(shop()->isTouchGiven());
    for (engine::Ref* object : *shop()->getCommodityMenus())
        EXPECT_TRUE(dynamic_cast<engine::Menu*>(object)->isTouchEnabled());
    // A tap on the same cell that was dead under the pop-up shows that touches really work again,
    // beyond what the flags say.
    tap(cell(10010004));
    EXPECT_NE(popUp(), nullptr);
}

// The rebuild at the end of a slide makes new menus after the pop-up has already switched the old
// ones off. They must take over the current touch state, or the new page would react beneath the
// pop-up.
TEST_F(ShopSceneTest, APageBuiltWhileAPopUpIsOpenTakesNoTouchesEither) {
    setBuildingLevel(15);
    openShop("ShopScene");
    pageDown();
    // Taps are not blocked while the page slides.
    tap(cell(10010004));
    ASSERT_NE(popUp(), nullptr);
    // Long enough for the slide to end and the grid to be rebuilt, so the menus checked below are
    // those of page two.
    stepSeconds(0.3);
    ASSERT_EQ(labelText("m_lblPageNum"), "2 / 3");
    for (engine::Ref* object : *shop()->getCommodityMenus())
        EXPECT_FALSE(dynamic_cast<engine::Menu*>(object)->isTouchEnabled());
    tap(popUpItem("m_btnClose"));
    for (engine::Ref* object : *shop()->getCommodityMenus())
        EXPECT_TRUE(dynamic_cast<engine::Menu*>(object)->isTouchEnabled());
}

TEST_F(ShopSceneTest, TheBackKeyWithAPopUpOpenClosesThePopUpAndKeepsTheShop) {
    openShop("ShopScene");
    tap(cell(11400101));
    ASSERT_NE(popUp(), nullptr);
    pressBack();
    stepSeconds(0.3);
    EXPECT_EQ(popUp(), nullptr);
    EXPECT_EQ(runningScreen(), "ShopScene");
    EXPECT_TRUE(shop()->isTouchGiven());
    // With the pop-up gone the same key now reaches the shop and leaves it for the town.
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

TEST_F(ShopSceneTest, ThePurchaseSendsTheRowAndPlaceAndWaitsBehindTheLoadingDialog) {
    openShop("ShopScene");
    buy(11400101);
    // Shop 0, row 101, place 2: 11400101 is the third good of its row, and places count from zero.
    EXPECT_THAT(newBodies(1), ElementsAre(buyRequest(0, 101, 2)));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(shop()->isPurchaseOutstanding());
    EXPECT_EQ(popUp(), nullptr) << "the pop-up leaves with the purchase";
    EXPECT_TRUE(shop()->isTouchGiven());
}

// A well-formed answer ends the wait whatever it says, but only a success of operation 5 makes the
// shop read the balances again. A body one byte short is dropped unread, so the purchase stays out
// and the loading dialog stays up.
TEST_F(ShopSceneTest, TheItemResultIsTakenOnlyWhileThePurchaseIsOut) {
    struct Case {
        const char* what;
        std::uint32_t result, operation;
        std::size_t size;  // of the body
        const char* tip;   // "" none
        bool balancesRead;
        bool stillOut;
    } cases[] = {
        {"bought", 0, 5, 18, "恭喜,购买成功!", true, false},
        {"refused", 1, 5, 18, "购买失败，系统错误！", false, false},
        {"another operation", 0, 9, 18, "", false, false},
        {"one byte short", 0, 5, 17, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before left 4700 in the store, so the silver is set back before the shop opens
        // and reads it.
        changeAvatar([](SAvatarInfoToClient& a) { a.silver = 5000; });
        openShop("ShopScene");
        clearLog();
        buy(11400101);
        newBodies(1);
        // The dispatcher has applied the pushes before the answer.
        changeAvatar([](SAvatarInfoToClient& a) { a.silver = 4700; });
        Bytes body = game(21, 17).u32(c.result).u32(c.operation);
        // Sets the length the case asks for; 17 is one less than the 18 bytes the accepted answers
        // have.
        body.resize(c.size);
        serverSends(*m_game, body);
        EXPECT_EQ(toast(), c.tip);
        // The store already holds 4700 in every case. A label still at 5000 shows that the shop
        // did not read the balances again.
        EXPECT_EQ(labelText("m_lblMoney"), c.balancesRead ? "4700" : "5000");
        EXPECT_EQ(shop()->isPurchaseOutstanding(), c.stillOut);
        EXPECT_EQ(loadingShown(), c.stillOut);
        if (c.stillOut) {
            EXPECT_TRUE(loggedContaining("ShopScene: item result of 17 bytes dropped"));
        }
        // The toast and the dialog outlive the case. A tip left from "refused" would be read as
        // the answer to "another operation", which expects none.
        TipsDialog::releaseTipsDialog();
        LoadingDialog::sharedDialog()->dismiss(0, false);
    }
}

// First an answer with no purchase out, then one that arrives on a new connection after the old
// one broke. Neither may show a toast, since the broken connection ends the purchase it carried.
TEST_F(ShopSceneTest, AnAnswerNobodyAskedForAndOneAfterTheConnectionWentDownAreIgnored) {
    openShop("ShopScene");
    answerPurchase(0);
    EXPECT_EQ(toast(), "");
    buy(11400101);
    newBodies(1);
    m_game->abort();
    // The client notices the break only as frames run, so the test waits for the purchase to be
    // given up before it connects again.
    ASSERT_TRUE(stepUntil([&] { return !shop()->isPurchaseOutstanding(); }));
    connectGame();
    // The new connection starts its own list of sent bodies, so the count of those already seen
    // starts again too.
    m_seenBodies = 0;
    answerPurchase(0);
    EXPECT_EQ(toast(), "");
}

TEST_F(ShopSceneTest, TheTabsAndCloseReplaceTheShop) {
    // Must come before any shop opens: the discount tab is shown or hidden once, as the shop
    // loads, and three of the cases tap it.
    GlobalData::sharedData()->setDiscountMallOpened(true);
    struct Case {
        const char* shop;
        const char* button;
        const char* screen;
    } cases[] = {
        {"ShopScene", "m_btnGlodMall", "MallScene"},
        {"ShopScene", "m_btnDiscountMall", "DiscountMallScene"},
        {"ShopScene", "m_btnGlamourMall", "GlamourShopScene"},
        {"ShopScene", "m_btnClose", "MainScene"},
        {"MallScene", "m_btnCoinMall", "ShopScene"},
        {"MallScene", "m_btnDiscountMall", "DiscountMallScene"},
        {"MallScene", "m_btnGlamourMall", "GlamourShopScene"},
        {"MallScene", "m_btnClose", "MainScene"},
        {"DiscountMallScene", "m_btnCoinMall", "ShopScene"},
        {"DiscountMallScene", "m_btnGlodMall", "MallScene"},
        {"DiscountMallScene", "m_btnGlamourMall", "GlamourShopScene"},
        {"DiscountMallScene", "m_btnClose", "MainScene"},
        {"GlamourShopScene", "m_btnGlodMall", "MallScene"},
        {"GlamourShopScene", "m_btnCoinMall", "ShopScene"},
        {"GlamourShopScene", "m_btnDiscountMall", "DiscountMallScene"},
        {"GlamourShopScene", "m_btnClose", "MainScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shop) + " " + c.button);
        openShop(c.shop);
        tap(item(c.button));
        EXPECT_TRUE(awaitScreen(c.screen));
    }
    // The back key leads to the town from each shop, just as close does.
    for (const char* name : {"ShopScene", "MallScene", "DiscountMallScene", "GlamourShopScene"}) {
        SCOPED_TRACE(name);
        openShop(name);
        pressBack();
        EXPECT_TRUE(awaitScreen("MainScene"));
    }
}

TEST_F(ShopSceneTest, TheDiscountTabShowsOnlyWhenTheDiscountMallWasOpenAsTheShopLoaded) {
    for (const char* name : {"ShopScene", "MallScene", "GlamourShopScene"}) {
        for (bool opened : {false, true}) {
            SCOPED_TRACE(std::string(name) + (opened ? " open" : " closed"));
            GlobalData::sharedData()->setDiscountMallOpened(opened);
            openShop(name);
            EXPECT_EQ(item("m_btnDiscountMall")->isVisible(), opened);
            // Turns the flag over under the open shop. The frames stepped next would let a shop
            // that keeps reading it change the tab, in either direction.
            GlobalData::sharedData()->setDiscountMallOpened(!opened);
            stepSeconds(0.2);
            EXPECT_EQ(item("m_btnDiscountMall")->isVisible(), opened) << "read once";
        }
    }
}

}  // namespace
