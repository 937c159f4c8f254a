/*
 * Builds a selectable list of operations from two stored record lists, opening times and states,
 * and fills the labels from the chosen operation's configuration. Loading the layout requests the
 * opening times; their last packet runs updateActivityList(), which creates the cells and selects
 * the top one through the same handler a tap uses. That selection sets m_chosenOperation, the id
 * claim() sends. The claim's answer rebuilds the list. m_awaiting gates both answers, so a packet
 * the scene did not ask for changes nothing here.
 */
#include "Scenes/Social/ActivityScene.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/Social/EventMessages.h"
#include "Scenes/Town/TownMessages.h"
#include "Shell/SceneManager.h"
#include "Widgets/TipsDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFLabelStroke;
using coreframework::CFMessageReader;

namespace {

const engine::Size kListSize(145, 216);
const engine::Point kListPosition(20, 39);
// Distance from one cell's top to the next, gap included. The container drops the gap after the
// last cell: three cells need 3 × 55 - 4 = 161.
constexpr float kCellPitch = 55.f;
constexpr float kCellGap = 4.f;
constexpr float kCellCentreX = 73.f;
constexpr std::uint8_t kClaimable = 1;
const engine::Color3B kNameColour(221, 214, 37);

GlobalData* data() { return GlobalData::sharedData(); }

// The state record of an operation: the first with its id.
const SSpecialInfoToClient* stateOf(const std::vector<SSpecialInfoToClient>& states, std::uint32_t id) {
    // The result points into the caller's vector, which has to outlive it; an id without a record
    // gives nullptr.
    for (const SSpecialInfoToClient& state : states)
        if (state.activityId == id) return &state;
    return nullptr;
}

// The six numbers of a time "yy:mm:dd:hh:mm:ss"; false for any other text.
bool timeFields(const std::string& text, std::array<unsigned, 6>& out) {
    // field counts the numbers already stored, digits the length of the one being read.
    // "14:05:01:10:30:00" gives 14, 5, 1, 10, 30, 0. On false, out may be partly filled.
    std::size_t field = 0;
    std::size_t digits = 0;
    unsigned value = 0;
    for (const char c : text) {
        if (c == ':') {
            // Rejects an empty field, as in "14::01", and a sixth colon: field is 5 by then, so
            // the write below stays inside the array.
            if (digits == 0 || field + 1 >= out.size()) return false;
            out[field++] = value;
            digits = 0;
            value = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c)) && digits < 9) {
            // At most nine digits get here, so value ends at 999999999 or less and cannot overflow
            // 32 bits.
            value = value * 10 + static_cast<unsigned>(c - '0');
            ++digits;
        } else {
            return false;
        }
    }
    // The last number has no colon after it and is stored here. "14:05:01" fails because field is
    // only 2.
    if (digits == 0 || field + 1 != out.size()) return false;
    out[field] = value;
    return true;
}

// One end of an operation's time, or "" when the text is no time.
std::string timePoint(const std::string& text, std::uint32_t timeType, bool opening) {
    std::array<unsigned, 6> t{};
    if (!timeFields(text, t)) return std::string();
    // The daily form keeps hour and minute only: 10 and 30 give "每天10时30分" as an opening but
    // "10时30分" as a closing, so a range says 每天 once.
    if (timeType == OPERATION_TIME_ABSOLUTE_B)
        return engine::formatString(opening ? "每天%u时%u分" : "%u时%u分", t[3], t[4]);
    return engine::formatString("%u月%u日%u时", t[1], t[2], t[3]);
}

}  // namespace

ActivityScene::ActivityScene() {
    // The list's cells.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    // The destructor takes the scene off again, so the network keeps no pointer to a destroyed
    // delegate.
    coreframework::CFNetwork::sharedNetwork()->addDelegate(this);
}

ActivityScene::~ActivityScene() { coreframework::CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler ActivityScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", ActivityScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", ActivityScene::pressedIntro);
    return nullptr;
}

bool ActivityScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTitle", engine::LabelTTF, m_lblTitle);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTime", engine::LabelTTF, m_lblTime);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblExplain", engine::LabelTTF, m_lblExplain);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblReward", engine::LabelTTF, m_lblReward);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblProgress", engine::LabelTTF, m_lblProgress);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblProgressTitle", engine::LabelTTF, m_lblProgressTitle);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnGetReward", engine::MenuItem, m_btnGetReward);
    return false;
}

void ActivityScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    if (!m_lblTitle || !m_lblTime || !m_lblExplain || !m_lblReward || !m_lblProgress || !m_lblProgressTitle ||
        !m_btnClose || !m_btnGetReward)
        ENGINE_ASSERT_BOX();
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    for (engine::LabelTTF* label : {m_lblTitle.get(), m_lblExplain.get(), m_lblReward.get()})
        if (label) label->setString("");
    // The request has to be recorded as awaited too; otherwise onSocketDidReadData() ignores the
    // opening times and the list is not built.
    townmsg::send(townmsg::MSG_CLIENT2GAME_ACTIVITY_CLIENT_REQUEST_OPENED_ACTIVITY{});
    m_awaiting.ask(this, Awaiting::OpeningTimes);
}

// ------------------------------------------------------------------ the rules

std::vector<std::uint32_t> ActivityScene::listedOperations() {
    // With times for 9001, 12 and 15, and states 12 = 1, 15 = 2 and 20 = 1, the result is 9001,
    // 12, 20. Operation 20 needs no opening time because it is claimable; 15 is left out because
    // its state is neither 0 nor 1.
    const std::vector<SSpecialTimeToClient> times = data()->getOpenActivityList();
    const std::vector<SSpecialInfoToClient> states = data()->getActivityList();
    std::vector<std::uint32_t> out;
    for (const SSpecialTimeToClient& time : times)
        if (isLimitedTime(time.activityId)) out.push_back(time.activityId);
    for (const SSpecialInfoToClient& state : states)
        if (!isLimitedTime(state.activityId) && state.state == kClaimable) out.push_back(state.activityId);
    for (const SSpecialTimeToClient& time : times) {
        if (isLimitedTime(time.activityId)) continue;
        const SSpecialInfoToClient* state = stateOf(states, time.activityId);
        if (!state || state->state == 0) out.push_back(time.activityId);
    }
    return out;
}

std::string ActivityScene::timeText(const std::string& opening, const std::string& closing, std::uint32_t timeType) {
    // A bad opening gives no text at all, a bad closing only an open-ended one. For a dated type,
    // "14:05:01:10:00:00" and "14:05:08:22:00:00" give "5月1日10时-5月8日22时"; with an unreadable
    // closing it is "5月1日10时开始".
    const std::string from = timePoint(opening, timeType, true);
    if (from.empty()) return std::string();
    const std::string to = timePoint(closing, timeType, false);
    return to.empty() ? engine::formatString("%s开始", from.c_str())
                      : engine::formatString("%s-%s", from.c_str(), to.c_str());
}

// ------------------------------------------------------------------ the list

void ActivityScene::updateActivityList() {
    // The old cells go too: the choice walks the array.
    m_list.clear();
    const std::vector<std::uint32_t> ids = listedOperations();
    if (ids.empty()) return;
    const auto n = static_cast<float>(ids.size());
    const engine::Size container(kListSize.width, kCellPitch * n - kCellGap);
    engine::ScrollView* view = svscroll::createListView(kListSize, container);
    if (!view) return;
    view->setDirection(engine::ScrollView::Direction::Vertical);
    view->setPosition(kListPosition);
    m_list.view = view;
    // Counts down so that the top entry is created last: when it is selected, m_list.cells already
    // holds the other cells for selectAmong(). The array therefore runs opposite to the order on
    // screen.
    for (int i = static_cast<int>(ids.size()) - 1; i >= 0; --i) {
        engine::MenuItem* cell = createActivityCell(data()->getOperationInfo(ids[static_cast<std::size_t>(i)]));
        if (!cell) continue;
        m_list.cells->addObject(cell);
        const float h = cell->getContentSize().height;
        const auto at = static_cast<float>(i);
        engine::Menu* menu = engine::Menu::createWithItem(cell);
        // Positions are cell centres measured up from the container's bottom. With three cells 51
        // high in a container of 161, the centres are 135.5, 80.5 and 25.5, and the last cell ends
        // exactly at 0.
        menu->setPosition(kCellCentreX, container.height - h * at - h / 2 - kCellGap * at);
        view->addTouchableChild(menu, 0, engine::Node::kInvalidTag);
        if (i == 0) selectActivityCell(cell);
    }
    addChild(view);
}

engine::MenuItem* ActivityScene::createActivityCell(GLOBAL_OPERATION_INFO info) {
    engine::Sprite* normal = svscroll::frameSprite(kCellNormal);
    engine::Sprite* selected = svscroll::frameSprite(kCellPress);
    engine::Sprite* disabled = svscroll::frameSprite(kCellPress);
    // Without its frames there is no cell; updateActivityList() skips it and its place stays
    // blank, since positions depend on the index.
    if (!normal || !selected || !disabled) return nullptr;
    engine::MenuItemSprite* cell = engine::MenuItemSprite::create(normal, selected, disabled, this,
                                                                  menu_selector(ActivityScene::selectActivityCell));
    cell->setTag(svscroll::tagOfId(info.OperationID));
    if (CFLabelStroke* name = svscroll::createLabel(info.OperName, engine::Size(120, 20), engine::TextAlignment::Center,
                                                    engine::VerticalTextAlignment::Center, 18, kNameColour)) {
        name->setAnchorPoint(engine::Point(0.5f, 0.5f));
        const engine::Size size = cell->getContentSize();
        name->setPosition(size.width / 2, size.height / 2);
        cell->addChild(name);
    }
    return cell;
}

void ActivityScene::selectActivityCell(engine::Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    const std::uint32_t id = svscroll::idOfTag(tag);
    svscroll::selectAmong(m_list.cells.get(), tag, nullptr);

    const GLOBAL_OPERATION_INFO info = data()->getOperationInfo(id);
    for (const SSpecialTimeToClient& time : data()->getOpenActivityList()) {
        if (time.activityId != id) continue;
        const std::string text = timeText(recordText(time.startTime), recordText(time.endTime), info.Timetype);
        if (!text.empty() && m_lblTime) m_lblTime->setString(text);
        break;
    }
    const std::vector<SSpecialInfoToClient> states = data()->getActivityList();
    const SSpecialInfoToClient* state = stateOf(states, id);
    if (m_btnGetReward) {
        m_btnGetReward->setEnabled(state && state->state == kClaimable);
        m_btnGetReward->setVisible(!info.OperReq.empty());
    }
    // Set even when the configuration record has id 0 and the texts below are left as they were.
    m_chosenOperation = id;
    if (info.OperationID != 0) updateActivityData(info);
}

void ActivityScene::updateActivityData(GLOBAL_OPERATION_INFO info) {
    if (m_lblTitle) m_lblTitle->setString(info.OperName);
    if (m_lblExplain) m_lblExplain->setString(info.OperInterview);
    if (m_lblReward) m_lblReward->setString(info.RewardOverview);
    // A limited-time activity's progress towards its first target; without a target there is none to show.
    const bool progress = isLimitedTime(info.OperationID) && !info.OperReq.empty();
    if (m_lblProgress) {
        m_lblProgress->setVisible(progress);
        if (progress) {
            const std::vector<SSpecialInfoToClient> states = data()->getActivityList();
            const SSpecialInfoToClient* state = stateOf(states, info.OperationID);
            // Progress 3 towards a first target of 10 reads "3／10"; without a state record the
            // count is 0. front() is valid because progress requires a non-empty OperReq.
            m_lblProgress->setString(
                engine::formatString("%d／%u", state ? static_cast<int>(state->progress) : 0, info.OperReq.front()));
        }
    }
    // Copies the visibility set just above, so it has to come after that block.
    if (m_lblProgressTitle) m_lblProgressTitle->setVisible(m_lblProgress && m_lblProgress->isVisible());
}

// ------------------------------------------------------------------ buttons

void ActivityScene::pressedButton(engine::Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    if (m_btnClose && tag == m_btnClose->getTag()) {
        keyBackClicked();
    } else if (m_btnGetReward && tag == m_btnGetReward->getTag()) {
        claim();
    }
}

void ActivityScene::claim() {
    if (m_chosenOperation == 0) {
        CFDialog::showAlert(this, "请选择要领取的礼包！");
        return;
    }
    const GLOBAL_OPERATION_INFO info = data()->getOperationInfo(m_chosenOperation);
    // Rewards with ids above kLastRealItem are not counted towards backpack room. The others count
    // once per record: ids 1001 and 98000000 give 1.
    const auto items = std::count_if(info.Rewards.begin(), info.Rewards.end(),
                                     [](const GLOBAL_ITEM_REWARD& reward) { return reward.ItemID <= kLastRealItem; });
    if (data()->checkBackPackFull(static_cast<int>(items))) {
        CFDialog::showAlert(this, "背包格子不够，请清理背包！");
        return;
    }
    eventmsg::MSG_CLIENT2GAME_ACTIVITY_CLIENT_REQUEST_GAME_RECEIVE request;
    request.operationId = m_chosenOperation;
    eventmsg::send(request);
    m_awaiting.ask(this, Awaiting::Claim);
}

void ActivityScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }

// ------------------------------------------------------------------ answers

void ActivityScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_awaiting.forget(); }

void ActivityScene::onSocketDidReadData(engine::ByteBuffer* message) {
    const CFMessageReader in(message);
    if (in.is(eventmsg::kActivityCategory, eventmsg::kOpenedActivityAck)) {
        if (!m_awaiting.is(Awaiting::OpeningTimes)) return;
        // The size is checked before byte 11 is read. A short packet is dropped without ending the
        // wait, so a later complete one is still accepted.
        if (!in.has(eventmsg::kOpenedActivityAckSize)) {
            engine::log("ActivityScene: opening times of %zu bytes dropped", in.length());
            return;
        }
        // Not the last packet: the dispatcher has stored its records, more follow.
        if (in.u8(11) != 1) return;
        // Ends the wait on the last packet only; ending it sooner would make the check above
        // discard the packets that follow.
        m_awaiting.answered();
        updateActivityList();
        return;
    }
    if (!in.is(eventmsg::kActivityCategory, eventmsg::kReceiveAck) || !m_awaiting.is(Awaiting::Claim)) return;
    if (!in.has(eventmsg::kReceiveAckSize)) {
        engine::log("ActivityScene: claim answer of %zu bytes dropped", in.length());
        return;
    }
    // The wait ends for any result byte, including values the switch passes over without a rebuild
    // or a tip.
    m_awaiting.answered();
    switch (in.u8(10)) {
        case 0:
            // The rebuild reads the stored states again and selects the top entry, so the
            // operation just claimed may no longer be the chosen one.
            updateActivityList();
            TipsDialog::sharedTipsDialog("领取的礼包成功!")->show(this);
            return;
        case 1:
            updateActivityList();
            TipsDialog::sharedTipsDialog("领取的礼包失败!")->show(this);
            return;
        default:
            return;
    }
}
