/*
 * Runs a real development server inside the test process and talks to it over loopback sockets as
 * a game client would. Request builders lay out message bodies, TestClient frames and sends them
 * and cuts the replies back into bodies, and the fixture's helpers chain these into login, server
 * choice, gateway login, character creation and entering the game. The log, the accounts file's
 * folder and the test clock belong to the fixture, not to one server, so they carry over when a
 * test restarts it. Server threads reach the log and the clock too, hence the mutex and the
 * atomic.
 */
#include "DevServerFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "devserver/MessageCatalogue.h"
#include "engine/base/Ref.h"
#include "loopback/Framing.h"

namespace devtest {

// An empty TMPDIR counts as unset. mkdtemp creates the folder and overwrites the six X's in place,
// which is why it gets the string's own buffer and m_path is taken only afterwards.
TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/fc-devserver-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal through its argument; the other one would
    // throw, and out of a destructor that ends the process.
    std::filesystem::remove_all(m_path, ignored);
}

// A file that cannot be opened reads as an empty string, with no failure reported here.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string shippedWorldText() { return readText(FC_DEVSERVER_WORLD); }

// Only the first match changes. When nothing matches, the test is marked failed but goes on with
// the text unaltered.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "not in the world text: " << from;
        return text;
    }
    return text.replace(at, from.size(), to);
}

// A refused connection marks the test failed without throwing, so the object exists either way.
TestClient::TestClient(std::uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ADD_FAILURE() << "cannot connect to port " << port;
}

TestClient::~TestClient() { close(); }

void TestClient::close() {
    if (m_fd >= 0) ::close(m_fd);
    // The reset makes a second close, such as the destructor's, do nothing; the old descriptor
    // number may by then belong to another connection.
    m_fd = -1;
}

void TestClient::send(const CFMessageWriter& message) { sendRaw(loopback::frame(message.data())); }

// Writes the bytes as they are, with no length prefix added, so a test can send part of a frame.
// The loop is needed because one send may take only some of the bytes.
void TestClient::sendRaw(const Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
        // and kill the whole test run instead of failing one test.
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            ADD_FAILURE() << "send failed";
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

// Waits once and appends at most one chunk to m_pending, which may hold part of a frame or
// several. False means either a timeout or the end of the stream; only the end sets m_ended, and
// it stays set.
bool TestClient::fill(Millis timeout) {
    if (m_ended || m_fd < 0) return false;
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    std::uint8_t chunk[8192];
    const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
    // Zero is an orderly end and a negative result an error such as a reset; both count as the
    // server having closed.
    if (n <= 0) {
        m_ended = true;
        return false;
    }
    m_pending.insert(m_pending.end(), chunk, chunk + n);
    return true;
}

// Buffered bytes are tried before the socket, so messages that arrived ahead of a close are still
// delivered after it. The deadline covers the whole call, however many chunks a body takes, and
// runs on real time even when the server is on the test clock.
std::optional<Bytes> TestClient::next(Millis timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Bytes rest;
        std::vector<Bytes> bodies = loopback::splitFrames(m_pending, &rest);
        if (!bodies.empty()) {
            // Keep everything after the first body.
            const std::size_t used = bodies.front().size() + 2;
            // The 2 is the length prefix: a 10-byte body takes 12 bytes off the front, and
            // whatever follows waits for the next call.
            m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(used));
            return bodies.front();
        }
        const auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !fill(left)) return std::nullopt;
    }
}

// The message is consumed even when it is the wrong one, so a later call sees the one after it.
Bytes TestClient::expect(MessageKey key, std::size_t size) {
    const std::optional<Bytes> body = next();
    if (!body) {
        ADD_FAILURE() << "no message (" << int(key.category) << "," << int(key.id) << ") came";
        return Bytes();
    }
    const CFMessageReader in(body->data(), body->size());
    if (!in.is(key.category, key.id) || body->size() != size) {
        ADD_FAILURE() << "expected (" << int(key.category) << "," << int(key.id) << ") of " << size << " bytes, got ("
                      << int(in.category()) << "," << int(in.id()) << ") of " << body->size();
        return Bytes();
    }
    return *body;
}

// Bytes that arrive while waiting are kept in m_pending rather than parsed, so they neither end
// the wait nor get lost to a later next().
bool TestClient::awaitClosed(Millis timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_ended) {
        const auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        fill(left);
    }
    return true;
}

// Text fields have fixed widths: 2 bytes of category and id, then 25 + 25 + 7 + 7, make a 66-byte
// body, 68 with the length prefix.
CFMessageWriter loginRequest(const std::string& name, const std::string& password, const std::string& channel,
                             const std::string& childChannel) {
    return devserver::messageOf(msg::kLogin).text(name, 25).text(password, 25).text(channel, 7).text(childChannel, 7);
}

CFMessageWriter registerRequest(const std::string& name, const std::string& password) {
    return devserver::messageOf(msg::kRegister).text(name, 25).text(password, 25).text("", 7).text("", 7);
}

CFMessageWriter quickRegisterRequest(const std::string& channel, const std::string& childChannel) {
    return devserver::messageOf(msg::kQuickRegister).text(channel, 7).text(childChannel, 7);
}

CFMessageWriter serverListRequest() { return devserver::messageOf(msg::kServerListRequest).u32(0); }

// The order on the wire differs from the parameters: account, version, group, then server.
CFMessageWriter selectServerRequest(std::int64_t accountId, std::uint16_t serverId, std::uint8_t group,
                                    std::int64_t version) {
    return devserver::messageOf(msg::kSelectServer).i64(accountId).i64(version).u8(group).u16(serverId);
}

CFMessageWriter gatewayLoginRequest(std::int64_t accountId) {
    return devserver::messageOf(msg::kGatewayLogin).i64(accountId);
}

CFMessageWriter createPlayerRequest(std::int64_t accountId, std::uint8_t head, const std::string& name,
                                    std::uint32_t starterPet) {
    return devserver::messageOf(msg::kCreatePlayer).i64(accountId).u8(head).text(name, 37).u32(starterPet);
}

CFMessageWriter configurationMessage(const std::string& model, const std::string& carrier) {
    return devserver::messageOf(msg::kConfiguration).u8(0).text(model, 31).text(carrier, 31);
}

CFMessageWriter headOnly(MessageKey key) { return devserver::messageOf(key); }

// Heads count from 1, so head 2 gives the second entry, 2002001; 0 and anything above 6 give 0.
std::uint32_t roleNpcType(std::uint8_t head) {
    static const std::uint32_t kRoles[] = {2004001, 2002001, 2003001, 2014001, 2012001, 2013001};
    return head >= 1 && head <= 6 ? kRoles[head - 1] : 0;
}

// An unknown message is reported and skipped, so one run shows the mismatches of the whole list;
// the trace names the message in each failure.
void expectCatalogued(const std::vector<Catalogued>& messages) {
    for (const Catalogued& m : messages) {
        SCOPED_TRACE("message (" + std::to_string(m.key.category) + "," + std::to_string(m.key.id) + ")");
        const devserver::MessageSpec* spec = devserver::findMessage(m.key);
        if (!spec) {
            ADD_FAILURE() << "not in the catalogue";
            continue;
        }
        EXPECT_EQ(spec->size, m.size);
        EXPECT_EQ(spec->each, m.each);
    }
}

void DevServerTest::SetUp() { startServer(); }

void DevServerTest::TearDown() { stopServer(); }

// The running server was handed m_world and the account store, so it is stopped before either is
// replaced. The ASSERT macros only leave this function: after a failure here the caller still
// continues. Accounts saved by an earlier server load again, since the file path stays the same.
void DevServerTest::startServer(const std::string& worldText, Millis heartbeat, const Adjust& adjust,
                                const std::string& resources) {
    stopServer();
    std::string error;
    m_world = devserver::DevWorld();
    ASSERT_TRUE(m_world.loadFromText(worldText, resources, error)) << error;
    engine::AutoreleasePool::shared().drain();
    m_accounts = std::make_unique<devserver::AccountStore>(
        accountsFile(), devserver::PasswordHasher(devserver::PasswordHasher::Cost::Minimum));
    ASSERT_TRUE(m_accounts->load(error)) << error;
    devserver::ServerOptions options;
    options.verbose = true;
    options.heartbeatInterval = heartbeat;
    // May be called from a server thread while the test reads the log. The log is never cleared on
    // a restart, so lines from an earlier server still match in logHas.
    options.log = [this](const std::string& line) {
        std::lock_guard<std::mutex> lock(m_logMutex);
        m_log.push_back(line);
    };
    // Runs after the defaults are set and before the server is built, so it can override any of
    // them.
    if (adjust) adjust(options);
    m_server = std::make_unique<devserver::DevServer>(m_world, *m_accounts, options);
    ASSERT_TRUE(m_server->listen(error)) << error;
    m_server->start();
}

void DevServerTest::startServerOnTestClock(const Adjust& adjust) { startServerOnTestClock(shippedWorldText(), adjust); }

void DevServerTest::startServerOnTestClock(const std::string& worldText, const Adjust& adjust) {
    // Heartbeats are off by default here. The clock goes in before the caller's adjust, which
    // could therefore replace it; the server reads the atomic through this function.
    startServer(worldText, Millis(0), [this, adjust](devserver::ServerOptions& options) {
        options.clock = [this] { return devserver::TimePoint(Millis(m_clockMillis.load())); };
        if (adjust) adjust(options);
    });
}

void DevServerTest::advanceClock(Millis by) {
    // The new time is stored before the server is told, or it would check its deadlines against
    // the old one.
    m_clockMillis += by.count();
    m_server->clockMoved();
}

// The server goes before the store it uses. TearDown relies on this: m_log and its mutex are
// declared after m_server, so they would be destroyed before a server still running. With no
// server it does nothing.
void DevServerTest::stopServer() {
    if (m_server) m_server->stop();
    m_server.reset();
    m_accounts.reset();
}

// Works through a second store on the same file: load, edit, save. A server started afterwards
// loads the change.
void DevServerTest::editStoredCharacter(std::int64_t accountId, std::uint8_t slot,
                                        const std::function<void(devserver::CharacterState&)>& edit) {
    devserver::AccountStore store(accountsFile(), devserver::PasswordHasher(devserver::PasswordHasher::Cost::Minimum));
    std::string error;
    ASSERT_TRUE(store.load(error)) << error;
    devserver::CharacterState* c = store.mutableCharacter(accountId, slot);
    ASSERT_NE(c, nullptr);
    edit(*c);
    ASSERT_TRUE(store.save());
}

std::vector<std::string> DevServerTest::logLines() const {
    std::lock_guard<std::mutex> lock(m_logMutex);
    return m_log;
}

bool DevServerTest::logHas(const std::string& text) const {
    for (const std::string& line : logLines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Accepted is (1,5) with 10 bytes, the id following the 2-byte head; refused is (1,4) with 3
// bytes. A refusal returns 0 without failing the test, which lets gatewaySession try a login first
// and register only if needed.
std::int64_t DevServerTest::login(TestClient& client, const std::string& name, const std::string& password) {
    client.send(loginRequest(name, password));
    const std::optional<Bytes> reply = client.next();
    if (!reply) {
        ADD_FAILURE() << "no login reply";
        return 0;
    }
    const CFMessageReader in(reply->data(), reply->size());
    if (in.is(1, 5) && reply->size() == 10) return in.i64(2);
    EXPECT_TRUE(in.is(1, 4) && reply->size() == 3) << "not a login reply";
    return 0;
}

std::int64_t DevServerTest::registerAndLogin(TestClient& client, const std::string& name, const std::string& password) {
    client.send(registerRequest(name, password));
    const Bytes result = client.expect(msg::kRegisterResult, 3);
    EXPECT_EQ(result, (Bytes{1, 8, 0})) << "registering " << name;
    const std::int64_t id = login(client, name, password);
    EXPECT_NE(id, 0);
    return id;
}

// The 28 bytes are the head (2), account id (8), address text (16) and port (2), hence offsets 2,
// 10 and 26.
std::uint16_t DevServerTest::chooseServer(TestClient& account, std::int64_t accountId, std::uint16_t serverId) {
    const devserver::ServerEntry* entry = m_world.findServer(serverId);
    account.send(selectServerRequest(accountId, serverId, entry ? entry->group : 0));
    const Bytes reply = account.expect(msg::kGatewayAddress, 28);
    if (reply.empty()) return 0;
    const CFMessageReader in(reply.data(), reply.size());
    EXPECT_EQ(in.i64(2), accountId);
    EXPECT_EQ(in.text(10, 16), "127.0.0.1");
    return in.u16(26);
}

std::unique_ptr<TestClient> DevServerTest::gatewaySession(const std::string& name, std::int64_t* accountId,
                                                          std::uint8_t* createNew, std::uint16_t serverId) {
    TestClient account(accountPort());
    std::int64_t id = login(account, name);
    if (!id) id = registerAndLogin(account, name);
    const std::uint16_t port = chooseServer(account, id, serverId);
    EXPECT_EQ(port, gatewayPort());
    // The account connection is no longer needed: the gateway admits the account by the server
    // choice already made.
    account.close();

    auto gateway = std::make_unique<TestClient>(port);
    gateway->send(gatewayLoginRequest(id));
    const Bytes reply = gateway->expect(msg::kGatewayLoginResult, 48);
    const CFMessageReader in(reply.data(), reply.size());
    EXPECT_EQ(in.i64(2), id);
    if (accountId) *accountId = id;
    if (createNew) *createNew = in.u8(10);
    return gateway;
}

// The session must already be past its gateway login. Success brings two messages, the result and
// then a fresh login reply; both are read here so that the next expect does not meet the second.
// In that reply byte 10 is now 0 and the name follows it.
void DevServerTest::createCharacter(TestClient& gateway, std::int64_t accountId, const std::string& name,
                                    std::uint8_t head) {
    gateway.send(createPlayerRequest(accountId, head, name, roleNpcType(head)));
    const Bytes result = gateway.expect(msg::kCreatePlayerResult, 11);
    ASSERT_FALSE(result.empty());
    ASSERT_EQ(result[10], 0) << "creating " << name;
    const Bytes login = gateway.expect(msg::kGatewayLoginResult, 48);
    const CFMessageReader in(login.data(), login.size());
    EXPECT_EQ(in.u8(10), 0);
    EXPECT_EQ(in.text(11, 37), name);
}

std::vector<Bytes> DevServerTest::enterGame(TestClient& gateway) {
    gateway.send(headOnly(msg::kEnterGame));
    std::vector<Bytes> bodies;
    for (;;) {
        std::optional<Bytes> body = gateway.next();
        if (!body) {
            ADD_FAILURE() << "the game data ended before (21,84)";
            return bodies;
        }
        bodies.push_back(*body);
        if (CFMessageReader(body->data(), body->size()).is(21, 84)) break;
    }
    // Then the world's residents speak and its announcement is read.
    std::size_t greetings = m_world.announcement().empty() ? 0 : 1;
    // Counts what is still to come: an announcement and three residents, one without a line, make
    // 3. Reading exactly that many leaves none in the stream for the test's next expect.
    for (const devserver::Resident& r : m_world.residents()) greetings += r.line.empty() ? 0 : 1;
    m_greetings.clear();
    for (std::size_t i = 0; i < greetings; ++i) {
        std::optional<Bytes> body = gateway.next();
        if (!body) {
            ADD_FAILURE() << "the residents' lines ended early";
            break;
        }
        m_greetings.push_back(*body);
    }
    return bodies;
}

}  // namespace devtest
