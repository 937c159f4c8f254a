/*
 * Carries the account flow from the login server to the gateway. A request body is parked until
 * the login server's connection stands, then sent and wiped; the gateway named in the answer is
 * kept in GlobalData, where the gateway login later looks it up to recognise its connection.
 * Account id, gateway and the flag for expected closes are shared through GlobalData. The
 * functions that read an answer check its size before touching a field and return none for one the
 * caller should disregard.
 */
#include "Scenes/Account/AccountMessages.h"

#include <chrono>
#include <thread>

#include "CoreFramework/CFMessageReader.h"
#include "Data/GlobalData.h"
#include "Shell/ApplicationConfig.h"
#include "Shell/SceneManager.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/io/SecretBox.h"

namespace accountmsg {

void wipe(void* bytes, std::size_t size) { engine::SecretBox::wipe(bytes, size); }

// The bytes are overwritten before clear(), because clear() only sets the length to 0 and leaves
// the old characters in the string's storage.
void wipe(std::string& text) {
    if (!text.empty()) wipe(&text[0], text.size());
    text.clear();
}

// The pointer comes by reference so that the caller's own variable ends as nullptr: a second call
// then does nothing instead of releasing twice.
void wipeAndRelease(engine::ByteBuffer*& buffer) {
    if (!buffer) return;
    wipe(buffer->mutableBytes(), buffer->length());
    buffer->release();
    buffer = nullptr;
}

void sendAndWipe(engine::ByteBuffer* body, long tag) {
    if (!body) return;
    coreframework::CFNetwork::sharedNetwork()->sendMessage(body, tag);
    wipe(body->mutableBytes(), body->length());
}

void connectToLoginServer(engine::ByteBuffer*& pending, const void* body, std::size_t length) {
    GlobalData::sharedData()->setIgnoreCloseSocket(false);
    // The earlier body is wiped before the new one is copied, so `body` must not point into the
    // old `pending`.
    wipeAndRelease(pending);
    pending = engine::ByteBuffer::create(body, length);
    // Keeps the body alive until the connection stands; wipeAndRelease gives this reference back.
    pending->retain();
    coreframework::CFNetwork* network = coreframework::CFNetwork::sharedNetwork();
    if (network->isConnected()) network->disconnect();
    const ApplicationConfig* config = ApplicationConfig::sharedConfig();
    network->connect(config->getServerLoginIP(), static_cast<unsigned int>(config->getServerLoginPort()));
}

void sendOnLoginServer(engine::ByteBuffer*& pending, const std::string& host, unsigned int port) {
    const ApplicationConfig* config = ApplicationConfig::sharedConfig();
    // These are the values connectToLoginServer dialled, so a connection to the gateway leaves
    // `pending` untouched.
    if (!pending || host != config->getServerLoginIP() ||
        port != static_cast<unsigned int>(config->getServerLoginPort()))
        return;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    engine::log("Sent Login Message");
    sendAndWipe(pending, 0);
    // The bytes are already wiped; this call drops the reference and nulls `pending`, so a later
    // connection does not send the request again.
    wipeAndRelease(pending);
}

std::optional<GatewayAddress> takeGatewayAddress(const coreframework::CFMessageReader& in, const char* screen) {
    // The account id fills bytes 2 to 9, the address 10 to 25 and the port 26 and 27, which makes
    // the 28 bytes asked for.
    if (!in.has(kGatewayAddressSize)) {
        engine::log("%s: gateway address of %zu bytes dropped", screen, in.length());
        return std::nullopt;
    }
    GlobalData* data = GlobalData::sharedData();
    const std::int64_t accountID = in.i64(2);
    if (accountID != data->getAccountID()) {
        engine::log("%s: gateway address for account %lld dropped", screen, static_cast<long long>(accountID));
        return std::nullopt;
    }
    GatewayAddress gateway{in.text(kGatewayAddressAt, kGatewayAddressField), in.u16(kGatewayPortAt)};
    data->setAccountID(accountID);
    // The caller must connect with this same address and port, or loginOnGateway returns without
    // logging in.
    data->setGatewayIP(engine::String::create(gateway.address));
    data->setGatewayPort(gateway.port);
    engine::log("llAccountID: %lld", static_cast<long long>(accountID));
    engine::log("szIP: %s", gateway.address.c_str());
    engine::log("wPort: %d", gateway.port);
    return gateway;
}

void selectServer(std::uint8_t group, std::uint16_t server) {
    GlobalData* data = GlobalData::sharedData();
    MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_NOTIFY_ACCOUNT_SELECT_SERVER notify;
    notify.accountID = data->getAccountID();
    notify.clientVersion = ApplicationConfig::sharedConfig()->getServerVersion();
    notify.serverGroupID = group;
    notify.serverID = server;
    data->setServerGroup(group);
    data->setServerID(server);
    send(notify, 0);
}

void loginOnGateway(const std::string& host, unsigned int port) {
    GlobalData* data = GlobalData::sharedData();
    engine::String* gateway = data->getGatewayIP();
    if (!gateway || host != gateway->getString() || port != data->getGatewayPort()) return;
    MSG_CLIENT2GATEWAY_LOGIN_CLIENT_NOTIFY_GATEWAY_LOGIN login;
    login.accountID = data->getAccountID();
    send(login, 0);
}

std::optional<std::uint8_t> takeGatewayLogin(const coreframework::CFMessageReader& in, const char* screen) {
    if (!in.has(kGatewayLoginResultSize)) {
        engine::log("%s: gateway login answer of %zu bytes dropped", screen, in.length());
        return std::nullopt;
    }
    const std::uint8_t createNew = in.u8(kIsCreateNewAt);
    engine::log("llAccountID: %lld", static_cast<long long>(in.i64(2)));
    // The name takes whatever follows offset 11: a 20-byte answer gives it 9 bytes, an 11-byte one
    // none.
    engine::log("szPlayerName: %s", in.text(kPlayerNameAt, in.length() - kPlayerNameAt).c_str());
    engine::log("isCreateNew: %d", createNew);
    return createNew;
}

std::optional<std::uint8_t> takeRefusal(const coreframework::CFMessageReader& in, const char* screen) {
    if (!in.has(kRefuseSize)) {
        engine::log("%s: refusal of %zu bytes dropped", screen, in.length());
        return std::nullopt;
    }
    const std::uint8_t reason = in.u8(kRefuseReasonAt);
    if (reason < 1 || reason > 3) {
        engine::log("%s: refusal with reason %u dropped", screen, static_cast<unsigned>(reason));
        return std::nullopt;
    }
    return reason;
}

void sendLeave() {
    GlobalData::sharedData()->setSwitchAccount(true);
    // Set before the send, so that the flag already stands when the close comes.
    GlobalData::sharedData()->setIgnoreCloseSocket(true);
    send(MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_NOTIFY_ACCOUNT_BEKICK{}, kLeaveWriteTag);
}

void leaveForLogin() {
    SceneManager::sharedManager()->replaceScene("LoginScene", true, nullptr);
    GlobalData::sharedData()->setIgnoreCloseSocket(false);
}

}  // namespace accountmsg
