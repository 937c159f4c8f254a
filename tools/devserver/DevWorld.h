#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Data/ConfigRecordsItems.h"
#include "Data/ConfigRecordsShops.h"
#include "devserver/CharacterState.h"
#include "devserver/GameRules.h"

namespace engine {
class Dictionary;
class Ref;
class Dictionary;
}

namespace devserver {

enum class ServerState { Open, Maintenance, Busy };

// One game server of the account server's list.
struct ServerEntry {
    std::uint8_t group = 0;
    std::uint16_t id = 0;
    std::string name;  // at most 24 bytes: the list's field is 25 with its terminator
    ServerState state = ServerState::Open;
};

// What one level of a building costs and holds (buildingtype.txt).
struct BuildingRow {
    std::uint32_t silver = 0;            // "Lvup_coin_Req": to reach this level
    std::uint32_t vigour = 0;            // "Lvup_Trop_Req"
    std::uint32_t mapPassed = 0;         // "Lvup_Map_Req": main-line map to pass first, 0 none
    std::uint32_t vigourMax = 0;         // "Trop_Store_Max"
    std::uint32_t silverPerCollect = 0;  // "Coin_Supply_daily" (the main city's)
    // The second "Npc_Store_Max" value: the pet slots to buy.
    std::uint32_t petSlotsBuyable = 0;
    std::uint32_t petsMax = 0;           // "Npc_Store_Max": pets held, the main character among them
    std::uint32_t hpCureMax = 0;         // "HPCureMax" (the main city's): the cure building's reserves
    std::uint32_t spCureMax = 0;         // "SPCureMax"
    std::uint32_t bagCellsBuyable = 0;   // the second "BackpackLattice" value: the bag cells to buy
};

// A character of the world that no account plays: it chats, can be asked as
// a friend and given hit-name money.
struct Resident {
    std::string name;
    std::uint16_t level = 1;
    std::uint8_t portrait = 1;  // 1 to 6, as a character's
    bool online = true;
    std::string line;  // said in the world channel to whoever enters the game; empty: nothing
};

// What the shops need of an item (itemtype.txt).
struct ItemRow {
    std::uint32_t subtype = 0;
    std::uint32_t dValue = 0;  // "D_value": for a pet card (subtype 101) its npc type, for a box its "Box_id"
    std::uint32_t coinCost = 0;  // "Coin_cost", silver
    std::uint32_t goldCost = 0;  // "Gold_cost", stones
    std::uint32_t coinReturn = 0;  // "Coin_return": silver for a sale, 0 not sold
    std::uint32_t reqLevel = 0;    // "Req_lv": the main-city level its use needs; a fate stone's wearer's level
    std::uint32_t upExp = 0;       // "UpExp": a fate stone's experience to its next level, 0 at its top
};

// A fate-stone alchemist (HuntFate.txt): the stones it refines and their
// chances (of 10000), its chance of handing over to the next one, its prices.
struct HunterRow {
    std::uint32_t id = 0;               // "HunterID"
    std::vector<std::uint32_t> stones;  // "Fatein"
    std::vector<std::uint32_t> rates;   // "FateRate"
    std::uint32_t upRate = 0;           // "UpRate"
    std::uint32_t silver = 0;           // "CoinSpent"
    std::uint32_t soul = 0;             // "SoulSpent"
};

// A box of box.txt: with "AllorOne" 2 it gives every reward, else the first.
struct BoxRow {
    std::uint32_t allOrOne = 0;               // "AllorOne"
    std::uint32_t roomNeeded = 0;             // "BagroomReq"
    std::vector<GLOBAL_ITEM_REWARD> rewards;  // "Itemtype" with "Itemcounts"
};

// A row of the goods of a shop (shop.txt, mall.txt, Charmall.txt).
struct GoodsRow {
    std::uint32_t id = 0;               // "ShopID", "MallID", "CharMallID"
    std::uint32_t petRoomLevel = 0;     // "PethouseLv" (shop.txt)
    std::uint32_t vipLevel = 0;         // "VIPLvReq" (the malls)
    std::vector<std::uint32_t> items;   // "Itemlist"
    std::vector<std::uint32_t> prices;  // "CharmCostlist", prestige by position (Charmall.txt)
    std::uint32_t discount = 100;       // "Discount", percent (mall.txt)
};

// A timed gift (onlineaward.txt): the online-time gifts of the day and the
// talisman gifts, each due after its minutes of online time.
struct OnlineAwardRow {
    std::uint32_t minutes = 0;                // "Lastingonline"
    std::vector<GLOBAL_ITEM_REWARD> rewards;  // "Awardtype" with "Foraward"
    std::uint8_t next = 0;                    // "NextAward": the gift after this one, 0 none
};

// A mission (mission.txt): its rewards, an amount below 0 per main-city
// level, and the main-line mission that follows it.
struct MissionRow {
    struct Reward {
        std::uint32_t item = 0;
        std::int32_t amount = 0;
    };
    std::vector<Reward> rewards;  // "Rewardtype" with "ForReward"
    std::uint32_t next = 0;       // the first of "NextMission", 0 none
};

// A daily mission a new character starts with.
struct DailyMissionStart {
    std::uint32_t id = 0;  // mission.txt "MissionID"
    std::uint32_t progress = 0;
    std::uint8_t state = 0;  // 1 completed, to be claimed
};

// Another player's offer in the trading house (the world's "TradeHouse").
struct TradeOffer {
    std::uint64_t goodsId = 0;   // from 1, in the world file's order
    std::uint32_t good = 0;      // the kind and type word: the top bit and an npc type for a pet, else an item type
    std::uint32_t price = 0;     // stones
    std::uint16_t aptitude = 0;  // a pet's six aptitudes
    std::uint16_t aptitudeLimit = 0;  // and the maxima of the first five
};

// A dragon-ball task (Dragonball.txt): the balls each time done gives and
// the quick-go code that leads where it is done.
struct DragonBallRow {
    std::uint32_t forReward = 0;    // "ForReward"
    std::uint32_t wannaNumber = 0;  // "WannaNumber": times a day
    std::uint32_t jumpTo = 0;       // "JumpTo"
};

// A recharge offer of nintyone.txt, by its "Beentype".
struct RechargeOffer {
    std::uint32_t price = 0;       // "BeenCount", yuan
    std::uint32_t goldCount = 0;   // "GoldCount": bought stones
    std::uint32_t goldReward = 0;  // "GoldReward": gift stones on top
};

// A refining another player runs (the world's "Refinings"), as the server
// starts it.
struct WorldRefining {
    std::string owner;            // at most 36 bytes
    std::uint16_t level = 1;      // the owner's
    std::uint32_t formulaId = 0;  // formula.txt "FormulaID"
    std::uint32_t minutes = 0;    // left when the server starts
    std::vector<std::string> custodians;  // at most 8, each at most 36 bytes
};

// A player of the world that has hit the world boss (the world's
// "WorldBossDamage"), ranked with the characters in the damage list.
struct WorldBossHit {
    std::string name;  // at most 40 bytes: the list's field is 41 with its terminator
    std::uint32_t damage = 0;
};

// A player of the arena's ladder that no account plays (the world's "Arena").
struct ArenaBot {
    std::string name;  // at most 36 bytes
    std::uint8_t level = 1;
    std::uint16_t rank = 0;               // from 1, each once
    std::array<std::uint32_t, 3> pets{};  // npc types fought at their npc.txt level; 0 an empty place
};

// A resource point another player holds as the server starts (the world's
// "ResourceHolders"); the holder's account id is none of the accounts'.
struct ResourceHolder {
    std::uint32_t point = 0;  // ResourcesWar.txt "ResourcesID"
    std::string name;         // at most 36 bytes
    std::int64_t accountId = 0;
};

// An open team of a team-battle stage as the server starts (the world's "Teams").
struct WorldTeam {
    std::uint32_t stage = 0;  // PVE.txt "PVEID" of a team-battle stage
    std::uint32_t id = 0;     // from 1, in the world file's order
    std::string name;         // at most 36 bytes
    std::uint8_t portrait = 1;
    std::uint8_t members = 1;  // 1 to 3
    std::uint32_t order = 0;
};

// A player who joins a team the character creates, in turn (the world's
// "TeamMates"), and fights with the pets given.
struct TeamMate {
    std::string name;  // at most 36 bytes
    std::uint8_t portrait = 1;
    std::uint16_t level = 1;
    std::vector<std::uint32_t> pets;  // npc types, at most 3
};

// What the gateway's character-creation check says of a name.
enum class NameVerdict {
    Accepted,
    Illegal,  // control bytes, broken UTF-8 or a sensitive word: refusal 2
    Invalid,  // empty, or longer than the client allows: refusal 3
};

// The world the development server plays: its server list and what a new
// character starts with, from a world file (a plist, see world.plist) checked
// against the shipped configuration tables ("Config/*.txt" under the resource
// folder). Read once at start; afterwards only read, from any thread.
class DevWorld {
public:
    // False, with `error` naming the first problem, when the file or a table
    // is missing or the world names something the tables lack.
    bool load(const std::string& worldFile, const std::string& resourcesDir, std::string& error);
    bool loadFromText(const std::string& worldPlist, const std::string& resourcesDir, std::string& error);

    const std::vector<ServerEntry>& servers() const { return m_servers; }
    const ServerEntry* findServer(std::uint16_t id) const;
    // 0 tells the client that its saved list is current: no list is sent.
    std::uint32_t serverListVersion() const { return m_serverListVersion; }
    // Records per list packet.
    std::size_t serversPerPacket() const { return m_serversPerPacket; }
    // A client reporting an older version at server choice is told to update.
    std::int64_t minimumClientVersion() const { return m_minimumClientVersion; }
    // Six two-digit fields "yy:mm:dd:hh:mm:ss".
    const std::string& openServerTime() const { return m_openServerTime; }

    // The main character's npc type for a portrait 1 to 6; 0 for any other.
    std::uint32_t roleNpcType(int headIndex) const;
    NameVerdict checkCharacterName(const std::string& name) const;
    // Whether the text holds a sensitive word, spaces between its bytes
    // ignored, as the client checks it.
    bool isSensitive(const std::string& text) const;

    // A new character as the world starts it.
    CharacterState newCharacter(const std::string& name, std::uint8_t headIndex) const;

    // The client's rules on the shipped tables: stats, damage, maps, drops, levels.
    const GameRules& rules() const { return m_rules; }
    // The world's residents (who chat and can be befriended).
    const std::vector<Resident>& residents() const { return m_residents; }
    const Resident* findResident(const std::string& name) const;
    // Announced (24,2) to whoever enters the game; empty: nothing.
    const std::string& announcement() const { return m_announcement; }

    // The rules the game requests are checked by, from the shipped tables.
    // The row of a building value (type * 1000000 + 1000 + level), or nullptr.
    const BuildingRow* building(std::uint32_t value) const;
    // Vigour refills a day at a VIP level ("BuyTroptimes" of vip.txt).
    std::uint32_t vigourRefillsPerDay(std::uint32_t vipLevel) const;
    // Stones for the day's n-th refill at a main-city level: the times.txt row
    // of the client's price rule; 0 when there is none (no refill is sold).
    std::uint32_t vigourPrice(std::uint32_t mainCityLevel, std::uint32_t n) const;
    // The timed gift of an "AwardID", or nullptr.
    const OnlineAwardRow* onlineAward(std::uint32_t awardId) const;
    // Silver collecting: the seconds between free collects, the paid collects
    // a day at a VIP level ("TaxesTimes" of vip.txt), and the stones for the
    // paid collect after `used` ones (the times.txt row of the client's rule).
    std::uint32_t collectCooldownSeconds() const { return m_collectCooldownSeconds; }
    std::uint32_t paidCollectsPerDay(std::uint32_t vipLevel) const;
    std::uint32_t paidCollectPrice(std::uint32_t used) const;
    // What the lucky egg of an item id draws, in turn (itemtype.txt ids); nullptr
    // for an egg the world does not draw.
    const std::vector<std::uint32_t>* luckyEggItems(std::uint32_t eggId) const;

    // Bag cells at a warehouse value (the first "BackpackLattice" piece), before any bought.
    std::uint32_t bagCells(std::uint32_t warehouseValue) const;
    // The mission of a "MissionID", or nullptr.
    const MissionRow* mission(std::uint32_t missionId) const;
    // The kind of a mission: 1 main line, 3 daily, 0 any other.
    static std::uint8_t missionKind(std::uint32_t missionId);
    // A mission's rewards at a main-city level.
    std::vector<GLOBAL_ITEM_REWARD> missionRewards(const MissionRow& row, std::uint32_t mainCityLevel) const;
    // The sign-in reward of a "SignRewardID" (SignAward.txt), or nullptr.
    const GLOBAL_ITEM_REWARD* signInReward(std::uint32_t signRewardId) const;
    // The dragon-ball task of a "ProjectID", or nullptr.
    const DragonBallRow* dragonBallTask(std::uint32_t projectId) const;
    // The first task whose quick-go code is `jumpTo`, 0 none.
    std::uint32_t dragonBallTaskJumpingTo(std::uint32_t jumpTo) const;
    // The rewards of an operation.txt "OperationID", or nullptr.
    const std::vector<GLOBAL_ITEM_REWARD>* operationRewards(std::uint32_t operationId) const;
    // The item the daily egg gift gives, 0 none.
    std::uint32_t dailyEgg() const { return m_dailyEgg; }
    // Whether itemtype.txt has the item.
    bool isItem(std::uint32_t itemType) const { return m_items.count(itemType) != 0; }
    // The item's row, or nullptr.
    const ItemRow* item(std::uint32_t itemType) const;
    // The alchemists in table order; one by "HunterID" (nullptr for none) and the one after it (itself at the end).
    const std::vector<HunterRow>& hunters() const { return m_hunters; }
    const HunterRow* hunter(std::uint32_t hunterId) const;
    const HunterRow* nextHunter(std::uint32_t hunterId) const;
    // The box of a "Box_id" (box.txt), or nullptr.
    const BoxRow* box(std::uint32_t boxId) const;
    // Whether npc.txt has the npc type; its "Series" (10 the main character's), 0 when it has not.
    bool isNpc(std::uint32_t npcType) const { return m_npcs.count(npcType) != 0; }
    std::uint32_t npcSeries(std::uint32_t npcType) const;
    // A pet of that key as the tables make it, with the aptitudes and maxima given (the
    // perception maximum is the table's), out of the line-up; at that level, 0 its npc.txt level.
    SNPCStateInfoToClient petOf(std::uint16_t key, std::uint32_t npcType, const std::uint16_t (&aptitude)[6],
                                const std::uint16_t (&aptitudeLimit)[5], std::uint32_t level = 0) const;
    // The others' running refinings as the server starts.
    const std::vector<WorldRefining>& refinings() const { return m_refinings; }
    // The world boss open now (a worldboss.txt "BossType", 0 none) and the others' damage to it.
    std::uint32_t openWorldBoss() const { return m_openWorldBoss; }
    const std::vector<WorldBossHit>& worldBossDamage() const { return m_worldBossDamage; }
    // The trading house: the others' offers as the server starts, and how long a sale runs.
    const std::vector<TradeOffer>& tradeOffers() const { return m_tradeOffers; }
    std::uint32_t saleSeconds() const { return m_saleSeconds; }
    // A row of shop.txt, mall.txt or Charmall.txt by its key, or nullptr.
    const GoodsRow* shopRow(std::uint32_t shopId) const;
    const GoodsRow* mallRow(std::uint32_t mallId) const;
    const GoodsRow* glamourRow(std::uint32_t charMallId) const;
    // The first mall.txt row of a tab (MallID / 10000), or nullptr.
    const GoodsRow* firstMallRow(std::uint32_t tab) const;
    // Whether pets of that npc type are the main character (the hero series).
    bool isMainCharacter(std::uint32_t npcType) const;
    // The npc type's "Qual" and "Perc_Qual_Max", 0 without a row.
    std::uint32_t npcQuality(std::uint32_t npcType) const;
    std::uint32_t perceptionLimit(std::uint32_t npcType) const;
    // Refinings with silver alone a day at a VIP level ("DirRefTimes"), 0 without a row.
    std::uint32_t silverRefinesPerDay(std::uint32_t vipLevel) const;
    // A new pet of the world's aptitudes at a level (the world's pet level unless given), at full health and
    // spirit.
    SNPCStateInfoToClient newPet(std::uint16_t key, std::uint32_t npcType, std::uint8_t formation,
                                 std::uint32_t level) const;
    SNPCStateInfoToClient newPet(std::uint16_t key, std::uint32_t npcType, std::uint8_t formation) const {
        return newPet(key, npcType, formation, m_petLevel);
    }

    // The offer of a "Beentype", or nullptr.
    const RechargeOffer* rechargeOffer(std::uint32_t id) const;
    // The highest VIP level whose "PayGoldReq" the stones recharged reach.
    std::uint8_t vipLevelFor(std::uint32_t recharged) const;

    // The random-monster roulettes: the slots (0 to 11) explorations stop on, in turn.
    static constexpr std::uint32_t kRouletteSlots = 12;
    const std::vector<std::uint32_t>& rouletteSlots() const { return m_rouletteSlots; }
    // The arena: the world's bots, by rank, whose ids count from kArenaBotFirstId; the
    // challenges a new character has left today.
    static constexpr std::int64_t kArenaBotFirstId = 900000001;
    const std::vector<ArenaBot>& arenaBots() const { return m_arenaBots; }
    // The battle modes: the points others hold, the open teams, the team mates.
    const std::vector<ResourceHolder>& resourceHolders() const { return m_resourceHolders; }
    const ResourceHolder* resourceHolder(std::uint32_t point) const;
    const std::vector<WorldTeam>& teams() const { return m_teams; }
    const std::vector<TeamMate>& teamMates() const { return m_teamMates; }

    // Payments: the number billing text messages go to, and how long after
    // the vendor's or the operator's part an order is confirmed (0: never).
    const std::string& smsBillingNumber() const { return m_smsBillingNumber; }
    std::uint32_t confirmAfterSeconds() const { return m_confirmAfterSeconds; }

private:
    struct NpcRow {
        std::uint32_t level = 1;
        std::uint32_t series = 0;
        std::array<std::uint32_t, 4> skills{};
        std::uint32_t hpBone = 0;
        std::uint32_t spBone = 0;
        std::uint32_t quality = 0;          // "Qual"
        std::uint32_t perceptionLimit = 0;  // "Perc_Qual_Max"
    };
    struct Tables;
    bool readTables(const std::string& resourcesDir, Tables& tables, std::string& error);
    void readLuckyEggs(const engine::Ref* object, std::string& error);
    bool readResidents(const engine::Dictionary* root, std::string& error);
    bool readMails(const engine::Dictionary* start, std::string& error);
    bool readTradeHouse(const engine::Dictionary* root, std::string& error);
    bool readDragonBallTasks(const engine::Dictionary* start, std::string& error);
    bool readActivities(const engine::Dictionary* start, std::string& error);
    bool readSparePets(const engine::Dictionary* start, std::string& error);
    bool readRefinings(const engine::Dictionary* root, std::string& error);
    bool readWorldBoss(const engine::Dictionary* root, std::string& error);
    // The battle modes' keys: the roulette's slots, the arena's ladder.
    bool readModes(const engine::Dictionary* root, std::string& error);
    bool readArena(const engine::Dictionary* root, std::string& error);
    bool readBattleModes(const engine::Dictionary* root, std::string& error);

    std::vector<ServerEntry> m_servers;
    std::uint32_t m_serverListVersion = 1;
    std::size_t m_serversPerPacket = 6;
    std::int64_t m_minimumClientVersion = 0;
    std::string m_openServerTime;

    std::array<std::uint32_t, 6> m_roles{};
    std::uint32_t m_silver = 0;
    std::uint32_t m_soul = 0;
    std::uint32_t m_giftGold = 0;
    std::uint32_t m_boughtGold = 0;
    std::uint32_t m_vigour = 0;
    std::uint32_t m_trainingPositions = 1;
    std::uint32_t m_freeQuickTrainings = 0;
    std::uint32_t m_area = 0;
    std::uint32_t m_startingPet = 0;
    std::uint16_t m_aptitude = 0;
    std::uint16_t m_aptitudeLimit = 0;
    std::vector<std::uint32_t> m_bagItems;
    std::vector<std::uint32_t> m_fateStones;  // from position 196
    std::uint32_t m_hunter = 0;               // 0: the first alchemist
    std::uint32_t m_firstMission = 0;
    std::uint32_t m_mainLineProgress = 0;
    std::uint32_t m_buildingLevel = 1;
    std::uint32_t m_petLevel = 0;  // 0: each pet at its npc.txt level
    std::uint32_t m_heroLevel = 0;  // 0: the main character at m_petLevel's
    std::vector<std::uint32_t> m_petEggs;
    // Pets outside the line-up, each at its level (0: the world's PetLevel).
    struct SparePet {
        std::uint32_t npcType = 0;
        std::uint32_t level = 0;
    };
    std::vector<SparePet> m_sparePets;
    std::uint8_t m_custodianTurns = 0;  // custodian turns left today
    std::vector<WorldRefining> m_refinings;
    std::uint32_t m_openWorldBoss = 1001;
    std::vector<WorldBossHit> m_worldBossDamage;
    std::vector<ResourceHolder> m_resourceHolders;
    std::vector<WorldTeam> m_teams;
    std::vector<TeamMate> m_teamMates;
    bool m_tutorialFinished = false;
    std::uint32_t m_onlineGift = 101;
    std::uint32_t m_onlineMinutes = 0;
    std::uint32_t m_talismanGift = 255;
    std::uint32_t m_talismanMinutes = 0;
    std::uint32_t m_charmPoints = 0;
    bool m_discountMallOpened = false;
    std::vector<DailyMissionStart> m_dailyMissions;
    std::uint32_t m_dragonBallRewards = 0;
    std::vector<SDragonballInfo> m_dragonBallTasks;
    std::uint32_t m_dragonLandMap = 40001;
    bool m_dragonBallOpen = true;
    std::vector<SSpecialTimeToClient> m_activityTimes;
    std::vector<SSpecialInfoToClient> m_activities;
    bool m_fruitRipe = false;
    std::uint32_t m_signInDay = 101;
    std::uint32_t m_dailyEgg = 0;
    std::uint32_t m_dragonBalls = 0;
    std::uint8_t m_vipLevel = 0;
    std::uint32_t m_hpReserve = 0;
    std::uint32_t m_spReserve = 0;
    std::uint32_t m_collectCooldownSeconds = 300;
    std::map<std::uint32_t, std::vector<std::uint32_t>> m_luckyEggs;  // egg item id -> what it draws
    std::vector<std::string> m_friends;  // resident names
    std::uint32_t m_blessingItems = 0;
    std::vector<SMailInfoToClent> m_mails;
    std::vector<Resident> m_residents;
    std::string m_announcement;
    std::vector<TradeOffer> m_tradeOffers;
    std::uint32_t m_saleSeconds = 86400;
    std::vector<std::uint32_t> m_rouletteSlots;
    std::vector<ArenaBot> m_arenaBots;
    std::uint8_t m_arenaChallenges = 15;

    std::map<std::uint32_t, NpcRow> m_npcs;
    std::map<std::uint32_t, BuildingRow> m_buildings;
    std::map<std::uint32_t, std::uint32_t> m_vigourRefills;  // VIP level -> refills a day
    std::map<std::uint32_t, std::uint32_t> m_vipNeeds;       // VIP level -> "PayGoldReq"
    std::map<std::uint32_t, RechargeOffer> m_offers;
    std::string m_smsBillingNumber = "10658008";
    std::uint32_t m_confirmAfterSeconds = 2;
    std::map<std::uint32_t, std::uint32_t> m_prices;         // times.txt "TimesID" -> "T_Value"
    std::vector<GLOBAL_TIMES_INFO> m_timesRows;              // "TimesID" and "Time", in table order
    std::map<std::uint32_t, std::uint32_t> m_paidCollects;   // VIP level -> paid collects a day
    std::map<std::uint32_t, std::uint32_t> m_silverRefines;  // VIP level -> silver refinings a day
    std::map<std::uint32_t, OnlineAwardRow> m_onlineAwards;  // by "AwardID"
    std::map<std::uint32_t, std::uint32_t> m_bagCells;       // warehouse value -> cells
    std::map<std::uint32_t, ItemRow> m_items;
    std::vector<HunterRow> m_hunters;
    std::map<std::uint32_t, BoxRow> m_boxes;
    std::map<std::uint32_t, GoodsRow> m_shopRows;  // ordered by key, as the client reads them
    std::map<std::uint32_t, GoodsRow> m_mallRows;
    std::map<std::uint32_t, GoodsRow> m_glamourRows;
    std::map<std::uint32_t, MissionRow> m_missions;          // by "MissionID"
    std::map<std::uint32_t, GLOBAL_ITEM_REWARD> m_signIn;    // by "SignRewardID"
    std::map<std::uint32_t, DragonBallRow> m_dragonBallRows;                      // by "ProjectID"
    std::vector<std::uint32_t> m_dragonBallOrder;                                 // the ids in table order
    std::map<std::uint32_t, std::vector<GLOBAL_ITEM_REWARD>> m_operationRewards;  // by "OperationID"
    std::vector<std::string> m_sensitiveWords;
    GameRules m_rules;
};

}  // namespace devserver
