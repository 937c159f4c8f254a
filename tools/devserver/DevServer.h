#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "devserver/DevWorld.h"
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
    // Deadlines, each 0 for none. A connection that has sent nothing for
    // idleTimeout is closed (it stays above the heartbeat interval and the
    // client's own inactivity timeout), as is one whose frame has not come
    // whole within frameTimeout of its first byte, and a game session with
    // a heartbeat unanswered for heartbeatTimeout. A server choice admits its
    // account at the gateway for admissionTimeout.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
    std::chrono::milliseconds frameTimeout{std::chrono::seconds(5)};
    std::chrono::milliseconds heartbeatTimeout{std::chrono::seconds(30)};
    std::chrono::milliseconds admissionTimeout{std::chrono::seconds(60)};
    // The clock of the deadlines and heartbeats; empty: the steady clock. A
    // test that moves its own clock tells the server with clockMoved().
    std::function<TimePoint()> clock;
    // Logs every message received and sent, with its fields.
    bool verbose = false;
    // Where log lines go; empty: standard error.
    std::function<void(const std::string& line)> log;
    // How many times faster than the clock online time counts (the timed
    // gifts): as fast as the clients run.
    unsigned onlineTimeSpeed = 1;
    // The seed of the server's draws (the fate stones refined): runs with one
    // seed draw alike.
    std::uint32_t seed = 1;
};

// The account server and the game gateway of the development server, each
// on its own port, served by one thread with a poll loop. Frames are a
// two-byte little-endian body length, then the body; each body goes to the
// handler of its (category, id) on its port (see Handlers.h). A short,
// unknown or misplaced message is logged and dropped.
//
// No client can hold the server: the deadlines of ServerOptions close idle
// and stalled connections, and at kMaxConnections a newcomer takes the place
// of the oldest idle connection (idle: closing, or neither logged in nor
// holding part of a frame; oldest: closing first, then silent longest); only
// when none is idle is the newcomer refused.
//
//     DevServer server(world, accounts, options);
//     if (!server.listen(error)) ...
//     server.start();              // or run() on the calling thread
//     ... server.accountPort() ...
//     server.stop();
class DevServer final : private ServerContext {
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
    // Tells the loop that an injected clock has moved, and returns once a
    // whole turn of the loop has run after the call (bytes already sent to
    // the server are read, deadlines and heartbeats acted on). Any thread
    // but the loop's; returns at once when the loop does not run.
    void clockMoved();

private:
    struct Connection;

    // ServerContext
    const DevWorld& world() const override { return m_world; }
    AccountStore& accounts() override { return m_accounts; }
    void admit(std::int64_t accountId, std::uint16_t serverId) override;
    Admission takeAdmission(std::int64_t accountId, std::uint16_t& serverId) override;
    const std::string& gatewayHost() const override { return m_gatewayHost; }
    void send(Session& session, const coreframework::CFMessageWriter& message) override;
    void close(Session& session) override;
    void kickOtherSessions(const Session& session, std::int64_t accountId) override;
    void forEachInGame(std::uint16_t serverId, const std::function<void(Session&)>& visit) override;
    Session* inGame(std::uint16_t serverId, std::int64_t accountId) override;
    void log(const Session& session, const std::string& line) override;
    TimePoint now() const override;
    std::chrono::milliseconds onlineTimeSince(TimePoint since) const override;
    std::vector<TradeOffer>& market() override { return m_market; }
    std::uint64_t newGoodsId() override { return m_nextGoodsId++; }
    std::int64_t calendarMillis() const override;
    std::map<std::uint64_t, RechargeOrder>& rechargeOrders() override { return m_orders; }
    void runAfter(std::chrono::milliseconds delay, std::function<void()> task) override;
    Session* gameSession(std::int64_t accountId, std::uint16_t serverId) override;
    std::vector<RunningRefining>& refinings() override { return m_refinings; }
    std::mt19937& random() override { return m_random; }
    std::vector<ArenaPlace>& arena() override { return m_arena; }

    // Runs the tasks that are due; the time of the next one.
    TimePoint runDueTasks();
    void logLine(const std::string& line);
    void wake(char command);
    void takeCommands();
    void accept(int listenFd, Listener listener);
    bool makeRoom();
    void receive(Connection& c);
    void flush(Connection& c);
    void handle(Connection& c, const std::vector<std::uint8_t>& body);
    void heartbeat();
    void refresh();
    // Closes what has run past its deadline; the time of the next deadline.
    TimePoint expire();
    void closeNow(Connection& c, const std::string& why);
    Connection* connectionOf(const Session& session);
    void served(std::uint64_t turn);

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
    struct PendingAdmission {
        std::uint16_t serverId = 0;
        TimePoint expires;
    };
    std::map<std::int64_t, PendingAdmission> m_admissions;
    std::vector<TradeOffer> m_market;
    std::vector<RunningRefining> m_refinings;
    std::mt19937 m_random;
    std::vector<ArenaPlace> m_arena;
    std::uint64_t m_nextGoodsId = 1;
    // The calendar: the wall clock's ms and the server's clock at the start.
    std::int64_t m_calendarStart = 0;
    TimePoint m_clockStart{};
    std::map<std::uint64_t, RechargeOrder> m_orders;
    std::multimap<TimePoint, std::function<void()>> m_tasks;  // by when they are due

    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_heartbeatRequested{false};
    std::atomic<bool> m_refreshRequested{false};
    std::thread m_thread;

    // clockMoved(): the turns asked for and the last one served.
    std::mutex m_turnMutex;
    std::condition_variable m_turnServed;
    std::atomic<std::uint64_t> m_turnsAsked{0};
    std::uint64_t m_turnsServed = 0;
    bool m_looping = false;
};

}  // namespace devserver
