#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class ActionManager;
class KeypadDispatcher;
class Node;
class Scene;
class Scheduler;
class TouchDispatcher;

// The platform view: the frame in pixels and the design resolution shown in
// it. With ShowAll the whole design area is shown, aspect kept, letterboxed.
class View {
public:
    enum class Policy { ExactFit, NoBorder, ShowAll };

    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height, Policy policy);
    const Size& getDesignResolutionSize() const { return m_designSize; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // The design area's rectangle in frame pixels (its origin is the letterbox offset).
    const Rect& getViewPortRect() const { return m_viewPort; }
    // Frame pixels (origin top left, as the platform reports touches) to design units (origin bottom left).
    Point frameToDesign(const Point& frame) const;
    // Design units to frame pixels (origin bottom left), as a scissor rectangle needs them.
    Rect designToFrame(const Rect& design) const;

private:
    void update();

    Size m_frameSize;
    Size m_designSize;
    Policy m_policy = Policy::ShowAll;
    float m_scaleX = 1.f;
    float m_scaleY = 1.f;
    Rect m_viewPort;
};

// Work handed to the render thread from other threads; the frame loop runs
// it once per frame before any game code.
class RenderQueue {
public:
    void post(std::function<void()> task);
    // Runs what was posted before this call; tasks posted meanwhile wait for
    // the next frame.
    void drain();
    std::size_t pending() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
};

// Runs the frame loop and the scenes.
//
// A frame: the pending scene change; the delta (clock delta, 0 after
// setNextDeltaTimeZero or when negative) times the time scale; the render
// queue; when not paused the scheduler (actions first) and then the frame
// timer hook; drawing (a visit of the running scene); the autorelease pool.
class Director {
public:
    static Director* getInstance();

    View* getOpenGLView() { return &m_view; }
    // The platform view is attached once, when the application launches;
    // until then the director has none to draw into.
    void attachView() { m_viewAttached = true; }
    bool isViewAttached() const { return m_viewAttached; }
    // The GL state the director draws with: premultiplied blending and a
    // black clear colour (again after a lost context).
    void setGLDefaultValues();
    Size getWinSize() const { return m_view.getDesignResolutionSize(); }
    Size getVisibleSize() const { return m_view.getDesignResolutionSize(); }
    float getContentScaleFactor() const { return m_contentScaleFactor; }
    void setContentScaleFactor(float f) { m_contentScaleFactor = f; }
    double getAnimationInterval() const { return m_animationInterval; }
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }

    Scheduler* getScheduler() { return m_scheduler; }
    ActionManager* getActionManager() { return m_actionManager; }
    TouchDispatcher* getTouchDispatcher() { return m_touchDispatcher; }
    KeypadDispatcher* getKeypadDispatcher() { return m_keypadDispatcher; }
    RenderQueue* getRenderQueue() { return &m_renderQueue; }

    // Scenes. Changes take effect at the start of the next frame.
    Scene* getRunningScene() const { return m_runningScene; }
    // The scene a change asked for that becomes the running one at the next
    // frame, or nullptr when none is pending.
    Scene* getNextScene() const { return m_nextScene; }
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    // Popping the last scene ends the loop.
    void popScene();
    std::size_t sceneStackSize() const { return m_sceneStack.size(); }

    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }
    void setNextDeltaTimeZero(bool zero) { m_nextDeltaTimeZero = zero; }
    // The scaled delta of the current frame.
    float getDeltaTime() const { return m_deltaTime; }
    unsigned long getTotalFrames() const { return m_totalFrames; }

    // Stops the loop; the platform loop checks isEnded() and exits.
    void end();
    bool isEnded() const { return m_ended; }

    // Seconds of a monotonic clock; tests install a fake one.
    using Clock = std::function<double()>;
    void setClock(Clock clock);
    // Called after the scheduler with the frame's scaled delta (the frame timers).
    void setTimerHook(std::function<void(float)> hook) { m_timerHook = std::move(hook); }

    // One frame.
    void mainLoop();

    // Back to a fresh state: no scenes, nothing scheduled, nothing
    // registered, default settings (tests between cases).
    void reset();

private:
    Director();
    ~Director() = delete;
    void setNextScene();
    void calculateDeltaTime();

    View m_view;
    bool m_viewAttached = false;
    Scheduler* m_scheduler;
    ActionManager* m_actionManager;
    TouchDispatcher* m_touchDispatcher;
    KeypadDispatcher* m_keypadDispatcher;
    RenderQueue m_renderQueue;

    Scene* m_runningScene = nullptr;  // retained through the stack
    Scene* m_nextScene = nullptr;     // retained
    bool m_sendCleanupToScene = false;
    std::vector<Scene*> m_sceneStack;  // retained

    float m_contentScaleFactor = 1.f;
    double m_animationInterval = 1.0 / 60.0;
    bool m_paused = false;
    bool m_ended = false;
    float m_timeScale = 1.f;
    float m_deltaTime = 0.f;
    bool m_nextDeltaTimeZero = false;
    bool m_haveLastTime = false;
    double m_lastTime = 0.0;
    unsigned long m_totalFrames = 0;
    Clock m_clock;
    std::function<void(float)> m_timerHook;
};

// The application object: the platform calls its three handlers.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* sharedApplication();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // Calls the launch handler; the platform then drives Director::mainLoop.
    int run();
};

}  // namespace engine
