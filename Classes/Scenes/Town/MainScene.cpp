/*
 * Runs the town screen, which is built once, cached in a retained scene and entered again and
 * again. The constructor joins the network delegates and starts a timer, and both last until the
 * destructor, not just while the town is on stage. Loading the layout binds the nodes and hangs
 * number badges on the buttons. Each entry then restores the menu's fold, may open the
 * announcement or a mission movie, and, once game data is loaded, redraws header, locks, badges
 * and bounces from GlobalData. Locks come before the folding of hidden buttons, since a lock check
 * can show them again.
 */
#include "Scenes/Town/MainScene.h"

#include <algorithm>
#include <cstring>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/ScreenScene.h"
#include "Scenes/Shops/GoldenCatScene.h"
#include "Scenes/Town/AnnouncementScene.h"
#include "Shell/LoadingDialog.h"
#include "Tutorial/ManualManager.h"
#include "Widgets/Billboard.h"
#include "Widgets/ChatLayer.h"
#include "Widgets/TipsDialog.h"
#include "Widgets/WidgetScreens.h"
#include "engine/actions/Actions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace townmsg;

// Owns one reference, taken in sharedScene and given back in releasedScene.
engine::Scene* MainScene::m_pInstance = nullptr;

namespace {

// A label the layout did not bind is null and is passed over.
void setText(coreframework::CFLabelStroke* label, const std::string& text) {
    if (label) label->setString(text);
}

// The fold-out menu: each button's delay when closing, and when opening.
struct FoldStep {
    float closeDelay;
    float openDelay;
};
// Entry i belongs to button i of foldOutButtons, so both lists must change together. When opening,
// the delays fall by 0.075, the length of one fade, so each button starts as the one after it in
// the list finishes: quick battle at 0, chat last from 0.525 to 0.6. Closing runs the other way,
// from chat at 0 to quick battle, which is gone at 0.4 + 0.05 = 0.45.
constexpr FoldStep kFoldSteps[] = {
    {0.f, 0.525f},    // chat
    {0.f, 0.45f},     // artifice
    {0.1f, 0.375f},   // strengthen
    {0.2f, 0.3f},     // commodity
    {0.25f, 0.225f},  // task
    {0.3f, 0.15f},    // email
    {0.35f, 0.075f},  // pet
    {0.4f, 0.f},      // quick battle
};
constexpr float kCloseFadeSeconds = 0.05f;
constexpr float kOpenFadeSeconds = 0.075f;
constexpr float kToggleTurnSeconds = 0.3f;

}  // namespace

// ------------------------------------------------------------------ the cache

engine::Scene* MainScene::scene() {
    // The badge circle is a frame of the shared sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    return LayoutScreen::scene();
}

engine::Scene* MainScene::sharedScene() {
    if (!m_pInstance) {
        m_pInstance = scene();
        // The extra reference keeps the town alive while another scene is running, so its state
        // survives until the next visit.
        m_pInstance->retain();
    }
    return m_pInstance;
}

void MainScene::releasedScene() {
    engine::Scene* cached = m_pInstance;
    // Cleared before the release, so code that runs during the town's destruction finds no cached
    // scene instead of a dying one.
    m_pInstance = nullptr;
    if (cached) cached->release();
}

// Finds the town without building it. The result is null when there is no cached scene, when the
// scene is empty or when its first child is of another type.
MainScene* MainScene::sharedTown() {
    if (!m_pInstance || m_pInstance->getChildrenCount() == 0) return nullptr;
    return dynamic_cast<MainScene*>(m_pInstance->getChildAt(0));
}

MainScene::MainScene() {
    // The timer calls back into this object, so the destructor has to invalidate it.
    m_timer = coreframework::FrameTimer::timerWithTarget(this, schedule_selector(MainScene::onTimer), 1.f);
    m_timer->validate();
    m_billboard = Billboard::create("", engine::Size(300, 20));
    if (m_billboard) {
        m_billboard->setColor(engine::Color3B(125, 125, 125));
        m_billboard->setOpacity(200);
        m_billboard->getLabel()->setColor(engine::Color3B(255, 0, 0));
        m_billboard->getLabel()->setFontName(kFont);
        m_billboard->setPosition(95, 247);
        addChild(m_billboard, kBillboardZOrder);
        // Starts hidden because visit takes a hidden billboard as one that is free to roll.
        m_billboard->setVisible(false);
    }
    // Built ahead of its first use.
    AnnouncementScene::sharedScene();
    // Must be matched by removeDelegate with the same flag in the destructor, or the network would
    // keep a pointer to a dead town.
    CFNetwork::sharedNetwork()->addDelegate(this, false);
}

MainScene::~MainScene() {
    m_dlgExit = nullptr;
    m_timer->invalidate();
    CFNetwork::sharedNetwork()->removeDelegate(this, false);
}

// ----------------------------------------------------------------- the layout

engine::SEL_MenuHandler MainScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", MainScene::pressedButton);
    return nullptr;
}

engine::SEL_ControlHandler MainScene::onResolveControlSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_CONTROL_SELECTOR(this, "pressedControlButton", MainScene::pressedControlButton);
    return nullptr;
}

// Binds layout nodes to members by name and type. A member whose name the layout does not hold
// stays null, hence the null tests before use throughout the class.
bool MainScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    using engine::ControlButton;
    using engine::MenuItem;
    using engine::Sprite;
    using Stroke = coreframework::CFLabelStroke;
    LAYOUT_ASSIGN_MEMBER(this, "m_menuMain", engine::Menu, m_menuMain);
    LAYOUT_ASSIGN_MEMBER(this, "m_closeBtn", MenuItem, m_closeBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_openBtn", MenuItem, m_openBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_friendBtn", MenuItem, m_friendBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_settingBtn", MenuItem, m_settingBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_emailBtn", MenuItem, m_emailBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_taskBtn", MenuItem, m_taskBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_commodityBtn", MenuItem, m_commodityBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_shopBtn", MenuItem, m_shopBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_strengthenBtn", MenuItem, m_strengthenBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnArtifice", MenuItem, m_btnArtifice);
    LAYOUT_ASSIGN_MEMBER(this, "m_chatBtn", MenuItem, m_chatBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_petBtn", MenuItem, m_petBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnWorldBoss", MenuItem, m_btnWorldBoss);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPay", MenuItem, m_btnPay);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnReplenish", MenuItem, m_btnReplenish);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnOnlineSign", MenuItem, m_btnOnlineSign);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnActivity", MenuItem, m_btnActivity);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnDaily", MenuItem, m_btnDaily);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnTrade", MenuItem, m_btnTrade);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnFirstCharge", MenuItem, m_btnFirstCharge);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSymbolSign", MenuItem, m_btnSymbolSign);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnQuickEnter", MenuItem, m_btnQuickEnter);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnDragonBall", MenuItem, m_btnDragonBall);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnQuickBattle", MenuItem, m_btnQuickBattle);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnGoldenCat", MenuItem, m_btnGoldenCat);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnAnnouncement", MenuItem, m_btnAnnouncement);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnLucyEgg", MenuItem, m_btnLucyEgg);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMoney", Stroke, m_lblMoney);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGlod", Stroke, m_lblGlod);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblPayGlod", Stroke, m_lblPayGlod);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblHeroSoul", Stroke, m_lblHeroSoul);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTroops", Stroke, m_lblTroops);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblName", Stroke, m_lblName);
    LAYOUT_ASSIGN_MEMBER(this, "m_spPlayerIcon", engine::Node, m_spPlayerIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_spMain", Sprite, m_spMain);
    LAYOUT_ASSIGN_MEMBER(this, "m_spWarehouse", Sprite, m_spWarehouse);
    LAYOUT_ASSIGN_MEMBER(this, "m_spMonster", Sprite, m_spMonster);
    LAYOUT_ASSIGN_MEMBER(this, "m_spPet", Sprite, m_spPet);
    LAYOUT_ASSIGN_MEMBER(this, "m_spWorldMap", Sprite, m_spWorldMap);
    LAYOUT_ASSIGN_MEMBER(this, "m_spTrain", Sprite, m_spTrain);
    LAYOUT_ASSIGN_MEMBER(this, "m_spTech", Sprite, m_spTech);
    LAYOUT_ASSIGN_MEMBER(this, "m_spSports", Sprite, m_spSports);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrBuilding", engine::Layer, m_lyrBuilding);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMain", ControlButton, m_btnMain);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnWarehouse", ControlButton, m_btnWarehouse);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMonster", ControlButton, m_btnMonster);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPet", ControlButton, m_btnPet);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMap", ControlButton, m_btnMap);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnTrain", ControlButton, m_btnTrain);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnTech", ControlButton, m_btnTech);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSports", ControlButton, m_btnSports);
    LAYOUT_ASSIGN_MEMBER(this, "m_spMainLabel", Sprite, m_spMainLabel);
    LAYOUT_ASSIGN_MEMBER(this, "m_spWarehouseLabel", Sprite, m_spWarehouseLabel);
    LAYOUT_ASSIGN_MEMBER(this, "m_spMonsterLabel", Sprite, m_spMonsterLabel);
    LAYOUT_ASSIGN_MEMBER(this, "m_spPetLabel", Sprite, m_spPetLabel);
    LAYOUT_ASSIGN_MEMBER(this, "m_spMapLabel", Sprite, m_spMapLabel);
    LAYOUT_ASSIGN_MEMBER(this, "m_spTrainLabel", Sprite, m_spTrainLabel);
    LAYOUT_ASSIGN_MEMBER(this, "m_spTechLabel", Sprite, m_spTechLabel);
    LAYOUT_ASSIGN_MEMBER(this, "m_spSportsLabel", Sprite, m_spSportsLabel);
    return false;
}

void MainScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    setTouchEnabled(true);
    // The badges become children of the buttons, so they can be made only now that the layout has
    // bound them. A missing button yields an empty badge, which later updates ignore.
    m_niGoldenCat = createNumberIcon(m_btnGoldenCat.get(), 0);
    m_niMission = createNumberIcon(m_taskBtn.get(), 0);
    m_niMail = createNumberIcon(m_emailBtn.get(), 0);
    m_niChat = createNumberIcon(m_chatBtn.get(), 0);
    m_niNewItem = createNumberIcon(m_commodityBtn.get(), 0);
    m_chatLayer = ChatLayer::create();
    if (m_chatLayer) addChild(m_chatLayer, m_menuMain ? m_menuMain->getZOrder() : 0);
    // The trading house has no way in from the town: hidden before the first
    // refresh of the locks too.
    if (m_btnTrade) m_btnTrade->setVisible(false);
}

// ------------------------------------------------------------------- the stage

void MainScene::onEnter() {
    Layer::onEnter();
    // The announcement is a shared object that outlives a visit, so it may still hang on a parent
    // from an earlier showing.
    AnnouncementScene::sharedScene()->removeFromParentAndCleanup(true);
    // A friend panel left open by a private chat still covers the town.
    setForbidTouch(!isFriendPanelOpen());
    GlobalData* data = GlobalData::sharedData();
    data->setFunctionEnterID(0);
    // Sets the fold again without animation, since leaving the town may have cut a fold short with
    // buttons half faded.
    openMenu(m_bMenuOpen, false);
    // An exit prompt left from the last visit is dropped, so the town doesn't come back with a
    // stale question on it.
    if (m_dlgExit) {
        m_dlgExit->dismiss(0, false);
        m_dlgExit = nullptr;
    }
    announceRule();
    // Sent before the test for loaded game data, so the opened activities are asked for on every
    // entry.
    send(MSG_CLIENT2GAME_ACTIVITY_CLIENT_REQUEST_OPENED_ACTIVITY{});
    if (!data->getGameDataLoaded()) return;

    bool movieStarted = false;
    // Looks for the first mission of kind 1 whose movie is due, and tries only that one: the break
    // is reached even if the layer could not be created. In that case movieStarted stays false and
    // the tutorial is checked right here. The shown flag, set only on success, keeps the movie
    // from starting again on the next entry.
    for (const SMissionInfo& mission : data->getMissionList()) {
        if (mission.kind != 1) continue;
        const GLOBAL_MISSION_INFO info = data->getMissionInfo(mission.missionId);
        if (info.MovieTriBackground != 1 || data->getMovieShown() || info.DoneMovie.empty()) continue;
        if (EventLayer* movie = EventLayer::create(info.DoneMovie)) {
            movie->setDelegate(this);
            addChild(movie);
            data->setMovieShown(true);
            movieStarted = true;
        }
        break;
    }
    // After a movie, its end checks the tutorial.
    if (!movieStarted) {
        checkManualStatus();
        checkDisplayManual(this, kClassName);
    }

    setAvatarInfo();
    checkSystemOpen();
    // The locks show the open buttons; a folded menu keeps its own hidden.
    if (!m_bMenuOpen)
        for (engine::MenuItem* button : foldOutButtons())
            if (button) button->setVisible(false);
    onlineReward();
    symbolReward();
    vigourReward();
    checkButtonShaking();
    // One button stands for three rewards and bounces if any of them is ready. The old bounce is
    // stopped first, because a second endless action would run on top of it.
    if (m_btnDaily) {
        stopShakeButton(m_btnDaily.get(), kDailyRestY);
        if (m_bOnlineRewardReady || m_bSymbolRewardReady || m_bVigourRewardReady) shakeButton(m_btnDaily.get());
    }
    // Hiding it lets visit start a new roll if strings are queued.
    if (m_billboard) m_billboard->setVisible(false);
    // Comes after checkButtonShaking, which has just read the count for the chat badge. Resetting
    // it earlier would make that badge show nothing.
    data->setUnreadChatMsg(0);
    if (m_btnQuickBattle) m_btnQuickBattle->setEnabled(data->getMapInfo(data->getMapUnlocked()).Maptype != 0);
    setNumberIconNumber(m_niGoldenCat, GoldenCatScene::getGoldenNum());
}

// Runs with each drawn frame, so queued strings are picked up without a separate signal. A
// billboard already visible is left to finish, and while the town is off stage the queue simply
// waits.
void MainScene::visit() {
    Layer::visit();
    engine::Array* queued = GlobalData::sharedData()->getBillboardStrings();
    if (m_billboard && queued && queued->count() > 0 && !m_billboard->isVisible()) m_billboard->startRoll(10, 1);
}

void MainScene::onExit() {
    Layer::onExit();
    TipsDialog::sharedTipsDialog("")->hide();
}

// Decides whether the announcement opens by itself on entry. Without a current mission, or with
// one that has no guide steps, it opens straight away. Otherwise the first guide step must not
// conflict, no forced guide may be pending, the main city must be at level 20 or higher, and the
// announcement must not have been shown before.
void MainScene::announceRule() {
    GlobalData* data = GlobalData::sharedData();
    std::uint32_t missionId = 0;
    // There is no break, so with several unfinished missions of kind 1 the last in the list
    // counts. If none matches, the id stays 0.
    for (const SMissionInfo& mission : data->getMissionList())
        if (mission.kind == 1 && mission.state == 0) missionId = mission.missionId;
    const GLOBAL_MISSION_INFO info = data->getMissionInfo(missionId);
    bool open = info.MissionID == 0 || info.ActManual.empty();
    if (!open) {
        bool allowed = true;
        const GLOBAL_MANUAL_INFO first = data->getManualInfo(info.ActManual.front());
        // strcmp gives nonzero for different names, so a first step that belongs to another stage,
        // or is not of type 1, blocks the announcement. A step with ID 0 counts as absent and
        // blocks nothing.
        if (first.ID != 0 && (std::strcmp(first.Stage, kClassName) != 0 || first.Type != 1)) allowed = false;
        // A forced guide of this mission is about to run.
        if (info.BlackScreen != 0 && ManualManager::sharedManager()->getLastForceManualMissionID() != info.MissionID)
            allowed = false;
        open = allowed && data->getMainCityLevel() >= 20 && !m_bAnnouncementShown;
    }
    if (!open || !m_btnAnnouncement) return;
    m_bAnnouncementShown = true;
    // Goes through the button's own handler, so opening by itself and opening by tap share one
    // path.
    pressedButton(m_btnAnnouncement.get());
}

// An offer missing from the list counts as not used up, so the answer is false until the activity
// list holds it.
bool MainScene::firstChargeUsedUp() {
    const std::vector<SSpecialInfoToClient> activities = GlobalData::sharedData()->getActivityList();
    const auto offer = std::find_if(activities.begin(), activities.end(),
                                    [](const SSpecialInfoToClient& a) { return a.activityId == kFirstChargeActivity; });
    return offer != activities.end() && offer->state == kActivityUsedUp;
}

// True only if the cached scene is the one running and this object is its first child. With
// another scene in front, or for a town outside the cache, it is false.
bool MainScene::isRunningScreen() const {
    return m_pInstance && engine::Director::getInstance()->getRunningScene() == m_pInstance &&
           m_pInstance->getChildrenCount() && m_pInstance->getChildAt(0) == this;
}

// ---------------------------------------------------------------- the header

void MainScene::setAvatarInfo() {
    for (coreframework::CFLabelStroke* label :
         {m_lblMoney.get(), m_lblGlod.get(), m_lblPayGlod.get(), m_lblHeroSoul.get(), m_lblTroops.get()})
        setText(label, "");
    GlobalData* data = GlobalData::sharedData();
    const SAvatarInfoToClient avatar = data->getAvatarInfo();
    const SPlayerAccountInfoToClient account = data->getAccountInfo();
    setText(m_lblMoney.get(), GlobalData::getValueChangeDisplay(avatar.silver));
    setText(m_lblGlod.get(), GlobalData::getValueChangeDisplay(account.giftGold));
    setText(m_lblPayGlod.get(), GlobalData::getValueChangeDisplay(account.boughtGold));
    setText(m_lblHeroSoul.get(), GlobalData::getValueChangeDisplay(avatar.heroSoul));
    // The ceiling for vigour isn't in the avatar record: it comes from the detail row of the main
    // city's current building value. With 35 vigour and a maximum of 120, the label reads 35/120.
    const std::uint32_t vigourMax = data->getBuildingDetailInfo(data->getBuildingInfo().mainCity).Trop_Store_Max;
    setText(m_lblTroops.get(), engine::formatString("%u/%u", avatar.vigour, vigourMax));
    // The name field has a fixed size and may fill it without a terminator. The buffer is one byte
    // longer and zeroed, so the copy ends in a zero at any length.
    char name[sizeof avatar.name + 1] = {};
    std::memcpy(name, avatar.name, sizeof avatar.name);
    setText(m_lblName.get(),
            engine::formatString("%s  LV:%d", name, static_cast<int>(data->getNPCDetailInfo(0).level)));

    // Added once; without a picture for the role it is tried again next time.
    if (!m_spPlayerIcon || m_spPlayerIcon->getChildrenCount() != 0) return;
    const std::string picture = GlobalData::getUserIcon(avatar.roleKind);
    if (picture.empty()) return;
    if (NPCIcon* icon = NPCIcon::create(picture, 0, kPortraitPosition)) {
        // The tag is how onIconSelected tells the portrait from other icons that report to this
        // delegate.
        icon->setTag(kPortraitTag);
        icon->setDelegate(this);
        m_spPlayerIcon->addChild(icon);
    }
}

void MainScene::onIconSelected(IconBase* icon) {
    if (icon && icon->getTag() == kPortraitTag) SceneManager::sharedManager()->replaceScene("PetScene", true, nullptr);
}

// ------------------------------------------------------------------ the locks

void MainScene::checkSystemOpen() {
    // These buttons vanish while locked. The check also shows those that are open, so a caller
    // that wants the fold-out buttons hidden must hide them after this call, as onEnter does.
    for (const engine::RefPtr<engine::MenuItem>* button :
         {&m_friendBtn, &m_settingBtn, &m_emailBtn, &m_taskBtn, &m_commodityBtn, &m_shopBtn, &m_strengthenBtn,
          &m_btnArtifice, &m_chatBtn, &m_petBtn, &m_btnWorldBoss, &m_btnDaily, &m_btnPay, &m_btnActivity,
          &m_btnQuickBattle, &m_btnGoldenCat, &m_btnAnnouncement, &m_btnLucyEgg})
        checkSystemOpenWithButton(button->get(), SYSTEM_OPEN_BUTTON_HIDE);

    if (m_btnFirstCharge)
        checkSystemOpenWithButton(m_btnFirstCharge.get(),
                                  firstChargeUsedUp() ? SYSTEM_OPEN_BUTTON_DISABLE : SYSTEM_OPEN_BUTTON_HIDE);

    // Each button is paired with its name plate. A locked building keeps its button, disabled, but
    // loses the plate, so a wrong pairing would hide the name of a different building.
    const std::pair<engine::ControlButton*, engine::Sprite*> buildings[] = {
        {m_btnMain.get(), m_spMainLabel.get()},       {m_btnWarehouse.get(), m_spWarehouseLabel.get()},
        {m_btnMonster.get(), m_spMonsterLabel.get()}, {m_btnPet.get(), m_spPetLabel.get()},
        {m_btnMap.get(), m_spMapLabel.get()},         {m_btnTrain.get(), m_spTrainLabel.get()},
        {m_btnTech.get(), m_spTechLabel.get()},       {m_btnSports.get(), m_spSportsLabel.get()},
    };
    for (const auto& [button, plate] : buildings) {
        const bool open = checkSystemOpenWithControlButton(button, SYSTEM_OPEN_BUTTON_DISABLE);
        if (plate) plate->setVisible(open);
    }

    // The check itself would only disable this button; its result is used here to hide it as well
    // while locked.
    if (m_btnDragonBall)
        m_btnDragonBall->setVisible(checkSystemOpenWithButton(m_btnDragonBall.get(), SYSTEM_OPEN_BUTTON_DISABLE));
    if (m_btnTrade) m_btnTrade->setVisible(false);
}

// ------------------------------------------------------- badges and bounces

MAIN_NUMBERICON MainScene::createNumberIcon(engine::MenuItem* item, int number) {
    // Returned empty if the button or the circle's frame is missing. The frame comes from the
    // sheet that scene() loads, so that has to happen before the layout is loaded.
    MAIN_NUMBERICON badge;
    if (!item) return badge;
    badge.circle = engine::Scale9Sprite::createWithSpriteFrameName(kCircleFrame);
    if (!badge.circle) return badge;
    badge.label = engine::LabelTTF::create("", kFont, 12);
    badge.circle->addChild(badge.label);
    engine::Size size = item->getContentSize();
    // For a sprite item the picture's size is used, so the badge sits on the corner of what is
    // drawn. A picture of 60 by 60 puts it at (55, 55); as a child of the button it moves along
    // with every bounce.
    if (auto* sprite = dynamic_cast<engine::MenuItemSprite*>(item); sprite && sprite->getNormalImage())
        size = sprite->getNormalImage()->getContentSize();
    badge.circle->setPosition(size.width - 5, size.height - 5);
    item->addChild(badge.circle);
    setNumberIconNumber(badge, number);
    return badge;
}

void MainScene::setNumberIconNumber(const MAIN_NUMBERICON& badge, int number) {
    if (!badge.circle || !badge.label) return;
    badge.label->setString(engine::formatString("%d", number));
    const float contentWidth = badge.circle->getContentSize().width;
    // The margin of 10 keeps the digits off the rim. For a circle 20 wide, a label of 6 needs 16
    // and the width stays 20, while a label of 14 needs 24 and stretches it to 24.
    const float labelWidth = badge.label->getContentSize().width + 10;
    const engine::Size preferred(labelWidth < contentWidth ? contentWidth : labelWidth,
                                 badge.circle->getPreferredSize().height);
    badge.circle->setPreferredSize(preferred);
    badge.label->setPosition(preferred.width / 2, preferred.height / 2 - 1);
    // Zero means nothing to report, so the whole badge disappears instead of showing a 0.
    badge.circle->setVisible(number != 0);
    badge.label->setVisible(number != 0);
}

void MainScene::checkButtonShaking() {
    GlobalData* data = GlobalData::sharedData();
    setNumberIconNumber(m_niMission, data->checkAvailableMission());
    setNumberIconNumber(m_niMail, data->checkNewMail());
    const std::int64_t unread = data->getUnreadChatMsg();
    // Capped at two digits: 99 shows as 99, and 100 or 250 also show as 99. The cap is applied
    // before the cast, so a large 64-bit count can't overflow the int.
    setNumberIconNumber(m_niChat, unread >= 100 ? 99 : static_cast<int>(unread));
    setNumberIconNumber(m_niNewItem, static_cast<int>(data->getNewItemList().size()));
    if (m_btnActivity) {
        // Stopping first puts the button back at its resting height. Without it, repeated
        // refreshes would stack bounces, and a bounce whose reason is gone would go on.
        stopShakeButton(m_btnActivity.get(), kActivityRestY);
        if (data->checkAvailableActivity()) shakeButton(m_btnActivity.get());
    }
    if (m_btnFirstCharge) {
        const bool usedUp = firstChargeUsedUp();
        // The check sets the button's visibility by its lock, and only an unlocked button is
        // handled further. It is then hidden if the offer is used up, and otherwise bounces only
        // while m_bShakeFirstCharge is set.
        if (checkSystemOpenWithButton(m_btnFirstCharge.get(), SYSTEM_OPEN_BUTTON_HIDE)) {
            stopShakeButton(m_btnFirstCharge.get(), kFirstChargeRestY);
            m_btnFirstCharge->setVisible(!usedUp);
            if (!usedUp && m_bShakeFirstCharge) shakeButton(m_btnFirstCharge.get());
        }
    }
    // Has to follow the activity block above, whose stop would cancel a bounce started here.
    checkLimitTimeActivity();
}

void MainScene::checkLimitTimeActivity() {
    if (!m_btnActivity) return;
    for (const SSpecialTimeToClient& activity : GlobalData::sharedData()->getOpenActivityList()) {
        // Both ends belong to the range: 9000 and 9999 count, 8999 and 10000 don't. One match is
        // enough, and the bounce is restarted instead of added to one that may be running.
        if (activity.activityId >= 9000 && activity.activityId <= 9999) {
            stopShakeButton(m_btnActivity.get(), kActivityRestY);
            shakeButton(m_btnActivity.get());
            return;
        }
    }
}

void MainScene::shakeButton(engine::MenuItem* item) {
    if (!item) return;
    // The four moves add up to 7 + 3 - 3 - 7 = 0 over one second, so the endless loop doesn't
    // drift. It holds only if the button starts at rest, which is why callers use stopShakeButton
    // first.
    item->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(0.2f, engine::Point(0, 7)), engine::MoveBy::create(0.3f, engine::Point(0, 3)),
        engine::MoveBy::create(0.3f, engine::Point(0, -3)), engine::MoveBy::create(0.2f, engine::Point(0, -7)))));
}

void MainScene::stopShakeButton(engine::MenuItem* item, float restY) {
    if (!item) return;
    item->stopAllActions();
    // A bounce cut off midway leaves the button up to 10 above its place, so the height is set
    // from the caller's value. The bounce never changes x, which is kept.
    item->setPosition(item->getPositionX(), restY);
}

// --------------------------------------------------------------- the menu

std::vector<engine::MenuItem*> MainScene::foldOutButtons() const {
    // The order is that of kFoldSteps, and entries may be null, so callers test each one and keep
    // the index.
    return {m_chatBtn.get(), m_btnArtifice.get(), m_strengthenBtn.get(), m_commodityBtn.get(),
            m_taskBtn.get(), m_emailBtn.get(),    m_petBtn.get(),        m_btnQuickBattle.get()};
}

// Folds the menu out or in. The call without animation only puts the buttons into the given state
// and leaves m_bMenuOpen as it is; the animated one records the new state.
void MainScene::openMenu(bool open, bool animated) {
    const std::vector<engine::MenuItem*> buttons = foldOutButtons();
    if (!animated) {
        if (m_openBtn) m_openBtn->setVisible(!open);
        if (m_closeBtn) m_closeBtn->setVisible(open);
        for (engine::MenuItem* b : buttons)
            if (b) b->setVisible(open);
        // A finished fold leaves the buttons at opacity 0, so being visible is not enough: the
        // fade of zero length makes them opaque again.
        for (engine::MenuItem* b : buttons)
            if (b) b->runAction(engine::FadeTo::create(0.f, 255));
        for (engine::MenuItem* b : {m_openBtn.get(), m_closeBtn.get()})
            if (b) b->runAction(engine::FadeTo::create(0.f, 255));
        return;
    }

    std::vector<engine::MenuItem*> shown = buttons;
    shown.push_back(m_closeBtn.get());
    shown.push_back(m_openBtn.get());
    shown.push_back(m_settingBtn.get());
    // Everything is shown first so that the locks have the last word; on opening, the buttons they
    // hide stay hidden, since the fades below change only opacity.
    for (engine::MenuItem* b : shown)
        if (b) b->setVisible(true);
    checkSystemOpen();
    // A quick second press finds the earlier fold still running. Unless it is stopped, its closing
    // Hide would make a button vanish from a menu that has just been opened.
    for (engine::MenuItem* b : shown)
        if (b) b->stopAllActions();
    // stopAllActions leaves a button wherever it was at that moment, so these two are put back on
    // the row.
    if (m_taskBtn) m_taskBtn->setPositionY(kMenuRestY);
    if (m_emailBtn) m_emailBtn->setPositionY(kMenuRestY);

    m_bMenuOpen = open;
    if (!open) {
        if (m_openBtn) {
            // A turn that was cut off leaves an odd angle. Starting from 0, the full turn ends
            // upright again.
            m_openBtn->setRotation(0);
            m_openBtn->runAction(engine::RotateBy::create(kToggleTurnSeconds, -360));
        }
        if (m_closeBtn) m_closeBtn->setVisible(false);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (!buttons[i]) continue;
            // Hide comes after the fade because a button at opacity 0 is still visible to the menu
            // and could be tapped.
            buttons[i]->runAction(engine::Sequence::create(
                engine::FadeTo::create(0.f, 255), engine::DelayTime::create(kFoldSteps[i].closeDelay),
                engine::FadeTo::create(kCloseFadeSeconds, 0), engine::Hide::create()));
        }
        return;
    }
    if (m_openBtn) m_openBtn->setVisible(false);
    if (m_closeBtn) {
        m_closeBtn->setRotation(0);
        m_closeBtn->runAction(engine::RotateBy::create(kToggleTurnSeconds, 360));
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i]) continue;
        engine::FiniteTimeAction* fade = engine::FadeTo::create(kOpenFadeSeconds, 255);
        // The stopAllActions above also ended the bounces, so this callback starts them again once
        // the last button is in.
        if (buttons[i] == m_chatBtn.get())  // the last one in: the badges and bounces come back
            fade = engine::Sequence::create(
                fade, engine::CallFunc::create(this, callfunc_selector(MainScene::checkButtonShaking)));
        buttons[i]->runAction(engine::Sequence::create(engine::FadeTo::create(0.f, 0),
                                                       engine::DelayTime::create(kFoldSteps[i].openDelay), fade));
    }
}

// ------------------------------------------------------------------- touches

void MainScene::setForbidTouch(bool enable) {
    // Despite the name, true turns touches on and false turns them off. The switch reaches the
    // main menu, the portrait icons and those children of the building layer that are layers
    // themselves.
    if (m_menuMain) m_menuMain->setTouchEnabled(enable);
    if (m_spPlayerIcon) {
        engine::Array* icons = m_spPlayerIcon->getChildren();
        for (std::size_t i = 0; i < icons->count(); ++i)
            if (auto* icon = dynamic_cast<IconBase*>(icons->at<engine::Node>(i))) icon->setTouchEnabled(enable);
    }
    if (m_lyrBuilding) {
        engine::Array* children = m_lyrBuilding->getChildren();
        for (std::size_t i = 0; i < children->count(); ++i)
            if (auto* layer = dynamic_cast<engine::Layer*>(children->at<engine::Node>(i)))
                layer->setTouchEnabled(enable);
    }
}

// The main menu speaks for everything setForbidTouch switches, so touches should be turned on and
// off through that method and not on single nodes.
bool MainScene::isTouchGiven() const { return m_menuMain && m_menuMain->isTouchEnabled(); }

// ---------------------------------------------------------- keys and dialogs

void MainScene::keyBackClicked() {
    // An overlay that took the town's touches has the key: the town hears it
    // first, and the overlay may close on it.
    if (!isRunningScreen() || !isTouchGiven()) return;
    // A prompt still on screen is dismissed before a new one is made, so pressing the back key
    // repeatedly never piles up prompts.
    if (m_dlgExit && m_dlgExit->getParent()) m_dlgExit->dismiss(0, false);
    m_dlgExit = nullptr;
    CFDialog* dialog = CFDialog::createPrompt("是否退出程序？", "取消", "确定", nullptr);
    if (!dialog) return;
    dialog->show(this, engine::Point(0, 0));
    dialog->setDelegate(this);
    // dialogClickedButtonAtIndex serves several dialogs and knows this one by its tag.
    dialog->setTag(kExitDialogTag);
    m_dlgExit = dialog;
}

void MainScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    if (!dialog) return;
    const auto refill = [this] {
        showLoading();
        sendBuyTroop();
    };
    // The vigour dialogs are offered the answer first, along with what to do if a refill is
    // bought. If the helper takes the answer, the exit test below is not reached.
    if (answerVigourRefill(dialog, index, kBuyVigourDialogTag, kRechargeDialogTag, refill)) return;
    if (dialog->getTag() != kExitDialogTag) return;
    // Only the current prompt is forgotten, so a late answer from an older one doesn't clear the
    // pointer to its successor.
    if (dialog == m_dlgExit) m_dlgExit = nullptr;
    // Index 1 is the second button given to createPrompt, the confirming one; any other index
    // leaves the program running.
    if (index == 1) engine::Director::getInstance()->end();
}
