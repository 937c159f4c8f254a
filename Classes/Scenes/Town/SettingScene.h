#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SoundSwitches.h"
#include "Widgets/SettingTick.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextField.h"

// The settings overlay of the town: ticks for the music, the sound effects
// and the question asked before premium currency is spent (each saved at
// once), the change of the account's password, and the way back to the login
// screen, which logs out at the gateway. The town adds a new `scene()` to
// itself and gives up its touches; closing gives them back.
//
// The password change is one request at a time: the new password is held
// from the request until its answer (or the end of the connection) and
// stored in the saved account only when the server agrees. No password is
// logged.
class SettingScene : public LayoutScreen<SettingScene>,
                     public coreframework::CFDialogDelegate,
                     public engine::TextFieldDelegate,
                     public coreframework::CFNetworkDelegate {
public:
    static constexpr const char* kClassName = "SettingScene";
    static constexpr const char* kFrameSheet = "Scene/KestrumScene/KestrumScene.plist";
    static constexpr const char* kTownMusic = soundswitches::kTownMusic;
    static constexpr int kMusicTickTag = 1001;
    static constexpr int kSoundTickTag = 1002;
    static constexpr int kGoldTipsTickTag = 1003;
    static constexpr int kExitTag = 901;
    static constexpr int kHelpTag = 902;
    static constexpr int kModifyPasswordTag = 903;
    static constexpr int kConfirmPasswordTag = 904;
    static constexpr int kCancelPasswordTag = 905;
    static constexpr int kBackLoginDialogTag = 801;
    static constexpr int kPortalDialogTag = 802;
    static constexpr int kTickZOrder = SettingTick::kZOrder;
    static constexpr int kTickMarkZOrder = SettingTick::kMarkZOrder;
    static constexpr int kHelpZOrder = 99;
    static constexpr int kPasswordLayerZOrder = 10000;
    // A password typed here has at most this many ASCII characters.
    static constexpr std::size_t kMaxPasswordBytes = 12;

    SettingScene();
    ~SettingScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void pressedTickButton(engine::Ref* sender, unsigned int controlEvent);
    void pressedButton(engine::Ref* sender);
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void keyBackClicked() override;

    // Closes the overlay when it lies on the town: the town gets its touches back.
    void closeOverlay();
    // Logs out at the gateway and opens the login screen (only from the town).
    void backLogin(bool switchAccount);
    // Empties the fields, shows or hides the password layer and disables the
    // other items while it shows.
    void setModifyPasswordLayerVisible(bool visible);
    // Every item of the item list and the three ticks.
    void setButtonEnabled(bool enabled);
    // Checks both fields and asks the server to change the password.
    void confirmModifyPassword();
    void detachAllIME();
    void cleanAllMessage();

    // Only the touch end acts: it closes a shown help picture it lands on and
    // takes the keyboard away unless it lands on a password field.
    void touchesBegan(const std::vector<engine::Touch*>&) override {}
    void touchesMoved(const std::vector<engine::Touch*>&) override {}
    void touchesEnded(const std::vector<engine::Touch*>& touches) override;
    void touchesCancelled(const std::vector<engine::Touch*>&) override {}

    bool onTextFieldAttachWithIME(engine::TextField*) override { return false; }
    bool onTextFieldDetachWithIME(engine::TextField*) override { return false; }
    bool onTextFieldInsertText(engine::TextField* field, const char* text, int length) override;

    void onSocketWillConnect() override {}
    void onSocketConnected(const std::string&, unsigned int) override {}
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketDidWriteData(long) override {}

    // State, for those that look at the screen.
    bool isMusicOn() const { return m_bMusic; }
    bool isSoundOn() const { return m_bSound; }
    bool isGoldTipsOn() const { return m_bGoldTips; }
    bool isPasswordChangeOutstanding() const { return m_bPasswordChangeOut; }
    engine::LayerColor* getModifyPasswordLayer() const { return m_lyrModifyPassword; }
    engine::Sprite* getHelpPicture() const { return m_spHelp; }
    engine::TextField* getNewPasswordField() const { return m_inputNewPassword; }
    engine::TextField* getConfirmPasswordField() const { return m_inputConfirmPassword; }

private:
    void initModifyPasswordLayer();
    void initTickSetting();
    SettingTick makeTick(int tag, const engine::Point& at, const char* name, bool on);
    // A menu item of three sprites of one frame, alone in its own menu at `at`.
    engine::MenuItem* addItem(engine::Node* parent, const char* frame, float scale, int tag, const engine::Point& at,
                              const char* name);
    void showAlert(const std::string& message);
    // Forgets the password the request carried.
    void endPasswordChange();

    engine::RefPtr<engine::MenuItem> m_btnCloseSet, m_btnBackLogin, m_btn91Communtity, m_btn91Gold;

    SettingTick m_tickMusic, m_tickSound, m_tickGoldTips;
    engine::Sprite* m_spHelp = nullptr;                   // a child
    engine::LayerColor* m_lyrModifyPassword = nullptr;    // a child
    engine::TextField* m_inputNewPassword = nullptr;      // a child of the password layer
    engine::TextField* m_inputConfirmPassword = nullptr;  // a child of the password layer
    std::vector<engine::RefPtr<engine::MenuItem>> m_items;
    std::vector<engine::RefPtr<engine::ControlButton>> m_ticks;

    bool m_bMusic = true;
    bool m_bSound = true;
    bool m_bGoldTips = true;
    // (21,1) is out; the new password it carried waits for the answer.
    bool m_bPasswordChangeOut = false;
    std::string m_pendingPassword;
};

using SettingSceneLoader = SettingScene::Loader;
