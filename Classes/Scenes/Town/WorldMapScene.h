#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "Data/GlobalData.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// The world map: nine area buttons and the dragon land. An area opens when
// the player has reached it or has cleared the last map of the chapter of the
// area before it; choosing one opens a new area hub and hands it the area.
// One cached scene for the run, which recomputes what is open at every
// entry. While the tutorial forces the world map it stands in for the town:
// its back button is off and the back key asks whether to quit.
class WorldMapScene : public LayoutScreen<WorldMapScene>,
                      public ManualBase,
                      public SceneManagerDelegate,
                      public SystemOpenBase,
                      public coreframework::CFDialogDelegate {
public:
    static constexpr const char* kClassName = "WorldMapScene";
    static constexpr int kAreaCount = 9;
    static constexpr int kExitDialogTag = 999;
    static constexpr const char* kSheet = "Scene/WorldMapScene/WorldMapScene.plist";
    static constexpr const char* kGlowFrame = "WM_btnLongdao_Press.png";

    // The cached scene, built on first use.
    static engine::Scene* sharedScene();
    // Lets the cached scene go (the end of a run; tests).
    static void releasedScene();
    // The cached map's layer, or nullptr while there is none.
    static WorldMapScene* sharedMap();

    // Whether the player may enter the area: the current area or one before
    // it, or the next one once the last map of the current area's chapter is
    // passed; only an area that Area.txt holds.
    static bool checkAreaOpened(std::uint32_t areaId);
    // The main city above level 59 (the map's own button follows its feature).
    static bool checkDragonLandOpen();

    ~WorldMapScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::SEL_ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void onEnter() override;
    void initArea();
    void initDragonLandArea();

    void pressedButton(engine::Ref* sender);
    void pressedControlButton(engine::Ref* sender, unsigned int controlEvent);
    void setForbidTouch(bool enable);
    void keyBackClicked() override;

    void onNextSceneCreate(engine::Scene* scene) override;
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;

    const GLOBAL_AREA_INFO& getChosenArea() const { return m_chosenArea; }
    coreframework::CFDialog* getExitDialog() const { return m_dlgExit.get(); }
    engine::Sprite* getDragonGlow() const { return m_spDragonGlow.get(); }

private:
    static engine::Scene* m_pInstance;

    engine::RefPtr<engine::Menu> m_menu;
    engine::RefPtr<engine::MenuItem> m_btnBack;
    std::array<engine::RefPtr<engine::Sprite>, kAreaCount> m_spArea;
    std::array<engine::RefPtr<engine::Sprite>, kAreaCount> m_spName;
    std::array<engine::RefPtr<engine::ControlButton>, kAreaCount> m_btnArea;
    std::array<engine::RefPtr<engine::LabelTTF>, kAreaCount> m_lblAreaLevel;
    engine::RefPtr<engine::Sprite> m_spDragonArea;
    engine::RefPtr<engine::Sprite> m_spDragonName;
    engine::RefPtr<engine::ControlButton> m_btnDragonArea;

    GLOBAL_AREA_INFO m_chosenArea;
    engine::RefPtr<coreframework::CFDialog> m_dlgExit;
    engine::RefPtr<engine::Sprite> m_spDragonGlow;  // also a child while shown
};

using WorldMapSceneLoader = WorldMapScene::Loader;
