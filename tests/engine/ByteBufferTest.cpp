#include <gtest/gtest.h>

#include <vector>

#include "engine/base/ByteBuffer.h"

using namespace engine;

namespace {
std::vector<std::uint8_t> bytesOf(const ByteBuffer* b) { return {b->bytes(), b->bytes() + b->length()}; }
}  // namespace

TEST(ByteBufferTest, CreatesEmptyCopiedOrZeroFilled) {
    EXPECT_EQ(ByteBuffer::create()->length(), 0u);
    const std::uint8_t raw[] = {1, 2, 3};
    ByteBuffer* copy = ByteBuffer::create(raw, sizeof raw);
    EXPECT_EQ(bytesOf(copy), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_NE(copy->bytes(), raw);
    EXPECT_EQ(bytesOf(ByteBuffer::createWithLength(4)), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(ByteBuffer::create(nullptr, 5)->length(), 0u);
}

TEST(ByteBufferTest, AppendsGrowsCutsAndDropsRanges) {
    ByteBuffer* b = ByteBuffer::create();
    const std::uint8_t raw[] = {1, 2, 3, 4};
    b->append(raw, sizeof raw);
    b->append(b);  // itself: the bytes as they were
    EXPECT_EQ(bytesOf(b), (std::vector<std::uint8_t>{1, 2, 3, 4, 1, 2, 3, 4}));
    b->setLength(3);
    b->increaseLength(2);
    EXPECT_EQ(bytesOf(b), (std::vector<std::uint8_t>{1, 2, 3, 0, 0}));

    struct Case {
        std::size_t location, length;
        std::vector<std::uint8_t> left;
    } cases[] = {
        {0, 2, {3, 0, 0}},
        {1, 1, {1, 3, 0, 0}},
        {3, 99, {1, 2, 3}},           // clamped to the end
        {5, 1, {1, 2, 3, 0, 0}},      // past the end: nothing
        {0, SIZE_MAX, {}},            // no overflow of location + length
        {2, SIZE_MAX - 1, {1, 2}},
    };
    for (const Case& c : cases) {
        ByteBuffer* d = ByteBuffer::create(b->bytes(), b->length());
        d->dropRange(c.location, c.length);
        EXPECT_EQ(bytesOf(d), c.left) << c.location << "+" << c.length;
    }
    b->reset();
    EXPECT_EQ(b->length(), 0u);
}
