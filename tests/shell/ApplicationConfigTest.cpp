/*
 * Checks how the client picks one configuration from a plist, turns its entries into typed values
 * and behaves when none can be loaded. The configuration is read on first use and then kept, so a
 * test that changes the file must release it before the new content shows. The file is found
 * through the engine's search paths: most tests point them at their own temporary folder, while
 * the first leaves them alone and sees the shipped file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Shell/ApplicationConfig.h"
#include "engine/io/FileUtils.h"
#include "shell/AppFixture.h"

namespace {

class ApplicationConfigTest : public AppTest {
protected:
    // Drops the kept configuration, or the next test would be answered with this one's values.
    void TearDown() override {
        ApplicationConfig::releaseConfig();
        AppTest::TearDown();
    }

    // A config file of `configs` (dict bodies) in the test's own folder.
    void writeConfig(int index, const std::vector<std::string>& configs) {
        // The dict bodies go in unescaped, so callers must pass well-formed key and value pairs.
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
        xml += "<key>ApplyConfigIndex</key><integer>" + std::to_string(index) + "</integer>";
        xml += "<key>ConfigList</key><array>";
        for (const std::string& c : configs) xml += "<dict>" + c + "</dict>";
        xml += "</array></dict></plist>\n";
        // The unnamed stream closes at the end of the statement, so the file is complete before it
        // can be read.
        std::ofstream(tempDir() + "/ApplicationConfig.plist") << xml;
        // Replaces the whole list of search paths, so the shipped file of the same name is not
        // found instead.
        engine::FileUtils::getInstance()->setSearchPaths({tempDir()});
        ApplicationConfig::releaseConfig();
    }
    // Fetched at each use and not held in a variable, because releaseConfig() drops the
    // configuration between uses.
    static ApplicationConfig* config() { return ApplicationConfig::sharedConfig(); }
};

TEST_F(ApplicationConfigTest, TheShippedFilePointsAtTheLocalDevelopmentServer) {
    ASSERT_TRUE(config()->isLoaded());
    EXPECT_EQ(config()->getServerLoginIP(), "127.0.0.1");
    EXPECT_EQ(config()->getServerLoginPort(), 7701);
    EXPECT_GT(config()->getServerTimeout(), 0);
    EXPECT_EQ(config()->getScreenAdapt(), 2);
    EXPECT_FALSE(config()->getIncentiveWallEnabled());
    EXPECT_FALSE(config()->isPartnerStartMenu());
    EXPECT_EQ(config()->getPartnerPortalURL(), "");
    // The shipped setting has no file extension, so it is added here to find the picture.
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(config()->getAthleticsBG() + ".jpg"))
        << "the arena background is a generated resource";
    // Nothing secret ships: no payment credentials, no test accounts.
    EXPECT_EQ(config()->getPayAppID(), "");
    EXPECT_EQ(config()->getPayAppKey(), "");
    EXPECT_EQ(config()->getTestAccountMarker(), "");
    EXPECT_EQ(config()->getTestAccountPassword(), "");
    // A failed load raises a message box, so an empty list confirms that the load raised none.
    EXPECT_TRUE(messageBoxes().empty());
}

TEST_F(ApplicationConfigTest, TheIndexChoosesTheConfigurationInForce) {
    // The index counts from 0, so 1 takes the second dict. The first has its own address and port,
    // which would show up below if the wrong one were chosen.
    writeConfig(1, {"<key>SERVER_LOGIN_IP</key><string>first.example</string>"
                    "<key>SERVER_LOGIN_PORT</key><integer>1</integer>",
                    "<key>SERVER_LOGIN_IP</key><string>second.example</string>"
                    "<key>SERVER_LOGIN_PORT</key><integer>2002</integer>"
                    "<key>SERVER_TIMEOUT</key><integer>45</integer>"
                    "<key>SERVER_VERSION</key><integer>-3</integer>"
                    "<key>SCREEN_ADAPT</key><integer>1</integer>"
                    "<key>ATHLETICS_BG</key><string>bg/arena.png</string>"
                    "<key>INCENTIVEWALL_ENABLED</key><true/>"
                    "<key>PAY_APP_ID</key><string>12345678901234567890</string>"
                    "<key>PAY_APP_KEY</key><string>a2V5</string>"
                    "<key>TEST_ACCOUNT_MARKER</key><string>tester1</string>"
                    "<key>TEST_ACCOUNT_PASSWORD</key><string>x</string>"
                    "<key>SERVICE_PHONE</key><string>400-000-0000</string>"
                    "<key>PARTNER_START_MENU</key><true/>"
                    "<key>PARTNER_PORTAL_URL</key><string>https://portal.example.cn/</string>"});
    ASSERT_TRUE(config()->isLoaded());
    EXPECT_EQ(config()->getServerLoginIP(), "second.example");
    EXPECT_EQ(config()->getServerLoginPort(), 2002);
    EXPECT_EQ(config()->getServerTimeout(), 45);
    EXPECT_EQ(config()->getServerVersion(), -3);
    EXPECT_EQ(config()->getScreenAdapt(), 1);
    EXPECT_EQ(config()->getAthleticsBG(), "bg/arena.png");
    EXPECT_TRUE(config()->getIncentiveWallEnabled());
    // These twenty digits exceed the range of a signed 64-bit integer; they come back unchanged
    // because the id is handled as text.
    EXPECT_EQ(config()->getPayAppID(), "12345678901234567890");
    EXPECT_EQ(config()->getPayAppKey(), "a2V5");
    EXPECT_EQ(config()->getTestAccountMarker(), "tester1");
    EXPECT_EQ(config()->getTestAccountPassword(), "x");
    EXPECT_EQ(config()->getServicePhone(), "400-000-0000");
    EXPECT_TRUE(config()->isPartnerStartMenu());
    EXPECT_EQ(config()->getPartnerPortalURL(), "https://portal.example.cn/");
    // The payment key may be read through its getter but must not appear in the log.
    for (const std::string& line : logLines()) EXPECT_EQ(line.find("a2V5"), std::string::npos) << line;
}

TEST_F(ApplicationConfigTest, ValuesAreReadWithTheEngineConversionsAndMissingOnesAreZero) {
    // The types differ from what the getters return: the text "7702" becomes 7702, the real 12.9
    // is cut to 12 and not rounded, and "abc" gives 0. Absent entries give 0, an empty text or
    // false.
    writeConfig(0, {"<key>SERVER_LOGIN_PORT</key><string>7702</string>"
                    "<key>SERVER_TIMEOUT</key><real>12.9</real>"
                    "<key>SCREEN_ADAPT</key><string>abc</string>"});
    ASSERT_TRUE(config()->isLoaded());
    EXPECT_EQ(config()->getServerLoginPort(), 7702);
    EXPECT_EQ(config()->getServerTimeout(), 12);
    EXPECT_EQ(config()->getScreenAdapt(), 0);
    EXPECT_EQ(config()->getServerVersion(), 0);
    EXPECT_EQ(config()->getServerLoginIP(), "");
    EXPECT_FALSE(config()->getIncentiveWallEnabled());
    EXPECT_EQ(config()->getTestAccountMarker(), "");
    EXPECT_FALSE(config()->isPartnerStartMenu()) << "false when absent";
    EXPECT_EQ(config()->getPartnerPortalURL(), "");
}

TEST_F(ApplicationConfigTest, TheAnnouncementAddressCarriesTheServerId) {
    writeConfig(0, {"<key>ANNOUNCEMENT_URL</key><string>http://news.example/a?x=%s%d</string>"});
    // The %s and %d must come out untouched, which shows that the address is not used as a format
    // string. The server id is joined with & because the address already has a query.
    EXPECT_EQ(config()->getAnnouncementURL(7), "http://news.example/a?x=%s%d&sid=7");
    writeConfig(0, {"<key>SERVER_TIMEOUT</key><integer>5</integer>"});
    // Without an address the result is empty, not a lone "&sid=7".
    EXPECT_EQ(config()->getAnnouncementURL(7), "");
}

TEST_F(ApplicationConfigTest, AMissingFileOrConfigurationIsAPackagingFault) {
    struct Case {
        const char* what;
        int index;
        std::vector<std::string> configs;
        bool writeFile;
    };
    // With two entries the valid indexes are 0 and 1, so 2 is the first one past the end. An empty
    // list has no valid index, not even 0.
    const std::vector<Case> cases = {
        {"no file", 0, {}, false},
        {"index past the list", 2, {"", ""}, true},
        {"negative index", -1, {""}, true},
        {"empty list", 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.writeFile) {
            writeConfig(c.index, c.configs);
        } else {
            // Points the search at a folder that was not created, so the shipped file cannot stand
            // in for the absent one.
            engine::FileUtils::getInstance()->setSearchPaths({tempDir() + "/nothing"});
            ApplicationConfig::releaseConfig();
        }
        // Cleared before the first config() call, which does the loading, so the one box counted
        // below belongs to this case.
        clearMessageBoxes();
        EXPECT_FALSE(config()->isLoaded());
        ASSERT_EQ(messageBoxes().size(), 1u);
        EXPECT_EQ(messageBoxes()[0].title, "Assert error");
        EXPECT_TRUE(loggedContaining("the client cannot start"));
        // After a failed load the object can still be asked and answers with empty and zero
        // values.
        EXPECT_EQ(config()->getServerLoginIP(), "");
        EXPECT_EQ(config()->getServerTimeout(), 0);
    }
}

TEST_F(ApplicationConfigTest, ReleasingTheConfigurationReadsTheFileAgain) {
    writeConfig(0, {"<key>SERVER_LOGIN_PORT</key><integer>1</integer>"});
    EXPECT_EQ(config()->getServerLoginPort(), 1);
    // Written directly and not with writeConfig(), which would also release the configuration and
    // hide that the old value is still kept.
    std::ofstream(tempDir() + "/ApplicationConfig.plist")
        << "<plist><dict><key>ApplyConfigIndex</key><integer>0</integer><key>ConfigList</key><array><dict>"
           "<key>SERVER_LOGIN_PORT</key><integer>2</integer></dict></array></dict></plist>";
    EXPECT_EQ(config()->getServerLoginPort(), 1) << "read once";
    ApplicationConfig::releaseConfig();
    EXPECT_EQ(config()->getServerLoginPort(), 2);
}

}  // namespace
