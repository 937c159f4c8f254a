#pragma once

#include <optional>
#include <string>

namespace engine {

// Where a secret key lives. The sealing runs next to the key, so a store that
// never hands its key out (a platform key store) can fill this interface as
// well as a key file can. `associated` is bound to the sealed bytes: they
// open only with the same associated data.
class KeyStore {
public:
    virtual ~KeyStore() = default;
    // The sealed bytes, or none when no key can be had.
    virtual std::optional<std::string> seal(const std::string& plain, const std::string& associated) = 0;
    // The plain bytes, or none when the key is gone or the bytes were not
    // sealed under it with this associated data.
    virtual std::optional<std::string> open(const std::string& sealed, const std::string& associated) = 0;
};

// The key store of a host without a platform key store: a random SecretBox
// key in a file, created on first use, readable by its owner only. One
// process uses a key file at a time.
class FileKeyStore : public KeyStore {
public:
    // The key file `fileName` in `folder`; `folder` empty: the engine's
    // writable folder, as it is at each use.
    explicit FileKeyStore(std::string fileName, std::string folder = std::string());

    // Makes the key when there is none; a key file that cannot be used is
    // replaced (whatever was sealed under it no longer opens anyway).
    std::optional<std::string> seal(const std::string& plain, const std::string& associated) override;
    // Never makes a key.
    std::optional<std::string> open(const std::string& sealed, const std::string& associated) override;

    std::string keyFilePath() const;

private:
    std::string keyFolder() const;

    std::string m_fileName;
    std::string m_folder;
};

}  // namespace engine
