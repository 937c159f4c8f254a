#pragma once

// Records of the resource war's point list (33,1) and of the team battle
// lobby's team list and members (34,1), (34,3), (34,11), as they stand in
// their messages.

#include "Data/ServerRecords.h"

// One resource point of a page; point id 0 marks an empty slot.
struct __attribute__((packed)) SResourcesWarInfoToClient {
    static constexpr const char* kRecordName = "SResourcesWarInfoToClient";

    std::uint32_t resourcesId;  // 0: ResourcesWar.txt "ResourcesID"
    std::uint64_t holderId;     // 4: the holder's account; 0 none
    std::uint8_t unread[18];    // 12
    char holderName[37];        // 30
};

// One open team of a team-battle stage.
struct __attribute__((packed)) STeamBriefInfo {
    static constexpr const char* kRecordName = "STeamBriefInfo";

    std::uint32_t teamId;      // 0
    std::uint8_t portrait;     // 4: the character kind (1 to 6) of the portrait
    char name[37];             // 5
    std::uint8_t memberCount;  // 42: of 3
    std::uint32_t order;       // 43: smaller values first
};

// One member of the player's team.
struct __attribute__((packed)) STeamMemberInfo {
    static constexpr const char* kRecordName = "STeamMemberInfo";

    std::uint8_t roleKind;  // 0: the portrait's character kind
    char name[37];          // 1
    std::uint16_t level;    // 38
};

FC_CHECK_RECORD(SResourcesWarInfoToClient, 67);
FC_CHECK_FIELD(SResourcesWarInfoToClient, holderId, 4);
FC_CHECK_FIELD(SResourcesWarInfoToClient, holderName, 30);

FC_CHECK_RECORD(STeamBriefInfo, 47);
FC_CHECK_FIELD(STeamBriefInfo, name, 5);
FC_CHECK_FIELD(STeamBriefInfo, memberCount, 42);
FC_CHECK_FIELD(STeamBriefInfo, order, 43);

FC_CHECK_RECORD(STeamMemberInfo, 40);
FC_CHECK_FIELD(STeamMemberInfo, name, 1);
FC_CHECK_FIELD(STeamMemberInfo, level, 38);
