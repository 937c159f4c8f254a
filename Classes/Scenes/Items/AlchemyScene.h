#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/DetailRecords.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/ScreenScene.h"
#include "Widgets/SystemOpenBase.h"
#include "Widgets/WidgetScreens.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"

// The fate-stone refining: the five alchemists (the player's current one and
// those below it lit), the silver and martial soul balances, the prices of a
// refine and of the jump to another alchemist, and a strip of the 20
// lattices of the fate-stone bag. A refine (35,0) is answered by (35,1), the
// jump (35,9) by the push (21,85) of the new alchemist, a stone's sale (35,8)
// from its item pop-up, which this screen hosts, by the item result (21,17).
// The pushes come first; the strip is rebuilt on each answer.
class AlchemyScene : public LayoutScreen<AlchemyScene>,
                     public SysIntroductionBase,
                     public coreframework::CFNetworkDelegate,
                     public coreframework::CFDialogDelegate,
                     public ItemPopUpHost {
public:
    static constexpr const char* kClassName = "AlchemyScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kLatticeFrame = "Com_Open_Commodity.png";
    static constexpr const char* kScrollBar = "Scene/ScrollBar.png";
    static constexpr const char* kScrollMark = "Scene/ScrollMark.png";
    static constexpr int kLatticeCount = 20;
    static constexpr float kFirstCellX = 42.f;
    static constexpr float kCellGap = 5.f;
    static constexpr float kCellY = 30.f;
    static constexpr float kStripHeight = 60.f;
    static constexpr int kRechargeTag = rechargetag::kAlchemyScene;
    static constexpr int kJumpDialogTag = 70001;
    // What the request out waits for besides the item result's sale.
    static constexpr std::uint32_t kRefineAnswer = 1;  // (35,1)
    static constexpr std::uint32_t kJumpAnswer = 39;   // (21,85) of the alchemist, or a refusing (35,1)

    AlchemyScene();
    ~AlchemyScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void updateAvatarData();
    void updateAlchemCost();
    void setActiveAlchemyLevel(int level);
    void updateAlchemFragmentList();

    void onFragmentClicked(engine::Ref* sender);
    void pressedButton(engine::Ref* sender);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;

    // The item pop-up's host: true enables the seven buttons.
    void setForbidTouch(bool enable) override;
    void saleItem() override;
    void useItem() override {}
    bool keepsFateStones() const override { return true; }

    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    const std::vector<GLOBAL_ITEM_DETAIL_INFO>& getStones() const { return m_stones; }
    engine::ScrollView* getStrip() const { return m_scrollView; }
    // The strip's cells, lattice by lattice.
    const std::vector<engine::RefPtr<engine::MenuItem>>& getCells() const { return m_cells; }
    // The stone last opened in the pop-up: its list index then (-1 none) and its position.
    int getOpenedIndex() const { return m_openedIndex; }
    std::uint16_t getOpenedPosition() const { return m_openedPosition; }
    const RequestOut& getRequest() const { return m_request; }

private:
    void refine(bool all, bool silver);
    void jump();
    void refreshAll();
    void forgetOpened();
    void answerRefine(std::uint8_t result);

    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnHuntingLife;
    engine::RefPtr<engine::MenuItem> m_btnSale;
    engine::RefPtr<engine::MenuItem> m_btnAlchemAll;
    engine::RefPtr<engine::MenuItem> m_btnGoldAlchem;
    engine::RefPtr<engine::MenuItem> m_btnSoulAlchem;
    engine::RefPtr<engine::MenuItem> m_btnCoinAlchem;
    engine::RefPtr<engine::LabelTTF> m_lblCoin;
    engine::RefPtr<engine::LabelTTF> m_lblSoul;
    engine::RefPtr<engine::Sprite> m_spAlchemyLevel[5];
    engine::RefPtr<engine::LabelTTF> m_lblGoldAlchemCost;
    engine::RefPtr<engine::LabelTTF> m_lblSoulAlchemCost;
    engine::RefPtr<engine::LabelTTF> m_lblCoinAlchemCost;
    engine::RefPtr<engine::Layer> m_lyrScrollViewContainer;

    std::vector<GLOBAL_ITEM_DETAIL_INFO> m_stones;
    engine::ScrollView* m_scrollView = nullptr;  // in m_lyrScrollViewContainer
    std::vector<engine::RefPtr<engine::MenuItem>> m_cells;
    std::vector<engine::RefPtr<engine::MenuItem>> m_buttons;  // the seven, for setForbidTouch
    // The stone last opened: a list index shifts when the list is rebuilt, so
    // the sale goes by the position and type id it had when it was opened.
    int m_openedIndex = -1;
    std::uint16_t m_openedPosition = POSITION_NONE;
    std::uint32_t m_openedType = 0;
    std::uint32_t m_saleReturn = 0;  // the silver of the sale out
    RequestOut m_request;
};

using AlchemySceneLoader = AlchemyScene::Loader;
