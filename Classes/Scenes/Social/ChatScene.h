#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/ServerRecords.h"
#include "Scenes/ScreenScene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextField.h"

// The chat window: the last chat lines of every channel (or the private
// ones only), the line being written, sent to the world or, in private
// mode, to one friend; and the name panel (`m_lyrPrivate`) that a tap on a
// sender's name opens, to ask him as a friend or give him hit-name money.
//
// The store keeps every line (the push dispatcher appends it before any
// screen hears the message); the window reads the store when it builds its
// view and adds each line that arrives while it is open from the message.
// Files by concern: this one's .cpp holds the view and the sending,
// ChatNamePanel.cpp the name panel.
class ChatScene : public LayoutScreen<ChatScene>,
                  public engine::TextFieldDelegate,
                  public coreframework::CFNetworkDelegate,
                  public coreframework::CFDialogDelegate {
public:
    static constexpr const char* kClassName = "ChatScene";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr float kFontSize = 15.f;
    static constexpr float kViewWidth = 426.f;
    static constexpr float kViewHeight = 200.f;
    // A rebuild shows the last this many lines; a push beyond it drops the
    // oldest, so at most one more is shown.
    static constexpr std::size_t kShownLines = 100;
    static constexpr std::uint32_t kChatCityLevel = 15;
    // A Chinese character counts two, any other byte one.
    static constexpr int kMaxUnits = 35;
    // Over the sender's name in the first line, after "【世界】".
    static constexpr float kNameX = 60.f;
    static constexpr int kFriendAddedTag = 1;
    static constexpr std::size_t kMaxFriends = 100;
    static constexpr std::uint32_t kHitNameMoneyItem = 99000000;
    static constexpr std::uint32_t kHitNameMoneyAmount = 2000;

    ChatScene();
    ~ChatScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The view: the last lines of the store, of every channel or the private ones.
    void createChatView(bool privateOnly);
    void addChat(MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT chat, bool stickToBottom);
    // One line block: a label per display line, the last at y 0.
    engine::Node* getStringLabel(const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT& chat);
    // The text cut into display lines of about 58 bytes, never inside a character.
    static std::vector<std::string> getStringArrayLines(const std::string& text);
    // How long a line to send counts: 1 per ASCII byte, 2 per other character.
    static int inputUnits(const std::string& text);

    // With the flag false the name becomes the private partner (the friend
    // panel's private chat); with true the name panel opens for it.
    void setPrivateMode(const std::string& name, bool showPanel);

    void pressedButton(engine::Ref* sender);
    // A sender's name was tapped.
    void onPrivateMode(engine::Ref* sender);
    // The hit-name money cooldown on the panel and its button.
    void refreshClickFriendCD();
    void keyBackClicked() override;
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;

    // A touch ending outside the input and the picked name closes the keyboard.
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    bool onTextFieldInsertText(engine::TextField* field, const char* text, int length) override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A request out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    // Lines far outside the view are hidden for the frames that follow.
    void visit() override;

    // State, for those that look at the window.
    engine::ScrollView* getChatView() const { return m_scrollView.get(); }
    std::size_t getLineCount() const { return m_lineBlocks.size(); }
    engine::Node* getLineBlock(std::size_t i) const { return m_lineBlocks[i].get(); }
    engine::Menu* getNameButton(std::size_t i) const { return m_nameButtons[i].get(); }
    bool isPrivateOnly() const { return m_bPrivateOnly; }
    const std::string& getPrivatePartner() const { return m_privatePartner; }
    const std::string& getPickedName() const { return m_pickedName; }
    bool isApplyOutstanding() const { return m_bApplyOutstanding; }
    bool isHitNameOutstanding() const { return m_bHitNameOutstanding; }

private:
    void send();
    void showAlert(const std::string& message, coreframework::CFDialogDelegate* delegate = nullptr,
                   int tag = engine::Node::kInvalidTag);
    engine::Menu* createNameButton(const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT& chat, float blockHeight);
    void leavePrivateMode();
    void close();
    // The name panel (ChatNamePanel.cpp).
    void closeNamePanel();
    void askFriend();
    void askHitNameMoney();
    void onApplyFriendAck(std::uint8_t result);
    void onHitNameMoneyAck(std::uint8_t result);

    engine::RefPtr<engine::Layer> m_lyrPrivate;
    engine::RefPtr<engine::TextField> m_lblInput;
    engine::RefPtr<engine::LabelTTF> m_lblName;
    engine::RefPtr<engine::Menu> m_menu;
    engine::RefPtr<engine::MenuItem> m_btnClose, m_btnWorld, m_btnSend, m_btnPageDown, m_btnAll, m_btnPM;
    engine::RefPtr<engine::Menu> m_pmMenu;
    engine::RefPtr<engine::MenuItem> m_btnPrvClose, m_btnAddFriend, m_btnClickFriend;
    engine::RefPtr<engine::LabelTTF> m_lblCDTimer;
    engine::RefPtr<engine::Layer> m_lyrScrollViewLoc;
    engine::RefPtr<engine::LabelTTF> m_lblPrivateChatName;
    engine::RefPtr<engine::Sprite> m_spMask;

    engine::RefPtr<engine::ScrollView> m_scrollView;
    // Oldest first; one name button per line block (an empty one for lines
    // without a sender).
    std::vector<engine::RefPtr<engine::Node>> m_lineBlocks;
    std::vector<engine::RefPtr<engine::Menu>> m_nameButtons;
    bool m_bPrivateOnly = false;
    std::string m_privatePartner;  // empty: the world channel
    std::string m_pickedName;      // the name panel's; empty: none
    bool m_bApplyOutstanding = false;
    bool m_bHitNameOutstanding = false;
};

using ChatSceneLoader = ChatScene::Loader;
