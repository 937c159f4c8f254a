#pragma once

#include <string>

#include "engine/base/Array.h"
#include "engine/io/AtomicFile.h"

namespace engine {

// The per-application key-value store, kept as a plist dictionary in
// "UserDefault.xml" in the writable folder. Setters change memory only;
// flush writes the whole store atomically, so a crash leaves the old or the
// new file. A missing file is an empty store; a broken one is logged and read
// as empty. Keys and string values are arbitrary bytes (UTF-8 by custom);
// a key with a NUL byte cannot be stored and is refused with a log line.
class UserDefault {
public:
    static UserDefault* getInstance();

    bool getBoolForKey(const std::string& key) { return getBoolForKey(key, false); }
    bool getBoolForKey(const std::string& key, bool defaultValue);
    int getIntegerForKey(const std::string& key) { return getIntegerForKey(key, 0); }
    int getIntegerForKey(const std::string& key, int defaultValue);
    float getFloatForKey(const std::string& key) { return getFloatForKey(key, 0.f); }
    float getFloatForKey(const std::string& key, float defaultValue);
    double getDoubleForKey(const std::string& key) { return getDoubleForKey(key, 0.0); }
    double getDoubleForKey(const std::string& key, double defaultValue);
    std::string getStringForKey(const std::string& key) { return getStringForKey(key, std::string()); }
    std::string getStringForKey(const std::string& key, const std::string& defaultValue);

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Writes the store when it changed since the last load or flush; false,
    // logged, when the file could not be written (the changes stay in memory).
    bool flush();

    // Moves the store to `folder` (default: FileUtils' writable path, taken
    // on first use). Unflushed changes are dropped; the file there is read on
    // next use.
    void setStoragePath(const std::string& folder, const std::string& fileName = "UserDefault.xml");
    std::string getFilePath();
    // Drops what is in memory and reads the file again.
    void reload();

    // Test seam: runs inside flush after the temp file is synced, before it
    // replaces the store (see writeFileAtomically).
    void setBeforeRenameHookForTesting(BeforeRenameHook hook) { m_beforeRename = std::move(hook); }

private:
    UserDefault() = default;
    void ensureLoaded();
    Ref* valueForKey(const std::string& key);
    void setValue(const std::string& key, Ref* value);

    std::string m_folder;
    std::string m_fileName = "UserDefault.xml";
    bool m_pathChosen = false;
    RefPtr<Dictionary> m_values;  // null until loaded
    bool m_dirty = false;
    BeforeRenameHook m_beforeRename;
};

}  // namespace engine
