#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Scenes/Town/BuildingScene.h"
#include "Scenes/Town/MainScene.h"
#include "Tutorial/ManualManager.h"
#include "Widgets/GoldTipsDialog.h"
#include "Widgets/TipsDialog.h"
#include "engine/core/NotificationCenter.h"
#include "scenes/ScenesFixture.h"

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
class TownTest : public ScenesTest {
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
    void TearDown() override {
        TipsDialog::releaseTipsDialog();
        ManualManager::releaseManager();
        ScenesTest::TearDown();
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
    template <class F>
    static void changeAvatar(F change) {
        SAvatarInfoToClient avatar = GlobalData::sharedData()->getAvatarInfo();
        change(avatar);
        GlobalData::sharedData()->setAvatarInfo(avatar);
    }

    // The game connection: the client connected to the peer.
    void connectGame() {
        coreframework::CFNetwork::sharedNetwork()->connect(loopback::Peer::host(), m_peer.port());
        m_game = awaitClientConnection();
        ASSERT_TRUE(m_game);
    }
    // What the client sent since the last call: at least `expected` bodies,
    // or, with none expected, what came in over a few frames.
    std::vector<Bytes> newBodies(std::size_t expected = 0) {
        if (expected) {
            stepUntil([&] { return bodies(*m_game).size() >= m_seenBodies + expected; });
        } else {
            stepUntil([] { return false; }, 30);
        }
        std::vector<Bytes> all = bodies(*m_game);
        std::vector<Bytes> out(all.begin() + static_cast<long>(m_seenBodies), all.end());
        m_seenBodies = all.size();
        return out;
    }
    // A game message body: category, id, the forward field, then the payload.
    static Body game(std::uint8_t category, std::uint8_t id) { return std::move(Body(category, id).zeros(8)); }

    MainScene* runTown() {
        runScene(MainScene::sharedScene());
        return MainScene::sharedTown();
    }
    BuildingScene* runBuilding() {
        runScreen("BuildingScene");
        return screen<BuildingScene>();
    }

    std::string labelText(const std::string& member) const {
        engine::Node* node = findByName(member);
        const std::string* text = node ? testkit::textOf(node) : nullptr;
        return text ? *text : std::string("<no " + member + ">");
    }
    engine::MenuItem* item(const std::string& member) const { return findByName<engine::MenuItem>(member); }
    static bool bounces(engine::Node* node) { return node && node->numberOfRunningActions() > 0; }

    // The toast's text while it is on the stage.
    std::string toast() const {
        for (TipsDialog* tip : findAll<TipsDialog>())
            if (tip->getParent()) return tip->getTipsLabel()->getString();
        return "";
    }

    std::shared_ptr<loopback::Connection> m_game;
    std::size_t m_seenBodies = 0;
};
