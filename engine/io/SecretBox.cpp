/*
 * Encrypts and authenticates strings with libsodium's XChaCha20-Poly1305. A sealed string is the
 * nonce followed by the ciphertext, which ends in the tag, so opening needs nothing beyond the key
 * and the same associated data. makeKey, seal and open first go through isAvailable, which starts
 * libsodium once per process.
 */
#include "engine/io/SecretBox.h"

#include <sodium.h>

namespace engine {

// A mismatch with libsodium's sizes stops the build, since the buffers below are laid out by these
// constants.
static_assert(SecretBox::kKeyBytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES, "key size");
static_assert(SecretBox::kNonceBytes == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, "nonce size");
static_assert(SecretBox::kTagBytes == crypto_aead_xchacha20poly1305_ietf_ABYTES, "tag size");

namespace {

const unsigned char* bytesOf(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

SecretBox::Key::~Key() { sodium_memzero(m_bytes.data(), m_bytes.size()); }

bool SecretBox::isAvailable() {
    // sodium_init gives 1 when already initialised, which counts as ready; a failure is remembered
    // and not retried.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool SecretBox::makeKey(Key& key) {
    if (!isAvailable()) return false;
    randombytes_buf(key.data(), key.size());
    return true;
}

std::optional<std::string> SecretBox::seal(const Key& key, const std::string& plain, const std::string& associated) {
    if (!isAvailable()) return std::nullopt;
    // With a 24-byte nonce and a 16-byte tag, 10 plain bytes take 50.
    std::string out(kNonceBytes + plain.size() + kTagBytes, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, kNonceBytes);
    unsigned long long cipherLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceBytes, &cipherLength, bytesOf(plain), plain.size(),
                                               bytesOf(associated), associated.size(), nullptr, nonce, key.data());
    out.resize(kNonceBytes + static_cast<std::size_t>(cipherLength));
    return out;
}

std::optional<std::string> SecretBox::open(const Key& key, const std::string& sealed, const std::string& associated) {
    // Shorter input is refused before the subtractions below, which would otherwise wrap around.
    if (!isAvailable() || sealed.size() < kOverheadBytes) return std::nullopt;
    const unsigned char* nonce = bytesOf(sealed);
    const std::size_t cipherLength = sealed.size() - kNonceBytes;
    std::string plain(cipherLength - kTagBytes, '\0');
    unsigned long long plainLength = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &plainLength,
                                                   nullptr, nonce + kNonceBytes, cipherLength, bytesOf(associated),
                                                   associated.size(), nonce, key.data()) != 0) {
        wipe(plain);
        return std::nullopt;
    }
    plain.resize(static_cast<std::size_t>(plainLength));
    return plain;
}

// Unlike a plain memset, sodium_memzero is not optimised away; the string keeps its length.
void SecretBox::wipe(std::string& secret) { sodium_memzero(secret.data(), secret.size()); }

void SecretBox::wipe(void* bytes, std::size_t size) {
    if (bytes) sodium_memzero(bytes, size);
}

}  // namespace engine
