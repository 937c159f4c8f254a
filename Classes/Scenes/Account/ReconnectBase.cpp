/*
 * Drives a login as a chain of network answers, with m_step naming the answer awaited next. The
 * request goes out once the account connection stands; success leads to the server list, the last
 * used server's record to a gateway address, and that to a second connection with its own login.
 * Handlers check m_step first, so a late or repeated answer is dropped. finish and returnToLogin
 * both end the chain: they set Done, replace the scene and call onReconnectSuccess.
 */
#include "Scenes/Account/ReconnectBase.h"

#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Account/AccountMessages.h"
#include "Scenes/Account/FirstGameScreen.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SaveData.h"
#include "engine/base/Log.h"

using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace accountmsg;

ReconnectBase::~ReconnectBase() { wipeAndRelease(m_pendingMessage); }

void ReconnectBase::connectAndSendMessage(const void* body, std::size_t length) {
    connectToLoginServer(m_pendingMessage, body, length);
}

void ReconnectBase::onSocketConnected(const std::string& host, unsigned int port) {
    sendOnLoginServer(m_pendingMessage, host, port);
    // The account connection and the gateway connection both report here. The step tells them
    // apart, because onGatewayAddress sets it just before it connects.
    if (m_step == Step::AwaitingGatewayLogin) loginOnGateway(host, port);
}

void ReconnectBase::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    // Category and id are read from the head, so a shorter message has to go before either is
    // looked at.
    if (in.length() < coreframework::kMessageHeadSize) return;
    if (in.category() == kAccountCategory) {
        switch (in.id()) {
            case kLoginResult:
                if (m_step != Step::LoggingIn) return;
                if (!in.has(kLoginResultSize)) {
                    engine::log("ReconnectBase: login result of %zu bytes dropped", in.length());
                    return;
                }
                // Zero is the failure. Another value changes nothing here: the step stays
                // LoggingIn, so that the separate success message is still accepted.
                if (in.u8(2) != 0) return;
                // A wrong saved password: the player types it on the login screen.
                engine::log("ucResult: 0");
                // Shown before returnToLogin, so that onNextSceneCreate finds the dialog and
                // carries it to the login screen.
                coreframework::CFDialog::showAlert(this, "帐号密码错误");
                return returnToLogin();
            case kLoginSuccess:
                return onLoginSuccess(in);
            case kServerList:
                return onServerList(in);
            case kRefreshServerList:
                if (m_step != Step::AwaitingServerList) return;
                if (!in.has(kRefreshServerListSize)) {
                    engine::log("ReconnectBase: server list refresh of %zu bytes dropped", in.length());
                    return;
                }
                // The step stays AwaitingServerList, so a refresh may come more than once and each
                // one asks for the list again.
                if (in.u8(2) == 1) requestServerList();
                return;
            case kGatewayAddress:
                return onGatewayAddress(in);
            case kRefuse:
                // The application shows the refusal; it goes on to the login screen.
                if (m_step == Step::Done || !takeRefusal(in, "ReconnectBase")) return;
                return returnToLogin();
            default:
                return;
        }
    }
    if (in.is(kGatewayCategory, kGatewayLoginResult)) return onGatewayLoginResult(in);
    if (in.is(kGameDataCategory, kDataLoaded) && m_step == Step::Entering) finish(firstGameScreen(true));
}

void ReconnectBase::onLoginSuccess(const CFMessageReader& in) {
    if (m_step != Step::LoggingIn) return;
    if (!in.has(kLoginSuccessSize)) {
        engine::log("ReconnectBase: login success of %zu bytes dropped", in.length());
        return;
    }
    GlobalData::sharedData()->setAccountID(in.i64(2));
    requestServerList();
}

// Sets the step before the send, so the answer finds the chain already waiting for it.
void ReconnectBase::requestServerList() {
    m_step = Step::AwaitingServerList;
    send(MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_SERVERLIST{}, 0);
}

void ReconnectBase::onServerList(const CFMessageReader& in) {
    if (m_step != Step::AwaitingServerList) return;
    if (!in.has(kServerListHeadSize)) {
        engine::log("ReconnectBase: server list packet of %zu bytes dropped", in.length());
        return;
    }
    const std::size_t count = in.u8(2);
    // The count comes from the packet, so it is checked against the length before a record is
    // read: a count of 3 needs the head plus three whole records. One byte holds at most 255,
    // which keeps the product small.
    if (!in.has(kServerListHeadSize + count * sizeof(SServerInfo))) {
        engine::log("ReconnectBase: server list packet of %zu bytes for %zu servers dropped", in.length(), count);
        return;
    }
    const std::uint32_t lastUsed = SaveData::sharedData()->getLastUsedServer();
    bool found = false;
    std::uint8_t group = 0;
    // Every record: the last one with the server's id gives its group.
    for (std::size_t i = 0; i < count; ++i) {
        SServerInfo server{};
        in.record(kServerListHeadSize + i * sizeof(SServerInfo), server);
        if (server.serverID != lastUsed) continue;
        found = true;
        group = server.groupID;
    }
    // With no match the step is still AwaitingServerList, so a later list or refresh message is
    // taken.
    if (!found) return;
    m_step = Step::AwaitingGateway;
    selectServer(group, static_cast<std::uint16_t>(lastUsed));
}

void ReconnectBase::onGatewayAddress(const CFMessageReader& in) {
    if (m_step != Step::AwaitingGateway) return;
    const std::optional<GatewayAddress> gateway = takeGatewayAddress(in, "ReconnectBase");
    if (!gateway) return;
    // Has to precede connect: onSocketConnected logs in on the gateway only at this step.
    m_step = Step::AwaitingGatewayLogin;
    CFNetwork::sharedNetwork()->connect(gateway->address, gateway->port);
}

void ReconnectBase::onGatewayLoginResult(const CFMessageReader& in) {
    if (m_step != Step::AwaitingGatewayLogin) return;
    const std::optional<std::uint8_t> createNew = takeGatewayLogin(in, "ReconnectBase");
    if (!createNew) return;
    // Zero means a character exists: the game is entered, and the chain ends when the loaded data
    // is reported. Any other value ends it right here.
    if (*createNew == 0) {
        m_step = Step::Entering;
        send(MSG_CLIENT2GATEWAY_LOGIN_CLIENT_NOTIFY_GATEWAY_ENTERGAME{}, 0);
        return;
    }
    // No character on that server yet: as after a normal login, create one.
    finish("CreateScene");
}

// Hands over no delegate, unlike returnToLogin, which passes this so that its dialogs move along.
void ReconnectBase::finish(const char* screen) {
    m_step = Step::Done;
    SceneManager::sharedManager()->replaceScene(screen, true, nullptr);
    onReconnectSuccess();
}

void ReconnectBase::returnToLogin() {
    m_step = Step::Done;
    // A refusal can come while the request is still held, and it contains the password.
    wipeAndRelease(m_pendingMessage);
    SceneManager::sharedManager()->replaceScene("LoginScene", true, this);
    onReconnectSuccess();
}

// Gathers the open dialogs from the scene and from this layer, then moves them. Moving them inside
// the loops would shift the child indexes and skip the neighbour of each one removed. The loading
// dialog and dialogs already closing stay behind.
void ReconnectBase::onNextSceneCreate(engine::Scene* scene) {
    engine::Scene* own = getScene();
    if (!scene || !own) return;
    std::vector<coreframework::CFDialog*> carried;
    for (std::size_t i = 0; i < own->getChildrenCount(); ++i) {
        auto* dialog = dynamic_cast<coreframework::CFDialog*>(own->getChildAt(i));
        if (dialog && !dynamic_cast<LoadingDialog*>(dialog) && !dialog->isDismissing()) carried.push_back(dialog);
    }
    for (std::size_t i = 0; i < getChildrenCount(); ++i) {
        auto* dialog = dynamic_cast<coreframework::CFDialog*>(getChildAt(i));
        if (dialog && !dynamic_cast<LoadingDialog*>(dialog) && !dialog->isDismissing()) carried.push_back(dialog);
    }
    for (coreframework::CFDialog* dialog : carried) {
        // Removal drops the old parent's reference; this one keeps the dialog alive until the new
        // scene holds it.
        engine::RefPtr<coreframework::CFDialog> keep(dialog);
        dialog->removeFromParentAndCleanup(false);
        scene->addChild(dialog, coreframework::CFDialog::kZOrder);
    }
}
