#pragma once

// The resource war's messages (category 33): the page of points (33,0) and
// (33,1), the attack (33,2) and (33,3), the cooldown's clearing (33,4) and
// (33,5). Client records are packed, little-endian and sent whole; server
// messages are read with CFMessageReader at the offsets below after checking
// their size.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"
#include "Data/BattleModeRecords.h"

namespace reswarmsg {

using coreframework::MSG_BASE_FORWARD;

constexpr std::uint8_t kResWarCategory = 33;

// War types: what the area hub's two buttons open.
constexpr std::uint8_t kSoulMines = 1;
constexpr std::uint8_t kSilverMines = 2;

#pragma pack(push, 1)
// (33,0): a page of the area's points of one war type.
struct MSG_CLIENT2GAME_RESOURCESWAR_CLIENT_REQUEST_GAME_INFOLIST {
    MSG_BASE_FORWARD head{kResWarCategory, 0};
    std::uint8_t warType = 0;
    std::uint8_t area = 0;  // the area id modulo 1000
    std::uint8_t page = 0;
};
// (33,2): attack a point, empty (state 0) or held by another player (state 2).
struct MSG_CLIENT2GAME_RESOURCESWAR_CLIENT_REQUEST_GAME_INBATTLE {
    MSG_BASE_FORWARD head{kResWarCategory, 2};
    std::uint32_t resourcesId = 0;
    std::uint8_t state = 0;
};
// (33,4): buy off the attack cooldown.
struct MSG_CLIENT2GAME_RESOURCESWAR_CLIENT_REQUEST_GAME_CLEARCD {
    MSG_BASE_FORWARD head{kResWarCategory, 4};
};
#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_RESOURCESWAR_CLIENT_REQUEST_GAME_INFOLIST) == 13, "(33,0) is 13 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_RESOURCESWAR_CLIENT_REQUEST_GAME_INBATTLE) == 15, "(33,2) is 15 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_RESOURCESWAR_CLIENT_REQUEST_GAME_CLEARCD) == 10, "(33,4) is 10 bytes");

// (33,1): count u8 at 10, page count u8 at 11, holds-same-kind u8 at 12, then the records.
constexpr std::uint8_t kInfoListAck = 1;
constexpr std::size_t kInfoListHeadSize = 13;
constexpr std::size_t kInfoListCountAt = 10;
constexpr std::size_t kInfoListPagesAt = 11;
constexpr std::size_t kInfoListSameKindAt = 12;
constexpr std::size_t kPointsPerPage = 9;
// (33,3) and (33,5): result u8 at 10.
constexpr std::uint8_t kInBattleAck = 3;
constexpr std::uint8_t kClearCdAck = 5;
constexpr std::size_t kResultSize = 11;
constexpr std::size_t kResultAt = 10;

// Point states as the screen keeps them and (33,2) carries them.
constexpr std::uint8_t kPointEmpty = 0;
constexpr std::uint8_t kPointOwn = 1;
constexpr std::uint8_t kPointOther = 2;

// (33,3) codes that stop the attack; every other one lets the battle entry go on.
enum RESWAR_INBATTLE_RESULT : std::uint8_t {
    RESWAR_INBATTLE_SHORT = 9,
    RESWAR_INBATTLE_BUSY_RETRY = 10,
    RESWAR_INBATTLE_BUSY = 11,
    RESWAR_INBATTLE_SYSTEM_BUSY = 12,
    RESWAR_INBATTLE_COOLDOWN = 13,
};

// (33,5) results.
enum RESWAR_CLEARCD_RESULT : std::uint8_t {
    RESWAR_CLEARCD_DONE = 0,
    RESWAR_CLEARCD_NONE = 1,
    RESWAR_CLEARCD_SHORT = 2,
};

}  // namespace reswarmsg
