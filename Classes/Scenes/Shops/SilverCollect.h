#pragma once

#include <cstdint>

// What silver collecting reads of the player's state and the tables, shared
// by the collecting screen and the town's golden cat.
namespace silvercollect {

constexpr int kFreeCollectsPerDay = 15;
// Silver's pseudo item id, for the reward tip.
constexpr std::uint32_t kSilverItem = 99000000;

// Free collects left today: 15 less the ones used.
int freeCollectsLeft();
// Paid collects left today: the VIP level's "TaxesTimes" less the ones used;
// negative when more were used than the level allows.
int paidCollectsLeft();
// Stones for the next paid collect: the times.txt price of the day's next use.
std::uint32_t paidCollectPrice();
// Silver one collect gives: the main city's "Coin_Supply_daily".
std::uint32_t silverPerCollect();

}  // namespace silvercollect
