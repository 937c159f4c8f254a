#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devserver/Handlers.h"

namespace devserver {

class AccountStore;
class DevWorld;

struct ServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t accountPort = 0;  // 0: a free port
    std::uint16_t gatewayPort = 0;  // 0: a free port
    // The gateway address the account server tells clients (at most 16
    // bytes); empty: the listening host.
    std::string gatewayHost;
    // Time between two heartbeats to every gateway session; 0: heartbeats
    // only on sendHeartbeats().
    std::chrono::milliseconds heartbeatInterval{std::chrono::seconds(10)};
    // Logs every message received and sent, with its fields.
    bool verbose = false;
    // Where log lines go; empty: standard error.
    std::function<void(const std::string& line)> log;
};

// The account server and the game gateway of the development server, each
// on its own port, served by one thread with a poll loop. Frames are a
// two-byte little-endian body length, then the body; each body goes to the
// handler of its (category, id) on its port (see Handlers.h). A short,
// unknown or misplaced message is logged and dropped.
//
//     DevServer server(world, accounts, options);
//     if (!server.listen(error)) ...
//     server.start();              // or run() on the calling thread
//     ... server.accountPort() ...
//     server.stop();
class DevServer : private ServerContext {
public:
    static constexpr std::size_t kMaxConnections = 128;
    static constexpr std::size_t kMaxPendingOutput = 1 << 20;

    DevServer(const DevWorld& world, AccountStore& accounts, ServerOptions options = {});
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds and listens on both ports; false with `error` when it cannot.
    bool listen(std::string& error);
    std::uint16_t accountPort() const { return m_accountPort; }
    std::uint16_t gatewayPort() const override { return m_gatewayPort; }

    // Serves until stop(). Call after listen().
    void run();
    // Runs the loop on a thread of its own.
    void start();
    // Makes the loop end and joins its thread; safe from any thread and
    // more than once.
    void stop();
    // Asks every gateway session for a heartbeat now; safe from any thread.
    void sendHeartbeats();
    // Tells every logged-in account session to fetch the server list again
    // (1,17); safe from any thread.
    void refreshServerLists();

private:
    struct Connection;

    // ServerContext
    const DevWorld& world() const override { return m_world; }
    AccountStore& accounts() override { return m_accounts; }
    void admit(std::int64_t accountId, std::uint16_t serverId) override;
    bool takeAdmission(std::int64_t accountId, std::uint16_t& serverId) override;
    const std::string& gatewayHost() const override { return m_gatewayHost; }
    void send(Session& session, const coreframework::CFMessageWriter& message) override;
    void close(Session& session) override;
    void kickOtherSessions(const Session& session, std::int64_t accountId) override;
    void log(const Session& session, const std::string& line) override;

    void logLine(const std::string& line);
    void wake(char command);
    void takeCommands();
    void accept(int listenFd, Listener listener);
    void receive(Connection& c);
    void flush(Connection& c);
    void handle(Connection& c, const std::vector<std::uint8_t>& body);
    void heartbeat();
    void refresh();
    void closeNow(Connection& c, const std::string& why);
    Connection* connectionOf(const Session& session);

    const DevWorld& m_world;
    AccountStore& m_accounts;
    ServerOptions m_options;
    std::string m_gatewayHost;
    std::map<std::pair<Listener, MessageKey>, MessageHandler> m_handlers;

    int m_accountFd = -1;
    int m_gatewayFd = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::uint16_t m_accountPort = 0;
    std::uint16_t m_gatewayPort = 0;

    std::map<unsigned, std::unique_ptr<Connection>> m_connections;
    unsigned m_nextNumber = 1;
    std::map<std::int64_t, std::uint16_t> m_admissions;

    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_heartbeatRequested{false};
    std::atomic<bool> m_refreshRequested{false};
    std::thread m_thread;
};

}  // namespace devserver
