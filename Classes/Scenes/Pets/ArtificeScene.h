#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/DetailRecords.h"
#include "Lists/SVItemScrollBase.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/ScreenScene.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// The single-aptitude refining: one pet's model, one aptitude's name and
// grade, the player's refining materials and, once one is chosen, its
// model; starting sends the refining of that aptitude, and a success shows
// how far it moved.
//
// It loads with no pet and HP; the overview then hands it the aptitude and
// the pet (setArtificeParam) from its onNextSceneCreate. Opened by a jump it
// keeps the defaults, and a refining then names no pet (0xffff): the server
// decides.
class ArtificeScene : public LayoutScreen<ArtificeScene>,
                      public coreframework::CFNetworkDelegate,
                      public SVItemScrollBase,
                      public SystemOpenBase,
                      public SysIntroductionBase,
                      public PetItemBackBase {
public:
    static constexpr const char* kClassName = "ArtificeScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kUpgradeScene = "UpgradeScene";
    static constexpr const char* kStandAnimation = "stand";
    static constexpr int kNoPet = -1;
    static constexpr float kMaterialFadeSeconds = 0.5f;
    static const engine::Color3B kRiseColour;
    static const engine::Color3B kFallColour;

    ArtificeScene();
    ~ArtificeScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void keyBackClicked() override;

    // The aptitude (a nature value) and the pet to refine, then a redraw.
    void setArtificeParam(int nature, int petId);
    int getSelectNPCPos() const { return m_nPet; }
    int getArtificeNature() const { return m_nNature; }
    // Whether a pet was handed over: neither -1 nor the overview's 0xffff.
    bool hasPet() const;

    void updateArtifice(bool slideIn);
    bool onItemScrollViewDefaultSelected() override { return false; }
    void onItemScrollViewSelected(unsigned long position) override;
    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A refining still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onReloadedNPCInfo();
    void setCompareLabel(int change);

    // Back to the hub the screen was opened from: it gets the area of the function-enter id.
    void onNextSceneCreate(engine::Scene* scene) override { handOpeningArea(scene); }
    // The two refining screens' hand-over to the hub: the area the hub set as
    // the function-enter id when it opened them (not the area of the last
    // battle, which an arena or boss battle since may have made no area);
    // the id is then cleared. Whether the scene's screen was an area hub.
    static bool handOpeningArea(engine::Scene* scene);

    const RequestOut& getRequest() const { return m_request; }

private:
    void startRefining();

    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnUpgrade;
    engine::RefPtr<engine::MenuItem> m_btnAutoSelect;
    engine::RefPtr<engine::MenuItem> m_btnStartArifice;
    engine::RefPtr<engine::Sprite> m_spPet1Image;
    engine::RefPtr<engine::Sprite> m_spPet2Image;
    engine::RefPtr<engine::Layer> m_lyrPet2BlankLabel;
    engine::RefPtr<engine::LabelTTF> m_lblNatureType;
    engine::RefPtr<engine::LabelTTF> m_lblAbilityEx;
    engine::RefPtr<engine::LabelTTF> m_lblValueCompare;

    int m_nPet = kNoPet;
    int m_nNature = NATURE_TYPE_HP;
    GLOBAL_NPC_DETAIL_INFO m_sentPet;  // the pet as it was when the refining went out
    RequestOut m_request;
};

using ArtificeSceneLoader = ArtificeScene::Loader;
