#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

// A configuration table: the rows of one tab-separated file, each row mapping
// a column name to the text of its cell.
//
// A file is read once and kept as one block of bytes; every cell is a
// NUL-terminated text inside that block, so loading makes a few allocations
// per table, none per row or cell. An ordered table is a second table over
// the same rows, in key order, with the keys parsed once.

class ConfigTable;
struct ConfigTableData;

// Cell and column-name limits of the file format (the terminator not counted).
constexpr std::size_t kConfigCellMaxBytes = 2047;
constexpr std::size_t kConfigColumnNameMaxBytes = 255;

// One row. Rows belong to the data of their table and stay valid as long as
// any table over that data is alive.
class ConfigRow {
public:
    // The cell's text, or nullptr when the row has no such column.
    const char* find(std::string_view column) const;
    // The cell's text, "" when the row has no such column.
    const char* text(std::string_view column) const;
    bool has(std::string_view column) const { return find(column) != nullptr; }

    // C-library style conversions of the cell ("" for a missing column):
    // a number prefix after blanks and a sign, 0 when there is none.
    std::int32_t getInt(std::string_view column) const;
    std::uint32_t getUInt(std::string_view column) const;
    std::int64_t getInt64(std::string_view column) const;
    std::uint64_t getUInt64(std::string_view column) const;
    float getFloat(std::string_view column) const;
    // False only for an empty cell, "0" or "false".
    bool getFlag(std::string_view column) const;

    // Cells in file order, as the row was read (the header's order).
    std::size_t cellCount() const { return m_cellCount; }
    const char* cellAt(std::size_t index) const;

    // Position of the row in its file (0 for the first data row).
    std::size_t fileIndex() const { return m_fileIndex; }

private:
    friend struct ConfigTableParser;
    const ConfigTableData* m_data = nullptr;
    std::uint32_t m_firstCell = 0;
    std::uint32_t m_cellCount = 0;
    std::uint32_t m_fileIndex = 0;
};

// The bytes of a file with its header and rows; shared by a table and the
// ordered tables made from it.
struct ConfigTableData {
    // Bytes of 0 after the file's: the end of the last cell, room to read a
    // cell's first bytes a word at a time, and the byte after any block of 64.
    static constexpr std::size_t kSlack = 64;
    std::unique_ptr<char[]> bytes;           // the file, cells cut in place, then kSlack bytes of 0
    std::size_t size = 0;                    // of the file
    std::unique_ptr<std::uint32_t[]> cells;  // offset of every cell in `bytes`
    std::vector<std::uint32_t> header;  // offset of every column name
    // Column name -> cell index; a later column of the same name wins.
    std::unordered_map<std::string_view, std::uint32_t> columns;
    std::vector<ConfigRow> rows;

    const char* textAt(std::uint32_t offset) const { return bytes.get() + offset; }
    // Index of a column, or -1.
    std::int64_t columnIndex(std::string_view column) const {
        auto it = columns.find(column);
        return it == columns.end() ? -1 : static_cast<std::int64_t>(it->second);
    }
};

inline const char* ConfigRow::cellAt(std::size_t index) const {
    return index < m_cellCount ? m_data->textAt(m_data->cells[m_firstCell + index]) : nullptr;
}

class ConfigTable : public engine::Ref {
public:
    // Reads a file through the engine's file lookup (missing reads as empty).
    // Never null; autoreleased.
    static ConfigTable* createFromFile(const std::string& path);
    // Parses the bytes of a file. Never null; autoreleased.
    static ConfigTable* createFromBytes(const std::string& bytes);

    std::size_t count() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    const ConfigRow* rowAt(std::size_t index) const { return index < m_rows.size() ? m_rows[index] : nullptr; }
    std::vector<const ConfigRow*>::const_iterator begin() const { return m_rows.begin(); }
    std::vector<const ConfigRow*>::const_iterator end() const { return m_rows.end(); }

    // Column names in file order.
    std::size_t columnCount() const { return m_data->header.size(); }
    const char* columnAt(std::size_t index) const;

    // The same rows ordered by the signed 64-bit key of `keyColumn`, equal keys
    // in reverse file order; each row whose key equals that of an earlier row
    // raises one "Assert error" box per such earlier row. Null when the table
    // has no rows; otherwise autoreleased.
    ConfigTable* sortedBy(std::string_view keyColumn, bool descending) const;

    // The row whose key equals `key`, by bisection (ascending or descending
    // table), or nullptr; nullptr for an empty table. Allocation free.
    const ConfigRow* findByKey(std::string_view keyColumn, std::int64_t key) const;
    // The first row, in table order, whose cell equals `text` byte for byte.
    const ConfigRow* findFirst(std::string_view column, std::string_view text) const;
    // Every such row, in table order (empty when none matches).
    std::vector<const ConfigRow*> findAll(std::string_view column, std::string_view text) const;

    // The column the table was ordered on ("" for a table in file order).
    const std::string& keyColumn() const { return m_keyColumn; }

    bool init() { return true; }

private:
    // Takes the bytes (data->bytes and size set, the slack cleared).
    static ConfigTable* createFromData(std::shared_ptr<ConfigTableData> data);
    std::int64_t keyOf(std::size_t index, std::int64_t column) const;

    std::shared_ptr<const ConfigTableData> m_data;
    std::vector<const ConfigRow*> m_rows;
    // Ordered tables keep the parsed key of every row.
    std::string m_keyColumn;
    std::int64_t m_keyColumnIndex = -1;
    std::vector<std::int64_t> m_keys;
};
