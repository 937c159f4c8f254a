#pragma once

#include <string>
#include <utility>

#include "engine/io/KeyStore.h"

// Saved passwords never reach the settings store in clear text: they are
// sealed by a key store, bound to their account name, and kept as text that
// can sit in a ":"-separated record.

// The saved passwords' key file, on a host without a platform key store.
class FileKeyStore : public engine::FileKeyStore {
public:
    static constexpr const char* kFileName = "SaveDataKey.bin";

    // `folder` empty: the engine's writable folder, as it is at each use.
    explicit FileKeyStore(std::string folder = std::string()) : engine::FileKeyStore(kFileName, std::move(folder)) {}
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
    static std::string protect(engine::KeyStore& store, const std::string& password, const std::string& account);
    static Unprotected unprotect(engine::KeyStore& store, const std::string& text, const std::string& account);
    // Whether the text has the protected form (whether or not it still opens).
    static bool isProtected(const std::string& text);
};
