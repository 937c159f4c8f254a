#include "engine/io/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/Plist.h"

namespace engine {

namespace {
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The whole of the open file `fd` into `buffer` (a string, or a block with
// room kept for slack): one read at the size the file has (with a byte to
// spare, so that the end shows in the same read); a file of no known size
// (as those of /proc) or one that grew meanwhile is read on to its end.
// Closes `fd`; the bytes read, or -1.
template <class Buffer>
long long readWholeFile(int fd, std::size_t known, Buffer& buffer) {
    buffer.resize(known > 0 ? known + 1 : 4096);
    std::size_t done = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
        if (n == 0 || (known > 0 && done == known)) break;  // the end, or all the file had when it was opened
        if (done == buffer.size()) buffer.resize(buffer.size() * 2);
    }
    ::close(fd);
    return ok ? static_cast<long long>(done) : -1;
}

// A string as a buffer for readWholeFile.
struct StringBuffer {
    std::string& s;
    void resize(std::size_t n) { s.resize(n); }
    char* data() { return &s[0]; }
    std::size_t size() const { return s.size(); }
};

// A block of its own, `slack` bytes kept after the room; grows keeping the
// bytes, never cleared.
struct BlockBuffer {
    std::unique_ptr<char[]>& block;
    std::size_t slack;
    std::size_t room = 0;
    void resize(std::size_t n) {
        std::unique_ptr<char[]> grown(new char[n + slack]);
        if (room > 0) std::memcpy(grown.get(), block.get(), std::min(room, n));
        block = std::move(grown);
        room = n;
    }
    char* data() { return block.get(); }
    std::size_t size() const { return room; }
};

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}
// The places `filename` is looked for, in order, each handed to `take` until
// it takes one (returns true); that place, or "" when none is taken.
template <class Take>
std::string findFile(const std::vector<std::string>& roots, const std::string& resourceDirectory,
                     const std::string& filename, Take take) {
    if (filename.empty()) return std::string();
    if (filename.front() == '/') return take(filename) ? filename : std::string();
    auto under = [&](const std::string& root) -> std::string {
        if (!resourceDirectory.empty()) {
            std::string candidate = joinPath(joinPath(root, resourceDirectory), filename);
            if (take(candidate)) return candidate;
        }
        std::string candidate = joinPath(root, filename);
        return take(candidate) ? candidate : std::string();
    };
    if (roots.empty()) return under(std::string());
    for (const std::string& root : roots) {
        std::string found = under(root);
        if (!found.empty()) return found;
    }
    return std::string();
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils utils;
    return &utils;
}

FileUtils::FileUtils() : m_writablePath("./") {}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { m_searchPaths = paths; }

void FileUtils::addSearchPath(const std::string& path) { m_searchPaths.push_back(path); }

void FileUtils::setResourceDirectory(const std::string& directory) { m_resourceDirectory = directory; }

void FileUtils::setWritablePath(const std::string& path) {
    m_writablePath = path;
    if (!m_writablePath.empty() && m_writablePath.back() != '/') m_writablePath += '/';
}

std::string FileUtils::fullPathIfExists(const std::string& filename) const {
    return findFile(m_searchPaths, m_resourceDirectory, filename, isRegularFile);
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    std::string path = fullPathIfExists(filename);
    if (path.empty() && m_popupNotify) log("Get data from file(%s) failed!", filename.c_str());
    return path;
}

int FileUtils::openFile(const std::string& filename, std::size_t& size, bool& unreadable) const {
    // Each place is opened at once rather than looked at first: the file found
    // is the first regular one, as fullPathIfExists finds it.
    int fd = -1;
    unreadable = false;
    size = 0;
    const std::string path = findFile(m_searchPaths, m_resourceDirectory, filename, [&](const std::string& candidate) {
        fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // There, but not to be opened: found all the same, and it fails.
            unreadable = errno != ENOENT && errno != ENOTDIR && isRegularFile(candidate);
            return unreadable;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
            return true;
        }
        ::close(fd);
        fd = -1;
        return false;
    });
    return path.empty() || unreadable ? -1 : fd;
}

bool FileUtils::getFileData(const std::string& filename, std::string& out) const {
    std::size_t size = 0;
    bool unreadable = false;
    const int fd = openFile(filename, size, unreadable);
    long long read = -1;
    if (fd >= 0) {
        StringBuffer buffer{out};
        read = readWholeFile(fd, size, buffer);
        out.resize(read < 0 ? 0 : static_cast<std::size_t>(read));
    }
    if (read < 0) {
        if (m_popupNotify) log("Get data from file(%s) failed!", filename.c_str());
        return false;
    }
    return true;
}

bool FileUtils::getFileData(const std::string& filename, FileBytes& out, std::size_t slack) const {
    slack = std::max<std::size_t>(slack, 1);
    std::size_t size = 0;
    bool unreadable = false;
    const int fd = openFile(filename, size, unreadable);
    BlockBuffer buffer{out.bytes, slack};
    const long long read = fd < 0 ? -1 : readWholeFile(fd, size, buffer);
    if (read < 0) {
        out.bytes.reset();
        out.size = 0;
        if (m_popupNotify) log("Get data from file(%s) failed!", filename.c_str());
        return false;
    }
    out.size = static_cast<std::size_t>(read);
    std::memset(out.bytes.get() + out.size, 0, buffer.size() + slack - out.size);
    return true;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::string out;
    getFileData(filename, out);
    return out;
}

Dictionary* FileUtils::dictionaryWithContentsOfFile(const std::string& filename) const {
    std::string xml;
    if (!getFileData(filename, xml)) return nullptr;
    return PlistReader::parse(xml, filename);
}

Array* FileUtils::arrayWithContentsOfFile(const std::string& filename) const {
    std::string xml;
    if (!getFileData(filename, xml)) return nullptr;
    return PlistReader::parseArray(xml, filename);
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    return writeFileAtomically(fullPath, data);
}

bool FileUtils::writeToFile(const Ref* plistRoot, const std::string& fullPath) const {
    return writeFileAtomically(fullPath, PlistWriter::write(plistRoot));
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::size_t pos = 0;
    do {
        pos = path.find('/', pos + 1);
        const std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            log("Cannot create folder %s: %s", prefix.c_str(), std::strerror(errno));
            return false;
        }
    } while (pos != std::string::npos);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    log("Cannot create folder %s: a file is in the way", path.c_str());
    return false;
}

}  // namespace engine
