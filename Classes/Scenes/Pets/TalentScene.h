#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/ConfigRecordsWorld.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/ScreenScene.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

namespace engine {
class ScrollView;
}

// The talents: the five techs of the tech room, each row with its next
// level, the martial soul it costs, the tech-room level it needs and a
// button that raises it. A raise (21,51) is answered by (21,52) after the
// tech push, so the list is rebuilt from the store on the answer.
class TalentScene : public LayoutScreen<TalentScene>,
                    public coreframework::CFNetworkDelegate,
                    public ManualBase,
                    public SysIntroductionBase {
public:
    static constexpr const char* kClassName = "TalentScene";
    static constexpr const char* kFrameSheet = "Scene/TalentScene/TalentScene.plist";
    static constexpr const char* kCommonSheet = "Scene/Common/Common.plist";
    static constexpr const char* kCellFrame = "Talent_TalentCell_BG.png";
    static constexpr const char* kButtonFrame = "Talent_btnStudy_Normal.png";
    static constexpr const char* kButtonDisabledFrame = "Talent_btnStudy_Disable.png";
    static constexpr const char* kIconFrame = "Com_Open_Commodity.png";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr const char* kTopText = "本天赋已经升到最高等级！";
    static constexpr std::uint32_t kOpenLevel = 10;  // main city
    static constexpr std::uint32_t kTopRoomLevel = 100;
    static constexpr std::uint32_t kGuideStep = 20003;
    static constexpr int kButtonZOrder = 99;
    static constexpr float kViewWidth = 435.f;
    static constexpr float kViewHeight = 237.f;
    static constexpr float kContainerWidth = 440.f;

    // The list's content height for n rows 75 high and 6 apart.
    static float contentHeight(std::size_t rows) { return 81.f * static_cast<float>(rows) - 6.f; }

    TalentScene();
    ~TalentScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void updateSkillList();
    engine::Node* createSkillCell(const GLOBAL_TECH_INFO& tech, const engine::Point& buttonAt);
    void updateHeroSoul();
    void selectSkill(engine::Ref* sender);
    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A raise still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    engine::ScrollView* getListView() const { return m_listView; }
    // The raise buttons of the list, top row first.
    const std::vector<engine::MenuItem*>& getRaiseButtons() const { return m_buttons; }
    const RequestOut& getRequest() const { return m_request; }

private:
    // Whether the tech id is a level the player already holds.
    static bool isOwned(std::uint32_t techId);

    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::Layer> m_lyrContainer;
    engine::RefPtr<engine::LabelTTF> m_lblHeroSoul;

    engine::ScrollView* m_listView = nullptr;  // a child of m_lyrContainer, or none
    std::vector<engine::MenuItem*> m_buttons;  // in the list view
    engine::MenuItem* m_lastButton = nullptr;  // the button of the row just built
    RequestOut m_request;                      // the raise, by its answer's id
};

using TalentSceneLoader = TalentScene::Loader;
