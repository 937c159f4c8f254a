/*
 * Reads XML animation descriptions and keeps the resulting animations grouped by file until they
 * are freed. Loading first collects the sprite frames under the root by name, then builds
 * animations that refer to them. A bad frame or animation is logged and skipped, while an
 * unreadable file, a wrong root or a missing shared image fails the load. The result is stored
 * under the file's resolved path, and lookups resolve their file name the same way before
 * searching.
 */
#include "engine/ui/AnimationPacker.h"

#include <cmath>
#include <cstdlib>
#include <pugixml.hpp>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/Texture.h"

namespace engine {

namespace {

// Keeps the trailing slash so an image name can be appended directly: "ui/hero.xml" gives "ui/",
// and "hero.xml" gives an empty string.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A finite number attribute, or `fallback` when absent; false when present
// but not a number.
bool numberAttribute(const pugi::xml_node& node, const char* name, float fallback, float& out) {
    const pugi::xml_attribute a = node.attribute(name);
    out = fallback;
    if (!a) return true;
    const char* text = a.value();
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    // The whole text must be a number: "12px" stops at the "p" and fails, and empty text converts
    // nothing. The finite check also rejects "nan", "inf" and values too large for a float.
    if (end == text || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

AnimationPacker* AnimationPacker::getInstance() {
    static AnimationPacker packer;
    return &packer;
}

// A file that does not resolve keeps its given name as the key, so a lookup still has something to
// search for.
std::string AnimationPacker::keyOf(const std::string& file) const {
    const std::string path = FileUtils::getInstance()->fullPathIfExists(file);
    return path.empty() ? file : path;
}

// Loading a file again replaces its earlier set, but only at the very end, so a failed load leaves
// that set in place. True means that the description was read; it may still have yielded no
// animations.
bool AnimationPacker::loadAnimations(const std::string& file) {
    std::string bytes;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty() || !FileUtils::getInstance()->getFileData(path, bytes)) return false;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    const pugi::xml_node root = doc.child("animations");
    // Both checks are needed, as pugixml keeps what it read before an error and the root may exist
    // in a broken document.
    if (!parsed || !root) {
        log("AnimationPacker: %s is not an animation description (%s)", file.c_str(),
            parsed ? "no <animations> element" : parsed.description());
        return false;
    }

    // Image names are relative to the description's own folder.
    const std::string folder = directoryOf(path);
    auto textureOf = [&](const char* image) -> Texture2D* {
        if (!*image) return nullptr;
        Texture2D* texture = TextureCache::getInstance()->addImage(folder + image);
        if (!texture) log("AnimationPacker: %s: no image %s", file.c_str(), image);
        return texture;
    };
    Texture2D* sheet = textureOf(root.attribute("image").value());
    // A root without an image is fine, since frames may name their own. One that names an image
    // which cannot be loaded fails the whole file.
    if (!sheet && *root.attribute("image").value()) return false;

    std::map<std::string, RefPtr<SpriteFrame>> frames;
    for (const pugi::xml_node f : root.children("frame")) {
        const std::string name = f.attribute("name").value();
        // A frame's own image takes precedence, and if it cannot be loaded the frame is rejected
        // without falling back to the sheet.
        Texture2D* texture = *f.attribute("image").value() ? textureOf(f.attribute("image").value()) : sheet;
        float x, y, w, h, ox, oy, sw, sh;
        // The order matters: width and height are read before they serve as fallbacks for the
        // source size. Their own fallback of -1 makes them required, because it fails the range
        // test at the end.
        const bool ok = !name.empty() && texture && numberAttribute(f, "x", 0, x) && numberAttribute(f, "y", 0, y) &&
                        numberAttribute(f, "width", -1, w) && numberAttribute(f, "height", -1, h) &&
                        numberAttribute(f, "offsetX", 0, ox) && numberAttribute(f, "offsetY", 0, oy) &&
                        numberAttribute(f, "sourceWidth", w, sw) && numberAttribute(f, "sourceHeight", h, sh) &&
                        w >= 0 && h >= 0 && sw >= 0 && sh >= 0;
        if (!ok) {
            log("AnimationPacker: %s: bad frame \"%s\"", file.c_str(), name.c_str());
            continue;
        }
        // The file's numbers are divided by the texture's content scale: at scale 2, x 64 and
        // width 128 become 32 and 64.
        const float s = texture->getContentScale();
        SpriteFrame* frame =
            SpriteFrame::createWithTexture(texture, Rect(x / s, y / s, w / s, h / s), f.attribute("rotated").as_bool(),
                                           Point(ox / s, oy / s), Size(sw / s, sh / s));
        frame->setName(name);
        // A later frame of the same name replaces the earlier one.
        frames[name] = frame;
    }

    Loaded loaded;
    for (const pugi::xml_node a : root.children("animation")) {
        const std::string name = a.attribute("name").value();
        float delay = 0.f;
        float loops = 1.f;
        // Loops are read as a float and must be whole: "3" passes, "2.5" fails because its floor
        // is 2, and "0" is below the minimum. Up to the limit of 1e6 a float holds whole numbers
        // exactly, so the cast below loses nothing.
        if (name.empty() || !numberAttribute(a, "delay", 0.f, delay) || delay < 0.f ||
            !numberAttribute(a, "loops", 1.f, loops) || loops < 1.f || loops > 1e6f || std::floor(loops) != loops) {
            log("AnimationPacker: %s: bad animation \"%s\"", file.c_str(), name.c_str());
            continue;
        }
        Animation* animation = Animation::create();
        animation->setDelayPerUnit(delay);
        animation->setLoops(static_cast<unsigned int>(loops));
        animation->setRestoreOriginalFrame(a.attribute("restoreOriginalFrame").as_bool(false));
        for (const pugi::xml_node f : a.children("frame")) {
            // Animations refer to frames by name, so several can share one frame or repeat it. A
            // bad reference drops only that step.
            auto it = frames.find(f.attribute("name").value());
            float units = 1.f;
            if (it == frames.end() || !numberAttribute(f, "units", 1.f, units) || units < 0.f) {
                log("AnimationPacker: %s: animation \"%s\" has a bad frame \"%s\"", file.c_str(), name.c_str(),
                    f.attribute("name").value());
                continue;
            }
            animation->addSpriteFrame(it->second.get(), units);
        }
        if (animation->getFrames().empty()) {
            log("AnimationPacker: %s: animation \"%s\" has no frames", file.c_str(), name.c_str());
            continue;
        }
        // Checked before the assignment below, which would create the entry. The list keeps file
        // order, which the sorted map loses; a repeated name keeps its first place but gets the
        // last animation.
        if (!loaded.animations.count(name)) loaded.names.push_back(name);
        loaded.animations[name] = animation;
    }
    m_files[path] = std::move(loaded);
    return true;
}

bool AnimationPacker::isLoaded(const std::string& file) const { return m_files.count(keyOf(file)) != 0; }

// The pointer is borrowed: freeing or reloading the file drops the reference held here.
Animation* AnimationPacker::getAnimationByName(const std::string& file, const std::string& name) const {
    auto f = m_files.find(keyOf(file));
    if (f != m_files.end()) {
        auto a = f->second.animations.find(name);
        if (a != f->second.animations.end()) return a->second.get();
    }
    log("AnimationPacker: no animation \"%s\" in %s", name.c_str(), file.c_str());
    return nullptr;
}

// Returns a copy in file order. A file that is not loaded gives an empty list and, unlike
// getAnimationByName, no log line.
std::vector<std::string> AnimationPacker::getAnimationNames(const std::string& file) const {
    auto f = m_files.find(keyOf(file));
    return f == m_files.end() ? std::vector<std::string>() : f->second.names;
}

// Does nothing for a file that is not loaded. Animations that are also retained elsewhere outlive
// the entry.
void AnimationPacker::freeAnimations(const std::string& file) { m_files.erase(keyOf(file)); }

}  // namespace engine
