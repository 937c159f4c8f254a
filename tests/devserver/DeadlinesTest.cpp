// Idle and slow clients on the server's clock: connections that go quiet,
// frames that never come whole, heartbeats left unanswered and server choices
// taken up too late are closed; at the connection cap the oldest idle
// connection gives way to a newcomer.

#include "Shell/ApplicationConfig.h"
#include "DevServerFixture.h"
#include "engine/io/FileUtils.h"
#include "loopback/Framing.h"

namespace devtest {
namespace {

using std::chrono::seconds;

class DeadlinesTest : public DevServerTest {
protected:
    void SetUp() override { startServerOnTestClock(); }

    // Whether the server has closed the connection. After advanceClock the
    // server has already closed what it closes: a short wait tells.
    static bool closed(TestClient& client) { return client.awaitClosed(Millis(50)); }
    // The server has read what was sent on every connection.
    void sync() { server().clockMoved(); }
};

TEST_F(DeadlinesTest, AConnectionThatSendsNothingIsClosedAfterTheIdleTimeout) {
    TestClient quiet(accountPort());
    TestClient talking(accountPort());
    registerAndLogin(talking, "alice");
    advanceClock(seconds(30));
    EXPECT_NE(login(talking, "alice"), 0);
    advanceClock(seconds(29));
    EXPECT_FALSE(closed(quiet)) << "59 s of silence";
    advanceClock(seconds(1));
    EXPECT_TRUE(closed(quiet));
    EXPECT_FALSE(closed(talking)) << "it spoke 30 s ago";
    EXPECT_TRUE(logHas("] disconnected: sent nothing for 60 s"));
    advanceClock(seconds(30));
    EXPECT_TRUE(closed(talking));
}

TEST_F(DeadlinesTest, AFrameThatIsNotWholeWithinTheFrameTimeoutClosesItsConnection) {
    TestClient slow(accountPort());
    TestClient steady(accountPort());
    registerAndLogin(steady, "alice");
    const Bytes login = loopback::frame(loginRequest("alice", "pw").data());
    const Bytes half(login.begin(), login.begin() + 30);
    const Bytes rest(login.begin() + 30, login.end());

    slow.sendRaw({66, 0, 1});  // a length prefix and one byte
    sync();
    advanceClock(seconds(4));
    slow.sendRaw(Bytes(10, 0));  // more of the same frame: its clock runs on
    steady.sendRaw(half);
    sync();
    advanceClock(seconds(1));
    EXPECT_TRUE(closed(slow));
    EXPECT_TRUE(logHas("] disconnected: a frame not whole within 5 s (13 of 68 bytes)"));

    // Each frame within its time, however slow the whole: served.
    advanceClock(seconds(3));
    EXPECT_FALSE(closed(steady));
    steady.sendRaw(rest);
    steady.expect(msg::kLoginAccepted, 10);
    steady.sendRaw(half);
    sync();
    advanceClock(seconds(4));
    steady.sendRaw(rest);
    steady.expect(msg::kLoginAccepted, 10);
}

TEST_F(DeadlinesTest, AGameSessionThatStopsAnsweringHeartbeatsIsClosed) {
    startServerOnTestClock([](devserver::ServerOptions& options) { options.heartbeatInterval = seconds(10); });
    auto answering = gatewaySession("alice");
    auto silent = gatewaySession("bob");
    // Asked at 10, 20 and 30 s; the silent session owes since 10 s.
    for (int second = 10; second <= 30; second += 10) {
        advanceClock(seconds(10));
        EXPECT_EQ(answering->expect(msg::kHeartbeatAsk, 2), (Bytes{12, 0})) << second;
        EXPECT_EQ(silent->expect(msg::kHeartbeatAsk, 2), (Bytes{12, 0})) << second;
        answering->send(headOnly(msg::kHeartbeatAnswer));
        sync();
    }
    EXPECT_FALSE(closed(*silent)) << "20 s unanswered";
    advanceClock(seconds(10));
    EXPECT_TRUE(closed(*silent));
    EXPECT_TRUE(logHas("] disconnected: a heartbeat unanswered for 30 s"));
    EXPECT_EQ(answering->expect(msg::kHeartbeatAsk, 2), (Bytes{12, 0})) << "the answering session serves on";
}

TEST_F(DeadlinesTest, AServerChoiceAdmitsItsAccountOnceWithinTheAdmissionTimeout) {
    auto chooseAndWait = [&](const std::string& name, seconds wait) {
        TestClient account(accountPort());
        std::int64_t id = login(account, name);
        if (!id) id = registerAndLogin(account, name);
        chooseServer(account, id);
        account.close();
        advanceClock(wait);
        return id;
    };
    const std::int64_t alice = chooseAndWait("alice", seconds(61));
    TestClient late(gatewayPort());
    late.send(gatewayLoginRequest(alice));
    EXPECT_TRUE(late.awaitClosed()) << "a stale admission is refused";
    EXPECT_TRUE(
        logHas("gateway login refused for account " + std::to_string(alice) + ": its server choice has expired"));

    chooseAndWait("alice", seconds(59));
    TestClient inTime(gatewayPort());
    inTime.send(gatewayLoginRequest(alice));
    inTime.expect(msg::kGatewayLoginResult, 48);
    TestClient again(gatewayPort());
    again.send(gatewayLoginRequest(alice));
    EXPECT_TRUE(again.awaitClosed()) << "used once";
    EXPECT_TRUE(logHas("gateway login refused for account " + std::to_string(alice) +
                       ": it chose no server at the account server"));
}

TEST_F(DeadlinesTest, AtTheCapTheOldestIdleConnectionGivesWayAndOnlyABusyServerRefuses) {
    constexpr std::size_t kCap = devserver::DevServer::kMaxConnections;
    TestClient player(accountPort());
    const std::int64_t id = registerAndLogin(player, "alice");
    std::vector<std::unique_ptr<TestClient>> idle;
    for (std::size_t i = 1; i < kCap; ++i) {
        idle.push_back(std::make_unique<TestClient>(i % 2 ? accountPort() : gatewayPort()));
        advanceClock(Millis(1));  // each a little less silent than the one before
    }
    sync();
    EXPECT_FALSE(logHas("gave way"));

    // Two newcomers: the two idle connections silent longest give way, not
    // the player, who logged in first and has been silent longer still.
    TestClient first(accountPort());
    TestClient second(gatewayPort());
    sync();
    EXPECT_TRUE(closed(*idle[0]));
    EXPECT_TRUE(closed(*idle[1]));
    EXPECT_FALSE(closed(*idle[2]));
    EXPECT_EQ(login(player, "alice"), id);
    first.send(registerRequest("bob", "pw"));
    EXPECT_EQ(first.expect(msg::kRegisterResult, 3), (Bytes{1, 8, 0}));
    EXPECT_TRUE(logHas("] disconnected: gave way to a new connection (128 open)"));

    // Every connection busy in a frame: none is idle, a newcomer is refused.
    player.sendRaw({66, 0});
    first.sendRaw({66, 0});
    second.sendRaw({10, 0});
    for (std::size_t i = 2; i < idle.size(); ++i) idle[i]->sendRaw({2, 0});
    sync();
    TestClient refused(accountPort());
    EXPECT_TRUE(refused.awaitClosed());
    EXPECT_TRUE(logHas("devserver: refused a connection on the account port: too many, none idle"));
    // Their frames run out of time: room again.
    advanceClock(seconds(5));
    TestClient welcome(accountPort());
    welcome.send(registerRequest("carol", "pw"));
    EXPECT_EQ(welcome.expect(msg::kRegisterResult, 3), (Bytes{1, 8, 0}));
}

TEST(ServerOptionsTest, TheIdleTimeoutStaysAboveTheHeartbeatAndTheClientsOwnTimeout) {
    const devserver::ServerOptions options;
    EXPECT_LT(options.heartbeatInterval, options.idleTimeout);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::vector<std::string> paths = files->getSearchPaths();
    files->setSearchPaths({FC_DEVSERVER_RESOURCES});
    ApplicationConfig::releaseConfig();
    const int clientTimeout = ApplicationConfig::sharedConfig()->getServerTimeout();
    ApplicationConfig::releaseConfig();
    files->setSearchPaths(paths);
    EXPECT_GT(clientTimeout, 0);
    EXPECT_LT(seconds(clientTimeout), options.idleTimeout);
}

}  // namespace
}  // namespace devtest
