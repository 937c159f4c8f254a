#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/DetailRecords.h"
#include "Lists/SVCommodityCell.h"
#include "Scenes/ItemMessages.h"
#include "Scenes/ScreenScene.h"
#include "Scenes/Shops/BuySceneDelegate.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/base/Array.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

namespace coreframework {
class CFMessageReader;
}

// Which goods a shop lists (no control of the shops changes it from 0).
enum SHOP_COMMODITY_SELECT_TYPE : int {
    SHOP_COMMODITY_SELECT_ALL = 0,
    SHOP_COMMODITY_SELECT_EQUIP = 1,  // "Subtype" 0 to 4
    SHOP_COMMODITY_SELECT_BOOK = 2,   // "Subtype" 8
};

// What the four shops share: the goods grid of nine cells a page with hot
// goods first and their badges, the paging and its slide, the tabs, the
// touch switch, the tap that opens a purchase pop-up after the VIP gate, the
// purchase request and its answer. Each shop says where its goods come from
// and how it prices and labels them (ShopScene, MallScene,
// DiscountMallScene, GlamourShopScene); it derives through
// LayoutScreen<Shop, CommodityShopLayer>.
//
// Nothing is cached between builds: every grid build and every tap reads the
// goods afresh from GlobalData, and the server decides every purchase.
class CommodityShopLayer : public LayoutLayer,
                           public coreframework::CFNetworkDelegate,
                           public SysIntroductionBase,
                           public BuySceneDelegate {
public:
    static constexpr int kPageSize = 9;
    static constexpr int kColumns = 3;
    // Cell i of a page stands at (column * 142 + 98, (2 - row) * 52 + 90).
    static constexpr float kCellLeft = 98.f;
    static constexpr float kCellBottom = 90.f;
    static constexpr float kCellStepX = 142.f;
    static constexpr float kCellStepY = 52.f;
    // A page slides out this far, jumps to the other side and slides back in.
    static constexpr float kSlideOut = 524.f;
    static constexpr float kSlideIn = 338.f;
    static constexpr float kSlideTime = 0.1f;
    // Over the grid and the layout's nodes.
    static constexpr int kPopUpZOrder = 100;
    // The cells' pictures and the badges.
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kVipBadgeFrame = "Shop_imgVipLabel.png";
    static constexpr const char* kHotBadgeFrame = "Mall_imgHotSaleLabel.png";

    // Where a shop's VIP badge stands in its cells.
    enum class VipBadgePlace {
        RightEdge,   // (cell width - badge width / 2, badge height * 3 / 4)
        BadgeWidth,  // (badge width, badge height * 3 / 4)
    };
    // What tells one shop from another.
    struct Traits {
        GLOBAL_CONSUMPTION_TYPE consumption;
        itemmsg::BUY_ITEM_SHOP requestShop;
        BUY_COMMODITY_COST_TYPE costType;
        const char* refusalTip;  // a result other than 0
        VipBadgePlace vipBadge;
    };
    // One table row of a shop's tab.
    struct Row {
        std::uint32_t id = 0;
        std::uint32_t vipLevel = 0;  // needed to buy its goods
        std::vector<std::uint32_t> items;
        std::vector<std::uint32_t> hot;
        std::vector<std::uint32_t> prices;  // the glamour shop's, by position
        std::uint32_t discount = 100;       // percent
    };
    // The rows, and the goods they offer row after row in list order.
    struct Goods {
        std::vector<Row> rows;
        std::vector<GLOBAL_ITEM_DETAIL_INFO> items;
    };
    // A tab button and the screen it replaces this one with.
    struct Tab {
        engine::MenuItem* button;
        const char* screen;
    };

    explicit CommodityShopLayer(const Traits& traits);
    ~CommodityShopLayer() override;

    // Layout: the members every shop has; a shop binds its labels first.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // Rebuilds the shown page for a filter.
    void updateCommodityList(SHOP_COMMODITY_SELECT_TYPE filter, int page);
    void updateCommodityList(SHOP_COMMODITY_SELECT_TYPE filter) { updateCommodityList(filter, m_nPage); }
    void updatePageNumber();
    // The goods cells' tap.
    void selectCommodity(engine::Ref* sender);
    void setForbidTouch(bool enabled) override;
    void buyItem(int count) override;
    // The slides that bring in the next and the previous page; either ends in turnPageCallBack.
    void pageUp();
    void pageDown();
    void turnPageCallBack();
    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    // Leaves for the town, except while a pop-up has the touches.
    void keyBackClicked() override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A purchase still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    int getPage() const { return m_nPage; }
    int getCommodityCount() const { return m_nCommodityCount; }
    std::uint32_t getSelectShopID() const { return m_nSelectShopID; }
    std::uint32_t getSelectIndex() const { return m_nSelectIndex; }
    float getDiscount() const { return m_fDiscount; }
    bool isPurchaseOutstanding() const { return m_bPurchaseOutstanding; }
    bool isTouchGiven() const { return m_bTouchGiven; }
    engine::Layer* getCommodityLayer() const { return m_lyrCommodity.get(); }
    // The menus of the shown cells, one cell each.
    engine::Array* getCommodityMenus() const { return m_arrCommodityMenu.get(); }
    // The VIP level a good needs (0: none), by the first row listing it.
    std::uint32_t vipRequirement(std::uint32_t itemType) const;
    bool isHot(std::uint32_t itemType) const;

protected:
    // The shop's rows and goods, read afresh.
    virtual Goods readGoods() const = 0;
    // The factor the cells show their prices with.
    virtual float discountOf(const Goods&) const { return 1.f; }
    // The balance labels (the silver shop's updateCoin, the malls' updateGlod).
    virtual void updateBalances() = 0;
    // The tab buttons in the order they are tested.
    virtual std::vector<Tab> tabs() const = 0;
    // The price the pop-up checks, when it is not the item table's: a good
    // at `index` of `row`.
    virtual void priceGoods(GLOBAL_ITEM_DETAIL_INFO&, const Row&, std::size_t) const {}
    // The shop's own steps at the end of loading.
    virtual void onShopLoaded() {}
    // A game message other than the purchase result.
    virtual void onShopMessage(const coreframework::CFMessageReader&) {}

    void showTip(const std::string& text);
    void showAlert(const std::string& message);

    engine::RefPtr<engine::Menu> m_menu;
    engine::RefPtr<engine::LabelTTF> m_lblPageNum;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnPageUp;
    engine::RefPtr<engine::MenuItem> m_btnPageDown;
    engine::RefPtr<engine::MenuItem> m_btnCoinMall;
    engine::RefPtr<engine::MenuItem> m_btnGlodMall;
    engine::RefPtr<engine::MenuItem> m_btnDiscountMall;
    engine::RefPtr<engine::MenuItem> m_btnGlamourMall;

private:
    void addBadges(SVCommodityCell* cell, std::uint32_t itemType) const;
    void openPopUp(const GLOBAL_ITEM_DETAIL_INFO& detail);
    void leave();

    const Traits m_traits;
    int m_nPage = 0;
    int m_nCommodityCount = 0;
    std::uint32_t m_nSelectShopID = 0;
    std::uint32_t m_nSelectIndex = 0;
    SHOP_COMMODITY_SELECT_TYPE m_eSelectType = SHOP_COMMODITY_SELECT_ALL;
    float m_fDiscount = 1.f;
    engine::RefPtr<engine::Layer> m_lyrCommodity;
    engine::RefPtr<engine::Array> m_arrCommodityMenu;
    // By item type id, from the last grid build.
    std::unordered_map<std::uint32_t, std::uint32_t> m_vipRequirements;
    std::unordered_set<std::uint32_t> m_hotGoods;
    bool m_bTouchGiven = true;
    // (21,8) is out and (21,17) not yet in.
    bool m_bPurchaseOutstanding = false;
};
