// The headless client as a program: scripts against the development server.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/AppFixture.h"
#include "devserver/AccountStore.h"
#include "devserver/DevServer.h"
#include "devserver/DevWorld.h"
#include "devserver/PasswordHasher.h"
#include "engine/ui/TextField.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// What a secure field draws for the text: one mask character per byte.
std::string maskOf(const std::string& text) {
    std::string mask;
    // The loop counts bytes and not letters, so the eight bytes of dragon88 give eight mask
    // characters.
    for (std::size_t i = 0; i < text.size(); ++i) mask += engine::TextField::kMaskCharacter;
    return mask;
}

// What one run of the client left behind: the lines of its standard output as events, its standard
// error as one text. The status stays -1 when the program could not be started or did not exit
// normally, so it matches neither the 0 nor the 1 that the tests expect.
struct ClientRun {
    int status = -1;
    std::vector<std::string> events;
    std::string errors;
};

// Each test gets its own development server and account file, and plays scripts against them with
// the client as a separate process. The tests therefore see the client only through its exit
// status, its output and the pictures it writes.
class ClientTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        std::string error;
        ASSERT_TRUE(m_world.load(FC_DEVSERVER_WORLD, FC_DEVSERVER_RESOURCES, error)) << error;
        // The accounts live in the test's own folder, so no test finds another's registrations.
        // Hashing at minimum cost keeps registering and logging in quick.
        m_accounts = std::make_unique<devserver::AccountStore>(
            tempDir() + "/accounts.txt", devserver::PasswordHasher(devserver::PasswordHasher::Cost::Minimum));
        ASSERT_TRUE(m_accounts->load(error)) << error;
        devserver::ServerOptions options;
        options.log = [](const std::string&) {};
        m_server = std::make_unique<devserver::DevServer>(m_world, *m_accounts, options);
        // The server must be listening before it starts and before play() asks it for its port. A
        // failed ASSERT here leaves SetUp early, and the test body is then skipped.
        ASSERT_TRUE(m_server->listen(error)) << error;
        m_server->start();
    }
    void TearDown() override {
        // TearDown runs even when SetUp gave up before the server was made, hence the null check.
        // The server stops before the base fixture is taken down.
        if (m_server) m_server->stop();
        AppTest::TearDown();
    }

    // Runs the client with the script in the test's folder.
    ClientRun play(const std::string& script, const std::string& extra = "") {
        const std::string dir = tempDir();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the script before the client opens it.
        std::ofstream(dir + "/script.txt") << script;
        // The shell first changes into the test's folder, so the relative picture names in a
        // script land where readFile looks for them. Standard error goes to a file to keep the
        // pipe for events alone. Nothing is quoted: the folder and the extra options must hold no
        // spaces or shell characters.
        const std::string command =
            "cd " + dir + " && " FC_CLIENT_PROGRAM " --server 127.0.0.1:" + std::to_string(m_server->accountPort()) +
            " --data " + dir + "/data --script " + dir + "/script.txt " + extra + " 2> " + dir + "/errors.txt";
        ClientRun run;
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) return run;
        std::string text;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
        // Reading to the end of the pipe comes first, because a client blocked on a full pipe
        // would not exit. The pclose call then waits for the end and yields the exit status.
        const int status = ::pclose(out);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) run.events.push_back(line);
        // Read only after pclose, when the client has finished writing its errors.
        run.errors = readFile(dir + "/errors.txt");
        return run;
    }

    // The server is built on the world and the account store. Members are destroyed in reverse
    // order, so it must stay declared after both.
    devserver::DevWorld m_world;
    std::unique_ptr<devserver::AccountStore> m_accounts;
    std::unique_ptr<devserver::DevServer> m_server;
};

TEST_F(ClientTest, TheDemoEntersTheTownUpgradesTheMainCityAndRefillsVigour) {
    const ClientRun run = play(readFile(FC_DEMO_SCRIPT));
    EXPECT_EQ(run.status, 0) << run.errors;
    // ElementsAre wants the whole output in this order, so an additional dialog, tip or screen
    // change fails the test too.
    EXPECT_THAT(run.events,
                ElementsAre("scene LoginScene", "music Music/zhucheng_PEZN.mp3", "dialog 提示: 注册成功",
                            "scene SelectServerScene", "scene CreateScene", "scene MainScene", "scene BuildingScene",
                            "scene MainScene", "dialog 活力购买: 是否消耗10仙石补充所有活力? ", "tip 恭喜,购买成功!"));
    for (const char* svg : {"01-login.svg", "03-select-server.svg", "04-create.svg", "06-town.svg", "07-settings.svg",
                            "08-building.svg", "09-upgraded.svg", "10-refilled.svg"})
        EXPECT_THAT(readFile(tempDir() + "/" + svg), HasSubstr("<svg")) << svg;
    EXPECT_THAT(readFile(tempDir() + "/01-login.svg"), HasSubstr("m_loginBtn"));
    EXPECT_THAT(readFile(tempDir() + "/07-settings.svg"), HasSubstr("SettingScene"));
    EXPECT_THAT(readFile(tempDir() + "/09-upgraded.svg"), HasSubstr("LV: 2"));
    // The registration's picture shows the two password fields masked.
    EXPECT_THAT(readFile(tempDir() + "/02-register.svg"), HasSubstr(maskOf("dragon88")));
    // Finding the mask is not enough: the plain password could still stand elsewhere in the
    // picture.
    EXPECT_THAT(readFile(tempDir() + "/02-register.svg"), Not(HasSubstr("dragon88")));
    m_server->stop();  // the store is the server thread's while it runs
    const devserver::CharacterState* character = nullptr;
    // Which server the script picked is not known here, so the numbers 1 to 13 are tried until one
    // holds a character of the first account.
    for (std::uint16_t server = 1; server <= 13 && !character; ++server)
        character = m_accounts->character(devserver::AccountStore::kFirstAccountId, server);
    ASSERT_NE(character, nullptr) << "the character is kept";
    EXPECT_EQ(character->buildings.mainCity, 1001002u);
    EXPECT_EQ(character->avatar.silver, 19000u);
    EXPECT_EQ(character->avatar.vigour, 104u);
    EXPECT_EQ(character->avatar.vigourPurchases, 1);
    EXPECT_EQ(character->account.giftGold, 90u) << "gift gold is spent first";
    EXPECT_EQ(character->account.boughtGold, 50u);
}

TEST_F(ClientTest, TypedPasswordsShowAsTheirMaskInPicturesDumpsAndMessages) {
    // Fifteen lines must pass and the sixteenth is meant to fail, since it expects the plain
    // password of a field that shows its mask.
    const ClientRun run = play(
        "expect-scene LoginScene\n"
        "tap m_registerBtn\n"
        "type m_inputRegUser hero2024\n"
        "type m_inputRegPsw dragon88\n"
        "type m_inputRegCnfPsw dragon88\n"
        "snapshot register.svg\n"
        "dump\n"
        "tap m_btnGoRegist\n"
        "expect-dialog 注册成功\n"
        "tap OK\n"
        "wait 0.5\n"
        "type m_inputAccount hero2024\n"
        "type m_inputPassword dragon88\n"
        "snapshot login.svg\n"
        "dump\n"
        "expect-text m_inputPassword dragon88\n");
    EXPECT_EQ(run.status, 1) << "the field never shows the password";
    EXPECT_THAT(run.errors, HasSubstr("line 16: expected m_inputPassword to show \"dragon88\" within"));
    EXPECT_THAT(run.errors, HasSubstr("but it shows \"" + maskOf("dragon88") + "\""));
    // The output is joined into one text so that the dump can be searched in the same way as the
    // two pictures.
    std::string events;
    for (const std::string& line : run.events) events += line + "\n";
    EXPECT_THAT(events, HasSubstr("TextField m_inputRegPsw secure"));
    // The account name must be readable in all three, which shows that they were taken with the
    // fields filled in. Without that, the missing password would prove little.
    for (const std::string& shown : {events, readFile(tempDir() + "/register.svg"), readFile(tempDir() + "/login.svg")}) {
        EXPECT_THAT(shown, HasSubstr(maskOf("dragon88")));
        EXPECT_THAT(shown, HasSubstr("hero2024"));
        EXPECT_THAT(shown, Not(HasSubstr("dragon88")));
    }
}

TEST_F(ClientTest, TextExpectationsWaitForANamedNode) {
    const ClientRun run = play(
        "expect-scene LoginScene\n"
        "type m_inputAccount hero\n"
        "expect-text m_inputAccount hero\n"
        "expect-text m_inputAccount nobody\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.errors, HasSubstr("line 4: expected m_inputAccount to show \"nobody\" within"));
    EXPECT_THAT(run.errors, HasSubstr("but it shows \"hero\" on LoginScene"));
}

TEST_F(ClientTest, AFailedExpectationEndsTheRunWithItsLine) {
    const ClientRun run = play(
        "expect-scene LoginScene\n"
        "# a comment and a blank line\n"
        "\n"
        "type m_inputAccount nobody\n"
        "type m_inputPassword nothing\n"
        "tap m_loginBtn\n"
        "expect-dialog 帐号密码错误 5\n"
        "tap OK\n"
        "expect-scene SelectServerScene 1\n"
        "dump\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.events,
                ElementsAre("scene LoginScene", "music Music/zhucheng_PEZN.mp3", "dialog 提示: 帐号密码错误"));
    EXPECT_THAT(run.errors, HasSubstr("line 9: expected the screen SelectServerScene within"));
    EXPECT_THAT(run.errors, HasSubstr("but LoginScene is shown"));
}

TEST_F(ClientTest, CommandsByTagTextAndTheBackKey) {
    const ClientRun run = play(
        "expect-scene LoginScene\n"
        "tap #2\n"
        "tap m_btnReturnLogin\n"
        "back\n"
        "expect-dialog 是否退出程序？\n"
        "tap 取消\n"
        "wait 0.5\n"
        "dump\n"
        "tap nothing-like-this\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.events, testing::Contains("dialog 提示: 是否退出程序？"));
    EXPECT_THAT(run.events, testing::Contains(HasSubstr("LoginScene")));
    EXPECT_THAT(run.events, testing::Contains(HasSubstr("TextField m_inputAccount"))) << "the dump";
    EXPECT_THAT(run.errors, HasSubstr("line 9: tap: nothing shown is \"nothing-like-this\" on LoginScene"));
}

TEST_F(ClientTest, AWaitOfNoFiniteSecondsIsRefused) {
    // The C library's number parsing accepts nan and inf, -1 is finite but negative, and 1x has a
    // letter left over after the number.
    for (const char* seconds : {"nan", "inf", "-1", "1x"}) {
        const ClientRun run = play(std::string("expect-scene LoginScene\nwait ") + seconds + "\n");
        EXPECT_EQ(run.status, 1) << seconds;
        EXPECT_THAT(run.errors, HasSubstr(std::string("line 2: wait wants seconds, not \"") + seconds + "\""));
    }
}

TEST_F(ClientTest, ABadServerOptionIsRefused) {
    // In turn: no colon, no port, port zero, one above the highest port 65535, a letter after the
    // port, and no host. Each follows the valid --server that play() already passes, so a good
    // earlier option must not hide a bad later one.
    for (const char* server : {"nowhere", "host:", "host:0", "host:65536", "host:80x", ":80"}) {
        const ClientRun run = play("", std::string("--server ") + server);
        EXPECT_EQ(run.status, 1) << server;
        EXPECT_THAT(run.errors, HasSubstr(std::string("--server wants HOST:PORT, not \"") + server + "\""));
    }
}

}  // namespace
