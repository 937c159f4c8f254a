/*
 * Checks the geometry a progress timer derives from its percentage: the visible rectangle of a bar
 * and the sweep angle of a radial wipe. The last test draws into a RenderTexture and counts stamps
 * to see whether anything was drawn.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/RenderTexture.h"

using namespace engine;

namespace {
class ProgressTimerTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // With an image 200 wide and 20 high, 25 percent across is 50.
        png("bar.png", 200, 20);
    }
};
}  // namespace

TEST_F(ProgressTimerTest, ABarGrowsAwayFromItsMidpoint) {
    ProgressTimer* bar = ProgressTimer::create(Sprite::create("bar.png"));
    ASSERT_NE(bar, nullptr);
    bar->setType(ProgressTimer::Type::Bar);
    EXPECT_EQ(bar->getContentSize(), Size(200, 20));
    // An axis with rate 1 shrinks to the percentage, one with rate 0 stays full. The space left
    // over is split by the midpoint: at midpoint 1 and 25 percent the width is 50 and the start is
    // 1 * (200 - 50) = 150.
    struct Case {
        Point midpoint, rate;
        float percentage;
        Rect shown;
    } cases[] = {
        {{0, 0.5f}, {1, 0}, 25, {0, 0, 50, 20}},                                               // left to right
        {{1, 0.5f}, {1, 0}, 25, {150, 0, 50, 20}},                                             // right to left
        {{0.5f, 0.5f}, {1, 0}, 50, {50, 0, 100, 20}},                                          // from the middle out
        {{0.5f, 0}, {0, 1}, 50, {0, 0, 200, 10}},                                              // bottom up
        {{0.5f, 0.5f}, {1, 1}, 0, {100, 10, 0, 0}},   {{0, 0}, {1, 0}, 150, {0, 0, 200, 20}},  // clamped to 100
    };
    for (const Case& c : cases) {
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percentage);
        EXPECT_EQ(bar->getBarRect(), c.shown) << c.percentage;
    }
    bar->setPercentage(-5);
    EXPECT_EQ(bar->getPercentage(), 0);
}

TEST_F(ProgressTimerTest, ARadialWipeSweepsClockwiseUnlessReversed) {
    ProgressTimer* timer = ProgressTimer::create(Sprite::create("bar.png"));
    EXPECT_EQ(timer->getType(), ProgressTimer::Type::Radial);
    timer->setPercentage(25);
    // A quarter of 360 degrees; reversing changes only the sign.
    EXPECT_FLOAT_EQ(timer->getSweepDegrees(), 90);
    timer->setReverseDirection(true);
    EXPECT_FLOAT_EQ(timer->getSweepDegrees(), -90);
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressTimerTest, DrawsNothingAtZero) {
    ProgressTimer* bar = ProgressTimer::create(Sprite::create("bar.png"));
    bar->setType(ProgressTimer::Type::Bar);
    RenderTexture* canvas = RenderTexture::create(200, 20);
    canvas->begin();
    // The percentage is still at its initial zero, so this visit leaves no stamp and the single
    // one counted below comes from the visit at 60.
    bar->visit();
    bar->setPercentage(60);
    bar->visit();
    canvas->end();
    ASSERT_EQ(canvas->getStamps().size(), 1u);
    EXPECT_EQ(canvas->getStamps()[0].frameName, "bar.png");
}
