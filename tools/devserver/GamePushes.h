#pragma once

#include <cstdint>
#include <vector>

#include "CoreFramework/CFMessageWriter.h"
#include "devserver/CharacterState.h"

namespace devserver {

class DevWorld;

// The game data the gateway streams after the client entered the game, in
// order: the character, the account's gold, the cooldowns, the buildings, the
// tech list, the items, the pets, the friends, the mails, the missions, the
// dragon balls, the activities, the pet eggs, the discount-mall flag, the goods
// of the trading-house slots (their sales as they stand at the calendar's
// moment), the end of the data (21,84); then the residents' chat lines and the
// announcement.
std::vector<coreframework::CFMessageWriter> gameDataPushes(const DevWorld& world, const CharacterState& character,
                                                           std::int64_t calendarMillis);

}  // namespace devserver
