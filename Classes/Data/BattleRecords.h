#pragma once

// The battle record the server sends before a replay: the setup, the result
// header and the playback commands. Packed little-endian, kept byte for byte.

#include "Data/ServerRecords.h"

// One unit of a team block; npcType 0 is an empty place. The battle screen
// shows HP and SP as signed values and works its figures out of the attack
// and the defence.
struct __attribute__((packed)) SBattleUnitInfo {
    std::uint32_t npcType;  // 0
    std::uint32_t level;    // 4
    std::uint32_t hp[2];    // 8: at the start, the maximum
    std::uint32_t sp[2];    // 16: at the start, the maximum
    std::uint32_t attack;   // 24
    std::uint32_t defence;  // 28
    std::uint8_t reserved32[16];
};

// A team: its owner and three units.
struct __attribute__((packed)) SBattleTeamInfo {
    std::uint64_t ownerId;     // 0
    char ownerName[37];        // 8
    SBattleUnitInfo units[3];  // 45, 93, 141
};

// The setup of a battle (22,3).
struct __attribute__((packed)) SPlayerBattleInfoToClient {
    static constexpr const char* kRecordName = "SPlayerBattleInfoToClient";

    std::uint8_t reserved0[4];
    SBattleTeamInfo side0;            // 4
    SBattleTeamInfo side1;            // 193
    std::uint8_t furtherTeamCount;    // 382: 1 or 2 in a team battle
    SBattleTeamInfo furtherTeams[2];  // 383, 572
};

// The result header (22,4), the whole message.
struct __attribute__((packed)) MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN {
    static constexpr const char* kRecordName = "MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN";

    std::uint8_t category = 22;
    std::uint8_t id = 4;
    std::uint8_t forward[8] = {};
    std::uint8_t result = 0;         // 10: 1 won
    std::uint32_t catchablePet = 0;  // 11: 0 none
    std::uint32_t itemType = 0;      // 15: 0 none
    std::uint32_t exp = 0;           // 19: for each pet of the formation
    std::uint32_t silver = 0;        // 23
    std::uint32_t heroSoul = 0;      // 27
};

// The team-battle result header (22,12), stored whole.
struct __attribute__((packed)) MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN_TEAMBATTLE {
    static constexpr const char* kRecordName = "MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN_TEAMBATTLE";

    std::uint8_t category = 22;
    std::uint8_t id = 12;
    std::uint8_t forward[8] = {};
    std::uint8_t payload[62] = {};
};

// One playback step.
struct __attribute__((packed)) SCOMMAND {
    static constexpr const char* kRecordName = "SCOMMAND";

    std::uint8_t type;      // 0: see eBATTLE_COMMAND_TYPE
    std::uint32_t id;       // 1: skill or buff id; for a further team its index
    std::uint8_t actor;     // 5
    std::uint8_t target;    // 6: last decimal digit 9 is every unit of a side
    std::uint8_t critical;  // 7
};

enum eBATTLE_COMMAND_TYPE {
    BATTLE_COMMAND_SKILL = 1,
    BATTLE_COMMAND_ADD_BUFF = 2,
    BATTLE_COMMAND_REMOVE_BUFF = 3,
    BATTLE_COMMAND_BUFF_EFFECT = 4,
    BATTLE_COMMAND_NEW_ROUND = 5,
    BATTLE_COMMAND_FURTHER_TEAM = 6,
};

FC_CHECK_RECORD(SBattleUnitInfo, 48);
FC_CHECK_FIELD(SBattleUnitInfo, attack, 24);
FC_CHECK_FIELD(SBattleUnitInfo, defence, 28);
FC_CHECK_RECORD(SBattleTeamInfo, 189);
FC_CHECK_FIELD(SBattleTeamInfo, ownerName, 8);
FC_CHECK_FIELD(SBattleTeamInfo, units, 45);

FC_CHECK_RECORD(SPlayerBattleInfoToClient, 761);
FC_CHECK_FIELD(SPlayerBattleInfoToClient, side0, 4);
FC_CHECK_FIELD(SPlayerBattleInfoToClient, side1, 193);
FC_CHECK_FIELD(SPlayerBattleInfoToClient, furtherTeamCount, 382);
FC_CHECK_FIELD(SPlayerBattleInfoToClient, furtherTeams, 383);

FC_CHECK_RECORD(MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN, 31);
FC_CHECK_FIELD(MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN, result, 10);
FC_CHECK_FIELD(MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN, catchablePet, 11);
FC_CHECK_FIELD(MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN, exp, 19);
FC_CHECK_FIELD(MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN, heroSoul, 27);

FC_CHECK_RECORD(MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN_TEAMBATTLE, 72);

FC_CHECK_RECORD(SCOMMAND, 8);
FC_CHECK_FIELD(SCOMMAND, id, 1);
FC_CHECK_FIELD(SCOMMAND, actor, 5);
FC_CHECK_FIELD(SCOMMAND, critical, 7);
