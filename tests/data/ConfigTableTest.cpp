/*
 * Pins down how bytes become a header and rows, how cells turn into numbers and flags, and how
 * tables are sorted and searched. Apart from one load by file name, the tables are built in
 * memory, and the tests read them back through the rows. Lookup by unique key bisects, so it needs
 * a table already in the order of that column, from sortTable or from the way the bytes were
 * written; the text selectors walk any order. Equal keys make sortTable raise message boxes, so
 * tests that sort such keys first put a BoxRecorder in place to catch them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Data/ConfigTable.h"
#include "Data/GlobalData.h"
#include "data/AllocationCounter.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Holds plain copies of the strings, so a result can be compared as a whole and outlives the table
// it came from.
struct Parsed {
    std::vector<std::string> header;
    Rows rows;
};

// Copies every cell out before the table's reference is dropped on return. It goes by each row's
// own cell count, so short rows and cells beyond the header stay visible to the comparison.
Parsed parse(const std::string& bytes) {
    engine::RefPtr<ConfigTable> table = ConfigTable::createFromBytes(bytes);
    Parsed out;
    for (std::size_t i = 0; i < table->columnCount(); ++i) out.header.emplace_back(table->columnAt(i));
    for (const ConfigRow* row : *table) {
        std::vector<std::string> cells;
        for (std::size_t i = 0; i < row->cellCount(); ++i) cells.emplace_back(row->cellAt(i));
        out.rows.push_back(cells);
    }
    return out;
}

// Records the message boxes raised while alive.
class BoxRecorder {
public:
    // The sink keeps a pointer to this object, so the recorder has to stay where it was built. The
    // earlier sink is kept for the destructor.
    BoxRecorder() {
        m_previous = engine::setMessageBoxSink(
            [this](const std::string& message, const std::string& title) { m_boxes.push_back({title, message}); });
    }
    // Puts the earlier sink back, so no box can reach a dead recorder. Nested recorders must
    // therefore end in reverse order.
    ~BoxRecorder() { engine::setMessageBoxSink(m_previous); }
    std::size_t count() const { return m_boxes.size(); }
    const std::pair<std::string, std::string>& at(std::size_t i) const { return m_boxes.at(i); }

private:
    engine::MessageBoxSink m_previous;
    // Stored as title, then message: the other way round from the sink's parameters.
    std::vector<std::pair<std::string, std::string>> m_boxes;
};

// Numbers the rows from 1 in file order under "No.", which lets a test tell rows with the same key
// apart after sorting. Keys are written as given, so they needn't be numbers.
engine::RefPtr<ConfigTable> tableOfKeys(const std::vector<std::string>& keys) {
    std::string bytes = "No.\tID\r\n";
    for (std::size_t i = 0; i < keys.size(); ++i) bytes += std::to_string(i + 1) + "\t" + keys[i] + "\r\n";
    return ConfigTable::createFromBytes(bytes);
}

// Reads one column in the table's present order, which turns a check of the sort order into a
// comparison of two lists.
std::vector<std::string> column(const ConfigTable* table, const char* name) {
    std::vector<std::string> out;
    for (const ConfigRow* row : *table) out.emplace_back(row->text(name));
    return out;
}

}  // namespace

TEST(ConfigTableLoad, ByteLevelCases) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> header;
        Rows rows;
    };
    // Two literals need care. The one with a NUL passes its length of 12, or it would end at the
    // NUL. The byte-order mark is split from the "a" after it, which would otherwise be read as
    // another hex digit. Note also the last lines without a line end: "3\t4" is kept, but the lone
    // "bar" has no TAB and is dropped.
    const std::vector<Case> cases = {
        {"CR LF, last line without line end", "a\tb\r\n1\t2\r\n3\t4", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
        {"CR LF throughout", "a\tb\r\n1\t2\r\n3\t4\r\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
        // Mended: bare LF line ends keep the first byte of every line.
        {"bare LF", "ab\tcd\n12\t34\n56\t78\n", {"ab", "cd"}, {{"12", "34"}, {"56", "78"}}},
        {"mixed LF and CR LF", "ab\tcd\n12\t34\r\n56\t78\n", {"ab", "cd"}, {{"12", "34"}, {"56", "78"}}},
        // The doubled separator: the second TAB starts the next cell.
        {"doubled TAB", "a\tb\tc\r\nx\t\ty\r\n", {"a", "b", "c"}, {{"x", "\ty"}}},
        // Mended: a TAB before the line end adds an empty cell but loses nothing.
        {"TAB before CR LF", "a\tb\t\r\n1\t2\t\r\n3\t4\r\n", {"a", "b", ""}, {{"1", "2", ""}, {"3", "4"}}},
        {"TAB before LF", "a\tb\n1\t2\t\n3\t4\n", {"a", "b"}, {{"1", "2", ""}, {"3", "4"}}},
        {"single column, last line without line end", "w\r\nfoo\r\nbar", {"w"}, {{"foo"}}},
        {"single column with line ends", "w\r\nfoo\r\nbar\r\n", {"w"}, {{"foo"}, {"bar"}}},
        {"header only", "a\tb\r\n", {"a", "b"}, {}},
        {"empty file", "", {}, {}},
        {"NUL cuts a cell", std::string("a\tb\r\nx\0y\tz\r\n", 12), {"a", "b"}, {{"x", "z"}}},
        {"empty lines are no rows", "a\tb\r\n\r\n1\t2\r\n\r\n\r\n", {"a", "b"}, {{"1", "2"}}},
        {"no byte-order mark handling", "\xEF\xBB\xBF" "a\tb\r\n1\t2\r\n", {"\xEF\xBB\xBF" "a", "b"}, {{"1", "2"}}},
        {"only line has TABs but no line end", "a\tb", {"a", "b"}, {}},
        {"UTF-8 text", "名字\t说明\r\n剑侠\t魔武双修\r\n", {"名字", "说明"}, {{"剑侠", "魔武双修"}}},
        // A line whose one cell its cut leaves empty (nothing but bytes that
        // continue a character after its first) is an empty line, header or row.
        {"a lone name cut to nothing",
         "\xff" + std::string(300, '\x85') + "\r\na\tb\r\n1\t2\r\n",
         {"a", "b"},
         {{"1", "2"}}},
        {"a lone cell cut to nothing",
         "a\tb\r\n\xff" + std::string(2100, '\x85') + "\r\n1\t2\r\n",
         {"a", "b"},
         {{"1", "2"}}},
    };
    for (const Case& c : cases) {
        // Puts the case name into every failure, since all cases share two expectations.
        SCOPED_TRACE(c.name);
        const Parsed p = parse(c.bytes);
        EXPECT_EQ(p.header, c.header);
        EXPECT_EQ(p.rows, c.rows);
    }
}

TEST(ConfigTableLoad, RowsMapColumnsByName) {
    engine::RefPtr<ConfigTable> table = ConfigTable::createFromBytes("k\tv\tv\r\n1\tfirst\tsecond\textra\r\n2\tonly\r\n");
    ASSERT_EQ(table->count(), 2u);
    // A later column of the same name wins; cells past the header are ignored.
    EXPECT_STREQ(table->rowAt(0)->text("v"), "second");
    // "extra" is text in a cell beyond the header, not a column name, so there is nothing to find
    // under it.
    EXPECT_EQ(table->rowAt(0)->find("extra"), nullptr);
    // A short row lacks the columns it has no cells for.
    EXPECT_EQ(table->rowAt(1)->find("v"), nullptr);
    // find tells a missing cell from an empty one by returning null, while text gives "" for both.
    EXPECT_STREQ(table->rowAt(1)->text("v"), "");
    EXPECT_EQ(table->rowAt(0)->find("missing"), nullptr);
}

TEST(ConfigTableLoad, LongCellsAndNamesAreCut) {
    const std::string longName(300, 'n');
    // 700 characters of three bytes make 2100 bytes. The limit of 2047 falls inside a character,
    // so the cut must go back to 682 whole ones, which is 2046 bytes.
    std::string longCell;
    while (longCell.size() < 2100) longCell += "剑";  // three bytes each
    engine::RefPtr<ConfigTable> table =
        ConfigTable::createFromBytes(longName + "\tb\r\n" + longCell + "\t" + std::string(3000, 'x') + "\r\n");
    EXPECT_EQ(std::string(table->columnAt(0)), std::string(255, 'n'));
    const ConfigRow* row = table->rowAt(0);
    ASSERT_NE(row, nullptr);
    // Cut to the last whole character within 2047 bytes.
    EXPECT_EQ(std::string(row->cellAt(0)), longCell.substr(0, 2046));
    // Single-byte text has no character to split, so it fills the limit exactly.
    EXPECT_EQ(std::string(row->cellAt(1)).size(), kConfigCellMaxBytes);
}

// A file that can't be loaded still gives a table object, just without rows, so a caller can
// search it without a null check. Sorting differs: there, no rows means null.
TEST(ConfigTableLoad, MissingFileGivesAnEmptyTable) {
    engine::RefPtr<ConfigTable> table = GlobalData::loadTableFromExcelTextFile("Config/no-such-table.txt");
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->empty());
    EXPECT_EQ(table->findByKey("ID", 1), nullptr);
}

TEST(ConfigTableCells, ConversionsFollowTheCLibrary) {
    engine::RefPtr<ConfigTable> table = ConfigTable::createFromBytes(
        "a\tb\tc\td\te\tf\tg\th\ti\r\n"
        "70000\t -5\t12abc\tabc\t4294967295\t0.25\t-30\t9000000000\t+7\r\n");
    const ConfigRow* row = table->rowAt(0);
    // 70000 doesn't fit 16 bits; 70000 minus 65536 leaves 4464.
    EXPECT_EQ(static_cast<std::uint16_t>(row->getUInt("a")), 4464);  // low bits kept
    EXPECT_EQ(row->getInt("b"), -5);
    // Reading stops at the first character that isn't a digit, so "12abc" gives 12 and "abc", with
    // no digits at all, gives 0.
    EXPECT_EQ(row->getInt("c"), 12);
    EXPECT_EQ(row->getInt("d"), 0);
    EXPECT_EQ(row->getUInt("e"), 4294967295u);
    EXPECT_FLOAT_EQ(row->getFloat("f"), 0.25f);
    EXPECT_EQ(row->getInt("g"), -30);
    // Nine billion is beyond 32 bits, so such columns have to be read through the 64-bit getters.
    EXPECT_EQ(row->getInt64("h"), 9000000000);
    EXPECT_EQ(row->getUInt64("h"), 9000000000u);
    EXPECT_EQ(row->getInt("i"), 7);
    // A missing column reads as 0, the same as a cell holding "0". Code that must tell them apart
    // has to ask find.
    EXPECT_EQ(row->getInt("missing"), 0);
    EXPECT_FLOAT_EQ(row->getFloat("missing"), 0.f);
}

// The text is compared exactly and never read as a number: "00" and "False" both count as true.
TEST(ConfigTableCells, FlagsAreFalseOnlyForEmptyZeroAndFalse) {
    struct Case {
        const char* text;
        bool flag;
    };
    for (const Case& c : {Case{"", false}, Case{"0", false}, Case{"false", false}, Case{"1", true},
                          Case{"False", true}, Case{"00", true}, Case{"true", true}, Case{"no", true}}) {
        EXPECT_EQ(engine::parseFlag(c.text), c.flag) << '"' << c.text << '"';
    }
}

TEST(ConfigTableSort, OrdersBySignedKeyWhateverTheFileOrder) {
    // Keys are ordered by the number they read as, not as text. "abc" reads as 0 and lands between
    // -5 and 3, "12abc" reads as 12 and lands before 30, and 9000000000 comes last only if all 64
    // bits are compared.
    engine::RefPtr<ConfigTable> table = tableOfKeys({"30", "-5", "3", "12abc", "abc", "9000000000", "7"});
    engine::RefPtr<ConfigTable> sorted = GlobalData::sortTable(table.get(), "ID", false);
    ASSERT_TRUE(sorted);
    EXPECT_EQ(column(sorted.get(), "ID"),
              (std::vector<std::string>{"-5", "abc", "3", "7", "12abc", "30", "9000000000"}));
    // With no equal keys, the descending order is the exact reverse.
    engine::RefPtr<ConfigTable> descending = GlobalData::sortTable(table.get(), "ID", true);
    EXPECT_EQ(column(descending.get(), "ID"),
              (std::vector<std::string>{"9000000000", "30", "12abc", "7", "3", "abc", "-5"}));
    // The input table keeps its file order.
    EXPECT_EQ(column(table.get(), "No."), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
}

TEST(ConfigTableSort, EqualKeysRaiseOneBoxPerEarlierRowAndStayIn) {
    // Must be in place before the sort, which is when the boxes are raised.
    BoxRecorder boxes;
    // Rows 1, 3 and 5 share key 5. Sorted, they come out as 5, 3, 1 between row 2 with key 2 and
    // row 4 with key 9.
    engine::RefPtr<ConfigTable> table = tableOfKeys({"5", "2", "5", "9", "5"});
    engine::RefPtr<ConfigTable> sorted = GlobalData::sortTable(table.get(), "ID", false);
    ASSERT_EQ(sorted->count(), 5u);
    // The later row of equal keys first.
    EXPECT_EQ(column(sorted.get(), "No."), (std::vector<std::string>{"2", "5", "3", "1", "4"}));
    ASSERT_EQ(boxes.count(), 3u);  // 0 + 1 + 2 earlier equal rows
    EXPECT_EQ(boxes.at(0).first, "Assert error");
    // Only the fixed part of the message is checked; the line number after it would change with
    // any edit to the source.
    EXPECT_NE(boxes.at(0).second.find("function:sortTable line:"), std::string::npos);
}

TEST(ConfigTableSort, LargeShuffledTablesOrderLikeAnInsertionSort) {
    // Enough rows for the radix path, with negative, large and repeated keys;
    // and keys that differ only in their low 32 bits.
    for (const long long large : {100000000000LL, 1LL}) {
        SCOPED_TRACE(large);
        std::vector<std::string> keys;
        // A fixed start value gives the same keys on every run. The multiplication wraps around,
        // which is well defined for unsigned numbers.
        std::uint64_t state = 12345;
        for (int i = 0; i < 300; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // With the large factor, every seventh key is up to 399 times as big as that factor
            // and the rest stay below 400. Drawing 300 keys from 400 magnitudes makes repeats very
            // likely.
            const long long magnitude = static_cast<long long>((state >> 33) % 400) * ((i % 7 == 0) ? large : 1);
            // Negative keys appear only in the first round. In the second, all keys lie from 0 to
            // 399, so their upper halves are equal.
            keys.push_back(std::to_string((state >> 20) % 3 == 0 && large > 1 ? -magnitude : magnitude));
        }
        BoxRecorder boxes;
        engine::RefPtr<ConfigTable> table = tableOfKeys(keys);
        for (bool descending : {false, true}) {
            // The order an insertion from the back gives: by key, equal keys later row first.
            std::vector<std::pair<long long, int>> expected;
            // The second half of the pair is the row's "No.", which decides the order among equal
            // keys.
            for (int i = 0; i < 300; ++i) expected.push_back({std::stoll(keys[i]), i + 1});
            std::sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
                if (a.first != b.first) return descending ? a.first > b.first : a.first < b.first;
                return a.second > b.second;
            });
            engine::RefPtr<ConfigTable> sorted = GlobalData::sortTable(table.get(), "ID", descending);
            ASSERT_EQ(sorted->count(), 300u);
            for (std::size_t i = 0; i < 300; ++i) {
                EXPECT_EQ(sorted->rowAt(i)->getInt64("ID"), expected[i].first) << i;
                EXPECT_EQ(sorted->rowAt(i)->getInt("No."), expected[i].second) << i;
            }
            // With repeated keys the lookup may land on any of the equal rows, so only the key is
            // compared. The same call has to work on both sort directions.
            for (const auto& e : expected) EXPECT_EQ(sorted->findByKey("ID", e.first)->getInt64("ID"), e.first);
        }
    }
}

TEST(ConfigTableSort, LargeTablesOfEveryKeySpreadOrderLikeAnInsertionSort) {
    // Sizes on both sides of the digit widths the radix passes take, keys
    // spread over few or many bits, low bits shared or not, below and above
    // 32 bits and across the sign; some keys repeat.
    struct Case {
        int rows;
        long long spread;  // keys drawn below it, times `step`, plus `offset`
        long long step;
        long long offset;
    };
    // A few traced: 64 rows over 3 keys are nearly all repeats; a step of 1000 leaves the low
    // three bits always 0; a step of 2 to the 33rd leaves the whole low half 0; and the last case
    // reaches up to 9223372036854059999, still below the signed 64-bit maximum.
    const Case cases[] = {
        {64, 3, 1, 0},
        {65, 100, 1, 0},
        {700, 1 << 20, 1, 5},
        {2047, 5000, 1000, 0},
        {2048, 5000, 1000, 0},
        {2049, 1LL << 31, 1, 0},
        {3001, 1LL << 32, 3, -7},
        {2500, 1LL << 40, 1, -(1LL << 39)},
        {300, 12, 1LL << 33, 0},
        {1000, 60000, 1, 9223372036854000000LL},
    };
    std::mt19937_64 random(23);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, spread " << c.spread << " step " << c.step);
        std::vector<std::string> keys;
        for (int i = 0; i < c.rows; ++i) {
            // The spread must be positive: it is the divisor, and the draw then lies from 0 to
            // spread minus 1.
            const long long drawn = static_cast<long long>(random() % static_cast<unsigned long long>(c.spread));
            keys.push_back(std::to_string(drawn * c.step + c.offset));
        }
        BoxRecorder boxes;
        engine::RefPtr<ConfigTable> table = tableOfKeys(keys);
        for (bool descending : {false, true}) {
            std::vector<std::pair<long long, int>> expected;
            for (int i = 0; i < c.rows; ++i) expected.push_back({std::stoll(keys[i]), i + 1});
            std::sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
                if (a.first != b.first) return descending ? a.first > b.first : a.first < b.first;
                return a.second > b.second;
            });
            engine::RefPtr<ConfigTable> sorted = GlobalData::sortTable(table.get(), "ID", descending);
            ASSERT_EQ(sorted->count(), static_cast<std::size_t>(c.rows));
            // Collects key and row number for the whole table and compares once, so a wrong order
            // gives one failure, not thousands.
            std::vector<std::pair<long long, int>> got;
            for (const ConfigRow* row : *sorted) got.push_back({row->getInt64("ID"), row->getInt("No.")});
            EXPECT_EQ(got, expected) << (descending ? "descending" : "ascending");
        }
    }
}

TEST(ConfigTableSort, KeysOfEveryLengthAndFormReadAsTheCLibraryReadsThem) {
    // Lengths around the word of eight digits the loader reads at once, and
    // every form that is not a plain number; the last row's key ends the file.
    std::vector<std::string> keys;
    std::string digits = "9";
    // Each pass adds one digit: "9", "92", "923" and so on up to 19 digits, the last of which is
    // above the signed 64-bit maximum. The strings of zeros all read as 0, so they repeat on
    // purpose.
    for (int length = 1; length <= 19; ++length, digits += static_cast<char>('0' + length % 10)) {
        keys.push_back(digits);
        keys.push_back(std::string(static_cast<std::size_t>(length), '0'));
    }
    for (const char* odd : {"-12", "+7", " 42", "12ab", "1x345678", "12345678x", "1234567890123456x", "", "-", "0x1f",
                            "00000000000000000007", "9223372036854775807", "99999999999999999999", "\xe5\x89\x91"})
        keys.push_back(odd);
    std::string bytes = "No.\tID\r\n";
    for (std::size_t i = 0; i < keys.size(); ++i) bytes += std::to_string(i + 1) + "\t" + keys[i] + "\r\n";
    // The TAB in this line is what makes it count as a row although no line end follows.
    bytes += "0\t123456789012";  // no line end: the file ends right after the key
    engine::RefPtr<ConfigTable> table = ConfigTable::createFromBytes(bytes);
    // Added only after the table is built, so the loop below checks this key without a second row
    // for it.
    keys.push_back("123456789012");
    BoxRecorder boxes;  // a few keys repeat
    engine::RefPtr<ConfigTable> sorted = GlobalData::sortTable(table.get(), "ID", false);
    ASSERT_TRUE(sorted);
    for (const std::string& key : keys) {
        // The expected value comes from engine::parseInt64, so this holds the loader's own fast
        // reading to that function, overlong and odd keys included.
        const std::int64_t value = engine::parseInt64(key.c_str());
        const ConfigRow* row = sorted->findByKey("ID", value);
        ASSERT_NE(row, nullptr) << key;
        // Compares values, not text: "0", "00" and "abc"-like keys may share a value, and the row
        // found can be any of them.
        EXPECT_EQ(engine::parseInt64(row->text("ID")), value) << key;
    }
    for (std::size_t i = 1; i < sorted->count(); ++i)
        EXPECT_LE(engine::parseInt64(sorted->rowAt(i - 1)->text("ID")),
                  engine::parseInt64(sorted->rowAt(i)->text("ID")));
}

// Sorting gives null, not an empty table, both for a table with only a header and for no table.
// Callers have to allow for that before reading rows.
TEST(ConfigTableSort, NoRowsGivesNull) {
    engine::RefPtr<ConfigTable> table = ConfigTable::createFromBytes("No.\tID\r\n");
    EXPECT_EQ(GlobalData::sortTable(table.get(), "ID", false), nullptr);
    EXPECT_EQ(GlobalData::sortTable(nullptr, "ID", false), nullptr);
}

TEST(ConfigTableLookup, BisectionFindsEveryKeyInEitherOrder) {
    // Sizes 1 to 9 cover odd and even counts and searches of several depths, where an off-by-one
    // at either end would lose a key.
    for (int n = 1; n <= 9; ++n) {
        std::vector<std::string> keys;
        for (int i = 0; i < n; ++i) keys.push_back(std::to_string(10 * (i + 1)));
        engine::RefPtr<ConfigTable> table = tableOfKeys(keys);
        for (bool descending : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (descending ? " descending" : " ascending"));
            engine::RefPtr<ConfigTable> sorted = GlobalData::sortTable(table.get(), "ID", descending);
            for (int i = 0; i < n; ++i) {
                // The call isn't told which way the table is sorted, yet it has to find the key in
                // both.
                const ConfigRow* row = GlobalData::selectOneFormTableByUniqueKey(sorted.get(), "ID", 10 * (i + 1));
                ASSERT_NE(row, nullptr) << "key " << 10 * (i + 1);
                EXPECT_EQ(row->getInt("ID"), 10 * (i + 1));
            }
            // The absent keys fall below the first, between the first two and above the last. With
            // one row, 15 is already above the last key 10.
            for (std::int64_t absent : {std::int64_t{0}, std::int64_t{5}, std::int64_t{15}, std::int64_t{10 * n + 5},
                                        std::int64_t{-10}}) {
                EXPECT_EQ(GlobalData::selectOneFormTableByUniqueKey(sorted.get(), "ID", absent), nullptr)
                    << "key " << absent;
            }
        }
    }
}

TEST(ConfigTableLookup, WorksOnAnyColumnAndOnEmptyTables) {
    // A column other than the ordering key is parsed at each probe.
    engine::RefPtr<ConfigTable> table = tableOfKeys({"100", "200", "300"});
    EXPECT_EQ(GlobalData::selectOneFormTableByUniqueKey(table.get(), "No.", 2)->getInt("ID"), 200);
    EXPECT_EQ(GlobalData::selectOneFormTableByUniqueKey(table.get(), "ID", 300)->getInt("No."), 3);
    // Mended: an empty table (or none) finds nothing instead of probing row -1.
    engine::RefPtr<ConfigTable> empty = ConfigTable::createFromBytes("No.\tID\r\n");
    EXPECT_EQ(GlobalData::selectOneFormTableByUniqueKey(empty.get(), "ID", 0), nullptr);
    EXPECT_EQ(GlobalData::selectOneFormTableByUniqueKey(nullptr, "ID", 0), nullptr);
}

TEST(ConfigTableLookup, BisectionDoesNotAllocate) {
    std::vector<std::string> keys;
    for (int i = 0; i < 500; ++i) keys.push_back(std::to_string(1000 + 3 * i));
    // The unsorted table is a temporary that loses this reference at the end of the statement, so
    // the sorted one has to keep alive whatever its rows need.
    engine::RefPtr<ConfigTable> sorted = GlobalData::sortTable(tableOfKeys(keys).get(), "ID", false);
    const std::size_t before = testsupport::allocationCount();
    int found = 0;
    // Stored keys run from 1000 to 2497 in steps of 3, so the probes from 900 to 2599 bring hits,
    // gaps and misses at both ends. Hits are summed, not checked one by one, because nothing
    // between the two readings of the counter may allocate.
    for (int key = 900; key < 2600; ++key) found += GlobalData::selectOneFormTableByUniqueKey(sorted.get(), "ID", key) != nullptr;
    // A column name longer than the short-string buffer must not allocate either.
    found += GlobalData::selectOneFormTableByUniqueKey(sorted.get(), "StrenthenactiveID_long_name", 1) != nullptr;
    EXPECT_EQ(testsupport::allocationCount(), before);
    // One hit for each stored key. The sum also shows that the unknown column name found nothing.
    EXPECT_EQ(found, 500);
    // The counter does see allocations.
    std::vector<std::string> texts(3, std::string(100, 'x'));
    EXPECT_GT(testsupport::allocationCount(), before);
}

TEST(ConfigTableLookup, LinearSelectorsCompareBytes) {
    engine::RefPtr<ConfigTable> table =
        ConfigTable::createFromBytes("tpye\tname\r\n1\t李\r\n2\t逍遥\r\n01\t王\r\n1\t赵\r\n3\r\n3\t灵儿\r\n");
    // Two rows hold "1"; the single selector returns the first in file order.
    const ConfigRow* first = GlobalData::selectOneFormTable(table.get(), "tpye", "1");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->text("name"), "李");
    const std::vector<const ConfigRow*> ones = GlobalData::selectFromTable(table.get(), "tpye", "1");
    ASSERT_EQ(ones.size(), 2u);  // "01" is not "1"
    EXPECT_STREQ(ones[1]->text("name"), "赵");
    // The short row "3" still has its "tpye" cell; rows lacking the column are skipped.
    EXPECT_EQ(GlobalData::selectFromTable(table.get(), "name", "灵儿").size(), 1u);
    // No match is an empty list from the selector of many, but null from the selector of one.
    EXPECT_TRUE(GlobalData::selectFromTable(table.get(), "tpye", "4").empty());
    EXPECT_EQ(GlobalData::selectOneFormTable(table.get(), "missing", "1"), nullptr);
}
