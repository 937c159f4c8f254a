/*
 * Converts bytes to Base64 text and back through libsodium, trimming oversized buffers to the real
 * length.
 */
#include "engine/io/Base64.h"

#include <sodium.h>

#include <cstring>

namespace engine {

std::string encodeBase64(const void* bytes, std::size_t size) {
    // Counts the closing NUL that strlen trims below: 5 bytes give 9 here, 8 characters in the
    // end.
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), static_cast<const unsigned char*>(bytes), size,
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<std::string> decodeBase64(const std::string& text, const char* ignore) {
    // An upper bound: 8 characters get 9 bytes and fill at most 6.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    // Without an end pointer the library fails unless it took the whole text.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), ignore,
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(length);
    return out;
}

}  // namespace engine
