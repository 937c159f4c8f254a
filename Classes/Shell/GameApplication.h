#pragma once

#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "CoreFramework/FrameTimer.h"
#include "Shell/ServerPushDispatcher.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"

class GameApplication;

// A set of images: its design size in pixels and its resource directory.
struct tagResource {
    engine::Size size;
    char directory[100];
};

// The application's companion: a one-shot timer that switches to the silent
// re-login screen.
class GameApplicationResponder : public engine::Ref {
public:
    static GameApplicationResponder* create();
    ~GameApplicationResponder() override;

    virtual GameApplication* getApplication() const { return m_pApplication; }
    virtual void setApplication(GameApplication* application) { m_pApplication = application; }

    // (Re)arms the timer.
    void setResumeTimer(float interval);
    void onResumeTimer(float elapsed);
    bool isResumeTimerArmed() const { return m_pResumeTimer != nullptr; }

    bool init() { return true; }

private:
    void cancelResumeTimer();

    GameApplication* m_pApplication = nullptr;                 // the owner, not retained
    engine::RefPtr<coreframework::FrameTimer> m_pResumeTimer;  // while armed
};

// The application object. The launch handler builds the client's run-time
// frame in one fixed order (view, screen geometry, resources, network, game
// data, scene manager, saved settings, first screen, music). It is the first
// and permanent network delegate, and it owns the application-wide dialog
// (tag 9999) that closes a lost connection and goes back to the login screen.
class GameApplication : public engine::Application,
                        public coreframework::CFNetworkDelegate,
                        public coreframework::CFDialogDelegate {
public:
    static constexpr float kDesignWidth = 480.f;
    static constexpr float kDesignHeight = 320.f;
    static constexpr int kReturnToLoginTag = 9999;
    static constexpr const char* kTownMusic = "Music/zhucheng_PEZN.mp3";
    static constexpr const char* kLostConnection = "连接服务器失败！";

    static const tagResource kSmallResource;
    static const tagResource kLargeResource;
    // The set for a SCREEN_ADAPT value and a landscape frame height.
    static const tagResource& chooseResource(int screenAdapt, float frameHeight);

    // The running application (the engine's), or nullptr.
    static GameApplication* sharedGameApplication();

    GameApplication();
    ~GameApplication() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    void onSocketWillConnect() override {}
    void onSocketConnected(const std::string& /*host*/, unsigned int /*port*/) override {}
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketDidWriteData(long /*tag*/) override {}

    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;

    // The application-wide dialog (one "OK", tag 9999) whose button closes the
    // connection and goes back to the login screen; a loading dialog that is
    // up goes first (its request ended with the session). With no running scene, the
    // system message box instead. Used for the lost connection and the kick.
    void showReturnToLoginDialog(const std::string& message);

    GameApplicationResponder* getResponder() const { return m_pResponder.get(); }

protected:
    // The launch handler's steps, in their order.
    virtual void attachView();
    virtual void makeFrameLandscape();
    virtual void setDesignResolution();
    // False when the application configuration is missing (start-up stops).
    virtual bool chooseResources();
    virtual void setFrameInterval();
    virtual void joinNetwork();
    virtual void setNetworkTimeout();
    virtual void createGameData();
    virtual void setTextureOptions();
    virtual void createSceneManager();
    virtual void createResponder();
    virtual void loadSavedSettings();
    virtual void runFirstScreen();
    virtual void playTownMusic();
    virtual void logDeviceFacts();
    virtual void logDate();

private:
    engine::RefPtr<GameApplicationResponder> m_pResponder;
    ServerPushDispatcher m_pushes{this};
};
