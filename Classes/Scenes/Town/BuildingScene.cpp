/*
 * Shows the main city's current level with the price of the next one, and carries out the upgrade.
 * GlobalData supplies the building value, selectBuilding turns it into a table row, fills the
 * labels and remembers the row, and upgrade works from that remembered row. An upgrade is sent
 * only after local checks, and m_bUpgradeOutstanding marks it as open until its answer or a
 * disconnect. A good answer and the building notification both read the store again, so the screen
 * never raises the level by itself.
 */
#include "Scenes/Town/BuildingScene.h"

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/ScreenScene.h"
#include "Scenes/Town/TownMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Tutorial/ManualManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/NotificationCenter.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

constexpr const char* kBuildingChanged = "BUILDINFO";

// The value is the ID of a row in the building table, not a plain level.
std::uint32_t mainCityValue() { return GlobalData::sharedData()->getBuildingInfo().mainCity; }

}  // namespace

BuildingScene::BuildingScene() {
    CFNetwork::sharedNetwork()->addDelegate(this);
    engine::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(BuildingScene::onBuildingChanged),
                                                           kBuildingChanged, nullptr);
}

// Undoes both registrations of the constructor; otherwise network data or a notification could
// reach a destroyed screen.
BuildingScene::~BuildingScene() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

engine::SEL_MenuHandler BuildingScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", BuildingScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", BuildingScene::pressedIntro);
    return nullptr;
}

bool BuildingScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrContainer", engine::Layer, m_lyrContainer);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblName", engine::LabelTTF, m_lblName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblLevel", engine::LabelTTF, m_lblLevel);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCost", engine::LabelTTF, m_lblCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMoney", engine::LabelTTF, m_lblMoney);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblVigour", engine::LabelTTF, m_lblVigour);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblRequest", engine::LabelTTF, m_lblRequest);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblExplain", engine::LabelTTF, m_lblExplain);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblExplainNextLv", engine::LabelTTF, m_lblExplainNextLv);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnBuilding", engine::MenuItem, m_btnBuilding);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCure", engine::MenuItem, m_btnCure);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMoney", engine::MenuItem, m_btnMoney);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnUpgrade", engine::MenuItem, m_btnUpgrade);
    LAYOUT_ASSIGN_MEMBER(this, "m_spLevelup", engine::Sprite, m_spLevelup);
    return false;
}

void BuildingScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    if (m_spLevelup) {
        m_spLevelup->setVisible(false);
        // Saved once from the layout position, so that each animation starts at the same point
        // even if an earlier one was cut short while the sprite was moving.
        m_levelupStart = m_spLevelup->getPosition() - engine::Point(kLevelupOffsetX, kLevelupOffsetY);
    }
    selectBuilding(mainCityValue());
    checkTabs();
    checkDisplayManual(this, kClassName);
}

// Turns '$' separators into line breaks and drops empty pieces, so no blank lines appear. For
// "a$$b$" the pieces are "a", an empty one, "b" and an empty one, which gives "a", a line break
// and "b". A null overview gives an empty string.
std::string BuildingScene::overviewLines(const char* overview) {
    const std::string text = overview ? overview : "";
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('$', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
            if (!out.empty()) out += '\n';
            out.append(text, start, end - start);
        }
        start = end + 1;
    }
    return out;
}

// Labels and m_shownBuilding must change together, because upgrade() takes the row after
// m_shownBuilding as the one to pay for.
void BuildingScene::selectBuilding(std::uint32_t buildingValue) {
    const GLOBAL_BUILDING_DETAIL_INFO detail = GlobalData::sharedData()->getBuildingDetailInfo(buildingValue);
    setBuildingData(detail);
    m_shownBuilding = detail;
}

void BuildingScene::setBuildingData(const GLOBAL_BUILDING_DETAIL_INFO& detail) {
    GlobalData* data = GlobalData::sharedData();
    // Consecutive levels of a building have consecutive IDs, so the next level is one ID further.
    const std::uint32_t next = detail.ID + 1;
    if (m_lblName) m_lblName->setString(detail.Name);
    if (m_lblLevel) m_lblLevel->setString(engine::formatString("LV: %u", detail.level));
    if (m_lblExplain) m_lblExplain->setString(overviewLines(detail.Overview));
    // The last three digits of an ID are read as its level: 3012 would count as level 12. Once
    // they reach kTopLevel the text is cleared.
    if (m_lblExplainNextLv)
        m_lblExplainNextLv->setString(next % 1000 < kTopLevel ? overviewLines(data->getBuildingInfo(next).Overview)
                                                              : std::string());

    // A level without a row after it is the top of the table, whatever its
    // number: there is nothing to pay for.
    const GLOBAL_BUILDING_DETAIL_INFO nextLevel = data->getBuildingDetailInfo(next);
    // The ID comparison detects a lookup that found no row, since what comes back then does not
    // carry the requested ID.
    const bool upgradable = detail.level < kTopLevel && nextLevel.ID == next;
    if (upgradable) {
        // Costs come from the next level's row, because a row holds the price of reaching it: at
        // level 4 the labels show the figures of the level 5 row.
        if (m_lblMoney) m_lblMoney->setString(engine::formatString("%u银两", nextLevel.Lvup_coin_Req));
        if (m_lblVigour) m_lblVigour->setString(engine::formatString("%u活力", nextLevel.Lvup_Trop_Req));
        // A map requirement of 0 means there is none, and the label is emptied so that an earlier
        // one does not linger.
        if (m_lblRequest)
            m_lblRequest->setString(
                nextLevel.Lvup_Map_Req != 0
                    ? engine::formatString("通关:%s", data->getMapInfo(nextLevel.Lvup_Map_Req).Mapname)
                    : std::string());
    } else {
        // Clears the costs still shown from the level before, for instance after the upgrade that
        // reached the top.
        for (engine::LabelTTF* label : {m_lblMoney.get(), m_lblVigour.get(), m_lblRequest.get()})
            if (label) label->setString("");
    }
    // upgrade() does not look for a missing next row itself; it relies on the button being
    // disabled here.
    if (m_btnUpgrade) m_btnUpgrade->setEnabled(upgradable);
}

void BuildingScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    // The tutorial moves on before the button acts, since several of the branches below replace
    // this scene.
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnBuilding)) {
        // This tab is already shown.
    } else if (press.is(m_btnCure)) {
        SceneManager::sharedManager()->replaceScene("CureScene", false, nullptr);
    } else if (press.is(m_btnMoney)) {
        SceneManager::sharedManager()->replaceScene("GlodenScene", false, nullptr);
    } else if (press.is(m_btnUpgrade)) {
        upgrade();
    }
}

// Tests silver, then vigour, then the map requirement; the first one that fails shows its alert
// and nothing is sent.
void BuildingScene::upgrade() {
    GlobalData* data = GlobalData::sharedData();
    m_nextLevel = data->getBuildingDetailInfo(m_shownBuilding.ID + 1);
    const SAvatarInfoToClient avatar = data->getAvatarInfo();
    // Having exactly the price is enough: 500 silver passes a price of 500, 499 does not.
    if (avatar.silver < m_nextLevel.Lvup_coin_Req) return showAlert("银两不够");
    if (avatar.vigour < m_nextLevel.Lvup_Trop_Req) return showAlert("活力不够，可用仙石补充！");
    // Only main city rows are held to the map requirement. Progress is compared with the map's ID
    // as a number, so it depends on IDs rising along the main story: a requirement of 12 passes at
    // progress 12 and stops at 11.
    if (m_nextLevel.Lvup_Map_Req != 0 && m_nextLevel.buildingType == kMainCityType &&
        avatar.mainLineProgress < m_nextLevel.Lvup_Map_Req)
        return showAlert(engine::formatString("必须通过主线战斗-%s才能升级主城",
                                              data->getMapInfo(m_nextLevel.Lvup_Map_Req).Mapname));

    townmsg::send(townmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUILDING_UPLEVEL{});
    // Without this flag onSocketDidReadData would ignore the answer and leave the loading dialog
    // up.
    m_bUpgradeOutstanding = true;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

void BuildingScene::showAlert(const std::string& message) { CFDialog::showAlert(this, message); }

void BuildingScene::checkTabs() {
    // A new level may open them.
    checkSystemOpenWithButton(m_btnCure.get(), SYSTEM_OPEN_BUTTON_DISABLE_SELECT);
    checkSystemOpenWithButton(m_btnMoney.get(), SYSTEM_OPEN_BUTTON_DISABLE_SELECT);
}

// Plays a rise of 0.4 seconds and a fade of 0.5. The zero-length step first drops the sprite by 30
// and halves its size; it then grows, fades in and climbs 30, ending back at m_levelupStart. From
// y 200 it goes to 170 and returns to 200.
void BuildingScene::runLevelupAnimation() {
    if (!m_spLevelup) return;
    // A run still in progress would otherwise go on moving and fading the sprite alongside the new
    // one.
    m_spLevelup->stopAllActions();
    m_spLevelup->setPosition(m_levelupStart);
    m_spLevelup->setVisible(true);
    m_spLevelup->setOpacity(0);
    m_spLevelup->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveBy::create(0.f, engine::Point(0, -30)), engine::ScaleTo::create(0.f, 0.5f)),
        engine::Spawn::create(engine::ScaleTo::create(0.4f, 1.f), engine::FadeIn::create(0.4f),
                              engine::MoveBy::create(0.4f, engine::Point(0, 30))),
        engine::FadeOut::create(0.5f)));
}

void BuildingScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }

// The notification's object is not used; the new value has to be in GlobalData before the
// notification is posted.
void BuildingScene::onBuildingChanged(engine::Ref*) {
    selectBuilding(mainCityValue());
    checkTabs();
}

// The open request ended with its connection, so a later answer must not be taken for its own.
void BuildingScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_bUpgradeOutstanding = false; }

void BuildingScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    // An upgrade answer counts only while this screen has a request open.
    if (!in.is(townmsg::kDataCategory, townmsg::kBuildingUpgradeAck) || !m_bUpgradeOutstanding) return;
    // The size is checked before the result byte at offset 10 is read.
    if (!in.has(townmsg::kBuildingUpgradeAckSize)) {
        engine::log("BuildingScene: upgrade answer of %zu bytes dropped", in.length());
        return;
    }
    // Cleared before the result is looked at, so a refused upgrade is finished too and can be
    // tried again.
    m_bUpgradeOutstanding = false;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    if (in.u8(10) != 0) return showAlert("升级失败，系统错误！");

    runLevelupAnimation();
    // Reads the level from the store, as the answer is used only for its result. If the store
    // changes later, onBuildingChanged refreshes the labels again.
    selectBuilding(mainCityValue());
    checkTabs();
    GlobalData* store = GlobalData::sharedData();
    engine::log("主城等级:%d", static_cast<int>(store->getMainCityLevel()));
    engine::log("训练屋等级:%d",
                static_cast<int>(GlobalData::getBuildingLevel(store->getBuildingInfo().trainingHouse)));
    engine::log("宠物屋等级:%d", static_cast<int>(store->getPetRoomLevel()));
    engine::log("仓库等级:%d", static_cast<int>(store->getWarehouseLevel()));
    engine::log("科技室等级:%d", static_cast<int>(store->getTechRoomLevel()));
    engine::log("炼妖房等级:%d", static_cast<int>(store->getRefiningHouseLevel()));
    // Reached only on success, so a refused upgrade does not start this check.
    ManualManager::sharedManager()->checkManualMissionCompleted();
}
