/*
 * A coloured layer that registers for touches while it is on the stage and claims those that fall
 * inside its own rectangle.
 */
#include "CoreFramework/CFColorMask.h"

#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"

using namespace engine;

namespace coreframework {

CFColorMask* CFColorMask::create() {
    return createAutoreleasedWith<CFColorMask>([](CFColorMask* m) { return m->init(); });
}

CFColorMask* CFColorMask::create(const Color4B& color) {
    return createAutoreleasedWith<CFColorMask>([&](CFColorMask* m) { return m->initWithColor(color); });
}

CFColorMask* CFColorMask::create(const Color4B& color, float width, float height) {
    return createAutoreleasedWith<CFColorMask>([&](CFColorMask* m) { return m->initWithColor(color, width, height); });
}

Point CFColorMask::getPositionWorldPlace(const Node* node) const {
    Point p;
    // Adds plain offsets up to the root: a node at (10, 5) in a parent at (100, 50) gives (110,
    // 55).
    for (const Node* n = node ? node : this; n; n = n->getParent()) p = p + n->getPosition();
    return p;
}

bool CFColorMask::containsWorldPoint(const Point& world) const {
    const Size& size = getContentSize();
    // In the mask's own space the rectangle starts at (0, 0), whatever its position or scale.
    return Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(world));
}

void CFColorMask::onEnter() {
    LayerColor::onEnter();
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

void CFColorMask::onExit() {
    // Undoes the registration from onEnter, so the dispatcher sends nothing to a mask that has
    // left the stage.
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    LayerColor::onExit();
}

bool CFColorMask::touchBegan(Touch* touch) { return touch && containsWorldPoint(touch->getLocation()); }

}  // namespace coreframework
