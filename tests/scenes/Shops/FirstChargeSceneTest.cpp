/*
 * Tests the first-recharge offer, a screen that shows five rewards and either a claim or a
 * recharge button. The state of one activity record in GlobalData decides between the two: the
 * tests write that record, then run the screen, call checkActivityStatus or send a push, and look
 * at the buttons. The store has to be changed before the screen is told, since the screen reads
 * its state from there. The later tests follow the buttons to the screens they open, and the claim
 * as far as the request sent from the activities.
 */
#include "Scenes/Social/ActivityScene.h"
#include "scenes/Shops/RechargeFixture.h"

using ::testing::ElementsAre;

namespace {

class FirstChargeSceneTest : public RechargeTest {
protected:
    // The gift's record, added once and then changed; -1 adds none.
    static void setGift(int state) {
        if (state < 0) return;
        // A second activity that is claimable. With the gift's state at 0 the claim must still
        // stay hidden, which shows that the screen finds its record by id and doesn't take the
        // first one or just any claimable one.
        SSpecialInfoToClient other{};
        other.activityId = 4002;
        other.state = 1;
        GlobalData::sharedData()->addActivityInfo(other);
        SSpecialInfoToClient gift{};
        gift.activityId = FirstChargeScene::kFirstChargeActivity;
        gift.state = static_cast<std::uint8_t>(state);
        GlobalData::sharedData()->addActivityInfo(gift);
        // The update carries the new state into a record that an earlier call has already added,
        // as when a row with state 1 is followed by one with 0.
        GlobalData::sharedData()->updateSpecialInfo(gift);
    }
    bool claimShown() const { return item("m_btnGetReward")->isVisible(); }
    bool rechargeShown() const { return item("m_btnToCharge")->isVisible(); }
};

// State 1 shows the claim and state 0 hides it, whatever the layout had. Without a record the
// layout's own visibility stands: {-1, true, true} keeps the claim. The rows without a record have
// to come first, because setGift never removes one.
TEST_F(FirstChargeSceneTest, TheGiftsStateChoosesTheButtonAndWithoutItTheLayoutDoes) {
    struct Case {
        int gift;  // -1: no record
        bool layoutClaim;
        bool claim;
    } cases[] = {{-1, false, false}, {-1, true, true}, {1, false, true}, {1, true, true}, {0, false, false},
                 {0, true, false}};
    for (const Case& c : cases) {
        setGift(c.gift);
        engine::Scene* scene = FirstChargeScene::scene();
        auto* offer = dynamic_cast<FirstChargeScene*>(scene->getChildAt(0));
        ASSERT_NE(offer, nullptr);
        runScene(scene);
        // The layout's visibility before the first check.
        item("m_btnGetReward")->setVisible(c.layoutClaim);
        offer->checkActivityStatus();
        EXPECT_EQ(claimShown(), c.claim) << c.gift << " " << c.layoutClaim;
        // The recharge button is the exact opposite of the claim, so one of the two is visible in
        // each row.
        EXPECT_EQ(rechargeShown(), !c.claim) << c.gift << " " << c.layoutClaim;
    }
}

TEST_F(FirstChargeSceneTest, ShowsTheFiveRewardsAsIcons) {
    setGift(-1);
    runScreen("FirstChargeScene");
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_FALSE(claimShown()) << "the layout hides the claim";
    EXPECT_TRUE(rechargeShown());
    const std::uint32_t rewards[] = {11400131, 10310004, 10414004, 99000000, 99000003};
    for (int i = 0; i < 5; ++i) {
        // The holders are named with their index in brackets, "m_ndReward[0]" to "m_ndReward[4]",
        // and reward i must sit in holder i.
        engine::Node* holder = findByName("m_ndReward[" + std::to_string(i) + "]");
        ASSERT_EQ(holder->getChildrenCount(), 1u);
        auto* icon = dynamic_cast<ItemIcon*>(holder->getChildAt(0));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getItemID(), rewards[i]);
        EXPECT_EQ(icon->getPos(), ItemIcon::kNotOwned);
    }
}

TEST_F(FirstChargeSceneTest, AnActivityPushNewOrChangedSwitchesTheButtonsAtOnce) {
    setGift(-1);
    runScreen("FirstChargeScene");
    ASSERT_FALSE(claimShown());
    SSpecialInfoToClient gift{};
    gift.activityId = FirstChargeScene::kFirstChargeActivity;
    gift.state = 1;
    // The application applies the push to the store before the screen hears it.
    GlobalData::sharedData()->addActivityInfo(gift);
    // The push carries the activity's id, a zero and the new state. The test doesn't call
    // checkActivityStatus, so the switch has to come from the screen's own handling: 30,2 for a
    // new record here, 30,3 for a changed one below.
    serverSends(*m_game, game(30, 2).u32(4001).u32(0).u8(1));
    EXPECT_TRUE(claimShown());
    EXPECT_FALSE(rechargeShown());
    gift.state = 0;
    GlobalData::sharedData()->updateSpecialInfo(gift);
    serverSends(*m_game, game(30, 3).u32(4001).u32(0).u8(0));
    EXPECT_FALSE(claimShown());
    EXPECT_TRUE(rechargeShown());
}

TEST_F(FirstChargeSceneTest, RechargeIsPushedOverItClaimReplacesItAndBackGoesToTheTown) {
    setGift(0);
    runScreen("FirstChargeScene");
    ASSERT_TRUE(tap(item("m_btnToCharge")));
    ASSERT_TRUE(awaitScreen("VipScene"));
    // Back from the VIP screen has to land on the offer again, which proves that the recharge was
    // pushed over it.
    pressBack();
    ASSERT_TRUE(awaitScreen("FirstChargeScene"));
    setGift(1);
    // setGift changes only the store and no push is sent, so the screen is told to look again by
    // hand; until then the claim would stay hidden and could not be tapped.
    screen<FirstChargeScene>()->checkActivityStatus();
    ASSERT_TRUE(tap(item("m_btnGetReward")));
    ASSERT_TRUE(awaitScreen("ActivityScene"));
    // The claim has led away from the offer, so it is run afresh, and once more below, to try the
    // back key and the close button separately.
    runScreen("FirstChargeScene");
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
    runScreen("FirstChargeScene");
    ASSERT_TRUE(tap(item("m_btnClose")));
    EXPECT_TRUE(awaitScreen("MainScene"));
}

TEST_F(FirstChargeSceneTest, TheClaimOpensTheActivitiesOnTheGiftsRowReadyToClaim) {
    // As the first recharge leaves the store: the gift's record added (30,2), claimable.
    GlobalData::sharedData()->addActivityInfo(SSpecialInfoToClient{FirstChargeScene::kFirstChargeActivity, 0, 1});
    runScreen("FirstChargeScene");
    ASSERT_TRUE(claimShown());
    ASSERT_TRUE(tap(item("m_btnGetReward")));
    ASSERT_TRUE(awaitScreen("ActivityScene"));
    auto* activities = screen<ActivityScene>();
    ASSERT_NE(activities, nullptr);
    // Opening the activities must have asked for the list once. Only then does the answer below
    // have a request to match.
    ASSERT_EQ(sentOf(30, 0, 1).size(), 1u);
    serverSends(*m_game, game(30, 1).u8(0).u8(1));  // no opening times, the last packet
    stepSeconds(0.3);

    // The shipped row of the gift: the offer's five rewards, in its order.
    const GLOBAL_OPERATION_INFO gift = GlobalData::sharedData()->getOperationInfo(4001);
    ASSERT_EQ(gift.OperationID, 4001u);
    std::vector<std::uint32_t> rewards;
    for (const GLOBAL_ITEM_REWARD& reward : gift.Rewards) rewards.push_back(reward.ItemID);
    // The vectors are compared element by element, so the row's rewards must agree with the
    // offer's in order as well as in content.
    EXPECT_EQ(rewards,
              std::vector<std::uint32_t>(std::begin(FirstChargeScene::kRewards), std::end(FirstChargeScene::kRewards)));
    for (const GLOBAL_ITEM_REWARD& reward : gift.Rewards) EXPECT_GT(reward.Count, 0u) << reward.ItemID;

    ASSERT_EQ(activities->getCells()->count(), 1u);
    auto* cell = static_cast<engine::Node*>(activities->getCells()->objectAtIndex(0));
    EXPECT_EQ(cell->getTag(), 4001);
    // Collects the texts of the cell's direct children and skips those that have none. The cell
    // must show a single text, the gift's name.
    std::vector<std::string> names;
    for (unsigned i = 0; i < cell->getChildrenCount(); ++i)
        if (const std::string* text = testkit::textOf(cell->getChildAt(i))) names.push_back(*text);
    EXPECT_THAT(names, ElementsAre("首充礼包"));
    EXPECT_EQ(activities->getChosenOperation(), 4001u);
    EXPECT_EQ(labelText("m_lblTitle"), "首充礼包");
    EXPECT_EQ(labelText("m_lblReward"), gift.RewardOverview);
    EXPECT_EQ(labelText("m_lblExplain"), gift.OperInterview);
    EXPECT_FALSE(findByName("m_lblProgress")->isVisible());
    // The same member name as the offer's claim button, but the running screen is now
    // ActivityScene, so this is the button that really claims.
    engine::MenuItem* claim = item("m_btnGetReward");
    EXPECT_TRUE(claim->isVisible());
    EXPECT_TRUE(claim->isEnabled());

    ASSERT_TRUE(tap(claim));
    EXPECT_THAT(sentOf(30, 4, 1), ElementsAre(game(30, 4).u32(4001).bytes()));
}

}  // namespace
