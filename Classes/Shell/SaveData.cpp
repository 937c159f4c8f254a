/*
 * Holds the player's accounts, server list and settings in memory and copies them to and from the
 * engine's key-value store. save turns each list into a size plus numbered text records; load
 * reads them back through the matching parsers and drops malformed ones. Passwords pass through
 * the key store in both directions, with the account name as part of the sealing. The last entered
 * area is stored per account, so both save and load handle it only while an account is active. If
 * load meets a plain password it finishes by calling save.
 */
#include "Shell/SaveData.h"

#include <cstring>

#include "Data/GlobalData.h"
#include "Data/ServerRecords.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"

namespace {

SaveData* g_sharedData = nullptr;

constexpr const char* kServerListVersion = "ServerListVersion";
constexpr const char* kLastUsedServer = "LastUsedServer";
constexpr const char* kServerListSize = "ServerListSize";
constexpr const char* kServerInfo = "ServerInfo";
constexpr const char* kUserListSize = "UserListSize";
constexpr const char* kUserInfo = "UserInfo";
constexpr const char* kLastActiveUser = "LastActiveUser";
constexpr const char* kLastEnterArea = "LastEnterArea";
constexpr const char* kMusicEnabled = "MusicEnabled";
constexpr const char* kSoundEnabled = "SoundEnabled";
constexpr const char* kGoldTipsEnabled = "GoldTipsEnabled";
constexpr const char* kEnable2X = "Enable2X";

// Prefix and index are simply joined: UserInfo and 0 give UserInfo0. Save and load must build the
// same keys.
std::string indexedKey(const char* prefix, std::size_t index) {
    return engine::formatString("%s%d", prefix, static_cast<int>(index));
}

}  // namespace

SaveData* SaveData::sharedData() {
    if (!g_sharedData) g_sharedData = new SaveData();
    return g_sharedData;
}

// Changes not yet saved are lost, and pointers from sharedData are invalid afterwards.
void SaveData::releaseData() {
    delete g_sharedData;
    g_sharedData = nullptr;
}

// The settings store belongs to the engine and is only pointed to; the key store is owned here and
// can be replaced.
SaveData::SaveData() : m_store(engine::UserDefault::getInstance()), m_keyStore(std::make_unique<FileKeyStore>()) {}

SaveData::~SaveData() {
    for (SAVEDATA_USER_INFO& info : m_userList) std::memset(info.password, 0, sizeof info.password);
}

void SaveData::setKeyStore(std::unique_ptr<engine::KeyStore> keyStore) {
    // A null argument is ignored, so there is always a key store for save and load to use. Set it
    // before load, or records sealed with its key will not open.
    if (keyStore) m_keyStore = std::move(keyStore);
}

void SaveData::setLastActiveUser(engine::String* user) { m_lastActiveUser = user; }

void SaveData::setLastActiveUser(const std::string& user) { setLastActiveUser(engine::String::create(user)); }

void SaveData::setActiveUser(engine::String* user) {
    m_activeUser = user;
    if (user) setLastActiveUser(user);
}

void SaveData::setActiveUser(const std::string& user) { setActiveUser(engine::String::create(user)); }

SAVEDATA_USER_INFO SaveData::makeUserInfo(std::uint16_t kind, const std::string& account, const std::string& password) {
    // Zeroed first, so no stray bytes remain in the fixed arrays behind shorter texts.
    SAVEDATA_USER_INFO info{};
    info.kind = kind;
    setRecordText(info.account, account);
    setRecordText(info.password, password);
    return info;
}

std::string SaveData::accountOf(const SAVEDATA_USER_INFO& info) { return recordText(info.account); }
std::string SaveData::passwordOf(const SAVEDATA_USER_INFO& info) { return recordText(info.password); }
std::string SaveData::nameOf(const SServerInfo& info) { return recordText(info.name); }

void SaveData::addUserInfo(std::uint16_t kind, const std::string& account, const std::string& password) {
    addUserInfo(makeUserInfo(kind, account, password));
}

void SaveData::addUserInfo(const SAVEDATA_USER_INFO& info) {
    const std::string account = accountOf(info);
    for (SAVEDATA_USER_INFO& existing : m_userList) {
        if (accountOf(existing) == account) {
            // Replaces kind and password together and keeps the account's place in the list.
            existing = info;
            return;
        }
    }
    m_userList.push_back(info);
}

void SaveData::setUserInfo(std::size_t index, std::uint16_t kind, const std::string& account,
                           const std::string& password) {
    if (index >= m_userList.size()) {
        engine::log("SaveData: no saved account at index %zu", index);
        return;
    }
    // Unlike addUserInfo, this does not look for the same account elsewhere. If that makes a
    // duplicate, findPassword and removeUserInfo act on the earlier record.
    m_userList[index] = makeUserInfo(kind, account, password);
}

bool SaveData::removeUserInfo(const std::string& account) {
    for (auto it = m_userList.begin(); it != m_userList.end(); ++it) {
        if (accountOf(*it) == account) {
            // Erasing invalidates the iterator, so the loop must end here.
            m_userList.erase(it);
            return true;
        }
    }
    return false;
}

bool SaveData::findPassword(const std::string& account, std::string& password) const {
    if (account.empty()) return false;
    for (const SAVEDATA_USER_INFO& info : m_userList) {
        // The output argument is written only on a match and keeps its old value otherwise.
        if (accountOf(info) != account) continue;
        password = passwordOf(info);
        return true;
    }
    return false;
}

std::string SaveData::userRecord(const SAVEDATA_USER_INFO& info) {
    // The name is taken from the fixed array, and the same text is both written to the record and
    // used for sealing.
    const std::string account = accountOf(info);
    return engine::formatString("%u", static_cast<unsigned>(info.kind)) + ":" + account + ":" +
           PasswordProtection::protect(*m_keyStore, passwordOf(info), account);
}

bool SaveData::parseUserRecord(const std::string& text, SAVEDATA_USER_INFO& info, bool& earlierVersion) {
    earlierVersion = false;
    const std::size_t first = text.find(':');
    const std::size_t last = text.rfind(':');
    // For 0:a:b:X the cuts fall at positions 1 and 5, leaving a:b as the account. The test demands
    // a non-empty kind and account, and the tail must have the protected form; otherwise the
    // plain-password rule below is tried.
    if (first != std::string::npos && last > first + 1 && first > 0 &&
        PasswordProtection::isProtected(text.substr(last + 1))) {
        info = makeUserInfo(static_cast<std::uint16_t>(engine::parseUInt32(text.substr(0, first))),
                            text.substr(first + 1, last - first - 1), std::string());
        // Uses the account as it fits the array, as userRecord does when sealing, so both sides
        // pass the same name. If the password does not open, it comes back empty and the account
        // is still listed.
        const PasswordProtection::Unprotected password =
            PasswordProtection::unprotect(*m_keyStore, text.substr(last + 1), accountOf(info));
        setRecordText(info.password, password.password);
        return true;
    }
    const std::vector<std::string> pieces = engine::splitString(text, ':');
    // 0:bob:secret gives account bob with a plain password. A plain password with a colon in it
    // makes four pieces, and the record is refused.
    if (pieces.size() != 3) return false;
    info = makeUserInfo(static_cast<std::uint16_t>(engine::parseUInt32(pieces[0])), pieces[1], pieces[2]);
    earlierVersion = true;
    return true;
}

bool SaveData::parseServerRecord(const std::string& text, SServerInfo& info) {
    const std::size_t first = text.find(':');
    if (first == std::string::npos || first == 0) return false;
    const std::size_t second = text.find(':', first + 1);
    // In 1:12:North:2 the cuts are at 1 and 4, so the name is North:2. An empty group, server
    // number or name makes the record invalid, and info is left untouched.
    if (second == std::string::npos || second == first + 1 || second + 1 >= text.size()) return false;
    info = SServerInfo{};
    info.groupID = static_cast<std::uint8_t>(engine::parseUInt32(text.substr(0, first)));
    info.serverID = static_cast<std::uint16_t>(engine::parseUInt32(text.substr(first + 1, second - first - 1)));
    setRecordText(info.name, text.substr(second + 1));
    return true;
}

void SaveData::save() {
    // Written as decimal text, so large unsigned values such as 4294967295 need not pass through
    // an int.
    m_store->setStringForKey(kServerListVersion, engine::formatString("%u", m_serverListVersion));
    m_store->setStringForKey(kLastUsedServer, engine::formatString("%u", m_lastUsedServer));

    // The size is what keeps old records out: when the list shrinks from 3 to 2, load no longer
    // reads UserInfo2.
    m_store->setIntegerForKey(kUserListSize, static_cast<int>(m_userList.size()));
    for (std::size_t i = 0; i < m_userList.size(); ++i)
        m_store->setStringForKey(indexedKey(kUserInfo, i), userRecord(m_userList[i]));

    // With no last active user in memory, the stored name is left as it was.
    if (m_lastActiveUser) m_store->setStringForKey(kLastActiveUser, m_lastActiveUser->getString());

    m_store->setIntegerForKey(kServerListSize, static_cast<int>(m_serverList.size()));
    for (std::size_t i = 0; i < m_serverList.size(); ++i) {
        const SServerInfo& server = m_serverList[i];
        m_store->setStringForKey(indexedKey(kServerInfo, i),
                                 engine::formatString("%u:%u:", static_cast<unsigned>(server.groupID),
                                                      static_cast<unsigned>(server.serverID)) +
                                     nameOf(server));
    }

    // The account name is part of the key, so bob's area sits under LastEnterAreabob and other
    // accounts' areas stay untouched.
    if (m_activeUser)
        m_store->setIntegerForKey(kLastEnterArea + m_activeUser->getString(),
                                  static_cast<int>(m_lastEnterAreaInfo.AreaID));

    m_store->setBoolForKey(kMusicEnabled, m_musicEnabled);
    m_store->setBoolForKey(kSoundEnabled, m_soundEnabled);
    m_store->setBoolForKey(kGoldTipsEnabled, m_goldTipsEnabled);
    m_store->setBoolForKey(kEnable2X, m_enable2X);

    // Flushed once, after every key has been set.
    m_store->flush();
}

void SaveData::load() {
    m_serverListVersion = engine::parseUInt32(m_store->getStringForKey(kServerListVersion));
    m_lastUsedServer = engine::parseUInt32(m_store->getStringForKey(kLastUsedServer));

    // Saves write indices from 0 up, so the first absent record ends a list
    // whatever size the store claims.
    m_serverList.clear();
    const int serverCount = m_store->getIntegerForKey(kServerListSize, 0);
    for (int i = 0; i < serverCount; ++i) {
        const std::string text = m_store->getStringForKey(indexedKey(kServerInfo, static_cast<std::size_t>(i)));
        if (text.empty()) break;
        SServerInfo server;
        // A malformed record is skipped without ending the list; only an empty one ends it.
        if (parseServerRecord(text, server)) m_serverList.push_back(server);
    }

    bool earlierVersion = false;
    m_userList.clear();
    const int userCount = m_store->getIntegerForKey(kUserListSize, 0);
    for (int i = 0; i < userCount; ++i) {
        const std::string text = m_store->getStringForKey(indexedKey(kUserInfo, static_cast<std::size_t>(i)));
        if (text.empty()) break;
        SAVEDATA_USER_INFO user;
        bool plain = false;
        if (parseUserRecord(text, user, plain)) {
            m_userList.push_back(user);
            // One plain record is enough to have everything rewritten at the end.
            earlierVersion = earlierVersion || plain;
        }
    }

    const std::string lastActive = m_store->getStringForKey(kLastActiveUser);
    // Sets only the last active name. Making the account active is left to setActiveUser, so the
    // area below is not read on account of this line.
    if (!lastActive.empty()) setLastActiveUser(lastActive);

    // Per account: only once the login screen has made one active.
    if (m_activeUser) {
        const auto areaID =
            static_cast<std::uint32_t>(m_store->getIntegerForKey(kLastEnterArea + m_activeUser->getString(), 0));
        // An ID of 0, also the default for a missing key, gives an empty area without a lookup.
        // Otherwise only the ID was stored, and the details come from GlobalData.
        m_lastEnterAreaInfo = areaID ? GlobalData::sharedData()->getAreaInfo(areaID) : GLOBAL_AREA_INFO();
    }

    // The switches must be read before the save at the end, which writes the whole state; saving
    // earlier would overwrite the stored values with those still in memory. On a first run the
    // first three are on and Enable2X is off.
    m_musicEnabled = m_store->getBoolForKey(kMusicEnabled, true);
    m_soundEnabled = m_store->getBoolForKey(kSoundEnabled, true);
    m_goldTipsEnabled = m_store->getBoolForKey(kGoldTipsEnabled, true);
    m_enable2X = m_store->getBoolForKey(kEnable2X, false);

    // A plain password of an earlier version does not stay on the phone in
    // clear text until some later save.
    if (earlierVersion) save();
}
