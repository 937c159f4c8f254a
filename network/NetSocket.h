#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Array.h"
#include "engine/base/ByteBuffer.h"
#include "engine/base/Ref.h"

namespace coreframework {

class FrameTimer;
class NetSocket;

// Why a connection is closed (onSocketWillDisconnectWithError).
enum NetSocketError {
    NET_SOCKET_ERROR_INACTIVITY_TIMEOUT = -2,  // nothing arrived for the configured time
    NET_SOCKET_ERROR_THREAD_FAILED = -1,       // a receive or send failed: the peer closed or the link broke
    NET_SOCKET_ERROR_CONNECT_FAILED = 2,       // no host, no socket or no connection
    NET_SOCKET_ERROR_STREAM = 3,               // the stream was gone while a read was served
    NET_SOCKET_ERROR_READ_MAX_LENGTH = 4,      // a terminator read reached its maximum length
    NET_SOCKET_ERROR_READ_TIMEOUT = 5,
    NET_SOCKET_ERROR_WRITE_TIMEOUT = 6,
};

// The receiver of the socket's events, all on the render thread.
class NetSocketDelegate {
public:
    virtual void onSocketWillConnect(NetSocket*) {}
    virtual void onSocketConnected(NetSocket*, const std::string& /*host*/, unsigned int /*port*/) {}
    virtual void onSocketWillDisconnectWithError(NetSocket*, NetSocketError) {}
    virtual void onSocketDidDisconnected(NetSocket*) {}
    virtual void onSocketDidReadData(NetSocket*, engine::ByteBuffer* /*data*/, long /*tag*/) {}
    virtual void onSocketDidReadPartialData(NetSocket*, long /*bytesRead*/, long /*tag*/) {}
    virtual void onSocketDidWriteData(NetSocket*, long /*tag*/) {}
    // First thing in every dispatch tick.
    virtual void onSocketUpdate(float /*seconds*/) {}

protected:
    ~NetSocketDelegate() = default;
};

// One read request.
class NetSocketReadPacket : public engine::Ref {
public:
    bool initWithData(engine::ByteBuffer* buffer, double timeout, long tag, bool readAllAvailable,
                      const engine::ByteBuffer* terminator, long maxLength);

    engine::RefPtr<engine::ByteBuffer> m_buffer;
    long m_bytesDone = 0;
    double m_timeout = 0;  // seconds; 0 or less: none
    long m_maxLength = 0;  // negative: none
    long m_tag = -1;
    engine::RefPtr<engine::ByteBuffer> m_terminator;  // a copy, or none
    bool m_readAllAvailable = false;
};

// One write request.
class NetSocketWritePacket : public engine::Ref {
public:
    // Refuses a missing or empty buffer.
    bool initWithData(const engine::ByteBuffer* data, long tag, double timeout);

    engine::RefPtr<engine::ByteBuffer> m_buffer;  // a copy of the caller's
    long m_bytesDone = 0;                         // bytes handed to the send buffer
    long m_tag = -1;
    double m_timeout = 0;  // seconds; negative: none
};

// The client's one TCP connection.
//
// A connect runs on a connect thread; the connection then has a reader thread
// filling the read pool and a writer thread draining the 4096-byte send
// buffer. Those threads touch only the state of their own connection (pool,
// send buffer, loop and event flags, each under its lock) and never call game
// code: every event reaches the delegate on the render thread, from the
// dispatch tick (a frame timer of 1/60 s) or from within writeData.
//
// The dispatch tick, in order: onSocketUpdate; a new connection is reported;
// reads are served from what has arrived; a stalled write is resumed; a failed
// reader or writer closes the connection with -1 once the bytes that arrived
// before the failure were delivered; a failed connect closes with 2. Nothing
// is read from a connection or handed to its writer before it was reported.
//
// A close shuts the descriptor down, so its reader and writer end for good;
// the descriptor itself is released by the last of its threads, so its number
// is never reused under an old thread. Bytes of completed writes still in the
// send buffer go out first (the writer sends them, for kCloseDrainTime at
// most, then shuts down): a message sent just before a close is not lost.
// Writes not yet completed are dropped, unreported.
class NetSocket : public engine::Ref {
public:
    static constexpr std::size_t kSendBufferSize = 4096;
    static constexpr std::size_t kReadUnit = 256;
    static constexpr std::chrono::milliseconds kCloseDrainTime{1000};

    static NetSocket* sharedSocket();
    static void releaseSocket();

    void setDelegate(NetSocketDelegate* delegate) { m_delegate = delegate; }
    NetSocketDelegate* getDelegate() const { return m_delegate; }

    // Asynchronous: 0, the outcome arrives as events. Blocking: 0 when the
    // connection stands (reported at the next tick), -1 when it failed. A
    // connection that still stands is closed first.
    int connect(const std::string& host, std::uint16_t port, bool asynchronous = true);
    void disconnect() { close(); }
    // Drops every request, ends the connection and tells onSocketDidDisconnected.
    void close();
    void closeWithError(NetSocketError error);

    // Completes with every byte that has arrived.
    void readDataWithTimeout(double timeout, long tag);
    // Completes with exactly `length` bytes; 0 queues nothing.
    void readDataToLength(long length, double timeout, long tag);
    // Completes with the bytes up to and including the terminator. Refused
    // for a missing or empty terminator, or a maximum length (0 or more)
    // shorter than it.
    void readDataToData(const engine::ByteBuffer* terminator, double timeout, long maxLength, long tag);
    void readDataToData(const engine::ByteBuffer* terminator, double timeout, long tag) {
        readDataToData(terminator, timeout, -1, tag);
    }
    // Queues a copy; completes (onSocketDidWriteData) once every byte sits in
    // the send buffer. A missing or empty buffer queues nothing.
    void writeData(const engine::ByteBuffer* data, double timeout, long tag);

    // The dispatch tick (the dispatch timer's callback).
    virtual void update(float seconds);
    virtual std::string getIP() const { return m_host; }
    virtual std::uint16_t getPort() const { return m_port; }

    // The current connection's event flags (the threads raise their own).
    void setExecConnectedFuncOnMainThread(bool raised);
    void setExecSocketErrorFunOnMainThread(bool raised);

    // Whether a connection stands or is being opened.
    bool hasConnection() const { return m_link != nullptr; }

    // Diagnostics.
    bool isReaderRunning() const;
    bool isWriterRunning() const;
    bool isConnectedFlagRaised() const;
    bool isErrorFlagRaised() const;
    bool isFailedFlagRaised() const;
    // Bytes waiting in the read pool and its capacity in 256-byte units.
    std::size_t getReadBufferDone() const;
    std::size_t getReadPoolUnits() const;
    // Bytes waiting in the send buffer.
    std::size_t getWriteBufferRequired() const;
    std::size_t getReadQueueCount() const { return m_readQueue->count() + (m_currentRead ? 1 : 0); }
    std::size_t getWriteQueueCount() const { return m_writeQueue->count() + (m_currentWrite ? 1 : 0); }
    // Connect, reader and writer threads still running, of every connection.
    static int runningThreadCount();

    struct Link;  // one connection's shared state

private:
    NetSocket();
    ~NetSocket() override;

    // Reads.
    bool maybeDequeueRead();
    bool doBytesAvailable();
    void completeCurrentRead();
    void endCurrentRead();
    void doReadTimeout(float);
    bool hasBytesAvailable() const;
    long readIntoBuffer(std::uint8_t* destination, long length);
    long readLengthForTerm() const;
    long prebufferReadLengthForTerm() const;
    long searchForTermAfterPreBuffering(long justRead) const;

    // Writes.
    void maybeDequeueWrite();
    void doSendBytes();
    void completeCurrentWrite();
    void endCurrentWrite();
    void doWriteTimeout(float);
    bool writeStreamCanAcceptBytes() const;
    long writeStreamWrite(const std::uint8_t* source, long length);

    void emptyQueue();
    void closeLink();

    static NetSocket* m_pInstance;

    std::shared_ptr<Link> m_link;
    NetSocketDelegate* m_delegate = nullptr;
    FrameTimer* m_dispatchTimer = nullptr;
    engine::Array* m_readQueue = nullptr;
    NetSocketReadPacket* m_currentRead = nullptr;
    FrameTimer* m_readTimer = nullptr;
    engine::RefPtr<engine::ByteBuffer> m_preReadBuffer;
    engine::Array* m_writeQueue = nullptr;
    NetSocketWritePacket* m_currentWrite = nullptr;
    FrameTimer* m_writeTimer = nullptr;
    std::string m_host;
    std::uint16_t m_port = 0;
};

}  // namespace coreframework
