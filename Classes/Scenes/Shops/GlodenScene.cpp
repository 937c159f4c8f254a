/*
 * Lets the player collect silver, free or paid, and pay to clear the cooldown between free
 * collects. A press leads to a request, a flag marking it as outstanding and a loading dialog; the
 * matching answer clears the flag, dismisses the dialog and refreshes the labels from GlobalData.
 * The cooldown takes a separate path: visit compares it with the last shown value on every pass
 * and adjusts the label and buttons. Questions about spending come back through
 * dialogClickedButtonAtIndex, where the dialog's tag tells them apart.
 */
#include "Scenes/Shops/GlodenScene.h"

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/Shops/SilverCollect.h"
#include "Scenes/Shops/SilverEggMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Widgets/GoldTipsDialog.h"
#include "Widgets/RewardItemTips.h"
#include "Widgets/TipsDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

// Compared for equality, and only to choose the text of the paid count; it lifts no check on a
// press.
constexpr int kVipUnlimited = 5;
constexpr const char* kInCooldown = "招财CD中...";
constexpr const char* kNoFreeLeft = "免费招财次数不足";
constexpr const char* kRefused = "招财失败!";
constexpr const char* kCleared = "刷新成功!";
constexpr const char* kRechargeScreen = "VipScene";

// Read from the store on every call, so callers get the present value and not the one last shown.
// cooldownText treats it as seconds.
std::uint32_t collectCooldown() { return GlobalData::sharedData()->getAvatarCDInfo().collectCooldown; }

}  // namespace

GlodenScene::GlodenScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

// Ends the registration made in the constructor; a delegate left behind would be called after its
// destruction.
GlodenScene::~GlodenScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler GlodenScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", GlodenScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", GlodenScene::pressedIntro);
    return nullptr;
}

bool GlodenScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCount", engine::LabelTTF, m_lblCount);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCost", engine::LabelTTF, m_lblCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblFreeCount", engine::LabelTTF, m_lblFreeCount);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCDTime", engine::LabelTTF, m_lblCDTime);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGet", engine::LabelTTF, m_lblGet);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMoneyLabel", engine::LabelTTF, m_lblMoneyLabel);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGoldenLabel", engine::LabelTTF, m_lblGoldenLabel);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnBuilding", engine::MenuItem, m_btnBuilding);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCure", engine::MenuItem, m_btnCure);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMoney", engine::MenuItem, m_btnMoney);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnGloden", engine::MenuItem, m_btnGloden);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnFree", engine::MenuItem, m_btnFree);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClearCD", engine::MenuItem, m_btnClearCD);
    return false;
}

void GlodenScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    setKeypadEnabled(true);
    // The labels are filled before the manual is checked, so a guide step appears over a finished
    // screen.
    updateGlodenData();
    checkSystemOpenWithButton(m_btnBuilding.get(), SYSTEM_OPEN_BUTTON_DISABLE_SELECT);
    checkSystemOpenWithButton(m_btnCure.get(), SYSTEM_OPEN_BUTTON_DISABLE_SELECT);
    checkDisplayManual(this, kClassName);
}

std::string GlodenScene::cooldownText(std::uint32_t s) {
    // 3725 seconds give "01:02:05". Hours are not wrapped into days, so 360000 seconds give
    // "100:00:00"; two digits are a minimum, not a limit.
    return engine::formatString("%.2u:%.2u:%.2u", s / 3600, s / 60 % 60, s % 60);
}

// Recomputes the price, the remaining counts and the silver per collect, then writes them to the
// labels. The values stay in members because the reward tip shown after a collect uses
// m_silverPerCollect. Any label the layout did not bind is skipped.
void GlodenScene::updateGlodenData() {
    const SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
    m_price = silvercollect::paidCollectPrice();
    m_freeLeft = silvercollect::freeCollectsLeft();
    m_paidLeft = silvercollect::paidCollectsLeft();
    m_silverPerCollect = silvercollect::silverPerCollect();
    // Both texts end in an ideographic space.
    if (m_lblCount)
        m_lblCount->setString(account.vipLevel == kVipUnlimited ? std::string("今天剩余无限次　")
                                                                : engine::formatString("今天剩余 %d 次　", m_paidLeft));
    if (m_lblCost) m_lblCost->setString(engine::formatString("消耗 %u 仙石获得 %u 银两", m_price, m_silverPerCollect));
    if (m_lblFreeCount) m_lblFreeCount->setString(engine::formatString("今天剩余 %d 次　", m_freeLeft));
    if (m_lblCDTime) m_lblCDTime->setString(cooldownText(collectCooldown()));
    if (m_lblGet) m_lblGet->setString(engine::formatString("可获得 %u 银两", m_silverPerCollect));
    updateAccountInfo();
}

// Kept apart from updateGlodenData because clearing the cooldown changes the balances without
// changing the collect counts.
void GlodenScene::updateAccountInfo() {
    const SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
    if (m_lblMoneyLabel) m_lblMoneyLabel->setString(engine::formatString("礼券:%u", account.giftGold));
    if (m_lblGoldenLabel) m_lblGoldenLabel->setString(engine::formatString("仙石:%u", account.boughtGold));
}

void GlodenScene::updateRemainTime() {
    if (m_lblCDTime) m_lblCDTime->setString(cooldownText(m_shownCooldown));
}

// Runs whenever the screen is drawn, which makes it the place where a cooldown change is noticed
// without a message of its own. The children are drawn first, so a change made here becomes
// visible in the following frame.
void GlodenScene::visit() {
    Layer::visit();
    const std::uint32_t cooldown = collectCooldown();
    // The text is set only when the value differs, which spares the label a new rendering on every
    // frame.
    if (cooldown != m_shownCooldown) {
        m_shownCooldown = cooldown;
        updateRemainTime();
    }
    // The two buttons exclude each other: the free collect at a cooldown of 0, the clearing at
    // anything else.
    if (m_btnFree) m_btnFree->setVisible(m_shownCooldown == 0);
    if (m_btnClearCD) m_btnClearCD->setVisible(m_shownCooldown != 0);
}

void GlodenScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    // The guide moves on before the press is carried out, since several branches replace this
    // screen.
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnBuilding)) {
        SceneManager::sharedManager()->replaceScene("BuildingScene", false, nullptr);
    } else if (press.is(m_btnCure)) {
        SceneManager::sharedManager()->replaceScene("CureScene", false, nullptr);
    } else if (press.is(m_btnMoney)) {
        // This tab is already shown.
    } else if (press.is(m_btnGloden)) {
        // The allowance and the stones are the server's to check.
        sendCollect(silveregg::COLLECT_TYPE_PAID);
    } else if (press.is(m_btnFree)) {
        freeCollect();
    } else if (press.is(m_btnClearCD)) {
        clearCooldown();
    }
}

// Both conditions are read afresh from the store, not from the labels' values. The cooldown is
// tested first, so with 30 seconds left and no free collects the player sees the cooldown message.
void GlodenScene::freeCollect() {
    if (collectCooldown() != 0) return showAlert(kInCooldown);
    if (silvercollect::freeCollectsLeft() <= 0) return showAlert(kNoFreeLeft);
    sendCollect(silveregg::COLLECT_TYPE_FREE);
}

void GlodenScene::clearCooldown() {
    // The cost follows the cooldown at the moment of the press, and the same figure goes into the
    // question and the gate.
    const std::uint32_t cost = GlobalData::getCollectCDGoldCost(collectCooldown());
    const SpendQuestion question{kClearTipsDialogTag, engine::formatString("需要消耗%u仙石，确认操作？", cost), "取消",
                                 "确定"};
    // The two tags given here are the ones dialogClickedButtonAtIndex switches on, and the
    // callback sends the same request as its confirming branch.
    gatePricedGoldSpend(this, this, cost, kRechargeDialogTag, question, [this] { sendClearCooldown(); });
}

void GlodenScene::sendCollect(std::uint8_t type) {
    silveregg::sendCollect(static_cast<silveregg::COLLECT_TYPE>(type));
    // Free and paid collects share this one flag, as the answer is handled alike for both. Without
    // it the answer would be ignored and the loading dialog would stay.
    m_bCollectOutstanding = true;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

void GlodenScene::sendClearCooldown() {
    silveregg::send(silveregg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_CLEAR_COLLECT_CD{});
    // Has its own flag, so a collect answer cannot be mistaken for the end of this request.
    m_bClearOutstanding = true;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

void GlodenScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    // Index 1 is the confirming button, as in the question's order of cancel, then confirm; every
    // other index leaves things as they are.
    if (!dialog || index != 1) return;
    switch (dialog->getTag()) {
        case kRechargeDialogTag:
            SceneManager::sharedManager()->pushScene(kRechargeScreen, true, nullptr);
            return;
        case kClearTipsDialogTag:
            sendClearCooldown();
            // Reached only on confirmation, so a cancelled question stores no setting.
            GoldTipsDialog::storeSetting(dialog);
            return;
        default:
            return;
    }
}

void GlodenScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }

// Requests sent over the lost connection count as no longer pending, so an answer turning up later
// is passed over.
void GlodenScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    m_bCollectOutstanding = false;
    m_bClearOutstanding = false;
}

void GlodenScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    if (in.is(silveregg::kDataCategory, silveregg::kCollectAck)) {
        // An answer this screen is not waiting for must not dismiss a loading dialog or show a
        // reward.
        if (!m_bCollectOutstanding) return;
        // The length is confirmed before the result byte is read from the packet.
        if (!in.has(silveregg::kCollectAckSize)) {
            engine::log("GlodenScene: collect answer of %zu bytes dropped", in.length());
            return;
        }
        m_bCollectOutstanding = false;
        LoadingDialog::sharedDialog()->dismiss(0, true);
        // Done before the result is looked at, so a refusal also brings the counts and price up to
        // date.
        updateGlodenData();
        const int result = in.u8(silveregg::kResultAt);
        engine::log("result : %d", result);
        if (result != 0) return showTip(kRefused);
        // The amount shown is the member refreshed just above; the packet is read only for its
        // result.
        RewardItemTips::create()->show(this, silvercollect::kSilverItem, m_silverPerCollect, 0);
    } else if (in.is(silveregg::kDataCategory, silveregg::kClearCooldownAck)) {
        if (!m_bClearOutstanding) return;
        m_bClearOutstanding = false;
        LoadingDialog::sharedDialog()->dismiss(0, true);
        // The cooldown's label and buttons follow its push through the frame
        // check; the stones spent show at once.
        updateAccountInfo();
        showTip(kCleared);
    }
}

void GlodenScene::showAlert(const std::string& message) { CFDialog::showAlert(this, message); }

void GlodenScene::showTip(const std::string& text) { TipsDialog::sharedTipsDialog(text)->show(this); }
