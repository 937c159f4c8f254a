#pragma once

#include <cstdint>

#include "engine/base/ByteBuffer.h"

namespace coreframework {

// Byte-order conversions between integers and byte buffers, the time of day
// in milliseconds, and a cheap source of small random numbers.
//
// The readers ("FormData": read from data) take a buffer of at most the
// integer's width; a shorter one reads as the value of the bytes it has. A
// missing or longer buffer raises the "Assert error" box and reads as 0.
class CFUtils {
public:
    static std::int16_t shortFormData(const engine::ByteBuffer* data, bool bigEndian);
    static std::uint16_t unsignedShortFormData(const engine::ByteBuffer* data, bool bigEndian);
    static std::int32_t intFormData(const engine::ByteBuffer* data, bool bigEndian);
    static std::uint32_t unsignedIntFormData(const engine::ByteBuffer* data, bool bigEndian);
    static std::int64_t longLongFormData(const engine::ByteBuffer* data, bool bigEndian);
    static std::uint64_t unsignedLongLongFormData(const engine::ByteBuffer* data, bool bigEndian);

    // New autoreleased buffers of the integer's width.
    static engine::ByteBuffer* dataFormShort(std::int16_t value, bool bigEndian);
    static engine::ByteBuffer* dataFormUnsignedShort(std::uint16_t value, bool bigEndian);
    static engine::ByteBuffer* dataFormInt(std::int32_t value, bool bigEndian);
    static engine::ByteBuffer* dataFormUnsignedInt(std::uint32_t value, bool bigEndian);
    static engine::ByteBuffer* dataFormLongLong(std::int64_t value, bool bigEndian);
    static engine::ByteBuffer* dataFormUnsignedLongLong(std::uint64_t value, bool bigEndian);

    // The time of day as seconds x 1000 + microseconds / 1000, wrapping in 32 bits.
    static std::uint32_t getMillisecondNow();

    // A value from `minimum` up to but not including `maximum`. Successive
    // calls draw the digits of one random number (the pool) in the bases of
    // their ranges; a new number is drawn, with the generator seeded from the
    // clock, only when the pool has run down to 0. An empty range (maximum
    // not above minimum) gives the minimum and leaves the pool alone.
    static int getRandom(int minimum, int maximum);

    // The pool, for tests and for callers that need a repeatable draw.
    static std::uint32_t getRandomPool() { return m_nRandomNum; }
    static void setRandomPool(std::uint32_t pool) { m_nRandomNum = pool; }

private:
    static std::uint32_t m_nRandomNum;
};

// The C library's 48-bit generator.
long do_lrand48();
void do_srand48(long seed);

}  // namespace coreframework
