// The battle screen's requests: a main-line map (the town's quick battle) or
// the dragon land's current map, checked and paid as the client checks it,
// and its record, made by the battle maker, with what a win pays pushed
// before its end; and the dragon land's way back to its first map.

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

// Both map ranges include their first and last number. The number alone decides which rules and
// costs a map follows.
constexpr std::uint32_t kMainLineFirst = 10000;
constexpr std::uint32_t kMainLineLast = 19999;
constexpr std::uint32_t kDragonLandFirst = 40000;
constexpr std::uint32_t kDragonLandLast = 49999;
constexpr std::uint32_t kFirstDragonLandMap = 40001;
constexpr std::uint32_t kBackToFirstMap = 0;
// The reset has just two results, so this one is also sent when the save fails.
constexpr std::uint32_t kAlreadyOnFirstMap = 1;

bool isDragonLand(std::uint32_t map) { return map >= kDragonLandFirst && map <= kDragonLandLast; }

// The dragon-land map after a won one; 0 (every map finished) after the last.
std::uint32_t nextDragonLandMap(const GameRules& rules, std::uint32_t map) {
    // Relies on the rules listing the maps in playing order. With 40001, 40002, 40003 a win on
    // 40002 leads to 40003 and one on 40003 gives 0. Testing i + 1 against the size keeps an empty
    // list from being read.
    const std::vector<std::uint32_t> maps = rules.dragonLandMaps();
    for (std::size_t i = 0; i + 1 < maps.size(); ++i)
        if (maps[i] == map) return maps[i + 1];
    return 0;
}

// Gives a won map's rewards to the character; the pushes that tell the client, in order.
std::vector<CFMessageWriter> payWin(const DevWorld& world, CharacterState& c, const GLOBAL_MAP_INFO& map,
                                    BattleRewards& rewards) {
    // Changes the character in memory only: the caller copies it first and saves it afterwards.
    // The order in which pushes are added is the order the client gets them.
    const GameRules& rules = world.rules();
    std::vector<CFMessageWriter> pushes;
    std::string why;
    grantRewards(world, c, {GLOBAL_ITEM_REWARD{kRewardSilver, rewards.silver}}, pushes, why);
    c.avatar.heroSoul += rewards.heroSoul;
    pushes.push_back(avatarUpdate(UPDATE_AVATAR_HERO_SOUL, c.avatar.heroSoul));
    if (isDragonLand(map.Maptype)) {
        // Every dragon-land win moves the character on, as onAddPve accepts only its current map.
        c.avatar.dragonLandMap = nextDragonLandMap(rules, map.Maptype);
        pushes.push_back(avatarUpdate(UPDATE_AVATAR_DRAGON_LAND_MAP, c.avatar.dragonLandMap));
    } else if (map.Maptype >= kMainLineFirst && map.Maptype <= kMainLineLast &&
               map.Maptype > c.avatar.mainLineProgress) {
        // Reached only for a map beyond the progress so far. Winning an earlier map again pays its
        // rewards but leaves the progress alone.
        c.avatar.mainLineProgress = map.Maptype;
        pushes.push_back(avatarUpdate(UPDATE_AVATAR_MAIN_LINE_PROGRESS, map.Maptype));
    }
    auto pet = [&](std::uint16_t key, eUPDATE_NPC_DATA_TYPE type, std::uint32_t value) {
        pushes.push_back(messageOf(msg::kUpdateNpc).u16(key).u8(static_cast<std::uint8_t>(type)).u32(value));
    };
    for (SNPCStateInfoToClient& p : c.npcs) {
        // Position 0 means the pet is not in the formation, and such a pet earns nothing.
        if (p.formationPos == 0) continue;
        // Each pet in the formation gets the full experience; it is not divided among them.
        p.exp += rewards.exp;
        // Kept to see afterwards whether a level was gained. The loop asks for the next need after
        // each level: 270 experience against needs of 100 and then 150 gives two levels and leaves
        // 20. A need of 0 must end it, since any experience would cover that.
        const std::uint32_t before = p.level;
        // Each level the experience covers, by the client's rule.
        for (std::uint32_t needed = rules.levelUpExp(rules.petDetail(c, p.key)); needed != 0 && p.exp >= needed;
             needed = rules.levelUpExp(rules.petDetail(c, p.key))) {
            p.exp -= needed;
            ++p.level;
        }
        // The experience sent is what remains after the levels were paid, and the level follows
        // only if it changed.
        pet(p.key, UPDATE_NPC_EXP, p.exp);
        if (p.level != before) pet(p.key, UPDATE_NPC_LEVEL, p.level);
    }
    // A full bag takes no item.
    if (rewards.itemType != 0 &&
        !grantRewards(world, c, {GLOBAL_ITEM_REWARD{rewards.itemType, 1}}, pushes, why))
        rewards.itemType = 0;
    // When the item could not be given, rewards comes back with item type 0, so the caller's
    // battle messages do not name an item the bag lacks.
    return pushes;
}

}  // namespace

// Accepts and charges a battle but does not fight it. The map is noted in the session, and the
// fight follows when the client asks for the record.
void onAddPve(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a battle request");
    if (!c) return;
    // All three kinds of pending battle are dropped. onBattleInfoRequest looks at the boss and the
    // arena before the map, so one left over would be fought in place of the map paid for here.
    session.battleMap = 0;
    session.worldBossBattle = 0;
    session.arenaOpponent = 0;
    const std::uint32_t mapId = in.u32(10);
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kGameDone) server.log(session, "battle on map " + std::to_string(mapId) + " refused: " + why);
        server.send(session, messageOf(msg::kAddPveAck).u8(result));
    };
    const GameRules& rules = server.world().rules();
    const GLOBAL_MAP_INFO map = rules.map(mapId);
    // The row comes back by value, so comparing its own number with the one asked for shows
    // whether the map exists.
    if (map.Maptype == mapId && isDragonLand(mapId)) {
        // The dragon land: its current map, for its dragon balls.
        if (mapId != c->avatar.dragonLandMap)
            return answer(kGameRefused, "the dragon land's map is " + std::to_string(c->avatar.dragonLandMap));
        const auto balls = static_cast<std::uint32_t>(map.Cost5);
        if (c->avatar.dragonBalls < balls)
            return answer(kGameRefused, "it costs " + std::to_string(balls) + " dragon balls");
        const CharacterState before = *c;
        // Paid on acceptance, so a lost battle costs the dragon balls as well.
        c->avatar.dragonBalls -= balls;
        if (!server.accounts().save()) {
            *c = before;
            return answer(kGameRefused, "the accounts file cannot be written");
        }
        server.send(session, avatarUpdate(UPDATE_AVATAR_DRAGON_BALLS, c->avatar.dragonBalls));
        // Set only after the cost is saved; a refused request leaves no battle to ask for.
        session.battleMap = mapId;
        return answer(kGameDone, std::string());
    }
    const std::uint32_t progress = c->avatar.mainLineProgress;
    if (map.Maptype != mapId || mapId < kMainLineFirst || mapId > kMainLineLast)
        return answer(kGameRefused, "not a main-line map");
    // Allowed are the maps up to the progress and the one the rules put next. With progress 10005
    // and 10006 next, 10003 and 10006 pass while 10007 is refused.
    if (mapId > progress && mapId != rules.nextMainLineMap(progress))
        return answer(kGameRefused, "map " + std::to_string(rules.nextMainLineMap(progress)) + " comes first");
    // As the client checks them: vigour, souls, silver.
    const auto vigour = static_cast<std::uint32_t>(map.Cost3);
    const auto souls = static_cast<std::uint32_t>(map.Cost4);
    const auto silver = static_cast<std::uint32_t>(map.Cost1);
    // All three costs are checked before any is taken, so a refusal takes nothing and none of the
    // subtractions can wrap.
    if (c->avatar.vigour < vigour) return answer(kGameRefused, "it costs " + std::to_string(vigour) + " vigour");
    if (c->avatar.heroSoul < souls) return answer(kGameRefused, "it costs " + std::to_string(souls) + " souls");
    if (c->avatar.silver < silver) return answer(kGameRefused, "it costs " + std::to_string(silver) + " silver");

    const CharacterState before = *c;
    c->avatar.vigour -= vigour;
    c->avatar.heroSoul -= souls;
    c->avatar.silver -= silver;
    if (!server.accounts().save()) {
        *c = before;
        return answer(kGameRefused, "the accounts file cannot be written");
    }
    // A cost of 0 changed nothing, so no update is sent for it.
    if (vigour) server.send(session, avatarUpdate(UPDATE_AVATAR_VIGOUR, c->avatar.vigour));
    if (souls) server.send(session, avatarUpdate(UPDATE_AVATAR_HERO_SOUL, c->avatar.heroSoul));
    if (silver) server.send(session, avatarUpdate(UPDATE_AVATAR_SILVER, c->avatar.silver));
    session.battleMap = mapId;
    answer(kGameDone, std::string());
}

// Sends the record of whatever battle is pending. The order of the tests is the order of
// precedence, with the map battle last.
void onBattleInfoRequest(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a battle record request");
    if (!c) return;
    if (session.worldBossBattle != 0) return fightWorldBoss(server, session, *c);
    if (session.arenaOpponent != 0) return sendArenaBattle(server, session, *c);
    // The resource war and the team battle make records of their own.
    if (resWarBattleInfo(server, session, *c) || teamBattleInfo(server, session, *c)) return;
    if (session.battleMap == 0) {
        server.log(session, "dropped a battle record request: no battle was accepted");
        return;
    }
    // Cleared before the fight, so a repeated request finds nothing pending and cannot collect a
    // second win for one payment.
    const std::uint32_t mapId = session.battleMap;
    session.battleMap = 0;
    sendMapBattle(server, session, *c, mapId);
}

// Expects a map already checked and paid for, as it tests neither access nor cost.
void sendMapBattle(ServerContext& server, Session& session, CharacterState& character, std::uint32_t mapId) {
    CharacterState* c = &character;
    const GameRules& rules = server.world().rules();
    const GLOBAL_MAP_INFO map = rules.map(mapId);
    // The fight is decided in full before anything is paid, so the record shows the pets at the
    // levels they had going in.
    const BattleRecord record =
        makeBattle(rules, formationSide(rules, session.accountId, *c),
                   monsterSide(rules, map.Mapname, {map.NPC_Conf[0], map.NPC_Conf[1], map.NPC_Conf[2]}));

    // Stays empty after a loss, so the same messages at the end serve both outcomes.
    BattleRewards rewards;
    std::vector<CFMessageWriter> pushes;
    if (record.won) {
        rewards.silver = static_cast<std::uint32_t>(map.Coin_reward);
        rewards.heroSoul = static_cast<std::uint32_t>(map.Soul_reward);
        rewards.exp = static_cast<std::uint32_t>(map.Exp_reward);
        rewards.itemType = rules.dropFirstItem(map.Item_reward);
        if (map.Npc_catch != 0) rewards.catchablePet = rules.dropFirstItem(map.Npc_catch);
        // Needed only for a win, since a loss changes nothing on the character.
        const CharacterState before = *c;
        pushes = payWin(server.world(), *c, map, rewards);
        if (!server.accounts().save()) {
            *c = before;
            // The rewards are emptied along with the pushes, or the end of the battle would show
            // gains that were just undone. That also withdraws the offer of a catchable pet.
            pushes.clear();
            rewards = BattleRewards();
            server.log(session, "the win on map " + std::to_string(map.Maptype) +
                                    " pays nothing: the accounts file cannot be written");
        }
    }
    // A new battle's offer replaces any earlier one.
    session.catchOffer = rewards.catchablePet;
    server.log(session, "battle on map " + std::to_string(map.Maptype) + (record.won ? " won" : " lost") + " in " +
                            std::to_string(record.commands.size()) + " commands");
    for (const CFMessageWriter& message : battleMessages(record, rewards, pushes)) server.send(session, message);
}

// The reset is free and works from every map but the first, including 0, where all maps are
// finished.
void onDragonLandToFirstMap(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a dragon-land reset");
    if (!c) return;
    auto answer = [&](std::uint32_t result, const std::string& why) {
        server.log(session, "dragon-land reset: " + why);
        server.send(session, messageOf(msg::kDragonLandToFirstMapAck).u32(result));
    };
    if (c->avatar.dragonLandMap == kFirstDragonLandMap) return answer(kAlreadyOnFirstMap, "already on the first map");
    const CharacterState before = *c;
    c->avatar.dragonLandMap = kFirstDragonLandMap;
    if (!server.accounts().save()) {
        *c = before;
        return answer(kAlreadyOnFirstMap, "the accounts file cannot be written");
    }
    // The map is updated before the answer, so the client already holds the first map when it
    // learns that the reset is done.
    server.send(session, avatarUpdate(UPDATE_AVATAR_DRAGON_LAND_MAP, c->avatar.dragonLandMap));
    answer(kBackToFirstMap, "back to " + std::to_string(kFirstDragonLandMap));
}

}  // namespace devserver
