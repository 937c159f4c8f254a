/*
 * Turns message bodies into length-prefixed frames and cuts a byte stream back into bodies. No
 * state is kept between calls, so a caller that reads in pieces must put the returned rest in
 * front of its next bytes.
 */
#include "Framing.h"

#include <stdexcept>

namespace loopback {

Bytes frame(const Bytes& body) {
    if (body.size() > 0xffff) throw std::length_error("loopback frame: body over 65535 bytes");
    Bytes out;
    out.reserve(body.size() + 2);
    // Low byte first: a body of 300 bytes starts with 0x2c 0x01.
    out.push_back(static_cast<std::uint8_t>(body.size() & 0xff));
    out.push_back(static_cast<std::uint8_t>(body.size() >> 8));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes frames(const std::vector<Bytes>& bodies) {
    Bytes out;
    for (const Bytes& body : bodies) {
        const Bytes f = frame(body);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

std::vector<Bytes> splitFrames(const Bytes& stream, Bytes* rest) {
    std::vector<Bytes> bodies;
    std::size_t at = 0;
    while (stream.size() - at >= 2) {
        const std::size_t length = stream[at] | (static_cast<std::size_t>(stream[at + 1]) << 8);
        // The stream 03 00 61 62 promises three bytes and holds two, so the loop stops and all
        // four, prefix included, go to rest.
        if (stream.size() - at - 2 < length) break;
        bodies.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at + 2),
                            stream.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
        at += 2 + length;
    }
    if (rest) rest->assign(stream.begin() + static_cast<std::ptrdiff_t>(at), stream.end());
    return bodies;
}

}  // namespace loopback
