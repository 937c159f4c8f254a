/*
 * Works out a battle on the server and turns it into the messages that play it back. Pets or
 * monsters become BattleSide values, whose stats stay as they were while a Standing per side takes
 * the losses. fight() appends to the record, and makeTeamBattle, which makeBattle also goes
 * through with a single team, adds the setup before and the outcome after. battleMessages needs
 * the finished record, since the header it sends ahead of the commands already tells who won.
 */
#include "devserver/BattleMaker.h"

#include <algorithm>

#include "devserver/DevMessages.h"
#include "devserver/GameRules.h"

namespace devserver {

namespace {

constexpr int kRounds = 4;
constexpr std::size_t kBatchMax = 255;  // the count byte of (22,5)
constexpr std::size_t kFurtherTeams = 2;

// Empty places are copied too, as npc type 0, so a unit keeps its place index in the setup.
SBattleTeamInfo teamOf(const BattleSide& side) {
    SBattleTeamInfo team{};
    team.ownerId = static_cast<std::uint64_t>(side.ownerId);
    setRecordText(team.ownerName, side.ownerName);
    for (std::size_t i = 0; i < side.units.size(); ++i) team.units[i] = side.units[i];
    return team;
}

// The values a fight changes, per place.
struct Standing {
    std::array<std::int64_t, 3> hp{};
    std::array<std::int64_t, 3> sp{};
    std::array<bool, 3> up{};

    // Starts from the current HP and SP (index 0), not the maxima (index 1). A unit that comes in
    // with 0 HP is down from the start, though its place is not empty.
    explicit Standing(const BattleSide& side) {
        for (std::size_t i = 0; i < 3; ++i) {
            hp[i] = side.units[i].hp[0];
            sp[i] = side.units[i].sp[0];
            up[i] = side.units[i].npcType != 0 && hp[i] > 0;
        }
    }
    bool fallen() const {
        return std::none_of(up.begin(), up.end(), [](bool u) { return u; });
    }
    // Gives -1 when nobody stands. fight() can index with the result because its loops stop as
    // soon as a side has fallen.
    int firstUp() const {
        for (int i = 0; i < 3; ++i)
            if (up[static_cast<std::size_t>(i)]) return i;
        return -1;
    }
    // The share of the side's starting HP that is left.
    double share(const BattleSide& side) const {
        double start = 0;
        double left = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            if (side.units[i].npcType == 0) continue;
            start += side.units[i].hp[0];
            left += up[i] ? static_cast<double>(hp[i]) : 0.0;
        }
        // Starting HP of 100 and 300, with the first unit down and the second at 150, gives 150 /
        // 400 = 0.375. A side without starting HP counts as 0 instead of dividing by zero.
        return start > 0 ? left / start : 0.0;
    }
    // A negative amount adds. The `up` flags are not touched, so the caller has to update them
    // after an HP loss.
    void lose(std::size_t place, std::int64_t amount, std::array<std::int64_t, 3>& values) {
        values[place] = std::max<std::int64_t>(0, values[place] - amount);
    }
};

// The tens digit is the side (1 left, 2 right), the last digit the place from 0: the right side's
// middle place is 21.
std::uint8_t reference(int side, int place) { return static_cast<std::uint8_t>(side * 10 + place); }

}  // namespace

SBattleUnitInfo battleUnit(std::uint32_t npcType, const GLOBAL_NPC_DETAIL_INFO& detail) {
    SBattleUnitInfo unit{};
    // Stats that belong to another npc type give the empty unit as well, so the place counts as
    // empty for the whole battle.
    if (npcType == 0 || detail.npctype != npcType) return unit;
    unit.npcType = npcType;
    unit.level = detail.level;
    unit.hp[1] = detail.hpMax;
    unit.hp[0] = std::min<std::uint32_t>(detail.hp, detail.hpMax);
    unit.sp[1] = detail.spMax;
    unit.sp[0] = std::min<std::uint32_t>(detail.sp, detail.spMax);
    unit.attack = detail.attack;
    unit.defence = detail.defence;
    return unit;
}

BattleSide formationSide(const GameRules& rules, std::int64_t accountId, const CharacterState& character) {
    BattleSide side;
    side.ownerId = accountId;
    side.ownerName = recordText(character.avatar.name);
    for (const SNPCStateInfoToClient& pet : character.npcs) {
        // Positions count from 1, places from 0. The test comes before the subtraction because
        // position 0 would otherwise land outside the array.
        if (pet.formationPos < 1 || pet.formationPos > side.units.size()) continue;
        SBattleUnitInfo& place = side.units[pet.formationPos - 1];
        // If two pets claim one position, the first in list order keeps it.
        if (place.npcType != 0) continue;
        place = battleUnit(pet.npcType, rules.petDetail(character, pet.key));
    }
    return side;
}

BattleSide monsterSide(const GameRules& rules, const std::string& name, const std::array<std::uint32_t, 3>& npcTypes) {
    BattleSide side;
    side.ownerName = name;
    for (std::size_t i = 0; i < npcTypes.size(); ++i)
        if (npcTypes[i] != 0) side.units[i] = battleUnit(npcTypes[i], rules.monsterDetail(npcTypes[i]));
    return side;
}

namespace {

// Up to four rounds of the two sides as they stand, the commands appended and
// the HP the first side takes off the second added to the record.
void fight(const GameRules& rules, const BattleSide* const (&sides)[2], Standing (&standing)[2],
           BattleRecord& record) {
    std::vector<SCOMMAND>& commands = record.commands;
    // A side that comes in fallen, such as a formation without pets, ends the fight before the
    // first round, so no command is written.
    bool over = standing[0].fallen() || standing[1].fallen();
    for (int round = 0; round < kRounds && !over; ++round) {
        commands.push_back(SCOMMAND{BATTLE_COMMAND_NEW_ROUND, 0, 0, 0, 0});
        for (int s = 0; s < 2 && !over; ++s) {
            Standing& own = standing[s];
            Standing& other = standing[1 - s];
            for (std::size_t place = 0; place < 3 && !over; ++place) {
                // Looked up at the unit's own turn: one felled earlier in the same round no longer
                // hits.
                if (!own.up[place]) continue;
                const int target = other.firstUp();
                const SBattleUnitInfo& actor = sides[s]->units[place];
                const std::uint32_t skill = rules.attackSkill(actor.npcType);
                if (skill == 0) continue;
                const SBattleUnitInfo& defender = sides[1 - s]->units[static_cast<std::size_t>(target)];
                // Both units hold the values the battle started with, so the effect does not
                // follow the HP and SP lost since.
                const GLOBAL_PROPERTIES_SKILL effect = rules.skillEffect(skill, actor, defender);
                commands.push_back(SCOMMAND{BATTLE_COMMAND_SKILL, skill, reference(s + 1, static_cast<int>(place)),
                                            reference(2 - s, target), 0});
                // The cost first, as the client pays it when the casting starts.
                own.lose(place, effect.hpCost, own.hp);
                own.lose(place, effect.spCost, own.sp);
                // The cost alone can fell the actor; its hit below still lands.
                if (own.hp[place] <= 0) own.up[place] = false;
                const auto hit = static_cast<std::size_t>(target);
                const std::int64_t before = other.hp[hit];
                // hpChange is signed as the target sees it: -30 is turned into a loss of 30, and
                // 100 HP become 70.
                other.lose(hit, -static_cast<std::int64_t>(effect.hpChange), other.hp);
                // Counts the HP really taken: a hit of 50 on a unit with 20 left adds 20. Further
                // teams also fight as side 0, so their hits go into the same sum.
                if (s == 0 && other.hp[hit] < before)
                    record.rightDamage += static_cast<std::uint64_t>(before - other.hp[hit]);
                if (other.hp[hit] <= 0) other.up[hit] = false;
                over = own.fallen() || other.fallen();
            }
        }
    }
}

}  // namespace

BattleRecord makeBattle(const GameRules& rules, const BattleSide& left, const BattleSide& right) {
    return makeTeamBattle(rules, {left}, right);
}

BattleRecord makeTeamBattle(const GameRules& rules, const std::vector<BattleSide>& teams, const BattleSide& right) {
    BattleRecord record;
    if (teams.empty()) return record;
    // Teams after the third are left out. The return above keeps size() - 1 from wrapping round on
    // an empty list.
    const std::size_t further = std::min<std::size_t>(teams.size() - 1, kFurtherTeams);
    record.setup.side0 = teamOf(teams[0]);
    record.setup.side1 = teamOf(right);
    record.setup.furtherTeamCount = static_cast<std::uint8_t>(further);
    for (std::size_t k = 0; k < further; ++k) record.setup.furtherTeams[k] = teamOf(teams[k + 1]);

    const BattleSide* sides[2] = {&teams[0], &right};
    Standing standing[2] = {Standing(teams[0]), Standing(right)};
    fight(rules, sides, standing, record);
    // The first side's own units are the ones the record's end tells of.
    const Standing first = standing[0];
    // Only standing[0] is rebuilt, so the right side meets the next team with the HP and SP it has
    // left. A team still standing after its rounds ends the battle, and the teams behind it do not
    // fight.
    for (std::size_t k = 0; k < further && standing[0].fallen() && !standing[1].fallen(); ++k) {
        record.commands.push_back(SCOMMAND{BATTLE_COMMAND_FURTHER_TEAM, static_cast<std::uint32_t>(k), 0, 0, 0});
        sides[0] = &teams[k + 1];
        standing[0] = Standing(teams[k + 1]);
        fight(rules, sides, standing, record);
    }
    // The right side's fall is asked first, so it wins even when the last hit's cost felled the
    // left side too. Otherwise the shares decide, and equal ones lose. sides[0] is the team that
    // fought last, measured against its own starting HP.
    record.won =
        standing[1].fallen() || (!standing[0].fallen() && standing[0].share(*sides[0]) > standing[1].share(right));
    for (std::size_t i = 0; i < 3; ++i) {
        // `up` is false for an empty place too, so the npc type has to tell a fallen unit from no
        // unit.
        record.leftFallen[i] = teams[0].units[i].npcType != 0 && !first.up[i];
        record.rightFallen[i] = right.units[i].npcType != 0 && !standing[1].up[i];
    }
    return record;
}

std::vector<coreframework::CFMessageWriter> battleMessages(
    const BattleRecord& record, const BattleRewards& rewards,
    const std::vector<coreframework::CFMessageWriter>& beforeEnd) {
    std::vector<coreframework::CFMessageWriter> out;
    out.push_back(messageOf(msg::kBattleInfo).record(record.setup));
    out.push_back(messageOf(msg::kRecordBegin)
                      .u8(record.won ? 1 : 0)
                      .u32(rewards.catchablePet)
                      .u32(rewards.itemType)
                      .u32(rewards.exp)
                      .u32(rewards.silver)
                      .u32(rewards.heroSoul));
    const std::size_t n = record.commands.size();
    // Half of the commands, rounded up: 7 go out as 4 and 3. The count byte limits a batch, so 600
    // go out as 255, 255 and 90.
    const std::size_t batch = std::min(kBatchMax, std::max<std::size_t>(1, (n + 1) / 2));
    for (std::size_t at = 0; at < n; at += batch) {
        const std::size_t count = std::min(batch, n - at);
        coreframework::CFMessageWriter commands = messageOf(msg::kRecordCommands);
        commands.u8(static_cast<std::uint8_t>(count));
        for (std::size_t i = 0; i < count; ++i) commands.record(record.commands[at + i]);
        out.push_back(commands);
    }
    out.insert(out.end(), beforeEnd.begin(), beforeEnd.end());
    out.push_back(messageOf(msg::kRecordEnd));
    return out;
}

}  // namespace devserver
