// Arbitrary byte streams, cut into arbitrary chunks, through the network
// front's framing and delivery: the length prefixes, the leftover between
// chunks, and delegates that join, leave and close the connection while a
// chunk is being delivered. Besides the sanitizers' checks, the messages the
// first delegate (which never leaves) hears must be exactly the frames of the
// stream, up to each close.
//
// Input: a series of [control byte][chunk]. The control byte's low six bits
// give the chunk's length (times 16 when bit 6 is set); bit 7 runs a socket
// tick after the chunk. A message body starting with 0xf3 makes the first
// delegate close the connection; 0xf0 to 0xf4 make the others act (Actor).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "CoreFramework/CFNetwork.h"
#include "engine/base/ByteBuffer.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "loopback/Framing.h"

using coreframework::CFNetwork;
using coreframework::CFNetworkDelegate;
using coreframework::NetSocket;
using loopback::Bytes;

namespace {

// Hears everything first, never leaves; closes on 0xf3.
class Witness : public CFNetworkDelegate {
public:
    void onSocketDidReadData(engine::ByteBuffer* data) override {
        heard.emplace_back(data->bytes(), data->bytes() + data->length());
        if (data->length() > 0 && data->bytes()[0] == 0xf3) CFNetwork::sharedNetwork()->disconnect();
    }
    std::vector<Bytes> heard;
};

// Acts on the messages it hears.
class Actor : public CFNetworkDelegate {
public:
    void onSocketDidReadData(engine::ByteBuffer* data) override {
        if (data->length() == 0) return;
        CFNetwork* net = CFNetwork::sharedNetwork();
        switch (data->bytes()[0]) {
            case 0xf0:
                // Once: delegates that add each other on every message would
                // double their listings with each one.
                if (!added) net->addDelegate(other);
                added = true;
                break;
            case 0xf1:
                net->removeDelegate(other);
                break;
            case 0xf2:
                net->removeDelegate(this);
                break;
            case 0xf3:
                net->disconnect();
                break;
            case 0xf4:
                net->sendMessage(data, 0);
                break;
            default:
                break;
        }
    }
    Actor* other = nullptr;
    bool added = false;
};

// What the witness must hear: the frames of the stream, as the loopback
// peer's framing cuts them; a close drops the rest of its chunk and any
// partial frame.
class Model {
public:
    void feed(const Bytes& chunk) {
        m_pending.insert(m_pending.end(), chunk.begin(), chunk.end());
        Bytes rest;
        for (Bytes& body : loopback::splitFrames(m_pending, &rest)) {
            const bool closes = !body.empty() && body[0] == 0xf3;
            expected.push_back(std::move(body));
            if (closes) {
                m_pending.clear();
                return;
            }
        }
        m_pending.swap(rest);
    }
    std::size_t pending() const { return m_pending.size(); }
    std::vector<Bytes> expected;

private:
    Bytes m_pending;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;

    CFNetwork* net = CFNetwork::sharedNetwork();
    NetSocket* socket = NetSocket::sharedSocket();
    Witness witness;
    Actor first, second;
    first.other = &second;
    second.other = &first;
    net->addDelegate(&witness, true);
    net->addDelegate(&first, true);
    net->addDelegate(&second);

    Model model;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t control = data[at++];
        std::size_t length = control & 0x3f;
        if (control & 0x40) length *= 16;
        if (length > size - at) length = size - at;
        const Bytes chunk(data + at, data + at + length);
        at += length;

        engine::RefPtr<engine::ByteBuffer> buffer(engine::ByteBuffer::create(chunk.data(), chunk.size()));
        net->onSocketDidReadData(socket, buffer.get(), 0);
        model.feed(chunk);
        if (control & 0x80) net->onSocketUpdate(1.f / 60.f);
        engine::AutoreleasePool::shared().drain();
    }

    if (witness.heard != model.expected || net->getLeftoverLength() != model.pending()) std::abort();

    // Nothing of this input stays behind.
    net->disconnect();
    net->removeDelegate(&witness, true);
    net->removeDelegate(&first, true);
    net->removeDelegate(&second, true);
    net->removeDelegate(&first);
    net->removeDelegate(&second);
    net->onSocketUpdate(0);
    engine::AutoreleasePool::shared().drain();
    if (net->getLeftoverLength() != 0 || socket->getReadQueueCount() != 0) std::abort();
    return 0;
}
