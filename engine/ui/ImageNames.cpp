/*
 * Resolves an image name to a frame and wraps it as a plain or a scale-9 sprite. Both sprite
 * builders go through spriteFrameForImage, so a cached frame wins over an image file of the same
 * name for either kind.
 */
#include "engine/ui/ImageNames.h"

#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/Texture.h"

namespace engine {

SpriteFrame* spriteFrameForImage(const std::string& image) {
    if (image.empty()) return nullptr;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (cache->hasSpriteFrame(image)) return cache->spriteFrameByName(image);
    Texture2D* texture = TextureCache::getInstance()->addImage(image);
    if (!texture) return nullptr;
    const Size size = texture->getContentSize();
    // A plain image file becomes a frame over the entire texture. This function does not add that
    // frame to the frame cache.
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, size.width, size.height));
    if (frame) frame->setName(image);
    return frame;
}

Sprite* spriteForImage(const std::string& image) {
    SpriteFrame* frame = spriteFrameForImage(image);
    return frame ? Sprite::createWithSpriteFrame(frame) : nullptr;
}

Scale9Sprite* scale9SpriteForImage(const std::string& image) {
    SpriteFrame* frame = spriteFrameForImage(image);
    return frame ? Scale9Sprite::createWithSpriteFrame(frame) : nullptr;
}

}  // namespace engine
