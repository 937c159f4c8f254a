#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFDate.h"
#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/BattleModeRecords.h"
#include "Data/GlobalData.h"
#include "Scenes/Battles/BattleEntry.h"
#include "Scenes/Battles/BattleModeScreen.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/base/Array.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"

// The lobby of an area's team battle: the stage's panel (picture, name,
// level, costs, rewards, drop), the open teams of the stage, and once the
// player is in a team its members. The player creates or joins a team,
// leaves or (as leader) dismisses it, starts its battle with two or more
// players, and calls for team mates in the world chat once every five
// minutes. The server keeps the teams and pushes every change; the battle is
// entered by the shared battle entry and comes back to the hub by the
// battle-enter area the hub set.
class TeamBattleScene : public LayoutScreen<TeamBattleScene>,
                        public coreframework::CFNetworkDelegate,
                        public SysIntroductionBase,
                        public coreframework::CFDialogDelegate,
                        public SceneManagerDelegate,
                        public BattleModeScreen {
public:
    static constexpr const char* kClassName = "TeamBattleScene";
    static constexpr int kMaxMembers = 3;
    // The call for team mates locks its button for this long.
    static constexpr std::int64_t kReqTeamLockSeconds = 300;
    static constexpr float kListWidth = 150.f;
    static constexpr float kListHeight = 215.f;
    static constexpr float kListX = 18.f;
    static constexpr float kListY = 40.f;
    static constexpr float kCellX = 73.f;
    static constexpr float kCellGap = 4.f;
    static constexpr float kMemberListHeight = 161.f;

    TeamBattleScene();
    ~TeamBattleScene() override;

    // The hub's hand-over: the stage (which fills the panel and asks for the
    // teams), then the area.
    void setPVEID(std::uint32_t pveId) override;
    void setAreaInfo(GLOBAL_AREA_INFO area) override { m_area = area; }
    virtual GLOBAL_AREA_INFO getAreaInfo() const { return m_area; }
    virtual std::uint32_t getPVEID() const { return m_pveId; }
    void setMapID(std::uint32_t mapId);

    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void onExit() override;
    void keyBackClicked() override;

    void pressedButton(engine::Ref* sender);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    // A team or member cell.
    void selectTeamCell(engine::Ref* sender);
    void dialogClickedButtonAtIndex(coreframework::CFDialog*, int) override {}

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onNextSceneCreate(engine::Scene* scene) override;

    // The open teams in the order the list shows them, from the top: an
    // exchange sort by the ordering value that never moves a full team down.
    static void sortTeams(std::vector<STeamBriefInfo>& teams);
    // The y of cell `index` (0 at the top) of height h in a container of height H.
    static float cellY(float containerHeight, unsigned int index, float cellHeight);
    // The call for team mates from the area of that name: the world line,
    // its text cut at a whole character to fit its field.
    static std::string reqTeamText(const std::string& areaName);

    // The class-wide moment of the last call (none after the lock ended).
    static coreframework::CFDate* getReqTeamDate() { return m_oldReqTeamDate; }
    static void resetReqTeamDate();

    const std::vector<STeamBriefInfo>& getTeams() const { return m_teams; }
    std::uint32_t getSelectedTeam() const { return m_selectedTeam; }
    std::uint32_t getCurrentTeam() const { return m_currentTeam; }
    std::uint8_t getLeaderFlag() const { return m_leader; }
    std::int32_t getMemberCount() const { return m_memberCount; }
    std::uint32_t getMapID() const { return m_mapId; }
    engine::ScrollView* getTeamView() const { return m_teamView.get(); }
    engine::ScrollView* getMemberView() const { return m_memberView.get(); }
    engine::Array* getTeamCells() const { return m_teamCells.get(); }
    const BattleEntry& getBattleEntry() const { return m_entry; }

private:
    void initMapInfo();
    void initButtonState();
    void updateMapInfo();
    engine::MenuItemSprite* createTeamCell(const std::string& name, const std::string& portrait, int members);
    engine::MenuItemSprite* createTeamMemberCell(const std::string& name, const std::string& portrait, int level);
    engine::MenuItemSprite* createCell(const std::string& name, const std::string& portrait, const std::string& second,
                                       bool needsPortrait);
    void updateTeamList();
    void updateTeamMemberList(const std::vector<STeamMemberInfo>& members, std::uint32_t teamId);
    void setTeamListVisible(bool list, bool members);
    void setButtonVisible(bool list);
    void addTeamBriefInfo(const STeamBriefInfo& team);
    void updateTeamBriefInfo(std::uint32_t teamId, std::uint8_t memberCount);
    void deleteTeamBriefInfo(std::uint32_t teamId);
    void updateReqTeamCD();

    void sendRequestTeamInfo();
    template <class Record>
    void sendAwaited(const Record& record, std::uint8_t answerId);
    void callForTeamMates();
    bool takeAnswer(const coreframework::CFMessageReader& in, std::size_t size);
    void onTeamList(const coreframework::CFMessageReader& in);
    void onCreateTeam(const coreframework::CFMessageReader& in);
    void onResult(const coreframework::CFMessageReader& in);
    void onDismissed(const coreframework::CFMessageReader& in);
    void onMembers(const coreframework::CFMessageReader& in);
    void onBrief(const coreframework::CFMessageReader& in);
    static std::vector<STeamMemberInfo> readMembers(const coreframework::CFMessageReader& in, std::size_t at,
                                                    std::size_t announced);
    void showTip(const std::string& text);

    engine::RefPtr<engine::Layer> m_pContainer;
    engine::RefPtr<engine::Node> m_spTagIcon;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblTagName;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblTagLv;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblCostValue;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblCostType;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblDescription;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblReward;
    engine::RefPtr<engine::Sprite> m_spRewards;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblDropItem;
    engine::RefPtr<engine::Node> m_ndRewardItem;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnCreateTeam;
    engine::RefPtr<engine::MenuItem> m_btnJoinTeam;
    engine::RefPtr<engine::MenuItem> m_btnDismissTeam;
    engine::RefPtr<engine::MenuItem> m_btnStartBattle;
    engine::RefPtr<engine::MenuItem> m_btnExitTeam;
    engine::RefPtr<engine::MenuItem> m_btnReqTeam;

    std::uint32_t m_pveId = 0;
    std::uint32_t m_mapId = 0;
    std::uint32_t m_selectedTeam = 0;
    std::vector<STeamBriefInfo> m_teams;
    std::uint32_t m_currentTeam = 0;
    std::uint8_t m_leader = 0;
    std::int32_t m_memberCount = 0;
    engine::RefPtr<engine::ScrollView> m_teamView;
    engine::RefPtr<engine::ScrollView> m_memberView;
    engine::RefPtr<engine::Array> m_teamCells;
    GLOBAL_AREA_INFO m_area;

    static coreframework::CFDate* m_oldReqTeamDate;

    std::uint8_t m_awaited = 0;  // the id of the answer the lobby waits for; 0 none
    BattleEntry m_entry;
};

using TeamBattleSceneLoader = TeamBattleScene::Loader;
