#pragma once

// The typed broadcast (24,3): a server announcement made from a table text
// and the facts the server fills in.

#include "Data/ServerRecords.h"

struct __attribute__((packed)) MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST {
    static constexpr const char* kRecordName = "MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST";

    std::uint8_t category;  // 0: 24
    std::uint8_t id;        // 1: 3
    std::uint8_t forward[8];
    std::uint16_t announcementType;  // 10: Announcement.txt "ActType"
    char playerName[37];             // 12
    std::uint32_t objectId;          // 49: item type, npc type or skill id, by the row's "Bookwith"
    std::uint32_t number;            // 53
};

FC_CHECK_RECORD(MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST, 57);
FC_CHECK_FIELD(MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST, announcementType, 10);
FC_CHECK_FIELD(MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST, playerName, 12);
FC_CHECK_FIELD(MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST, objectId, 49);
FC_CHECK_FIELD(MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST, number, 53);
