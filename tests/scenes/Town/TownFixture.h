#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Scenes/Town/BuildingScene.h"
#include "Scenes/Town/MainScene.h"
#include "Widgets/GoldTipsDialog.h"
#include "engine/core/NotificationCenter.h"
#include "scenes/GameFixture.h"

// A countdown of the town's one-second timer went down by `seconds` of game
// time, give or take the tick that falls either side.
inline void expectCountedDown(std::int64_t before, std::int64_t after, double seconds) {
    EXPECT_LE(static_cast<double>(after), static_cast<double>(before) - (seconds - 1.0) * 1000.0);
    EXPECT_GE(static_cast<double>(after), static_cast<double>(before) - (seconds + 1.0) * 1000.0);
}

// A logged-in player on the game connection to the test's peer, as the
// login data leaves the store: the main city and every building at level 1,
// main-line maps up to 10003 passed, a level-12 main character, the main
// mission 100004 under way.
class TownTest : public GameScreensTest {
protected:
    static constexpr const char* kName = "云中客";
    static constexpr std::uint32_t kMission = 100004;

    void SetUp() override {
        ScenesTest::SetUp();
        GlobalData* data = GlobalData::sharedData();
        SAvatarInfoToClient avatar{};
        setRecordText(avatar.name, kName);
        avatar.roleKind = 1;
        avatar.silver = 5000;
        avatar.vigour = 50;
        avatar.heroSoul = 30;
        avatar.mainLineProgress = 10003;
        avatar.currentArea = 1001;
        avatar.talismanGift = 255;
        avatar.fruitState = 1;
        avatar.giftsTakenToday = kDailyGiftEgg | kDailyGiftSmallVigour | kDailyGiftSilver | kDailyGiftGold;
        data->setAvatarInfo(avatar);
        SPlayerAccountInfoToClient account{};
        account.giftGold = 100;
        account.boughtGold = 50;
        data->setAccountInfo(account);
        setBuildingLevel(1);
        SNPCStateInfoToClient hero{};
        hero.npcType = 2004001;
        hero.level = 12;
        data->addNPCStateInfo(hero);
        // A main mission with guide steps: the announcement waits for level 20.
        data->addMissionInfo(SMissionInfo{1, kMission, 0, 0, 1});
        data->setGameDataLoaded(true);
        // The spending question is asked unless a test turns it off.
        SaveData::sharedData()->setGoldTipsEnabled(true);
    }

    // Every building at one level.
    static void setBuildingLevel(std::uint32_t level) {
        SBuildingInfoToClient b{};
        b.mainCity = 1001000 + level;
        b.trainingHouse = 2001000 + level;
        b.petRoom = 3001000 + level;
        b.warehouse = 4001000 + level;
        b.techRoom = 5001000 + level;
        b.refiningHouse = 6001000 + level;
        GlobalData::sharedData()->setBuildingInfo(b);
    }

    MainScene* runTown() {
        runScene(MainScene::sharedScene());
        return MainScene::sharedTown();
    }
    BuildingScene* runBuilding() {
        runScreen("BuildingScene");
        return screen<BuildingScene>();
    }

    static bool bounces(engine::Node* node) { return node && node->numberOfRunningActions() > 0; }
};
