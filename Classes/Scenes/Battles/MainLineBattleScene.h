#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/GlobalData.h"
#include "Lists/SVPetScrollBase.h"
#include "Scenes/Battles/BattleEntry.h"
#include "Scenes/Battles/BattleModeScreen.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// One main-line chapter of an area: the maps the player has reached (the
// next one to play last, selected), the selected map's details and its
// start. The hub hands it the chapter and the area; the battle is entered by
// the shared battle entry and comes back by the battle-enter area.
class MainLineBattleScene : public LayoutScreen<MainLineBattleScene>,
                            public coreframework::CFNetworkDelegate,
                            public SVPetScrollBase,
                            public ManualBase,
                            public SysIntroductionBase,
                            public coreframework::CFDialogDelegate,
                            public SceneManagerDelegate,
                            public BattleModeScreen {
public:
    static constexpr const char* kClassName = "MainLineBattleScene";
    static constexpr int kEnemies = 3;
    // Up to this map, and without a forced world map, a battle returns to the town.
    static constexpr std::uint32_t kTownReturnLastMap = 10030;
    static constexpr const char* kClearedMark = "ML_imgFinish.png";
    static constexpr float kListWidth = 150.f;
    static constexpr float kListHeight = 215.f;
    static constexpr float kCellPitch = 55.f;
    static constexpr float kCellGap = 4.f;
    static constexpr float kListX = 16.5f;
    static constexpr float kListY = 40.f;

    MainLineBattleScene();
    ~MainLineBattleScene() override;
    // A new screen on every call: no cache.
    static engine::Scene* sharedScene() { return scene(); }

    // The hub's hand-over: the chapter (which builds the list), then the area.
    virtual std::vector<std::uint32_t> getMapID() const { return m_mapList; }
    virtual std::uint32_t getPVEID() const { return m_pveId; }
    virtual GLOBAL_AREA_INFO getAreaInfo() const { return m_area; }
    void setAreaInfo(GLOBAL_AREA_INFO area) override { m_area = area; }
    void setPVEID(std::uint32_t pveId) override;
    void setMapID(const std::vector<std::uint32_t>& mapIds);
    void updateList(bool animate);

    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    void pressedButton(engine::Ref* sender);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }

    void onPetScrollViewSelected(unsigned long mapId) override;
    void onPetCellCreated(SVPetCell* cell, GLOBAL_NPC_DETAIL_INFO detail) override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onNextSceneCreate(engine::Scene* scene) override;

    // The texts of a map's details, as the labels show them.
    static std::string rewardText(const GLOBAL_MAP_INFO& map);
    struct CostTexts {
        std::string values;
        std::string captions;
    };
    static CostTexts costTexts(const GLOBAL_MAP_INFO& map);
    // The map panel a screen binds and hands over (the team battle's too).
    struct MapPanel {
        engine::Node* icon = nullptr;  // holds the map's picture
        engine::LabelProtocol* name = nullptr;
        engine::LabelProtocol* level = nullptr;
        engine::LabelProtocol* description = nullptr;
        engine::LabelProtocol* reward = nullptr;
        engine::LabelProtocol* costValue = nullptr;
        engine::LabelProtocol* costType = nullptr;
        engine::Node* drop = nullptr;      // shown only when the drop has an item
        engine::Node* dropItem = nullptr;  // holds that item's icon
    };
    // The map's picture, name, level, description, rewards, costs and the
    // first item of its drop, on a panel whose members are all bound.
    static void showMapPanel(const MapPanel& panel, const GLOBAL_MAP_INFO& map);

    std::uint32_t getSelectedMapID() const { return m_selectedMapId; }
    bool isActive() const { return m_bActive; }
    const BattleEntry& getBattleEntry() const { return m_entry; }

private:
    void startBattle();

    engine::RefPtr<engine::Layer> m_pContainer;
    engine::RefPtr<engine::Sprite> m_spTagIcon;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblTagName;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblTagLv;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblCostValue;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblCostType;
    engine::RefPtr<engine::LabelTTF> m_lblDescription;
    engine::RefPtr<engine::Sprite> m_spPetIcon[kEnemies];
    engine::RefPtr<coreframework::CFLabelStroke> m_lblPetName[kEnemies];
    engine::RefPtr<engine::LabelTTF> m_lblReward;
    engine::RefPtr<engine::Sprite> m_spRewards;
    engine::RefPtr<engine::LabelTTF> m_lblDropItem;
    engine::RefPtr<engine::Node> m_ndRewardItem;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnQuick;
    engine::RefPtr<engine::MenuItem> m_btnStart;
    engine::RefPtr<engine::Layer> m_lyrStarBattle;

    std::uint32_t m_pveId = 0;
    std::vector<std::uint32_t> m_mapList;
    GLOBAL_AREA_INFO m_area;
    std::uint32_t m_selectedMapId = 0;
    bool m_bActive = false;
    BattleEntry m_entry;
};

using MainLineBattleSceneLoader = MainLineBattleScene::Loader;
