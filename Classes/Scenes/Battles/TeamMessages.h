#pragma once

// The team battle lobby's messages (category 34): the stage's open teams,
// creating, joining, leaving and dismissing a team, the lobby's closing and
// the team's battle. Client records are packed, little-endian and sent
// whole; server messages are read with CFMessageReader at the offsets below
// after checking their size. The call for team mates is the chat line of
// Social/SocialMessages.h.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"
#include "Data/BattleModeRecords.h"

namespace teammsg {

using coreframework::MSG_BASE_FORWARD;

constexpr std::uint8_t kTeamCategory = 34;
constexpr std::size_t kMaxMembers = 3;

#pragma pack(push, 1)
// (34,0): the stage's open teams.
struct MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_TEAM_LIST {
    MSG_BASE_FORWARD head{kTeamCategory, 0};
    std::uint32_t stageId = 0;
};
// (34,2): a new team for the stage, led by the player.
struct MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_CREATE_TEAM {
    MSG_BASE_FORWARD head{kTeamCategory, 2};
    std::uint32_t stageId = 0;
};
// (34,4): the leader dismisses the team.
struct MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_DISMISS_TEAM {
    MSG_BASE_FORWARD head{kTeamCategory, 4};
    std::uint32_t teamId = 0;
};
// (34,6): join a team of the stage.
struct MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_JOIN_TEAM {
    MSG_BASE_FORWARD head{kTeamCategory, 6};
    std::uint32_t stageId = 0;
    std::uint32_t teamId = 0;
};
// (34,8): leave the team.
struct MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_QUIT_TEAM {
    MSG_BASE_FORWARD head{kTeamCategory, 8};
    std::uint32_t stageId = 0;
    std::uint32_t teamId = 0;
};
// (34,12): the lobby closes.
struct MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_TEAM_ClOSEDLG {
    MSG_BASE_FORWARD head{kTeamCategory, 12};
    std::uint32_t unused = 0;
};
// (34,14): the leader starts the team's battle on the stage's map.
struct MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_INBATTLE {
    MSG_BASE_FORWARD head{kTeamCategory, 14};
    std::uint32_t stageId = 0;
    std::uint32_t teamId = 0;
    std::uint32_t mapId = 0;
};
#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_TEAM_LIST) == 14, "(34,0) is 14 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_CREATE_TEAM) == 14, "(34,2) is 14 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_DISMISS_TEAM) == 14, "(34,4) is 14 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_JOIN_TEAM) == 18, "(34,6) is 18 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_QUIT_TEAM) == 18, "(34,8) is 18 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_TEAM_ClOSEDLG) == 14, "(34,12) is 14 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_INBATTLE) == 22, "(34,14) is 22 bytes");

// Server messages: id, the size of their fixed part, their fields.
constexpr std::uint8_t kTeamListAck = 1;  // count u8 at 10, the STeamBriefInfo records from 11
constexpr std::size_t kTeamListHeadSize = 11;
constexpr std::uint8_t kCreateTeamAck =
    3;  // result u8 at 10, team u32 at 11, count u8 at 15, leader u8 at 16, members from 17
constexpr std::size_t kCreateTeamHeadSize = 17;
constexpr std::size_t kCreateTeamIdAt = 11;
constexpr std::size_t kCreateTeamCountAt = 15;
constexpr std::size_t kCreateTeamLeaderAt = 16;
constexpr std::uint8_t kDismissTeamAck = 5;
constexpr std::uint8_t kJoinTeamAck = 7;
constexpr std::uint8_t kQuitTeamAck = 9;
constexpr std::uint8_t kInBattleAck = 15;
constexpr std::size_t kResultSize = 11;  // result u8 at 10
constexpr std::size_t kResultAt = 10;
constexpr std::uint8_t kDismissedPush = 10;  // by-leader flag u8 at 14
constexpr std::size_t kDismissedSize = 15;
constexpr std::size_t kDismissedByLeaderAt = 14;
constexpr std::uint8_t kMembersPush = 11;  // team u32 at 10, leader u8 at 14, count u8 at 15, members from 16
constexpr std::size_t kMembersHeadSize = 16;
constexpr std::size_t kMembersLeaderAt = 14;
constexpr std::size_t kMembersCountAt = 15;
constexpr std::uint8_t kBriefPush = 13;  // change u8 at 10, team u32 at 11, count u8 at 15, order u32 at 16,
                                         // portrait u8 at 20, the name from 21 up to its 0
constexpr std::size_t kBriefHeadSize = 22;
constexpr std::size_t kBriefChangeAt = 10;
constexpr std::size_t kBriefTeamAt = 11;
constexpr std::size_t kBriefCountAt = 15;
constexpr std::size_t kBriefOrderAt = 16;
constexpr std::size_t kBriefPortraitAt = 20;
constexpr std::size_t kBriefNameAt = 21;

enum TEAM_BRIEF_CHANGE : std::uint8_t {
    TEAM_BRIEF_ADD = 1,
    TEAM_BRIEF_DELETE = 2,
    TEAM_BRIEF_UPDATE = 3,
};

}  // namespace teammsg
