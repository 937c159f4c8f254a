#pragma once

// Copies server records out of message bodies, the length checked first: a
// body too short for the record (or for all the records its count announces)
// is logged and nothing is copied.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/base/ByteBuffer.h"
#include "engine/base/Log.h"

namespace serverrecord {

// Whether `length` bytes hold `needed` bytes from `offset`, without overflow.
inline bool fits(std::size_t length, std::size_t offset, std::size_t needed) {
    return offset <= length && needed <= length - offset;
}

template <class Record>
bool read(const std::uint8_t* body, std::size_t length, std::size_t offset, Record& out) {
    static_assert(std::is_trivially_copyable<Record>::value, "a server record is copied as bytes");
    if (!body || !fits(length, offset, sizeof(Record))) {
        engine::log("%s: %zu bytes at %zu, message has %zu; dropped", Record::kRecordName, sizeof(Record), offset,
                    body ? length : std::size_t{0});
        return false;
    }
    std::memcpy(static_cast<void*>(&out), body + offset, sizeof(Record));
    return true;
}

template <class Record>
bool read(const engine::ByteBuffer* message, std::size_t offset, Record& out) {
    return read(message ? message->bytes() : nullptr, message ? message->length() : 0, offset, out);
}

// `count` records one after another from `offset`, appended to `out` only
// when the body holds all of them.
template <class Record>
bool readList(const std::uint8_t* body, std::size_t length, std::size_t offset, std::size_t count,
              std::vector<Record>& out) {
    static_assert(std::is_trivially_copyable<Record>::value, "a server record is copied as bytes");
    const std::size_t most = body && offset <= length ? (length - offset) / sizeof(Record) : 0;
    if (count > most) {
        engine::log("%s: %zu records of %zu bytes at %zu, message has %zu; dropped", Record::kRecordName, count,
                    sizeof(Record), offset, body ? length : std::size_t{0});
        return false;
    }
    const std::size_t first = out.size();
    out.resize(first + count);
    if (count) std::memcpy(static_cast<void*>(out.data() + first), body + offset, count * sizeof(Record));
    return true;
}

template <class Record>
bool readList(const engine::ByteBuffer* message, std::size_t offset, std::size_t count, std::vector<Record>& out) {
    return readList(message ? message->bytes() : nullptr, message ? message->length() : 0, offset, count, out);
}

}  // namespace serverrecord
