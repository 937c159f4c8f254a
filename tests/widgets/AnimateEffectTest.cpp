/*
 * Checks an animated effect that is built from an XML description, by name or by path, shows its
 * pictures on an inner player node and can leave the stage by itself. The playing tests start a
 * play, step the simulated clock, then read the displayed picture, the parent and the number of
 * running actions. One extra frame after a play starts its clock, so expected pictures follow from
 * the steps counted after that frame. The animation packer is a shared singleton, so the fixture
 * empties it after each test.
 */
#include <gtest/gtest.h>

#include "Widgets/AnimateEffect.h"
#include "engine/actions/Action.h"
#include "engine/core/Director.h"
#include "engine/ui/AnimationPacker.h"
#include "support/ScreenTest.h"

using namespace engine;

namespace {

// Eight frames of 0.1 s each (tools/resgen/manifest.txt).
const char* const kEffect = "MissionFinishEffect";
constexpr double kRun = 0.8;

// Derives from Ref so that it can be the target of callfunc_selector; the count shows both that
// the end callback came and that it came only once.
class Counter : public Ref {
public:
    void hit() { ++hits; }
    int hits = 0;
};

class AnimateEffectTest : public testkit::ScreenTest {
protected:
    void TearDown() override {
        // Runs before the base teardown, so the shared packer is emptied while the base fixture is
        // still set up and no animation reaches the next test.
        AnimationPacker::getInstance()->freeAllAnimations();
        ScreenTest::TearDown();
    }
    // An effect on a fresh stage.
    AnimateEffect* staged() {
        Scene* scene = runNode(Node::create());
        AnimateEffect* effect = AnimateEffect::createWithConfig(kEffect);
        EXPECT_NE(effect, nullptr);
        // EXPECT_NE records a failure without leaving the method, so null must be handled here;
        // callers repeat the check with ASSERT_NE.
        if (effect) scene->addChild(effect);
        return effect;
    }
    static std::string frameOf(AnimateEffect* effect) { return effect->getPlayer()->getDisplayFrameName(); }
};

}  // namespace

TEST_F(AnimateEffectTest, NamesFilesAfterTheEffectAndFreesThePacker) {
    EXPECT_EQ(AnimateEffect::getEffectFileName("LevelUp"), "Effect/LevelUp/LevelUp.xml");
    AnimateEffect* effect = AnimateEffect::createWithConfig(kEffect);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(frameOf(effect), "untitle0_0");
    EXPECT_EQ(effect->getPlayer()->getParent(), effect);
    // The effect keeps its action; the packer no longer holds the file.
    EXPECT_FALSE(AnimationPacker::getInstance()->isLoaded(AnimateEffect::getEffectFileName(kEffect)));
    EXPECT_FLOAT_EQ(effect->getAnimate()->getDuration(), static_cast<float>(kRun));
}

TEST_F(AnimateEffectTest, AMissingEffectGivesNoObject) {
    EXPECT_EQ(AnimateEffect::createWithConfig("NoSuchEffect"), nullptr);
    EXPECT_EQ(AnimateEffect::create("Effect/NoSuchEffect/NoSuchEffect.xml"), nullptr);
    EXPECT_TRUE(loggedContaining("Effect/NoSuchEffect/NoSuchEffect.xml"));
    // A description without "untitle0" (the battle result's sample has others).
    EXPECT_EQ(AnimateEffect::create("Effect/BattleResult/BattleResult.xml"), nullptr);
    EXPECT_FALSE(AnimationPacker::getInstance()->isLoaded("Effect/BattleResult/BattleResult.xml"));
}

TEST_F(AnimateEffectTest, AOneShotWaitsPlaysOnceThenLeavesAndCalls) {
    // In frames of 1/60 s: a delay of 0 or 30 frames, six frames per picture.
    for (const int delayFrames : {0, 30}) {
        SCOPED_TRACE(delayFrames);
        RefPtr<Counter> counter(new Counter());
        // Gives up the reference that new created, which leaves the RefPtr as the owner; the
        // counter is then freed at the end of each round.
        counter->release();
        AnimateEffect* effect = staged();
        ASSERT_NE(effect, nullptr);
        // The finished one-shot removes itself from its parent, so this reference keeps the object
        // valid for the checks after the end.
        RefPtr<AnimateEffect> keep(effect);
        effect->playEffect(false, counter.get(), callfunc_selector(Counter::hit), delayFrames / 60.f);
        stepFrames(1);  // starts the clock
        stepFrames(delayFrames + 5);
        EXPECT_EQ(frameOf(effect), "untitle0_0");
        stepFrames(1);
        EXPECT_EQ(frameOf(effect), "untitle0_1");
        // Past the delay, 5 + 1 + 41 = 47 frames have now run, 0.783 s, so the eighth picture
        // shows and the callback is still due; the next step makes 48 frames, the full 0.8 s.
        stepFrames(48 - 7);
        EXPECT_EQ(frameOf(effect), "untitle0_7");
        EXPECT_NE(effect->getParent(), nullptr);
        EXPECT_EQ(counter->hits, 0);
        stepFrames(1);
        EXPECT_EQ(effect->getParent(), nullptr);
        EXPECT_EQ(counter->hits, 1);
        stepSeconds(1.0);
        EXPECT_EQ(counter->hits, 1);
    }
}

TEST_F(AnimateEffectTest, AOneShotWithoutTargetOnlyLeaves) {
    AnimateEffect* effect = staged();
    ASSERT_NE(effect, nullptr);
    RefPtr<AnimateEffect> keep(effect);
    effect->playEffect(false);
    stepFrames(1);
    stepSeconds(kRun + 0.01);
    EXPECT_EQ(effect->getParent(), nullptr);
    EXPECT_EQ(effect->getPlayer()->numberOfRunningActions(), 0u);
}

TEST_F(AnimateEffectTest, TimesPlaysAndStaysOnTheLastFrameZeroLoops) {
    AnimateEffect* thrice = staged();
    ASSERT_NE(thrice, nullptr);
    thrice->playEffectWithTimes(3);
    AnimateEffect* forever = AnimateEffect::createWithConfig(kEffect);
    ASSERT_NE(forever, nullptr);
    thrice->getParent()->addChild(forever);
    forever->playEffectWithTimes(0);
    stepFrames(1);
    // 1.65 s is 0.05 s into the third run, which spans 1.6 s to 2.4 s; the further 0.8 s below
    // reaches 2.45 s, past its end.
    stepSeconds(2 * kRun + 0.05);
    EXPECT_EQ(frameOf(thrice), "untitle0_0");  // third run
    EXPECT_EQ(thrice->getPlayer()->numberOfRunningActions(), 1u);
    stepSeconds(kRun);
    EXPECT_EQ(thrice->getPlayer()->numberOfRunningActions(), 0u);
    EXPECT_EQ(frameOf(thrice), "untitle0_7");
    EXPECT_NE(thrice->getParent(), nullptr);
    stepSeconds(20 * kRun);
    EXPECT_EQ(forever->getPlayer()->numberOfRunningActions(), 1u);
    EXPECT_NE(forever->getParent(), nullptr);
}

TEST_F(AnimateEffectTest, PlayRestartsButTimesAddsBeside) {
    AnimateEffect* effect = staged();
    ASSERT_NE(effect, nullptr);
    effect->playEffect(true);
    stepFrames(1);
    // 0.35 s falls in the fourth picture's span, 0.3 s to 0.4 s. Had the second playEffect not
    // started over, 0.05 s more would show untitle0_4 instead of untitle0_0.
    stepSeconds(0.35);
    EXPECT_EQ(frameOf(effect), "untitle0_3");
    effect->playEffect(true);
    EXPECT_EQ(effect->getPlayer()->numberOfRunningActions(), 1u);
    stepFrames(1);
    stepSeconds(0.05);
    EXPECT_EQ(frameOf(effect), "untitle0_0");
    effect->playEffectWithTimes(2);
    EXPECT_EQ(effect->getPlayer()->numberOfRunningActions(), 2u);
}

TEST_F(AnimateEffectTest, StopKeepsOrRemovesAndFlipMirrorsTheFrames) {
    AnimateEffect* effect = staged();
    ASSERT_NE(effect, nullptr);
    RefPtr<AnimateEffect> keep(effect);
    effect->setEffectFlipX(true);
    EXPECT_TRUE(effect->getPlayer()->isFlipX());
    effect->playEffect(true);
    effect->stopEffect(false);
    EXPECT_EQ(effect->getPlayer()->numberOfRunningActions(), 0u);
    EXPECT_NE(effect->getParent(), nullptr);
    effect->playEffectWithTimes(0);
    effect->stopEffect(true);
    EXPECT_EQ(effect->getPlayer()->numberOfRunningActions(), 0u);
    EXPECT_EQ(effect->getParent(), nullptr);
}

TEST_F(AnimateEffectTest, ACloneShowsTheSameFramesAndPlaysOnItsOwn) {
    AnimateEffect* effect = staged();
    ASSERT_NE(effect, nullptr);
    AnimateEffect* copy = effect->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(AnimationPacker::getInstance()->isLoaded(AnimateEffect::getEffectFileName(kEffect)))
        << "the file is not read again";
    EXPECT_EQ(frameOf(copy), "untitle0_0");
    EXPECT_EQ(copy->getPlayer()->getParent(), copy);
    EXPECT_FLOAT_EQ(copy->getAnimate()->getDuration(), static_cast<float>(kRun));
    effect->getParent()->addChild(copy);
    copy->playEffect(true);
    stepFrames(1);
    stepSeconds(0.5);
    // Both effects are on the same stage and clock, so the unchanged picture of the first proves
    // that they do not share a playing action.
    EXPECT_NE(frameOf(copy), "untitle0_0");
    EXPECT_EQ(frameOf(effect), "untitle0_0") << "the first effect does not play";
}
