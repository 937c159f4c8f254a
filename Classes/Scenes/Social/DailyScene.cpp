/*
 * Shows a ladder of seven daily rewards, claims the current one and reports the result. Both the
 * ladder and the claim start from the avatar record, whose signInReward names a reward row and
 * whose flags tell whether it has been taken. A claim copies that row into m_claimed, sends the
 * request and raises m_bClaimOutstanding; the answer is accepted only while that flag is up,
 * redraws the ladder and announces the reward from the copy. The scene is a network delegate from
 * construction to destruction.
 */
#include "Scenes/Social/DailyScene.h"

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Social/WelfareMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Widgets/IconBase.h"
#include "Widgets/RewardItemTips.h"
#include "Widgets/TipsDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;

DailyScene::DailyScene() { coreframework::CFNetwork::sharedNetwork()->addDelegate(this); }

DailyScene::~DailyScene() { coreframework::CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler DailyScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", DailyScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", DailyScene::pressedIntro);
    return nullptr;
}

bool DailyScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDays", engine::LabelTTF, m_lblDays);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnOnline", engine::MenuItem, m_btnOnline);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnGetReward", engine::MenuItem, m_btnGetReward);
    // The layout numbers these from 0 while days count from 1, so day 1 is m_ndReward[0].
    for (int i = 0; i < kDays; ++i) {
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_ndReward[%d]", i), engine::Node, m_ndReward[i]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblState[%d]", i), engine::LabelTTF, m_lblState[i]);
    }
    return false;
}

void DailyScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    // A missing part is reported here, and updateDailyData still tests each one before using it.
    bool whole = m_lblDays && m_btnClose && m_btnOnline && m_btnGetReward;
    for (int i = 0; i < kDays; ++i) whole = whole && m_ndReward[i] && m_lblState[i];
    if (!whole) ENGINE_ASSERT_BOX();
    setKeypadEnabled(true);
    updateDailyData();
}

// Redraws everything from the stored records, so it can run again at any time. With signInReward
// 104 and not taken, today is 4: days 1 to 3 read as claimed, day 4 keeps its colours and the
// label says 4. With 104 and taken, the same three days read as claimed, but day 4 is grey too and
// the label says 3, as the row then counts as the next one.
void DailyScene::updateDailyData() {
    GlobalData* data = GlobalData::sharedData();
    const SAvatarInfoToClient avatar = data->getAvatarInfo();
    const bool taken = avatar.flags & kAvatarFlagSignInTaken;
    const int today = avatar.signInReward % 100;
    for (int day = 1; day <= kDays; ++day) {
        const GLOBAL_SIGNAWARD_INFO row = data->getSignAwardInfo(kFirstDayRow - 1 + day);
        const GLOBAL_ITEM_INFO item = data->getItemInfo(row.RewardType);
        if (engine::Node* holder = m_ndReward[day - 1].get()) {
            // The method runs again after an answer; without this the icons would pile up in the
            // holder.
            holder->removeAllChildrenWithCleanup(true);
            ItemIcon* icon = ItemIcon::create(item.Icon_for, row.RewardType, ItemIcon::kNotOwned);
            // Day 4 maps to row 101 - 1 + 4 = 104, so at most one day of the ladder can match.
            const bool claimable = kFirstDayRow - 1 + day == avatar.signInReward && !taken;
            if (!claimable) icon->setColor(engine::Color3B(kGrey, kGrey, kGrey));
            holder->addChild(icon);
        }
        if (engine::LabelTTF* state = m_lblState[day - 1].get())
            state->setString(day < today ? std::string("已领取 ") : engine::formatString("%d天 ", day));
    }
    if (m_lblDays) m_lblDays->setString(engine::formatString("%d天 ", taken ? today - 1 : today));
    if (m_btnGetReward) m_btnGetReward->setEnabled(!taken);
}

void DailyScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnGetReward)) {
        claim();
    } else if (press.is(m_btnOnline)) {
        SceneManager::sharedManager()->replaceScene("OnlineScene", true, nullptr);
    }
}

void DailyScene::claim() {
    GlobalData* data = GlobalData::sharedData();
    // Copied before the request goes out, because by the time of the answer the avatar record may
    // already name another row.
    m_claimed = data->getSignAwardInfo(data->getAvatarInfo().signInReward);
    // Only reward types up to kLastRealItem need room in the bag; higher ones are claimed even
    // when it is full.
    if (m_claimed.RewardType <= kLastRealItem && data->checkBackPackFull(1)) {
        CFDialog::showAlert(this, "背包格子不够，请清理背包！");
        return;
    }
    MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GET_REWARD request;
    request.type = kRewardSignIn;
    welfaremsg::send(request);
    m_bClaimOutstanding = true;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

void DailyScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }

void DailyScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_bClaimOutstanding = false; }

void DailyScene::onSocketDidReadData(engine::ByteBuffer* message) {
    const CFMessageReader in(message);
    // Other screens' claims get the same kind of answer, so without a claim of its own this scene
    // leaves the message alone.
    if (!in.is(welfaremsg::kDataCategory, kGetRewardAck) || !m_bClaimOutstanding) return;
    // Comes before bytes 10 and 11 are read, so a short answer is never looked into.
    if (!in.has(kGetRewardAckSize)) {
        engine::log("DailyScene: reward answer of %zu bytes dropped", in.length());
        return;
    }
    // The answer to the welfare panel's or the town's claim.
    if (in.u8(11) != kRewardSignIn) return;
    // The wait ends before the result is examined, so a refused claim also takes the loading
    // dialog down and can be tried again.
    m_bClaimOutstanding = false;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    updateDailyData();
    if (in.u8(10) != 0) {
        TipsDialog::sharedTipsDialog("领取签到奖励失败!")->show(this);
        return;
    }
    // Types that count as reward items get their own popup; the others are announced as text with
    // the item's name and the amount.
    if (GlobalData::isRewardItem(m_claimed.RewardType)) {
        RewardItemTips::create()->show(this, m_claimed.RewardType, m_claimed.ForReward, 0);
        return;
    }
    const GLOBAL_ITEM_INFO item = GlobalData::sharedData()->getItemInfo(m_claimed.RewardType);
    TipsDialog::sharedTipsDialog(
        engine::formatString("%s获得%s%u个　", "领取签到奖励成功! \n", item.Name, m_claimed.ForReward))
        ->show(this);
}
