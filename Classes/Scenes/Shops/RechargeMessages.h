#pragma once

// The recharge messages of the VIP screen: the payment SDK's order (21,109)
// and (21,110), the operator SMS billing (21,14), (21,23) and (21,15), and the
// recharge result (21,25). Client records are packed, little-endian, built on
// the stack and sent whole; their constructors set only the category and id.
// Server messages are read with CFMessageReader after checking their size.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CBIAppPaySDK.h"
#include "CoreFramework/CFMessage.h"

namespace rechargemsg {

using coreframework::MSG_BASE_FORWARD;

constexpr std::uint8_t kDataCategory = 21;
constexpr std::size_t kChannelField = coreframework::CBIAppPaySDK::kChannelIdFieldSize;

#pragma pack(push, 1)

// (21,109): ask for an order of the payment SDK for an offer ("Beentype").
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_KMAB_ORDERINFO {
    MSG_BASE_FORWARD head{kDataCategory, 109};
    std::uint32_t offer = 0;
    char channelId[kChannelField] = {};
    char childChannelId[kChannelField] = {};
};
// (21,110): the order, NUL-ended within 51 bytes at 10, and a second NUL-ended
// text from 61 to the end of the message.
struct MSG_CLIENT2GAME_DATA_GAME_ACK_GAME_KMAB_ORDERINFO {
    MSG_BASE_FORWARD head{kDataCategory, 110};
    char order[51] = {};
};
// (21,14): ask for the operator's billing text message for an offer.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_GOLD_KESTRUM {
    MSG_BASE_FORWARD head{kDataCategory, 14};
    std::uint32_t offer = 0;
    char channelId[kChannelField] = {};
    char childChannelId[kChannelField] = {};
};
// (21,23): the billing text message and its destination, kept whole.
struct MSG_CLIENT2GAME_DATA_GAME_ACK_BUY_GOLD_KESTRUM {
    MSG_BASE_FORWARD head{kDataCategory, 23};
    char text[71] = {};
    char number[16] = {};
};
// (21,15): the billing message was handed to the phone; its last characters.
struct MSG_CLIENT2GAME_DATA_CLIENT_NOTIFY_SEND_KESTRUM {
    MSG_BASE_FORWARD head{kDataCategory, 15};
    char tail[17] = {};
};
// (21,25): the outcome of a recharge, whichever road it took.
struct MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_RECHARGE_RESULT {
    MSG_BASE_FORWARD head{kDataCategory, 25};
    std::uint8_t result = 0;  // 0 success
    std::int32_t gold = 0;    // stones credited
};

#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_KMAB_ORDERINFO) == 28, "(21,109) is 28 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_GAME_ACK_GAME_KMAB_ORDERINFO) == 61, "(21,110) has its order at 10");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_GOLD_KESTRUM) == 28, "(21,14) is 28 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_GAME_ACK_BUY_GOLD_KESTRUM) == 97, "(21,23) is 97 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_NOTIFY_SEND_KESTRUM) == 27, "(21,15) is 27 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_RECHARGE_RESULT) == 15, "(21,25) is 15 bytes");
static_assert(offsetof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_KMAB_ORDERINFO, channelId) == 14, "channel at 14");
static_assert(offsetof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_KMAB_ORDERINFO, childChannelId) == 21, "sub at 21");
static_assert(offsetof(MSG_CLIENT2GAME_DATA_GAME_ACK_BUY_GOLD_KESTRUM, number) == 81, "destination at 81");
static_assert(offsetof(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_RECHARGE_RESULT, gold) == 11, "stones at 11");

// Server messages the VIP screen reads: id, the bytes it needs, fields.
constexpr std::uint8_t kSmsOrderAck = 23;        // (21,23)
constexpr std::size_t kSmsOrderAckSize = sizeof(MSG_CLIENT2GAME_DATA_GAME_ACK_BUY_GOLD_KESTRUM);
constexpr std::uint8_t kRechargeResult = 25;     // (21,25)
constexpr std::size_t kRechargeResultSize = sizeof(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_RECHARGE_RESULT);
constexpr std::uint8_t kUpdateAccount = 86;      // (21,86), applied by the application first
constexpr std::uint8_t kPayOrderAck = 110;       // (21,110)
constexpr std::size_t kPayOrderTextAt = 61;      // the second text, to the end
constexpr std::size_t kPayOrderAckMinSize = kPayOrderTextAt + 1;  // at least its terminator

// The activity pushes the first-charge offer watches (category 30).
constexpr std::uint8_t kActivityCategory = 30;
constexpr std::uint8_t kAddActivity = 2;     // (30,2)
constexpr std::uint8_t kUpdateActivity = 3;  // (30,3)

}  // namespace rechargemsg
