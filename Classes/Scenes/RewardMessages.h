#pragma once

// The claim of a timed reward, shared by the town (its online-time and
// talisman buttons), the welfare panel and the sign-in screen: one request,
// one answer, told apart by the reward type.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"

#pragma pack(push, 1)
// (21,66): claim a timed reward.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GET_REWARD {
    coreframework::MSG_BASE_FORWARD head{21, 66};
    std::uint8_t type = 0;  // kRewardSignIn, kRewardOnline or kRewardSymbol
};
#pragma pack(pop)
static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GET_REWARD) == 11, "(21,66) is 11 bytes");

// Reward types of (21,66) and (21,67).
constexpr std::uint8_t kRewardSignIn = 0;
constexpr std::uint8_t kRewardOnline = 1;
constexpr std::uint8_t kRewardSymbol = 2;

// (21,67), the answer: result u8 at 10 (0 given), the request's type u8 at 11.
constexpr std::uint8_t kGetRewardAck = 67;
constexpr std::size_t kGetRewardAckSize = 12;
