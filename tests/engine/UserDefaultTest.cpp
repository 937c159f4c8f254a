/*
 * Tests the key-value store that keeps settings in a plist file: defaults, conversions between
 * types, exact round trips, and what is left after a broken or interrupted write. Setters change
 * memory only; flush() writes a temporary file and renames it over the store, and reload() forgets
 * unflushed changes and reads the file again. Round trips therefore go through set, flush, reload
 * and get, because without the reload a getter would only show what is in memory. The store is a
 * singleton, so the fixture points it at its own folder for each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "IoFixtures.h"
#include "engine/io/UserDefault.h"

using namespace engine;

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test runs against a store without a
        // folder.
        ASSERT_FALSE(m_folder.path().empty());
        store()->setStoragePath(m_folder.path());
    }
    void TearDown() override {
        // The hook stays in the singleton until it is replaced, and one left behind would run in
        // the next test's flush. The path is set back as well, because some tests move the store.
        store()->setBeforeRenameHookForTesting({});
        store()->setStoragePath(m_folder.path());
    }

    static UserDefault* store() { return UserDefault::getInstance(); }
    std::string storeFile() const { return m_folder.file("UserDefault.xml"); }

    TempFolder m_folder;
};

}  // namespace

TEST_F(UserDefaultTest, AbsentKeysGiveTheDefaults) {
    EXPECT_FALSE(store()->getBoolForKey("none"));
    EXPECT_TRUE(store()->getBoolForKey("none", true));
    EXPECT_EQ(store()->getIntegerForKey("none"), 0);
    EXPECT_EQ(store()->getIntegerForKey("none", -5), -5);
    EXPECT_EQ(store()->getFloatForKey("none"), 0.f);
    EXPECT_EQ(store()->getFloatForKey("none", 2.5f), 2.5f);
    EXPECT_EQ(store()->getDoubleForKey("none"), 0.0);
    EXPECT_EQ(store()->getDoubleForKey("none", -0.125), -0.125);
    EXPECT_EQ(store()->getStringForKey("none"), "");
    EXPECT_EQ(store()->getStringForKey("none", "dflt"), "dflt");
    // Reading absent keys must not create the store file.
    EXPECT_FALSE(fileExists(storeFile()));
}

TEST_F(UserDefaultTest, EveryTypeSurvivesAFlushAndAReload) {
    store()->setBoolForKey("MusicEnabled", false);
    store()->setBoolForKey("Enable2X", true);
    store()->setIntegerForKey("ServerListSize", 3);
    store()->setIntegerForKey("min", std::numeric_limits<int>::min());
    store()->setIntegerForKey("max", std::numeric_limits<int>::max());
    // 0.1f and 1.0 / 3 have no exact decimal form, and 5e-324 is the smallest positive double.
    // They compare equal after the reload only if enough digits are written.
    store()->setFloatForKey("float", 0.1f);
    store()->setDoubleForKey("double", 1.0 / 3);
    store()->setDoubleForKey("tiny", 5e-324);
    store()->setDoubleForKey("inf", -std::numeric_limits<double>::infinity());
    store()->setStringForKey("ServerInfo0", "1:7:\xe9\xbe\x99\xe4\xb9\x8b\xe8\xb0\xb7");
    // An empty string is a stored value and not an absent key: read with the default "x" it must
    // give "".
    store()->setStringForKey("empty", "");
    ASSERT_TRUE(store()->flush());
    store()->reload();

    // The defaults differ from what was stored, so a lost value shows.
    EXPECT_FALSE(store()->getBoolForKey("MusicEnabled", true));
    EXPECT_TRUE(store()->getBoolForKey("Enable2X", false));
    EXPECT_EQ(store()->getIntegerForKey("ServerListSize", 0), 3);
    EXPECT_EQ(store()->getIntegerForKey("min", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(store()->getIntegerForKey("max", 0), std::numeric_limits<int>::max());
    EXPECT_EQ(store()->getFloatForKey("float", 0.f), 0.1f);
    EXPECT_EQ(store()->getDoubleForKey("double", 0.0), 1.0 / 3);
    EXPECT_EQ(store()->getDoubleForKey("tiny", 0.0), 5e-324);
    EXPECT_EQ(store()->getDoubleForKey("inf", 0.0), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(store()->getStringForKey("ServerInfo0", "x"), "1:7:\xe9\xbe\x99\xe4\xb9\x8b\xe8\xb0\xb7");
    EXPECT_EQ(store()->getStringForKey("empty", "x"), "");
}

TEST_F(UserDefaultTest, ArbitraryKeysAndValuesComeBackByteForByte) {
    // Hard cases for an XML file: markup must be escaped, a parser turns \r\n and a lone \r into
    // \n, and XML 1.0 has no place for control characters such as \x01. The explicit length 10
    // keeps the NUL and what follows it, where a plain literal would end at "nul".
    const std::vector<std::string> texts = {
        "plain",
        "LastEnterArea\xe7\x8e\xa9\xe5\xae\xb6 \xf0\x9f\x90\x89",  // an account name appended
        "<dict><key>x</key></dict>",
        "&amp; &lt; \"quoted\" 'single' ]]>",
        "  leading and trailing  ",
        "   ",
        "line\r\nbreaks\rand\ttabs\n",
        "\x01\x02\x1f control",
        std::string("nul\0inside", 10),
    };
    // Texts are tried in both roles: for i = 0 the key "plain" holds "value0" and the key "value0"
    // holds "plain".
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // A NUL byte cannot be part of a key; it is tried as a value only.
        if (texts[i].find('\0') == std::string::npos) store()->setStringForKey(texts[i], "value" + std::to_string(i));
        store()->setStringForKey("value" + std::to_string(i), texts[i]);
    }
    ASSERT_TRUE(store()->flush());
    store()->reload();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].find('\0') == std::string::npos) {
            EXPECT_EQ(store()->getStringForKey(texts[i]), "value" + std::to_string(i)) << i;
        }
        EXPECT_EQ(store()->getStringForKey("value" + std::to_string(i)), texts[i]) << i;
    }
}

TEST_F(UserDefaultTest, AKeyWithANulByteIsRefusedWithALogLine) {
    LogCapture logs;
    // The length 3 keeps the NUL in the key. Had the key been cut there, "v" would turn up under
    // "a", which the last check rules out.
    store()->setStringForKey(std::string("a\0b", 3), "v");
    EXPECT_EQ(logs.count("UserDefault: a key with a NUL byte cannot be stored"), 1u);
    EXPECT_EQ(store()->getStringForKey("a", "absent"), "absent");
}

TEST_F(UserDefaultTest, NothingReachesTheDiskBeforeFlush) {
    store()->setIntegerForKey("kept", 1);
    ASSERT_TRUE(store()->flush());
    store()->setIntegerForKey("kept", 2);
    store()->setStringForKey("dropped", "x");
    const std::string onDisk = readFile(storeFile());
    // Goes back to the flushed state: "kept" returns from 2 to 1 and "dropped" is gone, while the
    // file itself is not touched.
    store()->reload();
    EXPECT_EQ(readFile(storeFile()), onDisk);
    EXPECT_EQ(store()->getIntegerForKey("kept"), 1);
    EXPECT_EQ(store()->getStringForKey("dropped", "absent"), "absent");
}

TEST_F(UserDefaultTest, StoresMoveWithTheStoragePath) {
    TempFolder other;
    const std::string nested = other.path() + "/data/files";
    store()->setStringForKey("where", "first");
    // Flushed before the move, so that the value is on disk to be found when the store comes back
    // here at the end.
    ASSERT_TRUE(store()->flush());

    store()->setStoragePath(nested, "Settings.xml");
    EXPECT_EQ(store()->getFilePath(), nested + "/Settings.xml");
    // The new place has no file yet, so nothing of the first store may show through from memory.
    EXPECT_EQ(store()->getStringForKey("where", "none"), "none");
    store()->setStringForKey("where", "second");
    ASSERT_TRUE(store()->flush());  // creates the folders
    EXPECT_TRUE(fileExists(nested + "/Settings.xml"));

    store()->setStoragePath(m_folder.path());
    EXPECT_EQ(store()->getStringForKey("where"), "first");
}

TEST_F(UserDefaultTest, TheOldStoreSurvivesACrashBeforeTheRename) {
    store()->setStringForKey("account", "old");
    store()->setIntegerForKey("UserListSize", 1);
    ASSERT_TRUE(store()->flush());
    // Kept to compare the store byte for byte later. EXPECT_EXIT runs its block in a child
    // process, so the changes made there in memory die with the child and only the files remain to
    // be looked at.
    const std::string before = readFile(storeFile());

    // The process dies after the new store is written and synced, before it
    // replaces the old one.
    EXPECT_EXIT(
        {
            store()->setStringForKey("account", "new");
            store()->setIntegerForKey("UserListSize", 2);
            store()->setBeforeRenameHookForTesting([](const std::string&) { std::_Exit(3); });
            store()->flush();
        },
        ::testing::ExitedWithCode(3), "");

    // The temporary file lies beside the store, so the rename stays within one file system, which
    // it needs to replace the old file in a single step.
    const std::string temp = storeFile() + ".tmp";
    ASSERT_TRUE(fileExists(temp));
    // Shows that the child got past writing the new content, so it died at the intended point and
    // not earlier.
    EXPECT_NE(readFile(temp).find("new"), std::string::npos);
    EXPECT_EQ(readFile(storeFile()), before);

    LogCapture logs;
    // Needed because this process still has "old" in memory; the values below must come from the
    // file. The leftover temporary file is neither read nor logged.
    store()->reload();
    EXPECT_EQ(store()->getStringForKey("account"), "old");
    EXPECT_EQ(store()->getIntegerForKey("UserListSize"), 1);
    EXPECT_TRUE(logs.lines().empty());

    // The next flush goes through and takes the leftover's place.
    store()->setStringForKey("account", "newer");
    ASSERT_TRUE(store()->flush());
    EXPECT_FALSE(fileExists(temp));
    store()->reload();
    EXPECT_EQ(store()->getStringForKey("account"), "newer");
}

TEST_F(UserDefaultTest, AFlushStoppedBeforeTheRenameKeepsTheChangesForTheNextOne) {
    store()->setIntegerForKey("n", 1);
    ASSERT_TRUE(store()->flush());
    store()->setIntegerForKey("n", 2);
    store()->setBeforeRenameHookForTesting([](const std::string&) { throw std::runtime_error("power cut"); });
    EXPECT_THROW(store()->flush(), std::runtime_error);
    EXPECT_NE(readFile(storeFile()).find("<integer>1</integer>"), std::string::npos);

    store()->setBeforeRenameHookForTesting({});
    // Read without a reload: the interrupted flush must not have lost the change in memory.
    EXPECT_EQ(store()->getIntegerForKey("n"), 2);
    // The store must still count the change as unsaved. Had the stopped flush marked it as
    // written, this one could skip the write and the reload would bring back 1.
    ASSERT_TRUE(store()->flush());
    store()->reload();
    EXPECT_EQ(store()->getIntegerForKey("n"), 2);
}

TEST_F(UserDefaultTest, ABrokenStoreIsReadAsEmptyWithALogLine) {
    store()->setStringForKey("a", "1");
    store()->setBoolForKey("b", true);
    ASSERT_TRUE(store()->flush());
    const std::string good = readFile(storeFile());

    // None of these may be read in part: a file cut in half, an empty one, NUL bytes, an array
    // where a dictionary belongs, and a key without a value.
    const std::string broken[] = {
        good.substr(0, good.size() / 2),  // half written
        "",
        std::string("\0\0\0\0", 4),
        "<plist version=\"1.0\"><array><string>a</string></array></plist>",
        "<plist version=\"1.0\"><dict><key>a</key></dict></plist>",
    };
    for (const std::string& bytes : broken) {
        writeFile(storeFile(), bytes);
        // Made anew for each case, so the counts of 1 below belong to this reload alone. Two lines
        // are expected, one from the store and one from the plist reader.
        LogCapture logs;
        store()->reload();
        EXPECT_EQ(store()->getStringForKey("a", "empty"), "empty");
        // The flushed value was true, so false here means that the default was used.
        EXPECT_FALSE(store()->getBoolForKey("b"));
        EXPECT_EQ(logs.count("UserDefault: " + storeFile() + " is broken, starting with an empty store"), 1u);
        EXPECT_EQ(logs.count("Plist " + storeFile() + " is broken"), 1u);
    }

    // The next flush writes a sound store over the broken one.
    store()->setStringForKey("a", "2");
    ASSERT_TRUE(store()->flush());
    LogCapture logs;
    store()->reload();
    EXPECT_EQ(store()->getStringForKey("a"), "2");
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(UserDefaultTest, AFailedFlushIsReportedAndKeepsTheChanges) {
    // The store's folder is taken by a file.
    writeFile(m_folder.file("blocked"), "");
    store()->setStoragePath(m_folder.file("blocked"));
    store()->setStringForKey("k", "v");
    LogCapture logs;
    // No file can be created below a regular file, so the flush has to report failure, and the
    // value stays in memory for a later try.
    EXPECT_FALSE(store()->flush());
    EXPECT_FALSE(logs.lines().empty());
    EXPECT_EQ(store()->getStringForKey("k"), "v");
}

TEST_F(UserDefaultTest, ValuesAreReadAcrossTypesWithTheStringConversions) {
    writeFile(storeFile(),
              "<plist version=\"1.0\"><dict><key>num</key><string>42abc</string><key>off</key><string>false</string>"
              "<key>real</key><real>2.75</real><key>flag</key><true/></dict></plist>");
    store()->reload();
    // Reading a string as a number takes the leading digits, so "42abc" gives 42.
    EXPECT_EQ(store()->getIntegerForKey("num"), 42);
    // The text "false" counts as false; the default is true so that a value not understood would
    // show.
    EXPECT_FALSE(store()->getBoolForKey("off", true));
    // A real read as an integer loses its fraction and is not rounded: 2.75 gives 2, not 3.
    EXPECT_EQ(store()->getIntegerForKey("real"), 2);
    EXPECT_EQ(store()->getStringForKey("real"), "2.75");
    EXPECT_EQ(store()->getIntegerForKey("flag"), 1);
    EXPECT_EQ(store()->getStringForKey("flag"), "true");
}
