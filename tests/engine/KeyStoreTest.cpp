/*
 * Checks how a FileKeyStore makes, reuses and replaces its key file, and what that means for text
 * sealed earlier. The tests work on real files in the fixture's temp folder, damage or block them,
 * and look at the result through lstat, the file bytes and the captured log. Whether old sealed
 * text still opens is the sign that a key was kept or replaced.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "IoFixtures.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyStore.h"

using engine::FileKeyStore;

namespace {

constexpr const char* kKeyFile = "Test.key";

class KeyStoreTest : public ::testing::Test {
protected:
    // Without a folder keyPath() would be "/Test.key", at the root of the file system, so the test
    // stops here.
    void SetUp() override { ASSERT_FALSE(m_folder.path().empty()); }

    std::string keyPath() const { return m_folder.file(kKeyFile); }
    // lstat reports on a link itself, so a link in place of the key fails S_ISREG. A missing file
    // gives 0.
    static mode_t modeOf(const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
    }
    static off_t sizeOf(const std::string& path) {
        struct stat st {};
        // A missing file gives -1, which tells it from an empty one.
        return ::lstat(path.c_str(), &st) == 0 ? st.st_size : -1;
    }

    TempFolder m_folder;
    LogCapture m_log;
};

}  // namespace

TEST_F(KeyStoreTest, TheFirstSealMakesAnOwnerOnlyKeyFileThatLaterStoresReuse) {
    // Even with nothing masked, and with a temp file of another mode left behind.
    const mode_t savedMask = ::umask(0);
    writeFile(engine::atomicTempPath(keyPath()), "left behind");
    ::chmod(engine::atomicTempPath(keyPath()).c_str(), 0644);

    FileKeyStore store(kKeyFile, m_folder.path() + "/");
    EXPECT_EQ(store.keyFilePath(), keyPath());
    EXPECT_FALSE(store.open("anything sealed", "alice").has_value());
    EXPECT_FALSE(fileExists(keyPath())) << "opening makes no key";

    const std::optional<std::string> sealed = store.seal("secret", "alice");
    ::umask(savedMask);
    // The umask belongs to the whole process, so it is put back before the first assertion that
    // can end the test early.
    ASSERT_TRUE(sealed.has_value());
    EXPECT_TRUE(S_ISREG(modeOf(keyPath())));
    // With the umask at 0 no bits are masked off, so 0600 has to come from the store; the 0644 of
    // the leftover file must not carry over.
    EXPECT_EQ(modeOf(keyPath()) & 0777, 0600u);
    EXPECT_EQ(sizeOf(keyPath()), 32);
    EXPECT_FALSE(fileExists(engine::atomicTempPath(keyPath())));

    const std::string key = readFile(keyPath());
    // A second store, given the folder without the closing slash, has to arrive at the same file
    // and key.
    FileKeyStore again(kKeyFile, m_folder.path());
    EXPECT_EQ(again.open(*sealed, "alice"), "secret");
    EXPECT_FALSE(again.open(*sealed, "bob").has_value());
    ASSERT_TRUE(again.seal("more", "bob").has_value());
    EXPECT_EQ(readFile(keyPath()), key) << "the key is made once";

    FileKeyStore elsewhere("Other.key", m_folder.path());
    EXPECT_FALSE(elsewhere.open(*sealed, "alice").has_value());
}

TEST_F(KeyStoreTest, WithoutAFolderItKeepsToTheWritableFolderAndMakesItOnDemand) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string savedWritable = files->getWritablePath();
    FileKeyStore store(kKeyFile);
    // The folder changes after the store was built, so the path has to be worked out at each call,
    // not in the constructor.
    files->setWritablePath(m_folder.path() + "/a/b");
    EXPECT_EQ(store.keyFilePath(), m_folder.path() + "/a/b/" + kKeyFile);
    const std::optional<std::string> sealed = store.seal("secret", "");
    EXPECT_TRUE(fileExists(m_folder.path() + "/a/b/" + kKeyFile));
    files->setWritablePath(m_folder.path());
    EXPECT_EQ(store.keyFilePath(), keyPath());
    EXPECT_FALSE(store.open(*sealed, "").has_value()) << "a new folder has no key";
    files->setWritablePath(savedWritable);
}

// A key file of the wrong size, or a link, is not used: a new key takes its
// place, and what the old one sealed no longer opens.
TEST_F(KeyStoreTest, AnUnusableKeyFileIsReplaced) {
    const std::string outside = m_folder.file("outside");
    const std::string outsideBytes(32, 'k');
    const std::vector<std::function<void()>> damage = {
        [&] { writeFile(keyPath(), "short"); },
        [&] { writeFile(keyPath(), std::string(33, 'x')); },
        [&] {
            ::unlink(keyPath().c_str());
            writeFile(outside, outsideBytes);
            // symlink fails on a taken name, hence the unlink. The target holds 32 bytes, the size
            // of a real key, so only being a link can rule it out.
            ASSERT_EQ(::symlink(outside.c_str(), keyPath().c_str()), 0);
        },
    };
    for (std::size_t i = 0; i < damage.size(); ++i) {
        SCOPED_TRACE(i);
        FileKeyStore store(kKeyFile, m_folder.path());
        const std::string old = *store.seal("before", "alice");
        damage[i]();
        m_log.clear();
        EXPECT_FALSE(store.open(old, "alice").has_value());
        const std::optional<std::string> sealed = store.seal("after", "alice");
        ASSERT_TRUE(sealed.has_value());
        // The count covers both the failed open and the seal since the clear: one message for the
        // two calls.
        EXPECT_EQ(m_log.count("is unusable; a new key is made"), 1u);
        EXPECT_TRUE(S_ISREG(modeOf(keyPath())));
        EXPECT_EQ(sizeOf(keyPath()), 32);
        EXPECT_EQ(store.open(*sealed, "alice"), "after");
        EXPECT_FALSE(store.open(old, "alice").has_value());
    }
    EXPECT_EQ(readFile(outside), outsideBytes) << "a link's target is never written";
}

TEST_F(KeyStoreTest, WhereNoKeyCanBeMadeNothingIsSealed) {
    writeFile(m_folder.file("file"), "a file where a folder should be");
    ASSERT_EQ(::mkdir(keyPath().c_str(), 0700), 0);
    // Two obstacles: a parent that is a regular file, so no folder can be made below it, and a
    // folder sitting under the key file's own name.
    for (const std::string& folder : {m_folder.file("file") + "/keys", m_folder.path()}) {
        SCOPED_TRACE(folder);
        FileKeyStore store(kKeyFile, folder);
        m_log.clear();
        EXPECT_FALSE(store.seal("secret", "alice").has_value());
        EXPECT_EQ(m_log.count("no key could be made in"), 1u);
    }
}
