#pragma once

// Turning table cells into record fields: bounded text copies, resource
// paths, "$" lists and the pair forms. Shared by the record readers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Data/ConfigTable.h"
#include "engine/base/Geometry.h"
#include "engine/base/String.h"

namespace configcell {

// Copies text into a fixed field of `capacity` bytes (terminator included),
// cut at a whole UTF-8 character when it does not fit.
void copyText(char* field, std::size_t capacity, const char* text);
template <std::size_t N>
void copyText(char (&field)[N], const char* text) {
    copyText(field, N, text);
}
template <std::size_t N>
void copyText(char (&field)[N], const std::string& text) {
    copyText(field, N, text.c_str());
}

// The cell put into a path format with one "%s" ("ItemIcon/%s"), bounded.
void formatPath(char* field, std::size_t capacity, const char* format, const char* cell);
template <std::size_t N>
void formatPath(char (&field)[N], const char* format, const char* cell) {
    formatPath(field, N, format, cell);
}

// The effect file of a skill or buff cell: "0" stays "0"; "name.xml" and
// "name.plist" give "Effect/name/name.<ext>"; any other cell "Effect/name/name.xml".
void effectPath(char* field, std::size_t capacity, const char* cell);
template <std::size_t N>
void effectPath(char (&field)[N], const char* cell) {
    effectPath(field, N, cell);
}

// The pieces of a "$" list, split the engine's way (a doubled "$" leaves
// one "$" at the start of the next piece).
std::vector<std::string> pieces(const char* cell);
// Piece i of a split text, "" past the end (a short list reads as 0).
const char* pieceAt(const std::vector<std::string>& list, std::size_t i);

std::vector<std::uint32_t> uintList(const char* cell);
std::vector<std::int32_t> intList(const char* cell);
std::vector<float> floatList(const char* cell, float divisor = 1.f);
std::vector<std::string> textList(const char* cell);

// The "$" pieces joined with line breaks ("%s\n%s"), bounded.
template <std::size_t N>
void multiLine(char (&field)[N], const char* cell) {
    std::string joined;
    for (const std::string& piece : pieces(cell)) {
        if (!joined.empty()) joined += '\n';
        joined += piece;
    }
    copyText(field, joined);
}

// "x1,y1,x2,y2" as numbers (missing ones 0).
void corners(const char* cell, float out[4]);
// "x,y" with ","; "a-b" with "-" (missing numbers 0).
engine::Point commaPoint(const char* cell);
engine::Point dashPoint(const char* cell);
void dashInts(const char* cell, std::int32_t& first, std::int32_t& second);

}  // namespace configcell
