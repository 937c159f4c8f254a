#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/ConfigRecordsMissions.h"
#include "Data/ConfigRecordsWorld.h"
#include "Data/ServerRecords.h"
#include "Lists/SVMissionScrollBase.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

// The mission book: the main-line and side missions on one tab, the daily
// ones on the other, the selected mission's description, progress and
// rewards, its claim and a go-to button to the screen where it is done. It
// keeps nothing of its own: every list and detail is read from the store.
//
// The back key returns to the area hub that opened the book (the
// function-enter id), else to the town. A change of screen from here may make
// the scene manager claim a completed main mission first: its answer is
// taken like the book's own.
class MissionScene : public LayoutScreen<MissionScene>,
                     public SVMissionScrollBase,
                     public coreframework::CFNetworkDelegate,
                     public SystemOpenBase,
                     public ManualBase,
                     public SysIntroductionBase,
                     public SceneManagerDelegate {
public:
    static constexpr const char* kClassName = "MissionScene";
    static constexpr const char* kFrameSheet = "Scene/MissionScene/MissionScene.plist";
    static constexpr int kMainIntroduction = 1024;
    static constexpr int kDailyIntroduction = 1025;
    // The claim-reward guidance moves on to its next step here.
    static constexpr std::uint32_t kClaimGuideStep = 12001;
    static constexpr std::uint32_t kClaimGuideNextStep = 12003;
    static constexpr std::uint8_t kKindMain = 1;
    static constexpr std::uint8_t kKindSide = 2;
    static constexpr std::uint8_t kKindDaily = 3;
    static constexpr std::uint8_t kStateCompleted = 1;
    static constexpr std::uint8_t kStateFinished = 2;
    static constexpr std::uint32_t kFirstCurrencyId = 99000000;
    static constexpr std::uint32_t kLastCurrencyId = 99999999;

    MissionScene();
    ~MissionScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The missions of one tab, in the order it lists them.
    static std::vector<SMissionInfo> tabMissions(bool mainTab);
    // The screen a go-to code opens; empty for a code taken as an area.
    static const char* jumpScreen(std::uint32_t code);

    void updateMissionList(bool mainTab, bool animate);
    void clearInfo();
    void onMissionScrollViewSelected(SVMissionCell* cell) override;
    void checkJumpScene();
    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A claim still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onNextSceneCreate(engine::Scene* scene) override;

    bool isMainTab() const { return m_bMainTab; }
    const std::vector<SMissionInfo>& getShownMissions() const { return m_shownMissions; }
    const GLOBAL_MISSION_INFO& getSelectedMission() const { return m_selectedMission; }
    const GLOBAL_AREA_INFO& getJumpArea() const { return m_jumpArea; }
    bool isClaimOutstanding() const { return m_bClaimOutstanding; }

private:
    void claim();
    // The area hub on an area: stored for the hand-off, then the change.
    void openAreaHub(const GLOBAL_AREA_INFO& area);

    engine::RefPtr<engine::LabelTTF> m_lblExplain;
    engine::RefPtr<engine::LabelTTF> m_lblEarn;
    engine::RefPtr<engine::Node> m_spIcon;
    engine::RefPtr<engine::LabelTTF> m_lblName;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnMain;
    engine::RefPtr<engine::MenuItem> m_btnDay;
    engine::RefPtr<engine::MenuItem> m_btnStart;
    engine::RefPtr<engine::MenuItem> m_btnGet;
    engine::RefPtr<engine::MenuItem> m_btnExplain;
    engine::RefPtr<engine::Layer> m_lyrEquipInfo;

    bool m_bMainTab = true;
    std::vector<SMissionInfo> m_shownMissions;
    GLOBAL_MISSION_INFO m_selectedMission;
    GLOBAL_AREA_INFO m_jumpArea;
    bool m_bClaimOutstanding = false;
};

using MissionSceneLoader = MissionScene::Loader;
