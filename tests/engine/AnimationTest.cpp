/*
 * Checks frame animations from their XML description to the picture a sprite shows. The packer
 * turns a description into named animations, an Animate action plays one of them on a sprite, and
 * a separate cache keeps animations by name. Timing is tested by stepping the director one game
 * frame at a time and noting when the sprite's frame name changes, so results are whole step
 * numbers rather than measured seconds. The packer and the cache are singletons that keep their
 * contents between tests, so the fixture empties both after each one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "engine/actions/Animate.h"
#include "engine/base/Array.h"
#include "engine/base/String.h"
#include "engine/ui/Animation.h"
#include "engine/ui/AnimationPacker.h"
#include "engine/ui/Sprite.h"

using namespace engine;

namespace {

const char* const kSample = "Effect/BattleResult/BattleResult.xml";

class AnimationTest : public UiFixture {
protected:
    // Both stores are emptied while the fixture's environment is still up, and the base class is
    // torn down last. Without this, animations loaded by one test would still be found by name in
    // the next.
    void TearDown() override {
        AnimationPacker::getInstance()->freeAllAnimations();
        AnimationCache::getInstance()->purge();
        UiFixture::TearDown();
    }
    // Uses the shipped resources.
    void useShippedResources() { FileUtils::getInstance()->setSearchPaths({FC_RESOURCES_DIR}); }

    // Plays `animation` on a sprite on the stage; returns the game time (in
    // frames of 1/60 s since the first step) of every change of frame, with
    // the frame's name, and the frame on which the action ended.
    struct Play {
        // Holds a pair only for a step on which the name differs from the one before, so a frame
        // that stays on screen for several steps appears once.
        std::vector<std::pair<int, std::string>> changes;
        // Stays -1 if the action is still running when the play is over.
        int endedAt = -1;
    };
    // Puts the sprite in a new scene and steps once before the action starts, so that k = 0 is the
    // first step the action sees. The loop makes frames + 1 steps, k = 0 to k = frames. A change
    // is found by comparing names with the one shown before the action, so a sprite that already
    // shows the animation's first frame would yield no entry at step 0; callers start it on
    // another frame.
    Play play(Sprite* sprite, Animation* animation, int frames) {
        RefPtr<Animation> keep(animation);  // past the pool's drain in the next frame
        Scene* scene = Scene::create();
        scene->addChild(sprite);
        director()->runWithScene(scene);
        step();
        sprite->runAction(Animate::create(animation));
        Play out;
        std::string shown = sprite->getDisplayFrameName();
        for (int k = 0; k <= frames; ++k) {
            step();
            if (sprite->getDisplayFrameName() != shown) {
                shown = sprite->getDisplayFrameName();
                out.changes.emplace_back(k, shown);
            }
            // The test for a negative value keeps the first step without a running action; later
            // idle steps must not overwrite it.
            if (out.endedAt < 0 && sprite->numberOfRunningActions() == 0) out.endedAt = k;
        }
        return out;
    }
};

// A node that is not a sprite.
class Plain : public Node {
public:
    static Plain* create() { return createAutoreleased<Plain>(); }
};

}  // namespace

TEST_F(AnimationTest, ThePackerReadsTheShippedSample) {
    useShippedResources();
    AnimationPacker* packer = AnimationPacker::getInstance();
    ASSERT_TRUE(packer->loadAnimations(kSample));
    EXPECT_TRUE(packer->isLoaded(kSample));
    EXPECT_EQ(packer->getAnimationNames(kSample), (std::vector<std::string>{"success", "fail"}));

    // Four frames make five delay units because one of them lasts two units, and 5 units of 0.1 s
    // give the 0.5 s duration.
    Animation* success = packer->getAnimationByName(kSample, "success");
    ASSERT_NE(success, nullptr);
    ASSERT_EQ(success->getFrames().size(), 4u);
    EXPECT_FLOAT_EQ(success->getDelayPerUnit(), 0.1f);
    EXPECT_EQ(success->getLoops(), 1u);
    EXPECT_FLOAT_EQ(success->getTotalDelayUnits(), 5.f);
    EXPECT_FLOAT_EQ(success->getDuration(), 0.5f);
    SpriteFrame* second = success->getFrames()[1]->getSpriteFrame();
    EXPECT_EQ(second->getName(), "success_1");
    // The 256 x 64 sheet is cut into cells of 64 x 32, four to a row. Frame 1 of "success" is the
    // second cell of the first row, and frame 3 of "fail" below is at x = 3 * 64 = 192 in the
    // second row, y = 32.
    EXPECT_EQ(second->getRect(), Rect(64, 0, 64, 32));
    EXPECT_EQ(second->getTexture()->getContentSize(), Size(256, 64));
    EXPECT_EQ(second->getTexture()->getPath(), std::string(FC_RESOURCES_DIR) + "/Effect/BattleResult/BattleResult.png");

    Animation* fail = packer->getAnimationByName(kSample, "fail");
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(fail->getLoops(), 2u);
    EXPECT_FLOAT_EQ(fail->getDelayPerUnit(), 0.15f);
    EXPECT_EQ(fail->getFrames()[3]->getSpriteFrame()->getRect(), Rect(192, 32, 64, 32));
}

TEST_F(AnimationTest, AnAnimatePlaysTheFramesOnTime) {
    useShippedResources();
    ASSERT_TRUE(AnimationPacker::getInstance()->loadAnimations(kSample));
    // The reference must be taken before the packer frees the file below, since from then on it is
    // what keeps the animation and its frames alive for the play.
    RefPtr<Animation> success = AnimationPacker::getInstance()->getAnimationByName(kSample, "success");
    Sprite* sprite = Sprite::createWithSpriteFrame(success->getFrames()[0]->getSpriteFrame());
    ASSERT_NE(sprite, nullptr);
    AnimationPacker::getInstance()->freeAnimations(kSample);  // holders keep what they hold
    // The sprite was created with success_0, the frame the animation begins with. Showing another
    // frame first makes the switch to success_0 visible to play() as a change at step 0.
    sprite->setDisplayFrame(SpriteFrame::createWithTexture(sprite->getTexture(), Rect(0, 0, 1, 1)));

    const Play p = play(sprite, success.get(), 40);
    // Frames change every 0.1 s (6 frames of 1/60 s); the last one lasts two units.
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "success_0"}, {6, "success_1"}, {12, "success_2"}, {18, "success_3"}};
    EXPECT_EQ(p.changes, expected);
    // The last frame appears at step 18 and lasts 2 * 6 steps, so the action ends at 18 + 12 = 30,
    // well inside the 40 steps played.
    EXPECT_EQ(p.endedAt, 30);
    // Without the restore option the sprite stays on the last frame when the action is over.
    EXPECT_EQ(sprite->getDisplayFrameName(), "success_3");
}

TEST_F(AnimationTest, LoopsRunTheFramesAgainWithinOneAction) {
    useShippedResources();
    ASSERT_TRUE(AnimationPacker::getInstance()->loadAnimations(kSample));
    Animation* fail = AnimationPacker::getInstance()->getAnimationByName(kSample, "fail");
    // Starts on the last frame, so that the change to fail_0 at step 0 is noted.
    Sprite* sprite = Sprite::createWithSpriteFrame(fail->getFrames()[3]->getSpriteFrame());
    const Play p = play(sprite, fail, 80);
    // A delay of 0.15 s is 9 steps, so one run of four frames takes 36. The second loop starts at
    // step 36 with fail_0 again, and the action ends at 2 * 36 = 72.
    const std::vector<std::pair<int, std::string>> expected = {{0, "fail_0"},  {9, "fail_1"},  {18, "fail_2"},
                                                               {27, "fail_3"}, {36, "fail_0"}, {45, "fail_1"},
                                                               {54, "fail_2"}, {63, "fail_3"}};
    EXPECT_EQ(p.changes, expected);
    EXPECT_EQ(p.endedAt, 72);
}

TEST_F(AnimationTest, RestoringTheOriginalFrameWhenTheActionStops) {
    png("Sheet.png", 64, 16);
    Texture2D* t = TextureCache::getInstance()->addImage("Sheet.png");
    // The test uses the animation again after play() has stepped the director, so it holds a
    // reference of its own instead of relying on the autorelease pool.
    RefPtr<Animation> a = Animation::createWithSpriteFrames(
        {SpriteFrame::createWithTexture(t, Rect(0, 0, 16, 16)), SpriteFrame::createWithTexture(t, Rect(16, 0, 16, 16))},
        0.1f);
    a->setRestoreOriginalFrame(true);
    // Made from the whole file, the sprite starts with the full 64 x 16 rectangle, which neither
    // 16 x 16 animation frame has. That makes a restored picture easy to tell from the last frame.
    Sprite* sprite = Sprite::create("Sheet.png");
    const Play p = play(sprite, a.get(), 20);
    // Two frames of 0.1 s are 2 * 6 = 12 steps.
    EXPECT_EQ(p.endedAt, 12);
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 64, 16));
    EXPECT_EQ(sprite->getDisplayFrameName(), "Sheet.png");

    // Stopped early, too.
    Animate* again = Animate::create(a.get());
    sprite->runAction(again);
    // Three steps are fewer than the 6 the first frame lasts, so the action is stopped while its
    // first frame is still showing.
    steps(3);
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 16, 16));
    sprite->stopAction(again);
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 64, 16));
}

TEST_F(AnimationTest, ReverseCloneAndTargetsThatAreNoSprites) {
    png("Sheet.png", 64, 16);
    Texture2D* t = TextureCache::getInstance()->addImage("Sheet.png");
    // The array may hold objects of other types. The string added last is left out when the
    // animation is built, so four objects give three frames.
    Array* frames = Array::create();
    for (int i = 0; i < 3; ++i) {
        SpriteFrame* f = SpriteFrame::createWithTexture(t, Rect(16.f * i, 0, 16, 16));
        // The names tell the frames apart once their order has been reversed.
        f->setName("f" + std::to_string(i));
        frames->addObject(f);
    }
    frames->addObject(String::create("not a frame"));
    RefPtr<Animation> a = Animation::createWithSpriteFrames(frames, 0.05f);
    ASSERT_EQ(a->getFrames().size(), 3u);
    Animate* forward = Animate::create(a.get());
    // Three frames of 0.05 s, one unit each.
    EXPECT_FLOAT_EQ(forward->getDuration(), 0.15f);

    // The reversed action plays its frames from last to first, so f2 leads.
    Animate* backward = forward->reverse();
    ASSERT_NE(backward, nullptr);
    EXPECT_EQ(backward->getAnimation()->getFrames()[0]->getSpriteFrame()->getName(), "f2");
    Animate* copy = forward->clone();
    // A clone points to the same Animation object, so changing that animation affects the original
    // action and its copy alike.
    EXPECT_EQ(copy->getAnimation(), a.get());
    EXPECT_FLOAT_EQ(copy->getDuration(), forward->getDuration());

    Plain* plain = Plain::create();
    Scene* scene = Scene::create();
    scene->addChild(plain);
    director()->runWithScene(scene);
    step();
    plain->runAction(Animate::create(a.get()));
    // 20 steps are more than the 9 that 0.15 s takes. On a node with no frame to set, the action
    // must still run out instead of staying on the node.
    steps(20);
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

TEST_F(AnimationTest, AnimationsAreKeptByNameInTheCache) {
    LogCapture log;
    Animation* a = Animation::create();
    AnimationCache::getInstance()->addAnimation(a, "walk");
    EXPECT_EQ(AnimationCache::getInstance()->animationByName("walk"), a);
    AnimationCache::getInstance()->removeAnimationByName("walk");
    EXPECT_EQ(AnimationCache::getInstance()->animationByName("walk"), nullptr);
    // The add, the hit, the removal and the miss together log one message with the name.
    EXPECT_EQ(log.count("walk"), 1u);

    a->setLoops(0);  // at least once
    EXPECT_EQ(a->getLoops(), 1u);
    // A negative delay is raised to zero rather than refused.
    a->setDelayPerUnit(-1.f);
    EXPECT_EQ(a->getDelayPerUnit(), 0.f);
    png("one.png", 5, 7);
    // The new frame covers the whole image, 5 x 7 here. A file that can't be found returns false
    // and adds no frame, which is why the count stays at 1.
    EXPECT_TRUE(a->addSpriteFrameWithFileName("one.png"));
    EXPECT_FALSE(a->addSpriteFrameWithFileName("none.png"));
    ASSERT_EQ(a->getFrames().size(), 1u);
    EXPECT_EQ(a->getFrames()[0]->getSpriteFrame()->getRect(), Rect(0, 0, 5, 7));
}

TEST_F(AnimationTest, BrokenDescriptionsAreRefusedOrSkippedPiecewise) {
    LogCapture log;
    AnimationPacker* packer = AnimationPacker::getInstance();
    // Four reasons to refuse a whole file follow: it does not exist, its XML is cut short, its
    // root element is not the expected one, or its sheet image is missing.
    EXPECT_FALSE(packer->loadAnimations("Effect/None/None.xml"));
    text("Effect/Bad/Bad.xml", "<animations><frame");
    EXPECT_FALSE(packer->loadAnimations("Effect/Bad/Bad.xml"));
    text("Effect/Root/Root.xml", "<effects/>");
    EXPECT_FALSE(packer->loadAnimations("Effect/Root/Root.xml"));
    text("Effect/NoImage/NoImage.xml", "<animations image=\"NoImage.png\"/>");
    EXPECT_FALSE(packer->loadAnimations("Effect/NoImage/NoImage.xml"));
    EXPECT_EQ(log.count("no image NoImage.png"), 1u);
    // The counts further down must cover the mixed file alone.
    log.clear();

    // The image attribute names the sheet relative to the folder of the XML file, so the picture
    // is written next to it.
    png("Effect/Mixed/Mixed.png", 32, 32);
    // Mixes usable and broken entries. A bad entry costs only itself: the load succeeds, and "ok"
    // keeps its one good frame after losing two.
    text("Effect/Mixed/Mixed.xml", R"(<animations image="Mixed.png">
      <frame name="a" x="0" y="0" width="16" height="16"/>
      <frame name="nosize" x="0" y="0"/>
      <frame name="neg" width="-1" height="4"/>
      <frame name="word" width="ten" height="4"/>
      <frame width="4" height="4"/>
      <frame name="elsewhere" image="Missing.png" width="4" height="4"/>
      <animation name="ok" delay="0.2"><frame name="a"/><frame name="nosize"/><frame name="a" units="-1"/></animation>
      <animation name="empty" delay="0.2"><frame name="neg"/></animation>
      <animation name="badDelay" delay="-1"><frame name="a"/></animation>
      <animation name="badLoops" loops="1.5"><frame name="a"/></animation>
      <animation delay="0.1"><frame name="a"/></animation>
    </animations>)");
    ASSERT_TRUE(packer->loadAnimations("Effect/Mixed/Mixed.xml"));
    EXPECT_EQ(packer->getAnimationNames("Effect/Mixed/Mixed.xml"), std::vector<std::string>{"ok"});
    ASSERT_NE(packer->getAnimationByName("Effect/Mixed/Mixed.xml", "ok"), nullptr);
    EXPECT_EQ(packer->getAnimationByName("Effect/Mixed/Mixed.xml", "ok")->getFrames().size(), 1u);
    // The five are the frames without a size, with a negative width, with a word as width, without
    // a name and with a missing image.
    EXPECT_EQ(log.count(": bad frame \""), 5u);
    // Two come from "ok", which names the rejected "nosize" and gives "a" negative units, and one
    // from "empty", which names the rejected "neg". Losing that sole frame also gives "empty" the
    // message counted next.
    EXPECT_EQ(log.count("has a bad frame"), 3u);
    EXPECT_EQ(log.count("has no frames"), 1u);
    // These are the negative delay, the fractional loop count and the animation without a name.
    EXPECT_EQ(log.count("bad animation"), 3u);

    EXPECT_EQ(packer->getAnimationByName("Effect/Mixed/Mixed.xml", "none"), nullptr);
    packer->freeAnimations("Effect/Mixed/Mixed.xml");
    EXPECT_FALSE(packer->isLoaded("Effect/Mixed/Mixed.xml"));
    EXPECT_EQ(packer->getAnimationByName("Effect/Mixed/Mixed.xml", "ok"), nullptr);
    packer->freeAnimations("Effect/Mixed/Mixed.xml");  // freeing twice is harmless
}
