// The one place where the game code uses the crypto library.
#include "PasswordProtection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace {

using Key = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;

// The first byte of a protected value.
constexpr unsigned char kFormatNothingKept = 0x00;
// Followed by nonce, ciphertext and tag. A 5-byte password makes 1 + 24 + 5 + 16 = 46 bytes, or 64
// characters of Base64.
constexpr unsigned char kFormatSealed = 0x01;

constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

bool sodiumReady() {
    // sodium_init gives 0 the first time, 1 when already done and -1 on failure. The static runs
    // it once, so a failure lasts for the whole process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Wipes the key when it goes out of scope.
struct KeyHolder {
    Key key{};
    // sodium_memzero is used because a plain memset before the end of an object's life may be
    // optimised away.
    ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

// read may deliver less than asked, so it loops. A signal only causes a retry, while the end of
// the file before size bytes counts as failure.
bool readAll(int fd, unsigned char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Missing and Unusable are kept apart because obtainKey creates the file in the first case and
// replaces it in the second.
enum class KeyFile { Read, Missing, Unusable };

KeyFile readKey(const std::string& path, Key& key) {
    // O_NOFOLLOW makes a symbolic link at the path fail to open, which is reported as Unusable,
    // not Missing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? KeyFile::Missing : KeyFile::Unusable;
    struct stat st {};
    // Only a regular file of exactly the key's 32 bytes is read; one of 31 is Unusable. The type
    // and size are checked on the open descriptor, so they belong to the file being read.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(key.size()) &&
                    readAll(fd, key.data(), key.size());
    ::close(fd);
    return ok ? KeyFile::Read : KeyFile::Unusable;
}

// A new random key at `path`, owner-only. With `exclusive` an existing file is
// left alone (another caller made it first); otherwise a file that cannot be
// used is replaced.
bool writeNewKey(const std::string& path, Key& key, bool exclusive) {
    // The key is filled before anything is stored, so the caller may use it only when this returns
    // true.
    randombytes_buf(key.data(), key.size());
    // An exclusive key goes straight to its path, where O_EXCL lets one creator win. A replacement
    // is written beside it and renamed, so the path never shows a half-written replacement.
    const std::string target = exclusive ? path : path + ".tmp";
    // A leftover from an interrupted run would make the O_EXCL open below fail.
    if (!exclusive) ::unlink(target.c_str());
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // Returns without the unlink further down, since the file may be another caller's. obtainKey
    // then looks at errno for EEXIST.
    if (fd < 0) return false;
    // fchmod sets the mode whatever the umask took away. fsync comes before the rename, so the
    // key's bytes reach the disk before the file gets its final name.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    // close stands first in the condition so that it runs even after an earlier failure.
    ok = ::close(fd) == 0 && ok;
    if (ok && !exclusive) ok = ::rename(target.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(target.c_str());
    return ok;
}

bool obtainKey(const std::string& folder, const std::string& path, Key& key) {
    switch (readKey(path, key)) {
        case KeyFile::Read:
            return true;
        case KeyFile::Missing:
            engine::FileUtils::getInstance()->createDirectory(folder);
            if (writeNewKey(path, key, true)) return true;
            // Made by someone else meanwhile?
            if (errno == EEXIST && readKey(path, key) == KeyFile::Read) return true;
            break;
        case KeyFile::Unusable:
            // Whatever was sealed under it can no longer be opened anyway.
            engine::log("SaveData: the password key file is unusable; a new key is made");
            // Values sealed under the former key now fail to open, and unprotect reports them as
            // KeyLost.
            if (writeNewKey(path, key, false)) return true;
            break;
    }
    engine::log("SaveData: no password key could be made in %s", folder.c_str());
    return false;
}

std::string toBase64(const std::string& bytes) {
    // The macro counts the terminating NUL: 3 bytes need 4 characters plus 1. The resize below
    // cuts the text back to its real length.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Strict: the whole text must be Base64 with its padding.
std::optional<std::string> fromBase64(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // Rounded up generously: 8 characters decode to at most 6 bytes and get room for 9.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // No characters are passed as ignorable, so a space or line break stops the decoding. Since an
    // end pointer is given, stopping early is not an error in itself, hence the comparison with
    // the end of the text.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

// The decoded bytes of a protected value, or none.
std::optional<std::string> decodeProtected(const std::string& text) {
    std::optional<std::string> bytes = fromBase64(text);
    if (!bytes || bytes->empty()) return std::nullopt;
    const auto format = static_cast<unsigned char>((*bytes)[0]);
    // The mark for nothing kept must stand alone: "AA==" decodes to the single byte 0 and passes,
    // while longer data starting with 0 is refused.
    if (format == kFormatNothingKept && bytes->size() == 1) return bytes;
    // The minimum is 1 + 24 + 16 = 41 bytes, exactly what an empty password gives when sealed.
    if (format == kFormatSealed && bytes->size() >= 1 + kNonceBytes + kTagBytes) return bytes;
    return std::nullopt;
}

}  // namespace

FileKeyStore::FileKeyStore(std::string folder) : m_folder(std::move(folder)) {}

std::string FileKeyStore::keyFolder() const {
    std::string folder = m_folder.empty() ? engine::FileUtils::getInstance()->getWritablePath() : m_folder;
    // Callers append the file name directly, so "save" becomes "save/".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string FileKeyStore::keyFilePath() const { return keyFolder() + kFileName; }

std::optional<std::string> FileKeyStore::seal(const std::string& plain, const std::string& context) {
    if (!sodiumReady()) return std::nullopt;
    KeyHolder holder;
    // Sealing may create the key, unlike open, which only reads it.
    if (!obtainKey(keyFolder(), keyFilePath(), holder.key)) return std::nullopt;

    std::string out(kNonceBytes + plain.size() + kTagBytes, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // Each call draws a new nonce, as one must not repeat under the same key. Sealing the same
    // password twice therefore gives different bytes.
    randombytes_buf(nonce, kNonceBytes);
    unsigned long long cipherLength = 0;
    // The context is authenticated but not stored in the result, so open needs the very same
    // string.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + kNonceBytes, &cipherLength, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
        reinterpret_cast<const unsigned char*>(context.data()), context.size(), nullptr, nonce, holder.key.data());
    out.resize(kNonceBytes + static_cast<std::size_t>(cipherLength));
    return out;
}

std::optional<std::string> FileKeyStore::open(const std::string& sealed, const std::string& context) {
    // The length check also protects the unsigned subtractions below from wrapping.
    if (!sodiumReady() || sealed.size() < kNonceBytes + kTagBytes) return std::nullopt;
    KeyHolder holder;
    // A missing key is not created here, as a new one could not open anything sealed before.
    if (readKey(keyFilePath(), holder.key) != KeyFile::Read) return std::nullopt;

    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
    const std::size_t cipherLength = sealed.size() - kNonceBytes;
    std::string plain(cipherLength - kTagBytes, '\0');
    unsigned long long plainLength = 0;
    // Fails when the key, the context or any sealed byte differs from what seal used.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &plainLength, nullptr, nonce + kNonceBytes, cipherLength,
            reinterpret_cast<const unsigned char*>(context.data()), context.size(), nonce, holder.key.data()) != 0) {
        sodium_memzero(plain.data(), plain.size());
        return std::nullopt;
    }
    plain.resize(static_cast<std::size_t>(plainLength));
    return plain;
}

// Gives a storable text in either case. If sealing fails, the password is dropped and the result
// is just the encoded mark, never the plain text.
std::string PasswordProtection::protect(PasswordKeyStore& store, const std::string& password,
                                        const std::string& context) {
    std::string bytes(1, static_cast<char>(kFormatSealed));
    if (std::optional<std::string> sealed = store.seal(password, context)) {
        bytes += *sealed;
    } else {
        engine::log("SaveData: a saved password could not be protected and is not kept");
        bytes.assign(1, static_cast<char>(kFormatNothingKept));
    }
    return toBase64(bytes);
}

// Text without the protected form is NotProtected, which lets a caller tell it from a lost
// password. Both the mark for nothing kept and a sealed value that does not open end as KeyLost
// with an empty string.
PasswordProtection::Unprotected PasswordProtection::unprotect(PasswordKeyStore& store, const std::string& text,
                                                              const std::string& context) {
    std::optional<std::string> bytes = decodeProtected(text);
    if (!bytes) return {Outcome::NotProtected, std::string()};
    if (static_cast<unsigned char>((*bytes)[0]) == kFormatSealed) {
        if (std::optional<std::string> plain = store.open(bytes->substr(1), context))
            return {Outcome::Opened, std::move(*plain)};
    }
    return {Outcome::KeyLost, std::string()};
}

// Looks at the form alone, without the key, so it is also true for the mark for nothing kept and
// for values that can no longer be opened.
bool PasswordProtection::isProtected(const std::string& text) { return decodeProtected(text).has_value(); }
