#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Dictionary;
class Texture2D;

// A rectangle of a texture, as sprites show it. Rectangle, offset and
// original size are in points.
class SpriteFrame : public Ref {
public:
    // nullptr when the image cannot be loaded.
    static SpriteFrame* create(const std::string& imageFile, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    // `offset` is the trimmed rectangle's centre minus the original's centre.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                                          const Size& originalSize);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                         const Size& originalSize);

    Texture2D* getTexture() const { return m_texture.get(); }
    const Rect& getRect() const { return m_rect; }
    Rect getRectInPixels() const;
    // The frame is stored turned a quarter clockwise in the texture.
    bool isRotated() const { return m_rotated; }
    const Point& getOffset() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }
    // The cache name, or the image file of a frame made for a file sprite;
    // "" otherwise.
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    // An autoreleased copy.
    SpriteFrame* clone() const;

private:
    RefPtr<Texture2D> m_texture;
    Rect m_rect;
    bool m_rotated = false;
    Point m_offset;
    Size m_originalSize;
    std::string m_name;
};

// Sprite frames by name, loaded from sprite-sheet plists:
//
//   <dict>
//     <key>frames</key>
//     <dict>
//       <key>Battle_HP.png</key>           the frame name
//       <dict>
//         <key>frame</key>      <string>{{2,40},{96,8}}</string>   x, y, width, height in texture pixels
//         <key>rotated</key>    <false/>                           optional: stored turned a quarter clockwise
//         <key>offset</key>     <string>{0,0}</string>             optional: trimmed centre minus original centre
//         <key>sourceSize</key> <string>{96,8}</string>            optional: size before trimming
//       </dict>
//       ...
//     </dict>
//     <key>metadata</key>
//     <dict>
//       <key>textureFileName</key> <string>BattleScene.png</string>   beside the plist
//     </dict>
//   </dict>
//
// Without a texture file name the texture is the plist's name with ".png"
// in place of ".plist". Frames of a sheet that cannot be read are skipped and
// logged. A name loaded twice keeps the later frame.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // False when the plist or its texture cannot be loaded. Loading a sheet
    // whose frames are all still here does nothing.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // The frames of a sheet dictionary (the plist's root) on `texture`.
    void addSpriteFramesWithDictionary(Dictionary* sheet, Texture2D* texture, const std::string& source = "");
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // nullptr (and a log line) when there is no such frame.
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return m_frames.count(name) != 0; }
    std::size_t count() const { return m_frames.size(); }
    // The names loaded from this plist (empty when it is not loaded).
    std::vector<std::string> frameNamesOfFile(const std::string& plist) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    // Frames nobody else holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();

private:
    SpriteFrameCache() = default;
    static std::string sheetKey(const std::string& plist);
    bool loadSheet(const std::string& plist, Dictionary* sheet, Texture2D* texture);

    std::map<std::string, RefPtr<SpriteFrame>> m_frames;
    std::map<std::string, std::vector<std::string>> m_sheets;  // plist full path -> frame names
};

}  // namespace engine
