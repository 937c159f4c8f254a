#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Scenes/BattleReturn.h"
#include "Scenes/Battles/BattleScene.h"
#include "Scenes/Battles/RewardScene.h"
#include "Shell/SceneRegistry.h"
#include "Widgets/WidgetScreens.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "scenes/StandIns.h"
#include "scenes/Town/TownFixture.h"

// The town's player after a battle: two pets in the formation (keys 1 and 2)
// besides the main character (key 0, outside it), a stand-in hub, music and
// sounds on.
class FightTest : public TownTest {
protected:
    static constexpr std::uint32_t kPet = 3010001;  // quality 1
    static constexpr std::uint32_t kFirstMainLineMission = 100004;

    void SetUp() override {
        TownTest::SetUp();
        RecordingHub::areas.clear();
        installStandIn<RecordingHub>("SelBattleScene");
        GlobalData* data = GlobalData::sharedData();
        addPet(1, kPet, 5, 100, 1);
        addPet(2, kPet, 3, 40, 2);
        data->saveNPCBattleCache();
        setBuildingLevel(10);
        data->setBattleEnterAreaID(0);
        SaveData::sharedData()->setMusicEnabled(true);
        SaveData::sharedData()->setSoundEnabled(true);
    }
    void TearDown() override {
        RecordingHub::areas.clear();
        TownTest::TearDown();
    }

    static void addPet(std::uint16_t key, std::uint32_t npcType, std::uint32_t level, std::uint32_t exp,
                       std::uint8_t formation) {
        SNPCStateInfoToClient pet{};
        pet.key = key;
        pet.npcType = npcType;
        pet.level = level;
        pet.exp = exp;
        pet.formationPos = formation;
        GlobalData::sharedData()->addNPCStateInfo(pet);
        GlobalData::sharedData()->updateNPCDetailCacheInfo(key);
    }
    // The pets after the battle: the list as the pushes left it.
    static void setPetLevel(std::uint16_t key, std::uint32_t level, std::uint32_t exp) {
        GlobalData::sharedData()->updateNPCInfo(key, UPDATE_NPC_LEVEL, level);
        GlobalData::sharedData()->updateNPCInfo(key, UPDATE_NPC_EXP, exp);
    }
    static void setResult(std::uint8_t result, std::uint32_t silver = 0, std::uint32_t souls = 0,
                          std::uint32_t item = 0, std::uint32_t exp = 0, std::uint32_t catchable = 0) {
        MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN r;
        r.result = result;
        r.silver = silver;
        r.heroSoul = souls;
        r.itemType = item;
        r.exp = exp;
        r.catchablePet = catchable;
        GlobalData::sharedData()->setBattleResult(r);
    }
    // The followed mission: its CompleteTo, and whether it is the first main-line one, still open.
    static void followMission(std::uint32_t missionId, std::uint32_t completeTo) {
        GLOBAL_MISSION_INFO mission = GlobalData::sharedData()->getMissionInfo(missionId);
        mission.MissionID = missionId;
        mission.CompleteTo = completeTo;
        GlobalData::sharedData()->setLastMission(mission);
    }
    static void setMissions(const std::vector<SMissionInfo>& missions) {
        for (const SMissionInfo& m : GlobalData::sharedData()->getMissionList())
            GlobalData::sharedData()->deleteMissionInfo(m.key);
        for (const SMissionInfo& m : missions) GlobalData::sharedData()->addMissionInfo(m);
    }

    // The server's message, then the frames that take the loading dialog away (it takes
    // touches while it fades).
    void reply(const Bytes& body) {
        serverSends(*m_game, body);
        stepSeconds(0.2);
    }
    RewardScene* runReward() {
        runScreen("RewardScene");
        return screen<RewardScene>();
    }
    bool shownNamed(const std::string& member) const {
        engine::Node* node = findByName(member);
        return node && node->isVisibleInTree();
    }
    static int musicPlays(const std::string& file) {
        int n = 0;
        for (const engine::AudioCall& call : engine::SimpleAudioEngine::getInstance()->getCalls())
            if (call.kind == engine::AudioCall::Kind::PlayMusic && call.file == file) ++n;
        return n;
    }
};
