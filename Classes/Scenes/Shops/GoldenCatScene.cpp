/*
 * Sells one paid silver collect per press from a pop-up over the town. The label, the check on a
 * press and the reward tip all draw on the silvercollect figures, so the scene keeps no count of
 * its own; besides its widgets it holds just a flag that a collect is out. A press on use checks
 * the allowance, then the balance, then sends the request. The answer clears the flag, refreshes
 * the label and ends in either a refusal tip or the silver reward.
 */
#include "Scenes/Shops/GoldenCatScene.h"

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Shops/SilverCollect.h"
#include "Scenes/Shops/SilverEggMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Widgets/RewardItemTips.h"
#include "Widgets/TipsDialog.h"
#include "Widgets/WidgetScreens.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

constexpr const char* kNoneLeft = "您今天招财次数已用完!";
constexpr const char* kStonesShort = "您的仙石不足,是否充值？ ";
constexpr const char* kNo = "否 ";
constexpr const char* kYes = "是 ";
constexpr const char* kRefused = "招财失败!";
constexpr const char* kRechargeScreen = "VipScene";

}  // namespace

int GoldenCatScene::getGoldenNum() { return silvercollect::paidCollectsLeft(); }

// The network reaches this object through the registration, so the destructor has to take back
// what is added here.
GoldenCatScene::GoldenCatScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

GoldenCatScene::~GoldenCatScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler GoldenCatScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", GoldenCatScene::pressedButton);
    return nullptr;
}

bool GoldenCatScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCost", engine::LabelTTF, m_lblCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnUse", engine::MenuItem, m_btnUse);
    return false;
}

void GoldenCatScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    // The town hears the key too, and leaves it alone while its touches are given away.
    setKeypadEnabled(true);
    updateGoldenCatData();
}

void GoldenCatScene::updateGoldenCatData() {
    // The silver one paid collect gives, as the collecting screen shows it.
    if (m_lblCost)
        m_lblCost->setString(engine::formatString("消耗%u仙石 获得%u银币 今天剩余%d次",
                                                  silvercollect::paidCollectPrice(), silvercollect::silverPerCollect(),
                                                  getGoldenNum()));
}

// Both buttons arrive here and are told apart by tag, so the layout has to give them different
// tags; with equal ones close would win.
void GoldenCatScene::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    const int tag = item->getTag();
    engine::log("Button tag: %d", tag);
    if (m_btnClose && m_btnClose->getTag() == tag) {
        keyBackClicked();
    } else if (m_btnUse && m_btnUse->getTag() == tag) {
        use();
    }
}

void GoldenCatScene::use() {
    // Zero or less, because the count goes negative when more collects were used than the VIP
    // level allows.
    if (getGoldenNum() <= 0) {
        CFDialog::showAlert(this, kNoneLeft);
        return;
    }
    // A balance equal to the price passes: at a price of 20, 19 stones bring up the recharge
    // question and 20 go on to the request.
    if (GlobalData::sharedData()->getTotalGlod() < silvercollect::paidCollectPrice()) {
        if (CFDialog* question = CFDialog::createPrompt(kStonesShort, kNo, kYes, nullptr)) {
            question->setTag(kRechargeDialogTag);
            question->setDelegate(this);
            question->show(this, engine::Point(0, 0));
        }
        return;
    }
    silveregg::sendCollect(silveregg::COLLECT_TYPE_PAID);
    m_bCollectOutstanding = true;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

void GoldenCatScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    // The prompt lists no first and yes second, so index 1 is yes.
    if (dialog && dialog->getTag() == kRechargeDialogTag && index == 1)
        SceneManager::sharedManager()->pushScene(kRechargeScreen, true, nullptr);
}

void GoldenCatScene::keyBackClicked() {
    engine::Node* holder = getParent();
    // The town is two levels up, and is looked up before the removal because the holder has no
    // parent afterwards.
    auto* town = holder ? dynamic_cast<TownScreen*>(holder->getParent()) : nullptr;
    if (!town) return;
    // The holder is the scene graph's last hold on this layer.
    engine::RefPtr<GoldenCatScene> keep(this);
    town->setForbidTouch(true);
    // The layer can be destroyed once keep goes out of scope, so a caller must not touch members
    // after this function returns.
    holder->removeFromParentAndCleanup(true);
}

void GoldenCatScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_bCollectOutstanding = false; }

void GoldenCatScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    // The collecting screen sends the same request, so without the flag its answers would be taken
    // for this pop-up's own.
    if (!in.is(silveregg::kDataCategory, silveregg::kCollectAck) || !m_bCollectOutstanding) return;
    if (!in.has(silveregg::kCollectAckSize)) {
        engine::log("GoldenCatScene: collect answer of %zu bytes dropped", in.length());
        return;
    }
    m_bCollectOutstanding = false;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    updateGoldenCatData();
    const int result = in.u8(silveregg::kResultAt);
    engine::log("result : %d", result);
    if (result != 0) {
        TipsDialog::sharedTipsDialog(kRefused)->show(this);
        return;
    }
    // The amount is the figure the label shows; the answer itself is read just for its result.
    RewardItemTips::create()->show(this, silvercollect::kSilverItem, silvercollect::silverPerCollect(), 0);
}
