#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFNetworkDelegate.h"
#include "Scenes/ScreenScene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Menu.h"

// The first-recharge gift: its five rewards, and either the way to recharge
// (the VIP screen, pushed over this one) or, once the server's activity 4001
// can be claimed, the way to the events screen where it is claimed. The
// screen only reads the activity's state, on entering and whenever an
// activity push, new or changed, was applied.
class FirstChargeScene : public LayoutScreen<FirstChargeScene>, public coreframework::CFNetworkDelegate {
public:
    static constexpr const char* kClassName = "FirstChargeScene";
    static constexpr std::uint32_t kFirstChargeActivity = 4001;
    static constexpr int kRewardCount = 5;
    // Three items and two currencies (pseudo item ids).
    static constexpr std::uint32_t kRewards[kRewardCount] = {11400131, 10310004, 10414004, 99000000, 99000003};

    FirstChargeScene();
    ~FirstChargeScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // Which of the two action buttons shows.
    void checkActivityStatus();
    void pressedButton(engine::Ref* sender);
    void keyBackClicked() override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;

private:
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnToCharge;
    engine::RefPtr<engine::MenuItem> m_btnGetReward;
    engine::RefPtr<engine::Node> m_ndReward[kRewardCount];
};

using FirstChargeSceneLoader = FirstChargeScene::Loader;
