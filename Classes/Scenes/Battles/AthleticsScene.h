#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFLabelStroke.h"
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
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"

// The arena: six rows of the ladder around the player's place, the player's
// rank and its reward, the challenges left and the cooldown between
// challenges, and the top ten on a panel. A row is chosen and challenged;
// the accepted challenge's battle is entered by the shared battle entry and
// comes back here by the battle-enter area -1. Challenges and the cooldown
// can be bought with stones.
class AthleticsScene : public LayoutScreen<AthleticsScene>,
                       public coreframework::CFNetworkDelegate,
                       public coreframework::CFDialogDelegate,
                       public SysIntroductionBase,
                       public SceneManagerDelegate {
public:
    static constexpr const char* kClassName = "AthleticsScene";
    static constexpr int kRows = 6;
    static constexpr std::size_t kTopTen = 10;
    // Where the coming battle was started from: the arena.
    static constexpr std::int32_t kBattleEnterArea = -1;
    static constexpr std::uint32_t kMostChallenges = 20;
    static constexpr std::uint32_t kLastRewardedRank = 299;
    // A name is cut once its characters count this much (a three-byte one counts 2).
    static constexpr int kNameCut = 12;
    static constexpr int kRechargeDialogTag = 1;
    static constexpr int kBuyDialogTag = 2;
    static constexpr int kClearDialogTag = 3;

    AthleticsScene();
    ~AthleticsScene() override;

    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void keyBackClicked() override;
    // After drawing: the cooldown label follows the store's clock, rewritten only on a change.
    void visit() override;

    // Fills the rows, the player's rank, reward and portrait from the ladder kept in the store.
    void updateList();
    void pressedRankingButton(engine::Ref* sender);
    void pressedButton(engine::Ref* sender);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;

    void refreshChallengeCount();
    void refreshChallengeCD();
    void createTop10View(const std::vector<sDaysBitAckListStrToClient>& entries);
    void saveBattlePetLevel();

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onNextSceneCreate(engine::Scene* scene) override;

    // The name as a row shows it, read within its field: whole, or its first
    // characters up to a count of 12 and "...".
    static std::string cutName(const char* field, std::size_t width);
    // The entries a ladder message holds, at most `most`; false for a message
    // too short for its head (logged).
    static bool readEntries(const coreframework::CFMessageReader& in, std::size_t most,
                            std::vector<sDaysBitAckListStrToClient>& out);

    std::int64_t getRowAccountID(int row) const { return m_rowAccountIds[static_cast<std::size_t>(row)]; }
    std::int64_t getSelectedID() const { return m_selectedId; }
    engine::ScrollView* getTop10View() const { return m_top10View.get(); }
    const BattleEntry& getBattleEntry() const { return m_entry; }

private:
    // What the screen has asked the server and not yet had answered; the
    // accepted challenge's record is the battle entry's.
    enum class Awaiting { Nothing, Ladder, Challenge, BuyChallenge, ClearCooldown, TopTen };

    void clearRows();
    void challenge();
    void offerPurchase(std::uint32_t price, int confirmTag);
    void sendPurchase(int confirmTag);
    void showTip(const std::string& text);
    void onLadder(const coreframework::CFMessageReader& in);
    void onChallengeAnswer(const coreframework::CFMessageReader& in);
    void onBuyAnswer(const coreframework::CFMessageReader& in);
    void onTopTen(const coreframework::CFMessageReader& in);
    void closeTop10();

    engine::RefPtr<engine::Menu> m_menuAllBtn;
    engine::RefPtr<engine::Sprite> m_spIcon;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnAdd;
    engine::RefPtr<engine::MenuItem> m_btnRefresh;
    engine::RefPtr<engine::MenuItem> m_btnChallenge;
    engine::RefPtr<engine::MenuItem> m_btnCheck;
    std::array<engine::RefPtr<engine::MenuItem>, kRows> m_btnSort;
    std::array<engine::RefPtr<coreframework::CFLabelStroke>, kRows> m_lblSort;
    std::array<engine::RefPtr<coreframework::CFLabelStroke>, kRows> m_lblName;
    std::array<engine::RefPtr<coreframework::CFLabelStroke>, kRows> m_lblLevel;
    engine::RefPtr<engine::LabelTTF> m_lblCount;
    engine::RefPtr<engine::LabelTTF> m_lblCD;
    engine::RefPtr<engine::LabelTTF> m_lblRanking;
    engine::RefPtr<engine::LabelTTF> m_lblReward;
    engine::RefPtr<engine::Layer> m_lyrRankingTop10;
    engine::RefPtr<engine::MenuItem> m_btnRankingClose;

    std::array<std::int64_t, kRows> m_rowAccountIds{};
    std::int64_t m_selectedId = 0;
    std::uint32_t m_shownCooldown = 0;
    engine::RefPtr<engine::ScrollView> m_top10View;
    AwaitedAnswer<Awaiting> m_awaiting;
    BattleEntry m_entry;
};

using AthleticsSceneLoader = AthleticsScene::Loader;
