#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "Data/DetailRecords.h"
#include "Scenes/BattleReturn.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// The layer that closes every battle, over the battle screen: won or lost,
// the formation pets' experience and level-ups, the silver, souls and item
// gained, the replay, and after a defeat the screens that help. Leaving it
// opens the catch when the battle left a pet, else the return router.
class RewardScene : public LayoutScreen<RewardScene>,
                    public coreframework::CFDialogDelegate,
                    public SceneManagerDelegate {
public:
    static constexpr const char* kClassName = "RewardScene";
    static constexpr int kSlots = 3;
    static constexpr int kBackDialogTag = 99;
    static constexpr float kFillShare = 0.7f;
    static constexpr const char* kExperienceBar = "Scene/StatusBar/ExperienceBar.png";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr const char* kLevelUpSound = "Sound/shengji.wav";
    static constexpr float kBarX = 96.f;
    static constexpr float kBarY = 229.f;

    RewardScene() : m_return(this) {}

    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::SEL_ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    // The back key does nothing here: the battle is over only when a button says so.
    void keyBackClicked() override {}
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onNextSceneCreate(engine::Scene* scene) override;

    void updateBattleResult();
    void updateReward();
    void pressedButton(engine::Ref* sender);
    void pressedControlButton(engine::Ref* sender, unsigned int controlEvent);
    void backScene() { m_return.backScene(); }
    std::int64_t jumpToScene(std::uint32_t code) { return m_return.jumpToScene(code); }
    // The end of the replay's fade: the battle plays again and this layer goes.
    void removeRewardScene();

    // 0.7 x current / needed, at most 1; 0 when nothing is needed.
    static float experienceFill(std::uint32_t current, std::uint32_t needed);

    std::int64_t getReturnCode() const { return m_return.getReturnCode(); }
    engine::Sprite* getExperienceBar(int slot) const { return m_bar[slot]; }
    engine::LabelTTF* getExperienceText(int slot) const { return m_expText[slot]; }

private:
    engine::RefPtr<engine::Layer> m_lyrSuccess;
    engine::RefPtr<engine::Layer> m_lyrFail;
    engine::RefPtr<engine::Layer> m_lyrPet[kSlots];
    engine::RefPtr<engine::Sprite> m_spPetIcon[kSlots];
    engine::RefPtr<engine::Sprite> m_spUg[kSlots];
    engine::RefPtr<engine::LabelTTF> m_lblExp[kSlots];
    engine::RefPtr<engine::LabelTTF> m_lblReward[kSlots];
    engine::RefPtr<engine::LabelTTF> m_lblTips;
    engine::RefPtr<engine::Node> m_ndItemIcon;
    engine::RefPtr<engine::Sprite> m_spItemIconBG;
    engine::RefPtr<engine::MenuItem> m_btnBack;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnReplay;
    engine::RefPtr<engine::ControlButton> m_btnTrain;
    engine::RefPtr<engine::ControlButton> m_btnStrengthen;
    engine::RefPtr<engine::ControlButton> m_btnTalent;
    engine::RefPtr<engine::ControlButton> m_btnArtifice;

    // The bar and text each pet panel was given (the panel holds them).
    engine::Sprite* m_bar[kSlots] = {};
    engine::LabelTTF* m_expText[kSlots] = {};
    BattleReturn m_return;
};

using RewardSceneLoader = RewardScene::Loader;
