/*
 * Runs the screen that several shops share, differing in their Traits and in how they read and
 * price goods. updateCommodityList turns the goods into one page of cells; a tap goes through
 * selectCommodity, which records the row and place, to openPopUp. The pop-up calls back through
 * setForbidTouch and buyItem, and the answer comes in at onSocketDidReadData. m_bTouchGiven is
 * false while a pop-up holds the touches, and m_bPurchaseOutstanding is true while an answer is
 * awaited. Page turns change m_nPage first and rebuild the cells after the slide.
 */
#include "Scenes/Shops/CommodityShop.h"

#include <algorithm>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Shops/BuyCommodityScene.h"
#include "Scenes/Shops/BuyEquipScene.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Widgets/TipsDialog.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

constexpr const char* kTown = "MainScene";
constexpr const char* kFirstPage = "已经是第一页";
constexpr const char* kLastPage = "已经是最后一页";
constexpr const char* kVipNeeded = "需要VIP等级%u才能购买该物品!";
constexpr const char* kBought = "恭喜,购买成功!";

// Ids that stand for currencies, and 0, which stands for nothing.
bool isShownGoods(std::uint32_t itemType) {
    // The subtraction is unsigned, so an id below the base wraps to a huge number and passes.
    // Hidden are 98000000 to 99999999: 98000005 - 98000000 is 5, not above 999999, so that id is
    // left out.
    return itemType != 0 && itemType - 99000000u > 999999u && itemType - 98000000u > 999999u;
}

bool passesFilter(const GLOBAL_ITEM_DETAIL_INFO& goods, SHOP_COMMODITY_SELECT_TYPE filter) {
    switch (filter) {
        case SHOP_COMMODITY_SELECT_EQUIP:
            return goods.Subtype <= 4;
        case SHOP_COMMODITY_SELECT_BOOK:
            return goods.Subtype == 8;
        default:
            return true;
    }
}

enum class PopUpKind { None, Commodity, Equip };

PopUpKind popUpFor(std::uint32_t subtype) {
    switch (subtype) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
            return PopUpKind::Equip;
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 100:
        case 101:
        case 102:
        case 201:
        case 202:
            return PopUpKind::Commodity;
        default:
            // openPopUp does nothing for a subtype not listed, so a new one needs a case here
            // before it can be bought.
            return PopUpKind::None;
    }
}

}  // namespace

CommodityShopLayer::CommodityShopLayer(const Traits& traits)
    : m_traits(traits), m_arrCommodityMenu(engine::Array::create()) {
    CFNetwork::sharedNetwork()->addDelegate(this);
}

CommodityShopLayer::~CommodityShopLayer() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler CommodityShopLayer::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", CommodityShopLayer::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", CommodityShopLayer::pressedIntro);
    return nullptr;
}

bool CommodityShopLayer::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_menu", engine::Menu, m_menu);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblPageNum", engine::LabelTTF, m_lblPageNum);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPageUp", engine::MenuItem, m_btnPageUp);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPageDown", engine::MenuItem, m_btnPageDown);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCoinMall", engine::MenuItem, m_btnCoinMall);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnGlodMall", engine::MenuItem, m_btnGlodMall);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnDiscountMall", engine::MenuItem, m_btnDiscountMall);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnGlamourMall", engine::MenuItem, m_btnGlamourMall);
    return false;
}

void CommodityShopLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    setKeypadEnabled(true);
    // The cells' pictures and the badges.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    m_lyrCommodity = engine::Layer::create();
    m_lyrCommodity->setPosition(engine::Point(0, 0));
    addChild(m_lyrCommodity.get());
    // Needs the steps above: without the cell layer it returns at once, and the badges are looked
    // up among the loaded frames by name.
    updateCommodityList(m_eSelectType, m_nPage);
    updateBalances();
    // Read once: the tab stays as it is while the screen is shown.
    if (m_btnDiscountMall) m_btnDiscountMall->setVisible(GlobalData::sharedData()->getDiscountMallOpened());
    onShopLoaded();
}

// Rebuilds the page from freshly read goods. VIP levels and hot ids are gathered first, since the
// ordering and the badges look them up; then the goods are filtered, ordered and cut to the page.
// It adds to m_arrCommodityMenu without emptying it, so a caller that rebuilds must empty it
// first, as turnPageCallBack does.
void CommodityShopLayer::updateCommodityList(SHOP_COMMODITY_SELECT_TYPE filter, int page) {
    if (!m_lyrCommodity) return;
    m_lyrCommodity->removeAllChildrenWithCleanup(true);
    const Goods goods = readGoods();
    m_fDiscount = discountOf(goods);

    // The first row that lists a good decides what VIP level it needs.
    m_vipRequirements.clear();
    m_hotGoods.clear();
    for (const Row& row : goods.rows) {
        for (std::uint32_t id : row.items) m_vipRequirements.emplace(id, row.vipLevel);
        for (std::uint32_t id : row.hot) m_hotGoods.insert(id);
    }

    // These point into the local goods.items, so kept must not outlive goods.
    std::vector<const GLOBAL_ITEM_DETAIL_INFO*> kept;
    for (const GLOBAL_ITEM_DETAIL_INFO& item : goods.items)
        if (isShownGoods(item.itemTypeId) && passesFilter(item, filter)) kept.push_back(&item);
    // Hot goods first, each group in table order.
    std::stable_partition(kept.begin(), kept.end(),
                          [this](const GLOBAL_ITEM_DETAIL_INFO* item) { return isHot(item->itemTypeId); });
    m_nCommodityCount = static_cast<int>(kept.size());

    const int first = page * kPageSize;
    const int end = std::min(m_nCommodityCount, first + kPageSize);
    for (int i = std::max(first, 0); i < end; ++i) {
        const GLOBAL_ITEM_DETAIL_INFO& item = *kept[static_cast<std::size_t>(i)];
        SVCommodityCell* cell = SVCommodityCell::create(item, this, menu_selector(CommodityShopLayer::selectCommodity),
                                                        m_traits.costType, m_fDiscount);
        // A good without a cell still uses up its i, so its place on the page stays empty and the
        // others do not move.
        if (!cell) {
            engine::log("CommodityShopLayer: no cell for the good %u", item.itemTypeId);
            continue;
        }
        // The tag carries the item type id to selectCommodity, which casts it back.
        cell->setTag(static_cast<int>(item.itemTypeId));
        addBadges(cell, item.itemTypeId);
        // The column is taken from i itself and the line from the place on the page; the two agree
        // on later pages only while kPageSize is a multiple of kColumns.
        const int column = i % kColumns;
        const int line = (i % kPageSize) / kColumns;
        engine::Menu* menu = engine::Menu::createWithItem(cell);
        menu->setPosition(engine::Point(column * kCellStepX + kCellLeft, (2 - line) * kCellStepY + kCellBottom));
        // A page built while a pop-up is open takes no touches either.
        menu->setTouchEnabled(m_bTouchGiven);
        m_lyrCommodity->addChild(menu);
        m_arrCommodityMenu->addObject(menu);
    }
    updatePageNumber();
}

void CommodityShopLayer::addBadges(SVCommodityCell* cell, std::uint32_t itemType) const {
    if (vipRequirement(itemType) != 0) {
        if (engine::Sprite* badge = engine::Sprite::createWithSpriteFrameName(kVipBadgeFrame)) {
            const engine::Size size = badge->getContentSize();
            // At the right edge a cell 200 wide and a badge 40 wide give x = 180, half a badge in
            // from the edge; the other place gives x = 40, whatever the cell's width.
            const float x = m_traits.vipBadge == VipBadgePlace::RightEdge
                                ? cell->getContentSize().width - size.width / 2
                                : size.width;
            badge->setPosition(engine::Point(x, size.height * 3 / 4));
            cell->addChild(badge);
        }
    }
    if (isHot(itemType)) {
        if (engine::Sprite* badge = engine::Sprite::createWithSpriteFrameName(kHotBadgeFrame)) {
            const engine::Size size = badge->getContentSize();
            badge->setPosition(engine::Point(size.width / 2, size.height * 7 / 6));
            cell->addChild(badge);
        }
    }
}

std::uint32_t CommodityShopLayer::vipRequirement(std::uint32_t itemType) const {
    const auto found = m_vipRequirements.find(itemType);
    return found == m_vipRequirements.end() ? 0 : found->second;
}

bool CommodityShopLayer::isHot(std::uint32_t itemType) const { return m_hotGoods.count(itemType) != 0; }

// The division rounds toward zero: 2 * kPageSize goods make 2 pages and one more makes 3. With no
// goods, -1 / kPageSize is 0 for a page size above 1, so the label still counts one page.
void CommodityShopLayer::updatePageNumber() {
    if (m_lblPageNum)
        m_lblPageNum->setString(engine::formatString("%d / %d", m_nPage + 1, (m_nCommodityCount - 1) / kPageSize + 1));
}

void CommodityShopLayer::selectCommodity(engine::Ref* sender) {
    auto* cell = dynamic_cast<engine::Node*>(sender);
    if (!cell) return;
    const auto itemType = static_cast<std::uint32_t>(cell->getTag());

    const std::uint32_t required = vipRequirement(itemType);
    // Level 3 is enough for a good that needs 3; level 2 brings the alert and no pop-up. A good
    // that no row lists needs 0.
    if (required > GlobalData::sharedData()->getAccountInfo().vipLevel) {
        showAlert(engine::formatString(kVipNeeded, required));
        return;
    }

    // The last row and the last place in it that list the good.
    const Goods goods = readGoods();
    // The page keeps no row for its cells, so the tables are searched again. The search runs to
    // the end and later matches overwrite earlier ones: a last row with the items A, B, A gives
    // index 2 for A. buyItem later sends this row id and index.
    const Row* selected = nullptr;
    for (const Row& row : goods.rows) {
        for (std::size_t j = 0; j < row.items.size(); ++j) {
            if (row.items[j] != itemType) continue;
            selected = &row;
            m_nSelectShopID = row.id;
            m_nSelectIndex = static_cast<std::uint32_t>(j);
        }
    }

    SItemInfoToClient owned{};
    owned.itemType = itemType;
    owned.strengthenLevel = 0;
    GLOBAL_ITEM_DETAIL_INFO detail = GlobalData::sharedData()->getItemDetailInfo(owned);
    // Pricing comes before openPopUp because the pop-up keeps its own copy of the detail and
    // checks the cost in that copy.
    if (selected) priceGoods(detail, *selected, m_nSelectIndex);
    openPopUp(detail);
}

void CommodityShopLayer::openPopUp(const GLOBAL_ITEM_DETAIL_INFO& detail) {
    const PopUpKind kind = popUpFor(detail.Subtype);
    if (kind == PopUpKind::None) return;
    engine::Scene* node = kind == PopUpKind::Equip ? BuyEquipScene::scene() : BuyCommodityScene::scene();
    // An unreadable layout leaves the scene empty; returning here, before setForbidTouch, keeps
    // the shop usable.
    if (!node || node->getChildrenCount() == 0) return;
    if (kind == PopUpKind::Equip) {
        auto* popUp = dynamic_cast<BuyEquipScene*>(node->getChildAt(0));
        if (!popUp) return;
        popUp->setEquipInfo(detail, m_traits.consumption);
    } else {
        auto* popUp = dynamic_cast<BuyCommodityScene*>(node->getChildAt(0));
        if (!popUp) return;
        popUp->setItemInfo(detail, m_traits.consumption);
    }
    // The touches go off only once the pop-up is ready, since it is the pop-up that gives them
    // back on buy or close.
    setForbidTouch(false);
    addChild(node, kPopUpZOrder);
}

// The state is also kept in m_bTouchGiven, for cells built later and for the back key.
void CommodityShopLayer::setForbidTouch(bool enabled) {
    m_bTouchGiven = enabled;
    if (m_menu) m_menu->setEnabled(enabled);
    for (engine::Ref* object : *m_arrCommodityMenu)
        if (auto* menu = dynamic_cast<engine::Menu*>(object)) menu->setTouchEnabled(enabled);
}

void CommodityShopLayer::buyItem(int count) {
    itemmsg::sendBuyItem(m_traits.requestShop, m_nSelectShopID, m_nSelectIndex, static_cast<std::uint32_t>(count));
    // Without this flag onSocketDidReadData ignores the item result; with it, one full result
    // settles the purchase and takes the loading dialog down.
    m_bPurchaseOutstanding = true;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

// Shows the move to a later page: the layer goes to -kSlideOut, jumps to kSlideIn in no time and
// slides back to 0. The cells are swapped in the callback, after the last move. pageDown is the
// mirror image, for an earlier page.
void CommodityShopLayer::pageUp() {
    if (!m_lyrCommodity) return;
    m_lyrCommodity->runAction(engine::Sequence::create(
        engine::MoveTo::create(kSlideTime, engine::Point(-kSlideOut, 0)),
        engine::MoveTo::create(0.f, engine::Point(kSlideIn, 0)),
        engine::MoveTo::create(kSlideTime, engine::Point(0, 0)),
        engine::CallFunc::create(this, callfunc_selector(CommodityShopLayer::turnPageCallBack))));
}

void CommodityShopLayer::pageDown() {
    if (!m_lyrCommodity) return;
    m_lyrCommodity->runAction(engine::Sequence::create(
        engine::MoveTo::create(kSlideTime, engine::Point(kSlideOut, 0)),
        engine::MoveTo::create(0.f, engine::Point(-kSlideIn, 0)),
        engine::MoveTo::create(kSlideTime, engine::Point(0, 0)),
        engine::CallFunc::create(this, callfunc_selector(CommodityShopLayer::turnPageCallBack))));
}

void CommodityShopLayer::turnPageCallBack() {
    m_arrCommodityMenu->removeAllObjects();
    updateCommodityList(m_eSelectType, m_nPage);
}

void CommodityShopLayer::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnClose.get())) return leave();
    for (const Tab& tab : tabs()) {
        if (!press.is(tab.button)) continue;
        SceneManager::sharedManager()->replaceScene(tab.screen, false, nullptr);
        return;
    }
    if (press.is(m_btnPageUp.get())) {
        if (m_nPage == 0) return showAlert(kFirstPage);
        // The page changes before the slide because turnPageCallBack reads m_nPage when the slide
        // ends.
        --m_nPage;
        pageDown();
    } else if (press.is(m_btnPageDown.get())) {
        if (m_nPage == (m_nCommodityCount - 1) / kPageSize) return showAlert(kLastPage);
        ++m_nPage;
        pageUp();
    }
}

void CommodityShopLayer::keyBackClicked() {
    // The open pop-up hears the key too and closes itself.
    if (!m_bTouchGiven) return;
    leave();
}

void CommodityShopLayer::leave() { SceneManager::sharedManager()->replaceScene(kTown, true, nullptr); }

void CommodityShopLayer::showTip(const std::string& text) { TipsDialog::sharedTipsDialog(text)->show(this); }

void CommodityShopLayer::showAlert(const std::string& message) { coreframework::CFDialog::showAlert(this, message); }

void CommodityShopLayer::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    // After a disconnect no answer is awaited, so a late item result is ignored.
    m_bPurchaseOutstanding = false;
}

void CommodityShopLayer::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    if (!in.is(itemmsg::kDataCategory, itemmsg::kItemResult)) return onShopMessage(in);
    if (!m_bPurchaseOutstanding) return;
    // The size is checked before the fields are read. A short message leaves the purchase
    // outstanding, so a full one can still settle it.
    if (!in.has(itemmsg::kItemResultSize)) {
        engine::log("%s: item result of %zu bytes dropped", getClassName().c_str(), in.length());
        return;
    }
    m_bPurchaseOutstanding = false;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    if (in.u32(itemmsg::kItemOperationAt) != itemmsg::ITEM_HANDLE_BUY) return;
    // Any result but success shows the shop's own refusal text, and the balances are redrawn on
    // success alone.
    if (in.u32(itemmsg::kItemResultAt) != itemmsg::ITEM_HANDLE_SUCCESS) return showTip(m_traits.refusalTip);
    showTip(kBought);
    updateBalances();
}
