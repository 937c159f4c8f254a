#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/ConfigRecordsEvents.h"
#include "Scenes/ScreenScene.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

// The seven-day sign-in: one reward a day along a run of logins, today's
// claimable once. The server keeps the run; the screen shows the ladder of
// SignAward.txt rows 101 to 107 from the player's two sign-in bytes and
// claims today's reward.
class DailyScene : public LayoutScreen<DailyScene>,
                   public coreframework::CFNetworkDelegate,
                   public SysIntroductionBase {
public:
    static constexpr const char* kClassName = "DailyScene";
    static constexpr int kDays = 7;
    static constexpr std::uint32_t kFirstDayRow = 101;
    static constexpr std::uint32_t kLastRealItem = 97999999;
    static constexpr std::uint8_t kGrey = 100;

    DailyScene();
    ~DailyScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void updateDailyData();
    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A claim still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    bool isClaimOutstanding() const { return m_bClaimOutstanding; }
    engine::Node* getRewardHolder(int day) const { return m_ndReward[day - 1].get(); }
    engine::LabelTTF* getStateLabel(int day) const { return m_lblState[day - 1].get(); }

private:
    void claim();

    engine::RefPtr<engine::LabelTTF> m_lblDays;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnOnline;
    engine::RefPtr<engine::MenuItem> m_btnGetReward;
    std::array<engine::RefPtr<engine::Node>, kDays> m_ndReward;
    std::array<engine::RefPtr<engine::LabelTTF>, kDays> m_lblState;

    // The day's row whose claim is out.
    GLOBAL_SIGNAWARD_INFO m_claimed;
    bool m_bClaimOutstanding = false;
};

using DailySceneLoader = DailyScene::Loader;
