/*
 * Runs the lobby where a player picks, creates, joins, leads or leaves a team for one battle stage
 * and starts its fight. setPVEID chooses the stage and asks for its teams; what the server sends
 * comes back through onSocketDidReadData, first to m_entry, then to the reply or push handlers.
 * Replies count only while m_awaited holds their id, and sendAwaited sets it. The handlers rebuild
 * either the team list or the member list, and the visible list together with m_leader decides
 * which buttons show. The layout has to be bound first, because building a list ends by touching
 * those buttons.
 */
#include "Scenes/Battles/TeamBattleScene.h"

#include <algorithm>
#include <cstring>

#include "CoreFramework/CFNetwork.h"
#include "Data/ConfigCells.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/Battles/BattleMessages.h"
#include "Scenes/Battles/MainLineBattleScene.h"
#include "Scenes/Battles/TeamMessages.h"
#include "Scenes/Social/SocialMessages.h"
#include "Shell/LoadingDialog.h"
#include "Widgets/TipsDialog.h"
#include "Widgets/WidgetScreens.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDate;
using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace teammsg;

// Null, or a date this class has retained, taken at the last call for team mates. Being static it
// outlasts the screen, so leaving and reopening the lobby does not lift the lock.
coreframework::CFDate* TeamBattleScene::m_oldReqTeamDate = nullptr;

namespace {

// The cells' frames.
constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
constexpr const char* kCellNormal = "Pet_SelectBtn_Normal.png";
constexpr const char* kCellPress = "Pet_SelectBtn_Press.png";
constexpr const char* kDropText = "有概率掉落";
// sortTeams does not move a team with this many members down the list.
constexpr std::uint8_t kFullTeam = 3;
const engine::Size kCellLabelBox(120, 20);
constexpr float kCellFontSize = 16.f;
const engine::Color3B kWhite(255, 255, 255);
const engine::Color3B kCountColour(221, 214, 37);

// A cell alone in a menu, a touchable child of the list so that taps reach it while drags scroll.
void addCellMenu(engine::ScrollView* view, engine::MenuItem* cell, const engine::Point& centre) {
    // Each cell gets a menu of its own, and it is the menu that is placed at the centre; the cell
    // keeps its position inside it.
    engine::Menu* menu = engine::Menu::createWithItem(cell);
    menu->setPosition(centre);
    view->addTouchableChild(menu, 0, engine::Node::kInvalidTag);
}

// Gives a string literal, so nobody has to free it, or null when there is nothing to tell: for 0,
// for an unknown code, and for 3 unless the answer is to a create request. Callers must test for
// null before showing it.
const char* resultTip(std::uint8_t answer, std::uint8_t result) {
    switch (result) {
        case 1:
            return "参数错误!";
        case 2:
            return "网络繁忙!";
        case 3:
            return answer == kCreateTeamAck ? "人数已满!" : nullptr;
        default:
            return nullptr;
    }
}

}  // namespace

// The frame sheet is loaded here because createCell takes its sprites from the frame cache.
// Registering with the network this early lets the screen receive the answer to a request sent
// before it is on the stage; the destructor undoes it.
TeamBattleScene::TeamBattleScene() : m_teamCells(engine::Array::create()) {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    CFNetwork::sharedNetwork()->addDelegate(this);
}

TeamBattleScene::~TeamBattleScene() {
    CFNetwork::sharedNetwork()->removeDelegate(this);
    // The cells hold this screen as their press target without owning it. Clearing the target
    // keeps a cell that something else still retains from calling into a destroyed screen.
    for (engine::Ref* object : *m_teamCells)
        if (auto* cell = dynamic_cast<engine::MenuItem*>(object)) cell->setTarget(nullptr, nullptr);
}

// Gives back the reference that callForTeamMates took. It does nothing harmful when no date is
// kept, so it can be called at any time.
void TeamBattleScene::resetReqTeamDate() {
    if (m_oldReqTeamDate) m_oldReqTeamDate->release();
    m_oldReqTeamDate = nullptr;
}

// The strings have to match the selector names in the layout. The buttons share pressedButton,
// which tells them apart by the item pressed rather than by a handler for each.
engine::SEL_MenuHandler TeamBattleScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", TeamBattleScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", TeamBattleScene::pressedIntro);
    return nullptr;
}

// The quoted names are those of the layout. A node that is missing there, or has another type,
// leaves its member null, and onNodeLoaded then stops before any set-up.
bool TeamBattleScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    using coreframework::CFLabelStroke;
    LAYOUT_ASSIGN_MEMBER(this, "m_pContainer", engine::Layer, m_pContainer);
    LAYOUT_ASSIGN_MEMBER(this, "m_spTagIcon", engine::Node, m_spTagIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTagName", CFLabelStroke, m_lblTagName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTagLv", CFLabelStroke, m_lblTagLv);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCostValue", CFLabelStroke, m_lblCostValue);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCostType", CFLabelStroke, m_lblCostType);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDescription", CFLabelStroke, m_lblDescription);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblReward", CFLabelStroke, m_lblReward);
    LAYOUT_ASSIGN_MEMBER(this, "m_spRewards", engine::Sprite, m_spRewards);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDropItem", CFLabelStroke, m_lblDropItem);
    LAYOUT_ASSIGN_MEMBER(this, "m_ndRewardItem", engine::Node, m_ndRewardItem);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCreateTeam", engine::MenuItem, m_btnCreateTeam);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnJoinTeam", engine::MenuItem, m_btnJoinTeam);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnDismissTeam", engine::MenuItem, m_btnDismissTeam);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStartBattle", engine::MenuItem, m_btnStartBattle);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnExitTeam", engine::MenuItem, m_btnExitTeam);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnReqTeam", engine::MenuItem, m_btnReqTeam);
    return false;
}

void TeamBattleScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    // Later code uses these members without testing each one, so one missing node is enough to
    // give up the set-up. A new layout member that is used unchecked belongs in this test too.
    const bool whole = m_pContainer && m_spTagIcon && m_lblTagName && m_lblTagLv && m_lblCostValue && m_lblCostType &&
                       m_lblDescription && m_lblReward && m_spRewards && m_lblDropItem && m_ndRewardItem &&
                       m_btnClose && m_btnCreateTeam && m_btnJoinTeam && m_btnDismissTeam && m_btnStartBattle &&
                       m_btnExitTeam && m_btnReqTeam;
    if (!whole) {
        ENGINE_ASSERT_BOX();
        return;
    }
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    m_teamCells->removeAllObjects();
    initMapInfo();
    initButtonState();
    // Applies a lock begun on an earlier visit, since the date it is measured from is static.
    updateReqTeamCD();
}

void TeamBattleScene::onExit() {
    // Off the stage nothing asked is taken any more.
    m_awaited = 0;
    m_entry.cancel();
    LayoutScreen::onExit();
}

void TeamBattleScene::initMapInfo() {
    // Blanks whatever text the layout came with until updateMapInfo fills the panel. The drop
    // label is not among the nodes handed to showMapPanel, so its fixed text is set here.
    for (coreframework::CFLabelStroke* label : {m_lblTagName.get(), m_lblTagLv.get(), m_lblCostValue.get(),
                                                m_lblCostType.get(), m_lblDescription.get(), m_lblReward.get()})
        label->setString("");
    m_lblDropItem->setString(kDropText);
}

void TeamBattleScene::initButtonState() { setButtonVisible(true); }

// The stage id is stored before the request goes out because sendRequestTeamInfo reads it from
// m_pveId. The map is looked up from the stage, so callers need only the stage id.
void TeamBattleScene::setPVEID(std::uint32_t pveId) {
    m_pveId = pveId;
    // A team-battle stage's one map.
    setMapID(GlobalData::sharedData()->getPVEInfo(pveId).TeamMapID);
    sendRequestTeamInfo();
}

void TeamBattleScene::setMapID(std::uint32_t mapId) {
    m_mapId = mapId;
    updateMapInfo();
}

void TeamBattleScene::updateMapInfo() {
    // Without a bound layout there is no panel to fill; the map id has been stored by then and
    // stays valid.
    if (!m_spTagIcon) return;
    // The nodes are matched by position. Several are labels of the same type, so swapping two
    // would still compile and put texts in the wrong places.
    MainLineBattleScene::showMapPanel(
        {m_spTagIcon.get(), m_lblTagName.get(), m_lblTagLv.get(), m_lblDescription.get(), m_lblReward.get(),
         m_lblCostValue.get(), m_lblCostType.get(), m_spRewards.get(), m_ndRewardItem.get()},
        GlobalData::sharedData()->getMapInfo(m_mapId));
}

// ------------------------------------------------------------------ the lists

void TeamBattleScene::sortTeams(std::vector<STeamBriefInfo>& teams) {
    // Bubble sort by rising order: each pass carries the smallest remaining value to the front.
    // Orders 3, 1, 2 become 1, 3, 2 after the first pass and 1, 2, 3 after the second. The swap
    // also needs the upper team to be short of kFullTeam, so a full team is not pushed down by a
    // lower order below it. With no teams or one, no pass runs.
    const std::size_t n = teams.size();
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = n - 1; j >= i; --j)
            if (teams[j - 1].order > teams[j].order && teams[j - 1].memberCount < kFullTeam)
                std::swap(teams[j - 1], teams[j]);
}

float TeamBattleScene::cellY(float containerHeight, unsigned int index, float cellHeight) {
    // Rows of the cell's height, 4 apart, the first at the top.
    return containerHeight - (cellHeight + kCellGap) * static_cast<float>(index) - cellHeight / 2;
}

// Builds the shared look of team and member cells: portrait at the left, two lines of text beside
// it. Returns null when a frame is missing, or when a needed portrait cannot be made, so callers
// must skip a null cell.
engine::MenuItemSprite* TeamBattleScene::createCell(const std::string& name, const std::string& portrait,
                                                    const std::string& second, bool needsPortrait) {
    engine::Sprite* picture = portrait.empty() ? nullptr : engine::Sprite::create(portrait);
    if (!picture && needsPortrait) return nullptr;
    engine::Sprite* normal = svscroll::frameSprite(kCellNormal);
    engine::Sprite* selected = svscroll::frameSprite(kCellNormal);
    // The pressed frame serves as the disabled picture, so a cell shows it while it is disabled
    // and not while a finger is on it.
    engine::Sprite* disabled = svscroll::frameSprite(kCellPress);
    if (!normal || !selected || !disabled) return nullptr;
    engine::MenuItemSprite* cell = engine::MenuItemSprite::create(normal, selected, disabled, this,
                                                                  menu_selector(TeamBattleScene::selectTeamCell));
    // Without a portrait the cell stays bare and gets no text either. This is how an empty member
    // slot is drawn.
    if (!cell || !picture) return cell;
    const engine::Size size = picture->getContentSize();
    picture->setPosition(engine::Point(size.width / 2 + 6, size.height / 2 + 6));
    cell->addChild(picture);
    const engine::Size box = cell->getContentSize();
    const struct {
        std::string text;
        float dy;
        engine::Color3B colour;
    } lines[] = {{name, 10, kWhite}, {second, -10, kCountColour}};
    for (const auto& line : lines) {
        coreframework::CFLabelStroke* label =
            svscroll::createLabel(line.text, kCellLabelBox, engine::TextAlignment::Left,
                                  engine::VerticalTextAlignment::Center, kCellFontSize, line.colour);
        if (!label) continue;
        // Anchored at the middle of its left edge, so both lines start at the same x whatever
        // their length. They sit 10 above and 10 below the cell's middle.
        label->setAnchorPoint(engine::Point(0, 0.5f));
        label->setPosition(engine::Point(box.width / 2 - 20, box.height / 2 + line.dy));
        cell->addChild(label);
    }
    return cell;
}

// A team must have a portrait, otherwise it gets no cell. The second line reads like "队员: 2/3"
// when kMaxMembers is 3.
engine::MenuItemSprite* TeamBattleScene::createTeamCell(const std::string& name, const std::string& portrait,
                                                        int members) {
    return createCell(name, portrait, engine::formatString("队员: %d/%d", members, kMaxMembers), true);
}

// Here the portrait may be missing. An empty one gives a bare cell, so the level passed for a
// vacant slot never appears.
engine::MenuItemSprite* TeamBattleScene::createTeamMemberCell(const std::string& name, const std::string& portrait,
                                                              int level) {
    return createCell(name, portrait, engine::formatString("LV: %d", level), false);
}

// Rebuilds the whole list from m_teams, then shows it in place of the member list. The old view is
// dropped first and its pointer cleared, so a failed creation below leaves no pointer to a removed
// view.
void TeamBattleScene::updateTeamList() {
    if (m_teamView) m_teamView->removeFromParentAndCleanup(true);
    m_teamView = nullptr;
    sortTeams(m_teams);
    const auto n = static_cast<unsigned int>(m_teams.size());
    // There is one gap fewer than there are rows: with a gap of 4, two teams need 51 * 2 + 4 =
    // 106. cellY then centres a cell 51 high at 80.5 for row 0 and 25.5 for row 1, whose lower
    // edge lies exactly at 0. The empty list is handled apart because n - 1 would wrap around.
    const float height = n == 0 ? 0.f : 51.f * static_cast<float>(n) + kCellGap * static_cast<float>(n - 1);
    engine::ScrollView* view =
        svscroll::createListView(engine::Size(kListWidth, kListHeight), engine::Size(kListWidth, height));
    if (!view) return;
    view->setPosition(engine::Point(kListX, kListY));
    view->setDirection(engine::ScrollView::Direction::Vertical);
    m_teamView = view;

    m_teamCells->removeAllObjects();
    // Counts down from n - 1 to 0; testing before the decrement keeps the unsigned index from
    // wrapping. The first row comes last, so every other cell is already in m_teamCells when it is
    // selected.
    for (unsigned int idx = n; idx-- > 0;) {
        const STeamBriefInfo& team = m_teams[idx];
        engine::MenuItemSprite* cell =
            createTeamCell(recordText(team.name), GlobalData::getUserIcon(team.portrait), team.memberCount);
        if (!cell) continue;
        // The tag carries the team id through tagOfId; selectTeamCell turns it back with idOfTag.
        // The two must stay a matching pair.
        cell->setTag(svscroll::tagOfId(team.teamId));
        addCellMenu(view, cell, engine::Point(kCellX, cellY(height, idx, cell->getContentSize().height)));
        m_teamCells->addObject(cell);
        if (idx == 0) selectTeamCell(cell);
    }
    addChild(view);
    setTeamListVisible(true, false);
}

// Serves both a tap and the direct call from updateTeamList, which preselects the first row. The
// id kept here is what a join request sends; a sender without a usable tag leaves the choice as it
// was.
void TeamBattleScene::selectTeamCell(engine::Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    engine::log("Button tag: %d", tag);
    svscroll::selectAmong(m_teamCells.get(), tag, nullptr);
    m_selectedTeam = svscroll::idOfTag(tag);
}

// Shows the team the player is in. Set m_leader before calling this: it ends in setButtonVisible,
// which picks the leader's or the member's buttons from it.
void TeamBattleScene::updateTeamMemberList(const std::vector<STeamMemberInfo>& members, std::uint32_t teamId) {
    if (m_memberView) m_memberView->removeFromParentAndCleanup(true);
    m_memberView = nullptr;
    // Stored before the view is made, so dismissing, leaving and starting work on the right team
    // even if the view cannot be created.
    m_currentTeam = teamId;
    m_memberCount = static_cast<std::int32_t>(members.size());
    engine::ScrollView* view =
        svscroll::createListView(engine::Size(kListWidth, kListHeight), engine::Size(kListWidth, kMemberListHeight));
    if (!view) return;
    view->setPosition(engine::Point(kListX, kListY));
    view->setDirection(engine::ScrollView::Direction::Vertical);
    m_memberView = view;
    // Goes through a fixed number of slots rather than the members. With kMaxMembers at 3 and two
    // members, slot 2 gets a bare cell and slots 1 and 0 get filled ones.
    for (unsigned int slot = kMaxMembers; slot-- > 0;) {
        engine::MenuItemSprite* cell = nullptr;
        if (slot < members.size()) {
            const STeamMemberInfo& member = members[slot];
            cell =
                createTeamMemberCell(recordText(member.name), GlobalData::getUserIcon(member.roleKind), member.level);
        } else {
            cell = createTeamMemberCell(std::string(), std::string(), -1);
        }
        if (!cell) continue;
        // The menus are placed as the team list's, in the height of three rows.
        addCellMenu(view, cell, engine::Point(kCellX, cellY(kMemberListHeight, slot, cell->getContentSize().height)));
    }
    addChild(view);
    setTeamListVisible(false, true);
}

void TeamBattleScene::setTeamListVisible(bool list, bool members) {
    // Either view is null until its list has first been built.
    if (m_teamView) m_teamView->setVisible(list);
    if (m_memberView) m_memberView->setVisible(members);
    setButtonVisible(list);
}

void TeamBattleScene::setButtonVisible(bool list) {
    // The leader flag counts only while the member list is up. The list shows create and join; the
    // member view shows dismiss and start to a leader, and exit to anyone else.
    const bool leader = !list && m_leader != 0;
    m_btnCreateTeam->setVisible(list);
    m_btnJoinTeam->setVisible(list);
    m_btnDismissTeam->setVisible(leader);
    m_btnStartBattle->setVisible(leader);
    m_btnExitTeam->setVisible(!list && !leader);
}

// Adds a team or, when its id is already known, overwrites the entry in place. This keeps one
// entry per id, so the same team may arrive in a list answer and again in a push.
void TeamBattleScene::addTeamBriefInfo(const STeamBriefInfo& team) {
    for (STeamBriefInfo& known : m_teams) {
        if (known.teamId != team.teamId) continue;
        known.portrait = team.portrait;
        // Copies the whole fixed-size field, including what follows the end of the text, so no
        // remainder of a longer old name is left behind.
        std::memcpy(known.name, team.name, sizeof known.name);
        known.memberCount = team.memberCount;
        known.order = team.order;
        return;
    }
    m_teams.push_back(team);
}

// An id that is not in the list changes nothing; no entry is made, as the name and portrait would
// be unknown.
void TeamBattleScene::updateTeamBriefInfo(std::uint32_t teamId, std::uint8_t memberCount) {
    for (STeamBriefInfo& known : m_teams)
        if (known.teamId == teamId) known.memberCount = memberCount;
}

void TeamBattleScene::deleteTeamBriefInfo(std::uint32_t teamId) {
    m_teams.erase(std::remove_if(m_teams.begin(), m_teams.end(),
                                 [teamId](const STeamBriefInfo& team) { return team.teamId == teamId; }),
                  m_teams.end());
}

// ------------------------------------------------------------------ the call for team mates

std::string TeamBattleScene::reqTeamText(const std::string& areaName) {
    return engine::formatString("我在%s组队战役，请诸位仙友前来相助！", areaName.c_str());
}

void TeamBattleScene::callForTeamMates() {
    // A world line; its text is cut at a whole character to fit the field.
    socialmsg::send(socialmsg::MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT(reqTeamText(m_area.AreaName)));
    CFDate* now = CFDate::getCurrentDate();
    // Releases the previous date before a new one is stored, otherwise its reference would be
    // lost.
    resetReqTeamDate();
    if (!now) {
        // Without the phone's date the lock cannot be measured: the button rests while the lobby is open.
        m_btnReqTeam->setEnabled(false);
        return;
    }
    // The date must outlive this call and even this screen, so it is retained; resetReqTeamDate
    // holds the matching release.
    now->retain();
    m_oldReqTeamDate = now;
    // The date was taken a moment ago, so this call finds the lock running and disables the
    // button.
    updateReqTeamCD();
}

void TeamBattleScene::updateReqTeamCD() {
    if (!m_oldReqTeamDate) {
        m_btnReqTeam->setEnabled(true);
        return;
    }
    // Now minus the start of the lock. If no difference can be had, the lock length itself is
    // used, which is not below the limit, so the button is freed. One hour and two minutes gives
    // 3600 + 120 = 3720 seconds.
    const CFDate* since = CFDate::subDate(CFDate::getCurrentDate(), m_oldReqTeamDate);
    // The whole difference counts: an hour and two minutes is long past the lock.
    const std::int64_t seconds = since ? std::int64_t{since->getDay()} * 86400 + std::int64_t{since->getHour()} * 3600 +
                                             std::int64_t{since->getMinute()} * 60 + since->getSecond()
                                       : kReqTeamLockSeconds;
    if (seconds < kReqTeamLockSeconds) {
        m_btnReqTeam->setEnabled(false);
        return;
    }
    m_btnReqTeam->setEnabled(true);
    // An expired date is dropped, so the next check takes the short way at the top.
    resetReqTeamDate();
}

// ------------------------------------------------------------------ presses

void TeamBattleScene::showTip(const std::string& text) { TipsDialog::sharedTipsDialog(text)->show(this); }

void TeamBattleScene::sendRequestTeamInfo() {
    MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_TEAM_LIST request;
    request.stageId = m_pveId;
    sendAwaited(request, kTeamListAck);
}

// Only one answer is awaited at a time: a second request replaces the id, and the reply to the
// first is then ignored by takeAnswer. The loading dialog goes up with the request and comes down
// when its answer is accepted.
template <class Record>
void TeamBattleScene::sendAwaited(const Record& record, std::uint8_t answerId) {
    battlemsg::send(record);
    m_awaited = answerId;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

void TeamBattleScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    engine::log("Button tag: %d", tag);
    const GLOBAL_MAP_INFO map = GlobalData::sharedData()->getMapInfo(m_mapId);
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnCreateTeam)) {
        // The cost is checked here before anything is sent, for creating as well as joining. An
        // empty text means the player can pay; otherwise the text is shown as it is.
        const std::string shortfall = BattleEntry::costShortfall(map);
        if (!shortfall.empty()) return static_cast<void>(CFDialog::showAlert(this, shortfall));
        MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_CREATE_TEAM request;
        request.stageId = m_pveId;
        sendAwaited(request, kCreateTeamAck);
    } else if (press.is(m_btnJoinTeam)) {
        // Team id 0 stands for no selection, so nothing is asked until a row has been chosen.
        if (m_selectedTeam == 0) return static_cast<void>(CFDialog::showAlert(this, "请先选择要加入的队伍！"));
        const std::string shortfall = BattleEntry::costShortfall(map);
        if (!shortfall.empty()) return static_cast<void>(CFDialog::showAlert(this, shortfall));
        MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_JOIN_TEAM request;
        request.stageId = m_pveId;
        request.teamId = m_selectedTeam;
        sendAwaited(request, kJoinTeamAck);
    } else if (press.is(m_btnDismissTeam)) {
        if (m_currentTeam == 0) return;
        MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_DISMISS_TEAM request;
        request.teamId = m_currentTeam;
        sendAwaited(request, kDismissTeamAck);
    } else if (press.is(m_btnStartBattle)) {
        // m_memberCount comes from the last member list received, so the count follows the
        // server's messages and not the presses made here.
        if (m_memberCount < 2)
            return static_cast<void>(CFDialog::showAlert(this, "队伍人数不足,至少需要2名玩家才能进入战斗!"));
        MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_INBATTLE request;
        request.stageId = m_pveId;
        request.teamId = m_currentTeam;
        request.mapId = m_mapId;
        sendAwaited(request, kInBattleAck);
    } else if (press.is(m_btnExitTeam)) {
        if (m_currentTeam == 0) return;
        MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_QUIT_TEAM request;
        request.stageId = m_pveId;
        request.teamId = m_currentTeam;
        sendAwaited(request, kQuitTeamAck);
    } else if (press.is(m_btnReqTeam)) {
        callForTeamMates();
    }
}

void TeamBattleScene::keyBackClicked() {
    // Tells the server the lobby is closing before the scene is replaced.
    battlemsg::send(MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_TEAM_ClOSEDLG{});
    // Whatever was asked is not taken after leaving.
    m_awaited = 0;
    m_entry.cancel();
    // This screen passes itself as delegate, so onNextSceneCreate is called here and can hand the
    // area on to the hub.
    SceneManager::sharedManager()->replaceScene("SelBattleScene", true, this);
}

// ------------------------------------------------------------------ replies and pushes

bool TeamBattleScene::takeAnswer(const CFMessageReader& in, std::size_t size) {
    // Refuses a reply nobody waits for or one shorter than size. Only an accepted reply ends the
    // wait and takes down the dialog, so a second copy of the same answer is refused.
    if (m_awaited != in.id()) return false;
    if (!in.has(size)) {
        engine::log("TeamBattleScene: answer (34,%u) of %zu bytes dropped", static_cast<unsigned>(in.id()),
                    in.length());
        return false;
    }
    m_awaited = 0;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    return true;
}

std::vector<STeamMemberInfo> TeamBattleScene::readMembers(const CFMessageReader& in, std::size_t at,
                                                          std::size_t announced) {
    // Whole records only: bytes for two and a half members hold 2, so an announced 3 is cut to 2.
    // The comparison comes first because the subtraction is unsigned and would wrap if the message
    // ended before at.
    const std::size_t held = in.length() > at ? (in.length() - at) / sizeof(STeamMemberInfo) : 0;
    const std::size_t count = std::min({announced, static_cast<std::size_t>(kMaxMembers), held});
    if (count < announced) engine::log("TeamBattleScene: %zu of the %zu members announced are read", count, announced);
    std::vector<STeamMemberInfo> members(count);
    for (std::size_t i = 0; i < count; ++i) in.record(at + i * sizeof(STeamMemberInfo), members[i]);
    return members;
}

void TeamBattleScene::onTeamList(const CFMessageReader& in) {
    if (!takeAnswer(in, kTeamListHeadSize)) return;
    const std::size_t n = in.u8(10);
    // takeAnswer has checked that the head is there, so this subtraction cannot go below zero. The
    // announced number is then capped by the records really held.
    const std::size_t held = (in.length() - kTeamListHeadSize) / sizeof(STeamBriefInfo);
    const std::size_t count = std::min(n, held);
    if (count < n) engine::log("TeamBattleScene: %zu of the %zu teams announced are read", count, n);
    for (std::size_t i = 0; i < count; ++i) {
        STeamBriefInfo team{};
        in.record(kTeamListHeadSize + i * sizeof(STeamBriefInfo), team);
        // Teams are merged by id into m_teams, and the view is rebuilt once after the loop.
        addTeamBriefInfo(team);
    }
    updateTeamList();
}

void TeamBattleScene::onCreateTeam(const CFMessageReader& in) {
    // Checked in two steps: a refusal needs only the result byte, while the larger head is
    // required only once the team has been created.
    if (!takeAnswer(in, kResultSize)) return;
    const std::uint8_t result = in.u8(kResultAt);
    if (result != 0) {
        if (const char* tip = resultTip(kCreateTeamAck, result)) showTip(tip);
        return;
    }
    if (!in.has(kCreateTeamHeadSize)) {
        engine::log("TeamBattleScene: new team of %zu bytes dropped", in.length());
        return;
    }
    showTip("创建队伍成功!");
    // Must come before updateTeamMemberList, which chooses the buttons from this flag.
    m_leader = in.u8(kCreateTeamLeaderAt);
    updateTeamMemberList(readMembers(in, kCreateTeamHeadSize, in.u8(kCreateTeamCountAt)), in.u32(kCreateTeamIdAt));
}

void TeamBattleScene::onResult(const CFMessageReader& in) {
    const std::uint8_t answer = in.id();
    // Handled without takeAnswer, because that would take the loading dialog down even when the
    // battle is about to load. The wait is therefore checked and cleared by hand.
    if (answer == kInBattleAck) {
        if (m_awaited != answer) return;
        if (!in.has(kResultSize)) {
            engine::log("TeamBattleScene: battle answer of %zu bytes dropped", in.length());
            return;
        }
        m_awaited = 0;
        const std::uint8_t result = in.u8(kResultAt);
        if (const char* tip = resultTip(answer, result)) {
            LoadingDialog::sharedDialog()->dismiss(0, true);
            return showTip(tip);
        }
        // Accepted: the loading dialog stays up through the battle entry.
        m_entry.requestSent();
        return;
    }
    if (!takeAnswer(in, kResultSize)) return;
    const std::uint8_t result = in.u8(kResultAt);
    if (result != 0) {
        if (const char* tip = resultTip(answer, result)) showTip(tip);
        return;
    }
    if (answer == kDismissTeamAck) {
        showTip("解散队伍成功!");
    } else if (answer == kJoinTeamAck) {
        // The members come with their push.
        showTip("加入队伍成功!");
        m_selectedTeam = 0;
    } else if (answer == kQuitTeamAck) {
        showTip("退出队伍成功!");
        // Asking for the list again also brings the view back: its answer ends in updateTeamList,
        // which shows the teams and hides the members.
        sendRequestTeamInfo();
    }
}

void TeamBattleScene::onDismissed(const CFMessageReader& in) {
    if (!in.has(kDismissedSize)) {
        engine::log("TeamBattleScene: dismissal of %zu bytes dropped", in.length());
        return;
    }
    // A zero flag means there is nothing to announce, and the view is left alone. Otherwise the
    // fresh list replaces the member view once it arrives.
    if (in.u8(kDismissedByLeaderAt) == 0) return;
    showTip("队长解散队伍!");
    sendRequestTeamInfo();
}

void TeamBattleScene::onMembers(const CFMessageReader& in) {
    if (!in.has(kMembersHeadSize)) {
        engine::log("TeamBattleScene: members of %zu bytes dropped", in.length());
        return;
    }
    // Set before the list is rebuilt, as in onCreateTeam, so that the buttons match the player's
    // present role.
    m_leader = in.u8(kMembersLeaderAt);
    updateTeamMemberList(readMembers(in, kMembersHeadSize, in.u8(kMembersCountAt)), in.u32(10));
}

void TeamBattleScene::onBrief(const CFMessageReader& in) {
    if (!in.has(kBriefHeadSize)) {
        engine::log("TeamBattleScene: team change of %zu bytes dropped", in.length());
        return;
    }
    const std::uint32_t teamId = in.u32(kBriefTeamAt);
    switch (in.u8(kBriefChangeAt)) {
        case TEAM_BRIEF_ADD: {
            STeamBriefInfo team{};
            team.teamId = teamId;
            team.portrait = in.u8(kBriefPortraitAt);
            // The name runs to its 0, within its field and the message.
            const std::size_t width = std::min(sizeof team.name, in.length() - kBriefNameAt);
            // The record starts zeroed and the text is limited to width, the smaller of the name
            // field and the bytes left in the message, so a long or cut-off name is not read past
            // the message.
            configcell::copyText(team.name, in.text(kBriefNameAt, width));
            team.memberCount = in.u8(kBriefCountAt);
            team.order = in.u32(kBriefOrderAt);
            addTeamBriefInfo(team);
            break;
        }
        case TEAM_BRIEF_DELETE:
            deleteTeamBriefInfo(teamId);
            break;
        case TEAM_BRIEF_UPDATE:
            updateTeamBriefInfo(teamId, in.u8(kBriefCountAt));
            break;
        default:
            break;
    }
    updateTeamList();
}

void TeamBattleScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    // No reply to a request made on the lost connection can be expected, so neither the lobby nor
    // the battle entry keeps waiting.
    m_awaited = 0;
    m_entry.cancel();
}

void TeamBattleScene::onSocketDidReadData(engine::ByteBuffer* data) {
    // The first request goes out while the hub hands the screen over, before
    // it is on the stage: answers are told by the request they answer.
    const CFMessageReader in(data);
    // The battle entry has first claim; a message it takes goes no further.
    if (m_entry.onMessage(in, this)) return;
    if (in.category() != kTeamCategory) return;
    switch (in.id()) {
        case kTeamListAck:
            return onTeamList(in);
        case kCreateTeamAck:
            return onCreateTeam(in);
        case kDismissTeamAck:
        case kJoinTeamAck:
        case kQuitTeamAck:
        case kInBattleAck:
            return onResult(in);
        default:
            break;
    }
    // The pushes change the lobby on the stage only.
    if (!isRunning()) return;
    switch (in.id()) {
        case kDismissedPush:
            return onDismissed(in);
        case kMembersPush:
            return onMembers(in);
        case kBriefPush:
            return onBrief(in);
        default:
            return;
    }
}

void TeamBattleScene::onNextSceneCreate(engine::Scene* scene) {
    // True means the next scene has been dealt with as a battle, and the hub is not looked for.
    if (BattleEntry::handOver(scene, GlobalData::sharedData()->getMapInfo(m_mapId).Resource)) return;
    if (scene && scene->getChildrenCount())
        if (auto* hub = dynamic_cast<AreaHubScreen*>(scene->getChildAt(0))) hub->setAreaInfo(m_area);
    // This screen is on its way out, so the manager must not keep pointing to it as its delegate.
    SceneManager::sharedManager()->setDelegate(nullptr);
}
