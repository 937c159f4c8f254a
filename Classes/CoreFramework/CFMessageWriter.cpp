/*
 * Fills one byte vector behind a write position: a write first grows the vector to reach its end,
 * then stores and advances, so overwriting earlier fields keeps the bytes after them.
 */
#include "CoreFramework/CFMessageWriter.h"

#include <algorithm>
#include <cstring>

#include "engine/base/ByteBuffer.h"

namespace coreframework {

CFMessageWriter::CFMessageWriter(std::uint8_t category, std::uint8_t id) {
    u8(category).u8(id);
    if (isGameCategory(category)) zeros(kMessageForwardSize);
}

CFMessageWriter& CFMessageWriter::bytes(const void* bytes, std::size_t size) {
    if (m_bytes.size() < m_position + size) m_bytes.resize(m_position + size, 0);
    // A null source still moves the position, leaving the bytes there as they were.
    if (size && bytes) std::memcpy(m_bytes.data() + m_position, bytes, size);
    m_position += size;
    return *this;
}

CFMessageWriter& CFMessageWriter::zeros(std::size_t size) {
    if (m_bytes.size() < m_position + size) m_bytes.resize(m_position + size, 0);
    // The resize clears just the new bytes; after a seek back, the range may hold older data.
    std::fill_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position), size, 0);
    m_position += size;
    return *this;
}

CFMessageWriter& CFMessageWriter::text(const std::string& text, std::size_t width) {
    const std::size_t used = std::min(text.size(), width);
    // "abc" in a width of 5 copies 3 bytes and adds 2 zeros.
    bytes(text.data(), used);
    return zeros(width - used);
}

CFMessageWriter& CFMessageWriter::seek(std::size_t offset) {
    if (m_bytes.size() < offset) m_bytes.resize(offset, 0);
    m_position = offset;
    return *this;
}

engine::ByteBuffer* CFMessageWriter::buffer() const {
    return engine::ByteBuffer::create(m_bytes.data(), m_bytes.size());
}

}  // namespace coreframework
