#pragma once

// The world boss's messages (category 31): which boss is open (31,0), (31,1);
// the damage list (31,2), (31,3); the challenge (31,4), (31,5). Client
// records are header only and sent whole with battlemsg::send; server
// messages are read with CFMessageReader at the offsets below after checking
// their size.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"

namespace bossmsg {

using coreframework::MSG_BASE_FORWARD;

constexpr std::uint8_t kWorldBossCategory = 31;

#pragma pack(push, 1)
// (31,0): which boss is open now.
struct MSG_CLIENT2GAME_WORLDBOSS_CLIENT_REQUEST_GAME_WORLDBOSS_INFO {
    MSG_BASE_FORWARD head{kWorldBossCategory, 0};
};
// (31,2): the five who dealt the open boss the most damage, and the player's own.
struct MSG_CLIENT2GAME_WORLDBOSS_CLIENT_REQUEST_GAME_WORLDBOSS_HURTLIST {
    MSG_BASE_FORWARD head{kWorldBossCategory, 2};
};
// (31,4): challenge the open boss.
struct MSG_CLIENT2GAME_WORLDBOSS_CLIENT_REQUEST_GAME_WORLDBOSS_BATTLE {
    MSG_BASE_FORWARD head{kWorldBossCategory, 4};
};
#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_WORLDBOSS_CLIENT_REQUEST_GAME_WORLDBOSS_INFO) == 10, "(31,0) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_WORLDBOSS_CLIENT_REQUEST_GAME_WORLDBOSS_HURTLIST) == 10, "(31,2) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_WORLDBOSS_CLIENT_REQUEST_GAME_WORLDBOSS_BATTLE) == 10, "(31,4) is 10 bytes");

// (31,1): the boss type open now (u32 at 10); outside 1001 to 1004 none is.
constexpr std::uint8_t kBossInfoAck = 1;
constexpr std::size_t kBossInfoAckSize = 14;

// (31,3): five damage entries, then the player's place, damage and share.
constexpr std::uint8_t kHurtListAck = 3;
constexpr std::size_t kHurtListAckSize = 267;
constexpr std::size_t kHurtEntries = 5;
constexpr std::size_t kHurtEntriesAt = 10;
constexpr std::size_t kHurtEntrySize = 49;
// Within an entry: the name (UTF-8, ended by a 0 within its field), the
// damage and the share of the boss's damage in hundredths of a percent.
constexpr std::size_t kHurtNameField = 41;
constexpr std::size_t kHurtDamageAt = 41;
constexpr std::size_t kHurtShareAt = 45;
constexpr std::size_t kMyPlaceAt = 255;
constexpr std::size_t kMyDamageAt = 259;
constexpr std::size_t kMyShareAt = 263;
static_assert(kHurtEntriesAt + kHurtEntries * kHurtEntrySize == kMyPlaceAt, "the player's fields follow the list");
static_assert(kMyShareAt + 4 == kHurtListAckSize, "(31,3) ends with the player's share");

// (31,5): the challenge's result (u8 at 10).
constexpr std::uint8_t kBattleAck = 5;
constexpr std::size_t kBattleAckSize = 11;
enum WORLDBOSS_BATTLE_RESULT : std::uint8_t {
    WORLDBOSS_BATTLE_ACCEPTED = 0,
    WORLDBOSS_BATTLE_FAILED = 1,
    WORLDBOSS_BATTLE_COOLING_DOWN = 2,
};

}  // namespace bossmsg
