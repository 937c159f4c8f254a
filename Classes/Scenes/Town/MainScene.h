#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "CoreFramework/FrameTimer.h"
#include "Data/ConfigRecordsEvents.h"
#include "Scenes/Battles/BattleEntry.h"
#include "Scenes/ScreenScene.h"
#include "Scenes/Town/TownMessages.h"
#include "Shell/SceneManager.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/EventLayer.h"
#include "Widgets/IconBase.h"
#include "Widgets/SystemOpenBase.h"
#include "Widgets/WidgetScreens.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextField.h"

class Billboard;
class ChatLayer;

// A number badge on a button: a nine-patch circle with the number inside.
struct MAIN_NUMBERICON {
    engine::Scale9Sprite* circle = nullptr;  // a child of the button
    engine::LabelTTF* label = nullptr;       // a child of the circle
};

// The town: the player's header, the fold-out menu, the feature buttons and
// the eight buildings, number badges and bouncing buttons. One town per
// login: the scene is built once, cached, shown again on every return and
// dropped at logout. It stays a network delegate and keeps its one-second
// timer while other screens are shown; it acts on the answers to its own
// requests only while it is the running screen.
//
// Every button's tag is its feature's system id (the locks) and the button
// id of the tutorial's steps.
class MainScene : public LayoutScreen<MainScene>,
                  public engine::TextFieldDelegate,
                  public coreframework::CFNetworkDelegate,
                  public SystemOpenBase,
                  public ManualBase,
                  public coreframework::CFDialogDelegate,
                  public IconBaseDelegate,
                  public SceneManagerDelegate,
                  public EventLayerDelegate,
                  public TownScreen {
public:
    static constexpr const char* kClassName = "MainScene";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr const char* kCircleFrame = "Main_imgCircle.png";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kClickSound = "Sound/UI.wav";
    static constexpr int kPortraitTag = 501;
    static constexpr int kPortraitPosition = 65535;
    static constexpr int kExitDialogTag = 999;
    static constexpr int kBuyVigourDialogTag = 301;
    static constexpr int kRechargeDialogTag = 701;
    static constexpr int kBillboardZOrder = 65535;
    // The area the map building skips the world map for completes this tutorial step.
    static constexpr int kWorldMapFirstArea = 1001;
    // The resting heights of the bouncing buttons in the layout.
    static constexpr float kDailyRestY = 294.f;
    static constexpr float kOnlineSignRestY = 300.f;
    static constexpr float kActivityRestY = 244.f;
    static constexpr float kFirstChargeRestY = 243.f;
    static constexpr float kSymbolSignRestY = 243.f;
    static constexpr float kMenuRestY = 25.f;
    static constexpr std::uint32_t kFirstChargeActivity = 4001;
    static constexpr std::uint8_t kActivityUsedUp = 2;
    static constexpr std::uint16_t kMaxLowTalismans = 99;
    static constexpr std::uint32_t kFirstCurrencyId = 98000000;
    static constexpr std::uint8_t kNoTalismanGift = 255;
    static constexpr std::uint8_t kOnlineGiftRestart = 101;
    // The online reward types (0 to 7), the first the online-time gift the
    // town claims itself, and the panels' slide.
    static constexpr int kRewardTypes = 8;
    static constexpr int kOnlineTimeReward = 0;
    static constexpr float kSlideSeconds = 0.3f;

    // A fresh town (not the cached one).
    static engine::Scene* scene();
    // The cached town, built on first use.
    static engine::Scene* sharedScene();
    // Drops the cached town; the next sharedScene builds a new one.
    static void releasedScene();
    // The cached town's layer, or nullptr while there is none.
    static MainScene* sharedTown();

    MainScene();
    ~MainScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::SEL_ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void onEnter() override;
    void onExit() override;
    // After the town is drawn: a queued announcement starts the billboard.
    void visit() override;

    // Header, locks, badges, bounces, menu.
    void setAvatarInfo();
    void checkSystemOpen();
    void openMenu(bool open, bool animated);
    void checkButtonShaking();
    void checkLimitTimeActivity();
    static void shakeButton(engine::MenuItem* item);
    static void stopShakeButton(engine::MenuItem* item, float restY);
    MAIN_NUMBERICON createNumberIcon(engine::MenuItem* item, int number);
    static void setNumberIconNumber(const MAIN_NUMBERICON& badge, int number);

    // Buttons.
    void pressedButton(engine::Ref* sender);
    void pressedControlButton(engine::Ref* sender, unsigned int controlEvent);

    // Requests.
    void buyVigour();
    // What a vigour refill offers: its price and the vigour it adds (up to the cap).
    struct VigourRefillOffer {
        std::uint32_t price = 0;
        std::uint32_t amount = 0;
    };
    // The checks before any vigour refill, each refusal shown on `parent`
    // (the recharge question tagged `rechargeTag`, answered to `delegate`);
    // true when a refill may be offered, and what it offers.
    static bool offerVigourRefill(engine::Node* parent, coreframework::CFDialogDelegate* delegate, int rechargeTag,
                                  VigourRefillOffer& offer);
    // The question before a refill of `offer.amount` vigour for `offer.price`
    // stones, tagged `tag` and answered to `delegate`, on `parent`.
    static void askVigourRefill(engine::Node* parent, coreframework::CFDialogDelegate* delegate, int tag,
                                const VigourRefillOffer& offer);
    // A refill from another screen: after the checks, the question tagged
    // `askTag` while gold tips are on, else `buy` at once.
    static void startVigourRefill(engine::Node* parent, coreframework::CFDialogDelegate* delegate, int rechargeTag,
                                  int askTag, const std::function<void()>& buy);
    // "是" on the refill's question runs `buy`, then keeps the question's
    // tick as the gold-tips setting (saved); "是" on its recharge question
    // opens the recharge screen over the current one. Whether it was one of
    // these presses.
    static bool answerVigourRefill(coreframework::CFDialog* dialog, int index, int askTag, int rechargeTag,
                                   const std::function<void()>& buy);
    // Looks up the player's own refining; the town takes the answer.
    void searchOwnRefining();
    // The hub of the saved area, which `hubDelegate` hands it, with the
    // area's music; the world map when no area is saved or the saved one may
    // no longer be entered (then it is cleared). True for the hub.
    static bool enterLastArea(SceneManagerDelegate* hubDelegate);
    // The day's n-th refill at its price steps; 0 for any other n.
    static int getBuyVigourCost(int n);
    // What the next refill costs: the price row of the main-city level and
    // the refills bought today plus one, or the price steps when the table
    // has no such row.
    static std::uint32_t getBuyVigourPrice();

    // The one-second tick and the reward indicators.
    void onTimer(float elapsed);
    void onlineReward();
    void symbolReward();
    void vigourReward();

    // true gives the town its touches back; false takes them away while an
    // overlay covers it.
    void setForbidTouch(bool enable) override;
    void hideFriendCallBack(engine::Node* node);
    // Whether a friend panel is one of the town's children.
    bool isFriendPanelOpen() const;
    void hideQuickEnterCallBack(engine::Node* node);

    void keyBackClicked() override;
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;

    void onSocketWillConnect() override {}
    void onSocketConnected(const std::string&, unsigned int) override {}
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketDidWriteData(long) override {}

    void onNextSceneCreate(engine::Scene* scene) override;
    void onEventEnded(EventLayer* layer) override;
    // The portrait opens the pets.
    void onIconSelected(IconBase* icon) override;

    // No keyboard while the fold-out menu is open.
    bool onTextFieldAttachWithIME(engine::TextField*) override { return m_bMenuOpen; }
    bool onTextFieldDetachWithIME(engine::TextField*) override { return false; }
    bool onTextFieldInsertText(engine::TextField*, const char*, int) override { return false; }

    // Multi-touch reaches nothing of the town itself.
    void touchesBegan(const std::vector<engine::Touch*>&) override {}
    void touchesMoved(const std::vector<engine::Touch*>&) override {}
    void touchesEnded(const std::vector<engine::Touch*>&) override {}
    void touchesCancelled(const std::vector<engine::Touch*>&) override {}

    // State, for those that look at the town.
    bool isMenuOpen() const { return m_bMenuOpen; }
    std::int64_t getOnlineRewardCD() const { return m_onlineRewardCD; }
    std::int64_t getSymbolRewardCD() const { return m_symbolRewardCD; }
    void setOnlineRewardCD(std::int64_t ms) { m_onlineRewardCD = ms; }
    void setSymbolRewardCD(std::int64_t ms) { m_symbolRewardCD = ms; }
    bool isOnlineRewardReady() const { return m_bOnlineRewardReady; }
    bool isSymbolRewardReady() const { return m_bSymbolRewardReady; }
    bool isVigourRewardReady() const { return m_bVigourRewardReady; }
    std::uint32_t getQuickBattleMapID() const { return m_quickBattleMapID; }
    coreframework::CFDialog* getExitDialog() const { return m_dlgExit; }
    const MAIN_NUMBERICON& getMissionBadge() const { return m_niMission; }
    const MAIN_NUMBERICON& getMailBadge() const { return m_niMail; }
    const MAIN_NUMBERICON& getChatBadge() const { return m_niChat; }
    const MAIN_NUMBERICON& getNewItemBadge() const { return m_niNewItem; }
    const MAIN_NUMBERICON& getGoldenCatBadge() const { return m_niGoldenCat; }
    ChatLayer* getChatLayer() const { return m_chatLayer; }
    Billboard* getBillboard() const { return m_billboard; }
    coreframework::FrameTimer* getTimer() const { return m_timer.get(); }
    // Whether the town's own touches are on (the main menu's).
    bool isTouchGiven() const;

private:
    // What the town has asked the server and not yet had answered.
    enum class Awaiting { Nothing, VigourRefill, OnlineReward, SymbolReward, Trade, RefiningSearch };

    bool isRunningScreen() const;
    // The first-charge offer has been taken.
    static bool firstChargeUsedUp();
    // A refining search by the town, or by a panel over it (the secretary,
    // the forced guide) whose loading dialog is still up.
    bool refiningSearchOutstanding() const;
    void showLoading();
    static void dismissLoading();
    void showAlert(const std::string& message);
    void showTip(const std::string& text);
    void openOverlay(engine::Node* node);
    void slideIn(engine::Node* node, const engine::Point& from, engine::SEL_CallFuncN done);
    void announceRule();
    void claimOnlineReward();
    void claimSymbolReward();
    void enterTrade();
    void quickBattle();
    void enterMap();
    void sendBuyTroop();
    void onItemResult(const coreframework::CFMessageReader& in);
    void onNpcResult(const coreframework::CFMessageReader& in);
    void onComposeInfo(const coreframework::CFMessageReader& in);
    void onRewardAck(const coreframework::CFMessageReader& in);
    void onAvatarOrAccountUpdate(const coreframework::CFMessageReader& in);
    void onTradeList(const coreframework::CFMessageReader& in);
    void onTradeResult(const coreframework::CFMessageReader& in);
    // The menu buttons the fold-out menu moves, in its order.
    std::vector<engine::MenuItem*> foldOutButtons() const;

    bool m_bMenuOpen = true;
    engine::RefPtr<engine::Menu> m_menuMain;
    engine::RefPtr<engine::MenuItem> m_closeBtn, m_openBtn;
    engine::RefPtr<engine::MenuItem> m_friendBtn, m_settingBtn, m_emailBtn, m_taskBtn, m_commodityBtn, m_shopBtn,
        m_strengthenBtn, m_btnArtifice, m_chatBtn, m_petBtn, m_btnWorldBoss, m_btnPay, m_btnReplenish, m_btnOnlineSign,
        m_btnActivity, m_btnDaily, m_btnTrade, m_btnFirstCharge, m_btnSymbolSign, m_btnQuickEnter, m_btnDragonBall,
        m_btnQuickBattle, m_btnGoldenCat, m_btnAnnouncement, m_btnLucyEgg;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblMoney, m_lblGlod, m_lblPayGlod, m_lblHeroSoul, m_lblTroops,
        m_lblName;
    engine::RefPtr<engine::Node> m_spPlayerIcon;
    engine::RefPtr<engine::Sprite> m_spMain, m_spWarehouse, m_spMonster, m_spPet, m_spWorldMap, m_spTrain, m_spTech,
        m_spSports;
    engine::RefPtr<engine::Layer> m_lyrBuilding;
    engine::RefPtr<engine::ControlButton> m_btnMain, m_btnWarehouse, m_btnMonster, m_btnPet, m_btnMap, m_btnTrain,
        m_btnTech, m_btnSports;
    engine::RefPtr<engine::Sprite> m_spMainLabel, m_spWarehouseLabel, m_spMonsterLabel, m_spPetLabel, m_spMapLabel,
        m_spTrainLabel, m_spTechLabel, m_spSportsLabel;

    GLOBAL_ONLINEAWARD_INFO m_onlineAwardInfo;
    composemsg::MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO m_composeInfo;
    engine::RefPtr<coreframework::FrameTimer> m_timer;
    coreframework::CFDialog* m_dlgExit = nullptr;  // the scene graph owns it
    ChatLayer* m_chatLayer = nullptr;              // a child
    Billboard* m_billboard = nullptr;              // a child
    std::int64_t m_onlineRewardCD = 0;             // ms left
    std::int64_t m_symbolRewardCD = 0;
    bool m_bOnlineRewardReady = false;
    bool m_bSymbolRewardReady = false;
    bool m_bVigourRewardReady = false;
    bool m_bShakeFirstCharge = true;
    bool m_bAnnouncementShown = false;
    std::uint32_t m_quickBattleMapID = 0;
    MAIN_NUMBERICON m_niGoldenCat, m_niMission, m_niMail, m_niChat, m_niNewItem;
    Awaiting m_awaiting = Awaiting::Nothing;
    // The quick battle, from its request to the battle screen.
    BattleEntry m_battleEntry;

    static engine::Scene* m_pInstance;  // retained
};

using MainSceneLoader = MainScene::Loader;
