#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Scenes/ComposeMessages.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/ui/Menu.h"

// The player's page of the custodian system: the custodian turns left today
// and up to eight running refinings (21,42) with their owners, custodians and
// times. A row looks its owner's refining up; a button looks up the own one.
//
// The record (21,50) names no owner, so the screen keeps which look-up it
// sent and takes one record, or one "not found", only while that look-up is
// out: the own one opens the running refining (or, with none running, the
// formula list), a row's opens that player's refining with the row's owner.
class MyCustodianScene : public LayoutScreen<MyCustodianScene>,
                         public coreframework::CFNetworkDelegate,
                         public SystemOpenBase,
                         public SysIntroductionBase,
                         public SceneManagerDelegate {
public:
    static constexpr const char* kClassName = "MyCustodianScene";
    static constexpr int CUSTODIAN_INFO_NUM = 8;

    // Which look-up is out.
    enum class Search { None, Own, Row };

    MyCustodianScene();
    ~MyCustodianScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // Fills the rows from a page; an empty page leaves the table as it was.
    void updateListInfo(const composemsg::ComposeListPage& page);
    // "hh:mm" of a time left in ms, hours uncapped; below 0 is 0.
    static std::string timeText(std::int64_t millis);

    void pressedButton(engine::Ref* sender);
    void pressedCustodianList(engine::Ref* sender);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onNextSceneCreate(engine::Scene* scene) override;

    Search getSearch() const { return m_search; }
    bool isListOut() const { return m_bListOut; }
    int getSelectedRow() const { return m_selected; }
    const SNPCComposeToClient& getEntry(int row) const { return m_entries[static_cast<std::size_t>(row)]; }

private:
    void search(Search kind, const std::string& name);
    void onNpcResult(std::uint32_t operation, std::uint32_t result);

    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnOgre;
    engine::RefPtr<engine::MenuItem> m_btnCompose;
    std::array<engine::RefPtr<engine::MenuItem>, CUSTODIAN_INFO_NUM> m_btnList;
    std::array<engine::RefPtr<coreframework::CFLabelStroke>, CUSTODIAN_INFO_NUM> m_lblName;
    std::array<engine::RefPtr<coreframework::CFLabelStroke>, CUSTODIAN_INFO_NUM> m_lblPerson;
    std::array<engine::RefPtr<coreframework::CFLabelStroke>, CUSTODIAN_INFO_NUM> m_lblTime;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblCount;

    std::array<SNPCComposeToClient, CUSTODIAN_INFO_NUM> m_entries{};
    int m_selected = -1;
    bool m_bListOut = false;
    Search m_search = Search::None;
    // The owner of the row looked up, as sent.
    std::string m_searchedOwner;
    Search m_recordKind = Search::None;
    MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO m_record;
};

using MyCustodianSceneLoader = MyCustodianScene::Loader;
