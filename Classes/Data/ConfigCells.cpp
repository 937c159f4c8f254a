/*
 * Parses table cells into bounded text, numbers, lists and points, keeping no state between calls.
 * List and pair readers split the cell first and then convert each piece; the fixed-size forms
 * read through pieceAt, so a short cell needs no special case. The path builders compose the whole
 * string and leave the bounding to copyText.
 */
#include "Data/ConfigCells.h"

#include <cstdio>
#include <cstring>

#include "engine/base/String.h"

namespace configcell {

void copyText(char* field, std::size_t capacity, const char* text) {
    // Without room for even the terminator nothing is written; capacity - 1 below would also wrap
    // around.
    if (capacity == 0) return;
    std::size_t length = std::strlen(text);
    // One byte is kept for the terminator, so a text as long as the capacity is cut too. With
    // capacity 5, "abc" plus a two-byte character would be cut at byte 4, inside that character,
    // so the cut moves back to 3 and "abc" remains.
    if (length >= capacity) length = engine::utf8CharacterStart(std::string_view(text, length), capacity - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
}

void formatPath(char* field, std::size_t capacity, const char* format, const char* cell) {
    copyText(field, capacity, engine::formatString(format, cell).c_str());
}

void effectPath(char* field, std::size_t capacity, const char* cell) {
    if (std::strcmp(cell, "0") == 0) {
        copyText(field, capacity, "0");
        return;
    }
    const std::vector<std::string> parts = engine::splitString(cell, '.');
    // The name ends at the first dot and the extension starts after the last: "fire.big.plist"
    // gives "Effect/fire/fire.plist". Without a dot both are the whole cell, which leads to the
    // xml default.
    const std::string name = parts.empty() ? std::string() : parts.front();
    const std::string extension = parts.empty() ? std::string() : parts.back();
    if (extension == "xml" || extension == "plist") {
        copyText(field, capacity, engine::formatString("Effect/%s/%s.%s", name.c_str(), name.c_str(), extension.c_str()).c_str());
    } else {
        copyText(field, capacity, engine::formatString("Effect/%s/%s.xml", name.c_str(), name.c_str()).c_str());
    }
}

std::vector<std::string> pieces(const char* cell) { return engine::splitString(cell, '$'); }

// The pointer refers into the list, so it is good only while the list lives unchanged.
const char* pieceAt(const std::vector<std::string>& list, std::size_t i) { return i < list.size() ? list[i].c_str() : ""; }

std::vector<std::uint32_t> uintList(const char* cell) {
    std::vector<std::uint32_t> out;
    // Parsed as signed and then cast, so "-1" becomes 4294967295.
    for (const std::string& piece : pieces(cell)) out.push_back(static_cast<std::uint32_t>(engine::parseInt32(piece)));
    return out;
}

std::vector<std::int32_t> intList(const char* cell) {
    std::vector<std::int32_t> out;
    for (const std::string& piece : pieces(cell)) out.push_back(engine::parseInt32(piece));
    return out;
}

std::vector<float> floatList(const char* cell, float divisor) {
    std::vector<float> out;
    // Each piece is divided after parsing: "150$50" with divisor 100 gives 1.5 and 0.5.
    for (const std::string& piece : pieces(cell)) out.push_back(static_cast<float>(engine::parseDouble(piece)) / divisor);
    return out;
}

std::vector<std::string> textList(const char* cell) { return pieces(cell); }

// The caller provides room for four floats, and all four are written: "1,2" gives 1, 2, 0, 0.
// Pieces after the fourth are ignored.
void corners(const char* cell, float out[4]) {
    const std::vector<std::string> parts = engine::splitString(cell, ',');
    for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<float>(engine::parseDouble(pieceAt(parts, i)));
}

// Coordinates are read as whole numbers, unlike those of corners.
engine::Point commaPoint(const char* cell) {
    const std::vector<std::string> parts = engine::splitString(cell, ',');
    return {static_cast<float>(engine::parseInt32(pieceAt(parts, 0))), static_cast<float>(engine::parseInt32(pieceAt(parts, 1)))};
}

// "3-7" gives 3 and 7. The dash is the separator, so it cannot also serve as a minus sign.
void dashInts(const char* cell, std::int32_t& first, std::int32_t& second) {
    const std::vector<std::string> parts = engine::splitString(cell, '-');
    first = engine::parseInt32(pieceAt(parts, 0));
    second = engine::parseInt32(pieceAt(parts, 1));
}

engine::Point dashPoint(const char* cell) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    dashInts(cell, x, y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace configcell
