/*
 * Substitutes in one left-to-right pass over the source, so a "%s" inside an inserted value is
 * copied as it is and never filled.
 */
#include "Data/TextFill.h"

#include <algorithm>

namespace textfill {

std::string fillTexts(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(text.size());
    auto next = values.begin();
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t at = next == values.end() ? std::string_view::npos : text.find("%s", from);
        if (at == std::string_view::npos) break;
        out.append(text.substr(from, at - from));
        out.append(*next++);
        // Steps over both placeholder bytes: "a%sb" with "X" finds 1, resumes at 3 and gives
        // "aXb".
        from = at + 2;
    }
    if (from < text.size()) out.append(text.substr(from));
    return out;
}

std::size_t countPercent(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '%'));
}

}  // namespace textfill
