#pragma once

#include <string>

#include "network/NetSocket.h"

namespace coreframework {

// What every receiver of server messages and connection events implements.
// Each message goes to every delegate, which filters by category and id (read
// it with CFMessageReader: a body may be shorter than any record).
class CFNetworkDelegate {
public:
    virtual void onSocketWillConnect() {}
    // The connection stands and its first read is armed.
    virtual void onSocketConnected(const std::string& /*host*/, unsigned int /*port*/) {}
    virtual void onSocketWillDisconnectWithError(NetSocketError /*error*/) {}
    // One whole message body, without its length prefix.
    virtual void onSocketDidReadData(engine::ByteBuffer* /*data*/) {}
    // The message sent with this tag now sits, whole, in the socket's send buffer.
    virtual void onSocketDidWriteData(long /*tag*/) {}

protected:
    // A delegate that is destroyed leaves every list of the network front at
    // once, whatever removal it asked for: a later object at the same address
    // must not inherit its pending removal, nor be called in its place.
    ~CFNetworkDelegate();
};

}  // namespace coreframework
