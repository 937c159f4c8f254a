// Silver collecting: the counters as the store has them, the free collect's
// checks, the cooldown's clearing and its dialogs, the buttons that follow
// the cooldown, and the answers taken only while asked.
#include "scenes/Shops/SilverEggFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class GlodenSceneTest : public SilverEggTest {
protected:
    // Runs a new screen each time, and the labels are filled from the store as it is then, so a
    // test sets counters and balances before calling this. The result is null if the screen did
    // not come up.
    GlodenScene* open() {
        runScreen("GlodenScene");
        return screen<GlodenScene>();
    }
    GlodenScene* gloden() const { return screen<GlodenScene>(); }
};

// The paid count left is the day's allowance less those used and is not held at zero: VIP 1 with 7
// used shows -1, so its allowance is 6. VIP 5 shows no number at all. The price follows the paid
// collects used, 5 stones at none and 15 at both 3 and 7. The free count is 15 less those used, so
// 2 used leave 13.
TEST_F(GlodenSceneTest, TheLabelsShowTheCountersPriceAndBalances) {
    struct Case {
        const char* what;
        std::uint8_t vip, freeUsed;
        std::uint16_t paidUsed;
        std::uint32_t cooldown;
        const char *count, *cost, *freeCount;
    } cases[] = {
        {"a fresh day", 0, 0, 0, 0, "今天剩余 5 次　", "消耗 5 仙石获得 1100 银两", "今天剩余 15 次　"},
        {"VIP 5 has no limit", 5, 0, 3, 0, "今天剩余无限次　", "消耗 15 仙石获得 1100 银两", "今天剩余 15 次　"},
        {"15 free used", 0, 15, 0, 0, "今天剩余 5 次　", "消耗 5 仙石获得 1100 银两", "今天剩余 0 次　"},
        {"more paid than allowed", 1, 2, 7, 61, "今天剩余 -1 次　", "消耗 15 仙石获得 1100 银两", "今天剩余 13 次　"},
        {"a hundred hours", 0, 0, 0, 360000, "今天剩余 5 次　", "消耗 5 仙石获得 1100 银两", "今天剩余 15 次　"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setVip(c.vip);
        setCollects(c.freeUsed, c.paidUsed);
        setCooldown(c.cooldown);
        ASSERT_NE(open(), nullptr);
        EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
        EXPECT_EQ(labelText("m_lblCount"), c.count);
        EXPECT_EQ(labelText("m_lblCost"), c.cost);
        EXPECT_EQ(labelText("m_lblFreeCount"), c.freeCount);
        // The store's clock may have ticked since.
        EXPECT_EQ(labelText("m_lblCDTime"),
                  GlodenScene::cooldownText(GlobalData::sharedData()->getAvatarCDInfo().collectCooldown));
        EXPECT_EQ(labelText("m_lblGet"), "可获得 1100 银两");
        EXPECT_EQ(labelText("m_lblMoneyLabel"), "礼券:100");
        EXPECT_EQ(labelText("m_lblGoldenLabel"), "仙石:50");
    }
    // The loop ran at the fixture's building level and showed 1100; level 12 must double that to
    // 2200, which shows that the amount is worked out and not a fixed text.
    setBuildingLevel(12);
    open();
    EXPECT_EQ(labelText("m_lblGet"), "可获得 2200 银两") << "the main city's level";
}

// Hours are neither wrapped at a day nor cut to two digits. The largest 32-bit value gives 1193046
// hours with 1695 seconds over, and those are 28 minutes and 15 seconds.
TEST_F(GlodenSceneTest, TheCooldownShowsWholeHoursMinutesAndSeconds) {
    struct Case {
        std::uint32_t seconds;
        const char* shown;
    } cases[] = {{0, "00:00:00"},
                 {61, "00:01:01"},
                 {60, "00:01:00"},
                 {3599, "00:59:59"},
                 {86400, "24:00:00"},
                 {360000, "100:00:00"},
                 {4294967295u, "1193046:28:15"}};
    for (const Case& c : cases) EXPECT_EQ(GlodenScene::cooldownText(c.seconds), c.shown) << c.seconds;
}

// The row with a cooldown and no collects left fails both checks, and its message proves that the
// cooldown is looked at first. Having 14 of 15 used still lets the last collect out.
TEST_F(GlodenSceneTest, AFreeCollectWaitsForTheCooldownThenTheDaysCount) {
    struct Case {
        const char* what;
        std::uint32_t cooldown;
        std::uint8_t freeUsed;
        const char* dialog;  // nullptr: the request goes out
    } cases[] = {
        {"in cooldown", 10, 0, "招财CD中..."},
        {"in cooldown with none left", 10, 15, "招财CD中..."},
        {"none left", 0, 15, "免费招财次数不足"},
        {"the last one", 0, 14, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setCollects(c.freeUsed, 0);
        setCooldown(c.cooldown);
        // The handler is pressed directly, because the free button is hidden during a cooldown and
        // a tap could not reach it.
        press(open(), "m_btnFree");
        if (c.dialog) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
            EXPECT_EQ(onlyDialog()->buttonTitle(0), "OK");
            EXPECT_THAT(newBodies(), IsEmpty());
            // A refused press must not mark a collect as outstanding, or the screen would accept
            // an answer to a request it never sent.
            EXPECT_FALSE(gloden()->isCollectOutstanding());
        } else {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            EXPECT_THAT(newBodies(1), ElementsAre(collectRequest(0)));
            EXPECT_TRUE(loadingShown());
            // Answers the request so that the row ends with nothing outstanding and the loading
            // dialog closed.
            answerCollect(0);
        }
    }
}

TEST_F(GlodenSceneTest, APaidCollectGoesOutUncheckedAndUnasked) {
    // No stones and every paid collect of the day used: the server refuses.
    setGold(0, 0);
    setCollects(0, 5);
    open();
    tap(item("m_btnGloden"));
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_THAT(newBodies(1), ElementsAre(collectRequest(1)));
    EXPECT_TRUE(loadingShown());
    // The refusal comes only with the answer's result of 1. It closes the loading dialog and shows
    // the failure tip.
    answerCollect(1);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "招财失败!");
}

// The price is the seconds divided by 60 and rounded up: 60 s cost 1, 61 s cost 2 and 3599 s cost
// 60. A single second already costs a whole stone.
TEST_F(GlodenSceneTest, ClearingCostsAStoneAMinuteBegunOfCouponsAndStonesTogether) {
    struct Case {
        std::uint32_t cooldown, cost;
    } cases[] = {{61, 2}, {60, 1}, {1, 1}, {3599, 60}, {360000, 6000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cooldown);
        EXPECT_EQ(GlobalData::getCollectCDGoldCost(c.cooldown), c.cost);
    }

    // 61 s: 2 stones; one coupon and one stone are enough. The handler is
    // pressed right after the cooldown is set, before the store's clock can tick.
    setGold(1, 1);
    open();
    setCooldown(61);
    press(gloden(), "m_btnClearCD");
    ASSERT_NE(onlyDialog(), nullptr);
    EXPECT_EQ(onlyDialog()->getTag(), GlodenScene::kClearTipsDialogTag);
    // The confirmation is a GoldTipsDialog, the kind with a tick for not asking again, while the
    // two questions are told apart by their tags.
    EXPECT_NE(dynamic_cast<GoldTipsDialog*>(onlyDialog()), nullptr);
    EXPECT_EQ(onlyDialog()->getMessageLabel()->getString(), "需要消耗2仙石，确认操作？");
    EXPECT_EQ(onlyDialog()->buttonTitle(0), "取消");
    EXPECT_EQ(onlyDialog()->buttonTitle(1), "确定");
    tap(onlyDialog()->getButton(0));
    EXPECT_THAT(newBodies(), IsEmpty()) << "declined";

    // One stone short: the recharge question.
    setGold(1, 0);
    setCooldown(61);
    press(gloden(), "m_btnClearCD");
    ASSERT_NE(onlyDialog(), nullptr);
    EXPECT_EQ(onlyDialog()->getTag(), GlodenScene::kRechargeDialogTag);
    EXPECT_EQ(onlyDialog()->getMessageLabel()->getString(), "需要2仙石，您的仙石不够\n是否充值？");
    EXPECT_EQ(onlyDialog()->buttonTitle(0), "取消");
    EXPECT_EQ(onlyDialog()->buttonTitle(1), "确定");
    tap(onlyDialog()->getButton(1));
    EXPECT_TRUE(awaitScreen("VipScene"));
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(GlodenSceneTest, TheConfirmationSendsTheClearAndKeepsItsTickAndWithoutItTheClearGoesStraightOut) {
    setCooldown(60);
    open();
    // The buttons follow the cooldown from frame to frame, so one frame has to pass before the
    // clear button is visible and can be tapped.
    stepFrames(1);
    tap(item("m_btnClearCD"));
    ASSERT_NE(onlyDialog(), nullptr);
    tap(onlyDialog()->getButton(1));
    EXPECT_THAT(newBodies(1), ElementsAre(clearRequest()));
    EXPECT_TRUE(loadingShown());
    EXPECT_FALSE(SaveData::sharedData()->isGoldTipsEnabled()) << "the tick stood: no more asking";
    // The store gets the cleared cooldown and the new balance before the answer, since the answer
    // only makes the screen read them again.
    setCooldown(0);
    setGold(90, 50);  // 10 coupons spent
    answerClear();
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "刷新成功!");
    EXPECT_EQ(labelText("m_lblMoneyLabel"), "礼券:90") << "the spent stones show at once";
    stepSeconds(0.5);  // the loading dialog's way out

    // The second round starts with a new cooldown. As the tick was saved by the first
    // confirmation, the same tap now sends the clear with no dialog between.
    setCooldown(60);
    stepFrames(1);
    tap(item("m_btnClearCD"));
    EXPECT_THAT(dialogs(), IsEmpty());
    EXPECT_THAT(newBodies(1), ElementsAre(clearRequest()));
}

TEST_F(GlodenSceneTest, TheFreeAndClearButtonsFollowTheCooldownAsTheStoresClockCountsIt) {
    open();
    stepFrames(1);
    EXPECT_TRUE(item("m_btnFree")->isVisible());
    EXPECT_FALSE(item("m_btnClearCD")->isVisible());

    setCooldown(3);
    stepFrames(1);
    EXPECT_FALSE(item("m_btnFree")->isVisible());
    EXPECT_TRUE(item("m_btnClearCD")->isVisible());
    // The store's clock may tick between setting the cooldown and reading it, so 3 and 2 are both
    // right. The value read is kept, and the later checks compare against it and not against 3.
    const std::uint32_t shown = gloden()->getShownCooldown();
    EXPECT_TRUE(shown == 3 || shown == 2) << shown;
    EXPECT_EQ(labelText("m_lblCDTime"), GlodenScene::cooldownText(shown));
    // Slightly more than a second, so that at least one tick has passed whatever the phase of the
    // clock.
    stepSeconds(1.05);
    EXPECT_LT(gloden()->getShownCooldown(), shown) << "a second later";
    EXPECT_EQ(labelText("m_lblCDTime"), GlodenScene::cooldownText(gloden()->getShownCooldown()));
    // Together with the step before this makes 4.55 s, well past the 3 s cooldown. The label must
    // stop at zero and the two buttons change places again.
    stepSeconds(3.5);
    EXPECT_EQ(labelText("m_lblCDTime"), "00:00:00");
    EXPECT_TRUE(item("m_btnFree")->isVisible());
    EXPECT_FALSE(item("m_btnClearCD")->isVisible());
}

TEST_F(GlodenSceneTest, TheAnswerRefreshesTheCountersAndFloatsTheSilverOrTellsTheRefusal) {
    struct Case {
        std::uint8_t result;
        const char* tip;  // nullptr: the silver floats
    } cases[] = {{0, nullptr}, {1, "招财失败!"}, {7, "招财失败!"}};
    // Result 7 is there to show that any result other than 0 counts as a failure, not only 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        setCollects(0, 0);
        open();
        tap(item("m_btnFree"));
        ASSERT_THAT(newBodies(1), ElementsAre(collectRequest(0)));
        // The pushes come first.
        setCollects(1, 0);
        answerCollect(c.result);
        EXPECT_FALSE(loadingShown());
        EXPECT_FALSE(gloden()->isCollectOutstanding());
        // The label is read again from the store, where one free collect is now used: 15 - 1 = 14.
        // This happens on a refusal too.
        EXPECT_EQ(labelText("m_lblFreeCount"), "今天剩余 14 次　") << "refreshed either way";
        EXPECT_TRUE(logged("result : " + std::to_string(c.result)));
        if (c.tip) {
            EXPECT_EQ(toast(), c.tip);
            EXPECT_THAT(rewards(), IsEmpty());
        } else {
            // The floating reward is the pair of the silver's item id and the amount, the same
            // 1100 that the screen offers.
            EXPECT_THAT(rewards(), ElementsAre(std::make_pair(99000000u, 1100u)));
        }
        // The tip is one shared dialog, so it is hidden before the next row; otherwise that row
        // could find this one's text.
        TipsDialog::sharedTipsDialog("")->hide();
    }
}

TEST_F(GlodenSceneTest, AnswersNobodyAskedForShortOnesAndThoseOfALostConnectionAreIgnored) {
    open();
    // Nothing has been asked yet, so neither answer may float silver or show a tip.
    answerCollect(0);
    answerClear();
    EXPECT_THAT(rewards(), IsEmpty());
    EXPECT_EQ(toast(), "");

    tap(item("m_btnGloden"));
    ASSERT_THAT(newBodies(1), ElementsAre(collectRequest(1)));
    // A collect answer without its result byte. It is logged and dropped, and the request stays
    // outstanding, so the proper answer can still complete it further down.
    serverSends(*m_game, game(21, 63));
    EXPECT_TRUE(loggedContaining("collect answer of 10 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(gloden()->isCollectOutstanding());
    // The two requests are tracked apart: an answer to a clear must not end the wait for a
    // collect.
    answerClear();
    EXPECT_TRUE(loadingShown()) << "a clear was not asked";
    answerCollect(0);
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(rewards(), ElementsAre(std::make_pair(99000000u, 1100u)));

    stepSeconds(0.5);  // the loading dialog's way out
    tap(item("m_btnGloden"));
    ASSERT_THAT(newBodies(1), ElementsAre(collectRequest(1)));
    // When the connection is lost no answer can come any more, so the outstanding mark has to be
    // dropped without one. The loop steps until that has happened.
    m_game->abort();
    EXPECT_TRUE(stepUntil([&] { return !gloden()->isCollectOutstanding(); }));
}

TEST_F(GlodenSceneTest, TheTabsReplaceItCloseAndBackGoToTheTown) {
    changeAvatar([](SAvatarInfoToClient& a) { a.mainLineProgress = 10008; });  // the cure's
    // Each entry pairs a button with the screen it must lead to; the null entry is the back key.
    // The progress is set above because the cure tab would otherwise be locked.
    const std::vector<WayOff> ways = {
        {"m_btnBuilding", "BuildingScene"},
        {"m_btnCure", "CureScene"},
        {"m_btnClose", "MainScene"},
        {nullptr, "MainScene"},
    };
    expectWaysOff(ways, [&] { open(); });
    open();
    tap(item("m_btnMoney"));
    // Leaves time for a screen change to show, so that staying here is a real result and not just
    // an early look.
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "GlodenScene") << "its own tab";
    for (const Bytes& body : newBodies()) EXPECT_NE(body[0], 21) << "the town asks its activities, nobody collects";
}

TEST_F(GlodenSceneTest, TheCureTabStaysLockedUntilItsMapIsPassedAndTheBuildingTabLeadsHere) {
    // One short of the 10008 that opens the tab in the test before, so this pins the lock's limit
    // from below.
    changeAvatar([](SAvatarInfoToClient& a) { a.mainLineProgress = 10007; });
    open();
    EXPECT_TRUE(item("m_btnBuilding")->isEnabled());
    auto* cure = dynamic_cast<engine::MenuItemSprite*>(item("m_btnCure"));
    EXPECT_FALSE(cure->isEnabled());
    // While disabled the item shows its selected image, which serves as the greyed picture.
    EXPECT_TRUE(cure->getSelectedImage()->isVisible()) << "drawn greyed";

    setBuildingLevel(5);  // silver collecting opens at main-city level 5
    runBuilding();
    tap(item("m_btnMoney"));
    EXPECT_TRUE(awaitScreen("GlodenScene"));
}

}  // namespace
