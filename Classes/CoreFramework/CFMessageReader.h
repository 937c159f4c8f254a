#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "CoreFramework/CFMessage.h"

namespace engine {
class ByteBuffer;
}

namespace coreframework {

// Checked reading of a received message: little-endian integers, fixed-width
// texts and packed records at offsets or from a cursor. Nothing is ever read
// past the end of the message: a field that does not lie wholly inside it
// reads as 0 (a text as empty, a record as all 0) and clears ok().
//
// A handler checks the size it needs first and logs and drops a short message:
//
//     CFMessageReader in(message);
//     if (!in.is(21, 17)) return;
//     if (!in.has(kResultSize)) { engine::log("..."); return; }
//     std::uint8_t operation = in.u8(10);
//
// The reader views the bytes; the buffer must outlive it.
class CFMessageReader {
public:
    explicit CFMessageReader(const engine::ByteBuffer* message);
    CFMessageReader(const void* bytes, std::size_t length)
        : m_bytes(static_cast<const std::uint8_t*>(bytes)), m_length(bytes ? length : 0) {}

    std::size_t length() const { return m_length; }
    const std::uint8_t* data() const { return m_bytes; }

    // Whether the message holds at least `size` bytes.
    bool has(std::size_t size) const { return size <= m_length; }
    // Whether [offset, offset + size) lies inside the message.
    bool has(std::size_t offset, std::size_t size) const { return offset <= m_length && size <= m_length - offset; }

    // The head; 0 when the message is too short to carry it.
    std::uint8_t category() const { return m_length >= 1 ? m_bytes[0] : 0; }
    std::uint8_t id() const { return m_length >= 2 ? m_bytes[1] : 0; }
    bool is(std::uint8_t category, std::uint8_t id) const {
        return m_length >= kMessageHeadSize && m_bytes[0] == category && m_bytes[1] == id;
    }
    // Where the payload starts, after the head (and the forward field of a game message).
    std::size_t payloadOffset() const { return coreframework::payloadOffset(category()); }

    // Fields at an offset.
    std::uint8_t u8(std::size_t offset) const { return field<std::uint8_t>(offset); }
    std::uint16_t u16(std::size_t offset) const { return field<std::uint16_t>(offset); }
    std::uint32_t u32(std::size_t offset) const { return field<std::uint32_t>(offset); }
    std::uint64_t u64(std::size_t offset) const { return field<std::uint64_t>(offset); }
    std::int8_t i8(std::size_t offset) const { return field<std::int8_t>(offset); }
    std::int16_t i16(std::size_t offset) const { return field<std::int16_t>(offset); }
    std::int32_t i32(std::size_t offset) const { return field<std::int32_t>(offset); }
    std::int64_t i64(std::size_t offset) const { return field<std::int64_t>(offset); }
    // A text field of `width` bytes: its bytes up to the first 0 or the width.
    std::string text(std::size_t offset, std::size_t width) const;
    // Copies `size` bytes; when they do not lie inside the message `out` is
    // filled with 0 and the result is false.
    bool copy(std::size_t offset, void* out, std::size_t size) const;
    // A packed server record, byte for byte.
    template <class T>
    bool record(std::size_t offset, T& out) const {
        static_assert(std::is_trivially_copyable<T>::value, "records are copied byte for byte");
        return copy(offset, &out, sizeof(T));
    }

    // The cursor, at 0 at first; each read below takes its field at the cursor
    // and moves the cursor past it (also when the field was short).
    std::size_t tell() const { return m_cursor; }
    void seek(std::size_t offset) { m_cursor = offset; }
    void skip(std::size_t size) { m_cursor += size; }
    // Bytes from the cursor to the end (0 when the cursor is past it).
    std::size_t remaining() const { return m_cursor < m_length ? m_length - m_cursor : 0; }

    std::uint8_t readU8() { return next<std::uint8_t>(); }
    std::uint16_t readU16() { return next<std::uint16_t>(); }
    std::uint32_t readU32() { return next<std::uint32_t>(); }
    std::uint64_t readU64() { return next<std::uint64_t>(); }
    std::int8_t readI8() { return next<std::int8_t>(); }
    std::int16_t readI16() { return next<std::int16_t>(); }
    std::int32_t readI32() { return next<std::int32_t>(); }
    std::int64_t readI64() { return next<std::int64_t>(); }
    std::string readText(std::size_t width) {
        std::string t = text(m_cursor, width);
        m_cursor += width;
        return t;
    }
    template <class T>
    bool readRecord(T& out) {
        const bool whole = record(m_cursor, out);
        m_cursor += sizeof(T);
        return whole;
    }

    // False once any field went past the end.
    bool ok() const { return m_ok; }

private:
    template <class T>
    T field(std::size_t offset) const {
        T value{};
        copy(offset, &value, sizeof value);  // little-endian on every target (CFMessage.h)
        return value;
    }
    template <class T>
    T next() {
        T value = field<T>(m_cursor);
        m_cursor += sizeof(T);
        return value;
    }

    const std::uint8_t* m_bytes;
    std::size_t m_length;
    std::size_t m_cursor = 0;
    mutable bool m_ok = true;
};

}  // namespace coreframework
