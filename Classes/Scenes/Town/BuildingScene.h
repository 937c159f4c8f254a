#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/DetailRecords.h"
#include "Scenes/ScreenScene.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// The main-city building screen: the main city's name, level and
// descriptions, what the next level costs, and the upgrade. It is the first
// of three tabs (building, cure, silver collecting) that replace each other.
//
// An upgrade is answered by (21,57); the new level itself comes with the
// building push, which may arrive before or after the answer, so the screen
// also refreshes on "BUILDINFO".
class BuildingScene : public LayoutScreen<BuildingScene>,
                      public coreframework::CFNetworkDelegate,
                      public SystemOpenBase,
                      public ManualBase,
                      public SysIntroductionBase {
public:
    static constexpr const char* kClassName = "BuildingScene";
    // The main city's value is the first building value.
    static constexpr std::uint32_t kMainCityType = 1;
    static constexpr std::uint32_t kTopLevel = 100;
    static constexpr float kLevelupOffsetX = 110.f;
    static constexpr float kLevelupOffsetY = 60.f;

    BuildingScene();
    ~BuildingScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void selectBuilding(std::uint32_t buildingValue);
    void setBuildingData(const GLOBAL_BUILDING_DETAIL_INFO& detail);
    void runLevelupAnimation();
    void keyBackClicked() override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // An upgrade still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    // The building push was applied.
    void onBuildingChanged(engine::Ref* object);

    const GLOBAL_BUILDING_DETAIL_INFO& getShownBuilding() const { return m_shownBuilding; }
    bool isUpgradeOutstanding() const { return m_bUpgradeOutstanding; }
    const engine::Point& getLevelupStart() const { return m_levelupStart; }

    // An "Overview" cut at every "$" into its non-empty pieces, one per line.
    static std::string overviewLines(const char* overview);

private:
    void upgrade();
    void showAlert(const std::string& message);
    void checkTabs();

    engine::RefPtr<engine::Layer> m_lyrContainer;
    engine::RefPtr<engine::LabelTTF> m_lblName;
    engine::RefPtr<engine::LabelTTF> m_lblLevel;
    engine::RefPtr<engine::LabelTTF> m_lblCost;
    engine::RefPtr<engine::LabelTTF> m_lblMoney;
    engine::RefPtr<engine::LabelTTF> m_lblVigour;
    engine::RefPtr<engine::LabelTTF> m_lblRequest;
    engine::RefPtr<engine::LabelTTF> m_lblExplain;
    engine::RefPtr<engine::LabelTTF> m_lblExplainNextLv;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnBuilding;
    engine::RefPtr<engine::MenuItem> m_btnCure;
    engine::RefPtr<engine::MenuItem> m_btnMoney;
    engine::RefPtr<engine::MenuItem> m_btnUpgrade;
    engine::RefPtr<engine::Sprite> m_spLevelup;

    engine::Point m_levelupStart;
    GLOBAL_BUILDING_DETAIL_INFO m_shownBuilding;
    GLOBAL_BUILDING_DETAIL_INFO m_nextLevel;
    // (21,56) is out and (21,57) not yet in.
    bool m_bUpgradeOutstanding = false;
};

using BuildingSceneLoader = BuildingScene::Loader;
