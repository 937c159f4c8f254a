/*
 * Each client connection gets one run of serve, which opens its own socket to the server and
 * copies both ways until a side closes or the relay stops. A second thread carries the server's
 * messages down, while serve itself polls the peer's record for new client bytes and passes them
 * up unframed. The destructor shares m_stopping and the list of upstream sockets with these runs
 * to end them.
 */
#include "scenes/Relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "loopback/Framing.h"

Relay::Relay(std::uint16_t serverPort, Rewrite rewrite)
    : m_serverPort(serverPort), m_rewrite(std::move(rewrite)), m_peer(std::make_unique<loopback::Peer>()) {
    m_peer->setHandler([this](loopback::Connection& client) { serve(client); });
}

Relay::~Relay() {
    m_stopping = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Shut down but not closed: this wakes a blocked recv, while serve still owns the
        // descriptor and closes it.
        for (int fd : m_upstreams) ::shutdown(fd, SHUT_RDWR);
    }
    m_peer.reset();
}

void Relay::serve(loopback::Connection& client) {
    const int up = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_serverPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (up < 0 || ::connect(up, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (up >= 0) ::close(up);
        client.close();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_upstreams.push_back(up);
    }
    // Server to client, a whole message at a time.
    std::thread down([&] {
        loopback::Bytes stream;
        std::uint8_t chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(up, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            stream.insert(stream.end(), chunk, chunk + n);
            loopback::Bytes rest;
            // A chunk may end inside a message: the first 10 bytes of a 30-byte frame stay in rest
            // and lead the next chunk.
            std::vector<loopback::Bytes> bodies = loopback::splitFrames(stream, &rest);
            stream.swap(rest);
            for (loopback::Bytes& body : bodies) {
                if (m_rewrite) m_rewrite(body);
                if (!client.send(loopback::frame(body))) break;
            }
        }
        client.close();
    });
    // Client to server, as the peer records it.
    std::size_t passed = 0;
    for (;;) {
        const loopback::Bytes fresh = client.receivedFrom(passed);
        if (!fresh.empty()) {
            ::send(up, fresh.data(), fresh.size(), MSG_NOSIGNAL);
            passed += fresh.size();
            continue;
        }
        if (client.clientClosed() || m_stopping) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::shutdown(up, SHUT_WR);
    // The server closes its side in turn; a stop does it for it.
    for (int i = 0; i < 2000 && !m_stopping; ++i) {
        if (client.clientClosed()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::shutdown(up, SHUT_RDWR);
    // The thread uses up and client by reference, so it must end before up is closed.
    down.join();
    {
        // Unlisted before the close, or the destructor could shut down an unrelated socket that
        // reused the number.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_upstreams.erase(std::remove(m_upstreams.begin(), m_upstreams.end(), up), m_upstreams.end());
    }
    ::close(up);
}
