/*
 * Logs a player in, registers accounts and fetches the server list from the login server. A
 * request waits in m_pendingRequest until onSocketConnected sends it, and m_awaiting names the
 * reply expected next, so the result handlers drop packets that arrive out of turn. A login runs
 * through result, success, server list version and, if the version is not 0, the list packets,
 * then opens server selection. Quick registration receives an account and password from the server
 * and feeds them into the same login path.
 */
#include "Scenes/Account/LoginScene.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "CoreFramework/CBIAppPaySDK.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Account/AccountMessages.h"
#include "Scenes/ScreenScene.h"
#include "Shell/ApplicationConfig.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SaveData.h"
#include "Shell/SceneManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace accountmsg;

namespace {


using LoginRequest = MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_LOGIN;
using RegisterRequest = MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_REGISTER;
using QuickRegisterRequest = MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_QUICK_REGISTER;

// The leading number of a piece as the C library reads it, held to 32 bits.
long leadingNumber(const std::string& piece) {
    // strtoll stops at the first character that is not a digit and gives 0 where no number starts,
    // so "12ab" reads as 12 and "ab" as 0. The limits below keep the cast exact where long has
    // only 32 bits; a number too big even for long long arrives as its maximum and is cut down
    // too.
    const long long v = std::strtoll(piece.c_str(), nullptr, 10);
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<long>(v);
}

// Works for any request struct with channelId and childChannelId buffers; login, registration and
// quick registration all use it.
template <class Request>
void fillChannels(Request& request) {
    auto* sdk = coreframework::CBIAppPaySDK::sharedSDK();
    const std::string channel = sdk->getChannelId();
    const std::string child = sdk->getChildChannelId();
    coreframework::CBIAppPaySDK::copyChannelId(channel, request.channelId);
    coreframework::CBIAppPaySDK::copyChannelId(child, request.childChannelId);
    engine::log("ChannelId: %s", request.channelId);
    engine::log("ChildChannelId: %s", request.childChannelId);
}

}  // namespace

LoginScene::LoginScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

LoginScene::~LoginScene() {
    // The network holds a pointer to this scene from the constructor on, so it must be removed
    // before the scene is gone. A request still waiting may contain a password and is wiped as
    // well.
    CFNetwork::sharedNetwork()->removeDelegate(this);
    wipeAndRelease(m_pendingRequest);
}

engine::SEL_MenuHandler LoginScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", LoginScene::pressedButton);
    return nullptr;
}

bool LoginScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrLogin", engine::Layer, m_lyrLogin);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrRegist", engine::Layer, m_lyrRegist);
    LAYOUT_ASSIGN_MEMBER(this, "m_loginBtn", engine::MenuItem, m_loginBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_registerBtn", engine::MenuItem, m_registerBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnTouristLogin", engine::MenuItem, m_btnTouristLogin);
    LAYOUT_ASSIGN_MEMBER(this, "m_inputAccount", engine::TextField, m_inputAccount);
    LAYOUT_ASSIGN_MEMBER(this, "m_inputPassword", engine::TextField, m_inputPassword);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnGoRegist", engine::MenuItem, m_btnGoRegist);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnReturnLogin", engine::MenuItem, m_btnReturnLogin);
    LAYOUT_ASSIGN_MEMBER(this, "m_inputRegUser", engine::TextField, m_inputRegUser);
    LAYOUT_ASSIGN_MEMBER(this, "m_inputRegPsw", engine::TextField, m_inputRegPsw);
    LAYOUT_ASSIGN_MEMBER(this, "m_inputRegCnfPsw", engine::TextField, m_inputRegCnfPsw);
    return false;
}

void LoginScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    // The layer sees the touches the text fields (behind it in priority) do
    // not take, so it must let them through.
    setSwallowsTouches(false);
    setTouchEnabled(true);

    for (engine::TextField* field : textFields())
        if (field) field->setDelegate(this);
    if (m_inputPassword) m_inputPassword->setSecureTextEntry(true);
    if (m_inputRegPsw) m_inputRegPsw->setSecureTextEntry(true);
    if (m_inputRegCnfPsw) m_inputRegCnfPsw->setSecureTextEntry(true);

    SaveData* saved = SaveData::sharedData();
    if (engine::String* last = saved->getLastActiveUser(); last && !last->getString().empty() && m_inputAccount) {
        m_inputAccount->setString(last->getString());
        std::string password;
        // The password is looked up under the name the field now holds. The local copy is wiped
        // once the password field has been filled.
        if (saved->findPassword(m_inputAccount->getString(), password)) {
            if (m_inputPassword) m_inputPassword->setString(password);
            wipe(password);
        }
    }

    // Server selection and character creation come back here over a
    // connection they leave open; idle, it would end in the inactivity
    // timeout's lost-connection dialog. Every request opens its own.
    if (CFNetwork::sharedNetwork()->isConnected()) CFNetwork::sharedNetwork()->disconnect();

    const ApplicationConfig* config = ApplicationConfig::sharedConfig();
    coreframework::CBIAppPaySDK::sharedSDK()->init(0, config->getPayAppID(), config->getPayAppKey());
    if (m_btnTouristLogin) m_btnTouristLogin->setVisible(true);
}

void LoginScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    engine::log("clicked tag: %d", tag);

    if (press.is(m_loginBtn)) {
        const std::string account = m_inputAccount->getString();
        if (account.empty()) return showAlert("请输入用户名!", true);
        // This test comes before the check for an empty password, so a test account needs none
        // typed: the configured one is sent instead, without channel ids.
        if (checkTestAccount(account)) {
            // Typed by a tester on a build that enables the marker: no busy overlay.
            sendLogin(account, ApplicationConfig::sharedConfig()->getTestAccountPassword(), false);
            return;
        }
        if (m_inputPassword->getString().empty()) return showAlert("请输入密码!", true);
        sendLogin(account, m_inputPassword->getString(), true);
        showLoading();
        detachAllIME();
    } else if (press.is(m_registerBtn)) {
        // This button only opens the registration panel; m_btnGoRegist below sends the request.
        showLoginPanel(false);
    } else if (press.is(m_btnReturnLogin)) {
        showLoginPanel(true);
    } else if (press.is(m_btnGoRegist)) {
        detachAllIME();
        if (m_inputRegUser->getString().empty()) return showAlert("用户名不能为空！");
        if (m_inputRegPsw->getString().empty()) return showAlert("密码不能为空");
        if (m_inputRegPsw->getString() != m_inputRegCnfPsw->getString()) return showAlert("两次密码输入不一样！");
        RegisterRequest request;
        setText(request.account, m_inputRegUser->getString());
        setText(request.password, m_inputRegPsw->getString());
        fillChannels(request);
        connectAndSendMessage(&request, sizeof request);
        // The struct holds the typed password, so its bytes are cleared as soon as it has been
        // handed over.
        wipe(&request, sizeof request);
        m_awaiting = Awaiting::Registration;
        showLoading();
    } else if (press.is(m_btnTouristLogin)) {
        touristLogin();
    }
}

void LoginScene::sendLogin(const std::string& account, const std::string& password, bool withChannels) {
    LoginRequest request;
    setText(request.account, account);
    setText(request.password, password);
    if (withChannels) fillChannels(request);
    connectAndSendMessage(&request, sizeof request);
    wipe(&request, sizeof request);
    m_awaiting = Awaiting::Login;
}

// The request names no account, since the server makes one up; onQuickRegisterResult reads it from
// the reply. With no password inside, the struct is not wiped.
void LoginScene::touristLogin() {
    QuickRegisterRequest request;
    fillChannels(request);
    connectAndSendMessage(&request, sizeof request);
    m_awaiting = Awaiting::QuickRegistration;
    showLoading();
}

void LoginScene::connectAndSendMessage(const void* body, std::size_t length) {
    connectToLoginServer(m_pendingRequest, body, length);
}

bool LoginScene::checkTestAccount(const std::string& account) const {
    return isTestAccount(account, ApplicationConfig::sharedConfig()->getTestAccountMarker());
}

// Cuts the account at each marker and accepts it if some piece starts with a number from 0 up to,
// but not including, kTestAccountLimit. With the marker "#", the account "#12" gives the single
// piece "12", so 12 is tested against the limit.
bool LoginScene::isTestAccount(const std::string& account, const std::string& marker) {
    // No marker configured: there are no test accounts.
    if (marker.empty()) return false;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    std::size_t searchFrom = 0;
    for (std::size_t found; (found = account.find(marker, searchFrom)) != std::string::npos;) {
        if (found > start) pieces.push_back(account.substr(start, found - start));
        start = found + marker.size();
        // The search resumes one character past the start of the next piece, so a marker right
        // behind another belongs to that piece: "##12" gives "#12". Past the end of the text, find
        // returns npos, which ends the loop.
        searchFrom = start + 1;
    }
    if (start < account.size()) pieces.push_back(account.substr(start));
    for (const std::string& piece : pieces) {
        // A piece equal to the whole account means the marker was not found. Without this test a
        // plain account such as "12" could pass as a test account.
        if (piece == account) return false;
        const long number = leadingNumber(piece);
        if (number >= 0 && number < kTestAccountLimit) return true;
    }
    return false;
}

// Fields the layout did not assign are null here, so callers test each pointer.
std::array<engine::TextField*, 5> LoginScene::textFields() const {
    return {m_inputAccount.get(), m_inputPassword.get(), m_inputRegUser.get(), m_inputRegPsw.get(),
            m_inputRegCnfPsw.get()};
}

void LoginScene::detachAllIME() {
    for (engine::TextField* field : textFields())
        if (field) field->detachWithIME();
}

void LoginScene::cleanAllMessage() {
    for (engine::TextField* field : textFields())
        if (field) field->setString("");
}

// Returning true refuses the text. A length of zero or less skips the byte check.
bool LoginScene::onTextFieldInsertText(engine::TextField* field, const char* text, int length) {
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
    for (std::size_t i = 0; i < size; ++i) {
        // In UTF-8 every byte of a character outside ASCII is 0x80 or above, so one such byte
        // refuses the whole insertion. The cast matters because char may be signed, and 0xE4 would
        // then compare as negative.
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            showAlert("不能包含中文字符!");
            detachAllIME();
            return true;
        }
    }
    // A lone line feed gets through even when the field is full, so the return key keeps working.
    const bool lineFeed = size == 1 && text[0] == '\n';
    return field->getString().size() >= kMaxInputBytes && !lineFeed;
}

// Second half of connectAndSendMessage: the request goes out only now that a connection is open.
void LoginScene::onSocketConnected(const std::string& host, unsigned int port) {
    sendOnLoginServer(m_pendingRequest, host, port);
}

void LoginScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    dismissLoading();
    // The request went down with its connection.
    m_awaiting = Awaiting::Nothing;
    wipeAndRelease(m_pendingRequest);
}

void LoginScene::onSocketDidWriteData(long tag) { engine::log("Message sent, tag: %ld", tag); }

void LoginScene::onSocketDidReadData(engine::ByteBuffer* data) {
    if (!isOnRunningScene(this)) return;
    const CFMessageReader in(data);
    // The length is tested first, so category and id are not read from a packet shorter than its
    // head.
    if (in.length() < coreframework::kMessageHeadSize || in.category() != kAccountCategory) return;
    switch (in.id()) {
        case kLoginResult:
            return onLoginResult(in);
        case kLoginSuccess:
            return onLoginSuccess(in);
        case kRegisterResult:
            return onRegisterResult(in);
        case kQuickRegisterResult:
            return onQuickRegisterResult(in);
        case kServerListVersion:
            return onServerListVersion(in);
        case kServerList:
            return onServerList(in);
        case kRefuse:
            // The application shows the refusal; the request it answers is over.
            if (m_awaiting == Awaiting::Nothing || !takeRefusal(in, "LoginScene")) return;
            m_awaiting = Awaiting::Nothing;
            dismissLoading();
            return;
        default:
            return;
    }
}

void LoginScene::onLoginResult(const CFMessageReader& in) {
    if (m_awaiting != Awaiting::Login) return;
    if (!in.has(kLoginResultSize)) {
        engine::log("LoginScene: login result of %zu bytes dropped", in.length());
        return;
    }
    const std::uint8_t result = in.u8(2);
    engine::log("ucResult: %u", static_cast<unsigned>(result));
    // Result 0 ends the attempt. Any other value leaves m_awaiting at Login, because
    // onLoginSuccess accepts its packet only in that state.
    if (result == 0) {
        showAlert("帐号密码错误");
        m_awaiting = Awaiting::Nothing;
    }
    dismissLoading();
}

void LoginScene::onLoginSuccess(const CFMessageReader& in) {
    if (m_awaiting != Awaiting::Login) return;
    if (!in.has(kLoginSuccessSize)) {
        engine::log("LoginScene: login success of %zu bytes dropped", in.length());
        return;
    }
    GlobalData::sharedData()->setAccountID(in.i64(2));
    // The account and password to save come from the input fields, not from the packet. That is
    // why quick registration fills both fields before it logs in.
    const std::string account = m_inputAccount->getString();
    std::string password = m_inputPassword->getString();
    SaveData* saved = SaveData::sharedData();
    saved->setLastActiveUser(account);
    saved->addUserInfo(0, account, password);
    wipe(password);
    saved->save();
    saved->setActiveUser(account);
    saved->load();

    // Uses send directly rather than connectAndSendMessage, since the packet just read came over a
    // connection that is already open.
    send(MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_SERVERLIST{}, 0);
    engine::log("MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_SERVERLIST");
    m_awaiting = Awaiting::ServerListVersion;
}

void LoginScene::onRegisterResult(const CFMessageReader& in) {
    if (m_awaiting != Awaiting::Registration) return;
    if (!in.has(kRegisterResultSize)) {
        engine::log("LoginScene: registration result of %zu bytes dropped", in.length());
        return;
    }
    m_awaiting = Awaiting::Nothing;
    dismissLoading();
    switch (in.u8(2)) {
        case 0:
            // The tag brings the player back to the login panel when the dialog is answered,
            // through dialogClickedButtonAtIndex.
            CFDialog::showAlert(this, "注册成功", this, kRegisteredDialogTag);
            return;
        case 2:
            return showAlert("用户已存在！");
        default:
            return showAlert("注册异常");
    }
}

void LoginScene::onQuickRegisterResult(const CFMessageReader& in) {
    if (m_awaiting != Awaiting::QuickRegistration) return;
    if (!in.has(kQuickRegisterResultSize)) {
        engine::log("LoginScene: quick registration result of %zu bytes dropped", in.length());
        return;
    }
    // Cleared before the switch because sendLogin in case 0 sets it to Login. Cleared afterwards,
    // it would make onLoginResult and onLoginSuccess drop the replies to that login.
    m_awaiting = Awaiting::Nothing;
    dismissLoading();
    switch (in.u8(2)) {
        case 0: {
            const std::string account = in.text(kQuickAccountAt, kAccountField);
            std::string password = in.text(kQuickPasswordAt, kAccountField);
            m_inputAccount->setString(account);
            m_inputPassword->setString(password);
            sendLogin(account, password, true);
            wipe(password);
            showLoading();
            return;
        }
        case 1:
            return showAlert("异常!");
        case 2:
            return showAlert("账号重名!");
        default:
            return;
    }
}

void LoginScene::onServerListVersion(const CFMessageReader& in) {
    if (m_awaiting != Awaiting::ServerListVersion) return;
    if (!in.has(kServerListVersionSize)) {
        engine::log("LoginScene: server list version of %zu bytes dropped", in.length());
        return;
    }
    engine::log("MSG_CLIENT2ACCOUNT_LOGIN_ACCOUNT_ACK_CLIENT_SERVERLIST");
    const std::uint32_t version = in.u32(2);
    // Version 0 means no list follows, and the one already saved stays in use. Any other version
    // is stored and the old list emptied, so that the servers of the coming packets do not add to
    // it.
    if (version == 0) {
        dismissLoading();
        goToServerSelection();
        return;
    }
    SaveData* saved = SaveData::sharedData();
    saved->setServerListVersion(version);
    saved->clearServerList();
    saved->save();
    m_awaiting = Awaiting::ServerList;
}

void LoginScene::onServerList(const CFMessageReader& in) {
    if (m_awaiting != Awaiting::ServerList) return;
    if (!in.has(kServerListHeadSize)) {
        engine::log("LoginScene: server list packet of %zu bytes dropped", in.length());
        return;
    }
    engine::log("MSG_CLIENT2ACCOUNT_LOGIN_ACCOUNT_NOTIFY_CLIENT_SERVERLIST");
    SaveData* saved = SaveData::sharedData();
    // A value other than 0 in this byte ends the list: the servers gathered so far are saved at
    // once and server selection opens. Until then m_awaiting stays at ServerList, so the list may
    // span several packets.
    if (in.u8(3) != 0) {
        saved->save();
        dismissLoading();
        goToServerSelection();
        return;
    }
    const std::size_t count = in.u8(2);
    // The whole packet is checked before any server is read: a count of 3 needs the head plus
    // three full records. A shorter packet is dropped entirely, so no partial batch is added.
    if (!in.has(kServerListHeadSize + count * sizeof(SServerInfo))) {
        engine::log("LoginScene: server list packet of %zu bytes for %zu servers dropped", in.length(), count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        SServerInfo server{};
        in.record(kServerListHeadSize + i * sizeof(SServerInfo), server);
        // The name may fill its field without a terminator, and the log call below reads it as a C
        // string.
        server.name[sizeof server.name - 1] = '\0';
        engine::log("ServerGroupID: %d, ServerID: %d, Server Name: %s", server.groupID, server.serverID, server.name);
        saved->addServerInfo(server);
    }
}

void LoginScene::goToServerSelection() {
    // From here on, list packets that still arrive are ignored.
    m_awaiting = Awaiting::Nothing;
    SceneManager::sharedManager()->replaceScene("SelectServerScene", true, nullptr);
}

void LoginScene::showLoading() { LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true); }

// Nothing when it is not shown.
void LoginScene::dismissLoading() { LoadingDialog::sharedDialog()->dismiss(0, true); }

void LoginScene::showAlert(const std::string& message, bool withCancel) {
    if (!withCancel) {
        CFDialog::showAlert(this, message);
        return;
    }
    if (CFDialog* dialog = CFDialog::createPrompt(message, "OK", "Cancel", nullptr))
        dialog->show(this, engine::Point(0, 0));
}

// Shows exactly one of the two panels. All five fields are emptied, so nothing typed on one panel
// is left when the player returns to it.
void LoginScene::showLoginPanel(bool login) {
    m_lyrLogin->setVisible(login);
    m_lyrRegist->setVisible(!login);
    detachAllIME();
    cleanAllMessage();
}

void LoginScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    if (!dialog) return;
    if (dialog->getTag() == kRegisteredDialogTag) {
        showLoginPanel(true);
    } else if (dialog->getTag() == kExitDialogTag && dialog == m_exitDialog) {
        // Cleared on either answer, or keyBackClicked would never ask again. Index 1 is the second
        // label given to createPrompt, the one that confirms; index 0 cancels.
        m_exitDialog = nullptr;
        if (index == 1) engine::Director::getInstance()->end();
    }
}

void LoginScene::keyBackClicked() {
    // One exit prompt at a time: pressing the back key again while it is open does nothing.
    if (m_exitDialog) return;
    CFDialog* dialog = CFDialog::createPrompt("是否退出程序？", "取消", "确定", nullptr);
    if (!dialog) return;
    dialog->show(this, engine::Point(0, 0));
    dialog->setDelegate(this);
    dialog->setTag(kExitDialogTag);
    m_exitDialog = dialog;
}

bool LoginScene::touchBegan(engine::Touch* touch) {
    // A touch that begins on a shown text field is the field's.
    for (engine::TextField* field : textFields())
        if (field && field->isVisibleInTree() && field->isTouchInside(touch)) return false;
    engine::log("touch!!!");
    return true;
}

void LoginScene::touchEnded(engine::Touch* touch) {
    const engine::Point p = touch->getLocation();
    const bool onAccount = m_inputAccount && m_inputAccount->worldBoundingBox().containsPoint(p);
    const bool onPassword = m_inputPassword && m_inputPassword->worldBoundingBox().containsPoint(p);
    // A touch that began elsewhere may end on one of the login fields; the keyboard then stays
    // open.
    if (!onAccount && !onPassword) detachAllIME();
}
