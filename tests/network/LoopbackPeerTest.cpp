#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "loopback/Framing.h"
#include "loopback/LoopbackPeer.h"

using loopback::Bytes;
using namespace std::chrono_literals;

namespace {

// A plain blocking client, to see the peer from the other end.
class Client {
public:
    explicit Client(std::uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Client() { ::close(m_fd); }
    // MSG_NOSIGNAL makes a send on a broken connection fail with an error, where a SIGPIPE would
    // by default end the whole test process.
    void send(const Bytes& b) { ASSERT_EQ(::send(m_fd, b.data(), b.size(), MSG_NOSIGNAL), ssize_t(b.size())); }
    // One receive: what had arrived, 0 at the end of the stream, -1 on an error.
    ssize_t receive(Bytes& out) {
        out.resize(4096);
        const ssize_t n = ::recv(m_fd, out.data(), out.size(), 0);
        // Copied at once, since later calls may overwrite errno; it only means something when n is
        // -1.
        lastErrno = errno;
        out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return n;
    }
    bool connected = false;
    int lastErrno = 0;

private:
    int m_fd;
};

TEST(LoopbackPeerTest, RecordsWhatTheClientSendsAndSendsBack) {
    loopback::Peer peer;
    ASSERT_NE(peer.port(), 0);
    Client client(peer.port());
    ASSERT_TRUE(client.connected);
    auto connection = peer.awaitConnection();
    ASSERT_TRUE(connection);
    EXPECT_EQ(peer.connectionCount(), 1u);

    client.send({1, 2, 3});
    // TCP keeps no message boundaries, so the wait below counts the bytes of both sends together:
    // 3 + 1 = 4.
    client.send({4});
    ASSERT_TRUE(connection->awaitReceived(4));
    EXPECT_EQ(connection->received(), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(connection->receivedFrom(2), (Bytes{3, 4}));
    EXPECT_FALSE(connection->awaitReceived(5, 20ms));

    ASSERT_TRUE(connection->send(Bytes{9, 8}));
    Bytes got;
    EXPECT_EQ(client.receive(got), 2);
    EXPECT_EQ(got, (Bytes{9, 8}));
}

TEST(LoopbackPeerTest, ScriptSendsPiecesAfterPausesThenClosesAfterItsData) {
    loopback::Peer peer;
    // The sizes 2 and 3 cut six bytes into 2, 3 and the remaining 1. The pauses keep the pieces
    // apart, so that one receive does not return two of them joined.
    peer.setScript(loopback::Script().awaitReceived(1).send({1, 2, 3, 4, 5, 6}, {2, 3}, 100ms).close());
    Client client(peer.port());
    auto connection = peer.awaitConnection();
    ASSERT_TRUE(connection);
    Bytes got;
    client.send({0});
    std::vector<Bytes> pieces;
    for (ssize_t n; (n = client.receive(got)) > 0;) pieces.push_back(got);
    EXPECT_EQ(pieces, (std::vector<Bytes>{{1, 2}, {3, 4, 5}, {6}}));  // then the end of the stream
    EXPECT_TRUE(connection->awaitScript());
}

TEST(LoopbackPeerTest, AbortResetsAndEveryConnectionGetsTheHandler) {
    loopback::Peer peer;
    peer.setHandler([](loopback::Connection& c) {
        if (c.awaitReceived(1)) c.abort();
    });
    for (int i = 0; i < 2; ++i) {
        Client client(peer.port());
        client.send({7});
        Bytes got;
        EXPECT_EQ(client.receive(got), -1);
        EXPECT_EQ(client.lastErrno, ECONNRESET);
    }
    EXPECT_EQ(peer.connectionCount(), 2u);
    // Both clients are gone by now, yet their connections are still handed out, one per call; the
    // third call times out.
    auto first = peer.awaitConnection();
    auto second = peer.awaitConnection();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(peer.awaitConnection(10ms));
}

TEST(LoopbackPeerTest, SeesTheClientCloseAndStopsListening) {
    loopback::Peer peer;
    // Declared outside the block so that it outlives the client, whose destructor closes the
    // socket at the inner brace.
    std::shared_ptr<loopback::Connection> connection;
    {
        Client client(peer.port());
        connection = peer.awaitConnection();
        ASSERT_TRUE(connection);
    }
    EXPECT_TRUE(connection->awaitClientClosed());
    peer.stopListening();
    Client refused(peer.port());
    EXPECT_FALSE(refused.connected);
}

TEST(LoopbackFramingTest, FramesAndSplitsBodies) {
    const Bytes stream = loopback::frames({{1, 2}, {}, Bytes(300, 5)});
    ASSERT_EQ(stream.size(), 4u + 2u + 302u);
    EXPECT_EQ(stream[0], 2);
    EXPECT_EQ(stream[1], 0);
    // The third frame starts at offset 4 + 2 = 6; its length 300 is stored low byte first, as 44
    // and 1.
    EXPECT_EQ(stream[6], 300 & 0xff);
    EXPECT_EQ(stream[7], 300 >> 8);
    Bytes rest;
    // Without its last byte the third frame is incomplete, so its 2 length bytes and 299 body
    // bytes stay in rest.
    const auto bodies = loopback::splitFrames(Bytes(stream.begin(), stream.end() - 1), &rest);
    EXPECT_EQ(bodies, (std::vector<Bytes>{{1, 2}, {}}));
    EXPECT_EQ(rest.size(), 301u);
    // A two-byte length reaches 65535 at most, so this body is one byte too long.
    EXPECT_THROW(loopback::frame(Bytes(65536)), std::length_error);
}

}  // namespace
