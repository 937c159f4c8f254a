// The egg page and, through it, what both goods pages share: the page of
// offers, the selection and the purchase, the good waiting in slot 0 with its
// pick-up and detail, the answers taken only while asked for, the tabs.
#include "scenes/Shops/TradeFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Keeps the bytes of every page reply as it reaches a receiver after the page.
class PageCopier : public coreframework::CFNetworkDelegate {
public:
    // The length is tested before the first two bytes are read, so a shorter message is passed
    // over. The bytes are copied during the call, which keeps them comparable after the buffer is
    // gone.
    void onSocketDidReadData(engine::ByteBuffer* data) override {
        if (data->length() >= 2 && data->bytes()[0] == 32 && data->bytes()[1] == 15)
            copies.emplace_back(data->bytes(), data->bytes() + data->length());
    }
    // One entry for each page reply, in order of arrival, so its size also tells how many came.
    std::vector<Bytes> copies;
};

// Drives the egg page by taps and scripted replies. A test usually opens the page, answers the
// page request, acts, and then compares the bodies sent since the last look with the expected
// ones, so each request has to be read off before the next one is checked.
class TradeEggSceneTest : public TradeTest {
protected:
    TradeEggScene* open() { return openPage<TradeEggScene>("TradeEggScene"); }
    TradeEggScene* page() const { return screen<TradeEggScene>(); }
    // Type 15 is the egg page's reply; the pet page's, type 14, is used below as one that this
    // page must ignore.
    void answerPage(std::uint16_t pages, const std::vector<trademsg::TradeGoodToClient>& offers) {
        answer(pageReply(15, pages, offers));
    }
    // The cells that can be tapped, by their goods ids.
    std::vector<std::uint64_t> enabledCells() const {
        // The button's state picks the cell and the page supplies the id, so one comparison covers
        // which cells are filled and in what order. Without offers the result is empty.
        std::vector<std::uint64_t> ids;
        for (int i = 0; i < 6; ++i)
            if (enabled("m_btnEggList[" + std::to_string(i) + "]")) ids.push_back(page()->getCellGoodsId(i));
        return ids;
    }
    // Opens the page on one offer and taps it.
    void select(std::uint32_t price) {
        // The offer has goods id 41 and sits in cell 0 of a single page, which is what the
        // purchase tests later look for. The price is left to the caller, to be set against the
        // player's stones.
        open();
        answerPage(1, {offer(41, kEgg, price)});
        tap(item("m_btnEggList[0]"));
        // A failed ASSERT leaves this helper only; the calling test runs on with nothing selected.
        ASSERT_TRUE(shownNamed("m_lyrEggInfo"));
    }
};

TEST_F(TradeEggSceneTest, BeforeItsFirstPageThePageShowsNothingAndAsksForPageZero) {
    ASSERT_NE(runScreen("TradeEggScene"), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    // Pages count from 0 in the request and from 1 on the label, so page index 2 of three reads
    // "3/3".
    EXPECT_THAT(newBodies(1), ElementsAre(game(32, 1).u16(0).bytes()));
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(labelText("m_lblPageNum"), "0/0");
    // The fixture's player has 100 gift and 50 bought stones; a sum of both would read 150.
    EXPECT_EQ(labelText("m_lblGloden"), "50") << "the bought stones alone";
    EXPECT_THAT(enabledCells(), IsEmpty());
    EXPECT_FALSE(enabled("m_btnPageUp"));
    EXPECT_FALSE(enabled("m_btnRecv"));
    EXPECT_FALSE(shownNamed("m_lblGetTips"));
    EXPECT_FALSE(shownNamed("m_lyrEggInfo"));
    EXPECT_FALSE(shownNamed("m_lyrGetInfo"));
    EXPECT_TRUE(logged("loading.....successed!"));
}

// A reply can hold records with goods id 0 between real ones. The page closes these gaps for its
// own cells, but the message buffer goes on to other receivers and must not be reordered in place.
TEST_F(TradeEggSceneTest, EmptyRecordsAmongFilledOnesGoBehindThemInThePagesOwnCopy) {
    open();
    PageCopier copier;
    // Added after the page is open, so that the page has handled the message by the time the
    // copier gets it.
    coreframework::CFNetwork::sharedNetwork()->addDelegate(&copier, true);
    // The ids arrive as 0, 7, 0, 9, 8, 0 and are expected in the cells as 7, 9, 8, 0, 0, 0: the
    // order of arrival is kept, not sorted by id or price.
    const Bytes reply = pageReply(15, 1,
                                  {offer(0, 0, 0), offer(7, kEgg, 30), offer(0, 0, 0), offer(9, kOtherEgg, 45),
                                   offer(8, kEgg, 20), offer(0, 0, 0)});
    serverSends(*m_game, reply);
    // The copier is a local object, so it is taken off before the first ASSERT that could end the
    // test early and leave the network with a dangling pointer.
    coreframework::CFNetwork::sharedNetwork()->removeDelegate(&copier, true);
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(enabledCells(), ElementsAre(7, 9, 8)) << "from the first cell on, in their order";
    EXPECT_EQ(page()->getCellGoodsId(3), 0u);
    // The tags remain the cell numbers and do not move with the records.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(item("m_btnEggList[" + std::to_string(i) + "]")->getTag(), i);
    settleIcons();
    EXPECT_EQ(labelText("m_lblEggName[0]"), "小青龙卡");
    EXPECT_EQ(labelText("m_lblEggPrice[0]"), "30仙石");
    EXPECT_EQ(labelText("m_lblEggName[1]"), "采药仙童卡");
    EXPECT_EQ(findByName<engine::LabelTTF>("m_lblEggName[1]")->getColor(), GlobalData::getQualityColor(2));
    EXPECT_FALSE(shownNamed("m_lblEggName[3]"));
    EXPECT_EQ(findByName("m_ndEggIcon[0]")->getChildrenCount(), 1u);
    EXPECT_EQ(findByName("m_ndEggIcon[3]")->getChildrenCount(), 0u);
    ASSERT_EQ(copier.copies.size(), 1u);
    EXPECT_EQ(copier.copies[0], reply) << "the receivers after the page get the message as it came";
}

// Covers a page count that changes between replies. With three pages and two page-downs the index
// is 2; if the next reply says two pages, the index drops to 1 and the label reads "2/2", with
// page up still enabled. If it says none, both fall to zero.
TEST_F(TradeEggSceneTest, ThePageLabelFollowsTheCountAndTheIndexNeverPassesIt) {
    struct Case {
        std::uint16_t pagesBefore;  // 0: the first reply only
        int downs;                  // page-down taps, each answered with pagesBefore
        std::uint16_t pages;        // the count of the reply that follows
        const char* label;
        std::uint32_t index;
        bool pageUp;
    } cases[] = {
        {0, 0, 0, "0/0", 0, false}, {0, 0, 1, "1/1", 0, false}, {0, 0, 3, "1/3", 0, false},
        {3, 2, 3, "3/3", 2, true},  {3, 2, 2, "2/2", 1, true},  {3, 2, 0, "0/0", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " after " + std::to_string(c.downs));
        open();
        // With pagesBefore 0 this is skipped, and the reply under test is the first one the page
        // gets.
        if (c.pagesBefore) answerPage(c.pagesBefore, {offer(1, kEgg, 10)});
        for (int i = 0; i < c.downs; ++i) {
            tap(item("m_btnPageDown"));
            EXPECT_THAT(newBodies(1), ElementsAre(game(32, 1).u16(static_cast<std::uint16_t>(i + 1)).bytes()));
            // The last page-down stays unanswered here, so that the reply with the changed count
            // is the answer to it. An extra reply would close the request and the one under test
            // would be ignored as unasked.
            if (i + 1 < c.downs) answerPage(c.pagesBefore, {offer(1, kEgg, 10)});
        }
        answerPage(c.pages, {offer(1, kEgg, 10)});
        EXPECT_EQ(labelText("m_lblPageNum"), c.label);
        EXPECT_EQ(page()->getPageIndex(), c.index);
        EXPECT_EQ(enabled("m_btnPageUp"), c.pageUp);
    }
}

TEST_F(TradeEggSceneTest, PagingPastEitherEndSaysSoAndSendsNothing) {
    open();
    answerPage(2, {offer(1, kEgg, 10)});
    tap(item("m_btnPageUp"));
    EXPECT_TRUE(dialogs().empty()) << "page up is disabled on the first page";
    // Calls the handler directly, past the disabled button, to reach the handler's own check of
    // the lower end.
    page()->pressedButton(item("m_btnPageUp"));
    EXPECT_EQ(takeDialog(), "已经是第一页！");
    tap(item("m_btnPageDown"));
    EXPECT_THAT(newBodies(1), ElementsAre(game(32, 1).u16(1).bytes()));
    answerPage(2, {offer(2, kEgg, 10)});
    EXPECT_EQ(labelText("m_lblPageNum"), "2/2");
    // Page down stays enabled on the last page, unlike page up on the first, so a plain tap is
    // enough to get the message.
    tap(item("m_btnPageDown"));
    EXPECT_EQ(takeDialog(), "已经是最后一页！");
    EXPECT_THAT(newBodies(), IsEmpty());
    tap(item("m_btnPageUp"));
    EXPECT_THAT(newBodies(1), ElementsAre(game(32, 1).u16(0).bytes()));
}

TEST_F(TradeEggSceneTest, ATappedOfferFillsTheSelectionLayerFromItsRecordAndTheMenusStopTakingTouches) {
    open();
    answerPage(1, {offer(41, kEgg, 30)});
    tap(item("m_btnEggList[0]"));
    EXPECT_TRUE(shownNamed("m_lyrEggInfo"));
    EXPECT_EQ(page()->getSelectedGoodsId(), 41u);
    EXPECT_EQ(page()->getSelectedPrice(), 30u);
    EXPECT_EQ(labelText("m_lblName"), "小青龙卡");
    EXPECT_EQ(labelText("m_lblPrice"), "价格: 30仙石");
    EXPECT_EQ(labelText("m_lblSeries"), "种族: 龙　");
    EXPECT_FALSE(labelText("m_lblDesc").empty());
    EXPECT_THAT(newBodies(), IsEmpty()) << "the egg page asks nothing";
    // Both menus are off while the selection is open, so neither the page's buttons nor the other
    // cells react until it is closed.
    EXPECT_FALSE(findByName<engine::Menu>("m_menu")->isTouchEnabled());
    EXPECT_FALSE(findByName<engine::Menu>("m_menuEgg")->isTouchEnabled());
    tap(item("m_btnCloseSelect"));
    EXPECT_FALSE(shownNamed("m_lyrEggInfo"));
    EXPECT_TRUE(findByName<engine::Menu>("m_menu")->isTouchEnabled());
    EXPECT_TRUE(findByName<engine::Menu>("m_menuEgg")->isTouchEnabled());
}

// The offer costs 30. Exactly 30 stones are enough, 29 are not. The case that is both short and
// waiting fixes the order of the checks: the recharge question wins over the reminder to pick up
// first.
TEST_F(TradeEggSceneTest, APurchaseIsCheckedAgainstTheBoughtStonesAndTheGoodWaitingInSlotZero) {
    struct Case {
        const char* what;
        std::uint32_t stones;
        bool waiting;
        const char* dialog;  // "" for a purchase sent
    } cases[] = {
        {"equal stones", 30, false, ""},
        {"one stone short", 29, false, "您的仙石不足,是否充值？ "},
        {"short and waiting", 29, true, "您的仙石不足,是否充值？ "},
        {"a good waiting", 500, true, "请先领取后再购买!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The trade list is shared data that outlives the page, so a good from the case before
        // would block the next purchase.
        GlobalData::sharedData()->clearTradeList();
        if (c.waiting) addTrade(good(3, 0, kOtherEgg, 12));
        setStones(c.stones);
        // Gift stones do not count.
        select(30);
        tap(item("m_btnBuyEgg"));
        EXPECT_FALSE(shownNamed("m_lyrEggInfo")) << "closed whatever follows";
        if (std::string(c.dialog).empty()) {
            // The request carries the goods id alone, without the price.
            EXPECT_THAT(newBodies(1), ElementsAre(game(32, 8).i64(41).bytes()));
            EXPECT_TRUE(loadingShown());
            // The outstanding request is kept by its message number, which is also the operation
            // that the result has to name.
            EXPECT_EQ(page()->getTradeRequestOutstanding(), 8);
            continue;
        }
        ASSERT_EQ(dialogs().size(), 1u);
        coreframework::CFDialog* dialog = dialogs()[0];
        EXPECT_EQ(dialogMessages()[0], c.dialog);
        // The recharge question has two buttons and a tag for its answer; the pick-up reminder has
        // a single OK.
        if (dialog->getNumberOfButtons() == 2) {
            EXPECT_EQ(dialog->getTag(), 701);
            EXPECT_EQ(dialog->buttonTitle(0), "否 ");
            EXPECT_EQ(dialog->buttonTitle(1), "是 ");
        } else {
            EXPECT_EQ(dialog->buttonTitle(0), "OK");
        }
        EXPECT_THAT(newBodies(), IsEmpty());
        // Button 0 is "no" on the question and OK on the reminder, so either dialog closes without
        // leaving the page. The next case expects to find exactly one dialog.
        tap(dialog->getButton(0));
        stepSeconds(0.2);
    }
}

TEST_F(TradeEggSceneTest, TheRechargeQuestionsYesOpensTheRechargeScreenOverThePage) {
    setStones(0);
    select(30);
    tap(item("m_btnBuyEgg"));
    ASSERT_EQ(dialogs().size(), 1u);
    tap(dialogs()[0]->getButton(1));
    EXPECT_TRUE(awaitScreen("VipScene"));
}

// Only result 0 clears the selection and reloads from page 0. The failures keep the selection and
// the page index, and the unknown result 7 shows no text at all.
TEST_F(TradeEggSceneTest, APurchasesResultSaysWhatBecameOfIt) {
    struct Case {
        std::uint8_t result;
        const char* tip;
        bool reloaded;
    } cases[] = {{0, "恭喜,操作成功!", true},
                 {1, "查看失败!", false},
                 {2, "商品已被买走或者卖家取消寄售!", false},
                 {3, "系统错误!", false},
                 {7, "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        GlobalData::sharedData()->clearTradeList();
        // Drops the tip of the case before; otherwise the last case, which expects no tip, would
        // still read the one from result 3.
        TipsDialog::releaseTipsDialog();
        setStones(100);
        open();
        answerPage(2, {offer(41, kEgg, 30)});
        // Moves to page index 1 first, so that the return to index 0 after a success can be told
        // from staying put.
        tap(item("m_btnPageDown"));
        newBodies(1);
        answerPage(2, {offer(41, kEgg, 30)});
        tap(item("m_btnEggList[0]"));
        tap(item("m_btnBuyEgg"));
        newBodies(1);
        // The pushes come first: the good waits in slot 0, the stones are spent.
        if (c.result == 0) {
            addTrade(good(41, 0, kEgg, 30));
            // 100 stones less the price of 30.
            setStones(70);
        }
        answer(tradeResult(c.result, 8));
        EXPECT_EQ(loadingShown(), c.reloaded) << "the reload's own loading dialog";
        EXPECT_EQ(toast(), c.tip);
        EXPECT_EQ(labelText("m_lblGloden"), c.result == 0 ? "70" : "100");
        if (c.reloaded) {
            EXPECT_EQ(page()->getSelectedGoodsId(), 0u);
            EXPECT_EQ(page()->getSelectedPrice(), TradeGoodsPageLayer::kNoPrice);
            EXPECT_EQ(page()->getPageIndex(), 0u);
            EXPECT_THAT(newBodies(1), ElementsAre(game(32, 1).u16(0).bytes()));
            EXPECT_TRUE(enabled("m_btnRecv"));
            EXPECT_TRUE(shownNamed("m_lblGetTips"));
            answerPage(1, {offer(42, kEgg, 30)});
            EXPECT_EQ(labelText("m_lblPageNum"), "1/1") << "counting from 1 again";
        } else {
            EXPECT_EQ(page()->getSelectedGoodsId(), 41u);
            EXPECT_EQ(page()->getSelectedPrice(), 30u);
            EXPECT_EQ(page()->getPageIndex(), 1u);
            EXPECT_THAT(newBodies(), IsEmpty()) << "the page is not reloaded";
            EXPECT_FALSE(enabled("m_btnRecv"));
        }
    }
}

// The room that counts depends on the waiting good: a pet needs a free pet slot, an egg a free
// place in the bag. With nothing waiting there is no room check, so the request goes out even
// though the bag is full.
TEST_F(TradeEggSceneTest, APickUpTakesTheGoodOfSlotZeroUnlessItHasNoRoom) {
    struct Case {
        const char* what;
        std::uint32_t kind;  // 0: nothing waits
        bool full;
        const char* alert;  // "" for a request sent
    } cases[] = {
        {"an egg", kEgg, false, ""},          {"an egg, the bag full", kEgg, true, "背包已满"},
        {"a pet", kPetBit | kPet, false, ""}, {"a pet, the pets full", kPetBit | kPet, true, "NPC位置已满"},
        {"nothing waiting", 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlobalData* data = GlobalData::sharedData();
        data->clearTradeList();
        // Bag and pets are shared data too; what a "full" case filled in has to go before the next
        // case starts.
        for (std::uint16_t p = 100; p <= 195; ++p) data->deleteItemInfo(p);
        for (std::uint16_t key = 1; key < 100; ++key) data->deleteNPCInfo(key);
        if (c.kind) addTrade(good(5, 0, c.kind, 10));
        if (c.full && trademsg::isPet(c.kind)) {
            // Adds pets under new keys until the list is as long as the number of slots, whatever
            // that number is.
            for (std::uint16_t key = 1; data->getNPCList().size() < data->getNPCSlotNum(); ++key)
                data->addNPCStateInfo(pet(key, kOtherPet));
        } else if (c.full) {
            for (std::uint16_t p = 0; p < data->getBackpackNum(); ++p)
                data->addItemInfo(bagItem(11400101, static_cast<std::uint16_t>(100 + p)));
        }
        open();
        answerPage(1, {});
        if (c.kind) {
            EXPECT_TRUE(enabled("m_btnRecv"));
            page()->pressedButton(item("m_btnRecv"));
        } else {
            EXPECT_FALSE(enabled("m_btnRecv"));
            page()->pressedButton(item("m_btnRecv"));
        }
        if (std::string(c.alert).empty()) {
            // The one byte is the slot, 0, where a bought good waits.
            EXPECT_THAT(newBodies(1), ElementsAre(game(32, 9).u8(0).bytes()));
            EXPECT_EQ(page()->getTradeRequestOutstanding(), 9);
        } else {
            EXPECT_EQ(takeDialog(), c.alert);
            EXPECT_THAT(newBodies(), IsEmpty());
        }
    }
}

TEST_F(TradeEggSceneTest, APickUpsResultRefreshesTheBoughtGoodOnlyWhenItSucceeded) {
    for (std::uint8_t result : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(result));
        GlobalData::sharedData()->clearTradeList();
        TipsDialog::releaseTipsDialog();
        addTrade(good(5, 0, kEgg, 10));
        setStones(40);
        open();
        answerPage(1, {});
        tap(item("m_btnRecv"));
        newBodies(1);
        // As with a purchase, the change to the trade list comes before the result, so the page
        // finds slot 0 already empty when it refreshes.
        if (result == 0) GlobalData::sharedData()->deleteTradeInfo(0);
        // Changed from 40 after the page was built, so a label of 41 proves that the result made
        // the page read the stones again.
        setStones(41);
        answer(tradeResult(result, 9));
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(labelText("m_lblGloden"), "41") << "the stones are read again either way";
        EXPECT_EQ(toast(), result == 0 ? "恭喜,操作成功!" : "");
        EXPECT_EQ(enabled("m_btnRecv"), result != 0);
        EXPECT_EQ(findByName("m_ndGetIcon")->getChildrenCount(), result == 0 ? 0u : 1u);
        EXPECT_THAT(newBodies(), IsEmpty());
    }
}

TEST_F(TradeEggSceneTest, RepliesThePageDidNotAskForOrThatAreShortAreLeftAlone) {
    open();
    // Short: logged and dropped, the request still out.
    Bytes shortPage = pageReply(15, 1, {offer(1, kEgg, 10)});
    shortPage.pop_back();
    serverSends(*m_game, shortPage);
    // The full reply is 108 bytes even with one offer; a single missing byte at the end is enough
    // to drop the whole page, the complete first record included.
    EXPECT_TRUE(loggedContaining("TradeEggScene: page of 107 bytes dropped"));
    EXPECT_TRUE(page()->isPageOutstanding());
    EXPECT_TRUE(loadingShown());
    // The pet page's reply is not this page's.
    serverSends(*m_game, pageReply(14, 1, {offer(2, kPetBit | kPet, 10)}));
    EXPECT_TRUE(page()->isPageOutstanding());
    answerPage(1, {offer(1, kEgg, 10)});
    EXPECT_FALSE(page()->isPageOutstanding());
    // Unasked now.
    answerPage(1, {offer(9, kEgg, 10), offer(8, kEgg, 10)});
    EXPECT_THAT(enabledCells(), ElementsAre(1));
    answer(tradeResult(0, 8));
    EXPECT_EQ(toast(), "");

    tap(item("m_btnEggList[0]"));
    tap(item("m_btnBuyEgg"));
    newBodies(1);
    // Carries the result code but not the operation, so it cannot be matched to a request and
    // leaves the purchase outstanding.
    serverSends(*m_game, game(32, 10).u8(0));
    EXPECT_TRUE(loggedContaining("TradeEggScene: trade result of 11 bytes dropped"));
    // Complete results, but for operations 4 and 9 while 8 is out. Although both report success,
    // they must not end the purchase; the result for operation 8 that follows still does.
    answer(tradeResult(0, 4));
    answer(tradeResult(0, 9));
    EXPECT_TRUE(loadingShown()) << "other requests' results";
    EXPECT_EQ(page()->getTradeRequestOutstanding(), 8);
    answer(tradeResult(2, 8));
    EXPECT_EQ(toast(), "商品已被买走或者卖家取消寄售!");
    EXPECT_FALSE(loadingShown());
}

TEST_F(TradeEggSceneTest, ARequestOutWhenTheConnectionGoesDownIsOver) {
    setStones(100);
    select(30);
    tap(item("m_btnBuyEgg"));
    newBodies(1);
    ASSERT_EQ(page()->getTradeRequestOutstanding(), 8);
    m_game->abort();
    // Losing the connection resets the outstanding request to 0, the value for none.
    ASSERT_TRUE(stepUntil([&] { return page()->getTradeRequestOutstanding() == 0; }));
    connectGame();
    // The bodies on the new connection are counted from its start.
    m_seenBodies = 0;
    answer(tradeResult(0, 8));
    serverSends(*m_game, pageReply(15, 1, {offer(5, kEgg, 10)}));
    EXPECT_EQ(toast(), "") << "the answers on a new connection are nobody's";
    // The page itself survives the loss: cell 0 keeps offer 41 from before, and the unasked reply
    // with offer 5 does not replace it.
    EXPECT_EQ(page()->getCellGoodsId(0), 41u);
}

// Each line reads grade(value/maximum), and both the grade word and the colour come from the
// maximum, not the value: 1300/400 is graded by 400, and 100/399 falls one grade lower because of
// its 399.
TEST_F(TradeEggSceneTest, TheBoughtPetsIconOpensItsDetailGradedByTheMaximaAndAnEggsTheItemPopUp) {
    TradeGoodInfo bought = good(5, 0, kPetBit | kPet, 120);
    const std::uint16_t aptitudes[6] = {300, 500, 800, 1300, 100, 900};
    // There are six aptitudes but five maxima. The sixth line is expected against 1400, which does
    // not come from the record.
    const std::uint16_t maxima[5] = {1250, 300, 700, 400, 399};
    for (int i = 0; i < 6; ++i) bought.aptitude[i] = aptitudes[i];
    for (int i = 0; i < 5; ++i) bought.aptitudeLimit[i] = maxima[i];
    addTrade(bought);
    open();
    answerPage(1, {});
    settleIcons();
    auto* icon = dynamic_cast<NPCIcon*>(findByName("m_ndGetIcon")->getChildAt(0));
    ASSERT_NE(icon, nullptr);
    // The id is left at 0, so a tap opens the page's own detail layer, filled from the trade
    // record.
    EXPECT_EQ(icon->getNPCID(), 0u) << "no pet detail of its own";
    ASSERT_NE(icon->getIcon(), nullptr);
    tap(icon->getIcon());
    EXPECT_TRUE(shownNamed("m_lyrGetInfo"));
    EXPECT_TRUE(shownNamed("m_lyrNPCDetailInfo"));
    EXPECT_FALSE(shownNamed("m_lyrEggDetailInfo"));
    EXPECT_FALSE(findByName<engine::Menu>("m_menu")->isTouchEnabled());
    EXPECT_EQ(labelText("m_lblDetailName"), "苍穹神龙");
    EXPECT_EQ(labelText("m_lblDetailSeries"), "种族: 龙　");
    EXPECT_EQ(labelText("m_lblDetailPrice"), "价格: 120仙石");
    const struct {
        const char* label;
        const char* text;
        std::uint16_t gradedBy;
    } lines[] = {{"m_lblDetailHPEx", "奇佳(300/1250)", 1250}, {"m_lblDetailSPEx", "一般(500/300)", 300},
                 {"m_lblDetailAtkEx", "优秀(800/700)", 700},  {"m_lblDetailDefEx", "良好(1300/400)", 400},
                 {"m_lblDetailSpdEx", "一般(100/399)", 399},  {"m_lblDetailPcpEx", "奇佳(900/1400)", 1400}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.label);
        EXPECT_EQ(labelText(line.label), line.text);
        EXPECT_EQ(findByName<engine::LabelTTF>(line.label)->getColor(),
                  GlobalData::getAbilityExStyle(line.gradedBy).color);
    }
    tap(item("m_btnCloseDetail"));
    EXPECT_FALSE(shownNamed("m_lyrGetInfo"));
    EXPECT_TRUE(findByName<engine::Menu>("m_menu")->isTouchEnabled());

    // An egg's icon opens the shared item pop-up instead.
    GlobalData::sharedData()->clearTradeList();
    addTrade(good(6, 0, kEgg, 10));
    open();
    answerPage(1, {});
    settleIcons();
    auto* egg = dynamic_cast<ItemIcon*>(findByName("m_ndGetIcon")->getChildAt(0));
    ASSERT_NE(egg, nullptr);
    EXPECT_EQ(egg->getItemID(), kEgg);
    tap(egg->getIcon());
    EXPECT_FALSE(shownNamed("m_lyrGetInfo"));
    EXPECT_NE(egg->getDetailHolder(), nullptr);
}

TEST_F(TradeEggSceneTest, TheTabsCloseAndTheBackKeyLeadWhereTheySay) {
    // Each entry pairs the button to press with the screen expected after it; the null name stands
    // for the back key.
    const std::vector<WayOff> ways = {
        {"m_btnPet", "TradePetScene"},
        {"m_btnSale", "TradeSaleScene"},
        {"m_btnClose", "MainScene"},
        {nullptr, "MainScene"},
    };
    expectWaysOff(ways, [&] {
        // Reads off any requests left over from the way before, so they are not taken for this
        // page's.
        newBodies();
        open();
        // Answers the first request with an empty page, so that no page request is outstanding and
        // no loading dialog is up when the way off is tried.
        answerPage(1, {});
    });
}

}  // namespace
