#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Scenes/ScreenScene.h"
#include "Scenes/Shops/TradeMessages.h"
#include "Widgets/IconBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

namespace coreframework {
class CFMessageReader;
}

// What the two goods pages of the trading house share (TradeEggScene and
// TradePetScene, each deriving through LayoutScreen<Page, TradeGoodsPageLayer>):
// six offers a page asked of the server, the selection layer of a tapped
// offer and its purchase, the good waiting in slot 0 with its pick-up and
// its detail layer, the tabs and the paging. The pages differ in their
// members' names, their page request and how an offer is shown and chosen.
//
// The page reads the trade list of GlobalData (kept by the dispatcher) at
// its start and after a successful purchase or pick-up, and takes an answer
// only while its request is out.
class TradeGoodsPageLayer : public LayoutLayer,
                            public coreframework::CFNetworkDelegate,
                            public IconBaseDelegate,
                            public coreframework::CFDialogDelegate,
                            public SysIntroductionBase {
public:
    static constexpr int kCellCount = static_cast<int>(trademsg::kPageSize);
    // The selected price while nothing is selected.
    static constexpr std::uint32_t kNoPrice = 0xffffffffu;
    static constexpr int kRechargeDialogTag = 701;

    // What tells one page from the other.
    struct Traits {
        const char* kind;          // the members' infix: "Egg" in m_menuEgg, m_btnEggList[0], m_lyrEggInfo
        const char* tabMember;     // the tab to the other goods page
        const char* tabScreen;     // and its screen
        std::uint8_t listRequest;  // the page request's id
        std::uint8_t listReply;    // and its answer's
    };

    explicit TradeGoodsPageLayer(const Traits& traits);
    ~TradeGoodsPageLayer() override;

    // Layout: the members both pages have, by the page's names.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // Every cell disabled and empty, the page label "0/0".
    void initData();
    // The stones.
    void updateAccount();
    // The good waiting in slot 0, if any, and the pick-up button.
    void updateGetCommodity();
    // Shows a page of offers (none: only clears the cells and writes the
    // page label); the empty ones go behind the others, in the page's copy.
    void updateGoodsList(const trademsg::TradeGoodToClient* records, int count);
    // The cells' callback.
    void selectGoodsCell(engine::Ref* sender);
    // True turns the two menus' touches off and shows the selection layer
    // (the opposite sense of the shops' switch); false the reverse.
    void setForbidTouch(bool forbid);
    // The bought pet's icon: its detail layer.
    void onIconSelected(IconBase* icon) override;
    // Opens the detail layer for a good or, with false, closes it.
    void updateGetCommodityInfo(const TradeGoodInfo* good, bool show);
    // "grade(value/maximum)" in the colour of the maximum's grade.
    static void setAbilityExLabel(engine::LabelTTF* label, std::uint16_t value, std::uint32_t maximum);

    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    // "是 " on the recharge question opens the recharge screen over the page.
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void keyBackClicked() override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A request still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    std::uint32_t getPageCount() const { return m_nPageCount; }
    std::uint32_t getPageIndex() const { return m_nPageIndex; }
    const std::array<trademsg::TradeGoodToClient, kCellCount>& getShownRecords() const { return m_records; }
    std::uint64_t getCellGoodsId(int cell) const;
    std::uint64_t getSelectedGoodsId() const { return m_nSelectedGoodsId; }
    std::uint32_t getSelectedPrice() const { return m_nSelectedPrice; }
    bool isPageOutstanding() const { return m_bPageOutstanding; }
    // The trade request out (8 or 9), or 0.
    std::uint8_t getTradeRequestOutstanding() const { return m_nTradeRequest; }

protected:
    // Fills cell i's icon holder, name and price for a filled offer.
    virtual void showCell(int cell, const trademsg::TradeGoodToClient& record) = 0;
    // A filled cell was tapped.
    virtual void onCellTapped(const trademsg::TradeGoodToClient& record) = 0;
    // Whether the selected offer can be bought now (the pet page waits for its record).
    virtual bool isSelectionComplete() const { return true; }
    // A category-32 message other than the page reply and the trade result.
    virtual void onPageMessage(const coreframework::CFMessageReader&) {}
    // After a purchase: the selection is forgotten.
    virtual void clearSelection();

    void requestPage();
    void showLoading();
    void showAlert(const std::string& message);
    void showTip(const std::string& text);
    // The name of one of the page's members: "m_menu" + the infix, and so on.
    std::string kindName(const char* prefix, const char* suffix = "") const;
    std::string cellName(const char* prefix, const char* suffix, int cell) const;

    const Traits m_traits;

    engine::RefPtr<engine::Menu> m_menu;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnTab;
    engine::RefPtr<engine::MenuItem> m_btnSale;
    engine::RefPtr<engine::MenuItem> m_btnPageUp;
    engine::RefPtr<engine::MenuItem> m_btnPageDown;
    engine::RefPtr<engine::MenuItem> m_btnRecv;
    engine::RefPtr<engine::Menu> m_menuGoods;
    std::array<engine::RefPtr<engine::MenuItem>, kCellCount> m_btnGoodsList;
    engine::RefPtr<engine::LabelTTF> m_lblPageNum;
    engine::RefPtr<engine::LabelTTF> m_lblGloden;
    engine::RefPtr<engine::LayerColor> m_lyrGoodsInfo;
    engine::RefPtr<engine::Node> m_ndIcon;
    engine::RefPtr<engine::MenuItem> m_btnBuy;
    engine::RefPtr<engine::MenuItem> m_btnCloseSelect;
    engine::RefPtr<engine::LabelTTF> m_lblName;
    engine::RefPtr<engine::LabelTTF> m_lblPrice;
    engine::RefPtr<engine::LabelTTF> m_lblSeries;
    engine::RefPtr<engine::Node> m_ndGetIcon;
    engine::RefPtr<engine::LabelTTF> m_lblGetTips;
    std::array<engine::RefPtr<engine::Node>, kCellCount> m_ndGoodsIcon;
    std::array<engine::RefPtr<engine::LabelTTF>, kCellCount> m_lblGoodsName;
    std::array<engine::RefPtr<engine::LabelTTF>, kCellCount> m_lblGoodsPrice;
    engine::RefPtr<engine::LayerColor> m_lyrGetInfo;
    engine::RefPtr<engine::Node> m_ndDetailIcon;
    engine::RefPtr<engine::MenuItem> m_btnCloseDetail;
    engine::RefPtr<engine::Layer> m_lyrNPCDetailInfo;
    engine::RefPtr<engine::LabelTTF> m_lblDetailName;
    engine::RefPtr<engine::LabelTTF> m_lblDetailSeries;
    engine::RefPtr<engine::LabelTTF> m_lblDetailPrice;
    engine::RefPtr<engine::LabelTTF> m_lblDetailHPEx;
    engine::RefPtr<engine::LabelTTF> m_lblDetailSPEx;
    engine::RefPtr<engine::LabelTTF> m_lblDetailAtkEx;
    engine::RefPtr<engine::LabelTTF> m_lblDetailDefEx;
    engine::RefPtr<engine::LabelTTF> m_lblDetailSpdEx;
    engine::RefPtr<engine::LabelTTF> m_lblDetailPcpEx;
    engine::RefPtr<engine::Layer> m_lyrEggDetailInfo;
    engine::RefPtr<engine::LabelTTF> m_lblDetailDesc;

    std::uint32_t m_nPageCount = 0;
    std::uint32_t m_nPageIndex = 0;
    std::array<trademsg::TradeGoodToClient, kCellCount> m_records{};
    std::array<std::uint64_t, kCellCount> m_cellGoodsId{};
    std::uint64_t m_nSelectedGoodsId = 0;
    std::uint32_t m_nSelectedPrice = kNoPrice;

private:
    void pickUp();
    void buy();
    void onPageReply(const coreframework::CFMessageReader& in);
    void onTradeResult(const coreframework::CFMessageReader& in);
    void leave();

    // The page request is out and its answer not yet in.
    bool m_bPageOutstanding = false;
    // The purchase (8) or pick-up (9) out, 0 for none.
    std::uint8_t m_nTradeRequest = 0;
};
