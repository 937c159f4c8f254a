/*
 * Shows the missions of one tab, the selected mission's text and rewards, and either claims the
 * reward or leads to the place where the mission is done. updateMissionList filters GlobalData's
 * missions into cells; selecting a cell loads its table row into m_selectedMission, whose JumpTo
 * and the record's state decide which button appears. Start goes through checkJumpScene to a
 * screen or to the area hub, with m_jumpArea holding the area until onNextSceneCreate hands it
 * over. A claim sets m_bClaimOutstanding, and its answer rebuilds the tab kept in m_bMainTab.
 */
#include "Scenes/Social/MissionScene.h"

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Social/WelfareMessages.h"
#include "Shell/LoadingDialog.h"
#include "Tutorial/ManualManager.h"
#include "Widgets/IconBase.h"
#include "Widgets/TipsDialog.h"
#include "Widgets/WidgetScreens.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;

namespace {

constexpr const char* kAreaHub = "SelBattleScene";
const engine::Size kListSize(155, 166);
const engine::Point kListPosition(23, 42);
// The pitch includes the gap, so n cells need 43n - 6: four missions make 166, exactly the height
// of kListSize.
constexpr float kCellPitch = 43.f;
constexpr float kCellGap = 6.f;

struct Jump {
    std::uint32_t code;
    const char* screen;
};
// The go-to codes that name a screen; 1801 and any other code open the area hub.
constexpr Jump kJumps[] = {
    {1101, "PetScene"},          {1102, "EquipScene"},     {1103, "SkillScene"},       {1104, "EmbattleScene"},
    {1201, "BuildingScene"},     {1202, "CureScene"},      {1203, "GlodenScene"},      {1301, "UpgradeScene"},
    {1302, "ArtificeInfoScene"}, {1401, "TalentScene"},    {1501, "StrengthenScene"},  {1502, "InheritScene"},
    {1601, "CommodityScene"},    {1701, "AthleticsScene"}, {1901, "OgreFormulaScene"}, {1902, "CustodianScene"},
    {2001, "ShopScene"},
};
// Left out of kJumps on purpose: jumpScreen gives an empty name for it, and checkJumpScene then
// puts the unlocked area's id in its place.
constexpr std::uint32_t kJumpBattle = 1801;

}  // namespace

// The frames are loaded here, ahead of onNodeLoaded, which builds the first list. The delegate
// added here has to be removed in the destructor, or the network would keep a pointer to a
// destroyed screen.
MissionScene::MissionScene() {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    coreframework::CFNetwork::sharedNetwork()->addDelegate(this);
}

MissionScene::~MissionScene() { coreframework::CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler MissionScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", MissionScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", MissionScene::pressedIntro);
    return nullptr;
}

bool MissionScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lblExplain", engine::LabelTTF, m_lblExplain);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblEarn", engine::LabelTTF, m_lblEarn);
    LAYOUT_ASSIGN_MEMBER(this, "m_spIcon", engine::Node, m_spIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblName", engine::LabelTTF, m_lblName);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMain", engine::MenuItem, m_btnMain);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnDay", engine::MenuItem, m_btnDay);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStart", engine::MenuItem, m_btnStart);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnGet", engine::MenuItem, m_btnGet);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnExplain", engine::MenuItem, m_btnExplain);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrEquipInfo", engine::Layer, m_lyrEquipInfo);
    return false;
}

void MissionScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    // Every node assigned in onAssignMember is expected, so a layout that lacks one or names it
    // differently shows up here rather than at a later tap.
    if (!m_lblExplain || !m_lblEarn || !m_spIcon || !m_lblName || !m_btnClose || !m_btnMain || !m_btnDay ||
        !m_btnStart || !m_btnGet || !m_btnExplain || !m_lyrEquipInfo)
        ENGINE_ASSERT_BOX();
    setKeypadEnabled(true);
    clearInfo();
    updateMissionList(true, true);
    checkDisplayManual(this, kClassName);
    ManualManager* manual = ManualManager::sharedManager();
    // Opening the book is enough to complete this guide step. The step is moved on first, so that
    // the second check works with the new one.
    if (manual->getCurStepManualID() == kClaimGuideStep) {
        manual->setCurStepManualID(kClaimGuideNextStep);
        checkDisplayManual(this, kClassName);
    }
}

// One pass per kind puts all main missions before the side ones, whatever their order in the
// store, and keeps the store's order within a kind. A stored side mission A, main mission B and
// finished main mission C give B, A on the main tab.
std::vector<SMissionInfo> MissionScene::tabMissions(bool mainTab) {
    const std::vector<SMissionInfo> all = GlobalData::sharedData()->getMissionList();
    std::vector<SMissionInfo> out;
    auto take = [&](std::uint8_t kind) {
        for (const SMissionInfo& mission : all)
            if (mission.kind == kind && mission.state != kStateFinished) out.push_back(mission);
    };
    if (mainTab) {
        take(kKindMain);
        take(kKindSide);
    } else {
        take(kKindDaily);
    }
    return out;
}

void MissionScene::updateMissionList(bool mainTab, bool animate) {
    // Remembered so that the answer to a claim can rebuild the tab the player is on.
    m_bMainTab = mainTab;
    m_shownMissions = tabMissions(mainTab);
    const auto n = static_cast<unsigned int>(m_shownMissions.size());
    // Without missions there is nothing to claim, so the detail left by an earlier selection goes
    // and the claim button is disabled.
    if (n == 0) {
        clearInfo();
        if (m_btnGet) m_btnGet->setEnabled(false);
    }
    const engine::Size container(kListSize.width, kCellPitch * static_cast<float>(n) - kCellGap);
    if (engine::ScrollView* list = createMissionScrollView(m_shownMissions, kListSize, container, n, animate)) {
        list->setPosition(kListPosition);
        addChild(list);
    }
    // Checks the button of the tab that is not shown. pressedButton enables that button before
    // calling here; enabling it afterwards would undo what this check does to it.
    checkSystemOpenWithButton(mainTab ? m_btnDay.get() : m_btnMain.get(), SYSTEM_OPEN_BUTTON_DISABLE_SELECT);
    checkManualStatus();
    checkDisplayManual(this, kClassName);
}

void MissionScene::clearInfo() {
    for (engine::LabelTTF* label : {m_lblExplain.get(), m_lblEarn.get(), m_lblName.get()})
        if (label) label->setString("");
    if (m_spIcon) m_spIcon->removeAllChildrenWithCleanup(true);
    if (m_lyrEquipInfo) m_lyrEquipInfo->setVisible(false);
}

void MissionScene::onMissionScrollViewSelected(SVMissionCell* cell) {
    // Reset before any early return: with no cell, or a key the store no longer has, JumpTo does
    // not keep the previous mission's code.
    m_selectedMission = GLOBAL_MISSION_INFO();
    if (m_spIcon) m_spIcon->removeAllChildrenWithCleanup(true);
    if (!cell) return;
    GlobalData* data = GlobalData::sharedData();
    // The tag gives the key of the player's record, which holds progress and state. The record's
    // missionId then finds the table row with the text, rewards and go-to code.
    const std::uint32_t key = svscroll::idOfTag(cell->getTag());
    const std::vector<SMissionInfo> missions = data->getMissionList();
    const SMissionInfo* record = nullptr;
    for (const SMissionInfo& mission : missions) {
        if (mission.key == key) {
            record = &mission;
            break;
        }
    }
    if (!record) return;
    m_selectedMission = data->getMissionInfo(record->missionId);
    if (m_selectedMission.MissionID == 0) return;

    // A "$" in the table's text marks a line break, and a wanted number adds the progress at the
    // end: "Win fights$Any area" with 1 of 3 done becomes "Win fights", a new line, then "Any
    // area（1 / 3）".
    std::string explain;
    for (const std::string& piece : engine::splitString(m_selectedMission.Overview, '$'))
        explain = explain.empty() ? piece : engine::formatString("%s\n%s", explain.c_str(), piece.c_str());
    if (m_selectedMission.WannaNumber != 0)
        explain = engine::formatString("%s（%u / %u）", explain.c_str(), static_cast<unsigned>(record->progress),
                                       m_selectedMission.WannaNumber);
    if (m_lblExplain) m_lblExplain->setString(explain);
    std::string earn;
    if (m_lyrEquipInfo) m_lyrEquipInfo->setVisible(false);

    // Currencies are gathered as text, one line each, so 500 of one and 20 of another give two
    // lines in m_lblEarn. Any other item takes the single icon place.
    for (const GLOBAL_ITEM_REWARD& reward : m_selectedMission.Rewards) {
        const GLOBAL_ITEM_INFO item = data->getItemInfo(reward.ItemID);
        if (reward.ItemID >= kFirstCurrencyId && reward.ItemID <= kLastCurrencyId) {
            earn = earn.empty() ? engine::formatString("%u%s", reward.Count, item.Name)
                                : engine::formatString("%s\n%u%s", earn.c_str(), reward.Count, item.Name);
            continue;
        }
        // m_spIcon was emptied at the top, so a child here means that an earlier reward of this
        // mission has taken the place. A second such item brings the alert and is not shown.
        if (!m_spIcon || m_spIcon->getChildrenCount() != 0) {
            CFDialog::showAlert(this, "数据表Rewardtype填写错误");
            continue;
        }
        if (m_lyrEquipInfo) m_lyrEquipInfo->setVisible(true);
        m_spIcon->addChild(ItemIcon::create(item.Icon_for, reward.ItemID, ItemIcon::kNotOwned));
        if (m_lblName) {
            m_lblName->setString(item.Name);
            m_lblName->setColor(GlobalData::getQualityColor(static_cast<std::uint16_t>(item.Qual)));
        }
    }
    if (m_lblEarn) m_lblEarn->setString(earn);

    const bool completed = record->state == kStateCompleted;
    if (!m_btnGet || !m_btnStart) return;
    // A mission with no go-to code has nothing to start: the claim button stays visible and is
    // enabled once the mission is completed. With a code, the claim button replaces the start
    // button on completion, so one of the two is visible in each case.
    if (m_selectedMission.JumpTo == 0) {
        m_btnGet->setVisible(true);
        m_btnGet->setEnabled(completed);
        m_btnStart->setVisible(false);
    } else if (completed) {
        m_btnGet->setVisible(true);
        m_btnGet->setEnabled(true);
        m_btnStart->setVisible(false);
        m_btnStart->setEnabled(false);
    } else {
        m_btnGet->setVisible(false);
        m_btnGet->setEnabled(false);
        m_btnStart->setVisible(true);
        m_btnStart->setEnabled(true);
    }
}

// Returns an empty string and not null for an unknown code, because checkJumpScene builds a
// std::string from the result.
const char* MissionScene::jumpScreen(std::uint32_t code) {
    for (const Jump& jump : kJumps)
        if (jump.code == code) return jump.screen;
    return "";
}

void MissionScene::checkJumpScene() {
    GlobalData* data = GlobalData::sharedData();
    const std::uint32_t code = m_selectedMission.JumpTo;
    const std::string screen = jumpScreen(code);
    if (!screen.empty()) {
        SceneManager::sharedManager()->replaceScene(screen, true, nullptr);
        return;
    }
    // Code 1103 has already left for SkillScene above. 1801 becomes the id of the unlocked area,
    // and any other code is itself taken as an area id. Code 0, as in a reset m_selectedMission,
    // fails the check below and opens nothing.
    const std::uint32_t areaId = code == kJumpBattle ? data->getAreaUnlocked() : code;
    const GLOBAL_AREA_INFO area = data->getAreaInfo(areaId);
    // A code that is neither a screen nor an area of Area.txt opens nothing.
    if (area.AreaID == 0 || area.AreaID != areaId) {
        engine::log("MissionScene: go-to code %u names no screen and no area", code);
        return;
    }
    openAreaHub(area);
}

void MissionScene::openAreaHub(const GLOBAL_AREA_INFO& area) {
    // Stored before the scene change is asked for, since onNextSceneCreate reads it when the new
    // scene has been created. Passing `this` as the delegate is what brings that call back here.
    m_jumpArea = area;
    SceneManager::sharedManager()->replaceScene(kAreaHub, true, this);
}

void MissionScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    // The tutorial moves on before the button's own action, which may replace this screen.
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnStart)) {
        checkJumpScene();
    } else if (press.is(m_btnMain)) {
        // The shown tab's button is disabled and the other enabled before the list is rebuilt,
        // because updateMissionList ends with a check on the other button.
        m_btnMain->setEnabled(false);
        if (m_btnDay) m_btnDay->setEnabled(true);
        clearInfo();
        updateMissionList(true, true);
        if (m_btnExplain) m_btnExplain->setTag(kMainIntroduction);
    } else if (press.is(m_btnDay)) {
        if (m_btnMain) m_btnMain->setEnabled(true);
        m_btnDay->setEnabled(false);
        clearInfo();
        updateMissionList(false, true);
        if (m_btnExplain) m_btnExplain->setTag(kDailyIntroduction);
    } else if (press.is(m_btnGet)) {
        claim();
    }
}

void MissionScene::claim() {
    MSG_CLIENT2GAME_MISSION_CLIENT_REQUEST_GAME_OVER_MISSION request;
    // The request names the mission by the key of the player's record, cast to one byte, and not
    // by the table's MissionID.
    request.key = static_cast<std::uint8_t>(getSelectedMissionID());
    welfaremsg::send(request);
    // Lets onSocketDidReadData take the answer, which also dismisses the loading dialog shown
    // below.
    m_bClaimOutstanding = true;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

// Serves both the back key and the close button. A nonzero function enter id is the area whose hub
// opened the book, and the player returns there; 0 or an id without an area leads to the town.
void MissionScene::keyBackClicked() {
    GlobalData* data = GlobalData::sharedData();
    const std::uint32_t hub = data->getFunctionEnterID();
    if (hub != 0) {
        const GLOBAL_AREA_INFO area = data->getAreaInfo(hub);
        if (area.AreaID == hub) return openAreaHub(area);
        engine::log("MissionScene: the hub that opened the book, %u, is no area; back to the town", hub);
    }
    SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr);
}

void MissionScene::onNextSceneCreate(engine::Scene* scene) {
    if (!scene || !scene->getChildrenCount()) return;
    // The screen is the scene's first child. Scenes other than the hub are left alone, so
    // m_jumpArea and the function enter id are used just for a hub.
    engine::Node* screen = scene->getChildAt(0);
    if (screen->getClassName() != kAreaHub) return;
    if (auto* hub = dynamic_cast<AreaHubScreen*>(screen)) hub->setAreaInfo(m_jumpArea);
    // The way back has been used up: until the id is set again, keyBackClicked leads to the town.
    GlobalData::sharedData()->setFunctionEnterID(0);
}

void MissionScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_bClaimOutstanding = false; }

void MissionScene::onSocketDidReadData(engine::ByteBuffer* message) {
    const CFMessageReader in(message);
    if (!in.is(welfaremsg::kMissionCategory, welfaremsg::kMissionOverAck)) return;
    // The book's own claim, or the one the scene manager makes before a change.
    if (!m_bClaimOutstanding && !SceneManager::sharedManager()->isClaiming()) return;
    if (!in.has(welfaremsg::kMissionOverAckSize)) {
        engine::log("MissionScene: mission answer of %zu bytes dropped", in.length());
        return;
    }
    // The wait ends for a refusal as well as a success, so both lines come before the result is
    // read.
    m_bClaimOutstanding = false;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    if (in.u8(10) != 0) return;
    // Reads the store again, so a mission recorded there as finished drops out of the list. A
    // refused claim returns above and leaves the list as it was.
    updateMissionList(m_bMainTab, true);
    TipsDialog::sharedTipsDialog("领取奖励成功!")->show(this);
    GlobalData::sharedData()->setMovieShown(false);
}
