/*
 * Builds the start menu from its layout and switches between a loading layer, the menu and a
 * settings page. Once the layout has assigned the members, onNodeLoaded adds two hidden pictures,
 * copies the SDK's music setting into SaveData and creates the ticks from it. The layout's buttons
 * share pressedButton, which picks the action by comparing the sender with the assigned members.
 * While a picture or the settings page is open the menu buttons are disabled, and closing it
 * enables them again.
 */
#include "Scenes/Account/KestrumScene.h"

#include "CoreFramework/CBMobileSDK.h"
#include "CoreFramework/CFWebView.h"
#include "Shell/ApplicationConfig.h"
#include "Shell/SaveData.h"
#include "Shell/SceneManager.h"
#include "Shell/SoundSwitches.h"
#include "Widgets/AnimateEffect.h"
#include "engine/actions/Actions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CBMobileSDK;

namespace {

// The effects of the three rocks, node by node.
constexpr const char* kRockEffects[KestrumScene::kRockIcons] = {
    "Effect/KSM_imgRockIcon2/KSM_imgRockIcon2.xml",
    "Effect/KSM_imgRockIcon1/KSM_imgRockIcon1.xml",
    "Effect/KSM_imgRockIcon2/KSM_imgRockIcon2.xml",
};

}  // namespace

// makePicture asks for its frames by name while the layout loads, so the sheets must be in the
// shared frame cache by then.
engine::Scene* KestrumScene::scene() {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kFrameSheet);
    frames->addSpriteFramesWithFile(kCommonSheet);
    return LayoutScreen::scene();
}

// ----------------------------------------------------------------- the layout

engine::SEL_MenuHandler KestrumScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", KestrumScene::pressedButton);
    return nullptr;
}

// Binds nodes to members by their names in the layout. The rock entries are plain strings that
// include the brackets, not indexed lookups. A name the layout lacks leaves its member null, hence
// the later tests on layers and rocks.
bool KestrumScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    using engine::LayerColor;
    using engine::MenuItem;
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrSound", LayerColor, m_lyrSound);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrLoading", LayerColor, m_lyrLoading);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrMenu", LayerColor, m_lyrMenu);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrSetting", LayerColor, m_lyrSetting);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnNo", MenuItem, m_btnNo);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnYes", MenuItem, m_btnYes);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnLogin", MenuItem, m_btnLogin);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnAbout", MenuItem, m_btnAbout);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnHelp", MenuItem, m_btnHelp);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMore", MenuItem, m_btnMore);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnExit", MenuItem, m_btnExit);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSetting", MenuItem, m_btnSetting);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCloseSet", MenuItem, m_btnCloseSet);
    LAYOUT_ASSIGN_MEMBER(this, "m_ndRockIcon[0]", engine::Node, m_ndRockIcon[0]);
    LAYOUT_ASSIGN_MEMBER(this, "m_ndRockIcon[1]", engine::Node, m_ndRockIcon[1]);
    LAYOUT_ASSIGN_MEMBER(this, "m_ndRockIcon[2]", engine::Node, m_ndRockIcon[2]);
    return false;
}

void KestrumScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    // The pictures close on any touch the menus leave over.
    setTouchMode(TouchMode::AllAtOnce);
    setTouchEnabled(true);
    // The order matters: setMusicSoundEnable writes the switches to SaveData and initSettingLayer
    // reads them back. Swapped, the ticks would show the values from before the SDK's setting.
    initLayer();
    setMusicSoundEnable();
    initSettingLayer();
}

void KestrumScene::initLayer() {
    // These six buttons are switched off under a picture or the settings page. m_btnCloseSet is
    // not among them; if it were, the open page could not be closed.
    m_menuButtons = {m_btnLogin, m_btnAbout, m_btnHelp, m_btnMore, m_btnExit, m_btnSetting};
    for (engine::LayerColor* layer : {m_lyrSound.get(), m_lyrLoading.get(), m_lyrSetting.get()})
        if (layer) layer->setVisible(false);
    if (m_lyrMenu) m_lyrMenu->setVisible(true);
    m_spHelp = makePicture("KSM_imgHelpBG.png", "m_spHelp");
    m_spAbout = makePicture("KSM_imgAboutBG.png", "m_spAbout");
}

// The picture becomes a hidden child in the middle of the window, and the raw pointers m_spHelp
// and m_spAbout rely on the scene keeping that child. A missing frame is logged and gives null,
// which showPicture and touchesEnded test for.
engine::Sprite* KestrumScene::makePicture(const char* frame, const char* name) {
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frame);
    if (!picture) {
        engine::log("KestrumScene: no picture %s", frame);
        return nullptr;
    }
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    picture->setName(name);
    picture->setPosition(window.width / 2, window.height / 2);
    picture->setVisible(false);
    addChild(picture);
    return picture;
}

// One SDK flag drives both switches and replaces the saved choice each time the layout loads: with
// the flag off, music on and sound off becomes off and off.
void KestrumScene::setMusicSoundEnable() {
    const bool on = CBMobileSDK::sharedSDK()->isMusicEnabled();
    SaveData* saved = SaveData::sharedData();
    saved->setMusicEnabled(on);
    saved->setSoundEnabled(on);
    saved->save();
    engine::SimpleAudioEngine* audio = engine::SimpleAudioEngine::getInstance();
    if (on) {
        soundswitches::playTownMusic();
        audio->resumeAllEffects();
    } else {
        audio->stopBackgroundMusic();
        audio->stopAllEffects();
    }
}

void KestrumScene::initSettingLayer() {
    SaveData* saved = SaveData::sharedData();
    m_bMusic = saved->isMusicEnabled();
    m_bSound = saved->isSoundEnabled();
    m_tickMusic = makeTick(kMusicTickTag, engine::Point(245, 166), "m_btnMusicTick", m_bMusic);
    m_tickSound = makeTick(kSoundTickTag, engine::Point(245, 105), "m_btnSoundTick", m_bSound);
}

SettingTick KestrumScene::makeTick(int tag, const engine::Point& at, const char* name, bool on) {
    if (!m_lyrSetting) return {};
    return SettingTick::create(m_lyrSetting.get(), tag, at, name, on, this,
                               control_selector(KestrumScene::pressedTickButton));
}

// ------------------------------------------------------------------- buttons

void KestrumScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    engine::log("Button tag: %d", tag);
    SaveData* saved = SaveData::sharedData();
    engine::SimpleAudioEngine* audio = engine::SimpleAudioEngine::getInstance();
    if (press.is(m_btnNo)) {
        saved->setMusicEnabled(false);
        saved->setSoundEnabled(false);
        saved->save();
        audio->stopBackgroundMusic();
        audio->stopAllEffects();
        // Either answer to the sound question hides it and starts the loading sequence, which ends
        // in the menu without another press.
        setShowLayer(false, true, false);
    } else if (press.is(m_btnYes)) {
        saved->setMusicEnabled(true);
        saved->setSoundEnabled(true);
        saved->save();
        soundswitches::playTownMusic();
        audio->resumeAllEffects();
        setShowLayer(false, true, false);
    } else if (press.is(m_btnLogin)) {
        SceneManager::sharedManager()->replaceScene("LoginScene", true, nullptr);
    } else if (press.is(m_btnAbout)) {
        showPicture(m_spAbout);
    } else if (press.is(m_btnHelp)) {
        showPicture(m_spHelp);
    } else if (press.is(m_btnMore)) {
        CBMobileSDK::sharedSDK()->viewMoreGames();
    } else if (press.is(m_btnExit)) {
        CBMobileSDK::sharedSDK()->exit();
    } else if (press.is(m_btnSetting)) {
        if (m_lyrSetting) m_lyrSetting->setVisible(true);
        setMenuItemEnabled(false);
    } else if (press.is(m_btnCloseSet)) {
        if (m_lyrSetting) m_lyrSetting->setVisible(false);
        setMenuItemEnabled(true);
    }
}

void KestrumScene::showPicture(engine::Sprite* picture) {
    if (picture) picture->setVisible(true);
    setMenuItemEnabled(false);
}

void KestrumScene::setMenuItemEnabled(bool enabled) {
    for (const engine::RefPtr<engine::MenuItem>& button : m_menuButtons)
        if (button) button->setEnabled(enabled);
}

// Both ticks share this handler and are told apart by the tag given in makeTick; a sender that is
// not a node, or another tag, does nothing.
void KestrumScene::pressedTickButton(engine::Ref* sender, unsigned int) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return;
    switch (button->getTag()) {
        case kMusicTickTag:
            m_tickMusic.toggle(m_bMusic);
            soundswitches::setMusic(m_bMusic);
            return;
        case kSoundTickTag:
            m_tickSound.toggle(m_bSound);
            soundswitches::setSound(m_bSound);
            return;
        default:
            return;
    }
}

// ------------------------------------------------------------ layers, loading

void KestrumScene::setShowLayer(bool sound, bool loading, bool menu) {
    if (m_lyrSound) m_lyrSound->setVisible(sound);
    if (m_lyrLoading) m_lyrLoading->setVisible(loading);
    if (m_lyrMenu) m_lyrMenu->setVisible(menu);
    // Only a call that shows the loading layer goes on to run the sequence: effects, a wait of 3.5
    // seconds, then showMenuLayer. That last step calls back here with loading false and returns
    // at this line, so the sequence does not restart itself.
    if (!loading) return;
    runAction(engine::Sequence::create(
        engine::CallFunc::create(this, callfunc_selector(KestrumScene::showLoadingLayerAnimate)),
        engine::DelayTime::create(kLoadingSeconds),
        engine::CallFunc::create(this, callfunc_selector(KestrumScene::showMenuLayer))));
}

void KestrumScene::showLoadingLayerAnimate() {
    for (int i = 0; i < kRockIcons; ++i) {
        engine::Node* rock = m_ndRockIcon[i].get();
        if (!rock) continue;
        // Effects of an earlier run are removed first, or each new loading sequence would stack
        // another one on the rock.
        rock->removeAllChildrenWithCleanup(true);
        AnimateEffect* effect = AnimateEffect::create(kRockEffects[i]);
        if (!effect) continue;
        rock->addChild(effect);
        effect->playEffectWithTimes(1);
    }
}

void KestrumScene::showMenuLayer() { setShowLayer(false, false, true); }

// ---------------------------------------------------------- touches and keys

void KestrumScene::touchesEnded(const std::vector<engine::Touch*>& touches) {
    for (engine::Touch* touch : touches) {
        for (engine::Sprite* picture : {m_spAbout, m_spHelp}) {
            // A hidden picture keeps its place in the window. Without the visibility test, a touch
            // in the middle would count as closing it and enable the menu buttons even under the
            // open settings page.
            if (!picture || !picture->isVisible() || !picture->containsWorldPoint(touch->getLocation())) continue;
            picture->setVisible(false);
            setMenuItemEnabled(true);
        }
    }
}

void KestrumScene::keyBackClicked() { CBMobileSDK::sharedSDK()->exit(); }

void KestrumScene::dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) {
    // Handles only the dialog tagged kPortalDialogTag. Buttons 0 and 1 both end the application,
    // and button 1 also opens the partner portal if an address is configured; any other index is
    // ignored.
    if (!dialog || dialog->getTag() != kPortalDialogTag || (index != 0 && index != 1)) return;
    engine::Director::getInstance()->end();
    const std::string& portal = ApplicationConfig::sharedConfig()->getPartnerPortalURL();
    if (index == 1 && !portal.empty()) coreframework::CFWebView::openURL(portal);
}
