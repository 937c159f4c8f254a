#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Growable byte buffer; every network message travels in one.
class ByteBuffer : public Ref {
public:
    static ByteBuffer* create();
    static ByteBuffer* create(const void* bytes, std::size_t length);
    // `length` bytes of 0.
    static ByteBuffer* createWithLength(std::size_t length);

    const std::uint8_t* bytes() const { return m_bytes.data(); }
    std::uint8_t* mutableBytes() { return m_bytes.data(); }
    std::size_t length() const { return m_bytes.size(); }

    void append(const void* bytes, std::size_t length);
    void append(const ByteBuffer* other);
    // Grows with bytes of 0 or cuts the end.
    void setLength(std::size_t length) { m_bytes.resize(length, 0); }
    void increaseLength(std::size_t extra) { m_bytes.resize(m_bytes.size() + extra, 0); }
    // Removes [location, location + length), clamped to the buffer.
    void dropRange(std::size_t location, std::size_t length);
    void reset() { m_bytes.clear(); }

    bool init() { return true; }

private:
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace engine
