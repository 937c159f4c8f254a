/*
 * Runs the frame loop and keeps what it needs: the view's scaling, the scene stack, a queue of
 * posted tasks and the clock. Each mainLoop call switches scene if one is waiting, measures time,
 * runs posted tasks, updates the scheduler, visits the running scene and drains the autorelease
 * pool, in that order. Pushing, popping and replacing scenes only record m_nextScene, and the
 * switch waits for the next frame. The stack, m_nextScene and m_runningScene each own a reference
 * of their own, which keeps a scene alive while it moves between them.
 */
#include "engine/core/Director.h"

#include <algorithm>
#include <chrono>

#include "engine/actions/Action.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"
#include "engine/gl/GL.h"
#include "engine/input/TouchDispatcher.h"

namespace engine {

void View::setFrameSize(float width, float height) {
    m_frameSize = Size(width, height);
    update();
}

void View::setDesignResolutionSize(float width, float height, Policy policy) {
    m_designSize = Size(width, height);
    m_policy = policy;
    update();
}

// Derives the scales and view port from both sizes and the policy, so it must run after a change
// to any of them.
void View::update() {
    // A zero size would make a scale infinite or zero, and frameToDesign divides by the scales, so
    // they fall back to 1.
    if (m_designSize.width <= 0 || m_designSize.height <= 0 || m_frameSize.width <= 0 ||
        m_frameSize.height <= 0) {
        m_scaleX = m_scaleY = 1.f;
        m_viewPort = Rect(0, 0, m_frameSize.width, m_frameSize.height);
        return;
    }
    m_scaleX = m_frameSize.width / m_designSize.width;
    m_scaleY = m_frameSize.height / m_designSize.height;
    // With frame 960x480 and design 480x320 the ratios are 2 and 1.5. ShowAll takes 1.5, a 720x480
    // port at x 120 with bars; NoBorder takes 2, a 960x640 port at y -80, cropped.
    if (m_policy == Policy::ShowAll) m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
    if (m_policy == Policy::NoBorder) m_scaleX = m_scaleY = std::max(m_scaleX, m_scaleY);
    const float w = m_designSize.width * m_scaleX;
    const float h = m_designSize.height * m_scaleY;
    m_viewPort = Rect((m_frameSize.width - w) / 2, (m_frameSize.height - h) / 2, w, h);
}

Point View::frameToDesign(const Point& frame) const {
    // Frame y grows downward and design y upward, so y is flipped before the port's offset comes
    // off. In the ShowAll example, frame point (120, 480) becomes (0, 0).
    return Point((frame.x - m_viewPort.origin.x) / m_scaleX,
                 (m_frameSize.height - frame.y - m_viewPort.origin.y) / m_scaleY);
}

Rect View::designToFrame(const Rect& design) const {
    // y is not flipped here: the result counts upward from the bottom of the frame, as the view
    // port does.
    return Rect(design.origin.x * m_scaleX + m_viewPort.origin.x, design.origin.y * m_scaleY + m_viewPort.origin.y,
                design.size.width * m_scaleX, design.size.height * m_scaleY);
}

void RenderQueue::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

void RenderQueue::drain() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taking the whole list lets tasks run without the lock. A task may post another, which
        // waits for the next drain.
        tasks.swap(m_tasks);
    }
    for (auto& task : tasks) task();
}

std::size_t RenderQueue::pending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tasks.size();
}

Director* Director::getInstance() {
    static Director* director = new Director();
    return director;
}

Director::Director()
    : m_scheduler(new Scheduler()),
      m_actionManager(new ActionManager()),
      m_touchDispatcher(new TouchDispatcher()),
      m_keypadDispatcher(new KeypadDispatcher()) {
    // mainLoop does not update the action manager itself; it relies on this callback given to the
    // scheduler.
    m_scheduler->setSystemUpdate([this](float dt) { m_actionManager->update(dt); });
    m_view.setFrameSize(480, 320);
    m_view.setDesignResolutionSize(480, 320, View::Policy::ShowAll);
    setClock(nullptr);
}

void Director::setClock(Clock clock) {
    if (clock) {
        m_clock = std::move(clock);
    } else {
        m_clock = [] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        };
    }
    // The new clock may count from another zero, so the old reading is dropped and the next delta
    // is 0.
    m_haveLastTime = false;
}

void Director::runWithScene(Scene* scene) {
    if (m_sceneStack.empty()) {
        pushScene(scene);
    } else {
        replaceScene(scene);
    }
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (m_sceneStack.empty()) {
        pushScene(scene);
        return;
    }
    // Retained before the release below, since scene may already be the top of the stack with no
    // other owner.
    scene->retain();
    m_sceneStack.back()->release();
    m_sceneStack.back() = scene;
    // The replaced scene has left the stack, so it is cleaned up as well as exited.
    m_sendCleanupToScene = true;
    // This second reference belongs to m_nextScene and later passes to m_runningScene.
    scene->retain();
    // With several changes in one frame the last one wins; a scene waiting here before it is
    // released without being entered.
    if (m_nextScene) m_nextScene->release();
    m_nextScene = scene;
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    // The scene below stays on the stack to be resumed later, so it must exit without cleanup.
    m_sendCleanupToScene = false;
    scene->retain();
    m_sceneStack.push_back(scene);
    scene->retain();
    if (m_nextScene) m_nextScene->release();
    m_nextScene = scene;
}

void Director::popScene() {
    if (m_sceneStack.empty()) return;
    m_sceneStack.back()->release();
    m_sceneStack.pop_back();
    // With nothing left to show, the loop is ended instead of switched; the running scene keeps
    // its reference until reset.
    if (m_sceneStack.empty()) {
        end();
        return;
    }
    m_sendCleanupToScene = true;
    Scene* next = m_sceneStack.back();
    next->retain();
    if (m_nextScene) m_nextScene->release();
    m_nextScene = next;
}

void Director::setNextScene() {
    Scene* next = m_nextScene;
    // Cleared before the callbacks below, so a scene change they request is kept for the next
    // frame.
    m_nextScene = nullptr;
    // A push and a pop within one frame lead back to the running scene: the extra reference goes
    // and no callbacks run.
    if (m_runningScene == next) {
        next->release();
        return;
    }
    if (Scene* old = m_runningScene) {
        old->onExitTransitionDidStart();
        old->onExit();
        if (m_sendCleanupToScene) old->cleanup();
        // Cleared before the release, so code run by the scene's destructor finds no dangling
        // pointer.
        m_runningScene = nullptr;
        old->release();
    }
    m_runningScene = next;  // takes the reference of m_nextScene
    m_runningScene->onEnter();
    m_runningScene->onEnterTransitionDidFinish();
}

void Director::pause() {
    m_paused = true;
}

void Director::resume() {
    if (!m_paused) return;
    m_paused = false;
    // Makes the next delta 0, so time spent paused does not reach the scheduler as one large step.
    m_nextDeltaTimeZero = true;
}

void Director::end() { m_ended = true; }

void Director::calculateDeltaTime() {
    const double now = m_clock();
    double dt = 0.0;
    // The first frame has no earlier reading and gives 0; max keeps a clock that runs backwards
    // from giving a negative step.
    if (m_haveLastTime && !m_nextDeltaTimeZero) dt = std::max(0.0, now - m_lastTime);
    m_nextDeltaTimeZero = false;
    m_haveLastTime = true;
    m_lastTime = now;
    // The scale applies last: 0.02 s at scale 0.5 gives 0.01.
    m_deltaTime = static_cast<float>(dt) * m_timeScale;
}

void Director::mainLoop() {
    if (m_ended) return;
    if (m_nextScene) setNextScene();
    calculateDeltaTime();
    // Runs even while paused, and before the update, so this frame sees what the tasks changed.
    m_renderQueue.drain();
    if (!m_paused) {
        m_scheduler->update(m_deltaTime);
        if (m_timerHook) m_timerHook(m_deltaTime);
    }
    if (m_runningScene) {
        // Holds the scene through its visit even if something called from it drops the director's
        // reference, as reset does.
        RefPtr<Scene> keep(m_runningScene);
        m_runningScene->visit();
    }
    // Comes after the visit, so objects autoreleased during the frame last until its end.
    AutoreleasePool::shared().drain();
    ++m_totalFrames;
}

// Returns the director to its starting values so it can run again. The clock and timer hook stay
// installed.
void Director::reset() {
    if (m_nextScene) {
        m_nextScene->release();
        m_nextScene = nullptr;
    }
    if (Scene* old = m_runningScene) {
        m_runningScene = nullptr;
        if (old->isRunning()) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        old->cleanup();
        old->release();
    }
    for (Scene* s : m_sceneStack) {
        // The running scene is usually still on the stack, so its cleanup can run twice during a
        // reset.
        s->cleanup();
        s->release();
    }
    m_sceneStack.clear();
    // Tasks may post tasks; a bounded number of rounds drops them all.
    for (int round = 0; round < 8 && m_renderQueue.pending() > 0; ++round) m_renderQueue.drain();
    AutoreleasePool::shared().drain();
    m_actionManager->removeAllActions();
    m_scheduler->unscheduleAll();
    m_touchDispatcher->removeAllDelegates();
    m_keypadDispatcher->removeAllDelegates();
    m_paused = false;
    m_ended = false;
    m_timeScale = 1.f;
    m_deltaTime = 0.f;
    m_nextDeltaTimeZero = false;
    m_haveLastTime = false;
    m_totalFrames = 0;
    m_contentScaleFactor = 1.f;
    m_animationInterval = 1.0 / 60.0;
    m_view.setFrameSize(480, 320);
    m_view.setDesignResolutionSize(480, 320, View::Policy::ShowAll);
    m_viewAttached = false;
}

// Needs a current GL context, since these calls change that context's state.
void Director::setGLDefaultValues() {
    glEnable(GL_BLEND);
    glBlendFunc(kBlendFuncDefault.src, kBlendFuncDefault.dst);
    glClearColor(0.f, 0.f, 0.f, 1.f);
}

namespace {
Application* g_application = nullptr;
}

Application::Application() { g_application = this; }

Application::~Application() {
    // The test leaves a newer application registered when an older one is destroyed.
    if (g_application == this) g_application = nullptr;
}

Application* Application::sharedApplication() { return g_application; }

// Follows the process exit convention, 0 for success, and returns as soon as launching is done
// without running frames itself.
int Application::run() { return applicationDidFinishLaunching() ? 0 : 1; }

}  // namespace engine
