#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Data/ConfigCatalogue.h"
#include "Data/ConfigTable.h"
#include "engine/base/Ref.h"

// The one store of the client: the configuration tables and the records read
// from them, the mirror of the player's state, and the rules the screens use.
//
// Sources by concern: GlobalData.cpp (the store's life), GlobalDataTables.cpp
// (table files and lookups), GlobalDataConfig*.cpp (configuration records by
// family).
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

protected:
    GlobalData();
    ~GlobalData() override;

private:
    ConfigTables m_tables;
};
