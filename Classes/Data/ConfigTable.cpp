#include "Data/ConfigTable.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/io/FileUtils.h"

// ---------------------------------------------------------------- rows

const char* ConfigRow::find(std::string_view column) const {
    const std::int64_t index = m_data->columnIndex(column);
    if (index < 0 || static_cast<std::uint64_t>(index) >= m_cellCount) return nullptr;
    return m_data->textAt(m_data->cells[m_firstCell + static_cast<std::uint32_t>(index)]);
}

const char* ConfigRow::text(std::string_view column) const {
    const char* cell = find(column);
    return cell ? cell : "";
}

std::int32_t ConfigRow::getInt(std::string_view column) const { return engine::parseInt32(text(column)); }
std::uint32_t ConfigRow::getUInt(std::string_view column) const { return static_cast<std::uint32_t>(getInt(column)); }
std::int64_t ConfigRow::getInt64(std::string_view column) const { return engine::parseInt64(text(column)); }
std::uint64_t ConfigRow::getUInt64(std::string_view column) const {
    return static_cast<std::uint64_t>(getInt64(column));
}
float ConfigRow::getFloat(std::string_view column) const {
    return static_cast<float>(engine::parseDouble(text(column)));
}
bool ConfigRow::getFlag(std::string_view column) const { return engine::parseFlag(text(column)); }

const char* ConfigRow::cellAt(std::size_t index) const {
    if (index >= m_cellCount) return nullptr;
    return m_data->textAt(m_data->cells[m_firstCell + index]);
}

// ---------------------------------------------------------------- loading

namespace {

// Cuts the text at `limit` bytes, backing up to the start of a UTF-8
// character so that no character is left half.
void cutText(char* text, std::size_t length, std::size_t limit) {
    if (length <= limit) return;
    text[engine::utf8CharacterStart(std::string_view(text, length), limit)] = '\0';
}

// Byte classes of the scanner: 0 for cell text.
enum : unsigned char { kText = 0, kTab, kLineFeed, kCarriageReturn, kNul };

constexpr std::array<unsigned char, 256> makeByteClasses() {
    std::array<unsigned char, 256> classes{};
    classes['\t'] = kTab;
    classes['\n'] = kLineFeed;
    classes['\r'] = kCarriageReturn;
    classes[0] = kNul;
    return classes;
}
constexpr std::array<unsigned char, 256> kByteClasses = makeByteClasses();

// The first position from p whose byte is not cell text; buf[n] must be NUL.
// Eight bytes at a time: every separator and NUL is below 14, so a word
// without such a byte is passed whole (the bit trick flags every byte below
// 14, possibly a few more above a flagged one; the class table decides).
inline std::size_t findSpecial(const char* buf, std::size_t p, std::size_t n) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    while (p + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, buf + p, 8);
        std::uint64_t flagged = (word - kOnes * 14) & ~word & (kOnes * 0x80);
        while (flagged) {
            const std::size_t i = p + (static_cast<std::size_t>(__builtin_ctzll(flagged)) >> 3);
            if (kByteClasses[static_cast<unsigned char>(buf[i])] != kText) return i;
            flagged &= flagged - 1;
        }
        p += 8;
    }
#endif
    while (kByteClasses[static_cast<unsigned char>(buf[p])] == kText) ++p;
    return p;
}

}  // namespace

// The scanner. Cells end at TAB, CR and LF; CR and LF also end the row, and
// CR LF counts as one line end. The byte directly after a TAB is never tested
// as a TAB, so a doubled TAB leaves one TAB at the start of the next cell;
// a line end there still ends the row, and nothing after a line end is
// dropped, so files with bare LF line ends or a TAB before the line end keep
// every byte of the next line. A cell ends at its first NUL byte.
struct ConfigTableParser {
    ConfigTableData& data;
    char* buf;
    bool haveHeader = false;
    bool rowOpen = false;
    std::size_t rowStart = 0;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t nul = kNone;  // first NUL byte of the current cell

    ConfigTableParser(ConfigTableData& d) : data(d), buf(&d.bytes[0]) {}

    void parse(std::size_t n) {
        data.cells.reserve(n / 4 + 16);
        data.rows.reserve(n / 64 + 4);
        std::size_t s = 0;
        std::size_t p = 0;
        while (p < n) {
            p = findSpecial(buf, p, n);
            if (p >= n) break;
            const unsigned char kind = kByteClasses[static_cast<unsigned char>(buf[p])];
            if (kind == kNul) {
                if (nul == kNone) nul = p;
                ++p;
                continue;
            }
            endCell(s, p);
            if (kind == kTab) {
                s = p + 1;
                p += (p + 1 < n && buf[p + 1] == '\t') ? 2 : 1;
                continue;
            }
            std::size_t next = p + 1;
            if (kind == kCarriageReturn && next < n && buf[next] == '\n') ++next;
            endRow();
            s = next;
            p = next;
        }
        // A last line without a line end counts when it holds a TAB.
        if (rowOpen) {
            endCell(s, n);
            endRow();
        }
    }

    void endCell(std::size_t start, std::size_t end) {
        if (!rowOpen) {
            rowOpen = true;
            rowStart = data.cells.size();
        }
        if (nul != kNone) end = nul;
        nul = kNone;
        buf[end] = '\0';
        char* cell = buf + start;
        cutText(cell, end - start, haveHeader ? kConfigCellMaxBytes : kConfigColumnNameMaxBytes);
        data.cells.push_back(static_cast<std::uint32_t>(start));
    }

    void endRow() {
        rowOpen = false;
        const std::size_t count = data.cells.size() - rowStart;
        // An empty line is no row.
        if (count == 1 && buf[data.cells[rowStart]] == '\0') {
            data.cells.resize(rowStart);
            return;
        }
        if (!haveHeader) {
            haveHeader = true;
            data.header.assign(data.cells.begin() + static_cast<std::ptrdiff_t>(rowStart), data.cells.end());
            data.cells.resize(rowStart);
            for (std::size_t i = 0; i < data.header.size(); ++i)
                data.columns[std::string_view(data.textAt(data.header[i]))] = static_cast<std::uint32_t>(i);
            return;
        }
        ConfigRow row;
        row.m_data = &data;
        row.m_firstCell = static_cast<std::uint32_t>(rowStart);
        row.m_cellCount = static_cast<std::uint32_t>(count);
        row.m_fileIndex = static_cast<std::uint32_t>(data.rows.size());
        data.rows.push_back(row);
    }
};

ConfigTable* ConfigTable::createFromFile(const std::string& path) {
    std::string bytes;
    engine::FileUtils::getInstance()->getFileData(path, bytes);
    return createFromBytes(std::move(bytes));
}

ConfigTable* ConfigTable::createFromBytes(std::string bytes) {
    auto data = std::make_shared<ConfigTableData>();
    data->bytes = std::move(bytes);
    // The string's own terminator (bytes[n], always NUL) ends the scan and
    // the last cell.
    const std::size_t n = data->bytes.size();

    ConfigTableParser parser(*data);
    parser.parse(n);

    ConfigTable* table = engine::createAutoreleased<ConfigTable>();
    table->m_rows.reserve(data->rows.size());
    for (const ConfigRow& row : data->rows) table->m_rows.push_back(&row);
    table->m_data = std::move(data);
    return table;
}

const char* ConfigTable::columnAt(std::size_t index) const {
    return index < m_data->header.size() ? m_data->textAt(m_data->header[index]) : nullptr;
}

// ---------------------------------------------------------------- ordering

namespace {

using KeyEntry = std::pair<std::int64_t, std::uint32_t>;

// Orders (key, position) entries by key, equal keys by descending position:
// a stable byte-wise radix sort on the reversed entries. Tables are sorted
// once at start-up, and large ones may come in any order.
void orderByKey(std::vector<KeyEntry>& entries, bool descending) {
    std::reverse(entries.begin(), entries.end());
    auto radixKey = [descending](std::int64_t key) {
        const std::uint64_t u = static_cast<std::uint64_t>(key) ^ (std::uint64_t{1} << 63);
        return descending ? ~u : u;
    };
    const std::size_t n = entries.size();
    if (n < 64) {
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const KeyEntry& a, const KeyEntry& b) { return radixKey(a.first) < radixKey(b.first); });
        return;
    }
    std::uint64_t anyBits = 0;
    std::uint64_t allBits = ~std::uint64_t{0};
    for (const KeyEntry& e : entries) {
        anyBits |= radixKey(e.first);
        allBits &= radixKey(e.first);
    }
    std::vector<KeyEntry> buffer(n);
    for (unsigned shift = 0; shift < 64; shift += 8) {
        if ((((anyBits ^ allBits) >> shift) & 0xFF) == 0) continue;  // the same byte in every key
        std::size_t start[257] = {};
        for (const KeyEntry& e : entries) ++start[((radixKey(e.first) >> shift) & 0xFF) + 1];
        for (int b = 0; b < 256; ++b) start[b + 1] += start[b];
        for (const KeyEntry& e : entries) buffer[start[(radixKey(e.first) >> shift) & 0xFF]++] = e;
        entries.swap(buffer);
    }
}

}  // namespace

std::int64_t ConfigTable::keyOf(std::size_t index, std::int64_t column) const {
    if (column < 0) return 0;
    const char* cell = m_rows[index]->cellAt(static_cast<std::size_t>(column));
    return cell ? engine::parseInt64(cell) : 0;
}

ConfigTable* ConfigTable::sortedBy(std::string_view keyColumn, bool descending) const {
    const std::size_t n = m_rows.size();
    if (n == 0) return nullptr;
    const std::int64_t column = m_data->columnIndex(keyColumn);

    // (key, position) pairs; equal keys put the later row first, as an
    // insertion from the back leaves them.
    std::vector<std::pair<std::int64_t, std::uint32_t>> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = {keyOf(i, column), static_cast<std::uint32_t>(i)};
    auto before = [descending](const std::pair<std::int64_t, std::uint32_t>& a,
                               const std::pair<std::int64_t, std::uint32_t>& b) {
        if (a.first != b.first) return descending ? a.first > b.first : a.first < b.first;
        return a.second > b.second;
    };
    if (!std::is_sorted(order.begin(), order.end(), before)) orderByKey(order, descending);

    ConfigTable* table = engine::createAutoreleased<ConfigTable>();
    table->m_data = m_data;
    table->m_keyColumn.assign(keyColumn.data(), keyColumn.size());
    table->m_keyColumnIndex = column;
    table->m_rows.reserve(n);
    table->m_keys.reserve(n);
    for (const auto& entry : order) {
        table->m_rows.push_back(m_rows[entry.second]);
        table->m_keys.push_back(entry.first);
    }

    // One box per earlier row of the same key.
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && table->m_keys[j] == table->m_keys[i]) ++j;
        const std::size_t group = j - i;
        if (group > 1) {
            engine::log("Config table: %zu rows share the key %lld in column %.*s", group,
                        static_cast<long long>(table->m_keys[i]), static_cast<int>(keyColumn.size()),
                        keyColumn.data());
            for (std::size_t k = 0; k < group * (group - 1) / 2; ++k) engine::assertBox(__FILE__, "sortTable", __LINE__);
        }
        i = j;
    }
    return table;
}

// ---------------------------------------------------------------- lookups

const ConfigRow* ConfigTable::findByKey(std::string_view keyColumn, std::int64_t key) const {
    const std::size_t n = m_rows.size();
    if (n == 0) return nullptr;
    const bool cached = !m_keys.empty() && keyColumn == m_keyColumn;
    const std::int64_t column = cached ? m_keyColumnIndex : m_data->columnIndex(keyColumn);
    auto keyAt = [&](std::size_t i) { return cached ? m_keys[i] : keyOf(i, column); };

    std::size_t lo = 0;
    std::size_t hi = n - 1;
    if (keyAt(0) == key) return m_rows[0];
    const bool descending = keyAt(0) > keyAt(n - 1);
    for (;;) {
        if (lo == hi) return nullptr;
        const std::size_t mid = (lo + hi) / 2;
        const std::int64_t k = keyAt(mid);
        if (k == key) return m_rows[mid];
        if (hi - lo <= 1) break;
        if (!descending) {
            if (k > key) hi = mid;
            else lo = mid;
        } else {
            if (key > k) hi = mid;
            else lo = mid;
        }
    }
    const ConfigRow* found = nullptr;
    if (keyAt(lo) == key) found = m_rows[lo];
    if (keyAt(hi) == key) found = m_rows[hi];
    return found;
}

const ConfigRow* ConfigTable::findFirst(std::string_view column, std::string_view text) const {
    const std::int64_t index = m_data->columnIndex(column);
    if (index < 0) return nullptr;
    for (const ConfigRow* row : m_rows) {
        const char* cell = row->cellAt(static_cast<std::size_t>(index));
        if (cell && text == cell) return row;
    }
    return nullptr;
}

std::vector<const ConfigRow*> ConfigTable::findAll(std::string_view column, std::string_view text) const {
    std::vector<const ConfigRow*> found;
    const std::int64_t index = m_data->columnIndex(column);
    if (index < 0) return found;
    for (const ConfigRow* row : m_rows) {
        const char* cell = row->cellAt(static_cast<std::size_t>(index));
        if (cell && text == cell) found.push_back(row);
    }
    return found;
}
