#pragma once

// The game messages of the dragon-ball screen, the dragon land and the
// activities screen. Client records are packed, little-endian, built on the
// stack and sent whole; their constructors set only the category and id.
// Server messages are read with CFMessageReader at the offsets below, after
// checking their size. The requests these screens share with the town (the
// vigour purchase, the refining look-up, the battle entry and the activities'
// opening times) are the town's records (Scenes/Town/TownMessages.h).

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"
#include "CoreFramework/CFMessageWriter.h"
#include "CoreFramework/CFNetwork.h"

namespace eventmsg {

using coreframework::MSG_BASE_FORWARD;

constexpr std::uint8_t kDragonBallCategory = 28;
constexpr std::uint8_t kActivityCategory = 30;

#pragma pack(push, 1)
// (28,0): whether the dragon-ball event is open today.
struct MSG_CLIENT2GAME_DRAGONBALL_CLIENT_REQUEST_GAME_DRAGONBALL_IS_OPEN {
    MSG_BASE_FORWARD head{kDragonBallCategory, 0};
};
// (28,5): claim the bonus of the stage reached; the server picks the stage.
struct MSG_CLIENT2GAME_DRAGONBALL_CLIENT_REQUEST_GAME_GET_DRAGONBALL {
    MSG_BASE_FORWARD head{kDragonBallCategory, 5};
};
// (28,7): go back to the first dragon-land map.
struct MSG_CLIENT2GAME_DRAGONBALL_CLIENT_REQUEST_GAME_BATTLE2BEGIN {
    MSG_BASE_FORWARD head{kDragonBallCategory, 7};
};
// (30,4): claim an activity's gift.
struct MSG_CLIENT2GAME_ACTIVITY_CLIENT_REQUEST_GAME_RECEIVE {
    MSG_BASE_FORWARD head{kActivityCategory, 4};
    std::uint32_t operationId = 0;  // operation.txt "OperationID"
};
#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_DRAGONBALL_CLIENT_REQUEST_GAME_DRAGONBALL_IS_OPEN) == 10, "(28,0) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DRAGONBALL_CLIENT_REQUEST_GAME_GET_DRAGONBALL) == 10, "(28,5) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DRAGONBALL_CLIENT_REQUEST_GAME_BATTLE2BEGIN) == 10, "(28,7) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_ACTIVITY_CLIENT_REQUEST_GAME_RECEIVE) == 14, "(30,4) is 14 bytes");

// Server messages: id, size, fields.
constexpr std::uint8_t kIsOpenAck = 1;              // (28,1)
constexpr std::size_t kIsOpenAckSize = 11;          // open flag u8 at 10: 1 open
constexpr std::uint8_t kGetDragonBallAck = 6;       // (28,6)
constexpr std::size_t kGetDragonBallAckSize = 14;   // result u32 at 10
constexpr std::uint8_t kBattleBeginAck = 8;         // (28,8)
constexpr std::size_t kBattleBeginAckSize = 14;     // result u32 at 10
constexpr std::uint8_t kOpenedActivityAck = 1;      // (30,1)
constexpr std::size_t kOpenedActivityAckSize = 12;  // count u8 at 10, last packet u8 at 11, records from 12
constexpr std::uint8_t kReceiveAck = 5;             // (30,5)
constexpr std::size_t kReceiveAckSize = 11;         // result u8 at 10: 0 claimed

// Results of (28,6).
constexpr std::uint32_t kDragonBallClaimed = 0;
constexpr std::uint32_t kDragonBallNotClaimable = 1;
constexpr std::uint32_t kDragonBallBeyondLastStage = 2;
constexpr std::uint32_t kDragonBallSystemError = 3;
// Results of (28,8).
constexpr std::uint32_t kBackToFirstMap = 0;
constexpr std::uint32_t kAlreadyOnFirstMap = 1;

// Sends a record on the game connection with write tag 0.
template <class Record>
void send(const Record& record) {
    coreframework::CFNetwork::sharedNetwork()->sendMessage(coreframework::CFMessageWriter().record(record).buffer(), 0);
}

}  // namespace eventmsg
