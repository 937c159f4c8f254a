/*
 * Starts the program and handles the events that belong to no single screen. The launch steps
 * depend on their order: the frame is turned before the resources are chosen, the configuration is
 * read before the network timeout, and the saved settings are loaded before the music. After that
 * the object stays a network delegate: incoming messages go to m_pushes, and a lost connection
 * brings up a dialog whose answer clears the session and opens the login screen. The responder
 * keeps a separate timer, which fires once and can switch to a reconnect scene.
 */
#include "Shell/GameApplication.h"

#include <algorithm>

#include "CoreFramework/CFDate.h"
#include "CoreFramework/CFDevice.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Shell/ApplicationConfig.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SaveData.h"
#include "Shell/SceneManager.h"
#include "Shell/SceneRegistry.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/Texture.h"

using coreframework::CFNetwork;
using engine::Director;

const tagResource GameApplication::kSmallResource = {engine::Size(480, 320), "sd"};
const tagResource GameApplication::kLargeResource = {engine::Size(960, 640), "hd"};

// ----------------------------------------------------------------- responder

GameApplicationResponder* GameApplicationResponder::create() {
    return engine::createAutoreleased<GameApplicationResponder>();
}

GameApplicationResponder::~GameApplicationResponder() { cancelResumeTimer(); }

void GameApplicationResponder::cancelResumeTimer() {
    if (!m_pResumeTimer) return;
    // Stopped before the reference is dropped, so the timer does not go on to call a responder
    // that has given it up.
    m_pResumeTimer->invalidate();
    m_pResumeTimer = nullptr;
}

void GameApplicationResponder::setResumeTimer(float interval) {
    // A second call replaces a pending timer, so at most one is waiting and the delay counts from
    // the latest call.
    cancelResumeTimer();
    m_pResumeTimer = coreframework::FrameTimer::timerWithTarget(
        this, schedule_selector(GameApplicationResponder::onResumeTimer), interval);
    m_pResumeTimer->validate();
}

void GameApplicationResponder::onResumeTimer(float /*elapsed*/) {
    // The scene change or the end of the timer may drop the last outside reference; this one keeps
    // the object alive until cancelResumeTimer has finished.
    engine::RefPtr<GameApplicationResponder> keep(this);
    LoadingDialog::sharedDialog()->dismiss(0, false);
    const auto& reconnect = ShellScreenHooks::shared().reconnectScene;
    // Without a hook, or when it returns no scene, the current scene stays and only the busy
    // overlay is gone.
    if (engine::Scene* scene = reconnect ? reconnect() : nullptr) Director::getInstance()->replaceScene(scene);
    // Once only.
    cancelResumeTimer();
}

// --------------------------------------------------------------- application

const tagResource& GameApplication::chooseResource(int screenAdapt, float frameHeight) {
    if (screenAdapt == 0) return kSmallResource;
    if (screenAdapt == 1) return kLargeResource;
    // The comparison is strict: a frame exactly 320 high still takes the small set, and one of 640
    // takes the large.
    return frameHeight > kSmallResource.size.height ? kLargeResource : kSmallResource;
}

GameApplication* GameApplication::sharedGameApplication() {
    return dynamic_cast<GameApplication*>(engine::Application::sharedApplication());
}

GameApplication::GameApplication() = default;

// Undoes joinNetwork, so the network singleton does not keep calling a destroyed delegate.
GameApplication::~GameApplication() { CFNetwork::sharedNetwork()->removeDelegate(this, true); }

bool GameApplication::applicationDidFinishLaunching() {
    attachView();
    makeFrameLandscape();
    setDesignResolution();
    // The one step that can stop the launch: without a configuration there is no network, game
    // data or screen.
    if (!chooseResources()) return false;
    setFrameInterval();
    joinNetwork();
    setNetworkTimeout();
    createGameData();
    setTextureOptions();
    createSceneManager();
    createResponder();
    loadSavedSettings();
    runFirstScreen();
    playTownMusic();
    logDeviceFacts();
    logDate();
    return true;
}

void GameApplication::attachView() { Director::getInstance()->attachView(); }

void GameApplication::makeFrameLandscape() {
    engine::View* view = Director::getInstance()->getOpenGLView();
    const engine::Size frame = view->getFrameSize();
    // The longer side becomes the width, so 320 by 480 turns into 480 by 320. chooseResources
    // relies on this: unturned, the height of 480 would select the large set.
    view->setFrameSize(std::max(frame.width, frame.height), std::min(frame.width, frame.height));
}

void GameApplication::setDesignResolution() {
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                                                      engine::View::Policy::ShowAll);
}

bool GameApplication::chooseResources() {
    ApplicationConfig* config = ApplicationConfig::sharedConfig();
    if (!config->isLoaded()) {
        engine::log("GameApplication: no application configuration, start-up stops");
        return false;
    }
    const engine::Size frame = Director::getInstance()->getOpenGLView()->getFrameSize();
    const tagResource& resource = chooseResource(config->getScreenAdapt(), frame.height);
    engine::FileUtils::getInstance()->setResourceDirectory(resource.directory);
    // The scale is the set's height over the design height, so the large set (640) gets twice the
    // factor of the small one (320).
    Director::getInstance()->setContentScaleFactor(resource.size.height / kDesignHeight);
    return true;
}

void GameApplication::setFrameInterval() { Director::getInstance()->setAnimationInterval(1.0 / 60); }

void GameApplication::joinNetwork() { CFNetwork::sharedNetwork()->addDelegate(this); }

void GameApplication::setNetworkTimeout() {
    // chooseResources has already read the configuration by now, so this uses the configured
    // value.
    CFNetwork::sharedNetwork()->setTimeout(ApplicationConfig::sharedConfig()->getServerTimeout());
}

void GameApplication::createGameData() { GlobalData::sharedData(); }

void GameApplication::setTextureOptions() { engine::Texture2D::PVRImagesHavePremultipliedAlpha(true); }

void GameApplication::createSceneManager() { SceneManager::sharedManager(); }

void GameApplication::createResponder() {
    m_pResponder = GameApplicationResponder::create();
    m_pResponder->setApplication(this);
}

void GameApplication::loadSavedSettings() { SaveData::sharedData()->load(); }

void GameApplication::runFirstScreen() {
    // The partner's build opens on its start menu, which leads to the login.
    const auto& startMenu = ShellScreenHooks::shared().partnerStartMenu;
    if (ApplicationConfig::sharedConfig()->isPartnerStartMenu() && startMenu) {
        // A hook that returns no scene falls through to the login screen, so a failing start menu
        // does not leave the program without a screen.
        if (engine::Scene* menu = startMenu()) return Director::getInstance()->runWithScene(menu);
        engine::log("GameApplication: no partner start menu; the login screen opens");
    }
    if (engine::Scene* login = SceneRegistry::create("LoginScene"))
        Director::getInstance()->runWithScene(login);
    else
        engine::log("GameApplication: no login screen is registered");
}

void GameApplication::playTownMusic() {
    if (!SaveData::sharedData()->isMusicEnabled()) return;
    engine::SimpleAudioEngine* audio = engine::SimpleAudioEngine::getInstance();
    audio->preloadBackgroundMusic(kTownMusic);
    audio->playBackgroundMusic(kTownMusic, true);
}

void GameApplication::logDeviceFacts() {
    coreframework::CFDevice* device = coreframework::CFDevice::currentDevice();
    for (const std::string& fact :
         {device->getProviderName(), device->getSystemName(), device->getSystemVersion(), device->getModel()})
        engine::log("CFDevice LOG: %s----------------------------------------------------------", fact.c_str());
}

void GameApplication::logDate() {
    coreframework::CFDate* now = coreframework::CFDate::getCurrentDate();
    if (!now) return;
    now->setFormat("Now Date: yyyy-MM-dd HH:mm:ss EEEE");
    engine::logText(now->getFormatString());
}

void GameApplication::applicationDidEnterBackground() {
    Director::getInstance()->pause();
    engine::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
}

void GameApplication::applicationWillEnterForeground() {
    Director::getInstance()->resume();
    ShellScreenHooks& hooks = ShellScreenHooks::shared();
    // The hooks are optional, and one that has not been set is skipped.
    if (hooks.removeAnnouncementOverlay) hooks.removeAnnouncementOverlay();
    if (hooks.enableTownTouches) hooks.enableTownTouches();
    engine::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
}

// Every message, before any screen: the state it carries goes into the store
// first, so the screens that react to it read it current.
void GameApplication::onSocketDidReadData(engine::ByteBuffer* data) { m_pushes.dispatch(data); }

void GameApplication::onSocketWillDisconnectWithError(coreframework::NetSocketError /*error*/) {
    // Runs before the flag is checked, so a deliberate close and a lost connection both end with
    // the connection shut on this side.
    CFNetwork::sharedNetwork()->disconnect();
    // The logout path closes on purpose and says so first.
    if (GlobalData::sharedData()->getIgnoreCloseSocket()) return;
    showReturnToLoginDialog(kLostConnection);
}

void GameApplication::showReturnToLoginDialog(const std::string& message) {
    engine::Scene* running = Director::getInstance()->getRunningScene();
    // Without a running scene there is nothing to attach the dialog to. The plain message box does
    // not use this delegate, so that path does not clear the session.
    if (!running) {
        engine::messageBox(message, "提示");
        return;
    }
    // The session is over, and with it the request the busy overlay waits for.
    LoadingDialog::sharedDialog()->dismiss(0, false);
    coreframework::CFDialog::showAlert(running, message, this, kReturnToLoginTag);
}

// The button index is ignored, since every answer to this alert leads back to the login screen.
// The tag keeps answers from other dialogs out.
void GameApplication::dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int /*index*/) {
    if (!dialog || dialog->getTag() != kReturnToLoginTag) return;
    // The connection goes first, so that messages of the old session do not refill the store after
    // it is cleared. The town is released before the login screen is requested, so it does not
    // carry over into the next session.
    CFNetwork::sharedNetwork()->disconnect();
    GlobalData::sharedData()->clear();
    if (const auto& releaseTown = ShellScreenHooks::shared().releaseTown) releaseTown();
    SceneManager::sharedManager()->replaceScene("LoginScene", true, nullptr);
}
