/*
 * Runs an egg draw from choice to effect. Choosing an egg enables the two draw buttons; a press on
 * one records the egg id and count as the pending draw, runs the local checks and either asks for
 * confirmation or sends at once. The request turns the buttons off and sets the outstanding flag,
 * and the answer is accepted just while that flag is set. A success plays the effect through a
 * timed sequence, and success, refusal and a lost connection all end in resetDraw, which clears
 * the selection and the pending draw together.
 */
#include "Scenes/Shops/LuckyEggScene.h"

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Shops/SilverEggMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SaveData.h"
#include "Shell/SceneManager.h"
#include "Widgets/AnimateEffect.h"
#include "Widgets/GoldTipsDialog.h"
#include "Widgets/TipsDialog.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

constexpr int kTenDraws = 10;
constexpr const char* kVipNeeded = "需要VIP等级1才能抽取魔蛋!";
constexpr const char* kBagFull = "背包已满，请清理背包！";
constexpr const char* kNothingChosen = "请选择要抽取的类型与数量!";
constexpr const char* kDrawn = "抽取魔蛋成功,快去查看您的背包吧!";
constexpr const char* kRechargeScreen = "VipScene";

// The toasts of the server's refusals, by result.
const char* refusalText(std::uint8_t result) {
    // A result without a text gives null, which the caller takes as no toast to show.
    switch (result) {
        case silveregg::LUCKEGG_RESULT_BAD_PARAMETER:
            return "参数错误";
        case silveregg::LUCKEGG_RESULT_SYSTEM_ERROR:
            return "系统错误";
        case silveregg::LUCKEGG_RESULT_VIP_TOO_LOW:
            return "VIP等级不够";
        case silveregg::LUCKEGG_RESULT_BAG_FULL:
            return "背包空间不足";
        case silveregg::LUCKEGG_RESULT_STONES_SHORT:
            return "仙石不足";
        default:
            return nullptr;
    }
}

}  // namespace

// The one table of eggs: the cost labels, the balance check, the request and the effect all read
// it, so a price changed here changes everywhere on this screen. An unknown selection gives the
// empty egg, whose null effect playEggEffect tests for.
LuckyEggScene::Egg LuckyEggScene::eggOf(eLUCKYEGG_SELECT_TYPE type) {
    switch (type) {
        case LUCKYEGG_SELECT_GOLD:
            return {301002, 300, false, "GoldEggEffect"};
        case LUCKYEGG_SELECT_SILVER:
            return {301001, 100, false, "SilverEggEffect"};
        case LUCKYEGG_SELECT_COLOR:
            return {301003, 250, true, "ColorEggEffect"};
        default:
            return {};
    }
}

// Registered for the object's whole life, so answers can come in from construction on; the
// outstanding flag starts false and keeps them out until a draw is sent.
LuckyEggScene::LuckyEggScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

LuckyEggScene::~LuckyEggScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler LuckyEggScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", LuckyEggScene::pressedButton);
    return nullptr;
}

bool LuckyEggScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnGoldEgg", engine::MenuItem, m_btnGoldEgg);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSilverEgg", engine::MenuItem, m_btnSilverEgg);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnColorEgg", engine::MenuItem, m_btnColorEgg);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStart", engine::MenuItem, m_btnStart);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnTenCounts", engine::MenuItem, m_btnTenCounts);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGoldCost", engine::LabelTTF, m_lblGoldCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSilverCost", engine::LabelTTF, m_lblSilverCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblColorCost", engine::LabelTTF, m_lblColorCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGold", engine::LabelTTF, m_lblGold);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMoney", engine::LabelTTF, m_lblMoney);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDragon", engine::LabelTTF, m_lblDragon);
    return false;
}

void LuckyEggScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    updateAccount();
    updateEggCost();
    // Start and ten draws wait for an egg.
    setSelectEggType(LUCKYEGG_SELECT_NONE);
}

// Bought and gift gold are shown apart here, while startExtractEgg compares the price with
// getTotalGlod.
void LuckyEggScene::updateAccount() {
    GlobalData* data = GlobalData::sharedData();
    const SPlayerAccountInfoToClient account = data->getAccountInfo();
    if (m_lblGold) m_lblGold->setString(engine::formatString("仙石:%u", account.boughtGold));
    if (m_lblMoney) m_lblMoney->setString(engine::formatString("礼券:%u", account.giftGold));
    if (m_lblDragon) m_lblDragon->setString(engine::formatString("龙珠:%u", data->getAvatarInfo().dragonBalls));
}

void LuckyEggScene::updateEggCost() {
    // The cast matches the %d of the labels; the table's prices are unsigned.
    auto price = [](eLUCKYEGG_SELECT_TYPE type) { return static_cast<int>(eggOf(type).price); };
    if (m_lblGoldCost) m_lblGoldCost->setString(engine::formatString("消耗仙石:%d", price(LUCKYEGG_SELECT_GOLD)));
    if (m_lblSilverCost) m_lblSilverCost->setString(engine::formatString("消耗仙石:%d", price(LUCKYEGG_SELECT_SILVER)));
    if (m_lblColorCost) m_lblColorCost->setString(engine::formatString("消耗龙珠:%d", price(LUCKYEGG_SELECT_COLOR)));
}

// The chosen egg's own button goes off, which marks the choice and stops it being pressed again.
// For gold, the gold button is off and silver, colour, start and ten are on. Since this switches
// egg buttons back on, calling it between sendDraw and resetDraw would break the lock on the
// screen.
void LuckyEggScene::setSelectEggType(eLUCKYEGG_SELECT_TYPE type) {
    if (m_btnGoldEgg) m_btnGoldEgg->setEnabled(type != LUCKYEGG_SELECT_GOLD);
    if (m_btnSilverEgg) m_btnSilverEgg->setEnabled(type != LUCKYEGG_SELECT_SILVER);
    if (m_btnColorEgg) m_btnColorEgg->setEnabled(type != LUCKYEGG_SELECT_COLOR);
    const bool chosen = type != LUCKYEGG_SELECT_NONE;
    if (m_btnStart) m_btnStart->setEnabled(chosen);
    if (m_btnTenCounts) m_btnTenCounts->setEnabled(chosen);
    m_eSelectType = type;
}

void LuckyEggScene::setAllButtonEnabled(bool enabled) {
    // A button the layout did not supply is null here and is skipped.
    for (engine::MenuItem* button : {m_btnClose.get(), m_btnGoldEgg.get(), m_btnSilverEgg.get(), m_btnColorEgg.get(),
                                     m_btnStart.get(), m_btnTenCounts.get()})
        if (button) button->setEnabled(enabled);
}

void LuckyEggScene::startExtractEgg(eLUCKYEGG_COUNTS_TYPE counts) {
    // Start and ten draws are off until an egg is chosen.
    if (m_eSelectType == LUCKYEGG_SELECT_NONE) return;
    GlobalData* data = GlobalData::sharedData();
    // VIP level 0 may still draw the colour egg; the other two are refused before price or bag is
    // looked at.
    if (data->getAccountInfo().vipLevel == 0 && m_eSelectType != LUCKYEGG_SELECT_COLOR) return showAlert(kVipNeeded);

    const Egg egg = eggOf(m_eSelectType);
    const int count = counts == LUCKYEGG_COUNTS_TEN ? kTenDraws : 1;
    // Widened to 64 bits before multiplying, so the product cannot wrap. Ten gold eggs come to 300
    // * 10 = 3000 stones, ten colour eggs to 250 * 10 = 2500 dragon balls.
    const std::uint64_t price = std::uint64_t{egg.price} * static_cast<std::uint64_t>(count);
    // Recorded before the remaining checks because the confirmation dialog answers later, through
    // dialogClickedButtonAtIndex, which has nothing but these two fields to send from. A check
    // that fails below leaves them set; the next attempt to get this far overwrites them.
    m_pendingEggId = egg.itemId;
    m_pendingCount = count;

    // The bag comes before the balance, so a player short of both hears about the bag and is not
    // led to recharge first.
    if (data->checkBackPackFull(count)) return showAlert(kBagFull);
    // Dragon balls have no recharge prompt: a shortage ends in an alert, while a shortage of
    // stones offers the recharge screen. In both cases a balance equal to the price is enough.
    if (egg.dragonBalls) {
        if (data->getAvatarInfo().dragonBalls < price)
            return showAlert(engine::formatString("需要龙珠:%d,您的龙珠不足", static_cast<int>(price)));
    } else if (data->getTotalGlod() < price) {
        CFDialog* question = CFDialog::createPrompt(
            engine::formatString("需要仙石:%d,您的仙石不足,是否充值？ ", static_cast<int>(price)), "否 ", "是 ",
            nullptr);
        if (!question) return;
        question->setTag(kRechargeDialogTag);
        question->setDelegate(this);
        question->show(this, engine::Point(0, 0));
        return;
    }
    // With the tips on, nothing is sent yet; the draw waits for the dialog's answer. With them off
    // it goes out directly.
    if (SaveData::sharedData()->isGoldTipsEnabled()) {
        const char* format =
            egg.dragonBalls ? "本次抽取魔蛋需要消耗%d龙珠，确定？" : "本次抽取魔蛋需要消耗%d仙石，确定？";
        GoldTipsDialog* tips = GoldTipsDialog::create(
            CFDialog::kBackgroundImage, CFDialog::kButtonImage, CFDialog::kSecondButtonImage, CFDialog::kTitle,
            engine::formatString(format, static_cast<int>(price)), "取消", "确定", nullptr);
        if (!tips) return;
        tips->setTag(kGoldTipsDialogTag);
        tips->setDelegate(this);
        tips->show(this, engine::Point(0, 0));
        return;
    }
    sendDraw();
}

// Sends the pending draw, not the current selection, so startExtractEgg must have filled both
// fields.
void LuckyEggScene::sendDraw() {
    silveregg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_PLAYLUCKEGG request;
    request.eggId = m_pendingEggId;
    // The count is 1 or 10 here, so it fits the message's single byte.
    request.count = static_cast<std::uint8_t>(m_pendingCount);
    silveregg::send(request);
    m_bDrawOutstanding = true;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
    // Turned off after the request is out; resetDraw turns them on again, and each way a draw ends
    // has to reach it.
    setAllButtonEnabled(false);
}

void LuckyEggScene::playEggEffect() {
    // Reads the selection, which therefore has to survive until the effect starts; resetDraw
    // clears it only afterwards.
    const Egg egg = eggOf(m_eSelectType);
    // Leaving early here is harmless to the flow: the sequence that called this still runs its
    // delay and then the callback that frees the buttons.
    if (!egg.effect) return;
    AnimateEffect* effect = AnimateEffect::createWithConfig(egg.effect);
    if (!effect) return;
    effect->setPosition(engine::Point(kEffectX, kEffectY));
    addChild(effect);
    effect->playEffect(false);
}

void LuckyEggScene::playEggEffectCallBack() {
    TipsDialog::sharedTipsDialog(kDrawn)->show(this);
    resetDraw();
}

void LuckyEggScene::resetDraw() {
    m_eSelectType = LUCKYEGG_SELECT_NONE;
    m_pendingEggId = 0;
    m_pendingCount = 0;
    // The order matters. Everything is switched on first, then the empty selection turns start and
    // ten off again; the other way round they would be left on with no egg chosen.
    setAllButtonEnabled(true);
    setSelectEggType(LUCKYEGG_SELECT_NONE);
}

void LuckyEggScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    // A sender that is not usable as a button press is ignored.
    if (!press) return;
    const int tag = press.tag();
    engine::log("Button tag: %d", tag);
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnGoldEgg)) {
        setSelectEggType(LUCKYEGG_SELECT_GOLD);
    } else if (press.is(m_btnSilverEgg)) {
        setSelectEggType(LUCKYEGG_SELECT_SILVER);
    } else if (press.is(m_btnColorEgg)) {
        setSelectEggType(LUCKYEGG_SELECT_COLOR);
    } else if (press.is(m_btnStart)) {
        startExtractEgg(LUCKYEGG_COUNTS_ONE);
    } else if (press.is(m_btnTenCounts)) {
        startExtractEgg(LUCKYEGG_COUNTS_TEN);
    }
}

void LuckyEggScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }

void LuckyEggScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    // Index 1 is the confirming button in both dialogs; any other answer changes nothing, so a
    // cancelled draw also leaves the tip setting unsaved.
    if (!dialog || index != 1) return;
    switch (dialog->getTag()) {
        case kRechargeDialogTag:
            SceneManager::sharedManager()->pushScene(kRechargeScreen, true, nullptr);
            return;
        case kGoldTipsDialogTag:
            // Guards against a draw that was reset in the meantime: resetDraw zeroes both fields,
            // and a request for egg 0 must not go out.
            if (m_pendingEggId == 0 || m_pendingCount == 0) {
                showAlert(kNothingChosen);
                return;
            }
            sendDraw();
            GoldTipsDialog::storeSetting(dialog);
            return;
        default:
            return;
    }
}

void LuckyEggScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    // Without a draw out there is nothing to undo. This also covers the time the effect is
    // playing, when the flag is already down and the sequence does the reset itself.
    if (!m_bDrawOutstanding) return;
    m_bDrawOutstanding = false;
    resetDraw();
}

void LuckyEggScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    if (!in.is(silveregg::kDataCategory, silveregg::kLuckEggAck) || !m_bDrawOutstanding) return;
    // The length is checked before the result is read out of the message.
    if (!in.has(silveregg::kLuckEggAckSize)) {
        engine::log("LuckyEggScene: draw answer of %zu bytes dropped", in.length());
        return;
    }
    m_bDrawOutstanding = false;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    const std::uint8_t result = in.u8(silveregg::kResultAt);
    if (result == silveregg::LUCKEGG_RESULT_SUCCESS) {
        // Refreshes the balance labels at once, without waiting for the effect.
        updateAccount();
        // The buttons stay off until the effect is over.
        runAction(engine::Sequence::create(
            engine::CallFunc::create(this, callfunc_selector(LuckyEggScene::playEggEffect)),
            engine::DelayTime::create(kEffectSeconds),
            engine::CallFunc::create(this, callfunc_selector(LuckyEggScene::playEggEffectCallBack))));
        return;
    }
    // A refusal resets the screen even when its result has no text, so the player has to choose an
    // egg again before another try.
    if (const char* text = refusalText(result)) TipsDialog::sharedTipsDialog(text)->show(this);
    resetDraw();
}

void LuckyEggScene::showAlert(const std::string& message) { CFDialog::showAlert(this, message); }
