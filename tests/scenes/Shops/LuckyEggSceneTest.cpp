// The lucky-egg draw: the labels and the egg chosen, the checks in their
// order, the spending question, the request, and the answers: a failure
// resets at once, a success after the egg's two-second effect.
#include "scenes/Shops/SilverEggFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A draw goes through stages that the cases stop at different points: an egg is chosen, a draw
// button is tapped, the checks run, the question is asked unless switched off in SaveData, and the
// request goes out. The scene holds the chosen egg and the pending id and count; balances, bag and
// VIP level live in shared data, so they are set before open().
class LuckyEggSceneTest : public SilverEggTest {
protected:
    LuckyEggScene* open() {
        runScreen("LuckyEggScene");
        return egg();
    }
    LuckyEggScene* egg() const { return screen<LuckyEggScene>(); }
    // Changes the stored balance only. A scene already open shows it when it next reads the store,
    // for example on a draw answer.
    static void setDragonBalls(std::uint32_t balls) {
        changeAvatar([&](SAvatarInfoToClient& a) { a.dragonBalls = balls; });
    }
    // Leaves `free` cells of the bag (30 at the warehouse's level 1) empty.
    static void leaveFreeCells(std::uint16_t free) {
        // The bag outlives the scene, so items from the case before must go first or the count of
        // free cells would be wrong.
        emptyBag();
        GlobalData* data = GlobalData::sharedData();
        // With 30 cells and 9 to leave free, p runs from 0 to 20 and 21 items go in. With 30 to
        // leave free the condition fails at once and the bag stays empty.
        for (std::uint16_t p = 0; p + free < data->getBackpackNum(); ++p) {
            SItemInfoToClient item{};
            item.itemType = 11400101;
            // Each item gets a position of its own, from 100 upwards, so that it takes up a
            // separate cell.
            item.position = static_cast<std::uint16_t>(100 + p);
            data->addItemInfo(item);
        }
    }
    // Whether the six buttons are enabled: close, the three eggs, once, ten times.
    std::vector<bool> enabled() const {
        std::vector<bool> out;
        // The flags in the expected lists follow the order of these names: (true, true, false,
        // true, true, true) means that just the silver egg is off.
        for (const char* name :
             {"m_btnClose", "m_btnGoldEgg", "m_btnSilverEgg", "m_btnColorEgg", "m_btnStart", "m_btnTenCounts"})
            out.push_back(item(name)->isEnabled());
        return out;
    }
    // Chooses the egg and draws.
    void draw(const char* eggButton, const char* drawButton) {
        // The egg has to come first: both draw buttons are disabled until one is chosen.
        tap(item(eggButton));
        tap(item(drawButton));
    }
};

TEST_F(LuckyEggSceneTest, ItShowsTheBalancesAndPricesAndWaitsForAnEgg) {
    setDragonBalls(260);
    open();
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_EQ(labelText("m_lblGold"), "仙石:50");
    EXPECT_EQ(labelText("m_lblMoney"), "礼券:100");
    EXPECT_EQ(labelText("m_lblDragon"), "龙珠:260");
    EXPECT_EQ(labelText("m_lblGoldCost"), "消耗仙石:300");
    EXPECT_EQ(labelText("m_lblSilverCost"), "消耗仙石:100");
    EXPECT_EQ(labelText("m_lblColorCost"), "消耗龙珠:250");
    EXPECT_THAT(enabled(), ElementsAre(true, true, true, true, false, false));
    tap(item("m_btnSilverEgg"));
    EXPECT_EQ(egg()->getSelectedEgg(), LUCKYEGG_SELECT_SILVER);
    EXPECT_THAT(enabled(), ElementsAre(true, true, false, true, true, true)) << "the chosen egg is shown disabled";
    // Choosing another egg enables the former one again, so just one of the three is off at a
    // time.
    tap(item("m_btnColorEgg"));
    EXPECT_THAT(enabled(), ElementsAre(true, true, true, false, true, true));
}

// Several cases fail more than one check at once, and the dialog shown tells which check came
// first. The colour egg has no VIP gate, as its case at VIP 0 reaches the question.
TEST_F(LuckyEggSceneTest, TheChecksComeInOrderVipBagThenCurrency) {
    struct Case {
        const char* what;
        std::uint8_t vip;
        const char* egg;
        const char* drawButton;
        std::uint16_t freeCells;
        // Gift and bought stones are added together, dragon balls count apart. Silver costs 100,
        // so 50 + 49 is one short whatever the balls; ten colour draws cost 2500, so 2499 is one
        // short; ten gold draws cost 3000, which 1000 + 2000 just meets. Each draw also needs a
        // free cell, so nine cells refuse ten draws.
        std::uint32_t gift, bought, balls;
        const char* dialog;
    } cases[] = {
        {"VIP 0 before everything", 0, "m_btnGoldEgg", "m_btnStart", 0, 0, 0, 0, "需要VIP等级1才能抽取魔蛋!"},
        {"VIP 0 for silver too", 0, "m_btnSilverEgg", "m_btnStart", 30, 500, 0, 0, "需要VIP等级1才能抽取魔蛋!"},
        {"the colour egg at VIP 0", 0, "m_btnColorEgg", "m_btnStart", 1, 0, 0, 250,
         "本次抽取魔蛋需要消耗250龙珠，确定？"},
        {"the bag before the currency", 1, "m_btnGoldEgg", "m_btnStart", 0, 0, 0, 0, "背包已满，请清理背包！"},
        {"nine cells for ten", 1, "m_btnColorEgg", "m_btnTenCounts", 9, 0, 0, 5000, "背包已满，请清理背包！"},
        {"dragon balls short", 1, "m_btnColorEgg", "m_btnTenCounts", 10, 5000, 5000, 2499,
         "需要龙珠:2500,您的龙珠不足"},
        {"stones short", 1, "m_btnSilverEgg", "m_btnStart", 1, 50, 49, 5000, "需要仙石:100,您的仙石不足,是否充值？ "},
        {"ten gold draws: 3000 and ten cells", 1, "m_btnGoldEgg", "m_btnTenCounts", 10, 1000, 2000, 0,
         "本次抽取魔蛋需要消耗3000仙石，确定？"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setVip(c.vip);
        leaveFreeCells(c.freeCells);
        setGold(c.gift, c.bought);
        setDragonBalls(c.balls);
        open();
        draw(c.egg, c.drawButton);
        EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
        // Holds for the cases that pass the checks too: the question is still switched on, so the
        // draw waits for an answer and nothing is sent yet.
        EXPECT_THAT(newBodies(), IsEmpty());
        EXPECT_FALSE(egg()->isDrawOutstanding());
    }
}

// The refused draw leaves its egg id and count behind in the scene. The stones at the start, 100 +
// 50, would not pay the 3000 either, so the bag message also shows that check coming first.
TEST_F(LuckyEggSceneTest, ThePendingDrawIsKeptBeforeTheBagAndCurrencyChecks) {
    setVip(1);
    leaveFreeCells(0);
    open();
    draw("m_btnGoldEgg", "m_btnTenCounts");
    EXPECT_THAT(dialogMessages(), ElementsAre("背包已满，请清理背包！"));
    EXPECT_EQ(egg()->getPendingEggId(), 301002u);
    EXPECT_EQ(egg()->getPendingCount(), 10);
}

TEST_F(LuckyEggSceneTest, WithoutTheQuestionTenGoldDrawsGoOutAtOnceAndTheButtonsGoOff) {
    // With the question off, a draw that passes the checks is sent straight from the tap. The bag
    // and the stones below are just enough: ten cells and 1000 + 2000 = 3000.
    SaveData::sharedData()->setGoldTipsEnabled(false);
    setVip(1);
    leaveFreeCells(10);
    setGold(1000, 2000);
    open();
    draw("m_btnGoldEgg", "m_btnTenCounts");
    EXPECT_THAT(dialogs(), IsEmpty());
    EXPECT_THAT(newBodies(1), ElementsAre(drawRequest(301002, 10)));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(egg()->isDrawOutstanding());
    // The close button is off as well while the draw is out.
    EXPECT_THAT(enabled(), ElementsAre(false, false, false, false, false, false));
}

TEST_F(LuckyEggSceneTest, WithTheQuestionTheDrawWaitsForYesAndKeepsItsTick) {
    setVip(1);
    setDragonBalls(250);
    open();
    draw("m_btnColorEgg", "m_btnStart");
    ASSERT_NE(onlyDialog(), nullptr);
    EXPECT_EQ(onlyDialog()->getTag(), LuckyEggScene::kGoldTipsDialogTag);
    EXPECT_EQ(onlyDialog()->buttonTitle(0), "取消");
    tap(onlyDialog()->getButton(0));
    EXPECT_THAT(newBodies(), IsEmpty());
    // The tick is stored with Yes only; cancelling leaves the setting as it was, whatever the box
    // shows.
    EXPECT_TRUE(SaveData::sharedData()->isGoldTipsEnabled());

    // No egg is tapped again: cancelling keeps the choice, so the draw button is still enabled.
    tap(item("m_btnStart"));
    ASSERT_NE(onlyDialog(), nullptr);
    tap(onlyDialog()->getButton(1));
    EXPECT_THAT(newBodies(1), ElementsAre(drawRequest(301003, 1)));
    EXPECT_FALSE(SaveData::sharedData()->isGoldTipsEnabled()) << "the tick stood: no more asking";
}

TEST_F(LuckyEggSceneTest, YesToTheQuestionWithNothingPendingSendsNothing) {
    open();
    // Built by hand, because in normal play the question comes after a draw has been recorded. The
    // tag is what makes the scene take it for its own spending question, and index 1 is the second
    // title, the Yes.
    GoldTipsDialog* stale =
        GoldTipsDialog::create(coreframework::CFDialog::kBackgroundImage, coreframework::CFDialog::kButtonImage,
                               coreframework::CFDialog::kSecondButtonImage, "提示", "x", "取消", "确定", nullptr);
    ASSERT_NE(stale, nullptr);
    stale->setTag(LuckyEggScene::kGoldTipsDialogTag);
    egg()->dialogClickedButtonAtIndex(stale, 1);
    EXPECT_THAT(dialogMessages(), ElementsAre("请选择要抽取的类型与数量!"));
    EXPECT_THAT(newBodies(), IsEmpty());
    EXPECT_TRUE(SaveData::sharedData()->isGoldTipsEnabled()) << "nothing stored";
}

TEST_F(LuckyEggSceneTest, StonesShortOffersTheVipScreenOnTop) {
    setVip(1);
    setGold(0, 0);
    open();
    draw("m_btnSilverEgg", "m_btnStart");
    ASSERT_NE(onlyDialog(), nullptr);
    EXPECT_EQ(onlyDialog()->getTag(), LuckyEggScene::kRechargeDialogTag);
    EXPECT_EQ(onlyDialog()->buttonTitle(0), "否 ");
    EXPECT_EQ(onlyDialog()->buttonTitle(1), "是 ");
    tap(onlyDialog()->getButton(0));
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "LuckyEggScene");
    // The silver egg is still chosen after No, so the draw button alone repeats the draw and
    // brings the question back.
    tap(item("m_btnStart"));
    tap(onlyDialog()->getButton(1));
    ASSERT_TRUE(awaitScreen("VipScene"));
    // Coming back to the egg screen by a pop proves that the VIP screen was pushed; had it
    // replaced the egg screen, there would be nothing of it to return to.
    SceneManager::sharedManager()->popScene(true, nullptr);
    EXPECT_TRUE(awaitScreen("LuckyEggScene")) << "pushed on top";
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(LuckyEggSceneTest, AFailureResetsAtOnceASuccessAfterTheEffect) {
    SaveData::sharedData()->setGoldTipsEnabled(false);
    // The colour egg is drawn throughout: it needs no VIP level, and 5000 balls cover the 250 for
    // a draw.
    setDragonBalls(5000);
    struct Case {
        std::uint8_t result;
        const char* toast;  // "" for none
    } cases[] = {
        {1, "参数错误"}, {2, "系统错误"}, {3, "VIP等级不够"}, {4, "背包空间不足"}, {5, "仙石不足"}, {9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.result});
        // The tip is shared between scenes. Left standing, the text of the case before would be
        // read in the case of result 9, which expects none.
        TipsDialog::sharedTipsDialog("")->hide();
        open();
        draw("m_btnColorEgg", "m_btnStart");
        ASSERT_THAT(newBodies(1), ElementsAre(drawRequest(301003, 1)));
        answerDraw(c.result);
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(egg()->getSelectedEgg(), LUCKYEGG_SELECT_NONE);
        EXPECT_EQ(egg()->getPendingEggId(), 0u);
        EXPECT_EQ(egg()->getPendingCount(), 0);
        EXPECT_THAT(enabled(), ElementsAre(true, true, true, true, false, false));
        EXPECT_TRUE(findAll<AnimateEffect>().empty());
    }

    open();
    draw("m_btnColorEgg", "m_btnStart");
    ASSERT_THAT(newBodies(1), ElementsAre(drawRequest(301003, 1)));
    // Set before the answer, as the label is read again when the answer arrives, not when the
    // effect ends: 5000 - 250 = 4750.
    setDragonBalls(4750);
    answerDraw(0);
    EXPECT_EQ(labelText("m_lblDragon"), "龙珠:4750");
    stepFrames(1);
    std::vector<AnimateEffect*> effects = findAll<AnimateEffect>();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->getPosition(), engine::Point(240, 160));
    // Together with the next step this pins the end of the effect between 1.9 and 2.1 seconds: the
    // buttons are still off at the first reading, and the tip and the reset have come by the
    // second.
    stepSeconds(1.9);
    EXPECT_THAT(enabled(), ElementsAre(false, false, false, false, false, false)) << "off through the effect";
    EXPECT_EQ(toast(), "");
    stepSeconds(0.2);
    EXPECT_EQ(toast(), "抽取魔蛋成功,快去查看您的背包吧!");
    EXPECT_EQ(egg()->getSelectedEgg(), LUCKYEGG_SELECT_NONE);
    EXPECT_THAT(enabled(), ElementsAre(true, true, true, true, false, false));
}

TEST_F(LuckyEggSceneTest, EachEggPlaysItsOwnEffect) {
    SaveData::sharedData()->setGoldTipsEnabled(false);
    setVip(1);
    setGold(1000, 0);
    setDragonBalls(1000);
    // The ids do not follow the order of the buttons: silver is 301001, gold 301002 and colour
    // 301003.
    struct Case {
        const char* button;
        std::uint32_t id;
        const char* effect;
    } cases[] = {{"m_btnGoldEgg", 301002, "GoldEggEffect"},
                 {"m_btnSilverEgg", 301001, "SilverEggEffect"},
                 {"m_btnColorEgg", 301003, "ColorEggEffect"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        open();
        draw(c.button, "m_btnStart");
        ASSERT_THAT(newBodies(1), ElementsAre(drawRequest(c.id, 1)));
        answerDraw(0);
        stepFrames(1);
        std::vector<AnimateEffect*> effects = findAll<AnimateEffect>();
        ASSERT_EQ(effects.size(), 1u);
        ASSERT_NE(effects[0]->getPlayer()->getTexture(), nullptr);
        // The three effects share one class, so the texture's file name is what tells them apart.
        EXPECT_THAT(effects[0]->getPlayer()->getTexture()->getPath(),
                    ::testing::EndsWith(std::string(c.effect) + ".png"));
    }
}

TEST_F(LuckyEggSceneTest, AnswersNotAskedForOrShortAreIgnoredAndALostConnectionFreesTheButtons) {
    SaveData::sharedData()->setGoldTipsEnabled(false);
    setDragonBalls(500);
    open();
    answerDraw(0);
    // An effect appears a frame after its answer, so time has to pass before its absence means
    // anything.
    stepSeconds(0.1);
    EXPECT_TRUE(findAll<AnimateEffect>().empty());
    draw("m_btnColorEgg", "m_btnStart");
    ASSERT_THAT(newBodies(1), ElementsAre(drawRequest(301003, 1)));
    // The header alone, without a result: it is dropped, and the draw stays out with the loading
    // still shown.
    serverSends(*m_game, game(21, 102));
    EXPECT_TRUE(loggedContaining("draw answer of 10 bytes dropped"));
    EXPECT_TRUE(egg()->isDrawOutstanding());
    EXPECT_TRUE(loadingShown());
    m_game->abort();
    EXPECT_TRUE(stepUntil([&] { return !egg()->isDrawOutstanding(); }));
    // The lost connection clears the choice of egg too, which is why both draw buttons end up off.
    EXPECT_THAT(enabled(), ElementsAre(true, true, true, true, false, false));
}

TEST_F(LuckyEggSceneTest, CloseAndTheBackKeyGoToTheTownEvenWithADrawOut) {
    open();
    tap(item("m_btnClose"));
    EXPECT_TRUE(awaitScreen("MainScene"));
    newBodies();  // the town's activity request
    SaveData::sharedData()->setGoldTipsEnabled(false);
    setDragonBalls(500);
    open();
    draw("m_btnColorEgg", "m_btnStart");
    ASSERT_THAT(newBodies(1), ElementsAre(drawRequest(301003, 1)));
    // With a draw out the close button is disabled, so the back key is the way to leave.
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
