#pragma once

#include "engine/core/Node.h"

namespace engine {

// Clips what it draws, children included, to a rectangle: while it is
// visited the GL scissor test is on with the rectangle's box in frame
// pixels (through the view's scale and letterbox offset; rounded outwards
// to whole pixels). Inside another clipper the box is the intersection of
// both, and the outer box is back in force afterwards.
class ClippingRectNode : public Node {
public:
    static ClippingRectNode* create();
    // `region` in the node's space.
    static ClippingRectNode* create(const Rect& region);

    // Until a region is set the node's content rectangle is clipped to.
    void setClippingRegion(const Rect& region);
    Rect getClippingRegion() const;
    void setClippingEnabled(bool enabled) { m_clippingEnabled = enabled; }
    bool isClippingEnabled() const { return m_clippingEnabled; }

    // The scissor box the next visit sets (without an outer clipper).
    Rect getClippingRectInFrame() const;
    bool getChildClipBox(Rect& worldBox) const override;

    void visit() override;

private:
    Rect m_region;
    bool m_regionSet = false;
    bool m_clippingEnabled = true;
};

}  // namespace engine
