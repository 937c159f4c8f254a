#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Array;

// Splits at every `separator`. A leading or trailing separator yields no
// piece, and the byte directly after each separator is never tested, so
// "a$$b" gives "a" and "$b" (the table readers rely on this).
std::vector<std::string> splitString(const std::string& text, char separator);

// Characters the way the game's texts are measured: a byte of 0x80 or more
// starts a three-byte character.
std::size_t characterLength(const std::string& text);
// Bytes of the character at `pos` by that rule, cut short at the end of the text.
std::size_t characterBytes(std::string_view text, std::size_t pos);

// UTF-8 proper, for texts that may hold characters of any length. Bytes of the
// character at `pos`: the length its lead byte announces, cut at the end of
// the text and at the first byte that does not continue it (a stray byte is a
// character of its own).
std::size_t utf8CharacterBytes(std::string_view text, std::size_t pos);
// Where the character holding byte `pos` starts (`pos` backed up over
// continuation bytes, not below 0), so a cut there leaves no character half.
std::size_t utf8CharacterStart(std::string_view text, std::size_t pos);

// C-library prefix conversions: leading blanks and a sign are accepted, the
// digits up to the first other byte count, no digits give 0.
std::int32_t parseInt32(const char* text);
std::uint32_t parseUInt32(const char* text);
// Plain decimal numbers (table keys) are the common case: read inline;
// anything else (blanks, "+", overflow, trailing text) the C library's way.
std::int64_t parseInt64Otherwise(const char* text);
inline std::int64_t parseInt64(const char* text) {
    const char* p = text + (*text == '-');
    const char* const digits = p;
    std::int64_t value = 0;
    for (unsigned d; p - digits < 18 && (d = static_cast<unsigned char>(*p) - 48u) < 10; ++p) value = value * 10 + d;
    if (p != digits && *p == '\0') return *text == '-' ? -value : value;
    return parseInt64Otherwise(text);
}
std::uint64_t parseUInt64(const char* text);
double parseDouble(const char* text);
inline std::int32_t parseInt32(const std::string& text) { return parseInt32(text.c_str()); }
inline std::uint32_t parseUInt32(const std::string& text) { return parseUInt32(text.c_str()); }
inline std::int64_t parseInt64(const std::string& text) { return parseInt64(text.c_str()); }
inline std::uint64_t parseUInt64(const std::string& text) { return parseUInt64(text.c_str()); }
inline double parseDouble(const std::string& text) { return parseDouble(text.c_str()); }
// False only for an empty text, "0" or "false".
bool parseFlag(const char* text);

// printf into a std::string.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// The engine's string object.
class String : public Ref {
public:
    static String* create(const std::string& text = std::string());
    static String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    const std::string& getString() const { return m_text; }
    const char* getCString() const { return m_text.c_str(); }
    void setString(const std::string& text) { m_text = text; }

    std::int32_t intValue() const { return parseInt32(m_text); }
    std::uint32_t uintValue() const { return parseUInt32(m_text); }
    std::int64_t int64Value() const { return parseInt64(m_text); }
    std::uint64_t uint64Value() const { return parseUInt64(m_text); }
    float floatValue() const { return static_cast<float>(parseDouble(m_text)); }
    double doubleValue() const { return parseDouble(m_text); }
    // False only for an empty text, "0" or "false".
    bool boolValue() const { return parseFlag(m_text.c_str()); }

    // Characters, with the three-byte rule of characterLength.
    std::size_t length() const { return characterLength(m_text); }
    // Bytes.
    std::size_t size() const { return m_text.size(); }
    bool isEqual(const String* other) const { return other && other->m_text == m_text; }

    // Bytes [pos, pos + count), clamped to the text.
    String* substring(std::size_t pos, std::size_t count = std::string::npos) const;
    // An array of String pieces, as splitString.
    Array* componentsSeparatedBy(char separator) const;

    bool init(const std::string& text) {
        m_text = text;
        return true;
    }

private:
    std::string m_text;
};

// Plist and dictionary numbers.
class Number : public Ref {
public:
    enum class Kind { Integer, Real, Boolean };
    static Number* createInt(std::int64_t v);
    static Number* createDouble(double v);
    static Number* createBool(bool v);

    Kind kind() const { return m_kind; }
    std::int64_t int64Value() const { return m_kind == Kind::Real ? static_cast<std::int64_t>(m_real) : m_int; }
    int intValue() const { return static_cast<int>(int64Value()); }
    double doubleValue() const { return m_kind == Kind::Real ? m_real : static_cast<double>(m_int); }
    float floatValue() const { return static_cast<float>(doubleValue()); }
    bool boolValue() const { return m_kind == Kind::Real ? m_real != 0.0 : m_int != 0; }

private:
    Kind m_kind = Kind::Integer;
    std::int64_t m_int = 0;
    double m_real = 0.0;
};

}  // namespace engine
