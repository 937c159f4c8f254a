/*
 * Checks the byte layout CFMessageWriter produces and that CFMessageReader gets the same values
 * back, all in memory without a socket. The writer tests compare data() with literal bytes, so
 * they pin byte order, padding and head size apart from the reader. The reader tests then take a
 * writer's buffer or a raw array, reading by explicit offset or through a cursor that moves with
 * each read. A read outside the message yields a neutral value and turns ok() false, so the
 * failure cases each start with a new reader.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFMessageWriter.h"
#include "engine/base/ByteBuffer.h"

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;
using Bytes = std::vector<std::uint8_t>;

namespace {

#pragma pack(push, 1)
// Packing matters because records are copied as raw bytes: 2 + 4 + 4 gives 10, while default
// alignment would normally pad two bytes before value and shift the later fields.
struct SSampleToClient {
    std::uint16_t key;
    std::uint32_t value;
    char name[4];
};
#pragma pack(pop)
static_assert(sizeof(SSampleToClient) == 10, "packed");

TEST(CFMessageWriterTest, GameMessageHasItsHeadAZeroForwardFieldAndLittleEndianFields) {
    CFMessageWriter w(21, 6);
    w.u16(0x0102).u16(0xffff).u16(7);
    // Two head bytes, eight zero bytes, then three 16-bit fields: 16 bytes in all.
    const Bytes expected = {21, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x01, 0xff, 0xff, 7, 0};
    EXPECT_EQ(w.data(), expected);

    engine::ByteBuffer* buffer = w.buffer();
    ASSERT_EQ(buffer->length(), expected.size());
    EXPECT_EQ(Bytes(buffer->bytes(), buffer->bytes() + buffer->length()), expected);
}

TEST(CFMessageWriterTest, HeadsDependOnTheCategory) {
    struct Case {
        std::uint8_t category;
        std::size_t size;
    };
    // 20/21 and 36/37 pin both edges of the range whose head is 10 bytes instead of 2.
    for (Case c : {Case{1, 2}, Case{2, 2}, Case{14, 2}, Case{20, 2}, Case{21, 10}, Case{36, 10}, Case{37, 2}}) {
        CFMessageWriter w(c.category, 3);
        EXPECT_EQ(w.size(), c.size) << int(c.category);
        EXPECT_EQ(w.data()[0], c.category);
        EXPECT_EQ(w.data()[1], 3);
    }
}

TEST(CFMessageWriterTest, FieldsOfEveryWidthTextsGapsAndRecords) {
    // A writer built without category and id writes no head, so the first field lands at offset 0.
    CFMessageWriter w;
    w.u8(0xab).i8(-2).i16(-3).u32(0x11223344).i32(-5).u64(0x0102030405060708ull).i64(-1);
    const Bytes ints = {0xab, 0xfe, 0xfd, 0xff, 0x44, 0x33, 0x22, 0x11, 0xfb, 0xff, 0xff, 0xff, 8,    7,
                        6,    5,    4,    3,    2,    1,    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(w.data(), ints);

    CFMessageWriter t;
    // The width is fixed: short text is padded with zeros, and long text is cut without a
    // terminator, so "toolong" in 4 bytes leaves "tool".
    t.text("abc", 5).text("toolong", 4).text("", 2);
    EXPECT_EQ(t.data(), (Bytes{'a', 'b', 'c', 0, 0, 't', 'o', 'o', 'l', 0, 0}));

    CFMessageWriter g;
    g.u8(1).seek(4).u8(2).seek(1).u8(3);  // a gap of 0, then an overwrite
    EXPECT_EQ(g.data(), (Bytes{1, 3, 0, 0, 2}));
    // The cursor stands after the last byte written, at 2, although the data is 5 bytes long.
    EXPECT_EQ(g.tell(), 2u);

    // The values are picked so that the little-endian record reads 1 to 6 in memory.
    SSampleToClient rec{0x0201, 0x06050403, {'x', 'y', 0, 0}};
    CFMessageWriter r;
    r.record(rec).zeros(2);
    EXPECT_EQ(r.data(), (Bytes{1, 2, 3, 4, 5, 6, 'x', 'y', 0, 0, 0, 0}));
}

TEST(CFMessageReaderTest, ReadsWhatTheWriterWrote) {
    CFMessageWriter w(22, 4);
    // 200, 60000 and 4000000000 exceed the signed range of their widths, so a sign-extending read
    // would show up.
    w.u8(200).u16(60000).u32(4000000000u).u64(0x8000000000000001ull).i16(-300).i32(-70000).i64(-9).text("名字", 12);
    engine::ByteBuffer* message = w.buffer();
    CFMessageReader in(message);
    ASSERT_TRUE(in.is(22, 4));
    EXPECT_EQ(in.category(), 22);
    EXPECT_EQ(in.id(), 4);
    EXPECT_EQ(in.payloadOffset(), 10u);
    // Each offset is the previous one plus that field's width: 10 + 1 = 11, + 2 = 13, up to 39 for
    // the text, which ends at 51.
    EXPECT_EQ(in.u8(10), 200);
    EXPECT_EQ(in.u16(11), 60000);
    EXPECT_EQ(in.u32(13), 4000000000u);
    EXPECT_EQ(in.u64(17), 0x8000000000000001ull);
    EXPECT_EQ(in.i16(25), -300);
    EXPECT_EQ(in.i32(27), -70000);
    EXPECT_EQ(in.i64(31), -9);
    EXPECT_EQ(in.text(39, 12), "名字");
    // The argument is a byte count, so the full length of 51 still passes.
    EXPECT_TRUE(in.has(51));
    EXPECT_FALSE(in.has(52));
    EXPECT_TRUE(in.ok());

    in.seek(in.payloadOffset());
    EXPECT_EQ(in.readU8(), 200);
    EXPECT_EQ(in.readU16(), 60000);
    EXPECT_EQ(in.readU32(), 4000000000u);
    EXPECT_EQ(in.readU64(), 0x8000000000000001ull);
    EXPECT_EQ(in.readI16(), -300);
    EXPECT_EQ(in.readI32(), -70000);
    EXPECT_EQ(in.readI64(), -9);
    EXPECT_EQ(in.readText(12), "名字");
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_TRUE(in.ok());
}

TEST(CFMessageReaderTest, TextStopsAtTheFirstZeroOrTheWidth) {
    const Bytes bytes = {'a', 'b', 0, 'c', 'd', 'e', 'f', 'g'};
    CFMessageReader in(bytes.data(), bytes.size());
    EXPECT_EQ(in.text(0, 4), "ab");
    EXPECT_EQ(in.text(3, 5), "cdefg");  // fills its field: no terminator
    EXPECT_EQ(in.text(3, 2), "cd");
    EXPECT_EQ(in.text(2, 3), "");
    // An empty field exactly at the end counts as inside and leaves ok() true.
    EXPECT_EQ(in.text(8, 0), "");
    EXPECT_TRUE(in.ok());
}

// Short messages: every field that does not lie wholly inside reads as 0 and
// marks the reader, and nothing past the end is touched (the sanitizer build
// checks that: the bytes sit in a buffer of exactly their size).
TEST(CFMessageReaderTest, FieldsPastTheEndReadAsZeroAndClearOk) {
    for (std::size_t length = 0; length <= 3; ++length) {
        SCOPED_TRACE(length);
        std::vector<std::uint8_t> exact(length, 0x7f);
        CFMessageReader in(length ? exact.data() : nullptr, length);
        EXPECT_EQ(in.category(), length >= 1 ? 0x7f : 0);
        EXPECT_EQ(in.id(), length >= 2 ? 0x7f : 0);
        // At length 1 the category matches, but is() needs the id byte as well.
        EXPECT_EQ(in.is(0x7f, 0x7f), length >= 2);
        EXPECT_TRUE(in.ok());  // the head accessors never mark

        EXPECT_EQ(in.u32(0), 0u);
        EXPECT_FALSE(in.ok());
    }

    const Bytes bytes = {1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        std::function<bool(CFMessageReader&)> read;  // true when the value read is the neutral one
    };
    // The huge values guard against wraparound: SIZE_MAX - 1 plus 4 wraps to 2, which a check on
    // the sum would accept as inside 5 bytes.
    const Case cases[] = {
        {"u16 over the end", [](CFMessageReader& r) { return r.u16(4) == 0; }},
        {"u64 longer than all", [](CFMessageReader& r) { return r.u64(0) == 0; }},
        {"offset past the end", [](CFMessageReader& r) { return r.u8(5) == 0; }},
        {"huge offset", [](CFMessageReader& r) { return r.u32(SIZE_MAX - 1) == 0; }},
        {"text over the end", [](CFMessageReader& r) { return r.text(3, 3).empty(); }},
        {"text of huge width", [](CFMessageReader& r) { return r.text(1, SIZE_MAX).empty(); }},
        {"record over the end",
         [](CFMessageReader& r) {
             SSampleToClient rec;
             // The non-zero fill proves that a failed record() clears the fields rather than
             // leaving them untouched.
             std::memset(&rec, 0x55, sizeof rec);
             return !r.record(0, rec) && rec.key == 0 && rec.value == 0 && rec.name[0] == 0;
         }},
        {"cursor over the end",
         [](CFMessageReader& r) {
             // From 3, readU16 takes bytes 4 and 5 and stops at offset 5. The failed readU8 still
             // advances to 6, and remaining() must stay 0 instead of underflowing.
             r.seek(3);
             return r.readU16() == 0x0504 && r.readU8() == 0 && r.remaining() == 0 && r.tell() == 6;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFMessageReader in(bytes.data(), bytes.size());
        EXPECT_TRUE(c.read(in));
        EXPECT_FALSE(in.ok());
    }

    // A null buffer behaves as an empty message; the cast names the pointer type for the
    // constructor.
    CFMessageReader none(static_cast<const engine::ByteBuffer*>(nullptr));
    EXPECT_EQ(none.length(), 0u);
    EXPECT_EQ(none.u8(0), 0);
    EXPECT_FALSE(none.ok());
}

TEST(CFMessageReaderTest, RecordsAreCopiedByteForByte) {
    CFMessageWriter w(21, 19);
    // Fields written one by one have the same layout as the packed record: 2 + 4 + 4 bytes.
    w.u16(9).u32(77).text("ab", 4);
    CFMessageReader in(w.buffer());
    SSampleToClient rec{};
    ASSERT_TRUE(in.record(in.payloadOffset(), rec));
    // Packed fields are read by value: a reference to one may be misaligned.
    const std::uint16_t key = rec.key;
    const std::uint32_t value = rec.value;
    EXPECT_EQ(key, 9);
    EXPECT_EQ(value, 77u);
    EXPECT_STREQ(std::string(rec.name, 2).c_str(), "ab");
    // Offset 10 is the payload start for category 21; the 10-byte record then ends exactly at the
    // message's end.
    in.seek(10);
    ASSERT_TRUE(in.readRecord(rec));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_TRUE(in.ok());
}

}  // namespace
