#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/DetailRecords.h"
#include "Lists/SVItemScrollBase.h"
#include "Lists/SVPetScrollBase.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/ScreenScene.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// The aptitude refining overview: the player's pets (the main character
// left out), the chosen pet's six aptitudes with their grades, and the
// refining of all six at once, with a material and silver or with silver
// alone a few times a day. Each aptitude's button opens the single-aptitude
// screen for that pet and aptitude.
//
// Pet mode shows the pet list; choosing a pet switches to material mode,
// where the material list stands in the same place and the three refining
// buttons work. A refining is answered by (21,44) operation 3 after the
// pushes that carry its changes, so the rises compare the store with the
// pet as it was when the request went out.
class ArtificeInfoScene : public LayoutScreen<ArtificeInfoScene>,
                          public SVPetScrollBase,
                          public SVItemScrollBase,
                          public SysIntroductionBase,
                          public coreframework::CFNetworkDelegate,
                          public ManualBase,
                          public PetItemBackBase {
public:
    static constexpr const char* kClassName = "ArtificeInfoScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kSingleScene = "ArtificeScene";
    static constexpr const char* kUpgradeScene = "UpgradeScene";
    static constexpr float kListWidth = 150.f;
    static constexpr float kListHeight = 203.f;
    static constexpr float kListX = 16.5f;
    static constexpr float kListY = 37.f;
    static constexpr float kCellPitch = 55.f;
    static constexpr float kMaterialFadeSeconds = 0.5f;
    static constexpr std::uint32_t kChoosePetStep = 32001;
    static constexpr std::uint32_t kChooseMaterialStep = 32002;
    static const engine::Color3B kRiseColour;

    ArtificeInfoScene();
    ~ArtificeInfoScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void keyBackClicked() override;

    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }

    // The lists.
    bool onPetScrollViewDefaultSelected() override { return false; }
    void onPetScrollViewSelected(unsigned long petId) override;
    bool onItemScrollViewDefaultSelected() override { return false; }
    void onItemScrollViewSelected(unsigned long position) override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A refining still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    // Hands the single screen its aptitude and pet, the hub its area.
    void onNextSceneCreate(engine::Scene* scene) override;

    void initAbilityExLabel();
    void setScrollViewVisible(bool pets, bool materials);
    void createPetList();
    void createItemList();
    void updateCoin();
    void updateSurplusLabel();
    void setAbilityExLabel(engine::LabelTTF* label, std::uint16_t value, std::uint16_t cap);
    void updateArtificeMeterialInfo(bool showHint);
    void updatePropertyAdvance();
    void setProPertyAdvance(engine::LabelTTF* label, int change);
    void clearPrpAdvanceLabel();

    std::uint32_t getChosenMaterial() const { return m_nMaterial; }
    int getChosenNature() const { return m_nNature; }
    const RequestOut& getRequest() const { return m_request; }
    bool isMaterialMode() const { return m_bMaterialMode; }

    // The allowance of silver refinings left today: signed, below 0 when
    // more were made than the VIP level now allows.
    static std::int64_t silverRefinesLeft();

private:
    void refineWithMaterial();
    void refineWithSilver();
    void openSingle(int nature);
    GLOBAL_NPC_DETAIL_INFO chosenPet() const;

    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnUpgrade;
    engine::RefPtr<engine::Sprite> m_spIcon;
    engine::RefPtr<engine::LabelTTF> m_lblName;
    engine::RefPtr<engine::LabelTTF> m_lblLevel;
    engine::RefPtr<engine::LabelTTF> m_lblSeries;
    // By the aptitude table's order: HP, SP, attack, defence, speed, perception.
    engine::RefPtr<engine::LabelTTF> m_lblEx[6];
    engine::RefPtr<engine::MenuItem> m_btnArtifice[6];
    engine::RefPtr<engine::LabelTTF> m_lblAdvance[6];
    engine::RefPtr<engine::Node> m_ndMaterial;
    engine::RefPtr<engine::MenuItem> m_btnAllArtifice;
    engine::RefPtr<engine::MenuItem> m_btnBack;
    engine::RefPtr<engine::MenuItem> m_btnOneKeyArtice;
    engine::RefPtr<engine::Layer> m_lyrTipsLabel;
    engine::RefPtr<engine::LabelTTF> m_lblCoin;
    engine::RefPtr<engine::LabelTTF> m_lblCost;
    engine::RefPtr<engine::LabelTTF> m_lblSurplus;

    std::uint32_t m_nMaterial = POSITION_NONE;  // the chosen material's bag position
    int m_nNature = NATURE_TYPE_HP;             // the aptitude handed to the single screen
    bool m_bMaterialMode = false;
    GLOBAL_NPC_DETAIL_INFO m_sentPet;  // the pet as it was when the refining went out
    RequestOut m_request;
};

using ArtificeInfoSceneLoader = ArtificeInfoScene::Loader;
