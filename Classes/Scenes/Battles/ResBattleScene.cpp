/*
 * Runs the screen for contested resource points. A page of points is requested and drawn on a
 * fixed set of buttons, and a pressed point goes through a details dialog and the challenge checks
 * to an attack request, whose outcome the battle entry takes over. One m_waiting value names the
 * reply expected, so a new request replaces the old expectation and replies of another kind are
 * ignored. The pressed point and its battle map are kept between dialogs, and a new list clears
 * the point. The area has to be set before the war type, because setting the type sends the first
 * request.
 */
#include "Scenes/Battles/ResBattleScene.h"

#include <algorithm>
#include <cmath>

#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFNetwork.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/Battles/BattleMessages.h"
#include "Scenes/Battles/ResWarMessages.h"
#include "Scenes/PetItemFrame.h"
#include "Shell/LoadingDialog.h"
#include "Widgets/GoldTipsDialog.h"
#include "Widgets/TipsDialog.h"
#include "Widgets/WidgetScreens.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace reswarmsg;

namespace {

// Values of a point's Qual that have button images; updateResWarInfo skips a point with a
// different value.
constexpr std::uint8_t kLowGrade = 1;
constexpr std::uint8_t kHighGrade = 2;
// Any other ResourceType is described as a silver mine in showDetails.
constexpr std::int32_t kSoulMine = 1;
constexpr const char* kLowNormal = "ResBattleScene_btnLowGlodOre_Normal.png";
constexpr const char* kLowPress = "ResBattleScene_btnLowGlodOre_Press.png";
constexpr const char* kHighNormal = "ResBattleScene_btnHighGlodOre_Normal.png";
constexpr const char* kHighPress = "ResBattleScene_btnHighGlodOre_Press.png";
constexpr const char* kEmptyMarker = "ResBattleScene_btnHollowness_Normal.png";
constexpr const char* kOwnMarker = "ResBattleScene_btnOccupy_Normal.png";
constexpr const char* kOtherMarker = "ResBattleScene_btnSnatch_Normal.png";
constexpr const char* kDetailsBackground = "Dialog/dlg_ResWar_bg.png";
constexpr const char* kDetailsCancel = "Dialog/dlg_ResWar_btnCancle.png";
constexpr const char* kDetailsChallenge = "Dialog/dlg_ResWar_btnChallenge.png";
constexpr const char* kRechargeScreen = "VipScene";
const engine::Size kHolderLabelBox(120, 20);
constexpr float kHolderFontSize = 16.f;

// The player's own points are labelled from the local avatar data, not from the reply's
// holderName.
std::string ownName() { return recordText(GlobalData::sharedData()->getAvatarInfo().name); }

}  // namespace

ResBattleScene::ResBattleScene() {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kPointSheet);
    CFNetwork::sharedNetwork()->addDelegate(this);
}

ResBattleScene::~ResBattleScene() {
    CFNetwork::sharedNetwork()->removeDelegate(this);
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kBackgroundSheet);
}

engine::SEL_MenuHandler ResBattleScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", ResBattleScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "pressedResPointButton", ResBattleScene::pressedResPointButton);
    return nullptr;
}

bool ResBattleScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    for (int i = 0; i < kPoints; ++i)
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_btnResPoint[%d]", i), engine::MenuItemSprite,
                             m_btnResPoint[static_cast<std::size_t>(i)]);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPrevPage", engine::MenuItem, m_btnPrevPage);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnNextPage", engine::MenuItem, m_btnNextPage);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnRefresh", engine::MenuItem, m_btnRefresh);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCD", engine::LabelTTF, m_lblCD);
    return false;
}

// Every button must be bound, since updateResWarInfo walks all kPoints of them without null
// checks.
void ResBattleScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    bool whole = m_btnClose && m_btnPrevPage && m_btnNextPage && m_btnRefresh && m_lblCD;
    for (const auto& point : m_btnResPoint) whole = whole && point;
    if (!whole) {
        ENGINE_ASSERT_BOX();
        return;
    }
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    m_pointStates.clear();
    m_pointHolders.clear();
    refreshResWarCD();
}

// Each answer handler compares m_waiting with its own request, so resetting it turns late replies
// away.
void ResBattleScene::onExit() {
    // Off the stage nothing asked is taken any more.
    m_waiting = Waiting::None;
    m_entry.cancel();
    LayoutScreen::onExit();
}

void ResBattleScene::setAreaInfo(GLOBAL_AREA_INFO area) {
    m_area = area;
    if (m_area.AreaID == 0) return;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kBackgroundSheet);
    engine::Sprite* background = engine::Sprite::createWithSpriteFrameName(kBackgroundFrame);
    if (!background) return;
    background->setAnchorPoint(engine::Point(0, 0));
    addChild(background, -1);
}

// Sends the list request at once, so the area must already be in m_area.
void ResBattleScene::setResourcesWarType(std::uint8_t type) {
    m_warType = type;
    sendInfoList();
}

// ------------------------------------------------------------------ requests

void ResBattleScene::sendInfoList() {
    MSG_CLIENT2GAME_RESOURCESWAR_CLIENT_REQUEST_GAME_INFOLIST request;
    request.warType = m_warType;
    // Only the last three digits are sent: AreaID 3002 gives 2. The remainder must stay at 255 or
    // below to fit the byte.
    request.area = static_cast<std::uint8_t>(m_area.AreaID % 1000);
    request.page = static_cast<std::uint8_t>(m_curPage);
    battlemsg::send(request);
    engine::log("type: %d, area:%d, curPage:%d", m_warType, request.area, m_curPage);
    m_waiting = Waiting::List;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

void ResBattleScene::sendAttack() {
    MSG_CLIENT2GAME_RESOURCESWAR_CLIENT_REQUEST_GAME_INBATTLE request;
    request.resourcesId = m_selectedPoint;
    const int state = pointState(m_selectedPoint);
    // A point with no stored state, -1, is sent as empty; the cast alone would turn it into 255.
    request.state = static_cast<std::uint8_t>(state < 0 ? kPointEmpty : state);
    battlemsg::send(request);
    m_waiting = Waiting::Attack;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

void ResBattleScene::sendClearCooldown() {
    battlemsg::send(MSG_CLIENT2GAME_RESOURCESWAR_CLIENT_REQUEST_GAME_CLEARCD{});
    m_waiting = Waiting::ClearCooldown;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

// ------------------------------------------------------------------ the page

int ResBattleScene::pointState(std::uint32_t pointId) const {
    // -1 keeps a point that is not on the page apart from kPointEmpty, a listed point without a
    // holder.
    const auto found = m_pointStates.find(pointId);
    return found == m_pointStates.end() ? -1 : found->second;
}

// Redraws the buttons from one page of records. A count of 0 or a null pointer returns before
// anything is cleared, so the page already drawn stays; a count above kPoints is cut to the number
// of buttons.
void ResBattleScene::updateResWarInfo(const SResourcesWarInfoToClient* records, int count) {
    count = std::min(count, kPoints);
    if (count <= 0 || !records) return;
    m_records.fill(SResourcesWarInfoToClient{});
    m_pointStates.clear();
    m_pointHolders.clear();
    // Markers are removed from all buttons, also from those this page does not fill. Each is found
    // by kMarkerTag plus its slot, the tag it gets below; without this, markers would stack up
    // with each reload.
    for (int i = 0; i < kPoints; ++i) m_btnResPoint[static_cast<std::size_t>(i)]->removeChildByTag(kMarkerTag + i);

    GlobalData* data = GlobalData::sharedData();
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        m_records[slot] = records[i];
        const SResourcesWarInfoToClient& record = m_records[slot];
        const std::uint32_t pointId = record.resourcesId;
        // An unused slot keeps its button's former images and tag. Since the states were cleared,
        // pressing it leads to -1 unless the same point is also on this page.
        if (pointId == 0) continue;
        const GLOBAL_RESOURCESWAR_INFO point = data->getResourceWarInfo(pointId);
        const char* normal = point.Qual == kLowGrade ? kLowNormal : point.Qual == kHighGrade ? kHighNormal : nullptr;
        // The high image also stands in for an unknown Qual here, but normal is then null and the
        // point is skipped before it is used.
        const char* pressed = point.Qual == kLowGrade ? kLowPress : kHighPress;
        if (!normal) {
            engine::log("ResBattleScene: resource quality error!");
            continue;
        }
        engine::MenuItemSprite* button = m_btnResPoint[slot].get();
        engine::Sprite* normalImage = svscroll::frameSprite(normal);
        engine::Sprite* selectedImage = svscroll::frameSprite(pressed);
        // Same frame as the pressed image but a sprite of its own, because one node cannot sit in
        // two places of the button.
        engine::Sprite* disabledImage = svscroll::frameSprite(pressed);
        if (normalImage && selectedImage && disabledImage) {
            button->setNormalImage(normalImage);
            button->setSelectedImage(selectedImage);
            button->setDisabledImage(disabledImage);
        }
        // pressedResPointButton turns this tag back into the point id with idOfTag.
        button->setTag(svscroll::tagOfId(pointId));

        std::uint8_t state = kPointEmpty;
        const char* markerFrame = kEmptyMarker;
        std::string holder;
        if (record.holderId == 0) {
            // An empty point: its marker alone.
        } else if (record.holderId == static_cast<std::uint64_t>(data->getAccountID())) {
            state = kPointOwn;
            markerFrame = kOwnMarker;
            holder = ownName();
        } else {
            state = kPointOther;
            markerFrame = kOtherMarker;
            holder = recordText(record.holderName);
            // Only other holders are stored: showDetails gets the player's name from ownName and
            // has a fixed text for empty points.
            m_pointHolders[pointId] = holder;
        }
        // Stored ahead of the marker, so a missing marker frame still leaves the point pressable.
        m_pointStates[pointId] = state;

        engine::Sprite* marker = svscroll::frameSprite(markerFrame);
        if (!marker) continue;
        const engine::Size size = button->getContentSize();
        if (state != kPointEmpty) {
            if (coreframework::CFLabelStroke* label = svscroll::createLabel(
                    holder, kHolderLabelBox, engine::TextAlignment::Center, engine::VerticalTextAlignment::Center,
                    kHolderFontSize, engine::Color3B(255, 255, 255))) {
                label->setAnchorPoint(engine::Point(0.5f, 0.5f));
                label->setPosition(engine::Point(size.width / 4, size.height / 2));
                marker->addChild(label);
            }
        }
        marker->setPosition(engine::Point(size.width / 2, 0));
        button->addChild(marker, 1, kMarkerTag + i);
    }
}

// Takes a page reply in steps: head, page bounds, records, drawing. A reply shorter than its head
// is dropped with the wait kept, so a complete one is still taken.
void ResBattleScene::onInfoList(const CFMessageReader& in) {
    if (m_waiting != Waiting::List) return;
    if (!in.has(kInfoListHeadSize)) {
        engine::log("ResBattleScene: point list of %zu bytes dropped", in.length());
        return;
    }
    m_waiting = Waiting::None;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    const std::size_t n = in.u8(kInfoListCountAt);
    engine::log("InfoList Count: %d", static_cast<int>(n));
    m_pageCount = in.u8(kInfoListPagesAt);
    m_holdsSameKind = in.u8(kInfoListSameKindAt);
    // The page stays among the pages there are; forward only while one follows.
    const std::uint16_t lastPage = m_pageCount == 0 ? 0 : static_cast<std::uint16_t>(m_pageCount - 1);
    // If the number of pages has shrunk, the index moves back: index 4 in a list now 3 pages long
    // becomes 2. Zero pages give 0.
    m_curPage = std::min(m_curPage, lastPage);
    m_btnPrevPage->setEnabled(m_curPage != 0);
    m_btnNextPage->setEnabled(m_curPage + 1 < m_pageCount);

    // At most a page, and only the records the message holds.
    const std::size_t held = (in.length() - kInfoListHeadSize) / sizeof(SResourcesWarInfoToClient);
    // The announced number is only an upper bound: with 8 announced and bytes for 3 whole records,
    // no more than 3 are read. The division drops a partial record, and the head check above keeps
    // the subtraction from wrapping.
    const std::size_t count = std::min({n, static_cast<std::size_t>(kPoints), held});
    if (count < n) engine::log("ResBattleScene: %zu of the %zu points announced are read", count, n);
    std::array<SResourcesWarInfoToClient, kPoints> records{};
    for (std::size_t i = 0; i < count; ++i)
        in.record(kInfoListHeadSize + i * sizeof(SResourcesWarInfoToClient), records[i]);
    updateResWarInfo(records.data(), static_cast<int>(count));
    // Whatever was pressed belonged to the page before.
    m_selectedPoint = 0;
}

// ------------------------------------------------------------------ cooldown

std::uint32_t ResBattleScene::cooldown() { return GlobalData::sharedData()->getAvatarCDInfo().resourceWarCooldown; }

// Five per started minute: 60 seconds cost 5 and 61 cost 10. Dividing by 60.0 keeps the fraction
// that ceil rounds up.
std::uint32_t ResBattleScene::clearPrice(std::uint32_t cooldown) {
    return static_cast<std::uint32_t>(std::ceil(static_cast<float>(cooldown) / 60.0) * 5.0);
}

// 125 seconds become 02:05; minutes are padded to two digits but not capped, so 6000 seconds read
// 100:00.
std::string ResBattleScene::cooldownText(std::uint32_t cooldown) {
    return engine::formatString("%.2u:%.2u", cooldown / 60, cooldown % 60);
}

void ResBattleScene::refreshResWarCD() {
    const std::uint32_t c = cooldown();
    m_btnRefresh->setEnabled(c != 0);
    m_lblCD->setString(cooldownText(c));
}

// Polls the cooldown on each visit, because no message handler here passes on its changes; the
// comparison with m_shownCooldown limits label updates to real changes. The null checks cover a
// layout that did not bind completely.
void ResBattleScene::visit() {
    LayoutScreen::visit();
    if (!m_lblCD || !m_btnRefresh) return;
    const std::uint32_t c = cooldown();
    if (c == m_shownCooldown) return;
    m_shownCooldown = c;
    refreshResWarCD();
}

// The price is worked out from the cooldown at this moment. Both routes, the callback given here
// and the dialog branch for kClearCooldownTag, end in sendClearCooldown.
void ResBattleScene::clearCooldown() {
    const std::uint32_t c = cooldown();
    if (c == 0) return;
    const std::uint32_t price = clearPrice(c);
    const SpendQuestion question{
        kClearCooldownTag, engine::formatString("是否消耗%d仙石刷新CD?", static_cast<int>(price)), "取消", "确定"};
    gatePricedGoldSpend(this, this, price, kRechargeTag, question, [this] { sendClearCooldown(); });
}

void ResBattleScene::onClearAnswer(const CFMessageReader& in) {
    if (m_waiting != Waiting::ClearCooldown) return;
    if (!in.has(kResultSize)) {
        engine::log("ResBattleScene: cooldown answer of %zu bytes dropped", in.length());
        return;
    }
    m_waiting = Waiting::None;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    const char* tip = nullptr;
    switch (in.u8(kResultAt)) {
        case RESWAR_CLEARCD_DONE:
            tip = "清除CD成功!";
            break;
        case RESWAR_CLEARCD_NONE:
            tip = "当前没有CD!";
            break;
        case RESWAR_CLEARCD_SHORT:
            tip = "消耗不足!";
            break;
        default:
            return;
    }
    TipsDialog::sharedTipsDialog(tip)->show(this);
}

// ------------------------------------------------------------------ presses

void ResBattleScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    engine::log("Button tag: %d", tag);
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnPrevPage)) {
        if (m_curPage == 0) return showAlert("已经是第一页！");
        --m_curPage;
        sendInfoList();
    } else if (press.is(m_btnNextPage)) {
        // This test also holds with a page count of 0, so the index cannot run ahead of the list.
        if (m_curPage + 1 >= m_pageCount) return showAlert("已经是最后一页！");
        ++m_curPage;
        sendInfoList();
    } else if (press.is(m_btnRefresh)) {
        clearCooldown();
    }
}

// Remembers the point and its map for the dialogs that follow. The map is kept apart because
// onNextSceneCreate needs it even after a list reply has set m_selectedPoint to 0.
void ResBattleScene::pressedResPointButton(engine::Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    engine::log("Button tag: %d", tag);
    m_selectedPoint = svscroll::idOfTag(tag);
    m_battleMap = GlobalData::sharedData()->getResourceWarInfo(m_selectedPoint).Mapto;
    const int state = pointState(m_selectedPoint);
    if (state < 0) return;
    showDetails(m_selectedPoint, static_cast<std::uint8_t>(state));
}

void ResBattleScene::showDetails(std::uint32_t pointId, std::uint8_t state) {
    const GLOBAL_RESOURCESWAR_INFO point = GlobalData::sharedData()->getResourceWarInfo(pointId);
    std::string holder;
    if (state == kPointOwn) {
        holder = ownName();
    } else if (state == kPointEmpty) {
        holder = "空矿";
    } else {
        const auto found = m_pointHolders.find(pointId);
        if (found != m_pointHolders.end()) holder = found->second;
    }
    const char* format = point.ResourceType == kSoulMine ? "武魂矿\n  每分钟产出%u武魂\n  矿主:%s"
                                                         : "银矿\n  每分钟产出%u银币\n  矿主:%s";
    const std::string text = engine::formatString(format, point.ProPerM, holder.c_str());
    // The player's own point gets a dialog with no challenge button and no delegate, so closing it
    // has no effect here. For the others the tag leads button 1 to checkCanChallenge.
    const bool challenge = state != kPointOwn;
    ResWarTipsDialog* dialog =
        challenge ? ResWarTipsDialog::create(kDetailsBackground, kDetailsCancel, kDetailsChallenge, "提示", text, "",
                                             "", nullptr)
                  : ResWarTipsDialog::create(kDetailsBackground, kDetailsCancel, nullptr, "提示", text, "", nullptr);
    if (!dialog) return;
    if (challenge) {
        dialog->setTag(kDetailsTag);
        dialog->setDelegate(this);
    }
    dialog->show(this, engine::Point(0, 0));
}

// Runs the checks in order and stops at the first that fails. Cooldown, city level and the
// costShortfall costs refuse outright, while the last two ask a question whose answer comes back
// through dialogClickedButtonAtIndex.
void ResBattleScene::checkCanChallenge() {
    // A list reply since the point was pressed leaves nothing to attack.
    if (m_selectedPoint == 0) return;
    GlobalData* data = GlobalData::sharedData();
    if (cooldown() != 0) return showAlert("征战CD中");
    const GLOBAL_RESOURCESWAR_INFO point = data->getResourceWarInfo(m_selectedPoint);
    const std::uint32_t level = data->getMainCityLevel();
    // Both ends belong to the range: with 10 to 20, levels 10 and 20 pass and 21 is refused.
    if (level < point.LvMin || level > point.LvMax)
        return showAlert(engine::formatString("此资源点需要主城等级%d~%d", static_cast<int>(point.LvMin),
                                              static_cast<int>(point.LvMax)));
    const GLOBAL_MAP_INFO map = data->getMapInfo(m_battleMap);
    const std::string shortfall = BattleEntry::costShortfall(map);
    if (!shortfall.empty()) return showAlert(shortfall);
    // Cost2 is compared apart from costShortfall so that a lack of it leads to the recharge
    // question instead of a plain alert.
    if (data->getTotalGlod() < static_cast<std::uint32_t>(map.Cost2))
        return showTwoButtons("您的仙石不足,是否充值？ ", "否 ", "是 ", kRechargeTag);
    if (m_holdsSameKind == 1)
        return showTwoButtons("您已有同类资源点，再次攻占将视为放弃原来占据的资源点。是否进行攻占？", "否", "是",
                              kGiveUpHeldTag);
    sendAttack();
}

// The tag tells which question is being answered. In the two-button dialogs index 1 confirms,
// while the busy alert acts on index 0.
void ResBattleScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    if (!dialog) return;
    switch (dialog->getTag()) {
        case kGiveUpHeldTag:
            // The point is tested again because a list reply may have cleared it while the
            // question was open.
            if (index == 1 && m_selectedPoint != 0) sendAttack();
            return;
        case kBusyRetryTag:
            // The list is reloaded rather than the attack repeated; its reply clears the
            // selection, so the point has to be pressed again.
            if (index == 0) sendInfoList();
            return;
        case kClearCooldownTag:
            if (index != 1) return;
            sendClearCooldown();
            GoldTipsDialog::storeSetting(dialog);
            return;
        case kRechargeTag:
            if (index == 1) SceneManager::sharedManager()->pushScene(kRechargeScreen, true, nullptr);
            return;
        case kDetailsTag:
            if (index == 1) checkCanChallenge();
            return;
        default:
            return;
    }
}

void ResBattleScene::showAlert(const std::string& message, int tag) {
    CFDialog::showAlert(this, message, tag == engine::Node::kInvalidTag ? nullptr : this, tag);
}

void ResBattleScene::showTwoButtons(const std::string& message, const char* no, const char* yes, int tag) {
    CFDialog* dialog = CFDialog::createPrompt(message, no, yes, nullptr);
    if (!dialog) return;
    dialog->setTag(tag);
    dialog->setDelegate(this);
    dialog->show(this, engine::Point(0, 0));
}

// ------------------------------------------------------------------ battle

void ResBattleScene::onAttackAnswer(const CFMessageReader& in) {
    if (m_waiting != Waiting::Attack) return;
    if (!in.has(kResultSize)) {
        engine::log("ResBattleScene: attack answer of %zu bytes dropped", in.length());
        return;
    }
    m_waiting = Waiting::None;
    const std::uint8_t result = in.u8(kResultAt);
    engine::log("result:%d", result);
    const char* alert = nullptr;
    int tag = engine::Node::kInvalidTag;
    switch (result) {
        case RESWAR_INBATTLE_SHORT:
            alert = "消耗不足";
            break;
        // Same text as the next case, but the tag makes the button reload the list.
        case RESWAR_INBATTLE_BUSY_RETRY:
            alert = "系统繁忙，请重新申请战斗！";
            tag = kBusyRetryTag;
            break;
        case RESWAR_INBATTLE_BUSY:
            alert = "系统繁忙，请重新申请战斗！";
            break;
        case RESWAR_INBATTLE_SYSTEM_BUSY:
            alert = "系统繁忙！";
            break;
        case RESWAR_INBATTLE_COOLDOWN:
            alert = "征战CD中";
            break;
        // Any code without a case above counts as accepted, so a new refusal code needs its own
        // case.
        default:
            // Accepted: the loading dialog stays up through the battle entry,
            // which ends with the record or a refusal.
            m_entry.requestSent();
            return;
    }
    LoadingDialog::sharedDialog()->dismiss(0, true);
    showAlert(alert, tag);
}

void ResBattleScene::keyBackClicked() {
    // A battle still on its way is not taken after leaving.
    m_entry.cancel();
    m_waiting = Waiting::None;
    SceneManager::sharedManager()->replaceScene("SelBattleScene", true, this);
}

void ResBattleScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    m_waiting = Waiting::None;
    m_entry.cancel();
}

void ResBattleScene::onSocketDidReadData(engine::ByteBuffer* data) {
    // The first request goes out while the hub hands the screen over, before
    // it is on the stage: answers are told by the request they answer.
    const CFMessageReader in(data);
    if (m_entry.onMessage(in, this)) return;
    // Ids are compared only within this category, so the test must come before the switch.
    if (in.category() != kResWarCategory) return;
    switch (in.id()) {
        case kInfoListAck:
            return onInfoList(in);
        case kInBattleAck:
            return onAttackAnswer(in);
        case kClearCdAck:
            return onClearAnswer(in);
        default:
            return;
    }
}

// handOver is asked first with the resource of the remembered battle map. When it declines, the
// area goes back to the hub, if the scene's first child is one, and this screen stops being the
// delegate.
void ResBattleScene::onNextSceneCreate(engine::Scene* scene) {
    if (BattleEntry::handOver(scene, GlobalData::sharedData()->getMapInfo(m_battleMap).Resource)) return;
    if (scene && scene->getChildrenCount())
        if (auto* hub = dynamic_cast<AreaHubScreen*>(scene->getChildAt(0))) hub->setAreaInfo(m_area);
    SceneManager::sharedManager()->setDelegate(nullptr);
}
