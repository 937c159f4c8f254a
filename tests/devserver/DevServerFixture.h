#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFMessageWriter.h"
#include "devserver/AccountStore.h"
#include "devserver/DevMessages.h"
#include "devserver/DevServer.h"
#include "devserver/DevWorld.h"

namespace devtest {

using Bytes = std::vector<std::uint8_t>;
using Millis = std::chrono::milliseconds;
using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;
using devserver::MessageKey;
namespace msg = devserver::msg;

constexpr Millis kWait{5000};

// A folder of its own under the system's temp folder, removed with its files.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);
// The shipped world file's text.
std::string shippedWorldText();
// The text with the first `from` replaced by `to` (which must be found).
std::string replaced(std::string text, const std::string& from, const std::string& to);

// The client's side of one connection: frames built by hand with the checked
// writer, replies read whole with a timeout.
class TestClient {
public:
    explicit TestClient(std::uint16_t port);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    void send(const CFMessageWriter& message);
    void sendRaw(const Bytes& bytes);
    // Closes the client's side.
    void close();

    // The next whole message body; nullopt when the server closed the
    // connection or nothing came in time.
    std::optional<Bytes> next(Millis timeout = kWait);
    // The next message, which must be `key` with exactly `size` bytes
    // (reported as a failure otherwise; then empty).
    Bytes expect(MessageKey key, std::size_t size);
    // Whether the server ends the stream (after any messages still on the
    // way, which are skipped) within the wait.
    bool awaitClosed(Millis timeout = kWait);

private:
    bool fill(Millis timeout);

    int m_fd = -1;
    Bytes m_pending;
    bool m_ended = false;
};

// Requests as the client builds them.
CFMessageWriter loginRequest(const std::string& name, const std::string& password, const std::string& channel = "",
                             const std::string& childChannel = "");
CFMessageWriter registerRequest(const std::string& name, const std::string& password);
CFMessageWriter quickRegisterRequest(const std::string& channel = "", const std::string& childChannel = "");
CFMessageWriter serverListRequest();
CFMessageWriter selectServerRequest(std::int64_t accountId, std::uint16_t serverId, std::uint8_t group = 1,
                                    std::int64_t version = 1);
CFMessageWriter gatewayLoginRequest(std::int64_t accountId);
CFMessageWriter createPlayerRequest(std::int64_t accountId, std::uint8_t head, const std::string& name,
                                    std::uint32_t starterPet);
CFMessageWriter configurationMessage(const std::string& model, const std::string& carrier);
CFMessageWriter headOnly(MessageKey key);

// The role table of character creation: head index to main npc type.
std::uint32_t roleNpcType(std::uint8_t head);

// A message the development server's catalogue knows: its size, and the size
// of each entry that may follow it.
struct Catalogued {
    MessageKey key;
    std::size_t size;
    std::size_t each = 0;
};
// Checks each against the catalogue.
void expectCatalogued(const std::vector<Catalogued>& messages);

// A development server on free loopback ports, with its accounts file in a
// temp folder, its log captured, and passwords hashed at the smallest cost.
class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    using Adjust = std::function<void(devserver::ServerOptions&)>;
    // (Re)starts the server on the given world text; heartbeats only on
    // request unless an interval is given; `adjust` has the last word on
    // the options; the tables are read from `resources`.
    void startServer(const std::string& worldText, Millis heartbeat = Millis(0), const Adjust& adjust = nullptr,
                     const std::string& resources = FC_DEVSERVER_RESOURCES);
    void startServer() { startServer(shippedWorldText()); }
    // (Re)starts the server on the shipped world and the test's clock, which
    // stands still until advanceClock.
    void startServerOnTestClock(const Adjust& adjust = nullptr);
    // The same on the given world text.
    void startServerOnTestClock(const std::string& worldText, const Adjust& adjust = nullptr);
    // Moves the test's clock on; returns once the server has acted on it.
    void advanceClock(Millis by);
    void stopServer();

    std::uint16_t accountPort() const { return m_server->accountPort(); }
    std::uint16_t gatewayPort() const { return m_server->gatewayPort(); }
    devserver::DevServer& server() { return *m_server; }
    std::string accountsFile() const { return m_dir.file("accounts.txt"); }
    // Changes a character in the accounts file while the server is stopped.
    void editStoredCharacter(std::int64_t accountId, std::uint8_t slot,
                             const std::function<void(devserver::CharacterState&)>& edit);
    const TempDir& dir() const { return m_dir; }

    std::vector<std::string> logLines() const;
    bool logHas(const std::string& text) const;

    // Registers and logs in on a new connection; the account id.
    std::int64_t registerAndLogin(TestClient& client, const std::string& name, const std::string& password = "pw");
    // Logs in on the connection; the account id, 0 when refused.
    std::int64_t login(TestClient& client, const std::string& name, const std::string& password = "pw");
    // Chooses the server; the gateway port of the (1,3) reply.
    std::uint16_t chooseServer(TestClient& account, std::int64_t accountId, std::uint16_t serverId = 1);
    // A gateway connection after the whole chain up to its login reply (11,3);
    // `createNew` receives that byte.
    std::unique_ptr<TestClient> gatewaySession(const std::string& name, std::int64_t* accountId = nullptr,
                                               std::uint8_t* createNew = nullptr, std::uint16_t serverId = 1);
    // Creates the character on an admitted gateway session (asserting success).
    void createCharacter(TestClient& gateway, std::int64_t accountId, const std::string& name, std::uint8_t head = 2);
    // Reads the game data after (11,1) up to (21,84), every body in order,
    // and the residents' lines and the announcement after it (m_greetings).
    std::vector<Bytes> enterGame(TestClient& gateway);

    TempDir m_dir;
    devserver::DevWorld m_world;
    std::unique_ptr<devserver::AccountStore> m_accounts;
    std::unique_ptr<devserver::DevServer> m_server;
    mutable std::mutex m_logMutex;
    std::vector<std::string> m_log;
    std::atomic<std::int64_t> m_clockMillis{0};
    std::vector<Bytes> m_greetings;
};

}  // namespace devtest
