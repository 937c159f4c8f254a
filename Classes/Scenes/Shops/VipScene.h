#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CBIAppPaySDK.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/ConfigRecordsShops.h"
#include "Scenes/ScreenScene.h"
#include "Scenes/Shops/RechargeMessages.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"

// The VIP and recharge screen: the account's VIP level, the progress toward
// the next one, the privileges of each level, and the recharge offers, bought
// through the payment SDK or by an operator-billed text message.
//
// It is always pushed and pops itself, so whoever opened it comes back as it
// was. The server credits every recharge: the account push (21,86) refreshes
// the screen, the result push (21,25) tells the player. While a payment runs
// in the SDK the screen is the bridge's receiver, and it stops being one when
// the result came or the screen goes, so a late result reaches nobody.
//
// The SMS road sends a paid text message to a number the server names: only
// a plain number listed in the setting SMS_BILLING_NUMBERS is used, and the
// confirmation panel shows the number and the text before anything is sent.
class VipScene : public LayoutScreen<VipScene>,
                 public coreframework::CFNetworkDelegate,
                 public coreframework::CBIAppPaySDKDelegate {
public:
    static constexpr const char* kClassName = "VipScene";
    // The sheet of the offer cells and buttons.
    static constexpr const char* kFrameSheet = "Scene/VipScene/VipScene.plist";
    static constexpr const char* kPaySheet = "Scene/KestrumScene/KestrumScene.plist";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr int kTopLevel = 5;
    static constexpr int kPrivilegeLines = 8;
    // The offers, the list's top first.
    static constexpr std::uint32_t kOffers[] = {10006, 10005, 10004, 10003, 10002, 10001, 10007, 10008, 10009};
    static constexpr std::uint32_t kFirstOffer = 10000;
    // Offers up to this many above kFirstOffer may also be bought by text message.
    static constexpr std::uint32_t kSmsOffers = 6;
    static constexpr float kWaitSeconds = 5.f;
    // The overlays' names, for finding them.
    static constexpr const char* kWaitLayerName = "VipScene_lyrWait";
    static constexpr const char* kWaitLabelName = "VipScene_lblWait";
    static constexpr const char* kChooseLayerName = "VipScene_lyrChoosePay";
    static constexpr const char* kMobileItemName = "KMS_btnMobilepay";
    static constexpr const char* kIAppPayItemName = "KMS_btniApppay";

    VipScene();
    ~VipScene() override;

    static engine::Scene* scene();

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The VIP panel.
    void setStatuBar(int level, bool restart);
    void updateVipInfo(int level);
    void updateVipPrivilege(int page);
    // The offers panel.
    void updateReplenishList();
    engine::Sprite* createReplenishCell(const GLOBAL_91SHOP_INFO& offer, int index, int count);
    void selectReplenishCell(engine::Ref* sender);
    void pressedButton(engine::Ref* sender);
    void keyBackClicked() override;

    // The payment roads.
    void initWaitLayer();
    void initChooseIAppPayLayer();
    void showChooseIAppPayLayer();
    void hideChooseIAppPayLayer();
    void showWaitLayer();
    void hideWaitLayer();
    // Shows the wait layer for kWaitSeconds.
    void runWaitLayer();
    void pressedMobile(engine::Ref* sender);
    void pressedIAppPay(engine::Ref* sender);
    void sendChinaMobileMessage(std::uint32_t offer);
    void onPayFinish(int code, const std::string& text) override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    // The bar's easing.
    void draw() override;

    int getViewedLevel() const { return m_nViewedLevel; }
    float getBarWidth() const { return m_fBarWidth; }
    float getBarTarget() const { return m_fBarTarget; }
    engine::ScrollView* getOffersView() const { return m_pOffersView.get(); }
    const std::vector<engine::RefPtr<engine::Menu>>& getOfferMenus() const { return m_offerMenus; }
    bool isPayOrderOutstanding() const { return m_bPayOrderOutstanding; }
    bool isSmsOrderOutstanding() const { return m_bSmsOrderOutstanding; }
    bool isPayReceiver() const;

    // What (21,15) carries of a billing text: its last 16 characters (a byte of
    // 0x80 or more starting a three-byte character), fewer when they would
    // take more than 16 bytes, so that the field keeps its terminator.
    static std::string billingTail(const std::string& text);
    // A plain number ("+" optional, 3 to 15 digits) listed in SMS_BILLING_NUMBERS.
    static bool isBillingNumberAllowed(const std::string& number);

private:
    void setOverlayShown(engine::Node* overlay, bool shown);
    void setPagingButtons(int page);
    void onPayOrder(const coreframework::CFMessageReader& in);
    void onSmsOrder(const coreframework::CFMessageReader& in);
    void onRechargeResult(const coreframework::CFMessageReader& in);
    void onAccountChanged();
    void sendBillingMessage();
    void endSmsOrder();
    void onSmsOrderTimeout(float elapsed);
    void showResultDialog(const std::string& title, const std::string& message);

    engine::RefPtr<engine::Sprite> m_spExpBG;
    engine::RefPtr<engine::Sprite> m_spExp;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnReplenish;
    engine::RefPtr<engine::MenuItem> m_btnPreviousLv;
    engine::RefPtr<engine::MenuItem> m_btnNextLv;
    engine::RefPtr<engine::LabelTTF> m_lblVipLv;
    engine::RefPtr<engine::LabelTTF> m_lblNextLvCost;
    engine::RefPtr<engine::LabelTTF> m_lblPrivilege;
    engine::RefPtr<engine::Layer> m_lyrVipRight;
    engine::RefPtr<engine::Sprite> m_spStar[kPrivilegeLines];
    engine::RefPtr<engine::LabelTTF> m_lblDesc[kPrivilegeLines];
    engine::RefPtr<engine::Layer> m_lyrReplenish;
    engine::RefPtr<engine::MenuItem> m_btnBack;
    engine::RefPtr<engine::Layer> m_lyrMessageLayer;
    engine::RefPtr<engine::LabelTTF> m_lblItemName;
    engine::RefPtr<engine::LabelTTF> m_lblItemDsc;
    engine::RefPtr<engine::LabelTTF> m_lblMessageDetail;
    engine::RefPtr<engine::MenuItem> m_btnSendMessage;
    engine::RefPtr<engine::MenuItem> m_btnCancelMessage;

    std::vector<engine::RefPtr<engine::MenuItem>> m_screenButtons;
    std::vector<engine::RefPtr<engine::Menu>> m_offerMenus;
    engine::RefPtr<engine::ScrollView> m_pOffersView;
    engine::RefPtr<engine::LayerColor> m_pWaitLayer;
    engine::RefPtr<engine::LayerColor> m_pChooseLayer;

    int m_nViewedLevel = 0;
    float m_fBarWidth = 0.f;
    float m_fBarTarget = 0.f;

    // (21,109) is out and (21,110) not yet in.
    bool m_bPayOrderOutstanding = false;
    // (21,14) is out and (21,23) not yet in (nor SERVER_TIMEOUT passed).
    bool m_bSmsOrderOutstanding = false;
    rechargemsg::MSG_CLIENT2GAME_DATA_GAME_ACK_BUY_GOLD_KESTRUM m_smsReply;
    bool m_bHasSmsReply = false;
};

using VipSceneLoader = VipScene::Loader;
