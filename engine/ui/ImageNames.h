#pragma once

#include <string>

namespace engine {

class Scale9Sprite;
class Sprite;
class SpriteFrame;

// Images as layout files and widgets name them: a sprite-frame name of the
// frame cache, else an image file. Each returns nullptr (and the cache's or
// the loader's log line) when the name is neither.
SpriteFrame* spriteFrameForImage(const std::string& image);
Sprite* spriteForImage(const std::string& image);
Scale9Sprite* scale9SpriteForImage(const std::string& image);

}  // namespace engine
