#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "CoreFramework/FrameTimer.h"
#include "Data/ConfigRecordsEvents.h"
#include "Scenes/AwaitedAnswer.h"
#include "Scenes/ScreenScene.h"
#include "engine/base/Array.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"

// The welfare gifts; each value is also the tag of its claim button.
enum ONLINE_REWARD_TYPE : int {
    ONLINE_REWARD_ONLINE = 0,    // the online-time gift of onlineaward.txt
    ONLINE_REWARD_MONEY = 1,     // daily login silver
    ONLINE_REWARD_VIGOUR_S = 2,  // daily login vigour
    ONLINE_REWARD_GOLD = 3,      // daily login coupons
    ONLINE_REWARD_EGG = 4,       // daily login egg
    ONLINE_REWARD_LV = 5,        // a gift of coupons per ten main-city levels
    ONLINE_REWARD_SYMBOL = 6,    // the evening's capture charm
    ONLINE_REWARD_VIGOUR_L = 7,  // the ginseng fruit
};

// The welfare panel: one row per gift in a vertical list, the claimable ones
// first, each with its icon, title, reward text and claim button. It counts
// the online-time and capture-charm countdowns down every second (apart from
// the town's), checks what it can before a claim and shows the outcome as a
// reward tip or a toast. A button leads to the sign-in screen.
//
// It takes each answer only while its claim is out: the town claims the
// online-time and charm gifts with the same request, and an answer taken for
// another's claim would reset the shared flags and the online time counted.
class OnlineScene : public LayoutScreen<OnlineScene>,
                    public coreframework::CFNetworkDelegate,
                    public coreframework::CFDialogDelegate {
public:
    static constexpr const char* kClassName = "OnlineScene";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr const char* kFrameSheet = "Scene/OnlineScene/OnlineScene.plist";
    static constexpr const char* kRowFrame = "Talent_TalentCell_BG.png";
    static constexpr const char* kIconHolderFrame = "Ath_Icon_BG.png";
    static constexpr const char* kClaimFrame = "OnlineScene_btnGet_Normal.png";
    static constexpr int kRewardTypes = 8;
    static constexpr float kFontSize = 16.f;
    static constexpr float kRowStretch = 1.05f;
    static constexpr float kRowGap = 4.f;
    static constexpr float kRowHeight = 75.f;
    static constexpr float kViewWidth = 450.f;
    static constexpr float kViewHeight = 233.f;
    static constexpr float kContainerWidth = 429.f;
    static constexpr int kButtonZOrder = 99;
    static constexpr std::uint32_t kSilverAmount = 50000;
    static constexpr std::uint32_t kCouponAmount = 10;
    static constexpr std::uint16_t kMostSymbolsForClaim = 98;
    static constexpr std::uint8_t kSymbolClosed = 255;
    static constexpr std::uint8_t kFirstOnlineGift = 101;
    static constexpr std::uint8_t kMostLevelGifts = 5;
    static constexpr std::uint32_t kLastRealItem = 97999999;
    static constexpr std::uint32_t kSilverId = 99000000;
    static constexpr std::uint32_t kVigourId = 99000001;
    static constexpr std::uint32_t kCouponId = 98000001;

    // A new panel each call (the panel is not cached).
    static engine::Scene* sharedScene() { return scene(); }

    // Whether the gift can be claimed now, with the caller's own countdowns
    // (ms, due at 0 or less). The panel orders its rows by it; the town's
    // welfare badge follows it.
    static bool isRewardOpen(ONLINE_REWARD_TYPE type, std::int64_t onlineCountdown, std::int64_t symbolCountdown);
    // The daily vigour gift: 35% of the main city's vigour cap, rounded up.
    static std::uint32_t vigourAmount();
    // Where the countdowns start: the row's minutes less the time counted,
    // in signed 32 bits, 0 when negative.
    static std::int64_t onlineCountdownStart(const GLOBAL_ONLINEAWARD_INFO& gift);
    static std::int64_t symbolCountdownStart();
    // "%u分%u秒": whole minutes (not wrapped at 60) and the seconds.
    static std::string remainingTimeText(std::int64_t countdown);

    OnlineScene();
    ~OnlineScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void onEnter() override;

    // The rows.
    void initTimeLabel();
    void updataOnlineRewardList();
    engine::Node* createOnlineReWardList(ONLINE_REWARD_TYPE type);
    void setCellIcon(engine::Sprite* icon, engine::Node* holder);
    void setCellTitle(const std::string& text, engine::Node* row);
    coreframework::CFLabelStroke* setCellReward(const std::string& text, engine::Node* row);
    void onlineReward();
    void symbolReward();
    void vigourReward();
    void updateOnlineTimeout();
    void updateSymbolTimeout();
    void updateOnlineRewardLabel();

    void onTimer(float elapsed);
    void getOnlineReward(engine::Ref* sender);
    void pressedButton(engine::Ref* sender);
    void keyBackClicked() override;
    void dialogClickedButtonAtIndex(coreframework::CFDialog*, int) override {}

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A claim still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    // State, for those that look at the panel.
    engine::MenuItem* getButton(ONLINE_REWARD_TYPE type) const;
    const std::vector<ONLINE_REWARD_TYPE>& getRowOrder() const { return m_rowOrder; }
    engine::ScrollView* getScrollView() const { return m_scrollView.get(); }
    std::int64_t getOnlineRewardCD() const { return m_onlineRewardCD; }
    std::int64_t getSymbolRewardCD() const { return m_symbolRewardCD; }
    void setOnlineRewardCD(std::int64_t ms) { m_onlineRewardCD = ms; }
    void setSymbolRewardCD(std::int64_t ms) { m_symbolRewardCD = ms; }
    int getLastLoginGift() const { return m_lastLoginGift; }
    std::uint32_t getNextLevelCoupons() const { return m_nextLevelCoupons; }
    coreframework::CFLabelStroke* getOnlineTimeLabel() const { return m_lblOnlineTime.get(); }
    coreframework::CFLabelStroke* getSymbolTimeLabel() const { return m_lblSymbolTime.get(); }
    coreframework::CFLabelStroke* getFruitLabel() const { return m_lblFruit.get(); }
    coreframework::CFLabelStroke* getOnlineRewardLabel() const { return m_lblOnlineReward.get(); }
    coreframework::CFLabelStroke* getLevelRewardLabel() const { return m_lblLevelReward; }
    bool isClaimOutstanding() const { return m_awaiting.isOut(); }

private:
    // The claim out, whose answer the panel waits for.
    enum class Awaiting { Nothing, OnlineGift, SymbolGift, Fruit, LoginGift, LevelGift };

    static coreframework::CFLabelStroke* makeLabel(const std::string& text, float width);
    // Puts a code-built label into a row, off its previous parent first.
    static void placeLabel(coreframework::CFLabelStroke* label, engine::Node* row, const engine::Point& at);
    void showAlert(const std::string& message);
    void showTip(const std::string& text);
    void showRewardTip(std::uint32_t itemId, std::uint32_t amount);
    void setButtonEnabled(ONLINE_REWARD_TYPE type, bool enabled);
    void onRewardAck(const coreframework::CFMessageReader& in);
    void onFruitAck(const coreframework::CFMessageReader& in);
    void onLoginGiftAck(const coreframework::CFMessageReader& in);
    void onLevelGiftAck(const coreframework::CFMessageReader& in);
    void onAvatarUpdate(const coreframework::CFMessageReader& in);
    // Whether the answer is to the claim out; a short one is logged and dropped.
    bool takesAnswer(const coreframework::CFMessageReader& in, Awaiting claim, std::size_t size, const char* what);

    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnDaily;

    std::vector<ONLINE_REWARD_TYPE> m_rowOrder;
    engine::RefPtr<engine::Dictionary> m_dicButtons;  // "%d" of the gift -> its claim button
    engine::RefPtr<engine::ScrollView> m_scrollView;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblOnlineTime;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblSymbolTime;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblFruit;
    engine::RefPtr<coreframework::CFLabelStroke> m_lblOnlineReward;
    coreframework::CFLabelStroke* m_lblLevelReward = nullptr;  // in the level row
    engine::RefPtr<coreframework::FrameTimer> m_timer;
    engine::RefPtr<engine::MenuItem> m_lastPressed;
    GLOBAL_ONLINEAWARD_INFO m_onlineGift;
    float m_containerHeight = 0.f;
    std::int64_t m_onlineRewardCD = 0;  // ms left
    std::int64_t m_symbolRewardCD = 0;
    // -1 none or the egg, else kLoginGiftVigour, kLoginGiftSilver or kLoginGiftCoupons.
    int m_lastLoginGift = -1;
    std::uint32_t m_nextLevelCoupons = 0;
    AwaitedAnswer<Awaiting> m_awaiting;
};

using OnlineSceneLoader = OnlineScene::Loader;
