/*
 * Seals and opens strings under a random key kept in a file. Both directions read the key file
 * afresh on each call and hand the key to SecretBox, so no key stays in the object between calls.
 * Sealing makes a key when the file is missing or unusable; opening gives none in those cases and
 * leaves the disk alone.
 */
#include "engine/io/KeyStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SecretBox.h"

namespace engine {

namespace {

bool readAll(int fd, unsigned char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 means the file ended before the key was full, which counts as failure.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

enum class KeyFile { Read, Missing, Unusable };

// Only a regular file of exactly the key's size is taken.
KeyFile readKey(const std::string& path, SecretBox::Key& key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // A missing folder also gives ENOENT and so counts as Missing; a symbolic link as the last
    // path part is refused by O_NOFOLLOW and counts as Unusable.
    if (fd < 0) return errno == ENOENT ? KeyFile::Missing : KeyFile::Unusable;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(key.size()) &&
                    readAll(fd, key.data(), key.size());
    ::close(fd);
    return ok ? KeyFile::Read : KeyFile::Unusable;
}

bool writeNewKey(const std::string& path, SecretBox::Key& key) {
    if (!SecretBox::makeKey(key)) return false;
    // The temp file is made afresh with mode 0600: one left behind could carry another mode.
    ::unlink(atomicTempPath(path).c_str());
    std::string bytes(reinterpret_cast<const char*>(key.data()), key.size());
    const bool ok = writeFileAtomically(path, bytes);
    // The string is a second copy of the key, so it is cleared whether or not the write worked.
    SecretBox::wipe(bytes);
    return ok;
}

bool obtainKey(const std::string& folder, const std::string& path, SecretBox::Key& key) {
    switch (readKey(path, key)) {
        case KeyFile::Read:
            return true;
        case KeyFile::Missing:
            // The result is not checked: without the folder the write in writeNewKey fails and is
            // reported below.
            FileUtils::getInstance()->createDirectory(folder);
            break;
        case KeyFile::Unusable:
            log("Key store: the key file %s is unusable; a new key is made", path.c_str());
            break;
    }
    if (writeNewKey(path, key)) return true;
    log("Key store: no key could be made in %s", folder.c_str());
    return false;
}

}  // namespace

FileKeyStore::FileKeyStore(std::string fileName, std::string folder)
    : m_fileName(std::move(fileName)), m_folder(std::move(folder)) {}

std::string FileKeyStore::keyFolder() const {
    std::string folder = m_folder.empty() ? FileUtils::getInstance()->getWritablePath() : m_folder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string FileKeyStore::keyFilePath() const { return keyFolder() + m_fileName; }

std::optional<std::string> FileKeyStore::seal(const std::string& plain, const std::string& associated) {
    // Asked first, so that no folder or key file is touched when libsodium cannot start.
    if (!SecretBox::isAvailable()) return std::nullopt;
    SecretBox::Key key;
    if (!obtainKey(keyFolder(), keyFilePath(), key)) return std::nullopt;
    return SecretBox::seal(key, plain, associated);
}

std::optional<std::string> FileKeyStore::open(const std::string& sealed, const std::string& associated) {
    SecretBox::Key key;
    if (readKey(keyFilePath(), key) != KeyFile::Read) return std::nullopt;
    return SecretBox::open(key, sealed, associated);
}

}  // namespace engine
