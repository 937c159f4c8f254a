/*
 * Sums, spends and sends a character's gold; spending sends nothing itself, so the client sees new
 * balances only after a push.
 */
#include "devserver/Gold.h"

#include "Data/PlayerStateTypes.h"
#include "devserver/Rewards.h"

namespace devserver {

// Widened before adding, so two large balances don't wrap at 32 bits.
std::uint64_t goldOf(const CharacterState& c) { return std::uint64_t{c.account.giftGold} + c.account.boughtGold; }

void spendGold(CharacterState& c, std::uint32_t price) {
    // With 30 gift gold and a price of 50, gift pays 30 and bought 20.
    const std::uint32_t fromGift = c.account.giftGold < price ? c.account.giftGold : price;
    c.account.giftGold -= fromGift;
    c.account.boughtGold -= price - fromGift;
}

void pushGold(ServerContext& server, Session& session, const CharacterState& c) {
    server.send(session, accountUpdate(UPDATE_ACCOUNT_GIFT_GOLD, c.account.giftGold));
    server.send(session, accountUpdate(UPDATE_ACCOUNT_BOUGHT_GOLD, c.account.boughtGold));
}

}  // namespace devserver
