// The account server: registration, login, quick registration, the server
// list and the choice of a game server, over real loopback connections.

#include "DevServerFixture.h"
#include "Shell/SaveData.h"

namespace devtest {
namespace {

using AccountServerTest = DevServerTest;

// Ids are handed out one after another from the first account id. A second account can register
// and log in on the same connection, and alice later gets her first id back.
TEST_F(AccountServerTest, RegisteredAccountsLogInWithTheirOwnIds) {
    TestClient client(accountPort());
    const std::int64_t first = registerAndLogin(client, "alice", "wonder");
    const std::int64_t second = registerAndLogin(client, "bob", "builder");
    EXPECT_EQ(first, devserver::AccountStore::kFirstAccountId);
    EXPECT_EQ(second, first + 1);

    // The accepted login, byte for byte.
    client.send(loginRequest("alice", "wonder", "000023", "000001"));
    // Two head bytes, then the id in eight bytes, lowest first: an id of 300 would be 44, 1 and
    // six zeros.
    Bytes expected{1, 5};
    for (int i = 0; i < 8; ++i) expected.push_back(static_cast<std::uint8_t>(first >> (8 * i)));
    EXPECT_EQ(client.expect(msg::kLoginAccepted, 10), expected);
}

TEST_F(AccountServerTest, WrongLoginsAreRefusedWithResultZero) {
    TestClient client(accountPort());
    registerAndLogin(client, "alice", "wonder");
    // A wrong password, an unknown name and empty fields all get the same three bytes, so a client
    // can't tell from the answer which part was wrong.
    const struct {
        const char* name;
        const char* password;
    } cases[] = {{"alice", "wander"}, {"alice", ""}, {"alice", "wonder2"}, {"nobody", "wonder"}, {"", ""}};
    for (const auto& c : cases) {
        client.send(loginRequest(c.name, c.password));
        EXPECT_EQ(client.expect(msg::kLoginRefused, 3), (Bytes{1, 4, 0})) << c.name << " / " << c.password;
    }
    // The connection stays usable after a refusal.
    EXPECT_NE(login(client, "alice", "wonder"), 0);
}

TEST_F(AccountServerTest, RegistrationResults) {
    TestClient client(accountPort());
    registerAndLogin(client, "alice", "wonder");
    // Result 0 means registered, 1 a name or password that is not acceptable, 2 a name already
    // taken, whatever the password. The fields are 25 bytes wide with a terminator, so 24
    // characters is the longest text.
    const struct {
        std::string name;
        std::string password;
        std::uint8_t result;
    } cases[] = {
        {"alice", "other", 2},              // exists
        {"", "pw", 1},                      // no name
        {"carol", "", 1},                   // no password
        {"tab\tname", "pw", 1},             // a control byte
        {std::string(24, 'n'), "pw", 0},    // the longest name that fits its field
        {"dave", std::string(24, 'p'), 0},  // the longest password
    };
    for (const auto& c : cases) {
        client.send(registerRequest(c.name, c.password));
        EXPECT_EQ(client.expect(msg::kRegisterResult, 3), (Bytes{1, 8, c.result})) << c.name;
    }

    // A name filling its whole field, without its terminator, is refused.
    client.send(devserver::messageOf(msg::kRegister).text(std::string(25, 'x'), 25).text("pw", 25).zeros(14));
    EXPECT_EQ(client.expect(msg::kRegisterResult, 3), (Bytes{1, 8, 1}));
    EXPECT_EQ(login(client, std::string(24, 'x'), "pw"), 0);
}

TEST_F(AccountServerTest, QuickRegistrationHandsOutAnAccountThatLogsIn) {
    TestClient client(accountPort());
    client.send(quickRegisterRequest("000023", "000001"));
    // 53 bytes: two head bytes, the result at 2, the name at 3 and the password at 28, both in
    // 25-byte fields.
    const Bytes reply = client.expect(msg::kQuickRegisterResult, 53);
    ASSERT_FALSE(reply.empty());
    const CFMessageReader in(reply.data(), reply.size());
    EXPECT_EQ(in.u8(2), 0);
    const std::string name = in.text(3, 25);
    const std::string password = in.text(28, 25);
    EXPECT_EQ(name.rfind("guest", 0), 0u) << name;
    EXPECT_EQ(password.size(), 8u);

    // A second connection shows that the account is kept by the server and not tied to the
    // connection that asked for it.
    TestClient again(accountPort());
    EXPECT_NE(login(again, name, password), 0);
    EXPECT_EQ(login(again, name, password + "x"), 0);
    // Two quick registrations give two accounts.
    again.send(quickRegisterRequest());
    const Bytes second = again.expect(msg::kQuickRegisterResult, 53);
    EXPECT_NE(CFMessageReader(second.data(), second.size()).text(3, 25), name);
}

TEST_F(AccountServerTest, ServerListComesInPacketsOfSixThenAClosingPacket) {
    TestClient client(accountPort());
    registerAndLogin(client, "alice");
    client.send(serverListRequest());
    // One request brings several messages in a fixed order: the version, the packets with servers,
    // then the closing packet.
    EXPECT_EQ(client.expect(msg::kServerListVersion, 6), (Bytes{1, 12, 1, 0, 0, 0}));

    // The 13 servers split into 6, 6 and 1. A packet has two head bytes, the count, the
    // last-packet flag and 28 bytes for each server, so a full one is 4 + 28 * 6 = 172 bytes.
    const std::size_t counts[] = {6, 6, 1};
    std::vector<SServerInfo> servers;
    for (std::size_t count : counts) {
        const Bytes packet = client.expect(msg::kServerList, 4 + 28 * count);
        ASSERT_FALSE(packet.empty());
        EXPECT_EQ(packet[2], count);
        EXPECT_EQ(packet[3], 0) << "not the last packet";
        for (std::size_t i = 0; i < count; ++i) {
            SServerInfo s{};
            std::memcpy(&s, packet.data() + 4 + 28 * i, sizeof s);
            servers.push_back(s);
        }
    }
    // The closing packet has a count of 0 and the flag set to 1. Even the short packet before it
    // leaves the flag at 0, so a client must wait for this one and not stop at a packet of fewer
    // than six.
    EXPECT_EQ(client.expect(msg::kServerList, 4), (Bytes{1, 13, 0, 1}));

    const std::vector<devserver::ServerEntry>& world = m_world.servers();
    ASSERT_EQ(servers.size(), 13u);
    ASSERT_EQ(world.size(), 13u);
    // The servers must arrive in the order in which the world lists them, as they are compared by
    // index.
    for (std::size_t i = 0; i < servers.size(); ++i) {
        EXPECT_EQ(servers[i].groupID, world[i].group);
        EXPECT_EQ(servers[i].serverID, world[i].id);
        EXPECT_EQ(SaveData::nameOf(servers[i]), world[i].name);
        // The name's field is padded with 0 to its end.
        const std::size_t length = world[i].name.size();
        EXPECT_EQ(std::string(servers[i].name + length, servers[i].name + 25), std::string(25 - length, '\0'));
    }
}

TEST_F(AccountServerTest, AccountRequestsNeedALoginOnTheirConnection) {
    TestClient client(accountPort());
    registerAndLogin(client, "alice");
    // Alice is logged in on the other connection, and her valid account id is sent here, yet both
    // requests are dropped: a login counts for its own connection.
    TestClient fresh(accountPort());
    fresh.send(serverListRequest());
    fresh.send(selectServerRequest(devserver::AccountStore::kFirstAccountId, 1));
    // Both were dropped: the login's answer is the first message.
    const std::int64_t id = login(fresh, "alice");
    EXPECT_NE(id, 0);
    EXPECT_TRUE(logHas("dropped a server list request: not logged in"));

    // The back key's notice ends the login on that connection.
    fresh.send(headOnly(msg::kLeave));
    fresh.send(serverListRequest());
    EXPECT_NE(login(fresh, "alice"), 0);
    EXPECT_TRUE(logHas("the client went back to the login screen"));
}

TEST_F(AccountServerTest, ARefreshAsksLoggedInClientsToFetchTheListAgain) {
    TestClient client(accountPort());
    registerAndLogin(client, "alice");
    TestClient anonymous(accountPort());
    server().refreshServerLists();
    // The notice carries no servers; a client that gets it has to send a new list request.
    EXPECT_EQ(client.expect(msg::kRefreshServerList, 3), (Bytes{1, 17, 1}));
    // The connection without a login was not told: its next message is the login's.
    EXPECT_NE(login(anonymous, "alice"), 0);
}

TEST_F(AccountServerTest, ChoosingAServerGivesTheGatewayAddress) {
    TestClient client(accountPort());
    const std::int64_t id = registerAndLogin(client, "alice");
    client.send(selectServerRequest(id, 9, 2));
    const Bytes reply = client.expect(msg::kGatewayAddress, 28);
    ASSERT_FALSE(reply.empty());
    // 28 bytes: two head bytes, the account id in eight, the address as text padded with zeros up
    // to byte 26, and the port in two bytes, lowest first. Port 9000, or 0x2328, would be sent as
    // 0x28, 0x23.
    Bytes expected{1, 3};
    for (int i = 0; i < 8; ++i) expected.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    const std::string address = "127.0.0.1";
    expected.insert(expected.end(), address.begin(), address.end());
    expected.resize(26, 0);
    expected.push_back(static_cast<std::uint8_t>(gatewayPort() & 0xff));
    expected.push_back(static_cast<std::uint8_t>(gatewayPort() >> 8));
    EXPECT_EQ(reply, expected);
}

TEST_F(AccountServerTest, ServerChoiceRefusals) {
    // The world text is changed before the server starts on it: clients need version 3 or later,
    // server 2 is in maintenance and server 3 is busy. The replacements match tabs and line breaks
    // too, so they depend on the layout of the shipped text.
    std::string world = shippedWorldText();
    world = replaced(world, "<key>MinimumClientVersion</key>\n\t<integer>0</integer>",
                     "<key>MinimumClientVersion</key>\n\t<integer>3</integer>");
    world = replaced(world, "<integer>2</integer>\n\t\t\t<key>Name</key>",
                     "<integer>2</integer>\n\t\t\t<key>State</key>\n\t\t\t<string>maintenance</string>\n"
                     "\t\t\t<key>Name</key>");
    world =
        replaced(world, "<integer>3</integer>\n\t\t\t<key>Name</key>",
                 "<integer>3</integer>\n\t\t\t<key>State</key>\n\t\t\t<string>busy</string>\n\t\t\t<key>Name</key>");
    startServer(world);

    // The port is asked for after startServer, so the client connects to the server running the
    // changed world.
    TestClient client(accountPort());
    const std::int64_t id = registerAndLogin(client, "alice");
    // Reason 1 is a version below the minimum, -1 included; 2 is maintenance; 3 is a busy server,
    // or one that does not exist, such as 99. Version 3 equals the minimum and passes, so the
    // later rows reach the checks on the server itself.
    const struct {
        std::uint16_t server;
        std::int64_t version;
        std::uint8_t reason;
    } cases[] = {{1, 2, 1}, {1, -1, 1}, {2, 3, 2}, {3, 3, 3}, {99, 3, 3}};
    for (const auto& c : cases) {
        client.send(selectServerRequest(id, c.server, 1, c.version));
        EXPECT_EQ(client.expect(msg::kRefuse, 3), (Bytes{1, 15, c.reason})) << "server " << c.server;
    }
    // Another account's id is dropped; the next choice is answered.
    client.send(selectServerRequest(id + 1, 1, 1, 3));
    client.send(selectServerRequest(id, 1, 1, 3));
    const Bytes reply = client.expect(msg::kGatewayAddress, 28);
    EXPECT_EQ(CFMessageReader(reply.data(), reply.size()).i64(2), id);
    EXPECT_TRUE(logHas("dropped a server choice for account " + std::to_string(id + 1)));
}

}  // namespace
}  // namespace devtest
