// The network read path: small messages (20 to 200 bytes) cut from the byte
// stream and delivered to a delegate, with the log unheard and with a sink
// that keeps every line, beside a baseline that only copies the same bytes;
// and the round trip of one request over loopback, in frames.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CoreFramework/CFMessageWriter.h"
#include "CoreFramework/CFNetwork.h"
#include "engine/base/ByteBuffer.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "loopback/Framing.h"
#include "loopback/LoopbackPeer.h"

using coreframework::CFNetwork;
using coreframework::CFNetworkDelegate;
using coreframework::NetSocket;
using loopback::Bytes;

namespace {

class Counter : public CFNetworkDelegate {
public:
    void onSocketDidReadData(engine::ByteBuffer* data) override {
        ++messages;
        bytes += data->length();
    }
    std::size_t messages = 0;
    std::size_t bytes = 0;
};

// Frames of game messages with bodies of 20 to 200 bytes, about `total` bytes in all.
Bytes messageStream(std::size_t total, std::size_t* count) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> size(20, 200);
    std::vector<Bytes> bodies;
    std::size_t bytes = 0;
    while (bytes < total) {
        coreframework::CFMessageWriter w(21, static_cast<std::uint8_t>(bodies.size()));
        w.zeros(static_cast<std::size_t>(size(random)) - w.size());
        bodies.push_back(w.data());
        bytes += w.size() + 2;
    }
    *count = bodies.size();
    return loopback::frames(bodies);
}

// Nobody listens to the log: the network's lines are not even formatted.
void quietLog() { engine::setLogSink(engine::LogSink::none()); }

bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Connects the front to a peer and runs the ticks until the connection stands.
std::shared_ptr<loopback::Connection> connect(loopback::Peer& peer, CFNetwork* net) {
    net->connect(loopback::Peer::host(), peer.port());
    auto connection = peer.awaitConnection();
    NetSocket* socket = NetSocket::sharedSocket();
    if (!connection || !waitUntil([&] { return socket->isConnectedFlagRaised(); })) return nullptr;
    socket->update(0);
    return net->isConnected() ? connection : nullptr;
}

// The front connected to a peer, a counting delegate listening; both let go
// at the end, however the benchmark ends. No connection when it failed.
struct ConnectedFront {
    explicit ConnectedFront(loopback::Peer& peer) {
        net->addDelegate(&counter, true);
        connection = connect(peer, net);
    }
    ~ConnectedFront() {
        net->disconnect();
        net->removeDelegate(&counter, true);
    }
    ConnectedFront(const ConnectedFront&) = delete;
    ConnectedFront& operator=(const ConnectedFront&) = delete;

    CFNetwork* net = CFNetwork::sharedNetwork();
    Counter counter;
    std::shared_ptr<loopback::Connection> connection;
};

// The director on a clock the benchmark moves, back on the real one at the end.
struct SteppedClock {
    SteppedClock() {
        engine::Director::getInstance()->setClock([this] { return now; });
    }
    ~SteppedClock() { engine::Director::getInstance()->setClock(nullptr); }
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;

    double now = 0;
};

// The whole read path of one dispatch tick: the read pool, the read request,
// the framing and the delivery. The peer's bytes reach the pool untimed.
void BM_ReadPath(benchmark::State& state) {
    quietLog();
    std::size_t count = 0;
    const Bytes stream = messageStream(static_cast<std::size_t>(state.range(0)), &count);
    loopback::Peer peer;
    NetSocket* socket = NetSocket::sharedSocket();
    ConnectedFront front(peer);
    if (!front.connection) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        front.connection->send(stream);
        waitUntil([&] { return socket->getReadBufferDone() == stream.size(); });
        state.ResumeTiming();
        socket->update(1.f / 60.f);
        engine::AutoreleasePool::shared().drain();
    }
    if (front.counter.messages != count * state.iterations()) state.SkipWithError("messages lost");
    state.SetItemsProcessed(static_cast<std::int64_t>(count * state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(stream.size() * state.iterations()));
    state.counters["messages/chunk"] = static_cast<double>(count);
}
BENCHMARK(BM_ReadPath)->Arg(4 << 10)->Arg(64 << 10);

// Framing and delivery alone: chunks handed to the front as the socket hands
// them, the log unheard or kept whole (every line stored, then dropped with
// the chunk's lines).
void framingAndDelivery(benchmark::State& state, bool logKept) {
    std::vector<std::string> lines;
    if (logKept) {
        engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    } else {
        quietLog();
    }
    std::size_t count = 0;
    const Bytes stream = messageStream(static_cast<std::size_t>(state.range(0)), &count);
    CFNetwork* net = CFNetwork::sharedNetwork();
    NetSocket* socket = NetSocket::sharedSocket();
    Counter counter;
    net->addDelegate(&counter, true);
    engine::RefPtr<engine::ByteBuffer> chunk(engine::ByteBuffer::create(stream.data(), stream.size()));
    for (auto _ : state) {
        net->onSocketDidReadData(socket, chunk.get(), 0);
        engine::AutoreleasePool::shared().drain();
        lines.clear();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(count * state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(stream.size() * state.iterations()));
    net->disconnect();  // drops the reads the front armed
    net->removeDelegate(&counter, true);
    quietLog();
}

void BM_FramingAndDelivery(benchmark::State& state) { framingAndDelivery(state, false); }
BENCHMARK(BM_FramingAndDelivery)->Arg(4 << 10)->Arg(64 << 10);

void BM_FramingAndDeliveryLogKept(benchmark::State& state) { framingAndDelivery(state, true); }
BENCHMARK(BM_FramingAndDeliveryLogKept)->Arg(4 << 10)->Arg(64 << 10);

// The baseline: the same bytes copied once, as the read request copies them
// out of the pool.
void BM_CopyBaseline(benchmark::State& state) {
    std::size_t count = 0;
    const Bytes stream = messageStream(static_cast<std::size_t>(state.range(0)), &count);
    Bytes target(stream.size());
    for (auto _ : state) {
        std::memcpy(target.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(count * state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(stream.size() * state.iterations()));
}
BENCHMARK(BM_CopyBaseline)->Arg(4 << 10)->Arg(64 << 10);

// One request (the 16-byte strengthening request) and its reply over
// loopback. Paced: frames of 1/60 s of real time, as on the phone, and the
// count of frames from sending to delivery. Unpaced: frames back to back, the
// real time of the whole pipeline (writer, peer, reader, tick).
void BM_RoundTripFrames(benchmark::State& state) {
    quietLog();
    const bool paced = state.range(0) != 0;
    loopback::Peer peer;
    peer.setHandler([](loopback::Connection& c) {
        std::size_t seen = 0;
        while (c.awaitReceived(seen + 1, std::chrono::seconds(30))) {
            Bytes rest;
            const auto bodies = loopback::splitFrames(c.receivedFrom(seen), &rest);
            for (const Bytes& body : bodies) {
                seen += body.size() + 2;
                c.send(loopback::frame(coreframework::CFMessageWriter(21, 17).u8(3).u8(0).data()));
            }
            if (bodies.empty() && !c.awaitReceived(seen + 2 + rest.size(), std::chrono::seconds(30))) break;
        }
    });
    engine::Director* director = engine::Director::getInstance();
    SteppedClock clock;
    director->mainLoop();
    ConnectedFront front(peer);
    if (!front.connection) {
        state.SkipWithError("no connection");
        return;
    }
    const double frame = 1.0 / 60.0;
    auto nextFrame = std::chrono::steady_clock::now();
    std::size_t frames = 0;
    for (auto _ : state) {
        const std::size_t before = front.counter.messages;
        front.net->sendMessage(coreframework::CFMessageWriter(21, 6).u16(104).u16(0xffff).u16(0xffff).buffer(), 0);
        do {
            if (paced) {
                nextFrame += std::chrono::microseconds(16667);
                std::this_thread::sleep_until(nextFrame);
            }
            clock.now += frame;
            director->mainLoop();
            ++frames;
        } while (front.counter.messages == before);
    }
    if (paced) {
        state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    }
}
BENCHMARK(BM_RoundTripFrames)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RoundTripFrames)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);

}  // namespace
