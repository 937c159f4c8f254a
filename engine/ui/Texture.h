#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/gl/GL.h"
#include "engine/ui/Image.h"

namespace engine {

// A texture: the size of an image file (read from its header) or a blank
// canvas of a given size (labels, render textures). Sizes in points are the
// pixel sizes over the content scale factor in force when it was made.
class Texture2D : public Ref {
public:
    // A blank texture; nullptr for a zero size.
    static Texture2D* createWithSize(unsigned int pixelsWide, unsigned int pixelsHigh);
    bool initWithImage(const Image::Info& info, const std::string& fullPath);
    bool initWithSize(unsigned int pixelsWide, unsigned int pixelsHigh);

    unsigned int getPixelsWide() const { return m_pixelsWide; }
    unsigned int getPixelsHigh() const { return m_pixelsHigh; }
    Size getContentSizeInPixels() const;
    Size getContentSize() const;
    float getContentScale() const { return m_contentScale; }
    // The image file's full path; "" for a blank texture.
    const std::string& getPath() const { return m_path; }
    Image::Format getFormat() const { return m_format; }
    // PNGs are premultiplied when loaded, JPEGs have no alpha to premultiply.
    bool hasPremultipliedAlpha() const { return m_premultipliedAlpha; }
    // The GL texture name.
    GLuint getName() const { return m_name; }
    void setAntiAliasTexParameters() { m_antiAlias = true; }
    void setAliasTexParameters() { m_antiAlias = false; }
    bool isAntiAlias() const { return m_antiAlias; }

    bool init() { return true; }

    // Whether PVR-compressed images carry premultiplied alpha (the app tells
    // the loader at start-up).
    static void PVRImagesHavePremultipliedAlpha(bool premultiplied) { s_pvrPremultiplied = premultiplied; }
    static bool isPVRImagePremultiplied() { return s_pvrPremultiplied; }

private:
    void assignName();
    static inline bool s_pvrPremultiplied = false;

    unsigned int m_pixelsWide = 0;
    unsigned int m_pixelsHigh = 0;
    float m_contentScale = 1.f;
    std::string m_path;
    Image::Format m_format = Image::Format::Unknown;
    bool m_premultipliedAlpha = true;
    bool m_antiAlias = true;
    GLuint m_name = 0;
};

// Textures of image files by full path. A name that resolves to no file, or
// to a file that is not a readable image, gives nullptr.
//
// Asynchronous loading reads the file's header on a loader thread and hands
// the result to the render thread through the director's render queue; the
// completion runs there in a later frame than the request, never in the same
// one, also when the texture is cached already: in a frame whose number
// (Director::getTotalFrames during it) is above the number read at the
// request. So a request made during frame n completes in frame n + 1 at the
// earliest, and one made between frames (a touch) in the frame after the
// coming one. A file that cannot be loaded calls nothing back (the
// missing-file notice or a log line tells).
class TextureCache {
public:
    static TextureCache* getInstance();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    Texture2D* addImage(const std::string& file);
    // Calls (target->*selector)(texture); the target is retained until then.
    void addImageAsync(const std::string& file, Ref* target, SEL_CallFuncO selector);
    using AsyncCallback = std::function<void(Texture2D*)>;
    void addImageAsync(const std::string& file, AsyncCallback callback);
    // Blocks until every asynchronous request made so far waits in the render
    // queue (or is done), so the next frame completes them (tests).
    void waitForAsyncLoads();
    // Files whose asynchronous completion has not run yet.
    std::size_t pendingAsyncLoads() const;
    // Drops every callback still waiting (their targets are released); loads
    // in flight finish into the cache without calling anyone.
    void cancelAsyncLoads();

    // The cached texture of this file, nullptr when it is not loaded; no
    // notice when the file does not exist.
    Texture2D* textureForKey(const std::string& file) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& file);
    // Textures nobody else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    // After a lost GL context: reads every cached image again.
    void reloadAllTextures();
    std::size_t count() const { return m_textures.size(); }

private:
    TextureCache();

    struct Loader;  // the loader thread and what it shares with the render thread
    // On the render thread.
    void deliver(const std::string& path, unsigned long requestFrame, bool ok, const Image::Info& info);
    static Texture2D* makeTexture(const std::string& path, const Image::Info& info);

    std::map<std::string, RefPtr<Texture2D>> m_textures;
    std::map<std::string, std::vector<AsyncCallback>> m_waiting;  // render thread only
    std::unique_ptr<Loader> m_loader;
};

}  // namespace engine
