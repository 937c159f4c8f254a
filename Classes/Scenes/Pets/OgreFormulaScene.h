#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Data/ConfigRecordsItems.h"
#include "Lists/SVFormulaScrollBase.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/ui/Menu.h"

// The refining house when no refining of the player's runs: the normal
// formulas its levels have unlocked, the one of the highest level on top. A
// formula opens the start screen with it; two buttons lead to the lists of
// refinings. It sends nothing and reads everything from the store.
class OgreFormulaScene : public LayoutScreen<OgreFormulaScene>,
                         public SVFormulaScrollBase,
                         public SysIntroductionBase,
                         public SceneManagerDelegate {
public:
    static constexpr const char* kClassName = "OgreFormulaScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr float kListWidth = 429.f;
    static constexpr float kListHeight = 246.f;
    static constexpr float kListX = 25.f;
    static constexpr float kListY = 20.f;
    static constexpr float kRowPitch = 62.f;  // rows 60 high, 2 apart

    OgreFormulaScene();

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The normal formulas of the refining house's levels 0 up to its own, in
    // level order (a formula two levels supply, twice).
    static std::vector<GLOBAL_FOMULA_INFO> unlockedFormulas();
    void updateFormulaList();
    void onFormulaScrollViewSelected(engine::MenuItem* button) override;
    void onNextSceneCreate(engine::Scene* scene) override;
    void pressedButton(engine::Ref* sender);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;

    const GLOBAL_FOMULA_INFO& getChosenFormula() const { return m_chosen; }

private:
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnProtect;
    engine::RefPtr<engine::MenuItem> m_btnMyCompose;
    GLOBAL_FOMULA_INFO m_chosen;
};

using OgreFormulaSceneLoader = OgreFormulaScene::Loader;
