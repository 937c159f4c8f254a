/*
 * Shows the gift's reward icons and keeps one of two action buttons visible according to an
 * activity record in GlobalData. The record is read while the screen loads and again after each
 * activity push, so the screen holds no copy of the state. Pressing a button only changes screens;
 * no request is sent from here.
 */
#include "Scenes/Shops/FirstChargeScene.h"

#include <vector>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Shops/RechargeMessages.h"
#include "Shell/SceneManager.h"
#include "Widgets/IconBase.h"
#include "engine/base/Log.h"

using coreframework::CFMessageReader;
using coreframework::CFNetwork;

FirstChargeScene::FirstChargeScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

// The network holds this object as a delegate from construction on, so it has to be taken off the
// list before the object goes away.
FirstChargeScene::~FirstChargeScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler FirstChargeScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", FirstChargeScene::pressedButton);
    return nullptr;
}

bool FirstChargeScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnToCharge", engine::MenuItem, m_btnToCharge);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnGetReward", engine::MenuItem, m_btnGetReward);
    // The layout names the nodes with their index, from "m_ndReward[0]" to "m_ndReward[4]".
    for (int i = 0; i < kRewardCount; ++i)
        LAYOUT_ASSIGN_MEMBER(this, "m_ndReward[" + std::to_string(i) + "]", engine::Node, m_ndReward[i]);
    return false;
}

void FirstChargeScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    checkActivityStatus();
    for (int i = 0; i < kRewardCount; ++i) {
        if (!m_ndReward[i]) continue;
        // Whatever the layout placed in the node is cleared first, so the icon does not stack on
        // top of it.
        m_ndReward[i]->removeAllChildrenWithCleanup(true);
        const GLOBAL_ITEM_INFO item = GlobalData::sharedData()->getItemInfo(kRewards[i]);
        if (ItemIcon* icon = ItemIcon::create(item.Icon_for, item.Itemtype, ItemIcon::kNotOwned))
            m_ndReward[i]->addChild(icon);
    }
}

void FirstChargeScene::checkActivityStatus() {
    if (!m_btnGetReward) return;
    const std::vector<SSpecialInfoToClient> activities = GlobalData::sharedData()->getActivityList();
    for (const SSpecialInfoToClient& activity : activities) {
        if (activity.activityId != kFirstChargeActivity) continue;
        // Only state 1 shows the claim button; with any other value the recharge button takes its
        // place. The first record with the matching id decides.
        m_btnGetReward->setVisible(activity.state == 1);
        break;
    }
    // Without the record the claim button keeps what it showed.
    if (m_btnToCharge) m_btnToCharge->setVisible(!m_btnGetReward->isVisible());
}

void FirstChargeScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnToCharge)) {
        // Pushed rather than replaced, so this screen stays underneath and its delegate can still
        // react to an activity push; the other two buttons replace it.
        SceneManager::sharedManager()->pushScene("VipScene", true, nullptr);
    } else if (press.is(m_btnGetReward)) {
        SceneManager::sharedManager()->replaceScene("ActivityScene", true, nullptr);
    }
}

void FirstChargeScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }

void FirstChargeScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    // The record may arrive new (30,2) as well as changed (30,3); both were applied first.
    if (in.is(rechargemsg::kActivityCategory, rechargemsg::kAddActivity) ||
        in.is(rechargemsg::kActivityCategory, rechargemsg::kUpdateActivity))
        checkActivityStatus();
}
