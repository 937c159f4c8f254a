// Start-up cost of the configuration tables: loading and ordering the whole
// catalogue from a world of realistic size, beside a baseline that only reads
// the same files (one raw read each) and finds their line ends; the engine's
// file read on its own; and key lookups.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Data/GlobalData.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"

namespace {

// A floor for the row total, not a cap: the copies are counted in whole, so the world ends up with
// this many rows or somewhat more.
constexpr std::size_t kWorldRows = 20000;

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Cuts at "\r\n" only, so a lone "\n" stays inside its line. "a\r\nb\r\n" gives two lines with no
// empty one at the end, and a last line without an end still counts.
std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The shipped tables scaled to about kWorldRows rows in all: every table's
// rows repeated, keys moved out of the way of earlier copies, rows shuffled.
struct World {
    std::string root;
    std::size_t bytes = 0;
    std::size_t rows = 0;

    // Works in two passes: all tables are read first, because the number of copies depends on
    // their rows together, and then each one is enlarged and written out.
    World() {
        const std::string shipped = std::string(FC_SOURCE_DIR) + "/Resources/";
        std::vector<std::vector<std::string>> tables(CONFIG_TABLE_COUNT);
        std::size_t shippedRows = 0;
        for (int i = 0; i < CONFIG_TABLE_COUNT; ++i) {
            tables[i] = splitLines(readFile(shipped + kConfigCatalogue[i].file));
            // The header line is no row, hence the minus one; each table must have at least that
            // line.
            shippedRows += tables[i].size() - 1;
        }
        // Division rounded up: 3000 shipped rows give (20000 + 2999) / 3000 = 7 copies, 21000 rows
        // in all. The max keeps one copy when the shipped tables are already larger.
        const std::size_t copies = std::max<std::size_t>(1, (kWorldRows + shippedRows - 1) / shippedRows);

        std::string pattern = (std::filesystem::temp_directory_path() / "fc-bench-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs the string's own
        // buffer, and the pattern is the folder's path afterwards.
        root = ::mkdtemp(&pattern[0]) ? pattern : std::string();
        // An ofstream creates no folders, so this one must stand before the tables are written.
        std::filesystem::create_directories(root + "/Config");
        // A fixed seed, so that runs with the same library measure the same row order.
        std::mt19937 random(7);
        for (int i = 0; i < CONFIG_TABLE_COUNT; ++i) {
            const std::vector<std::string>& lines = tables[i];
            std::vector<std::string> header;
            std::istringstream h(lines[0]);
            for (std::string cell; std::getline(h, cell, '\t');) header.push_back(cell);
            // Null for a table without a key; its rows are then repeated unchanged and keyIndex
            // goes unused.
            const char* key = kConfigCatalogue[i].keyColumn;
            const std::size_t keyIndex =
                key ? static_cast<std::size_t>(std::find(header.begin(), header.end(), key) - header.begin()) : 0;
            long long maxKey = 1;
            for (std::size_t r = 1; r < lines.size(); ++r) {
                if (key) {
                    std::istringstream cells(lines[r]);
                    std::string cell;
                    for (std::size_t c = 0; c <= keyIndex; ++c) std::getline(cells, cell, '\t');
                    maxKey = std::max(maxKey, std::atoll(cell.c_str()));
                }
            }
            // The smallest power of ten above the largest key, which keeps the copies' key ranges
            // apart. With a largest key of 1005 the stride is 10000, and row 1005 becomes 11005 in
            // the second copy and 21005 in the third.
            long long stride = 1;
            while (stride <= maxKey) stride *= 10;
            std::vector<std::string> out;
            for (std::size_t copy = 0; copy < copies; ++copy) {
                for (std::size_t r = 1; r < lines.size(); ++r) {
                    if (!key) {
                        out.push_back(lines[r]);
                        continue;
                    }
                    std::vector<std::string> cells;
                    std::istringstream in(lines[r]);
                    for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
                    cells[keyIndex] = std::to_string(std::atoll(cells[keyIndex].c_str()) + stride * copy);
                    std::string line;
                    for (std::size_t c = 0; c < cells.size(); ++c) line += (c ? "\t" : "") + cells[c];
                    out.push_back(line);
                }
            }
            // Without the shuffle each copy would keep the shipped order, and the sort would meet
            // long runs already in order.
            std::shuffle(out.begin(), out.end(), random);
            std::string file = lines[0] + "\r\n";
            for (const std::string& line : out) file += line + "\r\n";
            // The temporary stream closes at the end of this statement, so the file is complete
            // before anything reads it.
            std::ofstream(root + "/" + kConfigCatalogue[i].file, std::ios::binary) << file;
            bytes += file.size();
            rows += out.size();
        }
        // The new folder becomes the only search path, so the catalogue's relative names lead to
        // the enlarged tables. The setting holds for the whole process.
        engine::FileUtils::getInstance()->setSearchPaths({root});
    }
    ~World() { std::filesystem::remove_all(root); }
};

// Built on the first call and shared by the benchmarks after it; the folder goes when the static
// is destroyed at exit.
const World& world() {
    static World w;
    return w;
}

// Call it after the timing loop, when the iteration count is final.
void reportSize(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * world().bytes));
    state.counters["rows"] = static_cast<double>(world().rows);
    state.counters["MB"] = static_cast<double>(world().bytes) / (1024.0 * 1024.0);
}

// Reads every file with one read at its size into a new buffer and finds its
// line ends: the floor of any loader.
void BM_ReadFilesAndFindLineEnds(benchmark::State& state) {
    std::vector<std::string> paths;
    for (int i = 0; i < CONFIG_TABLE_COUNT; ++i) paths.push_back(world().root + "/" + kConfigCatalogue[i].file);
    for (auto _ : state) {
        std::size_t lineEnds = 0;
        for (const std::string& path : paths) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            if (fd < 0 || ::fstat(fd, &st) != 0) {
                state.SkipWithError("cannot read the world");
                return;
            }
            const std::size_t size = static_cast<std::size_t>(st.st_size);
            // Plain new[] leaves the chars unset; make_unique would zero them first and add that
            // cost to the floor.
            std::unique_ptr<char[]> bytes(new char[size]);
            const bool read = ::read(fd, bytes.get(), size) == static_cast<ssize_t>(size);
            ::close(fd);
            if (!read) {
                state.SkipWithError("short read");
                return;
            }
            const char* p = bytes.get();
            const char* end = p + size;
            // After a final '\n' p equals end, the length is zero and memchr returns null, which
            // ends the loop.
            while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))))) {
                ++lineEnds;
                ++p;
            }
        }
        benchmark::DoNotOptimize(lineEnds);
    }
    reportSize(state);
}
BENCHMARK(BM_ReadFilesAndFindLineEnds)->Unit(benchmark::kMillisecond);

// The engine's file read of the same files (the search paths looked through).
void BM_GetFileData(benchmark::State& state) {
    // Called for its effect: it writes the files and sets the search path before the clock starts.
    world();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (int i = 0; i < CONFIG_TABLE_COUNT; ++i) {
            std::string data;
            engine::FileUtils::getInstance()->getFileData(kConfigCatalogue[i].file, data);
            bytes += data.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    reportSize(state);
}
BENCHMARK(BM_GetFileData)->Unit(benchmark::kMillisecond);

// What the data store does at start-up: load the 46 tables and order 42.
void BM_LoadCatalogue(benchmark::State& state) {
    world();
    for (auto _ : state) {
        GlobalData::ConfigTables tables;
        GlobalData::loadConfigCatalogue(tables);
        benchmark::DoNotOptimize(tables[CONFIG_ITEMTYPE].get());
        // Freeing the tables is kept out of the load time, but must happen in each round or the
        // memory would pile up. The references go first, so that the drain can release the last
        // ones.
        state.PauseTiming();
        for (auto& table : tables) table.reset();
        engine::AutoreleasePool::shared().drain();
        state.ResumeTiming();
    }
    reportSize(state);
}
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond);

// The same without ordering: the share of the loader alone.
void BM_LoadTablesUnordered(benchmark::State& state) {
    world();
    for (auto _ : state) {
        std::vector<engine::RefPtr<ConfigTable>> tables;
        for (int i = 0; i < CONFIG_TABLE_COUNT; ++i)
            tables.push_back(GlobalData::loadTableFromExcelTextFile(kConfigCatalogue[i].file));
        state.PauseTiming();
        tables.clear();
        engine::AutoreleasePool::shared().drain();
        state.ResumeTiming();
    }
    reportSize(state);
}
BENCHMARK(BM_LoadTablesUnordered)->Unit(benchmark::kMillisecond);

// The ordering alone: the keyed tables of the catalogue, loaded once, each
// ordered by its key.
void BM_OrderTables(benchmark::State& state) {
    world();
    std::vector<engine::RefPtr<ConfigTable>> tables;
    // Keyless tables leave a null in their place, so that index i still matches the catalogue.
    for (int i = 0; i < CONFIG_TABLE_COUNT; ++i)
        tables.push_back(
            kConfigCatalogue[i].keyColumn ? GlobalData::loadTableFromExcelTextFile(kConfigCatalogue[i].file) : nullptr);
    for (auto _ : state) {
        std::vector<engine::RefPtr<ConfigTable>> ordered;
        for (int i = 0; i < CONFIG_TABLE_COUNT; ++i)
            if (tables[i])
                ordered.push_back(GlobalData::sortTable(tables[i].get(), kConfigCatalogue[i].keyColumn, false));
        state.PauseTiming();
        ordered.clear();
        // The unordered tables survive this drain because the outer vector holds references to
        // them.
        engine::AutoreleasePool::shared().drain();
        state.ResumeTiming();
    }
    // Bytes and rows are those of the whole world, keyless tables included, as in the other
    // benchmarks.
    reportSize(state);
}
BENCHMARK(BM_OrderTables)->Unit(benchmark::kMillisecond);

// One key lookup in the largest ordered table.
void BM_FindByKey(benchmark::State& state) {
    world();
    GlobalData::ConfigTables tables;
    GlobalData::loadConfigCatalogue(tables);
    const ConfigTable* table = tables[CONFIG_BUILDINGTYPE].get();
    std::vector<std::int64_t> keys;
    // The keys come from the table itself, so each lookup is for a key that exists.
    for (const ConfigRow* row : *table) keys.push_back(row->getInt64("ID"));
    // Shuffled so that successive lookups jump about the table instead of stepping to a neighbour
    // still in the cache.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(3));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GlobalData::selectOneFormTableByUniqueKey(table, "ID", keys[i]));
        // Wraps by comparison, as a modulo would add a division to a very short measurement.
        if (++i == keys.size()) i = 0;
    }
    state.counters["rows"] = static_cast<double>(table->count());
}
BENCHMARK(BM_FindByKey);

}  // namespace
