/*
 * Pins down three groups of CFUtils helpers: conversion between integers and byte buffers, random
 * draws from a shared pool, and the millisecond clock. The conversions are checked against literal
 * bytes in each direction first and then as round trips, because a round trip alone would miss an
 * error made the same way on both sides. The random tests set the pool to a known number and
 * follow it by arithmetic. Buffers that a reader can't accept are watched through a replaced
 * message box sink.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <vector>

#include "CoreFramework/CFUtils.h"
#include "engine/base/Log.h"

using coreframework::CFUtils;
using engine::ByteBuffer;
using engine::RefPtr;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes bytesOf(const ByteBuffer* data) { return Bytes(data->bytes(), data->bytes() + data->length()); }

RefPtr<ByteBuffer> bufferOf(const Bytes& bytes) { return ByteBuffer::create(bytes.data(), bytes.size()); }

// Collects assertion boxes as "title: message" for as long as it lives. The sink captures this, so
// the object must stay where it was made, and the destructor must put the earlier sink back before
// the list goes away.
struct MessageBoxes {
    MessageBoxes() {
        previous = engine::setMessageBoxSink(
            [this](const std::string& message, const std::string& title) { boxes.push_back(title + ": " + message); });
    }
    ~MessageBoxes() { engine::setMessageBoxSink(previous); }
    std::vector<std::string> boxes;
    engine::MessageBoxSink previous;
};

class RandomPool : public ::testing::Test {
protected:
    // The pool is static and outlives a test. Zero makes the next draw refill it, so no test
    // inherits another's digits.
    void TearDown() override { CFUtils::setRandomPool(0); }
};

}  // namespace

TEST(ByteConversion, WritesEachWidthInBothOrders) {
    struct Case {
        ByteBuffer* data;
        Bytes bytes;
    };
    // The flag is true for the most significant byte first: 0x1234 gives 12 34 with true and 34 12
    // with false. Negative values are written in two's complement, so -2 in 16 bits is ff fe.
    const Case cases[] = {
        {CFUtils::dataFormShort(0x1234, true), {0x12, 0x34}},
        {CFUtils::dataFormShort(0x1234, false), {0x34, 0x12}},
        {CFUtils::dataFormShort(-2, true), {0xff, 0xfe}},
        {CFUtils::dataFormUnsignedShort(65534, false), {0xfe, 0xff}},
        {CFUtils::dataFormInt(INT32_MIN, true), {0x80, 0, 0, 0}},
        {CFUtils::dataFormInt(0x01020304, false), {4, 3, 2, 1}},
        {CFUtils::dataFormUnsignedInt(UINT32_MAX, true), {0xff, 0xff, 0xff, 0xff}},
        {CFUtils::dataFormUnsignedInt(0x80000001u, false), {1, 0, 0, 0x80}},
        {CFUtils::dataFormLongLong(INT64_MIN + 1, true), {0x80, 0, 0, 0, 0, 0, 0, 1}},
        {CFUtils::dataFormLongLong(-1, false), {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {CFUtils::dataFormUnsignedLongLong(0x0102030405060708ull, false), {8, 7, 6, 5, 4, 3, 2, 1}},
        {CFUtils::dataFormUnsignedLongLong(0x0102030405060708ull, true), {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    // The index goes into the message because the rows have no names of their own.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(bytesOf(cases[i].data), cases[i].bytes) << "case " << i;
}

TEST(ByteConversion, ReadsEachWidthInBothOrdersWithSignsKept) {
    EXPECT_EQ(CFUtils::shortFormData(bufferOf({0x12, 0x34}).get(), true), 0x1234);
    EXPECT_EQ(CFUtils::shortFormData(bufferOf({0x34, 0x12}).get(), false), 0x1234);
    // The same two bytes read as -2 signed and 65534 unsigned, two lines apart.
    EXPECT_EQ(CFUtils::shortFormData(bufferOf({0xff, 0xfe}).get(), true), -2);
    EXPECT_EQ(CFUtils::unsignedShortFormData(bufferOf({0xff, 0xfe}).get(), true), 65534);
    EXPECT_EQ(CFUtils::shortFormData(bufferOf({0x00, 0x80}).get(), false), INT16_MIN);

    EXPECT_EQ(CFUtils::intFormData(bufferOf({0x80, 0, 0, 0}).get(), true), INT32_MIN);
    EXPECT_EQ(CFUtils::intFormData(bufferOf({0xff, 0xff, 0xff, 0x7f}).get(), false), INT32_MAX);
    EXPECT_EQ(CFUtils::unsignedIntFormData(bufferOf({0xff, 0xff, 0xff, 0xff}).get(), true), UINT32_MAX);
    EXPECT_EQ(CFUtils::intFormData(bufferOf({0xff, 0xff, 0xff, 0xff}).get(), true), -1);

    // Both end bytes are set, so a wrong order or a lost top bit shows. Most significant first it
    // is 2^63 + 1, which as a signed number is INT64_MIN + 1; the other way round it is
    // 0x0100000000000080.
    const RefPtr<ByteBuffer> top = bufferOf({0x80, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(CFUtils::unsignedLongLongFormData(top.get(), true), (1ull << 63) + 1);
    EXPECT_EQ(CFUtils::longLongFormData(top.get(), true), INT64_MIN + 1);
    EXPECT_EQ(CFUtils::unsignedLongLongFormData(top.get(), false), 0x0100000000000080ull);
    EXPECT_EQ(CFUtils::longLongFormData(bufferOf({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}).get(), false),
              INT64_MAX);
}

TEST(ByteConversion, EveryValueReadsBackInBothOrders) {
    const std::int64_t values[] = {0,         1,         -1,        127,       -128,      0x1234,
                                   INT16_MIN, INT16_MAX, INT32_MIN, INT32_MAX, INT64_MIN, INT64_MAX};
    for (bool big : {true, false}) {
        for (std::int64_t v : values) {
            // Wide values are cut to the narrower types on purpose: INT32_MAX becomes -1 in 16
            // bits, and INT64_MIN becomes 0 in both. Each cut value is then what must read back.
            const auto v16 = static_cast<std::int16_t>(v);
            const auto v32 = static_cast<std::int32_t>(v);
            EXPECT_EQ(CFUtils::shortFormData(CFUtils::dataFormShort(v16, big), big), v16);
            EXPECT_EQ(CFUtils::unsignedShortFormData(CFUtils::dataFormUnsignedShort(v16, big), big),
                      static_cast<std::uint16_t>(v16));
            EXPECT_EQ(CFUtils::intFormData(CFUtils::dataFormInt(v32, big), big), v32);
            EXPECT_EQ(CFUtils::unsignedIntFormData(CFUtils::dataFormUnsignedInt(v32, big), big),
                      static_cast<std::uint32_t>(v32));
            EXPECT_EQ(CFUtils::longLongFormData(CFUtils::dataFormLongLong(v, big), big), v);
            EXPECT_EQ(CFUtils::unsignedLongLongFormData(CFUtils::dataFormUnsignedLongLong(v, big), big),
                      static_cast<std::uint64_t>(v));
        }
    }
}

TEST(ByteConversion, AShortBufferReadsAsTheBytesItHas) {
    for (bool big : {true, false}) {
        // A single byte is the lowest one in either order, so the flag makes no difference.
        EXPECT_EQ(CFUtils::shortFormData(bufferOf({0x7f}).get(), big), 127);
        EXPECT_EQ(CFUtils::intFormData(bufferOf({0x7f}).get(), big), 127);
        EXPECT_EQ(CFUtils::unsignedLongLongFormData(bufferOf({0xff}).get(), big), 255u);
        EXPECT_EQ(CFUtils::intFormData(bufferOf({}).get(), big), 0);
    }
    // The order applies to the bytes present, without padding to full width first: 01 02 reads as
    // 258 or as 513.
    EXPECT_EQ(CFUtils::intFormData(bufferOf({0x01, 0x02}).get(), true), 0x0102);
    EXPECT_EQ(CFUtils::intFormData(bufferOf({0x01, 0x02}).get(), false), 0x0201);
    // Three bytes with the top bit set stay positive in 32 bits.
    EXPECT_EQ(CFUtils::intFormData(bufferOf({0xff, 0xff, 0xff}).get(), true), 0xffffff);
}

TEST(ByteConversion, AMissingOrWideBufferRaisesTheAssertionBoxAndReadsAsZero) {
    // Must be in place before the first reader is called, as it catches just the boxes raised
    // while it lives.
    MessageBoxes boxes;
    // Three bytes are one too many for a 16-bit value; the nine bytes below are one too many for
    // 64 bits.
    EXPECT_EQ(CFUtils::shortFormData(bufferOf({1, 2, 3}).get(), true), 0);
    EXPECT_EQ(CFUtils::intFormData(nullptr, false), 0);
    EXPECT_EQ(CFUtils::unsignedLongLongFormData(bufferOf(Bytes(9, 0xff)).get(), false), 0u);
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_THAT(boxes.boxes[0],
                ::testing::MatchesRegex("Assert error: .*CFUtils\\.cpp function:shortFormData line:[0-9]+"));
    EXPECT_THAT(boxes.boxes[1], ::testing::HasSubstr("function:intFormData"));
    // The unsigned reader was called, yet the box names longLongFormData: the check sits in the
    // signed reader that it goes through.
    EXPECT_THAT(boxes.boxes[2], ::testing::HasSubstr("function:longLongFormData"));
}

TEST_F(RandomPool, SuccessiveDrawsTakeTheDigitsOfThePoolInTheBasesOfTheirRanges) {
    CFUtils::setRandomPool(1234);
    // A draw is min + pool % (max - min), and the pool is then divided by that range: 1234 % 10 =
    // 4 leaves 123, then 5 + 123 % 10 = 8 leaves 12.
    EXPECT_EQ(CFUtils::getRandom(0, 10), 4);
    EXPECT_EQ(CFUtils::getRandomPool(), 123u);
    EXPECT_EQ(CFUtils::getRandom(5, 15), 8);
    EXPECT_EQ(CFUtils::getRandomPool(), 12u);
    EXPECT_EQ(CFUtils::getRandom(-3, 2), -1);  // 12 % 5 = 2 above -3
    // 12 / 5 = 2 is left for the next draw.
    EXPECT_EQ(CFUtils::getRandomPool(), 2u);
}

TEST_F(RandomPool, TheWidestRangeDoesNotOverflow) {
    CFUtils::setRandomPool(UINT32_MAX);
    // The width INT_MAX - INT_MIN is 4294967295, which fits in 32 unsigned bits but not in an int.
    // The full pool divided by it leaves 1, and 1 % 4294967295 puts the second draw one above the
    // minimum.
    EXPECT_EQ(CFUtils::getRandom(INT_MIN, INT_MAX), INT_MIN);  // 4294967295 % 4294967295 = 0
    EXPECT_EQ(CFUtils::getRandomPool(), 1u);
    EXPECT_EQ(CFUtils::getRandom(INT_MIN, INT_MAX), INT_MIN + 1);
}

TEST_F(RandomPool, AnEmptyRangeGivesTheMinimumAndKeepsThePool) {
    CFUtils::setRandomPool(1234);
    EXPECT_EQ(CFUtils::getRandom(7, 7), 7);
    // A maximum below the minimum counts as empty too. Returning early also avoids a division by
    // zero when both are equal.
    EXPECT_EQ(CFUtils::getRandom(7, 3), 7);
    EXPECT_EQ(CFUtils::getRandomPool(), 1234u);
}

TEST_F(RandomPool, AnEmptyPoolIsRefilledAndEveryDrawStaysInItsRange) {
    CFUtils::setRandomPool(0);
    bool refilled = false;
    // With seven values to choose from, twelve divisions by 7 use up any 32-bit pool, so this many
    // draws pass through many refills.
    for (int i = 0; i < 2000; ++i) {
        const int v = CFUtils::getRandom(10, 17);
        ASSERT_GE(v, 10);
        ASSERT_LT(v, 17);
        // Gathered over the whole loop, because the pool may rightly be 0 after a single draw.
        refilled = refilled || CFUtils::getRandomPool() != 0;
    }
    EXPECT_TRUE(refilled);
}

TEST(Clock, MillisecondsFollowTheTimeOfDay) {
    using namespace std::chrono;
    // The milliseconds since the epoch, cut to 32 bits.
    const auto before =
        static_cast<std::uint32_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    const std::uint32_t a = CFUtils::getMillisecondNow();
    const std::uint32_t b = CFUtils::getMillisecondNow();
    // Unsigned subtraction gives the true distance even across the wrap: from 4294967290 to 4 is
    // 10. A plain a >= before would fail there.
    EXPECT_LT(static_cast<std::uint32_t>(a - before), 1000u);  // wraps in 32 bits
    EXPECT_LT(static_cast<std::uint32_t>(b - a), 1000u);
}
