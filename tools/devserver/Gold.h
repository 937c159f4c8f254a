#pragma once

// The player's gold as the game handlers spend it: the two balances, gift
// gold spent first, and the pushes that tell the client.

#include <cstdint>

#include "devserver/CharacterState.h"
#include "devserver/Handlers.h"

namespace devserver {

// Both balances together.
std::uint64_t goldOf(const CharacterState& character);
// Takes `price` from the gold, gift gold first; the caller checked there is enough.
void spendGold(CharacterState& character, std::uint32_t price);
// (21,86) for each balance.
void pushGold(ServerContext& server, Session& session, const CharacterState& character);

}  // namespace devserver
