#pragma once

#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "CoreFramework/FrameTimer.h"

namespace engine {
class Sprite;
}

// The busy overlay a screen shows right after it sends a request and
// dismisses when the reply arrives. It swallows every touch while on the
// stage, shows itself only after a second (a quick reply never makes it
// visible), and gives up on a reply that does not come: its countdown then
// closes the connection with error 5, which leads back to the login screen.
//
// The countdown guards the request it was shown for: dismissing the dialog,
// or the dialog leaving the stage, stops it, and it never closes a
// connection made after the one it was started for.
class LoadingDialog : public coreframework::CFDialog, public coreframework::CFNetworkDelegate {
public:
    static constexpr const char* kBackground = "Dialog/dlg_bg.png";
    static constexpr const char* kLogo = "Scene/GameTitle_logo.png";
    static constexpr const char* kSpinnerSheet = "Loading.plist";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr const char* kHint = "请在良好的网络环境下游戏，以保证良好的游戏体验。";
    static constexpr float kAppearDelay = 1.f;

    // Created on first use and kept for the whole run.
    static LoadingDialog* sharedDialog();
    static void releaseDialog();
    static LoadingDialog* create(const std::string& background, const std::string& text);

    LoadingDialog();
    ~LoadingDialog() override;

    using CFDialog::init;
    virtual bool init(const std::string& background, const std::string& text);
    // Puts the overlay on `parent` (moving it there from any other parent)
    // and starts the countdown; `delayed`: invisible for the first second.
    virtual void show(engine::Node* parent, const engine::Point& point, bool delayed);
    void dismiss(int index, bool animated) override;
    void updateDialog() override;
    void showAnimationCallback() override;
    void dismissAnimationCallback(engine::Ref* index) override;

    // One swing of the spinner; it starts the next one itself.
    void startAnimation();
    void setInvisible();
    void setEnvisible();
    void onTimerTimeout(float elapsed);

    void onExit() override;
    // A connection made after the one the countdown guards stops it.
    void onSocketConnected(const std::string& host, unsigned int port) override;

    bool isShowing() const { return m_bShowing; }
    // Real seconds left before giving up; -1 when stopped.
    float getCountdown() const { return m_fCountdown; }
    engine::Sprite* getLogo() const { return m_pLogo; }
    engine::Sprite* getSpinner() const { return m_pSpinner; }

    // The next spinner image of the process (1 to 6), for tests.
    static int nextSpinnerImage();

private:
    // A dialog's plain show, without the countdown, is not this dialog's.
    using CFDialog::show;

    void startCountdown();
    void stopCountdown();

    engine::Sprite* m_pLogo = nullptr;  // child of the box
    bool m_bShowing = false;
    engine::Sprite* m_pSpinner = nullptr;                // child of the box, from the first startAnimation
    engine::RefPtr<coreframework::FrameTimer> m_pTimer;  // on the timer list for the dialog's life
    float m_fCountdown = -1.f;

    // Which connection the countdown is for: the one up when it started, or
    // the next one when none was up.
    enum class Guard { None, Current, Next };
    Guard m_guard = Guard::None;
};
