// Silver collecting (21,62) and its cooldown's clearing (21,64), for the
// collecting screen and the town's golden cat, and the lucky-egg draw
// (21,101). Each checks what the client checks and what it cannot see; the
// pushes that carry the changes go out before the answer. The cooldown counts
// down while the character is in the game, as fast as the client runs; the
// day's counters never reset.

#include "Data/GlobalData.h"
#include "Data/PlayerStateTypes.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

// The values of the request's type byte. onCollect refuses any other value.
constexpr std::uint8_t kFreeCollect = 0;
constexpr std::uint8_t kPaidCollect = 1;
constexpr std::uint8_t kFreeCollectsPerDay = 15;

// Results of (21,102).
constexpr std::uint8_t kEggDrawn = 0;
constexpr std::uint8_t kEggBadParameter = 1;
// Covers several cases: an egg the world has no items for, too few dragon balls, a failed grant
// and a failed save. The log line tells them apart.
constexpr std::uint8_t kEggSystemError = 2;
constexpr std::uint8_t kEggVipTooLow = 3;
constexpr std::uint8_t kEggBagFull = 4;
constexpr std::uint8_t kEggStonesShort = 5;

// The eggs as the client prices them.
struct Egg {
    std::uint32_t itemId;
    std::uint32_t price;  // one draw
    bool dragonBalls;     // else stones, from VIP level 1
};
// Prices are for one draw and are multiplied by the count: ten draws of 301001 cost 1000 stones,
// ten of 301003 cost 2500 dragon balls. onPlayLuckEgg refuses an id that is not in this table.
constexpr Egg kEggs[] = {{301002, 300, false}, {301001, 100, false}, {301003, 250, true}};

std::string number(std::uint64_t n) { return std::to_string(n); }

std::uint64_t stonesOf(const CharacterState& c) { return std::uint64_t{c.account.giftGold} + c.account.boughtGold; }

// The cooldown left now: the stored one counts down from when it was set or
// the game entered. Only setting it changes the stored value, which is what
// the client is told on entering, so both count from the same start.
std::uint32_t cooldownLeft(const ServerContext& server, const Session& session, const CharacterState& c) {
    // Only whole seconds count as passed. With 60 stored and 12900 ms online, 12 have passed and
    // 48 are left.
    const auto passed = static_cast<std::uint64_t>(server.onlineTimeSince(session.collectCooldownSince).count()) / 1000;
    const std::uint32_t stored = c.cooldowns.collectCooldown;
    // The comparison comes before the subtraction because both values are unsigned: 70 passed of
    // 60 stored would otherwise wrap to a huge remainder instead of giving 0.
    return passed >= stored ? 0 : static_cast<std::uint32_t>(stored - passed);
}

void pushStones(ServerContext& server, Session& session, const CharacterState& c) {
    server.send(session, accountUpdate(UPDATE_ACCOUNT_GIFT_GOLD, c.account.giftGold));
    server.send(session, accountUpdate(UPDATE_ACCOUNT_BOUGHT_GOLD, c.account.boughtGold));
}

}  // namespace

// A free collect is limited by the cooldown and the day's count, a paid one by the VIP level's
// allowance and the stones. After that both share one path: grant the silver, count the collect,
// save, then send. The pushes are gathered in a list meanwhile, so a refusal sends none of them.
void onCollect(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a silver collect");
    if (!c) return;
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kGameDone) server.log(session, "silver collect refused: " + why);
        server.send(session, messageOf(msg::kCollectAck).u8(result));
    };
    const DevWorld& world = server.world();
    // Taken before any change; the failed grant and the failed save below both go back to it,
    // which returns the stones as well as the silver.
    const CharacterState before = *c;
    const std::uint8_t type = in.u8(10);
    const BuildingRow* city = world.building(c->buildings.mainCity);
    const std::uint32_t silver = city ? city->silverPerCollect : 0;
    std::uint32_t price = 0;

    if (type == kFreeCollect) {
        // Any remainder refuses, down to 1 s; only 0 lets the collect through. The cooldown does
        // not hold up a paid collect.
        if (const std::uint32_t left = cooldownLeft(server, session, *c))
            return answer(kGameRefused, "the cooldown runs " + number(left) + " s more");
        if (c->avatar.freeCollectsUsed >= kFreeCollectsPerDay)
            return answer(kGameRefused, "the day's 15 free collects are used");
    } else if (type == kPaidCollect) {
        const std::uint32_t used = c->avatar.paidCollectsUsed;
        const std::uint32_t allowed = world.paidCollectsPerDay(c->account.vipLevel);
        // The second test keeps the 16-bit counter from wrapping to 0 at the increment below, even
        // if the allowance were larger than the counter can hold.
        if (used >= allowed || used == 0xffff)
            return answer(kGameRefused, number(used) + " of the day's " + number(allowed) + " paid collects are used");
        // The price goes by the collects already used: with 2 used, this asks for the price of the
        // third, which is why the log says used + 1. A price of 0 means there is none and is
        // refused, not given away.
        price = world.paidCollectPrice(used);
        if (price == 0) return answer(kGameRefused, "no price for paid collect " + number(used + 1));
        if (stonesOf(*c) < price) return answer(kGameRefused, "it costs " + number(price) + " stones");
    } else {
        return answer(kGameRefused, "no collect of type " + number(type));
    }

    std::vector<CFMessageWriter> pushes;
    std::string why;
    // Charged before the grant, which is fine because a failed grant restores `before` and with it
    // the stones.
    if (type == kPaidCollect) spendGold(*c, price);
    if (!grantRewards(world, *c, {{kRewardSilver, silver}}, pushes, why)) {
        *c = before;
        return answer(kGameRefused, why);
    }
    if (type == kFreeCollect) {
        ++c->avatar.freeCollectsUsed;
        // Only the stored length is set here. The moment it counts from lives in the session and
        // is moved after the save, so the two must be changed together on success.
        c->cooldowns.collectCooldown = world.collectCooldownSeconds();
        pushes.push_back(avatarUpdate(UPDATE_AVATAR_FREE_COLLECTS, c->avatar.freeCollectsUsed));
        pushes.push_back(cooldownUpdate(UPDATE_AVATAR_CD_COLLECT, c->cooldowns.collectCooldown));
    } else {
        ++c->avatar.paidCollectsUsed;
        pushes.push_back(avatarUpdate(UPDATE_AVATAR_PAID_COLLECTS, c->avatar.paidCollectsUsed));
    }
    if (!server.accounts().save()) {
        *c = before;
        return answer(kGameRefused, "the accounts file cannot be written");
    }
    // Not moved earlier: if the save fails, the character gets its old cooldown back, and that one
    // must go on counting from its old start.
    if (type == kFreeCollect) session.collectCooldownSince = server.now();
    server.log(session, std::string(type == kFreeCollect ? "free" : "paid") + " collect of " + number(silver) +
                            " silver" + (type == kPaidCollect ? " for " + number(price) + " stones" : ""));
    for (const CFMessageWriter& push : pushes) server.send(session, push);
    if (type == kPaidCollect) pushStones(server, session, *c);
    answer(kGameDone, std::string());
}

// The price follows the time left, not the full length, so `seconds` is taken once and serves the
// cost and the log alike. The client gets the acknowledgement even when nothing was cleared, but
// the pushes only after a saved change.
void onClearCollectCooldown(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a cooldown clearing");
    if (!c) return;
    // The answer carries no result: the cooldown push tells.
    auto answer = [&](const std::string& why) {
        if (!why.empty()) server.log(session, "cooldown clearing refused: " + why);
        server.send(session, messageOf(msg::kClearCollectCooldownAck));
    };
    const CharacterState before = *c;
    const std::uint32_t seconds = cooldownLeft(server, session, *c);
    // Returns before the cost is worked out, so a cooldown that has already run out is not charged
    // for.
    if (seconds == 0) return answer("no cooldown runs");
    const std::uint32_t cost = GlobalData::getCollectCDGoldCost(seconds);
    if (stonesOf(*c) < cost) return answer("it costs " + number(cost) + " stones");

    spendGold(*c, cost);
    // With 0 stored, cooldownLeft gives 0 however much time has passed, so the next free collect
    // is not held up by it.
    c->cooldowns.collectCooldown = 0;
    if (!server.accounts().save()) {
        *c = before;
        return answer("the accounts file cannot be written");
    }
    session.collectCooldownSince = server.now();
    server.log(session, "collect cooldown of " + number(seconds) + " s cleared for " + number(cost) + " stones");
    server.send(session, cooldownUpdate(UPDATE_AVATAR_CD_COLLECT, 0));
    pushStones(server, session, *c);
    answer(std::string());
}

// Tests the egg, the count, the VIP level, the world's items, the room and the price, in that
// order, and the first that fails picks the result code. Then price and items are changed
// together, saved, and pushed before the answer; a failed grant or save restores the whole
// character.
void onPlayLuckEgg(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a lucky-egg draw");
    if (!c) return;
    const std::uint32_t eggId = in.u32(10);
    const std::uint32_t count = in.u8(14);
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kEggDrawn)
            server.log(session, "draw of egg " + number(eggId) + " x " + number(count) + " refused: " + why);
        server.send(session, messageOf(msg::kPlayLuckEggAck).u8(result));
    };
    const DevWorld& world = server.world();
    const Egg* egg = nullptr;
    for (const Egg& e : kEggs)
        if (e.itemId == eggId) egg = &e;
    if (!egg) return answer(kEggBadParameter, "no such egg");
    // Other counts are refused even when they could be paid for. This also keeps 0 out, which
    // would pass the tests of room and price.
    if (count != 1 && count != 10) return answer(kEggBadParameter, "draws come one or ten at a time");
    // Only the eggs paid in stones ask for a VIP level; the dragon-ball egg is open at level 0.
    if (!egg->dragonBalls && c->account.vipLevel == 0) return answer(kEggVipTooLow, "it needs VIP level 1");
    const std::vector<std::uint32_t>* drawn = world.luckyEggItems(eggId);
    if (!drawn) return answer(kEggSystemError, "the world draws nothing from it");
    // Each draw gives one item and is counted as one cell, so ten draws need ten free cells before
    // anything is charged.
    const std::size_t cells = freeBagCells(world, *c).size();
    if (cells < count) return answer(kEggBagFull, "the bag has " + number(cells) + " free cells");
    // Stays small: the dearest case in the table is ten draws at 300, which is 3000.
    const std::uint32_t price = egg->price * count;
    if (!egg->dragonBalls && stonesOf(*c) < price)
        return answer(kEggStonesShort, "it costs " + number(price) + " stones");
    if (egg->dragonBalls && c->avatar.dragonBalls < price)
        return answer(kEggSystemError, "it costs " + number(price) + " dragon balls");

    const CharacterState before = *c;
    if (egg->dragonBalls) {
        c->avatar.dragonBalls -= price;
    } else {
        spendGold(*c, price);
    }
    std::vector<GLOBAL_ITEM_REWARD> items;
    // The draw is not random: it walks the world's list from the start and begins again at its
    // end. With 4 items, ten draws give places 0 1 2 3 0 1 2 3 0 1, and a single draw gives the
    // first item each time.
    for (std::uint32_t n = 0; n < count; ++n) items.push_back({(*drawn)[n % drawn->size()], 1});
    std::vector<CFMessageWriter> pieces;
    std::string why;
    if (!grantRewards(world, *c, items, pieces, why)) {
        *c = before;
        return answer(kEggSystemError, why);
    }
    if (!server.accounts().save()) {
        *c = before;
        return answer(kEggSystemError, "the accounts file cannot be written");
    }
    server.log(session, "drew egg " + number(eggId) + " x " + number(count) + " for " + number(price) +
                            (egg->dragonBalls ? " dragon balls" : " stones"));
    // Only the currency that was spent is pushed, followed by the items and last the answer.
    if (egg->dragonBalls) {
        server.send(session, avatarUpdate(UPDATE_AVATAR_DRAGON_BALLS, c->avatar.dragonBalls));
    } else {
        pushStones(server, session, *c);
    }
    for (const CFMessageWriter& piece : pieces) server.send(session, piece);
    answer(kEggDrawn, std::string());
}

}  // namespace devserver
