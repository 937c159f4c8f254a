#include "CoreFramework/FrameTimer.h"

#include "engine/core/Director.h"

namespace coreframework {

engine::Array* FrameTimer::m_pAllTimer = nullptr;

namespace {
// Index of the timer the running pass is advancing; -1 outside a pass. An
// invalidation at or before it moves it back, so the pass resumes with the
// timer that followed.
long g_passIndex = -1;
bool g_inPass = false;
}  // namespace

FrameTimer* FrameTimer::timerWithTarget(engine::Ref* target, engine::SEL_SCHEDULE selector, float interval) {
    auto* timer = new FrameTimer();
    timer->initWithTarget(target, selector, interval);
    timer->autorelease();
    return timer;
}

void FrameTimer::validate() {
    if (!m_pAllTimer) {
        m_pAllTimer = engine::Array::createWithCapacity(16);
        m_pAllTimer->retain();  // never released: the list lives for the whole run
    }
    // Outside a pass the hook can be (re)installed safely; a director reset
    // keeps it, but an engine test may have cleared it.
    if (!g_inPass) engine::Director::getInstance()->setTimerHook(&FrameTimer::updateAll);
    m_pAllTimer->addObject(this);
}

void FrameTimer::invalidate() {
    engine::Director::getInstance()->getScheduler()->unscheduleSelector(m_selector, m_target);
    if (!m_pAllTimer) return;
    const std::size_t index = m_pAllTimer->indexOfObject(this);
    if (index == engine::Array::npos) return;
    if (g_inPass && static_cast<long>(index) <= g_passIndex) --g_passIndex;
    m_pAllTimer->removeObjectAtIndex(index);
}

void FrameTimer::updateAll(float dt) {
    if (!m_pAllTimer || g_inPass) return;
    g_inPass = true;
    // The count is read again before every step: timers validated meanwhile
    // are advanced in this pass too.
    for (g_passIndex = 0; g_passIndex < static_cast<long>(m_pAllTimer->count()); ++g_passIndex) {
        engine::RefPtr<FrameTimer> timer(
            static_cast<FrameTimer*>(m_pAllTimer->objectAtIndex(static_cast<std::size_t>(g_passIndex))));
        engine::RefPtr<engine::Ref> target(timer->getTarget());
        timer->update(dt);
    }
    g_passIndex = -1;
    g_inPass = false;
}

}  // namespace coreframework
