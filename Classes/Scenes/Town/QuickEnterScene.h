#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/ConfigRecordsMissions.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"

class MainScene;

// The secretary: a panel that slides in over the town from the left. It
// lists seven needs; a need lists the entries of "Config/Secretary.txt" for
// it whose feature is open, and an entry leads where the need is met: a
// screen by name, the saved area's hub, the own refining's look-up, or a
// vigour refill in place.
//
// The town builds it (scene(), whose first child is the panel), adds the
// node to itself at (-240, 0), slides it in and takes its own touches away;
// the panel gives them back when it closes, and it closes on every entry but
// the refill and the hub (which close it once the hub is built). The back
// key does nothing while it is open.
class QuickEnterScene : public LayoutScreen<QuickEnterScene>,
                        public coreframework::CFNetworkDelegate,
                        public SceneManagerDelegate,
                        public coreframework::CFDialogDelegate,
                        public SystemOpenBase {
public:
    static constexpr const char* kClassName = "QuickEnterScene";

    // The needs, in list order; each picks the secretary list need + 11.
    enum QUICK_ENTER_TYPE {
        QUICK_ENTER_SILVER = 0,
        QUICK_ENTER_VIGOUR,
        QUICK_ENTER_EQUIP,
        QUICK_ENTER_PET,
        QUICK_ENTER_HERO_SOUL,
        QUICK_ENTER_LEVEL,
        QUICK_ENTER_SKILL,
        QUICK_ENTER_COUNT,
    };
    static constexpr std::uint32_t kFirstSecretaryType = 11;

    // Where an entry leads (its "Jumpto").
    enum JUMP_TO_TYPE : std::uint32_t {
        JUMP_TO_LAST_AREA = 1000,
        JUMP_TO_DRAGON_LAND = 1050,
        JUMP_TO_LAST_AREA_B = 1090,
        JUMP_TO_PET = 1101,
        JUMP_TO_EQUIP = 1102,
        JUMP_TO_SKILL = 1103,
        JUMP_TO_EMBATTLE = 1104,
        JUMP_TO_BUILDING = 1201,
        JUMP_TO_CURE = 1202,
        JUMP_TO_GLODEN = 1203,
        JUMP_TO_UPGRADE = 1301,
        JUMP_TO_ARTIFICE = 1302,
        JUMP_TO_TALENT = 1401,
        JUMP_TO_STRENGTHEN = 1501,
        JUMP_TO_INHERIT = 1502,
        JUMP_TO_COMMODITY = 1601,
        JUMP_TO_ATHLETICS = 1701,
        JUMP_TO_SEL_BATTLE = 1801,
        JUMP_TO_OGRE = 1901,
        JUMP_TO_CUSTODIAN = 1902,
        JUMP_TO_MALL = 2001,
        JUMP_TO_SHOP = 2002,
        JUMP_TO_ONLINE = 2101,
        JUMP_TO_ONLINE_B = 2102,
        JUMP_TO_BOSS_BATTLE = 2201,
        JUMP_TO_BUY_VIGOUR = 2301,
        JUMP_TO_TRADE_EGG = 2401,
        JUMP_TO_LUCKY_EGG = 2501,
    };

    // The panel's own dialogs (the town's refill uses other numbers).
    static constexpr int kBuyVigourDialogTag = 701;
    static constexpr int kRechargeDialogTag = 801;
    // The slide out, back to where the town slid it in from.
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kHiddenX = -240.f;
    static constexpr std::uint8_t kMaskOpacity = 125;
    // Both lists: a 145 x 271 view at (10, 23), cells centred at x 73 with 4
    // points between them; the secretary stands aside once a need is chosen.
    static constexpr float kListX = 10.f;
    static constexpr float kListY = 23.f;
    static constexpr float kListWidth = 145.f;
    static constexpr float kListHeight = 271.f;
    static constexpr float kCellX = 73.f;
    static constexpr float kCellGap = 4.f;
    static constexpr float kCellScaleX = 0.9f;
    static constexpr float kSecretaryAsideX = 338.f;
    static constexpr float kSecretaryAsideY = 160.f;
    static constexpr const char* kCellFrame = "Activity_btnSelect_Normal.png";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";

    // A new scene holding a new panel read from its layout.
    static engine::Scene* scene();

    QuickEnterScene();
    ~QuickEnterScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The slide-in has ended: the town behind dims.
    void setBackgroundMask();
    // Slides out, then hideQuickEnterList.
    void runOutSceneAnim();
    // Gives the town its touches back and takes the panel's node off it.
    void hideQuickEnterList();

    void updateQuickEnterList();
    engine::MenuItem* createQuickEnterCell(int need);
    void updateSecretaryList(std::uint32_t secretaryType);
    engine::MenuItem* createSecretaryCell(GLOBAL_SECRETARY_INFO info);
    void selectQuickEntercell(engine::Ref* cell);
    void selectSecretaryCell(engine::Ref* cell);
    void pressedButton(engine::Ref* sender);
    void jumpToScene(std::uint32_t code);
    void buyVigour();

    // A touch that ends outside the panel's area closes it.
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void keyBackClicked() override {}

    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onNextSceneCreate(engine::Scene* scene) override;

    // State, for those that look at the panel.
    engine::ScrollView* getQuickEnterList() const { return m_needs.view.get(); }
    engine::ScrollView* getSecretaryList() const { return m_entries.view.get(); }
    bool isRefillOutstanding() const { return m_bRefillOutstanding; }
    // The label of a need; empty for any other number.
    static std::string needText(int need);

private:
    // The town the panel lies on, or nullptr once it is off it.
    MainScene* town() const;
    void showLoading();
    void sendBuyTroop();

    engine::RefPtr<engine::LayerColor> m_lyrQuickEnter;
    engine::RefPtr<engine::Layer> m_lyrBackground;
    engine::RefPtr<engine::Layer> m_lyrSecretary;
    engine::RefPtr<engine::MenuItem> m_btnSecretary;

    // The cells of each list, kept while the list stands.
    svscroll::ListState m_needs;
    svscroll::ListState m_entries;
    // (21,12) is out and (21,17) not yet in.
    bool m_bRefillOutstanding = false;
    bool m_bClosing = false;
};

using QuickEnterSceneLoader = QuickEnterScene::Loader;
