#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "CoreFramework/CFMessage.h"

namespace engine {
class ByteBuffer;
}

namespace coreframework {

// Builds a message body to send: packed little-endian fields written one after
// the other, every byte not written being 0.
//
//     CFNetwork::sharedNetwork()->sendMessage(
//         CFMessageWriter(21, 6).u16(item).u16(luckyStone).u16(protectionStone).buffer(), 0);
//
// gives the 16 bytes: 21, 6, eight bytes of 0, then the three positions.
class CFMessageWriter {
public:
    // An empty body, without a head.
    CFMessageWriter() = default;
    // The head: category and id, then for a game category the forward field of 0.
    CFMessageWriter(std::uint8_t category, std::uint8_t id);

    CFMessageWriter& u8(std::uint8_t v) { return put(v); }
    CFMessageWriter& u16(std::uint16_t v) { return put(v); }
    CFMessageWriter& u32(std::uint32_t v) { return put(v); }
    CFMessageWriter& u64(std::uint64_t v) { return put(v); }
    CFMessageWriter& i8(std::int8_t v) { return put(v); }
    CFMessageWriter& i16(std::int16_t v) { return put(v); }
    CFMessageWriter& i32(std::int32_t v) { return put(v); }
    CFMessageWriter& i64(std::int64_t v) { return put(v); }
    // A text field of exactly `width` bytes: the text's first bytes (cut at
    // the width, with no terminator when it fills the field), then 0.
    CFMessageWriter& text(const std::string& text, std::size_t width);
    CFMessageWriter& bytes(const void* bytes, std::size_t size);
    CFMessageWriter& zeros(std::size_t size);
    // A packed record, byte for byte.
    template <class T>
    CFMessageWriter& record(const T& rec) {
        static_assert(std::is_trivially_copyable<T>::value, "records are copied byte for byte");
        return bytes(&rec, sizeof(T));
    }

    // Moves the write position; a gap it opens is filled with 0. Writing
    // before the end overwrites.
    CFMessageWriter& seek(std::size_t offset);
    std::size_t tell() const { return m_position; }

    std::size_t size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t>& data() const { return m_bytes; }
    // A new autoreleased buffer holding the body.
    engine::ByteBuffer* buffer() const;

private:
    template <class T>
    CFMessageWriter& put(T v) {
        return bytes(&v, sizeof v);  // little-endian on every target (CFMessage.h)
    }

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

}  // namespace coreframework
