#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Scenes/ScreenScene.h"
#include "engine/base/Array.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// Between the account login and the game: the saved servers six to a page,
// highest id first; Enter tells the account server the choice, takes the
// gateway's address from its answer, logs in there and either opens
// character creation or enters the game, whose first screen it opens once
// the initial data is in.
class SelectServerScene : public LayoutScreen<SelectServerScene>,
                          public coreframework::CFNetworkDelegate {
public:
    static constexpr const char* kClassName = "SelectServerScene";
    static constexpr int kSlotCount = 6;
    static constexpr std::uint8_t kCreateFlagUnknown = 99;

    SelectServerScene();
    ~SelectServerScene() override;

    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void touchesBegan(const std::vector<engine::Touch*>&) override {}
    void touchesMoved(const std::vector<engine::Touch*>&) override {}
    void touchesEnded(const std::vector<engine::Touch*>&) override {}
    void touchesCancelled(const std::vector<engine::Touch*>&) override {}

    // Draws one page; nothing for an empty list or a page past the last.
    void updateSeverList(std::int32_t page);
    void pressedButton(engine::Ref* sender);
    void keyBackClicked() override;

    void onSocketWillConnect() override {}
    void onSocketConnected(const std::string& host, unsigned int port) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError) override {}
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketDidWriteData(long tag) override;

    // Where the way into the game stands. Leaving: back to the login screen
    // once (2,1) is written; Done: another screen is on its way.
    enum class Step { Choosing, AwaitingGateway, AwaitingGatewayLogin, Entering, Leaving, Done };
    Step getStep() const { return m_step; }
    std::int32_t getCurrentPage() const { return m_currentPage; }
    std::int32_t getSelectedServerID() const { return m_selectedServerID; }
    std::int32_t getSelectedGroupID() const { return m_selectedGroupID; }
    std::uint8_t getCreateFlag() const { return m_createFlag; }
    engine::Sprite* getSelectionMark() const { return m_sprSelected; }

private:
    // The saved list's last page, -1 when it is empty.
    std::int32_t lastPage() const;
    void selectSlot(int slot, const char* logFormat);
    void showPageDialog(const char* message);
    void enter();
    void leave();
    void onGatewayAddress(const coreframework::CFMessageReader& in);
    void onGatewayLoginResult(const coreframework::CFMessageReader& in);
    void onDataLoaded();

    engine::RefPtr<engine::MenuItem> m_pageUpBtn;
    engine::RefPtr<engine::MenuItem> m_pageDownBtn;
    engine::RefPtr<engine::MenuItem> m_backBtn;
    engine::RefPtr<engine::MenuItem> m_enterBtn;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblLastUsed;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblRecommend;
    engine::RefPtr<engine::MenuItem> m_btnServer[kSlotCount];
    engine::RefPtr<coreframework::CFLabelStroke> m_lblServerName[kSlotCount];
    engine::RefPtr<coreframework::CFLabelStroke> m_lblServerState[kSlotCount];

    engine::Sprite* m_sprSelected = nullptr;  // child of the layer
    std::int32_t m_currentPage = 0;
    engine::RefPtr<engine::Dictionary> m_dicServerGroup;  // "%d" server id -> "%d" group id
    std::int32_t m_selectedServerID = -1;
    std::int32_t m_selectedGroupID = -1;
    std::uint8_t m_createFlag = kCreateFlagUnknown;
    Step m_step = Step::Choosing;
};

using SelectServerSceneLoader = SelectServerScene::Loader;
