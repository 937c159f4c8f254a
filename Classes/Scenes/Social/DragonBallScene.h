#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/ConfigRecordsWorld.h"
#include "Data/ServerRecords.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/AwaitedAnswer.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"

// The daily dragon-ball event: the day's tasks (Dragonball.txt) with the
// player's progress, the dragon balls earned today along a ladder of nine
// stages in three groups, and the claim of a reached stage's bonus. Each
// task's quick-go button leads where the task is done, by this screen's own
// table of jump codes: another screen (an area with its hub, the refining
// house after asking the server), or the vigour purchase in place.
//
// The counters show the store's values of the last rebuild: the list is
// rebuilt on the event's open flag, after a claim and after a purchase, not
// on the server's pushes. Answers are taken only while their request is out.
class DragonBallScene : public LayoutScreen<DragonBallScene>,
                        public coreframework::CFNetworkDelegate,
                        public SysIntroductionBase,
                        public SceneManagerDelegate,
                        public coreframework::CFDialogDelegate {
public:
    static constexpr const char* kClassName = "DragonBallScene";
    static constexpr const char* kFrameSheet = "Scene/DragonBallScene/DragonBallScene.plist";
    static constexpr int kStages = 9;
    static constexpr int kStagesPerGroup = 3;
    // Today's dragon balls each stage needs, and the bonus total once it is claimed.
    static constexpr std::array<std::uint32_t, kStages> kThresholds = {50, 100, 150, 300, 450, 600, 1200, 1800, 2400};
    static constexpr std::array<std::uint32_t, kStages> kBonusTotals = {20, 40, 60, 120, 180, 240, 480, 720, 960};
    static constexpr std::uint8_t kStateListedFirst = 1;
    static constexpr std::uint8_t kStateUnfinished = 0;
    static constexpr std::uint8_t kStateFinished = 2;
    static constexpr int kRechargeDialogTag = 701;
    static constexpr int kBuyVigourDialogTag = 801;

    // The quick-go codes with actions of their own; the others name a screen
    // (or an area, 1001 to 1008) in the table of DragonBallSceneJumps.cpp.
    enum JUMP_TO_TYPE : std::uint32_t {
        JUMP_TO_FIRST_AREA = 1001,
        JUMP_TO_LAST_AREA = 1008,
        JUMP_TO_OGRE = 1901,
        JUMP_TO_ONLINE = 2101,
        JUMP_TO_BUY_VIGOUR_B = 4001,
    };

    DragonBallScene();
    ~DragonBallScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The store's task records in list order: state 1, then 0, then 2, each in
    // store order; records in other states are left out.
    static std::vector<SDragonballInfo> listedTasks();
    // The stages claimed for today's total and the bonus claimed so far: those
    // whose threshold lies below the total and whose bonus total is covered.
    static int claimedStages(std::uint32_t todaysBalls, std::uint32_t claimedBonus);
    // The bonus of stage c alone (0 to 8).
    static std::uint32_t stageBonus(int c);
    // The screen a quick-go code opens by name; nullptr for a code with an
    // action of its own or none.
    static const char* jumpScreen(std::uint32_t code);

    void updateMissionList();
    void updateDragonBallScheduleData();
    // The cell of record `index` of the list being built; its quick-go button
    // goes into the list's container.
    engine::Sprite* createMissionCell(SDragonballInfo info, int index);
    void selectQuickEntercell(engine::Ref* sender);
    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;

    // Quick-go and the vigour purchase (DragonBallSceneJumps.cpp).
    void jumpScene(int code);
    void buyVigour();
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onNextSceneCreate(engine::Scene* scene) override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // Whatever was asked went down with the connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    // State, for those that look at the screen.
    std::uint8_t getOpenFlag() const { return m_openFlag; }
    int getClaimedStageCount() const { return m_claimedStages; }
    std::uint32_t getTodaysBalls() const { return m_todaysBalls; }
    engine::ScrollView* getListView() const { return m_list.view.get(); }
    engine::Array* getCells() const { return m_list.cells.get(); }
    const GLOBAL_AREA_INFO& getJumpArea() const { return m_jumpArea; }
    const MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO& getRefiningRecord() const { return m_refining; }
    bool isRequestOutstanding() const { return m_awaiting.isOut(); }

private:
    // What the screen has asked the server and not yet had answered.
    enum class Awaiting { Nothing, Open, Claim, Purchase, RefiningSearch };

    void showTip(const std::string& text);
    void showGroupBalls(int group);
    void openArea(std::uint32_t areaId);
    void searchOwnRefining();
    void sendBuyTroop();
    void onClaimAnswer(const coreframework::CFMessageReader& in);
    void onItemResult(const coreframework::CFMessageReader& in);
    void onNpcResult(const coreframework::CFMessageReader& in);
    void onComposeInfo(const coreframework::CFMessageReader& in);

    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnGet;
    engine::RefPtr<engine::LabelTTF> m_lblUnfinish;
    engine::RefPtr<engine::LabelTTF> m_lblCurBall;
    engine::RefPtr<engine::LabelTTF> m_lblWeekBall;
    engine::RefPtr<engine::Sprite> m_spSchedule;
    std::array<engine::RefPtr<engine::LabelTTF>, kStagesPerGroup> m_lblLevelState;
    std::array<engine::RefPtr<engine::Node>, kStagesPerGroup> m_ndLevelBall;

    std::uint8_t m_openFlag = 0;
    int m_claimedStages = -1;
    std::uint32_t m_todaysBalls = 0;
    svscroll::ListState m_list;   // the cells and the list view
    float m_containerHeight = 0;  // of the list being built
    GLOBAL_AREA_INFO m_jumpArea;
    MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO m_refining;
    AwaitedAnswer<Awaiting> m_awaiting;
};

using DragonBallSceneLoader = DragonBallScene::Loader;
