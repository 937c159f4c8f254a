#pragma once

// Server records out of a received message: the length is checked first, and
// a message too short for the record (or for every record its count
// announces) is logged and nothing is copied.

#include <cstddef>
#include <type_traits>
#include <vector>

#include "CoreFramework/CFMessageReader.h"
#include "engine/base/Log.h"

namespace serverrecord {

// The record at `offset`; `out` is left as it was when the message is short.
template <class Record>
bool read(const coreframework::CFMessageReader& in, std::size_t offset, Record& out) {
    static_assert(std::is_trivially_copyable<Record>::value, "a server record is copied as bytes");
    if (!in.has(offset, sizeof(Record))) {
        engine::log("%s: %zu bytes at %zu, message has %zu; dropped", Record::kRecordName, sizeof(Record), offset,
                    in.length());
        return false;
    }
    return in.record(offset, out);
}

// `count` records one after another from `offset`, appended to `out` only
// when the message holds all of them.
template <class Record>
bool readList(const coreframework::CFMessageReader& in, std::size_t offset, std::size_t count,
              std::vector<Record>& out) {
    static_assert(std::is_trivially_copyable<Record>::value, "a server record is copied as bytes");
    const std::size_t most = offset <= in.length() ? (in.length() - offset) / sizeof(Record) : 0;
    if (count > most) {
        engine::log("%s: %zu records of %zu bytes at %zu, message has %zu; dropped", Record::kRecordName, count,
                    sizeof(Record), offset, in.length());
        return false;
    }
    const std::size_t first = out.size();
    out.resize(first + count);
    for (std::size_t i = 0; i < count; ++i) in.record(offset + i * sizeof(Record), out[first + i]);
    return true;
}

}  // namespace serverrecord
