// The VIP screen's payment roads: the payment SDK's order and result, the
// operator-billed text message, their overlays, and the recharge result.

#include <algorithm>
#include <cstring>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageComposeView.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Shops/VipScene.h"
#include "Shell/ApplicationConfig.h"
#include "Shell/LoadingDialog.h"
#include "engine/actions/Actions.h"
#include "engine/base/ByteBuffer.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CBIAppPaySDK;
using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace rechargemsg;

namespace {

// Takes the chosen offer, whose id GlobalData keeps, through one of two payments: the SDK or a
// billed text message. On both roads a request goes to the server and a flag marks it outstanding;
// an answer without the flag is dropped, and a sound one clears it. The SDK road then starts the
// payment and waits for onPayFinish, while the SMS road keeps the reply until the player confirms
// it in the message panel. The server's recharge result closes both requests, and so does a lost
// connection. Two overlays lock the screen's buttons while shown.
constexpr int kOverlayZ = 100;
constexpr int kWaitActionTag = 4201;
const engine::Color4B kDim(0, 0, 0, 125);
constexpr float kOverlayWidth = 480.f;
constexpr float kOverlayHeight = 320.f;
constexpr const char* kWaitText = "您的购买请求已经提交，系统正在处理，购买成功后将会有信息提醒您！";
constexpr const char* kPayFailedTitle = "充值失败";
constexpr const char* kRechargeError = "充值错误";
constexpr std::size_t kTailCharacters = 16;
// One byte of the field is held back for the terminator. billingTail cuts to this length, and
// sendBillingMessage relies on that when it copies.
constexpr std::size_t kTailBytes = sizeof(MSG_CLIENT2GAME_DATA_CLIENT_NOTIFY_SEND_KESTRUM::tail) - 1;
constexpr std::size_t kMinNumberDigits = 3;
constexpr std::size_t kMaxNumberDigits = 15;

template <class Record>
void send(const Record& record) {
    // The record's memory goes out as it lies, so a Record must be a plain struct laid out as the
    // server reads it.
    CFNetwork::sharedNetwork()->sendMessage(engine::ByteBuffer::create(&record, sizeof(Record)), 0);
}

// A request for an offer with the bridge's channel ids: (21,109) and (21,14) share it.
template <class Record>
Record orderRequest(std::uint32_t offer) {
    Record record;
    record.offer = offer;
    CBIAppPaySDK* sdk = CBIAppPaySDK::sharedSDK();
    CBIAppPaySDK::copyChannelId(sdk->getChannelId(), record.channelId);
    CBIAppPaySDK::copyChannelId(sdk->getChildChannelId(), record.childChannelId);
    return record;
}

// Whether the field holds its terminator.
template <std::size_t N>
bool terminated(const char (&field)[N]) {
    // The search ends at the field's size, so a field without a zero is found out before it is
    // used as a C string.
    return std::memchr(field, 0, N) != nullptr;
}

// Returns null when the frame is missing, and the caller then leaves the button out. The three
// states share one frame and so look alike.
engine::MenuItemSprite* payItem(const char* frame, const char* name, engine::Ref* target,
                                engine::SEL_MenuHandler selector, const engine::Point& at) {
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(frame);
    engine::Sprite* selected = engine::Sprite::createWithSpriteFrameName(frame);
    engine::Sprite* disabled = engine::Sprite::createWithSpriteFrameName(frame);
    if (!normal || !selected || !disabled) return nullptr;
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(normal, selected, disabled, target, selector);
    item->setName(name);
    item->setPosition(at);
    return item;
}

}  // namespace

// Asked before the bridge's delegate is cleared, so that the screen takes back its own
// registration and not another's.
bool VipScene::isPayReceiver() const { return CBIAppPaySDK::sharedSDK()->getDelegate() == this; }

// ------------------------------------------------------------- the overlays

void VipScene::initWaitLayer() {
    m_pWaitLayer = engine::LayerColor::create(kDim, kOverlayWidth, kOverlayHeight);
    m_pWaitLayer->setName(kWaitLayerName);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (engine::Sprite* box = engine::Sprite::create(CFDialog::kBackgroundImage)) {
        box->setPosition(engine::Point(win.width / 2.f, win.height / 2.f));
        engine::LabelTTF* label = engine::LabelTTF::create(kWaitText, kFont, 18, engine::Size(200, 80),
                                                           engine::TextAlignment::Center,
                                                           engine::VerticalTextAlignment::Center);
        label->setName(kWaitLabelName);
        label->setAnchorPoint(engine::Point(0.5f, 0.5f));
        label->setPosition(engine::Point(box->getContentSize().width / 2.f, box->getContentSize().height / 2.f));
        box->addChild(label);
        m_pWaitLayer->addChild(box);
    }
    // Starts hidden; setOverlayShown later shows it together with the lock on the buttons.
    m_pWaitLayer->setVisible(false);
    addChild(m_pWaitLayer.get(), kOverlayZ);
}

void VipScene::initChooseIAppPayLayer() {
    m_pChooseLayer = engine::LayerColor::create(kDim, kOverlayWidth, kOverlayHeight);
    m_pChooseLayer->setName(kChooseLayerName);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The box is a frame of the same sheet as the buttons: the sheet goes first.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kPaySheet);
    if (engine::Sprite* box = engine::Sprite::createWithSpriteFrameName("CommenBackground_Pop.png")) {
        box->setPosition(engine::Point(win.width / 2.f, win.height / 2.f));
        m_pChooseLayer->addChild(box);
    }
    // This menu is not among m_offerMenus, so it stays usable while setOverlayShown locks the
    // rest. It sits at the origin, so its items' positions count from the layer's corner.
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(engine::Point(0, 0));
    if (engine::MenuItemSprite* mobile = payItem("KMS_btnMobilepay_Normal.png", kMobileItemName, this,
                                                 menu_selector(VipScene::pressedMobile), engine::Point(170, 160)))
        menu->addChild(mobile);
    if (engine::MenuItemSprite* iAppPay = payItem("KMS_btniApppay_Normal.png", kIAppPayItemName, this,
                                                  menu_selector(VipScene::pressedIAppPay), engine::Point(307, 160)))
        menu->addChild(iAppPay);
    m_pChooseLayer->addChild(menu);
    m_pChooseLayer->setVisible(false);
    addChild(m_pChooseLayer.get(), kOverlayZ);
}

void VipScene::setOverlayShown(engine::Node* overlay, bool shown) {
    if (!overlay) return;
    overlay->setVisible(shown);
    // Locks or frees the buttons gathered in onNodeLoaded and the menus of the present offer list.
    // On hiding at page 4, Next is first enabled with the others and then switched off again by
    // setPagingButtons.
    for (const auto& button : m_screenButtons) button->setEnabled(!shown);
    for (const auto& menu : m_offerMenus) menu->setEnabled(!shown);
    // The paging buttons keep their limits at the first and last page.
    if (!shown) setPagingButtons(m_nViewedLevel);
}

void VipScene::showChooseIAppPayLayer() { setOverlayShown(m_pChooseLayer.get(), true); }

void VipScene::hideChooseIAppPayLayer() { setOverlayShown(m_pChooseLayer.get(), false); }

void VipScene::showWaitLayer() { setOverlayShown(m_pWaitLayer.get(), true); }

void VipScene::hideWaitLayer() { setOverlayShown(m_pWaitLayer.get(), false); }

void VipScene::runWaitLayer() {
    if (!m_pWaitLayer) return;
    // Stops a wait still running. Otherwise, on a second call 3 seconds after the first, the old
    // sequence would hide the layer after 2 more seconds instead of 5.
    m_pWaitLayer->stopActionByTag(kWaitActionTag);
    engine::Action* wait = engine::Sequence::create(engine::CallFunc::create(this, callfunc_selector(VipScene::showWaitLayer)),
                                                    engine::DelayTime::create(kWaitSeconds),
                                                    engine::CallFunc::create(this, callfunc_selector(VipScene::hideWaitLayer)));
    wait->setTag(kWaitActionTag);
    m_pWaitLayer->runAction(wait);
}

// ------------------------------------------------------------- the SDK road

void VipScene::pressedIAppPay(engine::Ref*) {
    // selectReplenishCell stored this id. onPayOrder reads it from GlobalData again, so it must
    // stay the same between request and answer.
    send(orderRequest<MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_KMAB_ORDERINFO>(
        GlobalData::sharedData()->get91ShopBuyID()));
    m_bPayOrderOutstanding = true;
    // Registered before onPayOrder calls startPay, so the SDK's result finds a receiver.
    // onPayFinish or the destructor takes it back.
    CBIAppPaySDK::sharedSDK()->setDelegate(this);
    hideChooseIAppPayLayer();
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

void VipScene::onPayOrder(const CFMessageReader& in) {
    // A sound answer lowers the flag, so a repeat of it is dropped here instead of starting a
    // second payment.
    if (!m_bPayOrderOutstanding) {
        engine::log("VipScene: an order nobody asked for dropped");
        return;
    }
    // The tests below run left to right, so the size is checked before the record and the last
    // byte are read. A faulty message leaves the flag up, and a later sound answer is still taken.
    MSG_CLIENT2GAME_DATA_GAME_ACK_GAME_KMAB_ORDERINFO order;
    // The second text ends with the message: its terminator must be there.
    const bool whole = in.has(kPayOrderAckMinSize) && in.record(0, order) && terminated(order.order) &&
                       in.data()[in.length() - 1] == 0;
    if (!whole) {
        engine::log("VipScene: an order of %zu bytes without its terminated texts dropped", in.length());
        return;
    }
    m_bPayOrderOutstanding = false;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    const std::uint32_t buyId = GlobalData::sharedData()->get91ShopBuyID();
    const GLOBAL_91SHOP_INFO offer = GlobalData::sharedData()->get91ShopInfo(buyId);
    const std::string second(reinterpret_cast<const char*>(in.data()) + kPayOrderTextAt);
    // The SDK gets the offer's distance from kFirstOffer: 10003 goes out as 3.
    CBIAppPaySDK::sharedSDK()->startPay(1, static_cast<int>(buyId) - static_cast<int>(kFirstOffer), order.order,
                                        static_cast<int>(offer.BeenCount), "", second);
}

void VipScene::onPayFinish(int code, const std::string& text) {
    // Only the SDK's word: the server credits the stones and says so.
    if (code == 0) {
        runWaitLayer();
    } else if (code != -1) {
        // A code of -1 closes without a dialog; other codes than 0 show the SDK's own text.
        showResultDialog(kPayFailedTitle, text);
    }
    // One result ends the payment, so the screen stops listening whatever the code was.
    if (isPayReceiver()) CBIAppPaySDK::sharedSDK()->setDelegate(nullptr);
}

// ------------------------------------------------------------- the SMS road

void VipScene::pressedMobile(engine::Ref*) {
    sendChinaMobileMessage(GlobalData::sharedData()->get91ShopBuyID());
    // The choice closes even when the order was turned down because another is outstanding.
    hideChooseIAppPayLayer();
}

void VipScene::sendChinaMobileMessage(std::uint32_t offerId) {
    // One billing order at a time: the panel and the kept text name the same pack.
    if (m_bSmsOrderOutstanding) {
        engine::log("VipScene: a billing message is already asked for; offer %u not asked", offerId);
        return;
    }
    send(orderRequest<MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_GOLD_KESTRUM>(offerId));
    m_bSmsOrderOutstanding = true;
    const int timeout = ApplicationConfig::sharedConfig()->getServerTimeout();
    // The timer gives up on a request that gets no answer, so that a new one can be made. With a
    // timeout of 0 or less there is no timer, and the flag waits for a reply, a recharge result or
    // a disconnect.
    if (timeout > 0) scheduleOnce(schedule_selector(VipScene::onSmsOrderTimeout), static_cast<float>(timeout));
    const GLOBAL_91SHOP_INFO offer = GlobalData::sharedData()->get91ShopInfo(offerId);
    if (m_lblItemName) m_lblItemName->setString(engine::formatString("道具名称:%s", offer.BeenName));
    if (m_lblItemDsc)
        m_lblItemDsc->setString(
            engine::formatString("资费说明:仅需%u元即可获取%u仙石", offer.BeenCount, offer.GoldCount));
}

void VipScene::endSmsOrder() {
    m_bSmsOrderOutstanding = false;
    // A timer left running could go off during a later order and end that one too early.
    unschedule(schedule_selector(VipScene::onSmsOrderTimeout));
}

void VipScene::onSmsOrderTimeout(float) {
    engine::log("VipScene: no billing message came");
    // The one-shot timer has already fired, so just the flag needs clearing. A reply that comes
    // after this is dropped by onSmsOrder.
    m_bSmsOrderOutstanding = false;
}

bool VipScene::isBillingNumberAllowed(const std::string& number) {
    // A leading plus is not counted, so "+12345" has 5 digits. It is skipped just when a first
    // character exists, so the subtraction cannot wrap; an empty text or a lone plus has 0 digits
    // and fails the range test.
    const std::size_t digitsFrom = !number.empty() && number[0] == '+' ? 1 : 0;
    const std::size_t digits = number.size() - digitsFrom;
    if (digits < kMinNumberDigits || digits > kMaxNumberDigits) return false;
    if (!std::all_of(number.begin() + static_cast<long>(digitsFrom), number.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const std::vector<std::string>& listed = ApplicationConfig::sharedConfig()->getSmsBillingNumbers();
    // The match is exact, plus sign included: "+12345" is not found when the list has "12345". An
    // empty list lets no number through.
    return std::find(listed.begin(), listed.end(), number) != listed.end();
}

void VipScene::onSmsOrder(const CFMessageReader& in) {
    if (!m_bSmsOrderOutstanding) {
        engine::log("VipScene: a billing message nobody asked for dropped");
        return;
    }
    MSG_CLIENT2GAME_DATA_GAME_ACK_BUY_GOLD_KESTRUM reply;
    // Both texts are used as C strings further on, so a reply lacking either terminator is
    // dropped. The order then stays outstanding and its timer, if set, runs on.
    if (!in.has(kSmsOrderAckSize) || !in.record(0, reply) || !terminated(reply.text) || !terminated(reply.number)) {
        engine::log("VipScene: a billing message of %zu bytes without its terminated texts dropped", in.length());
        return;
    }
    // The order is over here whether or not the number is accepted below.
    endSmsOrder();
    LoadingDialog::sharedDialog()->dismiss(0, true);
    if (!isBillingNumberAllowed(reply.number)) {
        engine::log("VipScene: a billing message to %s refused: not a listed billing number", reply.number);
        // Nothing of an earlier reply stays to be sent in its place.
        m_bHasSmsReply = false;
        if (m_lyrMessageLayer) m_lyrMessageLayer->setVisible(false);
        showResultDialog(CFDialog::kTitle, kRechargeError);
        return;
    }
    // A copy is kept because the player confirms later; sendBillingMessage then sends the same
    // number and text that the panel shows.
    m_smsReply = reply;
    m_bHasSmsReply = true;
    if (m_lblMessageDetail)
        m_lblMessageDetail->setString(engine::formatString("发送至:%s 短信:%s", reply.number, reply.text));
    if (m_lyrMessageLayer) m_lyrMessageLayer->setVisible(true);
}

std::string VipScene::billingTail(const std::string& text) {
    // Holds the offset at which each character starts, so that the cut cannot fall inside one.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); at += engine::characterBytes(text, at)) starts.push_back(at);
    // Begins 16 characters from the end and moves on until the rest fits kTailBytes. With 16
    // bytes, 20 ASCII characters are cut at index 4 and keep 16 bytes; ten three-byte characters,
    // 30 bytes, are cut at index 5 and keep 15.
    std::size_t first = starts.size() > kTailCharacters ? starts.size() - kTailCharacters : 0;
    while (first < starts.size() && text.size() - starts[first] > kTailBytes) ++first;
    // An empty text has no starts and gives an empty tail.
    return first < starts.size() ? text.substr(starts[first]) : std::string();
}

void VipScene::sendBillingMessage() {
    if (m_lyrMessageLayer) m_lyrMessageLayer->setVisible(false);
    if (!m_bHasSmsReply) return;
    m_bHasSmsReply = false;  // each reply bills once
    coreframework::CFMessageComposeView::sendSMS(m_smsReply.number, m_smsReply.text);
    MSG_CLIENT2GAME_DATA_CLIENT_NOTIFY_SEND_KESTRUM sent;
    const std::string tail = billingTail(m_smsReply.text);
    // The tail is at most kTailBytes long, so it fits. No terminator is copied with it, so the
    // rest of the field must be zero from the record itself.
    std::memcpy(sent.tail, tail.data(), tail.size());
    send(sent);
    runWaitLayer();
}

// ------------------------------------------------------------- the result

void VipScene::onRechargeResult(const CFMessageReader& in) {
    MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_RECHARGE_RESULT result;
    if (!in.has(kRechargeResultSize) || !in.record(0, result)) {
        engine::log("VipScene: a recharge result of %zu bytes dropped", in.length());
        return;
    }
    // A refused order ends the request it answers.
    m_bPayOrderOutstanding = false;
    // The result closes the requests of both roads, whichever was open, and stops the SMS timer.
    endSmsOrder();
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // A result of 0 names the stones credited; other values give the general error text.
    showResultDialog(CFDialog::kTitle,
                     result.result == 0 ? engine::formatString("充值成功，充值仙石%d", result.gold) : kRechargeError);
}

void VipScene::showResultDialog(const std::string& title, const std::string& message) {
    CFDialog* dialog =
        CFDialog::create(CFDialog::kBackgroundImage, CFDialog::kButtonImage, nullptr, title, message, "OK", nullptr);
    if (dialog) dialog->show(this, engine::Point(0, 0));
}

void VipScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    // No answer to these requests can come over the lost connection. With the SMS flag left up,
    // sendChinaMobileMessage would turn the next order down.
    m_bPayOrderOutstanding = false;
    endSmsOrder();
}
