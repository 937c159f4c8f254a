/*
 * Gives the item and pet screens their shared steps: reading a result message, tracking one
 * request until its answer, going back to the area hub or the town, and guarding gold spending. A
 * spend passes through a gate that compares the player's gold with the price and then prompts for
 * a recharge, asks for confirmation or spends at once. Dialog answers return through the screen's
 * delegate, which hands them to the matching answer function, where the tag tells whose dialog it
 * was. The way back depends on the function enter id held in GlobalData.
 */
#include "Scenes/PetItemFrame.h"

#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SaveData.h"
#include "Widgets/GoldTipsDialog.h"
#include "Widgets/SystemOpenBase.h"
#include "Widgets/WidgetScreens.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/Node.h"
#include "engine/ui/Menu.h"

using coreframework::CFDialog;
using coreframework::CFDialogDelegate;
using coreframework::CFMessageReader;

// False stands both for another kind of message and for one whose record can't be read, and the
// second is logged. Use `out` after true.
bool readNpcResult(const CFMessageReader& in, const char* screen, MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT& out) {
    if (!in.is(MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT::kCategory, MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT::kId))
        return false;
    if (!in.record(0, out)) {
        engine::log("%s: pet result of %zu bytes dropped", screen, in.length());
        return false;
    }
    return true;
}

// Shows the loading dialog and notes the operation for take to match. There is one slot, so a
// second send before the answer replaces the first operation.
void RequestOut::send(engine::Node* screen, const coreframework::CFMessageWriter& message, std::uint32_t operation) {
    coreframework::CFNetwork::sharedNetwork()->sendMessage(message.buffer(), 0);
    LoadingDialog::sharedDialog()->show(screen, engine::Point(0, 0), true);
    m_bOut = true;
    m_operation = operation;
}

// Accepts an answer once: the flag is cleared, so a repeat of it, or an answer to another
// operation, gives false.
bool RequestOut::take(std::uint32_t operation) {
    if (!isOut(operation)) return false;
    m_bOut = false;
    return true;
}

namespace pettabs {

void open(const char* screen) { SceneManager::sharedManager()->replaceScene(screen, false, nullptr); }

// Null tabs are skipped, so a screen can pass its menu items without checking each.
void lock(SystemOpenBase& screen, std::initializer_list<engine::MenuItem*> tabs) {
    for (engine::MenuItem* tab : tabs)
        if (tab) screen.checkSystemOpenWithButton(tab, SYSTEM_OPEN_BUTTON_DISABLE_SELECT);
}

}  // namespace pettabs

// A function enter id other than 0 leads back to the area hub. handAreaOver sets it to 0 once the
// hub has its area, so a later goBack leads to the town.
void PetItemBackBase::goBack() {
    if (GlobalData::sharedData()->getFunctionEnterID() != 0) {
        goBackToAreaHub();
    } else {
        goBackToTown();
    }
}

void PetItemBackBase::goBackToAreaHub() { SceneManager::sharedManager()->replaceScene(kAreaHubScene, true, this); }

void PetItemBackBase::goBackToTown() { SceneManager::sharedManager()->replaceScene(kTownScene, true, nullptr); }

// Expects the hub screen as the first child of the scene. For a null or empty scene, or another
// screen, it returns false and leaves the function enter id as it was.
bool PetItemBackBase::handAreaOver(engine::Scene* scene) {
    engine::Node* first = scene && scene->getChildrenCount() ? scene->getChildAt(0) : nullptr;
    auto* hub = dynamic_cast<AreaHubScreen*>(first);
    if (!hub) return false;
    GlobalData* data = GlobalData::sharedData();
    hub->setAreaInfo(data->getAreaInfo(data->getBattleEnterAreaID()));
    data->setFunctionEnterID(0);
    return true;
}

CFDialog* showRechargePrompt(engine::Node* screen, CFDialogDelegate* delegate, int tag, const std::string& text) {
    CFDialog* dialog = CFDialog::createPrompt(text, "否 ", "是 ", nullptr);
    if (!dialog) return nullptr;
    dialog->setTag(tag);
    dialog->show(screen, engine::Point(0, 0));
    dialog->setDelegate(delegate);
    return dialog;
}

// Button 1 is the confirming one. False means the dialog was another's or was declined, so a
// caller can try its other dialogs next.
bool answerRechargePrompt(CFDialog* dialog, int index, int tag) {
    if (!dialog || dialog->getTag() != tag || index != 1) return false;
    SceneManager::sharedManager()->pushScene(kRechargeScene, true, nullptr);
    return true;
}

// Shows the question and returns without waiting. The spending itself isn't stored in the dialog,
// so the delegate must supply it again when the answer comes.
GoldTipsDialog* showSpendConfirmation(engine::Node* screen, CFDialogDelegate* delegate, const SpendQuestion& question) {
    GoldTipsDialog* dialog =
        GoldTipsDialog::create(CFDialog::kBackgroundImage, CFDialog::kButtonImage, CFDialog::kSecondButtonImage,
                               CFDialog::kTitle, question.question, question.cancel, question.confirm, nullptr);
    if (!dialog) return nullptr;
    dialog->setTag(question.tag);
    dialog->setDelegate(delegate);
    dialog->show(screen, engine::Point(0, 0));
    return dialog;
}

// Runs the spending first, then stores the dialog's tick, whatever came of the spending. A
// declined question stores nothing. A null dialog or one of another class fails the cast and gives
// false.
bool answerSpendConfirmation(CFDialog* dialog, int index, int tag, const std::function<void()>& spend) {
    auto* question = dynamic_cast<GoldTipsDialog*>(dialog);
    if (!question || question->getTag() != tag || index != 1) return false;
    if (spend) spend();
    GoldTipsDialog::storeSetting(question);
    return true;
}

namespace {

// Too little gold runs `recharge`, nothing else; else the confirmation asks
// while gold tips are on, or `spend` runs at once.
GoldGate gate(engine::Node* screen, CFDialogDelegate* delegate, std::uint64_t price, const SpendQuestion& question,
              const std::function<void()>& spend, const std::function<void()>& recharge) {
    // Gold equal to the price passes: 100 against a price of 100 goes on, 99 does not. `recharge`
    // is called without a check, unlike `spend`, so callers must pass a real function.
    if (GlobalData::sharedData()->getTotalGlod() < price) {
        recharge();
        return GoldGate::Recharge;
    }
    if (SaveData::sharedData()->isGoldTipsEnabled()) {
        // `spend` is dropped here. The delegate has to run the same action through
        // answerSpendConfirmation, or a confirmed question spends nothing.
        showSpendConfirmation(screen, delegate, question);
        return GoldGate::Asked;
    }
    if (spend) spend();
    return GoldGate::Spent;
}

}  // namespace

// Capturing by reference works because gate calls the lambda before it returns and never stores
// it.
GoldGate gateGoldSpend(engine::Node* screen, CFDialogDelegate* delegate, std::uint64_t price, int rechargeTag,
                       const SpendQuestion& question, const std::function<void()>& spend,
                       const std::string& rechargeText) {
    return gate(screen, delegate, price, question, spend,
                [&] { showRechargePrompt(screen, delegate, rechargeTag, rechargeText); });
}

// Names the price in its text but keeps the button order of showRechargePrompt, so
// answerRechargePrompt serves both under the given tag.
CFDialog* showPricedRechargePrompt(engine::Node* screen, CFDialogDelegate* delegate, int tag, std::uint32_t price) {
    CFDialog* dialog = CFDialog::createPrompt(engine::formatString("需要%u仙石，您的仙石不够\n是否充值？", price),
                                              "取消", "确定", nullptr);
    if (!dialog) return nullptr;
    dialog->setTag(tag);
    dialog->setDelegate(delegate);
    dialog->show(screen, engine::Point(0, 0));
    return dialog;
}

// Differs from gateGoldSpend in the recharge prompt alone. The price is 32 bits wide here because
// that prompt prints it with %u.
GoldGate gatePricedGoldSpend(engine::Node* screen, CFDialogDelegate* delegate, std::uint32_t price, int rechargeTag,
                             const SpendQuestion& question, const std::function<void()>& spend) {
    return gate(screen, delegate, price, question, spend,
                [&] { showPricedRechargePrompt(screen, delegate, rechargeTag, price); });
}
