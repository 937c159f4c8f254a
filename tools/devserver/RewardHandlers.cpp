// The welfare gifts. (21,66): the day's sign-in reward (type 0), the
// online-time gift (type 1) and the talisman gift (type 2), the last two due
// once their minutes of online time are counted; the count goes on from the
// stored one since the client entered the game. (21,68) the ginseng fruit,
// (21,70) the daily login gifts, (21,72) the main-city level gifts. The
// rewards and the changed fields go out before the answer: the screens
// recompute from them when the answer comes. There is no calendar: the day
// never turns, and a gift taken stays taken.

#include <iterator>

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

constexpr std::uint8_t kSignInGift = 0;
constexpr std::uint8_t kOnlineTimeGift = 1;
constexpr std::uint8_t kTalismanGift = 2;
// Stored in place of a gift state once the talisman gift is taken. It is tested before the award
// table is read, since a state without a row would otherwise count as due at once.
constexpr std::uint8_t kNoTalismanGift = 255;
// The claim is refused at this count, so the gift itself never raises it above 99.
constexpr std::uint16_t kMostLowTalismans = 99;
constexpr std::uint64_t kMsPerMinute = 60000;
constexpr std::uint8_t kFruitRipe = 0;
constexpr std::uint8_t kFruitEaten = 1;
constexpr std::uint8_t kMostLevelGifts = 5;
constexpr std::uint32_t kLoginSilver = 50000;
constexpr std::uint32_t kLoginCoupons = 10;

// Results of (21,69), (21,71) and (21,73).
constexpr std::uint8_t kFruitEatenAlready = 2;
constexpr std::uint8_t kFruitVigourFull = 3;
constexpr std::uint8_t kLoginGiftOther = 1;
constexpr std::uint8_t kLoginGiftTaken = 2;
// The same value as kSystemError, so the client gets one answer for a grant that failed and for a
// failed save; the log line tells them apart.
constexpr std::uint8_t kLoginGiftBagFull = 4;
constexpr std::uint8_t kLevelGiftNotDue = 1;
constexpr std::uint8_t kLevelGiftsAllTaken = 2;
constexpr std::uint8_t kSystemError = 4;  // (21,69), (21,71): the accounts file cannot keep the change

// The stored count and the online time since the session took it up, in ms.
std::uint64_t countedMs(const ServerContext& server, std::uint32_t stored, TimePoint since) {
    // Both parts are milliseconds, and the sum is made in 64 bits. A stored 120000 and 30 s online
    // since then count as 150000.
    return stored + static_cast<std::uint64_t>(server.onlineTimeSince(since).count());
}

// Needs counted to be below due, as the unsigned difference would wrap otherwise; both callers
// test that first. It rounds up to whole seconds: 1500 ms left read as 2 s, so a wait is never
// logged as 0 s.
std::string dueIn(std::uint64_t due, std::uint64_t counted) {
    return "due in " + std::to_string((due - counted + 999) / 1000) + " s";
}

}  // namespace

// Each branch checks its gift, changes the character and collects pushes and a log text; the
// shared tail then saves and sends. The early returns need no undoing, because they leave before
// the character is changed: a failed grantRewards changes nothing.
void onGetReward(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a reward claim");
    if (!c) return;
    const std::uint8_t type = in.u8(10);
    // The type goes back beside the result, since one answer message serves all three gifts.
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kGameDone)
            server.log(session, "reward claim of type " + std::to_string(type) + " refused: " + why);
        server.send(session, messageOf(msg::kGetRewardAck).u8(result).u8(type));
    };
    const DevWorld& world = server.world();
    // Copied before any branch runs, for the undo after a failed save.
    const CharacterState before = *c;
    std::vector<CFMessageWriter> pushes;
    std::string done;

    if (type == kSignInGift) {
        if (c->avatar.flags & kAvatarFlagSignInTaken) return answer(kGameRefused, "today's sign-in reward is taken");
        const std::uint8_t day = c->avatar.signInReward;
        // A day without a row is refused before the flag is set, so the day's sign-in does not
        // count as taken.
        const GLOBAL_ITEM_REWARD* reward = world.signInReward(day);
        if (!reward) return answer(kGameRefused, "sign-in day " + std::to_string(day) + " has no reward");
        std::string why;
        if (!grantRewards(world, *c, {*reward}, pushes, why)) return answer(kGameRefused, why);
        // Set only after the reward was granted; a full bag leaves the sign-in open for another
        // try.
        c->avatar.flags |= kAvatarFlagSignInTaken;
        pushes.push_back(avatarUpdate(UPDATE_AVATAR_FLAGS, c->avatar.flags));
        done = "sign-in reward " + std::to_string(day) + " given";
    } else if (type == kOnlineTimeGift) {
        const std::uint8_t id = c->avatar.onlineGift;
        const OnlineAwardRow* gift = world.onlineAward(id);
        // The chain of online gifts ends at an id that has no row, which reads here as nothing
        // left.
        if (!gift) return answer(kGameRefused, "no online gift is left today");
        // A gift of 5 minutes is due at 300000 ms.
        const std::uint64_t due = gift->minutes * kMsPerMinute;
        const std::uint64_t counted = countedMs(server, c->cooldowns.onlineGiftTime, session.onlineSince);
        if (counted < due)
            return answer(kGameRefused, "online gift " + std::to_string(id) + " is " + dueIn(due, counted));
        std::string why;
        if (!grantRewards(world, *c, gift->rewards, pushes, why)) return answer(kGameRefused, why);
        // The claim moves on to the row's next gift and zeroes the stored count, so the new gift
        // waits its full time. The session's part of the count restarts further down, after the
        // save.
        c->avatar.onlineGift = gift->next;
        c->cooldowns.onlineGiftTime = 0;
        pushes.push_back(avatarUpdate(UPDATE_AVATAR_ONLINE_GIFT, c->avatar.onlineGift));
        pushes.push_back(cooldownUpdate(UPDATE_AVATAR_CD_ONLINE_GIFT, 0));
        done = "online gift " + std::to_string(id) + " given, the next is " + std::to_string(gift->next);
    } else if (type == kTalismanGift) {
        const std::uint8_t state = c->avatar.talismanGift;
        if (state == kNoTalismanGift) return answer(kGameRefused, "no talisman gift is open");
        // A state without a row waits no time, as the client reads it.
        const OnlineAwardRow* gift = world.onlineAward(state);
        const std::uint64_t due = gift ? gift->minutes * kMsPerMinute : 0;
        const std::uint64_t counted = countedMs(server, c->cooldowns.talismanGiftTime, session.talismanSince);
        if (counted < due)
            return answer(kGameRefused, "talisman gift " + std::to_string(state) + " is " + dueIn(due, counted));
        // Checked before the count and the gift state change, so a character holding 99 keeps the
        // open gift and can claim it later.
        if (c->avatar.lowTalismans >= kMostLowTalismans)
            return answer(kGameRefused, std::to_string(c->avatar.lowTalismans) + " talismans are held");
        ++c->avatar.lowTalismans;
        // Closes the gift. A further claim is refused until something sets another state.
        c->avatar.talismanGift = kNoTalismanGift;
        c->cooldowns.talismanGiftTime = 0;
        pushes.push_back(avatarUpdate(UPDATE_AVATAR_LOW_TALISMANS, c->avatar.lowTalismans));
        pushes.push_back(avatarUpdate(UPDATE_AVATAR_TALISMAN_GIFT, c->avatar.talismanGift));
        pushes.push_back(cooldownUpdate(UPDATE_AVATAR_CD_TALISMAN_GIFT, 0));
        done = "talisman gift " + std::to_string(state) + " given, " + std::to_string(c->avatar.lowTalismans) + " held";
    } else {
        return answer(kGameRefused, "no gift of type " + std::to_string(type));
    }

    // Nothing has been sent yet at this point, so putting the character back is enough and the
    // client sees just the refusal.
    if (!server.accounts().save()) {
        *c = before;
        return answer(kGameRefused, "the accounts file cannot be written");
    }
    // The session's start times are not part of the saved copy, so they move only once the save
    // has succeeded; moved earlier, a failed save would cost the player the time already counted.
    // Each gift has its own start, and claiming one does not restart the other.
    if (type == kOnlineTimeGift) session.onlineSince = server.now();
    if (type == kTalismanGift) session.talismanSince = server.now();
    server.log(session, done);
    for (const CFMessageWriter& push : pushes) server.send(session, push);
    answer(kGameDone, std::string());
}

namespace {

// Keeps the change and sends its pushes, then the answer; when the accounts
// file cannot keep it the character is put back and the answer is `failed`.
void finish(ServerContext& server, Session& session, CharacterState& c, const CharacterState& before,
            const std::vector<CFMessageWriter>& pushes, MessageKey answer, std::uint8_t failed,
            const std::string& done) {
    // The caller has changed the character already and passes the copy it took beforehand. The
    // change is saved before any push leaves, so the client is not shown amounts that the file
    // does not hold.
    if (!server.accounts().save()) {
        c = before;
        server.log(session, "refused: the accounts file cannot be written");
        server.send(session, messageOf(answer).u8(failed));
        return;
    }
    server.log(session, done);
    for (const CFMessageWriter& push : pushes) server.send(session, push);
    server.send(session, messageOf(answer).u8(kGameDone));
}

// The cap comes from the main city's building row. Without a row it is 0, and the fruit is then
// refused as vigour full, since no amount is below 0.
std::uint32_t vigourCap(const DevWorld& world, const CharacterState& c) {
    const BuildingRow* city = world.building(c.buildings.mainCity);
    return city ? city->vigourMax : 0;
}

}  // namespace

void onGetFruit(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a fruit claim");
    if (!c) return;
    auto refuse = [&](std::uint8_t result, const std::string& why) {
        server.log(session, "fruit refused: " + why);
        server.send(session, messageOf(msg::kFruitAck).u8(result));
    };
    const std::uint32_t cap = vigourCap(server.world(), *c);
    if (c->avatar.fruitState != kFruitRipe) return refuse(kFruitEatenAlready, "the fruit is eaten or not ripe");
    // A full character keeps the ripe fruit, as the refusal comes before the state changes.
    if (c->avatar.vigour >= cap) return refuse(kFruitVigourFull, "vigour is at the cap");
    const CharacterState before = *c;
    // Vigour is set to the cap and not added to: 40 of 200 becomes 200, a gain of 160.
    c->avatar.vigour = cap;
    c->avatar.fruitState = kFruitEaten;
    finish(server, session, *c, before,
           {avatarUpdate(UPDATE_AVATAR_VIGOUR, c->avatar.vigour), avatarUpdate(UPDATE_AVATAR_FRUIT, kFruitEaten)},
           msg::kFruitAck, kSystemError, "fruit eaten, vigour " + std::to_string(cap));
}

void onGetLoginGift(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a login gift claim");
    if (!c) return;
    const std::uint8_t gift = in.u8(10);
    auto refuse = [&](std::uint8_t result, const std::string& why) {
        server.log(session, "login gift " + std::to_string(gift) + " refused: " + why);
        server.send(session, messageOf(msg::kLoginGiftAck).u8(result));
    };
    // Gifts 0 to 3: egg, vigour, silver, coupons, each a bit of byte 111.
    static constexpr std::uint8_t kBits[] = {kDailyGiftEgg, kDailyGiftSmallVigour, kDailyGiftSilver, kDailyGiftGold};
    // Must come before kBits is indexed, as the gift number is taken straight from the request.
    if (gift >= std::size(kBits)) return refuse(kLoginGiftOther, "no such gift");
    // Each gift has a bit of its own, so taking one leaves the others open.
    if (c->avatar.giftsTakenToday & kBits[gift]) return refuse(kLoginGiftTaken, "taken today");
    const DevWorld& world = server.world();
    std::vector<GLOBAL_ITEM_REWARD> rewards;
    switch (gift) {
        case 0:
            // A world without an egg refuses here, before the bit is set, so the gift is not used
            // up.
            if (!world.dailyEgg()) return refuse(kLoginGiftOther, "the world gives no egg");
            rewards.push_back({world.dailyEgg(), 1});
            break;
        case 1:
            // The amount depends on the character's vigour cap, unlike the fixed silver and
            // coupons.
            rewards.push_back({kRewardVigour, GlobalData::getDailyVigourGift(vigourCap(world, *c))});
            break;
        case 2:
            rewards.push_back({kRewardSilver, kLoginSilver});
            break;
        // Only gift 3 gets here, because larger numbers were refused above.
        default:
            rewards.push_back({kRewardCoupons, kLoginCoupons});
            break;
    }
    const CharacterState before = *c;
    std::vector<CFMessageWriter> pushes;
    std::string why;
    // Of the four gifts only the egg needs a bag cell; the other three are currencies and are
    // granted with a full bag too.
    if (!grantRewards(world, *c, rewards, pushes, why)) return refuse(kLoginGiftBagFull, why);
    // Marked after the grant, so a failed grant leaves the gift open; a failed save takes the mark
    // back along with the reward.
    c->avatar.giftsTakenToday |= kBits[gift];
    pushes.push_back(avatarUpdate(UPDATE_AVATAR_GIFTS_TAKEN, c->avatar.giftsTakenToday));
    finish(server, session, *c, before, pushes, msg::kLoginGiftAck, kSystemError,
           "login gift " + std::to_string(gift) + " given");
}

void onGetLevelGift(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a level gift claim");
    if (!c) return;
    auto refuse = [&](std::uint8_t result, const std::string& why) {
        server.log(session, "level gift refused: " + why);
        server.send(session, messageOf(msg::kLevelGiftAck).u8(result));
    };
    const std::uint32_t taken = c->avatar.levelGiftsTaken;
    const std::uint32_t level = GlobalData::getBuildingLevel(c->buildings.mainCity);
    // Tested before the level, so a character with all five gets that answer at any level and the
    // coupon lookup below is not asked for a sixth gift.
    if (taken >= kMostLevelGifts) return refuse(kLevelGiftsAllTaken, "all five are taken");
    // One gift falls due every ten levels, and they are taken in order. At level 27, 27 / 10 = 2:
    // with one taken the second is given, with two taken the third is refused as needing level 30.
    if (taken >= level / 10)
        return refuse(kLevelGiftNotDue, "gift " + std::to_string(taken + 1) + " needs main-city level " +
                                            std::to_string((taken + 1) * 10));
    const CharacterState before = *c;
    std::vector<CFMessageWriter> pushes;
    std::string why;
    // The lookup counts gifts from zero, so the number already taken is the index of the next one.
    // Coupons go to the account's gift gold and need no bag cell.
    if (!grantRewards(server.world(), *c, {{kRewardCoupons, GlobalData::getLevelGiftCoupons(taken)}}, pushes, why))
        return refuse(kSystemError, why);
    // Rises by one per claim, so a character that has passed several steps claims once for each.
    c->avatar.levelGiftsTaken = static_cast<std::uint8_t>(taken + 1);
    pushes.push_back(avatarUpdate(UPDATE_AVATAR_LEVEL_GIFTS, c->avatar.levelGiftsTaken));
    finish(server, session, *c, before, pushes, msg::kLevelGiftAck, kSystemError,
           "level gift " + std::to_string(taken + 1) + " given");
}

}  // namespace devserver
