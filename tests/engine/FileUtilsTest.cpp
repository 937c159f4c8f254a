/*
 * Reads files through FileUtils, both into a string and into a raw block, and checks that the
 * bytes arrive whole and that failures return false and leave a log line. The search path points
 * at a temporary folder, so the tests write a file there and ask for it by its bare name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "IoFixtures.h"
#include "engine/io/FileUtils.h"

using namespace engine;

namespace {
// The file lookup in a fresh folder, the search paths put back afterwards.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // FileUtils is one shared instance, so a search path left behind would also reach the
        // tests that run later.
        m_saved = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setSearchPaths({m_dir.path()});
    }
    void TearDown() override { FileUtils::getInstance()->setSearchPaths(m_saved); }

    TempFolder m_dir;
    std::vector<std::string> m_saved;
};
}  // namespace

TEST_F(FileUtilsTest, ReadsEveryByteOfFilesOfAnySize) {
    // The sizes include an empty file and both neighbours of 4096, where an error of one byte
    // would show.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097},
                             std::size_t{1} << 20}) {
        std::string bytes(size, '\0');
        // The six repeating bytes include a zero, a line break pair and 0xff, so stopping at a
        // zero or translating line ends would change the result.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>("a\0\r\n\t\xff"[i % 6]);
        const std::string name = "f" + std::to_string(size) + ".txt";
        writeFile(m_dir.file(name), bytes);
        // The old text has to be replaced even by an empty file.
        std::string out = "left over";
        ASSERT_TRUE(FileUtils::getInstance()->getFileData(name, out)) << size;
        EXPECT_EQ(out, bytes) << size;
        EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(name), bytes) << size;
        // In a block of its own, zeros after it.
        FileUtils::FileBytes block;
        ASSERT_TRUE(FileUtils::getInstance()->getFileData(name, block, 16)) << size;
        ASSERT_EQ(block.size, size);
        EXPECT_EQ(std::string(block.bytes.get(), block.size), bytes) << size;
        // The 16 bytes asked for as padding lie behind the contents and are not counted in size.
        EXPECT_EQ(std::string(block.bytes.get() + size, 16), std::string(16, '\0')) << size;
    }
}

TEST_F(FileUtilsTest, AFileOfNoKnownSizeIsReadToItsEnd) {
    // The kernel's files say they are empty and are not.
    std::string status;
    ASSERT_TRUE(FileUtils::getInstance()->getFileData("/proc/self/status", status));
    EXPECT_EQ(status.rfind("Name:", 0), 0u);
    EXPECT_EQ(status.back(), '\n');
    FileUtils::FileBytes block;
    ASSERT_TRUE(FileUtils::getInstance()->getFileData("/proc/self/status", block));
    EXPECT_EQ(std::string(block.bytes.get(), 5), "Name:");
    // Without a padding argument there is still one zero byte after the contents.
    EXPECT_EQ(block.bytes[block.size], '\0');
}

TEST_F(FileUtilsTest, AMissingFileIsFalseAndLogged) {
    LogCapture log;
    std::string out;
    EXPECT_FALSE(FileUtils::getInstance()->getFileData("none.txt", out));
    EXPECT_EQ(log.count("Get data from file(none.txt) failed!"), 1u);
    ::mkdir(m_dir.file("folder.txt").c_str(), 0700);
    EXPECT_FALSE(FileUtils::getInstance()->getFileData("folder.txt", out)) << "a folder is no file";
    FileUtils::FileBytes block;
    EXPECT_FALSE(FileUtils::getInstance()->getFileData("none.txt", block));
    EXPECT_EQ(block.size, 0u);
    // The folder's failure names another file, so only the two requests for none.txt count.
    EXPECT_EQ(log.count("Get data from file(none.txt) failed!"), 2u);
}

TEST_F(FileUtilsTest, AnUnreadableFileIsFalseAndLogged) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    LogCapture log;
    std::string out;
    writeFile(m_dir.file("locked.txt"), "secret");
    ::chmod(m_dir.file("locked.txt").c_str(), 0);
    // Mode 0 takes the read permission from the owner too, so the file exists but cannot be
    // opened.
    EXPECT_FALSE(FileUtils::getInstance()->getFileData("locked.txt", out));
    EXPECT_EQ(log.count("Get data from file(locked.txt) failed!"), 1u);
}
