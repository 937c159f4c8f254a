// The town against the development server: the launched application (its
// dispatcher keeps the store current), a player who logs in to a character
// of the shipped world, and the town's requests answered by the server.
#include "Widgets/Billboard.h"
#include "scenes/PlayerEndToEnd.h"
#include "scenes/Town/TownFixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

constexpr const char* kPlayer = PlayerEndToEndTest::kPlayerName;

// Adds nothing to its base; the name groups the town's tests. Each one calls start, which can also
// replace a piece of the world's text, then enterTown, and then taps as a player would. Results
// are read from the labels and from the server's own log, so a test sees both sides of a request.
// Since the server really answers, a test waits for a label, screen, toast or dialog before it
// checks what depends on the answer.
class TownEndToEndTest : public PlayerEndToEndTest {};

TEST_F(TownEndToEndTest, TheHeaderAfterTheInitialDataAndTheLocks) {
    start();
    MainScene* town = enterTown();
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(labelText("m_lblMoney"), "20000");
    EXPECT_EQ(labelText("m_lblGlod"), "100");
    EXPECT_EQ(labelText("m_lblPayGlod"), "50");
    EXPECT_EQ(labelText("m_lblHeroSoul"), "0");
    EXPECT_EQ(labelText("m_lblTroops"), "100/102");
    EXPECT_EQ(labelText("m_lblName"), std::string(kPlayer) + "  LV:1");
    // Locked at main-city level 1 with maps up to 10003 passed.
    EXPECT_FALSE(findByName<engine::ControlButton>("m_btnSports")->isEnabled()) << "the arena opens at level 15";
    EXPECT_FALSE(findByName("m_spSportsLabel")->isVisible());
    EXPECT_FALSE(item("m_strengthenBtn")->isVisible()) << "strengthening opens after map 10006";
    EXPECT_FALSE(item("m_btnWorldBoss")->isVisible());
    EXPECT_TRUE(findByName<engine::ControlButton>("m_btnMain")->isEnabled());
    // With maps up to 10003 passed, the condition of map 10002 is met and that of map 10006 is
    // not.
    EXPECT_TRUE(item("m_emailBtn")->isVisible()) << "mail opens after map 10002";
    EXPECT_FALSE(item("m_btnTrade")->isVisible());
}

TEST_F(TownEndToEndTest, TheMainCityIsUpgradedAndTheTownShowsItsNewHeader) {
    start();
    enterTown();
    tap(findByName("m_btnMain"));
    ASSERT_TRUE(awaitScreen("BuildingScene"));
    EXPECT_EQ(labelText("m_lblLevel"), "LV: 1");
    EXPECT_EQ(labelText("m_lblMoney"), "1000银两");
    tap(item("m_btnUpgrade"));
    ASSERT_TRUE(awaitLabel("m_lblLevel", "LV: 2"));
    EXPECT_TRUE(serverSaidAlready("main city raised to level 2"));
    EXPECT_EQ(labelText("m_lblMoney"), "1500银两");
    // The first upgrade costs 1000 silver: 20000 before, 19000 after. The amount in the building's
    // label is a different number, which grows from 1000 to 1500 with the level.
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().silver, 19000u);
    EXPECT_FALSE(item("m_btnMoney")->isEnabled()) << "silver collecting opens at level 5";
    // The level came with the building push; the answer after it takes the loading dialog down.
    ASSERT_TRUE(awaitLoadingGone());
    tap(item("m_btnClose"));
    ASSERT_TRUE(awaitScreen("MainScene"));
    // The town was left showing 20000 and 100/102. On the return it must show the new state: 19000
    // silver, with vigour at 96 and its limit raised to 104.
    EXPECT_EQ(labelText("m_lblMoney"), "19000");
    EXPECT_EQ(labelText("m_lblTroops"), "96/104");
}

TEST_F(TownEndToEndTest, TooLittleSilverShowsTheDialogAndSendsNothing) {
    // Silver starts at 999, one less than the 1000 the first upgrade costs, so this is the closest
    // amount that must still be refused. The first text has to match the world's text exactly,
    // line break and tabs included, for the replacement to take place.
    start("<key>Silver</key>\n\t\t<integer>20000</integer>", "<key>Silver</key>\n\t\t<integer>999</integer>");
    enterTown();
    tap(findByName("m_btnMain"));
    ASSERT_TRUE(awaitScreen("BuildingScene"));
    tap(item("m_btnUpgrade"));
    EXPECT_THAT(dialogMessages(), ElementsAre("银两不够"));
    EXPECT_FALSE(loadingShown());
    // The next request's answer shows that nothing went before it.
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.3);
    pressBack();
    ASSERT_TRUE(awaitScreen("MainScene"));
    // Each entry into the town asks for the activities, so the second such line belongs to this
    // return. Requests reach the server in the order they were sent, so an upgrade request would
    // already stand in the log before it.
    ASSERT_TRUE(serverSaid("MSG_CLIENT2GAME_ACTIVITY_CLIENT_REQUEST_OPENED_ACTIVITY", 2)) << "the second entry's";
    EXPECT_FALSE(serverSaidAlready("BUILDING_UPLEVEL"));
    EXPECT_EQ(labelText("m_lblMoney"), "999");
}

TEST_F(TownEndToEndTest, TheVigourRefillAsksItsPriceAndFillsVigour) {
    start();
    enterTown();
    tap(item("m_btnReplenish"));
    ASSERT_EQ(dialogs().size(), 1u);
    // The price question must be a GoldTipsDialog and not just any dialog, so the cast is part of
    // the check.
    auto* question = dynamic_cast<GoldTipsDialog*>(dialogs()[0]);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getMessageLabel()->getString(), "是否消耗10仙石补充所有活力? ");
    tap(question->getButton(1));
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(stepUntil([&] { return toast() == "恭喜,购买成功!"; }));
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(serverSaidAlready("vigour refilled to 102 for 10 stones"));
    EXPECT_TRUE(awaitLabel("m_lblTroops", "102/102"));
    // The price of 10 comes off the 100 in this label.
    EXPECT_EQ(labelText("m_lblGlod"), "90") << "gift gold paid";
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().vigourPurchases, 1);

    // Full now: refused before anything is sent.
    stepSeconds(0.3);
    // Vigour stands at 102 of 102 after the first refill, so the client itself answers with the
    // limit message and asks for no price.
    tap(item("m_btnReplenish"));
    EXPECT_THAT(dialogMessages(), ElementsAre("已经超过最大活力上限！"));
}

TEST_F(TownEndToEndTest, BadgesAndBouncesFollowTheNewPlayersState) {
    start();
    MainScene* town = enterTown();
    // Both badges stay hidden, in contrast to the mission and chat badges below, which have
    // something to count.
    for (const MAIN_NUMBERICON* badge : {&town->getMailBadge(), &town->getNewItemBadge()})
        EXPECT_FALSE(badge->circle->isVisible());
    // The shipped world's completed daily mission waits in the mission book.
    EXPECT_TRUE(town->getMissionBadge().circle->isVisible());
    EXPECT_EQ(town->getMissionBadge().label->getString(), "1");
    // The world's two residents spoke and its announcement was read as the game data ended.
    EXPECT_TRUE(town->getChatBadge().circle->isVisible());
    EXPECT_EQ(town->getChatBadge().label->getString(), "3");
    EXPECT_TRUE(item("m_btnFirstCharge")->isVisible());
    // A bounce is a running action on the item, so the count tells a bouncing item from a still
    // one without looking at its position.
    EXPECT_GT(item("m_btnFirstCharge")->numberOfRunningActions(), 0u) << "the first-charge offer bounces";
    EXPECT_EQ(item("m_btnActivity")->numberOfRunningActions(), 0u) << "no activity is open";
    stepSeconds(1.5);
    EXPECT_GT(item("m_btnDaily")->numberOfRunningActions(), 0u) << "the day's welfare gifts wait";
    EXPECT_TRUE(item("m_btnOnlineSign")->isEnabled());
}

TEST_F(TownEndToEndTest, APanelTakesTheTouchesAndGivesThemBack) {
    start();
    MainScene* town = enterTown();
    tap(item("m_settingBtn"));
    ASSERT_EQ(findAllByClassName("SettingScene").size(), 1u);
    EXPECT_FALSE(town->isTouchGiven());
    // The same tap is used twice. Here the panel must swallow it, and the steps after it give a
    // wrong screen change time to show. After the panel is closed, it must open the building.
    tap(findByName("m_btnMain"));
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "MainScene") << "the panel took the touch";
    tap(findByName("m_btnCloseSet"));
    EXPECT_TRUE(findAllByClassName("SettingScene").empty());
    EXPECT_TRUE(town->isTouchGiven());
    tap(findByName("m_btnMain"));
    EXPECT_TRUE(awaitScreen("BuildingScene"));
}

TEST_F(TownEndToEndTest, TheSettingsChangeThePasswordAndTheLogoutReturnsToTheLoginWithTheSavedAccount) {
    start();
    enterTown();
    tap(item("m_settingBtn"));
    tap(findByName("m_btnModifyPassword"));
    // Typed key by key, so the text passes the input filter. "dragon99" has 8 ASCII characters and
    // stays under the limit of twelve.
    ASSERT_TRUE(type(findByName<engine::TextField>("m_inputNewPassword"), "dragon99"));
    ASSERT_TRUE(type(findByName<engine::TextField>("m_inputConfirmPassword"), "dragon99"));
    tap(findByName("m_btnConfirmPassword"));
    ASSERT_TRUE(stepUntil([&] { return findByText("修改密码成功!") != nullptr; }));
    EXPECT_TRUE(serverSaid("changed its password"));
    tap(findByText("OK"));
    stepSeconds(0.2);

    // Pressing OK closed only the message; the settings are still open, so the login item can be
    // tapped right away.
    tap(item("m_btnBackLogin"));
    tap(findByText("是"));
    EXPECT_TRUE(serverSaid("the client logged out of the game"));
    ASSERT_TRUE(awaitScreen("LoginScene"));
    // Leaves time for the end of the game connection to arrive, which must not bring up a dialog
    // on the login screen.
    stepSeconds(1);
    EXPECT_TRUE(dialogs().empty()) << "no lost-connection dialog";
    EXPECT_EQ(MainScene::sharedTown(), nullptr);
    EXPECT_EQ(findByName<engine::TextField>("m_inputAccount")->getString(), "hero");
    // The field is filled from the store, so the new password was saved there and can be read
    // back.
    EXPECT_EQ(findByName<engine::TextField>("m_inputPassword")->getString(), "dragon99") << "the saved account";
    EXPECT_FALSE(serverSaidAlready("dragon99")) << "no password in the server's log";

    // Logging in with the filled fields shows that the server and the store agree on the new
    // password. A change made on one side only would stop here.
    tap(findByName("m_loginBtn"));
    ASSERT_TRUE(awaitScreen("SelectServerScene", 3000));
    tap(findByName("m_enterBtn"));
    EXPECT_TRUE(awaitScreen("MainScene", 3000));
    EXPECT_NE(MainScene::sharedTown(), nullptr);
}

TEST_F(TownEndToEndTest, TheTownSurvivesAScreenChangeWithItsTimerCounting) {
    start();
    MainScene* town = enterTown();
    // The count is in milliseconds, so this is 30 seconds, long enough not to run out during the
    // steps below.
    town->setOnlineRewardCD(30000);
    tap(item("m_petBtn"));
    ASSERT_TRUE(awaitScreen("PetScene"));
    // Read after the pet screen is up, so the 5.2 seconds fall entirely into the time the town is
    // off the stage. The town pointer stays usable because the town is kept and not destroyed.
    const std::int64_t away = town->getOnlineRewardCD();
    stepSeconds(5.2);
    expectCountedDown(away, town->getOnlineRewardCD(), 5.2);
    SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr);
    ASSERT_TRUE(awaitScreen("MainScene"));
    // The very same object comes back, so its countdown goes on from where it stood. The second
    // measurement shows that it still runs at the normal speed and not twice as fast.
    EXPECT_EQ(MainScene::sharedTown(), town);
    EXPECT_EQ(labelText("m_lblTroops"), "100/102");
    const std::int64_t back = town->getOnlineRewardCD();
    stepSeconds(2.2);
    expectCountedDown(back, town->getOnlineRewardCD(), 2.2);
}

TEST_F(TownEndToEndTest, BothTimedGiftsAreClaimedAndTheTownCountsTowardsTheNext) {
    start();  // both due at once: gift 101 (1000 silver, 5 vigour) and talisman gift 11
    MainScene* town = enterTown();
    engine::MenuItem* online = item("m_btnOnlineSign");
    ASSERT_TRUE(online->isEnabled());
    tap(online);
    ASSERT_TRUE(stepUntil([&] { return !dialogs().empty(); }));
    EXPECT_THAT(dialogMessages(), ElementsAre("领取时长奖励成功！\n获得银两1000个，获得体力5个!"));
    EXPECT_TRUE(serverSaidAlready("online gift 101 given, the next is 102"));
    // The new gift and the reset count came before the answer: the town counts
    // towards gift 102's five minutes, not from the old gift.
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().onlineGift, 102);
    // Five minutes are 300000 ms; the bound leaves ten seconds for the time already passed.
    // Counting from the old gift would give a smaller value or none.
    EXPECT_GT(town->getOnlineRewardCD(), 290000);
    EXPECT_FALSE(online->isEnabled());
    // The gift adds 1000 silver to 20000 and 5 vigour to 100. The result of 105 lies above the
    // limit of 102, so a gift must not be cut to the limit.
    EXPECT_EQ(labelText("m_lblMoney"), "21000");
    EXPECT_EQ(labelText("m_lblTroops"), "105/102");
    tap(dialogs()[0]->getButton(0));
    stepSeconds(2);
    // The item is disabled until the next gift is due. Neither a dialog nor a refusal in the
    // server's log may follow, since the tap must not become a request.
    tap(online);
    stepSeconds(0.5);
    EXPECT_THAT(dialogs(), IsEmpty()) << "disabled: nothing";
    EXPECT_FALSE(serverSaidAlready("reward claim of type 1 refused"));

    engine::MenuItem* talisman = item("m_btnSymbolSign");
    ASSERT_TRUE(talisman->isEnabled());
    tap(talisman);
    ASSERT_TRUE(stepUntil([&] { return !dialogs().empty(); }));
    EXPECT_THAT(dialogMessages(), ElementsAre("领取成功,获得初级捕捉符1个！ "));
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().lowTalismans, 1);
    EXPECT_FALSE(talisman->isEnabled()) << "no talisman gift is open now";
    EXPECT_FALSE(loadingShown());
}

TEST_F(TownEndToEndTest, TheSecretaryRefillsVigourInPlace) {
    start();
    enterTown();
    tap(item("m_btnQuickEnter"));
    // Gives the panel time to open before its entries are looked for by their text.
    stepSeconds(0.35);
    ASSERT_TRUE(serverSaid("the secretary was opened"));
    tap(findByText("我需要体力"));
    tap(findByText("购买体力"));
    ASSERT_EQ(dialogs().size(), 1u);
    // The secretary names the missing amount, 102 - 100 = 2 points, where the town's own question
    // speaks of all vigour. The price and the server's log line are the same for both.
    EXPECT_EQ(dialogs()[0]->getMessageLabel()->getString(), "是否消耗10仙石购买2点活力? ");
    tap(dialogs()[0]->getButton(1));
    ASSERT_TRUE(stepUntil([&] { return toast() == "恭喜,购买成功!"; }));
    EXPECT_TRUE(serverSaidAlready("vigour refilled to 102 for 10 stones"));
    // The town's header is updated while the panel still lies over it, without a new entry into
    // the town.
    EXPECT_EQ(labelText("m_lblTroops"), "102/102");
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(findAllByClassName("QuickEnterScene").size(), 1u) << "the panel stays open";
}

TEST_F(TownEndToEndTest, TheSecretaryLooksUpTheOwnRefiningForTheTown) {
    start();
    enterTown();
    tap(item("m_btnQuickEnter"));
    stepSeconds(0.35);
    tap(findByText("我需要宠物"));
    tap(findByText("炼化宠物"));
    // The panel closes as soon as the entry is chosen, before the next screen is awaited. That
    // screen opens only when the search finds no refining under way.
    EXPECT_TRUE(findAllByClassName("QuickEnterScene").empty());
    EXPECT_TRUE(awaitScreen("OgreFormulaScene", 3000)) << "no refining runs";
    // The search must carry the player's own name, which the server writes into its log.
    EXPECT_TRUE(serverSaidAlready("MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SEARCH_COMPOSE, 47 bytes: name \"" +
                                  std::string(kPlayer) + "\""));
    EXPECT_FALSE(loadingShown());
}

}  // namespace
