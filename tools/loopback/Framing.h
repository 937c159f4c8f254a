#pragma once

// The client's wire framing, for peers and tests: a two-byte little-endian
// body length, then the body.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace loopback {

using Bytes = std::vector<std::uint8_t>;

// The frame of one body (at most 65535 bytes).
Bytes frame(const Bytes& body);
// The frames of several bodies, one after the other.
Bytes frames(const std::vector<Bytes>& bodies);
// The whole bodies in a byte stream; `rest`, when given, receives the bytes
// of an incomplete last frame.
std::vector<Bytes> splitFrames(const Bytes& stream, Bytes* rest = nullptr);

}  // namespace loopback
