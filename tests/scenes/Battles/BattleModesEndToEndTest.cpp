// The resource war and the team battle against the development server, on
// the veteran world: area 1004's hub, a mine another player holds attacked
// and won; a team created, joined by a team mate and its battle played with
// the mate's team coming in; each back to the hub.
#include <chrono>
#include <thread>

#include "CoreFramework/CFDatePlatform.h"
#include "Scenes/Battles/ResBattleScene.h"
#include "Scenes/Battles/RewardScene.h"
#include "Scenes/Battles/SelBattleScene.h"
#include "Scenes/Battles/TeamBattleScene.h"
#include "engine/ui/ControlButton.h"
#include "scenes/PlayerEndToEnd.h"

namespace {

constexpr std::uint32_t kHeldByBot = 7;  // the silver page's fourth point

class BattleModesEndToEndTest : public PlayerEndToEndTest {
protected:
    void SetUp() override {
        PlayerEndToEndTest::SetUp();
        // The phone's date, which the call for team mates is locked by.
        coreframework::CFDatePlatform::setSource([] {
            return std::optional<coreframework::CFDeviceDate>(coreframework::CFDeviceDate{2026, 3, 1, 10, 0, 0});
        });
    }
    void TearDown() override {
        TeamBattleScene::resetReqTeamDate();
        coreframework::CFDatePlatform::setSource(nullptr);
        PlayerEndToEndTest::TearDown();
    }
    engine::ControlButton* control(const std::string& name) const { return findByName<engine::ControlButton>(name); }
    // From the town through the world map into area 1004's hub.
    bool openHub() {
        startWorld(std::string(FC_DEVSERVER_RESOURCES) + "/../tools/demo/veteran-world.plist");
        if (!enterTown()) return false;
        // From main-city level 20 the announcement opens at entry.
        if (engine::Node* close = findByName("m_btnClose")) tap(close);
        stepSeconds(0.5);
        return tap(control("m_btnMap")) && awaitScreen("WorldMapScene") && tap(control("m_btnArea4")) &&
               awaitScreen("SelBattleScene");
    }
    bool press(int tag) { return tap(findByTag(tag)); }
    // Frames, each after 10 ms of real time, until the server's log holds the text `times` times (ten
    // seconds at most): game time runs slower than real time, so that a loaded machine's lagging
    // server does not meet the loading dialog's countdown.
    bool serverSent(const std::string& part, int times = 1) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (serverLines(part) < times) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            stepFrames(1);
        }
        return true;
    }
    // The battle played to its reward layer.
    RewardScene* awaitReward() {
        if (!awaitScreen("BattleScene", 3000)) return nullptr;
        RewardScene* reward = nullptr;
        stepUntil(
            [&] {
                auto found = findAll<RewardScene>();
                reward = found.empty() || !found.front()->isVisibleInTree() ? nullptr : found.front();
                return reward != nullptr;
            },
            60 * 150);
        stepSeconds(1);
        return reward;
    }
};

TEST_F(BattleModesEndToEndTest, AMineHeldByAnotherIsTakenAndTheWayBackLeadsToTheHub) {
    ASSERT_TRUE(openHub());
    ASSERT_TRUE(press(SelBattleScene::kSilverMineTag));
    ASSERT_TRUE(awaitScreen("ResBattleScene"));
    auto* war = screen<ResBattleScene>();
    ASSERT_NE(war, nullptr);
    ASSERT_TRUE(serverSent("send (33,1)"));
    ASSERT_TRUE(stepUntil([&] { return war->pointState(kHeldByBot) == 2; }));
    EXPECT_FALSE(loadingShown());
    stepSeconds(0.3);
    auto* point = findByName<engine::MenuItem>("m_btnResPoint[3]");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->getTag(), static_cast<int>(kHeldByBot));
    ASSERT_TRUE(tap(point));
    ASSERT_TRUE(stepUntil([&] { return dialogs().size() == 1; }));
    EXPECT_EQ(dialogMessages().front(), "银矿\n  每分钟产出400银币\n  矿主:铁臂熊");
    ASSERT_TRUE(tap(dialogs().front()->getButton(1)));
    ASSERT_TRUE(serverSent("send (22,6)"));

    RewardScene* reward = awaitReward();
    ASSERT_NE(reward, nullptr);
    EXPECT_TRUE(serverSaid("resource point 7 taken"));
    EXPECT_TRUE(findByName("m_lyrSuccess")->isVisibleInTree());
    EXPECT_GT(GlobalData::sharedData()->getAvatarCDInfo().resourceWarCooldown, 500u) << "pushed before the end";
    ASSERT_TRUE(tap(item("m_btnBack")));
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
    EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), 1004u);

    // The mines again: the point is the character's.
    ASSERT_TRUE(press(SelBattleScene::kSilverMineTag));
    ASSERT_TRUE(awaitScreen("ResBattleScene"));
    war = screen<ResBattleScene>();
    ASSERT_TRUE(serverSent("send (33,1)", 2));
    ASSERT_TRUE(stepUntil([&] { return war->pointState(kHeldByBot) == 1; }));
    stepSeconds(0.3);
    EXPECT_TRUE(item("m_btnRefresh")->isEnabled()) << "the cooldown runs";
    ASSERT_TRUE(tap(item("m_btnClose")));
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
}

TEST_F(BattleModesEndToEndTest, ATeamIsCreatedItsBattlePlayedAndTheWayBackLeadsToTheHub) {
    ASSERT_TRUE(openHub());
    ASSERT_TRUE(press(SelBattleScene::kTeamBattleTag));
    ASSERT_TRUE(awaitScreen("TeamBattleScene"));
    auto* lobby = screen<TeamBattleScene>();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(serverSent("send (34,1)"));
    ASSERT_TRUE(stepUntil([&] { return lobby->getTeams().size() == 3; }));
    stepSeconds(0.3);
    // 东海龙吟 (9) is full and never moves down: 碧海潮生 (3) stays below it, 踏浪而歌 (5) on top.
    EXPECT_EQ(lobby->getSelectedTeam(), 1u);

    ASSERT_TRUE(tap(item("m_btnCreateTeam")));
    ASSERT_TRUE(serverSent("send (34,11)"));
    ASSERT_TRUE(stepUntil([&] { return lobby->getMemberCount() == 2; }));
    EXPECT_FALSE(loadingShown());
    stepSeconds(0.3);
    EXPECT_EQ(lobby->getLeaderFlag(), 1);
    EXPECT_TRUE(item("m_btnStartBattle")->isVisible());
    EXPECT_NE(findByText("青衫客"), nullptr);

    ASSERT_TRUE(tap(item("m_btnReqTeam")));
    EXPECT_TRUE(serverSaid("world line \"我在东海之滨组队战役，请诸位仙友前来相助！\""));
    EXPECT_FALSE(item("m_btnReqTeam")->isEnabled());

    ASSERT_TRUE(tap(item("m_btnStartBattle")));
    ASSERT_TRUE(serverSent("send (22,6)"));
    ASSERT_TRUE(awaitScreen("BattleScene", 3000));
    EXPECT_EQ(GlobalData::sharedData()->getBattleInfo().furtherTeamCount, 1);
    RewardScene* reward = awaitReward();
    ASSERT_NE(reward, nullptr);
    EXPECT_TRUE(serverSaid("team battle on map 22001"));
    ASSERT_TRUE(tap(item("m_btnBack")));
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
    EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), 1004u);
}

}  // namespace
