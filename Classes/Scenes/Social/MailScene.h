#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/ServerRecords.h"
#include "Lists/SVMailScrollBase.h"
#include "Scenes/ScreenScene.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Menu.h"

// The mailbox: the player's mails, unread ones first; the selected mail's
// title, date, text and attachment; reading, deleting and collecting.
//
// The mails and every change to them come as pushes the dispatcher stores;
// the mailbox does not follow them while open: the list shows a change when
// it is next rebuilt (after a delete or a collect, or the next time).
class MailScene : public LayoutScreen<MailScene>,
                  public SVMailScrollBase,
                  public SysIntroductionBase,
                  public coreframework::CFNetworkDelegate,
                  public coreframework::CFDialogDelegate {
public:
    static constexpr const char* kClassName = "MailScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr std::uint8_t kSaleMail = 6;
    // Attachments from this id on are currencies, which need no bag place.
    static constexpr std::uint32_t kFirstCurrencyId = 98000000;
    static constexpr int kDeleteDialogTag = 1;

    static engine::Scene* scene();

    MailScene();
    ~MailScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void updateMailList(bool animate);
    bool onMailScrollViewDefaultSelected() override { return false; }
    void onMailScrollViewSelected(SVMailCell* cell) override;
    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void keyBackClicked() override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // Requests out went down with their connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    // The text shown for a mail: its own, or for a sale the good sold.
    static std::string mailText(const SMailInfoToClent& mail);
    // The name of the good a sale mail's text names; empty when it names none.
    static std::string soldGoodName(const SMailInfoToClent& mail);

    // State, for those that look at the mailbox.
    const std::vector<SMailInfoToClent>& getShownMails() const { return m_shownMails; }
    std::uint32_t getSelectedMail() const { return m_selectedMail; }
    // A delete or a collect of the mailbox's is out.
    bool isAwaitingAnswer() const { return m_deletesOutstanding > 0 || m_bCollectOutstanding; }

private:
    void clearDetail();
    void collect();
    void showAlert(const std::string& message);

    engine::RefPtr<coreframework::CFLabelStroke> m_lblMailTips, m_lblTitle, m_lblDate, m_lblDetail, m_lblReward;
    engine::RefPtr<engine::Layer> m_lyrReward;
    engine::RefPtr<engine::Node> m_spReward;
    engine::RefPtr<engine::MenuItem> m_btnClose, m_btnReceive, m_btnDelete;

    std::vector<SMailInfoToClent> m_shownMails;
    std::uint32_t m_selectedMail = 0;
    // Deletes and a collect not yet answered.
    int m_deletesOutstanding = 0;
    bool m_bCollectOutstanding = false;
};

using MailSceneLoader = MailScene::Loader;
