#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Array;
class Dictionary;
class Ref;

// Resource lookup. A relative name is looked for under each search path in
// order, first inside the resource directory (the resource set picked at
// start-up, e.g. "sd" or "hd"), then directly; the first existing file wins.
// Absolute names are taken as they are.
class FileUtils {
public:
    static FileUtils* getInstance();

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }
    void setResourceDirectory(const std::string& directory);
    const std::string& getResourceDirectory() const { return m_resourceDirectory; }

    // The full path of an existing file, or "" when none is found (which
    // logs a missing-file notice unless notices are silenced).
    std::string fullPathForFilename(const std::string& filename) const;
    // The same without the notice: "" when there is no such file.
    std::string fullPathIfExists(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const { return !fullPathIfExists(filename).empty(); }
    // The file's bytes, read once at the file's size; false (and the
    // notice) when it cannot be read.
    bool getFileData(const std::string& filename, std::string& out) const;
    // The same in a block of their own, not cleared first, followed by
    // `slack` bytes of 0 (at least one: the bytes end as a C string).
    struct FileBytes {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };
    bool getFileData(const std::string& filename, FileBytes& out, std::size_t slack = 1) const;
    std::string getStringFromFile(const std::string& filename) const;

    // A plist file's root, autoreleased; nullptr when the file is missing
    // (the notice) or is not a plist with such a root (logged).
    Dictionary* dictionaryWithContentsOfFile(const std::string& filename) const;
    Array* arrayWithContentsOfFile(const std::string& filename) const;

    // Replace the file at `fullPath` atomically (see writeFileAtomically);
    // false, logged, on failure.
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool writeToFile(const Ref* plistRoot, const std::string& fullPath) const;
    // Creates the folder and any missing parents; true when it exists after.
    bool createDirectory(const std::string& path) const;

    // The folder for data the client writes (user defaults); created on demand.
    void setWritablePath(const std::string& path);
    const std::string& getWritablePath() const { return m_writablePath; }

    // Whether a missing file is reported in the log.
    void setPopupNotify(bool notify) { m_popupNotify = notify; }
    bool isPopupNotify() const { return m_popupNotify; }

private:
    FileUtils();
    // The first place `filename` is found, open, and its size; -1 when none
    // (`unreadable` when it is there but cannot be opened).
    int openFile(const std::string& filename, std::size_t& size, bool& unreadable) const;

    std::vector<std::string> m_searchPaths;
    std::string m_resourceDirectory;
    std::string m_writablePath;
    bool m_popupNotify = true;
};

}  // namespace engine
