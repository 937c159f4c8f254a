#pragma once

#include <string>
#include <vector>

#include "CoreFramework/CFNetworkDelegate.h"
#include "network/NetSocket.h"

namespace coreframework {

// The client's one message channel over NetSocket.
//
// Frames are a two-byte little-endian body length and the body. Outgoing
// bodies get their prefix here; the incoming stream is cut back into bodies,
// and each goes to every delegate: first the active ones in registration
// order (those whose removal is pending excepted), then those pending
// addition. Registrations and removals (unless immediate) take effect at the
// next socket tick, so the lists never change while delegates are told.
//
// A connection on which nothing arrives for the inactivity timeout is closed
// (-2); the countdown restarts with every connection and every received chunk.
class CFNetwork : public NetSocketDelegate {
    friend class CFNetworkDelegate;

public:
    static constexpr std::size_t kMaxBodyLength = 0xffff;

    static CFNetwork* sharedNetwork();

    // Starts an asynchronous connect; the outcome arrives as delegate events.
    void connect(const std::string& host, unsigned int port);
    // Closes the connection; no delegate hears of an error.
    void disconnect();
    // Tells every delegate the error, then closes.
    void disconnectWithError(NetSocketError error);
    // Frames the body and queues it. An empty body, or one longer than a
    // frame can carry, is logged and dropped.
    void sendMessage(engine::ByteBuffer* body, long tag);

    void addDelegate(CFNetworkDelegate* delegate, bool immediately = false);
    // Immediately: off every list at once, pending additions included (what
    // a delegate being destroyed needs).
    void removeDelegate(CFNetworkDelegate* delegate, bool immediately = false);
    bool isInRemoveList(CFNetworkDelegate* delegate) const;

    bool isConnected() const { return m_bConnected; }
    // Seconds of silence before a connection is dropped; 0 or less: no watch.
    void setTimeout(double seconds);
    virtual double getTimeout() const { return m_dTimeout; }
    virtual bool getBigEndian() const { return m_bBigEndian; }
    // No effect: the framing is always little-endian.
    virtual void setBigEndian(bool bigEndian) { m_bBigEndian = bigEndian; }

    // Time left before the inactivity timeout.
    double getCountdown() const { return m_dCountdown; }
    // Received bytes waiting for the rest of their frame.
    std::size_t getLeftoverLength() const { return m_leftover ? m_leftover->length() : 0; }

    // NetSocketDelegate
    void onSocketWillConnect(NetSocket* socket) override;
    void onSocketConnected(NetSocket* socket, const std::string& host, unsigned int port) override;
    void onSocketWillDisconnectWithError(NetSocket* socket, NetSocketError error) override;
    void onSocketDidDisconnected(NetSocket* socket) override;
    void onSocketDidReadData(NetSocket* socket, engine::ByteBuffer* data, long tag) override;
    void onSocketDidReadPartialData(NetSocket* socket, long bytesRead, long tag) override;
    void onSocketDidWriteData(NetSocket* socket, long tag) override;
    void onSocketUpdate(float seconds) override;

    virtual ~CFNetwork();

private:
    CFNetwork();
    CFNetwork(const CFNetwork&) = delete;
    CFNetwork& operator=(const CFNetwork&) = delete;

    template <class Event>
    void tellDelegates(const Event& event);
    void dropLeftover() { m_leftover = nullptr; }

    static CFNetwork* m_pInstance;

    std::vector<CFNetworkDelegate*> m_delegates;
    std::vector<CFNetworkDelegate*> m_addList;
    std::vector<CFNetworkDelegate*> m_removeList;
    std::vector<CFNetworkDelegate*> m_telling;  // the snapshots of the tellings under way
    bool m_bBigEndian = false;
    double m_dCountdown = 0;
    bool m_bConnected = false;
    engine::RefPtr<engine::ByteBuffer> m_leftover;
    double m_dTimeout = 0;
    NetSocket* m_socket = nullptr;
    unsigned long m_closes = 0;  // counts the socket's closes
};

}  // namespace coreframework
