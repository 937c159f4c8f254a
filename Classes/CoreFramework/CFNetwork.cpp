#include "CoreFramework/CFNetwork.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace coreframework {

CFNetwork* CFNetwork::m_pInstance = nullptr;

CFNetwork* CFNetwork::sharedNetwork() {
    if (!m_pInstance) m_pInstance = new CFNetwork();
    return m_pInstance;
}

CFNetworkDelegate::~CFNetworkDelegate() {
    if (CFNetwork::m_pInstance) CFNetwork::m_pInstance->removeDelegate(this, true);
}

CFNetwork::CFNetwork() : m_socket(NetSocket::sharedSocket()) { m_socket->setDelegate(this); }

CFNetwork::~CFNetwork() {
    if (m_socket->getDelegate() == this) m_socket->setDelegate(nullptr);
    m_delegates.clear();
    m_addList.clear();
    m_removeList.clear();
}

void CFNetwork::connect(const std::string& host, unsigned int port) {
    m_socket->connect(host, static_cast<std::uint16_t>(port), true);
}

void CFNetwork::disconnect() {
    m_socket->disconnect();
    m_bConnected = false;
    dropLeftover();
}

void CFNetwork::disconnectWithError(NetSocketError error) {
    onSocketWillDisconnectWithError(m_socket, error);
    disconnect();
}

void CFNetwork::sendMessage(engine::ByteBuffer* body, long tag) {
    const std::size_t length = body ? body->length() : 0;
    if (length == 0) {
        engine::log("CFNetwork: Empty message");
        return;
    }
    if (length > kMaxBodyLength) {
        // The prefix cannot carry the length: sent, the frame would corrupt
        // the stream for every message after it.
        if ((length & 0xffff) == 0) engine::log("Packet Header Zero!!!!!!!!");
        engine::log("CFNetwork: Message of %zu bytes is too long, not sent", length);
        return;
    }
    engine::RefPtr<engine::ByteBuffer> frame(engine::ByteBuffer::createWithLength(2));
    frame->mutableBytes()[0] = static_cast<std::uint8_t>(length & 0xff);
    frame->mutableBytes()[1] = static_cast<std::uint8_t>(length >> 8);
    frame->append(body);
    m_socket->writeData(frame.get(), -1, tag);
}

void CFNetwork::addDelegate(CFNetworkDelegate* delegate, bool immediately) {
    if (!delegate) return;
    (immediately ? m_delegates : m_addList).push_back(delegate);
}

void CFNetwork::removeDelegate(CFNetworkDelegate* delegate, bool immediately) {
    if (!delegate) return;
    if (immediately) {
        // Off every list: a pending addition of a delegate that is gone (being
        // destroyed) must not be merged, nor a stale removal hit a later one.
        for (std::vector<CFNetworkDelegate*>* list : {&m_delegates, &m_addList, &m_removeList})
            list->erase(std::remove(list->begin(), list->end(), delegate), list->end());
    } else {
        m_removeList.push_back(delegate);
    }
}

bool CFNetwork::isInRemoveList(CFNetworkDelegate* delegate) const {
    return std::find(m_removeList.begin(), m_removeList.end(), delegate) != m_removeList.end();
}

void CFNetwork::setTimeout(double seconds) {
    m_dTimeout = seconds;
    m_dCountdown = seconds;
}

// The active delegates in order, then those pending addition (one added while
// the active ones are told is told too); never one whose removal is pending,
// nor one an immediate removal (or its destruction) took out meanwhile. Each
// list is walked as it stood when its turn came, so delegates that add each
// other cannot make a telling endless.
template <class Event>
void CFNetwork::tellDelegates(const Event& event) {
    // Each list's snapshot goes on one stack shared by nested tellings, so a
    // message costs no allocation once the stack has grown.
    auto tell = [&](const std::vector<CFNetworkDelegate*>& list) {
        const std::size_t first = m_telling.size();
        m_telling.insert(m_telling.end(), list.begin(), list.end());
        for (std::size_t i = first, end = m_telling.size(); i < end; ++i) {
            CFNetworkDelegate* d = m_telling[i];
            // Still listed: one destroyed meanwhile has left every list.
            if (isInRemoveList(d) || std::find(list.begin(), list.end(), d) == list.end()) continue;
            event(d);
        }
        m_telling.resize(first);
    };
    tell(m_delegates);
    tell(m_addList);
}

void CFNetwork::onSocketWillConnect(NetSocket*) {
    dropLeftover();
    tellDelegates([](CFNetworkDelegate* d) { d->onSocketWillConnect(); });
}

void CFNetwork::onSocketConnected(NetSocket* socket, const std::string& host, unsigned int port) {
    socket->readDataWithTimeout(-1, 0);
    // Nothing of an earlier connection stands in front of this one, and its
    // countdown starts afresh.
    dropLeftover();
    if (m_dTimeout > 0) m_dCountdown = m_dTimeout;
    tellDelegates([&](CFNetworkDelegate* d) { d->onSocketConnected(host, port); });
    m_bConnected = true;
}

void CFNetwork::onSocketWillDisconnectWithError(NetSocket*, NetSocketError error) {
    engine::log("Disconnect");
    tellDelegates([error](CFNetworkDelegate* d) { d->onSocketWillDisconnectWithError(error); });
    m_bConnected = false;
}

void CFNetwork::onSocketDidDisconnected(NetSocket*) {
    ++m_closes;
    m_bConnected = false;
    dropLeftover();
}

void CFNetwork::onSocketDidWriteData(NetSocket*, long tag) {
    tellDelegates([tag](CFNetworkDelegate* d) { d->onSocketDidWriteData(tag); });
}

void CFNetwork::onSocketDidReadPartialData(NetSocket*, long, long) {}

void CFNetwork::onSocketDidReadData(NetSocket* socket, engine::ByteBuffer* data, long) {
    // Bytes left from the last chunk stand in front of this one; without
    // them the chunk is cut where it lies.
    engine::RefPtr<engine::ByteBuffer> stream(data);
    if (m_leftover) {
        stream = std::move(m_leftover);
        stream->append(data);
    }
    const std::uint8_t* bytes = stream ? stream->bytes() : nullptr;
    const std::size_t total = stream ? stream->length() : 0;
    engine::log("Packet Size: %u", static_cast<unsigned>(total));

    // Whole frames are cut from `at` on; the rest waits for the next chunk.
    const unsigned long closes = m_closes;
    std::size_t at = 0;
    while (total - at >= 2) {
        const std::size_t length = bytes[at] | (static_cast<std::size_t>(bytes[at + 1]) << 8);
        engine::log("tempData->length() == %u", static_cast<unsigned>(total - at));
        if (total - at < length + 2) break;
        engine::ByteBuffer* message = engine::ByteBuffer::create(bytes + at + 2, length);
        at += length + 2;
        engine::log("Still %u of message to be process", static_cast<unsigned>(total - at));
        tellDelegates([message](CFNetworkDelegate* d) { d->onSocketDidReadData(message); });
        // A delegate closed the connection (and perhaps opened the next one):
        // the rest of this one's bytes are dropped, and its read with them.
        if (m_closes != closes) return;
    }
    socket->readDataWithTimeout(-1, 0);
    if (at < total) m_leftover = engine::ByteBuffer::create(bytes + at, total - at);
    if (m_dTimeout > 0) m_dCountdown = m_dTimeout;
}

void CFNetwork::onSocketUpdate(float seconds) {
    m_delegates.insert(m_delegates.end(), m_addList.begin(), m_addList.end());
    m_addList.clear();
    for (CFNetworkDelegate* d : m_removeList)
        m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), d), m_delegates.end());
    m_removeList.clear();

    if (!m_bConnected || m_dTimeout <= 0) return;
    m_dCountdown -= seconds;
    if (m_dCountdown > 0) return;
    // The watch stays set: the next connection is watched again.
    disconnect();
    onSocketWillDisconnectWithError(m_socket, NET_SOCKET_ERROR_INACTIVITY_TIMEOUT);
}

}  // namespace coreframework
