// The welfare panel and its rule against a scripted peer: which gift can be
// claimed, the rows' order, the countdowns, the checks before a claim, the
// answers and the pushes it follows.
#include "engine/ui/ScrollView.h"
#include "scenes/Social/WelfareFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Each test puts its state into the shared GlobalData, opens the panel with runPanel, claims with
// press and plays the server's part with serverSends. All bodies are of category 21, and an
// answer's id is its request's plus one: 66/67 for the online and charm gifts, 68/69 for the
// fruit, 70/71 for the login gifts, 72/73 for the level gifts. Store changes made after the panel
// is up reach it only through a push, an answer or a refresh, so the order of these steps matters.
class OnlineSceneTest : public WelfareTest {
protected:
    // Null if the screen did not come up, hence the assertions after it. A second call shows a new
    // panel, and the test must go on with the pointer that call returns.
    OnlineScene* runPanel() {
        runScreen("OnlineScene");
        return screen<OnlineScene>();
    }
    // The bag full: as many items as it has places.
    static void fillBag() {
        // Adds one item for each place, whatever the bag held before. The positions run up from
        // 100, so with three places they are 100, 101 and 102 and no item takes another's
        // position.
        GlobalData* data = GlobalData::sharedData();
        const std::uint32_t places = data->getBackpackNum();
        for (std::uint32_t i = 0; i < places; ++i) {
            SItemInfoToClient item{};
            item.itemType = 11400101;
            item.position = static_cast<std::uint16_t>(100 + i);
            data->addItemInfo(item);
        }
    }
    // Calls the claim handler directly instead of tapping, so a disabled button does not stop it;
    // several tests below claim gifts that are not open and rely on this. The assertion leaves
    // only this helper, not the calling test.
    void press(OnlineScene* panel, ONLINE_REWARD_TYPE type) {
        ASSERT_NE(panel->getButton(type), nullptr) << type;
        panel->getOnlineReward(panel->getButton(type));
    }
    // The store's online time, `start` at clock time `since`, counts up with
    // its one-second clock, whose phase earlier frames (and earlier tests)
    // left: by at most the game time since, which the socket may stretch.
    void expectOnlineTimeFrom(std::uint32_t start, double since) const {
        // expectCountdownFrom checks a value that falls, while this one rises, so both sides are
        // negated: 60400 counted from 60000 is checked as -60400 having fallen from -60000. The
        // widening to a signed type has to come before the minus sign, since the start is
        // unsigned.
        const auto counted = static_cast<std::int64_t>(GlobalData::sharedData()->getAvatarCDInfo().onlineGiftTime);
        expectCountdownFrom(-counted, -static_cast<std::int64_t>(start), since);
    }
};

// The rule is a static function of the gift, the two countdowns and the stored avatar and main
// city, so it is tested without a panel.
TEST_F(OnlineSceneTest, EachGiftIsClaimableByItsOwnFieldAndCountdown) {
    const struct {
        const char* what;
        ONLINE_REWARD_TYPE type;
        std::function<void(SAvatarInfoToClient&)> change;
        std::uint32_t mainCity;
        // Milliseconds left on the online gift's and the charm gift's countdowns; zero or less
        // means due. The due and counting cases give the other countdown the opposite state, so a
        // mix-up of the two would show.
        std::int64_t online, symbol;
        bool open;
    } cases[] = {
        {"online gift due", ONLINE_REWARD_ONLINE, [](SAvatarInfoToClient&) {}, 12, 0, 1, true},
        {"online gift overdue", ONLINE_REWARD_ONLINE, [](SAvatarInfoToClient&) {}, 12, -1, 1, true},
        {"online gift counting", ONLINE_REWARD_ONLINE, [](SAvatarInfoToClient&) {}, 12, 1, 0, false},
        {"no online gift left", ONLINE_REWARD_ONLINE, [](SAvatarInfoToClient& a) { a.onlineGift = 0; }, 12, 0, 0,
         false},
        {"silver taken", ONLINE_REWARD_MONEY, [](SAvatarInfoToClient&) {}, 12, 0, 0, false},
        {"silver open", ONLINE_REWARD_MONEY, [](SAvatarInfoToClient& a) { a.giftsTakenToday = 0xff & ~4; }, 12, 0, 0,
         true},
        {"vigour open", ONLINE_REWARD_VIGOUR_S, [](SAvatarInfoToClient& a) { a.giftsTakenToday = 0xff & ~2; }, 12, 0, 0,
         true},
        {"coupons open", ONLINE_REWARD_GOLD, [](SAvatarInfoToClient& a) { a.giftsTakenToday = 0xff & ~8; }, 12, 0, 0,
         true},
        {"egg open", ONLINE_REWARD_EGG, [](SAvatarInfoToClient& a) { a.giftsTakenToday = 0xff & ~1; }, 12, 0, 0, true},
        {"egg taken, silver open", ONLINE_REWARD_EGG, [](SAvatarInfoToClient& a) { a.giftsTakenToday = 1; }, 12, 0, 0,
         false},
        {"level 9, none taken", ONLINE_REWARD_LV, [](SAvatarInfoToClient& a) { a.levelGiftsTaken = 0; }, 9, 0, 0,
         false},
        {"level 10, none taken", ONLINE_REWARD_LV, [](SAvatarInfoToClient& a) { a.levelGiftsTaken = 0; }, 10, 0, 0,
         true},
        {"level 35, three taken", ONLINE_REWARD_LV, [](SAvatarInfoToClient& a) { a.levelGiftsTaken = 3; }, 35, 0, 0,
         false},
        {"level 100, five taken", ONLINE_REWARD_LV, [](SAvatarInfoToClient& a) { a.levelGiftsTaken = 5; }, 100, 0, 0,
         false},
        {"charm gift due", ONLINE_REWARD_SYMBOL, [](SAvatarInfoToClient& a) { a.talismanGift = 11; }, 12, 1, 0, true},
        {"charm gift counting", ONLINE_REWARD_SYMBOL, [](SAvatarInfoToClient& a) { a.talismanGift = 11; }, 12, 0, 1,
         false},
        {"charm gift closed", ONLINE_REWARD_SYMBOL, [](SAvatarInfoToClient&) {}, 12, 0, -5, false},
        {"fruit ripe", ONLINE_REWARD_VIGOUR_L, [](SAvatarInfoToClient& a) { a.fruitState = 0; }, 12, 0, 0, true},
        {"fruit unripe", ONLINE_REWARD_VIGOUR_L, [](SAvatarInfoToClient&) {}, 12, 0, 0, false},
    };
    // Every case changes a fresh copy of this avatar, so no case inherits the change of the one
    // before. Unchanged, it has the silver taken, the charm gift closed and the fruit unripe.
    const SAvatarInfoToClient start = GlobalData::sharedData()->getAvatarInfo();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SAvatarInfoToClient avatar = start;
        // In giftsTakenToday a set bit means taken: 1 is the egg, 2 the vigour, 4 the silver, 8
        // the coupons, so 0xff & ~4 leaves only the silver open. The level gift needs a tenth of
        // the main city's level, rounded down, above the number taken: 9 gives 0 and stays shut,
        // 10 gives 1 and opens, 35 gives 3 against three taken and is shut. Level 100 would give
        // 10, but after five gifts there is none left.
        c.change(avatar);
        GlobalData::sharedData()->setAvatarInfo(avatar);
        setMainCityLevel(c.mainCity);
        EXPECT_EQ(OnlineScene::isRewardOpen(c.type, c.online, c.symbol), c.open);
    }
}

TEST_F(OnlineSceneTest, TheShownAmountsAndTheRemainingTime) {
    // 62 minutes are 3720000 ms, which leaves 3500 ms: the half second is dropped, and the minutes
    // run past 60 because no hours are shown.
    EXPECT_EQ(OnlineScene::remainingTimeText(3723500), "62分3秒");
    EXPECT_EQ(OnlineScene::remainingTimeText(59999), "0分59秒");
    // The two values fit 35 percent of the cap rounded up: 100 gives exactly 35, and 101 gives
    // 35.35, hence 36.
    EXPECT_EQ(GlobalData::getDailyVigourGift(100), 35u);
    EXPECT_EQ(GlobalData::getDailyVigourGift(101), 36u);
    EXPECT_EQ(OnlineScene::vigourAmount(), GlobalData::getDailyVigourGift(vigourCap()));
}

TEST_F(OnlineSceneTest, TheRowsComeClaimableFirstEachPassInGiftOrder) {
    // With the online gift gone nothing is claimable, so the first pass finds no row and the
    // second lists all eight in their own order.
    changeAvatar([](SAvatarInfoToClient& a) { a.onlineGift = 0; });
    OnlineScene* panel = runPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_THAT(panel->getRowOrder(), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));
    // Eight rows of 75 with seven gaps of 4 between them: 600 + 28 = 628.
    EXPECT_EQ(panel->getScrollView()->getContentSize(), engine::Size(429, 8 * 75 + 4 * 8 - 4));

    changeAvatar([](SAvatarInfoToClient& a) {
        // The egg's bit is the one left out, so the egg (4) and the ripe fruit (7) move to the
        // front and the other rows keep their order behind them.
        a.giftsTakenToday = kDailyGiftSmallVigour | kDailyGiftSilver | kDailyGiftGold;
        a.fruitState = 0;
    });
    panel = runPanel();
    EXPECT_THAT(panel->getRowOrder(), ElementsAre(4, 7, 0, 1, 2, 3, 5, 6));
    // Rows stacked from the top, 4 apart; the first shows first.
    const float h = 8 * 75 + 4 * 8 - 4;
    // The view is 233 high, so the offset is 233 - 628 = -395, which puts the top of the content
    // at the top of the view.
    EXPECT_EQ(panel->getScrollView()->getContentOffset(), engine::Point(0, 233 - h));
    EXPECT_EQ(panel->getScrollView()->getPosition(), engine::Point(23, 18));
}

TEST_F(OnlineSceneTest, AfterTheFifthLevelGiftItsRowIsLeftOut) {
    changeAvatar([](SAvatarInfoToClient& a) { a.levelGiftsTaken = 5; });
    OnlineScene* panel = runPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_THAT(panel->getRowOrder(), ElementsAre(0, 1, 2, 3, 4, 6, 7));
    // Seven rows and six gaps: 525 + 24 = 549, so the missing row leaves no hole.
    EXPECT_EQ(panel->getScrollView()->getContentSize().height, 549.f);
    // A gift without a row has no button, so getButton can return null and its callers must allow
    // for that.
    EXPECT_EQ(panel->getButton(ONLINE_REWARD_LV), nullptr);
}

TEST_F(OnlineSceneTest, TheRowsShowTheirTextsAndButtons) {
    // One level gift is taken, so the row offers the second, for level 20; 25 / 10 is 2, which is
    // enough, and its button is enabled below.
    setMainCityLevel(25);
    changeAvatar([](SAvatarInfoToClient& a) {
        a.levelGiftsTaken = 1;
        // Only the egg is marked as taken, which leaves the silver open.
        a.giftsTakenToday = kDailyGiftEgg;
        a.onlineGift = 101;
    });
    SAvatarCDInfoToClient cd{};
    // The online time has to be in the store before the panel opens, because the panel works out
    // its countdown from it.
    cd.onlineGiftTime = 60000;
    GlobalData::sharedData()->setAvatarCDInfo(cd);
    OnlineScene* panel = runPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(findByText("每日登录可领取50000银两"), nullptr);
    EXPECT_NE(findByText(engine::formatString("每日登录可领取%u活力", OnlineScene::vigourAmount())), nullptr);
    EXPECT_NE(findByText("人参果(每日12~13时和18~19时成熟)"), nullptr);
    EXPECT_EQ(textOf(panel->getLevelRewardLabel()), "主城升到20级，可领取礼券20个");
    EXPECT_EQ(panel->getNextLevelCoupons(), 20u);
    EXPECT_EQ(textOf(panel->getOnlineRewardLabel()), "可领取银两1000个，体力5个　");
    EXPECT_EQ(textOf(panel->getFruitLabel()), "未成熟　");
    // The charm gift is closed here, and its timer stands at zero with the button disabled: a zero
    // countdown alone does not open it.
    EXPECT_EQ(textOf(panel->getSymbolTimeLabel()), "00:00:00");
    EXPECT_TRUE(panel->getButton(ONLINE_REWARD_MONEY)->isEnabled());
    EXPECT_FALSE(panel->getButton(ONLINE_REWARD_EGG)->isEnabled());
    EXPECT_TRUE(panel->getButton(ONLINE_REWARD_LV)->isEnabled());
    EXPECT_FALSE(panel->getButton(ONLINE_REWARD_SYMBOL)->isEnabled());
    EXPECT_FALSE(panel->getButton(ONLINE_REWARD_VIGOUR_L)->isEnabled());
    // Gift 101 with a minute counted is due.
    EXPECT_EQ(textOf(panel->getOnlineTimeLabel()), "点击领取 ");
    EXPECT_TRUE(panel->getButton(ONLINE_REWARD_ONLINE)->isEnabled());
    // A tap on a row's button reaches the claim through the list.
    connectGame();
    // A real tap, unlike press, so it also proves that the scroll view lets touches through to its
    // buttons and that the button is wired to the handler. The silver goes out as login gift 2.
    ASSERT_TRUE(tap(panel->getButton(ONLINE_REWARD_MONEY)));
    EXPECT_THAT(newBodies(1), ElementsAre(request(21, 70, {2})));
}

TEST_F(OnlineSceneTest, TheOnlineCountdownRunsDownToTheClaimAndSetsTheSharedFlag) {
    // Gift 102 wants five minutes; four are counted.
    SAvatarCDInfoToClient cd{};
    cd.onlineGiftTime = 240000;
    GlobalData::sharedData()->setAvatarCDInfo(cd);
    // Cleared first, so that the flag found set at the end can only have come from the countdown.
    GlobalData::sharedData()->setOnlineReward(false);
    OnlineScene* panel = runPanel();
    ASSERT_NE(panel, nullptr);
    // The countdown is the gift's wait less the time counted: 300000 - 240000 = 60000.
    EXPECT_EQ(panel->getOnlineRewardCD(), 60000);
    EXPECT_EQ(textOf(panel->getOnlineTimeLabel()), "1分0秒");
    EXPECT_FALSE(panel->getButton(ONLINE_REWARD_ONLINE)->isEnabled());
    stepSeconds(30.5);
    // 60000 less 30500 is 29500; the bounds leave a second and a half on either side for the steps
    // of the clock.
    EXPECT_LT(panel->getOnlineRewardCD(), 31000);
    EXPECT_GT(panel->getOnlineRewardCD(), 28000);
    EXPECT_EQ(textOf(panel->getOnlineTimeLabel()), OnlineScene::remainingTimeText(panel->getOnlineRewardCD()));
    EXPECT_FALSE(GlobalData::sharedData()->getOnlineReward());
    // Now 61.5 seconds have passed against the 60 that were left, so the gift is due: label,
    // button and shared flag change without any message from the server.
    stepSeconds(31);
    EXPECT_LE(panel->getOnlineRewardCD(), 0);
    EXPECT_EQ(textOf(panel->getOnlineTimeLabel()), "点击领取 ");
    EXPECT_TRUE(panel->getButton(ONLINE_REWARD_ONLINE)->isEnabled());
    EXPECT_TRUE(GlobalData::sharedData()->getOnlineReward());
}

TEST_F(OnlineSceneTest, TheChecksBeforeAClaimAndTheRequestsEachSends) {
    connectGame();
    // Each value lies within the limits checked before a claim: 98 charms are one short of the
    // maximum, the vigour is below its cap, and gift 101 holds currencies only and needs no place
    // in the bag.
    changeAvatar([](SAvatarInfoToClient& a) {
        a.talismanGift = 11;
        a.lowTalismans = 98;
        a.vigour = 10;
        a.onlineGift = 101;
    });
    OnlineScene* panel = runPanel();
    ASSERT_NE(panel, nullptr);
    const struct {
        ONLINE_REWARD_TYPE type;
        // The login gifts share request 70 and differ in its number: egg 0, vigour 1, silver 2,
        // coupons 3, the same order as their bits in giftsTakenToday. The online and charm gifts
        // share 66 with 1 and 2, and answer 67 repeats that number after the result.
        Bytes sent;
        Bytes refusal;
    } cases[] = {
        {ONLINE_REWARD_ONLINE, request(21, 66, {1}), game(21, 67).u8(1).u8(1)},
        {ONLINE_REWARD_MONEY, request(21, 70, {2}), game(21, 71).u8(2)},
        {ONLINE_REWARD_VIGOUR_S, request(21, 70, {1}), game(21, 71).u8(2)},
        {ONLINE_REWARD_GOLD, request(21, 70, {3}), game(21, 71).u8(2)},
        {ONLINE_REWARD_EGG, request(21, 70, {0}), game(21, 71).u8(2)},
        {ONLINE_REWARD_LV, request(21, 72), game(21, 73).u8(1)},
        {ONLINE_REWARD_SYMBOL, request(21, 66, {2}), game(21, 67).u8(1).u8(2)},
        {ONLINE_REWARD_VIGOUR_L, request(21, 68), game(21, 69).u8(2)},
    };
    // Some of these gifts are not open, the unripe fruit for one, and their requests still go out:
    // the handler does not repeat the rule that enables the button.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        press(panel, c.type);
        EXPECT_THAT(newBodies(1), ElementsAre(c.sent));
        EXPECT_TRUE(panel->isClaimOutstanding());
        EXPECT_TRUE(LoadingDialog::sharedDialog()->isShowing());
        // The refusal ends the claim, so the next case starts with none outstanding, and it takes
        // no gift, so the state set above holds for all eight.
        serverSends(*m_game, c.refusal);
        EXPECT_FALSE(panel->isClaimOutstanding());
    }

    // 99 charms, vigour at the cap, a full bag: refused with their alerts.
    changeAvatar([](SAvatarInfoToClient& a) {
        a.lowTalismans = 99;
        a.vigour = vigourCap();
        a.onlineGift = 11;  // one item
    });
    fillBag();
    const struct {
        ONLINE_REWARD_TYPE type;
        const char* alert;
    } refusals[] = {
        {ONLINE_REWARD_SYMBOL, "您的初级捕捉符已经达到最大值！"},
        {ONLINE_REWARD_VIGOUR_L, "已经超过最大活力上限！"},
        {ONLINE_REWARD_EGG, "背包格子不够，请清理背包"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.alert);
        press(panel, r.type);
        EXPECT_THAT(dialogMessages(), ElementsAre(r.alert));
        EXPECT_THAT(newBodies(), IsEmpty());
        // The alert has to be gone before the next case, which expects to find exactly one.
        dialogs().front()->dismiss(0, false);
        stepFrames(1);
    }
    // The online gift shown is the one of the panel's last refresh.
    panel->onlineReward();
    press(panel, ONLINE_REWARD_ONLINE);
    EXPECT_THAT(dialogMessages(), ElementsAre("背包格子不够，请清理背包！"));
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(OnlineSceneTest, TheOnlineGiftsAnswerFloatsItsCurrenciesAndListsItsItems) {
    connectGame();
    changeAvatar([](SAvatarInfoToClient& a) { a.onlineGift = 101; });
    // Set beforehand, so that the check below shows the answer clearing it.
    GlobalData::sharedData()->setOnlineReward(true);
    OnlineScene* panel = runPanel();
    press(panel, ONLINE_REWARD_ONLINE);
    newBodies(1);
    // The pushes before the answer: the next gift, the count reset.
    GlobalData::sharedData()->updateAvatarInfo(UPDATE_AVATAR_ONLINE_GIFT, 102);
    const double answered = clockTime();
    serverSends(*m_game, game(21, 67).u8(0).u8(1));
    EXPECT_THAT(rewardTips(), ElementsAre("99000000 1000", "99000001 5"));
    EXPECT_EQ(toast(), "") << "currencies only: no toast";
    EXPECT_FALSE(GlobalData::sharedData()->getOnlineReward());
    // A successful answer also restarts the stored online time, from which the next countdown is
    // worked out: 300000 - 0 for gift 102.
    expectOnlineTimeFrom(0, answered);
    // Gift 102 counts five minutes.
    expectCountdownFrom(panel->getOnlineRewardCD(), 300000, answered);
    EXPECT_FALSE(panel->getButton(ONLINE_REWARD_ONLINE)->isEnabled());

    // A gift of an item: its toast.
    changeAvatar([](SAvatarInfoToClient& a) { a.onlineGift = 11; });
    // The gift is changed straight in the store, so the panel has to be made to take it over: the
    // countdown is set to due and onlineReward refreshes the gift shown.
    panel->setOnlineRewardCD(0);
    GlobalData::sharedData()->setOnlineReward(true);
    panel->onlineReward();
    press(panel, ONLINE_REWARD_ONLINE);
    newBodies(1);
    serverSends(*m_game, game(21, 67).u8(0).u8(1));
    EXPECT_EQ(toast(), "领取时长奖励成功！\n获得灵草1个!");

    press(panel, ONLINE_REWARD_ONLINE);
    newBodies(1);
    // After a failure only the toast tells the result.
    serverSends(*m_game, game(21, 67).u8(1).u8(1));
    EXPECT_EQ(toast(), "领取时长奖励失败");
}

TEST_F(OnlineSceneTest, TheCharmGiftsAnswer) {
    connectGame();
    changeAvatar([](SAvatarInfoToClient& a) { a.talismanGift = 11; });
    SAvatarCDInfoToClient cd{};
    // Gift 11 wants ten minutes, and 600000 ms are counted, so it is due as soon as the panel
    // opens.
    cd.talismanGiftTime = 600000;
    GlobalData::sharedData()->setAvatarCDInfo(cd);
    OnlineScene* panel = runPanel();
    EXPECT_TRUE(panel->getButton(ONLINE_REWARD_SYMBOL)->isEnabled());
    press(panel, ONLINE_REWARD_SYMBOL);
    newBodies(1);
    // Another's answer (the town's online gift) is not the panel's.
    serverSends(*m_game, game(21, 67).u8(0).u8(1));
    EXPECT_TRUE(panel->isClaimOutstanding());
    // The refusal must leave this flag set and the later success must clear it.
    GlobalData::sharedData()->setSymbolReward(true);
    serverSends(*m_game, game(21, 67).u8(1).u8(2));
    EXPECT_EQ(toast(), "领取失败");
    EXPECT_TRUE(GlobalData::sharedData()->getSymbolReward());
    press(panel, ONLINE_REWARD_SYMBOL);
    newBodies(1);
    // The avatar's push comes ahead of the answer and closes the gift, so the button is disabled
    // once the answer is handled.
    GlobalData::sharedData()->updateAvatarInfo(UPDATE_AVATAR_TALISMAN_GIFT, 255);
    const double answered = clockTime();
    serverSends(*m_game, game(21, 67).u8(0).u8(2));
    EXPECT_EQ(toast(), "领取成功,获得初级捕捉符1个！ ");
    EXPECT_FALSE(GlobalData::sharedData()->getSymbolReward());
    // Counted afresh from the answer: at most the game time since, which the socket may stretch.
    expectCountdownFrom(-static_cast<std::int64_t>(GlobalData::sharedData()->getAvatarCDInfo().talismanGiftTime), 0,
                        answered);
    EXPECT_FALSE(panel->getButton(ONLINE_REWARD_SYMBOL)->isEnabled());
}

TEST_F(OnlineSceneTest, TheFruitsAnswers) {
    connectGame();
    changeAvatar([](SAvatarInfoToClient& a) { a.fruitState = 0; });
    OnlineScene* panel = runPanel();
    const struct {
        std::uint8_t result;
        const char* toast;
    } cases[] = {{1, "不在领取时间范围"},
                 {2, "已经领取过！"},
                 {3, "活力达到上限"},
                 {4, "系统错误"},
                 {0, "领取成功,恢复了海量活力！ "}};
    // The success comes last, because it marks the fruit as taken and so ends the state the
    // refusals need.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        // Hides the previous toast, so that the text compared is this answer's own.
        TipsDialog::sharedTipsDialog("")->hide();
        press(panel, ONLINE_REWARD_VIGOUR_L);
        newBodies(1);
        if (c.result == 0) GlobalData::sharedData()->updateAvatarInfo(UPDATE_AVATAR_FRUIT, 1);
        serverSends(*m_game, game(21, 69).u8(c.result));
        EXPECT_EQ(toast(), c.toast);
    }
    EXPECT_EQ(textOf(panel->getFruitLabel()), "未成熟　");
    EXPECT_FALSE(panel->getButton(ONLINE_REWARD_VIGOUR_L)->isEnabled());
}

TEST_F(OnlineSceneTest, TheLoginGiftsAnswerFollowsTheGiftLastAskedAndAnEggAfterARefusalIsAToast) {
    connectGame();
    // No bit set opens all four login gifts.
    changeAvatar([](SAvatarInfoToClient& a) { a.giftsTakenToday = 0; });
    OnlineScene* panel = runPanel();
    const struct {
        ONLINE_REWARD_TYPE type;
        std::string tip;
    } cases[] = {
        {ONLINE_REWARD_MONEY, "99000000 50000"},
        {ONLINE_REWARD_VIGOUR_S, "99000001 " + std::to_string(OnlineScene::vigourAmount())},
        {ONLINE_REWARD_GOLD, "98000001 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tip);
        press(panel, c.type);
        newBodies(1);
        // Answer 71 carries a result and no gift number, so the panel must remember which gift it
        // asked for; a success then resets that memory to -1. No push comes here, so it is the
        // answer itself that disables the button.
        serverSends(*m_game, game(21, 71).u8(0));
        // Tips of the earlier cases may still be on the screen, so this one only has to be among
        // them.
        EXPECT_THAT(rewardTips(), ::testing::Contains(c.tip));
        EXPECT_FALSE(panel->getButton(c.type)->isEnabled());
        EXPECT_EQ(panel->getLastLoginGift(), -1);
    }

    // Refusals keep the button and the gift remembered.
    const struct {
        std::uint8_t result;
        const char* toast;
    } refusals[] = {{1, "非法参数"}, {2, "已领取！"}, {4, "背包已满！"}, {9, "系统错误"}};
    // The silver claimed above left its button disabled; it is enabled by hand to show that a
    // refusal does not touch it.
    panel->getButton(ONLINE_REWARD_MONEY)->setEnabled(true);
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.toast);
        press(panel, ONLINE_REWARD_MONEY);
        newBodies(1);
        serverSends(*m_game, game(21, 71).u8(r.result));
        EXPECT_EQ(toast(), r.toast);
        EXPECT_TRUE(panel->getButton(ONLINE_REWARD_MONEY)->isEnabled());
        EXPECT_EQ(panel->getLastLoginGift(), 2);
    }
    // The egg after the refused silver: its own toast, no silver floats.
    const std::size_t tipsBefore = rewardTips().size();
    press(panel, ONLINE_REWARD_EGG);
    newBodies(1);
    serverSends(*m_game, game(21, 71).u8(0));
    EXPECT_EQ(toast(), "领取成功");
    EXPECT_EQ(rewardTips().size(), tipsBefore);
    EXPECT_FALSE(panel->getButton(ONLINE_REWARD_EGG)->isEnabled());
}

TEST_F(OnlineSceneTest, TheLevelGiftsAnswerMovesTheRowToTheNextGift) {
    connectGame();
    setMainCityLevel(25);
    changeAvatar([](SAvatarInfoToClient& a) { a.levelGiftsTaken = 0; });
    OnlineScene* panel = runPanel();
    EXPECT_EQ(textOf(panel->getLevelRewardLabel()), "主城升到10级，可领取礼券10个");
    press(panel, ONLINE_REWARD_LV);
    newBodies(1);
    // The count moves on before the answer, yet the tip is the 10 coupons of the gift just claimed
    // and not the 20 of the next one, which the label shows afterwards.
    GlobalData::sharedData()->updateAvatarInfo(UPDATE_AVATAR_LEVEL_GIFTS, 1);
    serverSends(*m_game, game(21, 73).u8(0));
    EXPECT_THAT(rewardTips(), ElementsAre("98000001 10"));
    EXPECT_EQ(textOf(panel->getLevelRewardLabel()), "主城升到20级，可领取礼券20个");
    EXPECT_TRUE(panel->getButton(ONLINE_REWARD_LV)->isEnabled()) << "25 / 10 is at least 2";

    press(panel, ONLINE_REWARD_LV);
    newBodies(1);
    GlobalData::sharedData()->updateAvatarInfo(UPDATE_AVATAR_LEVEL_GIFTS, 2);
    serverSends(*m_game, game(21, 73).u8(0));
    EXPECT_EQ(textOf(panel->getLevelRewardLabel()), "主城升到30级，可领取礼券50个");
    EXPECT_FALSE(panel->getButton(ONLINE_REWARD_LV)->isEnabled()) << "the third gift wants level 30";

    const struct {
        std::uint8_t result;
        const char* toast;
    } refusals[] = {{1, "已领取！"}, {2, "所有10级奖励领取完毕"}, {7, "系统错误"}};
    // The button is disabled by now, but press goes past it, so each claim is sent and its refusal
    // can be answered.
    for (const auto& r : refusals) {
        press(panel, ONLINE_REWARD_LV);
        newBodies(1);
        serverSends(*m_game, game(21, 73).u8(r.result));
        EXPECT_EQ(toast(), r.toast);
    }
}

TEST_F(OnlineSceneTest, AShortAnswerIsDroppedWithTheClaimStillOutAndOneNobodyAskedForIsIgnored) {
    connectGame();
    changeAvatar([](SAvatarInfoToClient& a) {
        a.onlineGift = 101;
        a.fruitState = 0;
    });
    SAvatarCDInfoToClient cd{};
    cd.onlineGiftTime = 60000;
    // A counted minute and a set flag make it visible if the panel wrongly took an answer it had
    // not asked for: it would reset the one and clear the other.
    GlobalData::sharedData()->setAvatarCDInfo(cd);
    const double set = clockTime();
    GlobalData::sharedData()->setOnlineReward(true);
    OnlineScene* panel = runPanel();
    // The town's claim answered while the panel is shown: not the panel's.
    serverSends(*m_game, game(21, 67).u8(0).u8(1));
    EXPECT_TRUE(GlobalData::sharedData()->getOnlineReward());
    expectOnlineTimeFrom(60000, set);
    // The other three answers, each with result 0, while no claim is out: they must bring neither
    // a toast nor a tip.
    for (std::uint8_t id : {69, 71, 73}) serverSends(*m_game, game(21, id).u8(0));
    EXPECT_EQ(toast(), "");
    EXPECT_THAT(rewardTips(), IsEmpty());

    const struct {
        ONLINE_REWARD_TYPE type;
        // Each is one byte short: 67 lacks the gift's number, the others have no result at all.
        // None can be read as a success or a refusal, so the claim stays out.
        Bytes shortAnswer;
    } cases[] = {
        {ONLINE_REWARD_ONLINE, game(21, 67).u8(0)},
        {ONLINE_REWARD_VIGOUR_L, game(21, 69)},
        {ONLINE_REWARD_MONEY, game(21, 71)},
        {ONLINE_REWARD_LV, game(21, 73)},
    };
    setMainCityLevel(20);
    changeAvatar([](SAvatarInfoToClient& a) { a.giftsTakenToday = 0; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Enabled by hand so that every case starts alike, whether or not its gift is open.
        panel->getButton(c.type)->setEnabled(true);
        press(panel, c.type);
        newBodies(1);
        serverSends(*m_game, c.shortAnswer);
        EXPECT_TRUE(panel->isClaimOutstanding());
        // Whatever was asked went down with the connection.
        panel->onSocketWillDisconnectWithError(coreframework::NetSocketError{});
        EXPECT_FALSE(panel->isClaimOutstanding());
        // The claim that got no usable answer left the loading dialog to be closed by hand before
        // the next case.
        LoadingDialog::sharedDialog()->dismiss(0, false);
    }
}

TEST_F(OnlineSceneTest, TheFirstGiftOfANewDayRestartsTheOnlineCountdown) {
    connectGame();
    SAvatarCDInfoToClient cd{};
    // Two of gift 102's five minutes are counted, which leaves 180000.
    cd.onlineGiftTime = 120000;
    GlobalData::sharedData()->setAvatarCDInfo(cd);
    OnlineScene* panel = runPanel();
    const double opened = clockTime();
    EXPECT_EQ(panel->getOnlineRewardCD(), 180000);
    // An ordinary step to the next gift must leave both the countdown and the stored online time
    // running on from where they were.
    pushAvatar(UPDATE_AVATAR_ONLINE_GIFT, 103);
    {
        SCOPED_TRACE("another gift changes nothing");
        expectCountdownFrom(panel->getOnlineRewardCD(), 180000, opened);
    }
    expectOnlineTimeFrom(120000, opened);
    double pushed = clockTime();
    // Gift 101 is the first of a day, so its push sets the stored time back to 0, and one minute
    // is left in place of the rest of the old countdown.
    pushAvatar(UPDATE_AVATAR_ONLINE_GIFT, 101);
    expectOnlineTimeFrom(0, pushed);
    {
        SCOPED_TRACE("gift 101 counts one minute afresh");
        expectCountdownFrom(panel->getOnlineRewardCD(), 60000, pushed);
    }
    pushAvatar(UPDATE_AVATAR_FRUIT, 0);
    EXPECT_EQ(textOf(panel->getFruitLabel()), "已成熟　");
    pushed = clockTime();
    // The charm gift's push starts its countdown in the same way, at gift 11's full ten minutes.
    pushAvatar(UPDATE_AVATAR_TALISMAN_GIFT, 11);
    expectCountdownFrom(panel->getSymbolRewardCD(), 600000, pushed);
}

TEST_F(OnlineSceneTest, TheLayoutButtonsLeadToTheSignInAndBack) {
    runPanel();
    tap(item("m_btnDaily"));
    EXPECT_TRUE(awaitScreen("DailyScene"));
    // The first tap left for the sign-in screen, so the panel is opened again to try the way back
    // from it.
    runPanel();
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
