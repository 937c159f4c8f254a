#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace engine {

// Base64 with the standard alphabet and "=" padding.
std::string encodeBase64(const void* bytes, std::size_t size);
inline std::string encodeBase64(const std::string& bytes) { return encodeBase64(bytes.data(), bytes.size()); }

// The bytes of `text`, or none unless the whole text is Base64 with its
// padding. Characters of `ignore` (e.g. " \t\r\n") are skipped wherever they stand.
std::optional<std::string> decodeBase64(const std::string& text, const char* ignore = nullptr);

}  // namespace engine
