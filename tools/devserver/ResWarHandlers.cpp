// The resource war's requests: a page of the points of one kind with their
// holders (the world's, and the character's own), an attack checked as the
// client checks it, its record against the point's map monsters (a win takes
// the point, freeing the character's other one of that kind; the costs and a
// cooldown of 600 s are taken before the record's end), and the cooldown
// bought off for 5 stones a minute begun.

#include <algorithm>
#include <cstring>

#include "Data/BattleModeRecords.h"
#include "devserver/AccountStore.h"
#include "devserver/BattleMaker.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

// The one war type value that selects soul mines. Every other value in a request selects the
// remaining points, because the code compares against this constant alone.
constexpr std::uint8_t kSoulMines = 1;
// The list request's page number counts from zero in steps of this size, and the page count in the
// answer is worked out from it.
constexpr std::size_t kPointsPerPage = 9;
constexpr std::uint32_t kCooldownSeconds = 600;
// (33,3) results.
constexpr std::uint8_t kAttackAccepted = 0;
// Covers a main city level outside the point's range as well as too little vigour, souls, silver
// or stones; the log line tells which it was.
constexpr std::uint8_t kAttackShort = 9;
// Also the answer for an id that is in no table row, not just for a point the character holds
// already.
constexpr std::uint8_t kAttackBusy = 11;
constexpr std::uint8_t kAttackInCooldown = 13;
// (33,5) results.
constexpr std::uint8_t kClearDone = 0;
constexpr std::uint8_t kClearNone = 1;
// Sent when the stones do not reach and also when the accounts file cannot be written.
constexpr std::uint8_t kClearShort = 2;

bool isSoulMine(const GLOBAL_RESOURCESWAR_INFO& point) { return point.ResourceType == 1; }

// The points of a war type in id order.
std::vector<GLOBAL_RESOURCESWAR_INFO> pointsOf(const GameRules& rules, std::uint8_t warType) {
    // Works on a copy, so the rules' own table stays whole. remove_if keeps the relative order of
    // what remains, so the result is in id order as long as the table is.
    std::vector<GLOBAL_RESOURCESWAR_INFO> points = rules.resourcePoints();
    const bool soul = warType == kSoulMines;
    points.erase(std::remove_if(points.begin(), points.end(),
                                [soul](const GLOBAL_RESOURCESWAR_INFO& p) { return isSoulMine(p) != soul; }),
                 points.end());
    return points;
}

// Looks a point up by id and returns a copy. An unknown id gives a default row, and the attack
// handler takes a ResourcesID of 0 there as not found.
GLOBAL_RESOURCESWAR_INFO pointRow(const GameRules& rules, std::uint32_t pointId) {
    for (const GLOBAL_RESOURCESWAR_INFO& p : rules.resourcePoints())
        if (p.ResourcesID == pointId) return p;
    return GLOBAL_RESOURCESWAR_INFO();
}

bool holds(const CharacterState& c, std::uint32_t pointId) {
    return std::find(c.resourcePoints.begin(), c.resourcePoints.end(), pointId) != c.resourcePoints.end();
}

// Gift and bought gold are summed in 64 bits, since two large 32-bit purses could wrap round and
// make a rich character look poor.
std::uint64_t goldOf(const CharacterState& c) { return std::uint64_t{c.account.giftGold} + c.account.boughtGold; }

// Both purses are pushed after a payment, because spendGold gets one amount and these callers do
// not work out how it was split.
std::vector<CFMessageWriter> goldPushes(const CharacterState& c) {
    return {accountUpdate(UPDATE_ACCOUNT_GIFT_GOLD, c.account.giftGold),
            accountUpdate(UPDATE_ACCOUNT_BOUGHT_GOLD, c.account.boughtGold)};
}

}  // namespace

void onResWarInfoList(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a resource point list");
    if (!c) return;
    const std::uint8_t warType = in.u8(10);
    const GameRules& rules = server.world().rules();
    const std::vector<GLOBAL_RESOURCESWAR_INFO> points = pointsOf(rules, warType);
    // Rounds up, so a last page that is partly filled counts: 20 points give (20 + 8) / 9 = 3
    // pages, and no points give 0.
    const std::size_t pages = (points.size() + kPointsPerPage - 1) / kPointsPerPage;
    // A page past the end becomes the last one, and with no pages it stays 0 so that pages - 1
    // cannot wrap. With 20 points, a request for page 7 shows page 2, which starts at index 18 and
    // holds 2 points.
    const std::size_t page = std::min<std::size_t>(in.u8(12), pages == 0 ? 0 : pages - 1);
    const std::size_t first = page * kPointsPerPage;
    const std::size_t count = points.size() > first ? std::min(kPointsPerPage, points.size() - first) : 0;

    // Tells the client whether the character already holds a point of the listed kind, whichever
    // page that point is on.
    bool sameKind = false;
    for (std::uint32_t held : c->resourcePoints)
        sameKind = sameKind || isSoulMine(pointRow(rules, held)) == (warType == kSoulMines);
    CFMessageWriter answer = messageOf(msg::kResWarInfoListAck)
                                 .u8(static_cast<std::uint8_t>(count))
                                 .u8(static_cast<std::uint8_t>(pages))
                                 .u8(sameKind ? 1 : 0);
    for (std::size_t i = first; i < first + count; ++i) {
        SResourcesWarInfoToClient record{};
        record.resourcesId = points[i].ResourcesID;
        // The character's own holding is looked at before the world's holder, so a point it has
        // won shows its name even if the world lists someone else. With neither, the record keeps
        // its zeroed holder.
        if (holds(*c, record.resourcesId)) {
            record.holderId = static_cast<std::uint64_t>(session.accountId);
            std::memcpy(record.holderName, c->avatar.name, sizeof record.holderName);
        } else if (const ResourceHolder* holder = server.world().resourceHolder(record.resourcesId)) {
            record.holderId = static_cast<std::uint64_t>(holder->accountId);
            setRecordText(record.holderName, holder->name);
        }
        answer.record(record);
    }
    server.send(session, answer);
}

void onResWarInBattle(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a resource point attack");
    if (!c) return;
    // Dropped before any check, so a refused attack cannot leave an earlier accepted one waiting
    // for resWarBattleInfo.
    session.resWarPoint = 0;
    const std::uint32_t pointId = in.u32(10);
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kAttackAccepted)
            server.log(session, "attack on resource point " + std::to_string(pointId) + " refused: " + why);
        server.send(session, messageOf(msg::kResWarInBattleAck).u8(result));
    };
    const GameRules& rules = server.world().rules();
    const GLOBAL_RESOURCESWAR_INFO point = pointRow(rules, pointId);
    // This test must come before the others: they read the row's level range and map, which mean
    // nothing in a default row.
    if (point.ResourcesID == 0) return answer(kAttackBusy, "no such point");
    if (holds(*c, pointId)) return answer(kAttackBusy, "the character holds it");
    const std::uint32_t left = c->resWarCooldown(server.calendarMillis());
    if (left != 0) return answer(kAttackInCooldown, std::to_string(left) + " s of the cooldown are left");
    // The level is the last three digits of the building id: an id ending in 012 is level 12. Both
    // ends of the point's range are allowed.
    const std::uint32_t level = c->buildings.mainCity % 1000;
    if (level < point.LvMin || level > point.LvMax)
        return answer(kAttackShort, "the main city's level " + std::to_string(level) + " is outside " +
                                        std::to_string(point.LvMin) + " to " + std::to_string(point.LvMax));
    // As the client checks them: vigour, souls, silver, stones.
    const GLOBAL_MAP_INFO map = rules.map(point.Mapto);
    // These checks take nothing. The price is charged in resWarBattleInfo, when the battle is
    // made.
    if (c->avatar.vigour < static_cast<std::uint32_t>(map.Cost3)) return answer(kAttackShort, "too little vigour");
    if (c->avatar.heroSoul < static_cast<std::uint32_t>(map.Cost4)) return answer(kAttackShort, "too few souls");
    if (c->avatar.silver < static_cast<std::uint32_t>(map.Cost1)) return answer(kAttackShort, "too little silver");
    if (goldOf(*c) < static_cast<std::uint32_t>(map.Cost2)) return answer(kAttackShort, "too few stones");
    answer(kAttackAccepted, std::string());
    // Arms the attack only after every check has passed; resWarBattleInfo fights the point
    // remembered here.
    session.resWarPoint = pointId;
    server.send(session, messageOf(msg::kAddPveAck).u8(kGameDone));
}

// Second half of an attack: makes the battle for the armed point, charges for it, stores the
// outcome and sends it. Returns false with nothing sent or changed when no attack is armed.
bool resWarBattleInfo(ServerContext& server, Session& session, CharacterState& c) {
    if (session.resWarPoint == 0) return false;
    const std::uint32_t pointId = session.resWarPoint;
    // Cleared before the fight, so one accepted attack yields one battle and one charge.
    session.resWarPoint = 0;
    const GameRules& rules = server.world().rules();
    const GLOBAL_RESOURCESWAR_INFO point = pointRow(rules, pointId);
    const GLOBAL_MAP_INFO map = rules.map(point.Mapto);
    const BattleRecord record =
        makeBattle(rules, formationSide(rules, session.accountId, c),
                   monsterSide(rules, map.Mapname, {map.NPC_Conf[0], map.NPC_Conf[1], map.NPC_Conf[2]}));

    // Taken before the first cost, so that a failed save can put back the currencies, the cooldown
    // and the held points together.
    const CharacterState before = c;
    // Costs are not checked again here, so each is limited to what is left: with 3 vigour and a
    // cost of 5, 3 is taken and 0 remains, where a plain subtraction would wrap to a huge number.
    c.avatar.vigour -= std::min(c.avatar.vigour, static_cast<std::uint32_t>(map.Cost3));
    c.avatar.heroSoul -= std::min(c.avatar.heroSoul, static_cast<std::uint32_t>(map.Cost4));
    c.avatar.silver -= std::min(c.avatar.silver, static_cast<std::uint32_t>(map.Cost1));
    spendGold(c, static_cast<std::uint32_t>(std::min<std::uint64_t>(goldOf(c), static_cast<std::uint32_t>(map.Cost2))));
    // Set on a loss as well as a win. The time is kept in calendar milliseconds, so 600 s adds
    // 600000.
    c.resWarCooldownUntil = server.calendarMillis() + std::int64_t{kCooldownSeconds} * 1000;
    if (record.won) {
        // One point of a kind: the one held before is given up.
        const bool soul = isSoulMine(point);
        // Held points are compared by kind and not by id, so winning a soul mine leaves a point of
        // the other kind alone.
        c.resourcePoints.erase(
            std::remove_if(c.resourcePoints.begin(), c.resourcePoints.end(),
                           [&](std::uint32_t held) { return isSoulMine(pointRow(rules, held)) == soul; }),
            c.resourcePoints.end());
        c.resourcePoints.push_back(pointId);
    }
    // Stays empty when the save fails: the battle is still sent, but the client is told of no new
    // amounts and no cooldown.
    std::vector<CFMessageWriter> pushes;
    if (!server.accounts().save()) {
        c = before;
        server.log(session, "the attack on resource point " + std::to_string(pointId) +
                                " changes nothing: the accounts file cannot be written");
    } else {
        pushes = {avatarUpdate(UPDATE_AVATAR_VIGOUR, c.avatar.vigour),
                  avatarUpdate(UPDATE_AVATAR_HERO_SOUL, c.avatar.heroSoul),
                  avatarUpdate(UPDATE_AVATAR_SILVER, c.avatar.silver)};
        for (const CFMessageWriter& gold : goldPushes(c)) pushes.push_back(gold);
        pushes.push_back(cooldownUpdate(UPDATE_AVATAR_CD_RESOURCE_WAR, kCooldownSeconds));
    }
    server.log(session, "resource point " + std::to_string(pointId) + (record.won ? " taken" : " not taken") + " in " +
                            std::to_string(record.commands.size()) + " commands");
    // The rewards are passed empty, as a win here pays with the point itself. The pushes travel
    // with the battle's messages.
    for (const CFMessageWriter& message : battleMessages(record, BattleRewards(), pushes))
        server.send(session, message);
    return true;
}

void onResWarClearCd(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a resource war cooldown clearing");
    if (!c) return;
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kClearDone) server.log(session, "resource war cooldown clearing refused: " + why);
        server.send(session, messageOf(msg::kResWarClearCdAck).u8(result));
    };
    const std::uint32_t left = c->resWarCooldown(server.calendarMillis());
    if (left == 0) return answer(kClearNone, "no cooldown runs");
    // Five stones for every minute begun, as the client prices it.
    const std::uint32_t price = 5 * ((left + 59) / 60);
    if (goldOf(*c) < price) return answer(kClearShort, "it costs " + std::to_string(price) + " stones");

    // The payment and the cleared cooldown are saved as one change, and both are undone if the
    // file cannot be written.
    const CharacterState before = *c;
    spendGold(*c, price);
    c->resWarCooldownUntil = 0;
    if (!server.accounts().save()) {
        *c = before;
        return answer(kClearShort, "the accounts file cannot be written");
    }
    server.log(session, "resource war cooldown cleared for " + std::to_string(price) + " stones");
    // The new purses and the zeroed cooldown go out before the answer, so the client has them when
    // it learns of the success.
    for (const CFMessageWriter& gold : goldPushes(*c)) server.send(session, gold);
    server.send(session, cooldownUpdate(UPDATE_AVATAR_CD_RESOURCE_WAR, 0));
    answer(kClearDone, std::string());
}

}  // namespace devserver
