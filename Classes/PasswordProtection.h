#pragma once

#include <memory>
#include <optional>
#include <string>

// Saved passwords never reach the settings store in clear text: they are
// sealed with an authenticated cipher under a key that only the key store
// holds, and kept as text that can sit in a ":"-separated record.

// Where the key lives. The cipher runs next to the key, so a store that never
// hands its key out (a platform key store) can fill this interface as well as
// a key file can. `context` is bound to the sealed bytes: they open only with
// the same context.
class PasswordKeyStore {
public:
    virtual ~PasswordKeyStore() = default;
    // The sealed bytes, or none when no key can be had.
    virtual std::optional<std::string> seal(const std::string& plain, const std::string& context) = 0;
    // The plain bytes, or none when the key is gone or the bytes were not
    // sealed under it with this context.
    virtual std::optional<std::string> open(const std::string& sealed, const std::string& context) = 0;
};

// The key store of a host without a platform key store: a random key in a file
// of the data folder, created on first use, readable by its owner only.
class FileKeyStore : public PasswordKeyStore {
public:
    static constexpr const char* kFileName = "SaveDataKey.bin";

    // `folder` empty: the engine's writable folder, as it is at each use.
    explicit FileKeyStore(std::string folder = std::string());

    std::optional<std::string> seal(const std::string& plain, const std::string& context) override;
    std::optional<std::string> open(const std::string& sealed, const std::string& context) override;

    std::string keyFilePath() const;

private:
    std::string keyFolder() const;

    std::string m_folder;
};

// The text form of a saved password.
class PasswordProtection {
public:
    enum class Outcome {
        Opened,        // the password came back
        KeyLost,       // a protected value that no longer opens
        NotProtected,  // not a protected value at all: a plain password of an earlier version
    };
    struct Unprotected {
        Outcome outcome;
        std::string password;  // empty unless Opened
    };

    // Base64 text (no ":"), never the password itself. When the key store
    // cannot seal, the text records that no password was kept; it reads back
    // as KeyLost, so the player types the password again.
    static std::string protect(PasswordKeyStore& store, const std::string& password, const std::string& context);
    static Unprotected unprotect(PasswordKeyStore& store, const std::string& text, const std::string& context);
    // Whether the text has the protected form (whether or not it still opens).
    static bool isProtected(const std::string& text);
};
