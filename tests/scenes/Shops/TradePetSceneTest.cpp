// What the pet page adds to the goods pages: its page request, the look-up
// of a tapped pet's whole record, the selection layer and the price from
// that record alone.
#include "scenes/Shops/TradeFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A test opens the page, answers its request with (32,14), taps a cell and answers the look-up
// with (32,16). The order matters: a cell can be tapped once the page reply has filled it, and a
// pet can be bought once its record has brought the price.
class TradePetSceneTest : public TradeTest {
protected:
    TradePetScene* open() { return openPage<TradePetScene>("TradePetScene"); }
    TradePetScene* page() const { return screen<TradePetScene>(); }
    // Reply 14 carries pets; 15 is the same layout for eggs, which this page must leave alone.
    void answerPage(std::uint16_t pages, const std::vector<trademsg::TradeGoodToClient>& offers) {
        answer(pageReply(14, pages, offers));
    }
    // A pet on offer with its aptitudes and maxima.
    static TradeGoodInfo petRecord(std::uint64_t id, std::uint32_t price) {
        TradeGoodInfo r = good(id, 0, kPetBit | kPet, price);
        // Six aptitudes but five maxima: the sixth, perception, is graded by the 1400 of the pet's
        // table. The maxima 700 and 699, and 400 and 399, stand on both sides of a grade's lower
        // limit, so an error of one there changes the word shown.
        const std::uint16_t aptitudes[6] = {600, 700, 800, 900, 1000, 1100};
        const std::uint16_t maxima[5] = {1200, 699, 700, 399, 400};
        for (int i = 0; i < 6; ++i) r.aptitude[i] = aptitudes[i];
        for (int i = 0; i < 5; ++i) r.aptitudeLimit[i] = maxima[i];
        return r;
    }
    // The page on two pets and a gap; the first is tapped.
    void tapFirst() {
        open();
        // The empty record in the middle takes no cell: good 22 moves up to cell 1, and cell 2
        // stays empty.
        answerPage(1, {offer(21, kPetBit | kPet, 40), offer(0, 0, 0), offer(22, kPetBit | kOtherPet, 15)});
        tap(item("m_btnPetList[0]"));
    }
};

TEST_F(TradePetSceneTest, ThePageAsksForPetsAndShowsThemWithTheirPictures) {
    ASSERT_NE(runScreen("TradePetScene"), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_THAT(newBodies(1), ElementsAre(game(32, 0).u16(0).bytes()));
    // The egg page's reply is not this page's.
    serverSends(*m_game, pageReply(15, 1, {offer(9, kEgg, 10)}));
    // The reply with id 15 is well formed, yet the page still waits for its own.
    EXPECT_TRUE(page()->isPageOutstanding());
    answerPage(1, {offer(0, 0, 0), offer(21, kPetBit | kPet, 40)});
    EXPECT_EQ(labelText("m_lblPageNum"), "1/1");
    // The empty first record is skipped, so good 21 stands in cell 0 and cell 1 is left disabled.
    EXPECT_EQ(page()->getCellGoodsId(0), 21u);
    EXPECT_EQ(labelText("m_lblPetName[0]"), "苍穹神龙");
    EXPECT_EQ(findByName<engine::LabelTTF>("m_lblPetName[0]")->getColor(), GlobalData::getQualityColor(4));
    EXPECT_EQ(labelText("m_lblPetPrice[0]"), "40仙石");
    auto* icon = dynamic_cast<NPCIcon*>(findByName("m_ndPetIcon[0]")->getChildAt(0));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getNPCID(), kPet);
    EXPECT_FALSE(icon->isIconTouchEnabled()) << "the cell takes the tap";
    EXPECT_FALSE(enabled("m_btnPetList[1]"));
}

TEST_F(TradePetSceneTest, ATapAsksOnceForThatCellsGoodAndAnEmptyCellAsksNothing) {
    tapFirst();
    EXPECT_THAT(newBodies(1), ElementsAre(game(32, 2).i64(21).bytes()));
    // The first call took the look-up away, so anything found here would be a second request.
    EXPECT_THAT(newBodies(), IsEmpty()) << "exactly one";
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(shownNamed("m_lyrPetInfo")) << "open at once, under the loading dialog";
    EXPECT_EQ(page()->getSelectedGoodsId(), 21u);
    EXPECT_EQ(page()->getSelectedPrice(), TradeGoodsPageLayer::kNoPrice) << "the price comes with the record";

    // This closes the selection layer that the first tap opened.
    page()->setForbidTouch(false);
    // Called directly, since an empty cell is disabled and a tap would not reach it; this checks
    // the method's own guard.
    page()->selectPetCell(item("m_btnPetList[2]"));
    EXPECT_THAT(newBodies(), IsEmpty()) << "the empty cell";
}

TEST_F(TradePetSceneTest, TheRecordFillsTheLayerWithAptitudesGradedByTheirMaxima) {
    tapFirst();
    // Takes the look-up request away, so that the purchase is the next body found.
    newBodies(1);
    answer(detailReply(petRecord(21, 40)));
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(page()->isLookOutstanding());
    EXPECT_TRUE(page()->isRecordIn());
    EXPECT_EQ(page()->getSelectedPrice(), 40u);
    EXPECT_EQ(labelText("m_lblName"), "苍穹神龙");
    EXPECT_EQ(labelText("m_lblSeries"), "种族: 龙　");
    EXPECT_EQ(labelText("m_lblPrice"), "价格: 40仙石");
    // The word and the colour depend on the maximum, not on the aptitude: 900 out of 399 is graded
    // lower than 600 out of 1200.
    const struct {
        const char* label;
        const char* text;
        std::uint16_t gradedBy;
    } lines[] = {{"m_lblHPEx", "奇佳(600/1200)", 1200}, {"m_lblSPEx", "良好(700/699)", 699},
                 {"m_lblAtkEx", "优秀(800/700)", 700},  {"m_lblDefEx", "一般(900/399)", 399},
                 {"m_lblSpdEx", "良好(1000/400)", 400}, {"m_lblPcpEx", "奇佳(1100/1400)", 1400}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.label);
        EXPECT_EQ(labelText(line.label), line.text);
        EXPECT_EQ(findByName<engine::LabelTTF>(line.label)->getColor(),
                  GlobalData::getAbilityExStyle(line.gradedBy).color);
    }
    // Now it can be bought, at that price.
    setStones(40);
    tap(item("m_btnBuyPet"));
    EXPECT_THAT(newBodies(1), ElementsAre(game(32, 8).i64(21).bytes()));
}

TEST_F(TradePetSceneTest, ARecordOfAnotherGoodIsDroppedAndTheLookUpStaysOut) {
    tapFirst();
    newBodies(1);
    // The record must carry the id of the selected good. This one is for 22 while 21 is selected,
    // so neither the price nor the labels may change.
    answer(detailReply(petRecord(22, 15)));
    EXPECT_TRUE(loggedContaining("TradePetScene: detail of good 22 dropped, 21 is selected"));
    EXPECT_TRUE(page()->isLookOutstanding());
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(labelText("m_lblPrice"), "");
    EXPECT_EQ(page()->getSelectedPrice(), TradeGoodsPageLayer::kNoPrice);
    Bytes shortDetail = detailReply(petRecord(21, 40));
    // One byte off the 53 of a whole detail; the look-up must survive this too, so that the right
    // record can still come in.
    shortDetail.pop_back();
    answer(shortDetail);
    EXPECT_TRUE(loggedContaining("TradePetScene: good detail of 52 bytes dropped"));
    EXPECT_TRUE(page()->isLookOutstanding());
    answer(detailReply(petRecord(21, 40)));
    EXPECT_EQ(page()->getSelectedPrice(), 40u);
    // Once answered, another record is nobody's.
    answer(detailReply(petRecord(21, 99)));
    EXPECT_EQ(labelText("m_lblPrice"), "价格: 40仙石");
}

TEST_F(TradePetSceneTest, AnUnknownGoodLeavesTheLayerEmptyAndBuyDoesNothing) {
    // Plenty of stones, so that a missing price is what stops the purchase and not an empty purse.
    setStones(1000);
    tapFirst();
    newBodies(1);
    // A record with id 0 ends the look-up although it does not match the selected 21, or the
    // loading dialog would stay for good.
    answer(detailReply(good(0, 0, 0, 0)));
    EXPECT_FALSE(loadingShown()) << "the server's answer for a good it does not know";
    EXPECT_FALSE(page()->isRecordIn());
    EXPECT_EQ(labelText("m_lblName"), "");
    EXPECT_EQ(labelText("m_lblHPEx"), "");
    tap(item("m_btnBuyPet"));
    EXPECT_THAT(newBodies(), IsEmpty()) << "no price is known: nothing is bought";
    EXPECT_TRUE(dialogs().empty());
    EXPECT_TRUE(shownNamed("m_lyrPetInfo"));
    tap(item("m_btnCloseSelect"));
    EXPECT_FALSE(shownNamed("m_lyrPetInfo"));
}

TEST_F(TradePetSceneTest, ATapForgetsTheLastRecordsPrice) {
    // Enough for the first pet's 40: had that price been kept, the tap on buy below would send a
    // request.
    setStones(100);
    tapFirst();
    newBodies(1);
    answer(detailReply(petRecord(21, 40)));
    tap(item("m_btnCloseSelect"));
    // Good 22, which stands in cell 1 because the gap in the reply was closed.
    tap(item("m_btnPetList[1]"));
    EXPECT_THAT(newBodies(1), ElementsAre(game(32, 2).i64(22).bytes()));
    EXPECT_EQ(page()->getSelectedPrice(), TradeGoodsPageLayer::kNoPrice);
    EXPECT_FALSE(page()->isRecordIn());
    answer(detailReply(good(0, 0, 0, 0)));
    tap(item("m_btnBuyPet"));
    EXPECT_THAT(newBodies(), IsEmpty()) << "not bought at the first pet's price";
}

TEST_F(TradePetSceneTest, ARecordWhileTheLayerIsClosedFillsItWithoutOpeningIt) {
    tapFirst();
    newBodies(1);
    // Takes the layer away while the look-up is still out. The record must be accepted all the
    // same, since the good is still selected.
    page()->setForbidTouch(false);
    answer(detailReply(petRecord(21, 40)));
    EXPECT_FALSE(shownNamed("m_lyrPetInfo"));
    EXPECT_EQ(labelText("m_lblName"), "苍穹神龙");
    EXPECT_EQ(page()->getSelectedPrice(), 40u);
}

TEST_F(TradePetSceneTest, AfterAPurchaseTheNextBuyWaitsForANewRecord) {
    setStones(100);
    tapFirst();
    newBodies(1);
    answer(detailReply(petRecord(21, 40)));
    tap(item("m_btnBuyPet"));
    newBodies(1);
    // The push puts the bought good into slot 0 before the answer, in the server's order; that
    // entry is what enables the pick-up button.
    addTrade(good(21, 0, kPetBit | kPet, 40));
    answer(tradeResult(0, 8));
    EXPECT_EQ(toast(), "恭喜,操作成功!");
    // Selection, price and record go together, so a second tap on buy cannot repeat the purchase
    // with the old values.
    EXPECT_EQ(page()->getSelectedGoodsId(), 0u);
    EXPECT_EQ(page()->getSelectedPrice(), TradeGoodsPageLayer::kNoPrice);
    EXPECT_FALSE(page()->isRecordIn());
    EXPECT_THAT(newBodies(1), ElementsAre(game(32, 0).u16(0).bytes())) << "page 0 afresh";
    EXPECT_TRUE(enabled("m_btnRecv"));
}

TEST_F(TradePetSceneTest, TheTabsLeadToTheOtherPages) {
    const struct {
        const char* button;
        const char* screen;
    } cases[] = {{"m_btnEgg", "TradeEggScene"}, {"m_btnSale", "TradeSaleScene"}, {"m_btnClose", "MainScene"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        open();
        // The page must have its answer before a tab is tapped, because the loading dialog takes
        // the touches until then.
        answerPage(0, {});
        tap(item(c.button));
        EXPECT_TRUE(awaitScreen(c.screen));
        // Clears away what the next page sent on opening, so that the next round counts from
        // nothing.
        newBodies();
    }
}

}  // namespace
