/*
 * Shows the player's friends in a scrolling list, opens a control panel for the chosen one, and
 * sends add, delete and blessing requests to the server. The friends themselves live in
 * GlobalData; the screen draws from copies and rebuilds the whole list when states or answers
 * arrive. A request sets m_awaiting and raises the loading dialog, and the socket callback accepts
 * an answer only if it matches, whereas state queries are counted apart in m_statesOutstanding.
 * m_bMainTouches keeps the list and main menu locked while the panel or the add prompt is up.
 * Closing slides the parent node out and then removes it.
 */
#include "Scenes/Social/FriendScene.h"

#include <algorithm>
#include <vector>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Social/ChatScene.h"
#include "Scenes/Social/SocialMessages.h"
#include "Scenes/Town/MainScene.h"
#include "Shell/LoadingDialog.h"
#include "Widgets/TipsDialog.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

const engine::Size kListView(160, 241);
const engine::Point kListPosition(324, 25);
// Distance from one cell to the next, gap included, so a cell itself is 66 high.
constexpr float kCellStep = 68.f;
constexpr float kCellGap = 2.f;

// Returns by value, so callers may reorder or edit the records without changing what GlobalData
// holds.
std::vector<SFriendInfoToClient> friends() { return GlobalData::sharedData()->getFriendList(); }

}  // namespace

engine::Scene* FriendScene::scene() {
    // The list's cells are frames of the shared sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    return LayoutScreen::scene();
}

FriendScene::FriendScene() {
    // The name field (priority 160) must see the touches this layer follows.
    setSwallowsTouches(false);
    CFNetwork::sharedNetwork()->addDelegate(this);
}

FriendScene::~FriendScene() {
    // Undoes the setDelegate(this) of onNodeLoaded: the field may be held elsewhere and must not
    // call back into a destroyed screen.
    if (m_lblSrcName) m_lblSrcName->setDelegate(nullptr);
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

// ----------------------------------------------------------------- the layout

engine::SEL_MenuHandler FriendScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    // The layout's buttons share one handler, which tells them apart by comparing the sender with
    // the members bound below.
    LAYOUT_MENU_SELECTOR(this, "pressedButton", FriendScene::pressedButton);
    return nullptr;
}

bool FriendScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    using engine::LabelTTF;
    using engine::MenuItem;
    // Later code tests these members before calling on them, so a node the layout does not supply
    // must not be assumed present in new code either.
    LAYOUT_ASSIGN_MEMBER(this, "m_spBG", engine::Layer, m_spBG);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrFriend", engine::LayerColor, m_lyrFriend);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSrcName", engine::TextField, m_lblSrcName);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSearch", MenuItem, m_btnSearch);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnFriend", MenuItem, m_btnFriend);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrFriControl", engine::Layer, m_lyrFriControl);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblFriName", LabelTTF, m_lblFriName);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPrivate", MenuItem, m_btnPrivate);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnDelete", MenuItem, m_btnDelete);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnBless", MenuItem, m_btnBless);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblBless", LabelTTF, m_lblBless);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSurplus", LabelTTF, m_lblSurplus);
    LAYOUT_ASSIGN_MEMBER(this, "m_menuMain", engine::Menu, m_menuMain);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrScrollView", engine::LayerColor, m_lyrScrollView);
    return false;
}

void FriendScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    // The mask stays clear until setBackgroundMask gives it its opacity; runOutSceneAnim clears it
    // again before the slide.
    if (m_lyrFriend) m_lyrFriend->setOpacity(0);
    if (m_lblSrcName) m_lblSrcName->setDelegate(this);
    // The first list is drawn before the server has been asked, hence with everybody offline; the
    // answer to askStates redraws it with real states.
    updateFriendList(false);
    askStates();
    setTouchEnabled(true);
    updateFlowers();
}

void FriendScene::setBackgroundMask() {
    if (m_lyrFriend) m_lyrFriend->setOpacity(kMaskOpacity);
}

// ------------------------------------------------------------------- the list

void FriendScene::updateFriendList(bool onlineFirst) {
    std::vector<SFriendInfoToClient> shown = friends();
    if (onlineFirst) {
        // The stable partition moves online friends to the front and keeps the order within both
        // groups: A off, B on, C off, D on becomes B, D, A, C.
        std::stable_partition(shown.begin(), shown.end(), [](const SFriendInfoToClient& f) { return f.online != 0; });
    } else {
        // Online flags left in GlobalData may date from an earlier query, so they are cleared
        // here, in the copy alone.
        for (SFriendInfoToClient& f : shown) f.online = 0;
    }
    // Must be read before the vector is moved into createFriendScrollView below.
    const auto count = static_cast<unsigned int>(shown.size());
    // The last cell has no gap under it: four friends give 68 * 4 - 2 = 270, which scrolls in the
    // 241-high view, while three give 202 and fit.
    const engine::Size content(kListView.width, kCellStep * static_cast<float>(count) - kCellGap);
    engine::ScrollView* view = createFriendScrollView(std::move(shown), kListView, content, count, true);
    if (!view) return;
    view->setPosition(kListPosition);
    // A rebuild can happen while the control panel is open, so the new view takes over the current
    // lock instead of starting out touchable.
    view->setTouchEnabled(m_bMainTouches);
    if (m_lyrScrollView) m_lyrScrollView->addChild(view);
}

void FriendScene::onFriendStates(const CFMessageReader& in) {
    using namespace socialmsg;
    const std::size_t count = in.u8(kFriendStateHeadSize - 1);
    // The whole packet is measured before the first entry is applied, so a truncated one leaves
    // the stored states as they were.
    if (!in.has(kFriendStateHeadSize + count * kFriendStateEntrySize)) {
        engine::log("FriendScene: friend states of %zu bytes for %zu friends dropped", in.length(), count);
        return;
    }
    GlobalData* data = GlobalData::sharedData();
    for (std::size_t i = 0; i < count; ++i) {
        // An entry starts with the friend's key, followed by a 16-bit value at 1 and the online
        // flag at 3.
        const std::size_t at = kFriendStateHeadSize + i * kFriendStateEntrySize;
        data->updateFriendInfo(in.u8(at), in.u16(at + 1), in.u8(at + 3) != 0);
    }
    // Without a list on screen the new states are still stored; just the redraw is skipped.
    engine::ScrollView* list = getFriendScrollView();
    if (!list) return;
    // Read before updateFriendList replaces the view, then put back without animation so the
    // player's place is kept. The cast drops the fraction: -37.6 becomes -37.
    const float offset = static_cast<float>(static_cast<int>(list->getContentOffset().y));
    updateFriendList(true);
    if (engine::ScrollView* rebuilt = getFriendScrollView()) rebuilt->setContentOffset(engine::Point(0, offset), false);
}

void FriendScene::onFriendScrollViewSelected(SVFriendCell* cell) {
    if (!cell) return;
    // The cell's tag is the friend's key. It is remembered because the delete and blessing
    // requests are built from it later, when the cell may already have been replaced by a rebuild.
    m_selectedKey = cell->getTag();
    updateFriendControl(static_cast<std::uint8_t>(m_selectedKey));
}

void FriendScene::updateFriendControl(std::uint8_t key) {
    if (m_lblSurplus) m_lblSurplus->setString("剩余:");
    // If the key is no longer in the stored list, this empty record stays: the panel opens with no
    // name and private chat disabled.
    SFriendInfoToClient found{};
    for (const SFriendInfoToClient& f : friends())
        if (f.key == key) {
            found = f;
            break;
        }
    if (m_lyrFriControl) m_lyrFriControl->setVisible(true);
    if (m_lblFriName) m_lblFriName->setString(recordText(found.name));
    // Locks the list and main menu under the panel; closeControl is the counterpart that unlocks
    // them.
    setMainTouches(false);
    // Judged by the state stored in GlobalData, not by what the cell shows, since the first list
    // draws everybody offline.
    if (m_btnPrivate) m_btnPrivate->setEnabled(found.online != 0);
}

bool FriendScene::isControlShown() const { return m_lyrFriControl && m_lyrFriControl->isVisible(); }

// Runs on load and again at each avatar update from the server, which is how the number follows a
// spent blessing.
void FriendScene::updateFlowers() {
    if (m_lblBless)
        m_lblBless->setString(engine::formatString("%u", GlobalData::sharedData()->getAvatarInfo().flowers));
}

void FriendScene::setMainTouches(bool enabled) {
    // Stored as well as applied, because updateFriendList needs it for views created later.
    m_bMainTouches = enabled;
    if (m_menuMain) m_menuMain->setEnabled(enabled);
    if (engine::ScrollView* list = getFriendScrollView()) list->setTouchEnabled(enabled);
}

void FriendScene::closeControl() {
    if (m_lyrFriControl) m_lyrFriControl->setVisible(false);
    setMainTouches(true);
}

// ------------------------------------------------------------ the buttons

void FriendScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    // This button closes just the control panel; m_btnFriend below leaves the whole screen.
    if (press.is(m_btnClose)) {
        closeControl();
    } else if (press.is(m_btnFriend)) {
        runOutSceneAnim();
    } else if (press.is(m_btnSearch)) {
        const std::string name = m_lblSrcName ? m_lblSrcName->getString() : std::string();
        if (name.empty()) return showAlert("搜索名字不能为空！");
        CFDialog* question =
            CFDialog::createPrompt(engine::formatString("是否添加%s为好友？", name.c_str()), "取消", "确定", nullptr);
        if (!question) return;
        // The tag lets dialogClickedButtonAtIndex tell this question from the "no blessings left"
        // prompt, which has the same delegate.
        question->setTag(kAddFriendDialogTag);
        question->setDelegate(this);
        question->show(this, engine::Point(0, 0));
        if (m_lblSrcName) m_lblSrcName->detachWithIME();
        // Stays locked until the prompt is answered, when dialogClickedButtonAtIndex unlocks it
        // for either button.
        setMainTouches(false);
    } else if (press.is(m_btnPrivate)) {
        // Passing this as delegate brings the new scene to onNextSceneCreate, which hands the
        // friend's name to the chat.
        SceneManager::sharedManager()->replaceScene("ChatScene", true, this);
    } else if (press.is(m_btnDelete)) {
        socialmsg::MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_DEL_FRIEND request;
        request.key = static_cast<std::uint8_t>(m_selectedKey);
        socialmsg::send(request);
        m_awaiting = Awaiting::Delete;
        showLoading();
        // The friend may be about to disappear, so the panel goes at once. A blessing leaves it
        // open.
        closeControl();
    } else if (press.is(m_btnBless)) {
        // With no flowers left the request is refused here and nothing is sent.
        if (GlobalData::sharedData()->getAvatarInfo().flowers == 0) {
            CFDialog* dialog = CFDialog::createPrompt("已无祝福道具!", "确定", nullptr);
            if (!dialog) return;
            dialog->setDelegate(this);
            dialog->show(this, engine::Point(0, 0));
            return;
        }
        socialmsg::MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_WISHES request;
        request.key = static_cast<std::uint8_t>(m_selectedKey);
        socialmsg::send(request);
        m_awaiting = Awaiting::Wishes;
        showLoading();
    }
}

void FriendScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    if (!dialog || dialog->getTag() != kAddFriendDialogTag) return;
    setMainTouches(true);
    // Buttons count from 0 in the order given to createPrompt: 0 is cancel, 1 is confirm.
    if (index != 1) return;
    addFriend(m_lblSrcName ? m_lblSrcName->getString() : std::string());
}

void FriendScene::addFriend(const std::string& name) {
    // The duplicate check comes before the limit, so naming an existing friend when the list is
    // full reports the duplicate, not the full list.
    const std::vector<SFriendInfoToClient> list = friends();
    for (const SFriendInfoToClient& f : list)
        if (recordText(f.name) == name) return showAlert("该玩家已经是你的好友!");
    if (list.size() >= kMaxFriends) return showAlert("您的好友已经达到上限!");
    socialmsg::send(socialmsg::MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_APPLY_FRIEND(name));
    m_awaiting = Awaiting::Apply;
    showLoading();
}

void FriendScene::onNextSceneCreate(engine::Scene* scene) {
    // The name is taken from the panel's label, so it is whatever updateFriendControl last put
    // there. A scene whose first child is not a ChatScene is left alone.
    if (!scene || scene->getChildrenCount() == 0 || !m_lblFriName) return;
    if (auto* chat = dynamic_cast<ChatScene*>(scene->getChildAt(0)))
        chat->setPrivateMode(m_lblFriName->getString(), false);
}

// The back key closes the panel and does not leave the screen.
void FriendScene::keyBackClicked() { closeControl(); }

bool FriendScene::onTextFieldInsertText(engine::TextField* field, const char* text, int length) {
    if (!field || length <= 0 || std::string(text, static_cast<std::size_t>(length)) == "\n") return false;
    // A true result refuses the text. The limit counts bytes, not characters: a Chinese character
    // takes three in UTF-8, so adding one to a 9-byte name compares 12 with kMaxNameBytes.
    return field->getString().size() + static_cast<std::size_t>(length) > kMaxNameBytes;
}

// The touch must be claimed here for touchEnded to receive its release.
bool FriendScene::touchBegan(engine::Touch*) { return true; }

void FriendScene::touchEnded(engine::Touch* touch) {
    if (!m_spBG || !m_spBG->getParent() || m_bClosing) return;
    // The panel's position is expressed in its parent's space, so the touch is converted to that
    // space before comparing.
    const engine::Point p = m_spBG->getParent()->convertToNodeSpace(touch->getLocation());
    const engine::Size size = m_spBG->getContentSize();
    const engine::Point anchor = m_spBG->getAnchorPoint();
    // The position marks the anchor, not the corner: at x 400 with width 200 and anchor 0.5 the
    // box runs from 300 to 500. A release outside it closes the screen.
    const engine::Rect box(m_spBG->getPositionX() - size.width * anchor.x,
                           m_spBG->getPositionY() - size.height * anchor.y, size.width, size.height);
    if (!box.containsPoint(p)) runOutSceneAnim();
}

// ------------------------------------------------------------ the slide-out

void FriendScene::runOutSceneAnim() {
    // A second tap during the slide would otherwise start another one and call hideFriendList
    // twice.
    if (m_bClosing) return;
    m_bClosing = true;
    if (m_lyrFriend) m_lyrFriend->setOpacity(0);
    if (m_lblSrcName) m_lblSrcName->detachWithIME();
    // The parent is moved rather than this layer, since the parent is also what hideFriendList
    // removes.
    engine::Node* holder = getParent() ? getParent() : this;
    holder->runAction(
        engine::Sequence::create(engine::MoveTo::create(kSlideSeconds, outside()),
                                 engine::CallFunc::create(this, callfunc_selector(FriendScene::hideFriendList))));
}

void FriendScene::hideFriendList() {
    // Removing the holder can drop the last reference to this screen while its own method is
    // running; keep holds it until the end.
    engine::RefPtr<FriendScene> keep(this);
    engine::Node* holder = getParent();
    engine::Node* town = holder ? holder->getParent() : nullptr;
    // Must come before the removal. Under a parent that is not a MainScene this call is skipped,
    // but the holder is still removed.
    if (auto* mainScene = dynamic_cast<MainScene*>(town)) mainScene->setForbidTouch(true);
    if (town) holder->removeFromParentAndCleanup(true);
}

// ------------------------------------------------------------ the requests

void FriendScene::askStates() {
    socialmsg::send(socialmsg::MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_FRIEND_STATE{});
    // A counter rather than a flag, because loading, adding and deleting each ask again and may do
    // so before the previous answer is in.
    ++m_statesOutstanding;
}

void FriendScene::showAlert(const std::string& message) { CFDialog::showAlert(this, message); }

void FriendScene::showTip(const std::string& text) { TipsDialog::sharedTipsDialog(text)->show(this); }

void FriendScene::showLoading() { LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true); }

void FriendScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    // Answers to requests made on the lost connection will not come, so both records of waiting
    // are reset and later messages are not taken for them.
    m_awaiting = Awaiting::Nothing;
    m_statesOutstanding = 0;
}

void FriendScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    using namespace socialmsg;
    // Avatar updates belong to another category, so they are handled before the filter that lets
    // only friend messages through.
    if (in.is(kDataCategory, kUpdateAvatar)) return updateFlowers();
    if (in.category() != kFriendCategory || in.length() < coreframework::kMessageHeadSize) return;
    if (in.id() == kFriendStateAck) {
        // States nobody here asked for are ignored, which also keeps the counter from going below
        // zero.
        if (m_statesOutstanding == 0) return;
        --m_statesOutstanding;
        return onFriendStates(in);
    }
    const Awaiting answered = in.id() == kApplyFriendAck ? Awaiting::Apply
                              : in.id() == kDelFriendAck ? Awaiting::Delete
                              : in.id() == kWishesAck    ? Awaiting::Wishes
                                                         : Awaiting::Nothing;
    // An answer counts only for the request in progress: with a delete pending, an add-friend
    // answer is dropped and the wait goes on.
    if (answered == Awaiting::Nothing || answered != m_awaiting) return;
    if (!in.has(kAnswerSize)) {
        engine::log("FriendScene: answer (26,%u) of %zu bytes dropped", in.id(), in.length());
        return;
    }
    // The wait ends and the loading dialog goes before answer() puts up its own message.
    m_awaiting = Awaiting::Nothing;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    answer(in.id(), in.u8(kResultAt));
}

void FriendScene::answer(std::uint8_t id, std::uint8_t result) {
    using namespace socialmsg;
    if (id == kApplyFriendAck) {
        switch (result) {
            case 0:
                // Nothing here adds the friend to GlobalData; the list is redrawn from whatever is
                // stored, and askStates then fetches fresh online flags. A successful delete works
                // the same way.
                updateFriendList(true);
                askStates();
                return showTip("操作成功!");
            case kApplyAlreadyFriend:
                return showTip("好友已经存在,不能重复添加!");
            case kApplyOfflineOrUnknown:
                return showTip("好友不在线或不存在此用户!");
            default:
                return showTip("操作失败!");
        }
    }
    if (id == kDelFriendAck) {
        if (result != 0) return showAlert("操作失败");
        updateFriendList(true);
        askStates();
        return showAlert("操作成功");
    }
    // Only a blessing's answer gets this far: the caller passes on three ids, and the other two
    // have returned above.
    showTip(result == 0 ? "送祝福成功!" : "操作失败!");
}
