// The dragon-ball screen: the task list, the stage ladder and the claim.
#include "Scenes/Social/DragonBallScene.h"

#include <algorithm>

#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/Social/EventMessages.h"
#include "Scenes/Town/TownMessages.h"
#include "Widgets/TipsDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFLabelStroke;
using coreframework::CFMessageReader;

namespace {

const engine::Size kListSize(429, 139);
const engine::Point kListPosition(26, 100);
constexpr float kCellGap = 6.f;
constexpr float kQuickGoInset = 0.9f;  // button widths from the cell's right end
constexpr int kQuickGoZOrder = 99;

constexpr const char* kDarkCell = "DBS_SelectCell_BG_Dark.png";
constexpr const char* kLightCell = "DBS_SelectCell_BG_Light.png";
constexpr const char* kQuickGoFrame = "DBS_btnQuickGo_Normal.png";
constexpr const char* kFinishFlag = "DBS_imgFinishFlag.png";
constexpr const char* kFirstBall = "DBS_imgDragonBall1.png";

const engine::Color3B kNameColour(244, 116, 27);
const engine::Color3B kClosedColour(199, 61, 51);
const engine::Color3B kGreen(146, 218, 74);
const engine::Color3B kWhite(255, 255, 255);
const engine::Color3B kRewardColour(221, 214, 37);
const engine::Color3B kClaimedColour(130, 123, 123);

// The bar of each group: where its span starts and how long it is.
constexpr float kGroupStart[] = {0.f, 150.f, 600.f};
// Each start plus its span is the group's last threshold in kThresholds: 0 + 150 = 150, 150 + 450
// = 600 and 600 + 1800 = 2400. A change to the thresholds has to be carried over here, or the bar
// no longer fills up at the group's last stage.
constexpr float kGroupSpan[] = {150.f, 450.f, 1800.f};

CFLabelStroke* cellLabel(const std::string& text, float width, const engine::Color3B& colour) {
    CFLabelStroke* label = svscroll::createLabel(text, engine::Size(width, 40), engine::TextAlignment::Center,
                                                 engine::VerticalTextAlignment::Center, 16, colour);
    if (label) label->setAnchorPoint(engine::Point(0.5f, 0.5f));
    return label;
}

// A sprite of a stage ball: the frame of stage n, else stage 1's.
engine::Sprite* ballSprite(int stage) {
    const std::string frame = engine::formatString("DBS_imgDragonBall%d.png", stage);
    const bool known = engine::SpriteFrameCache::getInstance()->hasSpriteFrame(frame);
    return engine::Sprite::createWithSpriteFrameName(known ? frame : kFirstBall);
}

}  // namespace

// The frame sheet is loaded before any cell or stage ball is made, since both look up their frames
// by name in the sprite frame cache. The destructor undoes the network registration.
DragonBallScene::DragonBallScene() {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    coreframework::CFNetwork::sharedNetwork()->addDelegate(this);
}

DragonBallScene::~DragonBallScene() { coreframework::CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler DragonBallScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", DragonBallScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", DragonBallScene::pressedIntro);
    return nullptr;
}

bool DragonBallScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnGet", engine::MenuItem, m_btnGet);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblUnfinish", engine::LabelTTF, m_lblUnfinish);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCurBall", engine::LabelTTF, m_lblCurBall);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblWeekBall", engine::LabelTTF, m_lblWeekBall);
    LAYOUT_ASSIGN_MEMBER(this, "m_spSchedule", engine::Sprite, m_spSchedule);
    for (int k = 0; k < kStagesPerGroup; ++k) {
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblLevelState[%d]", k), engine::LabelTTF,
                             m_lblLevelState[k]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_ndLevelBall[%d]", k), engine::Node, m_ndLevelBall[k]);
    }
    return false;
}

// Checks that every node was bound, then asks the server whether the event is open. No list is
// built here: updateMissionList first runs when the open answer arrives in onSocketDidReadData.
void DragonBallScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    bool whole = m_btnClose && m_btnGet && m_lblUnfinish && m_lblCurBall && m_lblWeekBall && m_spSchedule;
    for (int k = 0; k < kStagesPerGroup; ++k) whole = whole && m_lblLevelState[k] && m_ndLevelBall[k];
    if (!whole) ENGINE_ASSERT_BOX();
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    eventmsg::send(eventmsg::MSG_CLIENT2GAME_DRAGONBALL_CLIENT_REQUEST_GAME_DRAGONBALL_IS_OPEN{});
    m_awaiting.ask(this, Awaiting::Open);
}

// ------------------------------------------------------------------ the rules

std::vector<SDragonballInfo> DragonBallScene::listedTasks() {
    const std::vector<SDragonballInfo> all = GlobalData::sharedData()->getDragonBallList();
    std::vector<SDragonballInfo> out;
    for (const std::uint8_t state : {kStateListedFirst, kStateUnfinished, kStateFinished})
        for (const SDragonballInfo& task : all)
            if (task.state == state) out.push_back(task);
    return out;
}

// Both tables rise, so the stages that pass form an unbroken run from the first, and the count is
// also the zero-based index of the next stage to claim. With 160 balls today and a claimed bonus
// of 40, the thresholds 50, 100 and 150 are passed but only the totals 20 and 40 are covered, so
// the result is 2.
int DragonBallScene::claimedStages(std::uint32_t todaysBalls, std::uint32_t claimedBonus) {
    int c = 0;
    for (int i = 0; i < kStages; ++i)
        if (kThresholds[i] < todaysBalls && kBonusTotals[i] <= claimedBonus) ++c;
    return c;
}

// kBonusTotals is cumulative, so a stage's own bonus is the difference to the total before it:
// stageBonus(3) is 120 - 60 = 60. An index outside the table gives 0.
std::uint32_t DragonBallScene::stageBonus(int c) {
    if (c < 0 || c >= kStages) return 0;
    return c == 0 ? kBonusTotals[0] : kBonusTotals[c] - kBonusTotals[c - 1];
}

// ------------------------------------------------------------------ the list

void DragonBallScene::updateMissionList() {
    // The old list goes first, so that a rebuild does not stack a second one on it. With no tasks
    // the method ends here, and the counters and the stage ladder stay as they were.
    m_list.clear();

    const std::vector<SDragonballInfo> tasks = listedTasks();
    if (tasks.empty()) return;
    const auto n = static_cast<float>(tasks.size());
    // A row takes 29 including its gap, and the last row has no gap under it. Five tasks give 29 *
    // 5 - 6 = 139, exactly the height of the visible list; a sixth makes it scroll.
    const engine::Size container(kListSize.width, 29.f * n - kCellGap);
    engine::ScrollView* view = svscroll::createListView(kListSize, container);
    if (!view) return;
    view->setDirection(engine::ScrollView::Direction::Vertical);
    view->setPosition(kListPosition);
    // The view and the container height are set before the loop because createMissionCell puts its
    // quick-go button straight into this view and places it by this height.
    m_list.view = view;
    m_containerHeight = container.height;
    for (int i = static_cast<int>(tasks.size()) - 1; i >= 0; --i) {
        engine::Sprite* cell = createMissionCell(tasks[static_cast<std::size_t>(i)], i);
        if (!cell) continue;
        const float h = cell->getContentSize().height;
        cell->setAnchorPoint(engine::Point(0, 0));
        // Rows run from the top down while y grows upwards. With a container of 139 and cells 23
        // high, row 0 gets y = 139 - 23 = 116 and row 4 gets 139 - 92 - 23 - 24 = 0.
        cell->setPosition(0, m_containerHeight - h * static_cast<float>(i) - h - kCellGap * static_cast<float>(i));
        // The loop runs from the last task to the first, so m_list.cells holds the rows in
        // reverse, the bottom row first.
        m_list.cells->addObject(cell);
        view->addChild(cell);
    }
    addChild(view);
    updateDragonBallScheduleData();
}

engine::Sprite* DragonBallScene::createMissionCell(SDragonballInfo info, int index) {
    engine::Sprite* cell = svscroll::frameSprite(index % 2 ? kDarkCell : kLightCell);
    if (!cell) return nullptr;
    const float w = cell->getContentSize().width;
    const float h = cell->getContentSize().height;
    const GLOBAL_DRAGONBALL_INFO task = GlobalData::sharedData()->getDragonBallInfo(info.missionId);

    float buttonWidth = 0;
    engine::Menu* quickGo = nullptr;
    engine::MenuItemSprite* button = nullptr;
    engine::Sprite* normal = svscroll::frameSprite(kQuickGoFrame);
    engine::Sprite* selected = svscroll::frameSprite(kQuickGoFrame);
    engine::Sprite* disabled = svscroll::frameSprite(kQuickGoFrame);
    if (normal && selected && disabled) {
        button = engine::MenuItemSprite::create(normal, selected, disabled, this,
                                                menu_selector(DragonBallScene::selectQuickEntercell));
        // The jump code travels as the button's tag; selectQuickEntercell reads it back and hands
        // it to jumpScene.
        button->setTag(static_cast<int>(task.JumpTo));
        button->setEnabled(m_openFlag != 0);
        buttonWidth = button->getContentSize().width;
        quickGo = engine::Menu::createWithItem(button);
        // The menu lies in the list's container, not in the cell, so it needs container
        // coordinates for the middle of its row. With a container of 139 and cells 23 high, row 1
        // gives 139 - 29 - 11.5 = 98.5, which is the cell's bottom edge at 87 plus half its
        // height.
        quickGo->setPosition(w - kQuickGoInset * buttonWidth,
                             m_containerHeight - (h + kCellGap) * static_cast<float>(index) - h / 2);
        if (m_list.view) m_list.view->addTouchableChild(quickGo, kQuickGoZOrder, engine::Node::kInvalidTag);
    }

    if (CFLabelStroke* name = cellLabel(recordText(task.ProjectName), 100, kNameColour)) {
        name->setPosition(0.1f * w, h / 2);
        cell->addChild(name);
    }
    std::string state;
    engine::Color3B colour = kWhite;
    if (m_openFlag == 0) {
        state = "未开放　";
        colour = kClosedColour;
    } else if (info.state == kStateFinished) {
        // A finished task shows its goal on both sides instead of the count, so progress beyond
        // the goal does not appear.
        state = engine::formatString("已完成%u/%u", task.WannaNumber, task.WannaNumber);
        colour = kGreen;
        if (quickGo) quickGo->setVisible(false);
        if (button) button->setEnabled(false);
        if (engine::Sprite* flag = svscroll::frameSprite(kFinishFlag)) {
            flag->setPosition(w - kQuickGoInset * buttonWidth, h / 2);
            cell->addChild(flag);
        }
    } else {
        state = engine::formatString("未完成%d/%u", static_cast<int>(info.count), task.WannaNumber);
    }
    if (CFLabelStroke* label = cellLabel(state, 160, colour)) {
        label->setPosition(0.4f * w, h / 2);
        cell->addChild(label);
    }
    // Shows what the progress so far has earned: 5 balls each time and a count of 3 read as +15.
    // It is visible only with the flag at exactly 1, the same condition under which
    // updateDragonBallScheduleData counts the balls.
    if (CFLabelStroke* reward =
            cellLabel(engine::formatString("龙珠:+%u", task.ForReward * info.count), 100, kRewardColour)) {
        reward->setPosition(0.7f * w, h / 2);
        reward->setVisible(m_openFlag == 1 && info.count != 0);
        cell->addChild(reward);
    }
    return cell;
}

void DragonBallScene::showGroupBalls(int group) {
    for (int k = 0; k < kStagesPerGroup; ++k) {
        engine::Node* holder = m_ndLevelBall[k].get();
        if (!holder) continue;
        // The holder is emptied first because this runs twice in one rebuild, and the balls would
        // pile up. Ball numbers start at 1, so group 1 with k = 0 shows ball 4.
        holder->removeAllChildrenWithCleanup(true);
        if (engine::Sprite* ball = ballSprite(group * kStagesPerGroup + k + 1)) holder->addChild(ball);
    }
}

void DragonBallScene::updateDragonBallScheduleData() {
    GlobalData* data = GlobalData::sharedData();
    if (m_spSchedule) m_spSchedule->setScaleX(0);
    for (const auto& label : m_lblLevelState)
        if (label) label->setString("");
    showGroupBalls(0);

    const std::vector<SDragonballInfo> tasks = data->getDragonBallList();
    int finished = 0;
    std::uint32_t total = 0;
    for (const SDragonballInfo& task : tasks) {
        if (task.state == kStateFinished) ++finished;
        total += data->getDragonBallInfo(task.missionId).ForReward * task.count;
    }
    // Unless the flag is 1, today's total counts as 0, so claimedStages returns 0 and the first
    // group is shown.
    if (m_openFlag != 1) total = 0;
    m_todaysBalls = total;
    const SAvatarInfoToClient avatar = data->getAvatarInfo();
    if (m_lblUnfinish)
        m_lblUnfinish->setString(engine::formatString("未完成项目: %d", static_cast<int>(tasks.size()) - finished));
    if (m_lblCurBall) m_lblCurBall->setString(engine::formatString("当前龙珠: %u", avatar.dragonBalls));
    if (m_lblWeekBall) m_lblWeekBall->setString(engine::formatString("本日龙珠: %u", total));

    m_claimedStages = claimedStages(total, avatar.dragonBallRewards);
    // The group moves on only when all three of its stages are claimed: 2 stays in group 0, 3
    // gives group 1, and 9 gives 3, which is no valid index into the group tables.
    const int group = m_claimedStages / kStagesPerGroup;
    // Every stage claimed: the first group's balls again, the bar empty.
    showGroupBalls(group < 3 ? group : 0);
    // In group 1 a total of 240 gives (240 - 150) / 450 = 0.2. The value cannot be negative,
    // because claimedStages counts a stage only when its threshold is below the total: group 1
    // needs more than 150 balls, group 2 more than 600. The cap at 1 covers balls earned beyond a
    // group that still has unclaimed stages.
    if (m_spSchedule && group < 3)
        m_spSchedule->setScaleX(std::min(1.f, (static_cast<float>(total) - kGroupStart[group]) / kGroupSpan[group]));
    // Off by default; the last loop turns it on when a stage of the shown group can be claimed.
    if (m_btnGet) m_btnGet->setEnabled(false);

    if (m_openFlag == 0) {
        for (int k = 0; k < kStagesPerGroup; ++k) {
            if (!m_lblLevelState[k]) continue;
            m_lblLevelState[k]->setString(engine::formatString("%d", static_cast<int>(kThresholds[k])));
            m_lblLevelState[k]->setColor(kGreen);
        }
        return;
    }
    // This has to return before the loop below, where i would start at 9, past the end of both
    // stage tables.
    if (group >= 3) {
        // Every stage claimed: the balls shown are all taken.
        for (const auto& label : m_lblLevelState) {
            if (!label) continue;
            label->setString("已领取　");
            label->setColor(kClaimedColour);
        }
        return;
    }
    for (int i = group * kStagesPerGroup; i < (group + 1) * kStagesPerGroup; ++i) {
        engine::LabelTTF* label = m_lblLevelState[i % kStagesPerGroup].get();
        if (!label) continue;
        // The order is not reached, claimed, claimable. With a total of 120 and a claimed bonus of
        // 20, stage 1 reads as claimed, stage 2 (100 balls, bonus total 40) can be claimed and
        // turns the button on, and stage 3 shows its threshold of 150.
        if (kThresholds[i] > total) {
            label->setString(engine::formatString("%d", static_cast<int>(kThresholds[i])));
            label->setColor(kGreen);
        } else if (kBonusTotals[i] <= avatar.dragonBallRewards) {
            label->setString("已领取　");
            label->setColor(kClaimedColour);
        } else {
            label->setString("可领取　");
            label->setColor(kGreen);
            if (m_btnGet) m_btnGet->setEnabled(true);
        }
    }
}

// ------------------------------------------------------------------ buttons

void DragonBallScene::selectQuickEntercell(engine::Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    engine::log("Button tag: %d", tag);
    jumpScene(tag);
}

void DragonBallScene::pressedButton(engine::Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    engine::log("Button tag: %d", tag);
    if (m_btnClose && tag == m_btnClose->getTag()) {
        keyBackClicked();
    } else if (m_btnGet && tag == m_btnGet->getTag()) {
        eventmsg::send(eventmsg::MSG_CLIENT2GAME_DRAGONBALL_CLIENT_REQUEST_GAME_GET_DRAGONBALL{});
        m_awaiting.ask(this, Awaiting::Claim);
    }
}

void DragonBallScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }

// ------------------------------------------------------------------ answers

void DragonBallScene::showTip(const std::string& text) { TipsDialog::sharedTipsDialog(text)->show(this); }

void DragonBallScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_awaiting.forget(); }

void DragonBallScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    if (in.is(eventmsg::kDragonBallCategory, eventmsg::kIsOpenAck)) {
        // An open flag nobody asked for is ignored, and the size is checked before the byte at
        // offset 10 is read. A short message leaves the request outstanding, so a full answer can
        // still be taken.
        if (!m_awaiting.is(Awaiting::Open)) return;
        if (!in.has(eventmsg::kIsOpenAckSize)) {
            engine::log("DragonBallScene: open flag of %zu bytes dropped", in.length());
            return;
        }
        m_awaiting.answered();
        m_openFlag = in.u8(10);
        updateMissionList();
    } else if (in.is(eventmsg::kDragonBallCategory, eventmsg::kGetDragonBallAck)) {
        onClaimAnswer(in);
    } else if (in.is(townmsg::kDataCategory, townmsg::kItemResult)) {
        onItemResult(in);
    } else if (in.is(townmsg::kDataCategory, townmsg::kNpcResult)) {
        onNpcResult(in);
    } else if (in.is(composemsg::kDataCategory, composemsg::kComposeInfo)) {
        onComposeInfo(in);
    }
}

void DragonBallScene::onClaimAnswer(const CFMessageReader& in) {
    if (!m_awaiting.is(Awaiting::Claim)) return;
    if (!in.has(eventmsg::kGetDragonBallAckSize)) {
        engine::log("DragonBallScene: claim answer of %zu bytes dropped", in.length());
        return;
    }
    m_awaiting.answered();
    switch (in.u32(10)) {
        case eventmsg::kDragonBallClaimed:
            // The tip has to come before updateMissionList: m_claimedStages still holds the count
            // of the last rebuild, which is the index of the stage taken as just claimed. With 4
            // claimed before, stageBonus(4) is 180 - 120 = 60. The values -1 (never counted) and 9
            // (all claimed) get the tip without a number.
            if (m_claimedStages >= 0 && m_claimedStages < kStages)
                showTip(
                    engine::formatString("恭喜,操作成功! \n额外＋%d", static_cast<int>(stageBonus(m_claimedStages))));
            else
                showTip("恭喜,操作成功!");
            break;
        case eventmsg::kDragonBallNotClaimable:
            showTip("不可领取!");
            break;
        case eventmsg::kDragonBallBeyondLastStage:
            showTip("超过最大等级!");
            break;
        case eventmsg::kDragonBallSystemError:
            showTip("系统错误!");
            break;
        default:
            break;
    }
    // A refusal or an unknown code also leads here, so the screen shows the store's present values
    // whatever the answer was.
    updateMissionList();
}
