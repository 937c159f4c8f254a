// The world boss against the development server: from the town's hall to
// the open boss's detail, its damage list, the challenge, the battle on the
// boss's ground to the boss's music, the win banner, and back to the hall.
#include "Scenes/Battles/BossBattleScene.h"
#include "Scenes/Battles/BossDetailScene.h"
#include "Scenes/Battles/RewardScene.h"
#include "scenes/PlayerEndToEnd.h"

namespace {

class WorldBossEndToEndTest : public PlayerEndToEndTest {
protected:
    static int musicPlays(const std::string& file) {
        int n = 0;
        for (const engine::AudioCall& call : audioCalls())
            if (call.kind == engine::AudioCall::Kind::PlayMusic && call.file == file) ++n;
        return n;
    }
};

TEST_F(WorldBossEndToEndTest, TheOpenBossIsChallengedFromItsDetailAndTheBattleReturnsToTheHall) {
    // The cooldown's minute must not run out while the battle plays, however slow the machine.
    m_serverOnTestClock = true;
    // Main city at level 30: the hall is open.
    startWorld(std::string(FC_DEVSERVER_RESOURCES) + "/../tools/demo/veteran-world.plist");
    ASSERT_NE(enterTown(), nullptr);
    // From main-city level 20 the announcement opens at entry.
    if (engine::Node* close = findByName("m_btnClose")) tap(close);
    stepSeconds(0.5);
    SaveData::sharedData()->setMusicEnabled(true);

    ASSERT_TRUE(tap(item("m_btnWorldBoss")));
    ASSERT_TRUE(awaitScreen("BossBattleScene"));
    ASSERT_TRUE(stepUntil([&] { return item("m_btnDragon")->isEnabled(); })) << "the world's open boss";
    stepSeconds(0.5);  // the overlay's way out
    EXPECT_FALSE(item("m_btnTiger")->isEnabled());

    ASSERT_TRUE(tap(item("m_btnDragon")));
    ASSERT_TRUE(awaitScreen("BossDetailScene"));
    EXPECT_EQ(screen<BossDetailScene>()->getBossInfo().BossType, 1001u);
    // The world's three players; the newcomer has not hit the boss yet.
    ASSERT_TRUE(awaitLabel("m_lblName[0]", "剑影"));
    EXPECT_EQ(labelText("m_lblPercent[0]"), "52340(56.16％)");
    EXPECT_EQ(labelText("m_lblName[3]"), "---");
    EXPECT_EQ(labelText("m_lblMySort"), "0");
    stepSeconds(0.5);

    ASSERT_TRUE(tap(item("m_btnChallenge")));
    ASSERT_TRUE(awaitScreen("BattleScene", 3000));
    EXPECT_EQ(static_cast<std::int32_t>(GlobalData::sharedData()->getBattleEnterAreaID()), -2);
    EXPECT_TRUE(serverSaid("world-boss challenge accepted"));
    EXPECT_GE(musicPlays("Music/boss_PEZN.mp3"), 1);

    RewardScene* reward = nullptr;
    stepUntil(
        [&] {
            auto found = findAll<RewardScene>();
            reward = found.empty() || !found.front()->isVisibleInTree() ? nullptr : found.front();
            return reward != nullptr;
        },
        60 * 120);
    ASSERT_NE(reward, nullptr);
    stepSeconds(1);
    EXPECT_TRUE(findByName("m_lyrSuccess")->isVisibleInTree()) << "every world-boss fight counts as won";
    ASSERT_TRUE(tap(item("m_btnBack")));
    ASSERT_TRUE(awaitScreen("BossBattleScene"));

    // Back at the detail: the battle's damage is the player's, with a place.
    ASSERT_TRUE(stepUntil([&] { return item("m_btnDragon")->isEnabled(); }));
    stepSeconds(0.5);
    ASSERT_TRUE(tap(item("m_btnDragon")));
    ASSERT_TRUE(awaitScreen("BossDetailScene"));
    ASSERT_TRUE(stepUntil([&] { return labelText("m_lblMySort") != "" && labelText("m_lblMySort") != "0"; }));
    EXPECT_NE(labelText("m_lblMyHurt"), "0");
    stepSeconds(0.5);
    // Within the minute, the server refuses.
    ASSERT_TRUE(tap(item("m_btnChallenge")));
    ASSERT_TRUE(stepUntil([&] { return !dialogMessages().empty(); }));
    EXPECT_EQ(dialogMessages().front(), "CD中，请稍后再试！");
}

}  // namespace
