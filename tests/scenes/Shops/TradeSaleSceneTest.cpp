// The sale page: the four slots from the trade list and the tags of the
// empty ones, the detail and countdown of a sale, the chooser, the price
// field, the checks before a sale and the requests byte for byte, and the
// trade results it takes.
#include <algorithm>

#include "engine/core/Director.h"
#include "scenes/Shops/TradeFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// A test fills the shared trade list, pets and bag first and then opens the page, which reads them
// without asking the server. Taps lead from the list to the chooser and the price entry, and the
// requests that go out are compared byte for byte. The peer changes nothing by itself: where a
// sale should appear, the test adds it before it sends the result.
class TradeSaleSceneTest : public TradeTest {
protected:
    void TearDown() override {
        // The director outlives the test, so a changed time scale would reach the next one. Reset
        // here, it is restored even when a test stops halfway.
        engine::Director::getInstance()->setTimeScale(1.f);
        TradeTest::TearDown();
    }
    TradeSaleScene* open() { return openPage<TradeSaleScene>("TradeSaleScene"); }
    TradeSaleScene* page() const { return screen<TradeSaleScene>(); }

    // The sale cells from the top row down.
    std::vector<engine::MenuItem*> rows() const {
        std::vector<engine::MenuItem*> cells;
        for (engine::Ref* object : *page()->getSaleCells())
            if (auto* cell = dynamic_cast<engine::MenuItem*>(object)) cells.push_back(cell);
        // A larger y is higher on the screen. The parents are compared because each cell's place
        // in the list is that of its parent.
        std::sort(cells.begin(), cells.end(), [](engine::MenuItem* a, engine::MenuItem* b) {
            return a->getParent()->getPositionY() > b->getParent()->getPositionY();
        });
        return cells;
    }
    // The tags are the slots, so this gives the slot of each row from the top down.
    std::vector<int> rowTags() const {
        std::vector<int> tags;
        for (engine::MenuItem* cell : rows()) tags.push_back(cell->getTag());
        return tags;
    }
    // Looks through the present cells each time, so it must be called again after the list was
    // rebuilt. Gives null for a slot without a row.
    engine::MenuItem* row(int slot) const {
        for (engine::MenuItem* cell : rows())
            if (cell->getTag() == slot) return cell;
        return nullptr;
    }
    // The chooser's rows by their ids, from the top.
    std::vector<int> chooserIds() const {
        std::vector<engine::Node*> menus;
        for (const engine::RefPtr<engine::Layer>& menu : page()->getChooserView()->getTouchableChildren())
            menus.push_back(menu.get());
        // Sorted by height, so that the order on the screen is checked and not the order in which
        // the rows were added.
        std::sort(menus.begin(), menus.end(),
                  [](engine::Node* a, engine::Node* b) { return a->getPositionY() > b->getPositionY(); });
        std::vector<int> ids;
        for (engine::Node* menu : menus) ids.push_back(menu->getChildAt(0)->getTag());
        return ids;
    }
    // Ids are pet keys and bag positions in one number range; the fixture's keys 3 and 7 cannot
    // meet its positions from 100 up.
    engine::MenuItem* chooserRow(int id) const {
        for (const engine::RefPtr<engine::Layer>& menu : page()->getChooserView()->getTouchableChildren())
            if (menu->getChildAt(0)->getTag() == id) return dynamic_cast<engine::MenuItem*>(menu->getChildAt(0));
        return nullptr;
    }
    // Looked up on each call, because every opened page has a field of its own.
    engine::TextField* field() const { return findByName<engine::TextField>("m_txInputPrice"); }
    // A running sale of a pet in the slot with its aptitudes.
    static TradeGoodInfo petSale(std::uint8_t slot, std::uint32_t state) {
        // The id follows from the slot, 102 for slot 2, so two such sales differ. The state is the
        // raw time left: 0 for expired, 1 for withdrawn, otherwise milliseconds.
        TradeGoodInfo r = good(100 + slot, slot, kPetBit | kPet, 300, state);
        for (int i = 0; i < 6; ++i) r.aptitude[i] = static_cast<std::uint16_t>(500 + i);
        for (int i = 0; i < 5; ++i) r.aptitudeLimit[i] = 1300;
        return r;
    }
    // Owned: the main character (key 0, from the town's fixture), two pets and two eggs among other items.
    static void ownGoods() {
        GlobalData* data = GlobalData::sharedData();
        data->addNPCStateInfo(pet(3, kPet, 12));
        data->addNPCStateInfo(pet(7, kOtherPet, 4));
        // Neither a pet nor an egg: this item and the one at 102 are there to be left out of the
        // chooser.
        data->addItemInfo(bagItem(11400101, 100));
        data->addItemInfo(bagItem(kEgg, 101));
        data->addItemInfo(bagItem(10010004, 102));
        data->addItemInfo(bagItem(kOtherEgg, 103));
    }
    // An empty slot tapped, a chooser row picked: the price entry is open.
    void choose(int slot, int id) {
        // The slot must be empty, since a tap on a filled row shows its detail instead. A failed
        // check ends this helper before it taps a row that is not there.
        tap(row(slot));
        ASSERT_EQ(page()->getUIState(), TRADESALESCENE_UI_STATE_SELECT);
        settleIcons();
        ASSERT_NE(chooserRow(id), nullptr) << id;
        tap(chooserRow(id));
        ASSERT_EQ(page()->getUIState(), TRADESALESCENE_UI_STATE_INPUT);
    }
};

// Sales come first, in the order of the trade list and not of their slots. The free slots follow
// in rising order, so the highest is at the bottom: with 4 and 2 on sale the rows read 4, 2, 1, 3.
// A bought good in slot 0 gets no row.
TEST_F(TradeSaleSceneTest, EmptyRowsTakeTheHighestFreeSlotsFromTheBottomUp) {
    struct Case {
        const char* what;
        std::vector<TradeGoodInfo> trades;
        std::vector<int> tags;
        std::vector<bool> filled;
    } cases[] = {
        {"no sale", {}, {1, 2, 3, 4}, {false, false, false, false}},
        {"slot 3 on sale", {good(9, 3, kEgg, 50, 1)}, {3, 1, 2, 4}, {true, false, false, false}},
        {"and a bought good",
         {good(8, 0, kOtherEgg, 20), good(9, 3, kEgg, 50, 1)},
         {3, 1, 2, 4},
         {true, false, false, false}},
        {"slots 4 and 2",
         {good(9, 4, kEgg, 50, 0), good(7, 2, kPetBit | kPet, 80, 5000)},
         {4, 2, 1, 3},
         {true, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The trade list is shared and outlives the page, so each case starts by emptying it.
        GlobalData::sharedData()->clearTradeList();
        for (const TradeGoodInfo& r : c.trades) addTrade(r);
        ASSERT_NE(open(), nullptr);
        EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
        EXPECT_EQ(rowTags(), c.tags);
        const std::vector<engine::MenuItem*> cells = rows();
        ASSERT_EQ(cells.size(), 4u);
        // The invitation to choose a good stands in the empty rows alone, so finding none means
        // that the row is filled.
        for (std::size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(findByText("点击选择寄卖物品", cells[i]) == nullptr, c.filled[i]) << i;
        EXPECT_EQ(page()->getSaleListView()->getPosition(), engine::Point(18, 18));
        EXPECT_EQ(page()->getSaleListView()->getViewSize(), engine::Size(149, 230));
        EXPECT_THAT(newBodies(), IsEmpty()) << "the page asks nothing";
    }
}

TEST_F(TradeSaleSceneTest, AFilledCellsNameAndPriceComeFromItsTable) {
    // One egg and one pet, because their names come from different tables: the egg shows its
    // card's name, the pet its own.
    addTrade(good(9, 1, kEgg, 50, 1));
    addTrade(good(7, 2, kPetBit | kPet, 80, 5000));
    open();
    settleIcons();
    EXPECT_NE(findByText("小青龙卡", row(1)), nullptr);
    EXPECT_NE(findByText("50仙石", row(1)), nullptr);
    EXPECT_NE(findByText("苍穹神龙", row(2)), nullptr);
    EXPECT_NE(findByText("80仙石", row(2)), nullptr);
    EXPECT_EQ(findAll<NPCIcon>(row(1)).size(), 1u) << "a pet's icon for an egg too";
}

// The raw state 0 means expired and 1 withdrawn, which the page keeps as -1; anything else here is
// the time left in milliseconds. The running case is 7500999 ms, two hours and five minutes with
// 999 ms over, and the label drops the rest.
TEST_F(TradeSaleSceneTest, TheDetailFollowsTheSaleState) {
    struct Case {
        const char* what;
        std::uint32_t state;
        bool cancelShown, cancelEnabled, getBackShown, getBackEnabled, resaleEnabled;
        std::int64_t timeLeft;
        const char* time;
    } cases[] = {
        {"expired", 0, false, false, true, true, true, 0, "已到期　"},
        {"withdrawn", 1, false, false, true, true, true, -1, "取消寄售"},
        {"running", 2 * 3600000 + 5 * 60000 + 999, true, true, false, false, false, 2 * 3600000 + 5 * 60000 + 999,
         "02时:05分后到期"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlobalData::sharedData()->clearTradeList();
        addTrade(petSale(2, c.state));
        open();
        // Opening selects nothing even when a slot is filled; the detail waits for a tap.
        EXPECT_FALSE(shownNamed("m_lblTime")) << "nothing selected";
        tap(row(2));
        EXPECT_EQ(page()->getUIState(), TRADESALESCENE_UI_STATE_LIST);
        EXPECT_EQ(page()->getSelectedSlot(), 2);
        // The disabled cell marks the selection, and the other rows stay open to a tap.
        EXPECT_FALSE(row(2)->isEnabled()) << "the selected cell";
        EXPECT_TRUE(row(1)->isEnabled());
        EXPECT_EQ(shownNamed("m_btnCancleSale"), c.cancelShown);
        EXPECT_EQ(enabled("m_btnCancleSale"), c.cancelEnabled);
        EXPECT_EQ(shownNamed("m_btnGetBack"), c.getBackShown);
        EXPECT_EQ(enabled("m_btnGetBack"), c.getBackEnabled);
        EXPECT_TRUE(shownNamed("m_btnReSale"));
        // The resale button is shown in every state but works for an ended sale alone, while
        // cancelling and taking back change places.
        EXPECT_EQ(enabled("m_btnReSale"), c.resaleEnabled);
        EXPECT_EQ(page()->getTimeLeft(), c.timeLeft);
        EXPECT_EQ(labelText("m_lblTime"), c.time);
        EXPECT_EQ(labelText("m_lblName"), "苍穹神龙");
        EXPECT_EQ(labelText("m_lblSeries"), "种族: 龙　");
        EXPECT_EQ(labelText("m_lblPrice"), "价格: 300仙石");
        EXPECT_TRUE(shownNamed("m_lyrPetDetail"));
        EXPECT_FALSE(shownNamed("m_lyrEggDetail"));
        EXPECT_EQ(labelText("m_lblHPEx"), "奇佳(500/1300)");
        // The record has maxima for the first five aptitudes, all 1300 here, so the 1400 can come
        // from the table alone.
        EXPECT_EQ(labelText("m_lblPcpEx"), "奇佳(505/1400)") << "perception by the table's maximum";
    }
}

TEST_F(TradeSaleSceneTest, AnEggsDetailShowsWhatItHatchesAndItsDescription) {
    // State 0, an expired sale: the detail's layer depends on the kind of good and not on the time
    // left.
    addTrade(good(9, 4, kEgg, 50, 0));
    open();
    tap(row(4));
    EXPECT_TRUE(shownNamed("m_lyrEggDetail"));
    EXPECT_FALSE(shownNamed("m_lyrPetDetail"));
    EXPECT_EQ(labelText("m_lblName"), "小青龙卡");
    EXPECT_EQ(labelText("m_lblSeries"), "种族: 龙　");
    EXPECT_FALSE(labelText("m_lblEggTips").empty());
    EXPECT_EQ(findByName("m_ndIcon")->getChildrenCount(), 1u);
}

TEST_F(TradeSaleSceneTest, TheCountdownRunsOnRealTimeWhateverTheTimeScaleAndStopsAtZero) {
    for (float scale : {1.f, 2.f}) {
        SCOPED_TRACE(scale);
        GlobalData::sharedData()->clearTradeList();
        // 3690000 ms is one hour, one minute and thirty seconds, so the forty seconds below carry
        // the label across a minute.
        addTrade(petSale(1, 3600000 + 60000 + 30000));
        engine::Director::getInstance()->setTimeScale(1.f);
        open();
        tap(row(1));
        EXPECT_EQ(labelText("m_lblTime"), "01时:01分后到期");
        // Set after the page is open and the row is tapped, so that the countdown alone runs at
        // the other speed.
        engine::Director::getInstance()->setTimeScale(scale);
        const std::int64_t before = page()->getTimeLeft();
        stepSeconds(40);
        // The exact count is what tells the speeds apart. At double speed 80 seconds would be
        // gone, leaving 3610000 ms, and the label would still read one hour and no minutes.
        expectCountedDown(before, page()->getTimeLeft(), 40);
        EXPECT_EQ(labelText("m_lblTime"), "01时:00分后到期");
        engine::Director::getInstance()->setTimeScale(1.f);
    }
    GlobalData::sharedData()->clearTradeList();
    // Two and a half seconds, not a whole number, and four are stepped: the count must stop at 0
    // and not go below it.
    addTrade(petSale(1, 2500));
    open();
    tap(row(1));
    stepSeconds(4);
    EXPECT_EQ(page()->getTimeLeft(), 0);
    EXPECT_EQ(labelText("m_lblTime"), "已到期　");
    // Reaching zero changes the label but not the buttons: cancelling stays enabled and taking
    // back stays hidden, unlike a sale that was already expired when it was tapped.
    EXPECT_TRUE(enabled("m_btnCancleSale")) << "the buttons stay as they are";
    EXPECT_FALSE(shownNamed("m_btnGetBack"));
}

TEST_F(TradeSaleSceneTest, TheChooserListsOwnedPetsButTheMainCharacterAndEggsAlone) {
    ownGoods();
    open();
    tap(row(1));
    EXPECT_EQ(page()->getUIState(), TRADESALESCENE_UI_STATE_SELECT);
    EXPECT_TRUE(shownNamed("m_lyrSelectPet"));
    // While the chooser is open, the page's menu and list are switched off, so a tap cannot reach
    // the rows behind it. Closing the chooser must switch both on again.
    EXPECT_FALSE(findByName<engine::Menu>("m_menu")->isEnabled());
    EXPECT_FALSE(page()->getSaleListView()->isTouchEnabled());
    const std::vector<PETANDEGG_INFO>& goods = page()->getSellableGoods();
    // Two pets and then two eggs. The main character with key 0 and the two other items are
    // missing.
    ASSERT_EQ(goods.size(), 4u);
    // For a pet the id is its key, for an egg its position in the bag; the sale request later
    // sends this same number.
    EXPECT_EQ(goods[0].id, 3u);
    EXPECT_EQ(goods[0].typeId, kPet);
    EXPECT_EQ(goods[0].level, 12u);
    EXPECT_STREQ(goods[0].name, "苍穹神龙");
    EXPECT_EQ(goods[2].id, 101u);
    EXPECT_EQ(goods[2].typeId, kEgg);
    EXPECT_EQ(goods[3].id, 103u);
    EXPECT_THAT(chooserIds(), ElementsAre(3, 7, 101, 103)) << "the first at the top";
    engine::ScrollView* view = page()->getChooserView();
    EXPECT_EQ(view->getPosition(), engine::Point(95, 53));
    // Rows stand 60 apart with no gap of 4 after the last one, so four rows make 236.
    EXPECT_EQ(view->getContentSize(), engine::Size(290, 4 * 60 - 4));
    // The view is 176 high and the content 236, so the offset is -60. That shows the top of the
    // list first; 0 would show its end.
    EXPECT_EQ(view->getContentOffset(), engine::Point(0, 176 - (4 * 60 - 4)));
    settleIcons();
    EXPECT_NE(findByText("LV: 12", chooserRow(3)), nullptr);
    // The chooser shows an egg with its item icon, whereas a filled sale row shows it with a pet's
    // icon.
    EXPECT_EQ(findAll<ItemIcon>(chooserRow(101)).size(), 1u);
    EXPECT_EQ(findAll<NPCIcon>(chooserRow(3)).size(), 1u);

    tap(item("m_btnCloseSelect"));
    EXPECT_EQ(page()->getUIState(), TRADESALESCENE_UI_STATE_LIST);
    EXPECT_FALSE(shownNamed("m_lyrSelectPet"));
    EXPECT_TRUE(findByName<engine::Menu>("m_menu")->isEnabled());
    EXPECT_TRUE(page()->getSaleListView()->isTouchEnabled());
}

TEST_F(TradeSaleSceneTest, ARowPickedOpensThePriceEntryWithAPetOrAnEggChosen) {
    ownGoods();
    open();
    choose(2, 7);
    EXPECT_EQ(page()->getChosenPet(), 7);
    // -1 stands for no choice. The pet's key and the egg's position are kept apart, and which of
    // them is set decides the request that is sent.
    EXPECT_EQ(page()->getChosenEgg(), -1);
    EXPECT_TRUE(shownNamed("m_lyrInput"));
    EXPECT_FALSE(shownNamed("m_lyrSelectPet"));
    // Cancelling goes straight back to the list and not to the chooser, so the next choice starts
    // again from an empty row.
    tap(item("m_btnCancle"));
    EXPECT_EQ(page()->getUIState(), TRADESALESCENE_UI_STATE_LIST);
    // The same page is used on, so the slot must follow the new tap and not stay at 2.
    choose(3, 101);
    EXPECT_EQ(page()->getChosenEgg(), 101);
    EXPECT_EQ(page()->getSelectedSlot(), 3);
}

// Typed text keeps what fits: letters fall out and the seventh digit is refused. A paste goes in
// whole or not at all, so seven digits or one letter leave the field empty. The number 4294967306
// is 2^32 + 10 and would pass as 10 if it wrapped.
TEST_F(TradeSaleSceneTest, ThePriceFieldTakesDigitsAloneUpToSixAndTheRangeIsCheckedUnwrapped) {
    struct Case {
        const char* text;
        bool pasted;
        const char* field;   // what the field holds then
        const char* alert;   // "" when the sale goes out
        std::uint32_t sent;  // the price sent
    } cases[] = {
        {"", false, "", "请输入10 ~ 999999之间的价格! ", 0},
        {"9", false, "9", "请输入10 ~ 999999之间的价格! ", 0},
        {"10", false, "10", "", 10},
        {"999999", false, "999999", "", 999999},
        {"1234567", false, "123456", "", 123456},
        {"12a", false, "12", "", 12},
        {"a12", false, "12", "", 12},
        {"4294967306", false, "429496", "", 429496},
        {"1234567", true, "", "请输入10 ~ 999999之间的价格! ", 0},
        {"12a", true, "", "请输入10 ~ 999999之间的价格! ", 0},
        {"4294967306", true, "", "请输入10 ~ 999999之间的价格! ", 0},
        {"500", true, "500", "", 500},
    };
    ownGoods();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pasted ? "pasted " : "typed ") + c.text);
        GlobalData::sharedData()->clearTradeList();
        open();
        choose(1, 101);
        // Starts from an empty field, so that a text already there cannot mix with the case.
        field()->setString("");
        if (c.pasted) {
            // Text is inserted into a field that has the keyboard. The whole string goes in with
            // one call, which is what makes it a paste.
            ASSERT_TRUE(field()->attachWithIME());
            field()->insertText(c.text);
        } else {
            type(field(), c.text);
        }
        EXPECT_EQ(field()->getString(), c.field);
        tap(item("m_btnOK"));
        if (std::string(c.alert).empty()) {
            // An egg's sale is the price in four bytes, the bag position in two and the slot in
            // one.
            EXPECT_THAT(newBodies(1), ElementsAre(game(32, 5).u32(c.sent).u16(101).u8(1).bytes()));
            EXPECT_EQ(page()->getUIState(), TRADESALESCENE_UI_STATE_LIST);
            EXPECT_EQ(page()->getPrice(), static_cast<std::int32_t>(c.sent)) << "stored";
            // No answer is sent in this test, so the loading dialog is taken off by hand before
            // the next case opens its page.
            LoadingDialog::sharedDialog()->dismiss(0, false);
        } else {
            // Taking the dialog also closes it; otherwise it would lie over the next case.
            EXPECT_EQ(takeDialog(), c.alert);
            EXPECT_THAT(newBodies(), IsEmpty());
            EXPECT_EQ(page()->getUIState(), TRADESALESCENE_UI_STATE_INPUT) << "the entry stays open";
        }
    }
    // A number too large for 32 bits stays at the greatest value, and a text with a letter gives
    // 0. Both lie outside 10 to 999999, so the range check refuses them.
    EXPECT_EQ(TradeSaleScene::priceOf("4294967306"), 0xffffffffu) << "not wrapped to 10";
    EXPECT_EQ(TradeSaleScene::priceOf("12a"), 0u);
}

TEST_F(TradeSaleSceneTest, TheReturnKeyNeitherGoesInNorClosesTheKeyboard) {
    ownGoods();
    open();
    choose(1, 101);
    type(field(), "50");
    // The key must leave both the text and the keyboard alone: the field still reads 50 and stays
    // attached.
    pressReturn();
    EXPECT_EQ(field()->getString(), "50");
    EXPECT_TRUE(field()->isAttachedWithIME());
    // A touch that ends off the field takes the keyboard away.
    tapAt(engine::Point(20, 300));
    EXPECT_FALSE(field()->isAttachedWithIME());
}

TEST_F(TradeSaleSceneTest, APetIsCheckedForEquipmentThenTheLineUpThenTrainingBeforeItsSaleGoesOut) {
    ownGoods();
    GlobalData* data = GlobalData::sharedData();
    // Pet 3: a weapon worn, in the line-up, training.
    data->deleteNPCInfo(3);
    SNPCStateInfoToClient busy = pet(3, kPet, 12);
    busy.formationPos = 2;
    busy.trainingState = 1;
    data->addNPCStateInfo(busy);
    // Worn items share the item list with the bag, at low positions counted in fives from the
    // pet's key: 3 * 5 = 15 belongs to pet 3.
    data->addItemInfo(bagItem(10010004, static_cast<std::uint16_t>(3 * 5)));
    data->updateAllNPCDetailCacheInfo();
    open();
    choose(4, 3);
    type(field(), "500");
    const char* alerts[] = {"请先卸载装备再进行操作！", "正在出战的宠物不能寄售！", "正在训练的宠物不能寄售！"};
    // All three obstacles hold at first, and each round removes just the one that was reported.
    // The alerts therefore prove the order of the checks as well as their words.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        tap(item("m_btnOK"));
        EXPECT_EQ(takeDialog(), alerts[step]);
        EXPECT_THAT(newBodies(), IsEmpty());
        EXPECT_EQ(page()->getUIState(), TRADESALESCENE_UI_STATE_INPUT);
        if (step == 0) {
            // Position 15 is the weapon. With it gone, the line-up is the next obstacle.
            data->deleteItemInfo(15);
        } else {
            data->deleteNPCInfo(3);
            busy.formationPos = 0;
            // Training ends in the last round alone, so the second round still leaves it for the
            // third alert.
            if (step == 2) busy.trainingState = 0;
            data->addNPCStateInfo(busy);
            data->updateNPCDetailCacheInfo(3);
        }
    }
    tap(item("m_btnOK"));
    // With no obstacle left, no alert is up. The helper reports the number of dialogs when it is
    // not exactly one.
    EXPECT_EQ(takeDialog(), "<0 dialogs>");
}

TEST_F(TradeSaleSceneTest, TheSaleRequestsGoOutByteForByte) {
    ownGoods();
    GlobalData* data = GlobalData::sharedData();
    // (32,4): the price, the pet's key in one byte, the slot.
    open();
    choose(2, 7);
    type(field(), "12345");
    tap(item("m_btnOK"));
    // A pet's key takes one byte where an egg's position takes two, so the two sale requests
    // differ in length.
    EXPECT_THAT(newBodies(1), ElementsAre(game(32, 4).u32(12345).u8(7).u8(2).bytes()));
    // The page remembers the id of the request, here 4, and compares it with the one named in a
    // trade result.
    EXPECT_EQ(page()->getRequestOutstanding(), 4);
    LoadingDialog::sharedDialog()->dismiss(0, false);

    // (32,7) for a running sale, (32,9), (32,6) for an ended one.
    data->addTradeInfo(petSale(3, 90000));
    data->addTradeInfo(good(9, 4, kEgg, 50, 1));
    open();
    tap(row(3));
    tap(item("m_btnCancleSale"));
    EXPECT_THAT(newBodies(1), ElementsAre(game(32, 7).u8(3).bytes()));
    EXPECT_TRUE(loadingShown());
    // The result must name request 7, the one that is out, for the loading dialog to go and the
    // next tap to arrive.
    answer(tradeResult(0, 7));
    tap(row(4));
    tap(item("m_btnGetBack"));
    EXPECT_THAT(newBodies(1), ElementsAre(game(32, 9).u8(4).bytes()));
    // A refusal: the good stays in slot 4, which the resale below needs.
    answer(tradeResult(1, 9));
    tap(row(4));
    tap(item("m_btnReSale"));
    EXPECT_EQ(page()->getUIState(), TRADESALESCENE_UI_STATE_INPUT);
    // The price entry serves new sales and resales alike; this flag makes the confirm button send
    // (32,6) for the slot instead of a pet or an egg.
    EXPECT_TRUE(page()->isResellMode());
    // Emptied so that the price sent is just the 600 typed next.
    field()->setString("");
    type(field(), "600");
    tap(item("m_btnOK"));
    EXPECT_THAT(newBodies(1), ElementsAre(game(32, 6).u32(600).u8(4).bytes()));
    // The 12345 sent above was stored by an earlier page. This one was opened afresh and has sold
    // nothing new, so -1 is still its value.
    EXPECT_EQ(page()->getPrice(), -1) << "a resale's price is not stored";
    EXPECT_EQ(page()->getUIState(), TRADESALESCENE_UI_STATE_LIST);
}

TEST_F(TradeSaleSceneTest, TakingBackNeedsRoomForTheGood) {
    struct Case {
        const char* what;
        std::uint32_t kind;
        const char* alert;
    } cases[] = {{"an egg, the bag full", kEgg, "背包已满"}, {"a pet, the pets full", kPetBit | kPet, "NPC位置已满"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlobalData* data = GlobalData::sharedData();
        data->clearTradeList();
        // Clears what the case before filled in. The keys start from 1, so the main character with
        // key 0 stays.
        for (std::uint16_t p = 100; p <= 195; ++p) data->deleteItemInfo(p);
        for (std::uint16_t key = 1; key < 100; ++key) data->deleteNPCInfo(key);
        if (trademsg::isPet(c.kind)) {
            // Adds pets until the list is as long as the slots allow. The main character is in the
            // list too and counts towards it.
            for (std::uint16_t key = 1; data->getNPCList().size() < data->getNPCSlotNum(); ++key)
                data->addNPCStateInfo(pet(key, kOtherPet));
        } else {
            // Fills each place that the backpack has at present, from position 100 up.
            for (std::uint16_t p = 0; p < data->getBackpackNum(); ++p)
                data->addItemInfo(bagItem(11400101, static_cast<std::uint16_t>(100 + p)));
        }
        // State 0 is an expired sale, which is what makes taking back possible; the lack of room
        // is then the one thing in the way.
        addTrade(good(9, 2, c.kind, 50, 0));
        open();
        tap(row(2));
        tap(item("m_btnGetBack"));
        EXPECT_EQ(takeDialog(), c.alert);
        // The page itself refuses, so the server is not asked and the good stays in its slot.
        EXPECT_THAT(newBodies(), IsEmpty());
    }
}

TEST_F(TradeSaleSceneTest, EveryTradeResultRebuildsTheListButOnlyItsOwnTakesTheDialogAndShowsTheTip) {
    ownGoods();
    open();
    choose(1, 101);
    type(field(), "500");
    tap(item("m_btnOK"));
    newBodies(1);
    // Another screen's answer, with the pushes of a sale in slot 2.
    addTrade(good(12, 2, kOtherEgg, 70, 90000));
    // The result names request 8 while 5 is out. The list is rebuilt from the shared data, but the
    // dialog and the outstanding request must stay, or the page would stop waiting for its own
    // answer.
    answer(tradeResult(0, 8));
    // The pushed sale in slot 2 comes to the top, and the free slots 1, 3 and 4 follow.
    EXPECT_EQ(rowTags(), (std::vector<int>{2, 1, 3, 4}));
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(toast(), "");
    EXPECT_EQ(page()->getRequestOutstanding(), 5);
    Bytes shortResult = tradeResult(0, 5);
    // A whole result is 12 bytes. With 11, even the right request may not be taken as answered.
    shortResult.pop_back();
    answer(shortResult);
    EXPECT_TRUE(loggedContaining("TradeSaleScene: trade result of 11 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    // Its own, after the push that added the sale.
    addTrade(good(13, 1, kEgg, 500, 86400000));
    answer(tradeResult(0, 5));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "恭喜,操作成功!");
    // The tags are the same as before, but slot 1 is now a sale: it comes second because its
    // record was added after that of slot 2.
    EXPECT_EQ(rowTags(), (std::vector<int>{2, 1, 3, 4}));
    // -1 means that no slot is selected, so the next action has to start with a tap on a row.
    EXPECT_EQ(page()->getSelectedSlot(), -1) << "detail and choice cleared";
    // A refusal shows nothing but the list.
    clearToast();
    tap(row(1));
    tap(item("m_btnCancleSale"));
    newBodies(1);
    // A result of 1 for the page's own request: the waiting ends as with a success, but without a
    // message.
    answer(tradeResult(1, 7));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "");
}

TEST_F(TradeSaleSceneTest, TheTabsCloseAndTheBackKeyLeadWhereTheySay) {
    // The entry without a button stands for the back key, which must lead to the same screen as
    // closing.
    const std::vector<WayOff> ways = {
        {"m_btnEgg", "TradeEggScene"},
        {"m_btnPet", "TradePetScene"},
        {"m_btnClose", "MainScene"},
        {nullptr, "MainScene"},
    };
    expectWaysOff(ways, [&] {
        // The goods pages send a request when they open, so what the last way off left behind is
        // cleared before the sale page is opened again.
        newBodies();
        open();
    });
}

}  // namespace
