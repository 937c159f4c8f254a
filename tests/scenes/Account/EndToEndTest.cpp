// The way into the game over real loopback with the development server: the
// real screens, the server in-process, and relays in front of both of its
// ports that record every byte the client sends.
#include <gmock/gmock.h>

#include "Scenes/Account/CreateScene.h"
#include "Scenes/Account/LoginScene.h"
#include "Scenes/Account/ReconnectScene.h"
#include "Scenes/Account/SelectServerScene.h"
#include "devserver/AccountStore.h"
#include "devserver/DevServer.h"
#include "devserver/DevWorld.h"
#include "devserver/PasswordHasher.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/TextField.h"
#include "scenes/Relay.h"
#include "scenes/ScenesFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Server IDs run from 1 to this number. The selection screen lists the highest first.
constexpr std::uint16_t kServerCount = 13;

// The client's traffic goes through the account relay to the account port, whose answer leads it
// on to the gateway relay and the gateway port. Tests work the real screens, then compare the
// bodies a relay recorded with the exact list expected, so an extra or missing message fails.
class EndToEndTest : public ScenesTest {
protected:
    void SetUp() override {
        ScenesTest::SetUp();
        std::string error;
        // A failed ASSERT leaves SetUp at once, but TearDown still runs, so later members may be
        // null there.
        ASSERT_TRUE(m_world.load(FC_DEVSERVER_WORLD, FC_DEVSERVER_RESOURCES, error)) << error;
        m_accounts = std::make_unique<devserver::AccountStore>(
            tempDir() + "/accounts.txt", devserver::PasswordHasher(devserver::PasswordHasher::Cost::Minimum));
        ASSERT_TRUE(m_accounts->load(error)) << error;
        devserver::ServerOptions options;
        options.heartbeatInterval = std::chrono::milliseconds(0);
        options.log = [](const std::string&) {};
        m_server = std::make_unique<devserver::DevServer>(m_world, *m_accounts, options);
        // The relays are built from the server's port numbers, so the server has to listen before
        // they are created.
        ASSERT_TRUE(m_server->listen(error)) << error;
        m_server->start();
        m_gatewayRelay = std::make_unique<Relay>(m_server->gatewayPort());
        // The gateway address the account server gives goes through the gateway's relay.
        const std::uint16_t relayPort = m_gatewayRelay->port();
        // The port is captured by value, since the relay calls this long after SetUp has returned.
        m_accountRelay = std::make_unique<Relay>(m_server->accountPort(), [relayPort](Bytes& body) {
            if (body.size() == 28 && body[0] == 1 && body[1] == 3) {
                // The port fills the last two bytes of the 28-byte answer, low byte first. Port
                // 40000 is 0x9C40, so byte 26 becomes 0x40 and byte 27 becomes 0x9C. The rest of
                // the body passes unchanged.
                body[26] = static_cast<std::uint8_t>(relayPort & 0xff);
                body[27] = static_cast<std::uint8_t>(relayPort >> 8);
            }
        });
        // The client is pointed at the relay and not at the server's own port; otherwise nothing
        // it sends would be recorded.
        writeConfig(m_accountRelay->port());
    }
    // Closes from the client inwards: its connection, then the relays, then the server they
    // forward to. The server is checked because SetUp may have stopped before creating it.
    void TearDown() override {
        coreframework::CFNetwork::sharedNetwork()->disconnect();
        m_accountRelay.reset();
        m_gatewayRelay.reset();
        if (m_server) m_server->stop();
        ScenesTest::TearDown();
    }

    engine::TextField* field(const std::string& name) const { return findByName<engine::TextField>(name); }
    engine::Node* node(const std::string& name) const { return findByName(name); }
    // Presses the dialog's real first button and steps frames until it has left, so that a later
    // dialogMessages does not list it again. A failed ASSERT here ends this helper, not the
    // calling test.
    void closeDialog() {
        ASSERT_FALSE(dialogs().empty());
        tap(dialogs().back()->getButton(0));
        stepFrames(12);
    }
    // The next connection through a relay, once the client has seen it stand.
    std::shared_ptr<loopback::Connection> next(Relay& relay) {
        // Connections are counted, so one that was made before this call still satisfies the wait
        // at once. The count is then remembered, and the following call waits for a newer one.
        stepUntil([&] { return m_counter.connects > m_seenConnects; });
        m_seenConnects = m_counter.connects;
        return relay.awaitConnection();
    }
    // The body is 2 + 25 + 25 + 14 = 66 bytes. Login uses id 0 and registration id 6 with the same
    // layout.
    static Bytes account66(std::uint8_t id, const std::string& account, const std::string& password) {
        return Body(1, id).text(account, 25).text(password, 25).zeros(14);
    }
    // The server choice is 21 bytes: 2 for the message numbers, two 8-byte values, 1 for the group
    // and 2 for the server.
    static Bytes select(std::int64_t account, std::uint8_t group, std::uint16_t server) {
        return Body(1, 14).i64(account).i64(1).u8(group).u16(server);
    }
    // The fields are emptied first because typing adds to the text already there. This matters
    // when a test logs in again.
    void logIn(const std::string& account, const std::string& password) {
        field("m_inputAccount")->setString("");
        field("m_inputPassword")->setString("");
        type(field("m_inputAccount"), account);
        type(field("m_inputPassword"), password);
        tap(node("m_loginBtn"));
    }
    // Registration then login through the screens, up to server selection;
    // the account connection of the login.
    std::shared_ptr<loopback::Connection> registerAndLogIn(const std::string& account, const std::string& password) {
        runScreen("LoginScene");
        tap(node("m_registerBtn"));
        type(field("m_inputRegUser"), account);
        type(field("m_inputRegPsw"), password);
        type(field("m_inputRegCnfPsw"), password);
        tap(node("m_btnGoRegist"));
        auto registration = next(*m_accountRelay);
        EXPECT_TRUE(registration);
        // The function returns a pointer, so it reports with EXPECT and leaves by hand; callers
        // assert on the result.
        if (!registration) return nullptr;
        EXPECT_TRUE(stepUntil([&] { return !dialogs().empty(); }));
        EXPECT_THAT(dialogMessages(), ElementsAre("注册成功"));
        EXPECT_THAT(bodies(*registration), ElementsAre(account66(6, account, password)));
        closeDialog();
        logIn(account, password);
        // Login opens a connection of its own, apart from the registration's, so each is collected
        // and checked separately.
        auto login = next(*m_accountRelay);
        EXPECT_TRUE(login);
        if (!login) return nullptr;
        EXPECT_TRUE(awaitScreen("SelectServerScene", 3000));
        return login;
    }
    // Enters the chosen server up to the gateway's answer.
    std::shared_ptr<loopback::Connection> enterServer() {
        tap(node("m_enterBtn"));
        return next(*m_gatewayRelay);
    }

    // Members are destroyed in reverse order, so the relays go before the server, and the server
    // before the accounts and world it was built with.
    devserver::DevWorld m_world;
    std::unique_ptr<devserver::AccountStore> m_accounts;
    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<Relay> m_gatewayRelay;
    std::unique_ptr<Relay> m_accountRelay;
};

// Follows a new player from registration to the town and checks both recorded conversations on the
// way. The name rules are tried again here to show that refused names reach no real server either.
TEST_F(EndToEndTest, RegisterLogInChooseCreateAndEnterTheGame) {
    auto login = registerAndLogIn("hero2024", "dragon88");
    ASSERT_TRUE(login);
    // The store starts empty for this test, so the account just registered has the first ID.
    const std::int64_t id = devserver::AccountStore::kFirstAccountId;
    EXPECT_EQ(GlobalData::sharedData()->getAccountID(), id);
    // Thirteen servers in three packets (and the closing one).
    const std::vector<SServerInfo> saved = SaveData::sharedData()->getServerList();
    ASSERT_EQ(saved.size(), kServerCount);
    EXPECT_EQ(SaveData::sharedData()->getServerListVersion(), 1u);

    // Paging.
    auto* screen = this->screen<SelectServerScene>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getSelectedServerID(), 13);
    // Pages count from 0, so two presses lead to page 2, where server 1 is selected.
    tap(node("m_pageDownBtn"));
    tap(node("m_pageDownBtn"));
    EXPECT_EQ(screen->getCurrentPage(), 2);
    EXPECT_EQ(screen->getSelectedServerID(), 1);
    tap(node("m_pageUpBtn"));
    tap(node("m_pageUpBtn"));
    // Button numbers also start at 0. With 13 on the first button, button 2 stands for 13 - 2 =
    // 11.
    tap(node("m_btnServer2"));
    EXPECT_EQ(screen->getSelectedServerID(), 11);
    const std::uint8_t group = static_cast<std::uint8_t>(screen->getSelectedGroupID());

    auto gateway = enterServer();
    ASSERT_TRUE(gateway);
    ASSERT_TRUE(awaitScreen("CreateScene", 3000));
    // The account connection carried exactly three messages, the last of them choosing server 11
    // with the group read from the screen.
    EXPECT_THAT(bodies(*login),
                ElementsAre(account66(0, "hero2024", "dragon88"), Body(1, 11).u32(0).bytes(), select(id, group, 11)));
    EXPECT_THAT(bodies(*gateway), ElementsAre(Body(11, 0).i64(id).bytes()));

    // The name rules: refused names send nothing.
    struct Case {
        std::string name;
        std::string message;
    } refused[] = {
        {"", "请输入名字！"},
        {"abfuckcd", "您的输入包含敏感词，请重新输入！"},
        {"张三李四王五赵", "名字不能超过6个汉字或12个英文！"},
        {"abcdefghijklm", "名字不能超过6个汉字或12个英文！"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        field("m_playerName")->setString(c.name);
        tap(node("m_okBtn"));
        EXPECT_THAT(dialogMessages(), ElementsAre(c.message));
        closeDialog();
    }
    stepFrames(5);
    // The single body is the gateway login sent on arrival, so none of the four refused names was
    // sent.
    EXPECT_EQ(bodies(*gateway).size(), 1u);

    tap(node("m_femaleBtn"));
    tap(node("m_femaleAlchemist"));
    field("m_playerName")->setString("张三李四王五");
    tap(node("m_okBtn"));
    ASSERT_TRUE(awaitScreen("MainScene", 3000));
    // The town asks for the activities' times on entry.
    stepUntil([&] { return bodies(*gateway).size() >= 4; });
    // The create request holds head 6 and pet 2013001, the female alchemist tapped above. The
    // enter request follows once the server has accepted the character.
    EXPECT_THAT(bodies(*gateway), ElementsAre(Body(11, 0).i64(id).bytes(),
                                              Body(11, 5).i64(id).u8(6).text("张三李四王五", 37).u32(2013001).bytes(),
                                              Body(11, 1).bytes(), Body(30, 0).zeros(8).bytes()));
    EXPECT_FALSE(loadingShown());
    // Characters are kept by account and server, so the lookup names server 11, the one that was
    // entered.
    ASSERT_NE(m_accounts->character(id, 11), nullptr) << "the character is kept";
}

TEST_F(EndToEndTest, AWrongPasswordAndAnAccountThatExists) {
    std::int64_t id = 0;
    // The account goes straight into the store, so the test can begin at the login screen with a
    // known password.
    ASSERT_EQ(m_accounts->registerAccount("alice", "right", &id), devserver::AccountStore::Registration::Registered);
    runScreen("LoginScene");
    logIn("alice", "wrong");
    auto login = next(*m_accountRelay);
    ASSERT_TRUE(login);
    ASSERT_TRUE(stepUntil([&] { return !dialogMessages().empty(); }));
    EXPECT_THAT(dialogMessages(), ElementsAre("帐号密码错误"));
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(bodies(*login), ElementsAre(account66(0, "alice", "wrong")));
    closeDialog();

    // The login screen is still up after the refusal. Registration opens a new connection, which
    // the second call to next picks up.
    tap(node("m_registerBtn"));
    type(field("m_inputRegUser"), "alice");
    type(field("m_inputRegPsw"), "other");
    type(field("m_inputRegCnfPsw"), "other");
    tap(node("m_btnGoRegist"));
    auto registration = next(*m_accountRelay);
    ASSERT_TRUE(registration);
    ASSERT_TRUE(stepUntil([&] { return !dialogMessages().empty(); }));
    EXPECT_THAT(dialogMessages(), ElementsAre("用户已存在！"));
    EXPECT_THAT(bodies(*registration), ElementsAre(account66(6, "alice", "other")));
}

// The dialog about Chinese text is closed before typing goes on. Twelve letters fit and a
// thirteenth is refused, yet the return key still gets through the full field and closes the
// keyboard.
TEST_F(EndToEndTest, TheInputRules) {
    runScreen("LoginScene");
    engine::TextField* account = field("m_inputAccount");
    EXPECT_FALSE(type(account, "名"));
    EXPECT_THAT(dialogMessages(), ElementsAre("不能包含中文字符!"));
    closeDialog();
    EXPECT_TRUE(type(account, "abcdefghijkl"));
    EXPECT_FALSE(type(account, "x"));
    pressReturn();
    EXPECT_FALSE(account->isAttachedWithIME()) << "enter always passes";
    EXPECT_EQ(account->getString(), "abcdefghijkl");
}

TEST_F(EndToEndTest, TheBackKeysSendTheNoticeAndReturnToTheLoginScreen) {
    auto login = registerAndLogIn("walker", "pw");
    ASSERT_TRUE(login);
    // The notice is out by the time the login screen, 0.1 s later, closes the
    // connection: here frames are far shorter than real time, so wait for it.
    const std::size_t before = login->receivedCount();
    pressBack();
    // The notice is 4 bytes on the wire. Adding them to the count taken before the key press
    // leaves out the login messages already received.
    ASSERT_TRUE(login->awaitReceived(before + 4));
    ASSERT_TRUE(awaitScreen("LoginScene", 3000));
    EXPECT_EQ(bodies(*login).back(), Body(2, 1).bytes());

    // The account exists from the first login, so this one skips registration. The variable now
    // holds the new connection.
    logIn("walker", "pw");
    login = next(*m_accountRelay);
    ASSERT_TRUE(login);
    ASSERT_TRUE(awaitScreen("SelectServerScene", 3000));
    auto gateway = enterServer();
    ASSERT_TRUE(gateway);
    ASSERT_TRUE(awaitScreen("CreateScene", 3000));
    const std::size_t sent = gateway->receivedCount();
    pressBack();
    ASSERT_TRUE(gateway->awaitReceived(sent + 4));
    ASSERT_TRUE(awaitScreen("LoginScene", 3000));
    EXPECT_THAT(bodies(*gateway),
                ElementsAre(Body(11, 0).i64(devserver::AccountStore::kFirstAccountId).bytes(), Body(2, 1).bytes()));
    EXPECT_THAT(dialogMessages(), IsEmpty());
}

TEST_F(EndToEndTest, SilentReconnectionToTheLastServer) {
    auto login = registerAndLogIn("again", "pw");
    ASSERT_TRUE(login);
    // Button 3 stands for 13 - 3 = 10, as the list starts with server 13.
    tap(node("m_btnServer3"));  // server 10
    auto gateway = enterServer();
    ASSERT_TRUE(gateway);
    ASSERT_TRUE(awaitScreen("CreateScene", 3000));
    field("m_playerName")->setString("hero");
    tap(node("m_okBtn"));
    ASSERT_TRUE(awaitScreen("MainScene", 3000));
    const std::int64_t id = devserver::AccountStore::kFirstAccountId;
    // Read before the session data is cleared below, because the expected server choice needs it.
    const std::uint8_t group = static_cast<std::uint8_t>(GlobalData::sharedData()->getServerGroup());

    // The connection is lost; the resume timer's screen logs in again alone.
    coreframework::CFNetwork::sharedNetwork()->disconnect();
    GlobalData::sharedData()->clear();
    // Without a gateway address the client has to go through the account server again, which the
    // next connection on that relay confirms.
    GlobalData::sharedData()->setGatewayIP(nullptr);
    runScene(ReconnectScene::scene());
    auto account = next(*m_accountRelay);
    ASSERT_TRUE(account);
    auto regateway = next(*m_gatewayRelay);
    ASSERT_TRUE(regateway);
    ASSERT_TRUE(awaitScreen("MainScene", 3000));
    // The same three messages as a login by hand, with the account, password, group and server 10
    // all supplied without a key press.
    EXPECT_THAT(bodies(*account),
                ElementsAre(account66(0, "again", "pw"), Body(1, 11).u32(0).bytes(), select(id, group, 10)));
    stepUntil([&] { return bodies(*regateway).size() >= 3; });
    // The character already exists, so there is no create request: three bodies here, against four
    // for a new player.
    EXPECT_THAT(bodies(*regateway),
                ElementsAre(Body(11, 0).i64(id).bytes(), Body(11, 1).bytes(), Body(30, 0).zeros(8).bytes()));
    EXPECT_FALSE(loadingShown());
}

}  // namespace
