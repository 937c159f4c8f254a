/*
 * Covers a screen with a busy overlay while a request is out and closes the connection when no
 * answer comes. show puts the overlay on a parent, starts a spinner that keeps restarting itself,
 * and arms a countdown, which dismiss and onExit disarm. The frame timer made in the constructor
 * runs independently of that and only eats into the countdown while it is above zero. The guard
 * state, updated by onSocketConnected, ties the countdown to one connection. The position in the
 * spinner's image cycle is shared by the whole process.
 */
#include "Shell/LoadingDialog.h"

#include "CoreFramework/CFNetwork.h"
#include "Shell/ApplicationConfig.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/ui/Label.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFNetwork;
using namespace engine;

namespace {

LoadingDialog* g_sharedDialog = nullptr;

// Which spinner image comes next; it runs on across shows.
int g_spinnerCounter = 0;

constexpr std::uint8_t kDimOpacity = 125;
constexpr int kLogoZOrder = 1;
constexpr float kHintSize = 12.f;

}  // namespace

// create hands out an autoreleased object, so the extra retain is what keeps it beyond the current
// pool. When creation fails the pointer stays null and the next call tries again.
LoadingDialog* LoadingDialog::sharedDialog() {
    if (!g_sharedDialog) {
        g_sharedDialog = create(kBackground, "");
        if (g_sharedDialog) g_sharedDialog->retain();
    }
    return g_sharedDialog;
}

void LoadingDialog::releaseDialog() {
    LoadingDialog* dialog = g_sharedDialog;
    // Cleared before the release, so code that runs during destruction cannot pick up the dying
    // dialog here.
    g_sharedDialog = nullptr;
    if (dialog) dialog->release();
}

LoadingDialog* LoadingDialog::create(const std::string& background, const std::string& text) {
    return createAutoreleased<LoadingDialog>(background, text);
}

// Only computes the next image; startAnimation stores the step. Counter 0 gives image 2, counter 4
// gives 6, and counter 5 wraps round to image 1.
int LoadingDialog::nextSpinnerImage() { return (g_spinnerCounter + 1 > 5 ? 0 : g_spinnerCounter + 1) + 1; }

LoadingDialog::LoadingDialog() {
    // The timer ticks from construction on, shown or not; the countdown it
    // serves starts stopped.
    m_pTimer = coreframework::FrameTimer::timerWithTarget(
        this, schedule_selector(LoadingDialog::onTimerTimeout),
        static_cast<float>(ApplicationConfig::sharedConfig()->getServerTimeout()));
    m_pTimer->validate();
    // The network and the timer both hold on to this object's callbacks, so the destructor has to
    // undo both registrations.
    CFNetwork::sharedNetwork()->addDelegate(this);
}

LoadingDialog::~LoadingDialog() {
    CFNetwork::sharedNetwork()->removeDelegate(this, true);
    m_pTimer->invalidate();
}

bool LoadingDialog::init(const std::string& background, const std::string& text) {
    if (!CFDialog::init(background, nullptr, nullptr, "", text, {})) return false;
    setAnchorPoint(Point(0, 0));
    m_sprBox->setAnchorPoint(Point(0.5f, 0.5f));

    m_pLogo = Sprite::create(kLogo);
    if (m_pLogo) {
        m_pLogo->setAnchorPoint(Point(0.5f, 0.5f));
        m_sprBox->addChild(m_pLogo, kLogoZOrder);
    }
    // Only the dim window, the logo, the spinner and the hint are seen.
    m_sprBox->setOpacity(0);

    const Size box = m_sprBox->getContentSize();
    LabelTTF* hint =
        LabelTTF::create(kHint, kFont, kHintSize, Size(160, 40), TextAlignment::Center, VerticalTextAlignment::Center);
    hint->setPosition(Point(box.width / 2 + 10, 20));
    m_sprBox->addChild(hint);

    updateDialog();
    return true;
}

void LoadingDialog::updateDialog() {
    if (!m_sprBox) return;
    const Size win = Director::getInstance()->getWinSize();
    const Size box = m_sprBox->getContentSize();
    m_sprBox->setPosition(Point(win.width / 2, win.height / 2));
    if (m_pLogo) m_pLogo->setPosition(Point(box.width / 2, box.height / 2 + 20));
    if (m_lblMessage) m_lblMessage->setPosition(Point(box.width / 2 - 40, box.height / 2));
}

void LoadingDialog::startAnimation() {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kSpinnerSheet);
    const Size box = m_sprBox->getContentSize();
    if (!m_pSpinner) {
        m_pSpinner = Sprite::create();
        m_pSpinner->setPosition(Point(box.width / 2, box.height / 2 + 20));
        // It turns around a point below itself: the logo's centre.
        m_pSpinner->setAnchorPoint(Point(0.5f, -0.2f));
        // One level below the logo, so the logo is drawn over it.
        m_sprBox->addChild(m_pSpinner, kLogoZOrder - 1);
    }
    const int image = nextSpinnerImage();
    g_spinnerCounter = image - 1;
    if (SpriteFrame* frame = frames->spriteFrameByName(formatString("Loading%.3d.png", image)))
        m_pSpinner->setDisplayFrame(frame);

    m_pSpinner->stopAllActions();
    // Each swing starts afresh at 90 degrees and full opacity. It turns to 0 in 0.8 s, rests for
    // 0.5 s, then turns on to -90 in 0.5 s, fading out during the last 0.2 s. After those 1.8 s
    // the final step calls this method again with the next image.
    m_pSpinner->setRotation(90);
    m_pSpinner->setOpacity(255);
    m_pSpinner->runAction(Sequence::create(
        EaseBackOut::create(RotateBy::create(0.8f, -90)), DelayTime::create(0.5f),
        Spawn::create({RotateBy::create(0.5f, -90), Sequence::create(DelayTime::create(0.3f), FadeOut::create(0.2f))}),
        CallFunc::create(this, callfunc_selector(LoadingDialog::startAnimation))));
}

// Callbacks made with callfunc_selector take no argument, hence this wrapper and the next one
// around setVisible.
void LoadingDialog::setInvisible() { setVisible(false); }

void LoadingDialog::setEnvisible() { setVisible(true); }

void LoadingDialog::show(Node* parent, const Point& point, bool delayed) {
    if (!parent) return;
    // Leaving the old parent may drop the last reference, so this one keeps the dialog alive
    // through the move.
    RefPtr<LoadingDialog> keep(this);
    if (getParent()) removeFromParentAndCleanup(true);
    CFDialog::show(parent, point);

    // Instead of the dialog's own fade-in and pop-in:
    stopAllActions();
    setOpacity(0);
    if (m_pLogo) {
        m_pLogo->setOpacity(255);
        m_pLogo->setVisible(true);
    }
    runAction(Sequence::create(DelayTime::create(kAppearDelay), FadeTo::create(0.3f, kDimOpacity)));
    startAnimation();

    m_sprBox->stopAllActions();
    m_sprBox->setScale(1.f);
    std::vector<FiniteTimeAction*> steps;
    if (delayed) {
        steps.push_back(CallFunc::create(this, callfunc_selector(LoadingDialog::setInvisible)));
        steps.push_back(DelayTime::create(kAppearDelay));
    }
    // Needed without a delay too: a delayed show dismissed in its first second leaves the dialog
    // hidden, because dismiss drops the pending step that would reveal it.
    steps.push_back(CallFunc::create(this, callfunc_selector(LoadingDialog::setEnvisible)));
    steps.push_back(ScaleTo::create(0.2f, 1.1f));
    steps.push_back(ScaleTo::create(0.1f, 0.9f));
    steps.push_back(ScaleTo::create(0.1f, 1.0f));
    steps.push_back(CallFunc::create(this, callfunc_selector(LoadingDialog::showAnimationCallback)));
    // Hidden from this very moment, not from the first action step.
    if (delayed) setVisible(false);
    m_sprBox->runAction(Sequence::create(steps));

    // Set only after the move to the new parent, since onExit clears the flag and stops the
    // countdown when the old parent is left.
    m_bShowing = true;
    startCountdown();
}

void LoadingDialog::dismiss(int index, bool animated) {
    // A second dismiss, or one after the dialog left the stage, does nothing.
    if (!m_bShowing) return;
    m_bShowing = false;
    stopAllActions();
    if (m_pSpinner) m_pSpinner->stopAllActions();
    stopCountdown();

    if (!animated) {
        removeFromParentAndCleanup(true);
        return;
    }
    // Starts the fade from the full dim value, even when the show's own fade-in was cut short.
    setOpacity(kDimOpacity);
    runAction(FadeTo::create(0.1f, 0));
    if (m_lblMessage) m_lblMessage->runAction(FadeOut::create(0.1f));
    if (m_pLogo) m_pLogo->runAction(FadeOut::create(0.1f));
    if (m_pSpinner) m_pSpinner->runAction(FadeOut::create(0.1f));
    m_sprBox->stopAllActions();
    m_sprBox->runAction(
        Sequence::create(ScaleTo::create(0.1f, 0.8f),
                         CallFuncO::create(this, callfuncO_selector(LoadingDialog::dismissAnimationCallback),
                                           String::createWithFormat("%d", index))));
}

void LoadingDialog::showAnimationCallback() { CFDialog::showAnimationCallback(); }

void LoadingDialog::dismissAnimationCallback(Ref* index) { CFDialog::dismissAnimationCallback(index); }

void LoadingDialog::onExit() {
    // Off the stage it guards nothing (its screen was replaced, or it was
    // taken away): the countdown must not outlive the request.
    m_bShowing = false;
    stopCountdown();
    CFDialog::onExit();
}

void LoadingDialog::startCountdown() {
    // Read afresh at each show, while the timer keeps the interval it was built with. With both at
    // 10 the countdown starts at 20 and loses 10 per tick, so it runs out on the second tick, 10
    // to 20 seconds after the show. A timeout of 0 or less disables it.
    const float timeout = static_cast<float>(ApplicationConfig::sharedConfig()->getServerTimeout());
    // The timer ticks every `timeout` seconds whatever the show's moment, so
    // its first tick after a show can come at once: one interval more keeps
    // the wait from being cut short.
    m_fCountdown = timeout > 0 ? timeout + m_pTimer->getInterval() : -1.f;
    m_guard = CFNetwork::sharedNetwork()->isConnected() ? Guard::Current : Guard::Next;
}

void LoadingDialog::stopCountdown() {
    m_fCountdown = -1.f;
    m_guard = Guard::None;
}

void LoadingDialog::onSocketConnected(const std::string& /*host*/, unsigned int /*port*/) {
    // Shown while offline, the dialog accepts the first connection as the one to guard; a second
    // one then stops the countdown.
    if (m_guard == Guard::Next) {
        m_guard = Guard::Current;
    } else if (m_guard == Guard::Current) {
        // The connection the countdown was started for is gone.
        stopCountdown();
    }
}

void LoadingDialog::onTimerTimeout(float elapsed) {
    if (m_fCountdown <= 0) return;
    const float scale = Director::getInstance()->getTimeScale();
    // Dividing by the time scale turns game time into real seconds: 20 elapsed at scale 2 counts
    // as 10. A scale of 0 is not divided by.
    m_fCountdown -= scale > 0 ? elapsed / scale : elapsed;
    if (m_fCountdown > 0) return;
    // Disarmed before the disconnect, so callbacks it triggers find the countdown over and later
    // ticks do not close another connection.
    m_fCountdown = 0;
    m_guard = Guard::None;
    engine::log("LoadingDialog: no reply in time, the connection is closed");
    CFNetwork::sharedNetwork()->disconnectWithError(coreframework::NET_SOCKET_ERROR_READ_TIMEOUT);
}
