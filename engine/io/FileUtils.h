#pragma once

#include <string>
#include <vector>

namespace engine {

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
    bool isFileExist(const std::string& filename) const;
    // The file's bytes; false (and the notice) when it cannot be read.
    bool getFileData(const std::string& filename, std::string& out) const;
    std::string getStringFromFile(const std::string& filename) const;

    // The folder for data the client writes (user defaults); created on demand.
    void setWritablePath(const std::string& path);
    const std::string& getWritablePath() const { return m_writablePath; }

    // Whether a missing file is reported in the log.
    void setPopupNotify(bool notify) { m_popupNotify = notify; }
    bool isPopupNotify() const { return m_popupNotify; }

private:
    FileUtils();
    std::string lookup(const std::string& filename) const;

    std::vector<std::string> m_searchPaths;
    std::string m_resourceDirectory;
    std::string m_writablePath;
    bool m_popupNotify = true;
};

}  // namespace engine
