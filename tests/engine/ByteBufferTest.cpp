/*
 * Checks the contents of a byte buffer through creation, appending, cutting and growing, and then
 * how its memory is allocated. Buffers come from create functions and belong to the autorelease
 * pool, so draining the pool is what frees them. The allocation test depends on that: it frees a
 * first set of buffers and counts how many allocations a second set needs.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "data/AllocationCounter.h"
#include "engine/base/ByteBuffer.h"

using namespace engine;

namespace {
// Two pointers can't be read as a list of byte values, so the braces pick the vector constructor
// that copies a range.
std::vector<std::uint8_t> bytesOf(const ByteBuffer* b) { return {b->bytes(), b->bytes() + b->length()}; }
}  // namespace

TEST(ByteBufferTest, CreatesEmptyCopiedOrZeroFilled) {
    EXPECT_EQ(ByteBuffer::create()->length(), 0u);
    const std::uint8_t raw[] = {1, 2, 3};
    ByteBuffer* copy = ByteBuffer::create(raw, sizeof raw);
    EXPECT_EQ(bytesOf(copy), (std::vector<std::uint8_t>{1, 2, 3}));
    // A different address shows that the bytes were copied and not just referred to.
    EXPECT_NE(copy->bytes(), raw);
    EXPECT_EQ(bytesOf(ByteBuffer::createWithLength(4)), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // A null source gives an empty buffer, whatever length is passed.
    EXPECT_EQ(ByteBuffer::create(nullptr, 5)->length(), 0u);
}

TEST(ByteBufferTest, AppendsGrowsCutsAndDropsRanges) {
    ByteBuffer* b = ByteBuffer::create();
    const std::uint8_t raw[] = {1, 2, 3, 4};
    b->append(raw, sizeof raw);
    b->append(b);  // itself: the bytes as they were
    EXPECT_EQ(bytesOf(b), (std::vector<std::uint8_t>{1, 2, 3, 4, 1, 2, 3, 4}));
    // Cutting to 3 leaves old bytes behind the new end. Growing by 2 must show zeros there, not
    // the 4 and 1 from before.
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
    // Each case works on a new copy of {1, 2, 3, 0, 0}. In the last one, 2 + (SIZE_MAX - 1) wraps
    // round to 0, so an end computed by plain addition would lie before the start.
    for (const Case& c : cases) {
        ByteBuffer* d = ByteBuffer::create(b->bytes(), b->length());
        d->dropRange(c.location, c.length);
        EXPECT_EQ(bytesOf(d), c.left) << c.location << "+" << c.length;
    }
    b->reset();
    EXPECT_EQ(b->length(), 0u);
}

TEST(ByteBufferTest, AMessageIsOneBlockKeptForTheNextOnceFreed) {
    std::vector<std::uint8_t> message(256);
    // Multiplying by 7 and keeping the low 8 bits gives 256 different values, so a misplaced byte
    // shows up.
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i * 7);
    for (int warm = 0; warm < 2; ++warm) {  // the pool's own room, then the blocks freed
        for (std::size_t i = 0; i < 100; ++i) ByteBuffer::create(message.data(), 20 + i * 2);
        AutoreleasePool::shared().drain();
    }
    // Counted after the warm-up, so that growth of the pool and the first blocks are not included.
    const std::size_t before = testsupport::allocationCount();
    for (std::size_t i = 0; i < 100; ++i) {
        ByteBuffer* b = ByteBuffer::create(message.data(), 20 + i * 2);
        ASSERT_EQ(b->length(), 20 + i * 2);
        EXPECT_EQ(b->bytes()[19], message[19]);
    }
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(testsupport::allocationCount() - before, 100u) << "sanitized, every block is the allocator's";
#else
    // No allocation at all means the blocks freed by the drain serve the new buffers. The
    // sanitized count of 100, one per buffer, shows that a buffer and its bytes share a block.
    EXPECT_EQ(testsupport::allocationCount() - before, 0u);
#endif
    AutoreleasePool::shared().drain();

    // Blocks freed on another thread are its own.
    std::thread([&] {
        for (int i = 0; i < 300; ++i) ByteBuffer::create(message.data(), message.size());
        AutoreleasePool::shared().drain();
    }).join();

    ByteBuffer* b = ByteBuffer::create(message.data(), message.size());
    b->append(b);  // past its room, from its own bytes
    b->append(message.data(), 3);
    // Built step by step beside the buffer: 256 + 256 + 3 = 515 bytes, then 265 once 250 are
    // dropped after the first.
    std::vector<std::uint8_t> expected = message;
    expected.insert(expected.end(), message.begin(), message.end());
    expected.insert(expected.end(), message.begin(), message.begin() + 3);
    EXPECT_EQ(bytesOf(b), expected);
    b->dropRange(1, 250);
    expected.erase(expected.begin() + 1, expected.begin() + 251);
    EXPECT_EQ(bytesOf(b), expected);
    b->setLength(1000);
    EXPECT_EQ(b->bytes()[999], 0);
    EXPECT_EQ(b->bytes()[0], message[0]);
}
