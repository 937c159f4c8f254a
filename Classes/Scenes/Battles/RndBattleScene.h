#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/GlobalData.h"
#include "Scenes/Battles/BattleModeScreen.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/IconBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// One random-monster point of an area: a roulette of twelve slots, each a
// monster map or a reward with its count. One exploration is paid, the
// server picks the slot, the lights run four laps and stop on it; a reward is
// told and the player may explore again, a monster is shown and its battle,
// whose record the server pushed meanwhile, is entered without playback. The
// hub hands the screen its point and area, and the battle returns to the hub.
class RndBattleScene : public LayoutScreen<RndBattleScene>,
                       public coreframework::CFNetworkDelegate,
                       public ManualBase,
                       public IconBaseDelegate,
                       public SysIntroductionBase,
                       public coreframework::CFDialogDelegate,
                       public SceneManagerDelegate,
                       public BattleModeScreen {
public:
    static constexpr const char* kClassName = "RndBattleScene";
    static constexpr int kSlots = 12;
    static constexpr int kMonsters = 3;
    static constexpr const char* kHighlightImage = "Scene/RndBattle_Sel.png";
    static constexpr int kHighlightTag = 100;
    static constexpr int kHighlightZ = 1;
    static constexpr int kLaps = 4;
    static constexpr float kLapTime = 0.4f;
    static constexpr float kBlinkTime = 2.f;
    static constexpr unsigned int kBlinks = 15;
    static constexpr float kBattleDelay = 1.5f;
    static constexpr int kRechargeDialogTag = 701;
    static constexpr int kVigourDialogTag = 801;
    // The tutorial's point, explored by the fixed request while its mission runs.
    static constexpr std::uint32_t kTutorialPoint = 201001;
    static constexpr std::uint32_t kTutorialMission = 100009;

    // What one exploration costs ("CostType").
    enum CostType : std::uint32_t { kCostSilver = 1, kCostStones = 2, kCostVigour = 3, kCostSouls = 4 };

    RndBattleScene();
    ~RndBattleScene() override;
    // A new screen on every call: no cache.
    static engine::Scene* sharedScene() { return scene(); }

    // The hub's hand-over: the point (which fills the roulette), then the area.
    virtual std::uint32_t getPVEID() const { return m_pveId; }
    virtual GLOBAL_AREA_INFO getAreaInfo() const { return m_area; }
    void setAreaInfo(GLOBAL_AREA_INFO area) override { m_area = area; }
    void setPVEID(std::uint32_t pveId) override;
    // Fills the slots from the point's roulette; every highlight goes dark.
    void updateList();

    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    void pressedButton(engine::Ref* sender);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void onIconSelected(IconBase* icon) override;
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;

    // The spin to a slot: laps of kLapTime, the last one ending on the slot.
    void startRotation(std::uint32_t slot);
    void startRotation(std::uint32_t slot, float lapTime);
    void startRotationCallBack();
    void endRotationCallBack();
    // The way into the battle once the spin ended on a monster and the record is complete.
    void toBattleField();
    void rndEnterBattle();
    void rndEnterBattleCallback();

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onNextSceneCreate(engine::Scene* scene) override;

    // The slot's entries (slot 0 holds slot number 1): its monster map, 0 for
    // none; its reward, false for none.
    std::uint32_t monsterMapOf(std::uint32_t slot) const;
    bool rewardOf(std::uint32_t slot, GLOBAL_ROTARY_ITEM& reward) const;
    engine::Sprite* highlightOf(int slot) const;

    bool isActive() const { return m_bActive; }
    bool isRecordComplete() const { return m_bRecordComplete; }
    bool isExplorationOutstanding() const { return m_bExploring; }
    std::uint32_t getTargetSlot() const { return m_targetSlot; }
    const GLOBAL_MAP_INFO& getBattleMap() const { return m_battleMap; }

private:
    GLOBAL_ROTARY_INFO rotary() const;
    // Whether the player can pay one exploration; a shortfall's dialog is shown.
    bool checkPrice(const GLOBAL_ROTARY_INFO& rotary);
    void showRechargeDialog();
    void explore(const GLOBAL_ROTARY_INFO& rotary);
    void clearMonsters();
    void showMonsters(std::uint32_t mapId);
    void setButtonsEnabled(bool enabled);
    void endExploration();
    void onSlot(const coreframework::CFMessageReader& in);
    void onItemResult(const coreframework::CFMessageReader& in);

    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnStart;
    std::array<engine::RefPtr<engine::Node>, kMonsters> m_spNPCIcon;
    std::array<engine::RefPtr<coreframework::CFLabelStroke>, kMonsters> m_lblNPCName;
    std::array<engine::RefPtr<engine::Node>, kSlots> m_spRandNPCIcon;
    engine::RefPtr<engine::LabelTTF> m_lblCost;

    std::uint32_t m_pveId = 0;
    GLOBAL_AREA_INFO m_area;
    std::int32_t m_lapsLeft = 0;
    std::uint16_t m_targetSlot = 0;
    bool m_bRecordComplete = false;
    GLOBAL_MAP_INFO m_battleMap;
    bool m_bActive = false;
    // An exploration is out from its request until its reward is told or its battle entered.
    bool m_bExploring = false;
    bool m_bSpinning = false;
    bool m_bSpinEndedOnMonster = false;
    bool m_bEnteringBattle = false;
    bool m_bRefillOutstanding = false;
};

using RndBattleSceneLoader = RndBattleScene::Loader;
