#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/DetailRecords.h"
#include "Lists/SVPetScrollBase.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/Pets/PetPanel.h"
#include "Scenes/ScreenScene.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

// The pet tab of the pet group: the player's pets with their empty slots and,
// while the pet room allows more, a cell that buys one for gold; the selected
// pet's values, aptitudes (the main character's star rows instead), picture
// and equipment; its release.
//
// A release (21,27) and a purchase (21,34) are answered by (21,44) after the
// pushes that carry them, so the screen redraws from the store on the answer.
class PetScene : public LayoutScreen<PetScene>,
                 public coreframework::CFNetworkDelegate,
                 public coreframework::CFDialogDelegate,
                 public SVPetScrollBase,
                 public SystemOpenBase,
                 public ManualBase,
                 public SysIntroductionBase,
                 public PetItemBackBase {
public:
    static constexpr const char* kClassName = "PetScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kSlotFrame = "Pet_SelectBtn_Normal.png";
    static constexpr const char* kLightStarFrame = "BES_Light_Star.png";
    static constexpr const char* kDarkStarFrame = "BES_Dark_Star.png";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr int kBuyCellZOrder = 100;
    static constexpr int kBuyCellTag = -1;
    static constexpr int kBuyLabelZOrder = 101;
    static constexpr int kBuyDialogTag = 1;
    static constexpr std::uint32_t kPerceptionStars = 30000;  // always the full row
    static constexpr float kListWidth = 150.f;
    static constexpr float kListHeight = 161.f;
    static constexpr float kListX = 16.5f;
    static constexpr float kListY = 82.f;

    // The list's rows: the pets, the empty slots, the buy cell.
    struct ListGeometry {
        float height = 0;      // the container's
        int emptyCells = 0;    // slots left, none when the pets fill (or overfill) them
        bool buyCell = false;  // one more slot can be bought
        int buyRow = 0;        // the buy cell's row when there is one
    };
    static ListGeometry listGeometry(std::size_t pets, std::uint32_t slots, std::uint32_t bought,
                                     std::uint32_t buyable);
    // The bottom of row k in a container of that height, rows h high and
    // overlapping by 4.
    static float rowY(float containerHeight, int row, float cellHeight);
    // Light and dark stars of a star row's value; none below 79.
    struct Stars {
        unsigned light = 0;
        unsigned dark = 0;
    };
    static Stars starsOf(std::uint32_t value);

    // Its registered factory; like scene(), a new screen every visit.
    static engine::Scene* sharedScene() { return scene(); }

    PetScene();
    ~PetScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void onEnter() override;
    void onExit() override;

    void updatePetList();
    void onPetScrollViewSelected(unsigned long petId) override;
    void resetPropertyDisplay(bool mainCharacter);
    void setAbilityExLabel(engine::LabelTTF* label, std::uint16_t value, std::uint16_t cap);
    void setEquipIcon(GLOBAL_ITEM_DETAIL_INFO item);
    void setMainRoleStar(engine::Node* row, std::uint32_t value);

    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void onClickBuyNPCSlot(engine::Ref* sender);
    void keyBackClicked() override;

    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A request still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    bool isOnStage() const { return m_bOnStage; }
    const RequestOut& getRequest() const { return m_request; }
    // The empty-slot sprites and the buy cell of the current list.
    int getEmptyCellCount() const { return m_emptyCells; }
    engine::MenuItem* getBuyCell() const { return m_buyCell.get(); }

private:
    void releaseSelectedPet();
    void buySlot();
    petpanel::Panel panel() const;

    engine::RefPtr<engine::MenuItem> m_closeBtn;
    engine::RefPtr<engine::MenuItem> m_embattleBtn;
    engine::RefPtr<engine::MenuItem> m_petBtn;
    engine::RefPtr<engine::MenuItem> m_equipBtn;
    engine::RefPtr<engine::MenuItem> m_skillBtn;
    engine::RefPtr<engine::MenuItem> m_btnRelease;
    engine::RefPtr<engine::MenuItem> m_btnTraining;
    engine::RefPtr<engine::Layer> m_petLyr;
    engine::RefPtr<engine::LabelTTF> m_name;
    engine::RefPtr<engine::LabelTTF> m_level;
    engine::RefPtr<engine::LabelTTF> m_racial;
    engine::RefPtr<engine::LabelTTF> m_HP;
    engine::RefPtr<engine::LabelTTF> m_SP;
    engine::RefPtr<engine::LabelTTF> m_attack;
    engine::RefPtr<engine::LabelTTF> m_defense;
    engine::RefPtr<engine::LabelTTF> m_speed;
    engine::RefPtr<engine::LabelTTF> m_perception;
    engine::RefPtr<engine::LabelTTF> m_HPEx;
    engine::RefPtr<engine::LabelTTF> m_SPEx;
    engine::RefPtr<engine::LabelTTF> m_attackEx;
    engine::RefPtr<engine::LabelTTF> m_defenseEx;
    engine::RefPtr<engine::LabelTTF> m_speedEx;
    engine::RefPtr<engine::LabelTTF> m_perceptionEx;
    engine::RefPtr<engine::Layer> m_lyrHPBone;
    engine::RefPtr<engine::Layer> m_lyrSPBone;
    engine::RefPtr<engine::Layer> m_lyrAtkBone;
    engine::RefPtr<engine::Layer> m_lyrDefBone;
    engine::RefPtr<engine::Layer> m_lyrSpdBone;
    engine::RefPtr<engine::Layer> m_lyrPcpBone;
    engine::RefPtr<engine::Node> m_petWeapon;
    engine::RefPtr<engine::Node> m_petAccessory;
    engine::RefPtr<engine::Node> m_petHelmet;
    engine::RefPtr<engine::Node> m_petArmor;
    engine::RefPtr<engine::Node> m_petTalisman;
    engine::RefPtr<engine::Node> m_spNPCIcon;

    bool m_bOnStage = false;
    RequestOut m_request;
    int m_emptyCells = 0;
    engine::RefPtr<engine::MenuItem> m_buyCell;  // in the list view, or none
};

using PetSceneLoader = PetScene::Loader;
