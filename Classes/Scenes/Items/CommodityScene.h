#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/DetailRecords.h"
#include "Data/ServerRecords.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/ScreenScene.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "Widgets/WidgetScreens.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"

// The bag: the silver and the two gold balances over a paged grid of 96
// lattices (four pages of 8 x 3) holding the items of bag positions 100 to
// 195. An item opens its detail pop-up, from which it is sold or used
// through the bag; a locked lattice is bought for gold.
//
// A sale (21,9), a use (21,10) and a lattice (21,11) are answered by the
// item result (21,17) after the pushes that carry them; the grid is rebuilt
// on "ITEMINFO" and when a lattice is opened.
class CommodityScene : public LayoutScreen<CommodityScene>,
                       public coreframework::CFNetworkDelegate,
                       public coreframework::CFDialogDelegate,
                       public engine::ScrollViewDelegate,
                       public ManualBase,
                       public SysIntroductionBase,
                       public PetItemBackBase,
                       public ItemPopUpHost {
public:
    static constexpr const char* kClassName = "CommodityScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kLatticeFrame = "Com_Open_Commodity.png";
    static constexpr const char* kLockFrame = "Com_Lock_Commodity.png";
    static constexpr const char* kNewFrame = "Com_New.png";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr const char* kItemNotification = "ITEMINFO";
    static constexpr int kLatticeCount = 96;
    static constexpr int kColumns = 8;
    static constexpr int kRows = 3;
    static constexpr int kPerPage = kColumns * kRows;
    static constexpr float kPitch = 50.f;
    static constexpr float kViewWidth = 400.f;
    static constexpr float kViewHeight = 150.f;
    static constexpr float kViewX = 40.f;
    static constexpr float kViewY = 72.f;
    static constexpr int kLockTag = 999;
    static constexpr int kGridZOrder = 1;
    static constexpr int kLatticeDialogTag = 601;
    static constexpr std::uint32_t kGuideMission = 100010;
    static constexpr std::uint32_t kGuideItem = 11400158;
    // The tutorial steps that wait for a pet card's pop-up.
    static constexpr std::uint32_t kPetCardSteps[] = {25002, 100023};

    // A lattice's lower-left corner in the grid's container.
    static engine::Point latticePosition(int lattice);
    // The bag's items in lattice order: positions 100 to 195 of type ids
    // below 98000000, by type id, of equal ids the one later in the owned
    // list first; empty records (type id 0) fill the rest.
    static std::vector<SItemInfoToClient> gridItems(const std::vector<SItemInfoToClient>& owned);
    // Whether the way back leads to the area hub rather than the town.
    static bool backGoesToAreaHub();

    CommodityScene();
    ~CommodityScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void onExit() override;

    void updateBalances();
    void buildGrid();
    void onItemInfo(engine::Ref* object);

    void pressedButton(engine::Ref* sender);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void selectItem(engine::Ref* sender);
    void keyBackClicked() override;
    void labelRemoveCallback(engine::Node* node);

    // The pop-ups' host.
    void setForbidTouch(bool enable) override;
    void saleItem() override;
    void useItem() override;
    bool keepsFateStones() const override { return false; }

    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void scrollViewTouchEnded(engine::ScrollView* view) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    engine::ScrollView* getGrid() const { return m_grid; }
    const std::vector<engine::RefPtr<engine::MenuItem>>& getItemButtons() const { return m_itemButtons; }
    std::int32_t getSelectedPosition() const { return m_selectedPos; }
    std::uint32_t getGuideItem() const { return m_guideItem; }
    unsigned getCurrentPage() const { return m_currentPage; }
    bool isTouchOn() const { return m_bTouchOn; }
    const RequestOut& getRequest() const { return m_request; }

private:
    void buyLattice();
    void openLattice();
    void showBoxRewards(const GLOBAL_ITEM_DETAIL_INFO& box);
    void floatRewardText(const std::string& text, int index);
    void updatePageLabel();
    void applyGuide();

    engine::RefPtr<engine::Layer> m_lyrContainer;
    engine::RefPtr<engine::Menu> m_menu;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnEquip;
    engine::RefPtr<engine::LabelTTF> m_lblCoin;
    engine::RefPtr<engine::LabelTTF> m_lblGold;
    engine::RefPtr<engine::LabelTTF> m_lblPayGold;
    engine::RefPtr<engine::LabelTTF> m_lblPages;

    engine::ScrollView* m_grid = nullptr;  // in m_lyrContainer
    std::vector<engine::RefPtr<engine::MenuItem>> m_itemButtons;
    std::int32_t m_selectedPos = -1;
    GLOBAL_ITEM_DETAIL_INFO m_itemInHand;
    std::uint32_t m_guideItem = 0;
    std::uint16_t m_currentPage = 1;
    bool m_bTouchOn = true;
    RequestOut m_request;
};

using CommoditySceneLoader = CommodityScene::Loader;
