#include "network/NetSocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "CoreFramework/FrameTimer.h"
#include "engine/base/Log.h"

namespace coreframework {

namespace {
std::atomic<int> g_runningThreads{0};
// How long the writer waits for a full socket before it looks at its flags again.
constexpr int kWritePollMillis = 50;
// Serialises connects: a second connect waits until the first one's blocking
// connect finished.
std::mutex g_connectMutex;
}  // namespace

// The state of one connection. The render thread and the connection's own
// threads share it; a later connection gets a new one, so an old thread can
// never touch a new connection's buffers or flags. The descriptor is released
// with the last reference, after every thread that used it has ended.
struct NetSocket::Link {
    Link(std::string h, std::uint16_t p) : host(std::move(h)), port(p), m_cReadBuffer(kReadUnit, 0) {}
    ~Link() {
        if (descriptor >= 0) ::close(descriptor);
    }

    const std::string host;
    const std::uint16_t port;

    // The descriptor, set once by the connect; `closed` once the render thread
    // closed the connection.
    std::mutex m_mutexDescriptor;
    int descriptor = -1;
    std::atomic<bool> closed{false};

    // Events raised by the threads, cleared by the dispatch tick.
    std::mutex m_mutexThreadConnectCallback;
    std::atomic<bool> connected{false};
    std::mutex m_mutexThreadErrorCallback;
    std::atomic<bool> error{false};
    std::atomic<bool> failed{false};
    // Render thread only: the connection was reported; before that, nothing
    // is read from it or handed to its writer.
    bool reported = false;

    // The read pool: the waiting bytes lie at [m_readStart, m_readStart + count).
    std::mutex m_mutexRead;
    std::atomic<bool> m_bReadStreamCreated{false};
    std::vector<std::uint8_t> m_cReadBuffer;
    std::size_t m_readStart = 0;
    std::atomic<std::uint32_t> m_nReadBufferDone{0};
    std::uint32_t m_nReadPoolSizePlus = 1;

    // The send buffer: the waiting bytes lie at its start. `draining` once a
    // close left bytes in it: the writer sends them, then ends the connection.
    std::mutex m_mutexWrite;
    std::condition_variable m_writeWake;
    std::atomic<bool> m_bWriteStreamCreated{false};
    bool draining = false;
    std::uint8_t m_cWriteBuffer[kSendBufferSize] = {};
    std::atomic<std::uint32_t> m_nWriteBufferRequired{0};

    bool adoptDescriptor(int fd) {
        std::lock_guard<std::mutex> lock(m_mutexDescriptor);
        if (closed) return false;
        descriptor = fd;
        return true;
    }
    void dropDescriptor() {
        std::lock_guard<std::mutex> lock(m_mutexDescriptor);
        if (descriptor >= 0) ::close(descriptor);
        descriptor = -1;
    }

    void setConnected(bool raised) {
        std::lock_guard<std::mutex> lock(m_mutexThreadConnectCallback);
        connected = raised && !closed;
    }
    void setError(bool raised) {
        std::lock_guard<std::mutex> lock(m_mutexThreadErrorCallback);
        error = raised && !closed;
    }
    void raiseFailed() {
        std::lock_guard<std::mutex> lock(m_mutexThreadConnectCallback);
        failed = !closed;
    }
    void clearFailed() {
        std::lock_guard<std::mutex> lock(m_mutexThreadConnectCallback);
        failed = false;
    }

    void stopWriter() {
        {
            std::lock_guard<std::mutex> lock(m_mutexWrite);
            m_bWriteStreamCreated = false;
        }
        m_writeWake.notify_all();
    }

    // Ends the connection for good: a reader blocked in a receive returns and
    // neither thread raises anything any more. Bytes that completed writes
    // left in the send buffer still go out: the writer sends them (for
    // kCloseDrainTime at most) and then shuts the descriptor down itself, so a
    // message sent just before a close is not lost.
    void shutDown() {
        // Before the shutdown: the reader, woken by it, must not take it for
        // the peer's close.
        m_bReadStreamCreated = false;
        {
            std::lock_guard<std::mutex> lock(m_mutexDescriptor);
            closed = true;
            bool drain = false;
            {
                std::lock_guard<std::mutex> writeLock(m_mutexWrite);
                drain = m_bWriteStreamCreated && m_nWriteBufferRequired > 0;
                if (drain) {
                    draining = true;
                } else {
                    m_bWriteStreamCreated = false;
                }
            }
            if (descriptor >= 0) ::shutdown(descriptor, drain ? SHUT_RD : SHUT_RDWR);
        }
        m_writeWake.notify_all();
        setConnected(false);
        setError(false);
        clearFailed();
    }
    // Writer thread, once it has drained the send buffer after a close.
    void shutDownDescriptor() {
        std::lock_guard<std::mutex> lock(m_mutexDescriptor);
        if (descriptor >= 0) ::shutdown(descriptor, SHUT_RDWR);
    }

    // Reader thread: appends a receive, growing the pool by one unit when the
    // waiting bytes and the receive reach its capacity (so it always keeps a
    // free byte).
    void appendToPool(const std::uint8_t* bytes, std::size_t n) {
        std::lock_guard<std::mutex> lock(m_mutexRead);
        const std::size_t count = m_nReadBufferDone;
        if (count + n >= m_cReadBuffer.size()) {
            std::vector<std::uint8_t> grown((m_nReadPoolSizePlus + 1) * kReadUnit, 0);
            std::memcpy(grown.data(), m_cReadBuffer.data() + m_readStart, count);
            m_cReadBuffer.swap(grown);
            ++m_nReadPoolSizePlus;
            m_readStart = 0;
        } else if (m_readStart + count + n > m_cReadBuffer.size()) {
            std::memmove(m_cReadBuffer.data(), m_cReadBuffer.data() + m_readStart, count);
            m_readStart = 0;
        }
        std::memcpy(m_cReadBuffer.data() + m_readStart + count, bytes, n);
        m_nReadBufferDone = static_cast<std::uint32_t>(count + n);
    }

    // Render thread: takes up to `wanted` bytes in one locked step, so bytes
    // the reader appends meanwhile are never lost; a drained pool goes back to
    // one unit.
    long takeFromPool(std::uint8_t* destination, std::size_t wanted) {
        std::lock_guard<std::mutex> lock(m_mutexRead);
        const std::size_t count = m_nReadBufferDone;
        const std::size_t n = std::min(wanted, count);
        if (n) std::memcpy(destination, m_cReadBuffer.data() + m_readStart, n);
        m_readStart += n;
        m_nReadBufferDone = static_cast<std::uint32_t>(count - n);
        if (count == n) {
            m_readStart = 0;
            if (m_nReadPoolSizePlus > 1) {
                std::vector<std::uint8_t>(kReadUnit, 0).swap(m_cReadBuffer);
                m_nReadPoolSizePlus = 1;
            }
        }
        return static_cast<long>(n);
    }

    // Render thread: copies what fits behind the waiting bytes.
    long writeToSendBuffer(const std::uint8_t* source, std::size_t length) {
        std::size_t n = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutexWrite);
            if (!m_bWriteStreamCreated) return 0;
            const std::size_t waiting = m_nWriteBufferRequired;
            n = std::min(length, kSendBufferSize - waiting);
            std::memcpy(m_cWriteBuffer + waiting, source, n);
            m_nWriteBufferRequired = static_cast<std::uint32_t>(waiting + n);
        }
        if (n) m_writeWake.notify_one();
        return static_cast<long>(n);
    }
};

namespace {

using Link = NetSocket::Link;

void readStreamThread(std::shared_ptr<Link> link) {
    std::uint8_t scratch[NetSocket::kReadUnit];
    while (link->m_bReadStreamCreated) {
        const ssize_t n = ::recv(link->descriptor, scratch, sizeof scratch, 0);
        if (n > 0) {
            link->appendToPool(scratch, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The peer closed or the link broke: both loops end, and the tick
        // closes with -1 once the bytes before it were delivered. After a
        // local close (or when the writer failed first) nothing is raised.
        if (link->m_bReadStreamCreated.exchange(false)) {
            link->stopWriter();
            link->setError(true);
        }
    }
}

void writeStreamThread(std::shared_ptr<Link> link) {
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(link->m_mutexWrite);
    Clock::time_point giveUpAt = Clock::time_point::max();
    for (;;) {
        link->m_writeWake.wait(lock, [&] {
            return !link->m_bWriteStreamCreated || link->m_nWriteBufferRequired > 0 || link->draining;
        });
        if (!link->m_bWriteStreamCreated) break;
        if (link->draining) {
            if (link->m_nWriteBufferRequired == 0) break;
            if (giveUpAt == Clock::time_point::max()) giveUpAt = Clock::now() + NetSocket::kCloseDrainTime;
            if (Clock::now() >= giveUpAt) break;
        }
        const std::size_t waiting = link->m_nWriteBufferRequired;
        lock.unlock();
        // Never blocked in a send: a close that leaves bytes behind must be
        // able to give up on a peer that takes nothing.
        pollfd writable{link->descriptor, POLLOUT, 0};
        const int ready = ::poll(&writable, 1, kWritePollMillis);
        const int pollErrno = errno;
        ssize_t sent = 0;
        int sendErrno = 0;
        if (ready > 0) {
            // The render thread only appends behind these bytes, under the lock.
            sent = ::send(link->descriptor, link->m_cWriteBuffer, waiting, MSG_NOSIGNAL | MSG_DONTWAIT);
            sendErrno = errno;
        }
        lock.lock();
        if (ready == 0 || (ready < 0 && pollErrno == EINTR)) continue;
        if (ready > 0 && sent < 0 && (sendErrno == EINTR || sendErrno == EAGAIN || sendErrno == EWOULDBLOCK))
            continue;
        if (ready < 0 || sent <= 0) {
            link->m_bWriteStreamCreated = false;
            link->m_bReadStreamCreated = false;
            lock.unlock();
            link->setError(true);
            lock.lock();
            break;
        }
        const std::size_t done = static_cast<std::size_t>(sent);
        const std::size_t now = link->m_nWriteBufferRequired;
        if (done < now) std::memmove(link->m_cWriteBuffer, link->m_cWriteBuffer + done, now - done);
        link->m_nWriteBufferRequired = static_cast<std::uint32_t>(now - done);
    }
    const bool drained = link->draining;
    link->m_bWriteStreamCreated = false;
    link->m_nWriteBufferRequired = 0;
    lock.unlock();
    if (drained) link->shutDownDescriptor();
}

// Starts a detached thread that owns a reference to the link; false when no
// thread could be started.
bool startThread(void (*body)(std::shared_ptr<Link>), std::shared_ptr<Link> link) {
    ++g_runningThreads;
    try {
        std::thread(
            [body](std::shared_ptr<Link> l) {
                body(std::move(l));  // the link's reference ends with the body
                --g_runningThreads;
            },
            std::move(link))
            .detach();
        return true;
    } catch (const std::system_error&) {
        --g_runningThreads;
        return false;
    }
}

// Resolves, creates and connects; on success starts the reader and the writer
// and raises the connected flag. Every failure raises the failed flag, unless
// the connection was closed meanwhile.
int connectLink(std::shared_ptr<Link> link) {
    std::lock_guard<std::mutex> serial(g_connectMutex);
    if (link->closed) return -1;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(link->port);
    if (::getaddrinfo(link->host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        std::puts("failed to resolve host");
        link->raiseFailed();
        return -1;
    }
    bool created = false;
    bool connected = false;
    for (addrinfo* a = found; a && !connected; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        created = true;
        if (!link->adoptDescriptor(fd)) {
            ::close(fd);
            ::freeaddrinfo(found);
            return -1;
        }
        const int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        connected = rc == 0;
        if (!connected) link->dropDescriptor();
    }
    ::freeaddrinfo(found);
    if (!created || !connected) {
        std::puts(created ? "failed to connect socket" : "failed to create socket");
        link->raiseFailed();
        return -1;
    }
    const int one = 1;
    ::setsockopt(link->descriptor, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    // Raised before the threads start: the connection is reported before
    // anything its reader may raise.
    link->setConnected(true);
    link->m_bReadStreamCreated = true;
    link->m_bWriteStreamCreated = true;
    if (!startThread(readStreamThread, link) || !startThread(writeStreamThread, link)) {
        link->raiseFailed();
        link->m_bReadStreamCreated = false;  // a started reader ends quietly
        link->stopWriter();
        std::lock_guard<std::mutex> lock(link->m_mutexDescriptor);
        ::shutdown(link->descriptor, SHUT_RDWR);
        return -1;
    }
    return link->closed ? -1 : 0;
}

}  // namespace

// Packets

bool NetSocketReadPacket::initWithData(engine::ByteBuffer* buffer, double timeout, long tag, bool readAllAvailable,
                                       const engine::ByteBuffer* terminator, long maxLength) {
    m_buffer = buffer;
    m_timeout = timeout;
    m_tag = tag;
    m_readAllAvailable = readAllAvailable;
    m_terminator = terminator ? engine::ByteBuffer::create(terminator->bytes(), terminator->length()) : nullptr;
    m_maxLength = maxLength;
    m_bytesDone = 0;
    return true;
}

bool NetSocketWritePacket::initWithData(const engine::ByteBuffer* data, long tag, double timeout) {
    if (!data || data->length() == 0) return false;
    m_buffer = engine::ByteBuffer::create(data->bytes(), data->length());
    m_tag = tag;
    m_timeout = timeout;
    m_bytesDone = 0;
    return true;
}

// The socket

NetSocket* NetSocket::m_pInstance = nullptr;

NetSocket* NetSocket::sharedSocket() {
    if (!m_pInstance) m_pInstance = new NetSocket();
    return m_pInstance;
}

void NetSocket::releaseSocket() {
    if (!m_pInstance) return;
    NetSocket* socket = m_pInstance;
    m_pInstance = nullptr;
    socket->release();
}

int NetSocket::runningThreadCount() { return g_runningThreads; }

NetSocket::NetSocket() {
    m_readQueue = engine::Array::createWithCapacity(5);
    m_readQueue->retain();
    m_writeQueue = engine::Array::createWithCapacity(5);
    m_writeQueue->retain();
    m_preReadBuffer = engine::ByteBuffer::create();
    m_dispatchTimer = new FrameTimer();
    m_dispatchTimer->initWithTarget(this, schedule_selector(NetSocket::update), 1.f / 60.f);
    m_dispatchTimer->validate();
}

NetSocket::~NetSocket() {
    m_dispatchTimer->invalidate();
    m_dispatchTimer->release();
    emptyQueue();
    closeLink();
    m_readQueue->release();
    m_writeQueue->release();
}

int NetSocket::connect(const std::string& host, std::uint16_t port, bool asynchronous) {
    // One connection at a time: one that still stands (or is still being
    // opened) is closed first, so nothing of it reaches the new one.
    if (m_link) close();
    m_host = host;
    m_port = port;
    if (m_delegate) m_delegate->onSocketWillConnect(this);
    auto link = std::make_shared<Link>(host, port);
    m_link = link;
    if (!asynchronous) return connectLink(link);
    if (!startThread([](std::shared_ptr<Link> l) { connectLink(std::move(l)); }, link)) link->raiseFailed();
    return 0;
}

void NetSocket::closeLink() {
    if (!m_link) return;
    m_link->shutDown();
    m_link.reset();
}

void NetSocket::close() {
    engine::RefPtr<NetSocket> keep(this);
    emptyQueue();
    m_preReadBuffer->reset();
    closeLink();
    if (m_delegate) m_delegate->onSocketDidDisconnected(this);
}

void NetSocket::closeWithError(NetSocketError error) {
    engine::RefPtr<NetSocket> keep(this);
    if (m_delegate) m_delegate->onSocketWillDisconnectWithError(this, error);
    close();
}

// The requests only: what already sits in the send buffer is the close's.
void NetSocket::emptyQueue() {
    if (m_currentRead) endCurrentRead();
    if (m_currentWrite) endCurrentWrite();
    m_readQueue->removeAllObjects();
    m_writeQueue->removeAllObjects();
}

void NetSocket::setExecConnectedFuncOnMainThread(bool raised) {
    if (m_link) m_link->setConnected(raised);
}

void NetSocket::setExecSocketErrorFunOnMainThread(bool raised) {
    if (m_link) m_link->setError(raised);
}

bool NetSocket::isReaderRunning() const { return m_link && m_link->m_bReadStreamCreated; }
bool NetSocket::isWriterRunning() const { return m_link && m_link->m_bWriteStreamCreated; }
bool NetSocket::isConnectedFlagRaised() const { return m_link && m_link->connected; }
bool NetSocket::isErrorFlagRaised() const { return m_link && m_link->error; }
bool NetSocket::isFailedFlagRaised() const { return m_link && m_link->failed; }
std::size_t NetSocket::getReadBufferDone() const { return m_link ? m_link->m_nReadBufferDone.load() : 0; }
std::size_t NetSocket::getWriteBufferRequired() const { return m_link ? m_link->m_nWriteBufferRequired.load() : 0; }

std::size_t NetSocket::getReadPoolUnits() const {
    if (!m_link) return 0;
    std::lock_guard<std::mutex> lock(m_link->m_mutexRead);
    return m_link->m_nReadPoolSizePlus;
}

// The dispatch tick

void NetSocket::update(float seconds) {
    engine::RefPtr<NetSocket> keep(this);
    if (m_delegate) m_delegate->onSocketUpdate(seconds);

    // A connection's events go out in the order they happened: it stood, its
    // bytes arrived, it failed. The failure is looked at first, so that every
    // byte received before it is already in the pool.
    std::shared_ptr<Link> link = m_link;
    if (!link) return;
    const bool failedStream = link->error;

    if (link->connected) {
        link->setConnected(false);
        link->reported = true;
        if (m_delegate) m_delegate->onSocketConnected(this, m_host, m_port);
    }
    bool completed = false;
    if (m_link == link && hasBytesAvailable()) completed = maybeDequeueRead();
    if (m_link == link) {
        if (m_currentWrite) doSendBytes();
        maybeDequeueWrite();
    }
    // Bytes that wait behind a read completed now go out at the next tick
    // before the close; bytes no read takes do not hold the close up.
    if (m_link == link && failedStream && !(completed && hasBytesAvailable())) {
        link->setError(false);
        closeWithError(NET_SOCKET_ERROR_THREAD_FAILED);
    }
    if (m_link == link && link->failed) {
        link->clearFailed();
        closeWithError(NET_SOCKET_ERROR_CONNECT_FAILED);
    }
}

// Reads

void NetSocket::readDataWithTimeout(double timeout, long tag) {
    auto* packet = new NetSocketReadPacket();
    packet->initWithData(engine::ByteBuffer::create(), timeout, tag, true, nullptr, -1);
    m_readQueue->addObject(packet);
    packet->release();
}

void NetSocket::readDataToLength(long length, double timeout, long tag) {
    if (length <= 0) return;
    auto* packet = new NetSocketReadPacket();
    packet->initWithData(engine::ByteBuffer::createWithLength(static_cast<std::size_t>(length)), timeout, tag, false,
                         nullptr, length);
    m_readQueue->addObject(packet);
    packet->release();
}

void NetSocket::readDataToData(const engine::ByteBuffer* terminator, double timeout, long maxLength, long tag) {
    if (!terminator || terminator->length() == 0) return;
    if (maxLength >= 0 && maxLength < static_cast<long>(terminator->length())) return;
    auto* packet = new NetSocketReadPacket();
    packet->initWithData(engine::ByteBuffer::create(), timeout, tag, false, terminator, maxLength);
    m_readQueue->addObject(packet);
    packet->release();
}

bool NetSocket::hasBytesAvailable() const {
    return m_preReadBuffer->length() > 0 || (m_link && m_link->m_nReadBufferDone > 0);
}

// Serves the current read, or starts the first queued one; true when a read
// completed. The pool outlives a failed reader, so what arrived before the
// failure is still served.
bool NetSocket::maybeDequeueRead() {
    if (!m_link || !m_link->reported) return false;
    if (!m_currentRead) {
        if (m_readQueue->count() == 0) return false;
        m_currentRead = static_cast<NetSocketReadPacket*>(m_readQueue->objectAtIndex(0));
        m_currentRead->retain();
        m_readQueue->removeObjectAtIndex(0);
        if (m_currentRead->m_timeout > 0) {
            m_readTimer = new FrameTimer();
            m_readTimer->initWithTarget(this, schedule_selector(NetSocket::doReadTimeout),
                                        static_cast<float>(m_currentRead->m_timeout), 0, 0.f);
            m_readTimer->validate();
        }
    }
    return doBytesAvailable();
}

bool NetSocket::doBytesAvailable() {
    if (!m_currentRead || !m_link || !m_link->reported) return false;
    engine::RefPtr<NetSocketReadPacket> packet(m_currentRead);
    engine::ByteBuffer* buffer = packet->m_buffer.get();
    const engine::ByteBuffer* term = packet->m_terminator.get();
    long totalBytesRead = 0;
    bool done = false;
    bool streamError = false;
    bool overflow = false;

    while (!done && !streamError && !overflow && hasBytesAvailable()) {
        bool preBuffered = false;
        if (packet->m_readAllAvailable) {
            buffer->setLength(static_cast<std::size_t>(packet->m_bytesDone) + kReadUnit);
        } else if (term) {
            long chunk;
            if (m_preReadBuffer->length() == 0) {
                chunk = prebufferReadLengthForTerm();
                preBuffered = true;
            } else {
                chunk = readLengthForTerm();
            }
            buffer->setLength(static_cast<std::size_t>(packet->m_bytesDone + chunk));
        }
        const long room = static_cast<long>(buffer->length()) - packet->m_bytesDone;
        const long n = readIntoBuffer(buffer->mutableBytes() + packet->m_bytesDone, room);
        if (n < 0) {
            streamError = true;
            break;
        }
        packet->m_bytesDone += n;
        totalBytesRead += n;

        if (packet->m_readAllAvailable) continue;
        if (!term) {
            done = packet->m_bytesDone == static_cast<long>(buffer->length());
        } else if (preBuffered) {
            const long past = searchForTermAfterPreBuffering(n);
            if (past >= 0) {
                m_preReadBuffer->append(buffer->bytes() + packet->m_bytesDone - past, static_cast<std::size_t>(past));
                packet->m_bytesDone -= past;
                done = true;
            }
        } else {
            const long termLength = static_cast<long>(term->length());
            done = packet->m_bytesDone >= termLength &&
                   std::memcmp(buffer->bytes() + packet->m_bytesDone - termLength, term->bytes(),
                               static_cast<std::size_t>(termLength)) == 0;
        }
        if (!done && term && packet->m_maxLength >= 0 && packet->m_bytesDone >= packet->m_maxLength) overflow = true;
    }
    if (packet->m_readAllAvailable && packet->m_bytesDone > 0) done = true;

    if (done) {
        completeCurrentRead();
    } else if (packet->m_bytesDone > 0 && m_delegate) {
        m_delegate->onSocketDidReadPartialData(this, totalBytesRead, packet->m_tag);
    }
    if (streamError) {
        closeWithError(NET_SOCKET_ERROR_STREAM);
    } else if (overflow) {
        closeWithError(NET_SOCKET_ERROR_READ_MAX_LENGTH);
    }
    return done;
}

long NetSocket::readIntoBuffer(std::uint8_t* destination, long length) {
    if (length <= 0) return 0;
    const std::size_t waiting = m_preReadBuffer->length();
    if (waiting > 0) {
        const std::size_t n = std::min(waiting, static_cast<std::size_t>(length));
        std::memcpy(destination, m_preReadBuffer->bytes(), n);
        m_preReadBuffer->dropRange(0, n);
        return static_cast<long>(n);
    }
    if (!m_link) return -1;
    return m_link->takeFromPool(destination, static_cast<std::size_t>(length));
}

// How much may be read without passing the terminator: its length, less the
// part of it that the buffer already ends with.
long NetSocket::readLengthForTerm() const {
    const engine::ByteBuffer* term = m_currentRead ? m_currentRead->m_terminator.get() : nullptr;
    if (!term) {
        ENGINE_ASSERT_BOX();
        return 0;
    }
    const long termLength = static_cast<long>(term->length());
    const long done = m_currentRead->m_bytesDone;
    long result = termLength;
    if (termLength != 1) {
        long i = std::max(0L, done - termLength + 1);
        long j = std::min(done, termLength - 1);
        const std::uint8_t* buf = m_currentRead->m_buffer->bytes();
        for (; i < done; ++i, --j) {
            if (std::memcmp(buf + i, term->bytes(), static_cast<std::size_t>(j)) == 0) {
                result = termLength - j;
                break;
            }
        }
    }
    if (m_currentRead->m_maxLength > 0) result = std::min(result, m_currentRead->m_maxLength - done);
    return result;
}

long NetSocket::prebufferReadLengthForTerm() const {
    if (!m_currentRead || !m_currentRead->m_terminator) {
        ENGINE_ASSERT_BOX();
        return 0;
    }
    long result = static_cast<long>(kReadUnit);
    if (m_currentRead->m_maxLength > 0)
        result = std::min(result, m_currentRead->m_maxLength - m_currentRead->m_bytesDone);
    return result;
}

// After a pre-buffered pass of `justRead` bytes: how many bytes lie past the
// terminator, or -1 when it is not there yet.
long NetSocket::searchForTermAfterPreBuffering(long justRead) const {
    const engine::ByteBuffer* term = m_currentRead ? m_currentRead->m_terminator.get() : nullptr;
    if (!term) {
        ENGINE_ASSERT_BOX();
        return -1;
    }
    const long termLength = static_cast<long>(term->length());
    const long done = m_currentRead->m_bytesDone;
    const std::uint8_t* buf = m_currentRead->m_buffer->bytes();
    for (long i = std::max(0L, done - justRead - termLength + 1); i + termLength <= done; ++i) {
        if (std::memcmp(buf + i, term->bytes(), static_cast<std::size_t>(termLength)) == 0)
            return done - (i + termLength);
    }
    return -1;
}

void NetSocket::completeCurrentRead() {
    if (!m_currentRead) {
        ENGINE_ASSERT_BOX();
        return;
    }
    engine::RefPtr<NetSocketReadPacket> packet(m_currentRead);
    packet->m_buffer->setLength(static_cast<std::size_t>(packet->m_bytesDone));
    if (m_delegate) m_delegate->onSocketDidReadData(this, packet->m_buffer.get(), packet->m_tag);
    // The delegate may have closed the socket meanwhile.
    if (m_currentRead == packet.get()) endCurrentRead();
}

void NetSocket::endCurrentRead() {
    if (!m_currentRead) {
        ENGINE_ASSERT_BOX();
        return;
    }
    if (m_readTimer) {
        m_readTimer->invalidate();
        m_readTimer->release();
        m_readTimer = nullptr;
    }
    m_currentRead->release();
    m_currentRead = nullptr;
}

void NetSocket::doReadTimeout(float) {
    if (m_currentRead) endCurrentRead();
    closeWithError(NET_SOCKET_ERROR_READ_TIMEOUT);
}

// Writes

void NetSocket::writeData(const engine::ByteBuffer* data, double timeout, long tag) {
    auto* packet = new NetSocketWritePacket();
    if (!packet->initWithData(data, tag, timeout)) {
        packet->release();
        return;
    }
    m_writeQueue->addObject(packet);
    packet->release();
    maybeDequeueWrite();
}

// Starts queued writes one after the other while each completes at once.
void NetSocket::maybeDequeueWrite() {
    while (!m_currentWrite && m_writeQueue->count() > 0) {
        m_currentWrite = static_cast<NetSocketWritePacket*>(m_writeQueue->objectAtIndex(0));
        m_currentWrite->retain();
        m_writeQueue->removeObjectAtIndex(0);
        if (m_currentWrite->m_timeout >= 0) {
            m_writeTimer = new FrameTimer();
            m_writeTimer->initWithTarget(this, schedule_selector(NetSocket::doWriteTimeout),
                                         static_cast<float>(m_currentWrite->m_timeout), 0, 0.f);
            m_writeTimer->validate();
        }
        doSendBytes();
        if (m_currentWrite) return;  // stalled: the tick resumes it
    }
}

// Hands the current write to the send buffer as far as it takes it; a stalled
// write is resumed by the dispatch tick.
void NetSocket::doSendBytes() {
    if (!m_currentWrite) return;
    engine::RefPtr<NetSocketWritePacket> packet(m_currentWrite);
    const long length = static_cast<long>(packet->m_buffer->length());
    while (packet->m_bytesDone < length && writeStreamCanAcceptBytes()) {
        const long piece = std::min<long>(static_cast<long>(kSendBufferSize), length - packet->m_bytesDone);
        const long n = writeStreamWrite(packet->m_buffer->bytes() + packet->m_bytesDone, piece);
        if (n <= 0) break;
        packet->m_bytesDone += n;
    }
    if (packet->m_bytesDone == length) completeCurrentWrite();
}

void NetSocket::completeCurrentWrite() {
    if (!m_currentWrite) {
        ENGINE_ASSERT_BOX();
        return;
    }
    engine::RefPtr<NetSocketWritePacket> packet(m_currentWrite);
    if (m_delegate) m_delegate->onSocketDidWriteData(this, packet->m_tag);
    if (m_currentWrite == packet.get()) endCurrentWrite();
}

void NetSocket::endCurrentWrite() {
    if (!m_currentWrite) {
        ENGINE_ASSERT_BOX();
        return;
    }
    if (m_writeTimer) {
        m_writeTimer->invalidate();
        m_writeTimer->release();
        m_writeTimer = nullptr;
    }
    m_currentWrite->release();
    m_currentWrite = nullptr;
}

void NetSocket::doWriteTimeout(float) {
    if (m_currentWrite) endCurrentWrite();
    closeWithError(NET_SOCKET_ERROR_WRITE_TIMEOUT);
}

bool NetSocket::writeStreamCanAcceptBytes() const {
    return m_link && m_link->reported && m_link->m_bWriteStreamCreated &&
           m_link->m_nWriteBufferRequired < kSendBufferSize;
}

long NetSocket::writeStreamWrite(const std::uint8_t* source, long length) {
    if (!m_link || length <= 0) return 0;
    return m_link->writeToSendBuffer(source, static_cast<std::size_t>(length));
}

}  // namespace coreframework
