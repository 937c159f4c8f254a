#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Data/GlobalData.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "Widgets/WidgetScreens.h"
#include "engine/ui/Menu.h"

// The area hub: one area's background and title, its main-line chapter, its
// random-monster points with their level ranges, its resource-war and
// team-battle entries, and the shortcuts to the missions, the bag and the
// pets. Each entry opens its battle-mode screen, which is handed the entry
// and the area (BattleModeScreen). The hub talks to no server.
//
// It is built by name and handed its area afterwards: the layout is read
// (the area still empty: nothing is built), the opener's onNextSceneCreate
// calls setAreaInfo, then the hub enters the stage (movies, hint 12001).
class SelBattleScene : public LayoutScreen<SelBattleScene>,
                       public SystemOpenBase,
                       public ManualBase,
                       public SceneManagerDelegate,
                       public AreaHubScreen {
public:
    static constexpr const char* kClassName = "SelBattleScene";
    static constexpr const char* kTownMusic = "Music/zhucheng_PEZN.mp3";
    static constexpr int kChatZOrder = 60000;
    static constexpr int kHintTag = 12001;
    static constexpr int kHintZOrder = 999;
    static constexpr int kSilverMineTag = 600001;
    static constexpr int kSoulMineTag = 600002;
    static constexpr int kTeamBattleTag = 700001;
    static constexpr std::uint8_t kSilverMines = 2;
    static constexpr std::uint8_t kSoulMines = 1;
    // The mission badge's bounce rests at this height.
    static constexpr float kMissionRestY = 25.f;

    SelBattleScene();
    ~SelBattleScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void onEnter() override;

    // The entry of every visit: builds the area, keeps it as the battles'
    // enter area and the saved last area, plays its music.
    void setAreaInfo(GLOBAL_AREA_INFO area) override;
    virtual GLOBAL_AREA_INFO getAreaInfo() const { return m_areaInfo; }
    // Builds the area's content again, without what an earlier call made;
    // nothing for area 0.
    void updateArea();
    // The formation pets as they are before a battle, for the reward screen.
    void saveBattlePetLevel();

    void pressedButton(engine::Ref* sender);
    void pressedResBattleButton(engine::Ref* sender);
    void pressedTeamBattleButton(engine::Ref* sender);
    void keyBackClicked() override;

    // Hands the chosen entry, the area and the war type to the mode screen.
    void onNextSceneCreate(engine::Scene* scene) override;

    std::uint32_t getChosenEntryID() const { return m_chosenEntryID; }
    std::uint8_t getResourcesWarType() const { return m_resourcesWarType; }
    // The random-monster items the hub made, in the area's order.
    const std::vector<engine::RefPtr<engine::MenuItem>>& getRandomMonsterItems() const { return m_randomItems; }

private:
    void addBackground();
    void setTitle();
    void addRandomMonsterPoints();
    void addResourceWar();
    void addTeamBattle();
    void addEntry(engine::Node* node, int zOrder = 0);
    void clearEntries();
    void showMovie();
    void animateHint();
    void replaceWith(const char* screen, SceneManagerDelegate* delegate);
    static void playMusic(const std::string& file);

    engine::RefPtr<engine::Node> m_spMapName;
    engine::RefPtr<engine::Menu> m_menuButtons;
    engine::RefPtr<engine::MenuItem> m_btnBack;
    engine::RefPtr<engine::MenuItem> m_btnMain;
    engine::RefPtr<engine::MenuItem> m_btnBackMain;
    engine::RefPtr<engine::MenuItem> m_btnMission;
    engine::RefPtr<engine::MenuItem> m_btnCommodity;
    engine::RefPtr<engine::MenuItem> m_btnPet;

    GLOBAL_AREA_INFO m_areaInfo;
    std::uint32_t m_chosenEntryID = 0;
    std::uint8_t m_resourcesWarType = 0;
    // What updateArea added to the hub, taken off before it builds again.
    std::vector<engine::RefPtr<engine::Node>> m_entries;
    std::vector<engine::RefPtr<engine::MenuItem>> m_randomItems;
};

using SelBattleSceneLoader = SelBattleScene::Loader;
