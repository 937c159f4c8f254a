#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/GlobalData.h"
#include "Scenes/AwaitedAnswer.h"
#include "Scenes/Battles/BattleEntry.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// One world boss: its figure and title, the five players who dealt it the
// most damage with their shares, and the player's own damage, share and
// place. The challenge is the server's to judge (it keeps the cooldown); an
// accepted one is fought through the battle entry and comes back to the hall
// through the battle-enter area id. The hall hands the boss record after
// the layout has loaded.
class BossDetailScene : public LayoutScreen<BossDetailScene>,
                        public coreframework::CFNetworkDelegate,
                        public SysIntroductionBase,
                        public SceneManagerDelegate {
public:
    static constexpr const char* kClassName = "BossDetailScene";
    // The sheet that holds the bosses' title frames.
    static constexpr const char* kTitleSheet = "Scene/BossDetailScene/BossDetail.plist";
    // Where the coming battle was started from: the world boss.
    static constexpr std::int32_t kBattleEnterArea = -2;
    static constexpr std::size_t kRows = 5;

    BossDetailScene();
    ~BossDetailScene() override;

    GLOBAL_WORLDBOSS_INFO getBossInfo() const { return m_bossInfo; }
    // Keeps a copy and draws the boss.
    void setBossInfo(const GLOBAL_WORLDBOSS_INFO& info);

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The figure and the title of the boss record (nothing for an absent one).
    void updateDetail();
    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;
    // The battle pet snapshot the reward screen compares with.
    void saveBattlePetLevel();

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // Whatever was asked went down with the connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onNextSceneCreate(engine::Scene* scene) override;

    // The title frame of a boss type, nullptr for a type without one.
    static const char* titleFrame(std::uint32_t bossType);
    // A row's damage and share ("%u(%.2f％)"), and the player's share ("%.2f％ ").
    static std::string damageText(std::uint32_t damage, std::uint32_t share);
    static std::string shareText(std::uint32_t share);

    bool isRequestOutstanding() const { return m_awaiting.isOut() || m_entry.isWaiting(); }

private:
    // What the screen has asked the server and not yet had answered. The
    // accepted challenge's record is awaited through the battle entry.
    enum class Awaiting { Nothing, HurtList, Challenge };

    void onHurtList(const coreframework::CFMessageReader& in);
    void onChallengeAnswer(const coreframework::CFMessageReader& in);

    std::array<engine::RefPtr<engine::Layer>, kRows> m_lyrSort;
    std::array<engine::RefPtr<engine::LabelTTF>, kRows> m_lblName;
    std::array<engine::RefPtr<engine::LabelTTF>, kRows> m_lblPercent;
    engine::RefPtr<engine::LabelTTF> m_lblMyHurt;
    engine::RefPtr<engine::LabelTTF> m_lblMyPercent;
    engine::RefPtr<engine::LabelTTF> m_lblMySort;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnChallenge;
    engine::RefPtr<engine::Sprite> m_spBossImg;
    engine::RefPtr<engine::Sprite> m_spBossText;

    GLOBAL_WORLDBOSS_INFO m_bossInfo;
    AwaitedAnswer<Awaiting> m_awaiting;
    BattleEntry m_entry;
};

using BossDetailSceneLoader = BossDetailScene::Loader;
