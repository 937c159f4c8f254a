/*
 * Runs the town screen against a test server: a test writes player state into GlobalData, enters
 * or refreshes the town, taps its buttons, and compares the requests sent with the screen, dialog
 * or toast that follows the server's answer. The town reads what it shows from GlobalData, so a
 * test changes the stored state first and only then refreshes, re-enters or sends the push that
 * announces the change. One shared town outlives screen changes, which is why many tests visit
 * PetScene and come back to trigger the work done on entry. Requests are consumed as they are
 * read, so a check that nothing was sent covers just what happened since the last read.
 */
#include <functional>

#include "Scenes/Battles/BattleScene.h"
#include "Widgets/Billboard.h"
#include "scenes/StandIns.h"
#include "scenes/Town/TownFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class MainSceneTest : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        // Connected before any town is shown, since the town sends its first request on entry.
        connectGame();
    }
    // Null after releasedScene(), until sharedScene() or a new visit creates a town. It is looked
    // up on each call, so no test keeps a released one by accident.
    MainScene* town() const { return MainScene::sharedTown(); }
    // The town on the stage, with the request every entry sends taken.
    MainScene* enterTown() {
        MainScene* t = runTown();
        // Reading the request also removes it from the count, so later checks see just what the
        // test itself caused.
        EXPECT_THAT(newBodies(1), ElementsAre(openedActivities()));
        return t;
    }
    // The online gift (its row of the online gifts) with `counted` ms of its
    // time counted, and nothing counted for the talisman gift.
    static void setOnlineGift(std::uint8_t gift, std::uint32_t counted) {
        // Call this before enterTown(), or follow it with onlineReward(); storing the gift does
        // not by itself move the town's countdown.
        changeAvatar([&](SAvatarInfoToClient& a) { a.onlineGift = gift; });
        // The whole record is replaced, so calling setOnlineGift() and setTalismanGift() in turn
        // keeps the counted time of the second alone.
        SAvatarCDInfoToClient cd{};
        cd.onlineGiftTime = counted;
        GlobalData::sharedData()->setAvatarCDInfo(cd);
    }
    // The talisman gift's state with `counted` ms of its time counted, and
    // nothing counted for the online gift.
    static void setTalismanGift(std::uint8_t state, std::uint32_t counted) {
        changeAvatar([&](SAvatarInfoToClient& a) { a.talismanGift = state; });
        SAvatarCDInfoToClient cd{};
        cd.talismanGiftTime = counted;
        GlobalData::sharedData()->setAvatarCDInfo(cd);
    }
    // A message without a payload is 10 bytes long, as the logged sizes of the short answers
    // further down show. Payload fields start right after that.
    static Bytes openedActivities() { return game(30, 0); }
    static Bytes buyTroop() { return game(21, 12); }
    // The town matches `operation` with the request it waits for; 9 is the vigour refill. A
    // `result` of 0 means success.
    void itemResult(std::uint32_t result, std::uint32_t operation) {
        serverSends(*m_game, game(21, 17).u32(result).u32(operation));
    }
    coreframework::CFDialog* onlyDialog() const {
        // Null for no dialog and for more than one, so a check against null also catches dialogs
        // that pile up.
        const std::vector<coreframework::CFDialog*> shown = dialogs();
        return shown.size() == 1 ? shown[0] : nullptr;
    }
    // The running screen changed to `name`; then the town is shown again.
    void expectScreenThenBack(const std::string& name) {
        EXPECT_TRUE(awaitScreen(name)) << name;
        runTown();
        // Takes the request of the new entry, so the next case in a loop starts with nothing
        // unread.
        newBodies(1);
    }
};

TEST_F(MainSceneTest, TheHeaderAfterTheInitialData) {
    ASSERT_NE(enterTown(), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_EQ(labelText("m_lblMoney"), "5000");
    EXPECT_EQ(labelText("m_lblGlod"), "100");
    EXPECT_EQ(labelText("m_lblPayGlod"), "50");
    EXPECT_EQ(labelText("m_lblHeroSoul"), "30");
    EXPECT_EQ(labelText("m_lblTroops"), "50/102") << "the main city's vigour store";
    EXPECT_EQ(labelText("m_lblName"), std::string(kName) + "  LV:12");

    changeAvatar([](SAvatarInfoToClient& a) { a.silver = 12345678; });
    // Changing the stored avatar does not touch the labels; the header is filled again by this
    // call. 12345678 / 10000 is 1234.57, and the fraction is cut off, not rounded up to 1235.
    town()->setAvatarInfo();
    EXPECT_EQ(labelText("m_lblMoney"), "1234万");
}

TEST_F(MainSceneTest, TheAnnouncementOpensByItselfUnderItsRule) {
    // Exactly one is required, so a second announcement on top of a first fails as well.
    auto announcementShown = [&] { return findAllByClassName("AnnouncementScene").size() == 1; };
    enterTown();
    EXPECT_FALSE(announcementShown()) << "guide steps, below level 20";

    setBuildingLevel(20);
    // The rule is applied on entry, so the town has to be left and entered again before the new
    // level counts.
    runScreen("PetScene");
    runTown();
    EXPECT_TRUE(announcementShown()) << "from level 20, once";
    // While the announcement is open it holds the touches, and its close button must hand them
    // back or the town would stay dead.
    EXPECT_FALSE(town()->isTouchGiven());
    tap(item("m_btnClose"));
    EXPECT_TRUE(town()->isTouchGiven());
    // Same level, next entry: the opening that level 20 brings has been used up.
    runScreen("PetScene");
    runTown();
    EXPECT_FALSE(announcementShown());

    // Without a main mission it opens on every entry.
    GlobalData::sharedData()->deleteMissionInfo(1);
    // Two visits show that the once-only limit doesn't apply here. The announcement isn't closed
    // in between, so the count of one also proves that entries don't stack them.
    for (int visit = 0; visit < 2; ++visit) {
        runScreen("PetScene");
        runTown();
        EXPECT_TRUE(announcementShown()) << visit;
        EXPECT_TRUE(logged("Button tag: 2316")) << "as if its button were pressed";
    }
}

TEST_F(MainSceneTest, ThePortraitIsAddedOnceAndOpensThePets) {
    enterTown();
    engine::Node* holder = findByName("m_spPlayerIcon");
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    auto* portrait = dynamic_cast<NPCIcon*>(holder->getChildAt(0));
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->getTag(), MainScene::kPortraitTag);
    EXPECT_EQ(portrait->getNPCID(), 0u);
    EXPECT_EQ(portrait->getNPCPos(), 65535u);
    // The portrait is created with the first fill of the header; a later refresh must reuse it
    // instead of laying another on top.
    town()->setAvatarInfo();
    EXPECT_EQ(holder->getChildrenCount(), 1u);

    // The argument reads the other way round from the method's name: false takes the touches away
    // from the town and its portrait, true gives them back.
    town()->setForbidTouch(false);
    EXPECT_FALSE(portrait->isIconTouchEnabled());
    town()->setForbidTouch(true);
    EXPECT_TRUE(portrait->isIconTouchEnabled());
    // getIcon() stays null until the picture has been loaded, so the tap below has to wait for it.
    ASSERT_TRUE(stepUntil([&] { return portrait->getIcon() != nullptr; })) << "the picture loads";
    stepSeconds(0.5);
    tap(portrait->getIcon());
    EXPECT_TRUE(awaitScreen("PetScene"));
}

TEST_F(MainSceneTest, AQueuedAnnouncementRollsAcrossTheBillboard) {
    enterTown();
    Billboard* billboard = town()->getBillboard();
    ASSERT_NE(billboard, nullptr);
    EXPECT_FALSE(billboard->isVisible());
    EXPECT_EQ(billboard->getPosition(), engine::Point(95, 247));
    GlobalData::sharedData()->addBillboardString("今晚八点世界首领", -1);
    // One frame is enough for the billboard to take the text from the queue and show itself; no
    // refresh of the town is needed.
    stepFrames(1);
    EXPECT_TRUE(billboard->isVisible());
    EXPECT_EQ(billboard->getLabel()->getString(), "今晚八点世界首领");
}

TEST_F(MainSceneTest, ATutorialStepShowsOnTheTownAndItsButtonCompletesIt) {
    // Mission 100006 guides to strengthening (step 9), which opens after map 10006.
    GlobalData* data = GlobalData::sharedData();
    // The main mission from the start data goes first, so that 100006 is the one the tutorial
    // follows.
    data->deleteMissionInfo(1);
    data->addMissionInfo(SMissionInfo{1, 100006, 0, 0, 1});
    // Progress is set before the town is entered. With strengthening still locked, the step would
    // point at a button that can't be seen.
    changeAvatar([](SAvatarInfoToClient& a) { a.mainLineProgress = 10006; });
    enterTown();
    engine::Node* hint = ManualBase::getManualNode(town(), 9);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    auto* text = dynamic_cast<engine::LabelTTF*>(hint->getChildByTag(ManualBase::kHintTextTag));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "点击强化装备");
    tap(item("m_strengthenBtn"));
    // One tap does three things: it hides the hint, moves the tutorial from step 9 to 10 and still
    // opens the button's own screen.
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(ManualManager::sharedManager()->getCurStepManualID(), 10u);
    EXPECT_TRUE(awaitScreen("StrengthenScene"));
}

TEST_F(MainSceneTest, BeforeTheInitialDataTheEntryOnlyAsksForTheActivities) {
    // Cleared before entry, so the town is shown with no player data to fill its header from.
    GlobalData::sharedData()->setGameDataLoaded(false);
    enterTown();
    EXPECT_EQ(labelText("m_lblMoney"), "");
    EXPECT_EQ(labelText("m_lblName"), "");
    EXPECT_FALSE(item("m_btnTrade")->isVisible()) << "hidden from construction, not only by the first refresh";
    // The entry request was already taken in enterTown(), so this says that nothing was sent
    // besides it.
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(MainSceneTest, ALockedFeatureStaysLockedBelowItsLevel) {
    // The arena opens at main-city level 15, the activities at 10 (hidden
    // while locked), the dragon balls after map 10012.
    setBuildingLevel(14);
    enterTown();
    // Buildings are control buttons and not menu items, so they are found by type. The pointer
    // stays good across the visits below because the town object is the same one.
    auto* arena = findByName<engine::ControlButton>("m_btnSports");
    EXPECT_FALSE(arena->isEnabled());
    EXPECT_FALSE(findByName("m_spSportsLabel")->isVisible());
    // Level 14 is past the activities' 10 but one short of the arena's 15, so a single level shows
    // both sides of the rule.
    EXPECT_TRUE(item("m_btnActivity")->isVisible());
    EXPECT_FALSE(item("m_btnDragonBall")->isVisible());
    EXPECT_FALSE(item("m_btnDragonBall")->isEnabled());
    EXPECT_FALSE(item("m_strengthenBtn")->isVisible()) << "strengthening opens after map 10006";
    EXPECT_TRUE(item("m_petBtn")->isVisible()) << "always open";
    // The tap lands on a disabled control, so neither a screen change nor a message may follow.
    tap(arena);
    stepSeconds(0.2);
    EXPECT_EQ(runningScreen(), "MainScene") << "a locked building does nothing";

    setBuildingLevel(9);
    // Locks are worked out again on entry, which is why each new level is followed by a visit
    // elsewhere.
    runScreen("PetScene");
    runTown();
    EXPECT_FALSE(item("m_btnActivity")->isVisible());

    setBuildingLevel(15);
    // Progress 10012 is also past 10006, so this one change opens the dragon balls and
    // strengthening together.
    changeAvatar([](SAvatarInfoToClient& a) { a.mainLineProgress = 10012; });
    runScreen("PetScene");
    runTown();
    EXPECT_TRUE(arena->isEnabled());
    EXPECT_TRUE(findByName("m_spSportsLabel")->isVisible());
    EXPECT_TRUE(item("m_btnDragonBall")->isVisible());
    EXPECT_TRUE(item("m_btnDragonBall")->isEnabled());
    EXPECT_TRUE(item("m_strengthenBtn")->isVisible());
    tap(arena);
    EXPECT_TRUE(awaitScreen("AthleticsScene"));
}

TEST_F(MainSceneTest, EveryFeatureButtonReachesItsScreenByName) {
    struct Case {
        const char* button;
        const char* screen;
    } cases[] = {
        {"m_emailBtn", "MailScene"},
        {"m_taskBtn", "MissionScene"},
        {"m_commodityBtn", "CommodityScene"},
        {"m_shopBtn", "MallScene"},
        {"m_strengthenBtn", "StrengthenScene"},
        {"m_btnArtifice", "ArtificeInfoScene"},
        {"m_chatBtn", "ChatScene"},
        {"m_btnWorldBoss", "BossBattleScene"},
        {"m_btnActivity", "ActivityScene"},
        {"m_btnDaily", "OnlineScene"},
        {"m_btnFirstCharge", "FirstChargeScene"},
        {"m_btnDragonBall", "DragonBallScene"},
        {"m_petBtn", "PetScene"},
        {"m_btnLucyEgg", "LuckyEggScene"},
        {"m_btnPay", "VipScene"},
    };
    enterTown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        engine::MenuItem* button = item(c.button);
        ASSERT_NE(button, nullptr);
        // Some of these buttons are hidden or disabled in the start state. They are forced on,
        // since the case is about where a button leads and not about when it unlocks.
        button->setVisible(true);
        button->setEnabled(true);
        // Counted before the tap, because earlier cases have played the same sound; each tap must
        // add exactly one.
        const int clicks = effectPlays("Sound/UI.wav");
        ASSERT_TRUE(tap(button));
        EXPECT_TRUE(logged("Button tag: " + std::to_string(button->getTag())));
        EXPECT_EQ(effectPlays("Sound/UI.wav"), clicks + 1);
        expectScreenThenBack(c.screen);
    }
}

TEST_F(MainSceneTest, BuildingsLightUpWhileTouchedAndActOnlyWhenReleasedOnThem) {
    struct Case {
        const char* button;
        const char* highlight;
        const char* screen;
    } cases[] = {
        {"m_btnMain", "m_spMain", "BuildingScene"},    {"m_btnWarehouse", "m_spWarehouse", "AlchemyScene"},
        {"m_btnPet", "m_spPet", "SpiritScene"},        {"m_btnTrain", "m_spTrain", "UpgradeScene"},
        {"m_btnTech", "m_spTech", "TalentScene"},      {"m_btnSports", "m_spSports", "AthleticsScene"},
        {"m_btnMap", "m_spWorldMap", "WorldMapScene"},  // no saved area
    };
    enterTown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto* button = findByName<engine::ControlButton>(c.button);
        ASSERT_NE(button, nullptr);
        // Locked buildings ignore touches, so each is enabled by hand, as in the test of the
        // feature buttons.
        button->setEnabled(true);
        engine::Node* light = findByName(c.highlight);
        const engine::Point at = centreOf(button);
        int finger = touchDown(at);
        EXPECT_TRUE(light->isVisible());
        // Released 200 points up and to the right, off the building: the light goes out and no
        // screen opens.
        touchUp(finger, at + engine::Point(200, 200));  // released elsewhere
        EXPECT_FALSE(light->isVisible());
        stepSeconds(0.2);
        EXPECT_EQ(runningScreen(), "MainScene");
        finger = touchDown(at);
        touchUp(finger, at);
        // The light must go out on a valid release too. The town is kept while other screens are
        // shown, so a light left on would still be there on the way back.
        EXPECT_FALSE(light->isVisible());
        expectScreenThenBack(c.screen);
    }
}

TEST_F(MainSceneTest, TheVigourRefillAsksForThePriceOfTheNextRefill) {
    // Level 1, VIP 0: two refills a day, vigour up to 102; the first costs 10
    // stones, the second 20 (times.txt rows 101001 and 101002).
    struct Case {
        // Each row fails one condition or none. Vigour 101 is one below the limit and gets past
        // the first check; 9 and 19 stones are one short of the price, while 10 and 20 are exactly
        // enough.
        const char* what;
        std::uint32_t vigour;
        std::uint8_t bought;
        std::uint32_t stones;
        const char* dialog;
        // -1 marks a plain notice. The two questions carry tags of their own, by which they can be
        // told apart.
        int tag;
    } cases[] = {
        {"vigour at the limit", 102, 0, 150, "已经超过最大活力上限！", -1},
        {"refills used up", 101, 2, 150, "已经超过最大购买活力次数！", -1},
        {"one stone short of the first refill", 50, 0, 9, "您的仙石不足,是否充值？ ", MainScene::kRechargeDialogTag},
        {"one stone short of the second refill", 50, 1, 19, "您的仙石不足,是否充值？ ", MainScene::kRechargeDialogTag},
        {"the first refill", 50, 0, 10, "是否消耗10仙石补充所有活力? ", MainScene::kBuyVigourDialogTag},
        {"the second refill", 50, 1, 20, "是否消耗20仙石补充所有活力? ", MainScene::kBuyVigourDialogTag},
    };
    enterTown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        changeAvatar([&](SAvatarInfoToClient& a) {
            a.vigour = c.vigour;
            a.vigourPurchases = c.bought;
        });
        SPlayerAccountInfoToClient account{};
        // The stones are split over both pots, 10 into 5 and 5, 19 into 9 and 10. A price check
        // that looked at one pot alone would refuse the rows that should pass.
        account.giftGold = c.stones / 2;
        account.boughtGold = c.stones - c.stones / 2;
        GlobalData::sharedData()->setAccountInfo(account);
        tap(item("m_btnReplenish"));
        // The log gives the refills already bought, not the number of the next one.
        EXPECT_TRUE(logged("buy vigour time: " + std::to_string(c.bought) + ", max buy count: 2"));
        coreframework::CFDialog* dialog = onlyDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getMessageLabel()->getString(), c.dialog);
        EXPECT_EQ(dialog->getTag(), c.tag);
        if (c.tag == MainScene::kBuyVigourDialogTag) {
            expectVigourPurchaseQuestion(dialog);
        } else if (c.tag == MainScene::kRechargeDialogTag) {
            EXPECT_EQ(dialog->buttonTitle(0), "否 ");
            EXPECT_EQ(dialog->buttonTitle(1), "是 ");
        }
        EXPECT_THAT(newBodies(), IsEmpty()) << "nothing goes out before the player confirms";
        // Each dialog is closed before the next row, or onlyDialog() would find two and return
        // null.
        dialog->dismiss(0, false);
        stepFrames(2);
    }
}

TEST_F(MainSceneTest, AConfirmedRefillIsSentAndItsAnswerShown) {
    enterTown();
    tap(item("m_btnReplenish"));
    auto* question = dynamic_cast<GoldTipsDialog*>(onlyDialog());
    ASSERT_NE(question, nullptr);
    tap(question->getTickButton());  // keep asking
    tap(question->getButton(1));
    EXPECT_THAT(newBodies(1), ElementsAre(buyTroop()));
    // Loading stays up from the request until the matching answer.
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(SaveData::sharedData()->isGoldTipsEnabled());

    itemResult(0, 5);
    EXPECT_TRUE(loadingShown()) << "another operation's result is not this answer";
    // Stored before the answer is sent, since on success the town fills its header from the stored
    // avatar and not from the message.
    changeAvatar([](SAvatarInfoToClient& a) { a.vigour = 102; });
    itemResult(0, 9);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "恭喜,购买成功!");
    EXPECT_EQ(labelText("m_lblTroops"), "102/102");

    // Not asking again: sent at once, under the loading dialog.
    stepSeconds(0.2);  // the loading dialog has faded out
    // Turns the question off, so the next tap goes straight to the request.
    SaveData::sharedData()->setGoldTipsEnabled(false);
    // Vigour was just refilled to 102, the limit, and a refill would be refused before any request
    // was made.
    changeAvatar([](SAvatarInfoToClient& a) { a.vigour = 10; });
    tap(item("m_btnReplenish"));
    EXPECT_THAT(dialogs(), IsEmpty());
    EXPECT_TRUE(loadingShown());
    EXPECT_THAT(newBodies(1), ElementsAre(buyTroop()));
    // Any result other than 0 tried here ends the wait with the failure text; 7 has no message of
    // its own.
    itemResult(7, 9);
    EXPECT_EQ(toast(), "购买失败,系统错误!");
    EXPECT_FALSE(loadingShown());

    // The request was settled by the failure above. If this late success were taken, the toast
    // would change to the purchase message.
    itemResult(0, 9);
    EXPECT_EQ(toast(), "购买失败,系统错误!") << "an answer nobody waits for changes nothing";
}

TEST_F(MainSceneTest, TheRechargeQuestionOpensTheVipScreen) {
    // An empty account holds 0 stones, less than the 10 of the first refill, so the tap leads to
    // the recharge question.
    GlobalData::sharedData()->setAccountInfo(SPlayerAccountInfoToClient{});
    enterTown();
    tap(item("m_btnReplenish"));
    ASSERT_NE(onlyDialog(), nullptr);
    // Button 1 is the "yes" of this dialog; button 0 is the "no".
    tap(onlyDialog()->getButton(1));
    EXPECT_TRUE(awaitScreen("VipScene"));
}

TEST_F(MainSceneTest, TheRefillPriceFollowsTheLevelAndTheDaysRefills) {
    struct Case {
        std::uint32_t level;
        // Refills already bought today, so the price is that of refill `bought` + 1: at level 1,
        // one bought asks for the second at 20 and six bought ask for the seventh at 30.
        std::uint8_t bought;
        // Level and count both raise the price. Levels 20 and 21 stand on the two sides of a level
        // step, 10 against 20, and at level 80 the 46th refill costs 90 where the first costs 60.
        std::uint32_t price;
    } cases[] = {
        {1, 0, 10},  {1, 1, 20},  {1, 5, 20},  {1, 6, 30},  {20, 0, 10},
        {21, 0, 20}, {35, 6, 40}, {50, 0, 30}, {80, 0, 60}, {80, 45, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.bought));
        setBuildingLevel(c.level);
        changeAvatar([&](SAvatarInfoToClient& a) { a.vigourPurchases = c.bought; });
        EXPECT_EQ(MainScene::getBuyVigourPrice(), c.price);
    }
    // Without a price row (no main city), the day's price steps.
    GlobalData::sharedData()->setBuildingInfo(SBuildingInfoToClient{});
    changeAvatar([](SAvatarInfoToClient& a) { a.vigourPurchases = 6; });
    // Six bought make this the seventh refill, and with no row to read the price is
    // getBuyVigourCost(7), which is 80.
    EXPECT_EQ(MainScene::getBuyVigourPrice(), 80u);
}

TEST_F(MainSceneTest, TheRefillPriceSteps) {
    // Both ends of each step are tried: 1 costs 20, 2 to 6 cost 40, 7 to 21 cost 80 and 22 to 46
    // cost 200. Numbers outside that range, 0 and below or 47, cost 0 instead of failing.
    const std::pair<int, int> cases[] = {{1, 20},   {2, 40},   {6, 40}, {7, 80}, {21, 80},
                                         {22, 200}, {46, 200}, {47, 0}, {0, 0},  {-1, 0}};
    for (const auto& [n, cost] : cases) EXPECT_EQ(MainScene::getBuyVigourCost(n), cost) << n;
}

TEST_F(MainSceneTest, BadgesFollowTheState) {
    GlobalData* data = GlobalData::sharedData();
    enterTown();
    for (const MAIN_NUMBERICON* badge :
         {&town()->getMissionBadge(), &town()->getMailBadge(), &town()->getChatBadge(), &town()->getNewItemBadge()}) {
        ASSERT_NE(badge->circle, nullptr);
        EXPECT_FALSE(badge->circle->isVisible()) << "0 shows nothing";
        EXPECT_FALSE(badge->label->isVisible());
    }
    data->addMissionInfo(SMissionInfo{1, 100004, 0, 1, 1});
    data->addMissionInfo(SMissionInfo{2, 200001, 0, 1, 0});
    SMailInfoToClent mail{};
    data->addMailInfo(mail);
    // More than two digits would not fit the small circle, so the badge shows at most 99 while the
    // stored count keeps its 150.
    data->setUnreadChatMsg(150);
    data->addNewItem(SItemInfoToClient{});
    // Adding to GlobalData doesn't change a badge; this refresh reads all four counts again.
    town()->checkButtonShaking();
    EXPECT_EQ(town()->getMissionBadge().label->getString(), "2");
    EXPECT_TRUE(town()->getMissionBadge().circle->isVisible());
    EXPECT_EQ(town()->getMailBadge().label->getString(), "1");
    EXPECT_EQ(town()->getChatBadge().label->getString(), "99") << "100 and more show 99";
    EXPECT_EQ(town()->getNewItemBadge().label->getString(), "1");

    // A push refreshes its badge while the town is shown.
    data->addNewItem(SItemInfoToClient{});
    // The message has no payload. It just tells the town to read the count again, so the item must
    // be stored before it is sent.
    serverSends(*m_game, game(21, 20));
    EXPECT_EQ(town()->getNewItemBadge().label->getString(), "2");
    data->addMailInfo(mail);
    serverSends(*m_game, game(21, 93));
    EXPECT_EQ(town()->getMailBadge().label->getString(), "2");
}

TEST_F(MainSceneTest, ABadgeCircleFitsItsNumber) {
    enterTown();
    const MAIN_NUMBERICON& badge = town()->getMissionBadge();
    const float content = badge.circle->getContentSize().width;  // the 20-point frame
    MainScene::setNumberIconNumber(badge, 5);                    // 6 wide: the circle keeps its width
    // With 10 points of margin the digit would need 16, less than the 20 of the picture, so the
    // circle isn't shrunk.
    EXPECT_FLOAT_EQ(badge.circle->getPreferredSize().width, content);
    MainScene::setNumberIconNumber(badge, 123456);  // 36 wide: 46
    EXPECT_FLOAT_EQ(badge.circle->getPreferredSize().width, badge.label->getContentSize().width + 10);
    // The label is centred on the widened circle, at 46 / 2 = 23 for the long number, and so has
    // to be moved whenever the width changes. It sits one point below the middle in height.
    EXPECT_FLOAT_EQ(badge.label->getPositionX(), badge.circle->getPreferredSize().width / 2);
    EXPECT_FLOAT_EQ(badge.label->getPositionY(), badge.circle->getPreferredSize().height / 2 - 1);
    auto* task = dynamic_cast<engine::MenuItemSprite*>(item("m_taskBtn"));
    EXPECT_EQ(badge.circle->getParent(), task);
    const engine::Size image = task->getNormalImage()->getContentSize();
    // The circle is a child of the button and is placed 5 points inside the upper right corner of
    // the button's picture, so it moves along with a bounce.
    EXPECT_EQ(badge.circle->getPosition(), engine::Point(image.width - 5, image.height - 5));
}

TEST_F(MainSceneTest, BouncesFollowTheState) {
    GlobalData* data = GlobalData::sharedData();
    enterTown();
    engine::MenuItem* activity = item("m_btnActivity");
    engine::MenuItem* firstCharge = item("m_btnFirstCharge");
    EXPECT_FALSE(bounces(activity));
    EXPECT_TRUE(bounces(firstCharge)) << "the first-charge offer bounces until pressed";

    // A limited-time activity: ids 9000 to 9999, whenever (30,1) comes.
    for (std::uint32_t id : {8999u, 10000u, 9000u}) {
        SCOPED_TRACE(id);
        SSpecialTimeToClient open{};
        open.activityId = id;
        // Entries add up over the loop, so the two ids just outside the range must come before
        // 9000. Once 9000 is in, the button would bounce whatever followed.
        data->addOpenActivityInfo(open);
        serverSends(*m_game, game(30, 1).u8(0).u8(0));
        EXPECT_EQ(bounces(activity), id == 9000u);
    }
    // A bounce moves the button and always comes back to its resting height.
    stepSeconds(0.2);
    // Partway through a bounce the button is above its resting height, which gives the refreshes
    // below something to undo.
    EXPECT_GT(activity->getPositionY(), MainScene::kActivityRestY);
    // Each refresh stops the running bounce, puts the button back and starts a new one. If it
    // started from the current height, the button would climb a little with every refresh.
    for (int i = 0; i < 3; ++i) town()->checkButtonShaking();
    EXPECT_EQ(activity->getPositionY(), MainScene::kActivityRestY) << "a refresh re-seats before bouncing";
    EXPECT_EQ(activity->numberOfRunningActions(), 1u) << "bounces never pile up";

    // The first-charge offer used up hides the button; only the first entry counts.
    data->addActivityInfo(SSpecialInfoToClient{MainScene::kFirstChargeActivity, 0, MainScene::kActivityUsedUp});
    // A second entry for the same activity that is not used up. If the last one won, the button
    // would stay visible.
    data->addActivityInfo(SSpecialInfoToClient{MainScene::kFirstChargeActivity, 0, 1});
    town()->checkButtonShaking();
    EXPECT_FALSE(firstCharge->isVisible());
    EXPECT_FALSE(bounces(firstCharge));
}

TEST_F(MainSceneTest, TheFirstChargeButtonStopsBouncingOnceItWasPressed) {
    enterTown();
    engine::MenuItem* firstCharge = item("m_btnFirstCharge");
    EXPECT_TRUE(bounces(firstCharge));
    tap(firstCharge);
    expectScreenThenBack("FirstChargeScene");
    // A pressed offer stays on the screen and merely stops bouncing, unlike a used-up one, which
    // is hidden. The press is still remembered after leaving the town and coming back.
    EXPECT_TRUE(firstCharge->isVisible());
    EXPECT_FALSE(bounces(firstCharge));
}

TEST_F(MainSceneTest, TheOnlineRewardCountsDownOnTheTimerAndIsClaimed) {
    // Online gift 101 needs 1 minute; 20 s are counted already.
    setOnlineGift(101, 20000);
    enterTown();
    engine::MenuItem* online = item("m_btnOnlineSign");
    // The gift's minute less the time already counted: 60000 - 20000 = 40000 ms.
    EXPECT_EQ(town()->getOnlineRewardCD(), 40000);
    EXPECT_FALSE(online->isEnabled());
    EXPECT_TRUE(logged("OnlineAwardInfo.uTime :60000, OnlineCD: 20000"));

    director()->setTimeScale(2.f);  // a faster battle does not speed the countdown
    stepSeconds(20.5);
    director()->setTimeScale(1.f);
    // 20.5 seconds of real time have passed, so about 19500 ms should be left. At double speed it
    // would have been over already.
    expectCountedDown(40000, town()->getOnlineRewardCD(), 20.5);
    stepSeconds(21);
    // 20.5 + 21 = 41.5 seconds are more than the 40 that were left. The timer itself sets the
    // stored reward flag when the countdown runs out.
    EXPECT_LE(town()->getOnlineRewardCD(), 0);
    EXPECT_TRUE(GlobalData::sharedData()->getOnlineReward());

    // Brings the button up to date with the flag at once, without waiting for the timer.
    town()->onlineReward();
    EXPECT_TRUE(online->isEnabled());
    EXPECT_TRUE(bounces(online));
    tap(online);
    // The byte in the claim names the gift: 1 is the online gift, 2 the talisman. The answer
    // repeats it after its result byte.
    EXPECT_THAT(newBodies(1), ElementsAre(game(21, 66).u8(1).bytes()));
    EXPECT_TRUE(loadingShown());
    serverSends(*m_game, game(21, 67).u8(0).u8(1));
    EXPECT_FALSE(loadingShown());
    ASSERT_NE(onlyDialog(), nullptr);
    EXPECT_EQ(onlyDialog()->getMessageLabel()->getString(), "领取时长奖励成功！\n获得银两1000个，获得体力5个!");
    // A successful claim must clear the flag, or the button would stay ready and offer the same
    // gift again.
    EXPECT_FALSE(GlobalData::sharedData()->getOnlineReward());
}

TEST_F(MainSceneTest, TheTalismanClaimStopsAtNinetyNine) {
    // The talisman gift 2 needs 5 minutes, all counted.
    setTalismanGift(2, 300000);
    enterTown();
    EXPECT_TRUE(item("m_btnSymbolSign")->isEnabled());
    EXPECT_TRUE(bounces(item("m_btnSymbolSign")));
    // 99 is the most a player can hold. The claim is stopped here in the client with a notice, and
    // at 98 the same tap sends the request.
    changeAvatar([](SAvatarInfoToClient& a) { a.lowTalismans = 99; });
    tap(item("m_btnSymbolSign"));
    EXPECT_THAT(dialogMessages(), ElementsAre("您的初级捕捉符已经达到最大值！"));
    EXPECT_THAT(newBodies(), IsEmpty());
    ASSERT_NE(onlyDialog(), nullptr);
    onlyDialog()->dismiss(0, false);
    stepFrames(2);
    changeAvatar([](SAvatarInfoToClient& a) { a.lowTalismans = 98; });
    tap(item("m_btnSymbolSign"));
    EXPECT_THAT(newBodies(1), ElementsAre(game(21, 66).u8(2).bytes()));
    // Result 1 is a refusal: a message is shown, and the gift stays ready so that it can be
    // claimed again.
    serverSends(*m_game, game(21, 67).u8(1).u8(2));
    EXPECT_THAT(dialogMessages(), ElementsAre("领取失败"));
    EXPECT_TRUE(item("m_btnSymbolSign")->isEnabled()) << "a refusal leaves the indicator";
    onlyDialog()->dismiss(0, false);
    stepSeconds(0.3);

    // Given: the new state comes first (as the dispatcher stores it), then the answer.
    tap(item("m_btnSymbolSign"));
    EXPECT_THAT(newBodies(1), ElementsAre(game(21, 66).u8(2).bytes()));
    // 255 means that no talisman gift is open. With the old state 2 still stored, its five counted
    // minutes would make the gift look due again.
    changeAvatar([](SAvatarInfoToClient& a) { a.talismanGift = 255; });
    serverSends(*m_game, game(21, 85).u8(UPDATE_AVATAR_TALISMAN_GIFT).u32(255));
    serverSends(*m_game, game(21, 67).u8(0).u8(2));
    EXPECT_THAT(dialogMessages(), ElementsAre("领取成功,获得初级捕捉符1个！ "));
    EXPECT_FALSE(GlobalData::sharedData()->getSymbolReward());
    EXPECT_FALSE(item("m_btnSymbolSign")->isEnabled());
    EXPECT_FALSE(bounces(item("m_btnSymbolSign")));
}

TEST_F(MainSceneTest, TheOnlineIndicatorFollowsTheGiftItsFlagAndTheTimeCounted) {
    // Gift 101 needs 1 minute, 102 five; 7 has no row.
    struct Case {
        const char* what;
        std::uint8_t gift;
        bool flag;
        // The countdown the town holds when onlineReward() is called. Above 0 it is kept, whatever
        // time is counted; at 0 or below it is worked out anew from the gift's row.
        std::int64_t countdown;
        std::uint32_t counted;
        // The gift's wait less the time counted, and not below 0: 300000 - 400000 gives 0. The row
        // with -5 starts again at the full 60000.
        std::int64_t after;
        // Ready means nothing left to wait for and a gift with a row. Gift 7 has no row, so its 0
        // does not make it ready.
        bool ready;
    } cases[] = {
        {"counting", 101, false, 0, 20000, 40000, false},
        {"5 minutes with 400000 ms counted", 102, false, 0, 400000, 0, true},
        {"a running countdown is kept", 101, false, 30000, 0, 30000, false},
        {"one run out starts afresh", 101, false, -5, 0, 60000, false},
        {"the flag keeps it ready", 101, true, 0, 0, 0, true},
        {"no row", 7, false, 0, 0, 0, false},
    };
    enterTown();
    engine::MenuItem* online = item("m_btnOnlineSign");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setOnlineGift(c.gift, c.counted);
        GlobalData::sharedData()->setOnlineReward(c.flag);
        // Written for each row, since a positive rest from the row before, such as the 40000 of
        // the first, would be kept as a running countdown.
        town()->setOnlineRewardCD(c.countdown);
        town()->onlineReward();
        EXPECT_EQ(town()->getOnlineRewardCD(), c.after);
        EXPECT_EQ(online->isEnabled(), c.ready);
        EXPECT_EQ(bounces(online), c.ready);
        // Holds for a bouncing button as well, because the bounce has just been started from this
        // height and no frame has passed.
        EXPECT_EQ(online->getPositionY(), MainScene::kOnlineSignRestY);
        EXPECT_EQ(town()->isOnlineRewardReady(), c.ready);
    }
}

TEST_F(MainSceneTest, TheTalismanIndicatorFollowsTheStateItsFlagAndTheTimeCounted) {
    // Talisman gift 11 needs 10 minutes; 7 has no row, which reads as no wait.
    struct Case {
        const char* what;
        std::uint8_t state;
        bool flag;
        std::int64_t countdown;
        std::uint32_t counted;
        // State 11 waits 600000 ms, so 300000 counted leave 300000 and 600000 leave 0. A countdown
        // of 5000 already running is kept even though the full time is counted.
        std::int64_t after;
        // Unlike the online gift, a state without a row counts as no wait and is ready at once.
        // State 255 is the one that is not ready however much time is counted.
        bool ready;
    } cases[] = {
        {"none open", 255, false, 0, 600000, 0, false},
        {"counting", 11, false, 0, 300000, 300000, false},
        {"due", 11, false, 0, 600000, 0, true},
        {"a running countdown is kept", 11, false, 5000, 600000, 5000, false},
        {"the flag keeps it ready", 11, true, 0, 0, 0, true},
        {"a state without a row", 7, false, 0, 0, 0, true},
    };
    enterTown();
    engine::MenuItem* talisman = item("m_btnSymbolSign");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setTalismanGift(c.state, c.counted);
        GlobalData::sharedData()->setSymbolReward(c.flag);
        town()->setSymbolRewardCD(c.countdown);
        town()->symbolReward();
        EXPECT_EQ(town()->getSymbolRewardCD(), c.after);
        EXPECT_EQ(talisman->isEnabled(), c.ready);
        EXPECT_EQ(bounces(talisman), c.ready);
        EXPECT_EQ(talisman->getPositionY(), MainScene::kSymbolSignRestY);
        EXPECT_EQ(town()->isSymbolRewardReady(), c.ready);
    }
}

TEST_F(MainSceneTest, AtDoubleSpeedAMinuteLeftStillTakesAMinute) {
    enterTown();
    town()->setOnlineRewardCD(60000);
    director()->setTimeScale(2.f);
    stepSeconds(58);
    // At double speed 58 seconds would count as 116 and the gift would be long due. The countdown
    // has to follow real time.
    EXPECT_GT(town()->getOnlineRewardCD(), 0);
    EXPECT_FALSE(GlobalData::sharedData()->getOnlineReward());
    stepSeconds(3);
    director()->setTimeScale(1.f);
    // 58 + 3 = 61 real seconds, one more than the minute.
    EXPECT_LE(town()->getOnlineRewardCD(), 0);
    EXPECT_TRUE(GlobalData::sharedData()->getOnlineReward());
}

TEST_F(MainSceneTest, TheTickBouncesTheWelfareButtonForAnyGiftAndTheOnlineButtonOnlyForItsOwn) {
    // No online gift left, no talisman, no fruit: only the daily silver waits.
    changeAvatar([](SAvatarInfoToClient& a) {
        a.onlineGift = 0;
        // Clearing the bit marks the daily silver as not yet taken; setting it again further down
        // marks it as taken.
        a.giftsTakenToday &= ~kDailyGiftSilver;
    });
    enterTown();
    engine::MenuItem* online = item("m_btnOnlineSign");
    engine::MenuItem* daily = item("m_btnDaily");
    // Long enough for one run of the town's timer, which looks at the waiting gifts without any
    // call from the test.
    stepSeconds(1.5);
    EXPECT_TRUE(bounces(daily));
    EXPECT_FALSE(online->isEnabled()) << "enabled, it would claim a gift that is not due";
    EXPECT_FALSE(bounces(online));
    // The button is disabled, so the tap must not send a claim for a gift that does not exist.
    tap(online);
    EXPECT_THAT(newBodies(), IsEmpty());

    // The online gift due: both.
    changeAvatar([](SAvatarInfoToClient& a) { a.onlineGift = 101; });
    stepSeconds(1.5);  // a tick
    EXPECT_TRUE(online->isEnabled());
    EXPECT_TRUE(bounces(online));
    EXPECT_TRUE(bounces(daily));

    // Nothing waits: both rest.
    changeAvatar([](SAvatarInfoToClient& a) {
        a.onlineGift = 0;
        a.giftsTakenToday |= kDailyGiftSilver;
    });
    stepSeconds(1.5);  // a tick
    EXPECT_FALSE(bounces(online));
    EXPECT_FALSE(bounces(daily));
    // Stopping a bounce must also put the button back. If it were stopped in mid-air, it would
    // stay above its place.
    EXPECT_EQ(online->getPositionY(), MainScene::kOnlineSignRestY);
    EXPECT_EQ(daily->getPositionY(), MainScene::kDailyRestY);
}

TEST_F(MainSceneTest, ThePushedOnlineGiftRestartsTheCountdownOnlyForTheDaysFirst) {
    setOnlineGift(103, 20000);
    enterTown();
    // Neither gift's own wait, so the checks below can tell a kept countdown from a new one.
    town()->setOnlineRewardCD(100000);
    // Each push as the dispatcher has stored it before the town hears it.
    auto pushGift = [&](std::uint8_t gift) {
        // The push only says what has changed; the town reads the gift from GlobalData, so that
        // has to hold the new value first.
        changeAvatar([&](SAvatarInfoToClient& a) { a.onlineGift = gift; });
        serverSends(*m_game, game(21, 85).u8(UPDATE_AVATAR_ONLINE_GIFT).u32(gift));
    };
    changeAvatar([](SAvatarInfoToClient& a) { a.silver = 7777; });
    // The clocks run on while the pushes come in: a second either way.
    pushGift(102);
    EXPECT_NEAR(town()->getOnlineRewardCD(), 100000, 1500) << "102 changes nothing but the header";
    EXPECT_EQ(labelText("m_lblMoney"), "7777");
    pushGift(101);
    // 60000 - 20000 = 40000. The push of gift 101 throws away the countdown that was running,
    // where a plain onlineReward() would have kept it.
    EXPECT_NEAR(town()->getOnlineRewardCD(), 40000, 1500) << "row 101's minute less what is counted";
    EXPECT_FALSE(item("m_btnOnlineSign")->isEnabled());

    // With the flag set the countdown stays at 0: ready.
    GlobalData::sharedData()->setOnlineReward(true);
    pushGift(101);
    // A gift that is ready but not yet claimed must not be made to wait again by a repeated push.
    EXPECT_EQ(town()->getOnlineRewardCD(), 0);
    EXPECT_TRUE(item("m_btnOnlineSign")->isEnabled());
    EXPECT_TRUE(bounces(item("m_btnOnlineSign")));
}

TEST_F(MainSceneTest, ATradeListAddsItsGoodsInOrder) {
    enterTown();
    const std::size_t before = GlobalData::sharedData()->getTradeList().size();
    serverSends(*m_game, game(32, 17).u8(0));
    // A list with a count of 0 is valid and leaves the goods as they are.
    EXPECT_EQ(GlobalData::sharedData()->getTradeList().size(), before);
    Body two = game(32, 17);
    two.u8(2);
    for (std::uint8_t good = 1; good <= 2; ++good) two.i64(1).u8(good).u32(11400100u + good).u32(50u * good).zeros(26);
    // Header and count take 10 + 1 = 11 bytes, and each record 8 + 1 + 4 + 4 + 26 = 43. The second
    // record therefore starts at byte 11 + 43 = 54.
    ASSERT_EQ(two.bytes().size(), 11u + 2 * 43);
    serverSends(*m_game, two);
    const std::vector<TradeGoodInfo> goods = GlobalData::sharedData()->getTradeList();
    ASSERT_EQ(goods.size(), before + 2);
    // New goods go behind those already held, in the order of the message. Both records share the
    // id 1 and differ in their slot, and both are kept.
    EXPECT_EQ(goods[before].good, 11400101u);
    EXPECT_EQ(goods[before + 1].good, 11400102u) << "the record at byte 54";
    EXPECT_EQ(goods[before + 1].price, 100u);
}

TEST_F(MainSceneTest, TheTradingHouseOpensAtOnceWithItsFlagElseAfterTheServerAgrees) {
    enterTown();
    // The button is hidden from construction, so it has to be shown by hand before it can be
    // tapped.
    item("m_btnTrade")->setVisible(true);
    tap(item("m_btnTrade"));
    EXPECT_THAT(newBodies(1), ElementsAre(game(32, 3).bytes()));
    EXPECT_TRUE(loadingShown());
    // The second byte names the request that is answered. Here it is 4 while the town waits for 3,
    // so a success for something else must not open the house.
    serverSends(*m_game, game(32, 10).u8(0).u8(4));
    EXPECT_TRUE(loadingShown()) << "another request's result";
    serverSends(*m_game, game(32, 10).u8(0).u8(3));
    EXPECT_FALSE(loadingShown());
    expectScreenThenBack("TradeEggScene");

    // With this flag the town skips the question to the server and the loading dialog, and changes
    // the screen directly.
    changeAvatar([](SAvatarInfoToClient& a) { a.flags = kAvatarFlagDirectEggTrade; });
    newBodies();  // what the first visit sent
    item("m_btnTrade")->setVisible(true);
    tap(item("m_btnTrade"));
    EXPECT_TRUE(awaitScreen("TradeEggScene"));
    // The page asks for its first page; the town asked nothing.
    EXPECT_THAT(newBodies(1), ElementsAre(game(32, 1).u16(0).bytes()));
}

TEST_F(MainSceneTest, ALoadOfTheTradeListReplacesTheGoodsAlreadyKnown) {
    enterTown();
    TradeGoodInfo known{};
    // Id and slot match the sale in the answer below, so keeping the old entry would leave the
    // same sale in the list twice.
    known.goodsId = 7;
    known.slot = 3;
    GlobalData::sharedData()->addTradeInfo(known);
    item("m_btnTrade")->setVisible(true);
    tap(item("m_btnTrade"));
    EXPECT_THAT(newBodies(1), ElementsAre(game(32, 3).bytes()));
    // A list message adds to what is held, so the old goods have to go before the answer arrives.
    // Emptying later would lose the new ones.
    EXPECT_TRUE(GlobalData::sharedData()->getTradeList().empty()) << "emptied as the request goes";
    // The answer lists the same sale again: it is held once.
    serverSends(*m_game, game(32, 17).u8(1).i64(7).u8(3).u32(11400101).u32(50).zeros(26));
    const std::vector<TradeGoodInfo> goods = GlobalData::sharedData()->getTradeList();
    ASSERT_EQ(goods.size(), 1u);
    EXPECT_EQ(goods[0].goodsId, 7u);
    EXPECT_EQ(goods[0].slot, 3u);
}

TEST_F(MainSceneTest, TheQuickBattleSendsBothRequestsAndARefusalTakesTheLoadingDialogAway) {
    enterTown();
    item("m_btnQuickBattle")->setVisible(true);
    // One tap sends two requests, first (21,105) and then (22,0) with the map's id, and the order
    // is checked.
    tap(item("m_btnQuickBattle"));
    // Map 10004 is the next: 6 vigour and 600 silver.
    EXPECT_THAT(newBodies(2), ElementsAre(game(21, 105).bytes(), game(22, 0).u32(10004).bytes()));
    EXPECT_EQ(town()->getQuickBattleMapID(), 10004u);
    EXPECT_TRUE(loadingShown());
    // A byte of 1 refuses the battle. The town then stops waiting and asks for nothing more.
    serverSends(*m_game, game(22, 1).u8(1));
    EXPECT_FALSE(loadingShown()) << "the refusal ends the wait";
    EXPECT_THAT(newBodies(), IsEmpty());

    // All three are at 0, so more than one check could fail, but a single message may appear, the
    // one about vigour.
    changeAvatar([](SAvatarInfoToClient& a) {
        a.vigour = 0;
        a.heroSoul = 0;
        a.silver = 0;
    });
    tap(item("m_btnQuickBattle"));
    EXPECT_THAT(dialogMessages(), ElementsAre("活力不够，可用仙石补充！")) << "vigour is checked first";
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(MainSceneTest, TheQuickBattleGoesIntoTheBattle) {
    enterTown();
    item("m_btnQuickBattle")->setVisible(true);
    tap(item("m_btnQuickBattle"));
    newBodies(2);
    // A byte of 0 accepts the battle. The town answers with (22,2) and keeps the loading dialog
    // until (22,6) sends it into the battle.
    serverSends(*m_game, game(22, 1).u8(0));
    EXPECT_THAT(newBodies(1), ElementsAre(game(22, 2).bytes()));
    EXPECT_TRUE(loadingShown());
    serverSends(*m_game, game(22, 6));
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(awaitScreen("BattleScene"));
    // The battle screen must get the messages that follow, so the town may not remain the delegate
    // once it has handed over.
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr) << "the town handed over and let go";
    // Map 10004's "Resource" is mainline_1.
    BattleScene* battle = screen<BattleScene>();
    ASSERT_NE(battle, nullptr);
    ASSERT_EQ(battle->getBackgroundHolder()->getChildrenCount(), 1u);
    auto* background = dynamic_cast<engine::Sprite*>(battle->getBackgroundHolder()->getChildAt(0));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getDisplayFrameName(), "MapBackground/mainline_1.jpg");
}

TEST_F(MainSceneTest, TheRefiningHouseLooksUpTheOwnRefining) {
    // The records are static and shared by all tests, so they are emptied before use.
    RecordingRefining::records.clear();
    installStandIn<RecordingRefining>("OgreDetailScene");
    enterTown();
    auto* house = findByName<engine::ControlButton>("m_btnMonster");
    house->setEnabled(true);
    tap(house);
    // The player's own name is sent in a field of fixed width, 37 bytes, whatever its length.
    EXPECT_THAT(newBodies(1), ElementsAre(game(21, 41).text(kName, 37).bytes()));
    EXPECT_TRUE(loadingShown());
    serverSends(*m_game, game(21, 44).u32(0).u32(3));
    EXPECT_TRUE(loadingShown()) << "another operation's result";
    // Operation 12 is the one waited for. Its result 6 means here that there is no refining to
    // show, and the formula screen opens instead.
    serverSends(*m_game, game(21, 44).u32(6).u32(12));
    EXPECT_FALSE(loadingShown());
    expectScreenThenBack("OgreFormulaScene");

    tap(house);
    newBodies(1);
    // The whole message is 10 + 4 + 8 + 8 x 37 = 318 bytes.
    Body record = game(21, 50).u32(1000001).i64(3600000);
    // Seats 0, 3 and 6 get a name and the other five stay empty, so gaps between the names are
    // passed on too.
    for (int seat = 0; seat < 8; ++seat) record.text(seat % 3 ? "" : "护法" + std::to_string(seat), 37);
    serverSends(*m_game, record);
    EXPECT_TRUE(awaitScreen("OgreDetailScene"));
    EXPECT_THAT(RecordingRefining::records, ElementsAre(record.bytes())) << "the 318 bytes as they came";
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
}

TEST_F(MainSceneTest, ShortAnswersAreLoggedAndDroppedWhileTheirRequestStaysOut) {
    // Without the question, the refill's tap sends its request at once, like the taps of the other
    // cases.
    SaveData::sharedData()->setGoldTipsEnabled(false);
    // The talisman gift 2 is ready: its 5 minutes are counted.
    setTalismanGift(2, 300000);
    enterTown();
    item("m_btnTrade")->setVisible(true);
    item("m_btnQuickBattle")->setVisible(true);
    auto* house = findByName<engine::ControlButton>("m_btnMonster");
    house->setEnabled(true);
    // An answer cut off before its end, and the log line expected for it with its length in bytes.
    struct Short {
        Bytes body;
        std::string log;
    };
    struct Case {
        const char* what;
        std::function<void()> ask;
        // How many requests the tap sends: two for the quick battle, one for the others.
        std::size_t requests;
        // Each falls short of its full length, most by one byte: the item result has 17 of 18 and
        // the refining record 317 of 318. The pet result has 16 of 18.
        std::vector<Short> shortAnswers;
        // A complete answer that keeps the player in the town. Where a success would change the
        // screen, a refusal is used, so the loop can go on.
        Bytes answer;
    } cases[] = {
        {"vigour refill",
         [&] { tap(item("m_btnReplenish")); },
         1,
         {{game(21, 17).u32(0).u16(9).u8(0), "item result of 17 bytes dropped"}},
         game(21, 17).u32(0).u32(9)},
        {"talisman",
         [&] { tap(item("m_btnSymbolSign")); },
         1,
         {{game(21, 67).u8(0), "reward answer of 11 bytes dropped"}},
         game(21, 67).u8(1).u8(2)},
        {"trading house",
         [&] { tap(item("m_btnTrade")); },
         1,
         {{game(32, 10).u8(0), "trade result of 11 bytes dropped"}},
         game(32, 10).u8(1).u8(3)},
        {"quick battle",
         [&] { tap(item("m_btnQuickBattle")); },
         2,
         {{game(22, 1), "battle answer of 10 bytes dropped"}},
         game(22, 1).u8(1)},
        {"refining house",
         [&] { tap(house); },
         1,
         {{game(21, 44).u32(6).u16(12), "pet result of 16 bytes dropped"},
          {game(21, 50).u32(7).zeros(8).zeros(295), "refining record of 317 bytes dropped"}},
         game(21, 44).u32(0).u32(12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.ask();
        EXPECT_EQ(newBodies(c.requests).size(), c.requests);
        ASSERT_TRUE(loadingShown());
        for (const Short& s : c.shortAnswers) {
            serverSends(*m_game, s.body);
            EXPECT_TRUE(loggedContaining(s.log)) << s.log;
        }
        // Some frames for any late effect. A short message must be dropped before a field is read,
        // and the request must count as still out.
        stepFrames(10);
        EXPECT_TRUE(loadingShown());
        EXPECT_THAT(dialogMessages(), IsEmpty());
        EXPECT_EQ(toast(), "");
        EXPECT_EQ(runningScreen(), "MainScene");
        EXPECT_THAT(newBodies(), IsEmpty());
        serverSends(*m_game, c.answer);
        EXPECT_FALSE(loadingShown()) << "the whole answer is still taken";
        for (coreframework::CFDialog* d : dialogs()) d->dismiss(0, false);
        // Hides the toast the answer may have left, as the next case expects none.
        TipsDialog::sharedTipsDialog("")->hide();
        stepSeconds(0.2);  // the loading dialog has faded out
    }

    // Pushes the town reads are checked the same way.
    const std::size_t goods = GlobalData::sharedData()->getTradeList().size();
    // Ten bytes of header, one for the kind and two of the four value bytes make the 13 in the
    // log.
    serverSends(*m_game, game(21, 85).u8(1).u16(0));
    serverSends(*m_game, game(32, 17));
    // The count announces one record, which needs 10 + 1 + 43 = 54 bytes, and 53 arrive. The
    // length is checked against the count, so the list must not grow.
    serverSends(*m_game, game(32, 17).u8(1).zeros(42));
    EXPECT_TRUE(loggedContaining("update of 13 bytes dropped"));
    EXPECT_TRUE(loggedContaining("trade list of 10 bytes dropped"));
    EXPECT_TRUE(loggedContaining("trade list of 53 bytes for 1 goods dropped"));
    EXPECT_EQ(GlobalData::sharedData()->getTradeList().size(), goods);
}

TEST_F(MainSceneTest, TheFoldOutMenuClosesAndOpensWithItsFades) {
    enterTown();
    const char* menu[] = {"m_chatBtn", "m_btnArtifice", "m_strengthenBtn", "m_commodityBtn",
                          "m_taskBtn", "m_emailBtn",    "m_petBtn",        "m_btnQuickBattle"};
    EXPECT_TRUE(town()->isMenuOpen());
    EXPECT_TRUE(item("m_closeBtn")->isVisible());
    EXPECT_FALSE(item("m_openBtn")->isVisible());
    tap(item("m_closeBtn"));
    // The state flips with the tap, while the buttons are still fading.
    EXPECT_FALSE(town()->isMenuOpen());
    EXPECT_FALSE(item("m_closeBtn")->isVisible());
    stepSeconds(0.5);
    // The faded buttons must also become invisible. At zero opacity alone they could still take
    // touches.
    for (const char* name : menu) EXPECT_FALSE(item(name)->isVisible()) << name;
    EXPECT_TRUE(item("m_openBtn")->isVisible());

    // The menu's state survives a visit elsewhere.
    tap(item("m_petBtn"));  // hidden: nothing
    // The tap went to a button of the closed menu, so no screen may open in this time.
    stepSeconds(0.2);
    EXPECT_EQ(runningScreen(), "MainScene");
    runScreen("PetScene");
    runTown();
    EXPECT_FALSE(item("m_chatBtn")->isVisible());
    EXPECT_TRUE(item("m_openBtn")->isVisible());

    // Added while the menu is closed, to see that its badge waits for the menu to be open again.
    GlobalData::sharedData()->addNewItem(SItemInfoToClient{});
    tap(item("m_openBtn"));
    EXPECT_TRUE(town()->isMenuOpen());
    stepSeconds(0.3);
    // At 0.3 seconds the buttons are still fading in and the badge stays hidden. By 0.65 seconds
    // in all, each button is at full opacity and the badge is there.
    EXPECT_FALSE(town()->getNewItemBadge().label->isVisible()) << "the badges come back once the menu stands";
    stepSeconds(0.35);
    for (const char* name : menu) EXPECT_EQ(item(name)->getOpacity(), 255) << name;
    EXPECT_TRUE(town()->getNewItemBadge().label->isVisible());
}

TEST_F(MainSceneTest, TheTownSurvivesAScreenChangeWithItsTimerCounting) {
    changeAvatar([](SAvatarInfoToClient& a) { a.onlineGift = 101; });
    MainScene* first = enterTown();
    ASSERT_NE(first, nullptr);
    ASSERT_GT(first->getOnlineRewardCD(), 50000);  // a minute less what the store's clock has counted
    tap(item("m_petBtn"));
    ASSERT_TRUE(awaitScreen("PetScene"));
    // Read after PetScene has taken over, so the time counted below passes entirely behind another
    // screen.
    const std::int64_t away = first->getOnlineRewardCD();
    stepSeconds(10.5);
    SCOPED_TRACE("the timer runs behind PetScene");
    expectCountedDown(away, first->getOnlineRewardCD(), 10.5);

    // Elsewhere, the town answers nothing but the activity times.
    GlobalData::sharedData()->addNewItem(SItemInfoToClient{});
    serverSends(*m_game, game(21, 20));
    // The item is stored but the badge keeps its old number, since a town that isn't shown does
    // not answer this push.
    EXPECT_EQ(first->getNewItemBadge().label->getString(), "0");

    // The way the game itself changes screens, in place of the test's runTown(). It must find the
    // existing town and not build another.
    SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr);
    ASSERT_TRUE(awaitScreen("MainScene"));
    EXPECT_EQ(MainScene::sharedTown(), first) << "the same town";
    EXPECT_THAT(newBodies(1), ElementsAre(openedActivities())) << "every entry asks again";
    // Read again after the return: coming back keeps the running countdown and does not start it
    // over.
    const std::int64_t back = first->getOnlineRewardCD();
    stepSeconds(2.5);
    expectCountedDown(back, first->getOnlineRewardCD(), 2.5);

    // Released at logout: the next town is a new one.
    runScreen("LoginScene");
    // Another screen is running by now, so the town being released is not the one on the stage.
    MainScene::releasedScene();
    EXPECT_EQ(MainScene::sharedTown(), nullptr);
    MainScene::sharedScene();
    EXPECT_NE(MainScene::sharedTown(), nullptr);
    // The menu's state lives in the town object, so a new town starts with its menu open.
    EXPECT_TRUE(MainScene::sharedTown()->isMenuOpen());
}

TEST_F(MainSceneTest, TheBackKeyAsksOnceWhetherToQuit) {
    enterTown();
    pressBack();
    pressBack();
    ASSERT_EQ(dialogs().size(), 1u) << "a second press replaces the first";
    EXPECT_EQ(onlyDialog()->getMessageLabel()->getString(), "是否退出程序？");
    EXPECT_EQ(onlyDialog()->getTag(), MainScene::kExitDialogTag);
    tap(onlyDialog()->getButton(0));
    // The town must forget the dialog once it is answered, or the next press of the back key would
    // work with one that is gone.
    EXPECT_EQ(town()->getExitDialog(), nullptr);
    EXPECT_FALSE(director()->isEnded());
    pressBack();
    // Button 1 confirms and ends the director. Button 0 above closed the question and left the
    // game running.
    tap(onlyDialog()->getButton(1));
    EXPECT_TRUE(director()->isEnded());
}

// An overlay that closes on the back key, as the settings do.
class BackClosingPanel : public engine::Layer {
public:
    static BackClosingPanel* create() { return engine::createAutoreleased<BackClosingPanel>(); }
    bool init() override {
        if (!Layer::init()) return false;
        // Needed for keyBackClicked() to be called at all.
        setKeypadEnabled(true);
        return true;
    }
    void keyBackClicked() override {
        // Removal may drop the last reference to the panel while its own method is still running,
        // so this one keeps it alive to the end.
        const engine::RefPtr<engine::Node> keep(this);
        // The touches go back to the town while the key press is still being handled. That is the
        // hard case: the town must not take the same press for its own.
        MainScene::sharedTown()->setForbidTouch(true);
        removeFromParentAndCleanup(true);
    }
};

TEST_F(MainSceneTest, TheBackKeyIsTheOverlaysWhileOneHasTheTouches) {
    enterTown();
    // Opens the secretary, an overlay that takes the touches and does not close on the back key.
    tap(item("m_btnQuickEnter"));
    stepSeconds(0.35);
    pressBack();
    EXPECT_THAT(dialogs(), IsEmpty()) << "the secretary keeps the key and does nothing";
    EXPECT_EQ(findAllByClassName("QuickEnterScene").size(), 1u);
    tap(findByName("m_btnSecretary"));
    stepSeconds(0.35);
    ASSERT_TRUE(town()->isTouchGiven());

    town()->addChild(BackClosingPanel::create());
    // Done by hand, as an overlay does when it opens. With the touches gone the town leaves the
    // back key alone.
    town()->setForbidTouch(false);
    pressBack();
    EXPECT_TRUE(findAll<BackClosingPanel>().empty()) << "the overlay closed";
    EXPECT_TRUE(town()->isTouchGiven());
    // One press closes one thing: the town has its touches again but must not ask to quit before
    // the next press.
    EXPECT_THAT(dialogs(), IsEmpty()) << "and the town did not ask";
    pressBack();
    EXPECT_THAT(dialogMessages(), ElementsAre("是否退出程序？"));
}

TEST_F(MainSceneTest, TheKeyboardIsRefusedWhileTheMenuIsOpen) {
    enterTown();
    // True refuses the keyboard. The town answers so while its menu is open and allows it once the
    // menu is closed.
    EXPECT_TRUE(town()->onTextFieldAttachWithIME(nullptr));
    tap(item("m_closeBtn"));
    EXPECT_FALSE(town()->onTextFieldAttachWithIME(nullptr));
    EXPECT_FALSE(town()->onTextFieldDetachWithIME(nullptr));
    EXPECT_FALSE(town()->onTextFieldInsertText(nullptr, "a", 1));
}

TEST_F(MainSceneTest, ALostConnectionGivesTheTownItsTouchesBack) {
    enterTown();
    tap(item("m_btnAnnouncement"));
    EXPECT_FALSE(town()->isTouchGiven());
    m_game->abort();
    // The loss is noticed some frames later, so the test waits for it. The overlay is removed as
    // well; giving back the touches alone would leave it lying over the town.
    EXPECT_TRUE(stepUntil([&] { return town()->isTouchGiven(); }));
    EXPECT_TRUE(findAllByClassName("AnnouncementScene").empty());
}

TEST_F(MainSceneTest, ARequestOutWhenTheConnectionGoesDownIsOver) {
    SaveData::sharedData()->setGoldTipsEnabled(false);
    enterTown();
    tap(item("m_btnReplenish"));
    EXPECT_THAT(newBodies(1), ElementsAre(buyTroop()));
    m_game->abort();
    // The client must have noticed the loss before it connects again, because that is when the
    // waiting request is dropped.
    ASSERT_TRUE(stepUntil([] { return !coreframework::CFNetwork::sharedNetwork()->isConnected(); }));
    connectGame();
    // The new connection starts with no requests, so the number already read on the old one must
    // not be carried over.
    m_seenBodies = 0;
    // A success for operation 9, just what the lost request was waiting for. If the wait had
    // survived, this would show the purchase message.
    itemResult(0, 9);
    stepFrames(5);
    EXPECT_EQ(toast(), "") << "the refill's answer on a new connection is nobody's";
}

}  // namespace
