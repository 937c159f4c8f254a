/*
 * Holds named texture rectangles and fills the cache of them from sprite-sheet plists. The file
 * loaders resolve the plist path, find a texture and pass both to loadSheet, which has the
 * dictionary's entries parsed into frames and then records their names under the sheet's full
 * path. Two maps share the work: one holds the frames by name, the other the names that came from
 * a sheet. Removing a frame alone leaves the sheet's list as it is, and the next load uses that
 * difference to see that the sheet must be read again.
 */
#include "engine/ui/SpriteFrame.h"

#include <cstdlib>

#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/Texture.h"

namespace engine {

// SpriteFrame

SpriteFrame* SpriteFrame::create(const std::string& imageFile, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(imageFile);
    if (!texture) return nullptr;
    SpriteFrame* frame = createWithTexture(texture, rect);
    // The image path serves as the name, as it does for sprites made from a file.
    if (frame) frame->setName(imageFile);
    return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    // Untrimmed and upright: no offset, and the original size is the rectangle's own.
    return createWithTexture(texture, rect, false, Point(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                                            const Size& originalSize) {
    return createAutoreleasedWith<SpriteFrame>(
        [&](SpriteFrame* frame) { return frame->initWithTexture(texture, rect, rotated, offset, originalSize); });
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                                  const Size& originalSize) {
    // Refuses before storing anything. A zero size is accepted; only negative ones are turned
    // down.
    if (!texture || rect.size.width < 0 || rect.size.height < 0) return false;
    m_texture = texture;
    m_rect = rect;
    m_rotated = rotated;
    m_offset = offset;
    m_originalSize = originalSize;
    return true;
}

Rect SpriteFrame::getRectInPixels() const {
    // A frame that was never initialised has no texture and is scaled by 1. At scale 2 the
    // rectangle (1,20,48,4) becomes (2,40,96,8).
    const float s = m_texture ? m_texture->getContentScale() : 1.f;
    return Rect(m_rect.origin.x * s, m_rect.origin.y * s, m_rect.size.width * s, m_rect.size.height * s);
}

SpriteFrame* SpriteFrame::clone() const {
    // The copy shares the texture. The name is not among the creation arguments, so it is copied
    // afterwards.
    SpriteFrame* copy = createWithTexture(m_texture.get(), m_rect, m_rotated, m_offset, m_originalSize);
    if (copy) copy->setName(m_name);
    return copy;
}

// SpriteFrameCache

namespace {

// "{{x,y},{w,h}}", "{x,y}": exactly `count` numbers between the braces.
bool parseNumbers(const std::string& text, float* out, int count) {
    // Braces and blanks are dropped and not checked for nesting: "{{2,40},{96,8}}" is read as
    // "2,40,96,8".
    std::string flat;
    for (char c : text)
        if (c != '{' && c != '}' && c != ' ' && c != '\t') flat += c;
    const char* p = flat.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        out[i] = std::strtof(p, &end);
        // strtof leaves the end pointer at the start when it finds no number, as with empty text
        // or two commas in a row. Numbers already read stay in out, so a caller must not use it
        // after false.
        if (end == p) return false;
        p = end;
        if (i + 1 < count) {
            if (*p != ',') return false;
            ++p;
        }
    }
    // Anything left over fails, so a rectangle of five numbers is not taken for one of four.
    return *p == '\0';
}

// Accepts the flag as a number or as text; null or any other type counts as false, which makes the
// key optional.
bool boolValue(Ref* value) {
    if (auto* n = dynamic_cast<Number*>(value)) return n->boolValue();
    if (auto* s = dynamic_cast<String*>(value)) return s->boolValue();
    return false;
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The slash is kept so a file name can be appended directly: "ui/Battle.plist" gives "ui/",
    // and a bare name gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return &cache;
}

// Sheets are recorded under their full path, so lookups must resolve the name the same way. When
// no file is found the text is used as given, which still matches if it already is the full path.
std::string SpriteFrameCache::sheetKey(const std::string& plist) {
    const std::string path = FileUtils::getInstance()->fullPathIfExists(plist);
    return path.empty() ? plist : path;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(plist);
    if (path.empty()) return false;
    auto loaded = m_sheets.find(path);
    if (loaded != m_sheets.end()) {
        // One missing frame is enough to read the whole sheet again, which brings back frames
        // removed singly or by texture.
        bool complete = true;
        for (const std::string& name : loaded->second) complete = complete && hasSpriteFrame(name);
        if (complete) return true;
    }
    RefPtr<Dictionary> sheet = FileUtils::getInstance()->dictionaryWithContentsOfFile(path);
    if (!sheet) return false;
    std::string textureFile;
    if (auto* metadata = sheet->objectForKey<Dictionary>("metadata")) {
        const std::string name = metadata->valueForKey("textureFileName");
        if (!name.empty()) textureFile = directoryOf(path) + name;
    }
    if (textureFile.empty()) {
        textureFile = path;
        const std::size_t dot = textureFile.rfind('.');
        // The dot must lie in the file name and not be its first character. "/ui/Battle.plist" has
        // its dot at 10, past 4, and becomes "/ui/Battle.png"; in "/ui.v2/Battle" the dot at 3 is
        // not past 7, so the name stays whole and gets ".png" added. Without a slash, npos + 1
        // wraps to 0 and the test still works.
        if (dot != std::string::npos && dot > textureFile.rfind('/') + 1) textureFile.erase(dot);
        textureFile += ".png";
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) {
        log("SpriteFrameCache: no texture for %s", plist.c_str());
        return false;
    }
    return loadSheet(path, sheet.get(), texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) {
        log("SpriteFrameCache: no texture for %s", plist.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    // With the texture given, the plist is read on every call; there is no check for a sheet
    // already loaded.
    if (!texture) return false;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(plist);
    if (path.empty()) return false;
    RefPtr<Dictionary> sheet = FileUtils::getInstance()->dictionaryWithContentsOfFile(path);
    if (!sheet) return false;
    return loadSheet(path, sheet.get(), texture);
}

bool SpriteFrameCache::loadSheet(const std::string& path, Dictionary* sheet, Texture2D* texture) {
    auto* frames = sheet->objectForKey<Dictionary>("frames");
    if (!frames) {
        log("SpriteFrameCache: %s has no frames", path.c_str());
        return false;
    }
    // Comes before the names are gathered, because the loop below lists just those names that the
    // cache now holds.
    addSpriteFramesWithDictionary(sheet, texture, path);
    std::vector<std::string>& names = m_sheets[path];
    // A reload replaces the old list and does not add to it.
    names.clear();
    for (const auto& kv : *frames)
        if (hasSpriteFrame(kv.first)) names.push_back(kv.first);
    return true;
}

void SpriteFrameCache::addSpriteFramesWithDictionary(Dictionary* sheet, Texture2D* texture, const std::string& source) {
    if (!sheet || !texture) return;
    auto* frames = sheet->objectForKey<Dictionary>("frames");
    if (!frames) return;
    // The plist counts in texture pixels and frames in points, so all lengths below are divided by
    // this. At scale 2, "{{2,40},{96,8}}" becomes (1,20,48,4).
    const float scale = texture->getContentScale();
    for (const auto& kv : *frames) {
        auto* entry = dynamic_cast<Dictionary*>(kv.second);
        float r[4];
        // A bad entry is skipped on its own; the rest of the sheet still loads.
        if (!entry || !parseNumbers(entry->valueForKey("frame"), r, 4) || r[2] < 0 || r[3] < 0) {
            log("SpriteFrameCache: bad frame %s in %s", kv.first.c_str(), source.c_str());
            continue;
        }
        float offset[2] = {0, 0};
        // Without a sourceSize the frame counts as untrimmed. Both defaults are in pixels, like
        // the values that may replace them.
        float original[2] = {r[2], r[3]};
        const std::string offsetText = entry->valueForKey("offset");
        const std::string sizeText = entry->valueForKey("sourceSize");
        if ((!offsetText.empty() && !parseNumbers(offsetText, offset, 2)) ||
            (!sizeText.empty() && !parseNumbers(sizeText, original, 2))) {
            log("SpriteFrameCache: bad frame %s in %s", kv.first.c_str(), source.c_str());
            continue;
        }
        SpriteFrame* frame = SpriteFrame::createWithTexture(
            texture, Rect(r[0] / scale, r[1] / scale, r[2] / scale, r[3] / scale),
            boolValue(entry->objectForKey("rotated")), Point(offset[0] / scale, offset[1] / scale),
            Size(original[0] / scale, original[1] / scale));
        if (frame) addSpriteFrame(frame, kv.first);
    }
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frame->setName(name);
    // Replacing a name releases the cache's hold on the former frame; sprites showing it keep
    // their own reference and do not change.
    m_frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    if (it == m_frames.end()) {
        log("SpriteFrameCache: no frame named %s", name.c_str());
        return nullptr;
    }
    // The cache keeps its reference, so a caller that stores the frame needs one of its own to
    // outlast a removal.
    return it->second.get();
}

std::vector<std::string> SpriteFrameCache::frameNamesOfFile(const std::string& plist) const {
    auto it = m_sheets.find(sheetKey(plist));
    return it == m_sheets.end() ? std::vector<std::string>() : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { m_frames.erase(name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = m_sheets.find(sheetKey(plist));
    if (it == m_sheets.end()) return;
    for (const std::string& name : it->second) m_frames.erase(name);
    // Forgetting the sheet as well makes the next load read the plist again.
    m_sheets.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        if (it->second->getTexture() == texture) {
            // erase returns the following entry; advancing the erased iterator would be undefined.
            it = m_frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        // A count of 1 is the cache's own reference, so no sprite or other owner holds the frame.
        if (it->second->retainCount() == 1) {
            it = m_frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    m_frames.clear();
    m_sheets.clear();
}

}  // namespace engine
