#include "engine/ui/ClippingRectNode.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/gl/GL.h"

namespace engine {

namespace {
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX());
    const float y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX());
    const float y1 = std::min(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
}

void applyScissor(const Rect& box) {
    glScissor(static_cast<GLint>(box.origin.x), static_cast<GLint>(box.origin.y), static_cast<GLsizei>(box.size.width),
              static_cast<GLsizei>(box.size.height));
}
}  // namespace

ClippingRectNode* ClippingRectNode::create() { return createAutoreleased<ClippingRectNode>(); }

ClippingRectNode* ClippingRectNode::create(const Rect& region) {
    ClippingRectNode* node = create();
    node->setClippingRegion(region);
    return node;
}

void ClippingRectNode::setClippingRegion(const Rect& region) {
    m_region = region;
    m_regionSet = true;
}

Rect ClippingRectNode::getClippingRegion() const {
    return m_regionSet ? m_region : Rect(0, 0, m_contentSize.width, m_contentSize.height);
}

Rect ClippingRectNode::getClippingRectInFrame() const {
    const Rect world = nodeToWorldTransform().apply(getClippingRegion());
    const Rect frame = Director::getInstance()->getOpenGLView()->designToFrame(world);
    // Tiny float noise must not grow the box by a pixel.
    const float x0 = std::floor(frame.getMinX() + 1e-3f);
    const float y0 = std::floor(frame.getMinY() + 1e-3f);
    const float x1 = std::ceil(frame.getMaxX() - 1e-3f);
    const float y1 = std::ceil(frame.getMaxY() - 1e-3f);
    return Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
}

void ClippingRectNode::visit() {
    if (!isVisible()) return;
    if (!m_clippingEnabled) {
        Node::visit();
        return;
    }
    GLRecorder& gl = GLRecorder::shared();
    const bool outerOn = gl.isEnabled(GL_SCISSOR_TEST);
    const Rect outerBox = gl.scissorBox();
    Rect box = getClippingRectInFrame();
    if (outerOn) box = intersect(box, outerBox);
    if (!outerOn) glEnable(GL_SCISSOR_TEST);
    applyScissor(box);
    Node::visit();
    if (outerOn) {
        applyScissor(outerBox);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

}  // namespace engine
