// The fate-stone refining: its labels and alchemists from the store, the
// checks before a refine and the jump, the strip of the fate-stone bag, the
// stone's pop-up and its sale, and the answers.
#include "Scenes/Items/AlchemyScene.h"
#include "Shell/SaveData.h"
#include "engine/ui/Sprite.h"
#include "scenes/Items/FateFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using namespace fate;

// The tests put hunter, balances and items in the store, open the screen, press a button and then
// compare the requests sent. The server's part is played by hand: the test changes the store as a
// push would and then feeds in the answer.
class AlchemySceneTest : public FateTest {
protected:
    // Opens the screen anew, also when one is already shown, so that a test can run several cases.
    // Set the store up first, and fetch the pointer again after each call.
    AlchemyScene* runAlchemy() {
        runScreen("AlchemyScene");
        return screen<AlchemyScene>();
    }
    std::vector<bool> lit() const {
        std::vector<bool> out;
        for (int i = 0; i < 5; ++i) {
            auto* sprite = findByName<engine::Sprite>("m_spAlchemyLevel[" + std::to_string(i) + "]");
            // White means lit. A sprite that is missing counts as unlit, so it fails a case that
            // expects it lit instead of crashing.
            out.push_back(sprite && sprite->getColor() == engine::Color3B(255, 255, 255));
        }
        return out;
    }
    // Opens the pop-up of strip cell i.
    CommodityInfoScene* openCell(int i) {
        // Calls the click handler directly and so does not depend on where the cell lies in the
        // strip. The result is null without the screen, past the last cell, or when no pop-up came
        // up; i must not be negative.
        AlchemyScene* alchemy = screen<AlchemyScene>();
        if (!alchemy || i >= static_cast<int>(alchemy->getCells().size())) return nullptr;
        alchemy->onFragmentClicked(alchemy->getCells()[static_cast<std::size_t>(i)].get());
        stepFrames(2);
        return popUp<CommodityInfoScene>();
    }
    void sell() {
        CommodityInfoScene* info = popUp<CommodityInfoScene>();
        // A failed ASSERT leaves only this helper. The calling test goes on and then fails at its
        // own expectations.
        ASSERT_NE(info, nullptr);
        tap(popUpButton(info, "m_btnSale"));
        stepFrames(2);
    }
    // The two frames after the tap give the press time to open its dialog or send its request
    // before the test looks.
    void press(const char* member) {
        tap(findByName(member));
        stepFrames(2);
    }
};

TEST_F(AlchemySceneTest, ShowsTheBalancesThePricesAndHidesTheSaleButton) {
    // Prices follow the current alchemist: number 3 asks 3000 silver and 30 martial soul, where
    // number 1 asks 1000 and 10. The 5000 silver is not set here but comes with the fixture.
    setHunter(3);
    setSoul(40);
    runAlchemy();
    EXPECT_EQ(labelText("m_lblCoin"), "银两：5000");
    EXPECT_EQ(labelText("m_lblSoul"), "武魂：40");
    EXPECT_EQ(labelText("m_lblGoldAlchemCost"), "200仙石");
    EXPECT_EQ(labelText("m_lblSoulAlchemCost"), "30武魂");
    EXPECT_EQ(labelText("m_lblCoinAlchemCost"), "3000银币");
    EXPECT_FALSE(findByName("m_btnSale")->isVisible());
}

TEST_F(AlchemySceneTest, AlchemistsUpToTheCurrentOneAreLitAndAnUnknownOneCostsNothing) {
    // Numbers 1 to 5 light that many sprites and cost 1000 silver each step. The values 1000 and
    // 9999 are not alchemists: the first lights none and the second lights all five, and both show
    // a price of 0.
    const struct {
        std::uint16_t hunter;
        std::vector<bool> lit;
        const char* coin;
    } cases[] = {{1000, {false, false, false, false, false}, "0银币"},
                 {1, {true, false, false, false, false}, "1000银币"},
                 {3, {true, true, true, false, false}, "3000银币"},
                 {5, {true, true, true, true, true}, "5000银币"},
                 {9999, {true, true, true, true, true}, "0银币"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hunter);
        setHunter(c.hunter);
        runAlchemy();
        EXPECT_EQ(lit(), c.lit);
        EXPECT_EQ(labelText("m_lblCoinAlchemCost"), c.coin);
    }
    // The grey is (80,80,80).
    EXPECT_EQ(findByName<engine::Sprite>("m_spAlchemyLevel[0]")->getColor(), engine::Color3B(255, 255, 255));
    // The helper lit() tells only white from not white, so the exact grey is checked here on the
    // first sprite above alchemist 1.
    setHunter(1);
    runAlchemy();
    EXPECT_EQ(findByName<engine::Sprite>("m_spAlchemyLevel[1]")->getColor(), engine::Color3B(80, 80, 80));
}

TEST_F(AlchemySceneTest, UnknownAlchemistLetsEveryRefineThrough) {
    // With no known alchemist the price is 0, so even empty purses pass the check and the request
    // goes out without a dialog.
    setHunter(9999);
    setSilver(0);
    setSoul(0);
    runAlchemy();
    press("m_btnCoinAlchem");
    EXPECT_THAT(dialogMessages(), IsEmpty());
    // Of the two payload bytes the first is 1 for refining all and 0 for a single stone; the
    // second is 1 for silver and 0 for martial soul.
    EXPECT_THAT(fateRequests(1), ElementsAre(request(0, {0, 1})));
}

TEST_F(AlchemySceneTest, RefineAllNeedsRoomAndSilverForEveryFreeLattice) {
    // The silver needed is the price times the free lattices out of 20. With 19 stones one is
    // free, so 1000 is enough and 999 is not; an empty bag needs 20 × 1000 = 20000. A full bag is
    // refused for want of room, however much silver there is.
    const struct {
        int stones;
        std::uint32_t silver;
        const char* refusal;  // nullptr: sent
    } cases[] = {{20, 1000000, "命石背包已满"},
                 {19, 999, "银两不足"},
                 {19, 1000, nullptr},
                 {0, 19999, "银两不足"},
                 {0, 20000, nullptr}};
    setHunter(1);  // 1000 silver a stone
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stones) + " stones, " + std::to_string(c.silver) + " silver");
        setItems(bagOf(c.stones));
        setSilver(c.silver);
        runAlchemy();
        press("m_btnAlchemAll");
        if (c.refusal) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.refusal));
            // A refusal by the client must leave no trace: no request on the wire and no loading
            // cover waiting for an answer.
            EXPECT_THAT(fateRequests(), IsEmpty());
            EXPECT_FALSE(loadingShown());
        } else {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            EXPECT_THAT(fateRequests(1), ElementsAre(request(0, {1, 1})));
            EXPECT_TRUE(loadingShown());
            // The answer ends the request, so the next case does not start with one still out.
            answer35(fatemsg::kRefiningAck, {fatemsg::REFINING_SILVER_SHORT});
        }
    }
}

TEST_F(AlchemySceneTest, SingleRefinesCheckTheirCurrencyButNotTheRoom) {
    const struct {
        const char* button;
        std::uint32_t silver, soul;
        const char* refusal;
        // The payload expected on the wire; it stays empty for the refused cases, which never get
        // as far as comparing it.
        std::vector<std::uint8_t> sent;
    } cases[] = {{"m_btnCoinAlchem", 999, 100, "银两不足", {}},
                 {"m_btnCoinAlchem", 1000, 0, nullptr, {0, 1}},
                 {"m_btnSoulAlchem", 100000, 9, "武魂不足", {}},
                 {"m_btnSoulAlchem", 0, 10, nullptr, {0, 0}}};
    setHunter(1);  // 1000 silver or 10 martial soul a stone
    // All 20 lattices are taken, yet the single refines are still sent. Only refining all checks
    // the room in the client; here the server's answer reports the full bag.
    setItems(bagOf(20));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button + std::string(" ") + std::to_string(c.silver) + "/" + std::to_string(c.soul));
        // Each case leaves the other currency plentiful or at zero, which shows that a button
        // looks only at its own: 1000 silver passes with no soul, and 10 soul passes with no
        // silver.
        setSilver(c.silver);
        setSoul(c.soul);
        runAlchemy();
        press(c.button);
        if (c.refusal) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.refusal));
            EXPECT_THAT(fateRequests(), IsEmpty());
            continue;
        }
        EXPECT_THAT(fateRequests(1), ElementsAre(request(0, c.sent)));
        // The full bag comes back from the server.
        answer35(fatemsg::kRefiningAck, {fatemsg::REFINING_BAG_FULL});
        EXPECT_EQ(toast(), "位置已满!");
        EXPECT_FALSE(loadingShown());
    }
}

TEST_F(AlchemySceneTest, EachRefiningResultFloatsItsTipAndRebuildsWhatever) {
    const struct {
        std::uint8_t result;
        const char* tip;
    } cases[] = {{0, "炼丹成功!"}, {1, "数据异常!"}, {2, "银两不足!"}, {3, "位置已满!"}, {4, "武魂不足!"}, {5, ""}};
    setHunter(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.result});
        // A tip left from the case before would be read as this one's. Result 5 depends on it
        // most, as it must show no tip at all.
        TipsDialog::releaseTipsDialog();
        // Every case adds a stone below, so the bag is emptied first to make the count of one hold
        // each time.
        setItems({});
        runAlchemy();
        press("m_btnCoinAlchem");
        fateRequests(1);
        // The pushes came first: a stone, and the silver paid.
        GlobalData::sharedData()->addItemInfo(stone(kWood1, 205));
        // The store changes without telling the screen. The new balance and the new stone can
        // therefore appear only because the answer makes the screen read the store again, which it
        // does for error results as well.
        setSilver(4000);
        answer35(fatemsg::kRefiningAck, {c.result});
        EXPECT_EQ(toast(), c.tip);
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(labelText("m_lblCoin"), "银两：4000");
        ASSERT_EQ(screen<AlchemyScene>()->getStones().size(), 1u);
        EXPECT_EQ(screen<AlchemyScene>()->getCells()[0]->getTag(), 0);
    }
}

TEST_F(AlchemySceneTest, JumpAsksForARechargeBelowTwoHundredGold) {
    // The two kinds of gold are added together: 100 + 99 = 199 is one short of the price of 200.
    setGold(100, 99);
    runAlchemy();
    press("m_btnGoldAlchem");
    ASSERT_THAT(dialogMessages(), ElementsAre("您的仙石不足,是否充值？ "));
    EXPECT_EQ(dialogs().front()->getTag(), 60001);
    EXPECT_THAT(fateRequests(), IsEmpty());
    // The button's text ends in a space, and the search text has to carry it too.
    tap(findByText("是 "));
    EXPECT_TRUE(awaitScreen("VipScene"));
}

TEST_F(AlchemySceneTest, JumpAtTwoHundredGoldConfirmsFirstWithTheTipsOn) {
    // Exactly 200 in total is enough, so this is the lowest balance that gets the spending
    // question instead of the recharge one.
    setGold(100, 100);
    runAlchemy();
    press("m_btnGoldAlchem");
    ASSERT_THAT(dialogMessages(), ElementsAre("是否消耗200仙石进行禅师相助？"));
    EXPECT_EQ(dialogs().front()->getTag(), 70001);
    // Nothing may be sent while the question is open; the jump goes out only after the confirming
    // tap below.
    EXPECT_THAT(fateRequests(), IsEmpty());
    tap(findByText("确定"));
    stepFrames(2);
    EXPECT_THAT(fateRequests(1), ElementsAre(request(9, {})));
    EXPECT_TRUE(loadingShown());
}

TEST_F(AlchemySceneTest, JumpWithTheTipsOffIsSentAtOnceAndTheNewAlchemistEndsIt) {
    // This setting governs the spending question. With it off the press sends the jump directly.
    SaveData::sharedData()->setGoldTipsEnabled(false);
    setGold(200, 0);
    setHunter(2);
    AlchemyScene* alchemy = runAlchemy();
    press("m_btnGoldAlchem");
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_THAT(fateRequests(1), ElementsAre(request(9, {})));
    // Another field's push redraws the prices and balances but leaves the jump waiting.
    setSilver(777);
    avatarPush(UPDATE_AVATAR_SILVER, 777);
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(labelText("m_lblCoin"), "银两：777");
    // A jump has no success answer of its own in this test: what ends it is the avatar update for
    // the hunter. An update for silver must not be taken for it, or the loading cover would go too
    // early.
    EXPECT_TRUE(alchemy->getRequest().isOut());
    // The store gets the new alchemist before the push, because the sprites and prices are checked
    // right after it.
    setHunter(3);
    avatarPush(UPDATE_AVATAR_FATE_HUNTER, 3);
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(alchemy->getRequest().isOut());
    EXPECT_EQ(lit(), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(labelText("m_lblCoinAlchemCost"), "3000银币");
}

TEST_F(AlchemySceneTest, RefusedJumpIsEndedByTheRefiningAnswer) {
    SaveData::sharedData()->setGoldTipsEnabled(false);
    setGold(200, 0);
    AlchemyScene* alchemy = runAlchemy();
    press("m_btnGoldAlchem");
    fateRequests(1);
    // A jump that fails changes no alchemist, so no hunter update would come to end it. The
    // refining answer has to close the request, although it was the jump that was sent.
    answer35(fatemsg::kRefiningAck, {fatemsg::REFINING_DATA_ERROR});
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(alchemy->getRequest().isOut());
    EXPECT_EQ(toast(), "数据异常!");
}

TEST_F(AlchemySceneTest, StripShowsTheFateBagsItemsInListOrderWhateverTheirPositions) {
    // Five items go in and three come out: the sword at 100 and the stone at 216 lie outside the
    // fate bag. The rest keep the order of the list, 210, 196, 201, and are not sorted by
    // position.
    setItems(
        {stone(kWood1, 210), item(items::kSword, 100), stone(kGold1, 196), stone(kEarth1, 216), stone(kWater1, 201)});
    AlchemyScene* alchemy = runAlchemy();
    ASSERT_EQ(alchemy->getStones().size(), 3u);
    EXPECT_EQ(alchemy->getStones()[0].position, 210);
    EXPECT_EQ(alchemy->getStones()[1].position, 196);
    EXPECT_EQ(alchemy->getStones()[2].position, 201);
    ASSERT_EQ(alchemy->getCells().size(), 20u);
    std::vector<int> tags;
    for (const auto& cell : alchemy->getCells()) tags.push_back(cell->getTag());
    // A cell's tag is its index in the list of stones, not a bag position, and -1 marks an empty
    // lattice.
    EXPECT_EQ(tags, (std::vector<int>{0, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(findAll<ItemIcon>(alchemy->getCells()[2].get()).size(), 1u);
    EXPECT_TRUE(findAll<ItemIcon>(alchemy->getCells()[3].get()).empty());
    // Cells 65 apart from x 42 at y 30; the content ends 2 past the last cell.
    EXPECT_EQ(alchemy->getCells()[1]->getParent()->getPosition(), engine::Point(107, 30));
    // The last of the 20 cells starts at 42 + 19 × 65 = 1277; its width of 60 and the margin of 2
    // make the content 1339 wide.
    EXPECT_EQ(alchemy->getStrip()->getContentSize(), engine::Size(42 + 19 * 65 + 60 + 2, 60));
    EXPECT_EQ(alchemy->getStrip()->getDirection(), engine::ScrollView::Direction::Horizontal);
    EXPECT_FALSE(alchemy->getStrip()->isScrollBarAutoHide());
}

TEST_F(AlchemySceneTest, StoneOpensItsPopUpWithItsExperienceAndTheButtonsWait) {
    setItems({stone(kGold2, 199, 35)});
    AlchemyScene* alchemy = runAlchemy();
    // A real tap on the cell, where openCell() calls the handler directly, so this test also
    // covers the way from the touch to the handler.
    tap(alchemy->getCells()[0].get());
    stepFrames(2);
    CommodityInfoScene* info = popUp<CommodityInfoScene>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getItemInfo().itemTypeId, kGold2);
    EXPECT_EQ(info->getItemExpMessage(), "Exp:35/200");
    EXPECT_EQ(alchemy->getOpenedIndex(), 0);
    // While the pop-up is open the screen's own buttons are disabled. Passing the screen as the
    // root keeps the search from finding a member of the same name in the pop-up.
    EXPECT_FALSE(findByName<engine::MenuItem>("m_btnCoinAlchem", alchemy)->isEnabled());
    EXPECT_FALSE(findByName<engine::MenuItem>("m_btnClose", alchemy)->isEnabled());
    // The back key closes only the pop-up; the screen below stays and gets its buttons back.
    pressBack();
    stepFrames(2);
    EXPECT_EQ(popUp<CommodityInfoScene>(), nullptr);
    EXPECT_TRUE(findByName<engine::MenuItem>("m_btnCoinAlchem", alchemy)->isEnabled());
    // An empty lattice opens nothing.
    tap(alchemy->getCells()[1].get());
    stepFrames(2);
    EXPECT_EQ(popUp<CommodityInfoScene>(), nullptr);
}

TEST_F(AlchemySceneTest, SaleSendsTheStonesPositionAndFloatsItsPrice) {
    setItems({stone(kGold1, 196), stone(kWood1, 203)});
    runAlchemy();
    ASSERT_NE(openCell(1), nullptr);
    sell();
    Bytes expected = request(8, {203});
    // The sale request has a fixed length: after the position byte it is filled with zeros up to
    // 30 bytes.
    expected.resize(30, 0);
    EXPECT_THAT(fateRequests(1), ElementsAre(expected));
    EXPECT_TRUE(loadingShown());
    // As in play, the stone has left the store before the result arrives. The 400 floated below
    // must therefore come from what the screen kept about the sale, since the stone can no longer
    // be looked up.
    GlobalData::sharedData()->deleteItemInfo(203);
    answer(itemmsg::ITEM_HANDLE_SELL, 0);
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(floats(), ElementsAre(std::make_pair(99000000u, 400u)));
    // Success clears the opened index, whereas a failed sale keeps it.
    EXPECT_EQ(screen<AlchemyScene>()->getOpenedIndex(), -1);
    EXPECT_EQ(screen<AlchemyScene>()->getStones().size(), 1u);
}

TEST_F(AlchemySceneTest, SaleAfterTheListMovedSellsTheStoneThatWasOpened) {
    setItems({stone(kGold1, 196), stone(kWood1, 203)});
    runAlchemy();
    ASSERT_NE(openCell(1), nullptr);
    // A stone refined meanwhile sorts before it: the list is rebuilt under the pop-up.
    setItems({stone(kEarth1, 197), stone(kGold1, 196), stone(kWood1, 203)});
    // A purchase result has nothing to do with the sale, but it makes the screen rebuild its list.
    // Index 1, where 203 was opened, now holds 196.
    answer(itemmsg::ITEM_HANDLE_BUY, 0);
    ASSERT_EQ(screen<AlchemyScene>()->getStones()[1].position, 196);
    sell();
    // Still 203: selling by the remembered index would have sent 196, a stone the player did not
    // choose.
    Bytes expected = request(8, {203});
    expected.resize(30, 0);
    EXPECT_THAT(fateRequests(1), ElementsAre(expected));
    answer(itemmsg::ITEM_HANDLE_SELL, 0);
    EXPECT_THAT(floats(), ElementsAre(std::make_pair(99000000u, 400u)));
}

TEST_F(AlchemySceneTest, SaleOfAStoneGoneOrNotForSaleSendsNothing) {
    // Gone from its lattice while the pop-up was open.
    setItems({stone(kGold1, 196), stone(kWood1, 203)});
    runAlchemy();
    ASSERT_NE(openCell(1), nullptr);
    // Another kind of stone takes over position 203, so the position alone is not enough to
    // recognise the opened stone. The sale is dropped without a dialog, unlike the unsellable item
    // below, which gets one.
    GlobalData::sharedData()->deleteItemInfo(203);
    GlobalData::sharedData()->addItemInfo(stone(kGold1, 203));
    sell();
    EXPECT_THAT(fateRequests(), IsEmpty());
    EXPECT_THAT(dialogMessages(), IsEmpty());
    // An item of the fate bag that does not sell.
    setItems({item(items::kGiftBox, 196)});
    runAlchemy();
    ASSERT_NE(openCell(0), nullptr);
    sell();
    EXPECT_THAT(dialogMessages(), ElementsAre("此物品不可卖出!"));
    EXPECT_THAT(fateRequests(), IsEmpty());
}

TEST_F(AlchemySceneTest, FailedSaleSaysSoAndKeepsTheStone) {
    setItems({stone(kGold1, 196)});
    AlchemyScene* alchemy = runAlchemy();
    ASSERT_NE(openCell(0), nullptr);
    sell();
    fateRequests(1);
    answer(itemmsg::ITEM_HANDLE_SELL, 1);
    EXPECT_THAT(dialogMessages(), ElementsAre("卖出失败，系统错误！"));
    EXPECT_THAT(floats(), IsEmpty());
    // The pop-up's stone stays the opened one after a failure, and no price floats.
    EXPECT_EQ(alchemy->getOpenedIndex(), 0);
}

TEST_F(AlchemySceneTest, AnswersOneByteShortAreDroppedAndTheRequestStaysOut) {
    setHunter(1);
    AlchemyScene* alchemy = runAlchemy();
    press("m_btnCoinAlchem");
    fateRequests(1);
    // The last argument cuts one byte off the end. The dropped lengths of 10, 14 and 17 bytes are
    // each one below a complete message, which makes these the longest inputs that must still be
    // refused.
    answer35(fatemsg::kRefiningAck, {0}, 1);
    EXPECT_TRUE(loggedContaining("AlchemyScene: refining answer of 10 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(alchemy->getRequest().isOut());
    avatarPush(UPDATE_AVATAR_FATE_HUNTER, 1, 1);
    EXPECT_TRUE(loggedContaining("AlchemyScene: avatar update of 14 bytes dropped"));
    answer(itemmsg::ITEM_HANDLE_SELL, 0, 1);
    EXPECT_TRUE(loggedContaining("AlchemyScene: item result of 17 bytes dropped"));
    EXPECT_TRUE(alchemy->getRequest().isOut());
    // The complete answer still finds the request out and floats its tip, so the short ones
    // neither consumed nor ended it.
    answer35(fatemsg::kRefiningAck, {0});
    EXPECT_EQ(toast(), "炼丹成功!");
}

TEST_F(AlchemySceneTest, UnaskedAnswersFloatNothing) {
    setItems({stone(kGold1, 196)});
    AlchemyScene* alchemy = runAlchemy();
    // Nothing was pressed, so no request is out and the answer is only logged, even though it
    // reports success.
    answer35(fatemsg::kRefiningAck, {0});
    EXPECT_EQ(toast(), "");
    EXPECT_TRUE(loggedContaining("AlchemyScene: refining answer nobody asked for dropped"));
    // A sale's success nobody asked for: the strip and balances are read again, nothing floats.
    ASSERT_NE(openCell(0), nullptr);
    setSilver(6000);
    answer(itemmsg::ITEM_HANDLE_SELL, 0);
    EXPECT_THAT(floats(), IsEmpty());
    EXPECT_EQ(labelText("m_lblCoin"), "银两：6000");
    // The pop-up stays open too: a result without a request does not clear the opened stone.
    EXPECT_EQ(alchemy->getOpenedIndex(), 0);
    // The pop-up has to be closed first, because the refining button is disabled while it is open.
    pressBack();
    stepFrames(2);
    // A lost connection ends the request out.
    press("m_btnCoinAlchem");
    fateRequests(1);
    // The handler is called directly in place of a real disconnect. After it the late answer
    // counts as unasked, so a success from before the loss floats no tip.
    alchemy->onSocketWillDisconnectWithError(coreframework::NetSocketError());
    answer35(fatemsg::kRefiningAck, {0});
    EXPECT_EQ(toast(), "");
}

TEST_F(AlchemySceneTest, BackGoesToTheTownAndTheSlotsButtonToTheSlots) {
    runAlchemy();
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
    // The back key left for the town, so the screen is opened again for the second way off.
    runAlchemy();
    press("m_btnHuntingLife");
    EXPECT_TRUE(awaitScreen("HuntingLifeScene"));
}

}  // namespace
