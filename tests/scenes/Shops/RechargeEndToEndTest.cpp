// The recharges against the development server: the launched application
// (its dispatcher keeps the store current), a player in the town of the
// shipped world, and orders the server confirms on its own clock, which the
// test moves.
#include <atomic>
#include <mutex>

#include "Shell/GameApplication.h"
#include "devserver/AccountStore.h"
#include "devserver/DevServer.h"
#include "devserver/DevWorld.h"
#include "devserver/PasswordHasher.h"
#include "scenes/Shops/RechargeFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class RechargeEndToEndTest : public ScenesTest {
protected:
    void SetUp() override {
        ScenesTest::SetUp();
        GlobalData::releaseData();
        ManualManager::releaseManager();
    }
    void TearDown() override {
        m_app.reset();
        coreframework::CFNetwork::sharedNetwork()->disconnect();
        if (m_server) m_server->stop();
        TipsDialog::releaseTipsDialog();
        ScenesTest::TearDown();
        GlobalData::releaseData();
        ManualManager::releaseManager();
    }

    // The server on the shipped world, orders confirmed after `confirmAfter`
    // seconds of its clock, and the player in the town.
    void start(int confirmAfter = 2) {
        std::string error, world;
        {
            std::ifstream in(FC_DEVSERVER_WORLD);
            world.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::string key = "<key>ConfirmAfterSeconds</key>\n\t\t<integer>2</integer>";
        const std::size_t at = world.find(key);
        ASSERT_NE(at, std::string::npos);
        world.replace(at, key.size(),
                      "<key>ConfirmAfterSeconds</key><integer>" + std::to_string(confirmAfter) + "</integer>");
        ASSERT_TRUE(m_world.loadFromText(world, FC_DEVSERVER_RESOURCES, error)) << error;
        m_accounts = std::make_unique<devserver::AccountStore>(
            tempDir() + "/accounts.txt", devserver::PasswordHasher(devserver::PasswordHasher::Cost::Minimum));
        ASSERT_TRUE(m_accounts->load(error)) << error;
        std::int64_t id = 0;
        ASSERT_EQ(m_accounts->registerAccount("hero", "pw", &id), devserver::AccountStore::Registration::Registered);
        ASSERT_TRUE(m_accounts->addCharacter(id, 13, m_world.newCharacter("云中客", 1)));
        devserver::ServerOptions options;
        options.heartbeatInterval = std::chrono::milliseconds(0);
        options.idleTimeout = std::chrono::milliseconds(0);
        options.clock = [this] { return devserver::TimePoint(std::chrono::milliseconds(m_serverMillis.load())); };
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_serverLog.push_back(line);
        };
        m_server = std::make_unique<devserver::DevServer>(m_world, *m_accounts, options);
        ASSERT_TRUE(m_server->listen(error)) << error;
        m_server->start();
        writeConfig(m_server->accountPort(), "<key>SMS_BILLING_NUMBERS</key><array><string>10658008</string></array>");

        m_app = std::make_unique<GameApplication>();
        ASSERT_EQ(m_app->run(), 0);
        stepFrames(1);
        type(findByName<engine::TextField>("m_inputAccount"), "hero");
        type(findByName<engine::TextField>("m_inputPassword"), "pw");
        tap(findByName("m_loginBtn"));
        ASSERT_TRUE(awaitScreen("SelectServerScene", 3000));
        tap(findByName("m_enterBtn"));
        ASSERT_TRUE(awaitScreen("MainScene", 3000));
        stepSeconds(0.3);
    }
    // The server's clock goes on; it has acted on it when this returns.
    void serverTimePasses(double seconds) {
        m_serverMillis += static_cast<std::int64_t>(seconds * 1000);
        m_server->clockMoved();
    }
    int serverSaid(const std::string& part) {
        std::lock_guard<std::mutex> lock(m_logMutex);
        int n = 0;
        for (const std::string& line : m_serverLog) n += line.find(part) != std::string::npos;
        return n;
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
        ASSERT_TRUE(stepUntil([&] { return serverSaid("sent") > 0; }));
    }
    static SPlayerAccountInfoToClient account() { return GlobalData::sharedData()->getAccountInfo(); }

    devserver::DevWorld m_world;
    std::unique_ptr<devserver::AccountStore> m_accounts;
    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<GameApplication> m_app;
    std::atomic<std::int64_t> m_serverMillis{1000000};
    std::mutex m_logMutex;
    std::vector<std::string> m_serverLog;
};

TEST_F(RechargeEndToEndTest, EachRoadCreditsItsOrderOnce) {
    start();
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
    EXPECT_EQ(serverSaid("credited"), 2);
    EXPECT_EQ(m_accounts->character(10001, 13)->account.recharged, 4560u) << "saved";
}

TEST_F(RechargeEndToEndTest, WithoutConfirmationNothingIsCreditedAndTheWaitStillEnds) {
    start(0);
    openVip();
    buyBySms(10005);
    EXPECT_TRUE(findByName(VipScene::kWaitLayerName)->isVisible());
    serverTimePasses(60);
    stepSeconds(5.1);
    EXPECT_FALSE(findByName(VipScene::kWaitLayerName)->isVisible());
    EXPECT_THAT(dialogs(), IsEmpty());
    EXPECT_EQ(account().recharged, 0u);
    EXPECT_EQ(serverSaid("credited"), 0);
}

TEST_F(RechargeEndToEndTest, TheFirstRechargeTurnsTheOfferToItsClaim) {
    start();
    SceneManager::sharedManager()->replaceScene("FirstChargeScene", true, nullptr);
    ASSERT_TRUE(awaitScreen("FirstChargeScene"));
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
    EXPECT_TRUE(findByName("m_btnGetReward")->isVisible());
    EXPECT_FALSE(findByName("m_btnToCharge")->isVisible());
    ASSERT_EQ(m_accounts->character(10001, 13)->activities.size(), 1u) << "kept for the next login";
}

}  // namespace
