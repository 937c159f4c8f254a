// The world-boss hall and detail's requests: which boss is open, the damage
// list (the world's players who have hit it and the character), and the
// challenge, refused within a minute of the last one; the accepted
// challenge's record is fought against the boss alone, adds its damage to
// the character's and pays the boss's silver and souls whatever the outcome.

#include <algorithm>
#include <limits>

#include "devserver/AccountStore.h"
#include "devserver/BattleMaker.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

// The answer has this many rows whatever the number of players; rows without a player are zeros.
constexpr std::size_t kListed = 5;
constexpr std::size_t kNameField = 41;
constexpr std::int64_t kCooldownMillis = 60 * 1000;
constexpr std::uint8_t kChallengeAccepted = 0;
constexpr std::uint8_t kChallengeFailed = 1;
constexpr std::uint8_t kChallengeCoolingDown = 2;

// The share of the total in hundredths of a percent, rounded down.
std::uint32_t shareOf(std::uint64_t damage, std::uint64_t total) {
    // The product needs 64 bits: in 32 bits it would overflow from a damage of 429,497 on. A
    // damage of 1 out of 3 gives 3333, that is 33.33 %. A total of 0, before anyone has hit, gives
    // 0.
    return total ? static_cast<std::uint32_t>(damage * 10000 / total) : 0;
}

}  // namespace

void onWorldBossInfo(ServerContext& server, Session& session, const CFMessageReader&) {
    if (!playingCharacter(server, session, "a world-boss look-up")) return;
    // Boss 0 means that none is open; it is sent on as it is.
    server.send(session, messageOf(msg::kWorldBossInfoAck).u32(server.world().openWorldBoss()));
}

void onWorldBossHurtList(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a world-boss damage list");
    if (!c) return;
    std::vector<WorldBossHit> ranking = server.world().worldBossDamage();
    ranking.push_back(WorldBossHit{recordText(c->avatar.name), c->worldBossDamage});
    // The character after the world's players of equal damage.
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const WorldBossHit& a, const WorldBossHit& b) { return a.damage > b.damage; });
    // Covers everybody, the character included, so the shares are of all damage and not just of
    // the listed rows.
    std::uint64_t total = 0;
    for (const WorldBossHit& hit : ranking) total += hit.damage;

    CFMessageWriter answer = messageOf(msg::kWorldBossHurtListAck);
    // After every other player of as much damage or more; 0 before the first hit.
    std::uint32_t place = 0;
    if (c->worldBossDamage != 0) {
        place = 1;
        // Reads the world's list again because `ranking` now holds the character too, which would
        // count itself. Others at 500, 300 and 300 against the character's 300 give 1 + 3 = 4, the
        // row the stable sort puts it in.
        for (const WorldBossHit& hit : server.world().worldBossDamage()) place += hit.damage >= c->worldBossDamage;
    }
    for (std::size_t i = 0; i < kListed; ++i) {
        // Who has not hit the boss is not listed.
        if (i >= ranking.size() || ranking[i].damage == 0) {
            // The name and two 4-byte numbers, as wide as a filled row, so that the fields after
            // the list keep their offsets.
            answer.zeros(kNameField + 8);
            continue;
        }
        answer.text(ranking[i].name, kNameField).u32(ranking[i].damage).u32(shareOf(ranking[i].damage, total));
    }
    // The character's own figures follow even when it is too far down to be among the rows.
    answer.u32(place).u32(c->worldBossDamage).u32(shareOf(c->worldBossDamage, total));
    server.send(session, answer);
}

void onWorldBossBattle(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a world-boss challenge");
    if (!c) return;
    // Cleared before any check, so that a refused challenge leaves no battle waiting from an
    // earlier request.
    session.battleMap = 0;
    session.worldBossBattle = 0;
    auto answer = [&](std::uint8_t result, const std::string& why) {
        server.log(session, "world-boss challenge " +
                                std::string(result == kChallengeAccepted ? "accepted" : "refused") +
                                (why.empty() ? "" : ": " + why));
        server.send(session, messageOf(msg::kWorldBossBattleAck).u8(result));
    };
    const std::uint32_t boss = server.world().openWorldBoss();
    if (boss == 0) return answer(kChallengeFailed, "no boss is open");
    const std::int64_t now = server.calendarMillis();
    if (c->worldBossCooldownUntil > now)
        return answer(kChallengeCoolingDown,
                      std::to_string((c->worldBossCooldownUntil - now + 999) / 1000) + " s of cooldown left");
    const BattleSide side = formationSide(server.world().rules(), session.accountId, *c);
    // Looks at the built units, not at the pets' positions, so a pet without matching stats does
    // not count.
    if (std::none_of(side.units.begin(), side.units.end(), [](const SBattleUnitInfo& u) { return u.npcType != 0; }))
        return answer(kChallengeFailed, "no pet in the formation");
    // The cooldown is stored before the challenge is accepted. If the save fails, this copy takes
    // it back and the refusal costs the player no waiting time.
    const CharacterState before = *c;
    c->worldBossCooldownUntil = now + kCooldownMillis;
    if (!server.accounts().save()) {
        *c = before;
        return answer(kChallengeFailed, "the accounts file cannot be written");
    }
    // Names the boss for fightWorldBoss. It is set after the save, so no refused challenge leads
    // to a battle.
    session.worldBossBattle = boss;
    answer(kChallengeAccepted, "boss " + std::to_string(boss));
}

// Plays the challenge that onWorldBossBattle accepted, and needs session.worldBossBattle to still
// hold its boss. Damage and pay are settled before the first message goes out, because the result
// header carries the amounts.
void fightWorldBoss(ServerContext& server, Session& session, CharacterState& c) {
    const GameRules& rules = server.world().rules();
    const GLOBAL_WORLDBOSS_INFO boss = rules.worldBoss(session.worldBossBattle);
    // Used up once the boss is read, so one accepted challenge gives one battle.
    session.worldBossBattle = 0;
    // The formation is built again here, so changes since the challenge count. The boss stands
    // alone in place 0.
    const BattleRecord record = makeBattle(rules, formationSide(rules, session.accountId, c),
                                           monsterSide(rules, rules.npc(boss.NPCType).name, {boss.NPCType, 0, 0}));
    // The record sums in 64 bits and the character keeps 32, so a larger value is held at the
    // maximum instead of wrapping.
    const auto damage = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(record.rightDamage, std::numeric_limits<std::uint32_t>::max()));

    BattleRewards rewards;
    rewards.silver = boss.AttackCoin;
    rewards.heroSoul = boss.AttackSoul;
    std::vector<CFMessageWriter> pushes;
    std::string why;
    const CharacterState before = c;
    // Added in 64 bits first, so the sum cannot wrap before it is limited.
    c.worldBossDamage = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{c.worldBossDamage} + damage, std::numeric_limits<std::uint32_t>::max()));
    const bool paid = grantRewards(
        server.world(), c,
        {GLOBAL_ITEM_REWARD{kRewardSilver, rewards.silver}, GLOBAL_ITEM_REWARD{kRewardSouls, rewards.heroSoul}}, pushes,
        why);
    // Damage and pay count together or not at all. On a failure the copy undoes both, and the
    // emptied pushes and zeroed rewards keep the client from showing what the character did not
    // get. The battle itself is still played.
    if (!paid || !server.accounts().save()) {
        c = before;
        pushes.clear();
        rewards = BattleRewards();
        server.log(session, "the world-boss battle counts nothing: " +
                                (paid ? std::string("the accounts file cannot be written") : why));
    }
    server.log(session, "world boss " + std::to_string(boss.BossType) + " dealt " + std::to_string(damage) +
                            " damage in " + std::to_string(record.commands.size()) + " commands");
    // No catch after a world-boss battle.
    session.catchOffer = 0;
    for (const CFMessageWriter& message : battleMessages(record, rewards, pushes)) server.send(session, message);
}

}  // namespace devserver
