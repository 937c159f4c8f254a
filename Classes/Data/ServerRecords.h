#pragma once

// Records the game server sends, kept byte for byte.
//
// Every record is packed and little-endian, exactly as it stands in its
// message; the store copies it whole and returns it unchanged, fields it does
// not interpret included. The fields are unaligned: read and write them by
// name. The packed attribute makes the compiler refuse a non-const reference
// to one, copy it for a const reference, and warn when its address is taken;
// a member pointer to one, though, reads it as if aligned: do not use them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "server records are read in place");

// Item position of no item.
constexpr std::uint16_t POSITION_NONE = 0xffff;

// The player character.
struct __attribute__((packed)) SAvatarInfoToClient {
    static constexpr const char* kRecordName = "SAvatarInfoToClient";

    char name[37];                     // 0
    std::uint8_t roleKind;             // 37: 1 to 6, the portrait
    std::uint32_t silver;              // 38
    std::uint32_t vigour;              // 42
    std::uint32_t heroSoul;            // 46
    std::uint32_t counter50;           // 50
    std::uint8_t arenaChallengesLeft;  // 54: at most 20 a day
    std::uint8_t freeCollectsUsed;     // 55: free silver collects today (of 15)
    std::uint16_t paidCollectsUsed;    // 56: paid silver collects today
    std::uint8_t bagCellsBought;       // 58
    std::uint8_t petSlotsBought;       // 59
    std::uint32_t currentArea;         // 60: the highest area reached
    std::uint32_t mainLineProgress;    // 64: last main-line map passed
    std::uint32_t hpReserve;           // 68: pools of the cure building
    std::uint32_t spReserve;           // 72
    std::uint8_t helpingUsesLeft;      // 76: helping others compose pets, today
    std::uint16_t lowTalismans;        // 77: catch talismans held
    std::uint16_t middleTalismans;     // 79
    std::uint16_t highTalismans;       // 81
    std::uint8_t trainingPositions;    // 83
    std::uint32_t freeQuickTrainings;  // 84
    std::uint8_t flags;                // 88: see kAvatarFlag...
    std::uint8_t signInReward;         // 89: SignAward.txt "SignRewardID"
    std::uint8_t onlineGift;           // 90: onlineaward.txt "AwardID"
    std::uint8_t vigourPurchases;      // 91: today
    std::uint32_t savedManualStep;     // 92: tutorial step restored after login
    std::uint8_t manualFinished;       // 96: not 0 once the tutorial is complete
    std::uint8_t talismanGift;         // 97: onlineaward.txt "AwardID", 255 none left
    std::uint32_t dragonBalls;         // 98
    std::uint32_t dragonBallRewards;   // 102: claimed up to this mark
    std::uint32_t dragonLandMap;       // 106
    std::uint8_t fruitState;           // 110: 0 the large vigour gift can be taken
    std::uint8_t giftsTakenToday;      // 111: see kDailyGift...
    std::uint8_t levelGiftsTaken;      // 112
    std::uint8_t directRefinesUsed;    // 113: today
    std::uint32_t charmPoints;         // 114: currency of the glamour shop
    std::uint32_t flowers;             // 118
    std::uint16_t fateHunter;          // 122: HuntFate.txt "HunterID"
    std::uint8_t value124;             // 124
    std::uint8_t value125;             // 125
    std::uint32_t value126;            // 126
    std::uint32_t value130;            // 130
};

// Bits of SAvatarInfoToClient::flags.
constexpr std::uint8_t kAvatarFlagSignInTaken = 1;
constexpr std::uint8_t kAvatarFlagDirectEggTrade = 4;
// Bits of SAvatarInfoToClient::giftsTakenToday.
constexpr std::uint8_t kDailyGiftEgg = 1;
constexpr std::uint8_t kDailyGiftSmallVigour = 2;
constexpr std::uint8_t kDailyGiftSilver = 4;
constexpr std::uint8_t kDailyGiftGold = 8;

// The account: the two gold balances and the VIP level.
struct __attribute__((packed)) SPlayerAccountInfoToClient {
    static constexpr const char* kRecordName = "SPlayerAccountInfoToClient";

    std::uint32_t giftGold;    // 0: the coupons
    std::uint32_t boughtGold;  // 4: gold bought with money
    std::uint8_t vipLevel;     // 8
    std::uint32_t recharged;   // 9: gold recharged so far
};

// Cooldowns (seconds, counted down) and online times (milliseconds, counted
// up) that the store's one-second clock keeps current between pushes.
struct __attribute__((packed)) SAvatarCDInfoToClient {
    static constexpr const char* kRecordName = "SAvatarCDInfoToClient";

    std::uint32_t arenaCooldown;        // 0: s
    std::uint32_t onlineGiftTime;       // 4: ms since the online gift started
    std::uint32_t collectCooldown;      // 8: s, silver collecting
    std::uint32_t talismanGiftTime;     // 12: ms since the talisman gift started
    std::uint32_t chatFriendCooldown;   // 16: s
    std::uint32_t resourceWarCooldown;  // 20: s
    std::uint32_t spiritCooldown;       // 24: s
};

// Building values: type * 1000000 + 1000 + level; the seventh is the
// PraSpirit.txt "SpiritID" of the last spirit step done (0 none).
struct __attribute__((packed)) SBuildingInfoToClient {
    static constexpr const char* kRecordName = "SBuildingInfoToClient";

    std::uint32_t mainCity;       // 0
    std::uint32_t trainingHouse;  // 4
    std::uint32_t petRoom;        // 8
    std::uint32_t warehouse;      // 12
    std::uint32_t techRoom;       // 16
    std::uint32_t refiningHouse;  // 20
    std::uint32_t spirit;         // 24
};

// An item the player holds.
struct __attribute__((packed)) SItemInfoToClient {
    static constexpr const char* kRecordName = "SItemInfoToClient";

    std::uint32_t itemType;        // 0: itemtype.txt "Itemtype"
    std::uint16_t position;        // 4: below 100 worn, 100-195 bag, 196-215 fate-stone bag, 216-219 fate slots
    std::uint8_t reserved6[18];    // 6
    std::uint8_t strengthenLevel;  // 24
    std::uint32_t value;           // 25
};

// A pet the player owns; pet 0 is the main character.
struct __attribute__((packed)) SNPCStateInfoToClient {
    static constexpr const char* kRecordName = "SNPCStateInfoToClient";

    std::uint16_t key;               // 0
    std::uint32_t npcType;           // 2: npc.txt "npctype"
    std::uint32_t level;             // 6
    std::uint8_t formationPos;       // 10: 0 not in the battle formation
    std::uint8_t trainingState;      // 11: not 0 while training
    std::uint8_t stateByte;          // 12
    std::uint32_t exp;               // 13
    std::uint32_t hpValue;           // 17
    std::uint32_t spValue;           // 21
    std::uint32_t skill[4];          // 25: skill.txt "SkillID", 0 none
    std::uint16_t aptitude[6];       // 41: HP, SP, attack, defence, speed, perception
    std::uint16_t aptitudeLimit[5];  // 53: HP, SP, attack, defence, speed
    std::uint32_t timedStateLeft;    // 63: ms left of the current timed state
};

// Index of an aptitude in SNPCStateInfoToClient::aptitude and aptitudeLimit.
enum eNPC_APTITUDE {
    APTITUDE_HP = 0,
    APTITUDE_SP,
    APTITUDE_ATTACK,
    APTITUDE_DEFENCE,
    APTITUDE_SPEED,
    APTITUDE_PERCEPTION
};

struct __attribute__((packed)) SFriendInfoToClient {
    static constexpr const char* kRecordName = "SFriendInfoToClient";

    std::uint8_t key;       // 0
    char name[37];          // 1
    std::uint16_t level;    // 38
    std::uint8_t online;    // 40: 0 offline
    std::uint8_t roleKind;  // 41: the portrait
};

struct __attribute__((packed)) SMailInfoToClent {
    static constexpr const char* kRecordName = "SMailInfoToClent";

    std::uint32_t mailId;           // 0
    std::uint8_t type;              // 4: selects the title
    std::uint8_t reserved5[2];      // 5
    char date[18];                  // 7
    std::uint32_t attachmentItem;   // 25: 0 none
    std::uint32_t attachmentCount;  // 29
    std::uint8_t read;              // 33: 1 read
    char body[241];                 // 34
};

struct __attribute__((packed)) SMissionInfo {
    static constexpr const char* kRecordName = "SMissionInfo";

    std::uint8_t key;         // 0
    std::uint32_t missionId;  // 1: mission.txt "MissionID"
    std::uint32_t progress;   // 5
    std::uint8_t state;       // 9: 1 can be handed in, 2 finished
    std::uint8_t kind;        // 10: 1 main line
};

struct __attribute__((packed)) SDragonballInfo {
    static constexpr const char* kRecordName = "SDragonballInfo";

    std::uint8_t key;         // 0
    std::uint32_t missionId;  // 1: Dragonball.txt "ProjectID"
    std::uint32_t count;      // 5: times done today
    std::uint8_t state;       // 9: 2 finished
};

// A trading-house slot.
struct __attribute__((packed)) TradeGoodInfo {
    static constexpr const char* kRecordName = "TradeGoodInfo";

    std::uint64_t goodsId;           // 0: sent back to name the good; 0 for none
    std::uint8_t slot;               // 8: 0 goods bought, waiting to be collected; 1 to 4 sales
    std::uint32_t good;              // 9: top bit set a pet (npc type below), else an item type id
    std::uint32_t price;             // 13: stones
    std::uint32_t timeLeft;          // 17: the sale state: ms until the sale expires; 0 expired, 1 withdrawn
    std::uint16_t aptitude[6];       // 21: a pet's, as in SNPCStateInfoToClient
    std::uint16_t aptitudeLimit[5];  // 33
};

constexpr std::uint32_t kTradeGoodPetBit = 0x80000000u;

// An activity's state.
struct __attribute__((packed)) SSpecialInfoToClient {
    static constexpr const char* kRecordName = "SSpecialInfoToClient";

    std::uint32_t activityId;  // 0: operation.txt "OperationID"
    std::int32_t progress;     // 4
    std::uint8_t state;        // 8: 1 a reward is ready, 2 used up
};

// An activity's opening times, each "yy:mm:dd:hh:mm:ss".
struct __attribute__((packed)) SSpecialTimeToClient {
    static constexpr const char* kRecordName = "SSpecialTimeToClient";

    std::uint32_t activityId;  // 0
    char startTime[27];        // 4
    char endTime[27];          // 31
};

// A chat line: the whole chat message (24,1). Lines the client makes itself
// (announcements, broadcasts) use the same record.
struct __attribute__((packed)) MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT {
    static constexpr const char* kRecordName = "MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT";

    std::uint8_t category = 24;
    std::uint8_t id = 1;
    std::uint8_t forward[8] = {};
    char senderName[39] = {};  // 10
    std::uint8_t channel = 0;  // 49: see eCHAT_CHANNEL
    char otherName[37] = {};   // 50: the other party of a private chat
    char text[150] = {};       // 87
};

enum eCHAT_CHANNEL {
    CHAT_CHANNEL_WORLD = 0,
    CHAT_CHANNEL_PRIVATE = 1,
    CHAT_CHANNEL_SYSTEM = 2,
    CHAT_CHANNEL_ANNOUNCEMENT = 3
};

// A player's running refining: the whole message (21,50), kept as received
// and handed on unchanged to the screen that shows it.
struct __attribute__((packed)) MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO {
    static constexpr const char* kRecordName = "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO";

    std::uint8_t category = 21;
    std::uint8_t id = 50;
    std::uint8_t forward[8] = {};
    std::uint32_t formulaId = 0;  // 10
    std::int64_t timeLeft = 0;    // 14: ms
    char guardians[8][37] = {};   // 22
};

// An arena ladder entry.
struct __attribute__((packed)) sDaysBitAckListStrToClient {
    static constexpr const char* kRecordName = "sDaysBitAckListStrToClient";

    std::int64_t accountId;  // 0
    char name[37];           // 8
    std::uint8_t level;      // 45
    std::uint16_t rank;      // 46: 0 not ranked
};

// An entry of the pet-composing helper list.
struct __attribute__((packed)) SNPCComposeToClient {
    static constexpr const char* kRecordName = "SNPCComposeToClient";

    std::uint32_t used;          // 0: 0 a blank entry
    char name[37];               // 4
    std::uint16_t level;         // 41
    std::int64_t timeLeft;       // 43: ms
    std::uint8_t guardianCount;  // 51
};

// Sizes and the offsets that other code relies on. A record is copied whole
// out of a message, so a wrong size would shift every later field.
#define FC_CHECK_RECORD(Type, bytes)                                                          \
    static_assert(sizeof(Type) == (bytes), #Type " must be " #bytes " bytes");                \
    static_assert(std::is_trivially_copyable<Type>::value, #Type " must be copied as bytes"); \
    static_assert(alignof(Type) == 1, #Type " must be packed")
#define FC_CHECK_FIELD(Type, field, offset) \
    static_assert(offsetof(Type, field) == (offset), #Type "::" #field " must be at byte " #offset)

FC_CHECK_RECORD(SAvatarInfoToClient, 134);
FC_CHECK_FIELD(SAvatarInfoToClient, roleKind, 37);
FC_CHECK_FIELD(SAvatarInfoToClient, silver, 38);
FC_CHECK_FIELD(SAvatarInfoToClient, vigour, 42);
FC_CHECK_FIELD(SAvatarInfoToClient, heroSoul, 46);
FC_CHECK_FIELD(SAvatarInfoToClient, arenaChallengesLeft, 54);
FC_CHECK_FIELD(SAvatarInfoToClient, paidCollectsUsed, 56);
FC_CHECK_FIELD(SAvatarInfoToClient, bagCellsBought, 58);
FC_CHECK_FIELD(SAvatarInfoToClient, currentArea, 60);
FC_CHECK_FIELD(SAvatarInfoToClient, mainLineProgress, 64);
FC_CHECK_FIELD(SAvatarInfoToClient, helpingUsesLeft, 76);
FC_CHECK_FIELD(SAvatarInfoToClient, lowTalismans, 77);
FC_CHECK_FIELD(SAvatarInfoToClient, highTalismans, 81);
FC_CHECK_FIELD(SAvatarInfoToClient, trainingPositions, 83);
FC_CHECK_FIELD(SAvatarInfoToClient, flags, 88);
FC_CHECK_FIELD(SAvatarInfoToClient, savedManualStep, 92);
FC_CHECK_FIELD(SAvatarInfoToClient, manualFinished, 96);
FC_CHECK_FIELD(SAvatarInfoToClient, talismanGift, 97);
FC_CHECK_FIELD(SAvatarInfoToClient, dragonBalls, 98);
FC_CHECK_FIELD(SAvatarInfoToClient, dragonLandMap, 106);
FC_CHECK_FIELD(SAvatarInfoToClient, fruitState, 110);
FC_CHECK_FIELD(SAvatarInfoToClient, directRefinesUsed, 113);
FC_CHECK_FIELD(SAvatarInfoToClient, charmPoints, 114);
FC_CHECK_FIELD(SAvatarInfoToClient, flowers, 118);
FC_CHECK_FIELD(SAvatarInfoToClient, fateHunter, 122);
FC_CHECK_FIELD(SAvatarInfoToClient, value130, 130);

FC_CHECK_RECORD(SPlayerAccountInfoToClient, 13);
FC_CHECK_FIELD(SPlayerAccountInfoToClient, vipLevel, 8);
FC_CHECK_FIELD(SPlayerAccountInfoToClient, recharged, 9);

FC_CHECK_RECORD(SAvatarCDInfoToClient, 28);
FC_CHECK_FIELD(SAvatarCDInfoToClient, resourceWarCooldown, 20);
FC_CHECK_FIELD(SAvatarCDInfoToClient, spiritCooldown, 24);

FC_CHECK_RECORD(SBuildingInfoToClient, 28);
FC_CHECK_FIELD(SBuildingInfoToClient, refiningHouse, 20);
FC_CHECK_FIELD(SBuildingInfoToClient, spirit, 24);

FC_CHECK_RECORD(SItemInfoToClient, 29);
FC_CHECK_FIELD(SItemInfoToClient, position, 4);
FC_CHECK_FIELD(SItemInfoToClient, strengthenLevel, 24);
FC_CHECK_FIELD(SItemInfoToClient, value, 25);

FC_CHECK_RECORD(SNPCStateInfoToClient, 67);
FC_CHECK_FIELD(SNPCStateInfoToClient, npcType, 2);
FC_CHECK_FIELD(SNPCStateInfoToClient, level, 6);
FC_CHECK_FIELD(SNPCStateInfoToClient, formationPos, 10);
FC_CHECK_FIELD(SNPCStateInfoToClient, exp, 13);
FC_CHECK_FIELD(SNPCStateInfoToClient, skill, 25);
FC_CHECK_FIELD(SNPCStateInfoToClient, aptitude, 41);
FC_CHECK_FIELD(SNPCStateInfoToClient, aptitudeLimit, 53);
FC_CHECK_FIELD(SNPCStateInfoToClient, timedStateLeft, 63);

FC_CHECK_RECORD(SFriendInfoToClient, 42);
FC_CHECK_FIELD(SFriendInfoToClient, name, 1);
FC_CHECK_FIELD(SFriendInfoToClient, level, 38);
FC_CHECK_FIELD(SFriendInfoToClient, online, 40);
FC_CHECK_FIELD(SFriendInfoToClient, roleKind, 41);

FC_CHECK_RECORD(SMailInfoToClent, 275);
FC_CHECK_FIELD(SMailInfoToClent, date, 7);
FC_CHECK_FIELD(SMailInfoToClent, attachmentItem, 25);
FC_CHECK_FIELD(SMailInfoToClent, attachmentCount, 29);
FC_CHECK_FIELD(SMailInfoToClent, read, 33);
FC_CHECK_FIELD(SMailInfoToClent, body, 34);

FC_CHECK_RECORD(SMissionInfo, 11);
FC_CHECK_FIELD(SMissionInfo, missionId, 1);
FC_CHECK_FIELD(SMissionInfo, progress, 5);
FC_CHECK_FIELD(SMissionInfo, state, 9);
FC_CHECK_FIELD(SMissionInfo, kind, 10);

FC_CHECK_RECORD(SDragonballInfo, 10);
FC_CHECK_FIELD(SDragonballInfo, missionId, 1);
FC_CHECK_FIELD(SDragonballInfo, count, 5);
FC_CHECK_FIELD(SDragonballInfo, state, 9);

FC_CHECK_RECORD(TradeGoodInfo, 43);
FC_CHECK_FIELD(TradeGoodInfo, goodsId, 0);
FC_CHECK_FIELD(TradeGoodInfo, slot, 8);
FC_CHECK_FIELD(TradeGoodInfo, good, 9);
FC_CHECK_FIELD(TradeGoodInfo, price, 13);
FC_CHECK_FIELD(TradeGoodInfo, timeLeft, 17);
FC_CHECK_FIELD(TradeGoodInfo, aptitude, 21);
FC_CHECK_FIELD(TradeGoodInfo, aptitudeLimit, 33);

FC_CHECK_RECORD(SSpecialInfoToClient, 9);
FC_CHECK_FIELD(SSpecialInfoToClient, progress, 4);
FC_CHECK_FIELD(SSpecialInfoToClient, state, 8);

FC_CHECK_RECORD(SSpecialTimeToClient, 58);
FC_CHECK_FIELD(SSpecialTimeToClient, startTime, 4);
FC_CHECK_FIELD(SSpecialTimeToClient, endTime, 31);

FC_CHECK_RECORD(MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT, 237);
FC_CHECK_FIELD(MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT, senderName, 10);
FC_CHECK_FIELD(MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT, channel, 49);
FC_CHECK_FIELD(MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT, otherName, 50);
FC_CHECK_FIELD(MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT, text, 87);

FC_CHECK_RECORD(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO, 318);
FC_CHECK_FIELD(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO, formulaId, 10);
FC_CHECK_FIELD(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO, guardians, 22);

FC_CHECK_RECORD(sDaysBitAckListStrToClient, 48);
FC_CHECK_FIELD(sDaysBitAckListStrToClient, name, 8);
FC_CHECK_FIELD(sDaysBitAckListStrToClient, level, 45);
FC_CHECK_FIELD(sDaysBitAckListStrToClient, rank, 46);

FC_CHECK_RECORD(SNPCComposeToClient, 52);
FC_CHECK_FIELD(SNPCComposeToClient, name, 4);
FC_CHECK_FIELD(SNPCComposeToClient, level, 41);
FC_CHECK_FIELD(SNPCComposeToClient, timeLeft, 43);
FC_CHECK_FIELD(SNPCComposeToClient, guardianCount, 51);

// The text of a fixed field: up to its first 0 byte or its whole width, so a
// field the server filled to the end reads as its N bytes and no further.
template <std::size_t N>
std::string recordText(const char (&field)[N]) {
    const void* end = std::memchr(field, 0, N);
    return std::string(field, end ? static_cast<const char*>(end) - field : N);
}

// Writes text into a fixed field, cut to N - 1 bytes, the rest filled with 0.
template <std::size_t N>
void setRecordText(char (&field)[N], const std::string& text) {
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}
