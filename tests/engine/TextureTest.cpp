/*
 * Exercises the texture cache with real image files written to a temporary resource folder: direct
 * loads, content scale, failed loads, eviction, reloading, and asynchronous loads with their
 * callbacks. The asynchronous tests request a texture, let waitForAsyncLoads finish the loading
 * work, and then step the director, because a frame and not the wait delivers completions. Frame
 * numbers are compared to pin down which frame that is. The cache is a singleton, so the tests
 * rely on the fixture to empty it before and after them.
 */
#include <gtest/gtest.h>

#include <thread>

#include "UiFixture.h"
#include "engine/core/Node.h"
#include "engine/ui/Texture.h"

using namespace engine;

namespace {

class TextureTest : public UiFixture {};

// Records each completion: the frame and thread it ran on and the texture.
class LoadTarget : public Node {
public:
    static LoadTarget* create() { return createAutoreleased<LoadTarget>(); }
    // The cast gives null for anything but a Texture2D, so a test checks the entry before using
    // it. The pointers are kept without a retain and are good only while something else holds the
    // textures.
    void onLoaded(Ref* texture) {
        loaded.push_back(dynamic_cast<Texture2D*>(texture));
        frames.push_back(Director::getInstance()->getTotalFrames());
        threads.push_back(std::this_thread::get_id());
    }
    // Requests from inside the frame loop, as game code does.
    void request(float) {
        requestFrame = Director::getInstance()->getTotalFrames();
        TextureCache::getInstance()->addImageAsync(file, this, callfuncO_selector(LoadTarget::onLoaded));
        // One request is enough; left scheduled, the timer would fire again in later frames and
        // overwrite requestFrame.
        unschedule(schedule_selector(LoadTarget::request));
    }
    std::string file;
    unsigned long requestFrame = 0;
    std::vector<Texture2D*> loaded;
    std::vector<unsigned long> frames;
    std::vector<std::thread::id> threads;
};

}  // namespace

TEST_F(TextureTest, ReadsImageSizesFromTheirHeaders) {
    png("Icon/a.png", 30, 20);
    ASSERT_TRUE(Image::writeSolidJPEG(resourcePath("bg.jpg"), 64, 48, 10, 20, 30));

    Texture2D* a = TextureCache::getInstance()->addImage("Icon/a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 30u);
    EXPECT_EQ(a->getPixelsHigh(), 20u);
    EXPECT_EQ(a->getFormat(), Image::Format::PNG);
    EXPECT_TRUE(a->hasPremultipliedAlpha());
    // The path is the full one in the resource folder, while the cache key stays the relative name
    // the test asked for.
    EXPECT_EQ(a->getPath(), m_dir.file("Icon/a.png"));
    // Asking again under the same name gives the same object, so the three addImage calls in this
    // test leave a count of 2.
    EXPECT_EQ(TextureCache::getInstance()->addImage("Icon/a.png"), a);
    EXPECT_EQ(TextureCache::getInstance()->textureForKey("Icon/a.png"), a);

    Texture2D* bg = TextureCache::getInstance()->addImage("bg.jpg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getFormat(), Image::Format::JPEG);
    EXPECT_EQ(bg->getContentSize(), Size(64, 48));
    // JPEG has no alpha channel, so there is nothing to premultiply.
    EXPECT_FALSE(bg->hasPremultipliedAlpha());
    EXPECT_EQ(TextureCache::getInstance()->count(), 2u);
}

TEST_F(TextureTest, SizesInPointsFollowTheContentScale) {
    png("hd.png", 60, 40);
    // At 2 pixels per point, 60 x 40 pixels make 30 x 20 points; the size in pixels stays as it is
    // in the file.
    director()->setContentScaleFactor(2.f);
    Texture2D* t = TextureCache::getInstance()->addImage("hd.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSizeInPixels(), Size(60, 40));
    EXPECT_EQ(t->getContentSize(), Size(30, 20));
}

TEST_F(TextureTest, MissingOrBrokenImagesGiveNoTexture) {
    LogCapture log;
    text("notes.png", "not an image at all");
    text("short.png", std::string("\x89PNG\r\n\x1a\n", 8));  // a signature and nothing else
    text("cut.jpg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10));  // cut short in its first segment
    EXPECT_EQ(TextureCache::getInstance()->addImage("missing.png"), nullptr);
    EXPECT_EQ(log.count("missing.png"), 1u);
    EXPECT_EQ(TextureCache::getInstance()->addImage("notes.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage("short.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage("cut.jpg"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage(""), nullptr);
    // The three lines come from notes.png, short.png and cut.jpg, which exist but cannot be
    // decoded. The missing file and the empty name do not add to this message.
    EXPECT_EQ(log.count("is not a readable image"), 3u);
    EXPECT_EQ(TextureCache::getInstance()->count(), 0u);
}

TEST_F(TextureTest, RemovingTexturesKeepsThoseStillHeld) {
    png("a.png", 4, 4);
    png("b.png", 4, 4);
    TextureCache* cache = TextureCache::getInstance();
    RefPtr<Texture2D> held = cache->addImage("a.png");
    cache->addImage("b.png");
    // Only the cache holds b.png, so it goes; a.png has the extra reference of `held` and stays.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->count(), 1u);
    EXPECT_EQ(cache->textureForKey("a.png"), held.get());
    // Removal by key does not ask who else holds the texture: the cache lets go of it, and `held`
    // alone keeps it alive.
    cache->removeTextureForKey("a.png");
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(held->getPixelsWide(), 4u);  // still alive for its holder
}

TEST_F(TextureTest, AsyncCompletionArrivesInALaterFrameOnTheRenderThread) {
    png("Icon/pet.png", 48, 32);
    LoadTarget* target = LoadTarget::create();
    target->file = "Icon/pet.png";
    Scene* scene = Scene::create();
    scene->addChild(target);
    director()->runWithScene(scene);
    // Brings the scene on stage first, so that the timer below runs on a node that is already
    // active.
    step();
    target->schedule(schedule_selector(LoadTarget::request));
    step();  // the timer's first update only starts its clock
    step();  // requests
    const unsigned long requested = target->requestFrame;
    EXPECT_TRUE(target->loaded.empty());
    EXPECT_EQ(TextureCache::getInstance()->pendingAsyncLoads(), 1u);

    // Finishes the loading work, but the target hears of it only in the step that follows.
    TextureCache::getInstance()->waitForAsyncLoads();
    step();
    ASSERT_EQ(target->loaded.size(), 1u);
    // If the request ran in frame 5, the completion must run in frame 6, neither in the same frame
    // nor two later.
    EXPECT_EQ(target->frames[0], requested + 1);
    EXPECT_EQ(target->threads[0], std::this_thread::get_id());
    ASSERT_NE(target->loaded[0], nullptr);
    EXPECT_EQ(target->loaded[0]->getContentSize(), Size(48, 32));
    EXPECT_EQ(TextureCache::getInstance()->textureForKey("Icon/pet.png"), target->loaded[0]);
    EXPECT_EQ(TextureCache::getInstance()->pendingAsyncLoads(), 0u);
}

TEST_F(TextureTest, BetweenFramesARequestCountsForTheComingFrame) {
    // Touches and other platform events reach game code between frames; a
    // request made then completes in the frame after the coming one.
    png("a.png", 8, 8);
    // If the counter reads 5 here, the first step delivers nothing and the callback in the second
    // step reads 6. The coming frame therefore counts as the frame of the request.
    const unsigned long requested = director()->getTotalFrames();
    std::vector<unsigned long> frames;
    TextureCache::getInstance()->addImageAsync("a.png",
                                               [&](Texture2D*) { frames.push_back(director()->getTotalFrames()); });
    TextureCache::getInstance()->waitForAsyncLoads();
    step();
    EXPECT_TRUE(frames.empty());
    step();
    EXPECT_EQ(frames, std::vector<unsigned long>{requested + 1});
}

TEST_F(TextureTest, AsyncOfACachedTextureStillWaitsForALaterFrame) {
    png("a.png", 8, 8);
    Texture2D* cached = TextureCache::getInstance()->addImage("a.png");
    std::vector<Texture2D*> got;
    // No wait is needed, as the texture is already in the cache. The callbacks are still held
    // back, so callers meet the same timing whether or not a texture was cached.
    TextureCache::getInstance()->addImageAsync("a.png", [&](Texture2D* t) { got.push_back(t); });
    TextureCache::getInstance()->addImageAsync("a.png", [&](Texture2D* t) { got.push_back(t); });
    step();
    EXPECT_TRUE(got.empty());
    step();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], cached);
    EXPECT_EQ(got[1], cached);
}

TEST_F(TextureTest, AsyncRequestsForOneFileShareOneLoad) {
    png("a.png", 8, 8);
    std::vector<Texture2D*> got;
    for (int i = 0; i < 3; ++i)
        TextureCache::getInstance()->addImageAsync("a.png", [&](Texture2D* t) { got.push_back(t); });
    TextureCache::getInstance()->waitForAsyncLoads();
    steps(2);
    // Sharing the load must not merge the callbacks: three requests give three calls, all with the
    // one texture.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[1], got[2]);
    EXPECT_EQ(TextureCache::getInstance()->count(), 1u);
}

TEST_F(TextureTest, AsyncOfAMissingOrBrokenFileCallsNothingAndFreesTheTarget) {
    LogCapture log;
    text("broken.png", "garbage");
    RefPtr<LoadTarget> target = LoadTarget::create();
    step();  // the pool's reference is gone; ours is the only one
    // A pending request retains its target. A failed load never calls the selector, so this
    // baseline shows whether the reference is given back all the same.
    const unsigned int before = target->retainCount();
    TextureCache::getInstance()->addImageAsync("missing.png", target.get(), callfuncO_selector(LoadTarget::onLoaded));
    TextureCache::getInstance()->addImageAsync("broken.png", target.get(), callfuncO_selector(LoadTarget::onLoaded));
    TextureCache::getInstance()->waitForAsyncLoads();
    steps(2);
    EXPECT_TRUE(target->loaded.empty());
    EXPECT_EQ(target->retainCount(), before);
    EXPECT_EQ(log.count("missing.png"), 1u);
    EXPECT_EQ(log.count("broken.png"), 1u);
}

TEST_F(TextureTest, CancelledAsyncLoadsReleaseTheirTargets) {
    png("a.png", 8, 8);
    RefPtr<LoadTarget> target = LoadTarget::create();
    step();
    const unsigned int before = target->retainCount();
    TextureCache::getInstance()->addImageAsync("a.png", target.get(), callfuncO_selector(LoadTarget::onLoaded));
    // The extra reference keeps the target alive until its completion. Cancelling has to drop it
    // at once, without waiting for a frame.
    EXPECT_EQ(target->retainCount(), before + 1);
    TextureCache::getInstance()->cancelAsyncLoads();
    EXPECT_EQ(target->retainCount(), before);
    // The load may already be under way when it is cancelled, so the wait and two frames give a
    // late result every chance to reach the target.
    TextureCache::getInstance()->waitForAsyncLoads();
    steps(2);
    EXPECT_TRUE(target->loaded.empty());
}

TEST_F(TextureTest, ReloadingAfterALostContextReadsTheImagesAgain) {
    png("a.png", 8, 8);
    Texture2D* t = TextureCache::getInstance()->addImage("a.png");
    const GLuint before = t->getName();
    png("a.png", 16, 4);  // the file changed meanwhile
    TextureCache::getInstance()->reloadAllTextures();
    // The texture is refilled in place: sprites that hold the pointer stay valid, while the size
    // and the GL name behind it change.
    EXPECT_EQ(TextureCache::getInstance()->textureForKey("a.png"), t);
    EXPECT_EQ(t->getContentSize(), Size(16, 4));
    EXPECT_NE(t->getName(), before);
}
