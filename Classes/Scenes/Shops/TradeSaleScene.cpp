/*
 * Shows the player's own sales in the trading house and turns button presses into trade requests.
 * Tapping a slot either fills the detail panel and starts its countdown or opens the chooser,
 * whose pick leads to the price panel; setUIState moves the page between these three states. The
 * selected slot, chosen pet or egg, price and resell flag are shared members that
 * resetSaleCellInfo clears together. A sent request is remembered by its id until onTradeResult
 * sees the matching answer, and a complete trade result rebuilds the slots from GlobalData, which
 * drops the current selection.
 */
#include "Scenes/Shops/TradeSaleScene.h"

#include <charconv>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Shops/TradeLabels.h"
#include "Scenes/Shops/TradeMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Widgets/TipsDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace tradelabels;

namespace {

constexpr const char* kTown = "MainScene";
// The limits in this text repeat kMinPrice and kMaxPrice, and kPriceDigits is the length of the
// upper one, so a change to one needs the others changed too.
constexpr const char* kPriceRange = "请输入10 ~ 999999之间的价格! ";
constexpr const char* kTakeOffEquipment = "请先卸载装备再进行操作！";
constexpr const char* kFighting = "正在出战的宠物不能寄售！";
constexpr const char* kTraining = "正在训练的宠物不能寄售！";
constexpr const char* kBagFull = "背包已满";
constexpr const char* kPetsFull = "NPC位置已满";
constexpr const char* kDone = "恭喜,操作成功!";
constexpr const char* kExpired = "已到期\xe3\x80\x80";  // ends in an ideographic space
constexpr const char* kWithdrawn = "取消寄售";
// A running sale counts down to 0 and stops there, so a negative value is free to mean withdrawn,
// and the sign of m_nTimeLeft alone picks the text.
constexpr std::int64_t kTimeWithdrawn = -1;
constexpr std::int64_t kMillisPerHour = 3600000;
constexpr std::int64_t kMillisPerMinute = 60000;

// Null and lengths of zero or less count as not digits. Bytes are compared one by one, so a UTF-8
// character outside ASCII fails on its first byte.
bool isDigits(const char* text, int length) {
    if (!text || length <= 0) return false;
    for (int i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

}  // namespace

// The cell array exists from the start because setUIState and updateSaleList use it without a null
// test. The timer ticks once a second even when no sale is selected; onTimer then has nothing to
// count and the hidden time line is left alone.
TradeSaleScene::TradeSaleScene() : m_arrSaleCells(engine::Array::create()) {
    m_timer = coreframework::FrameTimer::timerWithTarget(this, schedule_selector(TradeSaleScene::onTimer), 1.f);
    m_timer->validate();
    CFNetwork::sharedNetwork()->addDelegate(this, false);
}

// Takes back the three registrations made for this page: field delegate, timer and network
// delegate. Any of them could otherwise still call into the page after it is gone.
TradeSaleScene::~TradeSaleScene() {
    if (m_txInputPrice) m_txInputPrice->setDelegate(nullptr);
    m_timer->invalidate();
    CFNetwork::sharedNetwork()->removeDelegate(this, false);
}

// The layout names its handlers by these strings, so they have to match it exactly. Buttons bound
// to "pressedButton" share one handler, which tells them apart by their sender.
engine::SEL_MenuHandler TradeSaleScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", TradeSaleScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", TradeSaleScene::pressedIntro);
    return nullptr;
}

// Binds layout nodes to members by name, so the strings have to match the layout, odd spellings
// included. A node the layout does not supply leaves its member null, and code using a member has
// to allow for that.
bool TradeSaleScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    using engine::LabelTTF;
    using engine::MenuItem;
    LAYOUT_ASSIGN_MEMBER(this, "m_menu", engine::Menu, m_menu);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnEgg", MenuItem, m_btnEgg);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPet", MenuItem, m_btnPet);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCancleSale", MenuItem, m_btnCancleSale);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnGetBack", MenuItem, m_btnGetBack);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnReSale", MenuItem, m_btnReSale);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrSelectPet", engine::LayerColor, m_lyrSelectPet);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCloseSelect", MenuItem, m_btnCloseSelect);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrInput", engine::LayerColor, m_lyrInput);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCancle", MenuItem, m_btnCancle);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnOK", MenuItem, m_btnOK);
    LAYOUT_ASSIGN_MEMBER(this, "m_txInputPrice", engine::TextField, m_txInputPrice);
    LAYOUT_ASSIGN_MEMBER(this, "m_ndIcon", engine::Node, m_ndIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblName", LabelTTF, m_lblName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSeries", LabelTTF, m_lblSeries);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblPrice", LabelTTF, m_lblPrice);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTime", LabelTTF, m_lblTime);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrPetDetail", engine::Layer, m_lyrPetDetail);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblHPEx", LabelTTF, m_lblHPEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSPEx", LabelTTF, m_lblSPEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblAtkEx", LabelTTF, m_lblAtkEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDefEx", LabelTTF, m_lblDefEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSpdEx", LabelTTF, m_lblSpdEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblPcpEx", LabelTTF, m_lblPcpEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrEggDetail", engine::Layer, m_lyrEggDetail);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblEggTips", LabelTTF, m_lblEggTips);
    return false;
}

void TradeSaleScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    // The cells' and rows' pictures.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    setKeypadEnabled(true);
    // Seen by the page, still there for the scroll views and the price field.
    setSwallowsTouches(false);
    setTouchEnabled(true);
    if (m_txInputPrice) m_txInputPrice->setDelegate(this);
    // updateSaleList adds a new list view to the page each time it runs. The fixed high z order
    // keeps both panels above that view where they share its parent.
    for (engine::Node* panel :
         {static_cast<engine::Node*>(m_lyrSelectPet.get()), static_cast<engine::Node*>(m_lyrInput.get())})
        if (panel && panel->getParent()) panel->getParent()->reorderChild(panel, kPanelZOrder);
    if (m_btnCancleSale) m_btnCancleSale->setEnabled(false);
    setShown(m_btnGetBack.get(), false);
    if (m_btnReSale) m_btnReSale->setEnabled(false);
    m_arrSaleCells = engine::Array::create();
    // The state is set before the list is built, because updateSaleList reads m_eState to decide
    // whether the new view takes touches.
    setUIState(TRADESALESCENE_UI_STATE_LIST);
    updateSaleList();
    resetSaleCellInfo();
}

// Restores the starting look: cancel and resell visible but disabled, get-back hidden.
// updateSaleCellInfo changes only what differs from this, so it relies on this having run first.
void TradeSaleScene::resetButtons() {
    if (m_btnCancleSale) {
        m_btnCancleSale->setVisible(true);
        m_btnCancleSale->setEnabled(false);
    }
    if (m_btnGetBack) {
        m_btnGetBack->setEnabled(false);
        m_btnGetBack->setVisible(false);
    }
    if (m_btnReSale) {
        m_btnReSale->setVisible(true);
        m_btnReSale->setEnabled(false);
    }
}

// The single place that switches between list, chooser and price panel. The menu and the sale list
// respond only in the list state, so nothing behind an open panel can be pressed there. It does
// not touch the chosen slot, pet or egg, which have to survive the step from chooser to price.
void TradeSaleScene::setUIState(TRADESALESCENE_UI_STATE state) {
    m_eState = state;
    if (m_menu) m_menu->setEnabled(state == TRADESALESCENE_UI_STATE_LIST);
    if (m_svSaleList) m_svSaleList->setTouchEnabled(state == TRADESALESCENE_UI_STATE_LIST);
    if (state != TRADESALESCENE_UI_STATE_INPUT && m_txInputPrice) m_txInputPrice->detachWithIME();
    setShown(m_lyrInput.get(), state == TRADESALESCENE_UI_STATE_INPUT);
    switch (state) {
        case TRADESALESCENE_UI_STATE_LIST:
            setShown(m_lyrSelectPet.get(), false);
            // A selected cell is disabled, so all cells are released here; otherwise the same slot
            // could not be tapped again.
            for (engine::Ref* object : *m_arrSaleCells)
                if (auto* cell = dynamic_cast<engine::MenuItem*>(object)) {
                    cell->unselected();
                    cell->setEnabled(true);
                }
            break;
        case TRADESALESCENE_UI_STATE_SELECT:
            // Rebuilds the chooser on each entry, so it offers what the player owns now, and makes
            // its panel visible.
            updatePetList();
            break;
        case TRADESALESCENE_UI_STATE_INPUT:
            setShown(m_lyrSelectPet.get(), false);
            break;
    }
}

// Fills the detail panel from one trade record. The good decides the source: a pet is looked up in
// the npc table, anything else in the item table.
void TradeSaleScene::updateSaleCellInfo(const TradeGoodInfo& record) {
    m_selectedRecord = record;
    if (record.goodsId == 0) return;
    // Has to come before the assignments below, because it zeroes m_nTimeLeft and hides the panels
    // and the time line. It also sets m_nSelectedSlot to -1, so the caller has to store the slot
    // afterwards.
    resetSaleCellInfo();
    const std::uint32_t state = record.timeLeft;
    // Two values of timeLeft are markers, not durations. Either one swaps cancel for get-back and
    // allows reselling; any other value is the milliseconds still to run and enables only cancel.
    if (state == trademsg::kSaleExpired || state == trademsg::kSaleWithdrawn) {
        if (m_btnCancleSale) {
            m_btnCancleSale->setVisible(false);
            m_btnCancleSale->setEnabled(false);
        }
        if (m_btnGetBack) {
            m_btnGetBack->setVisible(true);
            m_btnGetBack->setEnabled(true);
        }
        if (m_btnReSale) {
            m_btnReSale->setVisible(true);
            m_btnReSale->setEnabled(true);
        }
        m_nTimeLeft = state == trademsg::kSaleExpired ? 0 : kTimeWithdrawn;
    } else {
        m_nTimeLeft = state;
        if (m_btnCancleSale) m_btnCancleSale->setEnabled(true);
    }

    GlobalData* data = GlobalData::sharedData();
    const std::uint32_t type = trademsg::typeOf(record.good);
    if (trademsg::isPet(record.good)) {
        const GLOBAL_NPC_INFO pet = data->getNPCInfo(type);
        placeInHolder(m_ndIcon.get(), engine::Sprite::create(recordText(pet.Icon_for)));
        setText(m_lblName.get(), recordText(pet.name));
        setText(m_lblSeries.get(), seriesLine(pet.Series));
        setText(m_lblPrice.get(), priceLine(record.price));
        setShown(m_lyrPetDetail.get(), true);
        setShown(m_lblTime.get(), true);
        // Indexed by the aptitude constants in the loop below, so the order here has to follow
        // theirs, with APTITUDE_HP as 0 and APTITUDE_SPEED as 4.
        engine::LabelTTF* const labels[] = {m_lblHPEx.get(), m_lblSPEx.get(), m_lblAtkEx.get(), m_lblDefEx.get(),
                                            m_lblSpdEx.get()};
        for (int i = APTITUDE_HP; i <= APTITUDE_SPEED; ++i)
            setAbilityExLabel(labels[i], record.aptitude[i], record.aptitudeLimit[i]);
        // Unlike the five above, perception takes its maximum from the npc type, not from the sale
        // record.
        setAbilityExLabel(m_lblPcpEx.get(), record.aptitude[APTITUDE_PERCEPTION], pet.Perc_Qual_Max);
    } else {
        const GLOBAL_ITEM_INFO item = data->getItemInfo(type);
        // The item's D_value is used as an npc type, so the series shown for an egg is that of the
        // pet it leads to.
        const GLOBAL_NPC_INFO hatches = data->getNPCInfo(item.D_value);
        placeInHolder(m_ndIcon.get(), engine::Sprite::create(recordText(item.Icon_for)));
        setText(m_lblName.get(), recordText(item.Name));
        setText(m_lblSeries.get(), seriesLine(hatches.Series));
        setText(m_lblPrice.get(), priceLine(record.price));
        setText(m_lblEggTips.get(), recordText(item.Overview));
        setShown(m_lblTime.get(), true);
        setShown(m_lyrEggDetail.get(), true);
    }
    // At once, not a second later.
    updateCommodityCD();
}

// Clears the panel together with the pending choice, so a pet, egg or resell flag from an earlier
// tap cannot leak into the next request. The buttons are left to resetButtons.
void TradeSaleScene::resetSaleCellInfo() {
    setShown(m_lyrPetDetail.get(), false);
    setShown(m_lyrEggDetail.get(), false);
    setShown(m_lblTime.get(), false);
    for (engine::LabelTTF* label :
         {m_lblHPEx.get(), m_lblSPEx.get(), m_lblAtkEx.get(), m_lblDefEx.get(), m_lblSpdEx.get(), m_lblPcpEx.get(),
          m_lblName.get(), m_lblSeries.get(), m_lblPrice.get()})
        setText(label, "");
    clearHolder(m_ndIcon.get());
    m_nTimeLeft = 0;
    m_nPrice = -1;
    m_nChosenPet = -1;
    m_nChosenEgg = -1;
    m_nSelectedSlot = -1;
    m_bResell = false;
}

void TradeSaleScene::setAbilityExLabel(engine::LabelTTF* label, std::uint16_t value, std::uint32_t maximum) {
    tradelabels::setAbilityExLabel(label, value, maximum);
}

// The hidden time line doubles as the sign that no sale is shown, so callers have to show it
// first. For 5430000 ms the hours are 1 and the remaining 1830000 ms give 30 minutes, shown as 01
// and 30. Under a minute both parts read 00 until the time reaches 0.
void TradeSaleScene::updateCommodityCD() {
    if (!m_lblTime || !m_lblTime->isVisible()) return;
    if (m_nTimeLeft > 0) {
        const auto hours = static_cast<int>(m_nTimeLeft / kMillisPerHour);
        const auto minutes = static_cast<int>(m_nTimeLeft % kMillisPerHour / kMillisPerMinute);
        m_lblTime->setString(engine::formatString("%.2d时:%.2d分后到期", hours, minutes));
    } else if (m_nTimeLeft == 0) {
        m_lblTime->setString(kExpired);
    } else {
        m_lblTime->setString(kWithdrawn);
    }
}

void TradeSaleScene::onTimer(float dt) {
    // Only a running sale is counted; 0 and the withdrawn marker stay as they are.
    if (m_nTimeLeft > 0) {
        // The frame's time runs faster with the time scale; a sale runs on real time.
        const float scale = engine::Director::getInstance()->getTimeScale();
        // At time scale 2 a tick arrives with dt 2 after one real second, and 2 / 2 takes off 1000
        // ms. A scale of 0 would divide by zero, so dt is then used as it is.
        const float seconds = scale > 0.f ? dt / scale : dt;
        m_nTimeLeft = static_cast<std::int64_t>(static_cast<float>(m_nTimeLeft) - seconds * 1000.f);
        // With 400 ms left, a one-second tick gives -600. Without the clamp that negative value
        // would be shown as withdrawn instead of expired.
        if (m_nTimeLeft < 0) m_nTimeLeft = 0;
    }
    updateCommodityCD();
}

std::uint32_t TradeSaleScene::priceOf(const std::string& text) {
    if (text.empty()) return 0;
    // Done before parsing so that mixed text always gives 0. Otherwise "99999999999x" would be
    // reported as out of range because of its leading digits.
    for (char c : text)
        if (c < '0' || c > '9') return 0;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Too long for 32 bits: above any price, never wrapped into one.
    if (error == std::errc::result_out_of_range) return 0xffffffffu;
    return end == text.data() + text.size() ? value : 0;
}

// Returning true refuses the text, false lets it in.
bool TradeSaleScene::onTextFieldInsertText(engine::TextField* field, const char* text, int length) {
    // A paste or the input method can bring any text of any length: all of it is digits, or none goes in.
    if (!isDigits(text, length)) return true;
    // With 4 digits in the field, 2 more make 6 and go in, while 3 more make 7 and are refused as
    // a whole, not cut to fit.
    return field->getCharCount() + static_cast<std::size_t>(length) > kPriceDigits;
}

// Claiming the touch is what gets touchEnded called for it. As the page does not swallow touches,
// the widgets below still receive it.
bool TradeSaleScene::touchBegan(engine::Touch*) { return true; }

void TradeSaleScene::touchEnded(engine::Touch* touch) {
    if (m_txInputPrice && !m_txInputPrice->isTouchInside(touch)) m_txInputPrice->detachWithIME();
}

void TradeSaleScene::keyBackClicked() { leave(); }

void TradeSaleScene::leave() { SceneManager::sharedManager()->replaceScene(kTown, true, nullptr); }

void TradeSaleScene::showAlert(const std::string& message) { coreframework::CFDialog::showAlert(this, message); }

// Remembers the id of the request just sent, which onTradeResult compares with the answer before
// it takes the loading dialog away. There is room for one id only, so a second request would
// replace the first.
template <class Request>
void TradeSaleScene::sendRequest(const Request& request) {
    trademsg::send(request);
    m_nRequest = request.head.base.id;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

void TradeSaleScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnClose)) {
        leave();
    } else if (press.is(m_btnEgg)) {
        SceneManager::sharedManager()->replaceScene("TradeEggScene", false, nullptr);
    } else if (press.is(m_btnPet)) {
        SceneManager::sharedManager()->replaceScene("TradePetScene", false, nullptr);
    } else if (press.is(m_btnCloseSelect) || press.is(m_btnCancle)) {
        setUIState(TRADESALESCENE_UI_STATE_LIST);
    } else if (press.is(m_btnOK)) {
        confirmPrice();
    } else if (press.is(m_btnCancleSale)) {
        // No slot is -1, which the cast to one byte would turn into 255.
        if (m_nSelectedSlot < 0) return;
        trademsg::MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_CANCEL_SELL request;
        request.slot = static_cast<std::uint8_t>(m_nSelectedSlot);
        sendRequest(request);
    } else if (press.is(m_btnGetBack)) {
        takeBack();
    } else if (press.is(m_btnReSale)) {
        // Makes confirmPrice reprice the selected slot instead of selling a chosen pet or egg. The
        // flag holds until resetSaleCellInfo clears it.
        m_bResell = true;
        setUIState(TRADESALESCENE_UI_STATE_INPUT);
    }
}

// Serves both uses of the price panel. A price out of range only raises the alert and leaves the
// panel open for another try; a missing field counts as price 0 and ends the same way.
void TradeSaleScene::confirmPrice() {
    const std::uint32_t price = m_txInputPrice ? priceOf(m_txInputPrice->getString()) : 0;
    const bool inRange =
        price >= static_cast<std::uint32_t>(kMinPrice) && price <= static_cast<std::uint32_t>(kMaxPrice);
    if (m_bResell) {
        if (m_nSelectedSlot < 0) return;
        if (!inRange) return showAlert(kPriceRange);
        trademsg::MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_RESELL request;
        request.price = price;
        request.slot = static_cast<std::uint8_t>(m_nSelectedSlot);
        sendRequest(request);
        setUIState(TRADESALESCENE_UI_STATE_LIST);
        return;
    }
    if (!inRange) return showAlert(kPriceRange);
    m_nPrice = static_cast<std::int32_t>(price);
    sellChosen(price);
}

// Sends the sell request for whichever of pet or egg was chosen. A refused pet raises an alert and
// returns early, so the price panel stays open; with nothing chosen, the page just goes back to
// the list.
void TradeSaleScene::sellChosen(std::uint32_t price) {
    GlobalData* data = GlobalData::sharedData();
    if (m_nChosenPet >= 0) {
        // A trade result that arrives while the chooser is open clears the slot, yet a pet can
        // still be picked afterwards. Nothing is sent then.
        if (m_nSelectedSlot < 0) return;
        const auto key = static_cast<std::uint32_t>(m_nChosenPet);
        const GLOBAL_NPC_DETAIL_INFO detail = data->getNPCDetailInfo(key);
        for (const GLOBAL_ITEM_DETAIL_INFO& worn : detail.equip)
            if (worn.itemTypeId != 0) return showAlert(kTakeOffEquipment);
        // Formation and training state come from the owned list, not from the detail record, so
        // the pet is searched for by its key.
        for (const SNPCStateInfoToClient& pet : data->getNPCList()) {
            if (pet.key != key) continue;
            if (pet.formationPos != 0) return showAlert(kFighting);
            if (pet.trainingState != 0) return showAlert(kTraining);
            break;
        }
        trademsg::MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_SELL_PET request;
        request.price = price;
        // The field is one byte: the low 8 bits of the key.
        request.petId = static_cast<std::uint8_t>(key & 0xff);
        request.slot = static_cast<std::uint8_t>(m_nSelectedSlot);
        sendRequest(request);
    } else if (m_nChosenEgg >= 0) {
        if (m_nSelectedSlot < 0) return;
        trademsg::MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_SELL_EGG request;
        request.price = price;
        request.position = static_cast<std::uint16_t>(m_nChosenEgg);
        request.slot = static_cast<std::uint8_t>(m_nSelectedSlot);
        sendRequest(request);
    }
    setUIState(TRADESALESCENE_UI_STATE_LIST);
}

// Checks for room before asking for the good back: an egg needs space in the bag, a pet a free pet
// place. Only the first record with the selected slot is tested.
void TradeSaleScene::takeBack() {
    GlobalData* data = GlobalData::sharedData();
    for (const TradeGoodInfo& good : data->getTradeList()) {
        if (static_cast<int>(good.slot) != m_nSelectedSlot) continue;
        if (!trademsg::isPet(good.good) && data->checkBackPackFull(1)) return showAlert(kBagFull);
        if (trademsg::isPet(good.good) && data->isNPCFull()) return showAlert(kPetsFull);
        break;
    }
    trademsg::MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_GET_GOOD request;
    request.slot = static_cast<std::uint8_t>(m_nSelectedSlot);
    sendRequest(request);
}

// With the id cleared, a trade result arriving later still refreshes the list but is not taken for
// the answer to the lost request.
void TradeSaleScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_nRequest = 0; }

void TradeSaleScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    if (in.is(trademsg::kTradeCategory, trademsg::kTradeResult)) onTradeResult(in);
}

void TradeSaleScene::onTradeResult(const CFMessageReader& in) {
    // Tested first because the request id and the result code are read at fixed positions in the
    // message.
    if (!in.has(trademsg::kTradeResultSize)) {
        engine::log("TradeSaleScene: trade result of %zu bytes dropped", in.length());
        return;
    }
    // Any result may have come with pushes that changed the slots.
    updateSaleList();
    // Results for other requests stop here, so they neither close the loading dialog nor show the
    // tip.
    if (m_nRequest == 0 || in.u8(trademsg::kTradeRequestAt) != m_nRequest) return;
    m_nRequest = 0;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // A failed request closes the dialog without a tip.
    if (in.u8(trademsg::kTradeResultAt) == trademsg::TRADE_RESULT_SUCCESS)
        TipsDialog::sharedTipsDialog(kDone)->show(this);
}
