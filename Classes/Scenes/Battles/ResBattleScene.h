#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/BattleModeRecords.h"
#include "Data/GlobalData.h"
#include "Scenes/Battles/BattleEntry.h"
#include "Scenes/Battles/BattleModeScreen.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SceneManager.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

// The resource war of one area: its points of one kind (soul or silver
// mines), nine a page, each with its grade and holder; a point's details,
// the attack on an empty point or one another player holds, and the
// clearing of the attack cooldown. The hub hands it the area's stage, the
// area and the war type; the battle is entered by the shared battle entry
// and comes back to the hub by the battle-enter area the hub set.
class ResBattleScene : public LayoutScreen<ResBattleScene>,
                       public coreframework::CFNetworkDelegate,
                       public SceneManagerDelegate,
                       public coreframework::CFDialogDelegate,
                       public ResourceWarScreen {
public:
    static constexpr const char* kClassName = "ResBattleScene";
    static constexpr int kPoints = 9;
    // A point's marker is its button's child with this tag plus the slot.
    static constexpr int kMarkerTag = 10000;
    static constexpr const char* kBackgroundSheet = "AreaResources/ResourcesWar_background.plist";
    static constexpr const char* kBackgroundFrame = "ResourcesWar_background.png";
    static constexpr const char* kPointSheet = "Scene/ResBattleScene/ResBattleScene.plist";

    enum DialogTag {
        kGiveUpHeldTag = 101,
        kBusyRetryTag = 102,
        kClearCooldownTag = 103,
        kRechargeTag = 104,
        kDetailsTag = 105,
    };

    ResBattleScene();
    ~ResBattleScene() override;

    // The hub's hand-over, in this order: the stage, the area (which draws
    // the background), the war type (which asks for the first page).
    void setPVEID(std::uint32_t pveId) override { m_pveId = pveId; }
    void setAreaInfo(GLOBAL_AREA_INFO area) override;
    void setResourcesWarType(std::uint8_t type) override;
    virtual std::uint32_t getPVEID() const { return m_pveId; }
    virtual GLOBAL_AREA_INFO getAreaInfo() const { return m_area; }
    virtual std::uint8_t getResWarType() const { return m_warType; }

    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void onExit() override;
    // Follows the cooldown after every frame's drawing.
    void visit() override;
    void keyBackClicked() override;

    void pressedButton(engine::Ref* sender);
    void pressedResPointButton(engine::Ref* sender);
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onNextSceneCreate(engine::Scene* scene) override;

    void refreshResWarCD();
    void updateResWarInfo(const SResourcesWarInfoToClient* records, int count);
    void checkCanChallenge();

    // The clearing price of a cooldown: 5 stones for every minute begun.
    static std::uint32_t clearPrice(std::uint32_t cooldown);
    // "mm:ss" of a cooldown in seconds; the minutes may take more digits.
    static std::string cooldownText(std::uint32_t cooldown);

    std::uint16_t getCurrentPage() const { return m_curPage; }
    std::uint16_t getPageCount() const { return m_pageCount; }
    std::uint32_t getSelectedPoint() const { return m_selectedPoint; }
    std::uint32_t getBattleMap() const { return m_battleMap; }
    // The state kept for a point (kPointEmpty, kPointOwn, kPointOther); -1 for none.
    int pointState(std::uint32_t pointId) const;
    const BattleEntry& getBattleEntry() const { return m_entry; }

private:
    enum class Waiting { None, List, Attack, ClearCooldown };

    static std::uint32_t cooldown();
    void sendInfoList();
    void sendAttack();
    void sendClearCooldown();
    void showDetails(std::uint32_t pointId, std::uint8_t state);
    void clearCooldown();
    void onInfoList(const coreframework::CFMessageReader& in);
    void onAttackAnswer(const coreframework::CFMessageReader& in);
    void onClearAnswer(const coreframework::CFMessageReader& in);
    void showAlert(const std::string& message, int tag = engine::Node::kInvalidTag);
    void showTwoButtons(const std::string& message, const char* no, const char* yes, int tag);

    engine::RefPtr<engine::MenuItem> m_btnClose;
    std::array<engine::RefPtr<engine::MenuItemSprite>, kPoints> m_btnResPoint;
    engine::RefPtr<engine::MenuItem> m_btnPrevPage;
    engine::RefPtr<engine::MenuItem> m_btnNextPage;
    engine::RefPtr<engine::MenuItem> m_btnRefresh;
    engine::RefPtr<engine::LabelTTF> m_lblCD;

    std::uint16_t m_curPage = 0;
    std::uint16_t m_pageCount = 0;
    std::uint16_t m_holdsSameKind = 0xffff;
    std::uint32_t m_selectedPoint = 0;
    std::array<SResourcesWarInfoToClient, kPoints> m_records{};
    std::uint32_t m_battleMap = 0;
    std::map<std::uint32_t, std::uint8_t> m_pointStates;
    std::map<std::uint32_t, std::string> m_pointHolders;
    std::uint32_t m_shownCooldown = 0;
    GLOBAL_AREA_INFO m_area;
    std::uint32_t m_pveId = 0;
    std::uint8_t m_warType = 0;

    Waiting m_waiting = Waiting::None;
    BattleEntry m_entry;
};

using ResBattleSceneLoader = ResBattleScene::Loader;
