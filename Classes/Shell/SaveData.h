#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Data/ConfigRecordsWorld.h"
#include "Shell/PasswordProtection.h"
#include "engine/base/Ref.h"
#include "engine/base/String.h"

namespace engine {
class UserDefault;
}

// One game server of the cached server list, laid out as in the account
// server's list packets.
struct __attribute__((packed)) SServerInfo {
    std::uint8_t groupID;    // 0
    std::uint16_t serverID;  // 1
    char name[25];           // 3: NUL-terminated
};
static_assert(sizeof(SServerInfo) == 28, "SServerInfo is 28 bytes");

// One account the player logged in with.
struct SAVEDATA_USER_INFO {
    std::uint16_t kind;  // the login screen stores 0
    char account[256];   // NUL-terminated
    char password[256];  // NUL-terminated; in memory only, the store keeps it protected
};
static_assert(sizeof(SAVEDATA_USER_INFO) == 514, "SAVEDATA_USER_INFO is 514 bytes");

// What the client remembers on the phone between runs. Setters change memory
// only; `save` writes everything to the engine's user-default store and
// `load` reads it back.
//
// Records are "a:b:c" texts. Only the middle field of a record may hold a ":"
// (an account or server name): the fields before it are numbers and the
// protected password after it is Base64, so the record is cut at its first
// and its last ":" (a server record at its first two) and every name comes
// back. A record of an earlier version, whose third field is a plain
// password, is read by that version's rule: split at ":" into exactly three
// non-empty pieces.
class SaveData {
public:
    static SaveData* sharedData();
    // Destroys the singleton; the next sharedData starts from the defaults.
    static void releaseData();

    // Where the key that protects saved passwords lives; by default a key file
    // in the engine's writable folder.
    void setKeyStore(std::unique_ptr<engine::KeyStore> keyStore);

    virtual std::uint32_t getServerListVersion() const { return m_serverListVersion; }
    virtual void setServerListVersion(std::uint32_t version) { m_serverListVersion = version; }
    virtual std::vector<SServerInfo> getServerList() const { return m_serverList; }
    virtual void setServerList(const std::vector<SServerInfo>& list) { m_serverList = list; }
    virtual std::uint32_t getLastUsedServer() const { return m_lastUsedServer; }
    virtual void setLastUsedServer(std::uint32_t serverID) { m_lastUsedServer = serverID; }
    // The area the active account entered last (AreaID 0: none).
    virtual GLOBAL_AREA_INFO getLastEnterAreaInfo() const { return m_lastEnterAreaInfo; }
    virtual void setLastEnterAreaInfo(const GLOBAL_AREA_INFO& area) { m_lastEnterAreaInfo = area; }
    virtual std::vector<SAVEDATA_USER_INFO> getUserList() const { return m_userList; }
    virtual void setUserList(const std::vector<SAVEDATA_USER_INFO>& list) { m_userList = list; }
    virtual engine::String* getActiveUser() const { return m_activeUser.get(); }
    virtual engine::String* getLastActiveUser() const { return m_lastActiveUser.get(); }
    virtual void setLastActiveUser(engine::String* user);
    virtual bool getEnable2X() const { return m_enable2X; }
    virtual void setEnable2X(bool enable) { m_enable2X = enable; }
    virtual ~SaveData();

    void save();
    void load();

    bool isMusicEnabled() const { return m_musicEnabled; }
    void setMusicEnabled(bool enabled) { m_musicEnabled = enabled; }
    bool isSoundEnabled() const { return m_soundEnabled; }
    void setSoundEnabled(bool enabled) { m_soundEnabled = enabled; }
    bool isGoldTipsEnabled() const { return m_goldTipsEnabled; }
    void setGoldTipsEnabled(bool enabled) { m_goldTipsEnabled = enabled; }

    // Also makes the account the last active one (a null user only clears
    // the active one).
    void setActiveUser(engine::String* user);
    void setActiveUser(const std::string& user);
    void setLastActiveUser(const std::string& user);

    // Replaces the first record with the same account name, or appends.
    void addUserInfo(std::uint16_t kind, const std::string& account, const std::string& password);
    void addUserInfo(const SAVEDATA_USER_INFO& info);
    // Overwrites the record at `index`; an index outside the list is logged
    // and changes nothing.
    void setUserInfo(std::size_t index, std::uint16_t kind, const std::string& account, const std::string& password);
    // Removes the first record with that account name.
    bool removeUserInfo(const std::string& account);
    // The saved password of the first record with that account name, read
    // in place (no copy of the other passwords is made); false for an empty
    // account or one not saved.
    bool findPassword(const std::string& account, std::string& password) const;
    void addServerInfo(const SServerInfo& info) { m_serverList.push_back(info); }
    void clearServerList() { m_serverList.clear(); }

    // Record texts and their fields (bounded by their arrays).
    static SAVEDATA_USER_INFO makeUserInfo(std::uint16_t kind, const std::string& account, const std::string& password);
    static std::string accountOf(const SAVEDATA_USER_INFO& info);
    static std::string passwordOf(const SAVEDATA_USER_INFO& info);
    static std::string nameOf(const SServerInfo& info);

protected:
    SaveData();

private:
    std::string userRecord(const SAVEDATA_USER_INFO& info);
    // False when the record is malformed; `earlierVersion` tells a plain password.
    bool parseUserRecord(const std::string& text, SAVEDATA_USER_INFO& info, bool& earlierVersion);
    static bool parseServerRecord(const std::string& text, SServerInfo& info);

    engine::UserDefault* m_store;
    std::unique_ptr<engine::KeyStore> m_keyStore;
    std::vector<SServerInfo> m_serverList;
    GLOBAL_AREA_INFO m_lastEnterAreaInfo;
    std::vector<SAVEDATA_USER_INFO> m_userList;
    std::uint32_t m_serverListVersion = 0;
    std::uint32_t m_lastUsedServer = 0;
    engine::RefPtr<engine::String> m_activeUser;
    engine::RefPtr<engine::String> m_lastActiveUser;
    bool m_musicEnabled = true;
    bool m_soundEnabled = true;
    bool m_goldTipsEnabled = true;
    bool m_enable2X = false;
};
