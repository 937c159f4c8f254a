#pragma once

// A scripted TCP peer on 127.0.0.1 for tests and the local development
// server: it listens on an ephemeral port, accepts the client's connections
// in order, records every byte each one sends, and sends what it is told
// (at once, in given pieces, after pauses), closes, or stays silent.
//
//     loopback::Peer peer;
//     peer.setScript(loopback::Script().pause(10ms).send(kick).close());
//     client.connect(loopback::Peer::host(), peer.port());
//     auto conn = peer.awaitConnection();
//     conn->awaitReceived(18);
//
// Standard library and POSIX only. Every member is safe to call from any
// thread. Waits take a timeout and report whether the condition came true.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loopback {

using Bytes = std::vector<std::uint8_t>;
using Millis = std::chrono::milliseconds;

constexpr Millis kDefaultWait{5000};

// Steps a connection plays in order on a thread of its own.
class Script {
public:
    // Sends the bytes in one piece.
    Script& send(Bytes bytes);
    // Sends the bytes cut into pieces of the given sizes (what is left over
    // goes as a last piece), pausing `gap` between pieces. With a gap each
    // piece reaches the client's receive on its own.
    Script& send(Bytes bytes, std::vector<std::size_t> pieces, Millis gap);
    Script& pause(Millis duration);
    // Waits until the client has sent at least `total` bytes on this
    // connection (counted from its start), or for `timeout`.
    Script& awaitReceived(std::size_t total, Millis timeout = kDefaultWait);
    // Orderly close: everything sent before it is delivered, then end of stream.
    Script& close();
    // Abortive close: the client sees a reset.
    Script& abort();

    bool empty() const { return m_steps.empty(); }

private:
    friend class Connection;
    struct Step {
        enum class Kind { Send, Pause, AwaitReceived, Close, Abort } kind;
        Bytes bytes;
        std::size_t count = 0;
        Millis duration{0};
    };
    std::vector<Step> m_steps;
};

// One accepted connection, seen from the peer.
class Connection {
public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends everything (false when the connection is gone).
    bool send(const Bytes& bytes);
    bool send(const void* bytes, std::size_t size);

    // Every byte the client sent so far, in order.
    Bytes received() const;
    std::size_t receivedCount() const;
    // The bytes from `offset` on.
    Bytes receivedFrom(std::size_t offset) const;
    bool awaitReceived(std::size_t total, Millis timeout = kDefaultWait) const;

    // Whether the client closed its side (end of stream or reset).
    bool clientClosed() const;
    bool awaitClientClosed(Millis timeout = kDefaultWait) const;

    // Orderly close: shuts the sending side; bytes the client still sends are
    // recorded until it closes too.
    void close();
    // Abortive close (reset).
    void abort();

    // Plays a script on the connection's own thread; a later script waits for
    // the earlier one.
    void play(Script script);
    // Waits until every script given so far has been played.
    bool awaitScript(Millis timeout = kDefaultWait) const;

private:
    friend class Peer;
    explicit Connection(int fd);
    void start();
    void stop();
    void readLoop();
    void scriptLoop();
    void runStep(const Script::Step& step);

    int m_fd;
    std::mutex m_sendMutex;  // one send at a time; abort waits for it
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Bytes m_received;
    bool m_clientClosed = false;
    bool m_sendClosed = false;
    bool m_stopping = false;
    bool m_aborted = false;
    std::deque<Script> m_scripts;
    bool m_playing = false;
    std::thread m_reader;
    std::thread m_player;
};

class Peer {
public:
    // Listens on 127.0.0.1 at an ephemeral port.
    Peer();
    // Closes every connection and joins every thread.
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    static const char* host() { return "127.0.0.1"; }
    std::uint16_t port() const { return m_port; }

    // The script each connection accepted from now on plays at once.
    void setScript(Script script);
    // Or: a function run on a thread of its own for each connection accepted
    // from now on (the development server's sessions).
    void setHandler(std::function<void(Connection&)> handler);

    // The next accepted connection not yet taken, in accept order.
    std::shared_ptr<Connection> awaitConnection(Millis timeout = kDefaultWait);
    std::size_t connectionCount() const;
    // Stops accepting: later connects are refused.
    void stopListening();

private:
    void acceptLoop();

    int m_listenFd = -1;
    std::uint16_t m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_accepted;
    std::vector<std::shared_ptr<Connection>> m_connections;
    std::size_t m_taken = 0;
    Script m_script;
    std::function<void(Connection&)> m_handler;
    std::vector<std::thread> m_handlers;
    bool m_stopping = false;
    std::thread m_acceptor;
};

}  // namespace loopback
