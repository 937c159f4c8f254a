#pragma once

#include <string>

#include "engine/ui/Sprite.h"

namespace coreframework {

// A sprite drawn in shades of grey (the luma of each texel, its alpha kept),
// for pictures of things that are locked or unavailable. Its colour and
// opacity do not tint it.
class CFSpriteGray : public engine::Sprite {
public:
    // The fragment shader; the vertex shader is the standard
    // position-texture-colour one.
    static const char* const kGrayFragmentShader;

    // nullptr when the image cannot be loaded.
    static CFSpriteGray* create(const std::string& file);

    using engine::Sprite::initWithTexture;
    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) override;
    void draw() override;
};

}  // namespace coreframework
