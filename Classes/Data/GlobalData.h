#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Data/BattleRecords.h"
#include "Data/BroadcastRecords.h"
#include "Data/ConfigCatalogue.h"
#include "Data/ConfigRecordsEvents.h"
#include "Data/ConfigRecordsItems.h"
#include "Data/ConfigRecordsMissions.h"
#include "Data/ConfigRecordsPets.h"
#include "Data/ConfigRecordsShopPages.h"
#include "Data/ConfigRecordsShops.h"
#include "Data/ConfigRecordsWorld.h"
#include "Data/ConfigTable.h"
#include "Data/DetailRecords.h"
#include "Data/PlayerStateTypes.h"
#include "Data/RuleTypes.h"
#include "Data/ServerRecords.h"
#include "engine/base/Array.h"
#include "engine/base/ByteBuffer.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/String.h"

namespace coreframework {
class CFDate;
class CFMessageReader;
class FrameTimer;
}
namespace engine {
class Sprite;
}

// The one store of the client: the configuration tables and the records read
// from them, the mirror of the player's state, and the rules the screens use.
//
// Sources by concern: GlobalData.cpp (the store's life), GlobalDataTables.cpp
// (table files and lookups), GlobalDataConfig*.cpp (configuration records by
// family), GlobalDataPlayer.cpp (the player's state), GlobalDataClock.cpp (the
// cooldown clock).
class GlobalData : public engine::Ref {
public:
    // The store, created (and every table loaded) on first use.
    static GlobalData* sharedData();
    // Destroys the store; a later sharedData builds a new one.
    static void releaseData();

    // ---------------------------------------------------------------- tables
    // A table file relative to the resource root ("Config/npc.txt"); never null,
    // empty when the file is missing or has no data rows. Autoreleased.
    static ConfigTable* loadTableFromExcelTextFile(const std::string& path);
    // The rows ordered by key (see ConfigTable::sortedBy); null for no rows.
    static ConfigTable* sortTable(const ConfigTable* table, std::string_view keyColumn, bool descending);
    static const ConfigRow* selectOneFormTableByUniqueKey(const ConfigTable* table, std::string_view keyColumn,
                                                          std::int64_t key);
    static const ConfigRow* selectOneFormTable(const ConfigTable* table, std::string_view column,
                                               std::string_view text);
    // Every row whose cell equals the text, in table order; empty when none.
    static std::vector<const ConfigRow*> selectFromTable(const ConfigTable* table, std::string_view column,
                                                         std::string_view text);

    using ConfigTables = std::array<engine::RefPtr<ConfigTable>, CONFIG_TABLE_COUNT>;
    // Loads the catalogue through the engine's file lookup, ordering the keyed
    // tables. An ordered table without rows is kept empty (and logged).
    static void loadConfigCatalogue(ConfigTables& tables);
    // The same with each file of the catalogue ("Config/npc.txt") read by
    // `read`; a table it cannot read (null) stays empty.
    static void loadConfigCatalogue(ConfigTables& tables,
                                    const std::function<ConfigTable*(const std::string& file)>& read);

    // The loaded tables themselves (never null).
    ConfigTable* getConfigTable(ConfigTableIndex index) const { return m_tables[index].get(); }
    virtual ConfigTable* getBuildingTypeTable() const { return getConfigTable(CONFIG_BUILDINGTYPE); }
    virtual ConfigTable* getFormatStringTable() const { return getConfigTable(CONFIG_FORMATSTRING); }
    virtual ConfigTable* getNPCTable() const { return getConfigTable(CONFIG_NPC); }
    virtual ConfigTable* getItemTypeTable() const { return getConfigTable(CONFIG_ITEMTYPE); }
    virtual ConfigTable* getTechTable() const { return getConfigTable(CONFIG_TECH); }
    virtual ConfigTable* getStrengthenActiveTable() const { return getConfigTable(CONFIG_STRENGTHENACTIVE); }
    virtual ConfigTable* getStrentheningTable() const { return getConfigTable(CONFIG_STRENTHENING); }
    virtual ConfigTable* getAttributeTable() const { return getConfigTable(CONFIG_ATTRIBUTE); }
    virtual ConfigTable* getBuffTable() const { return getConfigTable(CONFIG_BUFF); }
    virtual ConfigTable* getDropItem() const { return getConfigTable(CONFIG_DROPITEM); }
    virtual ConfigTable* getSeriesConficientTable() const { return getConfigTable(CONFIG_SERIESCONFICIENT); }
    virtual ConfigTable* getSkillTable() const { return getConfigTable(CONFIG_SKILL); }
    virtual ConfigTable* getLevelUpTable() const { return getConfigTable(CONFIG_LVUPEXP); }
    virtual ConfigTable* getSystemOpenTable() const { return getConfigTable(CONFIG_SYSTEMOPEN); }
    virtual ConfigTable* getMapTable() const { return getConfigTable(CONFIG_MAP); }
    virtual ConfigTable* getAreaTable() const { return getConfigTable(CONFIG_AREA); }
    virtual ConfigTable* getPVETable() const { return getConfigTable(CONFIG_PVE); }
    virtual ConfigTable* getRotaryTable() const { return getConfigTable(CONFIG_ROTARY); }
    virtual ConfigTable* getAreaModel() const { return getConfigTable(CONFIG_AREAMODEL); }
    virtual ConfigTable* getSystemIntroduction() const { return getConfigTable(CONFIG_UIDETAIL); }
    virtual ConfigTable* getSecretaryTable() const { return getConfigTable(CONFIG_SECRETARY); }
    virtual ConfigTable* getForceManualTable() const { return getConfigTable(CONFIG_BLACKS); }
    virtual ConfigTable* getShopTable() const { return getConfigTable(CONFIG_SHOP); }
    virtual ConfigTable* getMallTable() const { return getConfigTable(CONFIG_MALL); }
    virtual ConfigTable* getGlamourMallTable() const { return getConfigTable(CONFIG_CHARMALL); }
    virtual ConfigTable* getBoxTable() const { return getConfigTable(CONFIG_BOX); }
    virtual ConfigTable* getMissionTable() const { return getConfigTable(CONFIG_MISSION); }
    virtual ConfigTable* getFomulaTable() const { return getConfigTable(CONFIG_FORMULA); }
    virtual ConfigTable* getTimesTable() const { return getConfigTable(CONFIG_TIMES); }
    virtual ConfigTable* getVIPTable() const { return getConfigTable(CONFIG_VIP); }
    virtual ConfigTable* getManualTable() const { return getConfigTable(CONFIG_MANUAL); }
    virtual ConfigTable* getOperationTable() const { return getConfigTable(CONFIG_OPERATION); }
    virtual ConfigTable* getWorldBossTable() const { return getConfigTable(CONFIG_WORLDBOSS); }
    virtual ConfigTable* getSignAwardTable() const { return getConfigTable(CONFIG_SIGNAWARD); }
    virtual ConfigTable* getOnlineAwardTable() const { return getConfigTable(CONFIG_ONLINEAWARD); }
    virtual ConfigTable* getArenaTable() const { return getConfigTable(CONFIG_ARENA); }
    virtual ConfigTable* get91ShopTable() const { return getConfigTable(CONFIG_NINTYONE); }
    virtual ConfigTable* getAnnouncementTable() const { return getConfigTable(CONFIG_ANNOUNCEMENT); }
    virtual ConfigTable* getRandomNameTable() const { return getConfigTable(CONFIG_RANDOMNAME); }
    virtual ConfigTable* getDragonBallTable() const { return getConfigTable(CONFIG_DRAGONBALL); }
    virtual ConfigTable* getResourcesWar() const { return getConfigTable(CONFIG_RESOURCESWAR); }
    virtual ConfigTable* getMovieTable() const { return getConfigTable(CONFIG_MOVIE); }
    virtual ConfigTable* getSensitive() const { return getConfigTable(CONFIG_SENSITIVEWORDS); }
    virtual ConfigTable* getSpiritTable() const { return getConfigTable(CONFIG_PRASPIRIT); }
    virtual ConfigTable* getAndroidPayTable() const { return getConfigTable(CONFIG_ANDROIDPREPAID); }
    virtual ConfigTable* getHuntFateTable() const { return getConfigTable(CONFIG_HUNTFATE); }

    // ---------------------------------------------------------- player state
    // The mirror of the logged-in player's state as the server sends it, and
    // the values screens hand to one another. Getters return copies (the
    // retained objects and the billboard array excepted); update and delete
    // act on the first entry whose key matches and change nothing when none
    // does. GlobalDataPlayer.cpp; the cooldown clock in GlobalDataClock.cpp.

    virtual std::int64_t getAccountID() const { return m_accountID; }
    virtual void setAccountID(std::int64_t id) { m_accountID = id; }
    virtual engine::String* getGatewayIP() const { return m_gatewayIP.get(); }
    virtual void setGatewayIP(engine::String* address) { m_gatewayIP = address; }
    virtual std::uint16_t getGatewayPort() const { return m_gatewayPort; }
    virtual void setGatewayPort(std::uint16_t port) { m_gatewayPort = port; }
    virtual std::uint32_t getBattleEnterAreaID() const { return m_battleEnterAreaID; }
    virtual void setBattleEnterAreaID(std::uint32_t id) { m_battleEnterAreaID = id; }
    virtual std::uint32_t getFunctionEnterID() const { return m_functionEnterID; }
    virtual void setFunctionEnterID(std::uint32_t id) { m_functionEnterID = id; }
    // The mission whose battle or jump is under way.
    virtual GLOBAL_MISSION_INFO getLastMission() const { return m_lastMission; }
    virtual void setLastMission(const GLOBAL_MISSION_INFO& mission) { m_lastMission = mission; }
    virtual bool getIgnoreCloseSocket() const { return m_ignoreCloseSocket; }
    virtual void setIgnoreCloseSocket(bool ignore) { m_ignoreCloseSocket = ignore; }
    virtual bool getSwitchAccount() const { return m_switchAccount; }
    virtual void setSwitchAccount(bool switching) { m_switchAccount = switching; }
    virtual std::uint32_t get91ShopBuyID() const { return m_shopBuyID91; }
    virtual void set91ShopBuyID(std::uint32_t id) { m_shopBuyID91 = id; }
    virtual engine::String* get91ShopSerial() const { return m_shopSerial91.get(); }
    virtual void set91ShopSerial(engine::String* serial) { m_shopSerial91 = serial; }
    virtual std::int64_t getUnreadChatMsg() const { return m_unreadChatMsg; }
    virtual void setUnreadChatMsg(std::int64_t count) { m_unreadChatMsg = count; }
    virtual std::vector<SItemInfoToClient> getNewItemList() const { return m_newItemList; }
    virtual bool getMovieShown() const { return m_movieShown; }
    virtual void setMovieShown(bool shown) { m_movieShown = shown; }
    virtual std::int32_t getServerGroup() const { return m_serverGroup; }
    virtual void setServerGroup(std::int32_t group) { m_serverGroup = group; }
    virtual std::int32_t getServerID() const { return m_serverID; }
    virtual void setServerID(std::int32_t id) { m_serverID = id; }
    virtual bool getDiscountMallOpened() const { return m_discountMallOpened; }
    virtual void setDiscountMallOpened(bool opened) { m_discountMallOpened = opened; }
    // The billboard queue itself, not a copy.
    virtual engine::Array* getBillboardStrings() const { return m_billboardStrings.get(); }
    virtual SPlayerBattleInfoToClient getBattleInfo() const { return m_battleInfo; }
    virtual MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN getBattleResult() const { return m_battleResult; }
    virtual void setBattleResult(const MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN& result) {
        m_battleResult = result;
    }
    virtual MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN_TEAMBATTLE getTeamBattleResult() const {
        return m_teamBattleResult;
    }
    virtual void setTeamBattleResult(const MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN_TEAMBATTLE& result) {
        m_teamBattleResult = result;
    }
    virtual std::vector<SCOMMAND> getBattleCommandList() const { return m_battleCommandList; }
    virtual bool getIsMainLineBattle() const { return m_isMainLineBattle; }
    virtual void setIsMainLineBattle(bool mainLine) { m_isMainLineBattle = mainLine; }

    virtual bool getGameDataLoaded() const { return m_gameDataLoaded; }
    virtual void setGameDataLoaded(bool loaded) { m_gameDataLoaded = loaded; }
    // The server's opening time: 18 bytes of "yy:mm:dd:hh:mm:ss" text.
    virtual engine::ByteBuffer* getOpenServerTimer() const { return m_openServerTimer.get(); }
    virtual void setOpenServerTimer(engine::ByteBuffer* time) { m_openServerTimer = time; }
    virtual SAvatarInfoToClient getAvatarInfo() const { return m_avatarInfo; }
    virtual void setAvatarInfo(const SAvatarInfoToClient& info) { m_avatarInfo = info; }
    virtual SPlayerAccountInfoToClient getAccountInfo() const { return m_accountInfo; }
    virtual void setAccountInfo(const SPlayerAccountInfoToClient& info) { m_accountInfo = info; }
    virtual SAvatarCDInfoToClient getAvatarCDInfo() const { return m_avatarCDInfo; }
    virtual void setAvatarCDInfo(const SAvatarCDInfoToClient& info) { m_avatarCDInfo = info; }
    virtual SBuildingInfoToClient getBuildingInfo() const { return m_buildingInfo; }
    virtual void setBuildingInfo(const SBuildingInfoToClient& info) { m_buildingInfo = info; }
    virtual std::vector<SFriendInfoToClient> getFriendList() const { return m_friendList; }
    virtual std::vector<SItemInfoToClient> getItemList() const { return m_itemList; }
    virtual std::vector<SMailInfoToClent> getMailList() const { return m_mailList; }
    virtual std::vector<SMissionInfo> getMissionList() const { return m_missionList; }
    virtual std::vector<SNPCStateInfoToClient> getNPCList() const { return m_npcList; }
    virtual std::vector<std::uint32_t> getPetList() const { return m_petList; }
    virtual std::vector<SSpecialInfoToClient> getActivityList() const { return m_activityList; }
    virtual std::vector<SSpecialTimeToClient> getOpenActivityList() const { return m_openActivityList; }
    virtual std::vector<MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT> getChatList() const { return m_chatList; }
    virtual std::vector<sDaysBitAckListStrToClient> getAthleticsList() const { return m_athleticsList; }
    virtual std::vector<SNPCComposeToClient> getNPCCompostList() const { return m_npcCompostList; }
    virtual std::vector<TradeGoodInfo> getTradeList() const { return m_tradeList; }
    virtual std::vector<SDragonballInfo> getDragonBallList() const { return m_dragonBallList; }
    virtual bool getOnlineReward() const { return m_onlineReward; }
    virtual void setOnlineReward(bool ready) { m_onlineReward = ready; }
    virtual bool getSymbolReward() const { return m_symbolReward; }
    virtual void setSymbolReward(bool ready) { m_symbolReward = ready; }
    virtual bool getRndToBattle() const { return m_rndToBattle; }
    virtual void setRndToBattle(bool random) { m_rndToBattle = random; }

    void addItemInfo(const SItemInfoToClient& item) { m_itemList.push_back(item); }
    // Marks an item received since the bag was last shown.
    void addNewItem(const SItemInfoToClient& item) { m_newItemList.push_back(item); }
    void clearNewItemList() { m_newItemList.clear(); }
    // The caller then rebuilds the pet's detail.
    void addNPCStateInfo(const SNPCStateInfoToClient& pet) { m_npcList.push_back(pet); }
    void addPetInfo(std::uint32_t petId) { m_petList.push_back(petId); }
    void clearPetInfo() { m_petList.clear(); }
    void addFriendInfo(const SFriendInfoToClient& info) { m_friendList.push_back(info); }
    void addMailInfo(const SMailInfoToClent& info) { m_mailList.push_back(info); }
    void addMissionInfo(const SMissionInfo& info) { m_missionList.push_back(info); }
    void addTradeInfo(const TradeGoodInfo& info) { m_tradeList.push_back(info); }
    // Before a request whose answer is the whole list.
    void clearTradeList() { m_tradeList.clear(); }
    void addDragonBallInfo(const SDragonballInfo& info) { m_dragonBallList.push_back(info); }
    void addChatInfo(const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT& line) { m_chatList.push_back(line); }
    // Keeps the first record of an activity id; later ones change nothing.
    void addActivityInfo(const SSpecialInfoToClient& info);
    // Keeps the latest times of an activity id.
    void addOpenActivityInfo(const SSpecialTimeToClient& info);
    // Replaces the record of the same activity id; nothing when there is none.
    void updateSpecialInfo(SSpecialInfoToClient info);
    void clearAthleticsInfo() { m_athleticsList.clear(); }
    void addAthleticsInfo(const sDaysBitAckListStrToClient& entry) { m_athleticsList.push_back(entry); }
    void setCanReconnect(bool can) { m_canReconnect = can; }

    // Single-field changes; a field narrower than 32 bits takes the value's
    // low bytes. A type outside the record's table changes nothing and is logged.
    void updateAvatarInfo(eUPDATE_AVATAR_INFO_TYPE type, std::uint32_t value);
    void updateAccountInfo(int type, std::uint32_t value);
    void updateAvatarCDInfo(eUPDATE_AVATAR_CD_TYPE type, std::uint32_t value);
    void updateBuildingInfo(eBUILDING_DATA_TYPE type, std::uint32_t value);
    // Type 0 moves the item (a swap when the target position is taken); every
    // pet detail is rebuilt afterwards, also when no item is at the position.
    void updateItemInfo(std::uint16_t position, eUPDATE_ITEM_DATA_TYPE type, std::uint32_t value);
    void updateMailInfo(std::uint32_t mailId, eUPDATE_MAIL_DATA_TYPE type, std::uint32_t value);
    void updateMissionInfo(std::uint8_t key, eUPDATE_MISSION_DATA_TYPE type, std::uint32_t value);
    // Then rebuilds that pet's detail.
    void updateNPCInfo(std::uint16_t key, eUPDATE_NPC_DATA_TYPE type, std::uint32_t value);
    void updateFriendInfo(std::uint8_t key, std::uint32_t level, bool online);
    // A tech value 1000000 + slot * 1000 + level into entry slot - 1.
    void updateTechInfo(int techValue);
    void updateTradeInfo(std::uint8_t slot, eTradeUpdateType type, std::uint32_t value);
    // Matched by mission id.
    void updateDragonBallInfo(std::uint8_t key, std::uint32_t missionId, int value, std::uint8_t state);

    // Then rebuilds every pet detail.
    void deleteItemInfo(std::uint16_t position);
    // Then drops the pet's detail.
    void deleteNPCInfo(std::uint16_t key);
    void deleteFriendInfo(std::uint8_t key);
    void deleteMissionInfo(std::uint8_t key);
    void deleteTradeInfo(std::uint8_t slot);
    void deleteDragonBallInfo(std::uint8_t key);
    void deleteMailInfo(std::uint32_t mailId);
    void deletePetInfo(std::uint32_t petId);

    // Entries 0 to 44; 0 for any other index.
    std::uint32_t getTech(int index) const;
    void setTech(std::uint32_t value, int index);
    const std::uint32_t* getTechList(int& count) const {
        count = kTechListCount;
        return m_techList.data();
    }
    // Replaces the first `count` entries and rebuilds every pet detail; false
    // (nothing changed) for a count outside 0 to 45.
    bool setTechList(const std::uint32_t* list, int count);

    static std::uint32_t getBuildingLevel(std::uint32_t buildingValue) { return buildingValue % 1000; }
    std::uint32_t getMainCityLevel() const { return getBuildingLevel(m_buildingInfo.mainCity); }
    std::uint32_t getPetRoomLevel() const { return getBuildingLevel(m_buildingInfo.petRoom); }
    std::uint32_t getWarehouseLevel() const { return getBuildingLevel(m_buildingInfo.warehouse); }
    std::uint32_t getTechRoomLevel() const { return getBuildingLevel(m_buildingInfo.techRoom); }
    std::uint32_t getRefiningHouseLevel() const { return getBuildingLevel(m_buildingInfo.refiningHouse); }

    // The battle record: a setup whose side-0 owner id is 0 is ignored; a
    // result header empties the command list (the caller clears it).
    void setBattleInfo(const SPlayerBattleInfoToClient& info);
    void addBattleCommand(const SCOMMAND& command) { m_battleCommandList.push_back(command); }
    void clearBattleCommand() { m_battleCommandList.clear(); }

    // The pet detail cache (GlobalDataPetCache.cpp).
    void updateNPCDetailCacheInfo(std::uint32_t key);
    void updateAllNPCDetailCacheInfo();
    void deleteNPCDetailCacheInfo(std::uint32_t key);

    // The logout reset: drops everything of the account that was logged in,
    // so the next login starts clean. Keeps the tables, the clock, the
    // account-server answers (account id, gateway), the flags of the logout
    // itself, the purchase in progress and the server's discount-mall flag.
    void clear();

    // The one-second cooldown clock's tick; `elapsed` in scaled seconds.
    void onAvatarCDTimer(float elapsed);

    // The row of a keyed catalogue table with that key, or nullptr.
    const ConfigRow* findConfigRow(ConfigTableIndex index, std::int64_t key) const;

    // ------------------------------------------------------ configuration records
    // Each reader builds its record from the row on every call and returns the
    // record's default when the key is absent.

    // Pets, skills and combat effects (GlobalDataConfigPets.cpp).
    GLOBAL_NPC_INFO getNPCInfo(std::uint32_t npcType) const;
    GLOBAL_SKILL_INFO getSkillInfo(std::uint32_t skillId) const;
    GLOBAL_BUFF_INFO getBuffInfo(std::uint32_t buffId) const;
    GLOBAL_ATTRIBUTE_INFO getAttributeInfo(std::uint32_t attributeId) const;
    GLOBAL_SERIES_CONFICIENT_INFO getSeriesConficientInfo(std::uint32_t series) const;
    GLOBAL_LEVELUP_INFO getLevelUpInfo(std::uint16_t level) const;

    // Items, strengthening, drops, boxes, recipes, fate hunters (GlobalDataConfigItems.cpp).
    GLOBAL_ITEM_INFO getItemInfo(std::uint32_t itemType) const;
    GLOBAL_STRE_ACTIVE_INFO getStrengthenActiveInfo(std::uint32_t id) const;
    GLOBAL_STRENGENING_INFO getStrentheningInfo(std::uint32_t level) const;
    GLOBAL_DROPITEM_INFO getDropItemInfo(std::uint32_t dropId) const;
    GLOBAL_BOX_INFO getBoxInfo(std::uint32_t boxId) const;
    GLOBAL_FOMULA_INFO getFomulaInfo(std::uint32_t formulaId) const;
    GLOBAL_HUNTFATE_INFO getHuntFateInfo(std::uint32_t hunterId) const;

    // Buildings, techs, spirits, maps, areas, stages, roulettes (GlobalDataConfigWorld.cpp).
    GLOBAL_BUILDINGTYPE_INFO getBuildingInfo(std::uint32_t buildingValue) const;
    GLOBAL_TECH_INFO getTechInfo(std::uint32_t techValue) const;
    // The five techs of the tech room (slots 1 to 5): the next level of a learnt
    // tech when there is one, else its level; the first level of one not learnt.
    std::vector<GLOBAL_TECH_INFO> getTechListAll() const;
    GLOBAL_SPIRIT_INFO getSpiritInfo(std::uint32_t spiritId) const;
    GLOBAL_MAP_INFO getMapInfo(std::uint32_t mapId) const;
    GLOBAL_AREA_INFO getAreaInfo(std::uint32_t areaId) const;
    GLOBAL_PVE_INFO getPVEInfo(std::uint32_t pveId) const;
    GLOBAL_ROTARY_INFO getRotaryInfo(std::uint32_t rotaryId) const;

    // Shops, VIP, currency packs, price steps (GlobalDataConfigShops.cpp).
    GLOBAL_SHOP_INFO getShopInfo(std::uint32_t shopId) const;
    GLOBAL_MALL_INFO getMallInfo(std::uint32_t mallId) const;
    GLOBAL_GLAMOUR_MALL_INFO getGlamourMallInfo(std::uint32_t charMallId) const;
    GLOBAL_VIP_INFO getVIPInfo(std::uint32_t vipLevel) const;
    GLOBAL_91SHOP_INFO get91ShopInfo(std::uint32_t packId) const;
    GLOBAL_ANDROIDPAY_INFO getAndroidPayInfo(std::uint32_t packId) const;
    GLOBAL_TIMES_INFO getTimesInfo(std::uint32_t timesId) const;
    // The pages (GlobalDataConfigShopPages.cpp): the shop rows offered from a
    // pet-room level, the mall and glamour-mall rows of a tab (id / 10000),
    // each followed in the page by the goods of its item list. The first
    // argument of the two mall pages is not used.
    GLOBAL_SHOP_ITEM getShopItem(std::uint32_t petRoomLevel) const;
    GLOBAL_MALL_ITEM getMallItem(std::uint32_t unused, std::int32_t tab) const;
    GLOBAL_GLAMOUR_MALL_ITEM getGlamourMallItem(std::uint32_t unused, std::int32_t tab) const;
    // A good of a page: the detail of an owned item of that type at level 0.
    GLOBAL_ITEM_DETAIL_INFO getGoodsDetailInfo(std::uint32_t itemType) const;

    // Missions, tutorial, features, cutscenes, texts (GlobalDataConfigMissions.cpp).
    GLOBAL_MISSION_INFO getMissionInfo(std::uint32_t missionId) const;
    GLOBAL_MANUAL_INFO getManualInfo(std::uint32_t stepId) const;
    GLOBAL_FORCE_MANUAL_INFO getForceManualInfo(std::uint32_t blackId) const;
    GLOBAL_SYSOPEN_INFO getSystemOpenInfo(std::int32_t featureId) const;
    GLOBAL_SYSTEMINTRO_INFO getSystemIntroductionInfo(std::uint32_t introId) const;
    GLOBAL_MOVIE_INFO getMovieInfo(std::uint32_t frameId) const;
    std::vector<GLOBAL_SECRETARY_INFO> getSecretaryInfoList(std::uint32_t secretaryType) const;
    // A family name and a given name drawn from the random-name table
    // (autoreleased); empty when either kind has no names.
    engine::String* getRandomName() const;
    // The table's own "Format" text of that id, or nullptr.
    const char* getFormatString(std::uint32_t formatId) const;

    // Events, rewards, world bosses, resource war, dragon balls, arena (GlobalDataConfigEvents.cpp).
    GLOBAL_OPERATION_INFO getOperationInfo(std::uint32_t operationId) const;
    // The moment of a game time "yy:mm:dd:hh:mi:ss" (autoreleased): from the
    // year 2000 for types 0 and 2, added field by field to the server's opening
    // time for type 1; nullptr for other types and, for type 1, while the
    // opening time is not known.
    coreframework::CFDate* getDateFromGameTime(const char* gameTime, std::uint32_t timeType) const;
    GLOBAL_SIGNAWARD_INFO getSignAwardInfo(std::uint32_t signRewardId) const;
    GLOBAL_ONLINEAWARD_INFO getOnlineAwardInfo(std::uint32_t awardId) const;
    GLOBAL_WORLDBOSS_INFO getWorldBossInfo(std::uint32_t bossType) const;
    GLOBAL_RESOURCESWAR_INFO getResourceWarInfo(std::uint32_t resourceId) const;
    GLOBAL_DRAGONBALL_INFO getDragonBallInfo(std::uint32_t projectId) const;
    // The reward of an arena rank: the first row, by ascending "RankingReq",
    // that reaches the rank, its amounts by the row's formula and the current
    // main-city level; no rewards when no row reaches the rank.
    GLOBAL_ARENA_INFO getArenaInfo(std::uint32_t rank) const;

    // ============================================================ game rules
    // What the screens show and check before they ask the server, computed
    // from the tables and the player's state: pet stats (GlobalDataPetCache.cpp),
    // item, skill, buff and building details (GlobalDataDetails.cpp), costs,
    // capacities and unlocks (GlobalDataCosts.cpp), texts, colours, the
    // billboard queue and the sensitive words (GlobalDataTexts.cpp), the battle
    // record (GlobalDataBattle.cpp). Only the billboard queue, the pet cache
    // and the battle store change; everything else is a pure computation.

    // ---------------------------------------------------------- pet details
    // The pet detail cache is the one place pet stats are computed. Entries
    // are in the order pets were first computed, at most one per pet key.
    virtual std::vector<GLOBAL_NPC_DETAIL_INFO> getNPCDetailCacheList() const { return m_npcDetailCache; }
    // The cached detail, computed first when the pet is not cached yet; a
    // default detail (all 0) for a key no pet has.
    GLOBAL_NPC_DETAIL_INFO getNPCDetailInfo(std::uint32_t key);
    // The pet's detail with `item` worn instead of the item of its kind: the
    // five stats lose the old item's bonus and gain the new one's. The cache
    // is not changed.
    GLOBAL_NPC_DETAIL_INFO getNPCDetailInfo(std::uint32_t key, const GLOBAL_ITEM_DETAIL_INFO& item);
    // The position of a pet's worn item: key * 5 + slot; POSITION_NONE for a
    // key of 20 or more, whose positions would lie in the bag.
    static std::uint32_t getEquipItemPos(std::uint32_t key, GLOBAL_ITEM_TYPE slot);
    static std::uint32_t getNPCPos(std::uint32_t position, GLOBAL_ITEM_TYPE slot) { return (position - slot) / 5; }

    // -------------------------------------------------------------- details
    // An owned item with its strengthened main stat and unlocked bonuses.
    GLOBAL_ITEM_DETAIL_INFO getItemDetailInfo(SItemInfoToClient item) const;
    // The owned item at that position; the default detail when none is there.
    GLOBAL_ITEM_DETAIL_INFO getItemDetailInfo(std::uint32_t position) const;
    // The stats an item gives: its main stat and its unlocked bonuses.
    GLOBAL_PROPERTIES_PLUS getItemPropertiesPlus(const GLOBAL_ITEM_DETAIL_INFO& item) const;
    // The value in the field of that stat; all 0 for any other kind.
    static GLOBAL_PROPERTIES_PLUS getPropertiesPlus(GLOBAL_NATURE_TYPE kind, std::uint32_t value);
    // The target as it would be after taking over the source's strengthening,
    // never above the strengthening table's highest level.
    GLOBAL_ITEM_DETAIL_INFO getItemInherit(const GLOBAL_ITEM_DETAIL_INFO& source,
                                           const GLOBAL_ITEM_DETAIL_INFO& target) const;
    GLOBAL_SKILL_DETAIL_INFO getSkillDetailInfo(std::uint32_t skillId) const;
    // Damage, healing and cost of one use of a skill (all 0 when the skill
    // or either npc row is absent). Writes one log line.
    GLOBAL_PROPERTIES_SKILL getSkillPropertiesEffect(const GLOBAL_SKILL_DETAIL_INFO& skill,
                                                     const GLOBAL_NPC_INFO& attacker, const GLOBAL_NPC_INFO& defender,
                                                     int level, std::uint32_t casterHP, std::uint32_t casterSP,
                                                     std::uint32_t attack, std::uint32_t defence, bool critical) const;
    GLOBAL_PROPERTIES_SKILL getSkillPropertiesEffect(std::uint32_t skillId, std::uint32_t attackerType,
                                                     std::uint32_t defenderType, int level, std::uint32_t casterHP,
                                                     std::uint32_t casterSP, std::uint32_t attack,
                                                     std::uint32_t defence, bool critical) const;
    // The HP or SP one use costs.
    static float getSkillCost(std::uint32_t casterHP, std::uint32_t casterSP, const GLOBAL_SKILL_INFO& skill);
    // A passive skill's bonus on a pet whose stats are `pet`'s.
    static GLOBAL_PROPERTIES_PLUS getSkillPropertiesPlus(const GLOBAL_SKILL_DETAIL_INFO& skill,
                                                         const GLOBAL_NPC_DETAIL_INFO& pet);
    // The bonuses of the whole tech list.
    GLOBAL_PROPERTIES_PLUS getPropertiesPlusFormTech() const;
    // A buff and its changes for the caster's HP, SP, attack, defence and speed.
    GLOBAL_BUFF_DETAIL_INFO getBuffDetailInfo(std::uint32_t buffId, std::uint32_t hp, std::uint32_t sp,
                                              std::uint32_t attack, std::uint32_t defence, std::uint32_t speed) const;
    GLOBAL_BUILDING_DETAIL_INFO getBuildingDetailInfo(std::uint32_t buildingValue) const;
    GLOBAL_BUILDING_DETAIL_INFO getBuildingDetailInfo(GLOBAL_BUILDING_TYPE type, std::uint16_t level) const;

    // ------------------------------------------- costs, capacities, unlocks
    bool isSystemOpen(GLOBAL_SYSTEM_OPEN_TYPE type) const;
    // The times.txt id of the price of use number uses + 1; 0 when none.
    std::uint32_t getTimeID(GLOBAL_TIMES_TYPE type, std::uint32_t uses) const;
    // The same rule over times.txt rows (their "TimesID" and "Time", in table
    // order), for whoever prices by the table without the store.
    static std::uint32_t findTimeID(const std::vector<GLOBAL_TIMES_INFO>& rows, GLOBAL_TIMES_TYPE type,
                                    std::uint32_t uses);
    static std::uint32_t getBuyVigourTimeID(std::uint32_t level, std::uint32_t purchase);
    // The day's n-th vigour refill at its price steps; 0 for any other n.
    static std::uint32_t getBuyVigourCost(std::uint32_t n);
    // What the next vigour refill costs: the price row of the main-city level
    // and the refills bought today plus one, or the price steps when the
    // table has no such row.
    std::uint32_t getBuyVigourPrice() const;
    std::uint32_t getSkillStudyCost(std::uint32_t skillId, std::uint32_t level) const;
    static std::uint32_t getSkillForgetCost(std::uint32_t, std::uint32_t) { return 10; }
    std::uint32_t getPetSlotOpenCostGold() const;
    // The gold the next pet slot costs after `slotsBought` (0 past the table).
    static std::uint32_t getPetSlotOpenCostGold(std::uint32_t slotsBought);
    std::uint32_t getNPCSlotNum() const;
    bool isNPCFull() const;
    std::uint32_t getBackpackNum() const;
    std::uint32_t getBackpackItemNum() const;
    // Whether `count` more items fit in the bag; the last free cell counts.
    bool checkBackpackCanAdd(int count) const;
    bool checkBackPackFull(int count) const { return !checkBackpackCanAdd(count); }
    bool checkAlchemFragmentCanAdd(int count) const;
    // Gold for the next bag cell; -1 when no more can be bought.
    int getOpenBackpackCost() const;
    // The gold the next bag cell costs after `bought` cells, the level's limit aside.
    static std::uint32_t getOpenBackpackCostGold(std::uint32_t bought);
    std::uint32_t getItemLevelupCost(const GLOBAL_ITEM_DETAIL_INFO& item) const;
    // The success rate of a strengthening step shown in whole percent: the
    // level row's value for the quality (the first for quality 1; 0 for a
    // quality without one) and the lucky stone's value (0 for none), each a
    // hundredth truncated; above 98 it shows 99.
    static std::uint32_t getStrengthenRate(const GLOBAL_STRENGENING_INFO& level, std::uint32_t quality,
                                           std::uint32_t luckyValue);
    std::uint32_t getTrainingExp(std::uint32_t duration) const;
    std::uint32_t getTrainingFastExp(bool paid) const;
    std::uint32_t getNPCLevelupExp(const GLOBAL_NPC_DETAIL_INFO& pet) const;
    // The coupons of the next main-city level gift; 0 when all are taken.
    std::uint32_t getLevelReward() const;
    // The same after `taken` level gifts.
    static std::uint32_t getLevelGiftCoupons(std::uint32_t taken);
    // The daily vigour gift at a vigour cap: 35% of it, rounded up.
    static std::uint32_t getDailyVigourGift(std::uint32_t vigourCap);
    // The next main-line map to play; 99999 when none is left.
    std::uint32_t getMapUnlocked() const;
    std::uint32_t getAreaUnlocked() const;
    std::vector<std::uint32_t> getDragonBallMissionID() const;
    std::vector<std::uint32_t> getDragonLandMapID() const;
    // 99999 when the player's map is not a dragon-land map.
    std::uint32_t getDragonLandMapUnlocked() const;
    // The gold a price is paid from: gift gold plus bought gold.
    std::uint64_t getTotalGlod() const;
    std::uint32_t getAvatarCDGoldCost() const;
    // Stones to clear the silver-collect cooldown: one a minute, the last one
    // started counted whole (in single precision).
    static std::uint32_t getCollectCDGoldCost(std::uint32_t seconds);
    std::uint32_t getAvatarNumGoldCost() const;
    // The pseudo items of reward lists that stand for currencies.
    static bool isRewardItem(std::uint32_t itemId);
    // Badges: missions to hand in, unread mails, an activity reward ready.
    int checkAvailableMission() const;
    int checkNewMail() const;
    bool checkAvailableActivity() const;
    int getItemNum(std::uint32_t itemType) const;
    // formula.txt rows with "Rdroom_Lv_Req" from low up to, not including, high.
    std::vector<GLOBAL_FOMULA_INFO> getFomulaList(std::uint32_t low, std::uint32_t high) const;

    // ---------------------------------------------------------------- texts
    static std::string getUserIcon(std::uint16_t roleKind);
    static std::string getMailTitle(std::uint8_t type);
    static std::string getSeriesName(GLOBAL_NPC_SERIES series);
    static GLOBAL_ABILITY_STYLE getAbilityExStyle(std::uint16_t value);
    static engine::Color3B getQualityColor(std::uint16_t quality);
    static engine::Color3B getChatColor(const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT& chat);
    // The chat line as shown (autoreleased); null for a channel above 3.
    static engine::String* getChatString(const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT& chat);
    // The name, with "+level" for strengthened equipment.
    static std::string getItemName(const GLOBAL_ITEM_DETAIL_INFO& item);
    static std::string getItemPropertyString(GLOBAL_NATURE_TYPE kind, std::uint32_t value);
    // A stat's name ("攻击", "SP", "防御", "速度", "HP"); nullptr for any other kind.
    static const char* getNatureName(std::uint32_t kind);
    // Up to 1000000 the number; above it the number of ten-thousands and "万".
    static std::string getValueChangeDisplay(std::uint32_t value);
    // Index -1 appends; 0 or more inserts before that entry (appends past the
    // end). Below -1 raises the assert box and changes nothing.
    void addBillboardString(const std::string& text, int index);
    // Index -1 removes the head; 0 or more that entry; nothing past the end.
    void removeBillboardString(int index);
    // The text of a typed broadcast; empty for a type without a row.
    std::string getBillboardStringByType(const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST& broadcast) const;
    // Whether the text holds a sensitive word, spaces put between its bytes included.
    bool checkSensitive(std::string_view text) const;
    // "x,y,w,h".
    static engine::Rect getRectFromString(const engine::String* text);
    // A sprite of a ".png" picture, or of the first frame of an animation of
    // an ".xml" description; null for any other file. A rectangle that is not
    // empty puts its centre (y from the top) on the sprite's anchor.
    static engine::Sprite* getAnimationFirstFrame(const std::string& path, const engine::Rect& rect,
                                                  const std::string& animation);
    // Whether a new player is sent to the world map instead of the town.
    bool forceWorldMap() const;

    // ---------------------------------------------------------- battle store
    // A battle-record message from the server: (22,3) the setup, (22,4) the
    // result header (which empties the command list), (22,5) a batch of
    // commands. A short message is logged and dropped. False for any other message.
    bool readBattleRecordMessage(const engine::ByteBuffer* message);
    bool readBattleRecordMessage(const coreframework::CFMessageReader& message);
    // The saved battle pets: the formation pets as they were before a battle.
    // Saving clears the slots and fills them from the pets in list order whose
    // formation position is not 0, at most three.
    void saveNPCBattleCache();
    // Every byte of the three slots 0.
    void clearNPCBattleCache();
    // A saved pet; a default detail for a slot outside 0 to 2.
    GLOBAL_NPC_DETAIL_INFO getNPCBattleCache(int slot) const;

protected:
    GlobalData();
    // A store of its own on tables already read, without the cooldown clock:
    // a tool's copy of the rules (the development server's battles).
    explicit GlobalData(const ConfigTables& tables);
    ~GlobalData() override;

private:
    ConfigTables m_tables;

    // ---------------------------------------------------------- player state
    void initPlayerState();
    void startAvatarCDTimer();
    void stopAvatarCDTimer();

    bool m_canReconnect = false;
    std::int64_t m_accountID = 0;
    engine::RefPtr<engine::String> m_gatewayIP;
    std::uint16_t m_gatewayPort = 0;
    std::uint32_t m_battleEnterAreaID = 0;
    std::uint32_t m_functionEnterID = 0;
    GLOBAL_MISSION_INFO m_lastMission;
    bool m_ignoreCloseSocket = false;
    bool m_switchAccount = false;
    std::uint32_t m_shopBuyID91 = 0;
    engine::RefPtr<engine::String> m_shopSerial91;
    std::int64_t m_unreadChatMsg = 0;
    std::vector<SItemInfoToClient> m_newItemList;
    bool m_movieShown = false;
    std::int32_t m_serverGroup = 0;
    std::int32_t m_serverID = 0;
    bool m_discountMallOpened = false;
    engine::RefPtr<engine::Array> m_billboardStrings;
    SPlayerBattleInfoToClient m_battleInfo{};
    MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN m_battleResult;
    MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN_TEAMBATTLE m_teamBattleResult;
    std::vector<SCOMMAND> m_battleCommandList;
    bool m_isMainLineBattle = false;
    std::array<std::uint32_t, kTechListCount> m_techList{};
    coreframework::FrameTimer* m_avatarCDTimer = nullptr;  // retained
    // Real seconds counted but not yet taken off the second-based cooldowns.
    float m_cdCarrySeconds = 0.f;
    bool m_gameDataLoaded = false;
    engine::RefPtr<engine::ByteBuffer> m_openServerTimer;
    SAvatarInfoToClient m_avatarInfo{};
    SPlayerAccountInfoToClient m_accountInfo{};
    SAvatarCDInfoToClient m_avatarCDInfo{};
    SBuildingInfoToClient m_buildingInfo{};
    std::vector<SFriendInfoToClient> m_friendList;
    std::vector<SItemInfoToClient> m_itemList;
    std::vector<SNPCStateInfoToClient> m_npcList;
    std::vector<std::uint32_t> m_petList;
    std::vector<SMailInfoToClent> m_mailList;
    std::vector<SMissionInfo> m_missionList;
    std::vector<SSpecialInfoToClient> m_activityList;
    std::vector<SSpecialTimeToClient> m_openActivityList;
    std::vector<MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT> m_chatList;
    std::vector<sDaysBitAckListStrToClient> m_athleticsList;
    std::vector<SNPCComposeToClient> m_npcCompostList;
    std::vector<TradeGoodInfo> m_tradeList;
    std::vector<SDragonballInfo> m_dragonBallList;
    bool m_onlineReward = false;
    bool m_symbolReward = false;
    bool m_rndToBattle = false;

    // ------------------------------------------------------------ game rules
    // What one rebuild of pet details looks up, looked up once (GlobalDataPetCache.cpp).
    struct NPCDetailLookups;
    GLOBAL_NPC_DETAIL_INFO computeNPCDetail(const SNPCStateInfoToClient& pet, const GLOBAL_NPC_INFO& row,
                                            NPCDetailLookups& lookups) const;
    void updateNPCDetail(std::uint32_t key, NPCDetailLookups& lookups);
    // An owned item's detail from its rows.
    static GLOBAL_ITEM_DETAIL_INFO makeItemDetail(const SItemInfoToClient& item, const GLOBAL_ITEM_INFO& row,
                                                  const GLOBAL_STRE_ACTIVE_INFO& active,
                                                  const GLOBAL_STRENGENING_INFO& step);
    // The first owned item at that position, or null.
    const SItemInfoToClient* findItem(std::uint32_t position) const;

    std::vector<GLOBAL_NPC_DETAIL_INFO> m_npcDetailCache;
    std::array<GLOBAL_NPC_DETAIL_INFO, kBattlePetSlots> m_npcBattleCache{};
};
