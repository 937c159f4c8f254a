#include "scenes/Shops/RechargeFixture.h"

namespace {

class FirstChargeSceneTest : public RechargeTest {
protected:
    // The gift's record, added once and then changed; -1 adds none.
    static void setGift(int state) {
        if (state < 0) return;
        SSpecialInfoToClient other{};
        other.activityId = 4002;
        other.state = 1;
        GlobalData::sharedData()->addActivityInfo(other);
        SSpecialInfoToClient gift{};
        gift.activityId = FirstChargeScene::kFirstChargeActivity;
        gift.state = static_cast<std::uint8_t>(state);
        GlobalData::sharedData()->addActivityInfo(gift);
        GlobalData::sharedData()->updateSpecialInfo(gift);
    }
    bool claimShown() const { return item("m_btnGetReward")->isVisible(); }
    bool rechargeShown() const { return item("m_btnToCharge")->isVisible(); }
};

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
    pressBack();
    ASSERT_TRUE(awaitScreen("FirstChargeScene"));
    setGift(1);
    screen<FirstChargeScene>()->checkActivityStatus();
    ASSERT_TRUE(tap(item("m_btnGetReward")));
    ASSERT_TRUE(awaitScreen("ActivityScene"));
    runScreen("FirstChargeScene");
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
    runScreen("FirstChargeScene");
    ASSERT_TRUE(tap(item("m_btnClose")));
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
