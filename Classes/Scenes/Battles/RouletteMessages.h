#pragma once

// The random-monster roulette's messages: the exploration request (22,10)
// with the roulette id, the tutorial's fixed request (22,9), and the slot the
// server chose (22,11). A monster slot's record follows as the pushes of
// every battle, without a record request.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"
#include "Scenes/Battles/BattleMessages.h"

namespace roulettemsg {

using battlemsg::kBattleCategory;
using coreframework::MSG_BASE_FORWARD;

#pragma pack(push, 1)
// (22,9): the tutorial's exploration, whose slot the server fixes.
struct MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_RAND_OF_MISSION {
    MSG_BASE_FORWARD head{kBattleCategory, 9};
};
// (22,10): one exploration of a roulette ("Config/Rotary.txt" id).
struct MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_RAND_EVENT {
    MSG_BASE_FORWARD head{kBattleCategory, 10};
    std::uint32_t rotaryId = 0;
};
#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_RAND_OF_MISSION) == 10, "(22,9) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_RAND_EVENT) == 14, "(22,10) is 14 bytes");

constexpr std::uint8_t kRandEventAck = 11;     // (22,11)
constexpr std::size_t kRandEventAckSize = 11;  // slot u8 at 10
constexpr std::size_t kSlotAt = 10;

}  // namespace roulettemsg
