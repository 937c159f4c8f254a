#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/ConfigRecordsEvents.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/AwaitedAnswer.h"
#include "Scenes/ScreenScene.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"

// The events screen: the operations (operation.txt) the server reports as
// open or ready to claim, the chosen one's title, time, description, reward
// text and progress, and the claim of its gift. Which operations show comes
// from the opening times and the states the dispatcher keeps in the store;
// the screen asks for the opening times when it opens and rebuilds on their
// last packet and after a claim, not on the pushes.
class ActivityScene : public LayoutScreen<ActivityScene>,
                      public coreframework::CFNetworkDelegate,
                      public SysIntroductionBase {
public:
    static constexpr const char* kClassName = "ActivityScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kCellNormal = "Activity_btnSelect_Normal.png";
    static constexpr const char* kCellPress = "Activity_btnSelect_Press.png";
    // The limited-time activities.
    static constexpr std::uint32_t kFirstLimitedTime = 9000;
    static constexpr std::uint32_t kLastLimitedTime = 9999;
    static constexpr std::uint32_t kLastRealItem = 97999999;

    ActivityScene();
    ~ActivityScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The operations the list shows, in its order: the limited-time ones by
    // their opening times, then the ordinary ones ready to claim, then the
    // ordinary open ones not yet claimable.
    static std::vector<std::uint32_t> listedOperations();
    // The time label's text for the opening and closing texts of an
    // operation of that time type; empty when the opening text is no time.
    static std::string timeText(const std::string& opening, const std::string& closing, std::uint32_t timeType);
    static bool isLimitedTime(std::uint32_t operationId) {
        return operationId >= kFirstLimitedTime && operationId <= kLastLimitedTime;
    }

    void updateActivityList();
    engine::MenuItem* createActivityCell(GLOBAL_OPERATION_INFO info);
    void selectActivityCell(engine::Ref* sender);
    void updateActivityData(GLOBAL_OPERATION_INFO info);
    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // Whatever was asked went down with the connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    std::uint32_t getChosenOperation() const { return m_chosenOperation; }
    engine::Array* getCells() const { return m_list.cells.get(); }
    engine::ScrollView* getListView() const { return m_list.view.get(); }
    bool isRequestOutstanding() const { return m_awaiting.isOut(); }

private:
    // What the screen has asked the server and not yet had answered.
    enum class Awaiting { Nothing, OpeningTimes, Claim };

    void claim();

    engine::RefPtr<engine::LabelTTF> m_lblTitle;
    engine::RefPtr<engine::LabelTTF> m_lblTime;
    engine::RefPtr<engine::LabelTTF> m_lblExplain;
    engine::RefPtr<engine::LabelTTF> m_lblReward;
    engine::RefPtr<engine::LabelTTF> m_lblProgress;
    engine::RefPtr<engine::LabelTTF> m_lblProgressTitle;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnGetReward;

    std::uint32_t m_chosenOperation = 0;
    svscroll::ListState m_list;
    AwaitedAnswer<Awaiting> m_awaiting;
};

using ActivitySceneLoader = ActivityScene::Loader;
