/*
 * Helpers that turn a record into raw bytes and build records and messages from bytes placed by
 * hand. A writer starts as a zeroed buffer of fixed size, chained writes put values at offsets,
 * and the result is taken as bytes or copied into a record of the same size.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The bytes of a record, to compare records whole.
template <class Record>
std::vector<std::uint8_t> bytesOf(const Record& record) {
    std::vector<std::uint8_t> bytes(sizeof(Record));
    std::memcpy(bytes.data(), static_cast<const void*>(&record), sizeof(Record));
    return bytes;
}

// Little-endian writes at offsets, to build records and messages byte by byte.
class ByteWriter {
public:
    explicit ByteWriter(std::size_t size) : m_bytes(size, 0) {}
    ByteWriter& u8(std::size_t at, std::uint8_t v) { return put(at, v, 1); }
    ByteWriter& u16(std::size_t at, std::uint16_t v) { return put(at, v, 2); }
    ByteWriter& u32(std::size_t at, std::uint32_t v) { return put(at, v, 4); }
    ByteWriter& u64(std::size_t at, std::uint64_t v) { return put(at, v, 8); }
    ByteWriter& text(std::size_t at, const std::string& s) {
        for (std::size_t i = 0; i < s.size(); ++i) m_bytes.at(at + i) = static_cast<std::uint8_t>(s[i]);
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    template <class Record>
    Record as() const {
        Record r;
        EXPECT_EQ(sizeof(Record), m_bytes.size());
        std::memcpy(static_cast<void*>(&r), m_bytes.data(), sizeof(Record));
        return r;
    }

private:
    ByteWriter& put(std::size_t at, std::uint64_t v, std::size_t width) {
        // Lowest byte first: 0x1234 with width 2 puts 0x34 at the offset and 0x12 after it. at()
        // throws when a write runs past the end, as the buffer doesn't grow.
        for (std::size_t i = 0; i < width; ++i) m_bytes.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }
    std::vector<std::uint8_t> m_bytes;
};
