#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Data/ConfigTable.h"
#include "engine/base/String.h"

// The table scanner as it was before it went 64 bytes at a time, one byte
// after another: the oracle the tests and the fuzz target hold the loader
// to. Its rules are the loader's (Data/ConfigTable.cpp).
namespace configoracle {

struct Lines {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    bool operator==(const Lines& o) const { return header == o.header && rows == o.rows; }
};

inline Lines scan(std::string bytes) {
    Lines out;
    const std::size_t n = bytes.size();
    char* buf = &bytes[0];  // buf[n] is the string's NUL
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    bool haveHeader = false;
    bool rowOpen = false;
    std::size_t nul = kNone;
    std::vector<std::size_t> row;  // cell starts

    auto endCell = [&](std::size_t start, std::size_t end) {
        rowOpen = true;
        if (nul != kNone) end = nul;
        nul = kNone;
        buf[end] = '\0';
        const std::size_t limit = haveHeader ? kConfigCellMaxBytes : kConfigColumnNameMaxBytes;
        if (end - start > limit)
            buf[start + engine::utf8CharacterStart(std::string_view(buf + start, end - start), limit)] = '\0';
        row.push_back(start);
    };
    auto endRow = [&] {
        rowOpen = false;
        std::vector<std::string> cells;
        for (std::size_t start : row) cells.emplace_back(buf + start);
        row.clear();
        if (cells.size() == 1 && cells[0].empty()) return;  // an empty line
        if (!haveHeader) {
            haveHeader = true;
            out.header = cells;
        } else {
            out.rows.push_back(cells);
        }
    };

    std::size_t s = 0;
    std::size_t p = 0;
    while (p < n) {
        const char c = buf[p];
        if (c == '\0') {
            if (nul == kNone) nul = p;
            ++p;
            continue;
        }
        if (c != '\t' && c != '\n' && c != '\r') {
            ++p;
            continue;
        }
        endCell(s, p);
        if (c == '\t') {
            s = p + 1;
            p += (p + 1 < n && buf[p + 1] == '\t') ? 2 : 1;
            continue;
        }
        std::size_t next = p + 1;
        if (c == '\r' && next < n && buf[next] == '\n') ++next;
        endRow();
        s = next;
        p = next;
    }
    // A last line without a line end counts when it holds a TAB.
    if (rowOpen) {
        endCell(s, n);
        endRow();
    }
    return out;
}

// What the loader made of the same bytes, in the same form.
inline Lines load(const std::string& bytes) {
    engine::RefPtr<ConfigTable> table = ConfigTable::createFromBytes(bytes);
    Lines out;
    for (std::size_t i = 0; i < table->columnCount(); ++i) out.header.emplace_back(table->columnAt(i));
    for (const ConfigRow* r : *table) {
        std::vector<std::string> cells;
        for (std::size_t i = 0; i < r->cellCount(); ++i) cells.emplace_back(r->cellAt(i));
        out.rows.push_back(cells);
    }
    return out;
}

}  // namespace configoracle
