// Checks every shipped configuration table against the rules of the format
// and of our world: exact headers, CR LF line ends, TAB-separated cells, no
// empty cells, unique keys, cell forms, identifier schemes and references
// that resolve. A broken data edit fails here rather than on a screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Data/ConfigCatalogue.h"
#include "data/ConfigSchema.h"

namespace {

using configschema::Form;
using configschema::Ref;

std::string resourcePath(const std::string& name) { return std::string(FC_RESOURCES_DIR) + "/" + name; }

// Binary mode keeps CR, LF and NUL bytes as they are on disk, which the line-end checks depend on.
// A file that cannot be opened gives an empty string, and the callers report that rather than this
// function.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Keeps empty pieces and returns at least one: "" gives one empty piece and "a$" gives "a" and "".
// Callers rely on this when they take the first or last piece without a check, and when they
// compare list lengths.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return pieces;
        start = end + 1;
    }
}

// An optional minus and at least one digit, so "" and "-" fail: in both the index already equals
// the size. A plus sign or a blank is refused, and the magnitude is not checked.
bool isInt(const std::string& s) {
    std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Digits may stand on either side of the dot, so "5." and ".5" pass, while "." and "-" fail for
// want of a digit. Exponents are refused.
bool isNumber(const std::string& s) {
    std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    bool digits = false;
    bool dot = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            digits = true;
        } else if (s[i] == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    return digits;
}

// Lenient on purpose of use: text without leading digits reads as 0 and "1.5" reads as 1.
// Malformed cells are therefore reported by the form check, while the other tests go on with
// whatever number comes out.
long long toInt(const std::string& s) { return std::strtoll(s.c_str(), nullptr, 10); }

bool allOf(const std::vector<std::string>& pieces, bool (*check)(const std::string&)) {
    return std::all_of(pieces.begin(), pieces.end(), check);
}

// Splits at every dash, so neither half can be negative: "3-4" passes, but "-3-4" gives three
// pieces and fails. The order of the two numbers is not checked, for ranges either.
bool isDashPoint(const std::string& s) {
    const auto p = split(s, '-');
    return p.size() == 2 && allOf(p, isInt);
}

// "0" means no effect. Otherwise the cell is a name, or a name and an extension, made of ASCII
// letters, digits and underscores in the default locale: "fire_2.plist" passes, "a.b.c" and
// "fire." fail.
bool isEffect(const std::string& s) {
    if (s == "0") return true;
    const auto p = split(s, '.');
    if (p.size() > 2) return false;
    for (const std::string& piece : p) {
        if (piece.empty()) return false;
        // isalnum is undefined for negative values, which a plain char can hold for bytes above
        // 127, hence the cast.
        for (char ch : piece)
            if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_')) return false;
    }
    return true;
}

// Decides whether one cell has the form its column declares. The "$" list is split once up front
// for the list forms; the others look at the whole cell. An empty cell splits into one empty
// piece, which the number checks refuse. A new form needs its own case, or it ends at the false
// below the switch.
bool hasForm(Form form, const std::string& cell) {
    const auto list = split(cell, '$');
    switch (form) {
        case Form::Int: return isInt(cell);
        case Form::Float: return isNumber(cell);
        case Form::Text: return true;
        case Form::Flag: return cell == "0" || cell == "1";
        case Form::IntList: return allOf(list, isInt);
        case Form::FloatList: return allOf(list, isNumber);
        // Refuses empty pieces, so "a$$b" and a trailing "$" fail although plain Text would accept
        // them.
        case Form::TextList: return std::none_of(list.begin(), list.end(), [](const std::string& p) { return p.empty(); });
        case Form::Cost: return isNumber(cell);
        case Form::KindValue:
        // Exactly two pieces, the first whole and the second possibly fractional, such as "3$0.5".
        case Form::IntFloat: return list.size() == 2 && isInt(list[0]) && isNumber(list[1]);
        case Form::Point: {
            const auto p = split(cell, ',');
            return p.size() == 2 && allOf(p, isInt);
        }
        case Form::Corners: {
            const auto p = split(cell, ',');
            return p.size() == 4 && allOf(p, isInt);
        }
        case Form::DashPoint: return isDashPoint(cell);
        case Form::DashPointList:
        // Each piece is a dash pair of its own, as in "1-5$6-10"; one bad pair fails the whole
        // cell.
        case Form::RangeList: return allOf(list, isDashPoint);
        case Form::GameTime: {
            const auto p = split(cell, ':');
            return p.size() == 6 && allOf(p, isInt);
        }
        case Form::Effect: return isEffect(cell);
    }
    return false;
}

// A shipped table as plain text, read independently of the game's loader.
struct RawTable {
    // Column names in file order. The rows below exclude this line, and a cell belongs to the
    // column at the same position.
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    // Maps a column name to its position. If a name occurs twice in the header, the later position
    // wins.
    std::map<std::string, std::size_t> index;

    // An unknown column or a row that is too short gives an empty string, so a damaged table leads
    // to reported errors and not to a read past the row. The string is static because a reference
    // is returned. The row number itself is not checked and must be below rows.size().
    const std::string& cell(std::size_t row, const std::string& column) const {
        static const std::string none;
        auto it = index.find(column);
        return it == index.end() || it->second >= rows[row].size() ? none : rows[row][it->second];
    }
    long long number(std::size_t row, const std::string& column) const { return toInt(cell(row, column)); }
    // Reads a "$" list as numbers: "5$7" gives 5 and 7. The result has at least one entry, since
    // an empty cell gives a single 0.
    std::vector<long long> numbers(std::size_t row, const std::string& column) const {
        std::vector<long long> out;
        for (const std::string& p : split(cell(row, column), '$')) out.push_back(toInt(p));
        return out;
    }
};

// Holds all tables for the tests below, which only read them. Each test collects its errors in a
// list and hands it to report at the end, so one run shows every problem found rather than the
// first.
class ConfigLint : public ::testing::Test {
protected:
    // Runs once before the suite's tests. The statics are cleared first because a repeated run in
    // the same process would otherwise append a second set behind the old one.
    static void SetUpTestSuite() {
        s_bytes.clear();
        s_tables.clear();
        // Tables are pushed in catalogue order, one for each index even when a file is missing,
        // because table() uses the enum value as the position in the vector.
        for (int i = 0; i < CONFIG_TABLE_COUNT; ++i) {
            const std::string bytes = readFile(resourcePath(kConfigCatalogue[i].file));
            s_bytes.push_back(bytes);
            RawTable table;
            std::vector<std::string> lines = split(bytes, '\n');
            // A file that ends in LF splits into one extra empty piece. Without this it would
            // count as a data row with a single empty cell.
            if (!lines.empty() && lines.back().empty()) lines.pop_back();
            for (std::size_t n = 0; n < lines.size(); ++n) {
                std::string line = lines[n];
                // Removes one CR only. Line ends are judged from the raw bytes, so a missing CR
                // does not disturb the parsing here.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                std::vector<std::string> cells = split(line, '\t');
                if (n == 0) {
                    table.header = cells;
                    for (std::size_t c = 0; c < cells.size(); ++c) table.index[cells[c]] = c;
                } else {
                    table.rows.push_back(cells);
                }
            }
            s_tables.push_back(table);
        }
    }

    static const RawTable& table(ConfigTableIndex index) { return s_tables[index]; }

    // The keys as numbers, taken from the catalogue's key column or, where it names none, from the
    // first column. Duplicates collapse in the set, so uniqueness has to be tested on the rows.
    // The set is built afresh on each call.
    static std::set<long long> keys(ConfigTableIndex index) {
        std::set<long long> out;
        const RawTable& t = table(index);
        const char* key = kConfigCatalogue[index].keyColumn;
        for (std::size_t r = 0; r < t.rows.size(); ++r) out.insert(t.number(r, key ? key : t.header[0]));
        return out;
    }

    // Fails the test once with the full count but prints at most 40 messages, so that one
    // systematic mistake in a big table stays readable.
    static void report(const std::vector<std::string>& errors) {
        std::string all;
        for (std::size_t i = 0; i < errors.size() && i < 40; ++i) all += errors[i] + "\n";
        EXPECT_TRUE(errors.empty()) << errors.size() << " problems:\n" << all;
    }

    // Row numbers in messages start at 1 and leave out the header: index 0 is printed as "row 1",
    // which is the second line of the file.
    static std::string where(ConfigTableIndex index, std::size_t row, const std::string& column) {
        return std::string(kConfigCatalogue[index].file) + " row " + std::to_string(row + 1) + " " + column;
    }

    // Kept beside the parsed tables because parsing drops the CRs and the last line end that the
    // byte checks look at.
    static std::vector<std::string> s_bytes;
    static std::vector<RawTable> s_tables;
};

std::vector<std::string> ConfigLint::s_bytes;
std::vector<RawTable> ConfigLint::s_tables;

}  // namespace

// Works on the raw bytes, with positions in the messages counted from 0 at the start of the file.
TEST_F(ConfigLint, FilesAreTabSeparatedWithCrLfLineEnds) {
    std::vector<std::string> errors;
    for (int i = 0; i < CONFIG_TABLE_COUNT; ++i) {
        const std::string& b = s_bytes[i];
        const std::string file = kConfigCatalogue[i].file;
        if (b.empty()) {
            errors.push_back(file + ": missing or empty");
            continue;
        }
        // A mark left in place would become part of the first column's name, and lookups of that
        // column would fail.
        if (b.compare(0, 3, "\xEF\xBB\xBF") == 0) errors.push_back(file + ": byte-order mark");
        if (b.size() < 2 || b.compare(b.size() - 2, 2, "\r\n") != 0) errors.push_back(file + ": no CR LF at the end");
        for (std::size_t p = 0; p < b.size(); ++p) {
            const char ch = b[p];
            // An empty first cell has no TAB before it, so line starts need a check of their own.
            const bool lineStart = p == 0 || b[p - 1] == '\n';
            if (ch == '\0') errors.push_back(file + ": NUL byte at " + std::to_string(p));
            // Together with the bare LF check this makes CR and LF appear only as pairs. A CR as
            // the very last byte is reported too.
            if (ch == '\r' && (p + 1 >= b.size() || b[p + 1] != '\n'))
                errors.push_back(file + ": CR without LF at " + std::to_string(p));
            if (ch == '\n' && (p == 0 || b[p - 1] != '\r')) errors.push_back(file + ": bare LF at " + std::to_string(p));
            // A TAB followed by another TAB or by the line end encloses nothing: "a, TAB, TAB, b"
            // and "a, TAB, CR" are both caught here.
            if (ch == '\t' && (p + 1 < b.size()) && (b[p + 1] == '\t' || b[p + 1] == '\r'))
                errors.push_back(file + ": empty cell at " + std::to_string(p));
            // A TAB here means the first cell is empty, a CR means the whole line is.
            if (lineStart && (ch == '\t' || ch == '\r')) errors.push_back(file + ": empty cell or line at " + std::to_string(p));
        }
    }
    report(errors);
}

TEST_F(ConfigLint, HeadersAndRowsMatchTheSchema) {
    std::vector<std::string> errors;
    // Adding a table to the catalogue without a schema, or the reverse, stops the test here before
    // the two are compared.
    ASSERT_EQ(configschema::tables().size(), static_cast<std::size_t>(CONFIG_TABLE_COUNT));
    for (const configschema::Table& schema : configschema::tables()) {
        const RawTable& t = table(schema.index);
        const std::string file = kConfigCatalogue[schema.index].file;
        std::vector<std::string> expected;
        for (const auto& column : schema.columns) expected.push_back(column.name);
        // Compares names and order. Order matters because the cells below are matched to the
        // schema's columns by position and not by name.
        if (t.header != expected) errors.push_back(file + ": header differs from the schema");
        for (const std::string& name : t.header)
            if (name.size() > 255) errors.push_back(file + ": column name over 255 bytes");
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            // Reported once for the row and then skipped. With a cell missing or added, the later
            // cells would be held against the wrong columns and produce misleading form errors.
            if (t.rows[r].size() != t.header.size()) {
                errors.push_back(file + " row " + std::to_string(r + 1) + ": " + std::to_string(t.rows[r].size()) +
                                 " cells for " + std::to_string(t.header.size()) + " columns");
                continue;
            }
            for (std::size_t c = 0; c < schema.columns.size(); ++c) {
                const std::string& cell = t.rows[r][c];
                // The form is looked at only when the length is acceptable, so a cell yields at
                // most one message.
                if (cell.empty() || cell.size() > 2047) errors.push_back(where(schema.index, r, t.header[c]) + ": empty or too long");
                else if (!hasForm(schema.columns[c].form, cell))
                    errors.push_back(where(schema.index, r, t.header[c]) + ": \"" + cell + "\" has the wrong form");
            }
        }
    }
    report(errors);
}

TEST_F(ConfigLint, KeysAreUniqueAndOrderedTablesHaveRows) {
    std::vector<std::string> errors;
    for (int i = 0; i < CONFIG_TABLE_COUNT; ++i) {
        const RawTable& t = table(static_cast<ConfigTableIndex>(i));
        const char* key = kConfigCatalogue[i].keyColumn;
        // Only tables with a key column must have rows; the others may consist of a header alone.
        if (key && t.rows.empty()) errors.push_back(std::string(kConfigCatalogue[i].file) + ": no rows");
        // The unordered tables are found by their first column too (format ids, jump ids).
        const std::string column = key ? key : t.header.empty() ? "" : t.header[0];
        // Repeats in the first column are accepted for these two tables alone.
        if (!key && (i == CONFIG_RANDOMNAME || i == CONFIG_SENSITIVEWORDS)) continue;
        std::set<std::string> seen;
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            // Keys are compared by value, so "7" and "007" count as duplicates. Cells that are not
            // numbers read as 0 and collide with each other.
            if (!seen.insert(std::to_string(t.number(r, column))).second)
                errors.push_back(where(static_cast<ConfigTableIndex>(i), r, column) + ": duplicate key");
        }
    }
    const RawTable& names = table(CONFIG_RANDOMNAME);
    int family = 0;
    int given = 0;
    for (std::size_t r = 0; r < names.rows.size(); ++r) {
        // The column name is matched exactly as the table's header spells it. Any other spelling
        // would give empty cells, and both counts would stay 0.
        const std::string& kind = names.cell(r, "tpye");
        family += kind == "1";
        given += kind == "2" || kind == "3";
    }
    if (family == 0 || given == 0) errors.push_back("randomname.txt: needs family names (1) and given names (2, 3)");
    report(errors);
}

TEST_F(ConfigLint, ReferencesResolve) {
    std::vector<std::string> errors;
    std::map<int, std::set<long long>> keyCache;
    // Key sets are built on first use and kept for the whole test, since many columns point to the
    // same tables. Returning a reference is sound because std::map does not move its elements when
    // others are added, which the areas reference below relies on.
    auto keysOf = [&](ConfigTableIndex index) -> const std::set<long long>& {
        auto it = keyCache.find(index);
        if (it == keyCache.end()) it = keyCache.emplace(index, keys(index)).first;
        return it->second;
    };
    const std::set<long long>& areas = keysOf(CONFIG_AREA);
    // A jump cell may hold one of the given codes or an area's id; either one resolves.
    auto inCodes = [&](const std::vector<unsigned>& codes, long long v) {
        return std::find(codes.begin(), codes.end(), static_cast<unsigned>(v)) != codes.end() || areas.count(v);
    };
    for (const configschema::Table& schema : configschema::tables()) {
        const RawTable& t = table(schema.index);
        for (const configschema::Column& column : schema.columns) {
            if (column.ref == Ref::None) continue;
            for (std::size_t r = 0; r < t.rows.size(); ++r) {
                // List cells are checked entry by entry, so "5$7" needs both 5 and 7 to exist.
                for (long long v : t.numbers(r, column.name)) {
                    // 0 means no reference only where the schema says so for the column. Elsewhere
                    // it must resolve like any other number.
                    if (column.zeroIsNone && v == 0) continue;
                    bool ok = false;
                    switch (column.ref) {
                        case Ref::Table: ok = keysOf(column.table).count(v) > 0; break;
                        case Ref::JumpCode: ok = inCodes(configschema::missionJumpCodes(), v); break;
                        case Ref::DragonJumpCode: ok = inCodes(configschema::dragonBallJumpCodes(), v); break;
                        case Ref::SecretaryJumpCode: ok = inCodes(configschema::secretaryJumpCodes(), v); break;
                        case Ref::None: ok = true; break;
                    }
                    if (!ok) errors.push_back(where(schema.index, r, column.name) + ": " + std::to_string(v) + " names nothing");
                }
            }
        }
    }

    // References whose target depends on another cell.
    const RawTable& skills = table(CONFIG_SKILL);
    // Each entry is a buff id followed by two more digits: 11040103 / 100 = 110401 is what must
    // exist in the buff table. The last two digits are not checked here. A cell of just "0" names
    // no buff.
    for (std::size_t r = 0; r < skills.rows.size(); ++r) {
        if (skills.cell(r, "Buff&Target") == "0") continue;
        for (long long v : skills.numbers(r, "Buff&Target"))
            if (!keysOf(CONFIG_BUFF).count(v / 100)) errors.push_back(where(CONFIG_SKILL, r, "Buff&Target") + ": no buff");
    }
    const RawTable& pve = table(CONFIG_PVE);
    for (std::size_t r = 0; r < pve.rows.size(); ++r) {
        const long long id = pve.number(r, "PVEID");
        const auto list = pve.numbers(r, "MapList");
        // The stage id's range decides what its list points to. 100000 to 199999 is a chapter with
        // any number of maps, 500000 to 599999 is a team stage with exactly one map, and any other
        // id has exactly one entry in the rotary table.
        const bool chapter = id >= 100000 && id <= 199999;
        const bool team = id >= 500000 && id <= 599999;
        const ConfigTableIndex target = chapter || team ? CONFIG_MAP : CONFIG_ROTARY;
        if (!chapter && list.size() != 1) errors.push_back(where(CONFIG_PVE, r, "MapList") + ": one id expected");
        for (long long v : list)
            if (!keysOf(target).count(v)) errors.push_back(where(CONFIG_PVE, r, "MapList") + ": names nothing");
    }
    const RawTable& items = table(CONFIG_ITEMTYPE);
    for (std::size_t r = 0; r < items.rows.size(); ++r) {
        const long long sub = items.number(r, "Subtype");
        const long long v = items.number(r, "D_value");
        // The item's subtype says which table D_value points to. For a subtype not listed here the
        // value is no reference and is left alone: the lucky stones of subtype 5, for instance,
        // keep a rate in it.
        const std::map<long long, ConfigTableIndex> byKind = {
            {8, CONFIG_SKILL}, {9, CONFIG_FORMULA}, {101, CONFIG_NPC}, {102, CONFIG_BOX}};
        auto it = byKind.find(sub);
        if (it != byKind.end() && !keysOf(it->second).count(v))
            errors.push_back(where(CONFIG_ITEMTYPE, r, "D_value") + ": names nothing");
    }
    const RawTable& open = table(CONFIG_SYSTEMOPEN);
    for (std::size_t r = 0; r < open.rows.size(); ++r) {
        // The type selects the table that the condition is looked up in. Type 1 has no lookup and
        // passes with any condition, while a type outside 1 to 5 fails.
        const long long type = open.number(r, "DecisionType");
        const long long c = open.number(r, "OpenCondition");
        bool ok = true;
        if (type == 2) ok = keysOf(CONFIG_MAP).count(c) > 0;
        if (type == 3) ok = keysOf(CONFIG_BUILDINGTYPE).count(c) > 0;
        if (type == 4) ok = keysOf(CONFIG_MISSION).count(c) > 0;
        // VIP rows are keyed one above the level in the condition: condition 0 needs row 1,
        // condition 3 needs row 4.
        if (type == 5) ok = keysOf(CONFIG_VIP).count(c + 1) > 0;
        if (type < 1 || type > 5) ok = false;
        if (!ok) errors.push_back(where(CONFIG_SYSTEMOPEN, r, "OpenCondition") + ": cannot be met");
    }
    const RawTable& announce = table(CONFIG_ANNOUNCEMENT);
    for (std::size_t r = 0; r < announce.rows.size(); ++r) {
        const std::string& text = announce.cell(r, "AnnouncementContent");
        // Every percent sign must begin a "%s", and at most three are allowed. "%s beat %s" counts
        // 2 and 2 and passes; "%d", "50%" and "%%" have percent signs without a matching "%s" and
        // fail.
        const auto percents = std::count(text.begin(), text.end(), '%');
        long texts = 0;
        for (std::size_t p = text.find("%s"); p != std::string::npos; p = text.find("%s", p + 2)) ++texts;
        if (percents > 3 || percents != texts) errors.push_back(where(CONFIG_ANNOUNCEMENT, r, "AnnouncementContent") + ": placeholders");
    }
    report(errors);
}

// Lists that belong together entry by entry must be equally long, since a reader walks them with
// one index.
TEST_F(ConfigLint, ParallelListsHaveMatchingLengths) {
    std::vector<std::string> errors;
    struct Parallel {
        ConfigTableIndex table;
        // The first column sets the length that the others must have. A rule with a single column
        // makes sense only together with a fixed length.
        std::vector<const char*> columns;
        std::size_t exactly;  // 0: any common length
    };
    const std::vector<Parallel> rules = {
        {CONFIG_MAP, {"Costtype", "Cost"}, 0},
        {CONFIG_MAP, {"NPC_Conf"}, 3},
        {CONFIG_BOX, {"Itemtype", "Itemcounts", "Item_rate"}, 0},
        {CONFIG_ROTARY, {"reward_host", "reward_item", "reward_count"}, 0},
        {CONFIG_ROTARY, {"map_host", "map_list"}, 0},
        {CONFIG_MISSION, {"Rewardtype", "ForReward"}, 0},
        {CONFIG_OPERATION, {"Rewardtype", "ForReward"}, 0},
        {CONFIG_ONLINEAWARD, {"Awardtype", "Foraward"}, 0},
        {CONFIG_ARENA, {"RewardType", "RewardCoef"}, 0},
        {CONFIG_HUNTFATE, {"Fatein", "FateRate"}, 0},
        {CONFIG_DROPITEM, {"Itemtype", "Item_rate"}, 0},
        {CONFIG_STRENGTHENACTIVE, {"Active_Lv", "Active_Nature", "Active_Coef"}, 4},
        {CONFIG_STRENTHENING, {"Strenthen_Rate_Cheat"}, 4},
        {CONFIG_AREA, {"Area_Lv"}, 2},
        {CONFIG_AREAMODEL, {"PVNposition", "PVN_LV"}, 0},
        {CONFIG_BUILDINGTYPE, {"Npc_Store_Max", "BackpackLattice"}, 2},
        {CONFIG_VIP, {"Text", "RedMark"}, 0},
    };
    for (const Parallel& rule : rules) {
        const RawTable& t = table(rule.table);
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            // The first column is also visited by the loop below. It agrees with itself there, and
            // so only the fixed length is tested for it. For instance, "1$2" beside "50" reports
            // the second column with 1 piece.
            const std::size_t first = split(t.cell(r, rule.columns[0]), '$').size();
            for (const char* column : rule.columns) {
                const std::size_t n = split(t.cell(r, column), '$').size();
                if (n != first || (rule.exactly && n != rule.exactly))
                    errors.push_back(where(rule.table, r, column) + ": " + std::to_string(n) + " pieces");
            }
        }
    }
    // An area's random-monster points match its model's positions and levels.
    const RawTable& area = table(CONFIG_AREA);
    const RawTable& model = table(CONFIG_AREAMODEL);
    for (std::size_t r = 0; r < area.rows.size(); ++r) {
        // Finds the area's model by scanning for its id. An area whose model is absent matches no
        // row and adds no error in this test.
        for (std::size_t m = 0; m < model.rows.size(); ++m) {
            if (model.number(m, "AreaModelID") != area.number(r, "AreaModel")) continue;
            if (split(area.cell(r, "PVN"), '$').size() != split(model.cell(m, "PVNposition"), '$').size())
                errors.push_back(where(CONFIG_AREA, r, "PVN") + ": not one position per point");
        }
    }
    // The mission screen shows one item reward; the others are currencies.
    const RawTable& missions = table(CONFIG_MISSION);
    for (std::size_t r = 0; r < missions.rows.size(); ++r) {
        int items = 0;
        // Adds 1 for each id below 99000000, which is how an item is told from a currency here.
        for (long long id : missions.numbers(r, "Rewardtype")) items += id < 99000000;
        if (items > 1) errors.push_back(where(CONFIG_MISSION, r, "Rewardtype") + ": more than one item");
    }
    report(errors);
}

// Other code and other checks take ids apart by their digits, so an id can be unique and still be
// wrong. Each block below verifies one such scheme.
TEST_F(ConfigLint, IdentifiersFollowTheirSchemes) {
    std::vector<std::string> errors;
    const RawTable& buildings = table(CONFIG_BUILDINGTYPE);
    for (std::size_t r = 0; r < buildings.rows.size(); ++r) {
        const long long id = buildings.number(r, "ID");
        const long long type = id / 1000000;
        // Example: 1001005 has type 1, the middle part 1001005 % 1000000 / 1000 = 1, and level 5.
        // Level 0 is refused.
        if (type < 1 || type > 6 || (id % 1000000) / 1000 != 1 || id % 1000 == 0)
            errors.push_back(where(CONFIG_BUILDINGTYPE, r, "ID") + ": not type*1000000+1000+level");
    }
    const RawTable& techs = table(CONFIG_TECH);
    for (std::size_t r = 0; r < techs.rows.size(); ++r) {
        const long long id = techs.number(r, "TechID");
        // Example: 1012003 gives slot 1012 % 1000 = 12 and level 3. Slots run from 1 to 45 and
        // levels start at 1.
        const long long slot = (id / 1000) % 1000;
        if (id / 1000000 != 1 || slot < 1 || slot > 45 || id % 1000 == 0)
            errors.push_back(where(CONFIG_TECH, r, "TechID") + ": not 1000000+slot*1000+level");
    }
    const RawTable& area = table(CONFIG_AREA);
    const RawTable& pve = table(CONFIG_PVE);
    std::map<long long, std::vector<long long>> chapters;
    for (std::size_t r = 0; r < pve.rows.size(); ++r) chapters[pve.number(r, "PVEID")] = pve.numbers(r, "MapList");
    for (std::size_t r = 0; r < area.rows.size(); ++r) {
        const long long chapter = area.number(r, "PVE");
        if (chapter < 100000 || chapter > 199999) errors.push_back(where(CONFIG_AREA, r, "PVE") + ": not a chapter");
        // Looking up a chapter without a row inserts an empty list, so it raises no map error
        // here.
        for (long long map : chapters[chapter])
            if (map < 10000 || map > 19999) errors.push_back(where(CONFIG_AREA, r, "PVE") + ": chapter map out of range");
        // 0 means the area has no team stage. The range is the one ReferencesResolve uses to
        // recognise a team stage.
        const long long team = area.number(r, "NPVE");
        if (team != 0 && (team < 500000 || team > 599999)) errors.push_back(where(CONFIG_AREA, r, "NPVE") + ": not a team stage");
        // Points must stay out of the chapter and team ranges, because an id's range alone decides
        // how its map list is read.
        for (long long point : area.numbers(r, "PVN"))
            if ((point >= 100000 && point <= 199999) || (point >= 500000 && point <= 599999))
                errors.push_back(where(CONFIG_AREA, r, "PVN") + ": not a random-monster point");
    }
    // A buff's id says its kind, how it shows and what its tick changes.
    const RawTable& buffs = table(CONFIG_BUFF);
    for (std::size_t r = 0; r < buffs.rows.size(); ++r) {
        const long long id = buffs.number(r, "ID");
        // Example: 110401 gives tick 1104 % 100 = 4 and shown 11 % 10 = 1, with kind 1 in front
        // and n = 1 at the end. A buff that ticks must have shown equal to 1.
        const long long tick = (id / 100) % 100;
        const long long shown = (id / 10000) % 10;
        // Only 1104xx, 1105xx, 2104xx and 2105xx tick.
        if (id < 100000 || id > 299999 || (tick != 0 && tick != 4 && tick != 5) || (tick != 0 && shown != 1))
            errors.push_back(where(CONFIG_BUFF, r, "ID") + ": not kind*100000+shown*10000+tick*100+n");
        else if (shown == 0 && buffs.cell(r, "Last_EFFE") == "0")
            errors.push_back(where(CONFIG_BUFF, r, "ID") + ": shown while held without a lasting effect");
    }
    // The digits above the last four are the tab: 30001 / 10000 = 3. An id below 10000 gives 0 and
    // belongs to no tab.
    const RawTable& malls = table(CONFIG_MALL);
    for (std::size_t r = 0; r < malls.rows.size(); ++r)
        if (malls.number(r, "MallID") / 10000 < 1) errors.push_back(where(CONFIG_MALL, r, "MallID") + ": no tab");
    const RawTable& charm = table(CONFIG_CHARMALL);
    for (std::size_t r = 0; r < charm.rows.size(); ++r)
        if (charm.number(r, "CharMallID") / 10000 < 1) errors.push_back(where(CONFIG_CHARMALL, r, "CharMallID") + ": no tab");
    const RawTable& secretary = table(CONFIG_SECRETARY);
    for (std::size_t r = 0; r < secretary.rows.size(); ++r) {
        // The id without its last three digits is the need, which must be 11 to 17: 12003 belongs
        // to need 12.
        const long long type = secretary.number(r, "JumpID") / 1000;
        if (type < 11 || type > 17) errors.push_back(where(CONFIG_SECRETARY, r, "JumpID") + ": not a need's list");
    }
    // Each arena row's ranks lie inside its formula's range, so no amount wraps.
    const RawTable& arena = table(CONFIG_ARENA);
    // Indexed by formula number. The rank must lie below the base: formula 3 accepts rank 100 and
    // refuses 101. Formula 1 has no limit, and entries 0 and 1 only keep the positions aligned.
    const long long bases[] = {0, 0, 41, 101, 201, 401, 601};
    for (std::size_t r = 0; r < arena.rows.size(); ++r) {
        // The range test on f comes first in the condition below, so an unknown formula number is
        // reported without indexing the array.
        const long long f = arena.number(r, "Fuction");
        if (f < 1 || f > 6 || (f >= 2 && arena.number(r, "RankingReq") >= bases[f]))
            errors.push_back(where(CONFIG_ARENA, r, "Fuction") + ": rank outside the formula");
    }
    report(errors);
}

// Rows that must exist under fixed ids, whatever else the tables contain. A data edit that
// renumbers or removes one of them is consistent in itself and would pass the other tests.
TEST_F(ConfigLint, TheWorldHasWhatTheScreensAskFor) {
    std::vector<std::string> errors;
    // Reports a missing key together with the reason it is needed. Only presence is tested; the
    // contents of a row are checked separately where they matter.
    auto need = [&](ConfigTableIndex index, long long key, const char* why) {
        if (!keys(index).count(key))
            errors.push_back(std::string(kConfigCatalogue[index].file) + ": " + std::to_string(key) + " missing (" + why + ")");
    };
    // Character creation: three roles of each sex, the hero series.
    const RawTable& npc = table(CONFIG_NPC);
    // A missing role is reported by need. The scan then finds no row for it and adds no second
    // message about its series.
    for (long long hero : {2004001, 2002001, 2003001, 2014001, 2012001, 2013001}) {
        need(CONFIG_NPC, hero, "character creation role");
        for (std::size_t r = 0; r < npc.rows.size(); ++r)
            if (npc.number(r, "npctype") == hero && npc.number(r, "Series") != 10)
                errors.push_back("npc.txt: role " + std::to_string(hero) + " is not of series 10");
    }
    for (long long boss = 9600001; boss <= 9600004; ++boss) need(CONFIG_NPC, boss, "world boss unit");
    for (long long boss = 1001; boss <= 1004; ++boss) need(CONFIG_WORLDBOSS, boss, "world boss list");
    for (long long currency : {99000000, 99000001, 98000001, 99000003}) need(CONFIG_ITEMTYPE, currency, "currency");
    for (long long item : {11110003, 11110004, 11110006}) need(CONFIG_ITEMTYPE, item, "lucky stone");
    for (long long item : {11400158, 11400131, 10310004, 10414004}) need(CONFIG_ITEMTYPE, item, "guide and first charge");
    // The first-charge gift is claimed on the activities screen: the five rewards its offer shows, each of
    // something, and a target, without which that screen hides the claim.
    need(CONFIG_OPERATION, 4001, "first-charge gift");
    const RawTable& operations = table(CONFIG_OPERATION);
    for (std::size_t r = 0; r < operations.rows.size(); ++r) {
        if (operations.number(r, "OperationID") != 4001) continue;
        const std::vector<long long> offered = {11400131, 10310004, 10414004, 99000000, 99000003};
        // Compares order as well as content, so the same five ids in another sequence fail.
        if (operations.numbers(r, "Rewardtype") != offered)
            errors.push_back(where(CONFIG_OPERATION, r, "Rewardtype") + ": not the five rewards the offer shows");
        const std::vector<long long> amounts = operations.numbers(r, "ForReward");
        // ParallelListsHaveMatchingLengths ties this list's length to the rewards, so each of the
        // five has an amount to test here.
        if (std::any_of(amounts.begin(), amounts.end(), [](long long n) { return n <= 0; }))
            errors.push_back(where(CONFIG_OPERATION, r, "ForReward") + ": a reward of nothing");
        const std::vector<long long> targets = operations.numbers(r, "OperReq");
        // One target other than 0 is enough; further entries may be 0.
        if (std::none_of(targets.begin(), targets.end(), [](long long n) { return n != 0; }))
            errors.push_back(where(CONFIG_OPERATION, r, "OperReq") + ": no target, the claim would not show");
    }
    need(CONFIG_MALL, 20001, "lucky stones bought in place");
    need(CONFIG_MALL, 30001, "protection stones bought in place");
    need(CONFIG_MISSION, 100001, "first main-line mission");
    need(CONFIG_MISSION, 100010, "bag guide mission");
    for (long long day = 101; day <= 107; ++day) need(CONFIG_SIGNAWARD, day, "daily sign-in");
    // Four consecutive rows above each base, for example 101001 to 101004.
    for (long long base : {101000, 151000, 161000, 171000, 181000, 191000})
        for (long long n = 1; n <= 4; ++n) need(CONFIG_TIMES, base + n, "vigour price");
    for (long long feature : {1050, 3002, 3004, 7002}) need(CONFIG_SYSTEMOPEN, feature, "feature gate");
    // The one id that must be absent instead of present.
    if (keys(CONFIG_SKILL).count(1)) errors.push_back("skill.txt: skill 1 would read as an open slot");
    // Lucky stones carry the rates the strengthening screen shows; protection stones are sold in place.
    const RawTable& items = table(CONFIG_ITEMTYPE);
    // Item id to the rate expected in D_value. The subtype must be 5 as well; an absent stone is
    // reported by the need calls above.
    const std::map<long long, long long> lucky = {{11110003, 2000}, {11110004, 3000}, {11110006, 5000}};
    for (std::size_t r = 0; r < items.rows.size(); ++r) {
        auto it = lucky.find(items.number(r, "Itemtype"));
        if (it != lucky.end() && (items.number(r, "Subtype") != 5 || items.number(r, "D_value") != it->second))
            errors.push_back("itemtype.txt: lucky stone " + std::to_string(it->first) + " has the wrong kind or rate");
    }
    const RawTable& malls = table(CONFIG_MALL);
    // Filled from mall row 30001 before the strengthening levels are read, because each level's
    // stone is looked up in it.
    std::set<long long> protectionOnSale;
    for (std::size_t r = 0; r < malls.rows.size(); ++r)
        if (malls.number(r, "MallID") == 30001)
            for (long long id : malls.numbers(r, "Itemlist")) protectionOnSale.insert(id);
    const RawTable& levels = table(CONFIG_STRENTHENING);
    for (std::size_t r = 0; r < levels.rows.size(); ++r) {
        // 0 means the level needs no protection stone.
        const long long stone = levels.number(r, "ProStoneReq");
        if (stone && !protectionOnSale.count(stone)) errors.push_back(where(CONFIG_STRENTHENING, r, "ProStoneReq") + ": not sold");
    }
    // The catch screen buys its charms from mall row 40001 at the item's own price.
    const std::vector<long long> charms = {99000020, 99000021, 99000022};
    need(CONFIG_MALL, 40001, "capture charms");
    for (std::size_t r = 0; r < malls.rows.size(); ++r)
        if (malls.number(r, "MallID") == 40001 &&
            (malls.numbers(r, "Itemlist") != charms || malls.number(r, "Discount") != 100))
            errors.push_back(where(CONFIG_MALL, r, "Itemlist") + ": not the three charms at Discount 100");
    // Presence and price are separate checks: a charm that is missing matches no item row and gets
    // only the first message.
    for (long long charm : charms) {
        need(CONFIG_ITEMTYPE, charm, "capture charm");
        for (std::size_t r = 0; r < items.rows.size(); ++r)
            if (items.number(r, "Itemtype") == charm && items.number(r, "Gold_cost") == 0)
                errors.push_back(where(CONFIG_ITEMTYPE, r, "Gold_cost") + ": a charm needs its price");
    }
    report(errors);
}

namespace {
// The resource path a table cell names, or "" when the cell names none.
std::string effectPath(const std::string& cell) {
    // "0" names no effect, and the empty result makes the caller skip the cell.
    if (cell == "0") return std::string();
    const auto p = split(cell, '.');
    const std::string& ext = p.back();
    const std::string name = p.front();
    // Only xml and plist are kept as extensions; anything else falls back to xml. "fire" and
    // "fire.png" both give "Effect/fire/fire.xml", while "fire.plist" gives
    // "Effect/fire/fire.plist".
    return "Effect/" + name + "/" + name + "." + (p.size() > 1 && (ext == "xml" || ext == "plist") ? ext : "xml");
}
}  // namespace

TEST_F(ConfigLint, ResourceNamesAreListed) {
    std::set<std::string> listed;
    // A missing list reads as empty text, and the assertion below stops the test instead of
    // reporting every resource as unlisted.
    std::istringstream list(readFile(resourcePath("resource-names-from-tables.txt")));
    // Keeps the text before the first TAB and skips blank lines and those starting with "#".
    // getline leaves a CR in place, so an entry without a TAB matches only if its line ends in a
    // plain LF.
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#') listed.insert(split(line, '\t')[0]);
    ASSERT_FALSE(listed.empty());

    struct Rule {
        ConfigTableIndex table;
        const char* column;
        // A plain function pointer, so the lambdas in the rules may not capture anything. An empty
        // result means that the cell names no resource.
        std::string (*path)(const std::string& cell);
    };
    const std::vector<Rule> rules = {
        {CONFIG_NPC, "Icon_for", [](const std::string& c) { return "NPCIcon/" + c; }},
        {CONFIG_NPC, "Model_for", [](const std::string& c) { return "NPCModel/" + c; }},
        {CONFIG_SKILL, "Icon_for", [](const std::string& c) { return "SkillIcon/" + c; }},
        {CONFIG_SKILL, "Casting_Sound", [](const std::string& c) { return "Sound/BattleSound/" + c; }},
        {CONFIG_SKILL, "Casting_EFFE", effectPath},
        {CONFIG_SKILL, "Flight_EFFE", effectPath},
        {CONFIG_SKILL, "Hit_EFFE", effectPath},
        {CONFIG_BUFF, "EFFE", effectPath},
        {CONFIG_BUFF, "Last_EFFE", effectPath},
        {CONFIG_BUFF, "Sound", [](const std::string& c) { return "Sound/BattleSound/" + c; }},
        {CONFIG_BUFF, "Icon_for", [](const std::string& c) { return "BuffIcon/" + c; }},
        {CONFIG_ITEMTYPE, "Icon_for", [](const std::string& c) { return "ItemIcon/" + c; }},
        {CONFIG_TECH, "Icon_for", [](const std::string& c) { return "ItemIcon/" + c; }},
        {CONFIG_NINTYONE, "Iconfor", [](const std::string& c) { return "ItemIcon/" + c; }},
        {CONFIG_ANDROIDPREPAID, "Iconfor", [](const std::string& c) { return "ItemIcon/" + c; }},
        {CONFIG_MAP, "Resource", [](const std::string& c) { return "MapBackground/" + c + ".jpg"; }},
        {CONFIG_MAP, "Map_Conf", [](const std::string& c) { return "MapIcon/" + c; }},
        {CONFIG_WORLDBOSS, "MapResource", [](const std::string& c) { return "MapBackground/" + c + ".jpg"; }},
        {CONFIG_AREAMODEL, "AreaTitle", [](const std::string& c) { return "AreaResources/" + c; }},
        {CONFIG_AREAMODEL, "AreaBackground", [](const std::string& c) { return "AreaResources/" + c + ".jpg"; }},
        {CONFIG_AREAMODEL, "AreaSound", [](const std::string& c) { return "Music/" + c; }},
        {CONFIG_BLACKS, "Effect", [](const std::string& c) { return "Effect/" + c + "/" + c + ".xml"; }},
        {CONFIG_MOVIE, "Background",
         [](const std::string& c) { return c == "0" ? std::string() : "Scene/SceneBackground/" + c; }},
        {CONFIG_MOVIE, "InsertIcon",
         [](const std::string& c) {
             // Three cases: "0" shows nothing, a name without a dot is an effect, and a name with
             // a dot is a frame of the event sheet, so "a.png" becomes "EventMovie.plist:a.png".
             if (c == "0") return std::string();
             return c.find('.') == std::string::npos ? "Effect/" + c + "/" + c + ".xml" : "EventMovie.plist:" + c;
         }},
    };
    std::vector<std::string> errors;
    for (const Rule& rule : rules) {
        const RawTable& t = table(rule.table);
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            // The whole cell goes to the rule without splitting at "$". Only rules that return an
            // empty path for "0" treat it as none; for the others "0" is a name that must be
            // listed.
            const std::string path = rule.path(t.cell(r, rule.column));
            if (!path.empty() && !listed.count(path)) errors.push_back(where(rule.table, r, rule.column) + ": " + path + " not listed");
        }
    }
    report(errors);
}
