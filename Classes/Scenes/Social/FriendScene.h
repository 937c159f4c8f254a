#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Lists/SVFriendScrollBase.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/TextField.h"

// The friend panel: an overlay the town slides in over itself, listing the
// player's friends (online ones first once their states are in), adding a
// friend by name and, for a selected friend, a small control panel: a
// private chat, deleting him, or a blessing, which takes one of the player's
// blessing items.
//
// It is no registered screen: the town adds the node scene() returns as its
// own child and takes no touches while the panel is open; the panel slides
// itself out and gives the town its touches back. It stays open on the
// cached town while a private chat it started runs, still hearing messages,
// so it takes an answer only while its own request is out.
class FriendScene : public LayoutScreen<FriendScene>,
                    public SVFriendScrollBase,
                    public engine::TextFieldDelegate,
                    public coreframework::CFNetworkDelegate,
                    public coreframework::CFDialogDelegate,
                    public SceneManagerDelegate {
public:
    static constexpr const char* kClassName = "FriendScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr std::uint8_t kMaskOpacity = 125;
    static constexpr int kAddFriendDialogTag = 1;
    static constexpr std::size_t kMaxFriends = 100;
    // A name's field holds 36 bytes and its terminator.
    static constexpr std::size_t kMaxNameBytes = 36;
    static constexpr int kNoneSelected = -1;

    // A new node whose first child is the panel read from its layout.
    static engine::Scene* scene();
    // Where the town places the node before it slides it to (0, 0), and where it slides out to.
    static engine::Point outside() { return engine::Point(580, 0); }

    FriendScene();
    ~FriendScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The slide-in is over: the panel dims the town.
    void setBackgroundMask();
    // Online friends first, or everyone shown offline.
    void updateFriendList(bool onlineFirst);
    void updateFriendControl(std::uint8_t key);
    void updateFlowers();
    // The slide-out; hideFriendList ends it.
    void runOutSceneAnim();
    void hideFriendList();

    void pressedButton(engine::Ref* sender);
    void onFriendScrollViewSelected(SVFriendCell* cell) override;
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onNextSceneCreate(engine::Scene* scene) override;
    void keyBackClicked() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    bool onTextFieldInsertText(engine::TextField* field, const char* text, int length) override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // Requests out went down with their connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    // State, for those that look at the panel.
    int getSelectedKey() const { return m_selectedKey; }
    bool isControlShown() const;
    bool isClosing() const { return m_bClosing; }
    // A request of the panel's is out.
    bool isAwaitingAnswer() const { return m_awaiting != Awaiting::Nothing || m_statesOutstanding > 0; }

private:
    enum class Awaiting { Nothing, Apply, Delete, Wishes };

    void showAlert(const std::string& message);
    void showTip(const std::string& text);
    void showLoading();
    // The panel's own buttons and the list take touches, or not.
    void setMainTouches(bool enabled);
    void closeControl();
    void askStates();
    void addFriend(const std::string& name);
    void answer(std::uint8_t id, std::uint8_t result);
    void onFriendStates(const coreframework::CFMessageReader& in);

    engine::RefPtr<engine::Layer> m_spBG;
    engine::RefPtr<engine::LayerColor> m_lyrFriend;
    engine::RefPtr<engine::TextField> m_lblSrcName;
    engine::RefPtr<engine::MenuItem> m_btnSearch, m_btnFriend;
    engine::RefPtr<engine::Layer> m_lyrFriControl;
    engine::RefPtr<engine::LabelTTF> m_lblFriName;
    engine::RefPtr<engine::MenuItem> m_btnClose, m_btnPrivate, m_btnDelete, m_btnBless;
    engine::RefPtr<engine::LabelTTF> m_lblBless, m_lblSurplus;
    engine::RefPtr<engine::Menu> m_menuMain;
    engine::RefPtr<engine::LayerColor> m_lyrScrollView;

    int m_selectedKey = kNoneSelected;
    bool m_bMainTouches = true;
    bool m_bClosing = false;
    // The one request with a loading dialog that is out, and the state
    // requests (26,4) not yet answered.
    Awaiting m_awaiting = Awaiting::Nothing;
    int m_statesOutstanding = 0;
};

using FriendSceneLoader = FriendScene::Loader;
