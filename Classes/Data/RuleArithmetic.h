#pragma once

// The number conversions of the game rules. The rules compute in float or
// double and keep their results in narrow unsigned fields; these helpers make
// every such conversion defined: NaN is 0, values are clamped to the target's
// range instead of wrapping (a pet stat above 65535 shows 65535, not a small
// number), and a 32-bit bonus field is read back as the signed amount it holds.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace rulemath {

// A double as a 64-bit integer, truncated toward 0 and clamped; NaN is 0.
inline std::int64_t toInt64(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kMax = 9.2e18;  // below 2^63, exactly representable
    if (value >= kMax) return static_cast<std::int64_t>(kMax);
    if (value <= -kMax) return -static_cast<std::int64_t>(kMax);
    return static_cast<std::int64_t>(value);
}

// The ceiling of a single-precision result, taken in double precision.
inline std::int64_t ceilOf(float value) { return toInt64(std::ceil(static_cast<double>(value))); }
// The ceiling of a double-precision result.
inline std::int64_t ceilOf(double value) { return toInt64(std::ceil(value)); }

inline std::uint16_t clampU16(std::int64_t value) {
    if (value < 0) return 0;
    return value > 0xffff ? std::uint16_t{0xffff} : static_cast<std::uint16_t>(value);
}

inline std::uint32_t clampU32(std::int64_t value) {
    if (value < 0) return 0;
    return value > 0xffffffffLL ? 0xffffffffu : static_cast<std::uint32_t>(value);
}

inline std::int32_t clampI32(std::int64_t value) {
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

// A signed amount kept in an unsigned 32-bit field, and back.
inline std::uint32_t toField(std::int64_t amount) { return static_cast<std::uint32_t>(clampI32(amount)); }
inline std::int32_t fromField(std::uint32_t field) {
    std::int32_t amount;
    std::memcpy(&amount, &field, sizeof amount);
    return amount;
}

}  // namespace rulemath
