/*
 * Converts a password to storable text and back. The text is Base64, and its first decoded byte
 * selects the form: a sealed password follows, or nothing was kept. unprotect and isProtected
 * share one decoder, so they agree on what counts as protected.
 */
#include "Shell/PasswordProtection.h"

#include <optional>

#include "engine/base/Log.h"
#include "engine/io/Base64.h"
#include "engine/io/SecretBox.h"

namespace {

// The first byte of a protected value.
constexpr unsigned char kFormatNothingKept = 0x00;
constexpr unsigned char kFormatSealed = 0x01;

// The decoded bytes of a protected value, or none.
std::optional<std::string> decodeProtected(const std::string& text) {
    std::optional<std::string> bytes = engine::decodeBase64(text);
    if (!bytes || bytes->empty()) return std::nullopt;
    const auto format = static_cast<unsigned char>((*bytes)[0]);
    if (format == kFormatNothingKept && bytes->size() == 1) return bytes;
    // Length is checked as well as the format byte, so a plain password is unlikely to pass. For
    // example, abcd decodes to a first byte of 0x69 and is refused, while AA== is the single-byte
    // form that records no password.
    if (format == kFormatSealed && bytes->size() >= 1 + engine::SecretBox::kOverheadBytes) return bytes;
    return std::nullopt;
}

}  // namespace

std::string PasswordProtection::protect(engine::KeyStore& store, const std::string& password,
                                        const std::string& account) {
    std::string bytes(1, static_cast<char>(kFormatSealed));
    if (std::optional<std::string> sealed = store.seal(password, account)) {
        bytes += *sealed;
    } else {
        engine::log("SaveData: a saved password could not be protected and is not kept");
        bytes.assign(1, static_cast<char>(kFormatNothingKept));
    }
    return engine::encodeBase64(bytes);
}

PasswordProtection::Unprotected PasswordProtection::unprotect(engine::KeyStore& store, const std::string& text,
                                                              const std::string& account) {
    std::optional<std::string> bytes = decodeProtected(text);
    if (!bytes) return {Outcome::NotProtected, std::string()};
    if (static_cast<unsigned char>((*bytes)[0]) == kFormatSealed) {
        if (std::optional<std::string> plain = store.open(bytes->substr(1), account))
            return {Outcome::Opened, std::move(*plain)};
    }
    // Reached both when no password was kept and when the key store cannot open the sealed bytes
    // with this account.
    return {Outcome::KeyLost, std::string()};
}

bool PasswordProtection::isProtected(const std::string& text) { return decodeProtected(text).has_value(); }
