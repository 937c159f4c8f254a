/*
 * Replaces a file so that its path leads to either the old contents or the complete new ones. The
 * bytes go to a temp file and are synced before the rename, so the new name never points at data
 * still waiting to be written; the folder is synced last to make the rename itself durable. A
 * failure before or at the rename returns false and leaves the target as it was.
 */
#include "engine/io/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

namespace {

bool writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // write may take only part: if 4 of 10 bytes go out, p advances by 4 and 6 remain. An
        // interrupted call is simply repeated.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Gives "a" for "a/b", "." for "b" and "/" for "/b", where the plain substr would be empty.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool fail(const char* step, const std::string& path, int error) {
    log("Write of %s failed: %s: %s", path.c_str(), step, std::strerror(error));
    return false;
}

}  // namespace

// Staying in the target's folder keeps both names on one filesystem, which rename needs.
std::string atomicTempPath(const std::string& path) { return path + ".tmp"; }

bool writeFileAtomically(const std::string& path, const std::string& bytes, const BeforeRenameHook& beforeRename) {
    const std::string temp = atomicTempPath(path);
    // O_TRUNC: a temp file left by an earlier crash is simply overwritten.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("open", temp, errno);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        // Saved first, because close and unlink may overwrite errno.
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail("write", temp, error);
    }
    // close can still report a write error, so its result counts.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return fail("close", temp, error);
    }
    if (beforeRename) beforeRename(temp);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return fail("rename", path, error);
    }
    // The new file is in place; a failed folder sync only risks durability.
    if (!syncFolder(folderOf(path))) log("Write of %s: folder sync failed: %s", path.c_str(), std::strerror(errno));
    return true;
}

}  // namespace engine
