#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Scenes/ScreenScene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

// The eggs of the draw (0: none chosen).
enum eLUCKYEGG_SELECT_TYPE : int {
    LUCKYEGG_SELECT_NONE = 0,
    LUCKYEGG_SELECT_GOLD = 1,
    LUCKYEGG_SELECT_SILVER = 2,
    LUCKYEGG_SELECT_COLOR = 3,
};

// Once or ten times.
enum eLUCKYEGG_COUNTS_TYPE : int {
    LUCKYEGG_COUNTS_ONE = 1,
    LUCKYEGG_COUNTS_TEN = 2,
};

// The lucky-egg draw: a gold or silver egg for stones (from VIP level 1) or
// the colour egg for dragon balls, once or ten times; the server puts what
// is drawn into the bag. The client checks what it can see (the VIP level,
// the bag's room, the balance), asks, plays the egg's effect and points the
// player to the bag. Its buttons stay off from the request to the end of the
// effect.
class LuckyEggScene : public LayoutScreen<LuckyEggScene>,
                      public coreframework::CFNetworkDelegate,
                      public coreframework::CFDialogDelegate {
public:
    static constexpr const char* kClassName = "LuckyEggScene";
    static constexpr int kRechargeDialogTag = 701;
    static constexpr int kGoldTipsDialogTag = 801;
    static constexpr float kEffectSeconds = 2.f;
    static constexpr float kEffectX = 240.f;
    static constexpr float kEffectY = 160.f;

    // What an egg is: the item id the draw sends, the price of one draw and
    // whether dragon balls pay for it (else stones).
    struct Egg {
        std::uint32_t itemId = 0;
        std::uint32_t price = 0;
        bool dragonBalls = false;
        const char* effect = nullptr;
    };
    // The egg of a selection; all 0 for none.
    static Egg eggOf(eLUCKYEGG_SELECT_TYPE type);

    LuckyEggScene();
    ~LuckyEggScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void updateAccount();
    void updateEggCost();
    void setSelectEggType(eLUCKYEGG_SELECT_TYPE type);
    void setAllButtonEnabled(bool enabled);
    void startExtractEgg(eLUCKYEGG_COUNTS_TYPE counts);
    void playEggEffect();
    void playEggEffectCallBack();

    void pressedButton(engine::Ref* sender);
    void keyBackClicked() override;
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A draw still out went down with the connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    eLUCKYEGG_SELECT_TYPE getSelectedEgg() const { return m_eSelectType; }
    std::uint32_t getPendingEggId() const { return m_pendingEggId; }
    int getPendingCount() const { return m_pendingCount; }
    bool isDrawOutstanding() const { return m_bDrawOutstanding; }

private:
    void sendDraw();
    void showAlert(const std::string& message);
    // Back to no egg, with every button on.
    void resetDraw();

    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnGoldEgg;
    engine::RefPtr<engine::MenuItem> m_btnSilverEgg;
    engine::RefPtr<engine::MenuItem> m_btnColorEgg;
    engine::RefPtr<engine::MenuItem> m_btnStart;
    engine::RefPtr<engine::MenuItem> m_btnTenCounts;
    engine::RefPtr<engine::LabelTTF> m_lblGoldCost;
    engine::RefPtr<engine::LabelTTF> m_lblSilverCost;
    engine::RefPtr<engine::LabelTTF> m_lblColorCost;
    engine::RefPtr<engine::LabelTTF> m_lblGold;
    engine::RefPtr<engine::LabelTTF> m_lblMoney;
    engine::RefPtr<engine::LabelTTF> m_lblDragon;

    eLUCKYEGG_SELECT_TYPE m_eSelectType = LUCKYEGG_SELECT_NONE;
    std::uint32_t m_pendingEggId = 0;
    int m_pendingCount = 0;
    // (21,101) is out and (21,102) not yet in.
    bool m_bDrawOutstanding = false;
};

using LuckyEggSceneLoader = LuckyEggScene::Loader;
