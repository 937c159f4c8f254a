#include "Data/ConfigTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Data/ConfigTableScan.h"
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

// ---------------------------------------------------------------- loading

namespace {

// Cuts the text at `limit` bytes, backing up to the start of a UTF-8
// character so that no character is left half.
void cutText(char* text, std::size_t length, std::size_t limit) {
    if (length <= limit) return;
    text[engine::utf8CharacterStart(std::string_view(text, length), limit)] = '\0';
}

// Set bits, without the library call a build for the oldest x86-64 makes of
// __builtin_popcountll.
inline unsigned bitCount(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<unsigned>((x * 0x0101010101010101ULL) >> 56);
}

}  // namespace

// The scanner. Cells end at TAB, CR and LF; CR and LF also end the line, and
// CR LF counts as one line end. The byte directly after a TAB is never tested
// as a TAB, so a doubled TAB leaves one TAB at the start of the next cell;
// a line end there still ends the line, and nothing after a line end is
// dropped, so files with bare LF line ends or a TAB before the line end keep
// every byte of the next line. A cell ends at its first NUL byte. The first
// line that is not empty is the header; empty lines are no rows. A line is
// empty when it is one cell that is empty once cut to the longest a column
// name (before the header) or a cell may be.
//
// Two passes. The first cuts the cells and notes where each line ends, 64
// bytes at a time from masks of their TABs, line ends and NULs: a block with
// neither a NUL nor a doubled TAB (every block of a well-formed table) has
// its separators made NUL by one store per 16 bytes and its cell starts
// written from a table of bit places, with no branch per cell; any other
// block goes byte by byte. Cutting writes only into the block looked at (or
// before it), never into the bytes ahead. The second makes the header and
// the rows of the lines.
struct ConfigTableParser {
    ConfigTableData& data;
    char* buf;
    std::unique_ptr<std::uint32_t[]> lineEnds;  // the cell count at the end of each line
    std::size_t lineCount = 0;

    ConfigTableParser(ConfigTableData& d) : data(d), buf(d.bytes.get()) {}

    void parse(std::size_t n) {
        // A file without a NUL (as every table should be) needs no look for one.
        if (std::memchr(buf, '\0', n)) {
            cutCells<true>(n);
        } else {
            cutCells<false>(n);
        }
        data.rows.reserve(lineCount);
        std::size_t first = 0;
        bool haveHeader = false;
        for (std::size_t i = 0; i < lineCount; ++i) {
            addLine(first, lineEnds[i], haveHeader);
            first = lineEnds[i];
        }
    }

    // Room for `room` entries, the first `used` kept; not cleared (every
    // entry is written before it is read).
    static void grow(std::unique_ptr<std::uint32_t[]>& array, std::size_t used, std::size_t room) {
        std::unique_ptr<std::uint32_t[]> grown(new std::uint32_t[room]);
        if (used > 0) std::memcpy(grown.get(), array.get(), used * sizeof(std::uint32_t));
        array = std::move(grown);
    }

    // The hot state lives in locals: stores into the bytes would otherwise
    // make the compiler read every member again after each cell.
    template <bool kNul>
    void cutCells(std::size_t n) {
        char* const buf = this->buf;
        std::size_t cellRoom = n / 4 + 64;
        std::size_t lineRoom = n / 32 + 64;
        grow(data.cells, 0, cellRoom);
        grow(lineEnds, 0, lineRoom);
        std::uint32_t* cellOut = data.cells.get();
        std::uint32_t* lineOut = lineEnds.get();
        std::size_t count = 0;  // cells so far
        std::size_t lines = 0;
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        std::size_t nul = kNone;  // first NUL byte of the current cell
        std::size_t s = 0;        // the current cell's first byte
        std::size_t resume = 0;   // bytes before it are cell text or taken (the TAB after a TAB, the LF of CR LF)

        // The cell from s to `end` (or its first NUL), cut to the longest a cell may be.
        auto endCell = [&](std::size_t end) {
            if (nul != kNone) {
                end = nul;
                nul = kNone;
            }
            buf[end] = '\0';
            if (end - s > kConfigCellMaxBytes) cutText(buf + s, end - s, kConfigCellMaxBytes);
            cellOut[count++] = static_cast<std::uint32_t>(s);
        };
        auto endLine = [&] { lineOut[lines++] = static_cast<std::uint32_t>(count); };

        for (std::size_t block = 0; block < n; block += 64) {
            // Room for a cell and a line end a byte.
            if (cellRoom - count < 65 || lineRoom - lines < 65) {
                if (cellRoom - count < 65) grow(data.cells, count, cellRoom *= 2);
                if (lineRoom - lines < 65) grow(lineEnds, lines, lineRoom *= 2);
                cellOut = data.cells.get();
                lineOut = lineEnds.get();
            }
            configscan::Masks m;
            if (n - block >= 64) {
                m = configscan::scanMasks<kNul>(buf + block);
            } else {  // the last bytes, padded with cell text
                char tail[64];
                std::memset(tail, 'x', sizeof tail);
                std::memcpy(tail, buf + block, n - block);
                m = configscan::scanMasks<kNul>(tail);
            }
            // Bytes before `resume` are no ends (it is at most one byte into the block).
            const std::uint64_t open =
                resume > block ? ~((std::uint64_t{1} << (resume - block)) - 1) : ~std::uint64_t{0};

            if (m.nul == 0 && nul == kNone && (m.tab & (m.tab << 1)) == 0) {
                // The LF of a CR LF ends the cell and the line, and the CR is cut
                // off the cell: then every cell starts right after its end.
                // The slack makes the byte after any block readable (after the
                // last one it is 0).
                const std::uint64_t nextIsLineFeed = buf[block + 64] == '\n';
                const std::uint64_t crlf = m.carriageReturn & ((m.lineFeed >> 1) | (nextIsLineFeed << 63));
                const std::uint64_t lineEnds = ((m.carriageReturn & ~crlf) | m.lineFeed) & open;
                const std::uint64_t ends = (m.tab & open) | lineEnds;
                // Every separator but a first byte that is not open ends a cell
                // or is the CR of a CR LF; the bytes past the last block's end are
                // the slack's NULs, which stay NULs.
                const char first = buf[block];
                configscan::cutSeparators(buf + block);
                if (!(open & 1)) buf[block] = first;
                // Only the cell that began before the block may be too long.
                if (ends && block + 64 - s > kConfigCellMaxBytes) {
                    const std::size_t p = block + static_cast<unsigned>(__builtin_ctzll(ends));
                    if (p - s > kConfigCellMaxBytes) cutText(buf + s, p - s, kConfigCellMaxBytes);
                }
                // Cell starts: the current one, then the byte after each end
                // (the room holds 65 past the count).
                cellOut[count] = static_cast<std::uint32_t>(s);
                const std::size_t cellsHere =
                    configscan::placesAfterBits(cellOut + count + 1, ends, static_cast<std::uint32_t>(block));
                if (ends) s = block + 64 - static_cast<unsigned>(__builtin_clzll(ends));
                const std::size_t before = count;
                count += cellsHere;
                // Each line ends with the cells of the block up to its end.
                for (std::uint64_t l = lineEnds; l; l &= l - 1) {
                    const unsigned bit = static_cast<unsigned>(__builtin_ctzll(l));
                    const std::uint64_t upTo = ~std::uint64_t{0} >> (63 - bit);
                    lineOut[lines++] = static_cast<std::uint32_t>(before + bitCount(ends & upTo));
                }
                // A TAB across the block's end makes the next block's first byte cell text.
                if (((m.tab >> 63) & 1) && buf[block + 64] == '\t') resume = block + 65;
                continue;
            }

            // Byte by byte.
            for (std::uint64_t flagged = m.tab | m.lineFeed | m.carriageReturn | m.nul; flagged;
                 flagged &= flagged - 1) {
                const std::size_t p = block + static_cast<std::size_t>(__builtin_ctzll(flagged));
                if (p < resume) continue;
                // buf[n] is the slack's first byte (0): buf[p + 1] may always be read.
                switch (buf[p]) {
                    case '\t':
                        endCell(p);
                        s = p + 1;
                        resume = s + (buf[s] == '\t');
                        break;
                    case '\r':
                    case '\n':
                        endCell(p);
                        s = resume = p + 1 + (buf[p] == '\r' && buf[p + 1] == '\n');
                        endLine();
                        break;
                    default:  // NUL
                        if (nul == kNone) nul = p;
                        break;
                }
            }
        }
        // A last line without a line end counts when it holds a TAB.
        if (count > (lines ? lineOut[lines - 1] : 0)) {
            endCell(n);
            endLine();
        }
        lineCount = lines;
    }

    // The line of cells [first, end): the header, a row or nothing (an empty line).
    void addLine(std::size_t first, std::size_t end, bool& haveHeader) {
        const std::uint32_t* cells = data.cells.get();
        if (end - first == 1) {
            // One cell, empty once cut to the longest a name (before the header) or a cell may be.
            char* only = buf + cells[first];
            if (!haveHeader) cutText(only, std::strlen(only), kConfigColumnNameMaxBytes);
            if (*only == '\0') return;
        }
        if (!haveHeader) {
            haveHeader = true;
            data.header.assign(cells + first, cells + end);
            for (std::size_t i = 0; i < data.header.size(); ++i) {
                char* name = buf + data.header[i];
                cutText(name, std::strlen(name), kConfigColumnNameMaxBytes);
                data.columns[std::string_view(name)] = static_cast<std::uint32_t>(i);
            }
            return;
        }
        const auto index = static_cast<std::uint32_t>(data.rows.size());
        ConfigRow& row = data.rows.emplace_back();  // filled in place: no copy of a row just stored
        row.m_data = &data;
        row.m_firstCell = static_cast<std::uint32_t>(first);
        row.m_cellCount = static_cast<std::uint32_t>(end - first);
        row.m_fileIndex = index;
    }
};

ConfigTable* ConfigTable::createFromFile(const std::string& path) {
    auto data = std::make_shared<ConfigTableData>();
    engine::FileUtils::FileBytes file;
    if (engine::FileUtils::getInstance()->getFileData(path, file, ConfigTableData::kSlack)) {
        data->bytes = std::move(file.bytes);
        data->size = file.size;
    } else {  // missing reads as empty
        data->bytes.reset(new char[ConfigTableData::kSlack]());
    }
    return createFromData(std::move(data));
}

ConfigTable* ConfigTable::createFromBytes(const std::string& bytes) {
    auto data = std::make_shared<ConfigTableData>();
    data->bytes.reset(new char[bytes.size() + ConfigTableData::kSlack]);
    std::memcpy(data->bytes.get(), bytes.data(), bytes.size());
    std::memset(data->bytes.get() + bytes.size(), 0, ConfigTableData::kSlack);
    data->size = bytes.size();
    return createFromData(std::move(data));
}

ConfigTable* ConfigTable::createFromData(std::shared_ptr<ConfigTableData> data) {
    // The slack's first byte (bytes[size], NUL) ends the scan and the last cell.
    ConfigTableParser parser(*data);
    parser.parse(data->size);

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

// One stable counting pass of a radix sort: `from` to `to` by the digit of
// `width` bits at `shift`. The words go as four streams, each a quarter of
// them with counts of its own, the streams' places for a digit one after
// another: a run of one digit then makes four chains of counter updates,
// not one that waits on each store. `counts` holds 4 * 2^width zeros, and
// is left so.
void radixPass(const std::uint64_t* from, std::uint64_t* to, std::size_t n, unsigned shift, unsigned width,
               std::uint32_t* counts) {
    const std::uint64_t digit = (std::uint64_t{1} << width) - 1;
    const std::size_t digits = std::size_t{1} << width;
    std::uint32_t* const c0 = counts;
    std::uint32_t* const c1 = c0 + digits;
    std::uint32_t* const c2 = c1 + digits;
    std::uint32_t* const c3 = c2 + digits;
    const std::size_t q = n / 4;  // the last stream also takes the n % 4 after the others
    const std::uint64_t* const f1 = from + q;
    const std::uint64_t* const f2 = from + 2 * q;
    const std::uint64_t* const f3 = from + 3 * q;
    auto d = [&](std::uint64_t word) { return (word >> shift) & digit; };
    for (std::size_t i = 0; i < q; ++i) {
        ++c0[d(from[i])];
        ++c1[d(f1[i])];
        ++c2[d(f2[i])];
        ++c3[d(f3[i])];
    }
    for (std::size_t i = 4 * q; i < n; ++i) ++c3[d(from[i])];
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k < digits; ++k) {
        sum += std::exchange(c0[k], sum);
        sum += std::exchange(c1[k], sum);
        sum += std::exchange(c2[k], sum);
        sum += std::exchange(c3[k], sum);
    }
    for (std::size_t i = 0; i < q; ++i) {
        to[c0[d(from[i])]++] = from[i];
        to[c1[d(f1[i])]++] = f1[i];
        to[c2[d(f2[i])]++] = f2[i];
        to[c3[d(f3[i])]++] = f3[i];
    }
    for (std::size_t i = 4 * q; i < n; ++i) to[c3[d(from[i])]++] = from[i];
    std::memset(counts, 0, 4 * digits * sizeof counts[0]);
}

// Puts in `order` the positions of `keys` ordered by key, equal keys by
// descending position: a stable radix sort of the positions read from the
// back, over the bits in which the keys differ. Tables are sorted once at
// start-up, and large ones may come in any order.
void orderByKey(const std::int64_t* keys, std::size_t n, bool descending, std::uint32_t* order) {
    auto radixKey = [descending](std::int64_t key) {
        const std::uint64_t u = static_cast<std::uint64_t>(key) ^ (std::uint64_t{1} << 63);
        return descending ? ~u : u;
    };
    if (n < 64) {
        for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(n - 1 - i);
        std::stable_sort(order, order + n,
                         [&](std::uint32_t a, std::uint32_t b) { return radixKey(keys[a]) < radixKey(keys[b]); });
        return;
    }
    std::uint64_t anyBits = 0;
    std::uint64_t allBits = ~std::uint64_t{0};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t key = radixKey(keys[i]);
        anyBits |= key;
        allBits &= key;
    }
    const std::uint64_t differ = anyBits ^ allBits;
    // The bits the keys differ in, cut into digits of at most 11 bits and no
    // more than the table has rows for (each pass goes through every digit's
    // count, so a table of 200 rows pays less for two passes of 7 bits than
    // for one of 14).
    const unsigned low = differ ? static_cast<unsigned>(__builtin_ctzll(differ)) : 0;
    const unsigned bits = differ ? 64 - static_cast<unsigned>(__builtin_clzll(differ)) - low : 0;
    const unsigned widest = std::min(11u, 63u - static_cast<unsigned>(__builtin_clzll(n)));
    const unsigned passes = (bits + widest - 1) / widest;
    if (passes == 0) {  // all keys equal: the order from the back
        for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(n - 1 - i);
        return;
    }
    const unsigned width = (bits + passes - 1) / passes;
    std::unique_ptr<std::uint32_t[]> counts(new std::uint32_t[4 * (std::size_t{1} << width)]());
    if (bits <= 32) {
        std::unique_ptr<std::uint64_t[]> words(new std::uint64_t[n]);
        std::unique_ptr<std::uint64_t[]> buffer(new std::uint64_t[n]);
        // The bits that differ and the position in one word, digits from bit 32.
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = n - 1 - i;
            words[i] = (((radixKey(keys[at]) >> low) & 0xFFFFFFFFu) << 32) | at;
        }
        for (unsigned p = 0; p < passes; ++p) {
            radixPass(words.get(), buffer.get(), n, 32 + p * width, width, counts.get());
            words.swap(buffer);
        }
        for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(words[i]);
        return;
    }
    // Wider keys: the positions, moved by the keys they index.
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(n - 1 - i);
    std::unique_ptr<std::uint32_t[]> spare(new std::uint32_t[n]);
    const std::uint64_t digit = (std::uint64_t{1} << width) - 1;
    for (unsigned p = 0; p < passes; ++p) {
        const unsigned shift = low + p * width;
        for (std::size_t i = 0; i < n; ++i) ++counts[(radixKey(keys[order[i]]) >> shift) & digit];
        std::uint32_t sum = 0;
        for (std::size_t d = 0; d <= digit; ++d) sum += std::exchange(counts[d], sum);
        for (std::size_t i = 0; i < n; ++i) spare[counts[(radixKey(keys[order[i]]) >> shift) & digit]++] = order[i];
        std::memset(counts.get(), 0, (digit + 1) * sizeof counts[0]);
        std::memcpy(order, spare.get(), n * sizeof order[0]);
    }
}

}  // namespace

namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The first byte of `word` (its lowest) that is no decimal digit, or 8. A
// borrow or carry may spoil the test of the bytes after that one, never of one
// before it.
inline unsigned digitCount(std::uint64_t word) {
    const std::uint64_t t = word - 0x3030303030303030ULL;
    const std::uint64_t nonDigits = (t | (t + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
    return nonDigits ? static_cast<unsigned>(__builtin_ctzll(nonDigits)) / 8 : 8;
}

// The value of the `count` (1 to 8) digits at the start of `word`.
inline std::uint64_t digitsValue(std::uint64_t word, unsigned count) {
    word <<= 8 * (8 - count);  // the bytes shifted in count as leading zeros
    word = ((word & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
    word = ((word & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
    return ((word & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
}
#endif

// A key cell, as engine::parseInt64 reads it. A cell of 1 to 16 decimal
// digits (nearly every key) is read a word at a time: the table's slack makes
// 16 bytes from any cell's start readable.
std::int64_t parseKey(const char* cell) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t low, high;
    std::memcpy(&low, cell, 8);
    std::memcpy(&high, cell + 8, 8);
    const unsigned lowDigits = digitCount(low);
    if (lowDigits > 0 && lowDigits < 8 && cell[lowDigits] == '\0')
        return static_cast<std::int64_t>(digitsValue(low, lowDigits));
    if (lowDigits == 8) {
        const unsigned highDigits = digitCount(high);
        if (highDigits < 8 && cell[8 + highDigits] == '\0') {
            static constexpr std::uint64_t kTens[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
            const std::uint64_t top = digitsValue(low, 8);
            if (highDigits == 0) return static_cast<std::int64_t>(top);
            return static_cast<std::int64_t>(top * kTens[highDigits] + digitsValue(high, highDigits));
        }
    }
#endif
    return engine::parseInt64(cell);
}

}  // namespace

std::int64_t ConfigTable::keyOf(std::size_t index, std::int64_t column) const {
    if (column < 0) return 0;
    const char* cell = m_rows[index]->cellAt(static_cast<std::size_t>(column));
    return cell ? parseKey(cell) : 0;
}

ConfigTable* ConfigTable::sortedBy(std::string_view keyColumn, bool descending) const {
    const std::size_t n = m_rows.size();
    if (n == 0) return nullptr;
    const std::int64_t column = m_data->columnIndex(keyColumn);

    // Keys in file order; the table keeps them in its own order. Already in
    // order (each key beyond the one before) is left as it is; equal keys put
    // the later row first, as an insertion from the back leaves them.
    std::unique_ptr<std::int64_t[]> keys(new std::int64_t[n]);
    bool inOrder = true;
    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = keyOf(i, column);
        if (i > 0) inOrder &= descending ? keys[i - 1] > keys[i] : keys[i - 1] < keys[i];
    }

    ConfigTable* table = engine::createAutoreleased<ConfigTable>();
    table->m_data = m_data;
    table->m_keyColumn.assign(keyColumn.data(), keyColumn.size());
    table->m_keyColumnIndex = column;
    if (inOrder) {
        table->m_rows = m_rows;
        table->m_keys.assign(keys.get(), keys.get() + n);
    } else {
        std::unique_ptr<std::uint32_t[]> order(new std::uint32_t[n]);
        orderByKey(keys.get(), n, descending, order.get());
        table->m_rows.resize(n);
        table->m_keys.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            table->m_rows[i] = m_rows[order[i]];
            table->m_keys[i] = keys[order[i]];
        }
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
