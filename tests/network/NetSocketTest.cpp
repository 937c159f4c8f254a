#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "NetFixture.h"
#include "network/NetSocket.h"

using namespace coreframework;
using namespace std::chrono_literals;

namespace {

// Records the socket's events as text, in order.
class SocketRecorder : public NetSocketDelegate {
public:
    void onSocketWillConnect(NetSocket*) override { events.push_back("will connect"); }
    void onSocketConnected(NetSocket*, const std::string& host, unsigned int port) override {
        events.push_back("connected " + host + ":" + std::to_string(port));
    }
    void onSocketWillDisconnectWithError(NetSocket*, NetSocketError error) override {
        events.push_back("error " + std::to_string(error));
    }
    void onSocketDidDisconnected(NetSocket*) override { events.push_back("disconnected"); }
    void onSocketDidReadData(NetSocket*, engine::ByteBuffer* data, long tag) override {
        events.push_back("read " + std::to_string(data->length()) + " tag " + std::to_string(tag));
        reads.push_back(bytesOf(data));
    }
    void onSocketDidReadPartialData(NetSocket*, long bytesRead, long tag) override {
        events.push_back("partial " + std::to_string(bytesRead) + " tag " + std::to_string(tag));
    }
    void onSocketDidWriteData(NetSocket*, long tag) override { events.push_back("write " + std::to_string(tag)); }
    void onSocketUpdate(float) override { ++ticks; }

    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

    std::vector<std::string> events;
    std::vector<Bytes> reads;
    int ticks = 0;
};

using Events = std::vector<std::string>;

class NetSocketTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        m_previous = socket()->getDelegate();
        socket()->setDelegate(&m_recorder);
    }
    void TearDown() override {
        NetFixture::TearDown();
        socket()->setDelegate(m_previous);
    }
    std::string connectedEvent() const { return "connected 127.0.0.1:" + std::to_string(m_peer.port()); }

    // Connects to the peer and runs the tick that reports it.
    std::shared_ptr<loopback::Connection> connectToPeer() {
        socket()->connect(loopback::Peer::host(), m_peer.port());
        auto connection = m_peer.awaitConnection();
        EXPECT_TRUE(connection);
        EXPECT_TRUE(waitUntil([] { return socket()->isConnectedFlagRaised(); }));
        step();
        EXPECT_EQ(m_recorder.take(), (Events{"will connect", connectedEvent()}));
        return connection;
    }

    SocketRecorder m_recorder;
    NetSocketDelegate* m_previous = nullptr;
};

TEST_F(NetSocketTest, ConnectIsReportedAtTheNextTickAndBytesFlowBothWays) {
    socket()->connect(loopback::Peer::host(), m_peer.port());
    EXPECT_EQ(m_recorder.take(), Events{"will connect"});  // at once, on the caller's thread
    auto connection = m_peer.awaitConnection();
    ASSERT_TRUE(connection);
    ASSERT_TRUE(waitUntil([] { return socket()->isConnectedFlagRaised(); }));
    EXPECT_TRUE(m_recorder.events.empty());
    step();
    EXPECT_EQ(m_recorder.take(), Events{connectedEvent()});
    EXPECT_FALSE(socket()->isConnectedFlagRaised());
    EXPECT_EQ(socket()->getIP(), "127.0.0.1");
    EXPECT_EQ(socket()->getPort(), m_peer.port());

    // A small write completes before writeData returns.
    socket()->writeData(bufferOf(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), -1, 7);
    EXPECT_EQ(m_recorder.take(), Events{"write 7"});
    ASSERT_TRUE(connection->awaitReceived(10));
    EXPECT_EQ(connection->received(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    // A read queued while nothing waits stays queued and starts no timer.
    socket()->readDataWithTimeout(0.1, 3);
    steps(20);
    EXPECT_TRUE(m_recorder.events.empty());
    EXPECT_EQ(socket()->getReadQueueCount(), 1u);
    connection->send(bytesOf("hello"));
    ASSERT_TRUE(waitForPool(5));
    step();
    EXPECT_EQ(m_recorder.take(), Events{"read 5 tag 3"});
    EXPECT_EQ(m_recorder.reads.back(), bytesOf("hello"));
    EXPECT_EQ(socket()->getReadQueueCount(), 0u);
}

TEST_F(NetSocketTest, PoolGrowsByUnitsAndIsBackToOneUnitOnceDrained) {
    auto connection = connectToPeer();
    Bytes bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    connection->send(bytes);
    ASSERT_TRUE(waitForPool(300));
    EXPECT_EQ(socket()->getReadPoolUnits(), 2u);  // receives of at most 256, one free byte kept
    socket()->readDataWithTimeout(-1, 0);
    step();
    EXPECT_EQ(m_recorder.take(), Events{"read 300 tag 0"});
    EXPECT_EQ(m_recorder.reads.back(), bytes);
    EXPECT_EQ(socket()->getReadBufferDone(), 0u);
    EXPECT_EQ(socket()->getReadPoolUnits(), 1u);

    Bytes more(1000, 0x5a);
    connection->send(more);
    ASSERT_TRUE(waitForPool(1000));
    EXPECT_EQ(socket()->getReadPoolUnits(), 4u);
}

TEST_F(NetSocketTest, AWriteLargerThanTheSendBufferCompletesOnceAfterItsLastByte) {
    auto connection = connectToPeer();
    Bytes big(5000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i % 251);
    socket()->writeData(bufferOf(big), -1, 9);
    socket()->writeData(bufferOf(Bytes{0xee}), -1, 10);  // waits behind it
    ASSERT_TRUE(stepUntil([&] { return m_recorder.events.size() >= 2; }));
    EXPECT_EQ(m_recorder.take(), (Events{"write 9", "write 10"}));
    ASSERT_TRUE(connection->awaitReceived(5001));
    Bytes expected = big;
    expected.push_back(0xee);
    EXPECT_EQ(connection->received(), expected);
    steps(5);
    EXPECT_TRUE(m_recorder.events.empty());
}

TEST_F(NetSocketTest, WritesWithoutAWriterWaitAndAreResumedOnceTheConnectionStands) {
    socket()->writeData(bufferOf(bytesOf("early")), -1, 1);
    socket()->writeData(bufferOf(bytesOf("later")), -1, 2);
    steps(3);
    EXPECT_TRUE(m_recorder.events.empty());
    EXPECT_EQ(socket()->getWriteQueueCount(), 2u);

    socket()->connect(loopback::Peer::host(), m_peer.port());
    auto connection = m_peer.awaitConnection();
    ASSERT_TRUE(connection);
    ASSERT_TRUE(stepUntil([&] { return m_recorder.events.size() >= 4; }));
    EXPECT_EQ(m_recorder.take(), (Events{"will connect", connectedEvent(), "write 1", "write 2"}));
    ASSERT_TRUE(connection->awaitReceived(10));
    EXPECT_EQ(connection->received(), bytesOf("earlylater"));
}

TEST_F(NetSocketTest, CloseDropsTheCurrentAndQueuedWritesUnreported) {
    socket()->writeData(bufferOf(bytesOf("one")), -1, 1);
    socket()->writeData(bufferOf(bytesOf("two")), -1, 2);
    socket()->writeData(bufferOf(bytesOf("three")), -1, 3);
    EXPECT_EQ(socket()->getWriteQueueCount(), 3u);
    socket()->close();
    EXPECT_EQ(m_recorder.take(), Events{"disconnected"});
    EXPECT_EQ(socket()->getWriteQueueCount(), 0u);

    auto connection = connectToPeer();
    socket()->writeData(bufferOf(bytesOf("fresh")), -1, 4);
    EXPECT_EQ(m_recorder.take(), Events{"write 4"});
    ASSERT_TRUE(connection->awaitReceived(5));
    steps(3);
    EXPECT_EQ(connection->received(), bytesOf("fresh"));
}

// A completed write sits in the send buffer until the writer thread sends it:
// a close right after it (a logout, then the login screen's disconnect) must
// not drop it.
TEST_F(NetSocketTest, AWriteCompletedJustBeforeACloseStillReachesThePeer) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto connection = connectToPeer();
        socket()->writeData(bufferOf(bytesOf("goodbye")), -1, 5);
        socket()->close();
        EXPECT_EQ(m_recorder.take(), (Events{"write 5", "disconnected"}));
        ASSERT_TRUE(connection->awaitClientClosed());
        EXPECT_EQ(connection->received(), bytesOf("goodbye"));
        steps(3);
        EXPECT_TRUE(m_recorder.events.empty()) << "a local close raises nothing";
    }
    EXPECT_TRUE(waitUntil([] { return NetSocket::runningThreadCount() == 0; }));
}

// A peer that takes nothing: the close gives up on the bytes left behind
// after a while instead of keeping the writer (and the descriptor) for ever.
TEST_F(NetSocketTest, ACloseGivesUpOnBytesAPeerThatTakesNothingLeavesInTheSendBuffer) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    const int small = 4096;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    socket()->connect(loopback::Peer::host(), ntohs(a.sin_port));
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    ASSERT_TRUE(waitUntil([] { return socket()->isConnectedFlagRaised(); }));
    step();
    m_recorder.take();

    // Writes until the kernel's buffers are full: a write stays stalled.
    const Bytes chunk(4000, 0x42);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool stalled = false;
    auto stalledSince = std::chrono::steady_clock::time_point::max();
    while (!stalled && std::chrono::steady_clock::now() < deadline) {
        if (socket()->getWriteQueueCount() == 0) {
            stalledSince = std::chrono::steady_clock::time_point::max();
            socket()->writeData(bufferOf(chunk), -1, 0);
        } else if (stalledSince == std::chrono::steady_clock::time_point::max()) {
            stalledSince = std::chrono::steady_clock::now();
        } else {
            stalled = std::chrono::steady_clock::now() - stalledSince > std::chrono::milliseconds(300);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        step();
    }
    ASSERT_TRUE(stalled) << "the writes never stalled";
    EXPECT_GT(socket()->getWriteBufferRequired(), 0u) << "bytes wait in the send buffer";

    const auto closedAt = std::chrono::steady_clock::now();
    socket()->close();
    EXPECT_LT(std::chrono::steady_clock::now() - closedAt, std::chrono::milliseconds(500)) << "the close waits for nothing";
    EXPECT_TRUE(waitUntil([] { return NetSocket::runningThreadCount() == 0; },
                          NetSocket::kCloseDrainTime + std::chrono::seconds(3)));
    ::close(accepted);
    ::close(listener);
}

TEST_F(NetSocketTest, EmptyOrMissingWritesAndRefusedReadsQueueNothing) {
    socket()->writeData(nullptr, -1, 1);
    socket()->writeData(engine::ByteBuffer::create(), -1, 2);
    EXPECT_EQ(socket()->getWriteQueueCount(), 0u);

    socket()->readDataToLength(0, -1, 1);
    socket()->readDataToData(nullptr, -1, 2);
    socket()->readDataToData(engine::ByteBuffer::create(), -1, 3);
    socket()->readDataToData(bufferOf(bytesOf("\r\n")), -1, 1, 4);  // maximum shorter than the terminator
    EXPECT_EQ(socket()->getReadQueueCount(), 0u);
    socket()->readDataToData(bufferOf(bytesOf("\r\n")), -1, 2, 5);
    EXPECT_EQ(socket()->getReadQueueCount(), 1u);
    EXPECT_TRUE(m_recorder.events.empty());
}

// The peer's data and its close: the data first, then -1, at the next tick;
// the reader does not spin.
TEST_F(NetSocketTest, APeerThatClosesIsReportedAfterTheDataItSentBeforeClosing) {
    m_peer.setScript(loopback::Script().awaitReceived(1).send(bytesOf("bye now")).close());
    auto connection = connectToPeer();
    socket()->readDataWithTimeout(-1, 0);
    socket()->writeData(bufferOf(Bytes{1}), -1, 0);
    EXPECT_EQ(m_recorder.take(), Events{"write 0"});
    ASSERT_TRUE(waitUntil([] { return socket()->isErrorFlagRaised(); }));
    EXPECT_FALSE(socket()->isReaderRunning());  // both loops ended
    EXPECT_FALSE(socket()->isWriterRunning());
    step();
    EXPECT_EQ(m_recorder.take(), (Events{"read 7 tag 0", "error -1", "disconnected"}));
    EXPECT_EQ(m_recorder.reads.back(), bytesOf("bye now"));
    EXPECT_FALSE(socket()->hasConnection());
    EXPECT_TRUE(waitUntil([] { return NetSocket::runningThreadCount() == 0; }));
    steps(5);
    EXPECT_TRUE(m_recorder.events.empty());
}

// A connection that stood, got bytes and failed between two ticks is
// reported in that order: stood, bytes, failure.
TEST_F(NetSocketTest, ConnectedDataAndFailureOnOneTickComeInTheOrderTheyHappened) {
    m_peer.setScript(loopback::Script().send(bytesOf("kick")).close());
    socket()->connect(loopback::Peer::host(), m_peer.port());
    socket()->readDataWithTimeout(-1, 0);
    ASSERT_TRUE(m_peer.awaitConnection());
    ASSERT_TRUE(waitUntil([] { return socket()->isConnectedFlagRaised() && socket()->isErrorFlagRaised(); }));
    step();
    EXPECT_EQ(m_recorder.take(),
              (Events{"will connect", connectedEvent(), "read 4 tag 0", "error -1", "disconnected"}));
}

// What arrived before the failure but waits behind a completed read goes out
// at the next tick, then the close.
TEST_F(NetSocketTest, BytesWaitingBehindACompletedReadAreDeliveredBeforeTheClose) {
    m_peer.setScript(loopback::Script().send(bytesOf("abcdefgh")).close());
    socket()->connect(loopback::Peer::host(), m_peer.port());
    socket()->readDataToLength(3, -1, 1);
    socket()->readDataToLength(5, -1, 2);
    ASSERT_TRUE(waitUntil([] { return socket()->isErrorFlagRaised(); }));
    step();
    EXPECT_EQ(m_recorder.take(), (Events{"will connect", connectedEvent(), "read 3 tag 1"}));
    step();
    EXPECT_EQ(m_recorder.take(), (Events{"read 5 tag 2", "error -1", "disconnected"}));
    EXPECT_EQ(m_recorder.reads, (std::vector<Bytes>{bytesOf("abc"), bytesOf("defgh")}));
}

TEST_F(NetSocketTest, FailedConnectsRaiseTheFailedFlagAndCloseWithTwo) {
    ClosedPort closed;
    struct Case {
        const char* name;
        std::string host;
        int port;
    };
    const Case cases[] = {
        {"nothing listens", "127.0.0.1", closed.port()},
        {"no such host", "", 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(socket()->connect(c.host, static_cast<std::uint16_t>(c.port)), 0);
        ASSERT_TRUE(waitUntil([] { return socket()->isFailedFlagRaised(); }));
        step();
        EXPECT_EQ(m_recorder.take(), (Events{"will connect", "error 2", "disconnected"}));
        EXPECT_FALSE(socket()->hasConnection());
    }
}

TEST_F(NetSocketTest, BlockingConnectReturnsItsOutcome) {
    EXPECT_EQ(socket()->connect(loopback::Peer::host(), m_peer.port(), false), 0);
    EXPECT_TRUE(socket()->isConnectedFlagRaised());
    step();
    EXPECT_EQ(m_recorder.take(), (Events{"will connect", connectedEvent()}));

    ClosedPort closed;
    EXPECT_EQ(socket()->connect("127.0.0.1", closed.port(), false), -1);
    step();
    // The standing connection was closed first.
    EXPECT_EQ(m_recorder.take(), (Events{"disconnected", "will connect", "error 2", "disconnected"}));
}

// Closing stops the reader and the writer for good, and nothing of an old
// connection (late bytes, its end of stream, its threads) reaches the next.
TEST_F(NetSocketTest, OldConnectionsNeverReachTheNextOne) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        auto old = connectToPeer();
        socket()->readDataWithTimeout(-1, 0);
        socket()->close();
        EXPECT_EQ(m_recorder.take(), Events{"disconnected"});
        EXPECT_TRUE(old->awaitClientClosed());  // the descriptor was shut down
        old->send(bytesOf("stale"));            // goes nowhere

        auto fresh = connectToPeer();
        socket()->readDataWithTimeout(-1, 0);
        fresh->send(bytesOf("new"));
        ASSERT_TRUE(waitForPool(3));
        steps(3);
        EXPECT_EQ(m_recorder.take(), Events{"read 3 tag 0"});
        EXPECT_EQ(m_recorder.reads.back(), bytesOf("new"));
        // The old reader and writer have ended; the new ones run.
        EXPECT_TRUE(waitUntil([] { return NetSocket::runningThreadCount() == 2; }));
        socket()->close();
        m_recorder.take();
    }
    EXPECT_TRUE(waitUntil([] { return NetSocket::runningThreadCount() == 0; }));
}

// SIGPIPE is at its default (the fixture): a send on a reset connection that
// raised it would end the test program.
TEST_F(NetSocketTest, SendsOnAResetConnectionFailWithoutASignal) {
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        m_peer.setScript(loopback::Script().awaitReceived(20000).abort());
        auto connection = connectToPeer();
        const Bytes chunk(4000, 0x42);
        bool closed = false;
        // The peer's reset arrives on its own thread: bound the wait by wall
        // time, not by a frame count a loaded machine can run through first.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int frame = 0; !closed && std::chrono::steady_clock::now() < deadline; ++frame) {
            socket()->writeData(bufferOf(chunk), -1, 0);
            step();
            if (frame > 200) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (const std::string& e : m_recorder.take()) closed = closed || e == "error -1";
        }
        EXPECT_TRUE(closed);
    }
}

TEST_F(NetSocketTest, ReadsToALengthAndToATerminatorServeOnePerTick) {
    auto connection = connectToPeer();
    auto crlf = [] { return bufferOf(bytesOf("\r\n")); };  // autoreleased: one per frame
    socket()->readDataToData(crlf(), -1, 1);
    socket()->readDataToData(crlf(), -1, 10, 2);
    socket()->readDataToLength(2, -1, 3);
    connection->send(bytesOf("line1\r\nline2\r\nxy"));
    ASSERT_TRUE(waitForPool(16));
    step();
    step();  // the second line sits in the pre-read buffer, the pool is empty
    step();
    EXPECT_EQ(m_recorder.take(), (Events{"read 7 tag 1", "read 7 tag 2", "read 2 tag 3"}));
    EXPECT_EQ(m_recorder.reads, (std::vector<Bytes>{bytesOf("line1\r\n"), bytesOf("line2\r\n"), bytesOf("xy")}));

    // A terminator split across receives, found in passes of the pre-read buffer.
    socket()->readDataToData(crlf(), -1, 4);
    connection->send(bytesOf("ab\r"));
    ASSERT_TRUE(waitForPool(3));
    step();
    EXPECT_EQ(m_recorder.take(), Events{"partial 3 tag 4"});
    connection->send(bytesOf("\ncd"));
    ASSERT_TRUE(waitForPool(3));
    step();
    EXPECT_EQ(m_recorder.take(), Events{"read 4 tag 4"});
    EXPECT_EQ(m_recorder.reads.back(), bytesOf("ab\r\n"));
}

TEST_F(NetSocketTest, ReadPastItsMaximumLengthClosesWithFour) {
    auto connection = connectToPeer();
    socket()->readDataToData(bufferOf(bytesOf("\r\n")), -1, 4, 1);
    connection->send(bytesOf("abcdef\r\n"));
    ASSERT_TRUE(waitForPool(8));
    step();
    EXPECT_EQ(m_recorder.take(), (Events{"partial 4 tag 1", "error 4", "disconnected"}));
}

// Timeouts run on frame timers invalidated and released from inside their own
// callback.
TEST_F(NetSocketTest, ReadAndWriteTimeoutsCloseWithFiveAndSix) {
    auto connection = connectToPeer();
    socket()->readDataToLength(10, 0.5, 1);
    connection->send(bytesOf("abcd"));
    ASSERT_TRUE(waitForPool(4));
    step(0.125);  // the read becomes current and its timer starts
    EXPECT_EQ(m_recorder.take(), Events{"partial 4 tag 1"});
    steps(3, 0.125);
    EXPECT_TRUE(m_recorder.events.empty());
    step(0.125);  // 0.5 s
    EXPECT_EQ(m_recorder.take(), (Events{"error 5", "disconnected"}));
    EXPECT_EQ(socket()->getReadQueueCount(), 0u);

    // No connection: the write stalls until its timeout.
    socket()->writeData(bufferOf(bytesOf("late")), 0.25, 2);
    steps(2, 0.125);  // the clock starts, then 0.125 s
    EXPECT_TRUE(m_recorder.events.empty());
    step(0.125);
    EXPECT_EQ(m_recorder.take(), (Events{"error 6", "disconnected"}));
    EXPECT_EQ(socket()->getWriteQueueCount(), 0u);
}

}  // namespace
