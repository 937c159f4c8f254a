// Malformed and unusual input: the server logs and drops it, never reads
// past a message, and goes on serving; the log never shows a password.

#include <algorithm>
#include <thread>

#include "DevServerFixture.h"
#include "loopback/Framing.h"

namespace devtest {
namespace {

using RobustnessTest = DevServerTest;

// Puts the length in front of a body. The frames built this way are well formed, so what the
// server objects to is the body inside.
Bytes framed(const Bytes& body) { return loopback::frame(body); }

TEST_F(RobustnessTest, MalformedMessagesAreDroppedAndTheConnectionServesOn) {
    TestClient client(accountPort());
    registerAndLogin(client, "alice");
    // A login body has 66 bytes. One copy is padded with zeros to 70 and one cut to 10, and both
    // are framed with their new length.
    Bytes longLogin = loginRequest("alice", "pw").data();
    longLogin.resize(70, 0);
    Bytes shortLogin = loginRequest("alice", "pw").data();
    shortLogin.resize(10);
    // The first two bodies are too short for the two bytes of category and id. Next come wrong
    // sizes of a known message, then messages this port does not handle.
    const struct {
        Bytes frame;
        const char* logged;
    } cases[] = {
        {framed({}), "dropped a body of 0 bytes"},
        {framed({1}), "dropped a body of 1 bytes"},
        {framed(shortLogin), "dropped (1,0) MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_LOGIN: 10 bytes, not 66"},
        {framed(longLogin), "70 bytes, not 66"},
        {framed({99, 99, 1, 2, 3}), "dropped (99,99): not handled on the account port"},
        {framed(gatewayLoginRequest(1).data()), "dropped (11,0): not handled on the account port"},
        {framed(configurationMessage("m", "c").data()), "dropped (21,0): not handled on the account port"},
        {framed({1, 4, 0}), "dropped (1,4): not handled"},  // a server's message sent back
    };
    for (const auto& c : cases) {
        client.sendRaw(c.frame);
        // Logging in on the same connection shows that it was not closed and that the next frame
        // is still read from its proper start.
        EXPECT_NE(login(client, "alice"), 0) << c.logged;
        EXPECT_TRUE(logHas(c.logged)) << c.logged;
    }
}

TEST_F(RobustnessTest, FramesArriveInAnyPieces) {
    TestClient client(accountPort());
    registerAndLogin(client, "alice");
    // Two requests in one piece, then one a byte at a time.
    Bytes both = framed(loginRequest("alice", "pw").data());
    const Bytes list = framed(serverListRequest().data());
    both.insert(both.end(), list.begin(), list.end());
    // The server may get both frames in one read and must answer both, in order.
    client.sendRaw(both);
    client.expect(msg::kLoginAccepted, 10);
    client.expect(msg::kServerListVersion, 6);
    // Reads off the rest of the server list's answer, so that the next message is the reply to the
    // login below.
    for (int i = 0; i < 4; ++i) client.next();
    // One send for each byte: even the length may arrive in parts, and the server has to keep what
    // it has until the frame is whole.
    for (std::uint8_t byte : framed(loginRequest("alice", "pw").data())) client.sendRaw({byte});
    client.expect(msg::kLoginAccepted, 10);
}

TEST_F(RobustnessTest, ConnectionsThatEndMidFrameOrAtOnceLeaveTheServerServing) {
    {
        TestClient half(accountPort());
        // Announces 66 bytes and sends three of them. The end of the block closes the connection,
        // and the 5 bytes received, length included, are logged as dropped.
        half.sendRaw({66, 0, 1, 0, 'a'});
    }
    {
        TestClient huge(gatewayPort());
        // Announces the largest length, 65535, with a single byte behind it, this time at the
        // gateway.
        huge.sendRaw({0xff, 0xff, 11});
    }
    { TestClient silent(accountPort()); }
    TestClient client(accountPort());
    registerAndLogin(client, "alice");
    EXPECT_TRUE(logHas("dropped 5 bytes of an incomplete frame"));
}

TEST_F(RobustnessTest, ManyClientsAtOnce) {
    constexpr int kClients = 16;
    std::vector<std::thread> threads;
    // Each thread writes only its own element and the vector is not resized, so no lock is needed.
    // An id left at 0 marks a client that failed.
    std::vector<std::int64_t> ids(kClients, 0);
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([this, i, &ids] {
            TestClient client(accountPort());
            client.send(registerRequest("player" + std::to_string(i), "pw"));
            const std::optional<Bytes> registered = client.next();
            if (!registered || *registered != Bytes{1, 8, 0}) return;
            client.send(loginRequest("player" + std::to_string(i), "pw"));
            const std::optional<Bytes> reply = client.next();
            // A login reply of 10 bytes is the accepted one: category, id and the 8-byte account
            // id at 2.
            if (reply && reply->size() == 10) ids[i] = CFMessageReader(reply->data(), reply->size()).i64(2);
        });
    }
    for (std::thread& t : threads) t.join();
    // The threads register in no fixed order. Sorted, the ids must run on from the first without a
    // gap or a repeat; a 0 would come first and fail.
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < kClients; ++i) EXPECT_EQ(ids[i], devserver::AccountStore::kFirstAccountId + i);
}

TEST_F(RobustnessTest, TheVerboseLogShowsFieldsButNoPassword) {
    TestClient client(accountPort());
    const std::int64_t id = registerAndLogin(client, "alice", "s3cretPW");
    login(client, "alice", "wr0ngPW");
    client.send(quickRegisterRequest("000023", "000001"));
    const Bytes generated = client.expect(msg::kQuickRegisterResult, 53);
    // The server makes up this password itself and sends it in the last 25 of the 53 bytes, so it
    // has to be read from the answer to be searched for in the log.
    const std::string password = CFMessageReader(generated.data(), generated.size()).text(28, 25);
    // An empty text is found in every line, which would make the search below fail for the wrong
    // reason.
    ASSERT_FALSE(password.empty());
    // The account name holds a terminal escape character. The log must show it as the text \x1b,
    // so that the raw byte reaches no line.
    EXPECT_EQ(login(client, "esc\x1b[31m", "pw"), 0);

    EXPECT_TRUE(
        logHas("recv (1,6) MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_REGISTER, 66 bytes: account "
               "\"alice\", password (not shown), channel \"\", child channel \"\""));
    EXPECT_TRUE(
        logHas("send (1,5) MSG_CLIENT2ACCOUNT_LOGIN_ACCOUNT_NOTIFY_CLIENT_LOGIN_SUCCESS, 10 bytes: account id " +
               std::to_string(id)));
    EXPECT_TRUE(logHas("channel \"000023\", child channel \"000001\""));
    EXPECT_TRUE(logHas("login refused for \"esc\\x1b[31m\""));
    for (const std::string& line : logLines()) {
        EXPECT_EQ(line.find("s3cretPW"), std::string::npos) << line;
        EXPECT_EQ(line.find("wr0ngPW"), std::string::npos) << line;
        EXPECT_EQ(line.find(password), std::string::npos) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace devtest
