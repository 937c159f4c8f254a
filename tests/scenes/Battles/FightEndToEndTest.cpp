// The first fight against the development server: the town's map building,
// the world map, area 1001's hub, the main-line stage, the battle, its
// reward and back to the town; and the catch of the pet a map offers, its
// charm bought and used.
#include "Lists/SVPetCell.h"
#include "Scenes/Battles/MainLineBattleScene.h"
#include "Scenes/Battles/RewardScene.h"
#include "Scenes/Pets/CatchPetScene.h"
#include "engine/ui/ControlButton.h"
#include "scenes/PlayerEndToEnd.h"

namespace {

class FightEndToEndTest : public PlayerEndToEndTest {
protected:
    engine::ControlButton* control(const std::string& name) const { return findByName<engine::ControlButton>(name); }
    // From the town through the world map and area 1001's hub to its chapter.
    MainLineBattleScene* openStage() {
        EXPECT_TRUE(tap(control("m_btnMap")));
        EXPECT_TRUE(awaitScreen("WorldMapScene"));
        EXPECT_TRUE(tap(control("m_btnArea1")));
        EXPECT_TRUE(awaitScreen("SelBattleScene"));
        EXPECT_TRUE(tap(item("m_btnMain")));
        EXPECT_TRUE(awaitScreen("MainLineBattleScene"));
        return screen<MainLineBattleScene>();
    }
    // Selects the map, starts it and plays its battle to the reward layer.
    RewardScene* fight(std::uint32_t map) {
        // The cell itself, not the menu of the same tag that holds it.
        SVPetCell* cell = nullptr;
        for (SVPetCell* c : findAll<SVPetCell>(findByName("m_pContainer")))
            if (c->getTag() == static_cast<int>(map)) cell = c;
        EXPECT_TRUE(tap(cell));
        EXPECT_EQ(screen<MainLineBattleScene>()->getSelectedMapID(), map);
        EXPECT_TRUE(tap(item("m_btnStart")));
        EXPECT_TRUE(awaitScreen("BattleScene", 3000));
        RewardScene* reward = nullptr;
        stepUntil(
            [&] {
                auto found = findAll<RewardScene>();
                reward = found.empty() || !found.front()->isVisibleInTree() ? nullptr : found.front();
                return reward != nullptr;
            },
            60 * 90);
        stepSeconds(1);
        return reward;
    }
};

TEST_F(FightEndToEndTest, TheStageFightsItsBattleShowsTheRewardAndGoesBackToTheTown) {
    start();
    ASSERT_NE(enterTown(), nullptr);
    MainLineBattleScene* stage = openStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->getPVEID(), 100001u);
    EXPECT_EQ(stage->getAreaInfo().AreaID, 1001u);
    EXPECT_EQ(labelText("m_lblTagName"), "青云镇·首领") << "the next map is selected";

    // The shipped world's level-1 pets win the chapter's first map again.
    RewardScene* reward = fight(10001);
    ASSERT_NE(reward, nullptr);
    EXPECT_TRUE(serverSaid("battle on map 10001 won in"));
    EXPECT_EQ(labelText("m_lblReward[0]"), "获得银两:200");
    EXPECT_TRUE(findByName("m_lyrSuccess")->isVisibleInTree());
    ASSERT_TRUE(tap(item("m_btnBack")));
    ASSERT_TRUE(awaitScreen("MainScene"));
    EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), 0u) << "the first maps return to the town";
}

TEST_F(FightEndToEndTest, TheMapThatOffersAPetIsCaughtWithABoughtCharm) {
    startWorld(std::string(FC_DEVSERVER_RESOURCES) + "/../tools/demo/catch-world.plist");
    ASSERT_NE(enterTown(), nullptr);
    ASSERT_NE(openStage(), nullptr);
    ASSERT_NE(fight(10002), nullptr);
    EXPECT_TRUE(serverSaid("battle on map 10002 won in"));
    ASSERT_TRUE(tap(item("m_btnBack")));
    ASSERT_TRUE(awaitScreen("CatchPetScene"));
    auto* catchScreen = screen<CatchPetScene>();
    ASSERT_NE(catchScreen, nullptr);
    EXPECT_EQ(catchScreen->getOfferedItemID(), 12110001u);
    EXPECT_EQ(labelText("m_primaryTips"), "(点击购买)");

    // The spend question, then the purchase.
    ASSERT_TRUE(tap(item("m_primary")));
    ASSERT_TRUE(stepUntil([&] { return findByText("是") != nullptr; }));
    ASSERT_TRUE(tap(findByText("是")));
    ASSERT_TRUE(awaitLabel("m_primaryNum", "x1"));
    EXPECT_EQ(toast(), "恭喜,购买成功!");
    stepSeconds(1);

    const std::size_t pets = GlobalData::sharedData()->getNPCList().size();
    ASSERT_TRUE(tap(item("m_primary")));
    ASSERT_TRUE(serverSaid("caught pet 3010001 with charm 99000020"));
    ASSERT_TRUE(stepUntil([&] { return catchScreen->getSuccessEffect() != nullptr; }));
    EXPECT_EQ(GlobalData::sharedData()->getNPCList().size(), pets + 1);
    EXPECT_EQ(labelText("m_primaryNum"), "x0");
    ASSERT_TRUE(awaitScreen("MainScene", 60 * 10));
}

}  // namespace
