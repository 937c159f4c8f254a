#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Scenes/Social/DailyScene.h"
#include "Scenes/Social/MissionScene.h"
#include "Scenes/Social/OnlineScene.h"
#include "Widgets/RewardItemTips.h"
#include "scenes/GameFixture.h"

// A logged-in player on the game connection to the test's peer: the main
// city at level 12, the day's gifts all taken, the fruit unripe, no charm
// gift open, online gift 102 counting; the main mission 100004 under way.
class WelfareTest : public GameScreensTest {
protected:
    static constexpr std::uint32_t kMainMission = 100004;

    void SetUp() override {
        ScenesTest::SetUp();
        GlobalData* data = GlobalData::sharedData();
        SAvatarInfoToClient avatar{};
        setRecordText(avatar.name, "云中客");
        avatar.roleKind = 1;
        avatar.silver = 5000;
        avatar.vigour = 50;
        avatar.currentArea = 1001;
        avatar.mainLineProgress = 10003;
        avatar.onlineGift = 102;
        avatar.talismanGift = 255;
        avatar.fruitState = 1;
        avatar.signInReward = 101;
        avatar.giftsTakenToday = kDailyGiftEgg | kDailyGiftSmallVigour | kDailyGiftSilver | kDailyGiftGold;
        data->setAvatarInfo(avatar);
        setMainCityLevel(12);
        avatar.levelGiftsTaken = 1;
        data->setAvatarInfo(avatar);
        data->setGameDataLoaded(true);
        data->setFunctionEnterID(0);
    }

    static void setMainCityLevel(std::uint32_t level) {
        SBuildingInfoToClient b{};
        b.mainCity = 1001000 + level;
        b.trainingHouse = 2001001;
        b.petRoom = 3001001;
        b.warehouse = 4001001;
        b.techRoom = 5001001;
        b.refiningHouse = 6001001;
        GlobalData::sharedData()->setBuildingInfo(b);
    }
    static std::uint32_t vigourCap() {
        GlobalData* data = GlobalData::sharedData();
        return data->getBuildingDetailInfo(data->getBuildingInfo().mainCity).Trop_Store_Max;
    }

    // A request as the client sends it: the head, the zero forward field, the payload.
    static Bytes request(std::uint8_t category, std::uint8_t id, std::vector<std::uint8_t> payload = {}) {
        Bytes out{category, id};
        out.insert(out.end(), 8, 0);
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }
    // The avatar update push as the dispatcher would have applied it.
    void pushAvatar(eUPDATE_AVATAR_INFO_TYPE type, std::uint32_t value) {
        GlobalData::sharedData()->updateAvatarInfo(type, value);
        serverSends(*m_game, game(21, 85).u8(static_cast<std::uint8_t>(type)).u32(value));
    }

    static std::string textOf(engine::Node* node) {
        const std::string* text = node ? testkit::textOf(node) : nullptr;
        return text ? *text : std::string("<none>");
    }
    // The reward tips floating now, as "item amount".
    std::vector<std::string> rewardTips() const {
        std::vector<std::string> out;
        for (RewardItemTips* tip : findAll<RewardItemTips>())
            out.push_back(std::to_string(tip->getItemID()) + " " + std::to_string(tip->getAmount()));
        return out;
    }
};
