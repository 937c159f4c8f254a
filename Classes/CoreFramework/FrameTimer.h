#pragma once

#include "engine/base/Array.h"
#include "engine/core/Scheduler.h"

namespace coreframework {

// A timer that runs on game time whatever screen is shown: `validate` puts it
// on one global list, which the director advances after its scheduler on every
// frame that is not paused, in list order; `invalidate` takes it off again.
//
// The pass over the list tolerates changes from inside a callback: a timer
// validated during the pass is advanced in the same pass (its first update only
// starts its clock), a timer invalidated during the pass is not advanced again,
// no other timer is skipped, and the timer being advanced stays alive until its
// update returns even when its owner invalidates and releases it.
class FrameTimer : public engine::Timer {
public:
    // A new autoreleased timer that repeats for ever with no delay.
    static FrameTimer* timerWithTarget(engine::Ref* target, engine::SEL_SCHEDULE selector, float interval);

    // Puts the timer on the global list (again, when it is already listed: it
    // is then advanced twice per frame). The list holds a reference.
    void validate();
    // Drops the target's selector from the engine's scheduler, then takes the
    // first listing of this timer off the global list.
    void invalidate();

    // The global list, or nullptr before the first validate.
    static engine::Array* getAllTimer() { return m_pAllTimer; }
    // One pass over the list; the director calls it through its timer hook.
    static void updateAll(float dt);

private:
    static engine::Array* m_pAllTimer;
};

}  // namespace coreframework
