#pragma once

// The game messages of silver collecting (the collecting screen and the
// town's golden cat) and of the lucky-egg draw. Client records are packed,
// little-endian and sent whole; server records are read with CFMessageReader
// at their fields' offsets once their size is checked.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"
#include "CoreFramework/CFNetwork.h"
#include "engine/base/ByteBuffer.h"

namespace silveregg {

using coreframework::MSG_BASE_FORWARD;

constexpr std::uint8_t kDataCategory = 21;

// The kinds of collect.
enum COLLECT_TYPE : std::uint8_t {
    COLLECT_TYPE_FREE = 0,
    COLLECT_TYPE_PAID = 1,
};

#pragma pack(push, 1)

// (21,62): collect the main city's silver.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_COLLECT {
    MSG_BASE_FORWARD head{kDataCategory, 62};
    std::uint8_t type = COLLECT_TYPE_FREE;
};
// (21,63): its answer; 0 collected, anything else refused.
struct MSG_CLIENT2GAME_DATA_GAME_ACK_COLLECT {
    MSG_BASE_FORWARD head{kDataCategory, 63};
    std::uint8_t result = 0;
};
// (21,64): clear the free collect's cooldown for stones.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_CLEAR_COLLECT_CD {
    MSG_BASE_FORWARD head{kDataCategory, 64};
};
// (21,65): its answer; the new cooldown comes with the cooldown push.
struct MSG_CLIENT2GAME_DATA_GAME_ACK_CLEAR_COLLECT_CD {
    MSG_BASE_FORWARD head{kDataCategory, 65};
};
// (21,101): draw an egg once or ten times.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_PLAYLUCKEGG {
    MSG_BASE_FORWARD head{kDataCategory, 101};
    std::uint32_t eggId = 0;  // 301002 gold, 301001 silver, 301003 colour
    std::uint8_t count = 0;   // 1 or 10
};
// (21,102): its answer, a LUCKEGG_RESULT.
struct MSG_CLIENT2GAME_DATA_GAME_ACK_GAME_PLAYLUCKEGG {
    MSG_BASE_FORWARD head{kDataCategory, 102};
    std::uint8_t result = 0;
};

#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_COLLECT) == 11, "(21,62) is 11 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_GAME_ACK_COLLECT) == 11, "(21,63) is 11 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_CLEAR_COLLECT_CD) == 10, "(21,64) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_GAME_ACK_CLEAR_COLLECT_CD) == 10, "(21,65) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_PLAYLUCKEGG) == 15, "(21,101) is 15 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_GAME_ACK_GAME_PLAYLUCKEGG) == 11, "(21,102) is 11 bytes");

// The server's answers: id, size and the result's offset.
constexpr std::uint8_t kCollectAck = 63;
constexpr std::size_t kCollectAckSize = sizeof(MSG_CLIENT2GAME_DATA_GAME_ACK_COLLECT);
constexpr std::uint8_t kClearCooldownAck = 65;
constexpr std::uint8_t kLuckEggAck = 102;
constexpr std::size_t kLuckEggAckSize = sizeof(MSG_CLIENT2GAME_DATA_GAME_ACK_GAME_PLAYLUCKEGG);
constexpr std::size_t kResultAt = coreframework::kGameMessageHeadSize;

// Results of (21,102).
enum LUCKEGG_RESULT : std::uint8_t {
    LUCKEGG_RESULT_SUCCESS = 0,
    LUCKEGG_RESULT_BAD_PARAMETER = 1,
    LUCKEGG_RESULT_SYSTEM_ERROR = 2,
    LUCKEGG_RESULT_VIP_TOO_LOW = 3,
    LUCKEGG_RESULT_BAG_FULL = 4,
    LUCKEGG_RESULT_STONES_SHORT = 5,
};

// Sends a record on the game connection with write tag 0.
template <class Record>
void send(const Record& record) {
    coreframework::CFNetwork::sharedNetwork()->sendMessage(engine::ByteBuffer::create(&record, sizeof(Record)), 0);
}

// Sends the collect request.
inline void sendCollect(COLLECT_TYPE type) {
    MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_COLLECT request;
    request.type = type;
    send(request);
}

}  // namespace silveregg
