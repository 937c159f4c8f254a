/*
 * Turns a rectangle in node space into a scissor box that holds while the node and its children
 * are drawn. The region goes through the node's world transform first; visit() then carries it on
 * to whole frame pixels, while getChildClipBox() hands it out in world space.
 */
#include "engine/ui/ClippingRectNode.h"

#include "engine/core/Director.h"
#include "engine/gl/GL.h"

namespace engine {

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
    return pixelsCovering(Director::getInstance()->getOpenGLView()->designToFrame(world));
}

bool ClippingRectNode::getChildClipBox(Rect& worldBox) const {
    if (!m_clippingEnabled) return false;
    worldBox = nodeToWorldTransform().apply(getClippingRegion());
    return true;
}

void ClippingRectNode::visit() {
    if (!isVisible()) return;
    if (!m_clippingEnabled) {
        Node::visit();
        return;
    }
    // The scope object must outlive Node::visit(), as its box counts only until it is destroyed.
    ScissorScope clip(getClippingRectInFrame());
    Node::visit();
}

}  // namespace engine
