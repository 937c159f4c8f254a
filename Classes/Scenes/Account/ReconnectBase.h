#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Shell/SceneManager.h"
#include "engine/core/Node.h"

// Logs the player in again without any input: the saved account and
// password, the server list, the last used server, the gateway login and
// entering the game, ending on the first game screen. An account without a
// character goes on to character creation; a refused login, or a refusal
// of the account server, goes back to the login screen with its dialog.
class ReconnectBase : public engine::Layer, public coreframework::CFNetworkDelegate, public SceneManagerDelegate {
public:
    ~ReconnectBase() override;

    // The chain has ended; nothing here.
    virtual void onReconnectSuccess() {}
    void onSocketConnected(const std::string& host, unsigned int port) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;

    // Keeps the request (wiped once sent) and opens the account connection.
    void connectAndSendMessage(const void* body, std::size_t length);

    // Dialogs shown over the chain go on to the screen it gives way to.
    void onNextSceneCreate(engine::Scene* scene) override;

    enum class Step { LoggingIn, AwaitingServerList, AwaitingGateway, AwaitingGatewayLogin, Entering, Done };
    Step getStep() const { return m_step; }
    bool hasPendingMessage() const { return m_pendingMessage != nullptr; }

protected:
    ReconnectBase() = default;
    // Back to the login screen (the chain cannot go on).
    void returnToLogin();

private:
    void onLoginSuccess(const coreframework::CFMessageReader& in);
    void onServerList(const coreframework::CFMessageReader& in);
    void onGatewayAddress(const coreframework::CFMessageReader& in);
    void onGatewayLoginResult(const coreframework::CFMessageReader& in);
    void requestServerList();
    void finish(const char* screen);

    engine::ByteBuffer* m_pendingMessage = nullptr;  // owned; wiped when dropped
    Step m_step = Step::LoggingIn;
};
