#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/base/Ref.h"

namespace engine {

// Growable byte buffer; every network message travels in one. The bytes it
// is made with sit in the same block as the buffer, right after it: making a
// message is one allocation, and blocks of message size freed on a thread are
// kept for the next ones made there (a frame's messages come and go in bursts
// of hundreds). Bytes appended beyond that room move to a block of their own.
class ByteBuffer final : public Ref {
public:
    static ByteBuffer* create();
    static ByteBuffer* create(const void* bytes, std::size_t length);
    // `length` bytes of 0.
    static ByteBuffer* createWithLength(std::size_t length);

    const std::uint8_t* bytes() const { return m_bytes; }
    std::uint8_t* mutableBytes() { return m_bytes; }
    std::size_t length() const { return m_length; }

    // The bytes may be this buffer's own.
    void append(const void* bytes, std::size_t length);
    void append(const ByteBuffer* other);
    // Grows with bytes of 0 or cuts the end.
    void setLength(std::size_t length);
    void increaseLength(std::size_t extra) { setLength(m_length + extra); }
    // Removes [location, location + length), clamped to the buffer.
    void dropRange(std::size_t location, std::size_t length);
    void reset() { m_length = 0; }

    bool init() { return true; }

    // Made only by make(), in a block with its header and room; freed whole.
    static void* operator new(std::size_t) = delete;
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void* p);

private:
    explicit ByteBuffer(std::size_t room);
    // A buffer with room for `room` bytes in its own allocation, autoreleased.
    static ByteBuffer* make(std::size_t room);
    // Room for at least `capacity` bytes, the bytes kept.
    void reserve(std::size_t capacity);

    std::uint8_t* m_bytes;  // the room after the object, or m_heap
    std::size_t m_length = 0;
    std::size_t m_capacity;
    std::unique_ptr<std::uint8_t[]> m_heap;
};

}  // namespace engine
