#include "engine/base/ByteBuffer.h"

#include <algorithm>

namespace engine {

ByteBuffer* ByteBuffer::create() { return createAutoreleased<ByteBuffer>(); }

ByteBuffer* ByteBuffer::create(const void* bytes, std::size_t length) {
    ByteBuffer* b = create();
    b->append(bytes, length);
    return b;
}

ByteBuffer* ByteBuffer::createWithLength(std::size_t length) {
    ByteBuffer* b = create();
    b->setLength(length);
    return b;
}

void ByteBuffer::append(const void* bytes, std::size_t length) {
    if (!bytes || length == 0) return;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    m_bytes.insert(m_bytes.end(), p, p + length);
}

void ByteBuffer::append(const ByteBuffer* other) {
    if (other && other != this) {
        append(other->bytes(), other->length());
    } else if (other == this) {
        const std::vector<std::uint8_t> copy = m_bytes;
        append(copy.data(), copy.size());
    }
}

void ByteBuffer::dropRange(std::size_t location, std::size_t length) {
    if (location >= m_bytes.size()) return;
    const std::size_t end = std::min(m_bytes.size(), location + std::min(length, m_bytes.size()));
    m_bytes.erase(m_bytes.begin() + static_cast<std::ptrdiff_t>(location),
                  m_bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace engine
