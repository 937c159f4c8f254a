/*
 * Runs two TCP listeners, account and gateway, from one poll loop on one thread. Bytes received by
 * a connection are split into frames; each body is checked for size and passed to the handler
 * registered for its listener and message key, and whatever is sent back is framed, queued on the
 * connection and flushed at once. Other threads steer the loop by setting a flag or counter and
 * writing a byte to a pipe that the poll watches. Connections are only marked closed during a turn
 * and are swept at its end, so references and iterators stay valid until then. listen() must
 * succeed before start(), and the destructor stops the loop before closing the listeners.
 */
#include "devserver/DevServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "devserver/MessageCatalogue.h"
#include "loopback/Framing.h"

namespace devserver {

namespace {

constexpr char kStopCommand = 's';
constexpr char kHeartbeatCommand = 'h';
constexpr char kRefreshCommand = 'r';
constexpr char kClockCommand = 'c';
constexpr std::size_t kReadChunk = 16384;
constexpr int kListenBacklog = 128;

using std::chrono::milliseconds;

// %g drops trailing zeros: 1500 ms gives "1.5 s" and 30000 ms gives "30 s".
std::string secondsText(milliseconds duration) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g s", static_cast<double>(duration.count()) / 1000.0);
    return buffer;
}

const char* nameOf(Listener listener) { return listener == Listener::Account ? "account" : "gateway"; }

// Call it before anything else that may change errno, such as close().
std::string errnoText() { return std::strerror(errno); }

// Returns a listening descriptor that the caller owns, or -1 with `error` filled in. `bound` is
// set only on success.
int listenOn(const std::string& host, std::uint16_t port, std::uint16_t& bound, std::string& error) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        error = "not an IPv4 address: " + host;
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = "socket: " + errnoText();
        return -1;
    }
    // Lets a restarted server bind the port while connections of the previous run linger in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, kListenBacklog) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The text is built before the close, which could overwrite errno.
        error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + errnoText();
        ::close(fd);
        return -1;
    }
    // With port 0 the kernel picks a free port, so the number is read back from the socket instead
    // of copied from the argument.
    bound = ntohs(address.sin_port);
    return fd;
}

}  // namespace

// Has no destructor that closes `fd`: the code that erases a connection must close it first. It is
// held by unique_ptr, so its address stays the same while others are added.
struct DevServer::Connection {
    int fd = -1;
    Session session;
    std::vector<std::uint8_t> in;   // bytes of a frame not yet complete
    std::vector<std::uint8_t> out;  // frames not yet sent
    bool closing = false;           // close once `out` is sent
    bool closed = false;            // to be removed
    TimePoint lastHeard;            // connected, or the last bytes received
    // Means something only while `in` is not empty.
    TimePoint frameBegun;           // the first byte of `in` came

    // Gives way to a newcomer when the server is full.
    bool idle() const { return closing || (!session.accountId && in.empty()); }
};

// The seed is read from m_options because the `options` argument has already been moved from.
DevServer::DevServer(const DevWorld& world, AccountStore& accounts, ServerOptions options)
    : m_world(world), m_accounts(accounts), m_options(std::move(options)), m_random(m_options.seed) {
    m_gatewayHost = m_options.gatewayHost.empty() ? m_options.host : m_options.gatewayHost;
    // Each handled key must be in the catalogue. handle() relies on this when it uses the result
    // of findMessage() without a null test.
    for (const HandlerEntry& entry : handlerTable()) {
        if (!findMessage(entry.key))
            throw std::logic_error("a handled message missing from the catalogue: (" +
                                   std::to_string(entry.key.category) + "," + std::to_string(entry.key.id) + ")");
        m_handlers[{entry.listener, entry.key}] = entry.handle;
    }
    m_market = m_world.tradeOffers();
    // New ids start above every offer already on the market: offers 3 and 7 raise the next id to
    // at least 8.
    for (const TradeOffer& offer : m_market) m_nextGoodsId = std::max(m_nextGoodsId, offer.goodsId + 1);
    // The wall clock is read here once, next to m_clockStart. calendarMillis() adds the time
    // elapsed since then.
    m_calendarStart =
        std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    m_clockStart = now();
    // Minutes become an end time in calendar milliseconds: 5 minutes end 300000 after the start.
    // The product is computed in 64 bits so that long refinings do not overflow an int.
    for (const WorldRefining& r : m_world.refinings())
        m_refinings.push_back({r.owner, r.level, r.formulaId, m_calendarStart + std::int64_t{r.minutes} * 60000,
                               r.custodians});
    std::int64_t botId = DevWorld::kArenaBotFirstId;
    for (const ArenaBot& bot : m_world.arenaBots())
        m_arena.push_back({botId++, 0, bot.rank, bot.name, bot.level, bot.pets});
}

// Joining first keeps the loop from polling descriptors that are closed below. A loop that ended
// normally has already closed and cleared its connections.
DevServer::~DevServer() {
    stop();
    for (auto& [number, c] : m_connections) ::close(c->fd);
    for (int fd : {m_accountFd, m_gatewayFd, m_wakeRead, m_wakeWrite})
        if (fd >= 0) ::close(fd);
}

// On failure, descriptors opened so far stay in the members and the destructor closes them. With
// port 0 in the options, m_accountPort and m_gatewayPort hold the ports really in use.
bool DevServer::listen(std::string& error) {
    if (m_gatewayHost.size() > kGatewayAddressField) {
        error = "the gateway address " + m_gatewayHost + " is longer than 16 bytes";
        return false;
    }
    int pipeFds[2];
    // Both ends are non-blocking: takeCommands() reads until the pipe is empty, and wake() must
    // not stall its caller when the pipe is full.
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = "pipe: " + errnoText();
        return false;
    }
    m_wakeRead = pipeFds[0];
    m_wakeWrite = pipeFds[1];
    m_accountFd = listenOn(m_options.host, m_options.accountPort, m_accountPort, error);
    if (m_accountFd < 0) return false;
    m_gatewayFd = listenOn(m_options.host, m_options.gatewayPort, m_gatewayPort, error);
    return m_gatewayFd >= 0;
}

void DevServer::start() {
    {
        // Looping from here: a clockMoved() right after start() waits for it.
        std::lock_guard<std::mutex> lock(m_turnMutex);
        m_looping = true;
    }
    m_thread = std::thread([this] { run(); });
}

// The flag is set before the wake, so the woken loop sees it. Called on the loop's own thread it
// does not join, as a thread cannot wait for itself; the loop then ends when it next tests the
// flag. A repeated call finds nothing left to join.
void DevServer::stop() {
    m_stopRequested = true;
    wake(kStopCommand);
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

// Requests made before the loop takes the flag merge into one heartbeat.
void DevServer::sendHeartbeats() {
    m_heartbeatRequested = true;
    wake(kHeartbeatCommand);
}

void DevServer::refreshServerLists() {
    m_refreshRequested = true;
    wake(kRefreshCommand);
}

// Blocks until a turn that began after this call has finished, so deadlines and tasks due at the
// new time have been dealt with. If four turns were asked for before, this caller takes number 5
// and waits for m_turnsServed to reach 5. On the loop's thread it returns at once, since waiting
// there would deadlock.
void DevServer::clockMoved() {
    std::unique_lock<std::mutex> lock(m_turnMutex);
    if (!m_looping || std::this_thread::get_id() == m_thread.get_id()) return;
    const std::uint64_t turn = ++m_turnsAsked;
    wake(kClockCommand);
    // The second condition releases waiters when the loop ends without serving their turn.
    m_turnServed.wait(lock, [&] { return m_turnsServed >= turn || !m_looping; });
}

// The number changes under the mutex so that a waiter between testing its condition and falling
// asleep cannot miss the notification.
void DevServer::served(std::uint64_t turn) {
    {
        std::lock_guard<std::mutex> lock(m_turnMutex);
        m_turnsServed = turn;
    }
    m_turnServed.notify_all();
}

// Deadlines, tasks and calendar time all go by this clock, but poll() sleeps in real time. After a
// supplied clock jumps, clockMoved() is what makes the loop look at it again.
TimePoint DevServer::now() const { return m_options.clock ? m_options.clock() : std::chrono::steady_clock::now(); }

// Elapsed time is cut to whole milliseconds and then multiplied: 2 s at speed 60 gives 120000 ms.
// A `since` in the future gives zero, not a negative time.
std::chrono::milliseconds DevServer::onlineTimeSince(TimePoint since) const {
    const TimePoint at = now();
    if (at <= since) return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(at - since) * m_options.onlineTimeSpeed;
}

// Follows now(), so a supplied clock moves the calendar too, and later changes to the system's
// wall clock do not.
std::int64_t DevServer::calendarMillis() const {
    return m_calendarStart + std::chrono::duration_cast<milliseconds>(now() - m_clockStart).count();
}

// The byte only ends the poll; what is wanted is told by the flag or counter, which must be set
// before this call.
void DevServer::wake(char command) {
    if (m_wakeWrite >= 0) {
        // A full pipe already wakes the loop.
        [[maybe_unused]] const ssize_t n = ::write(m_wakeWrite, &command, 1);
    }
}

// The pipe is emptied before the flags are read. A request arriving in between leaves its byte for
// the next poll; in the opposite order its byte could be swallowed while its flag went unseen.
void DevServer::takeCommands() {
    char buffer[64];
    while (::read(m_wakeRead, buffer, sizeof buffer) > 0) {
    }
    if (m_heartbeatRequested.exchange(false)) heartbeat();
    if (m_refreshRequested.exchange(false)) refresh();
}

void DevServer::run() {
    {
        std::lock_guard<std::mutex> lock(m_turnMutex);
        m_looping = true;
    }
    const auto interval = m_options.heartbeatInterval;
    TimePoint nextHeartbeat = now() + interval;
    logLine("devserver: account server on " + m_options.host + ":" + std::to_string(m_accountPort) + ", gateway on " +
            m_options.host + ":" + std::to_string(m_gatewayPort));

    std::vector<pollfd> fds;
    std::vector<Connection*> polled;
    TimePoint nextDeadline = TimePoint::max();
    std::uint64_t lastTurn = 0;
    // One turn: poll, commands, new connections, traffic, heartbeat, deadlines, tasks, and last
    // the sweep of closed connections.
    while (!m_stopRequested) {
        // Read before the poll, which then sees whatever was sent before the
        // clockMoved() calls it serves; one that came later (its wake may have
        // been taken by the last turn) is served by a turn that does not wait.
        const std::uint64_t turn = m_turnsAsked.load();
        // Rebuilt each turn. Slots 0 to 2 are the pipe and the listeners, and polled[i] belongs to
        // fds[i + 3]; keep the two lists in step.
        fds.clear();
        polled.clear();
        fds.push_back({m_wakeRead, POLLIN, 0});
        fds.push_back({m_accountFd, POLLIN, 0});
        fds.push_back({m_gatewayFd, POLLIN, 0});
        for (auto& [number, c] : m_connections) {
            short events = POLLIN;
            // Asked for only while output is waiting. An idle socket is nearly always writable and
            // would make each poll return at once.
            if (!c->out.empty()) events |= POLLOUT;
            fds.push_back({c->fd, events, 0});
            polled.push_back(c.get());
        }
        // Sleep until the earliest of the connection deadlines, the first task and the next
        // heartbeat. With none of them the timeout stays -1 and the poll waits for events alone.
        TimePoint wakeAt = std::min(nextDeadline, m_tasks.empty() ? TimePoint::max() : m_tasks.begin()->first);
        if (interval.count() > 0) wakeAt = std::min(wakeAt, nextHeartbeat);
        int timeout = -1;
        if (wakeAt != TimePoint::max()) {
            // Rounded up, because 0.4 ms cut to 0 would spin until the moment came. The clamp
            // turns an overdue time into 0 and keeps a far one within int: 30 days is 2592000000
            // ms, above INT_MAX.
            const auto left = std::chrono::ceil<milliseconds>(wakeAt - now()).count();
            timeout = static_cast<int>(std::clamp<std::int64_t>(left, 0, INT_MAX));
        }
        if (turn != lastTurn) timeout = 0;
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            // An interrupted poll has not served the turn, so it starts over without calling
            // served().
            if (errno == EINTR) continue;
            logLine("devserver: poll failed: " + errnoText());
            break;
        }
        if (fds[0].revents) takeCommands();
        if (m_stopRequested) break;
        if (fds[1].revents & POLLIN) accept(m_accountFd, Listener::Account);
        if (fds[2].revents & POLLIN) accept(m_gatewayFd, Listener::Gateway);
        for (std::size_t i = 0; i < polled.size(); ++i) {
            Connection& c = *polled[i];
            const short revents = fds[i + 3].revents;
            // Accepting a newcomer or handling another client's message may have closed this
            // connection earlier in the turn, hence the tests. Hang-ups and errors also go to
            // receive(), where recv() tells which it was.
            if (!c.closed && (revents & (POLLIN | POLLHUP | POLLERR))) receive(c);
            if (!c.closed && (revents & POLLOUT)) flush(c);
        }
        if (interval.count() > 0 && now() >= nextHeartbeat) {
            heartbeat();
            // Counted from now, so missed beats are not made up: with a 10 s interval, a 35 s jump
            // sends one heartbeat.
            nextHeartbeat = now() + interval;
        }
        nextDeadline = expire();
        runDueTasks();
        // The loop's one place for erasing connections. Closing the descriptor here also keeps its
        // number from being reused while this turn's poll results are still being worked through.
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (it->second->closed) {
                ::close(it->second->fd);
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
        // Comes after the sweep, so clockMoved() returns with expired connections already gone.
        served(turn);
        lastTurn = turn;
    }
    // Output still queued at this point is discarded.
    for (auto& [number, c] : m_connections) ::close(c->fd);
    m_connections.clear();
    {
        std::lock_guard<std::mutex> lock(m_turnMutex);
        m_looping = false;
    }
    m_turnServed.notify_all();
    logLine("devserver: stopped");
}

void DevServer::accept(int listenFd, Listener listener) {
    // Every connection waiting: a burst must not outrun the backlog.
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // Usually means that the queue is empty. After another error the next poll reports the
        // listener again if connections still wait.
        if (fd < 0) return;
        if (!makeRoom()) {
            logLine(std::string("devserver: refused a connection on the ") + nameOf(listener) +
                    " port: too many, none idle");
            ::close(fd);
            continue;
        }
        // Sends small messages at once instead of holding them back to be merged with later ones.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        // The number is the key in m_connections, by which connectionOf() gets from a Session back
        // to its connection.
        c->session.number = m_nextNumber++;
        c->session.listener = listener;
        c->lastHeard = now();
        char address[INET_ADDRSTRLEN] = "?";
        ::inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
        log(c->session, std::string("connected from ") + address + ":" + std::to_string(ntohs(peer.sin_port)));
        m_connections.emplace(c->session.number, std::move(c));
    }
}

// Below the cap, or the oldest idle connection gives way: a closing one
// first, then the one silent longest.
bool DevServer::makeRoom() {
    std::size_t open = 0;
    Connection* oldest = nullptr;
    for (auto& [number, c] : m_connections) {
        if (c->closed) continue;
        ++open;
        if (!c->idle()) continue;
        // False sorts before true, so a closing connection last heard at 50 s is chosen before an
        // open one last heard at 10 s. Among equals the earlier lastHeard wins.
        if (!oldest || std::make_pair(!c->closing, c->lastHeard) < std::make_pair(!oldest->closing, oldest->lastHeard))
            oldest = c.get();
    }
    if (open < kMaxConnections) return true;
    if (!oldest) return false;
    // This only marks the connection. It no longer counts as open, so the next newcomer of the
    // same burst picks another one, but its descriptor lasts until the sweep.
    closeNow(*oldest, "gave way to a new connection (" + std::to_string(open) + " open)");
    return true;
}

// Reads one chunk at most per turn, so that a busy client cannot hold up the others; poll()
// reports again whatever is left in the socket.
void DevServer::receive(Connection& c) {
    std::uint8_t chunk[kReadChunk];
    const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        if (!c.in.empty()) log(c.session, "dropped " + std::to_string(c.in.size()) + " bytes of an incomplete frame");
        closeNow(c, n == 0 ? "closed by the client" : "connection error: " + errnoText());
        return;
    }
    if (c.closing) return;  // a closing connection reads only to see the client's close
    c.lastHeard = now();
    // Noted before the chunk is added. If 3 bytes of a frame were waiting and 4 more still do not
    // complete it, frameBegun keeps the older time, so a client trickling single bytes still meets
    // the frame timeout.
    const bool partialBefore = !c.in.empty();
    c.in.insert(c.in.end(), chunk, chunk + n);
    std::vector<std::uint8_t> rest;
    const std::vector<loopback::Bytes> bodies = loopback::splitFrames(c.in, &rest);
    c.in = std::move(rest);
    // A frame left over that began in this chunk is timed from now.
    if (!c.in.empty() && (!partialBefore || !bodies.empty())) c.frameBegun = c.lastHeard;
    for (const loopback::Bytes& body : bodies) {
        // A handler may close its own connection; the remaining messages of the chunk are then
        // dropped.
        if (c.closing || c.closed) break;
        handle(c, body);
    }
}

// A body that is too short, unknown on this port or of the wrong size is logged and dropped, and
// the connection stays open. Handlers can therefore count on the catalogued size.
void DevServer::handle(Connection& c, const std::vector<std::uint8_t>& body) {
    if (m_options.verbose) log(c.session, "recv " + describeMessage(body.data(), body.size()));
    const coreframework::CFMessageReader in(body.data(), body.size());
    // Category and id may be read only after this test.
    if (body.size() < coreframework::kMessageHeadSize) {
        log(c.session, "dropped a body of " + std::to_string(body.size()) + " bytes: no message head");
        return;
    }
    const MessageKey key{in.category(), in.id()};
    const std::string which = "(" + std::to_string(key.category) + "," + std::to_string(key.id) + ")";
    const auto handler = m_handlers.find({c.session.listener, key});
    if (handler == m_handlers.end()) {
        log(c.session, "dropped " + which + ": not handled on the " + nameOf(c.session.listener) + " port");
        return;
    }
    const MessageSpec& spec = *findMessage(key);
    // With a fixed part of 8 bytes and 4 for each element, bodies of 8, 12 or 16 bytes pass and 10
    // does not. Testing for the minimum first keeps the unsigned subtraction from wrapping.
    const bool sized =
        spec.each ? body.size() >= spec.size && (body.size() - spec.size) % spec.each == 0 : body.size() == spec.size;
    if (!sized) {
        log(c.session, "dropped " + which + " " + spec.name + ": " + std::to_string(body.size()) + " bytes, not " +
                           std::to_string(spec.size));
        return;
    }
    handler->second(*this, c.session, in);
}

// Messages leave in the order of the calls, since each is appended behind the output still
// waiting. The call may mark the connection closed, but the session stays valid until the sweep.
void DevServer::send(Session& session, const coreframework::CFMessageWriter& message) {
    Connection* c = connectionOf(session);
    if (!c || c->closed) return;
    if (m_options.verbose) log(session, "send " + describeMessage(message.data().data(), message.size()));
    const loopback::Bytes framed = loopback::frame(message.data());
    c->out.insert(c->out.end(), framed.begin(), framed.end());
    // Counts the new message as well and is tested before any of it is sent.
    if (c->out.size() > kMaxPendingOutput) {
        closeNow(*c, "the client reads nothing");
        return;
    }
    flush(*c);
}

// Sends as much as the socket takes. The remainder stays in `out`, which makes run() ask for
// POLLOUT and call again.
void DevServer::flush(Connection& c) {
    while (!c.out.empty()) {
        // MSG_NOSIGNAL turns a write to a broken connection into an error instead of a SIGPIPE
        // that would end the process.
        const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n <= 0) {
            closeNow(c, "connection error: " + errnoText());
            return;
        }
        c.out.erase(c.out.begin(), c.out.begin() + n);
    }
    // Half-close: the client sees the end of the stream after the last
    // message; the connection goes when the client closes its side.
    if (c.closing) ::shutdown(c.fd, SHUT_WR);
}

// Queued output still goes out, then the connection waits for the client to close. receive() does
// not renew lastHeard meanwhile, so an idle timeout, if set, ends the wait even if the client
// keeps sending.
void DevServer::close(Session& session) {
    Connection* c = connectionOf(session);
    if (!c || c->closing || c->closed) return;
    c->closing = true;
    log(session, "closing");
    flush(*c);
}

// Sets the mark only and abandons unsent output. It erases nothing, so it can be called while
// looping over m_connections.
void DevServer::closeNow(Connection& c, const std::string& why) {
    if (c.closed) return;
    c.closed = true;
    log(c.session, "disconnected: " + why);
}

void DevServer::kickOtherSessions(const Session& session, std::int64_t accountId) {
    for (auto& [number, c] : m_connections) {
        Session& other = c->session;
        if (other.number == session.number || other.listener != Listener::Gateway || other.accountId != accountId ||
            c->closing || c->closed)
            continue;
        log(other, "kicked: account " + std::to_string(accountId) + " logged in again");
        // The order matters: the message must be queued before close() flushes and shuts down the
        // sending side. Clearing accountId keeps lookups by account from finding the old session.
        send(other, messageOf(msg::kKick));
        other.accountId = 0;
        close(other);
    }
}

// The visitor may send to or close the session, as neither removes anything from the map.
void DevServer::forEachInGame(std::uint16_t serverId, const std::function<void(Session&)>& visit) {
    for (auto& [number, c] : m_connections) {
        Session& s = c->session;
        if (s.listener == Listener::Gateway && s.inGame && s.serverId == serverId && !c->closing && !c->closed)
            visit(s);
    }
}

// Gives the last match in iteration order, or null if there is none.
Session* DevServer::inGame(std::uint16_t serverId, std::int64_t accountId) {
    Session* found = nullptr;
    forEachInGame(serverId, [&](Session& s) {
        if (s.accountId == accountId) found = &s;
    });
    return found;
}

void DevServer::heartbeat() {
    for (auto& [number, c] : m_connections) {
        if (c->session.listener != Listener::Gateway || !c->session.accountId || c->closing || c->closed) continue;
        // One entry for each question sent. expire() looks at the front, which is the oldest still
        // owed.
        c->session.heartbeatsOwed.push_back(now());
        send(c->session, messageOf(msg::kHeartbeatAsk));
    }
}

void DevServer::refresh() {
    for (auto& [number, c] : m_connections) {
        if (c->session.listener != Listener::Account || !c->session.accountId || c->closing || c->closed) continue;
        send(c->session, messageOf(msg::kRefreshServerList).u8(1));
    }
}

// Closes connections past a limit and returns the earliest deadline among the rest, or
// TimePoint::max() if there is none.
TimePoint DevServer::expire() {
    const TimePoint at = now();
    TimePoint next = TimePoint::max();
    // True means that the limit has passed; otherwise the deadline is noted in `next`. A limit of
    // zero or less switches the check off. Heard 20 s ago with 60 s allowed, and a frame begun 2 s
    // ago with 5 s allowed, make `next` 3 s from now.
    auto deadline = [&](TimePoint since, milliseconds limit) {
        if (limit.count() <= 0) return false;
        if (at - since >= limit) return true;
        next = std::min(next, since + limit);
        return false;
    };
    for (auto& [number, c] : m_connections) {
        if (c->closed) continue;
        if (deadline(c->lastHeard, m_options.idleTimeout)) {
            closeNow(*c, "sent nothing for " + secondsText(m_options.idleTimeout));
        } else if (!c->in.empty() && deadline(c->frameBegun, m_options.frameTimeout)) {
            // The first two bytes hold the body length, low byte first, without themselves: 0x10
            // 0x01 is 272, so the whole frame is 274 bytes. With a single byte received the total
            // is not known yet.
            const std::string of =
                c->in.size() >= 2 ? " of " + std::to_string(2 + (c->in[0] | c->in[1] << 8)) : std::string();
            closeNow(*c, "a frame not whole within " + secondsText(m_options.frameTimeout) + " (" +
                             std::to_string(c->in.size()) + of + " bytes)");
        } else if (!c->session.heartbeatsOwed.empty() &&
                   deadline(c->session.heartbeatsOwed.front(), m_options.heartbeatTimeout)) {
            closeNow(*c, "a heartbeat unanswered for " + secondsText(m_options.heartbeatTimeout));
        }
    }
    return next;
}

// A new choice replaces the account's earlier one and starts its time afresh. A limit of zero or
// less means no expiry.
void DevServer::admit(std::int64_t accountId, std::uint16_t serverId) {
    const TimePoint at = now();
    // An expired admission is kept until the next one, so that a late
    // gateway login is told why.
    for (auto it = m_admissions.begin(); it != m_admissions.end();)
        it = at >= it->second.expires ? m_admissions.erase(it) : std::next(it);
    const milliseconds limit = m_options.admissionTimeout;
    m_admissions[accountId] = {serverId, limit.count() > 0 ? at + limit : TimePoint::max()};
}

Admission DevServer::takeAdmission(std::int64_t accountId, std::uint16_t& serverId) {
    auto it = m_admissions.find(accountId);
    if (it == m_admissions.end()) return Admission::NotChosen;
    const PendingAdmission admission = it->second;
    // An admission serves once, even when it has expired: the first late login gets Expired, a
    // second one NotChosen. `serverId` is written only on Admitted.
    m_admissions.erase(it);
    if (now() >= admission.expires) return Admission::Expired;
    serverId = admission.serverId;
    return Admission::Admitted;
}

// Neither locks nor wakes the loop, so it belongs on the loop's thread. The task runs in the first
// turn at or after its time.
void DevServer::runAfter(milliseconds delay, std::function<void()> task) {
    m_tasks.emplace(now() + delay, std::move(task));
}

// The clock is read again for each task, so one added with no delay runs in this same call. A task
// that adds itself again needs a positive delay, or the loop here does not end.
TimePoint DevServer::runDueTasks() {
    // A task may add tasks: each is taken off before it runs.
    while (!m_tasks.empty() && m_tasks.begin()->first <= now()) {
        std::function<void()> task = std::move(m_tasks.begin()->second);
        m_tasks.erase(m_tasks.begin());
        task();
    }
    return m_tasks.empty() ? TimePoint::max() : m_tasks.begin()->first;
}

// Unlike inGame(), returns the first match and stops looking.
Session* DevServer::gameSession(std::int64_t accountId, std::uint16_t serverId) {
    for (auto& [number, c] : m_connections) {
        Session& s = c->session;
        if (s.listener == Listener::Gateway && s.inGame && s.accountId == accountId && s.serverId == serverId &&
            !c->closing && !c->closed)
            return &s;
    }
    return nullptr;
}

// Null once the connection has been swept; until then it may return one already marked closed, so
// callers test for that.
DevServer::Connection* DevServer::connectionOf(const Session& session) {
    auto it = m_connections.find(session.number);
    return it == m_connections.end() ? nullptr : it->second.get();
}

void DevServer::log(const Session& session, const std::string& line) {
    logLine(std::string("[") + nameOf(session.listener) + " " + std::to_string(session.number) + "] " + line);
}

// A supplied sink gets the line without a newline and replaces stderr. The flush makes each line
// appear at once even when stderr is redirected.
void DevServer::logLine(const std::string& line) {
    if (m_options.log) {
        m_options.log(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace devserver
