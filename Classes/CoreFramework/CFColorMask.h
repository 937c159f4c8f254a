#pragma once

#include "engine/core/Node.h"

namespace coreframework {

// A coloured rectangle that blocks the touches falling on it, so that a
// screen can cover a part of itself against taps. While on the stage it
// takes touches at priority -129 and swallows those inside its rectangle;
// all others pass on.
class CFColorMask : public engine::LayerColor {
public:
    static constexpr int kTouchPriority = -129;

    // Window-sized, in the colour layer's default colour.
    static CFColorMask* create();
    // Window-sized.
    static CFColorMask* create(const engine::Color4B& color);
    static CFColorMask* create(const engine::Color4B& color, float width, float height);
    static CFColorMask* layerWithColor(const engine::Color4B& color) { return create(color); }
    static CFColorMask* layerWithColor(const engine::Color4B& color, float width, float height) {
        return create(color, width, height);
    }

    // The position of `node` (this mask by default) plus those of all its
    // ancestors; scales and anchors are not applied.
    engine::Point getPositionWorldPlace(const engine::Node* node = nullptr) const;
    // Whether a point in world space lies on the mask: through the
    // node-to-world transform, so scaled ancestors count.
    bool containsWorldPoint(const engine::Point& world) const;

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
};

}  // namespace coreframework
