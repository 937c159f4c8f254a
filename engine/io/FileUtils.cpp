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

// The whole file into `out`: one read at the size the file has (with a byte
// to spare, so that the end shows in the same read); a file of no known size
// (as those of /proc) or one that grew meanwhile is read on to its end.
bool readWholeFile(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const std::size_t known =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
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
    if (filename.empty()) return std::string();
    if (filename.front() == '/') return isRegularFile(filename) ? filename : std::string();
    auto under = [&](const std::string& root) -> std::string {
        if (!m_resourceDirectory.empty()) {
            std::string candidate = joinPath(joinPath(root, m_resourceDirectory), filename);
            if (isRegularFile(candidate)) return candidate;
        }
        std::string candidate = joinPath(root, filename);
        return isRegularFile(candidate) ? candidate : std::string();
    };
    if (m_searchPaths.empty()) return under(std::string());
    for (const std::string& root : m_searchPaths) {
        std::string found = under(root);
        if (!found.empty()) return found;
    }
    return std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    std::string path = fullPathIfExists(filename);
    if (path.empty() && m_popupNotify) log("Get data from file(%s) failed!", filename.c_str());
    return path;
}

bool FileUtils::getFileData(const std::string& filename, std::string& out) const {
    const std::string path = fullPathForFilename(filename);
    if (path.empty()) return false;
    if (!readWholeFile(path, out)) {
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
