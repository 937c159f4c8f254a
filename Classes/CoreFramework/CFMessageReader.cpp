/*
 * Reads message fields by offset, checking bounds first; a miss clears m_ok, which neither method
 * sets again.
 */
#include "CoreFramework/CFMessageReader.h"

#include "engine/base/ByteBuffer.h"

namespace coreframework {

// Keeps a pointer and copies nothing, so the message must outlive the reader.
CFMessageReader::CFMessageReader(const engine::ByteBuffer* message)
    : m_bytes(message ? message->bytes() : nullptr), m_length(message ? message->length() : 0) {}

bool CFMessageReader::copy(std::size_t offset, void* out, std::size_t size) const {
    if (!has(offset, size)) {
        // A failed read yields zeros, not leftover memory.
        if (size) std::memset(out, 0, size);
        m_ok = false;
        return false;
    }
    if (size) std::memcpy(out, m_bytes + offset, size);
    return true;
}

std::string CFMessageReader::text(std::size_t offset, std::size_t width) const {
    if (!has(offset, width)) {
        m_ok = false;
        return std::string();
    }
    const auto* begin = reinterpret_cast<const char*>(m_bytes + offset);
    // Without a zero byte the full width is text: in a field of 8, "abc" and a zero give 3
    // characters.
    const void* zero = width ? std::memchr(begin, 0, width) : nullptr;
    const std::size_t size = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - begin) : width;
    return std::string(begin, size);
}

}  // namespace coreframework
