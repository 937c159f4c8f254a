/*
 * Keeps one texture per image file, keyed by full path, and fills in sizes and formats from image
 * headers alone. A synchronous load reads the header in place. An asynchronous one parks its
 * callback in m_waiting, lets the loader thread read the header, and comes back through the
 * director's render queue to deliver(), which stores the texture and runs the callbacks. The two
 * maps have no lock and belong to the render thread; the loader's mutex guards just its job queue
 * and flags.
 */
#include "engine/ui/Texture.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {
// Starts at 1, so a texture that was never initialised keeps the distinct name 0.
GLuint g_nextTextureName = 1;

unsigned long currentFrame() { return Director::getInstance()->getTotalFrames(); }
}  // namespace

// Texture2D

Texture2D* Texture2D::createWithSize(unsigned int pixelsWide, unsigned int pixelsHigh) {
    return createAutoreleasedWith<Texture2D>(
        [&](Texture2D* texture) { return texture->initWithSize(pixelsWide, pixelsHigh); });
}

// Runs on each successful init, so a reload gives the texture a new name and the scale factor then
// in force. The scale is a divisor in getContentSize, hence the fallback to 1.
void Texture2D::assignName() {
    m_name = g_nextTextureName++;
    m_contentScale = Director::getInstance()->getContentScaleFactor();
    if (m_contentScale <= 0.f) m_contentScale = 1.f;
}

bool Texture2D::initWithImage(const Image::Info& info, const std::string& fullPath) {
    // Refused before any member changes, so a failed reload leaves the texture as it was.
    if (info.width == 0 || info.height == 0) return false;
    m_pixelsWide = info.width;
    m_pixelsHigh = info.height;
    m_path = fullPath;
    m_format = info.format;
    m_premultipliedAlpha = info.format != Image::Format::JPEG;
    assignName();
    return true;
}

bool Texture2D::initWithSize(unsigned int pixelsWide, unsigned int pixelsHigh) {
    if (pixelsWide == 0 || pixelsHigh == 0) return false;
    m_pixelsWide = pixelsWide;
    m_pixelsHigh = pixelsHigh;
    m_path.clear();
    m_format = Image::Format::Unknown;
    m_premultipliedAlpha = true;
    assignName();
    return true;
}

Size Texture2D::getContentSizeInPixels() const {
    return Size(static_cast<float>(m_pixelsWide), static_cast<float>(m_pixelsHigh));
}

Size Texture2D::getContentSize() const {
    // With a content scale of 2, an image 200 pixels wide is 100 points wide.
    return Size(static_cast<float>(m_pixelsWide) / m_contentScale, static_cast<float>(m_pixelsHigh) / m_contentScale);
}

// TextureCache

// The loader thread reads image headers and hands each result to the render
// thread through the director's render queue.
struct TextureCache::Loader {
    struct Job {
        std::string path;
        unsigned long requestFrame;
    };

    explicit Loader(TextureCache* cache) : cache(cache) {}
    ~Loader() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Set under the mutex: otherwise the thread could test the flag, miss the change and
            // the notify, and sleep on while join() waits for it. Jobs still queued are dropped.
            quit = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

    void add(Job job) {
        // The thread starts with the first job. This check takes no lock, so add() must stay on
        // one thread.
        if (!thread.joinable()) thread = std::thread([this] { run(); });
        {
            std::lock_guard<std::mutex> lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return quit || !jobs.empty(); });
            if (quit) return;
            const Job job = jobs.front();
            jobs.pop_front();
            // Raised under the same lock as the pop, so waitUntilIdle() cannot see an empty queue
            // and take a read in progress for idle.
            busy = true;
            // The file is read unlocked so that add() does not block the render thread meanwhile.
            lock.unlock();

            Image::Info info;
            const bool ok = Image::readHeader(job.path, info);
            TextureCache* target = cache;
            // Posted before busy is cleared: once waitUntilIdle() returns, each result is already
            // in the render queue.
            Director::getInstance()->getRenderQueue()->post(
                [target, job, ok, info] { target->deliver(job.path, job.requestFrame, ok, info); });

            lock.lock();
            busy = false;
            if (jobs.empty()) idle.notify_all();
        }
    }

    void waitUntilIdle() {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return jobs.empty() && !busy; });
    }

    TextureCache* const cache;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    bool busy = false;
    bool quit = false;
    std::thread thread;
};

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

TextureCache::TextureCache() : m_loader(std::make_unique<Loader>(this)) {}

// Defined here because destroying the unique_ptr needs the complete Loader. m_loader is declared
// last and so goes first, joining the thread while the maps still exist.
TextureCache::~TextureCache() = default;

Texture2D* TextureCache::makeTexture(const std::string& path, const Image::Info& info) {
    auto* texture = new Texture2D();
    if (!texture->initWithImage(info, path)) {
        delete texture;
        return nullptr;
    }
    return texture;  // the caller adopts the first reference
}

Texture2D* TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) return nullptr;
    auto it = m_textures.find(path);
    if (it != m_textures.end()) return it->second.get();
    Image::Info info;
    if (!Image::readHeader(path, info)) {
        log("Texture: %s is not a readable image", file.c_str());
        return nullptr;
    }
    Texture2D* texture = makeTexture(path, info);
    if (!texture) return nullptr;
    // A new texture has one reference and the map adds a second; the release below leaves 1, the
    // count removeUnusedTextures() looks for.
    m_textures[path] = texture;
    texture->release();  // the cache's RefPtr holds it now
    return texture;
}

void TextureCache::addImageAsync(const std::string& file, Ref* target, SEL_CallFuncO selector) {
    // The lambda's copy keeps the target alive until the callback is run or dropped. With a null
    // target the file is still loaded.
    RefPtr<Ref> keep(target);
    addImageAsync(file, [keep, selector](Texture2D* texture) {
        if (keep && selector) (keep.get()->*selector)(texture);
    });
}

void TextureCache::addImageAsync(const std::string& file, AsyncCallback callback) {
    if (file.empty()) return;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) return;
    const unsigned long frame = currentFrame();
    std::vector<AsyncCallback>& waiters = m_waiting[path];
    // A non-empty list means a delivery for this path is already on its way, so later requests
    // just join it and the header is read once.
    const bool alreadyRequested = !waiters.empty();
    waiters.push_back(std::move(callback));
    if (alreadyRequested) return;
    auto cached = m_textures.find(path);
    if (cached != m_textures.end()) {
        // Lets deliver() make the texture again if it is removed from the cache before the
        // completion runs.
        Image::Info info;
        info.format = cached->second->getFormat();
        info.width = cached->second->getPixelsWide();
        info.height = cached->second->getPixelsHigh();
        Director::getInstance()->getRenderQueue()->post(
            [this, path, frame, info] { deliver(path, frame, true, info); });
        return;
    }
    m_loader->add(Loader::Job{path, frame});
}

void TextureCache::waitForAsyncLoads() { m_loader->waitUntilIdle(); }

std::size_t TextureCache::pendingAsyncLoads() const { return m_waiting.size(); }

void TextureCache::cancelAsyncLoads() {
    // Swapped out first, so a target destroyed along with its callback finds m_waiting already
    // empty.
    std::map<std::string, std::vector<AsyncCallback>> dropped;
    dropped.swap(m_waiting);
}

void TextureCache::deliver(const std::string& path, unsigned long requestFrame, bool ok, const Image::Info& info) {
    // A request from frame 7 that gets here while the counter is still 7 queues itself again, and
    // goes ahead at 8.
    if (currentFrame() == requestFrame) {
        // The request was made in this frame: completions come in a later one.
        Director::getInstance()->getRenderQueue()->post(
            [this, path, requestFrame, ok, info] { deliver(path, requestFrame, ok, info); });
        return;
    }
    std::vector<AsyncCallback> waiters;
    auto waiting = m_waiting.find(path);
    if (waiting != m_waiting.end()) {
        // Taken out before any callback runs, so a callback may request the same path again
        // without changing the list being walked.
        waiters = std::move(waiting->second);
        m_waiting.erase(waiting);
    }

    // Holds the texture through the loop below, even if a callback removes it from the cache.
    RefPtr<Texture2D> texture;
    auto cached = m_textures.find(path);
    // A synchronous load may have got there first; its texture is used, so the path keeps a single
    // object.
    if (cached != m_textures.end()) {
        texture = cached->second;
    } else if (ok) {
        Texture2D* made = makeTexture(path, info);
        if (made) {
            texture = made;
            made->release();
            m_textures[path] = texture;
        }
    }
    // The waiting callbacks are destroyed uncalled here, which also releases their targets.
    if (!texture) {
        log("Texture: %s is not a readable image", path.c_str());
        return;
    }
    for (AsyncCallback& callback : waiters)
        if (callback) callback(texture.get());
}

Texture2D* TextureCache::textureForKey(const std::string& file) const {
    auto it = m_textures.find(FileUtils::getInstance()->fullPathIfExists(file));
    return it == m_textures.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        // The pointer is only compared, so one that is not in the cache does nothing.
        if (it->second.get() == texture) {
            m_textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& file) {
    if (Texture2D* texture = textureForKey(file)) removeTexture(texture);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 is the cache's own reference.
        if (it->second->retainCount() == 1) {
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Textures held elsewhere live on, but the next load of the same file makes a separate object.
void TextureCache::removeAllTextures() { m_textures.clear(); }

void TextureCache::reloadAllTextures() {
    for (auto& kv : m_textures) {
        Image::Info info;
        if (Image::readHeader(kv.first, info)) {
            // Initialised in place, so pointers held elsewhere stay valid and see the new size and
            // name.
            kv.second->initWithImage(info, kv.first);
        } else {
            log("Texture: %s could not be reloaded", kv.first.c_str());
        }
    }
}

}  // namespace engine
