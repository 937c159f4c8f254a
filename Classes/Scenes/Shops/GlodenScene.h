#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Scenes/ScreenScene.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

// Silver collecting, the main city's third tab (beside the buildings and the
// cure): 15 free collects a day with a cooldown between them, which stones
// clear, and the VIP level's paid collects at the times table's price. The
// counters follow the store: the pushes that come with each answer are
// applied before the screen hears it, and the cooldown, counted down by the
// store's clock, is followed every frame.
class GlodenScene : public LayoutScreen<GlodenScene>,
                    public coreframework::CFNetworkDelegate,
                    public coreframework::CFDialogDelegate,
                    public SystemOpenBase,
                    public ManualBase,
                    public SysIntroductionBase {
public:
    static constexpr const char* kClassName = "GlodenScene";
    static constexpr int kRechargeDialogTag = 701;
    static constexpr int kClearTipsDialogTag = 702;

    GlodenScene();
    ~GlodenScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // Every counter and label, then the balances.
    void updateGlodenData();
    void updateAccountInfo();
    void updateRemainTime();
    // After drawing: the cooldown label and the free or clear button follow
    // the store's cooldown.
    void visit() override;

    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // What was asked went down with the connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    // "%.2u:%.2u:%.2u" of whole hours (any number of them), minutes and seconds.
    static std::string cooldownText(std::uint32_t seconds);

    int getFreeLeft() const { return m_freeLeft; }
    int getPaidLeft() const { return m_paidLeft; }
    std::uint32_t getPrice() const { return m_price; }
    std::uint32_t getSilverPerCollect() const { return m_silverPerCollect; }
    std::uint32_t getShownCooldown() const { return m_shownCooldown; }
    bool isCollectOutstanding() const { return m_bCollectOutstanding; }
    bool isClearOutstanding() const { return m_bClearOutstanding; }

private:
    void freeCollect();
    void clearCooldown();
    void sendCollect(std::uint8_t type);
    void sendClearCooldown();
    void showAlert(const std::string& message);
    void showTip(const std::string& text);

    engine::RefPtr<engine::LabelTTF> m_lblCount;
    engine::RefPtr<engine::LabelTTF> m_lblCost;
    engine::RefPtr<engine::LabelTTF> m_lblFreeCount;
    engine::RefPtr<engine::LabelTTF> m_lblCDTime;
    engine::RefPtr<engine::LabelTTF> m_lblGet;
    engine::RefPtr<engine::LabelTTF> m_lblMoneyLabel;
    engine::RefPtr<engine::LabelTTF> m_lblGoldenLabel;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnBuilding;
    engine::RefPtr<engine::MenuItem> m_btnCure;
    engine::RefPtr<engine::MenuItem> m_btnMoney;
    engine::RefPtr<engine::MenuItem> m_btnGloden;
    engine::RefPtr<engine::MenuItem> m_btnFree;
    engine::RefPtr<engine::MenuItem> m_btnClearCD;

    int m_freeLeft = 0;
    int m_paidLeft = 0;
    std::uint32_t m_price = 0;
    std::uint32_t m_silverPerCollect = 0;
    std::uint32_t m_shownCooldown = 0;
    // (21,62) is out and (21,63) not yet in; likewise (21,64) and (21,65).
    bool m_bCollectOutstanding = false;
    bool m_bClearOutstanding = false;
};

using GlodenSceneLoader = GlodenScene::Loader;
