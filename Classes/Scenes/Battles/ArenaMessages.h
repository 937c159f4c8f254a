#pragma once

// The arena's messages (category 29): the ladder around the player and the
// top ten, each a count and 48-byte entries; a challenge of a ladder entry,
// accepted or refused; one more challenge bought; the cooldown cleared. The
// accepted challenge's battle follows the shared battle entry.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/ServerRecords.h"
#include "engine/base/ByteBuffer.h"

namespace arenamsg {

using coreframework::MSG_BASE_FORWARD;

constexpr std::uint8_t kArenaCategory = 29;

#pragma pack(push, 1)
// (29,0): the ladder around the player.
struct MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_RANK {
    MSG_BASE_FORWARD head{kArenaCategory, 0};
};
// (29,2): challenge the entry of this account.
struct MSG_CLIENT2GAME_DAYSBIT_CLIENT_NOTIFY_GAME_DAYSBIT_BATTLE {
    MSG_BASE_FORWARD head{kArenaCategory, 2};
    std::int64_t accountId = 0;
};
// (29,4): clear the cooldown.
struct MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_CLEAR_CD {
    MSG_BASE_FORWARD head{kArenaCategory, 4};
};
// (29,6): buy one challenge.
struct MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_REPLY_NUM {
    MSG_BASE_FORWARD head{kArenaCategory, 6};
};
// (29,8): the top ten.
struct MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_TOP_TEN {
    MSG_BASE_FORWARD head{kArenaCategory, 8};
};
#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_RANK) == 10, "(29,0) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DAYSBIT_CLIENT_NOTIFY_GAME_DAYSBIT_BATTLE) == 18, "(29,2) is 18 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_CLEAR_CD) == 10, "(29,4) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_REPLY_NUM) == 10, "(29,6) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_TOP_TEN) == 10, "(29,8) is 10 bytes");
static_assert(sizeof(sDaysBitAckListStrToClient) == 48, "an arena entry is 48 bytes");

constexpr std::uint8_t kRankAck = 1;      // (29,1): count u8 at 10, entries from 11
constexpr std::uint8_t kBattleAck = 3;    // (29,3): result u8 at 10, 0 accepted
constexpr std::uint8_t kClearCdAck = 5;   // (29,5), header only
constexpr std::uint8_t kReplyNumAck = 7;  // (29,7): result u8 at 10, 0 done
constexpr std::uint8_t kTopTenAck = 9;    // (29,9): count u8 at 10, entries from 11
constexpr std::size_t kListHeadSize = 11;
constexpr std::size_t kCountAt = 10;
constexpr std::size_t kResultAckSize = 11;
constexpr std::size_t kResultAt = 10;
constexpr std::size_t kClearCdAckSize = 10;

template <class Record>
void send(const Record& record) {
    coreframework::CFNetwork::sharedNetwork()->sendMessage(engine::ByteBuffer::create(&record, sizeof(Record)), 0);
}

}  // namespace arenamsg
