// The starter-pet carousel: swipes inside its window, the endless page
// order, a turn at a time, the clip in frame pixels, and its two ways out.

#include "Scenes/Pets/SelectPetScene.h"
#include "engine/core/Director.h"
#include "engine/gl/GL.h"
#include "scenes/Pets/PetsFixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the pet carousel screen with injected touches and taps, then checks what the layer reports:
// its current tag, page order and position, and the scissor box the GL recorder saw. A test calls
// open() first, which starts the scene and hands back the carousel layer to act on. Turning a page
// takes time, so the tests step 0.35 seconds between turns. The view's frame size is shared state:
// the clip test changes it and TearDown puts 480 x 320 back before the base teardown.
class SelectPetSceneTest : public PetsTest {
protected:
    void TearDown() override {
        engine::View* view = director()->getOpenGLView();
        view->setFrameSize(480, 320);
        view->setDesignResolutionSize(480, 320, engine::View::Policy::ShowAll);
        PetsTest::TearDown();
    }
    // Gives null when the running screen is not a SelectPetScene.
    SelectPetLayer* open() {
        runScreen("SelectPetScene");
        SelectPetScene* s = screen<SelectPetScene>();
        return s ? s->getCarousel() : nullptr;
    }
    void swipe(const engine::Point& from, const engine::Point& to) {
        const int id = touchDown(from);
        touchUp(id, to);
    }
    // The recorded calls are cleared before one frame is drawn, so the box comes from that frame
    // alone. The last scissor call counts, and a frame without one gives a default rectangle.
    engine::Rect drawnScissor() {
        engine::GLRecorder::shared().clearCalls();
        stepFrames(1);
        const auto boxes = engine::GLRecorder::shared().callsOf("scissor");
        if (boxes.empty()) return engine::Rect();
        const std::vector<float>& a = boxes.back().args;
        return engine::Rect(a[0], a[1], a[2], a[3]);
    }
};

TEST_F(SelectPetSceneTest, TheCarouselStartsOnTheMiddlePageOfThree) {
    SelectPetLayer* c = open();
    ASSERT_NE(c, nullptr);
    // The pages lie 350 points apart with tag 2 at x 0 inside the layer, so a layer at x 70 has
    // the middle page at the window's left edge.
    EXPECT_EQ(c->getPosition(), engine::Point(70, 170));
    EXPECT_EQ(c->getCurrentTag(), 2);
    EXPECT_THAT(c->pageOrder(), ElementsAre(1, 2, 3));
    struct Page {
        int tag;
        float x;
        engine::Color3B tint;
    } pages[] = {{1, -350, {255, 255, 255}}, {2, 0, {255, 255, 0}}, {3, 350, {255, 0, 0}}};
    for (const Page& p : pages) {
        engine::Node* page = c->getChildByTag(p.tag);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getPositionX(), p.x);
        ASSERT_EQ(page->getChildrenCount(), 3u);
        auto* centre = dynamic_cast<engine::Sprite*>(page->getChildAt(1));
        EXPECT_EQ(centre->getDisplayFrameName(), SelectPetLayer::kChosenFrame);
        EXPECT_EQ(centre->getPosition(), engine::Point(169.5f, 20));
        EXPECT_EQ(centre->getColor(), p.tint);
    }
}

TEST_F(SelectPetSceneTest, ASwipeOfMoreThan40PointsInsideTheWindowTurnsOnePage) {
    // The cases share one carousel, so each expected tag builds on the case before: 40 points
    // leave it on 2, 41 to the left reach 3, and 41 to the right return to 2. The window spans x
    // 70 to 409 and y 140 to 270, so a touch at x 60 starts outside it and one at y 280 ends
    // outside it.
    struct Case {
        const char* what;
        engine::Point from, to;
        int tag;
    } cases[] = {
        {"40 left", {300, 200}, {260, 200}, 2},    {"41 left", {300, 200}, {259, 200}, 3},
        {"41 right", {259, 200}, {300, 200}, 2},   {"from outside", {60, 150}, {300, 150}, 2},
        {"to outside", {300, 200}, {300, 280}, 2},
    };
    SelectPetLayer* c = open();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        swipe(k.from, k.to);
        EXPECT_EQ(c->getCurrentTag(), k.tag);
        // The turn has to finish first, because a swipe during it would be ignored and the next
        // case would see the wrong page.
        stepSeconds(0.35);
    }
    EXPECT_TRUE(loggedContaining("nothing!"));
    EXPECT_TRUE(loggedContaining("Select pet tag: 3"));
}

TEST_F(SelectPetSceneTest, PagesTurnWithoutEndOneAtATime) {
    SelectPetLayer* c = open();
    std::vector<int> left;
    for (int i = 0; i < 4; ++i) {
        tap(item("m_pageDownBtn"));
        left.push_back(c->getCurrentTag());
        // During the turn another is ignored.
        c->scrollLeft();
        EXPECT_EQ(c->getCurrentTag(), left.back());
        stepSeconds(0.35);
    }
    EXPECT_THAT(left, ElementsAre(3, 1, 2, 3));
    // The layer keeps moving on instead of jumping back when the tags wrap from 3 to 1: four turns
    // take it from 70 to -1330, and the four turns right below bring it back to exactly 70.
    EXPECT_EQ(c->getPositionX(), 70 - 4 * 350.f);
    std::vector<int> right;
    for (int i = 0; i < 4; ++i) {
        tap(item("m_pageUpBtn"));
        right.push_back(c->getCurrentTag());
        stepSeconds(0.35);
    }
    EXPECT_THAT(right, ElementsAre(2, 1, 3, 2));
    EXPECT_EQ(c->getPositionX(), 70.f);
}

TEST_F(SelectPetSceneTest, TheClipIsTheWindowInFramePixelsThroughTheViewsScaleAndLetterbox) {
    struct Case {
        float width, height;
        engine::Rect box;
    } cases[] = {
        {480, 320, {70, 140, 339, 130}},
        {960, 640, {140, 280, 678, 260}},
        {1136, 640, {140 + 88, 280, 678, 260}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        engine::View* view = director()->getOpenGLView();
        view->setFrameSize(c.width, c.height);
        view->setDesignResolutionSize(480, 320, engine::View::Policy::ShowAll);
        open();
        EXPECT_EQ(drawnScissor(), c.box);
        // The scissor test is GL state that outlasts the draw, so leaving it on would clip
        // whatever is drawn next.
        EXPECT_FALSE(engine::GLRecorder::shared().isEnabled(engine::GL_SCISSOR_TEST)) << "off again after the carousel";
    }
}

TEST_F(SelectPetSceneTest, OKGoesToTheTownAndBackToCharacterCreationSendingNothing) {
    // Plain stand-ins: what the town and creation send is not this screen's.
    for (const char* name : {"MainScene", "CreateScene"})
        SceneRegistry::add(name, [name] { return PlaceholderScene::scene(name); });
    // Reads off what was sent up to here, so that the empty check at the end covers only this
    // screen's visits.
    newBodies();
    open();
    tap(item("m_pageDownBtn"));
    stepSeconds(0.35);
    tap(item("m_okBtn"));
    EXPECT_TRUE(awaitScreen("MainScene"));
    open();
    tap(item("m_backBtn"));
    EXPECT_TRUE(awaitScreen("CreateScene"));
    open();
    pressBack();
    EXPECT_TRUE(awaitScreen("CreateScene"));
    EXPECT_THAT(newBodies(), IsEmpty());
}

}  // namespace
