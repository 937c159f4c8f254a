#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "CoreFramework/FrameTimer.h"
#include "Data/ConfigRecordsItems.h"
#include "Scenes/ComposeMessages.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/ScreenScene.h"
#include "Widgets/SystemOpenBase.h"
#include "Widgets/WidgetScreens.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"

// The player's own running refining: the formula's two lists of products,
// the time left counting down, the custodians' names, the quick finish for
// gold, the call for custodians (a world chat line, locked for five minutes
// after each call, whichever screen made it) and the ways to the lists of
// refinings.
//
// The record comes from the screen that opened this one (setOgreInfo, the
// 318 bytes as the server sent them); the only answer read here is the
// quick finish's (21,44).
class OgreDetailScene : public LayoutScreen<OgreDetailScene>,
                        public coreframework::CFNetworkDelegate,
                        public coreframework::CFDialogDelegate,
                        public SysIntroductionBase,
                        public RefiningDetailScreen {
public:
    static constexpr const char* kClassName = "OgreDetailScene";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr const char* kBarFrame = "CDS_selectBar.png";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kCallText = "我已开启炼妖阵法，请诸位仙友前来护法！";
    static constexpr float kViewWidth = 110.f;
    static constexpr float kViewHeight = 170.f;
    static constexpr float kViewX = 356.f;
    static constexpr float kViewY = 68.f;
    static constexpr double kCallLockSeconds = 300;

    OgreDetailScene();
    ~OgreDetailScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The whole screen from one record; a second call rebuilds it.
    void setOgreInfo(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO info) override;
    void pressedButton(engine::Ref* sender);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    // The one-second countdown.
    void onTimer(float dt);
    // The time left as "hh:mm:ss", hours uncapped; below 0 shows 0.
    static std::string timeText(std::int64_t millis);
    // Enables the call for custodians once five minutes have passed since the last call.
    void updateRequestCustodianCD();
    // Forgets the last call (tests).
    static void forgetLastCall() { s_lastCall.reset(); }
    // The monotonic clock in seconds (tests give their own); empty: the steady clock.
    static void setClock(std::function<double()> clock) { s_clock = std::move(clock); }

    std::int64_t getTimeLeft() const { return m_timeLeft; }
    const GLOBAL_FOMULA_INFO& getFormula() const { return m_formula; }
    engine::ScrollView* getCustodianView() const { return m_custodianView.get(); }
    coreframework::FrameTimer* getTimer() const { return m_timer.get(); }
    const RequestOut& getRequest() const { return m_request; }

    // When a call was made: the device's date, and a monotonic clock for a
    // device that gives none.
    struct CallTime {
        std::optional<std::array<std::uint32_t, 6>> date;  // year, month, day, hour, minute, second
        double clockSeconds = 0;
    };
    static CallTime now();
    // The whole time between two calls, in seconds: by the dates when both
    // have one, else by the clock.
    static double secondsBetween(const CallTime& earlier, const CallTime& later);

private:
    void buildCustodians(const MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO& info);
    void finishNow();
    void callCustodians();

    std::array<engine::RefPtr<engine::Node>, 3> m_spBig;
    std::array<engine::RefPtr<engine::Node>, 3> m_spSmall;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblTime;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblGet;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblGetName;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnFinish;
    engine::RefPtr<engine::MenuItem> m_btnSendChat;
    engine::RefPtr<engine::MenuItem> m_btnCompose;
    engine::RefPtr<engine::MenuItem> m_btnMyCompose;

    std::int64_t m_timeLeft = 0;
    GLOBAL_FOMULA_INFO m_formula;
    engine::RefPtr<coreframework::FrameTimer> m_timer;
    engine::RefPtr<engine::ScrollView> m_custodianView;
    RequestOut m_request;

    // The last call for custodians, from any instance, for the whole run.
    static inline std::optional<CallTime> s_lastCall;
    static inline std::function<double()> s_clock;
};

using OgreDetailSceneLoader = OgreDetailScene::Loader;
