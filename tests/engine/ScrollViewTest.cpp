/*
 * Drives ScrollView by touch and by code and checks its offset, forwarded taps, scroll bars,
 * paging and clipping. The content offset is the container's position in the view, measured from
 * the bottom left: a vertical list shows its top at view height minus content height and its
 * bottom at 0. Most tests start from makeList() and put the view on the stage with runNode before
 * touching it. Offset changes that slide take effect as frames are stepped, so those tests step
 * past kBounceDuration before reading the final place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReceiverFixture.h"
#include "engine/gl/GL.h"
#include "engine/ui/ClippingRectNode.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "support/ScreenTest.h"

using namespace engine;

namespace {

// Counts scroll notices and notes the current page at each release, which shows what the view
// already reports at that moment.
class Watcher : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewTouchEnded(ScrollView* view) override { pages.push_back(view->getCurrentPage()); }
    int scrolls = 0;
    std::vector<unsigned int> pages;
};

class ScrollViewTest : public ReceiverScreenTest {
protected:
    void SetUp() override {
        ReceiverScreenTest::SetUp();
        // The frames are registered by name before a test builds its nodes from them. The cell's
        // size sets the area a tap can hit: 100 x 40 around its centre.
        addSpriteFrame("cell.png", Size(100, 40));
        addSpriteFrame("Scene/ScrollBar.png", Size(6, 20));
        addSpriteFrame("Scene/ScrollMark.png", Size(6, 10));
    }
    // A vertical list: a 150 x 160 view at (100, 50) on a 150 x 400 container
    // showing its top, with one cell menu (tag 7) near the container's top.
    ScrollView* makeList() {
        ScrollView* view = ScrollView::create(Size(150, 160));
        view->setPosition(100, 50);
        view->setDirection(ScrollView::Direction::Vertical);
        view->setContentSize(Size(150, 400));
        // 160 - 400 = -240, the lowest offset, which lines the content's top up with the view's
        // top.
        view->setContentOffset(Point(0, 160 - 400));
        MenuItemImage* cell = MenuItemImage::create("cell.png", "cell.png", receiver, menu_selector(Receiver::pressed));
        cell->setTag(7);
        Menu* menu = Menu::createWithItem(cell);
        // x is 100 + 75 = 175, and y is 50 - 240 + 380 = 190.
        menu->setPosition(75, 380);  // world: (175, 190)
        view->addTouchableChild(menu, 99, 7);
        // A plain pointer that owns nothing: use it while the list is alive.
        item = cell;
        return view;
    }

    MenuItemImage* item = nullptr;
};

TEST_F(ScrollViewTest, ForwardsATapToItsTouchableChildButNotADrag) {
    ScrollView* view = makeList();
    runNode(view);
    const Point onCell(175, 190);
    ASSERT_EQ(centreOf(item), onCell);
    // The menu takes no touches by itself. The view receives them and passes them on, which lets
    // it withdraw a press once a drag begins.
    EXPECT_FALSE(view->getTouchableChildren()[0]->isTouchEnabled());

    tapAt(onCell);
    EXPECT_EQ(receiver->senders, (std::vector<Ref*>{item}));

    // A drag that starts on the cell scrolls the list and presses nothing.
    const int id = touchDown(onCell);
    EXPECT_TRUE(item->isSelected());
    touchMove(id, onCell + Point(0, 5));  // within the threshold: still a tap
    EXPECT_TRUE(item->isSelected());
    // Past the threshold the view takes the touch over and the cell loses its selection, so the
    // release below sends nothing.
    touchMove(id, onCell + Point(0, 40));
    EXPECT_TRUE(view->isDragging());
    EXPECT_FALSE(item->isSelected());
    touchUp(id, onCell + Point(0, 40));
    EXPECT_EQ(receiver->senders.size(), 1u);
    // -240 + 40: the content moves by the finger's whole way, the part within the threshold
    // included.
    EXPECT_EQ(view->getContentOffset(), Point(0, -200));

    // The cell moved with the content; a touch outside the view is not the view's.
    EXPECT_EQ(centreOf(item), Point(175, 230));
    tapAt(Point(175, 230));
    EXPECT_EQ(receiver->senders.size(), 1u);  // outside the view box (50 to 210)
}

TEST_F(ScrollViewTest, WithScrollingOffADragStaysATapOfTheTouchableChild) {
    ScrollView* view = makeList();
    runNode(view);
    view->setScrollEnabled(false);
    const Point onCell(175, 190);
    const int id = touchDown(onCell);
    // The same 40 points that start a drag in the test above.
    touchMove(id, onCell + Point(0, 40));
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(view->getContentOffset(), Point(0, -240)) << "the content stays";
    // The finger returns to the cell before lifting, so the release counts as a press of it.
    touchMove(id, onCell);
    touchUp(id, onCell);
    EXPECT_EQ(receiver->senders, (std::vector<Ref*>{item})) << "the cell still takes its tap";

    view->setScrollEnabled(true);
    // Shows that the switch works both ways: -240 + 40 = -200.
    drag(Point(175, 100), Point(175, 140));
    EXPECT_EQ(view->getContentOffset(), Point(0, -200));
}

TEST_F(ScrollViewTest, ContentOffsetWithAndWithoutAnimation) {
    ScrollView* view = makeList();
    Watcher watcher;
    view->setDelegate(&watcher);
    runNode(view);
    EXPECT_EQ(view->getContentSize(), Size(150, 400));
    EXPECT_EQ(view->getViewSize(), Size(150, 160));
    EXPECT_EQ(view->worldBoundingBox(), Rect(100, 50, 150, 160));
    // View size minus content size: 160 - 400 down, and 0 across since the widths match.
    EXPECT_EQ(view->minContainerOffset(), Point(0, -240));

    view->setContentOffset(Point(0, -100));
    EXPECT_EQ(view->getContentOffset(), Point(0, -100));
    // A jump without animation reports one scroll.
    EXPECT_EQ(watcher.scrolls, 1);

    // The animated form returns with the offset unchanged; the frames stepped below move it.
    view->setContentOffset(Point(0, 0), true);
    EXPECT_EQ(view->getContentOffset(), Point(0, -100));
    stepFrames(4);
    EXPECT_GT(view->getContentOffset().y, -100);
    EXPECT_LT(view->getContentOffset().y, 0);
    // A full duration on top of the four frames already run, so the slide has surely ended.
    stepSeconds(ScrollView::kBounceDuration);
    EXPECT_EQ(view->getContentOffset(), Point(0, 0));

    // Children added to the view go into its container.
    Node* child = Node::create();
    // The arguments after the child are order and tag. The view passes both on to its container,
    // where the tag finds the child.
    view->addChild(child, 3, 42);
    EXPECT_EQ(child->getParent(), view->getContainer());
    EXPECT_EQ(view->getContainer()->getChildByTag(42), child);
}

TEST_F(ScrollViewTest, DragsFollowTheDirectionAndBounceBackFromTheEdges) {
    ScrollView* view = makeList();
    runNode(view);
    // Sideways motion is ignored by a vertical list; past the top edge it
    // follows the finger, then slides back.
    drag(Point(175, 100), Point(250, 190));
    EXPECT_EQ(view->getContentOffset(), Point(0, -150));
    // -150 + 200 = 50, and the finger may pull that far past the limit of 0 because the view
    // bounces.
    drag(Point(175, 100), Point(175, 300));  // 200 up: past the end (0)
    EXPECT_EQ(view->getContentOffset(), Point(0, 50));
    stepSeconds(ScrollView::kBounceDuration);
    EXPECT_EQ(view->getContentOffset(), Point(0, 0));

    // Not bounceable: held within the limits.
    view->setBounceable(false);
    drag(Point(175, 200), Point(175, 60));
    EXPECT_EQ(view->getContentOffset(), Point(0, -140));
    // -140 - 140 would be -280. Without bouncing the offset stops at the minimum of -240.
    drag(Point(175, 200), Point(175, 60));
    EXPECT_EQ(view->getContentOffset(), Point(0, -240));
    // The limits hold for offsets set by code as well as for drags.
    view->setContentOffset(Point(0, -500));
    EXPECT_EQ(view->getContentOffset(), Point(0, -240));
}

TEST_F(ScrollViewTest, ScrollBarsShowWhileTheContentMovesAndHideThemselves) {
    ScrollView* view = makeList();
    view->setScrollBarImages("Scene/ScrollBar.png", "Scene/ScrollMark.png");
    runNode(view);
    ASSERT_NE(view->getScrollBarTrack(), nullptr);
    EXPECT_FALSE(view->isScrollBarShown());
    EXPECT_EQ(view->getScrollBarTrack()->getParent(), view);  // not scrolled with the content

    // At the top of the content the mark stands at the top of the track.
    const int id = touchDown(Point(175, 100));
    // Half a point past the threshold, about the smallest movement that counts as a drag.
    touchMove(id, Point(175, 100.5f + ScrollView::kDragThreshold));
    EXPECT_TRUE(view->isScrollBarShown());
    Scale9Sprite* mark = view->getScrollBarMark();
    EXPECT_FLOAT_EQ(mark->getContentSize().height, 64);  // 160 x 160 / 400
    stepSeconds(1.0);                                    // still held: stays
    EXPECT_TRUE(view->isScrollBarShown());
    touchUp(id, Point(175, 100.5f + ScrollView::kDragThreshold));
    // The hide delay runs from the release, not from the last movement: a second of holding still
    // did not use it up. The extra 0.1 s gets past its end.
    stepSeconds(ScrollView::kScrollBarHideDelay + 0.1);
    EXPECT_FALSE(view->isScrollBarShown());

    // Moving the content by code brings the bar up too, without a touch.
    view->setContentOffset(Point(0, 0));  // the bottom of the content
    EXPECT_TRUE(view->isScrollBarShown());
    // Half the mark's height of 64: its position is its centre, so its lower end stands at the
    // bottom of the track.
    EXPECT_FLOAT_EQ(mark->getPositionY(), 32);

    // Shown all the time when asked so, as long as there is something to scroll.
    view->setScrollBarAutoHide(false);
    stepSeconds(2.0);
    EXPECT_TRUE(view->isScrollBarShown());
    // Content of 100 in a view of 160 leaves nothing to scroll, and that outweighs auto-hide being
    // off.
    view->setContentSize(Size(150, 100));
    EXPECT_FALSE(view->isScrollBarShown());
}

TEST_F(ScrollViewTest, PagesByViewWidth) {
    ScrollView* view = ScrollView::create(Size(400, 150));
    view->setDirection(ScrollView::Direction::Horizontal);
    view->setContentSize(Size(1600, 150));
    view->setPagingEnabled(true);
    Watcher watcher;
    view->setDelegate(&watcher);
    runNode(view);
    // 1600 / 400 = 4. Pages count from 1, and page n lies at offset -(n - 1) x 400.
    EXPECT_EQ(view->getPageCount(), 4u);
    EXPECT_EQ(view->getCurrentPage(), 1u);

    // 150 points against a quarter page of 100, so the view turns to the next page.
    drag(Point(300, 75), Point(150, 75));  // more than a quarter page to the left
    EXPECT_EQ(view->getCurrentPage(), 2u);
    stepSeconds(ScrollView::kBounceDuration);
    EXPECT_EQ(view->getContentOffset(), Point(-400, 0));

    // 50 points is less than the quarter of 100, so the content slides back to page 2.
    drag(Point(300, 75), Point(250, 75));  // a short drag stays
    stepSeconds(ScrollView::kBounceDuration);
    EXPECT_EQ(view->getCurrentPage(), 2u);
    drag(Point(100, 75), Point(350, 75));  // back to the first page
    stepSeconds(ScrollView::kBounceDuration);
    EXPECT_EQ(view->getCurrentPage(), 1u);
    drag(Point(350, 75), Point(100, 75));
    // One entry for each of the four releases, the short drag included. No frame has run since the
    // last one, so the view names the page it is heading for as soon as the finger lifts.
    EXPECT_EQ(watcher.pages, (std::vector<unsigned int>{2, 2, 1, 2}));

    // A page past the end becomes the last one, at -(4 - 1) x 400 = -1200, without a slide.
    view->setCurrentPage(9);
    EXPECT_EQ(view->getCurrentPage(), 4u);
    EXPECT_EQ(view->getContentOffset(), Point(-1200, 0));
}

TEST_F(ScrollViewTest, PagesVerticallyByViewHeightFromTheTop) {
    ScrollView* view = ScrollView::create(Size(150, 100));
    view->setDirection(ScrollView::Direction::Vertical);
    view->setContentSize(Size(150, 400));
    view->setPagingEnabled(true);
    runNode(view);
    EXPECT_EQ(view->getPageCount(), 4u);
    // Vertical pages count from the top, while offset 0 shows the bottom, so a new view stands on
    // its last page.
    EXPECT_EQ(view->getCurrentPage(), 4u);  // at offset 0 the content's bottom shows
    view->setCurrentPage(1);
    // Page 1 is the content's top: 100 - 400 = -300.
    EXPECT_EQ(view->getContentOffset(), Point(0, -300));

    // 40 points up against a quarter page of 25. Pulling the content up uncovers what lies below,
    // so the page number rises and the offset goes from -300 to -200.
    drag(Point(75, 30), Point(75, 70));  // up by more than a quarter page: the next one
    EXPECT_EQ(view->getCurrentPage(), 2u);
    stepSeconds(ScrollView::kBounceDuration);
    EXPECT_EQ(view->getContentOffset(), Point(0, -200));

    // 20 points is under the quarter of 25, so page 2 stays.
    drag(Point(75, 70), Point(75, 50));  // a short drag stays
    stepSeconds(ScrollView::kBounceDuration);
    EXPECT_EQ(view->getCurrentPage(), 2u);
    drag(Point(75, 80), Point(75, 20));  // back to the first page
    stepSeconds(ScrollView::kBounceDuration);
    EXPECT_EQ(view->getCurrentPage(), 1u);
    EXPECT_EQ(view->getContentOffset(), Point(0, -300));
}

TEST_F(ScrollViewTest, DrawsOnlyInsideItsViewBox) {
    ScrollView* view = makeList();
    runNode(view);
    // Drops what was recorded earlier, so the count below is for a single frame.
    GLRecorder::shared().clearCalls();
    stepFrames(1);
    const auto scissors = GLRecorder::shared().callsOf("scissor");
    ASSERT_EQ(scissors.size(), 1u);
    EXPECT_EQ(scissors[0].args, (std::vector<float>{100, 50, 150, 160}));
    // The view turns the scissor test off again after drawing, or nodes drawn later would be cut
    // to its box.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    view->setClippingToBounds(false);
    GLRecorder::shared().clearCalls();
    stepFrames(1);
    EXPECT_TRUE(GLRecorder::shared().callsOf("scissor").empty());
}

TEST_F(ScrollViewTest, TellsTheWorldBoxItClipsItsChildrenToWhileItClips) {
    ScrollView* view = makeList();
    runNode(view);
    Rect box;
    ASSERT_TRUE(view->getChildClipBox(box));
    EXPECT_EQ(box, Rect(100, 50, 150, 160));
    view->setClippingToBounds(false);
    EXPECT_FALSE(view->getChildClipBox(box));
    // A plain node does not clip its children, so it has no box to tell.
    EXPECT_FALSE(Node::create()->getChildClipBox(box));
}

TEST_F(ScrollViewTest, AViewBoxBetweenPixelsKeepsEveryPixelItTouches) {
    ScrollView* view = makeList();
    view->setPosition(100.5f, 50.25f);  // (100.5, 50.25) to (250.5, 210.25)
    runNode(view);
    GLRecorder::shared().clearCalls();
    stepFrames(1);
    const auto scissors = GLRecorder::shared().callsOf("scissor");
    ASSERT_EQ(scissors.size(), 1u);
    // The low corner is rounded down to (100, 50) and the high one up to (251, 211), which makes
    // 151 x 161. Rounding the size on its own would give 150 x 160 and lose the outermost pixels.
    EXPECT_EQ(scissors[0].args, (std::vector<float>{100, 50, 151, 161}));
}

TEST_F(ScrollViewTest, InsideAnotherClipOnlyTheCommonPartIsDrawn) {
    ScrollView* view = makeList();  // (100, 50) to (250, 210)
    ClippingRectNode* outer = ClippingRectNode::create(Rect(0, 0, 200, 100));
    outer->addChild(view);
    runNode(outer);
    GLRecorder::shared().clearCalls();
    stepFrames(1);
    const auto scissors = GLRecorder::shared().callsOf("scissor");
    ASSERT_EQ(scissors.size(), 3u);  // the outer box, the common part, the outer box again
    // The overlap of (0, 0) to (200, 100) with (100, 50) to (250, 210) runs from (100, 50) to
    // (200, 100).
    EXPECT_EQ(scissors[1].args, (std::vector<float>{100, 50, 100, 50}));
    // The inner view puts the outer box back instead of switching the scissor off, so what the
    // outer node draws afterwards is still clipped.
    EXPECT_EQ(scissors[2].args, (std::vector<float>{0, 0, 200, 100}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

}  // namespace
