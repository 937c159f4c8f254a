#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/DetailRecords.h"
#include "Lists/SVPetScrollBase.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/Pets/PetMessages.h"
#include "Scenes/Pets/PetPanel.h"
#include "Scenes/ScreenScene.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

// The position being edited.
enum EMBATTLE_SETTING_TYPE {
    EMBATTLE_SETTING_NONE = 0,
    EMBATTLE_SETTING_FRONT = 1,
    EMBATTLE_SETTING_MIDDLE = 2,
    EMBATTLE_SETTING_BACK = 3,
};

// Where the screen goes once the formation is answered.
enum EMBATTLE_SCENE_CHANGE {
    EMBATTLE_SCENE_LEAVE = 0,  // close or back
    EMBATTLE_SCENE_PET = 1,
    EMBATTLE_SCENE_EQUIP = 2,
    EMBATTLE_SCENE_SKILL = 3,
};

// The formation tab of the pet group: the three battle positions with their
// pets' pictures, and the list of every pet, the formation's first. The
// player chooses a position, then puts the selected pet into it (swapping
// it with another position it stands in) or takes the position's pet out;
// the main character, once placed, always keeps a position.
//
// The edits change a copy of the formation; on leaving, a changed formation
// goes to the server whole (21,26), and the screen switches only on its
// answer (21,44).
class EmbattleScene : public LayoutScreen<EmbattleScene>,
                      public coreframework::CFNetworkDelegate,
                      public coreframework::CFDialogDelegate,
                      public SVPetScrollBase,
                      public SystemOpenBase,
                      public ManualBase,
                      public SysIntroductionBase,
                      public PetItemBackBase {
public:
    static constexpr const char* kClassName = "EmbattleScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr int kRefusedDialogTag = 2;
    // Tutorial steps the formation screen moves on.
    static constexpr std::uint32_t kStepChoosePosition = 19004;
    static constexpr std::uint32_t kStepChoosePet = 19005;
    static constexpr std::uint32_t kStepChoosePetAgain = 19008;
    static constexpr float kListWidth = 150.f;
    static constexpr float kListHeight = 161.f;
    static constexpr float kListX = 16.5f;
    static constexpr float kListY = 82.f;

    // Its registered factory; like scene(), a new screen every visit.
    static engine::Scene* sharedScene() { return scene(); }

    EmbattleScene();
    ~EmbattleScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void onEnter() override;
    void onExit() override;

    void createPetList(bool slideIn);
    // Redraws the three positions; the positions a and b (1 to 3, 0 none) flash.
    void updateEnmbattle(std::uint16_t a, std::uint16_t b);
    void setEmbattleSetting(EMBATTLE_SETTING_TYPE setting);
    void changeScene(EMBATTLE_SCENE_CHANGE target);
    void onPetCellCreated(SVPetCell* cell, GLOBAL_NPC_DETAIL_INFO pet) override;
    void onPetScrollViewSelected(unsigned long petId) override;
    void setEquipIcon(GLOBAL_ITEM_DETAIL_INFO item);

    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;

    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A formation still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    bool isOnStage() const { return m_bOnStage; }
    bool isChanged() const { return m_bChanged; }
    EMBATTLE_SETTING_TYPE getEmbattleSetting() const { return m_setting; }
    // The pet ids of the working formation: front, middle, back (0xffff for none).
    const std::array<std::uint16_t, 3>& getFormation() const { return m_formation; }
    const RequestOut& getRequest() const { return m_request; }

private:
    // The pet of a position (1 to 3).
    std::uint16_t& position(int setting);
    // The position (1 to 3) the pet stands in; 0 when none.
    int positionOf(std::uint32_t petId) const;
    bool isMainCharacter(std::uint16_t petId) const;
    void putSelectedPet();
    void restPosition();
    void switchTo(EMBATTLE_SCENE_CHANGE target);
    void showAlert(const std::string& message);
    petpanel::Panel panel() const;

    engine::RefPtr<engine::MenuItem> m_closeBtn;
    engine::RefPtr<engine::MenuItem> m_embattleBtn;
    engine::RefPtr<engine::MenuItem> m_petBtn;
    engine::RefPtr<engine::MenuItem> m_equipBtn;
    engine::RefPtr<engine::MenuItem> m_skillBtn;
    engine::RefPtr<engine::Layer> m_embattleLyr;
    engine::RefPtr<engine::LabelTTF> m_emName;
    engine::RefPtr<engine::LabelTTF> m_emLevel;
    engine::RefPtr<engine::LabelTTF> m_emRacial;
    engine::RefPtr<engine::LabelTTF> m_emHP;
    engine::RefPtr<engine::LabelTTF> m_emSP;
    engine::RefPtr<engine::LabelTTF> m_emAttack;
    engine::RefPtr<engine::LabelTTF> m_emDefense;
    engine::RefPtr<engine::LabelTTF> m_emSpeed;
    engine::RefPtr<engine::LabelTTF> m_emPerception;
    engine::RefPtr<engine::Node> m_emWeapon;
    engine::RefPtr<engine::Node> m_emAccessory;
    engine::RefPtr<engine::Node> m_emHelmet;
    engine::RefPtr<engine::Node> m_emArmor;
    engine::RefPtr<engine::Node> m_emTalisman;
    engine::RefPtr<engine::Node> m_spIcon;
    engine::RefPtr<engine::Node> m_emFront;
    engine::RefPtr<engine::Node> m_emMiddle;
    engine::RefPtr<engine::Node> m_emBack;
    engine::RefPtr<engine::LabelTTF> m_lblFront;
    engine::RefPtr<engine::LabelTTF> m_lblMiddle;
    engine::RefPtr<engine::LabelTTF> m_lblBack;
    engine::RefPtr<engine::MenuItem> m_btnFront;
    engine::RefPtr<engine::MenuItem> m_btnMiddle;
    engine::RefPtr<engine::MenuItem> m_btnBack;
    engine::RefPtr<engine::MenuItem> m_btnChange;
    engine::RefPtr<engine::MenuItem> m_btnRest;

    bool m_bOnStage = false;
    // The working formation by position 1 to 3; the record sent is built from it.
    std::array<std::uint16_t, 3> m_formation{petmsg::kNoPet, petmsg::kNoPet, petmsg::kNoPet};
    // Set by every press of m_btnChange and m_btnRest, refused ones too.
    bool m_bChanged = false;
    EMBATTLE_SETTING_TYPE m_setting = EMBATTLE_SETTING_NONE;
    EMBATTLE_SCENE_CHANGE m_target = EMBATTLE_SCENE_LEAVE;
    RequestOut m_request;
};

using EmbattleSceneLoader = EmbattleScene::Loader;
