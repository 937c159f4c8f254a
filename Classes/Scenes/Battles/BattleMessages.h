#pragma once

// The battle messages every battle mode shares: the stage request (22,0),
// its answer (22,1), the record request (22,2) and the end of the record
// (22,6); and the catch of the pet a battle left (22,7), (22,8). Client
// records are packed, little-endian and sent whole; server messages are read
// with CFMessageReader at the offsets below after checking their size.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"
#include "CoreFramework/CFNetwork.h"
#include "engine/base/ByteBuffer.h"

namespace battlemsg {

using coreframework::MSG_BASE_FORWARD;

constexpr std::uint8_t kBattleCategory = 22;

#pragma pack(push, 1)
// (22,0): fight a map of "Config/map.txt" (a main-line stage, the town's
// quick battle, the dragon land).
struct MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_ADD_PVE {
    MSG_BASE_FORWARD head{kBattleCategory, 0};
    std::uint32_t mapId = 0;
};
// (22,2): ask for the accepted battle's record.
struct MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_BATTLEINFO {
    MSG_BASE_FORWARD head{kBattleCategory, 2};
};
// (22,7): use a charm on the pet the battle left (action 1), or give it up (action 0, charm 0).
struct MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_CATCH_PET {
    MSG_BASE_FORWARD head{kBattleCategory, 7};
    std::uint8_t action = 0;
    std::uint32_t charm = 0;
};
#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_ADD_PVE) == 14, "(22,0) is 14 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_BATTLEINFO) == 10, "(22,2) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_CATCH_PET) == 15, "(22,7) is 15 bytes");

constexpr std::uint8_t kAddPveAck = 1;        // (22,1)
constexpr std::size_t kAddPveAckSize = 11;    // result u8 at 10: 0 accepted
constexpr std::uint8_t kRecordEnd = 6;        // (22,6), header only
constexpr std::uint8_t kCatchPetAck = 8;      // (22,8)
constexpr std::size_t kCatchPetAckSize = 11;  // result u8 at 10

enum CATCH_PET_RESULT : std::uint8_t {
    CATCH_PET_CAUGHT = 0,
    CATCH_PET_ESCAPED = 1,
    CATCH_PET_ERROR = 2,
};

// Sends a record on the game connection with write tag 0.
template <class Record>
void send(const Record& record) {
    coreframework::CFNetwork::sharedNetwork()->sendMessage(engine::ByteBuffer::create(&record, sizeof(Record)), 0);
}

}  // namespace battlemsg
