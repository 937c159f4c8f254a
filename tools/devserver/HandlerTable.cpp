#include "devserver/Handlers.h"

namespace devserver {

const std::vector<HandlerEntry>& handlerTable() {
    static const std::vector<HandlerEntry> table = {
        {Listener::Account, msg::kLogin, onLogin},
        {Listener::Account, msg::kRegister, onRegister},
        {Listener::Account, msg::kQuickRegister, onQuickRegister},
        {Listener::Account, msg::kServerListRequest, onServerListRequest},
        {Listener::Account, msg::kSelectServer, onSelectServer},
        {Listener::Account, msg::kLeave, onLeave},

        {Listener::Gateway, msg::kGatewayLogin, onGatewayLogin},
        {Listener::Gateway, msg::kCreatePlayer, onCreatePlayer},
        {Listener::Gateway, msg::kEnterGame, onEnterGame},
        {Listener::Gateway, msg::kHeartbeatAnswer, onHeartbeatAnswer},
        {Listener::Gateway, msg::kLeave, onLeave},
        {Listener::Gateway, msg::kConfiguration, onConfiguration},
    };
    return table;
}

}  // namespace devserver
