#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/DetailRecords.h"
#include "Lists/SVPetScrollBase.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/ScreenScene.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// Pet training: the training positions with the pets in them, the empty
// ones and the locked ones (the next one for sale); a training pet's time
// left, experience, quick training and stop. Tapping an empty position
// switches to the choice of an idle pet, a duration and the 120 % option.
//
// A start (21,30), quick training (21,31), stop (21,32) and position bought
// (21,33) are answered by (21,44) after the pushes that carry them; the
// screen rebuilds its list from the store on the answer.
class UpgradeScene : public LayoutScreen<UpgradeScene>,
                     public coreframework::CFNetworkDelegate,
                     public SVPetScrollBase,
                     public coreframework::CFDialogDelegate,
                     public SystemOpenBase,
                     public ManualBase,
                     public SysIntroductionBase,
                     public PetItemBackBase {
public:
    static constexpr const char* kClassName = "UpgradeScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kCellFrame = "Pet_SelectBtn_Normal.png";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr const char* kArtificeScene = "ArtificeInfoScene";
    static constexpr const char* kRechargeText = "您的仙石不足，是否充值？ ";  // a full-width comma, unlike the frame's
    static constexpr int kBuyDialogTag = 801;
    static constexpr int kQuickDialogTag = 901;
    static constexpr int kBuyCellZOrder = 100;
    static constexpr int kBuyCellTag = -1;
    static constexpr std::uint16_t kNoPet = 0xffff;
    static constexpr std::uint32_t kMostPositions = 5;
    static constexpr std::uint32_t kQuickPrice = 20;     // gold, once the free ones are used
    static constexpr std::uint32_t kExp120PerUnit = 20;  // gold for each 4 hours at 120 %
    static constexpr float kListWidth = 150.f;
    static constexpr float kListHeight = 203.f;
    static constexpr float kPositionsHeight = 271.f;
    static constexpr float kListX = 16.5f;
    static constexpr float kListY = 37.f;

    // 4-hour units of a chosen duration (0, 1, 2): 1, 2, 6.
    static std::uint8_t unitsOf(int duration);
    // Units of a pet's training mode bits: 4 one, 8 two, 16 six, else none.
    static std::uint32_t unitsOfMode(std::uint8_t mode);
    // The gold the next position costs with P open: 50, 200, 500, else 0.
    static std::uint32_t positionPrice(std::uint32_t open);
    // The first locked cell's text with P open and a VIP level, and whether it can be bought.
    static std::string lockedText(std::uint32_t open, std::uint32_t vipLevel, bool& purchasable);
    static std::string remainText(std::uint32_t millis);

    UpgradeScene();
    ~UpgradeScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void update(float dt) override;

    // The list.
    void createPetList();
    bool onPetScrollViewDefaultSelected() override { return m_bChoosing; }
    void onPetScrollViewSelected(unsigned long petId) override;
    void onReloadedNPCInfo();
    void updateTrainFast();
    void updateRemainTime();
    void checkTrainTimeOpen();

    void pressedButton(engine::Ref* sender);
    void pressedTrainTime(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void onClickBuyTrainingPos(engine::Ref* sender);
    void keyBackClicked() override;

    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A request still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    bool isChoosing() const { return m_bChoosing; }
    int getDuration() const { return m_duration; }
    bool isExp120() const { return m_exp120 != 0; }
    const RequestOut& getRequest() const { return m_request; }
    // The locked cells of the position view, top down, and the button of the one for sale.
    const std::vector<engine::Sprite*>& getLockedCells() const { return m_lockedCells; }
    engine::MenuItem* getBuyCell() const { return m_buyCell; }

private:
    void startTraining();
    void quickTraining();
    void sendQuick();
    void sendBuy();
    void runFastExpAnimation();
    // The key of the remembered pet when it is owned and, as asked, training or idle.
    std::optional<std::uint16_t> rememberedPet(bool training) const;
    GLOBAL_BUILDINGTYPE_INFO trainingHouse() const;

    engine::RefPtr<engine::Sprite> m_spIcon;
    engine::RefPtr<engine::LabelTTF> m_lblName;
    engine::RefPtr<engine::Layer> m_lyrInTraining;
    engine::RefPtr<engine::Layer> m_lyrPrepareTraining;
    engine::RefPtr<engine::Layer> m_lyrIconMsg;
    engine::RefPtr<engine::Layer> m_lyrTrainingMsg;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnArtifice;
    engine::RefPtr<engine::LabelTTF> m_lblCoinCost;
    engine::RefPtr<engine::LabelTTF> m_lblTips;
    engine::RefPtr<engine::MenuItem> m_btn4Hour;
    engine::RefPtr<engine::MenuItem> m_btn8Hour;
    engine::RefPtr<engine::MenuItem> m_btn24Hour;
    engine::RefPtr<engine::MenuItem> m_btn120Exp;
    engine::RefPtr<engine::MenuItem> m_btnStartTraining;
    engine::RefPtr<engine::Sprite> m_spTimeTick;
    engine::RefPtr<engine::Sprite> m_sp120Tick;
    engine::RefPtr<engine::MenuItem> m_btnSelClose;
    engine::RefPtr<engine::MenuItem> m_btnFast;
    engine::RefPtr<engine::MenuItem> m_btnStop;
    engine::RefPtr<engine::Sprite> m_spExpBar;
    engine::RefPtr<engine::LabelTTF> m_lblExpProcess;
    engine::RefPtr<engine::LabelTTF> m_lblFastExp;
    engine::RefPtr<engine::LabelTTF> m_lblFastRemain;
    engine::RefPtr<engine::LabelTTF> m_lblTotalExp;
    engine::RefPtr<engine::LabelTTF> m_lblTotalExpUnit;
    engine::RefPtr<engine::LabelTTF> m_lblRemainTime;
    engine::RefPtr<engine::LabelTTF> m_lblMultipleType;
    engine::RefPtr<engine::LabelTTF> m_lbl120Desc;

    int m_duration = 0;
    std::uint8_t m_exp120 = 0;
    bool m_bChoosing = false;
    GLOBAL_NPC_DETAIL_INFO m_detail;
    RequestOut m_request;
    std::vector<engine::Sprite*> m_lockedCells;  // in the list view
    engine::MenuItem* m_buyCell = nullptr;       // in the list view, or none
};

using UpgradeSceneLoader = UpgradeScene::Loader;
