#pragma once

#include <array>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Scenes/ScreenScene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Menu.h"
#include "engine/ui/TextField.h"

// The first screen: log in with an account and password, register one, or
// have the account server make one (quick registration). Every request goes
// over a fresh connection to the account server; after a login the server
// list is brought up to date in the saved settings and server selection
// continues on the same connection.
class LoginScene : public LayoutScreen<LoginScene>,
                   public engine::TextFieldDelegate,
                   public coreframework::CFNetworkDelegate,
                   public coreframework::CFDialogDelegate {
public:
    static constexpr const char* kClassName = "LoginScene";
    // The most bytes a field takes when typed into one character at a time.
    static constexpr std::size_t kMaxInputBytes = 12;
    static constexpr int kExitDialogTag = 999;
    static constexpr int kRegisteredDialogTag = 1;
    // A test-account piece makes the rule apply when its number is below this.
    static constexpr int kTestAccountLimit = 5000;

    LoginScene();
    ~LoginScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void pressedButton(engine::Ref* sender);
    // Keeps the body and opens a new connection to the account server; the
    // body goes out once it stands.
    void connectAndSendMessage(const void* body, std::size_t length);
    void touristLogin();
    bool checkTestAccount(const std::string& account) const;
    // The rule itself, for a given marker (an empty marker: never).
    static bool isTestAccount(const std::string& account, const std::string& marker);
    void detachAllIME();
    void cleanAllMessage();

    // Text fields.
    bool onTextFieldAttachWithIME(engine::TextField*) override { return false; }
    bool onTextFieldDetachWithIME(engine::TextField*) override { return false; }
    bool onTextFieldInsertText(engine::TextField* field, const char* text, int length) override;

    // Network.
    void onSocketWillConnect() override {}
    void onSocketConnected(const std::string& host, unsigned int port) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketDidWriteData(long tag) override;

    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void keyBackClicked() override;

    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

    // What the screen waits for.
    enum class Awaiting { Nothing, Login, Registration, QuickRegistration, ServerListVersion, ServerList };
    Awaiting getAwaiting() const { return m_awaiting; }
    bool hasPendingRequest() const { return m_pendingRequest != nullptr; }
    coreframework::CFDialog* getExitDialog() const { return m_exitDialog; }

private:
    // Which field a login or registration takes its texts from.
    void sendLogin(const std::string& account, const std::string& password, bool withChannels);
    // The five text fields of both panels (nullptr for one the layout lacks).
    std::array<engine::TextField*, 5> textFields() const;
    void showLoading();
    void dismissLoading();
    void showAlert(const std::string& message, bool withCancel = false);
    void showLoginPanel(bool login);
    void goToServerSelection();
    void onLoginResult(const coreframework::CFMessageReader& in);
    void onLoginSuccess(const coreframework::CFMessageReader& in);
    void onRegisterResult(const coreframework::CFMessageReader& in);
    void onQuickRegisterResult(const coreframework::CFMessageReader& in);
    void onServerListVersion(const coreframework::CFMessageReader& in);
    void onServerList(const coreframework::CFMessageReader& in);

    engine::RefPtr<engine::Layer> m_lyrLogin;
    engine::RefPtr<engine::Layer> m_lyrRegist;
    engine::RefPtr<engine::MenuItem> m_loginBtn;
    engine::RefPtr<engine::MenuItem> m_registerBtn;
    engine::RefPtr<engine::MenuItem> m_btnTouristLogin;
    engine::RefPtr<engine::TextField> m_inputAccount;
    engine::RefPtr<engine::TextField> m_inputPassword;
    engine::RefPtr<engine::MenuItem> m_btnGoRegist;
    engine::RefPtr<engine::MenuItem> m_btnReturnLogin;
    engine::RefPtr<engine::TextField> m_inputRegUser;
    engine::RefPtr<engine::TextField> m_inputRegPsw;
    engine::RefPtr<engine::TextField> m_inputRegCnfPsw;

    engine::ByteBuffer* m_pendingRequest = nullptr;   // owned; wiped when dropped
    coreframework::CFDialog* m_exitDialog = nullptr;  // the scene graph owns it
    Awaiting m_awaiting = Awaiting::Nothing;
};

using LoginSceneLoader = LoginScene::Loader;
