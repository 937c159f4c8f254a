#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Lists/SVPetScrollBase.h"
#include "Scenes/AwaitedAnswer.h"
#include "Scenes/Battles/BattleEntry.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// The dragon land: a ladder of maps (map.txt 40000 to 49999) climbed one at
// a time by paying dragon balls for a battle. The list shows the maps
// reached so far, the latest chosen; the panel shows the chosen map's
// monsters, rewards, catchable drop and cost. The battle is fought on the
// current map only; the server keeps the player's map, accepts or refuses
// the battle and moves the player back to the first map.
//
// The screens after a dragon-land battle come back here through the
// battle-enter area id.
class DragonLandScene : public LayoutScreen<DragonLandScene>,
                        public coreframework::CFNetworkDelegate,
                        public SVPetScrollBase,
                        public SysIntroductionBase,
                        public coreframework::CFDialogDelegate,
                        public SceneManagerDelegate {
public:
    static constexpr const char* kClassName = "DragonLandScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kFinishFrame = "ML_imgFinish.png";
    static constexpr std::uint32_t kFirstMap = 40001;
    // Where the coming battle was started from: the dragon land.
    static constexpr std::int32_t kBattleEnterArea = -3;
    static constexpr int kMonsters = 3;

    DragonLandScene();
    ~DragonLandScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void initData();
    void updateList();
    void onPetCellCreated(SVPetCell* cell, GLOBAL_NPC_DETAIL_INFO detail) override;
    void onPetScrollViewSelected(unsigned long mapId) override;
    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;
    void dialogClickedButtonAtIndex(coreframework::CFDialog*, int) override {}

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // Whatever was asked went down with the connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onNextSceneCreate(engine::Scene* scene) override;

    // The rewards' text: experience, silver and souls, each not 0 on a line of its own.
    static std::string rewardText(const GLOBAL_MAP_INFO& map);

    std::uint32_t getChosenMap() const { return m_chosenMap; }
    bool isRequestOutstanding() const { return m_awaiting.isOut() || m_entry.isWaiting(); }

private:
    // What the screen has asked the server and not yet had answered.
    // The battle is asked for through the battle entry.
    enum class Awaiting { Nothing, Reset };

    void start();
    void reset();
    void onResetAnswer(const coreframework::CFMessageReader& in);

    engine::RefPtr<engine::Layer> m_pContainer;
    engine::RefPtr<engine::Node> m_spTagIcon;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblTagName;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblTagLv;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblCostValue;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblCurDragonBall;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblCostType;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblDescription;
    std::array<engine::RefPtr<engine::Node>, kMonsters> m_spPetIcon;
    std::array<engine::RefPtr<coreframework::CFLabelStroke>, kMonsters> m_lblPetName;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblReward;
    engine::RefPtr<engine::Sprite> m_spRewards;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblDropItem;
    engine::RefPtr<engine::Node> m_ndRewardItem;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnQuick;
    engine::RefPtr<engine::MenuItem> m_btnStart;
    engine::RefPtr<engine::MenuItem> m_btnReset;

    std::uint32_t m_chosenMap = 0;
    AwaitedAnswer<Awaiting> m_awaiting;
    BattleEntry m_entry;
};

using DragonLandSceneLoader = DragonLandScene::Loader;
