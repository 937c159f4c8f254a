#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "CoreFramework/FrameTimer.h"
#include "Data/ConfigRecordsItems.h"
#include "Data/ServerRecords.h"
#include "Scenes/ScreenScene.h"
#include "Widgets/SystemOpenBase.h"
#include "Widgets/WidgetScreens.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"

// Another player's running refining, to guard: the recipe's products and
// the two pets it consumes, the reward a guardian earns, the time left and
// the guardians so far. Guarding sends (21,39), answered by the pet result
// (21,44) operation 9.
//
// The screen that opens it (the list, or the refining house's custodian page
// through CustodianDetailScreen) hands it the refining's record (21,50) and the
// owner's name (setCustodianInfo) once its layout has loaded.
class CustodianDetailScene : public LayoutScreen<CustodianDetailScene>,
                             public CustodianDetailScreen,
                             public coreframework::CFNetworkDelegate,
                             public coreframework::CFDialogDelegate,
                             public SystemOpenBase,
                             public SysIntroductionBase {
public:
    static constexpr const char* kClassName = "CustodianDetailScene";
    static constexpr const char* kListScene = "CustodianScene";
    static constexpr const char* kBarFrame = "CDS_selectBar.png";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr float kNameFontSize = 16.f;
    static constexpr float kListWidth = 110.f;
    static constexpr float kListHeight = 170.f;
    static constexpr float kListX = 19.f;
    static constexpr float kListY = 70.f;
    static constexpr int kStartedTag = 1;
    static constexpr std::uint32_t kPetItemSubtype = 101;

    // "hh:mm:ss" of a time left in ms.
    static std::string countdownText(std::int64_t ms);
    // One tick of the countdown: dt seconds of game time at that time scale
    // (a scale of 0 or less changes nothing).
    static std::int64_t countDown(std::int64_t ms, float dt, float timeScale);

    CustodianDetailScene();
    ~CustodianDetailScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void keyBackClicked() override;

    void setCustodianInfo(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO info,
                          const std::string& owner) override;
    void onTimer(float dt);
    void updateCD();
    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A guard still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;

    std::int64_t getTimeLeft() const { return m_timeLeft; }
    int getGuardianCount() const { return m_nGuardians; }
    engine::ScrollView* getGuardianList() const { return m_list.get(); }
    const std::string& getOwner() const { return m_owner; }
    bool isGuardOut() const { return m_bGuardOut; }
    coreframework::FrameTimer* getTimer() const { return m_timer.get(); }

private:
    void guard();
    void showAlert(const std::string& message, coreframework::CFDialogDelegate* delegate = nullptr, int tag = -1);
    static engine::Node* productIcon(std::uint32_t itemId);
    void fillProducts(engine::RefPtr<engine::Node> (&holders)[3], const std::vector<std::uint32_t>& items);
    void fillMaterial(engine::Node* holder, std::uint32_t npcType);
    void buildGuardianList(const MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO& info);

    engine::RefPtr<engine::Node> m_spBig[3];
    engine::RefPtr<engine::Node> m_spSmall[3];
    engine::RefPtr<engine::Node> m_spMaterial[2];
    engine::RefPtr<coreframework::CFLabelStroke> m_lblTime;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblGet;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblGetName;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblMessage;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnCustodian;

    engine::RefPtr<coreframework::FrameTimer> m_timer;
    engine::RefPtr<engine::ScrollView> m_list;
    std::int64_t m_timeLeft = 0;
    std::uint32_t m_formulaId = 0;
    GLOBAL_FOMULA_INFO m_formula;
    std::string m_owner;
    int m_nGuardians = 0;
    bool m_bGuardOut = false;
};

using CustodianDetailSceneLoader = CustodianDetailScene::Loader;
