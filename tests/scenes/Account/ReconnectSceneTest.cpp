/*
 * Plays the reconnect chain against two loopback peers, the account server and the gateway. The
 * scene logs in with the saved account, asks for the server list, selects the last used server
 * from it, takes the gateway address and logs in there, which leads to a game screen or to
 * character creation. Each step waits for the answer to the one before. The helpers stop partway
 * along this chain, so a test can begin at the step it is about.
 */
#include <gmock/gmock.h>

#include "Scenes/Account/ReconnectScene.h"
#include "engine/ui/ControlButton.h"
#include "scenes/ScenesFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The account server hands out this id in (1,5); the scene has to repeat it when it selects a
// server and when it logs in at the gateway.
constexpr std::int64_t kAccount = 777;

class ReconnectSceneTest : public ScenesTest {
protected:
    // Two accounts are saved so that the active one has to be picked by name. Its password has 32
    // characters, more than the login field takes. Server 7 is the one the scene looks for in the
    // list packets.
    void SetUp() override {
        ScenesTest::SetUp();
        SaveData* saved = SaveData::sharedData();
        saved->addUserInfo(0, "first", "one");
        saved->addUserInfo(0, "second", "a-password-longer-than-its-field");
        saved->setActiveUser("second");
        saved->setLastUsedServer(7);
    }
    ReconnectScene* runReconnect() {
        runScene(ReconnectScene::scene());
        return screen<ReconnectScene>();
    }
    // Up to the first (1,11): the login accepted.
    std::shared_ptr<loopback::Connection> loggedIn() {
        // Runs a new scene on each call. A missing connection is returned as null, so callers
        // assert the result before using it.
        runReconnect();
        auto account = awaitClientConnection();
        if (!account) return account;
        awaitBodies(*account, 1);
        serverSends(*account, Body(1, 5).i64(kAccount));
        awaitBodies(*account, 2);
        return account;
    }
    // Up to (11,0) on the gateway.
    std::shared_ptr<loopback::Connection> atGateway() {
        // Server 7 is listed in group 3, and the third body is the selection (1,14). The reply
        // (1,3) carries the account id, the address in 16 bytes and the port of m_gateway, which
        // makes the scene open its second connection.
        auto account = loggedIn();
        if (!account) return account;
        serverSends(*account, serverListPacket({server(3, 7, "seven")}));
        awaitBodies(*account, 3);
        serverSends(*account, Body(1, 3).i64(kAccount).text("127.0.0.1", 16).u16(m_gateway.port()));
        auto gateway = awaitGateway();
        if (gateway) awaitBodies(*gateway, 1);
        return gateway;
    }
    // Frames run until the number of connects passes the one last noted, and the new number is
    // noted so that the same connect does not count twice. The connection itself is then taken
    // from the gateway's peer.
    std::shared_ptr<loopback::Connection> awaitGateway() {
        stepUntil([&] { return m_counter.connects > m_seenConnects; });
        m_seenConnects = m_counter.connects;
        return m_gateway.awaitConnection();
    }
    // The selection as it must arrive: 2 id bytes, two 8-byte numbers, one byte for the group and
    // two for the server id, 21 bytes together.
    static Bytes selectServer(std::uint8_t group, std::uint16_t id) {
        return Body(1, 14).i64(kAccount).i64(1).u8(group).u16(id);
    }

    // A peer of its own keeps gateway traffic apart from the account server's, so bodies are
    // counted separately for each.
    loopback::Peer m_gateway;
};

// The 32-character password is cut to 24 characters, which leaves one byte of its 25-byte field.
TEST_F(ReconnectSceneTest, TheActiveAccountLogsInWithItsOwnPasswordOnce) {
    ReconnectScene* reconnect = runReconnect();
    ASSERT_NE(reconnect, nullptr);
    EXPECT_TRUE(loadingShown());
    auto account = awaitClientConnection();
    ASSERT_TRUE(account);
    EXPECT_THAT(awaitBodies(*account, 1),
                ElementsAre(Body(1, 0).text("second", 25).text("a-password-longer-than-i", 25).zeros(14).bytes()));
    EXPECT_TRUE(logged("Sent Login Message"));
    EXPECT_FALSE(reconnect->hasPendingMessage()) << "the request with the clear password is gone once sent";
    // Reports the same host and port as connected once more, by hand; with the request gone there
    // must be nothing left to send.
    reconnect->onSocketConnected("127.0.0.1", m_peer.port());
    stepFrames(5);
    EXPECT_EQ(bodies(*account).size(), 1u) << "a later connection does not send it again";
    // The search uses the start of the password, so it finds the full text as well as the cut one.
    for (const std::string& line : logLines()) EXPECT_EQ(line.find("a-password"), std::string::npos) << line;
}

// The rows put server 7 at different places in a packet. If it is listed twice the later record
// decides, so groups 5 and 6 give 6. If it is missing, the scene sends nothing and waits for
// another packet.
TEST_F(ReconnectSceneTest, EveryRecordOfAListPacketIsSearched) {
    struct Case {
        const char* what;
        std::vector<SServerInfo> servers;
        int group;  // -1: nothing sent
    } cases[] = {
        {"third of three", {server(1, 1, "a"), server(1, 2, "b"), server(4, 7, "c")}, 4},
        {"seventh of eight",
         {server(1, 1, ""), server(1, 2, ""), server(1, 3, ""), server(1, 4, ""), server(1, 5, ""), server(1, 6, ""),
          server(9, 7, ""), server(1, 8, "")},
         9},
        {"the last of two wins", {server(5, 7, ""), server(6, 7, "")}, 6},
        {"not in the packet", {server(1, 1, ""), server(1, 2, "")}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto account = loggedIn();
        ASSERT_TRUE(account);
        EXPECT_THAT(bodies(*account)[1], Body(1, 11).u32(0).bytes());
        serverSends(*account, serverListPacket(c.servers));
        stepFrames(5);
        if (c.group < 0) {
            // Still two bodies, the login and the list request, so no selection was made.
            EXPECT_EQ(bodies(*account).size(), 2u);
            // A later packet is searched the same way.
            serverSends(*account, serverListPacket({server(2, 7, "")}));
            EXPECT_THAT(awaitBodies(*account, 3)[2], selectServer(2, 7));
        } else {
            EXPECT_THAT(awaitBodies(*account, 3)[2], selectServer(static_cast<std::uint8_t>(c.group), 7));
            EXPECT_EQ(GlobalData::sharedData()->getServerGroup(), c.group);
            EXPECT_EQ(GlobalData::sharedData()->getServerID(), 7);
        }
        // The scene is reset before the connection closes, so that the next row logs in afresh.
        director()->reset();
        stepFrames(2);
        coreframework::CFNetwork::sharedNetwork()->disconnect();
    }
}

TEST_F(ReconnectSceneTest, AShortListPacketIsDropped) {
    auto account = loggedIn();
    ASSERT_TRUE(account);
    Bytes packet = serverListPacket({server(1, 1, ""), server(4, 7, "")});
    // The missing byte belongs to the record of server 7. The packet is dropped, so no selection
    // follows as a third body.
    packet.resize(packet.size() - 1);
    serverSends(*account, packet);
    stepFrames(5);
    EXPECT_EQ(bodies(*account).size(), 2u);
}

// Sends answers that are too short at several steps of the chain. Each must leave the step and the
// number of sent bodies as they were, and the complete answer sent next must still move the chain
// on.
TEST_F(ReconnectSceneTest, ShortAnswersAreLoggedAndDroppedAndTheChainWaitsOn) {
    ReconnectScene* reconnect = runReconnect();
    ASSERT_NE(reconnect, nullptr);
    auto account = awaitClientConnection();
    ASSERT_TRUE(account);
    awaitBodies(*account, 1);
    serverSends(*account, Body(1, 4));
    serverSends(*account, Body(1, 5).zeros(7));
    stepFrames(5);
    EXPECT_TRUE(loggedContaining("login result of 2 bytes dropped"));
    EXPECT_TRUE(loggedContaining("login success of 9 bytes dropped"));
    EXPECT_EQ(runningScreen(), "ReconnectScene");
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_EQ(reconnect->getStep(), ReconnectBase::Step::LoggingIn);
    EXPECT_EQ(bodies(*account).size(), 1u);

    serverSends(*account, Body(1, 5).i64(kAccount));
    awaitBodies(*account, 2);
    serverSends(*account, Body(1, 13).u8(1));
    serverSends(*account, Body(1, 17));
    stepFrames(5);
    EXPECT_TRUE(loggedContaining("server list packet of 3 bytes dropped"));
    EXPECT_TRUE(loggedContaining("server list refresh of 2 bytes dropped"));
    EXPECT_EQ(reconnect->getStep(), ReconnectBase::Step::AwaitingServerList);
    EXPECT_EQ(bodies(*account).size(), 2u);

    serverSends(*account, serverListPacket({server(3, 7, "seven")}));
    awaitBodies(*account, 3);
    serverSends(*account, Body(1, 3).i64(kAccount).text("127.0.0.1", 16).u16(m_gateway.port()));
    auto gateway = awaitGateway();
    ASSERT_TRUE(gateway);
    awaitBodies(*gateway, 1);
    // Has 2 + 8 = 10 bytes: the byte that tells whether a character exists and the 37-byte name
    // are missing.
    serverSends(*gateway, Body(11, 3).i64(kAccount));
    stepFrames(5);
    EXPECT_TRUE(loggedContaining("gateway login answer of 10 bytes dropped"));
    EXPECT_EQ(reconnect->getStep(), ReconnectBase::Step::AwaitingGatewayLogin);
    EXPECT_EQ(bodies(*gateway).size(), 1u);
    EXPECT_TRUE(loadingShown());
}

// The byte in (1,17) decides: 0 changes nothing, 1 makes the scene send the list request again.
TEST_F(ReconnectSceneTest, ARefreshAsksForTheListAgain) {
    auto account = loggedIn();
    ASSERT_TRUE(account);
    serverSends(*account, Body(1, 17).u8(0));
    stepFrames(5);
    EXPECT_EQ(bodies(*account).size(), 2u);
    serverSends(*account, Body(1, 17).u8(1));
    EXPECT_THAT(awaitBodies(*account, 3)[2], Body(1, 11).u32(0).bytes());
}

// After the gateway login the scene sends (11,1) and keeps the overlay until (21,84) arrives. The
// screen then depends on the stored data: the main screen by default, the world map with the
// forced mission, and catching a pet when there is an egg as well.
TEST_F(ReconnectSceneTest, TheGatewayLoginAndTheFirstGameScreen) {
    struct Case {
        bool eggs;
        bool forced;
        const char* screen;
    } cases[] = {{false, false, "MainScene"}, {false, true, "WorldMapScene"}, {true, true, "CatchPetScene"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // The shared data outlives a row, so it is emptied first. Pets and missions are added
        // before the chain runs.
        GlobalData::sharedData()->clear();
        if (c.eggs) GlobalData::sharedData()->addPetInfo(1);
        if (c.forced) {
            SMissionInfo first{};
            first.kind = 1;
            first.missionId = 100001;
            GlobalData::sharedData()->addMissionInfo(first);
        }
        auto gateway = atGateway();
        ASSERT_TRUE(gateway);
        EXPECT_THAT(bodies(*gateway), ElementsAre(Body(11, 0).i64(kAccount).bytes()));
        serverSends(*gateway, Body(11, 3).i64(kAccount).u8(0).text("hero", 37));
        EXPECT_THAT(awaitBodies(*gateway, 2)[1], Body(11, 1).bytes());
        EXPECT_TRUE(loadingShown());
        serverSends(*gateway, Body(21, 84).zeros(8));
        EXPECT_FALSE(loadingShown());
        ASSERT_TRUE(awaitScreen(c.screen));
        director()->reset();
        stepFrames(2);
        coreframework::CFNetwork::sharedNetwork()->disconnect();
    }
}

// The byte after the account id is 1 here, where an existing character has 0. The chain ends
// there: (11,1) is not sent, so the gateway sees the login alone.
TEST_F(ReconnectSceneTest, AnAccountWithoutACharacterGoesToCreation) {
    auto gateway = atGateway();
    ASSERT_TRUE(gateway);
    serverSends(*gateway, Body(11, 3).i64(kAccount).u8(1).text("", 37));
    EXPECT_FALSE(loadingShown());
    ASSERT_TRUE(awaitScreen("CreateScene"));
    EXPECT_EQ(bodies(*gateway).size(), 1u);
}

// The dialog has to outlive the change of scene, or the player would land on the login screen
// without learning why. Its button must still work there.
TEST_F(ReconnectSceneTest, ARefusedLoginReturnsToTheLoginScreenWithTheRefusal) {
    runReconnect();
    auto account = awaitClientConnection();
    ASSERT_TRUE(account);
    awaitBodies(*account, 1);
    serverSends(*account, Body(1, 4).u8(0));
    EXPECT_FALSE(loadingShown());
    ASSERT_TRUE(awaitScreen("LoginScene"));
    EXPECT_THAT(dialogMessages(), ElementsAre("帐号密码错误"));
    tap(dialogs()[0]->getButton(0));
    stepFrames(10);
    EXPECT_THAT(dialogMessages(), IsEmpty()) << "the carried dialog still takes its press";
}

TEST_F(ReconnectSceneTest, ARefusalOfTheAccountServerGoesToTheLoginScreenWithItsDialog) {
    auto account = loggedIn();
    ASSERT_TRUE(account);
    serverSends(*account, serverListPacket({server(3, 7, "seven")}));
    awaitBodies(*account, 3);
    // As the application shows it, on the running scene.
    auto* refusal = coreframework::CFDialog::create("Dialog/dlg_bg.png", "Dialog/dlg_btn_other.png", nullptr, "提示",
                                                    "服务器维护中", "OK", nullptr);
    refusal->show(runningScene(), engine::Point(0, 0));
    serverSends(*account, Body(1, 15).u8(2));
    EXPECT_FALSE(loadingShown());
    ASSERT_TRUE(awaitScreen("LoginScene"));
    EXPECT_THAT(dialogMessages(), ElementsAre("服务器维护中"));
}

// One refusal has no reason byte, the others carry 0 and 200. None of them may end the chain,
// which the gateway address sent afterwards proves by still opening a connection.
TEST_F(ReconnectSceneTest, ARefusalTooShortOrOfAnotherReasonIsDroppedAndTheChainGoesOn) {
    auto account = loggedIn();
    ASSERT_TRUE(account);
    serverSends(*account, serverListPacket({server(3, 7, "seven")}));
    awaitBodies(*account, 3);
    for (const Bytes& refusal : {Body(1, 15).bytes(), Body(1, 15).u8(0).bytes(), Body(1, 15).u8(200).bytes()}) {
        serverSends(*account, refusal);
        EXPECT_TRUE(loadingShown());
        EXPECT_EQ(runningScreen(), "ReconnectScene");
    }
    EXPECT_TRUE(logged("ReconnectBase: refusal of 2 bytes dropped"));
    EXPECT_TRUE(logged("ReconnectBase: refusal with reason 200 dropped"));
    serverSends(*account, Body(1, 3).i64(kAccount).text("127.0.0.1", 16).u16(m_gateway.port()));
    auto gateway = awaitGateway();
    ASSERT_TRUE(gateway) << "the gateway address is still taken";
    EXPECT_EQ(awaitBodies(*gateway, 1).size(), 1u);
}

// Without a saved record there is no password to log in with, so the scene gives up before it
// connects to anything.
TEST_F(ReconnectSceneTest, AnActiveAccountThatIsNotSavedGoesToTheLoginScreen) {
    SaveData::sharedData()->setActiveUser("nobody");
    runReconnect();
    ASSERT_TRUE(awaitScreen("LoginScene"));
    EXPECT_EQ(m_peer.connectionCount(), 0u);
}

}  // namespace
