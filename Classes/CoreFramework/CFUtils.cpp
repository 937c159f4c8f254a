/*
 * Converts integers to and from byte buffers through two shared loops that work on a 64-bit value,
 * so the public functions merely choose a width and cast. The unsigned variants go through the
 * signed ones, which keeps the bits. Random numbers come from a static pool shared by all callers,
 * so a draw in one place changes what the next one gets elsewhere.
 */
#include "CoreFramework/CFUtils.h"

#include <stdlib.h>
#include <sys/time.h>

#include "engine/base/Log.h"

namespace coreframework {

// Starting at 0 makes the first draw from a non-empty range seed the generator, unless
// setRandomPool has set a pool before.
std::uint32_t CFUtils::m_nRandomNum = 0;

namespace {

// The bytes of `data` as one unsigned number, most significant first when
// big-endian; 0 with the assertion box when there is no buffer or it is wider
// than `width` bytes.
std::uint64_t readBytes(const engine::ByteBuffer* data, bool bigEndian, std::size_t width, const char* function,
                        int line) {
    // An empty buffer passes this check and reads as 0 without the box.
    if (!data || data->length() > width) {
        engine::assertBox(__FILE__, function, line);
        return 0;
    }
    const std::uint8_t* bytes = data->bytes();
    const std::size_t n = data->length();
    std::uint64_t value = 0;
    // Bytes 01 02 give 0x0102 = 258 when big-endian and 0x0201 = 513 when little-endian.
    for (std::size_t i = 0; i < n; ++i) value = (value << 8) | bytes[bigEndian ? i : n - 1 - i];
    return value;
}

engine::ByteBuffer* writeBytes(std::uint64_t value, bool bigEndian, std::size_t width) {
    engine::ByteBuffer* data = engine::ByteBuffer::createWithLength(width);
    std::uint8_t* bytes = data->mutableBytes();
    for (std::size_t i = 0; i < width; ++i) {
        const std::uint8_t byte = static_cast<std::uint8_t>(value >> (8 * i));  // i-th least significant
        bytes[bigEndian ? width - 1 - i : i] = byte;
    }
    return data;
}

}  // namespace

std::int16_t CFUtils::shortFormData(const engine::ByteBuffer* data, bool bigEndian) {
    // A short buffer is not sign-extended: the single byte FF reads as 255, while FF FF reads as
    // -1.
    return static_cast<std::int16_t>(readBytes(data, bigEndian, 2, __func__, __LINE__));
}

std::uint16_t CFUtils::unsignedShortFormData(const engine::ByteBuffer* data, bool bigEndian) {
    return static_cast<std::uint16_t>(shortFormData(data, bigEndian));
}

std::int32_t CFUtils::intFormData(const engine::ByteBuffer* data, bool bigEndian) {
    return static_cast<std::int32_t>(readBytes(data, bigEndian, 4, __func__, __LINE__));
}

std::uint32_t CFUtils::unsignedIntFormData(const engine::ByteBuffer* data, bool bigEndian) {
    return static_cast<std::uint32_t>(intFormData(data, bigEndian));
}

std::int64_t CFUtils::longLongFormData(const engine::ByteBuffer* data, bool bigEndian) {
    return static_cast<std::int64_t>(readBytes(data, bigEndian, 8, __func__, __LINE__));
}

std::uint64_t CFUtils::unsignedLongLongFormData(const engine::ByteBuffer* data, bool bigEndian) {
    return static_cast<std::uint64_t>(longLongFormData(data, bigEndian));
}

engine::ByteBuffer* CFUtils::dataFormShort(std::int16_t value, bool bigEndian) {
    // Value -2 becomes 0xFFFE, written as FE FF in little-endian order and FF FE in big-endian.
    return writeBytes(static_cast<std::uint16_t>(value), bigEndian, 2);
}

engine::ByteBuffer* CFUtils::dataFormUnsignedShort(std::uint16_t value, bool bigEndian) {
    return dataFormShort(static_cast<std::int16_t>(value), bigEndian);
}

engine::ByteBuffer* CFUtils::dataFormInt(std::int32_t value, bool bigEndian) {
    return writeBytes(static_cast<std::uint32_t>(value), bigEndian, 4);
}

engine::ByteBuffer* CFUtils::dataFormUnsignedInt(std::uint32_t value, bool bigEndian) {
    return dataFormInt(static_cast<std::int32_t>(value), bigEndian);
}

engine::ByteBuffer* CFUtils::dataFormLongLong(std::int64_t value, bool bigEndian) {
    return writeBytes(static_cast<std::uint64_t>(value), bigEndian, 8);
}

engine::ByteBuffer* CFUtils::dataFormUnsignedLongLong(std::uint64_t value, bool bigEndian) {
    return dataFormLongLong(static_cast<std::int64_t>(value), bigEndian);
}

std::uint32_t CFUtils::getMillisecondNow() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    // Seconds are widened to 64 bits before the multiplication, so the wrap happens in the final
    // cast, about every 49.7 days.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_usec) / 1000u);
}

int CFUtils::getRandom(int minimum, int maximum) {
    if (maximum <= minimum) return minimum;
    if (m_nRandomNum == 0) {
        do_srand48(static_cast<long>(getMillisecondNow()));
        const std::uint64_t a = static_cast<std::uint64_t>(do_lrand48());
        const std::uint64_t b = static_cast<std::uint64_t>(do_lrand48());
        // lrand48 yields values below 2^31, so the product fits in 64 bits; its low 32 bits become
        // the pool.
        m_nRandomNum = static_cast<std::uint32_t>(a * b);
    }
    // Unsigned arithmetic: the widest range (INT_MIN to INT_MAX) does not overflow.
    const std::uint32_t range = static_cast<std::uint32_t>(maximum) - static_cast<std::uint32_t>(minimum);
    // With a pool of 1234 and the range 5 to 15, this gives 5 + 4 = 9 and leaves 123; the same
    // call again gives 8 and leaves 12.
    const std::uint32_t value = static_cast<std::uint32_t>(minimum) + m_nRandomNum % range;
    m_nRandomNum /= range;
    return static_cast<int>(value);
}

long do_lrand48() { return lrand48(); }

void do_srand48(long seed) { srand48(seed); }

}  // namespace coreframework
