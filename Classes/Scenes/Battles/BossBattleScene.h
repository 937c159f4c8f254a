#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/GlobalData.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// The world-boss hall: the four bosses, each a button showing its figure
// with the weekly time it opens under it. The server says which one is open
// now; only that one can be tapped, and it opens the boss's detail screen,
// which this screen hands the boss record.
class BossBattleScene : public LayoutScreen<BossBattleScene>,
                        public coreframework::CFNetworkDelegate,
                        public SysIntroductionBase,
                        public SceneManagerDelegate {
public:
    static constexpr const char* kClassName = "BossBattleScene";
    static constexpr std::size_t kBosses = 4;
    // The boss types in the order of the buttons and their labels.
    static constexpr std::array<std::uint32_t, kBosses> kBossTypes{1001, 1002, 1003, 1004};
    static constexpr float kButtonScale = 0.7f;

    BossBattleScene();
    ~BossBattleScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The four bosses: opening texts and figures, every button disabled.
    void updateDetail();
    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // Whatever was asked went down with the connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onNextSceneCreate(engine::Scene* scene) override;

    // The record of the boss last tapped, for the detail screen.
    const GLOBAL_WORLDBOSS_INFO& getChosenBoss() const { return m_chosenBoss; }
    bool isRequestOutstanding() const { return m_awaitingOpenBoss; }

private:
    void onOpenBoss(const coreframework::CFMessageReader& in);
    engine::RefPtr<engine::MenuItem>& button(std::size_t k);

    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnDragon;
    engine::RefPtr<engine::MenuItem> m_btnTiger;
    engine::RefPtr<engine::MenuItem> m_btnRosefinch;
    engine::RefPtr<engine::MenuItem> m_btnTortoise;
    std::array<engine::RefPtr<engine::Sprite>, kBosses> m_spOpen;
    std::array<engine::RefPtr<coreframework::CFLabelStroke>, kBosses> m_lblOpen;

    GLOBAL_WORLDBOSS_INFO m_chosenBoss;
    bool m_awaitingOpenBoss = false;
};

using BossBattleSceneLoader = BossBattleScene::Loader;
