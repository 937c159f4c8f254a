#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFMessageWriter.h"
#include "Data/BattleRecords.h"
#include "Data/DetailRecords.h"
#include "devserver/CharacterState.h"

namespace devserver {

class GameRules;

// One side of a battle as the record carries it: its owner and three places
// (npc type 0 is an empty one).
struct BattleSide {
    std::int64_t ownerId = 0;
    std::string ownerName;
    std::array<SBattleUnitInfo, 3> units{};
};

// A fought battle: the setup, the commands and how it ended.
struct BattleRecord {
    SPlayerBattleInfoToClient setup{};
    std::vector<SCOMMAND> commands;
    bool won = false;  // the left side's
    // The places whose unit fell, per side.
    std::array<bool, 3> leftFallen{};
    std::array<bool, 3> rightFallen{};
    // The HP the left side's hits took from the right side.
    std::uint64_t rightDamage = 0;
};

// What a battle gives the left side, for the result header.
struct BattleRewards {
    std::uint32_t itemType = 0;
    std::uint32_t exp = 0;  // each pet of the formation
    std::uint32_t silver = 0;
    std::uint32_t heroSoul = 0;
    std::uint32_t catchablePet = 0;  // the pet card a win offers to catch; 0 none
};

// The units of a side from their npc and stats.
SBattleUnitInfo battleUnit(std::uint32_t npcType, const GLOBAL_NPC_DETAIL_INFO& detail);
// A character's formation (places by formation position 1 to 3), with the
// stats the client works out.
BattleSide formationSide(const GameRules& rules, std::int64_t accountId, const CharacterState& character);
// Monsters of the npc table at their own level (0 for an empty place).
BattleSide monsterSide(const GameRules& rules, const std::string& name, const std::array<std::uint32_t, 3>& npcTypes);

// Fights `left` against `right`, the same way every time: each round is a
// new-round command, then every standing unit, left side first, each side in
// place order, hits the first standing unit of the other side with its
// attack skill (a unit without one waits), the amounts and costs by the
// client's rule; until a side has fallen or four rounds have passed. The left
// side wins when the right side falls, or after four rounds when it keeps
// the larger share of its HP.
BattleRecord makeBattle(const GameRules& rules, const BattleSide& left, const BattleSide& right);
// A team battle: the teams fight `right` one after another, the first as
// the left side, the next two as its further teams. When a team falls while
// the right side stands, a further-team command (the next team's index among
// the further teams) brings the next in, which fights on for four rounds
// more against what is left of the right side. Won as makeBattle says, by the
// last team that fought.
BattleRecord makeTeamBattle(const GameRules& rules, const std::vector<BattleSide>& teams, const BattleSide& right);

// The messages that play a battle on the client: (22,3) the setup, (22,4)
// the result header with the rewards, the commands in (22,5) batches (two or
// more), `beforeEnd` (the pushes of what the battle changed) and (22,6).
std::vector<coreframework::CFMessageWriter> battleMessages(
    const BattleRecord& record, const BattleRewards& rewards,
    const std::vector<coreframework::CFMessageWriter>& beforeEnd);

}  // namespace devserver
