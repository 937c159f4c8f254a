// The chat window's name panel: a tapped sender's name, asking him as a
// friend, hit-name money and its cooldown.
#include "CoreFramework/CFLabelStroke.h"
#include "Data/GlobalData.h"
#include "Scenes/Social/ChatScene.h"
#include "Scenes/Social/SocialMessages.h"
#include "Shell/LoadingDialog.h"
#include "Widgets/RewardItemTips.h"
#include "engine/base/String.h"

// The name is read from the button's own normal image, which has to be a stroked label. Any other
// sender is ignored, and so is a tap on the player's own name.
void ChatScene::onPrivateMode(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::MenuItemSprite*>(sender);
    auto* label = button ? dynamic_cast<coreframework::CFLabelStroke*>(button->getNormalImage()) : nullptr;
    if (!label) return;
    const std::string name = label->getString();
    if (name == recordText(GlobalData::sharedData()->getAvatarInfo().name)) return;
    setPrivateMode(name, true);
    refreshClickFriendCD();
}

void ChatScene::refreshClickFriendCD() {
    // The text shows whole minutes, rounded down: 150 seconds reads "还有2分钟". At 0 the text is
    // emptied and the button comes on.
    const std::uint32_t seconds = GlobalData::sharedData()->getAvatarCDInfo().chatFriendCooldown;
    if (m_lblCDTimer)
        m_lblCDTimer->setString(seconds != 0 ? engine::formatString("还有%d分钟", static_cast<int>(seconds / 60))
                                             : std::string());
    if (m_btnClickFriend) m_btnClickFriend->setEnabled(seconds == 0);
}

void ChatScene::closeNamePanel() {
    if (m_lyrPrivate) m_lyrPrivate->setVisible(false);
    if (m_menu) m_menu->setEnabled(true);
    if (m_lblInput) m_lblInput->detachWithIME();
    if (m_scrollView) m_scrollView->setScrollEnabled(true);
    // Both requests below take their target from m_pickedName, so none is left once the panel has
    // been closed here.
    m_pickedName.clear();
}

void ChatScene::askHitNameMoney() {
    // The button is enabled only while the cooldown was 0 at the last refresh.
    socialmsg::send(socialmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_HITNAMEMONEY(m_pickedName));
    // Stays set until onHitNameMoneyAck(), which also takes down the loading dialog shown here.
    m_bHitNameOutstanding = true;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
    if (m_btnClickFriend) m_btnClickFriend->setEnabled(false);
}

void ChatScene::askFriend() {
    // A list at or above kMaxFriends stops here, before anything is sent or marked as outstanding.
    if (GlobalData::sharedData()->getFriendList().size() >= kMaxFriends) return showAlert("您的好友已经达到上限!");
    socialmsg::send(socialmsg::MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_APPLY_FRIEND(m_pickedName));
    m_bApplyOutstanding = true;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

void ChatScene::onApplyFriendAck(std::uint8_t result) {
    // The flag and the loading dialog are cleared whatever the result, so a refusal does not leave
    // the window waiting.
    m_bApplyOutstanding = false;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    switch (result) {
        case 0:
            // The tag lets dialogClickedButtonAtIndex() recognise this alert; a dialog without it
            // does not close the panel there.
            return showAlert("添加好友成功", this, kFriendAddedTag);
        case socialmsg::kApplyAlreadyFriend:
            return showAlert("好友已经存在，不能重复添加！");
        case socialmsg::kApplyOfflineOrUnknown:
            return showAlert("好友不在线或不存在此用户");
        default:
            return showAlert("操作失败");
    }
}

void ChatScene::onHitNameMoneyAck(std::uint8_t result) {
    m_bHitNameOutstanding = false;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // A refusal leaves the button off until the next name is tapped.
    if (result != 0) return;
    RewardItemTips::create()->show(this, kHitNameMoneyItem, kHitNameMoneyAmount, 0);
    // The button follows the stored cooldown again, which undoes the switch-off in
    // askHitNameMoney() if that is 0.
    refreshClickFriendCD();
}

// The button index is ignored, so each of the dialog's buttons has the same effect.
void ChatScene::dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int) {
    // The friend-added dialog closes the panel; the picked name stays until the next tap.
    if (!dialog || dialog->getTag() != kFriendAddedTag) return;
    if (m_lyrPrivate) m_lyrPrivate->setVisible(false);
    if (m_scrollView) m_scrollView->setScrollEnabled(true);
}
