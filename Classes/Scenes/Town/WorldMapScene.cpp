/*
 * Runs the map screen from one retained scene whose first child is the map layer. Every onEnter
 * works out again which areas and the dragon land are open, then lays the feature lock and the
 * tutorial's limits on top. Releasing a touch on an area button stores that area's record in
 * m_chosenArea and asks the scene manager for the hub, with this layer as delegate;
 * onNextSceneCreate then hands the record over, saves it and starts the area's music. The back
 * button and the back key share keyBackClicked.
 */
#include "Scenes/Town/WorldMapScene.h"

#include "Shell/SaveData.h"
#include "Widgets/WidgetScreens.h"
#include "engine/actions/Actions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using engine::ControlButton;
using engine::Point;
using engine::Sprite;

engine::Scene* WorldMapScene::m_pInstance = nullptr;

namespace {

constexpr float kGlowScale = 1.2f;
constexpr float kGlowSeconds = 1.f;
constexpr float kGlowPause = 0.8f;

}  // namespace

// ------------------------------------------------------------ the cached scene

engine::Scene* WorldMapScene::sharedScene() {
    if (!m_pInstance) {
        m_pInstance = scene();
        // The static pointer holds no reference of its own, so this retain is what keeps the scene
        // alive while another scene runs; releasedScene gives it back.
        m_pInstance->retain();
    }
    return m_pInstance;
}

void WorldMapScene::releasedScene() {
    engine::Scene* cached = m_pInstance;
    // Cleared before the release, so code that runs during the scene's destruction and asks for
    // sharedMap gets nullptr instead of a dying scene.
    m_pInstance = nullptr;
    if (cached) cached->release();
}

WorldMapScene* WorldMapScene::sharedMap() {
    if (!m_pInstance || m_pInstance->getChildrenCount() == 0) return nullptr;
    return dynamic_cast<WorldMapScene*>(m_pInstance->getChildAt(0));
}

WorldMapScene::~WorldMapScene() = default;

// ------------------------------------------------------------------ the rules

bool WorldMapScene::checkAreaOpened(std::uint32_t areaId) {
    GlobalData* data = GlobalData::sharedData();
    const SAvatarInfoToClient avatar = data->getAvatarInfo();
    const std::uint32_t current = avatar.currentArea;
    // With currentArea 3, areas 1 to 3 pass here, area 4 depends on the progress check below, and
    // area 5 fails.
    bool passes = current >= areaId;
    if (!passes && current + 1 == areaId) {
        // A chapter without maps opens no next area.
        const std::vector<std::uint32_t> maps = data->getPVEInfo(data->getAreaInfo(current).PVE).MapList;
        // Map ids are compared as progress: reaching the id of the chapter's last listed map is
        // enough, so the order of MapList matters.
        passes = !maps.empty() && avatar.mainLineProgress >= maps.back();
    }
    // Id 0 would pass the comparison above, so it is refused here. Comparing the id in the
    // returned record turns away ids the area data does not hold.
    return passes && areaId != 0 && data->getAreaInfo(areaId).AreaID == areaId;
}

// Level 60 is the first that passes.
bool WorldMapScene::checkDragonLandOpen() { return GlobalData::sharedData()->getMainCityLevel() > 59; }

// ----------------------------------------------------------------- the layout

engine::SEL_MenuHandler WorldMapScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", WorldMapScene::pressedButton);
    return nullptr;
}

engine::SEL_ControlHandler WorldMapScene::onResolveControlSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_CONTROL_SELECTOR(this, "pressedControlButton", WorldMapScene::pressedControlButton);
    return nullptr;
}

bool WorldMapScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_menu", engine::Menu, m_menu);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnBack", engine::MenuItem, m_btnBack);
    LAYOUT_ASSIGN_MEMBER(this, "m_spDragonArea", Sprite, m_spDragonArea);
    LAYOUT_ASSIGN_MEMBER(this, "m_spDragonName", Sprite, m_spDragonName);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnDragonArea", ControlButton, m_btnDragonArea);
    // The areas' members are numbered from 1, as the areas are.
    for (int i = 0; i < kAreaCount; ++i) {
        // Array index 0 binds "m_spArea1" and its siblings, index 8 binds "m_spArea9".
        const std::string n = std::to_string(i + 1);
        LAYOUT_ASSIGN_MEMBER(this, "m_spArea" + n, Sprite, m_spArea[i]);
        LAYOUT_ASSIGN_MEMBER(this, "m_spName" + n, Sprite, m_spName[i]);
        LAYOUT_ASSIGN_MEMBER(this, "m_btnArea" + n, ControlButton, m_btnArea[i]);
        LAYOUT_ASSIGN_MEMBER(this, "m_lblAreaLevel" + n, engine::LabelTTF, m_lblAreaLevel[i]);
    }
    return false;
}

void WorldMapScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
}

// ------------------------------------------------------------------- the stage

void WorldMapScene::onEnter() {
    LayoutLayer::onEnter();
    GlobalData* data = GlobalData::sharedData();
    initArea();
    initDragonLandArea();
    // Must follow initArea, which sets each button by its own area's rule; the other way round,
    // reached areas would be switched on again despite the lock.
    if (!data->isSystemOpen(SYSTEM_OPEN_WORLD_AREAS)) {
        for (int i = 0; i < kAreaCount; ++i) {
            if (m_btnArea[i]) m_btnArea[i]->setEnabled(false);
            if (m_spName[i]) m_spName[i]->setVisible(false);
            if (m_lblAreaLevel[i]) m_lblAreaLevel[i]->setVisible(false);
        }
    }
    if (data->forceWorldMap()) {
        if (m_btnBack) m_btnBack->setEnabled(false);
        checkManualStatus();
    } else if (m_btnBack) {
        // The scene is cached, so a button switched off during a forced entry has to be switched
        // on again on a later one.
        m_btnBack->setEnabled(true);
    }
    checkDisplayManual(this, kClassName);
}

void WorldMapScene::initArea() {
    for (int i = 0; i < kAreaCount; ++i) {
        if (!m_btnArea[i]) continue;
        // The button's tag is the area id, not the array index, so the tags set in the layout
        // decide which area a button opens.
        const bool open = checkAreaOpened(static_cast<std::uint32_t>(m_btnArea[i]->getTag()));
        m_btnArea[i]->setEnabled(open);
        if (m_spName[i]) m_spName[i]->setVisible(open);
        if (m_lblAreaLevel[i]) m_lblAreaLevel[i]->setVisible(open);
    }
}

void WorldMapScene::initDragonLandArea() {
    if (!m_btnDragonArea) return;
    const bool open = checkSystemOpenWithControlButton(m_btnDragonArea.get(), SYSTEM_OPEN_BUTTON_DISABLE);
    // A glow of an earlier entry goes first: the map is shown many times.
    if (m_spDragonGlow) {
        m_spDragonGlow->removeFromParentAndCleanup(true);
        m_spDragonGlow = nullptr;
    }
    if (m_spDragonName) m_spDragonName->setVisible(open);
    m_btnDragonArea->setEnabled(open);
    // The old glow is already gone at this point, so a land that is closed on this entry shows
    // none.
    if (!open) return;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    Sprite* glow = Sprite::createWithSpriteFrameName(kGlowFrame);
    if (!glow) return;
    glow->setPosition(m_btnDragonArea->getPosition());
    // One cycle lasts 1.8 seconds: for 1 second the glow grows to 1.2 times its size while fading
    // out, then it snaps back to normal size unseen and waits 0.8 seconds.
    glow->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(kGlowSeconds, kGlowScale), engine::FadeOut::create(kGlowSeconds)),
        engine::ScaleTo::create(0.f, 1.f), engine::DelayTime::create(kGlowPause))));
    addChild(glow);
    m_spDragonGlow = glow;
}

// ---------------------------------------------------------------- the buttons

void WorldMapScene::pressedControlButton(engine::Ref* sender, unsigned int controlEvent) {
    auto* button = dynamic_cast<ControlButton*>(sender);
    if (!button) return;
    const int tag = button->getTag();
    engine::log("Button tag: %d", tag);
    nextManualStep(kClassName, tag);
    // The highlight sprite is shown on touch down, and any other control event that arrives here
    // hides it again. Only a release inside the button counts as a choice.
    const bool down = controlEvent == engine::kControlEventTouchDown;
    const bool chosen = controlEvent == engine::kControlEventTouchUpInside;
    for (int i = 0; i < kAreaCount; ++i) {
        if (!m_btnArea[i] || m_btnArea[i]->getTag() != tag) continue;
        if (m_spArea[i]) m_spArea[i]->setVisible(down);
        if (chosen) {
            // Stored before the scene change is requested, because onNextSceneCreate reads this
            // member when the hub scene is handed to it.
            m_chosenArea = GlobalData::sharedData()->getAreaInfo(static_cast<std::uint32_t>(tag));
            SceneManager::sharedManager()->replaceScene("SelBattleScene", true, this);
            return;
        }
    }
    if (m_btnDragonArea && m_btnDragonArea->getTag() == tag) {
        if (m_spDragonArea) m_spDragonArea->setVisible(down);
        // No delegate is passed, since the dragon land takes nothing over from the map.
        if (chosen) SceneManager::sharedManager()->replaceScene("DragonLandScene", true, nullptr);
    }
}

void WorldMapScene::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::MenuItem*>(sender);
    if (!item) return;
    nextManualStep(kClassName, item->getTag());
    if (m_btnBack && item->getTag() == m_btnBack->getTag()) keyBackClicked();
}

// Passing true lets the menu take touches and false stops it; the state of the area buttons is
// left alone.
void WorldMapScene::setForbidTouch(bool enable) {
    if (m_menu) m_menu->setTouchEnabled(enable);
}

void WorldMapScene::keyBackClicked() {
    if (!GlobalData::sharedData()->forceWorldMap()) {
        SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr);
        return;
    }
    // Index 0 is "取消": a standing dialog goes without ending the program.
    if (m_dlgExit && m_dlgExit->getParent()) m_dlgExit->dismiss(0, false);
    m_dlgExit = nullptr;
    CFDialog* dialog = CFDialog::createPrompt("是否退出程序？", "取消", "确定", nullptr);
    if (!dialog) return;
    dialog->show(this, Point(0, 0));
    dialog->setDelegate(this);
    // dialogClickedButtonAtIndex ignores dialogs without this tag, so without it the answer would
    // have no effect.
    dialog->setTag(kExitDialogTag);
    m_dlgExit = dialog;
}

void WorldMapScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    if (!dialog || dialog->getTag() != kExitDialogTag) return;
    // Only the dialog currently held is forgotten; an answer from an older one leaves the
    // reference to its successor in place.
    if (dialog == m_dlgExit.get()) m_dlgExit = nullptr;
    if (index == 1) engine::Director::getInstance()->end();
}

void WorldMapScene::onNextSceneCreate(engine::Scene* scene) {
    if (!scene || !scene->getChildrenCount()) return;
    auto* hub = dynamic_cast<AreaHubScreen*>(scene->getChildAt(0));
    // Both the type and the class name must match, so another screen that also implements
    // AreaHubScreen is not given the area.
    if (!hub || scene->getChildAt(0)->getClassName() != "SelBattleScene") return;
    hub->setAreaInfo(m_chosenArea);
    SaveData* saved = SaveData::sharedData();
    saved->setLastEnterAreaInfo(m_chosenArea);
    saved->save();
    // Ends the delegate role taken on in pressedControlButton, now that the area has been handed
    // over.
    SceneManager::sharedManager()->setDelegate(nullptr);
    const GLOBAL_AREA_INFO last = saved->getLastEnterAreaInfo();
    // With music off or no area recorded, whatever plays now is left as it is.
    if (!saved->isMusicEnabled() || last.AreaID == 0) return;
    engine::SimpleAudioEngine* audio = engine::SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->preloadBackgroundMusic(last.AreaSound);
    audio->playBackgroundMusic(last.AreaSound, true);
}
