/*
 * Reads the config tables named in a fixed catalogue and looks rows up in them.
 * loadConfigCatalogue walks the catalogue, reads each file through a replaceable reader, sorts it
 * by its key column and puts it at the catalogue's index; findConfigRow later uses that same index
 * and key column. The static helpers accept a null table and answer with null or an empty list.
 */
#include "Data/GlobalData.h"
#include "engine/base/Log.h"

ConfigTable* GlobalData::loadTableFromExcelTextFile(const std::string& path) { return ConfigTable::createFromFile(path); }

ConfigTable* GlobalData::sortTable(const ConfigTable* table, std::string_view keyColumn, bool descending) {
    return table ? table->sortedBy(keyColumn, descending) : nullptr;
}

const ConfigRow* GlobalData::selectOneFormTableByUniqueKey(const ConfigTable* table, std::string_view keyColumn,
                                                           std::int64_t key) {
    return table ? table->findByKey(keyColumn, key) : nullptr;
}

const ConfigRow* GlobalData::selectOneFormTable(const ConfigTable* table, std::string_view column,
                                                std::string_view text) {
    return table ? table->findFirst(column, text) : nullptr;
}

std::vector<const ConfigRow*> GlobalData::selectFromTable(const ConfigTable* table, std::string_view column,
                                                          std::string_view text) {
    return table ? table->findAll(column, text) : std::vector<const ConfigRow*>();
}

void GlobalData::loadConfigCatalogue(ConfigTables& tables) {
    loadConfigCatalogue(tables, [](const std::string& file) { return loadTableFromExcelTextFile(file); });
}

void GlobalData::loadConfigCatalogue(ConfigTables& tables,
                                     const std::function<ConfigTable*(const std::string& file)>& read) {
    for (int i = 0; i < CONFIG_TABLE_COUNT; ++i) {
        const ConfigTableEntry& entry = kConfigCatalogue[i];
        ConfigTable* loaded = read(entry.file);
        // An unreadable file becomes an empty table, so lookups in it find nothing instead of
        // meeting a null pointer.
        if (!loaded) loaded = ConfigTable::createFromBytes(std::string());
        ConfigTable* kept = loaded;
        // Tables without a key column keep their file order; the others are replaced by their
        // sorted form if sorting yields one.
        if (entry.keyColumn) {
            if (ConfigTable* sorted = sortTable(loaded, entry.keyColumn, false)) {
                kept = sorted;
            } else {
                // Every lookup in it finds nothing, so its readers give default records.
                engine::log("Config table %s has no rows: %s finds nothing", entry.file, entry.getter);
            }
        }
        tables[i] = kept;
    }
}

const ConfigRow* GlobalData::findConfigRow(ConfigTableIndex index, std::int64_t key) const {
    const char* keyColumn = kConfigCatalogue[index].keyColumn;
    // A table without a key column always gives null. The index is not range-checked, so it must
    // be a valid catalogue index.
    return keyColumn ? getConfigTable(index)->findByKey(keyColumn, key) : nullptr;
}
