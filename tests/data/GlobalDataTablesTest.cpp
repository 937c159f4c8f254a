/*
 * Checks how GlobalData loads its config tables, both from the shipped files and from small ones
 * written for a test. One list pairs each getter with its catalogue index, and the tests walk it
 * to compare getter, catalogue entry and file. Tables with a key column must come out sorted and
 * searchable by that key, while the others keep their file order. The later tests cover shuffled,
 * empty and duplicate rows, and each sets its resource root before the first sharedData() call,
 * because that call does the loading.
 */
#include <fstream>
#include <sstream>

#include "data/DataFixture.h"

namespace {

using Getter = ConfigTable* (GlobalData::*)() const;

struct GetterCase {
    // A pointer to a const member function, called as (data->*getter)() on the shared store.
    Getter getter;
    ConfigTableIndex index;
};

// The order here is free, since each case carries its own index. A new table needs a line here, or
// the size check against CONFIG_TABLE_COUNT fails.
const std::vector<GetterCase>& getters() {
    static const std::vector<GetterCase> all = {
        {&GlobalData::getBuildingTypeTable, CONFIG_BUILDINGTYPE},
        {&GlobalData::getFormatStringTable, CONFIG_FORMATSTRING},
        {&GlobalData::getNPCTable, CONFIG_NPC},
        {&GlobalData::getItemTypeTable, CONFIG_ITEMTYPE},
        {&GlobalData::getTechTable, CONFIG_TECH},
        {&GlobalData::getStrengthenActiveTable, CONFIG_STRENGTHENACTIVE},
        {&GlobalData::getStrentheningTable, CONFIG_STRENTHENING},
        {&GlobalData::getAttributeTable, CONFIG_ATTRIBUTE},
        {&GlobalData::getBuffTable, CONFIG_BUFF},
        {&GlobalData::getDropItem, CONFIG_DROPITEM},
        {&GlobalData::getSeriesConficientTable, CONFIG_SERIESCONFICIENT},
        {&GlobalData::getSkillTable, CONFIG_SKILL},
        {&GlobalData::getLevelUpTable, CONFIG_LVUPEXP},
        {&GlobalData::getSystemOpenTable, CONFIG_SYSTEMOPEN},
        {&GlobalData::getMapTable, CONFIG_MAP},
        {&GlobalData::getAreaTable, CONFIG_AREA},
        {&GlobalData::getPVETable, CONFIG_PVE},
        {&GlobalData::getRotaryTable, CONFIG_ROTARY},
        {&GlobalData::getAreaModel, CONFIG_AREAMODEL},
        {&GlobalData::getSystemIntroduction, CONFIG_UIDETAIL},
        {&GlobalData::getSecretaryTable, CONFIG_SECRETARY},
        {&GlobalData::getForceManualTable, CONFIG_BLACKS},
        {&GlobalData::getShopTable, CONFIG_SHOP},
        {&GlobalData::getMallTable, CONFIG_MALL},
        {&GlobalData::getGlamourMallTable, CONFIG_CHARMALL},
        {&GlobalData::getBoxTable, CONFIG_BOX},
        {&GlobalData::getMissionTable, CONFIG_MISSION},
        {&GlobalData::getFomulaTable, CONFIG_FORMULA},
        {&GlobalData::getTimesTable, CONFIG_TIMES},
        {&GlobalData::getVIPTable, CONFIG_VIP},
        {&GlobalData::getManualTable, CONFIG_MANUAL},
        {&GlobalData::getOperationTable, CONFIG_OPERATION},
        {&GlobalData::getWorldBossTable, CONFIG_WORLDBOSS},
        {&GlobalData::getSignAwardTable, CONFIG_SIGNAWARD},
        {&GlobalData::getOnlineAwardTable, CONFIG_ONLINEAWARD},
        {&GlobalData::getArenaTable, CONFIG_ARENA},
        {&GlobalData::get91ShopTable, CONFIG_NINTYONE},
        {&GlobalData::getAnnouncementTable, CONFIG_ANNOUNCEMENT},
        {&GlobalData::getRandomNameTable, CONFIG_RANDOMNAME},
        {&GlobalData::getDragonBallTable, CONFIG_DRAGONBALL},
        {&GlobalData::getResourcesWar, CONFIG_RESOURCESWAR},
        {&GlobalData::getMovieTable, CONFIG_MOVIE},
        {&GlobalData::getSensitive, CONFIG_SENSITIVEWORDS},
        {&GlobalData::getSpiritTable, CONFIG_PRASPIRIT},
        {&GlobalData::getAndroidPayTable, CONFIG_ANDROIDPREPAID},
        {&GlobalData::getHuntFateTable, CONFIG_HUNTFATE},
    };
    return all;
}

// Expected row count of a file, leaving out its header line. A header and three rows give 4 - 1 =
// 3, with or without a final line break, and an empty or unopened file gives 0 instead of wrapping
// below zero. Blank lines would be counted too.
std::size_t dataLines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines ? lines - 1 : 0;
}

}  // namespace

using GlobalDataTables = DataFixture;

TEST_F(GlobalDataTables, EveryShippedTableLoadsInItsOrder) {
    GlobalData* data = GlobalData::sharedData();
    // Stops at once if the list and the catalogue differ in size, as the loop below would then
    // miss a table.
    ASSERT_EQ(getters().size(), static_cast<std::size_t>(CONFIG_TABLE_COUNT));
    std::size_t ordered = 0;
    for (const GetterCase& c : getters()) {
        const ConfigTableEntry& entry = kConfigCatalogue[c.index];
        SCOPED_TRACE(entry.file);
        ConfigTable* table = (data->*c.getter)();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table, data->getConfigTable(c.index));  // the table itself, every time
        EXPECT_EQ(table->count(), dataLines(shippedResources() + "/" + entry.file));
        // A null key column marks a table that stays in file order.
        if (entry.keyColumn) {
            ++ordered;
            ASSERT_FALSE(table->empty());
            // Starts at 1 to compare neighbours. The strict comparison also means that no shipped
            // table repeats a key.
            for (std::size_t i = 1; i < table->count(); ++i)
                EXPECT_LT(table->rowAt(i - 1)->getInt64(entry.keyColumn), table->rowAt(i)->getInt64(entry.keyColumn));
            // Every row is found by its key.
            for (const ConfigRow* row : *table)
                EXPECT_EQ(table->findByKey(entry.keyColumn, row->getInt64(entry.keyColumn)), row);
        } else {
            // With no sorting, a row's position equals its zero-based index among the data rows.
            for (std::size_t i = 0; i < table->count(); ++i) EXPECT_EQ(table->rowAt(i)->fileIndex(), i);
        }
    }
    // Of the 46 tables, 42 have a key column and four keep file order. Giving a table a key, or
    // taking one away, means changing this number.
    EXPECT_EQ(ordered, 42u);
    EXPECT_EQ(GlobalData::sharedData(), data);
}

TEST_F(GlobalDataTables, OrderedTablesAreAscendingWhateverTheFileOrder) {
    // The levels are written as 30, 10, 20 and must come back as 10, 20, 30. The names have types
    // 2 and 1, so sorting by type would put the other row first.
    useResources(makeResources({
        {"Config/lvupexp.txt", "No.\tLv\tExp_Cost\r\n1\t30\t900\r\n2\t10\t100\r\n3\t20\t400\r\n"},
        {"Config/randomname.txt", "tpye\tname\r\n2\t逍遥\r\n1\t李\r\n"},
    }));
    GlobalData* data = GlobalData::sharedData();
    ConfigTable* levels = data->getLevelUpTable();
    ASSERT_EQ(levels->count(), 3u);
    EXPECT_EQ(levels->rowAt(0)->getInt("Lv"), 10);
    EXPECT_EQ(levels->rowAt(2)->getInt("Lv"), 30);
    // Key 20 is the last line of the file but the middle row after sorting, so the lookup has to
    // return that row's own cost, 400.
    EXPECT_EQ(GlobalData::selectOneFormTableByUniqueKey(levels, "Lv", 20)->getInt("Exp_Cost"), 400);
    // File order kept.
    EXPECT_STREQ(data->getRandomNameTable()->rowAt(0)->text("name"), "逍遥");
}

TEST_F(GlobalDataTables, EmptyOrderedTablesAreLoggedAndFindNothing) {
    // Covers two ways to be empty: npc.txt has only its header, and map.txt does not exist in this
    // root.
    useResources(makeResources({{"Config/npc.txt", "No.\tnpctype\tname\r\n"}}));
    // Starts before the store is built, so messages logged while loading are captured as well.
    LogCapture log;
    GlobalData* data = GlobalData::sharedData();
    // Mended: no null tables; each empty ordered table says so once.
    for (const GetterCase& c : getters()) ASSERT_NE((data->*c.getter)(), nullptr);
    EXPECT_TRUE(log.contains("Config table Config/npc.txt has no rows: getNPCTable finds nothing"));
    EXPECT_TRUE(log.contains("Config table Config/map.txt has no rows"));
    EXPECT_FALSE(log.contains("Config/randomname.txt has no rows"));  // file-order tables may be empty
    // A key that is not found gives a null row, even for key 0.
    EXPECT_EQ(GlobalData::selectOneFormTableByUniqueKey(data->getNPCTable(), "npctype", 0), nullptr);
    EXPECT_EQ(GlobalData::selectOneFormTableByUniqueKey(data->getMapTable(), "Maptype", 10001), nullptr);
}

TEST_F(GlobalDataTables, DuplicateKeysRaiseTheBoxAndLoadingGoesOn) {
    // Level 1 appears twice, with 100 and 200, and level 2 once, so there is exactly one clash to
    // report.
    useResources(makeResources({{"Config/vip.txt", "No.\tVIPLv\tPayGoldReq\r\n1\t1\t100\r\n2\t1\t200\r\n3\t2\t300\r\n"}}));
    std::vector<std::string> boxes;
    engine::MessageBoxSink previous =
        engine::setMessageBoxSink([&](const std::string&, const std::string& title) { boxes.push_back(title); });
    GlobalData* data = GlobalData::sharedData();
    // Restored right after loading, since the sink refers to the local boxes, and before the
    // ASSERT below, which can leave the test early.
    engine::setMessageBoxSink(previous);
    // Comparing the whole list also checks that the single clash raises one box, not several.
    EXPECT_EQ(boxes, std::vector<std::string>{"Assert error"});
    // Both level 1 rows stay in the table, so a duplicate is reported but not dropped.
    ASSERT_EQ(data->getVIPTable()->count(), 3u);
    EXPECT_EQ(data->getVIPTable()->rowAt(0)->getInt("PayGoldReq"), 200);  // the later row first
    EXPECT_EQ(data->getHuntFateTable()->count(), 0u);                     // the rest still loaded (empty here)
}
