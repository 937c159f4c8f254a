// The mission book, the welfare panel and the sign-in against the development
// server: the launched application keeps the store current from the pushes,
// the screens take the answers.
#include "Shell/GameApplication.h"
#include "devserver/AccountStore.h"
#include "devserver/DevServer.h"
#include "devserver/DevWorld.h"
#include "devserver/PasswordHasher.h"
#include "scenes/Social/WelfareFixture.h"

using ::testing::IsEmpty;

namespace {

// Runs the real application against a development server in the same process. A test calls
// start(), then enterTown(), then open() for the screen it is about; claims travel over the
// connection, so each is followed by answered() before the store is read. The ASSERT macros in
// start() leave only start() itself, so the test body goes on after a failure there.
class WelfareEndToEndTest : public ScenesTest {
protected:
    void SetUp() override {
        ScenesTest::SetUp();
        // Drops both shared stores, so that nothing an earlier test or the base set-up put there
        // reaches the application under test.
        GlobalData::releaseData();
        ManualManager::releaseManager();
    }
    void TearDown() override {
        // The application goes first, then its connection, then the server, so that nothing on the
        // client side still runs when the server stops. The shared data is released last, after
        // the base class has torn down its part.
        m_app.reset();
        coreframework::CFNetwork::sharedNetwork()->disconnect();
        // Null when start() was not called or gave up before it made the server.
        if (m_server) m_server->stop();
        TipsDialog::releaseTipsDialog();
        ScenesTest::TearDown();
        GlobalData::releaseData();
        ManualManager::releaseManager();
    }

    // The server on a world file (the welfare tour's by default, with
    // changes), a character on the recommended server, the application on
    // the login screen.
    void start(const std::vector<std::pair<std::string, std::string>>& changes = {}) {
        std::string error;
        std::string world;
        {
            // tools/demo/ beside the shipped world's tools/devserver/.
            std::string path = FC_DEVSERVER_WORLD;
            // Swaps the tail of the path and keeps what is before it:
            // x/tools/devserver/world.plist becomes x/tools/demo/rewards-world.plist. A path
            // without that tail makes rfind return npos, and replace then throws.
            path.replace(path.rfind("devserver/world.plist"), std::string::npos, "demo/rewards-world.plist");
            std::ifstream in(path);
            // A file that cannot be opened leaves the string empty, which the assertion below
            // reports.
            world.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        ASSERT_FALSE(world.empty());
        // Replaces the first occurrence of each text, in the order given, so a later change sees
        // the result of the earlier ones. A text that is not found fails the test; otherwise it
        // would run on the unchanged world and prove nothing.
        for (const auto& [from, to] : changes) {
            const std::size_t at = world.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            world.replace(at, from.size(), to);
        }
        ASSERT_TRUE(m_world.loadFromText(world, FC_DEVSERVER_RESOURCES, error)) << error;
        m_accounts = std::make_unique<devserver::AccountStore>(
            tempDir() + "/accounts.txt", devserver::PasswordHasher(devserver::PasswordHasher::Cost::Minimum));
        ASSERT_TRUE(m_accounts->load(error)) << error;
        std::int64_t id = 0;
        ASSERT_EQ(m_accounts->registerAccount("hero", "pw", &id), devserver::AccountStore::Registration::Registered);
        // The character lives under server number 13; a test that edits it through
        // mutableCharacter() must pass the same number with the account's id.
        ASSERT_TRUE(m_accounts->addCharacter(id, 13, m_world.newCharacter("云中客", 1)));
        m_accountId = id;
        devserver::ServerOptions options;
        options.heartbeatInterval = std::chrono::milliseconds(0);
        m_server = std::make_unique<devserver::DevServer>(m_world, *m_accounts, options);
        ASSERT_TRUE(m_server->listen(error)) << error;
        m_server->start();
        // The port is known once listen() has succeeded, and the application needs it in its
        // configuration before it runs, hence this place between the two.
        writeConfig(m_server->accountPort());
        m_app = std::make_unique<GameApplication>();
        ASSERT_EQ(m_app->run(), 0);
        stepFrames(1);
    }
    // Logs in through the widgets as a player would, with the account that start() registered. The
    // checks are EXPECTs because ASSERT cannot be used in a function that returns a value; a
    // failed step therefore carries on, and the caller has to check the pointer.
    MainScene* enterTown() {
        type(findByName<engine::TextField>("m_inputAccount"), "hero");
        type(findByName<engine::TextField>("m_inputPassword"), "pw");
        tap(findByName("m_loginBtn"));
        EXPECT_TRUE(awaitScreen("SelectServerScene", 3000));
        tap(findByName("m_enterBtn"));
        EXPECT_TRUE(awaitScreen("MainScene", 3000));
        // The network's inactivity watch would drop a long test's connection.
        coreframework::CFNetwork::sharedNetwork()->setTimeout(0);
        stepSeconds(0.5);
        return MainScene::sharedTown();
    }
    template <class Screen>
    Screen* open(const std::string& name) {
        // Goes to the screen by its registered name, not through a button of the town, so a test
        // does not depend on the way there. The result needs a null check, since a failed wait
        // does not stop this function.
        SceneManager::sharedManager()->replaceScene(name, true, nullptr);
        EXPECT_TRUE(awaitScreen(name));
        stepSeconds(0.2);
        return screen<Screen>();
    }
    // Frames until the claim out was answered.
    template <class Screen>
    bool answered(Screen* s) {
        // False when the steps run out with the claim still open, so callers assert on it.
        return stepUntil([&] { return !s->isClaimOutstanding(); });
    }
    std::string toast() const {
        // A tip without a parent is off the stage and is skipped; with none showing the result is
        // empty.
        for (TipsDialog* tip : findAll<TipsDialog>())
            if (tip->getParent()) return tip->getTipsLabel()->getString();
        return "";
    }
    std::vector<std::string> rewardTips() const {
        std::vector<std::string> out;
        // Each tip becomes the item and the amount with a space between, such as "98000001 10".
        for (RewardItemTips* tip : findAll<RewardItemTips>())
            out.push_back(std::to_string(tip->getItemID()) + " " + std::to_string(tip->getAmount()));
        return out;
    }
    static SAvatarInfoToClient avatar() { return GlobalData::sharedData()->getAvatarInfo(); }

    // Members are destroyed in reverse order: the application, the server, the accounts, the
    // world. The server is built from the two declared before it, so keep this order.
    devserver::DevWorld m_world;
    std::unique_ptr<devserver::AccountStore> m_accounts;
    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<GameApplication> m_app;
    std::int64_t m_accountId = 0;
};

TEST_F(WelfareEndToEndTest, AMissionClaimRebuildsTheTabShownAndClearsTheMovieFlag) {
    start();
    enterTown();
    MissionScene* book = open<MissionScene>("MissionScene");
    ASSERT_NE(book, nullptr);
    tap(findByName("m_btnDay"));
    ASSERT_EQ(book->getShownMissions().size(), 2u);
    // Set by hand, so that finding it false after the claim shows that the claim cleared it.
    GlobalData::sharedData()->setMovieShown(true);
    const std::uint32_t silver = avatar().silver;
    tap(findByName("m_btnGet"));
    ASSERT_TRUE(answered(book));
    EXPECT_EQ(toast(), "领取奖励成功!");
    // Two daily missions were listed; the claimed one is gone and the other remains on the same
    // tab, so the book did not fall back to the main missions.
    ASSERT_EQ(book->getShownMissions().size(), 1u);
    EXPECT_EQ(book->getShownMissions()[0].missionId, 200002u);
    EXPECT_FALSE(book->isMainTab());
    EXPECT_FALSE(GlobalData::sharedData()->getMovieShown());
    // 200 silver a main-city level.
    EXPECT_EQ(avatar().silver, silver + 2000);
}

TEST_F(WelfareEndToEndTest, ACompletedMainMissionIsClaimedOnTheWayAndTheBookListsTheNext) {
    start();
    // The character's main mission completed before the player comes back.
    devserver::CharacterState* c = m_accounts->mutableCharacter(m_accountId, 13);
    ASSERT_NE(c, nullptr);
    c->missions[0].state = 1;
    ASSERT_TRUE(m_accounts->save());
    enterTown();
    const std::vector<SMissionInfo> missions = GlobalData::sharedData()->getMissionList();
    ASSERT_FALSE(missions.empty());
    EXPECT_EQ(missions.back().missionId, 100005u) << "the scene manager claimed 100004 on the way to the town";
    MissionScene* book = open<MissionScene>("MissionScene");
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->getShownMissions().size(), 1u);
    EXPECT_EQ(book->getShownMissions()[0].missionId, 100005u);
    tap(findByName("m_btnClose"));
    EXPECT_TRUE(awaitScreen("MainScene"));
}

TEST_F(WelfareEndToEndTest, EveryWelfareGiftIsClaimedAndTheSignInToo) {
    start();
    enterTown();
    OnlineScene* panel = open<OnlineScene>("OnlineScene");
    ASSERT_NE(panel, nullptr);
    // Calls the panel's handler with the button itself as sender, so no touch is involved. The
    // claim must be seen outstanding first: answered() is true at once when no claim is out, and a
    // request that was never sent would pass.
    auto claim = [&](ONLINE_REWARD_TYPE type) {
        SCOPED_TRACE(type);
        ASSERT_NE(panel->getButton(type), nullptr);
        ASSERT_TRUE(panel->getButton(type)->isEnabled());
        panel->getOnlineReward(panel->getButton(type));
        ASSERT_TRUE(panel->isClaimOutstanding());
        ASSERT_TRUE(answered(panel));
        stepSeconds(0.2);
    };
    // Taken before the claim goes out, as the start from which the next countdown of 300000 ms,
    // five minutes, is measured.
    const double claimed = clockTime();
    claim(ONLINE_REWARD_ONLINE);
    EXPECT_EQ(avatar().onlineGift, 102);
    {
        SCOPED_TRACE("the next gift counts from the claim");
        expectCountdownFrom(panel->getOnlineRewardCD(), 300000, claimed);
    }
    claim(ONLINE_REWARD_VIGOUR_L);
    EXPECT_EQ(toast(), "领取成功,恢复了海量活力！ ");
    EXPECT_EQ(avatar().vigour, 120u);
    claim(ONLINE_REWARD_SYMBOL);
    EXPECT_EQ(avatar().lowTalismans, 1);
    EXPECT_EQ(avatar().talismanGift, 255);
    claim(ONLINE_REWARD_LV);
    EXPECT_EQ(avatar().levelGiftsTaken, 1);
    EXPECT_FALSE(panel->getButton(ONLINE_REWARD_LV)->isEnabled()) << "the next gift wants level 20";
    claim(ONLINE_REWARD_EGG);
    EXPECT_EQ(toast(), "领取成功");
    claim(ONLINE_REWARD_GOLD);
    claim(ONLINE_REWARD_VIGOUR_S);
    claim(ONLINE_REWARD_MONEY);
    // 15 is 1 + 2 + 4 + 8: four bits, for the egg, gold, small vigour and money gifts just
    // claimed.
    EXPECT_EQ(avatar().giftsTakenToday, 15);
    // Walks the enum by number, so it relies on the gift types being consecutive from the money
    // gift to the egg.
    for (int type = ONLINE_REWARD_MONEY; type <= ONLINE_REWARD_EGG; ++type)
        EXPECT_FALSE(panel->getButton(static_cast<ONLINE_REWARD_TYPE>(type))->isEnabled()) << type;
    // Contains, because tips of several claims may be floating at the same time.
    EXPECT_THAT(rewardTips(), ::testing::Contains("99000000 50000"));

    // The sign-in: day 3, ten coupons.
    tap(findByName("m_btnDaily"));
    ASSERT_TRUE(awaitScreen("DailyScene"));
    auto* ladder = screen<DailyScene>();
    // Read before the claim, so the check below measures the gain and not a fixed total.
    const std::uint32_t coupons = GlobalData::sharedData()->getAccountInfo().giftGold;
    stepSeconds(0.2);
    tap(findByName("m_btnGetReward"));
    ASSERT_TRUE(answered(ladder));
    EXPECT_EQ(GlobalData::sharedData()->getAccountInfo().giftGold, coupons + 10);
    EXPECT_THAT(rewardTips(), ::testing::ElementsAre("98000001 10"));
    EXPECT_FALSE(findByName<engine::MenuItem>("m_btnGetReward")->isEnabled());
}

TEST_F(WelfareEndToEndTest, TheOnlineCountdownReachingZeroInThePanelLightsTheTownsBadge) {
    // Starts the online time at zero and closes the fruit and talisman gifts, so that the
    // countdown alone can raise the flag. The texts must match the file to the tab, or start()
    // fails.
    start({{"<key>OnlineMinutes</key>\n\t\t<integer>1</integer>", "<key>OnlineMinutes</key>\n\t\t<integer>0</integer>"},
           {"<key>FruitRipe</key>\n\t\t<true/>", "<key>FruitRipe</key>\n\t\t<false/>"},
           {"<key>TalismanGift</key>\n\t\t<integer>11</integer>",
            "<key>TalismanGift</key>\n\t\t<integer>255</integer>"}});
    MainScene* town = enterTown();
    ASSERT_NE(town, nullptr);
    // Every other gift taken, in the store as a day's pushes would leave it.
    SAvatarInfoToClient a = avatar();
    a.giftsTakenToday = 15;
    a.levelGiftsTaken = 1;
    GlobalData::sharedData()->setAvatarInfo(a);
    OnlineScene* panel = open<OnlineScene>("OnlineScene");
    ASSERT_NE(panel, nullptr);
    // Nearly a whole minute is left; the margin of five seconds allows for the time spent on login
    // and on opening the panel.
    EXPECT_GT(panel->getOnlineRewardCD(), 55000);
    // Still false: with the other gifts taken or closed, nothing is due until the countdown ends.
    EXPECT_FALSE(GlobalData::sharedData()->getOnlineReward());
    // 62 * 60 is 3720 steps, or 62 seconds at 60 frames a second, a little more than the wait
    // needs.
    ASSERT_TRUE(stepUntil([&] { return panel->getOnlineRewardCD() <= 0; }, 62 * 60));
    EXPECT_TRUE(GlobalData::sharedData()->getOnlineReward());
    EXPECT_TRUE(panel->getButton(ONLINE_REWARD_ONLINE)->isEnabled());
    // The town reads the same flag and rule: its online gift is due.
    SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr);
    ASSERT_TRUE(awaitScreen("MainScene"));
    stepSeconds(1.5);
    // Uses the pointer from before the panel was opened, which relies on the shared town outliving
    // a change of scene.
    EXPECT_TRUE(OnlineScene::isRewardOpen(ONLINE_REWARD_ONLINE, town->getOnlineRewardCD(), town->getSymbolRewardCD()));
    EXPECT_TRUE(findByName<engine::MenuItem>("m_btnOnlineSign")->isEnabled());
    EXPECT_GT(findByName("m_btnDaily")->numberOfRunningActions(), 0u) << "the welfare button bounces";
}

}  // namespace
