/*
 * Plays the login screen against a loopback peer that takes the server's part. A test runs the
 * screen, types and taps on its layout, and compares the bytes that reach the peer; it then sends
 * answers back and reads the dialogs, the busy overlay, the log and the stored data. Message ids
 * are pairs such as (1,5), one byte each at the start of a body. The screen holds at most one
 * pending request until its connection is up, and then remembers which answer it awaits, so tests
 * wait for the request to arrive before they send the answer.
 */
#include <gmock/gmock.h>

#include "Scenes/Account/LoginScene.h"
#include "engine/core/Director.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/TextField.h"
#include "scenes/ScenesFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class LoginSceneTest : public ScenesTest {
protected:
    LoginScene* login() const { return screen<LoginScene>(); }
    engine::TextField* field(const std::string& name) const { return findByName<engine::TextField>(name); }
    engine::Node* node(const std::string& name) const { return findByName(name); }

    // Checks with EXPECT because an ASSERT cannot be used in a function that returns a value;
    // tests that depend on the pointer assert it themselves.
    LoginScene* runLogin() {
        runScreen("LoginScene");
        EXPECT_NE(login(), nullptr);
        return login();
    }
    // Types the account and password and taps login.
    void logIn(const std::string& account, const std::string& password) {
        type(field("m_inputAccount"), account);
        type(field("m_inputPassword"), password);
        tap(node("m_loginBtn"));
    }
    // Logs in as alice; frames run until the login has reached the peer.
    std::shared_ptr<loopback::Connection> loginSent(const std::string& password = "secret") {
        // May return null when no connection came, so callers assert the result first. Waiting for
        // one body matters: an answer sent before the login has gone out would meet a screen that
        // does not await it yet.
        runLogin();
        logIn("alice", password);
        auto connection = awaitClientConnection();
        if (connection) awaitBodies(*connection, 1);
        return connection;
    }
    // Login (id 0) and registration (id 6) share this layout: 2 id bytes, two text fields of 25
    // bytes and 14 zeros, 66 bytes together. A text takes its full 25 bytes however short it is.
    static Bytes loginBody(std::uint8_t id, const std::string& account, const std::string& password) {
        return Body(1, id).text(account, 25).text(password, 25).zeros(14);
    }
};

TEST_F(LoginSceneTest, BindsItsLayoutAndSetsUp) {
    ASSERT_NE(runLogin(), nullptr);
    EXPECT_TRUE(logged("loading.....successed!"));
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_TRUE(field("m_inputPassword")->isSecureTextEntry());
    EXPECT_TRUE(field("m_inputRegPsw")->isSecureTextEntry());
    EXPECT_TRUE(field("m_inputRegCnfPsw")->isSecureTextEntry());
    EXPECT_FALSE(field("m_inputAccount")->isSecureTextEntry());
    EXPECT_TRUE(node("m_btnTouristLogin")->isVisible());
    EXPECT_TRUE(node("m_lyrLogin")->isVisible());
    EXPECT_FALSE(node("m_lyrRegist")->isVisible());
    EXPECT_EQ(field("m_inputAccount")->getString(), "");
}

// Two records are saved so that the test can tell a lookup by name from taking the first one: bob
// is the second entry, and "second" must appear, not alice's "first".
TEST_F(LoginSceneTest, TheLastAccountAndItsSavedPasswordAreFilledIn) {
    SaveData* saved = SaveData::sharedData();
    saved->addUserInfo(0, "alice", "first");
    saved->addUserInfo(0, "bob", "second");
    saved->setLastActiveUser("bob");
    runLogin();
    EXPECT_EQ(field("m_inputAccount")->getString(), "bob");
    EXPECT_EQ(field("m_inputPassword")->getString(), "second");
}

// The name is still filled in from the last active user, but alice's password must not end up
// beside carol's name.
TEST_F(LoginSceneTest, ALastAccountWithoutASavedRecordLeavesThePasswordEmpty) {
    SaveData::sharedData()->addUserInfo(0, "alice", "first");
    SaveData::sharedData()->setLastActiveUser("carol");
    runLogin();
    EXPECT_EQ(field("m_inputAccount")->getString(), "carol");
    EXPECT_EQ(field("m_inputPassword")->getString(), "");
}

// The account is cut at each marker and the pieces are read as leading numbers; one piece from 0
// to 4999 is enough. For the marker followed by 9000, the marker again and 7, the pieces are 9000,
// which fails, and 7, which qualifies. Text without digits reads as 0, but a name that lacks the
// marker is refused even so.
TEST_F(LoginSceneTest, TheTestAccountRule) {
    const std::string m = "qa12345";
    struct Case {
        std::string account;
        bool applies;
    } cases[] = {
        {m, false},                     // the marker alone: no piece
        {m + "12", true},               // a number below 5000
        {m + "4999", true},             //
        {m + "5000", false},            // not below 5000
        {m + "-1", false},              // negative
        {"abc" + m + "x", true},        // text before it reads as 0
        {"player", false},              // no marker: the piece is the whole text
        {m + "9000" + m + "7", true},   // a later piece qualifies
        {m + "9000" + m + "x7", true},  // "x7" reads as 0
        {m + "99999999999", false},     // beyond 32 bits
        {"  42" + m, true},             // leading blanks allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        EXPECT_EQ(LoginScene::isTestAccount(c.account, m), c.applies);
    }
    // With no marker configured (the shipped default) nothing is a test account.
    for (const Case& c : cases) EXPECT_FALSE(LoginScene::isTestAccount(c.account, ""));
}

// The name is "qa12345" followed by 12, which the rule would accept if that marker were set.
// Without the setting it is an ordinary account, and its empty password is refused.
TEST_F(LoginSceneTest, WithoutAMarkerSettingATestAccountNameNeedsItsPassword) {
    runLogin();
    type(field("m_inputAccount"), "qa1234512");
    tap(node("m_loginBtn"));
    EXPECT_THAT(dialogMessages(), ElementsAre("请输入密码!"));
    // Gives a connect that was wrongly started the time to show up before the count is checked.
    stepFrames(10);
    EXPECT_EQ(m_peer.connectionCount(), 0u);
}

// The same name as in the test before, now with a marker set: 12 is below 5000, so the configured
// "z" goes out in place of the empty password field.
TEST_F(LoginSceneTest, AMarkerSettingSendsTheTestPasswordWithoutChannelsOrBusyOverlay) {
    // The settings are written before the screen runs. The peer's port goes with them so that the
    // login reaches the peer.
    writeConfig(m_peer.port(),
                "<key>TEST_ACCOUNT_MARKER</key><string>qa12345</string>"
                "<key>TEST_ACCOUNT_PASSWORD</key><string>z</string>");
    runLogin();
    type(field("m_inputAccount"), "qa1234512");
    tap(node("m_loginBtn"));
    EXPECT_FALSE(loadingShown());
    auto connection = awaitClientConnection();
    ASSERT_TRUE(connection);
    EXPECT_THAT(awaitBodies(*connection, 1), ElementsAre(loginBody(0, "qa1234512", "z")));
}

TEST_F(LoginSceneTest, EmptyFieldsAreRefusedInOrderAndNothingIsSent) {
    runLogin();
    tap(node("m_loginBtn"));
    EXPECT_THAT(dialogMessages(), ElementsAre("请输入用户名!")) << "an empty password adds nothing";
    // Guards the indexing below: with no dialog, dialogs()[0] would read past the end.
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogs()[0]->getNumberOfButtons(), 2);
    EXPECT_EQ(dialogs()[0]->buttonTitle(0), "OK");
    EXPECT_EQ(dialogs()[0]->buttonTitle(1), "Cancel");
    stepFrames(10);
    EXPECT_EQ(m_peer.connectionCount(), 0u);
}

// The checks cover the user name, then the password, then the repeat. Each row breaks a single
// rule; in the second the repeat is empty too, so the two match and the empty password is what
// gets reported.
TEST_F(LoginSceneTest, RegistrationChecksComeInOrder) {
    runLogin();
    tap(node("m_registerBtn"));
    EXPECT_FALSE(node("m_lyrLogin")->isVisible());
    EXPECT_TRUE(node("m_lyrRegist")->isVisible());
    struct Case {
        std::string user, password, repeat, message;
    } cases[] = {
        {"", "pw", "pw", "用户名不能为空！"},
        {"newbie", "", "", "密码不能为空"},
        {"newbie", "pw1", "pw2", "两次密码输入不一样！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // setString replaces what the row before left behind, where typing would add to it, and it
        // can also set a field to empty.
        field("m_inputRegUser")->setString(c.user);
        field("m_inputRegPsw")->setString(c.password);
        field("m_inputRegCnfPsw")->setString(c.repeat);
        tap(node("m_btnGoRegist"));
        EXPECT_THAT(dialogMessages(), ElementsAre(c.message));
        // The dialog has to be gone before the next row, whose check expects exactly one message.
        dialogs()[0]->dismiss(0, false);
        stepFrames(10);
    }
    EXPECT_EQ(m_peer.connectionCount(), 0u);
}

// The account field takes 12 bytes: "abcdefghijkl" fills it and the next letter is refused without
// changing the text. The registration name refuses Chinese characters, with a dialog.
TEST_F(LoginSceneTest, InputRules) {
    runLogin();
    engine::TextField* account = field("m_inputAccount");
    EXPECT_TRUE(type(account, "abcdefghijkl"));
    EXPECT_FALSE(type(account, "m")) << "a 13th byte is refused";
    EXPECT_EQ(account->getString(), "abcdefghijkl");
    ASSERT_TRUE(account->isAttachedWithIME());
    pressReturn();
    EXPECT_FALSE(account->isAttachedWithIME()) << "the line feed passes in a full field and closes the keyboard";

    engine::TextField* user = field("m_inputRegUser");
    tap(node("m_registerBtn"));
    EXPECT_FALSE(type(user, "名"));
    EXPECT_EQ(user->getString(), "");
    EXPECT_THAT(dialogMessages(), ElementsAre("不能包含中文字符!"));
    EXPECT_EQ(engine::TextField::getKeyboardOwner(), nullptr) << "every keyboard closes";
}

// Follows the whole exchange: login (1,0), success (1,5) with the account id, list request (1,11),
// version (1,12), list packets (1,13), and a packet with the last flag set that opens server
// selection. Packets without that flag leave the login screen running.
TEST_F(LoginSceneTest, TheLoginPathStoresTheAccountAndTheServerListAndOpensServerSelection) {
    // An old version and an old record are stored first, so that the checks at the end show the
    // new list replacing the old one: server 99 must not be among the twelve.
    SaveData::sharedData()->setServerListVersion(3);
    SaveData::sharedData()->addServerInfo(server(9, 99, "old"));
    runLogin();
    logIn("alice", "secret");
    EXPECT_TRUE(loadingShown());
    auto connection = awaitClientConnection();
    ASSERT_TRUE(connection);
    EXPECT_TRUE(logged("Sent Login Message"));
    EXPECT_THAT(awaitBodies(*connection, 1), ElementsAre(loginBody(0, "alice", "secret")));

    serverSends(*connection, Body(1, 5).i64(4242));
    EXPECT_EQ(GlobalData::sharedData()->getAccountID(), 4242);
    // The request carries 0 although version 3 is saved, so the stored version is not what is
    // sent.
    EXPECT_THAT(awaitBodies(*connection, 2)[1], Body(1, 11).u32(0).bytes());
    EXPECT_EQ(SaveData::sharedData()->getActiveUser()->getString(), "alice");
    EXPECT_EQ(SaveData::sharedData()->getLastActiveUser()->getString(), "alice");
    ASSERT_EQ(SaveData::sharedData()->getUserList().size(), 1u);
    EXPECT_EQ(SaveData::passwordOf(SaveData::sharedData()->getUserList()[0]), "secret");
    EXPECT_TRUE(loadingShown()) << "the busy overlay stays until the list is in";

    serverSends(*connection, Body(1, 12).u32(7));
    std::vector<SServerInfo> first, second;
    // The ids run on from one packet to the next, 1 to 6 in group 1 and 7 to 12 in group 2, so a
    // lost, doubled or reordered record breaks the id check below.
    for (std::uint16_t id = 1; id <= 6; ++id) first.push_back(server(1, id, "S" + std::to_string(id)));
    for (std::uint16_t id = 7; id <= 12; ++id) second.push_back(server(2, id, "S" + std::to_string(id)));
    serverSends(*connection, serverListPacket(first));
    serverSends(*connection, serverListPacket(second));
    EXPECT_EQ(runningScreen(), "LoginScene");
    // The closing packet carries a record of its own, server 13, to show that its flag ends the
    // list and its records are left out.
    serverSends(*connection, serverListPacket({server(3, 13, "ignored")}, true));
    ASSERT_TRUE(awaitScreen("SelectServerScene"));
    EXPECT_FALSE(loadingShown());

    // The store is restarted and loaded again before the list is read, so the checks are about
    // what was saved. The active user is set before load().
    restartStore();
    SaveData::sharedData()->setActiveUser("alice");
    SaveData::sharedData()->load();
    EXPECT_EQ(SaveData::sharedData()->getServerListVersion(), 7u);
    const std::vector<SServerInfo> list = SaveData::sharedData()->getServerList();
    ASSERT_EQ(list.size(), 12u) << "records of the closing packet are not read";
    // Index 0 must hold id 1 and name "S1", index 11 id 12 and "S12": the order of arrival is kept
    // across both packets.
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].serverID, i + 1);
        EXPECT_EQ(SaveData::nameOf(list[i]), "S" + std::to_string(i + 1));
    }
    EXPECT_TRUE(logged("ServerGroupID: 2, ServerID: 12, Server Name: S12"));
    // The password was sent and saved during this run, yet no log line may contain it.
    for (const std::string& line : logLines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

// A version of 0 means that no packets follow: the screen moves on at once, without waiting for a
// last flag, and neither the saved version 3 nor the saved record changes.
TEST_F(LoginSceneTest, VersionZeroKeepsTheSavedListAndGoesOn) {
    SaveData::sharedData()->setServerListVersion(3);
    SaveData::sharedData()->addServerInfo(server(9, 99, "kept"));
    auto connection = loginSent();
    ASSERT_TRUE(connection);
    serverSends(*connection, Body(1, 5).i64(1));
    serverSends(*connection, Body(1, 12).u32(0));
    ASSERT_TRUE(awaitScreen("SelectServerScene"));
    EXPECT_EQ(SaveData::sharedData()->getServerListVersion(), 3u);
    ASSERT_EQ(SaveData::sharedData()->getServerList().size(), 1u);
}

// A packet whose length does not fit its records counts for nothing, even where some records are
// complete. Dropping it does not end the exchange: the good packet after it is still taken, and
// the closing one opens server selection.
TEST_F(LoginSceneTest, AShortListPacketIsDroppedWhole) {
    auto connection = loginSent();
    ASSERT_TRUE(connection);
    serverSends(*connection, Body(1, 5).i64(1));
    serverSends(*connection, Body(1, 12).u32(2));
    Bytes shortPacket = serverListPacket({server(1, 1, "A"), server(1, 2, "B")});
    // One byte less cuts into server B, while server A stays complete. A must be missing from the
    // result all the same, which leaves server 3 alone.
    shortPacket.resize(shortPacket.size() - 1);
    serverSends(*connection, shortPacket);
    serverSends(*connection, Body(1, 13).u8(1));  // no last flag, no record
    serverSends(*connection, serverListPacket({server(1, 3, "C")}));
    serverSends(*connection, serverListPacket({}, true));
    ASSERT_TRUE(awaitScreen("SelectServerScene"));
    const std::vector<SServerInfo> list = SaveData::sharedData()->getServerList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].serverID, 3);
}

// The refusal (1,4) ends the wait for the login. A success that comes after it finds nothing
// awaited, so the account id stays 0 and no list request follows the one body already sent.
TEST_F(LoginSceneTest, AWrongPasswordShowsItsDialogAndClosesTheOverlay) {
    auto connection = loginSent("wrong");
    ASSERT_TRUE(connection);
    serverSends(*connection, Body(1, 4).u8(0));
    EXPECT_THAT(dialogMessages(), ElementsAre("帐号密码错误"));
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(logged("ucResult: 0"));
    // A login success no one asked for changes nothing.
    serverSends(*connection, Body(1, 5).i64(77));
    stepFrames(5);
    EXPECT_EQ(GlobalData::sharedData()->getAccountID(), 0);
    EXPECT_EQ(bodies(*connection).size(), 1u);
}

// While the login is out, these answers belong to other requests. Acting on them would show a
// registration dialog, fill in the guest account or open server selection, so the test checks that
// none of this happens and that the overlay stays for the login.
TEST_F(LoginSceneTest, RepliesNoOneAskedForAreIgnored) {
    auto connection = loginSent();
    ASSERT_TRUE(connection);
    // Not waiting for any of these: the login is out.
    serverSends(*connection, Body(1, 8).u8(0));
    serverSends(*connection, Body(1, 10).u8(0).text("guest", 25).text("pw", 25));
    serverSends(*connection, Body(1, 12).u32(0));
    serverSends(*connection, serverListPacket({}, true));
    stepFrames(20);
    EXPECT_EQ(runningScreen(), "LoginScene");
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_EQ(bodies(*connection).size(), 1u);
    EXPECT_TRUE(loadingShown());
}

TEST_F(LoginSceneTest, ShortAnswersAreLoggedAndDroppedWhileTheirRequestStaysOut) {
    enum class Start { Login, LoggedIn, Registration, QuickRegistration };
    // Each answer is one byte short of what its handler needs, and the logged size includes the 2
    // id bytes. The login success has 2 + 7 = 9 bytes where 10 are needed; the quick registration
    // has 2 + 1 + 25 + 24 = 52 where 53 are needed.
    struct Case {
        Start start;
        Bytes answer;
        LoginScene::Awaiting awaiting;
        const char* log;
    } cases[] = {
        {Start::Login, Body(1, 4), LoginScene::Awaiting::Login, "login result of 2 bytes dropped"},
        {Start::Login, Body(1, 5).zeros(7), LoginScene::Awaiting::Login, "login success of 9 bytes dropped"},
        {Start::LoggedIn, Body(1, 12).zeros(3), LoginScene::Awaiting::ServerListVersion,
         "server list version of 5 bytes dropped"},
        {Start::Registration, Body(1, 8), LoginScene::Awaiting::Registration, "registration result of 2 bytes dropped"},
        {Start::QuickRegistration, Body(1, 10).u8(0).text("guest", 25).zeros(24),
         LoginScene::Awaiting::QuickRegistration, "quick registration result of 52 bytes dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        std::shared_ptr<loopback::Connection> connection;
        // Both rows start with a sent login. LoggedIn goes one step further below, where a valid
        // success makes the screen ask for the server list.
        if (c.start == Start::Login || c.start == Start::LoggedIn) {
            connection = loginSent();
        } else {
            runLogin();
            if (c.start == Start::Registration) {
                tap(node("m_registerBtn"));
                type(field("m_inputRegUser"), "newbie");
                type(field("m_inputRegPsw"), "pw");
                type(field("m_inputRegCnfPsw"), "pw");
                tap(node("m_btnGoRegist"));
            } else {
                tap(node("m_btnTouristLogin"));
            }
            connection = awaitClientConnection();
            if (connection) awaitBodies(*connection, 1);
        }
        ASSERT_TRUE(connection);
        if (c.start == Start::LoggedIn) {
            serverSends(*connection, Body(1, 5).i64(1));
            // The second body is the list request. Once it has arrived, the screen awaits the
            // version, which is the state the short answer must meet.
            awaitBodies(*connection, 2);
        }
        // Both counts are taken just before the short answer. An answer that was acted on could
        // send another body, or open a connection as a quick registration does for its login.
        const std::size_t sent = bodies(*connection).size();
        const int connections = m_counter.connects;
        serverSends(*connection, c.answer);
        stepFrames(10);
        EXPECT_TRUE(loggedContaining(c.log));
        ASSERT_EQ(runningScreen(), "LoginScene");
        EXPECT_EQ(login()->getAwaiting(), c.awaiting);
        EXPECT_TRUE(loadingShown());
        EXPECT_THAT(dialogMessages(), IsEmpty());
        EXPECT_EQ(bodies(*connection).size(), sent);
        EXPECT_EQ(m_counter.connects, connections);
        // Ends the row: the director is reset and two frames run before the connection is closed,
        // and the next row begins with a new screen and a new connection.
        director()->reset();
        stepFrames(2);
        coreframework::CFNetwork::sharedNetwork()->disconnect();
    }
}

TEST_F(LoginSceneTest, AnswersWhileAnotherSceneRunsAreIgnored) {
    auto connection = loginSent();
    ASSERT_TRUE(connection);
    // Taken before the push, because login() looks at the running screen and could not find this
    // one afterwards. The pushed scene covers the login scene without destroying it.
    LoginScene* screen = login();
    director()->pushScene(engine::Scene::create());
    stepFrames(2);
    serverSends(*connection, Body(1, 4).u8(0));
    serverSends(*connection, Body(1, 15).u8(3));
    stepFrames(10);
    // Neither the wrong password nor the refusal ended the request, though both would have done so
    // with the login scene running.
    EXPECT_EQ(screen->getAwaiting(), LoginScene::Awaiting::Login);
    EXPECT_THAT(dialogMessages(), IsEmpty());
}

// Result 0 is success and 2 a name already in use; 9 gets the general failure text. A failure
// keeps the registration panel open with the typed name, so that the player can correct it.
TEST_F(LoginSceneTest, RegistrationOutcomes) {
    struct Case {
        std::uint8_t result;
        std::string message;
    } cases[] = {{0, "注册成功"}, {2, "用户已存在！"}, {9, "注册异常"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        runLogin();
        tap(node("m_registerBtn"));
        type(field("m_inputRegUser"), "newbie");
        type(field("m_inputRegPsw"), "pw");
        type(field("m_inputRegCnfPsw"), "pw");
        tap(node("m_btnGoRegist"));
        auto connection = awaitClientConnection();
        ASSERT_TRUE(connection);
        EXPECT_THAT(awaitBodies(*connection, 1), ElementsAre(loginBody(6, "newbie", "pw")));
        serverSends(*connection, Body(1, 8).u8(c.result));
        EXPECT_FALSE(loadingShown());
        ASSERT_THAT(dialogMessages(), ElementsAre(c.message));
        tap(dialogs()[0]->getButton(0));
        stepFrames(10);
        // Only the success dialog takes the player back to the login panel.
        EXPECT_EQ(node("m_lyrLogin")->isVisible(), c.result == 0);
        EXPECT_EQ(field("m_inputRegUser")->getString(), c.result == 0 ? "" : "newbie");
    }
}

// Needs two connections: one for the quick registration (1,9), and a second for the login that the
// screen starts by itself with the account from the answer. The overlay stays up for that login.
TEST_F(LoginSceneTest, QuickRegistrationLogsInWithTheGeneratedAccount) {
    runLogin();
    tap(node("m_btnTouristLogin"));
    EXPECT_TRUE(loadingShown());
    auto first = awaitClientConnection();
    ASSERT_TRUE(first);
    EXPECT_THAT(awaitBodies(*first, 1), ElementsAre(Body(1, 9).zeros(14).bytes()));
    // The account and password come in two 25-byte fields after the result byte. They go into the
    // input fields and then into the login body.
    serverSends(*first, Body(1, 10).u8(0).text("guest123", 25).text("s3cr3t", 25));
    EXPECT_EQ(field("m_inputAccount")->getString(), "guest123");
    EXPECT_EQ(field("m_inputPassword")->getString(), "s3cr3t");
    auto second = awaitClientConnection();
    ASSERT_TRUE(second) << "a new connection for the login";
    EXPECT_THAT(awaitBodies(*second, 1), ElementsAre(loginBody(0, "guest123", "s3cr3t")));
    EXPECT_TRUE(loadingShown());
}

// Results 1 and 2 have their own messages. Result 3 shows no dialog but still has to close the
// overlay, or the player would be stuck behind it.
TEST_F(LoginSceneTest, QuickRegistrationFailures) {
    struct Case {
        std::uint8_t result;
        std::vector<std::string> messages;
    } cases[] = {{1, {"异常!"}}, {2, {"账号重名!"}}, {3, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        runLogin();
        tap(node("m_btnTouristLogin"));
        auto connection = awaitClientConnection();
        ASSERT_TRUE(connection);
        awaitBodies(*connection, 1);
        // The 50 zeros stand in the place of the two 25-byte texts. Without them the answer would
        // be dropped as too short before its result is looked at.
        serverSends(*connection, Body(1, 10).u8(c.result).zeros(50));
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(dialogMessages(), c.messages);
        for (coreframework::CFDialog* d : dialogs()) d->dismiss(0, false);
        stepFrames(10);
    }
}

// Covers each refusal reason that is accepted, 1 to 3. Besides closing the overlay, the screen
// must go back to awaiting nothing.
TEST_F(LoginSceneTest, ARefusalEndsTheRequestAndClosesTheOverlay) {
    for (std::uint8_t reason : {1, 2, 3}) {
        SCOPED_TRACE(reason);
        auto connection = loginSent();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(loadingShown());
        serverSends(*connection, Body(1, 15).u8(reason));
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(login()->getAwaiting(), LoginScene::Awaiting::Nothing);
        stepFrames(10);
    }
}

// Reasons 0 and 4 lie just outside the accepted range of 1 to 3, and the first refusal has no
// reason byte at all. The login stays awaited, which the wrong password answer at the end confirms
// by showing its dialog.
TEST_F(LoginSceneTest, ARefusalTooShortOrOfAnotherReasonIsDroppedAndTheLoginStaysOut) {
    auto connection = loginSent();
    ASSERT_TRUE(connection);
    for (const Bytes& refusal : {Body(1, 15).bytes(), Body(1, 15).u8(0).bytes(), Body(1, 15).u8(4).bytes()}) {
        serverSends(*connection, refusal);
        EXPECT_TRUE(loadingShown());
        EXPECT_EQ(login()->getAwaiting(), LoginScene::Awaiting::Login);
    }
    EXPECT_TRUE(logged("LoginScene: refusal of 2 bytes dropped"));
    EXPECT_TRUE(logged("LoginScene: refusal with reason 0 dropped"));
    EXPECT_TRUE(logged("LoginScene: refusal with reason 4 dropped"));
    serverSends(*connection, Body(1, 4).u8(0));
    EXPECT_FALSE(loadingShown()) << "its answer still ends it";
    EXPECT_THAT(dialogMessages(), ElementsAre("帐号密码错误"));
}

TEST_F(LoginSceneTest, ConnectionsToOtherHostsSendNothingAndANewRequestReplacesThePendingOne) {
    runLogin();
    logIn("alice", "one");
    // No frame has run: the connect is still on its way.
    ASSERT_TRUE(login()->hasPendingRequest());
    // The first call differs from the configured server in the host, the second in the port. Both
    // have to match before the pending request is sent, otherwise the password would go to another
    // server.
    login()->onSocketConnected("127.0.0.2", m_peer.port());
    login()->onSocketConnected("127.0.0.1", m_peer.port() + 1);
    EXPECT_TRUE(login()->hasPendingRequest()) << "nothing sent for another host or port";
    EXPECT_FALSE(logged("Sent Login Message"));

    LoadingDialog::sharedDialog()->dismiss(0, false);
    // Replaces "one", so that the password in the body tells which of the two requests went out.
    field("m_inputPassword")->setString("two");
    tap(node("m_loginBtn"));
    std::vector<std::shared_ptr<loopback::Connection>> connections;
    // The body may arrive on any of the connections opened so far, so they are gathered across
    // calls, with a wait of 0 that does not block. The list of bodies is built anew on each call,
    // which keeps a body from being counted twice.
    auto allBodies = [&] {
        while (auto c = m_peer.awaitConnection(loopback::Millis(0))) connections.push_back(c);
        std::vector<Bytes> out;
        for (auto& c : connections)
            for (const Bytes& b : bodies(*c)) out.push_back(b);
        return out;
    };
    ASSERT_TRUE(stepUntil([&] { return !allBodies().empty(); }));
    // The first body ends the wait above. These frames give the older request time to arrive as
    // well, if it had not been replaced.
    stepFrames(10);
    EXPECT_THAT(allBodies(), ElementsAre(loginBody(0, "alice", "two"))) << "only the newer request goes out";
}

// The peer stops listening before the tap, so the connect fails. The pending request must go with
// it, or a later connection to the same server would send an old login.
TEST_F(LoginSceneTest, ALostConnectionClosesTheOverlayAndDropsThePendingRequest) {
    runLogin();
    m_peer.stopListening();
    logIn("alice", "secret");
    ASSERT_TRUE(stepUntil([] { return !loadingShown(); }));
    EXPECT_FALSE(login()->hasPendingRequest());
}

// A second press while the dialog is open adds no other. After a cancel the screen must no longer
// hold on to the closed dialog, or the next press of the back key would show nothing. Button 0
// cancels and button 1 ends the program.
TEST_F(LoginSceneTest, TheBackKeyAsksOnceAndCancelForgetsTheDialog) {
    runLogin();
    pressBack();
    pressBack();
    EXPECT_THAT(dialogMessages(), ElementsAre("是否退出程序？"));
    coreframework::CFDialog* exit = dialogs()[0];
    EXPECT_EQ(exit->getTag(), LoginScene::kExitDialogTag);
    EXPECT_EQ(exit->buttonTitle(0), "取消");
    EXPECT_EQ(exit->buttonTitle(1), "确定");
    tap(exit->getButton(0));
    stepFrames(10);
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_FALSE(director()->isEnded());
    pressBack();
    ASSERT_THAT(dialogMessages(), ElementsAre("是否退出程序？"));
    tap(dialogs()[0]->getButton(1));
    EXPECT_TRUE(director()->isEnded());
}

// A tap on the password field moves the keyboard there, while one at (20, 300), outside both
// fields, closes it.
TEST_F(LoginSceneTest, ATouchOutsideTheLoginFieldsClosesTheKeyboard) {
    runLogin();
    tap(field("m_inputAccount"));
    EXPECT_TRUE(field("m_inputAccount")->isAttachedWithIME());
    tap(field("m_inputPassword"));
    EXPECT_TRUE(field("m_inputPassword")->isAttachedWithIME());
    tapAt(engine::Point(20, 300));
    EXPECT_TRUE(logged("touch!!!"));
    EXPECT_EQ(engine::TextField::getKeyboardOwner(), nullptr);
}

}  // namespace
