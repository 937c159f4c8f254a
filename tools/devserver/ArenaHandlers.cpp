// The arena (AthleticsScene): one ladder for the run, the world's bots by
// their ranks and every character that asks for it after the last place. A
// challenge of another place is accepted while challenges are left and the
// cooldown has run out; its record (asked for with (22,2)) fights the
// formation against the bot's pets or the other character's formation, a win
// swaps the two ranks, and the challenge and the cooldown are counted before
// its end. Challenges and the cooldown are sold for stones as the client
// prices them.

#include <algorithm>

#include "Data/ServerRecords.h"
#include "devserver/AccountStore.h"
#include "devserver/BattleMaker.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

constexpr std::uint8_t kAccepted = 0;
constexpr std::uint8_t kRefused = 1;
constexpr std::size_t kLadderAbove = 5;  // the player and the five above
constexpr std::size_t kTopTen = 10;
constexpr std::uint32_t kMostChallenges = 20;
constexpr std::uint32_t kChallengePrice = 20;  // stones for each challenge missing from 20
constexpr std::uint32_t kCooldownSeconds = 600;

// Gift and bought stones count as one purse. The sum is made in 64 bits so that two large balances
// cannot wrap.
std::uint64_t stonesOf(const CharacterState& c) { return std::uint64_t{c.account.giftGold} + c.account.boughtGold; }

void sortByRank(std::vector<ArenaPlace>& ladder) {
    std::sort(ladder.begin(), ladder.end(), [](const ArenaPlace& a, const ArenaPlace& b) { return a.rank < b.rank; });
}

// The character's place, added after the last one when it has none yet.
ArenaPlace& placeOf(ServerContext& server, const Session& session, const CharacterState& c) {
    // The reference returned points into the shared ladder: adding a place or sorting can leave it
    // on another place or on none, so it must be copied if it is needed afterwards.
    std::vector<ArenaPlace>& ladder = server.arena();
    for (ArenaPlace& place : ladder)
        if (place.accountId == session.accountId && place.serverId == session.serverId) {
            // A place found again takes the character's present name and level, so the ladder
            // follows renames and level gains whenever its owner uses the arena.
            place.name = recordText(c.avatar.name);
            // The level shown is that of the first pet in the list, 1 when there is none, and held
            // to 255 because the place stores it in one byte.
            place.level = static_cast<std::uint8_t>(c.npcs.empty() ? 1 : std::min<std::uint32_t>(c.npcs[0].level, 255));
            return place;
        }
    ArenaPlace place;
    place.accountId = session.accountId;
    place.serverId = session.serverId;
    // Takes the rank of the last element, so the ladder must be in rank order here: with 50 as the
    // last rank the newcomer gets 51, and on an empty ladder 1. Appending it at the back keeps
    // that order.
    place.rank = static_cast<std::uint16_t>(ladder.empty() ? 1 : ladder.back().rank + 1);
    place.name = recordText(c.avatar.name);
    place.level = static_cast<std::uint8_t>(c.npcs.empty() ? 1 : std::min<std::uint32_t>(c.npcs[0].level, 255));
    ladder.push_back(place);
    server.log(session, "joins the arena at rank " + std::to_string(place.rank));
    return ladder.back();
}

// The count is one byte. The callers stay far below its limit, with at most 6 places for the
// ladder and 10 for the top ten.
CFMessageWriter ladderMessage(MessageKey key, const std::vector<ArenaPlace>& places) {
    CFMessageWriter out = messageOf(key);
    out.u8(static_cast<std::uint8_t>(places.size()));
    for (const ArenaPlace& place : places) {
        // The struct is sent as raw bytes, so it starts zeroed and any field not set below goes
        // out as 0.
        sDaysBitAckListStrToClient entry{};
        entry.accountId = place.accountId;
        setRecordText(entry.name, place.name);
        entry.level = place.level;
        entry.rank = place.rank;
        out.bytes(&entry, sizeof entry);
    }
    return out;
}

// The stored cooldown counts down from when it was set or the game entered.
std::uint32_t cooldownLeft(const ServerContext& server, const Session& session, const CharacterState& c) {
    // The division by 1000 turns the time passed into the seconds in which the cooldown is stored.
    // With 600 stored and 250000 passed, 250 seconds are gone and 350 are left. Once the time
    // passed reaches the stored value the result is 0, as the unsigned subtraction would otherwise
    // wrap.
    const auto passed = static_cast<std::uint64_t>(server.onlineTimeSince(session.arenaCooldownSince).count()) / 1000;
    const std::uint32_t stored = c.cooldowns.arenaCooldown;
    return passed >= stored ? 0 : static_cast<std::uint32_t>(stored - passed);
}

// cooldownLeft reads the stored seconds and the moment they count from as a pair, so a new
// cooldown has to set both.
void setCooldown(ServerContext& server, Session& session, CharacterState& c, std::uint32_t seconds) {
    c.cooldowns.arenaCooldown = seconds;
    session.arenaCooldownSince = server.now();
}

// Prices are checked against the sum of both balances, so a payment can reach into either one.
// Both new values are therefore sent.
void pushStones(std::vector<CFMessageWriter>& pushes, const CharacterState& c) {
    pushes.push_back(accountUpdate(UPDATE_ACCOUNT_GIFT_GOLD, c.account.giftGold));
    pushes.push_back(accountUpdate(UPDATE_ACCOUNT_BOUGHT_GOLD, c.account.boughtGold));
}

}  // namespace

void onArenaLadder(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "an arena ladder request");
    if (!c) return;
    // A copy, not a reference: the sort below moves the places, and a reference would then show
    // whichever place landed there. Asking for the ladder is enough to join it.
    const ArenaPlace own = placeOf(server, session, *c);
    std::vector<ArenaPlace>& ladder = server.arena();
    sortByRank(ladder);
    // Ranks identify places because a newcomer gets one past the last and a win only swaps two.
    // placeOf has just made sure that the rank is on the ladder.
    const auto at = static_cast<std::size_t>(
        std::find_if(ladder.begin(), ladder.end(), [&own](const ArenaPlace& p) { return p.rank == own.rank; }) -
        ladder.begin());
    // The player first, then the places above it, the best last.
    std::vector<ArenaPlace> shown;
    // At index 7 this takes indexes 7 down to 2, six places. At index 2 it takes 2, 1 and 0, where
    // k <= at stops it before at - k would wrap below zero.
    for (std::size_t k = 0; k <= kLadderAbove && k <= at; ++k) shown.push_back(ladder[at - k]);
    server.send(session, ladderMessage(msg::kArenaLadderAck, shown));
}

// Unlike the ladder request, this one does not add the character to the ladder.
void onArenaTopTen(ServerContext& server, Session& session, const CFMessageReader&) {
    if (!playingCharacter(server, session, "an arena top-ten request")) return;
    std::vector<ArenaPlace>& ladder = server.arena();
    sortByRank(ladder);
    // A ladder shorter than ten is sent whole, as the end of the range may not pass its last
    // place.
    const std::vector<ArenaPlace> best(ladder.begin(),
                                       ladder.begin() + static_cast<long>(std::min(kTopTen, ladder.size())));
    server.send(session, ladderMessage(msg::kArenaTopTenAck, best));
}

void onArenaChallenge(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "an arena challenge");
    if (!c) return;
    // Drops an arena or map battle accepted earlier before anything is checked, so a refusal below
    // leaves neither of them waiting for a record request.
    session.arenaOpponent = 0;
    session.battleMap = 0;
    const std::int64_t opponent = in.i64(10);
    auto answer = [&](std::uint8_t result, const std::string& why) {
        server.log(session, "arena challenge of " + std::to_string(opponent) +
                                (result == kAccepted ? " accepted" : " refused: " + why));
        server.send(session, messageOf(msg::kArenaChallengeAck).u8(result));
    };
    // Called for its effect, not its result: the challenger needs a place of its own, or a win
    // would have no rank to swap.
    placeOf(server, session, *c);
    const std::vector<ArenaPlace>& ladder = server.arena();
    // A place with server id 0 is a bot and can be challenged from each server. A character's
    // place counts only on the challenger's own server.
    const bool listed = std::any_of(ladder.begin(), ladder.end(), [&](const ArenaPlace& p) {
        return p.accountId == opponent && (p.serverId == 0 || p.serverId == session.serverId);
    });
    if (!listed || opponent == session.accountId) return answer(kRefused, "not another place of the ladder");
    if (c->avatar.arenaChallengesLeft == 0) return answer(kRefused, "no challenge left");
    // The branch is taken only when the seconds left are not 0.
    if (const std::uint32_t left = cooldownLeft(server, session, *c))
        return answer(kRefused, std::to_string(left) + " s of cooldown left");
    // Acceptance only notes the opponent. The challenge and the cooldown are counted in
    // sendArenaBattle, when the client asks for the record.
    session.arenaOpponent = opponent;
    answer(kAccepted, std::string());
}

void sendArenaBattle(ServerContext& server, Session& session, CharacterState& c) {
    // Taken out of the session at once, so one accepted challenge gives one battle, even if the
    // record is dropped below.
    const std::int64_t opponentId = session.arenaOpponent;
    session.arenaOpponent = 0;
    std::vector<ArenaPlace>& ladder = server.arena();
    // The same rule for server ids as in onArenaChallenge. The iterators it returns hold only
    // until the ladder is sorted or assigned.
    auto findPlace = [&](std::int64_t id, std::uint16_t serverId) {
        return std::find_if(ladder.begin(), ladder.end(), [&](const ArenaPlace& p) {
            return p.accountId == id && (p.serverId == 0 || p.serverId == serverId);
        });
    };
    const auto opponent = findPlace(opponentId, session.serverId);
    if (opponent == ladder.end()) {
        server.log(session, "dropped an arena record: the opponent left the ladder");
        return;
    }
    const GameRules& rules = server.world().rules();
    BattleSide right;
    // A bot fights with the pets listed in its place, another character with the formation it has
    // now. That character need not be online, as it is read from the accounts.
    if (opponent->serverId == 0) {
        right = monsterSide(rules, opponent->name, opponent->pets);
        right.ownerId = opponent->accountId;
    } else if (const CharacterState* other = server.accounts().character(opponent->accountId, opponent->serverId)) {
        right = formationSide(rules, opponent->accountId, *other);
    }
    const BattleRecord record = makeBattle(rules, formationSide(rules, session.accountId, c), right);
    // Copied now because the sort below can move another place under the iterator, and the log
    // line at the end still needs this name.
    const std::string opponentName = opponent->name;

    const CharacterState before = c;
    // The ladder is not part of the character, so it needs a copy of its own for the case that the
    // save fails.
    const std::vector<ArenaPlace> ladderBefore = ladder;
    const auto own = findPlace(session.accountId, session.serverId);
    // Ranks change hands only when the beaten place stood higher: rank 12 beating rank 8 leaves
    // them at 8 and 12 the other way round, while beating rank 15 changes nothing. The sort must
    // follow, since placeOf reads the last rank from the back of the ladder.
    if (record.won && own != ladder.end() && opponent->rank < own->rank) std::swap(own->rank, opponent->rank);
    sortByRank(ladder);
    // Won or lost, the battle uses up a challenge. This relies on the check in onArenaChallenge
    // that at least one is left, because from 0 the byte would wrap to 255.
    c.avatar.arenaChallengesLeft = static_cast<std::uint8_t>(c.avatar.arenaChallengesLeft - 1);
    setCooldown(server, session, c, kCooldownSeconds);
    std::vector<CFMessageWriter> pushes;
    // The updates are built only after a successful save. After a failed one the client still gets
    // the battle itself, just without updates.
    if (server.accounts().save()) {
        pushes.push_back(avatarUpdate(UPDATE_AVATAR_ARENA_CHALLENGES, c.avatar.arenaChallengesLeft));
        pushes.push_back(cooldownUpdate(UPDATE_AVATAR_CD_ARENA, kCooldownSeconds));
    } else {
        c = before;
        ladder = ladderBefore;
        server.log(session, "the arena battle counts nothing: the accounts file cannot be written");
    }
    server.log(session, "arena battle against " + opponentName + (record.won ? " won" : " lost"));
    // The empty BattleRewards means that an arena battle pays no silver, souls, experience or
    // item.
    for (const CFMessageWriter& message : battleMessages(record, BattleRewards(), pushes))
        server.send(session, message);
}

void onArenaBuyChallenge(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "an arena challenge purchase");
    if (!c) return;
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kAccepted) server.log(session, "arena challenge purchase refused: " + why);
        server.send(session, messageOf(msg::kArenaBuyChallengeAck).u8(result));
    };
    const std::uint32_t left = c->avatar.arenaChallengesLeft;
    // Also keeps the subtraction below from reaching 0 or wrapping, so the price is at least 20
    // stones.
    if (left >= kMostChallenges) return answer(kRefused, "20 challenges are left");
    // The price grows with the challenges already used, yet each purchase adds one: with 19 left
    // it costs 1 * 20 = 20 stones, with 5 left 15 * 20 = 300, with none left 400.
    const std::uint32_t price = (kMostChallenges - left) * kChallengePrice;
    if (stonesOf(*c) < price) return answer(kRefused, "it costs " + std::to_string(price) + " stones");
    const CharacterState before = *c;
    spendGold(*c, price);
    c->avatar.arenaChallengesLeft = static_cast<std::uint8_t>(left + 1);
    if (!server.accounts().save()) {
        *c = before;
        return answer(kRefused, "the accounts file cannot be written");
    }
    // Built after the save from the new state, and sent before the answer so the client has its
    // new balances and count when the purchase is confirmed.
    std::vector<CFMessageWriter> pushes;
    pushStones(pushes, *c);
    pushes.push_back(avatarUpdate(UPDATE_AVATAR_ARENA_CHALLENGES, c->avatar.arenaChallengesLeft));
    for (const CFMessageWriter& push : pushes) server.send(session, push);
    answer(kAccepted, std::string());
}

void onArenaClearCooldown(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "an arena cooldown clearing");
    if (!c) return;
    // The price below rounds up: 61 seconds give 120 / 60 = 2 stones, 60 give 1. With no cooldown
    // left it is 0, so the request passes the stone check and is acknowledged at no cost.
    const std::uint32_t left = cooldownLeft(server, session, *c);
    // One stone per minute begun, as the client prices it.
    const std::uint32_t price = (left + 59) / 60;
    // The answer has no result: a clearing the client would not ask for is logged and not answered.
    if (stonesOf(*c) < price) {
        server.log(session, "dropped an arena cooldown clearing: it costs " + std::to_string(price) + " stones");
        return;
    }
    const CharacterState before = *c;
    spendGold(*c, price);
    // Clearing stores 0 seconds, which cooldownLeft reports as no cooldown whatever time has
    // passed.
    setCooldown(server, session, *c, 0);
    if (!server.accounts().save()) {
        *c = before;
        server.log(session, "dropped an arena cooldown clearing: the accounts file cannot be written");
        return;
    }
    std::vector<CFMessageWriter> pushes;
    pushStones(pushes, *c);
    pushes.push_back(cooldownUpdate(UPDATE_AVATAR_CD_ARENA, 0));
    for (const CFMessageWriter& push : pushes) server.send(session, push);
    server.send(session, messageOf(msg::kArenaClearCooldownAck));
}

}  // namespace devserver
