#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFMessageWriter.h"
#include "CoreFramework/CFNetwork.h"
#include "NetFixture.h"

using namespace coreframework;

namespace {

using Events = std::vector<std::string>;

// A delegate that writes what it hears, with its name, into a shared trace,
// and may act on each message.
class Listener final : public CFNetworkDelegate {
public:
    Listener(std::string name, Events* trace) : m_name(std::move(name)), m_trace(trace) {}

    void onSocketWillConnect() override { note("will connect"); }
    void onSocketConnected(const std::string& host, unsigned int port) override {
        connectedSeenAsConnected = CFNetwork::sharedNetwork()->isConnected();
        note("connected " + host + ":" + std::to_string(port));
    }
    void onSocketWillDisconnectWithError(NetSocketError error) override { note("error " + std::to_string(error)); }
    void onSocketDidReadData(engine::ByteBuffer* data) override {
        messages.push_back(bytesOf(data));
        CFMessageReader in(data);
        note("message " + std::to_string(in.category()) + "," + std::to_string(in.id()) + " length " +
             std::to_string(in.length()));
        if (onMessage) onMessage(in);
    }
    void onSocketDidWriteData(long tag) override { note("write " + std::to_string(tag)); }

    std::vector<Bytes> messages;
    std::function<void(const CFMessageReader&)> onMessage;
    bool connectedSeenAsConnected = true;

private:
    void note(const std::string& what) { m_trace->push_back(m_name + ": " + what); }
    std::string m_name;
    Events* m_trace;
};

Bytes message(std::uint8_t category, std::uint8_t id, std::size_t payload = 0, std::uint8_t fill = 0) {
    CFMessageWriter w(category, id);
    for (std::size_t i = 0; i < payload; ++i) w.u8(static_cast<std::uint8_t>(fill + i));
    return w.data();
}

class CFNetworkTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        socket()->setDelegate(net());  // a socket test of this program may have taken it
        net()->setTimeout(0);
        net()->addDelegate(&m_app, true);
    }
    void TearDown() override {
        for (Listener* l : {&m_app, &m_screen, &m_other}) net()->removeDelegate(l, false);
        net()->onSocketUpdate(0);  // merges the pending lists: nothing of this test stays listed
        net()->setTimeout(0);
        // The socket's close below tells the front nothing: without this its
        // connected flag and leftover bytes would reach the next test.
        net()->disconnect();
        NetFixture::TearDown();
    }
    static CFNetwork* net() { return CFNetwork::sharedNetwork(); }
    std::string connected() const { return "connected 127.0.0.1:" + std::to_string(m_peer.port()); }
    Events take() {
        Events out;
        out.swap(m_trace);
        return out;
    }

    // Connects and runs the tick that reports it; the read is then armed.
    std::shared_ptr<loopback::Connection> connectToPeer() {
        net()->connect(loopback::Peer::host(), m_peer.port());
        auto connection = m_peer.awaitConnection();
        EXPECT_TRUE(connection);
        EXPECT_TRUE(waitUntil([] { return socket()->isConnectedFlagRaised(); }));
        step();
        EXPECT_TRUE(net()->isConnected());
        take();
        return connection;
    }
    // The peer sends; the next tick delivers.
    void deliver(loopback::Connection& connection, const Bytes& bytes) {
        const std::size_t before = socket()->getReadBufferDone();
        connection.send(bytes);
        ASSERT_TRUE(waitForPool(before + bytes.size()));
        step();
    }

    Events m_trace;
    Listener m_app{"app", &m_trace};
    Listener m_screen{"screen", &m_trace};
    Listener m_other{"other", &m_trace};
};

TEST_F(CFNetworkTest, ConnectArmsTheReadThenTellsTheDelegatesThenCountsAsConnected) {
    net()->connect(loopback::Peer::host(), m_peer.port());
    EXPECT_EQ(take(), Events{"app: will connect"});
    auto connection = m_peer.awaitConnection();
    ASSERT_TRUE(waitUntil([] { return socket()->isConnectedFlagRaised(); }));
    step();
    EXPECT_EQ(take(), Events{"app: " + connected()});
    EXPECT_FALSE(m_app.connectedSeenAsConnected);
    EXPECT_TRUE(net()->isConnected());
    EXPECT_EQ(socket()->getReadQueueCount(), 1u);

    deliver(*connection, loopback::frame(message(12, 1)));
    EXPECT_EQ(take(), Events{"app: message 12,1 length 2"});
}

TEST_F(CFNetworkTest, SendPrefixesTheLengthAndCompletesWithTheTagAtOnce) {
    auto connection = connectToPeer();
    net()->sendMessage(CFMessageWriter(21, 6).u16(104).u16(0xffff).u16(0xffff).buffer(), 0);
    EXPECT_EQ(take(), Events{"app: write 0"});
    net()->sendMessage(CFMessageWriter(2, 1).buffer(), 999);
    EXPECT_EQ(take(), Events{"app: write 999"});
    ASSERT_TRUE(connection->awaitReceived(18 + 4));
    const Bytes expected = {16, 0, 21, 6, 0, 0, 0, 0, 0, 0, 0, 0, 104, 0, 0xff, 0xff, 0xff, 0xff, 2, 0, 2, 1};
    EXPECT_EQ(connection->received(), expected);
}

TEST_F(CFNetworkTest, EmptyAndOversizedBodiesAreLoggedAndNotSent) {
    auto connection = connectToPeer();
    net()->sendMessage(engine::ByteBuffer::create(), 1);
    net()->sendMessage(nullptr, 2);
    EXPECT_TRUE(logged("CFNetwork: Empty message"));
    net()->sendMessage(engine::ByteBuffer::createWithLength(65536), 3);
    EXPECT_TRUE(logged("Packet Header Zero!!!!!!!!"));
    net()->sendMessage(engine::ByteBuffer::createWithLength(70000), 4);
    EXPECT_TRUE(take().empty());

    // The largest body a frame carries goes out whole, in pieces as the
    // writer drains the send buffer.
    Bytes largest(65535);
    for (std::size_t i = 0; i < largest.size(); ++i) largest[i] = static_cast<std::uint8_t>(i * 13);
    net()->sendMessage(bufferOf(largest), 5);
    ASSERT_TRUE(stepUntil([&] { return !m_trace.empty(); }));
    EXPECT_EQ(take(), Events{"app: write 5"});
    ASSERT_TRUE(connection->awaitReceived(65537));
    Bytes rest;
    const auto bodies = loopback::splitFrames(connection->received(), &rest);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], largest);
    EXPECT_TRUE(rest.empty());
}

// One stream of frames (an empty body, a one-byte body, a game message and an
// account message) cut in two at every position: each tick delivers the whole
// frames it has, in order, and keeps the rest.
TEST_F(CFNetworkTest, FramesSplitAtEveryPositionAreDeliveredWholeAndInOrder) {
    const std::vector<Bytes> bodies = {Bytes{}, Bytes{7}, message(24, 1, 30, 0x40), message(1, 3, 6, 0x80)};
    const Bytes stream = loopback::frames(bodies);
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        auto connection = connectToPeer();
        const Bytes first(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
        const Bytes second(stream.begin() + static_cast<std::ptrdiff_t>(cut), stream.end());
        Bytes firstRest;
        const auto wholeInFirst = loopback::splitFrames(first, &firstRest);

        deliver(*connection, first);
        EXPECT_EQ(m_app.messages, wholeInFirst);
        EXPECT_EQ(net()->getLeftoverLength(), firstRest.size());
        deliver(*connection, second);
        EXPECT_EQ(m_app.messages, bodies);
        EXPECT_EQ(net()->getLeftoverLength(), 0u);

        m_app.messages.clear();
        net()->disconnect();
    }
}

TEST_F(CFNetworkTest, ManyFramesInOneReadAreDeliveredInOneTick) {
    auto connection = connectToPeer();
    std::vector<Bytes> bodies;
    for (std::size_t i = 0; i < 100; ++i)
        bodies.push_back(message(21, static_cast<std::uint8_t>(i), (i * 37) % 190, 1));
    const Bytes stream = loopback::frames(bodies);
    ASSERT_GT(stream.size(), 4 * 256u);
    deliver(*connection, stream);
    EXPECT_EQ(m_app.messages, bodies);
    EXPECT_TRUE(logged("Packet Size: " + std::to_string(stream.size())));
    EXPECT_TRUE(logged("Still 0 of message to be process"));
}

// A kick followed by the peer's close reaches the delegates, then the close.
TEST_F(CFNetworkTest, AMessageJustBeforeThePeerClosesIsDeliveredBeforeTheClose) {
    m_peer.setScript(loopback::Script().awaitReceived(4).send(loopback::frame(message(2, 2, 4))).close());
    auto connection = connectToPeer();
    net()->sendMessage(CFMessageWriter(1, 0).buffer(), 0);
    take();
    ASSERT_TRUE(waitUntil([] { return socket()->isErrorFlagRaised(); }));
    step();
    EXPECT_EQ(take(), (Events{"app: message 2,2 length 6", "app: error -1"}));
    EXPECT_FALSE(net()->isConnected());
}

// A delegate that closes the connection on a message ends that connection's
// delivery: the rest of its chunk is dropped and no read is armed for it.
TEST_F(CFNetworkTest, NothingOfAChunkIsDeliveredAfterADelegateClosedTheConnection) {
    auto connection = connectToPeer();
    m_app.onMessage = [](const CFMessageReader& in) {
        if (in.is(2, 2)) net()->disconnect();
    };
    deliver(*connection, loopback::frames({message(12, 1), message(2, 2), message(12, 3)}));
    EXPECT_EQ(take(), (Events{"app: message 12,1 length 2", "app: message 2,2 length 2"}));
    EXPECT_FALSE(net()->isConnected());
    EXPECT_EQ(socket()->getReadQueueCount(), 0u);
    EXPECT_EQ(net()->getLeftoverLength(), 0u);
    m_app.onMessage = nullptr;
}

// A partial frame of an old connection never stands in front of the next
// connection's bytes, however the old one ended.
TEST_F(CFNetworkTest, APartialFrameIsDroppedWhenItsConnectionEnds) {
    const Bytes whole = loopback::frame(message(12, 0, 3));
    const Bytes half = Bytes(whole.begin(), whole.begin() + 3);
    struct Case {
        const char* name;
        std::function<void(loopback::Connection&)> end;
    };
    const Case cases[] = {
        {"disconnect", [](loopback::Connection&) { net()->disconnect(); }},
        {"peer closes",
         [this](loopback::Connection& c) {
             c.close();
             ASSERT_TRUE(stepUntil([] { return !net()->isConnected(); }));
         }},
        {"inactivity timeout",
         [this](loopback::Connection&) {
             net()->setTimeout(1);
             ASSERT_TRUE(stepUntil([] { return !net()->isConnected(); }));
             net()->setTimeout(0);
         }},
        {"connect without disconnect", [](loopback::Connection&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto old = connectToPeer();
        deliver(*old, half);
        EXPECT_TRUE(m_app.messages.empty());
        EXPECT_EQ(net()->getLeftoverLength(), 3u);
        c.end(*old);

        auto fresh = connectToPeer();
        EXPECT_EQ(net()->getLeftoverLength(), 0u);
        deliver(*fresh, whole);
        EXPECT_EQ(m_app.messages, std::vector<Bytes>{message(12, 0, 3)});
        m_app.messages.clear();
        net()->disconnect();
        take();
    }
}

// A delegate that goes away before the tick that would have made it active
// is never told and never merged.
TEST_F(CFNetworkTest, AnImmediateRemovalAlsoTakesBackAPendingAddition) {
    auto connection = connectToPeer();
    net()->addDelegate(&m_screen);
    net()->removeDelegate(&m_screen, true);
    deliver(*connection, loopback::frame(message(12, 1)));
    step();
    deliver(*connection, loopback::frame(message(12, 2)));
    EXPECT_EQ(take(), (Events{"app: message 12,1 length 2", "app: message 12,2 length 2"}));

    // A stale pending removal does not take out a later registration.
    net()->removeDelegate(&m_other);
    net()->removeDelegate(&m_other, true);
    net()->addDelegate(&m_other);
    step();
    deliver(*connection, loopback::frame(message(12, 3)));
    EXPECT_EQ(take(), (Events{"app: message 12,3 length 2", "other: message 12,3 length 2"}));
    net()->disconnect();
    take();
}

// A screen destroyed with its removal pending and a new one built at the same
// address before the next tick: the new one is registered and told.
TEST_F(CFNetworkTest, ADestroyedDelegateLeavesNothingForTheNextObjectAtItsAddress) {
    auto connection = connectToPeer();
    alignas(Listener) unsigned char storage[sizeof(Listener)];
    auto* old = new (storage) Listener("old", &m_trace);
    net()->addDelegate(old);
    step();
    net()->removeDelegate(old);  // pending, as screens ask in their destructors
    old->~Listener();
    auto* fresh = new (storage) Listener("fresh", &m_trace);
    net()->addDelegate(fresh);
    step();
    deliver(*connection, loopback::frame(message(12, 1)));
    EXPECT_EQ(take(), (Events{"app: message 12,1 length 2", "fresh: message 12,1 length 2"}));
    fresh->~Listener();
    deliver(*connection, loopback::frame(message(12, 2)));
    EXPECT_EQ(take(), (Events{"app: message 12,2 length 2"}));
    net()->disconnect();
    take();
}

// Two delegates added while a message is told hear it from the additions; when
// the first destroys the second meanwhile, the second is not told.
TEST_F(CFNetworkTest, APendingAdditionDestroyedDuringATellingIsNotTold) {
    auto connection = connectToPeer();
    auto* doomed = new Listener("doomed", &m_trace);
    m_app.onMessage = [&](const CFMessageReader&) {
        net()->addDelegate(&m_screen);
        net()->addDelegate(doomed);
    };
    m_screen.onMessage = [&doomed](const CFMessageReader&) {
        delete doomed;  // leaves every list, as a destroyed screen does
        doomed = nullptr;
    };
    deliver(*connection, loopback::frame(message(12, 1)));
    EXPECT_EQ(take(), (Events{"app: message 12,1 length 2", "screen: message 12,1 length 2"}));
    m_app.onMessage = nullptr;
    m_screen.onMessage = nullptr;
    net()->disconnect();
    take();
}

// Delivery order: the active delegates in registration order, skipping those
// whose removal is pending, then those pending addition; the lists change at
// the next tick.
TEST_F(CFNetworkTest, DelegatesHearMessagesInOrderWithAdditionsAndRemovalsPending) {
    net()->addDelegate(&m_screen);
    auto connection = connectToPeer();  // its tick made the screen active

    m_app.onMessage = [this](const CFMessageReader& in) {
        if (in.id() == 1) net()->addDelegate(&m_other);  // hears the rest of this chunk from the additions
    };
    m_screen.onMessage = [this](const CFMessageReader& in) {
        if (in.id() == 2) net()->removeDelegate(&m_screen);  // hears nothing after this
    };
    deliver(*connection, loopback::frames({message(12, 1), message(12, 2), message(12, 3)}));
    EXPECT_EQ(take(),
              (Events{"app: message 12,1 length 2", "screen: message 12,1 length 2", "other: message 12,1 length 2",
                      "app: message 12,2 length 2", "screen: message 12,2 length 2", "other: message 12,2 length 2",
                      "app: message 12,3 length 2", "other: message 12,3 length 2"}));
    EXPECT_TRUE(net()->isInRemoveList(&m_screen));  // until the next tick
    m_app.onMessage = nullptr;
    m_screen.onMessage = nullptr;

    deliver(*connection, loopback::frame(message(12, 4)));
    EXPECT_EQ(take(), (Events{"app: message 12,4 length 2", "other: message 12,4 length 2"}));

    // Added twice: heard twice; one removal takes out both. An addition whose
    // removal is pending too is never told.
    net()->addDelegate(&m_screen);
    net()->addDelegate(&m_screen);
    step();
    deliver(*connection, loopback::frame(message(12, 5)));
    EXPECT_EQ(take(), (Events{"app: message 12,5 length 2", "other: message 12,5 length 2",
                              "screen: message 12,5 length 2", "screen: message 12,5 length 2"}));
    net()->removeDelegate(&m_screen);
    net()->removeDelegate(&m_other);
    net()->addDelegate(&m_other);
    net()->sendMessage(CFMessageWriter(12, 0).buffer(), 7);
    EXPECT_EQ(take(), Events{"app: write 7"});
    deliver(*connection, loopback::frame(message(12, 6)));  // its tick merged the lists first
    EXPECT_EQ(take(), Events{"app: message 12,6 length 2"});
    EXPECT_FALSE(net()->isInRemoveList(&m_screen));

    // Immediate forms change the active list at once.
    net()->addDelegate(&m_screen, true);
    net()->sendMessage(CFMessageWriter(12, 0).buffer(), 8);
    net()->removeDelegate(&m_app, true);
    net()->sendMessage(CFMessageWriter(12, 0).buffer(), 9);
    EXPECT_EQ(take(), (Events{"app: write 8", "screen: write 8", "screen: write 9"}));
    net()->addDelegate(&m_app, true);
}

TEST_F(CFNetworkTest, DisconnectWithErrorTellsEveryDelegateFirst) {
    auto connection = connectToPeer();
    net()->addDelegate(&m_screen);
    m_app.onMessage = nullptr;
    net()->disconnectWithError(NET_SOCKET_ERROR_READ_TIMEOUT);
    EXPECT_EQ(take(), (Events{"app: error 5", "screen: error 5"}));
    EXPECT_FALSE(net()->isConnected());
    EXPECT_TRUE(connection->awaitClientClosed());
    EXPECT_TRUE(logged("Disconnect"));

    // Plain disconnect: nobody hears of an error.
    auto second = connectToPeer();
    net()->disconnect();
    step();
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(second->awaitClientClosed());
}

TEST_F(CFNetworkTest, FailedConnectReachesTheDelegatesAsTwo) {
    ClosedPort closed;
    net()->connect("127.0.0.1", closed.port());
    ASSERT_TRUE(stepUntil([&] { return m_trace.size() >= 2; }));
    EXPECT_EQ(take(), (Events{"app: will connect", "app: error 2"}));
    EXPECT_FALSE(net()->isConnected());
}

// The countdown runs on game time: 30 s at a time scale of 2 take 15 s of
// wall-clock time. It restarts with every chunk and every connection, and the
// watch stays on after it fired.
TEST_F(CFNetworkTest, InactivityTimeoutClosesWithMinusTwoOnGameTimeAndWatchesEveryConnection) {
    net()->setTimeout(30);
    director()->setTimeScale(2.f);
    const double frame = 0.25;  // 0.5 s of game time

    auto first = connectToPeer();
    EXPECT_EQ(net()->getCountdown(), 30);
    steps(40, frame);                                  // 20 s of game time
    deliver(*first, loopback::frame(message(12, 1)));  // +0.5 s, and a fresh countdown
    take();
    EXPECT_EQ(net()->getCountdown(), 30);
    steps(59, frame);
    EXPECT_TRUE(take().empty());
    step(frame);  // 30 s of silence
    EXPECT_EQ(take(), Events{"app: error -2"});
    EXPECT_FALSE(net()->isConnected());
    EXPECT_TRUE(first->awaitClientClosed());
    EXPECT_EQ(net()->getTimeout(), 30);

    // The next connection is watched again, from a full countdown.
    auto second = connectToPeer();
    steps(59, frame);
    EXPECT_TRUE(take().empty());
    step(frame);
    EXPECT_EQ(take(), Events{"app: error -2"});

    // A connection dropped half-way does not leave its countdown to the next.
    auto third = connectToPeer();
    steps(40, frame);
    net()->disconnect();
    auto fourth = connectToPeer();
    EXPECT_EQ(net()->getCountdown(), 30);
    steps(59, frame);
    EXPECT_TRUE(take().empty());
    step(frame);
    EXPECT_EQ(take(), Events{"app: error -2"});

    // Switched off: silence is never timed out.
    net()->setTimeout(0);
    auto fifth = connectToPeer();
    steps(200, frame);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(net()->isConnected());
}

}  // namespace
