#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/ByteBuffer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "loopback/Framing.h"
#include "loopback/LoopbackPeer.h"
#include "network/NetSocket.h"

using Bytes = std::vector<std::uint8_t>;

// A loopback port bound but not listening: connects to it are refused, and
// no other test can take it meanwhile.
class ClosedPort {
public:
    ClosedPort() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
    }
    ~ClosedPort() { ::close(m_fd); }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    std::uint16_t port() const { return m_port; }

private:
    int m_fd;
    std::uint16_t m_port = 0;
};

inline Bytes bytesOf(const engine::ByteBuffer* b) { return b ? Bytes(b->bytes(), b->bytes() + b->length()) : Bytes(); }
inline Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline engine::ByteBuffer* bufferOf(const Bytes& b) { return engine::ByteBuffer::create(b.data(), b.size()); }

// Network tests: the director on a fake clock (frames run only when the test
// steps them), a loopback peer, the engine log captured, and waits on real
// time for what the socket's threads do.
class NetFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.02;

    void SetUp() override {
        std::signal(SIGPIPE, SIG_DFL);  // a send that raised it would end the test
        director()->reset();
        director()->setClock([this] { return m_now; });
        socket();                // its dispatch timer exists ...
        director()->mainLoop();  // ... and has started its clock
        m_oldSink = engine::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_log.push_back(line);
        });
    }
    void TearDown() override {
        coreframework::NetSocket* socket = coreframework::NetSocket::sharedSocket();
        coreframework::NetSocketDelegate* delegate = socket->getDelegate();
        socket->setDelegate(nullptr);
        socket->close();
        socket->setDelegate(delegate);
        EXPECT_TRUE(waitUntil([] { return coreframework::NetSocket::runningThreadCount() == 0; }))
            << "socket threads still running";
        engine::setLogSink(m_oldSink);
        director()->reset();
        director()->setClock(nullptr);
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
    static coreframework::NetSocket* socket() { return coreframework::NetSocket::sharedSocket(); }

    // One frame of `dt` seconds of clock time.
    void step(double dt = kFrame) {
        m_now += dt;
        director()->mainLoop();
    }
    void steps(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) step(dt);
    }
    // Waits on real time, without running frames.
    static bool waitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Steps frames until the condition holds, waiting a little real time
    // between frames; false after `maxFrames`.
    bool stepUntil(const std::function<bool()>& condition, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            step();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return condition();
    }
    // The pool holds `count` bytes (the socket's reader got them).
    static bool waitForPool(std::size_t count) {
        return waitUntil([count] { return socket()->getReadBufferDone() >= count; });
    }

    std::vector<std::string> logLines() {
        std::lock_guard<std::mutex> lock(m_logMutex);
        return m_log;
    }
    bool logged(const std::string& line) {
        for (const std::string& l : logLines())
            if (l == line) return true;
        return false;
    }

    double m_now = 0.0;
    loopback::Peer m_peer;

private:
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
    engine::LogSink m_oldSink;
};
