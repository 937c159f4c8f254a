// The battle against the development server: the launched application (its
// dispatcher stores the record), a veteran who logs in, the town's quick
// battle, its replay and the reward layer.
#include <fstream>
#include <iterator>

#include "Shell/GameApplication.h"
#include "Tutorial/ManualManager.h"
#include "Widgets/TipsDialog.h"
#include "devserver/AccountStore.h"
#include "devserver/BattleMaker.h"
#include "devserver/DevServer.h"
#include "devserver/DevWorld.h"
#include "devserver/PasswordHasher.h"
#include "engine/ui/Menu.h"
#include "scenes/Battles/BattleFixture.h"

namespace {

constexpr const char* kPlayer = "云中客";
constexpr std::uint32_t kQuickBattleMap = 10017;

class BattleEndToEndTest : public ScenesTest {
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
        engine::Director::getInstance()->setTimeScale(1.f);
    }

    // The server on the veteran world, an account with a character on the
    // server the client recommends, and the application on the login screen.
    void start() {
        std::string error;
        std::ifstream in(std::string(FC_RESOURCES_DIR) + "/../tools/demo/veteran-world.plist");
        const std::string world((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(m_world.loadFromText(world, FC_DEVSERVER_RESOURCES, error)) << error;
        m_accounts = std::make_unique<devserver::AccountStore>(
            tempDir() + "/accounts.txt", devserver::PasswordHasher(devserver::PasswordHasher::Cost::Minimum));
        ASSERT_TRUE(m_accounts->load(error)) << error;
        ASSERT_EQ(m_accounts->registerAccount("hero", "pw", &m_id), devserver::AccountStore::Registration::Registered);
        ASSERT_TRUE(m_accounts->addCharacter(m_id, 13, m_world.newCharacter(kPlayer, 1)));
        devserver::ServerOptions options;
        options.heartbeatInterval = std::chrono::milliseconds(0);
        options.verbose = true;
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_serverLog.push_back(line);
        };
        m_server = std::make_unique<devserver::DevServer>(m_world, *m_accounts, options);
        ASSERT_TRUE(m_server->listen(error)) << error;
        m_server->start();
        writeConfig(m_server->accountPort());
        m_app = std::make_unique<GameApplication>();
        ASSERT_EQ(m_app->run(), 0);
        stepFrames(1);
    }
    void enterTown() {
        type(findByName<engine::TextField>("m_inputAccount"), "hero");
        type(findByName<engine::TextField>("m_inputPassword"), "pw");
        tap(findByName("m_loginBtn"));
        ASSERT_TRUE(awaitScreen("SelectServerScene", 3000));
        tap(findByName("m_enterBtn"));
        ASSERT_TRUE(awaitScreen("MainScene", 3000));
        ASSERT_TRUE(serverSaid("MSG_CLIENT2GAME_ACTIVITY_GAME_ACK_OPENED_ACTIVITY"));
        stepSeconds(0.3);
        // From main-city level 20 the announcement opens at entry; its close button gives the town back.
        ASSERT_TRUE(stepUntil([&] { return findByName("m_btnClose") != nullptr; }));
        tap(findByName("m_btnClose"));
        stepSeconds(0.5);
    }
    bool serverSaid(const std::string& part) {
        return stepUntil([&] {
            std::lock_guard<std::mutex> lock(m_logMutex);
            for (const std::string& line : m_serverLog)
                if (line.find(part) != std::string::npos) return true;
            return false;
        });
    }
    // The battle the server fights for this character, as its maker makes it.
    devserver::BattleRecord expectedBattle() const {
        const devserver::GameRules& rules = m_world.rules();
        const GLOBAL_MAP_INFO map = rules.map(kQuickBattleMap);
        return devserver::makeBattle(
            rules, devserver::formationSide(rules, m_id, m_world.newCharacter(kPlayer, 1)),
            devserver::monsterSide(rules, map.Mapname, {map.NPC_Conf[0], map.NPC_Conf[1], map.NPC_Conf[2]}));
    }
    BattleScene* battle() const {
        engine::Scene* scene = runningScene();
        return scene && scene->getChildrenCount() ? dynamic_cast<BattleScene*>(scene->getChildAt(0)) : nullptr;
    }

    devserver::DevWorld m_world;
    std::unique_ptr<devserver::AccountStore> m_accounts;
    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<GameApplication> m_app;
    std::int64_t m_id = 0;
    std::mutex m_logMutex;
    std::vector<std::string> m_serverLog;
};

TEST_F(BattleEndToEndTest, TheQuickBattlePlaysTheServersRecordToTheRewardLayer) {
    start();
    enterTown();
    const devserver::BattleRecord expected = expectedBattle();
    ASSERT_TRUE(expected.won) << "the veteran wins map 10017";

    tap(findByName<engine::MenuItem>("m_btnQuickBattle"));
    ASSERT_TRUE(serverSaid("battle on map 10017 won in"));
    ASSERT_TRUE(awaitScreen("BattleScene", 3000));
    BattleScene* b = battle();
    ASSERT_NE(b, nullptr);
    GlobalData* data = GlobalData::sharedData();
    EXPECT_EQ(data->getBattleCommandList().size(), expected.commands.size()) << "every batch was stored";
    EXPECT_EQ(data->getBattleInfo().side0.ownerId, static_cast<std::uint64_t>(m_id));
    EXPECT_EQ(data->getBattleResult().result, 1);
    ASSERT_EQ(b->getBackgroundHolder()->getChildrenCount(), 1u);
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(b->getBackgroundHolder()->getChildAt(0))->getDisplayFrameName(),
              "MapBackground/mainline_5.jpg");
    // The win was paid before the battle opened.
    EXPECT_EQ(data->getAvatarInfo().mainLineProgress, kQuickBattleMap);
    EXPECT_EQ(data->getAvatarInfo().silver, 200000u - 1700u + 3400u);

    // Every command plays. A dash, its casting and the hit outlast the tick a
    // little, so the last blow shows just after the ending tick; the units
    // stand 2 s more. Then each unit the record kills is hidden, the others stand.
    ASSERT_TRUE(stepUntil([&] { return b->getPlaybackState() == BattleScene::PLAYBACK_END; },
                          static_cast<int>(expected.commands.size() + 2) * 140));
    stepSeconds(0.5);
    for (std::size_t place = 0; place < 3; ++place) {
        SCOPED_TRACE(place);
        if (expected.setup.side0.units[place].npcType != 0) {
            EXPECT_EQ(b->getLeftUnits()[place]->isVisible(), !expected.leftFallen[place]);
        }
        if (expected.setup.side1.units[place].npcType != 0) {
            EXPECT_EQ(b->getRightUnits()[place]->isVisible(), !expected.rightFallen[place]);
        }
    }
    ASSERT_TRUE(stepUntil([&] { return b->getRewardLayer() != nullptr; }, 600));
    stepSeconds(1);
    EXPECT_TRUE(b->getRewardLayer()->isVisible());
    EXPECT_EQ(b->getRewardLayer()->getChildAt(0)->getClassName(), "RewardScene");
    EXPECT_EQ(runningScreen(), "BattleScene");
}

}  // namespace
