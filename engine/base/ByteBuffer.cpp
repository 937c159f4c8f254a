#include "engine/base/ByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace engine {

namespace {

// A block is a header, the buffer, then its room. Rooms come in classes of
// kClassRoom bytes; the blocks of the first kCachedClasses classes are kept.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t roomClass;
};
constexpr std::size_t kClassRoom = 64;
constexpr std::size_t kCachedClasses = 5;     // rooms of 0 to 256 bytes
constexpr std::size_t kCachedPerClass = 256;  // at most about 250 KB a thread

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepBlocks = false;  // every block back to the allocator, where use after free shows
#else
constexpr bool kKeepBlocks = true;
#endif

struct BlockCache {
    void* blocks[kCachedClasses][kCachedPerClass];
    std::size_t count[kCachedClasses] = {};
};
// A plain pointer, usable to the thread's very end; the closer frees the
// cache when the thread ends, and blocks freed after that go straight back.
thread_local BlockCache* t_cache = nullptr;
thread_local bool t_cacheClosed = false;
struct BlockCacheCloser {
    ~BlockCacheCloser() {
        if (BlockCache* cache = t_cache) {
            for (std::size_t c = 0; c < kCachedClasses; ++c)
                for (std::size_t i = 0; i < cache->count[c]; ++i) ::operator delete(cache->blocks[c][i]);
            delete cache;
        }
        t_cache = nullptr;
        t_cacheClosed = true;
    }
};
thread_local BlockCacheCloser t_closer;

BlockCache* blockCache() {
    if (!kKeepBlocks || t_cacheClosed) return nullptr;
    if (!t_cache) {
        (void)&t_closer;  // registers its end with the thread's
        t_cache = new BlockCache();
    }
    return t_cache;
}

std::size_t blockSize(std::size_t roomClass) {
    return sizeof(BlockHeader) + sizeof(ByteBuffer) + roomClass * kClassRoom;
}

}  // namespace

ByteBuffer::ByteBuffer(std::size_t room) : m_bytes(reinterpret_cast<std::uint8_t*>(this + 1)), m_capacity(room) {}

ByteBuffer* ByteBuffer::make(std::size_t room) {
    static_assert(sizeof(BlockHeader) % alignof(ByteBuffer) == 0, "the buffer follows its header aligned");
    const std::size_t roomClass = (room + kClassRoom - 1) / kClassRoom;
    void* block = nullptr;
    if (roomClass < kCachedClasses) {
        BlockCache* cache = blockCache();
        if (cache && cache->count[roomClass] > 0) block = cache->blocks[roomClass][--cache->count[roomClass]];
    }
    if (!block) block = ::operator new(blockSize(roomClass));
    auto* header = new (block) BlockHeader{roomClass};
    ByteBuffer* b = new (header + 1) ByteBuffer(roomClass * kClassRoom);
    b->autorelease();
    return b;
}

void ByteBuffer::operator delete(void* p) {
    if (!p) return;
    BlockHeader* header = static_cast<BlockHeader*>(p) - 1;
    const std::size_t roomClass = header->roomClass;
    if (roomClass < kCachedClasses) {
        BlockCache* cache = blockCache();
        if (cache && cache->count[roomClass] < kCachedPerClass) {
            cache->blocks[roomClass][cache->count[roomClass]++] = header;
            return;
        }
    }
    ::operator delete(header);
}

ByteBuffer* ByteBuffer::create() { return make(0); }

ByteBuffer* ByteBuffer::create(const void* bytes, std::size_t length) {
    ByteBuffer* b = make(bytes ? length : 0);
    b->append(bytes, length);
    return b;
}

ByteBuffer* ByteBuffer::createWithLength(std::size_t length) {
    ByteBuffer* b = make(length);
    b->setLength(length);
    return b;
}

void ByteBuffer::reserve(std::size_t capacity) {
    if (capacity <= m_capacity) return;
    const std::size_t grown = std::max(capacity, m_capacity * 2);
    std::unique_ptr<std::uint8_t[]> heap(new std::uint8_t[grown]);
    if (m_length > 0) std::memcpy(heap.get(), m_bytes, m_length);
    m_heap = std::move(heap);
    m_bytes = m_heap.get();
    m_capacity = grown;
}

void ByteBuffer::append(const void* bytes, std::size_t length) {
    if (!bytes || length == 0) return;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    if (p >= m_bytes && p < m_bytes + m_length) {  // from this buffer: it may move as it grows
        const std::size_t offset = static_cast<std::size_t>(p - m_bytes);
        reserve(m_length + length);
        p = m_bytes + offset;
    } else {
        reserve(m_length + length);
    }
    std::memmove(m_bytes + m_length, p, length);
    m_length += length;
}

void ByteBuffer::append(const ByteBuffer* other) {
    if (other) append(other->bytes(), other->length());
}

void ByteBuffer::setLength(std::size_t length) {
    if (length > m_length) {
        reserve(length);
        std::memset(m_bytes + m_length, 0, length - m_length);
    }
    m_length = length;
}

void ByteBuffer::dropRange(std::size_t location, std::size_t length) {
    if (location >= m_length) return;
    const std::size_t end = std::min(m_length, location + std::min(length, m_length));
    std::memmove(m_bytes + location, m_bytes + end, m_length - end);
    m_length -= end - location;
}

}  // namespace engine
