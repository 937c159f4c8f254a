/*
 * Implements text splitting, character measuring, number parsing and printf formatting, plus the
 * String and Number objects built on them. Two character rules live side by side and must not be
 * mixed: characterLength and characterBytes step by a fixed three bytes, while the utf8 functions
 * follow the lead byte. The create functions hand the first reference to the autorelease pool, so
 * a caller that keeps an object past the next drain must retain it.
 */
#include "engine/base/String.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Array.h"

namespace engine {

std::vector<std::string> splitString(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        if (text[i] == separator) {
            if (i > start) pieces.emplace_back(text, start, i - start);
            start = i + 1;
            // For "a$$$b" the separator at 1 sets start to 2 and i to 3; the one at 3 emits "$",
            // and the tail is "b".
            i += 2;  // the byte after a separator is not tested
        } else {
            ++i;
        }
    }
    // After a trailing separator start equals n, so no empty piece is added.
    if (start < n) pieces.emplace_back(text, start, n - start);
    return pieces;
}

std::size_t characterLength(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) i += characterBytes(text, i);
    return count;
}

std::size_t characterBytes(std::string_view text, std::size_t pos) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) return 1;
    // Never steps past the end: a high byte with one byte after it gives 2. pos must be inside the
    // text.
    return std::min<std::size_t>(3, text.size() - pos);
}

namespace {
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::size_t utf8CharacterBytes(std::string_view text, std::size_t pos) {
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    // Stray continuation bytes and leads from 0xF8 up match no range below and keep length 1.
    std::size_t announced = 1;
    if (lead >= 0xF0 && lead <= 0xF7) {
        announced = 4;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        announced = 3;
    } else if (lead >= 0xC0 && lead <= 0xDF) {
        announced = 2;
    }
    // For E4 B8 41 the lead announces 3, but 41 is no continuation, so the length is 2 and 41
    // starts the next character.
    std::size_t length = 1;
    while (length < announced && pos + length < text.size() && isContinuation(text[pos + length])) ++length;
    return length;
}

std::size_t utf8CharacterStart(std::string_view text, std::size_t pos) {
    while (pos > 0 && isContinuation(text[pos])) --pos;
    return pos;
}

// Where long has 64 bits the cast keeps the low 32, so "4294967297" gives 1.
std::int32_t parseInt32(const char* text) { return static_cast<std::int32_t>(std::strtol(text, nullptr, 10)); }
std::uint32_t parseUInt32(const char* text) { return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)); }
std::int64_t parseInt64Otherwise(const char* text) {
    // Out-of-range input is clamped by strtoll to the nearest 64-bit limit.
    return static_cast<std::int64_t>(std::strtoll(text, nullptr, 10));
}
std::uint64_t parseUInt64(const char* text) { return static_cast<std::uint64_t>(std::strtoull(text, nullptr, 10)); }
double parseDouble(const char* text) { return std::strtod(text, nullptr); }
// The match is exact and case-sensitive, so "False" and "00" count as true. text must not be null.
bool parseFlag(const char* text) {
    return !(text[0] == '\0' || std::strcmp(text, "0") == 0 || std::strcmp(text, "false") == 0);
}

std::string formatStringV(const char* format, va_list args) {
    // Most texts fit the stack buffer: one pass; a longer one is printed again.
    char small[512];
    va_list copy;
    // vsnprintf uses up the list it is given, so the first pass runs on a copy and leaves args for
    // the second.
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // A negative count is a formatting error; it gives an empty string, as empty output does.
    if (needed <= 0) return std::string();
    // needed leaves out the terminator: 511 characters fit the buffer, 512 need the second pass.
    if (static_cast<std::size_t>(needed) < sizeof small) return std::string(small, static_cast<std::size_t>(needed));
    // The extra byte holds the terminator vsnprintf writes; the resize below trims it off.
    std::string out(static_cast<std::size_t>(needed) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), format, args);
    out.resize(static_cast<std::size_t>(needed));
    return out;
}

std::string formatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = formatStringV(format, args);
    va_end(args);
    return out;
}

String* String::create(const std::string& text) { return createAutoreleased<String>(text); }

String* String::createWithFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatStringV(format, args);
    va_end(args);
    return create(text);
}

String* String::substring(std::size_t pos, std::size_t count) const {
    // Answers before substr, which throws when pos is beyond the end.
    if (pos >= m_text.size()) return create();
    return create(m_text.substr(pos, count));
}

Array* String::componentsSeparatedBy(char separator) const {
    Array* result = Array::create();
    for (const std::string& piece : splitString(m_text, separator)) result->addObject(String::create(piece));
    return result;
}

Number* Number::createInt(std::int64_t v) {
    Number* n = new Number();
    n->m_kind = Kind::Integer;
    n->m_int = v;
    n->autorelease();
    return n;
}
Number* Number::createDouble(double v) {
    Number* n = new Number();
    n->m_kind = Kind::Real;
    n->m_real = v;
    n->autorelease();
    return n;
}
Number* Number::createBool(bool v) {
    Number* n = new Number();
    n->m_kind = Kind::Boolean;
    // Booleans share m_int as 0 or 1, so the getters need only tell Real from the other kinds.
    n->m_int = v ? 1 : 0;
    n->autorelease();
    return n;
}

}  // namespace engine
