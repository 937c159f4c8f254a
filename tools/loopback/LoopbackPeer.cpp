/*
 * Plays the server side of a TCP conversation on the loopback address, recording what a client
 * sends and answering through direct calls, queued scripts or a handler. The Peer's acceptor
 * thread wraps each accepted socket in a Connection, which runs one thread that reads and one that
 * plays scripts in order. In a Connection, m_mutex guards the recorded bytes and flags, and
 * m_changed wakes those waiting on them. m_sendMutex keeps writers and closers apart and is taken
 * first where both are held. A script or handler must be set before the client connects, because
 * it is picked up when the connection is accepted.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace loopback {

namespace {
// Limits how long the accept loop and a blocked send wait before they look at their stop flags
// again.
constexpr int kPollMillis = 20;

void closeQuietly(int fd) {
    if (fd >= 0) ::close(fd);
}
}  // namespace

// Script

Script& Script::send(Bytes bytes) {
    m_steps.push_back(Step{Step::Kind::Send, std::move(bytes), 0, Millis{0}});
    return *this;
}

// Cuts the bytes into separate sends with a gap between them, to exercise a client's reassembly.
// Ten bytes with pieces 2 and 3 become sends of 2, 3 and 5; a size of 0 is skipped without a gap,
// and one that is too large is cut to what remains.
Script& Script::send(Bytes bytes, std::vector<std::size_t> pieces, Millis gap) {
    std::size_t at = 0;
    for (std::size_t size : pieces) {
        if (at >= bytes.size()) break;
        const std::size_t n = std::min(size, bytes.size() - at);
        if (n == 0) continue;
        if (at > 0) pause(gap);
        send(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + n)));
        at += n;
    }
    if (at < bytes.size()) {
        if (at > 0) pause(gap);
        send(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end()));
    }
    return *this;
}

Script& Script::pause(Millis duration) {
    m_steps.push_back(Step{Step::Kind::Pause, {}, 0, duration});
    return *this;
}

// The step ends at the total or at the timeout, and the script goes on either way. The total
// counts from the start of the connection, not from the previous step.
Script& Script::awaitReceived(std::size_t total, Millis timeout) {
    m_steps.push_back(Step{Step::Kind::AwaitReceived, {}, total, timeout});
    return *this;
}

Script& Script::close() {
    m_steps.push_back(Step{Step::Kind::Close, {}, 0, Millis{0}});
    return *this;
}

Script& Script::abort() {
    m_steps.push_back(Step{Step::Kind::Abort, {}, 0, Millis{0}});
    return *this;
}

// Connection

Connection::Connection(int fd) : m_fd(fd) {
    // Without TCP_NODELAY the kernel may hold back small writes and join them, which would blur
    // the pieces a script sends.
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

Connection::~Connection() { stop(); }

void Connection::start() {
    m_reader = std::thread([this] { readLoop(); });
    m_player = std::thread([this] { scriptLoop(); });
}

// The flag and the wake-up end the waits of the player, and the shutdown makes a blocked recv
// return; only then can both threads be joined. The descriptor is closed last, so that the reader
// is not left using a number the system may have given out again. A later call finds nothing to
// join and -1 to close.
void Connection::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    {
        // A send in progress holds this lock, but it sees m_stopping on its next turn and lets go.
        std::lock_guard<std::mutex> send(m_sendMutex);
        if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
    }
    // A thread cannot join itself, so the join is passed over when stop() runs on that very
    // thread.
    if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id()) m_reader.join();
    if (m_player.joinable() && m_player.get_id() != std::this_thread::get_id()) m_player.join();
    // Taken anew rather than held across the joins, because the player may need it to finish a
    // send, close or abort step.
    std::lock_guard<std::mutex> send(m_sendMutex);
    closeQuietly(m_fd);
    m_fd = -1;
}

// Collects bytes until the stream ends, an error occurs or the connection is aborted.
// m_clientClosed then means that no more bytes will come, also when this side caused the end.
void Connection::readLoop() {
    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (n <= 0 || m_aborted) {
            m_clientClosed = true;
            m_changed.notify_all();
            return;
        }
        m_received.insert(m_received.end(), buffer, buffer + n);
        m_changed.notify_all();
    }
}

bool Connection::send(const Bytes& bytes) { return send(bytes.data(), bytes.size()); }

// Holds m_sendMutex for the whole buffer, so the bytes of two senders do not mix. A false result
// can come after part of the buffer has gone out.
bool Connection::send(const void* bytes, std::size_t size) {
    std::lock_guard<std::mutex> send(m_sendMutex);
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    while (size > 0) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping || m_sendClosed || m_aborted || m_fd < 0) return false;
        }
        pollfd pfd{m_fd, POLLOUT, 0};
        if (::poll(&pfd, 1, kPollMillis) <= 0) continue;
        // MSG_NOSIGNAL turns a vanished client into an error instead of a SIGPIPE that would end
        // the process. MSG_DONTWAIT sends a full socket buffer back to the loop, where the stop
        // flags are checked.
        const ssize_t n = ::send(m_fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

Bytes Connection::received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::size_t Connection::receivedCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received.size();
}

Bytes Connection::receivedFrom(std::size_t offset) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (offset >= m_received.size()) return Bytes();
    return Bytes(m_received.begin() + static_cast<std::ptrdiff_t>(offset), m_received.end());
}

// Also wakes when the client closes or stop() is called, as waiting longer would be pointless; the
// result still depends on the count alone, so a stream that ended short gives false.
bool Connection::awaitReceived(std::size_t total, Millis timeout) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, timeout, [&] { return m_received.size() >= total || m_clientClosed || m_stopping; });
    return m_received.size() >= total;
}

bool Connection::clientClosed() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clientClosed;
}

bool Connection::awaitClientClosed(Millis timeout) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Needs no test of m_stopping: stop() ends the reader, which sets m_clientClosed on its way
    // out.
    return m_changed.wait_for(lock, timeout, [&] { return m_clientClosed; });
}

// Closes the sending half only: the client sees the end of the stream while its own bytes are
// still recorded. A send in progress finishes first, since it holds m_sendMutex.
void Connection::close() {
    std::lock_guard<std::mutex> send(m_sendMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_sendClosed || m_fd < 0) return;
    m_sendClosed = true;
    ::shutdown(m_fd, SHUT_WR);
}

void Connection::abort() {
    std::lock_guard<std::mutex> send(m_sendMutex);
    {
        // Released before the join below, because the reader needs m_mutex to record its end and
        // would otherwise never finish.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_aborted || m_fd < 0) return;
        m_aborted = true;
        m_sendClosed = true;
    }
    // A close with a zero linger resets the connection; the reader must have
    // let go of the descriptor first, or the close would wait for it.
    const linger reset{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::shutdown(m_fd, SHUT_RD);
    if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id()) m_reader.join();
    closeQuietly(m_fd);
    m_fd = -1;
    m_changed.notify_all();
}

void Connection::play(Script script) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_scripts.push_back(std::move(script));
    }
    m_changed.notify_all();
}

// A script leaves the queue before it is played, so an empty queue alone does not mean it is done;
// m_playing covers that time. With nothing queued the result is true at once.
bool Connection::awaitScript(Millis timeout) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_scripts.empty() && !m_playing; });
}

void Connection::scriptLoop() {
    for (;;) {
        Script script;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stopping || !m_scripts.empty(); });
            // Scripts still queued at a stop are not played.
            if (m_stopping) return;
            script = std::move(m_scripts.front());
            m_scripts.pop_front();
            m_playing = true;
        }
        for (const Script::Step& step : script.m_steps) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopping) break;
            }
            runStep(step);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_playing = false;
        }
        m_changed.notify_all();
    }
}

// Results of sends and waits are dropped, so a failed send or a timeout does not end the script.
// The waiting steps also wake on m_stopping, which keeps stop() from sitting out a long pause.
void Connection::runStep(const Script::Step& step) {
    switch (step.kind) {
        case Script::Step::Kind::Send:
            send(step.bytes);
            break;
        case Script::Step::Kind::Pause: {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait_for(lock, step.duration, [&] { return m_stopping; });
            break;
        }
        case Script::Step::Kind::AwaitReceived:
            awaitReceived(step.count, step.duration);
            break;
        case Script::Step::Kind::Close:
            close();
            break;
        case Script::Step::Kind::Abort:
            abort();
            break;
    }
}

// Peer

Peer::Peer() {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) throw std::runtime_error(std::string("loopback peer: socket: ") + std::strerror(errno));
    const int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname reads the choice back after the bind.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 16) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Copied before the close, which may change errno.
        const std::string reason = std::strerror(errno);
        ::close(m_listenFd);
        throw std::runtime_error("loopback peer: listen: " + reason);
    }
    m_port = ntohs(address.sin_port);
    // Started last, once the socket and port the loop relies on are in place.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

// Accepting ends first, so the lists can no longer grow. Connections are stopped before the
// handlers are joined, which wakes handlers waiting on them; a handler must still return by itself
// or this blocks. A Connection someone else holds lives on, but stopped.
Peer::~Peer() {
    stopListening();
    std::vector<std::shared_ptr<Connection>> connections;
    std::vector<std::thread> handlers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connections = m_connections;
        handlers.swap(m_handlers);
    }
    for (auto& c : connections) c->stop();
    for (auto& h : handlers) h.join();
}

void Peer::setScript(Script script) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script = std::move(script);
}

void Peer::setHandler(std::function<void(Connection&)> handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

// Hands out each connection once, in the order of acceptance, and gives null when the timeout
// passes without a new one.
std::shared_ptr<Connection> Peer::awaitConnection(Millis timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_accepted.wait_for(lock, timeout, [&] { return m_taken < m_connections.size(); })) return nullptr;
    return m_connections[m_taken++];
}

std::size_t Peer::connectionCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections.size();
}

// The acceptor is joined before the descriptor is closed, so it does not poll a closed one.
// Connections already accepted go on.
void Peer::stopListening() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    if (m_acceptor.joinable()) m_acceptor.join();
    closeQuietly(m_listenFd);
    m_listenFd = -1;
}

void Peer::acceptLoop() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) return;
        }
        pollfd pfd{m_listenFd, POLLIN, 0};
        if (::poll(&pfd, 1, kPollMillis) <= 0) continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::shared_ptr<Connection> connection(new Connection(fd));
        connection->start();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.push_back(connection);
        if (!m_script.empty()) connection->play(m_script);
        if (m_handler) {
            // The thread gets its own copy of the handler, so a later setHandler does not touch
            // it, and its shared pointer keeps the connection alive. Running apart, a slow handler
            // does not hold up further accepts.
            auto handler = m_handler;
            m_handlers.emplace_back([handler, connection] { handler(*connection); });
        }
        // Announced after the script is queued and under the same lock, so whoever gets the
        // connection can call awaitScript at once without finding the queue empty too early.
        m_accepted.notify_all();
    }
}

}  // namespace loopback
