#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/ServerRecords.h"
#include "Scenes/ComposeMessages.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/TextField.h"

// The refinings open to guarding: the running refinings of others, eight a
// page, each with its owner, the guardians so far and the time left. A row
// looks its owner's refining up by name; the record that answers opens the
// detail, where it can be guarded. Two buttons lead to the player's own
// refining and to its guardians.
//
// A page is asked with (21,40) and comes as the page push (21,49), or as the
// pet result (21,44) operation 13 without a list; a look-up (21,41) is
// answered by the record (21,50), or by (21,44) operation 12. Each answer
// counts only while its request is out.
class CustodianScene : public LayoutScreen<CustodianScene>,
                       public coreframework::CFNetworkDelegate,
                       public engine::TextFieldDelegate,
                       public SystemOpenBase,
                       public SysIntroductionBase,
                       public SceneManagerDelegate {
public:
    static constexpr const char* kClassName = "CustodianScene";
    static constexpr const char* kDetailScene = "CustodianDetailScene";
    static constexpr const char* kOwnRefiningScene = "OgreDetailScene";
    static constexpr const char* kFormulaScene = "OgreFormulaScene";
    static constexpr const char* kOwnGuardiansScene = "MyCustodianScene";
    static constexpr const char* kTownScene = "MainScene";
    static constexpr std::size_t kRows = composemsg::kComposeListPage;
    static constexpr std::size_t kMostTypedBytes = 7;

    // "hh:mm" of a time left in ms; a negative time shows as none left.
    static std::string remainingText(std::int64_t ms);
    // The number the leading digits of a text make, 0 without any.
    static std::int64_t leadingNumber(const std::string& text);

    CustodianScene();
    ~CustodianScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void keyBackClicked() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

    void updateListInfo(const SNPCComposeToClient* entries, std::size_t count);
    void pressedButton(engine::Ref* sender);
    void pressedCustodianList(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }

    bool onTextFieldAttachWithIME(engine::TextField*) override { return false; }
    bool onTextFieldDetachWithIME(engine::TextField*) override { return false; }
    bool onTextFieldInsertText(engine::TextField* field, const char* text, int length) override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A request still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    // Hands the kept record to the detail or to the own refining's screen.
    void onNextSceneCreate(engine::Scene* scene) override;

    std::uint16_t getCurrentPage() const { return m_nCurrentPage; }
    std::uint16_t getPageCount() const { return m_nPageCount; }
    int getSelectedRow() const { return m_nSelectedRow; }
    bool isOwnSearch() const { return m_bOwnSearch; }
    bool isPageOut() const { return m_bPageOut; }
    bool isSearchOut() const { return m_bSearchOut; }
    const SNPCComposeToClient& getRow(std::size_t row) const { return m_rows[row]; }
    const MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO& getRecord() const { return m_record; }

private:
    void requestPage(std::uint16_t page);
    void search(const std::string& name);
    void showAlert(const std::string& message);
    void onPageAnswer(const composemsg::ComposeListPage& page);

    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnOgre;
    engine::RefPtr<engine::MenuItem> m_btnMyCompose;
    engine::RefPtr<engine::MenuItem> m_btnPrevPage;
    engine::RefPtr<engine::MenuItem> m_btnNextPage;
    engine::RefPtr<engine::TextField> m_lblInputPage;
    engine::RefPtr<engine::MenuItem> m_btnTurn;
    engine::RefPtr<engine::LabelTTF> m_lblPages;
    engine::RefPtr<engine::MenuItem> m_btnList[kRows];
    engine::RefPtr<coreframework::CFLabelStroke> m_lblName[kRows];
    engine::RefPtr<coreframework::CFLabelStroke> m_lblPerson[kRows];
    engine::RefPtr<coreframework::CFLabelStroke> m_lblTime[kRows];

    SNPCComposeToClient m_rows[kRows] = {};
    std::uint16_t m_nCurrentPage = 0;
    std::uint16_t m_nPageCount = 0;
    int m_nSelectedRow = -1;
    // The look-up out is the player's own: its record opens the own refining, its
    // "not found" the formulas. A row's look-up clears it.
    bool m_bOwnSearch = false;
    bool m_bPageOut = false;
    bool m_bSearchOut = false;
    MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO m_record;
};

using CustodianSceneLoader = CustodianScene::Loader;
