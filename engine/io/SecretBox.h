#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace engine {

// Seals small secrets with an authenticated cipher (XChaCha20-Poly1305). The
// sealed bytes are a random nonce followed by the cipher text and its tag;
// they open only under the same key with the same associated data, so a
// sealed value cannot be moved to a place that binds other data.
class SecretBox {
public:
    static constexpr std::size_t kKeyBytes = 32;
    static constexpr std::size_t kNonceBytes = 24;
    static constexpr std::size_t kTagBytes = 16;
    // What sealing adds to the plain bytes.
    static constexpr std::size_t kOverheadBytes = kNonceBytes + kTagBytes;

    // A key; its bytes are wiped when it goes.
    class Key {
    public:
        Key() = default;
        ~Key();
        Key(const Key&) = delete;
        Key& operator=(const Key&) = delete;

        unsigned char* data() { return m_bytes.data(); }
        const unsigned char* data() const { return m_bytes.data(); }
        static constexpr std::size_t size() { return kKeyBytes; }

    private:
        std::array<unsigned char, kKeyBytes> m_bytes{};
    };

    // Whether the crypto library could start; nothing below works without it.
    static bool isAvailable();
    // Fills `key` with random bytes; false when unavailable.
    static bool makeKey(Key& key);
    // None only when unavailable.
    static std::optional<std::string> seal(const Key& key, const std::string& plain, const std::string& associated);
    // None unless `sealed` came from seal with this key and this associated data, unchanged.
    static std::optional<std::string> open(const Key& key, const std::string& sealed, const std::string& associated);

    // Overwrites the bytes of a secret the caller is done with.
    static void wipe(std::string& secret);
    static void wipe(void* bytes, std::size_t size);
};

}  // namespace engine
