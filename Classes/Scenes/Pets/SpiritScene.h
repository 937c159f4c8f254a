#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/ScreenScene.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// The main character's spirit: the stage reached, its six steps (five
// points and the break to the next stage), what the next step needs, and the
// cooldown after a step, which gold clears. A step (36,0) and a clearing
// (36,2) are answered by (36,1) and (36,3) after the pushes that carry the
// new spirit value, soul and cooldown.
class SpiritScene : public LayoutScreen<SpiritScene>,
                    public SysIntroductionBase,
                    public coreframework::CFNetworkDelegate,
                    public coreframework::CFDialogDelegate {
public:
    static constexpr const char* kClassName = "SpiritScene";
    static constexpr std::uint32_t kFirstStep = 110011;
    static constexpr std::uint32_t kStepBase = 110000;
    static constexpr std::uint32_t kTopStep = 366;  // stage 36's break
    static constexpr int kRechargeTag = rechargetag::kSpiritScene;
    static constexpr int kRefreshDialogTag = 7002;
    static constexpr int kLines = 6;
    static constexpr int kLabels = 12;
    static constexpr int kPoints = 5;

    // What a spirit value V (the last step done, 0 before any) leads to.
    struct Progress {
        bool top = false;             // past the last stage
        std::uint32_t stage = 1;      // c
        std::uint32_t point = 1;      // d, 1 to 6
        std::uint32_t current = 0;    // the step to cultivate next
        std::uint32_t stageStep = 0;  // the stage's break
    };
    static Progress progressOf(std::uint32_t spirit);
    // Gold to clear a cooldown: two for every minute begun.
    static std::uint32_t refreshPrice(std::uint32_t seconds) { return 2 * ((seconds + 59) / 60); }
    static std::string cooldownText(std::uint32_t seconds);

    SpiritScene();
    ~SpiritScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void updateCtrls();
    void refreshSpiritCD();
    void update(float dt) override;

    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;

    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A request still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    bool isAtTop() const { return m_bTop; }
    const RequestOut& getRequest() const { return m_request; }

private:
    void cultivate();
    void askRefresh();
    void sendRefresh();
    static std::uint32_t cooldown();

    engine::RefPtr<engine::Sprite> m_spBodyShadow;
    engine::RefPtr<engine::LabelTTF> m_lblSoul;
    engine::RefPtr<engine::LabelTTF> m_lblSpiritStatus;
    engine::RefPtr<engine::LabelTTF> m_lblCooldown;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnRefresh;
    engine::RefPtr<engine::MenuItem> m_btnStart;
    engine::RefPtr<engine::MenuItem> m_btnBreak;
    engine::RefPtr<engine::LabelTTF> m_label[kLabels];
    engine::RefPtr<engine::LabelTTF> m_lblUpgrade;
    engine::RefPtr<engine::LabelTTF> m_lblCan;
    engine::RefPtr<engine::MenuItemImage> m_btnSpiritPoint[kPoints];

    std::uint32_t m_spirit = 0;  // V as the last redraw read it
    bool m_bTop = false;
    std::uint32_t m_shownCooldown = 0;
    RequestOut m_request;  // by its answer's id
};

using SpiritSceneLoader = SpiritScene::Loader;
