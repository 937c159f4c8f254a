#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/ConfigRecordsItems.h"
#include "Scenes/ComposeMessages.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/Pets/RefiningMessages.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Widgets/IconBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"

// Starting a refining: the formula handed over by the formula list (or one
// of a formula page in the bag), a main and an assistant pet that meet its
// requirements, the silver and soul it costs, the confirmation and the
// request. Once the server has taken it, the success dialog's OK looks up the
// own refining, whose record opens the running refining's screen.
class OgrePutScene : public LayoutScreen<OgrePutScene>,
                     public coreframework::CFNetworkDelegate,
                     public coreframework::CFDialogDelegate,
                     public SysIntroductionBase,
                     public SceneManagerDelegate {
public:
    static constexpr const char* kClassName = "OgrePutScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kRowFrame = "OPS_formula_BG.png";
    static constexpr const char* kIconFrame = "Com_Open_Commodity.png";
    static constexpr const char* kPlusFrame = "OPS_img_Add.png";
    static constexpr float kListWidth = 290.f;
    static constexpr float kListHeight = 176.f;
    static constexpr float kListX = 95.f;
    static constexpr float kListY = 53.f;
    static constexpr int kRowOrder = 99;
    static constexpr int kNormalTag = 201;
    static constexpr int kSpecialTag = 202;
    static constexpr int kStartedTag = 100;
    static constexpr std::uint32_t kFormulaPageSubtype = 9;
    static constexpr std::uint16_t kNoPosition = 0xffff;
    static constexpr int kNoPet = -1;
    enum Slot { kMain = 0, kAssistant = 1 };

    OgrePutScene();
    ~OgrePutScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void setFormulaInfo(GLOBAL_FOMULA_INFO formula);
    void updateOgreData();
    void updateFormulaList(bool open);
    void selectFormulaCell(engine::Ref* sender);
    void updatePetList(int slot, bool open);
    void selectPetCell(engine::Ref* sender);
    void clearSelectPet();
    // Whether a pet may be listed for a required type (a type strictly
    // between 8099999 and 9000000 stands for its series).
    static bool isSeriesRequirement(std::uint32_t required) { return required > 8099999 && required < 9000000; }
    bool qualifies(const SNPCStateInfoToClient& pet, std::uint32_t required) const;

    void pressedButton(engine::Ref* sender);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onNextSceneCreate(engine::Scene* scene) override;

    const GLOBAL_FOMULA_INFO& getFormula() const { return m_formula; }
    int getPetId(int slot) const { return m_petId[slot]; }
    bool isChosen(int slot) const { return m_chosen[slot]; }
    engine::ScrollView* getListView() const { return m_listView.get(); }
    const std::vector<engine::RefPtr<IconBase>>& getProductIcons() const { return m_productIcons; }
    bool isSearchOut() const { return m_bSearchOut; }
    const RequestOut& getRequest() const { return m_request; }

private:
    // A pop-up list of one-button rows, the first at the top.
    void showList(engine::Node* layer, const std::vector<engine::Node*>& rows);
    engine::MenuItemSprite* rowButton(engine::SEL_MenuHandler handler, int tag);
    void startChecks();
    void setProductDetail(bool enabled);

    engine::RefPtr<coreframework::CFLabelStroke> m_lblMain;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblAssistant;
    std::array<engine::RefPtr<engine::Node>, 3> m_spBig;
    std::array<engine::RefPtr<engine::Node>, 3> m_spSmall;
    engine::RefPtr<engine::LabelTTF> m_lblCost;
    engine::RefPtr<engine::LabelTTF> m_lblTime;
    engine::RefPtr<engine::Menu> m_menu;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnMain;
    engine::RefPtr<engine::MenuItem> m_btnAssistant;
    engine::RefPtr<engine::MenuItem> m_btnStart;
    engine::RefPtr<engine::MenuItem> m_btnSpecial;
    engine::RefPtr<engine::MenuItem> m_btnClear;
    engine::RefPtr<engine::Node> m_spMain;
    engine::RefPtr<engine::Node> m_spAssistant;
    engine::RefPtr<engine::LayerColor> m_lyrFormula;
    engine::RefPtr<engine::MenuItem> m_btnFoClose;
    engine::RefPtr<engine::LayerColor> m_lyrSelectPet;
    engine::RefPtr<engine::MenuItem> m_btnSelClose;

    GLOBAL_FOMULA_INFO m_formula;
    std::uint32_t m_specialPosition = kNoPosition;
    int m_openSlot = kNoPet;
    std::array<bool, 2> m_chosen{{false, false}};
    std::array<int, 2> m_petId{{kNoPet, kNoPet}};
    std::vector<engine::RefPtr<IconBase>> m_productIcons;
    engine::RefPtr<engine::ScrollView> m_listView;
    MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO m_record;
    RequestOut m_request;
    // The own refining's look-up after the start: only its answer is taken.
    bool m_bSearchOut = false;
};

using OgrePutSceneLoader = OgrePutScene::Loader;
