#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Scenes/BattleReturn.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

struct SAvatarInfoToClient;

// The catch of the wild pet a battle left (or the first of the egg list
// after entering the game): its model, name and series, and three capture
// charms with the number held. A held charm asks the server to catch; a
// missing one is bought from mall row 40001 first. A catch or giving up
// leaves by the return router.
class CatchPetScene : public LayoutScreen<CatchPetScene>,
                      public coreframework::CFNetworkDelegate,
                      public coreframework::CFDialogDelegate,
                      public ManualBase,
                      public SysIntroductionBase,
                      public SceneManagerDelegate {
public:
    static constexpr const char* kClassName = "CatchPetScene";
    static constexpr std::uint32_t kCharmMallRow = 40001;
    static constexpr int kRechargeDialogTag = 701;
    static constexpr std::uint32_t kNoGiveUpMission = 100009;
    static constexpr std::uint32_t kLowCharmOnlyMission = 100018;
    static constexpr const char* kResultEffect = "Effect/CatchResult/catchResult.xml";
    static constexpr const char* kCaughtSound = "Sound/buzhuo_chenggong.wav";
    static constexpr const char* kEscapedSound = "Sound/buzhuo_shibai.wav";
    static constexpr const char* kShadow = "Battle_NPC_Shadow.png";
    static constexpr float kLeaveDelay = 2.f;

    // The three charms, low to high.
    enum Charm { kLow, kMiddle, kHigh, kCharms };
    struct CharmInfo {
        std::uint32_t itemId;
        const char* hint;      // shown while one is held
        const char* question;  // the purchase question, with the price
    };
    static const CharmInfo& charm(int which);
    static std::uint16_t charmCount(const SAvatarInfoToClient& avatar, int which);
    // The charm's index in mall row 40001, or -1 when the row does not list it.
    static int charmMallIndex(std::uint32_t itemId);

    CatchPetScene();
    ~CatchPetScene() override;

    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    // The back key does nothing here: the pet is caught or given up.
    void keyBackClicked() override {}

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onNextSceneCreate(engine::Scene* scene) override;

    void reloadAvartarData();
    void pressedButton(engine::Ref* sender);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void onAvartarReloaded(engine::Ref* object);
    void successAnimationCallback();
    void backScene() { m_return.backScene(); }
    std::int64_t jumpToScene(std::uint32_t code) { return m_return.jumpToScene(code); }

    std::uint32_t getOfferedItemID() const { return m_offeredItemID; }
    std::int64_t getReturnCode() const { return m_return.getReturnCode(); }
    engine::Sprite* getSuccessEffect() const { return m_success.get(); }
    engine::Sprite* getEscapeEffect() const { return m_escape.get(); }
    bool isWaiting() const { return m_awaiting != Awaiting::Nothing; }

private:
    enum class Awaiting { Nothing, Catch, Purchase };

    void chooseOffer();
    void pressedCharm(int which);
    void buyCharm(std::uint32_t itemId);
    void sendCatch(std::uint8_t action, std::uint32_t charmId);
    void onCatchAnswer(const coreframework::CFMessageReader& in);
    void onItemResult(const coreframework::CFMessageReader& in);
    engine::Sprite* playResult(const char* animation, bool thenLeave);
    void showLoading();
    engine::MenuItem* charmButton(int which) const;

    engine::RefPtr<engine::MenuItem> m_primary, m_middle, m_high, m_giveUp;
    engine::RefPtr<engine::LabelTTF> m_primaryNum, m_middleNum, m_highNum;
    engine::RefPtr<engine::LabelTTF> m_primaryTips, m_middleTips, m_highTips;
    engine::RefPtr<engine::LabelTTF> m_petName, m_petRace;
    engine::RefPtr<engine::Node> m_spNPCImage;
    engine::RefPtr<engine::Sprite> m_spLowIcon, m_spMidIcon, m_spHighIcon;

    engine::RefPtr<engine::Sprite> m_success;
    engine::RefPtr<engine::Sprite> m_escape;
    std::uint32_t m_offeredItemID = 0;
    Awaiting m_awaiting = Awaiting::Nothing;
    BattleReturn m_return;
};

using CatchPetSceneLoader = CatchPetScene::Loader;
