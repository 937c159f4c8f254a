#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "loopback/LoopbackPeer.h"

// A loopback relay in front of a server port: every connection the client
// makes to it is passed on to the server, both ways, and the peer records
// every byte the client sent. `rewrite` may change each whole message body
// the server sends before the client gets it (the account server's gateway
// address, so that the gateway connection passes a relay too).
class Relay {
public:
    using Rewrite = std::function<void(std::vector<std::uint8_t>& body)>;

    Relay(std::uint16_t serverPort, Rewrite rewrite = nullptr);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    std::uint16_t port() const { return m_peer->port(); }
    // The client's connections in the order they were made.
    std::shared_ptr<loopback::Connection> awaitConnection(loopback::Millis timeout = loopback::kDefaultWait) {
        return m_peer->awaitConnection(timeout);
    }
    std::size_t connectionCount() const { return m_peer->connectionCount(); }

private:
    void serve(loopback::Connection& client);

    std::uint16_t m_serverPort;
    Rewrite m_rewrite;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::vector<int> m_upstreams;
    std::unique_ptr<loopback::Peer> m_peer;  // last: its threads end first
};
