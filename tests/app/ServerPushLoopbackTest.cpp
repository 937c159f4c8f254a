/*
 * Sends encoded game messages over a real loopback connection and checks what the dispatcher
 * stores, shows and answers. A message goes from the scripted peer into the socket's read pool,
 * waits there until a frame runs the dispatch tick, and passes the network front and a small
 * delegate on its way to the dispatcher; an answer is seen in the bytes the peer received. Tests
 * connect first and then deliver, stepping the frames by hand. The socket and the network front
 * are shared by all tests, so teardown has to leave them disconnected and without threads.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "PushFixture.h"
#include "engine/ui/ControlButton.h"
#include "network/NetSocket.h"

using coreframework::CFDialog;
using coreframework::CFMessageWriter;
using coreframework::CFNetwork;
using coreframework::NetSocket;

namespace {

// The dispatcher as the network front's first delegate.
class DispatchingDelegate : public coreframework::CFNetworkDelegate {
public:
    explicit DispatchingDelegate(ServerPushDispatcher* dispatcher) : m_dispatcher(dispatcher) {}
    void onSocketDidReadData(engine::ByteBuffer* data) override { m_dispatcher->dispatch(data); }

private:
    ServerPushDispatcher* m_dispatcher;
};

// The pushes over a real connection to a scripted peer.
class ServerPushLoopbackTest : public PushTest {
protected:
    void SetUp() override {
        PushTest::SetUp();
        // The network front must be the socket's delegate, or no socket event would get as far as
        // m_delegate.
        NetSocket::sharedSocket()->setDelegate(net());
        net()->setTimeout(0);
        net()->addDelegate(&m_delegate, true);
    }
    void TearDown() override {
        // Taken out first, since m_delegate dies with the fixture while the shared network front
        // lives on.
        net()->removeDelegate(&m_delegate, true);
        net()->disconnect();
        net()->onSocketUpdate(0);
        // A closed connection's threads end in their own time, a writer with bytes left after up
        // to kCloseDrainTime (1 s), so the count is polled.
        EXPECT_TRUE(waitUntil([] { return NetSocket::runningThreadCount() == 0; })) << "socket threads still running";
        PushTest::TearDown();
    }
    static CFNetwork* net() { return CFNetwork::sharedNetwork(); }

    static bool waitUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Runs frames until the condition holds, giving the socket's threads time between them.
    bool stepUntil(const std::function<bool()>& condition) {
        for (int i = 0; i < 2000; ++i) {
            // The socket reports a new connection on a dispatch tick, so waiting for it has to run
            // frames; sleeping alone would never get there.
            if (condition()) return true;
            stepFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return condition();
    }
    std::shared_ptr<loopback::Connection> connect() {
        net()->connect(loopback::Peer::host(), m_peer.port());
        auto connection = m_peer.awaitConnection();
        EXPECT_TRUE(connection);
        EXPECT_TRUE(stepUntil([] { return net()->isConnected(); }));
        return connection;
    }
    // The peer sends the frames; frames run until the dispatcher has had them.
    void deliver(loopback::Connection& connection, const std::vector<Bytes>& bodies) {
        // Taken before the send and polled without running a frame, so no tick drains the pool
        // meanwhile. With 0 bytes waiting and a stream of 4, the wait ends at 4, and the first
        // frame finds the whole stream.
        const std::size_t before = NetSocket::sharedSocket()->getReadBufferDone();
        const Bytes stream = loopback::frames(bodies);
        connection.send(stream);
        ASSERT_TRUE(
            waitUntil([&] { return NetSocket::sharedSocket()->getReadBufferDone() >= before + stream.size(); }));
        stepFrames(2);
    }

    loopback::Peer m_peer;
    DispatchingDelegate m_delegate{&m_dispatcher};
};

TEST_F(ServerPushLoopbackTest, TheHeartbeatIsAnsweredWithExactlyItsAcknowledgement) {
    auto connection = connect();
    deliver(*connection, {CFMessageWriter(12, 0).data()});
    ASSERT_TRUE(connection->awaitReceived(4));
    deliver(*connection, {CFMessageWriter(12, 0).data()});
    ASSERT_TRUE(connection->awaitReceived(8));
    // Each answer is a two-byte length, low byte first, and a body of two bytes, 12 and 1.
    // Comparing all 8 bytes also rules out anything sent besides.
    EXPECT_EQ(connection->received(), (Bytes{2, 0, 12, 1, 2, 0, 12, 1}));
    EXPECT_TRUE(net()->isConnected());
}

TEST_F(ServerPushLoopbackTest, AKickClosesTheConnectionAndShowsTheDialogThatReturnsToLogin) {
    auto connection = connect();
    deliver(*connection, {CFMessageWriter(13, 0).data()});
    EXPECT_FALSE(net()->isConnected());
    EXPECT_TRUE(connection->awaitClientClosed());
    ASSERT_EQ(dialogs().size(), 1u);
    CFDialog* dialog = dialogs()[0];
    EXPECT_EQ(messageOf(dialog), "你已经在别处登陆");
    EXPECT_EQ(dialog->getTag(), 9999);
    EXPECT_EQ(dialog->getDelegate(), &m_sessionEnd);
    EXPECT_EQ(dialog->getTitleLabel()->getString(), "提示");
    ASSERT_EQ(dialog->getNumberOfButtons(), 1);

    stepFrames(30);  // popped in
    ASSERT_TRUE(tap(dialog->getButton(0)));
    // The click arrives with the dialog's tag and the index of the button.
    EXPECT_EQ(m_sessionEnd.clicks, (std::vector<std::pair<int, int>>{{9999, 0}}));
}

TEST_F(ServerPushLoopbackTest, TheEndOfTheLoginDataIsAnsweredWithTheClientsConfiguration) {
    auto connection = connect();
    deliver(*connection, {CFMessageWriter(21, 84).data()});
    // The length 73 does not count its own two bytes, so 75 travel.
    ASSERT_TRUE(connection->awaitReceived(2 + 73));
    const Bytes sent = connection->received();
    ASSERT_EQ(sent.size(), 2u + 73u);
    EXPECT_EQ(sent[0], 73);
    EXPECT_EQ(sent[1], 0);
    EXPECT_EQ(sent[2], 21);
    EXPECT_EQ(sent[3], 0);
    // Without the Java side the device facts are empty: every further byte is 0.
    for (std::size_t i = 4; i < sent.size(); ++i) EXPECT_EQ(sent[i], 0) << "byte " << i - 2;
    EXPECT_TRUE(m_data->getGameDataLoaded());
}

TEST_F(ServerPushLoopbackTest, ARefusedLoginKeepsTheConnection) {
    auto connection = connect();
    deliver(*connection, {CFMessageWriter(1, 15).u8(2).data()});
    EXPECT_TRUE(net()->isConnected());
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(messageOf(dialogs()[0]), "服务器维护中");
}

TEST_F(ServerPushLoopbackTest, PushesInOneChunkAreAppliedInOrderAndShortOnesDropped) {
    auto connection = connect();
    SItemInfoToClient item{};
    item.itemType = 20000001;
    item.position = 100;
    // The second body stops after its 0 byte, while the third carries a flag and the new position
    // 120. Two entries in m_heard mean that the middle push was not announced either.
    deliver(*connection, {CFMessageWriter(21, 20).record(item).data(), CFMessageWriter(21, 19).u16(100).u8(0).data(),
                          CFMessageWriter(21, 19).u16(100).u8(UPDATE_ITEM_POSITION).u16(120).data()});
    ASSERT_EQ(m_data->getItemList().size(), 1u);
    EXPECT_EQ(m_data->getItemList()[0].position, 120);
    EXPECT_EQ(m_heard, (std::vector<Heard>{{"ITEMINFO", "2"}, {"ITEMINFO", "1"}}));
}

}  // namespace
