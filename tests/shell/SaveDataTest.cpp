/*
 * Checks how SaveData keeps settings, servers, accounts and the last entered area in the
 * UserDefault store, and how passwords are sealed with a key held in a separate file. Most tests
 * fill SaveData, call save(), restart the store to drop what is in memory, then call load() and
 * compare. Others write raw records first, to show how old or damaged data is read. The users()
 * and servers() helpers flatten the lists into text, so one comparison covers the content, the
 * order and the number of records.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "Data/GlobalData.h"
#include "Shell/SaveData.h"
#include "engine/io/UserDefault.h"
#include "shell/AppFixture.h"

namespace {

class SaveDataTest : public AppTest {
protected:
    static SaveData* data() { return SaveData::sharedData(); }
    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

    // The record starts zeroed and at most one byte less than the array is copied, so the name
    // ends in a zero byte even when it is cut.
    static SServerInfo server(std::uint8_t group, std::uint16_t id, const std::string& name) {
        SServerInfo info{};
        info.groupID = group;
        info.serverID = id;
        std::strncpy(info.name, name.c_str(), sizeof info.name - 1);
        return info;
    }

    // The accounts as "kind|account|password" lines, in order.
    static std::vector<std::string> users() {
        std::vector<std::string> out;
        for (const SAVEDATA_USER_INFO& u : data()->getUserList())
            out.push_back(std::to_string(u.kind) + "|" + SaveData::accountOf(u) + "|" + SaveData::passwordOf(u));
        return out;
    }
    // The servers as "group|id|name" lines, in order. The group is an 8-bit number, which
    // std::to_string widens to int, so 1 prints as "1" and not as a control character.
    static std::vector<std::string> servers() {
        std::vector<std::string> out;
        for (const SServerInfo& s : data()->getServerList())
            out.push_back(std::to_string(s.groupID) + "|" + std::to_string(s.serverID) + "|" + SaveData::nameOf(s));
        return out;
    }

    // A store written by hand, as an earlier version or a damaged file left it.
    void writeStore(const std::vector<std::pair<std::string, std::string>>& strings,
                    const std::vector<std::pair<std::string, int>>& integers) {
        for (const auto& [key, value] : strings) store()->setStringForKey(key, value);
        for (const auto& [key, value] : integers) store()->setIntegerForKey(key, value);
        // The values have to be in the file before the restart, because load() is meant to find
        // them there as a new start would. A failed flush leaves this helper only, not the calling
        // test.
        ASSERT_TRUE(store()->flush());
        restartStore();
    }
};

TEST_F(SaveDataTest, AnEmptyStoreGivesTheDefaults) {
    // Loading with no keys present must yield the defaults, which are not all alike: three of the
    // switches start on, the 2X one starts off.
    data()->load();
    EXPECT_TRUE(data()->getServerList().empty());
    EXPECT_TRUE(data()->getUserList().empty());
    EXPECT_EQ(data()->getServerListVersion(), 0u);
    EXPECT_EQ(data()->getLastUsedServer(), 0u);
    EXPECT_EQ(data()->getLastEnterAreaInfo().AreaID, 0u);
    EXPECT_EQ(data()->getActiveUser(), nullptr);
    EXPECT_EQ(data()->getLastActiveUser(), nullptr);
    EXPECT_TRUE(data()->isMusicEnabled());
    EXPECT_TRUE(data()->isSoundEnabled());
    EXPECT_TRUE(data()->isGoldTipsEnabled());
    EXPECT_FALSE(data()->getEnable2X());
    EXPECT_FALSE(fileExists(storePath())) << "load writes nothing";
}

TEST_F(SaveDataTest, EveryKeyComesBackAfterSaveAndLoad) {
    // Above 2147483647, the largest signed 32-bit value, so the version comes back right only if
    // it is handled as unsigned throughout.
    data()->setServerListVersion(4000000000u);
    data()->setLastUsedServer(7);
    data()->addServerInfo(server(1, 7, "青龙"));
    // 65535 is the largest 16-bit id, and the 255 of the next server is the largest 8-bit group.
    data()->addServerInfo(server(2, 65535, "白虎 2"));
    data()->addServerInfo(server(255, 3, "abcdefghijklmnopqrstuvwx"));  // the whole 24-byte field
    data()->addUserInfo(0, "alice", "pa55word");
    data()->addUserInfo(3, "玩家一", "密码123");
    data()->setLastActiveUser("玩家一");
    // Each switch is set to the opposite of its default, so a key that was not saved or not read
    // would show up as the default value.
    data()->setMusicEnabled(false);
    data()->setSoundEnabled(false);
    data()->setGoldTipsEnabled(false);
    data()->setEnable2X(true);
    data()->save();

    // From here on the values can come only from the file.
    restartStore();
    data()->load();
    EXPECT_EQ(data()->getServerListVersion(), 4000000000u);
    EXPECT_EQ(data()->getLastUsedServer(), 7u);
    EXPECT_EQ(servers(), (std::vector<std::string>{"1|7|青龙", "2|65535|白虎 2", "255|3|abcdefghijklmnopqrstuvwx"}));
    EXPECT_EQ(users(), (std::vector<std::string>{"0|alice|pa55word", "3|玩家一|密码123"}));
    ASSERT_NE(data()->getLastActiveUser(), nullptr);
    EXPECT_EQ(data()->getLastActiveUser()->getString(), "玩家一");
    EXPECT_EQ(data()->getActiveUser(), nullptr) << "nobody is logged in after a start";
    EXPECT_FALSE(data()->isMusicEnabled());
    EXPECT_FALSE(data()->isSoundEnabled());
    EXPECT_FALSE(data()->isGoldTipsEnabled());
    EXPECT_TRUE(data()->getEnable2X());
}

TEST_F(SaveDataTest, TheStoreHoldsTheDocumentedKeysAndForms) {
    data()->setServerListVersion(12);
    data()->setLastUsedServer(3);
    data()->addServerInfo(server(1, 3, "east"));
    data()->addUserInfo(0, "bob", "secret");
    // The active user must be set before save(), since the area is stored under a key that ends in
    // the account name: "LastEnterArea" plus "bob". It also fills "LastActiveUser", which is not
    // set separately here.
    data()->setActiveUser("bob");
    data()->setLastEnterAreaInfo(GlobalData::sharedData()->getAreaInfo(1002));
    data()->save();
    restartStore();

    // The version and the last used server are stored as text, while the list sizes below are
    // stored as integers.
    EXPECT_EQ(store()->getStringForKey("ServerListVersion"), "12");
    EXPECT_EQ(store()->getStringForKey("LastUsedServer"), "3");
    EXPECT_EQ(store()->getIntegerForKey("ServerListSize"), 1);
    EXPECT_EQ(store()->getStringForKey("ServerInfo0"), "1:3:east");
    EXPECT_EQ(store()->getIntegerForKey("UserListSize"), 1);
    const std::string user = store()->getStringForKey("UserInfo0");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(user.rfind("0:bob:", 0), 0u) << user;
    // "0:bob:" is six characters long, so substr(6) is the third field, the sealed password.
    EXPECT_TRUE(PasswordProtection::isProtected(user.substr(6))) << user;
    EXPECT_EQ(store()->getStringForKey("LastActiveUser"), "bob");
    EXPECT_EQ(store()->getIntegerForKey("LastEnterAreabob"), 1002);
    // The fallback passed to each getBoolForKey is the opposite of the expected value, so a
    // missing key fails the check instead of passing by default.
    EXPECT_TRUE(store()->getBoolForKey("MusicEnabled", false));
    EXPECT_TRUE(store()->getBoolForKey("SoundEnabled", false));
    EXPECT_TRUE(store()->getBoolForKey("GoldTipsEnabled", false));
    EXPECT_FALSE(store()->getBoolForKey("Enable2X", true));
}

TEST_F(SaveDataTest, NothingIsWrittenBeforeSave) {
    // The password stays in memory as given; it is sealed during save(), which is why the key file
    // does not exist yet either.
    data()->addUserInfo(0, "alice", "pw");
    data()->addServerInfo(server(1, 2, "x"));
    data()->setMusicEnabled(false);
    data()->setActiveUser("alice");
    EXPECT_FALSE(fileExists(storePath()));
    EXPECT_FALSE(fileExists(keyPath())) << "the key is made when a password is first protected";
    data()->save();
    EXPECT_TRUE(fileExists(storePath()));
}

// Names with ":" in them: the account of a user record and the name of a
// server record are the fields that may hold one.
TEST_F(SaveDataTest, NamesWithColonsComeBack) {
    // With the last name the user record starts "5:x:1:y:2:" and ends in the sealed password.
    // Cutting it at the first and the last colon gives the account back. The server record is
    // "1:5:x:1:y:2", whose name is all that follows the second colon.
    const std::vector<std::string> names = {"a:b", ":lead", "trail:", "::", "a::b", "x:1:y:2"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The passwords hold a colon as well. They are stored sealed, so that colon does not
        // disturb the split.
        data()->addUserInfo(static_cast<std::uint16_t>(i), names[i], "pw:" + std::to_string(i));
        data()->addServerInfo(server(1, static_cast<std::uint16_t>(i), names[i]));
    }
    data()->save();
    restartStore();
    data()->load();

    std::vector<std::string> expectedUsers, expectedServers;
    for (std::size_t i = 0; i < names.size(); ++i) {
        expectedUsers.push_back(std::to_string(i) + "|" + names[i] + "|pw:" + std::to_string(i));
        expectedServers.push_back("1|" + std::to_string(i) + "|" + names[i]);
    }
    EXPECT_EQ(users(), expectedUsers);
    EXPECT_EQ(servers(), expectedServers);
}

TEST_F(SaveDataTest, RecordsOfAnEarlierVersionReadAsBefore) {
    // One stored record and what load() should make of it; a refused record is left out while
    // those after it are still read. Numbers too large for their field keep only their low bits:
    // kind 65537 - 65536 = 1, group 300 - 256 = 44, id 70000 - 65536 = 4464.
    struct Case {
        std::string record;
        bool taken;
        std::string expected;  // "kind|account|password" or "group|id|name"
    };
    // User records: a third field that is not a protected value is an
    // earlier version's plain password, split by that version's rule.
    const std::vector<Case> userCases = {
        {"0:alice:plain", true, "0|alice|plain"},
        {"2:bob:a:b", false, ""},  // four pieces
        {"0:carol:", false, ""},   // empty password field
        {"0::pw", false, ""},      // empty account
        {"x", false, ""},
        {"65537:dave:pw", true, "1|dave|pw"},  // the kind is cut to 16 bits
    };
    // Server records, always written as "%u:%u:%s".
    const std::vector<Case> serverCases = {
        {"1:7:north", true, "1|7|north"},
        {"1:7:", false, ""},
        {"1:7", false, ""},
        {":7:x", false, ""},
        {"1::x", false, ""},
        {"300:70000:x", true, "44|4464|x"},  // cut to 8 and 16 bits
        {"1:2:abcdefghijklmnopqrstuvwxyz", true, "1|2|abcdefghijklmnopqrstuvwx"},
    };
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::string> expectedUsers, expectedServers;
    // Keys are numbered by position in the table, refused records included. Users 1 to 4 are
    // refused, yet user 5 must still be found.
    for (std::size_t i = 0; i < userCases.size(); ++i) {
        strings.emplace_back("UserInfo" + std::to_string(i), userCases[i].record);
        if (userCases[i].taken) expectedUsers.push_back(userCases[i].expected);
    }
    for (std::size_t i = 0; i < serverCases.size(); ++i) {
        strings.emplace_back("ServerInfo" + std::to_string(i), serverCases[i].record);
        if (serverCases[i].taken) expectedServers.push_back(serverCases[i].expected);
    }
    // The stored sizes count the refused records too: 6 users, of which 2 are taken, and 7
    // servers, of which 3 are taken.
    writeStore(strings, {{"UserListSize", static_cast<int>(userCases.size())},
                         {"ServerListSize", static_cast<int>(serverCases.size())}});
    data()->load();
    EXPECT_EQ(users(), expectedUsers);
    EXPECT_EQ(servers(), expectedServers);
}

TEST_F(SaveDataTest, PasswordsNeverReachTheStoreFileOrTheLogInClear) {
    const std::string password = "Hunter2-秘密-zq";
    // Two accounts share one password, so their sealed forms can be compared further down.
    data()->addUserInfo(0, "alice", password);
    data()->addUserInfo(0, "bob", password);
    data()->save();
    // The second round seals passwords that were themselves opened from the store, not only those
    // typed in.
    data()->load();
    data()->save();

    const std::string file = readFile(storePath());
    // An empty file would pass the searches below without proving anything.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.find(password), std::string::npos);
    // Looked for on its own as well, in case the file holds the non-ASCII part of the password in
    // some escaped form.
    EXPECT_EQ(file.find("Hunter2"), std::string::npos);
    const std::string first = store()->getStringForKey("UserInfo0");
    const std::string second = store()->getStringForKey("UserInfo1");
    // Only the part from the last colon is compared, because the whole records differ by account
    // name in either case.
    EXPECT_NE(first.substr(first.rfind(':')), second.substr(second.rfind(':')))
        << "the same password seals differently each time";
    for (const std::string& line : logLines()) EXPECT_EQ(line.find("Hunter2"), std::string::npos) << line;
}

TEST_F(SaveDataTest, APlainPasswordOfAnEarlierVersionIsReadAndRewrittenProtected) {
    writeStore({{"UserInfo0", "0:alice:oldsecret"}, {"UserInfo1", "0:bob:B0bpass"}, {"LastActiveUser", "bob"}},
               {{"UserListSize", 2}});
    // Confirms that the plain text really is in the file, so its absence after load() means
    // something.
    ASSERT_NE(readFile(storePath()).find("oldsecret"), std::string::npos);

    data()->load();
    EXPECT_EQ(users(), (std::vector<std::string>{"0|alice|oldsecret", "0|bob|B0bpass"}));
    // Read straight after load(), with no save() call by the test in between.
    const std::string file = readFile(storePath());
    EXPECT_EQ(file.find("oldsecret"), std::string::npos) << "rewritten at once, not at some later save";
    EXPECT_EQ(file.find("B0bpass"), std::string::npos);

    // The rewritten records must open again with the key that was made during the load.
    restartStore();
    data()->load();
    EXPECT_EQ(users(), (std::vector<std::string>{"0|alice|oldsecret", "0|bob|B0bpass"}));
    // "0:alice:" is eight characters, so the sealed field starts at index 8.
    EXPECT_TRUE(PasswordProtection::isProtected(store()->getStringForKey("UserInfo0").substr(8)));
}

TEST_F(SaveDataTest, ALostKeyGivesAnEmptyPasswordAndKeepsTheAccount) {
    data()->addUserInfo(0, "alice", "first");
    data()->save();
    // The store keeps the sealed password, but the key that opens it is gone.
    ASSERT_EQ(std::remove(keyPath().c_str()), 0);

    restartStore();
    data()->load();
    // The line ends at the bar: the account survives and its password reads as empty.
    EXPECT_EQ(users(), (std::vector<std::string>{"0|alice|"}));

    // The player types it again; a new key protects it from then on.
    data()->addUserInfo(0, "alice", "second");
    // Adding the same account replaced its record, so the list still has one entry, now sealed
    // with the new key.
    data()->save();
    restartStore();
    data()->load();
    EXPECT_EQ(users(), (std::vector<std::string>{"0|alice|second"}));
}

TEST_F(SaveDataTest, AProtectedPasswordOpensOnlyInItsOwnRecord) {
    data()->addUserInfo(0, "alice", "alicepw");
    data()->addUserInfo(0, "mallory", "x");
    data()->save();
    const std::string alice = store()->getStringForKey("UserInfo0");
    // Puts alice's sealed password into mallory's record. The substring starts with the colon
    // itself, so the result has the usual three fields.
    store()->setStringForKey("UserInfo1", "0:mallory" + alice.substr(alice.rfind(':')));
    store()->flush();
    restartStore();
    data()->load();
    // The copied value does not open under another account, though the key is the right one, and
    // mallory reads as having no password.
    EXPECT_EQ(users(), (std::vector<std::string>{"0|alice|alicepw", "0|mallory|"}));
}

TEST_F(SaveDataTest, ADamagedKeyFileIsReplacedAndOldPasswordsReadEmpty) {
    data()->addUserInfo(0, "alice", "first");
    data()->save();
    // Leaves five bytes where a key file has 32.
    std::ofstream(keyPath(), std::ios::binary | std::ios::trunc) << "short";

    restartStore();
    data()->load();
    // A key of the wrong length cannot open the old password, which then reads as empty just as
    // when the file is missing.
    EXPECT_EQ(users(), (std::vector<std::string>{"0|alice|"}));
    data()->addUserInfo(0, "alice", "again");
    data()->save();
    // The second restart shows that the replacement key was written out and not merely held in
    // memory.
    restartStore();
    data()->load();
    EXPECT_EQ(users(), (std::vector<std::string>{"0|alice|again"}));
}

TEST_F(SaveDataTest, TheKeyFileIsOwnerOnly) {
    data()->addUserInfo(0, "alice", "pw");
    data()->save();
    struct stat st {};
    ASSERT_EQ(::stat(keyPath().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

// When no key can be had (the data folder is not writable), the account is
// kept without its password rather than with it in clear.
TEST_F(SaveDataTest, WithoutAKeyTheAccountIsKeptWithoutItsPassword) {
    // A regular file stands at this path, so no folder can be made beneath it and the key store
    // has nowhere to put a key.
    const std::string blocked = tempDir() + "/blocked";
    std::ofstream(blocked) << "a file where the key folder should be";
    data()->setKeyStore(std::make_unique<FileKeyStore>(blocked + "/keys"));
    data()->addUserInfo(0, "alice", "cleartext");
    data()->save();
    EXPECT_EQ(readFile(storePath()).find("cleartext"), std::string::npos);
    EXPECT_TRUE(loggedContaining("could not be protected"));

    restartStore();
    // The restart brings back the ordinary key store, so the blocked one has to be set again
    // before load().
    data()->setKeyStore(std::make_unique<FileKeyStore>(blocked + "/keys"));
    data()->load();
    EXPECT_EQ(users(), (std::vector<std::string>{"0|alice|"}));
}

TEST_F(SaveDataTest, AnEmptyPasswordIsSealedLikeAnyOtherAndTheAccountKept) {
    // An empty password field makes a plain record unreadable, as "0:carol:" shows above. Sealing
    // gives even an empty password a field with content, and that keeps the account.
    data()->addUserInfo(0, "alice", "");
    data()->save();
    restartStore();
    data()->load();
    EXPECT_EQ(users(), (std::vector<std::string>{"0|alice|"}));
}

TEST_F(SaveDataTest, AccountsAreReplacedInPlaceSetByIndexAndRemoved) {
    data()->addUserInfo(0, "a", "1");
    data()->addUserInfo(0, "b", "2");
    data()->addUserInfo(0, "c", "3");
    // An account name that is already in the list replaces that entry where it stands, kind
    // included, so "b" stays second.
    data()->addUserInfo(5, "b", "new");
    EXPECT_EQ(users(), (std::vector<std::string>{"0|a|1", "5|b|new", "0|c|3"}));

    // Indexes count from 0: 2 is the last of the three accounts, and 3 is one past the end, which
    // is logged and changes nothing.
    data()->setUserInfo(2, 1, "c", "changed");
    data()->setUserInfo(3, 1, "d", "ignored");
    EXPECT_EQ(users(), (std::vector<std::string>{"0|a|1", "5|b|new", "1|c|changed"}));
    EXPECT_TRUE(loggedContaining("no saved account at index 3"));

    EXPECT_TRUE(data()->removeUserInfo("a"));
    // The second removal finds no such account and reports that.
    EXPECT_FALSE(data()->removeUserInfo("a"));
    EXPECT_EQ(users(), (std::vector<std::string>{"5|b|new", "1|c|changed"}));

    // Fields are cut to their arrays.
    data()->addUserInfo(0, std::string(300, 'x'), std::string(300, 'y'));
    // Of the 300 characters given for each field, 255 come back.
    const SAVEDATA_USER_INFO last = data()->getUserList().back();
    EXPECT_EQ(SaveData::accountOf(last), std::string(255, 'x'));
    EXPECT_EQ(SaveData::passwordOf(last), std::string(255, 'y'));
}

TEST_F(SaveDataTest, TheLastEnteredAreaIsKeptPerAccountAndReadOnlyWhileOneIsActive) {
    GlobalData* tables = GlobalData::sharedData();
    // The ids used below must exist in the shipped area table, or the later comparisons would say
    // nothing.
    ASSERT_EQ(tables->getAreaInfo(1001).AreaID, 1001u);
    data()->setActiveUser("alice");
    data()->setLastEnterAreaInfo(tables->getAreaInfo(1001));
    // Each account needs its own save, because the area is written under the name of whichever
    // account is active at that moment.
    data()->save();
    data()->setActiveUser("bob");
    data()->setLastEnterAreaInfo(tables->getAreaInfo(1003));
    data()->save();
    data()->setActiveUser("carol");
    GLOBAL_AREA_INFO gone;
    gone.AreaID = 999999;  // no longer in the table
    data()->setLastEnterAreaInfo(gone);
    data()->save();

    restartStore();
    // None of the accounts was saved with 1002, so finding it unchanged after load() shows that no
    // area was read.
    GLOBAL_AREA_INFO before = tables->getAreaInfo(1002);
    data()->setLastEnterAreaInfo(before);
    data()->load();
    EXPECT_EQ(data()->getLastEnterAreaInfo().AreaID, 1002u) << "no account active: the area is not read";
    ASSERT_NE(data()->getLastActiveUser(), nullptr);
    EXPECT_EQ(data()->getLastActiveUser()->getString(), "carol");

    data()->setActiveUser("alice");
    data()->load();
    EXPECT_EQ(data()->getLastEnterAreaInfo().AreaID, 1001u);
    EXPECT_STREQ(data()->getLastEnterAreaInfo().AreaName, tables->getAreaInfo(1001).AreaName)
        << "the whole record comes from the area table";
    // Each switch of account must be followed by load() before the area belongs to the new
    // account.
    data()->setActiveUser("bob");
    data()->load();
    EXPECT_EQ(data()->getLastEnterAreaInfo().AreaID, 1003u);
    data()->setActiveUser("carol");
    data()->load();
    EXPECT_EQ(data()->getLastEnterAreaInfo().AreaID, 0u) << "an id the table lacks gives the empty record";
    // Nothing was ever saved for this account, and a missing area key also gives id 0.
    data()->setActiveUser("dave");
    data()->load();
    EXPECT_EQ(data()->getLastEnterAreaInfo().AreaID, 0u);
}

TEST_F(SaveDataTest, ShrinkingAListLeavesOldRecordsUnread) {
    data()->addUserInfo(0, "a", "1");
    data()->addUserInfo(0, "b", "2");
    data()->save();
    data()->setUserList({});
    data()->save();
    // The fallback of -1 tells a stored 0 from a key that is not there.
    EXPECT_EQ(store()->getIntegerForKey("UserListSize", -1), 0);
    // Saving a shorter list does not erase the old records; the stored size alone keeps them from
    // being read.
    EXPECT_FALSE(store()->getStringForKey("UserInfo0").empty());

    restartStore();
    data()->load();
    EXPECT_TRUE(users().empty());
}

TEST_F(SaveDataTest, AStoredSizeLargerThanTheRecordsGivesTheRecordsFound) {
    // Only two records exist. A load that relied on the number would look up two billion keys, or
    // make room for as many records.
    writeStore({{"ServerInfo0", "1:1:a"}, {"ServerInfo1", "1:2:b"}}, {{"ServerListSize", 2000000000}});
    data()->load();
    EXPECT_EQ(servers(), (std::vector<std::string>{"1|1|a", "1|2|b"}));
}

TEST_F(SaveDataTest, TheActiveUserIsAlsoTheLastActiveOne) {
    engine::String* alice = engine::String::create("alice");
    data()->setActiveUser(alice);
    // These compare pointers: the very string that was passed in is kept, in both places.
    EXPECT_EQ(data()->getActiveUser(), alice);
    EXPECT_EQ(data()->getLastActiveUser(), alice);
    data()->setLastActiveUser("bob");
    EXPECT_EQ(data()->getLastActiveUser()->getString(), "bob");
    EXPECT_EQ(data()->getActiveUser()->getString(), "alice");
    // Taken while alice is the active user but "bob" the last active one. Setting alice active
    // again adds the second hold, and the two repeated calls after it must add none, hence exactly
    // one more.
    const unsigned retains = alice->retainCount();
    data()->setActiveUser(alice);
    data()->setLastActiveUser(alice);
    data()->setLastActiveUser(alice);
    EXPECT_EQ(alice->retainCount(), retains + 1) << "the last active user is held once";
}

}  // namespace
