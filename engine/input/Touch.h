#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

// One finger. Locations are in design units, origin at the bottom left.
class Touch : public Ref {
public:
    int getID() const { return m_id; }
    Point getLocation() const { return m_point; }
    Point getPreviousLocation() const { return m_previous; }
    Point getStartLocation() const { return m_start; }
    Point getDelta() const { return m_point - m_previous; }

    void setTouchInfo(int id, const Point& p) {
        m_id = id;
        m_previous = m_started ? m_point : p;
        if (!m_started) m_start = p;
        m_started = true;
        m_point = p;
    }

private:
    int m_id = 0;
    bool m_started = false;
    Point m_point, m_previous, m_start;
};

// Receiver of touches. Targeted receivers get one touch at a time and claim
// it by returning true from touchBegan; standard receivers get every touch
// left unswallowed.
class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    virtual bool touchBegan(Touch*) { return false; }
    virtual void touchMoved(Touch*) {}
    virtual void touchEnded(Touch*) {}
    virtual void touchCancelled(Touch*) {}
    virtual void touchesBegan(const std::vector<Touch*>&) {}
    virtual void touchesMoved(const std::vector<Touch*>&) {}
    virtual void touchesEnded(const std::vector<Touch*>&) {}
    virtual void touchesCancelled(const std::vector<Touch*>&) {}
};

class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

}  // namespace engine
