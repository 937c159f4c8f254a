#include "engine/io/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The whole of the open file `fd` into `out`: one read at the size the file
// has (with a byte to spare, so that the end shows in the same read); a file
// of no known size (as those of /proc) or one that grew meanwhile is read on
// to its end. Closes `fd`.
bool readWholeFile(int fd, std::size_t known, std::string& out) {
    out.resize(known > 0 ? known + 1 : 4096);
    std::size_t done = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, &out[done], out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
        if (n == 0 || (known > 0 && done == known)) break;  // the end, or all the file had when it was opened
        if (done == out.size()) out.resize(out.size() * 2);
    }
    ::close(fd);
    out.resize(ok ? done : 0);
    return ok;
}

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

bool FileUtils::getFileData(const std::string& filename, std::string& out) const {
    // Each place is opened at once rather than looked at first: the file found
    // is the first regular one, as fullPathIfExists finds it.
    int fd = -1;
    std::size_t size = 0;
    bool unreadable = false;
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
    if (path.empty() || unreadable || !readWholeFile(fd, size, out)) {
        if (m_popupNotify) log("Get data from file(%s) failed!", filename.c_str());
        return false;
    }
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
