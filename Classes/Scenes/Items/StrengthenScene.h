#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/DetailRecords.h"
#include "Lists/SVItemScrollBase.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/ScreenScene.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"

// The strengthening screen: every piece of equipment, worn or in the bag;
// the chosen one at its next level with the success rate, the silver of
// the step, the pet that wears it and the player's silver. A lucky stone
// raises the rate and a protection stone (from level 4) keeps the level
// when the step fails; each is chosen on a panel of its own, which buys a
// missing stone from the mall in place.
//
// A step (21,6) and a purchase (21,8) are answered by the item result
// (21,17) after the pushes that carry them; the screen reads the store again.
class StrengthenScene : public LayoutScreen<StrengthenScene>,
                        public SVItemScrollBase,
                        public coreframework::CFNetworkDelegate,
                        public SystemOpenBase,
                        public ManualBase,
                        public coreframework::CFDialogDelegate,
                        public SysIntroductionBase,
                        public PetItemBackBase {
public:
    static constexpr const char* kClassName = "StrengthenScene";
    static constexpr const char* kListSheet = "Scene/Common/Common.plist";
    static constexpr const char* kStoneSheet = "Scene/StrengthenScene/StrengthenScene.plist";
    static constexpr const char* kRowFrame = "SS_SelectLucky_BG.png";
    static constexpr const char* kBuyFrame = "SS_btnBuy_Normal.png";
    static constexpr const char* kPutFrame = "SS_btnProtectPut_Normal.png";
    static constexpr const char* kSuccessSound = "Sound/qianghua_chenggong.wav";
    static constexpr const char* kFailureSound = "Sound/qianghua_shibai.wav";
    static constexpr const char* kInheritScene = "InheritScene";
    static constexpr const char* kItemNotification = "ITEMINFO";
    static constexpr std::uint16_t kNoStone = 0xffff;
    static constexpr std::uint8_t kTopLevel = 20;
    static constexpr std::uint8_t kFirstProtectedLevel = 4;
    static constexpr std::uint32_t kLuckyMallRow = 20001;
    static constexpr std::uint32_t kProtectMallRow = 30001;
    static constexpr int kBuyLuckyTag = 101;
    static constexpr int kBuyProtectTag = 102;
    static constexpr std::uint32_t kItemChosenStep = 16003;
    static constexpr float kListWidth = 150.f;
    static constexpr float kListHeight = 216.f;
    static constexpr float kListX = 22.f;
    static constexpr float kListY = 30.f;
    static constexpr float kStoneViewWidth = 290.f;
    static constexpr float kStoneViewHeight = 168.f;
    static constexpr float kStoneViewX = 95.f;
    static constexpr float kStoneViewY = 58.f;
    static constexpr float kStoneRowHeight = 52.f;

    // The three lucky stones, from the first row down: level shown, item
    // type id, "D_value" and the rate shown.
    struct LuckyRow {
        int level;
        std::uint32_t itemType;
        std::uint32_t value;
        int rate;
    };
    static constexpr LuckyRow kLuckyRows[3] = {
        {1, 11110003, 2000, 20},
        {2, 11110004, 3000, 30},
        {3, 11110006, 5000, 50},
    };

    // Whether an item type id is equipment that strengthens.
    static bool isStrengthened(std::uint32_t itemType);

    StrengthenScene();
    ~StrengthenScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The equipment list.
    void createItemList(bool animated);
    void updateItemList();
    void updateInformation(unsigned long position);
    bool onItemScrollViewDefaultSelected() override { return false; }
    void onItemScrollViewSelected(unsigned long position) override;
    // "ITEMINFO": nothing; the list is rebuilt on the screen's own answers,
    // and a rebuild would take placed stones off.
    void onItemReloaded(engine::Ref*) {}

    void pressedButton(engine::Ref* sender);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;

    // The stone panels (StrengthenStones.cpp).
    void updateLuckyList();
    void updateProtectList();
    engine::Sprite* createLuckyCell(int level, int count, int rate, const engine::Point& button,
                                    const std::string& icon, std::uint32_t value, std::uint32_t itemType);
    engine::Sprite* createProtectCell(const GLOBAL_ITEM_INFO& stone, int count, const engine::Point& button);
    void selectLuckyCell(engine::Ref* sender);
    void selectProtectCell(engine::Ref* sender);
    void selectBuyLuckyCell(engine::Ref* sender);
    void selectBuyProtectCell(engine::Ref* sender);
    void putLuckySymbol(std::uint32_t value);
    void putProtectSymbol();
    void clearLucky();
    void clearProtect();
    void runIconAnimation(engine::Sprite* sprite);

    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    std::uint16_t getLuckyPosition() const { return m_luckyPos; }
    std::uint16_t getProtectPosition() const { return m_protectPos; }
    bool isLuckyOn() const { return m_bLucky; }
    bool isProtectOn() const { return m_bProtect; }
    std::uint32_t getPendingLucky() const { return m_pendingLucky; }
    std::uint32_t getPendingProtect() const { return m_pendingProtect; }
    engine::ScrollView* getLuckyList() const { return m_luckyList.get(); }
    engine::ScrollView* getProtectList() const { return m_protectList.get(); }
    const RequestOut& getRequest() const { return m_request; }

private:
    void strengthen();
    void openLucky();
    void openProtect();
    void closeLucky();
    void closeProtect();
    // The panel's way out: the screen's menu and list take touches again.
    void leavePanel(engine::Node* panel, engine::ScrollView* stones);
    void enterPanel(engine::Node* panel);
    // The purchase of the pending stone of that kind; whether it was sent.
    bool buyStone(bool lucky);
    void askToBuy(bool lucky, std::uint32_t itemType);
    void answerPurchase(std::uint32_t result);
    void answerStep(std::uint32_t result);
    void showAlert(const std::string& text);

    engine::RefPtr<engine::Node> m_ndEquipNPC;
    engine::RefPtr<engine::Node> m_spAfter;
    engine::RefPtr<engine::LabelTTF> m_lblAfName;
    engine::RefPtr<engine::LabelTTF> m_lblAfProp;
    engine::RefPtr<engine::LabelTTF> m_lblAtvPrp;
    engine::RefPtr<engine::LabelTTF> m_lblRate;
    engine::RefPtr<engine::LabelTTF> m_lblCost;
    engine::RefPtr<engine::LabelTTF> m_lblMoney;
    engine::RefPtr<engine::Menu> m_menu;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnInherit;
    engine::RefPtr<engine::MenuItem> m_btnLucky;
    engine::RefPtr<engine::MenuItem> m_btnProtect;
    engine::RefPtr<engine::MenuItem> m_btnStrengthen;
    engine::RefPtr<engine::Node> m_spLucky;
    engine::RefPtr<engine::Node> m_spProtect;
    engine::RefPtr<engine::Node> m_lyrItemList;
    engine::RefPtr<engine::LayerColor> m_lyrSelect;
    engine::RefPtr<engine::MenuItem> m_btnCloseSelect;
    engine::RefPtr<engine::LayerColor> m_lyrSelectProtect;
    engine::RefPtr<engine::MenuItem> m_btnCloseProtect;

    std::uint16_t m_luckyPos = kNoStone;
    std::uint16_t m_protectPos = kNoStone;
    bool m_bLucky = false;
    bool m_bProtect = false;
    std::uint32_t m_pendingLucky = 0;
    std::uint32_t m_pendingProtect = 0;
    engine::RefPtr<engine::ScrollView> m_luckyList;
    engine::RefPtr<engine::ScrollView> m_protectList;
    GLOBAL_ITEM_DETAIL_INFO m_before;
    RequestOut m_request;
};

using StrengthenSceneLoader = StrengthenScene::Loader;
