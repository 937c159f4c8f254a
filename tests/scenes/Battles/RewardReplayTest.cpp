// The reward layer's replay: it fades out of the battle it closed, which plays
// the same record again, and goes (it is removed inside its own callback).
#include "Scenes/Battles/RewardScene.h"
#include "scenes/Battles/BattleFixture.h"

using namespace battletables;

namespace {

using RewardReplayTest = BattleTest;

TEST_F(RewardReplayTest, TheReplayFadesTheRewardAwayAndPlaysTheRecordAgain) {
    setCommands({round(), skill(kHitOnly, kRight, kLeft)});
    BattleScene* b = runBattle();
    ASSERT_TRUE(stepUntil([&] { return b->getRewardLayer() != nullptr && b->getRewardLayer()->isVisible(); }, 900));
    engine::Node* container = b->getRewardLayer();
    ASSERT_EQ(container->getChildrenCount(), 1u);
    auto* reward = dynamic_cast<RewardScene*>(container->getChildAt(0));
    ASSERT_NE(reward, nullptr);
    stepSeconds(0.5);  // the pop-in is over
    ASSERT_TRUE(b->isEnded());
    tap(findByName("m_btnReplay"));
    stepSeconds(0.31);
    EXPECT_FALSE(container->isVisible()) << "scaled to 0, then hidden";
    EXPECT_EQ(container->getChildrenCount(), 1u) << "it waits 0.5 s more";
    EXPECT_TRUE(b->isEnded());
    stepSeconds(0.6);
    EXPECT_EQ(container->getChildrenCount(), 0u);
    EXPECT_FALSE(b->isEnded());
    EXPECT_EQ(b->getPlaybackState(), BattleScene::PLAYBACK_PLAY);
    // The replay runs to its end again and shows a new reward.
    ASSERT_TRUE(stepUntil([&] { return b->getRewardLayer() != container && b->getRewardLayer() != nullptr; }, 900));
    EXPECT_EQ(runningScreen(), "BattleScene");
}

}  // namespace
