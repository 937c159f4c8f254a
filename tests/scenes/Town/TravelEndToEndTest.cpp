// Travelling against the development server: the shipped world's player
// (area 1001 reached, maps up to 10003 passed) goes from the town's map
// building to the world map, into an area's hub and back.
#include "Scenes/Battles/SelBattleScene.h"
#include "Scenes/Town/WorldMapScene.h"
#include "engine/ui/ControlButton.h"
#include "scenes/PlayerEndToEnd.h"
#include "scenes/Town/TownFixture.h"

namespace {

class TravelEndToEndTest : public PlayerEndToEndTest {
protected:
    engine::ControlButton* control(const std::string& name) const { return findByName<engine::ControlButton>(name); }
};

TEST_F(TravelEndToEndTest, TheTownToTheWorldMapAHubAndBackThenStraightIntoTheSavedHub) {
    start();
    ASSERT_NE(enterTown(), nullptr);
    ASSERT_TRUE(tap(control("m_btnMap")));
    ASSERT_TRUE(awaitScreen("WorldMapScene"));
    EXPECT_TRUE(control("m_btnArea1")->isEnabled());
    EXPECT_FALSE(control("m_btnArea2")->isEnabled()) << "map 10004 is not passed yet";

    ASSERT_TRUE(tap(control("m_btnArea1")));
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
    EXPECT_EQ(screen<SelBattleScene>()->getAreaInfo().AreaID, 1001u);
    EXPECT_EQ(SaveData::sharedData()->getLastEnterAreaInfo().AreaID, 1001u);
    EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), 1001u);

    ASSERT_TRUE(tap(item("m_btnBack")));
    ASSERT_TRUE(awaitScreen("WorldMapScene"));
    pressBack();
    ASSERT_TRUE(awaitScreen("MainScene"));

    // The saved area may still be entered: the map building goes straight there.
    ASSERT_TRUE(tap(control("m_btnMap")));
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
    EXPECT_EQ(screen<SelBattleScene>()->getAreaInfo().AreaID, 1001u);
    ASSERT_TRUE(tap(item("m_btnBackMain")));
    ASSERT_TRUE(awaitScreen("MainScene"));
}

TEST_F(TravelEndToEndTest, ASavedAreaThatIsNoLongerOpenFallsBackToTheWorldMap) {
    start();
    ASSERT_NE(enterTown(), nullptr);
    SaveData::sharedData()->setLastEnterAreaInfo(GlobalData::sharedData()->getAreaInfo(1002));
    ASSERT_TRUE(tap(control("m_btnMap")));
    ASSERT_TRUE(awaitScreen("WorldMapScene"));
    EXPECT_EQ(SaveData::sharedData()->getLastEnterAreaInfo().AreaID, 0u);
}

TEST_F(TravelEndToEndTest, TheVeteransWorldMapOpensFiveAreasAndItsFourthHubHasEveryEntry) {
    // Area 1004 reached and its chapter's last map (10016) passed.
    startWorld(std::string(FC_DEVSERVER_RESOURCES) + "/../tools/demo/veteran-world.plist");
    ASSERT_NE(enterTown(), nullptr);
    // From main-city level 20 the announcement opens at entry.
    if (engine::Node* close = findByName("m_btnClose")) tap(close);
    stepSeconds(0.5);
    ASSERT_TRUE(tap(control("m_btnMap")));
    ASSERT_TRUE(awaitScreen("WorldMapScene"));
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(control("m_btnArea" + std::to_string(n))->isEnabled(), n <= 5) << n;
    ASSERT_TRUE(tap(control("m_btnArea4")));
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
    auto* hub = screen<SelBattleScene>();
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(hub->getRandomMonsterItems().size(), 2u);
    for (const auto& point : hub->getRandomMonsterItems()) EXPECT_TRUE(point->isEnabled());
    for (int tag : {SelBattleScene::kSilverMineTag, SelBattleScene::kSoulMineTag, SelBattleScene::kTeamBattleTag})
        EXPECT_NE(findByTag(tag), nullptr) << tag;
}

}  // namespace
