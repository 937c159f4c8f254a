#pragma once

// Records of the operation-event, reward, world-boss, resource-war,
// dragon-ball and arena tables.

#include <cstdint>
#include <vector>

#include "Data/ConfigRecordsItems.h"

// How the dates of an operation event are given.
enum GLOBAL_OPERATION_TIME_TYPE {
    OPERATION_TIME_ABSOLUTE = 0,
    OPERATION_TIME_FROM_SERVER_OPENING = 1,
    OPERATION_TIME_ABSOLUTE_B = 2,
};

// "Config/operation.txt", key "OperationID".
struct GLOBAL_OPERATION_INFO {
    std::uint32_t No = 0;
    std::uint32_t OperationID = 0;
    std::vector<std::uint32_t> OperReq;  // pieces reading 0 are left out
    std::vector<GLOBAL_ITEM_REWARD> Rewards;  // "Rewardtype" with "ForReward"
    char OperName[256] = {};
    std::uint32_t Timetype = 0;  // a GLOBAL_OPERATION_TIME_TYPE
    char RewardOverview[2048] = {};
    char OpenMoment[256] = {};  // game time "yy:mm:dd:hh:mi:ss"
    char EndMoment[256] = {};
    char OperInterview[2048] = {};
};

// "Config/SignAward.txt", key "SignRewardID".
struct GLOBAL_SIGNAWARD_INFO {
    std::uint32_t No = 0;
    std::uint32_t SignRewardID = 0;
    std::uint32_t DaysReq = 0;
    std::uint32_t RewardType = 0;
    std::uint32_t ForReward = 0;
    std::uint32_t NextReward = 0;
};

// "Config/onlineaward.txt", key "AwardID".
struct GLOBAL_ONLINEAWARD_INFO {
    std::uint32_t No = 0;
    std::uint32_t AwardID = 0;
    std::uint32_t Lastingonline = 0;  // the online time the reward needs
    std::vector<GLOBAL_ITEM_REWARD> Rewards;  // "Awardtype" with "Foraward"
    std::uint32_t NextAward = 0;
};

// The boss type an absent world-boss row reports (also a real boss's type).
constexpr std::uint32_t kDefaultWorldBossType = 1001;

// "Config/worldboss.txt", key "BossType".
struct GLOBAL_WORLDBOSS_INFO {
    std::uint32_t ID = 0;
    std::uint32_t BossType = kDefaultWorldBossType;
    std::uint32_t NPCType = 0;
    char OpenTime[256] = {};   // "每周" with the days and the hour, "" when the cell has no time
    char CloseTime[256] = {};
    std::uint32_t AttackCoin = 0;
    std::uint32_t AttackSoul = 0;
    std::uint32_t KOCoin = 0;
    std::vector<std::uint32_t> AwardItem;
    char MapResource[256] = {};  // "MapBackground/..."
    // Whether the record was read from a row. The default key is that of a
    // real boss, so the key alone cannot tell an absent boss.
    bool Found = false;
};

// "Config/ResourcesWar.txt", key "ResourcesID": a resource point.
struct GLOBAL_RESOURCESWAR_INFO {
    std::uint32_t No = 0;
    std::uint32_t ResourcesID = 0;
    char Name[256] = {};
    std::uint32_t Qual = 0;
    std::uint32_t Mapto = 0;
    std::int32_t ResourceType = 0;
    std::uint32_t ProPerM = 0;
    std::uint32_t Hoggingtime = 0;
    std::uint32_t LvMin = 0;
    std::uint32_t LvMax = 0;
};

// "Config/Dragonball.txt", key "ProjectID".
struct GLOBAL_DRAGONBALL_INFO {
    std::uint32_t No = 0;
    std::uint32_t ProjectID = 0;
    char ProjectName[256] = {};
    std::int32_t WannaDo = 0;
    std::uint32_t WannaNumber = 0;
    std::uint32_t ForReward = 0;
    char ButtonTxt[2048] = {};
    std::uint32_t JumpTo = 0;  // a JUMP_TO_TYPE code
};

// "Config/Arena.txt", by rank: the reward of an arena rank.
struct GLOBAL_ARENA_INFO {
    std::uint32_t No = 0;
    std::uint32_t RankingReq = 0;
    std::vector<GLOBAL_ITEM_REWARD> Rewards;
};
