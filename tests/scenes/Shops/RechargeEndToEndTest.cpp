// The recharges against the development server: the launched application
// (its dispatcher keeps the store current), a player in the town of the
// shipped world, and orders the server confirms on its own clock, which the
// test moves.
#include <gmock/gmock.h>

#include "Scenes/Shops/VipScene.h"
#include "Scenes/Social/ActivityScene.h"
#include "scenes/PlayerEndToEnd.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class RechargeEndToEndTest : public PlayerEndToEndTest {
protected:
    // The server on the shipped world, orders confirmed after `confirmAfter`
    // seconds of its clock, and the player in the town.
    void startInTown(int confirmAfter = 2) {
        m_serverOnTestClock = true;
        m_configExtra = "<key>SMS_BILLING_NUMBERS</key><array><string>10658008</string></array>";
        start("<key>ConfirmAfterSeconds</key>\n\t\t<integer>2</integer>",
              "<key>ConfirmAfterSeconds</key><integer>" + std::to_string(confirmAfter) + "</integer>");
        ASSERT_NE(enterTown(), nullptr);
    }
    void openVip() {
        SceneManager::sharedManager()->pushScene("VipScene", true, nullptr);
        ASSERT_TRUE(awaitScreen("VipScene"));
        ASSERT_TRUE(tap(findByName("m_btnReplenish")));
    }
    engine::MenuItem* offerButton(std::uint32_t offer) const {
        for (engine::MenuItem* item : findAll<engine::MenuItem>())
            if (item->getTag() == static_cast<int>(offer)) return item;
        return nullptr;
    }
    bool awaitDialog(const std::string& message) {
        return stepUntil([&] {
            const std::vector<std::string> messages = dialogMessages();
            return std::find(messages.begin(), messages.end(), message) != messages.end();
        });
    }
    void closeDialogs() {
        for (auto* d : dialogs()) d->dismiss(0, false);
        stepFrames(10);
    }
    // The SDK road up to the vendor's order: the SDK (absent here) would take it.
    void buyBySdk(std::uint32_t offer) {
        ASSERT_TRUE(tap(offerButton(offer)));
        ASSERT_TRUE(tap(findByName(VipScene::kIAppPayItemName)));
        ASSERT_TRUE(stepUntil([] { return !LoadingDialog::sharedDialog()->isShowing(); }));
        stepFrames(30);
    }
    void buyBySms(std::uint32_t offer) {
        ASSERT_TRUE(tap(offerButton(offer)));
        ASSERT_TRUE(tap(findByName(VipScene::kMobileItemName)));
        ASSERT_TRUE(stepUntil([&] { return findByName("m_lyrMessageLayer")->isVisible(); }));
        stepFrames(30);
        ASSERT_TRUE(tap(findByName("m_btnSendMessage")));
        // The wait shows from the next frame; the server may have the word
        // before it (the sanitizers' timing), so one frame passes first.
        stepFrames(1);
        ASSERT_TRUE(serverSaid("sent"));
    }
    // From the first-charge offer: recharge 680 stones through the SDK, then back to the offer.
    void rechargeFromTheOffer() {
        ASSERT_TRUE(findByName("m_btnToCharge")->isVisible());
        ASSERT_TRUE(tap(findByName("m_btnToCharge")));
        ASSERT_TRUE(awaitScreen("VipScene"));
        ASSERT_TRUE(tap(findByName("m_btnReplenish")));
        buyBySdk(10004);
        serverTimePasses(2);
        ASSERT_TRUE(awaitDialog("充值成功，充值仙石680"));
        closeDialogs();
        pressBack();
        ASSERT_TRUE(awaitScreen("FirstChargeScene"));
    }
    // The activities screen's claim of its chosen gift, answered.
    void claimOnTheActivities() {
        auto* activities = screen<ActivityScene>();
        ASSERT_NE(activities, nullptr);
        ASSERT_TRUE(tap(item("m_btnGetReward")));
        ASSERT_TRUE(stepUntil([&] { return !activities->isRequestOutstanding(); }));
    }
    static SPlayerAccountInfoToClient account() { return GlobalData::sharedData()->getAccountInfo(); }
    static std::vector<std::uint32_t> bagItems() {
        std::vector<std::uint32_t> out;
        for (const SItemInfoToClient& item : GlobalData::sharedData()->getItemList()) out.push_back(item.itemType);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(RechargeEndToEndTest, EachRoadCreditsItsOrderOnce) {
    startInTown();
    openVip();
    const SPlayerAccountInfoToClient before = account();
    buyBySdk(10006);
    EXPECT_THAT(dialogs(), IsEmpty()) << "nothing before the vendor's notice";
    serverTimePasses(2);
    ASSERT_TRUE(awaitDialog("充值成功，充值仙石3280"));
    EXPECT_EQ(account().boughtGold, before.boughtGold + 3280);
    EXPECT_EQ(account().giftGold, before.giftGold + 150);
    EXPECT_EQ(account().recharged, 3280u);
    EXPECT_EQ(account().vipLevel, 4u);
    EXPECT_EQ(*testkit::textOf(findByName("m_lblVipLv")), "4");
    closeDialogs();

    buyBySms(10005);
    EXPECT_TRUE(findByName(VipScene::kWaitLayerName)->isVisible());
    serverTimePasses(2);
    ASSERT_TRUE(awaitDialog("充值成功，充值仙石1280"));
    EXPECT_EQ(account().recharged, 3280u + 1280u);
    EXPECT_EQ(account().boughtGold, before.boughtGold + 3280 + 1280);
    closeDialogs();

    // Each order once: more time credits nothing more.
    serverTimePasses(30);
    stepSeconds(1);
    EXPECT_THAT(dialogs(), IsEmpty());
    EXPECT_EQ(account().recharged, 4560u);
    EXPECT_EQ(serverLines("credited"), 2);
    EXPECT_EQ(m_accounts->character(10001, 13)->account.recharged, 4560u) << "saved";
}

TEST_F(RechargeEndToEndTest, WithoutConfirmationNothingIsCreditedAndTheWaitStillEnds) {
    startInTown(0);
    openVip();
    buyBySms(10005);
    EXPECT_TRUE(findByName(VipScene::kWaitLayerName)->isVisible());
    serverTimePasses(60);
    stepSeconds(5.1);
    EXPECT_FALSE(findByName(VipScene::kWaitLayerName)->isVisible());
    EXPECT_THAT(dialogs(), IsEmpty());
    EXPECT_EQ(account().recharged, 0u);
    EXPECT_EQ(serverLines("credited"), 0);
}

TEST_F(RechargeEndToEndTest, TheFirstRechargeTurnsTheOfferToItsClaim) {
    startInTown();
    SceneManager::sharedManager()->replaceScene("FirstChargeScene", true, nullptr);
    ASSERT_TRUE(awaitScreen("FirstChargeScene"));
    rechargeFromTheOffer();
    EXPECT_TRUE(findByName("m_btnGetReward")->isVisible());
    EXPECT_FALSE(findByName("m_btnToCharge")->isVisible());
    ASSERT_EQ(m_accounts->character(10001, 13)->activities.size(), 1u) << "kept for the next login";
}

TEST_F(RechargeEndToEndTest, TheFirstChargeGiftIsClaimedOnceOnTheActivitiesScreen) {
    startInTown();
    ASSERT_TRUE(tap(item("m_btnFirstCharge")));
    ASSERT_TRUE(awaitScreen("FirstChargeScene"));
    rechargeFromTheOffer();
    ASSERT_TRUE(tap(item("m_btnGetReward")));
    ASSERT_TRUE(awaitScreen("ActivityScene"));
    auto* activities = screen<ActivityScene>();
    ASSERT_TRUE(activities && stepUntil([&] { return !activities->isRequestOutstanding(); }));
    stepSeconds(0.5);  // the loading dialog fades out
    ASSERT_EQ(activities->getCells()->count(), 1u) << "the shipped world opens no other operation";
    EXPECT_EQ(activities->getChosenOperation(), 4001u);
    EXPECT_EQ(labelText("m_lblTitle"), "首充礼包");

    const SAvatarInfoToClient before = GlobalData::sharedData()->getAvatarInfo();
    const std::vector<std::uint32_t> bagBefore = bagItems();
    claimOnTheActivities();
    EXPECT_EQ(toast(), "领取的礼包成功!");
    const SAvatarInfoToClient after = GlobalData::sharedData()->getAvatarInfo();
    EXPECT_EQ(after.silver, before.silver + 20000);
    EXPECT_EQ(after.heroSoul, before.heroSoul + 200);
    std::vector<std::uint32_t> bagWithGift = bagBefore;
    for (std::uint32_t gift : {11400131u, 10310004u, 10414004u}) bagWithGift.push_back(gift);
    std::sort(bagWithGift.begin(), bagWithGift.end());
    EXPECT_EQ(bagItems(), bagWithGift);
    EXPECT_TRUE(serverSaidAlready("activity 4001 claim: claimed"));
    EXPECT_EQ(activities->getCells()->count(), 0u) << "a claimed gift is no longer listed";

    // The choice stays on the gift: a second claim goes out and the server refuses it.
    stepSeconds(2.5);  // the toast goes
    claimOnTheActivities();
    EXPECT_EQ(toast(), "领取的礼包失败!");
    EXPECT_TRUE(serverSaidAlready("activity 4001 claim: refused, not ready"));
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().silver, after.silver);
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().heroSoul, after.heroSoul);
    EXPECT_EQ(bagItems(), bagWithGift);

    // Back in the town the used-up offer's button is gone.
    stepSeconds(0.5);  // the loading dialog fades out
    ASSERT_TRUE(tap(item("m_btnClose")));
    ASSERT_TRUE(awaitScreen("MainScene"));
    EXPECT_TRUE(stepUntil([&] { return !item("m_btnFirstCharge")->isVisible(); }));

    m_server->stop();  // the store is the server thread's while it runs
    const devserver::CharacterState* c = m_accounts->character(10001, 13);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->avatar.silver, after.silver) << "saved";
    ASSERT_EQ(c->activities.size(), 1u);
    EXPECT_EQ(c->activities[0].state, 2u);
}

}  // namespace
