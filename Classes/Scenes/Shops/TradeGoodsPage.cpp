/*
 * Runs a trading-house page: it requests a page of offers, draws them into a fixed set of cells,
 * and handles buying an offer and picking up the bought good. Subclasses supply traits, cell
 * drawing and the tap reaction, while button presses and socket messages enter here. Page requests
 * are tracked by m_bPageOutstanding and trades by m_nTradeRequest; a reply that matches neither is
 * ignored, because other screens' answers arrive on the same connection. A bought good waits in
 * slot 0 of GlobalData's trade list, and it has to be picked up before another purchase is sent.
 */
#include "Scenes/Shops/TradeGoodsPage.h"

#include <algorithm>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Shops/TradeLabels.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Widgets/TipsDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using trademsg::TradeGoodToClient;
using namespace tradelabels;

namespace {

constexpr const char* kTown = "MainScene";
constexpr const char* kSalePage = "TradeSaleScene";
constexpr const char* kRechargeScreen = "VipScene";
constexpr const char* kFirstPage = "已经是第一页！";
constexpr const char* kLastPage = "已经是最后一页！";
constexpr const char* kPetsFull = "NPC位置已满";
constexpr const char* kBagFull = "背包已满";
constexpr const char* kPickUpFirst = "请先领取后再购买!";
constexpr const char* kStonesShort = "您的仙石不足,是否充值？ ";
constexpr const char* kNo = "否 ";
constexpr const char* kYes = "是 ";
constexpr const char* kDone = "恭喜,操作成功!";
constexpr const char* kLookFailed = "查看失败!";
constexpr const char* kGoodGone = "商品已被买走或者卖家取消寄售!";
constexpr const char* kSystemError = "系统错误!";

// Purchases are checked against bought gold alone; gift gold does not count here.
std::uint32_t stones() { return GlobalData::sharedData()->getAccountInfo().boughtGold; }

// The first record of the trade list in slot 0: the bought good waiting.
bool boughtGood(TradeGoodInfo& out) {
    // Leaves out untouched when no record is in the slot, so callers must test the result before
    // using it.
    for (const TradeGoodInfo& good : GlobalData::sharedData()->getTradeList()) {
        if (good.slot != trademsg::kBoughtSlot) continue;
        out = good;
        return true;
    }
    return false;
}

}  // namespace

// The network object is shared and outlives the page, so the registration made here has to be
// undone in the destructor, or messages would be delivered to a destroyed page.
TradeGoodsPageLayer::TradeGoodsPageLayer(const Traits& traits) : m_traits(traits) {
    CFNetwork::sharedNetwork()->addDelegate(this);
}

TradeGoodsPageLayer::~TradeGoodsPageLayer() { CFNetwork::sharedNetwork()->removeDelegate(this); }

// Puts the page's kind between the two parts. With kind "Egg", "select" and "Cell" give
// "selectEggCell".
std::string TradeGoodsPageLayer::kindName(const char* prefix, const char* suffix) const {
    return std::string(prefix) + m_traits.kind + suffix;
}

// Adds the cell index in brackets: with kind "Egg", "m_btn", "List" and 0 give "m_btnEggList[0]".
// The layout's member names must match this exactly to be bound.
std::string TradeGoodsPageLayer::cellName(const char* prefix, const char* suffix, int cell) const {
    return kindName(prefix, suffix) + "[" + std::to_string(cell) + "]";
}

engine::SEL_MenuHandler TradeGoodsPageLayer::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", TradeGoodsPageLayer::pressedButton);
    // The handler name depends on the kind, so every page's layout can use its own name for the
    // same method.
    LAYOUT_MENU_SELECTOR(this, kindName("select", "Cell"), TradeGoodsPageLayer::selectGoodsCell);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", TradeGoodsPageLayer::pressedIntro);
    return nullptr;
}

bool TradeGoodsPageLayer::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    using engine::LabelTTF;
    using engine::MenuItem;
    LAYOUT_ASSIGN_MEMBER(this, "m_menu", engine::Menu, m_menu);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", MenuItem, m_btnClose);
    // The traits name the button to the neighbouring tab; on the egg page it is "m_btnPet".
    LAYOUT_ASSIGN_MEMBER(this, m_traits.tabMember, MenuItem, m_btnTab);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSale", MenuItem, m_btnSale);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPageUp", MenuItem, m_btnPageUp);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPageDown", MenuItem, m_btnPageDown);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnRecv", MenuItem, m_btnRecv);
    LAYOUT_ASSIGN_MEMBER(this, kindName("m_menu"), engine::Menu, m_menuGoods);
    for (int i = 0; i < kCellCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        LAYOUT_ASSIGN_MEMBER(this, cellName("m_btn", "List", i), MenuItem, m_btnGoodsList[at]);
        LAYOUT_ASSIGN_MEMBER(this, cellName("m_nd", "Icon", i), engine::Node, m_ndGoodsIcon[at]);
        LAYOUT_ASSIGN_MEMBER(this, cellName("m_lbl", "Name", i), LabelTTF, m_lblGoodsName[at]);
        LAYOUT_ASSIGN_MEMBER(this, cellName("m_lbl", "Price", i), LabelTTF, m_lblGoodsPrice[at]);
    }
    LAYOUT_ASSIGN_MEMBER(this, "m_lblPageNum", LabelTTF, m_lblPageNum);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGloden", LabelTTF, m_lblGloden);
    LAYOUT_ASSIGN_MEMBER(this, kindName("m_lyr", "Info"), engine::LayerColor, m_lyrGoodsInfo);
    LAYOUT_ASSIGN_MEMBER(this, "m_ndIcon", engine::Node, m_ndIcon);
    LAYOUT_ASSIGN_MEMBER(this, kindName("m_btnBuy"), MenuItem, m_btnBuy);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCloseSelect", MenuItem, m_btnCloseSelect);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblName", LabelTTF, m_lblName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblPrice", LabelTTF, m_lblPrice);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSeries", LabelTTF, m_lblSeries);
    LAYOUT_ASSIGN_MEMBER(this, "m_ndGetIcon", engine::Node, m_ndGetIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGetTips", LabelTTF, m_lblGetTips);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrGetInfo", engine::LayerColor, m_lyrGetInfo);
    LAYOUT_ASSIGN_MEMBER(this, "m_ndDetailIcon", engine::Node, m_ndDetailIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCloseDetail", MenuItem, m_btnCloseDetail);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrNPCDetailInfo", engine::Layer, m_lyrNPCDetailInfo);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDetailName", LabelTTF, m_lblDetailName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDetailSeries", LabelTTF, m_lblDetailSeries);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDetailPrice", LabelTTF, m_lblDetailPrice);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDetailHPEx", LabelTTF, m_lblDetailHPEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDetailSPEx", LabelTTF, m_lblDetailSPEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDetailAtkEx", LabelTTF, m_lblDetailAtkEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDetailDefEx", LabelTTF, m_lblDetailDefEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDetailSpdEx", LabelTTF, m_lblDetailSpdEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDetailPcpEx", LabelTTF, m_lblDetailPcpEx);
    // This name is fixed, unlike the kindName ones: the waiting good may be a pet or an item on
    // either page, so both detail layers are bound here.
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrEggDetailInfo", engine::Layer, m_lyrEggDetailInfo);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDetailDesc", LabelTTF, m_lblDetailDesc);
    return false;
}

// The order matters: the cells are blanked and the labels given their resting state first, then
// the balance and the waiting good are shown from local data, and the server is asked for the
// first page last.
void TradeGoodsPageLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    initData();
    updateAccount();
    updateGetCommodity();
    updateGoodsList(nullptr, 0);
    requestPage();
}

void TradeGoodsPageLayer::initData() {
    for (std::size_t i = 0; i < m_btnGoodsList.size(); ++i) {
        if (m_btnGoodsList[i]) m_btnGoodsList[i]->setEnabled(false);
        setShown(m_ndGoodsIcon[i].get(), false);
        setShown(m_lblGoodsName[i].get(), false);
        setShown(m_lblGoodsPrice[i].get(), false);
    }
    setShown(m_lblGetTips.get(), false);
    setText(m_lblPageNum.get(), "0/0");
}

void TradeGoodsPageLayer::updateAccount() { setText(m_lblGloden.get(), engine::formatString("%u", stones())); }

// Rebuilds the pick-up corner from the trade list. Everything is first cleared and the button
// disabled, so the early return for an empty slot leaves nothing of an earlier good behind.
void TradeGoodsPageLayer::updateGetCommodity() {
    clearHolder(m_ndGetIcon.get());
    setShown(m_lblGetTips.get(), false);
    if (m_btnRecv) m_btnRecv->setEnabled(false);
    TradeGoodInfo good{};
    if (!boughtGood(good)) return;

    GlobalData* data = GlobalData::sharedData();
    const std::uint32_t type = trademsg::typeOf(good.good);
    IconBase* icon = nullptr;
    if (trademsg::isPet(good.good)) {
        // Pet number 0: the icon opens no pet detail, the tap reaches onIconSelected.
        icon = NPCIcon::create(recordText(data->getNPCInfo(type).Icon_for), 0, NPCIcon::kNotOwned);
        if (icon) icon->setDelegate(this);
    } else {
        icon = ItemIcon::create(recordText(data->getItemInfo(type).Icon_for), type, ItemIcon::kNotOwned);
    }
    placeInHolder(m_ndGetIcon.get(), icon);
    setShown(m_lblGetTips.get(), true);
    if (m_btnRecv) m_btnRecv->setEnabled(true);
}

// Redraws the whole page. All cells are blanked before anything is filled in, so null records or a
// count of 0 serve to show an empty page with an up-to-date page label.
void TradeGoodsPageLayer::updateGoodsList(const TradeGoodToClient* records, int count) {
    for (std::size_t i = 0; i < m_btnGoodsList.size(); ++i) {
        clearHolder(m_ndGoodsIcon[i].get());
        if (m_btnGoodsList[i]) m_btnGoodsList[i]->setEnabled(false);
        setShown(m_ndGoodsIcon[i].get(), false);
        setShown(m_lblGoodsName[i].get(), false);
        setShown(m_lblGoodsPrice[i].get(), false);
    }
    // The index counts from 0 and the label from 1: index 0 of 3 pages reads "1/3".
    setText(m_lblPageNum.get(),
            m_nPageCount > 0 ? engine::formatString("%u/%u", m_nPageIndex + 1, m_nPageCount) : std::string("0/0"));
    // Page-up is switched off on the first page, while page-down stays enabled and is checked when
    // pressed.
    if (m_btnPageUp) m_btnPageUp->setEnabled(m_nPageIndex != 0);
    if (!records || count <= 0) return;
    // Caps the count to the size of the local array, which the copy below would otherwise overrun.
    count = std::min(count, kCellCount);

    // The page's own copy: the message the other receivers get stays as it came.
    std::array<TradeGoodToClient, kCellCount> page{};
    std::copy(records, records + count, page.begin());
    // The empty records behind the others, which keep their order.
    std::stable_partition(page.begin(), page.begin() + count,
                          [](const TradeGoodToClient& record) { return record.goodsId != 0; });

    // Old records go first; with fewer new ones, a tap could otherwise still find an offer from
    // the previous page.
    m_records = {};
    for (int p = 0; p < count; ++p) {
        const auto at = static_cast<std::size_t>(p);
        m_records[at] = page[at];
        // A record whose good has type 0 leaves its cell hidden and disabled, as set above.
        if (trademsg::typeOf(page[at].good) != 0) {
            showCell(p, page[at]);
            setShown(m_ndGoodsIcon[at].get(), true);
            setShown(m_lblGoodsName[at].get(), true);
            setShown(m_lblGoodsPrice[at].get(), true);
            if (m_btnGoodsList[at]) m_btnGoodsList[at]->setEnabled(true);
        }
        // The tag is the cell's position, and selectGoodsCell uses it to look up the id stored
        // beside it. Both are set after the reordering, so they agree with what the cell shows.
        m_cellGoodsId[at] = page[at].goodsId;
        if (m_btnGoodsList[at]) m_btnGoodsList[at]->setTag(p);
    }
}

// Answers 0 for a cell outside the range, the same value an empty record has, so callers need one
// test for both.
std::uint64_t TradeGoodsPageLayer::getCellGoodsId(int cell) const {
    return cell >= 0 && cell < kCellCount ? m_cellGoodsId[static_cast<std::size_t>(cell)] : 0;
}

// Goes from the button's tag to the goods id and from there to the record, which the subclass
// receives. A sender that is not a node, or a cell without a good, does nothing.
void TradeGoodsPageLayer::selectGoodsCell(engine::Ref* sender) {
    auto* cell = dynamic_cast<engine::Node*>(sender);
    if (!cell) return;
    const int tag = cell->getTag();
    engine::log("Button tag: %d", tag);
    const std::uint64_t goodsId = getCellGoodsId(tag);
    if (goodsId == 0) return;
    for (const TradeGoodToClient& record : m_records) {
        if (record.goodsId != goodsId) continue;
        onCellTapped(record);
        return;
    }
}

// Opens or closes the selection layer together with the touch state of the two menus. They must
// change as a pair: with the layer up, the buttons beneath it would otherwise still react.
void TradeGoodsPageLayer::setForbidTouch(bool forbid) {
    if (m_menu) m_menu->setTouchEnabled(!forbid);
    if (m_menuGoods) m_menuGoods->setTouchEnabled(!forbid);
    setShown(m_lyrGoodsInfo.get(), forbid);
}

// The list is read again at the tap, so the detail shows what is waiting now; if the slot has been
// emptied, nothing opens.
void TradeGoodsPageLayer::onIconSelected(IconBase*) {
    TradeGoodInfo good{};
    if (boughtGood(good)) updateGetCommodityInfo(&good, true);
}

// Shows or hides the detail layer of the waiting good, blocking both menus while it is up. Hiding
// needs no good, so pressedButton passes null.
void TradeGoodsPageLayer::updateGetCommodityInfo(const TradeGoodInfo* good, bool show) {
    setShown(m_lyrGetInfo.get(), show);
    if (m_menu) m_menu->setTouchEnabled(!show);
    if (m_menuGoods) m_menuGoods->setTouchEnabled(!show);
    if (!show || !good) return;

    for (engine::LabelTTF* label :
         {m_lblDetailName.get(), m_lblDetailSeries.get(), m_lblDetailPrice.get(), m_lblDetailHPEx.get(),
          m_lblDetailSPEx.get(), m_lblDetailAtkEx.get(), m_lblDetailDefEx.get(), m_lblDetailSpdEx.get(),
          m_lblDetailPcpEx.get(), m_lblDetailDesc.get()})
        setText(label, "");
    // Both kinds of detail start hidden, so a pet shown after an item, or the reverse, does not
    // leave the other layer on screen.
    setShown(m_lyrNPCDetailInfo.get(), false);
    setShown(m_lyrEggDetailInfo.get(), false);
    clearHolder(m_ndDetailIcon.get());

    GlobalData* data = GlobalData::sharedData();
    const std::uint32_t type = trademsg::typeOf(good->good);
    const std::string price = priceLine(good->price);
    if (trademsg::isPet(good->good)) {
        setShown(m_lyrNPCDetailInfo.get(), true);
        const GLOBAL_NPC_INFO pet = data->getNPCInfo(type);
        placeInHolder(m_ndDetailIcon.get(), NPCIcon::create(recordText(pet.Icon_for), pet.npctype, NPCIcon::kNotOwned));
        setColouredText(m_lblDetailName.get(), recordText(pet.name), qualityColor(pet.Qual));
        setText(m_lblDetailSeries.get(), seriesLine(pet.Series));
        setText(m_lblDetailPrice.get(), price);
        // The labels must stand in the order of the aptitude constants, since the loop below uses
        // those as indices, from APTITUDE_HP to APTITUDE_SPEED.
        engine::LabelTTF* const labels[] = {m_lblDetailHPEx.get(), m_lblDetailSPEx.get(), m_lblDetailAtkEx.get(),
                                            m_lblDetailDefEx.get(), m_lblDetailSpdEx.get()};
        for (int i = APTITUDE_HP; i <= APTITUDE_SPEED; ++i)
            setAbilityExLabel(labels[i], good->aptitude[i], good->aptitudeLimit[i]);
        // Perception is handled apart from the loop because its maximum comes from the pet's table
        // row, not from the good's own limits.
        setAbilityExLabel(m_lblDetailPcpEx.get(), good->aptitude[APTITUDE_PERCEPTION], pet.Perc_Qual_Max);
        return;
    }
    setShown(m_lyrEggDetailInfo.get(), true);
    const GLOBAL_ITEM_INFO item = data->getItemInfo(type);
    const GLOBAL_NPC_INFO hatches = data->getNPCInfo(item.D_value);
    placeInHolder(m_ndDetailIcon.get(), ItemIcon::create(recordText(item.Icon_for), type, ItemIcon::kNotOwned));
    setColouredText(m_lblDetailName.get(), recordText(item.Name), qualityColor(item.Qual));
    setText(m_lblDetailPrice.get(), price);
    setText(m_lblDetailSeries.get(), seriesLine(hatches.Series));
    setText(m_lblDetailDesc.get(), recordText(item.Overview));
}

void TradeGoodsPageLayer::setAbilityExLabel(engine::LabelTTF* label, std::uint16_t value, std::uint32_t maximum) {
    tradelabels::setAbilityExLabel(label, value, maximum);
}

// One handler serves all the buttons and tells them apart by comparing the press with the bound
// members. A press that ButtonPress does not accept is dropped.
void TradeGoodsPageLayer::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    engine::log("Button tag: %d", tag);
    if (press.is(m_btnClose)) {
        leave();
    } else if (press.is(m_btnTab)) {
        SceneManager::sharedManager()->replaceScene(m_traits.tabScreen, false, nullptr);
    } else if (press.is(m_btnSale)) {
        SceneManager::sharedManager()->replaceScene(kSalePage, false, nullptr);
    } else if (press.is(m_btnPageUp)) {
        if (m_nPageIndex == 0) return showAlert(kFirstPage);
        // The index moves before the request because requestPage sends whatever m_nPageIndex
        // holds. The cells keep the old page until the reply arrives.
        --m_nPageIndex;
        requestPage();
    } else if (press.is(m_btnPageDown)) {
        // Index 2 of 3 pages stops here, as 2 + 1 is not below 3. A count of 0, before any reply
        // has come, stops here too.
        if (m_nPageIndex + 1 >= m_nPageCount) return showAlert(kLastPage);
        ++m_nPageIndex;
        requestPage();
    } else if (press.is(m_btnRecv)) {
        pickUp();
    } else if (press.is(m_btnBuy)) {
        buy();
    } else if (press.is(m_btnCloseSelect)) {
        setForbidTouch(false);
    } else if (press.is(m_btnCloseDetail)) {
        updateGetCommodityInfo(nullptr, false);
    }
}

// Asks the server to hand over the good in slot 0. Room is checked locally first, in the pet
// places for a pet and in the backpack for an item, so a full player gets an alert and no request
// goes out.
void TradeGoodsPageLayer::pickUp() {
    TradeGoodInfo good{};
    if (boughtGood(good)) {
        GlobalData* data = GlobalData::sharedData();
        if (trademsg::isPet(good.good) && data->isNPCFull()) return showAlert(kPetsFull);
        if (!trademsg::isPet(good.good) && data->checkBackPackFull(1)) return showAlert(kBagFull);
    }
    trademsg::MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_GET_GOOD request;
    request.slot = trademsg::kBoughtSlot;
    trademsg::send(request);
    // Remembering the request lets onTradeResult recognise its answer.
    m_nTradeRequest = trademsg::TRADE_REQUEST_GET_GOOD;
    showLoading();
}

// Sends the purchase of the selected offer once three checks pass: the selection is complete, the
// stones suffice and no earlier purchase is waiting.
void TradeGoodsPageLayer::buy() {
    // The pet page's record of the selected pet is not in yet: its price is not known.
    if (!isSelectionComplete()) return;
    // Closes the selection layer and frees the menus before the checks, so that the prompt, the
    // alert or the loading dialog does not appear over a blocked page.
    setForbidTouch(false);
    // Having exactly the price is enough: 100 stones buy an offer at 100, while 99 bring up the
    // recharge question.
    if (stones() < m_nSelectedPrice) {
        if (CFDialog* question = CFDialog::createPrompt(kStonesShort, kNo, kYes, nullptr)) {
            question->setTag(kRechargeDialogTag);
            question->setDelegate(this);
            question->show(this, engine::Point(0, 0));
        }
        return;
    }
    TradeGoodInfo waiting{};
    // There is a single slot for a bought good, so the earlier one must be taken out first.
    if (boughtGood(waiting)) return showAlert(kPickUpFirst);
    trademsg::MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_BUY_GOOD request;
    request.goodsId = m_nSelectedGoodsId;
    trademsg::send(request);
    m_nTradeRequest = trademsg::TRADE_REQUEST_BUY_GOOD;
    showLoading();
}

// Id and price are reset together, so a finished purchase leaves no half-valid selection for buy()
// to act on.
void TradeGoodsPageLayer::clearSelection() {
    m_nSelectedGoodsId = 0;
    m_nSelectedPrice = kNoPrice;
}

// Sends the current index, counted from 0, in the record that fits the page's kind. Any list
// request other than the pet one is sent as an egg list.
void TradeGoodsPageLayer::requestPage() {
    const auto page = static_cast<std::uint16_t>(m_nPageIndex);
    if (m_traits.listRequest == trademsg::TRADE_REQUEST_LOOK_PET_LIST) {
        trademsg::MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_LOOK_PET_LIST request;
        request.page = page;
        trademsg::send(request);
    } else {
        trademsg::MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_LOOK_EGG_LIST request;
        request.page = page;
        trademsg::send(request);
    }
    // onPageReply drops list replies unless this flag is set.
    m_bPageOutstanding = true;
    showLoading();
}

void TradeGoodsPageLayer::showLoading() { LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true); }

void TradeGoodsPageLayer::showAlert(const std::string& message) { CFDialog::showAlert(this, message); }

void TradeGoodsPageLayer::showTip(const std::string& text) { TipsDialog::sharedTipsDialog(text)->show(this); }

// The tag separates the recharge question from other dialogs. Index 1 is the yes answer, which
// buy() passes after the no.
void TradeGoodsPageLayer::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    if (dialog && dialog->getTag() == kRechargeDialogTag && index == 1)
        SceneManager::sharedManager()->pushScene(kRechargeScreen, true, nullptr);
}

void TradeGoodsPageLayer::keyBackClicked() { leave(); }

void TradeGoodsPageLayer::leave() { SceneManager::sharedManager()->replaceScene(kTown, true, nullptr); }

// No answer can be expected for requests sent on the lost connection, so both markers are cleared
// and a later stray reply is not taken for theirs.
void TradeGoodsPageLayer::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    m_bPageOutstanding = false;
    m_nTradeRequest = 0;
}

// Sorts the trade messages: list replies and trade results are handled here, and the remaining ids
// go to onPageMessage for the subclass. The category and the head's size are checked before the id
// is used.
void TradeGoodsPageLayer::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    if (in.category() != trademsg::kTradeCategory || !in.has(coreframework::kMessageHeadSize)) return;
    if (in.id() == m_traits.listReply) return onPageReply(in);
    if (in.id() == trademsg::kTradeResult) return onTradeResult(in);
    onPageMessage(in);
}

void TradeGoodsPageLayer::onPageReply(const CFMessageReader& in) {
    if (!m_bPageOutstanding) return;
    // The size is checked before any field is read, so a truncated page cannot fill the cells with
    // partial offers.
    if (!in.has(trademsg::kListAckSize)) {
        engine::log("%s: page of %zu bytes dropped", getClassName().c_str(), in.length());
        return;
    }
    m_bPageOutstanding = false;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    m_nPageCount = in.u16(trademsg::kPageCountAt);
    // The count may have shrunk: the label never shows a page past it.
    if (m_nPageIndex >= m_nPageCount) m_nPageIndex = m_nPageCount > 0 ? m_nPageCount - 1 : 0;
    std::array<TradeGoodToClient, kCellCount> page{};
    // The offers lie back to back in the message, so record i starts i record sizes after the
    // first. Empty ones are left in and sorted out by updateGoodsList.
    for (std::size_t i = 0; i < page.size(); ++i)
        in.record(trademsg::kOffersAt + i * sizeof(TradeGoodToClient), page[i]);
    updateGoodsList(page.data(), kCellCount);
}

// Finishes the outstanding buy or pick-up. The answer names the request it belongs to, and a
// mismatch leaves the marker set so that the right answer is still accepted.
void TradeGoodsPageLayer::onTradeResult(const CFMessageReader& in) {
    if (m_nTradeRequest == 0) return;
    if (!in.has(trademsg::kTradeResultSize)) {
        engine::log("%s: trade result of %zu bytes dropped", getClassName().c_str(), in.length());
        return;
    }
    const std::uint8_t request = in.u8(trademsg::kTradeRequestAt);
    // Another screen's answer.
    if (request != m_nTradeRequest) return;
    // The marker is cleared before the outcome is handled, so success and refusal alike leave the
    // page free to send the next trade.
    m_nTradeRequest = 0;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // The balance is refreshed whatever the result, from the account GlobalData holds at that
    // moment.
    updateAccount();
    const std::uint8_t result = in.u8(trademsg::kTradeResultAt);
    if (request == trademsg::TRADE_REQUEST_BUY_GOOD) {
        switch (result) {
            case trademsg::TRADE_RESULT_SUCCESS:
                clearSelection();
                // Reads the trade list straight away, so the new good shows in the pick-up corner
                // if GlobalData already has it.
                updateGetCommodity();
                showTip(kDone);
                // Goes back to the first page and fetches it anew, since the list on screen still
                // contains the offer just bought.
                m_nPageIndex = 0;
                requestPage();
                return;
            case trademsg::TRADE_RESULT_LOOK_FAILED:
                return showTip(kLookFailed);
            case trademsg::TRADE_RESULT_GOOD_GONE:
                return showTip(kGoodGone);
            case trademsg::TRADE_RESULT_SYSTEM_ERROR:
                return showTip(kSystemError);
            default:
                return;
        }
    }
    // What remains is a pick-up. On success the corner is redrawn from the trade list, and the
    // offers need no new request because they have not changed by it.
    if (result != trademsg::TRADE_RESULT_SUCCESS) return;
    updateGetCommodity();
    showTip(kDone);
}
