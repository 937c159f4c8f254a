/*
 * Moves a container node behind a fixed view box and derives the pages, bars and limits from the
 * container's position. Drags, jumps, page changes and slides all reach applyOffset, which sets
 * the position, lays out the bars and tells the delegate. A slide is plain state: startSlide
 * records its two ends and update steps between them each frame. touchBegan takes a snapshot of
 * finger, offset and page; touchMoved works from it, and settle compares with it on release.
 * Container and bars are added with Node::addChild, since the view's own addChild forwards to the
 * container.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/gl/GL.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/ui/ImageNames.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine {

namespace {
// Above the container, which is added at 0, so the bars draw over the content.
constexpr int kScrollBarZ = INT_MAX - 1;
}

ScrollView* ScrollView::create() { return createAutoreleased<ScrollView>(); }

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return createAutoreleasedWith<ScrollView>(
        [&](ScrollView* view) { return view->initWithViewSize(viewSize, container); });
}

bool ScrollView::init() { return initWithViewSize(Size(200, 200), nullptr); }

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    if (!container) {
        container = Layer::create();
        container->setContentSize(Size());
    }
    // The container goes in first: the offset, limit and page methods use it without a null check.
    setContainer(container);
    setViewSize(viewSize);
    m_touchPriority = 0;
    m_swallowsTouches = false;
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

// Gives back the references setScrollBarImages took, which are held on top of those the child list
// has.
ScrollView::~ScrollView() {
    if (m_barTrack) m_barTrack->release();
    if (m_barMark) m_barMark->release();
}

void ScrollView::setViewSize(const Size& size) {
    m_viewSize = size;
    // Called on Node by name, because this class's own setContentSize resizes the container
    // instead of the view.
    Node::setContentSize(size);
    layoutScrollBars();
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == m_container) return;
    // Holds the new container while it changes parents: the old container or its present parent
    // may own the only other reference.
    RefPtr<Node> keep(container);
    if (m_container) Node::removeChild(m_container, true);
    // The touchable children lived in the old container, so neither the list nor the child being
    // followed carries over.
    m_touchChild = nullptr;
    m_touchables.clear();
    m_container = container;
    // With the anchor in use and at (0, 0), the position is the container's lower-left corner and
    // scaling leaves that corner in place. The offset arithmetic below depends on both.
    container->ignoreAnchorPointForPosition(false);
    container->setAnchorPoint(Point(0, 0));
    if (container->getParent()) container->removeFromParent();
    Node::addChild(container, 0, container->getTag());
    layoutScrollBars();
}

void ScrollView::setContentSize(const Size& size) {
    if (!m_container) return;  // during Layer::init, before the container exists
    m_container->setContentSize(size);
    layoutScrollBars();
}

// Falls back to the node's own size as long as there is no container.
const Size& ScrollView::getContentSize() const { return m_container ? m_container->getContentSize() : m_contentSize; }

void ScrollView::addChild(Node* child) {
    addChild(child, child ? child->getZOrder() : 0, child ? child->getTag() : kInvalidTag);
}

void ScrollView::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->getTag() : kInvalidTag); }

void ScrollView::addChild(Node* child, int zOrder, int tag) {
    if (!child) return;
    // The container itself must become a child of the view; passing it on would add it to itself.
    if (m_container && child != m_container) {
        m_container->addChild(child, zOrder, tag);
    } else {
        Node::addChild(child, zOrder, tag);
    }
}

void ScrollView::addTouchableChild(Layer* child, int zOrder, int tag) {
    if (!child || !m_container) return;
    m_container->addChild(child, zOrder, tag);
    // Listed only once the container has really become its parent, so a refused child keeps its
    // own touch handling.
    if (child->getParent() != m_container) return;
    child->setTouchEnabled(false);
    m_touchables.emplace_back(child);
}

// Takes the child off the touch list in any case, but out of the tree only while the container is
// still its parent.
void ScrollView::removeTouchableChild(Layer* child) {
    m_touchables.erase(std::remove(m_touchables.begin(), m_touchables.end(), child), m_touchables.end());
    if (m_touchChild == child) m_touchChild = nullptr;
    if (child && child->getParent() == m_container) m_container->removeChild(child, true);
}

// Offsets

Point ScrollView::minContainerOffset() const {
    // The offset at which the content's top right corner meets the view's. A view 200 wide over
    // content 500 wide at scale 2 gives 200 - 1000 = -800; content 100 wide at scale 1 gives +100,
    // so the result is positive when the content is smaller than the view.
    const Size& content = getContentSize();
    return Point(m_viewSize.width - content.width * m_container->getScaleX(),
                 m_viewSize.height - content.height * m_container->getScaleY());
}

Point ScrollView::maxContainerOffset() const { return Point(0, 0); }

Point ScrollView::clampOffset(const Point& offset) const {
    // Content smaller than the view sits at its top-left corner.
    const Point lo = minContainerOffset();
    // The min and max keep the lower bound from passing the upper one, which std::clamp requires.
    // For a lower limit of -300, both axes range over -300 to 0. For +100 (small content), x is
    // pinned to 0, the left edge, and y to 100, which lifts the content to the top.
    const float x = std::clamp(offset.x, std::min(lo.x, 0.f), 0.f);
    const float y = std::clamp(offset.y, lo.y, std::max(lo.y, 0.f));
    return Point(x, y);
}

Point ScrollView::getContentOffset() const { return m_container->getPosition(); }

void ScrollView::setContentOffset(const Point& offset, bool animated) {
    // A bounceable view takes the offset as given, even beyond the limits; nothing pulls it back
    // until a settle.
    const Point target = m_bounceable ? offset : clampOffset(offset);
    if (animated) {
        startSlide(target, kBounceDuration);
    } else {
        // Ends a running slide, or the next update would overwrite the offset set here.
        m_sliding = false;
        applyOffset(target);
    }
}

void ScrollView::setContentOffsetInDuration(const Point& offset, float duration) {
    const Point target = m_bounceable ? offset : clampOffset(offset);
    if (duration <= 0.f) {
        m_sliding = false;
        applyOffset(target);
    } else {
        startSlide(target, duration);
    }
}

void ScrollView::startSlide(const Point& target, float duration) {
    // Starts from where the container is now, so a slide begun during another carries on without a
    // jump.
    m_slideFrom = getContentOffset();
    m_slideTo = target;
    m_slideDuration = duration;
    m_slideElapsed = 0.f;
    m_sliding = true;
    // With nowhere to go the slide is over at once, and the bars' idle time is not held up by it.
    if (m_slideFrom == m_slideTo) m_sliding = false;
}

void ScrollView::applyOffset(const Point& offset) {
    // An unchanged offset neither wakes the bars nor reaches the delegate.
    if (m_container->getPosition() == offset) return;
    m_container->setPosition(offset);
    didScroll();
}

void ScrollView::didScroll() {
    // Reset before the layout, which reads it to decide whether auto-hiding bars show.
    m_barIdle = 0.f;
    layoutScrollBars();
    if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

// The position stays as it is, though the limits, page count and bar mark all change with the
// scale. The idle time is not reset, so zooming alone does not bring back hidden bars.
void ScrollView::setZoomScale(float scale) {
    m_container->setScale(scale);
    layoutScrollBars();
    if (m_delegate) m_delegate->scrollViewDidZoom(this);
}

float ScrollView::getZoomScale() const { return m_container->getScale(); }

// Paging

unsigned int ScrollView::getPageCount() const {
    const Size& content = getContentSize();
    const bool vertical = m_direction == Direction::Vertical;
    const float length =
        vertical ? content.height * m_container->getScaleY() : content.width * m_container->getScaleX();
    const float page = vertical ? m_viewSize.height : m_viewSize.width;
    if (page <= 0.f || length <= page) return 1;
    // A part page counts as a page: 500 / 200 = 2.5 gives 3. The small subtraction keeps rounding
    // noise from adding one, so 2.00001 still gives 2.
    return static_cast<unsigned int>(std::ceil(length / page - 1e-4f));
}

// The page nearest to the offset. Vertical pages count from the top of the content, which is the
// lowest offset: with view 200 and content 600 the limit is -400, so -400 is page 1 and -200 is
// page 2. Horizontal pages count from the left, where x = 0 is page 1 and -200 is page 2.
unsigned int ScrollView::pageForOffset(const Point& offset) const {
    const unsigned int count = getPageCount();
    float index;
    if (m_direction == Direction::Vertical) {
        index = m_viewSize.height > 0 ? (offset.y - minContainerOffset().y) / m_viewSize.height : 0.f;
    } else {
        index = m_viewSize.width > 0 ? -offset.x / m_viewSize.width : 0.f;
    }
    // Signed, because an offset pulled past the first page gives a negative index that must reach
    // the clamp as such.
    const long page = std::lround(index) + 1;
    return static_cast<unsigned int>(std::clamp<long>(page, 1, static_cast<long>(count)));
}

// Changes only the paging axis. The clamp stops a partial last page at the content's edge: with
// view 200 and content 500 wide, page 3 would be at -400 but ends up at -300.
Point ScrollView::offsetForPage(unsigned int page) const {
    const unsigned int count = getPageCount();
    page = std::clamp(page, 1u, count);
    const Point offset = getContentOffset();
    if (m_direction == Direction::Vertical) {
        return clampOffset(Point(offset.x, minContainerOffset().y + static_cast<float>(page - 1) * m_viewSize.height));
    }
    return clampOffset(Point(-static_cast<float>(page - 1) * m_viewSize.width, offset.y));
}

unsigned int ScrollView::getCurrentPage() const {
    // During a slide the container is still between pages, so its position would give the wrong
    // one.
    if (m_paging && m_sliding) return m_targetPage;
    return pageForOffset(getContentOffset());
}

void ScrollView::setCurrentPage(unsigned int page, bool animated) {
    m_targetPage = std::clamp(page, 1u, getPageCount());
    const Point target = offsetForPage(m_targetPage);
    if (animated) {
        startSlide(target, kBounceDuration);
    } else {
        m_sliding = false;
        applyOffset(target);
    }
}

// Chooses where the content comes to rest after a touch. Paging counts from the page at the
// touch's start, so one drag turns at most one page. With a view 200 wide, 50 to the left stays
// and 51 goes on to the next page. Without paging, only an offset outside the limits slides back.
void ScrollView::settle() {
    if (m_paging) {
        const Point moved = getContentOffset() - m_offsetAtStart;
        unsigned int page = m_pageAtStart;
        if (m_direction == Direction::Vertical) {
            // Content dragged upwards has a growing y offset and shows what lies further down,
            // hence the next page; horizontally the next page comes with a falling x.
            if (std::fabs(moved.y) > m_viewSize.height / 4) page = moved.y > 0 ? page + 1 : page - 1;
        } else if (std::fabs(moved.x) > m_viewSize.width / 4) {
            page = moved.x < 0 ? page + 1 : page - 1;
        }
        // Turning back from page 1 gives 0. The upper end is limited by setCurrentPage.
        if (page < 1) page = 1;
        setCurrentPage(page, true);
        return;
    }
    const Point target = clampOffset(getContentOffset());
    if (target != getContentOffset()) startSlide(target, kBounceDuration);
}

// Touches

void ScrollView::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority, false);
    m_touchRegistered = true;
}

// Tested in the node's own space against the view size; getContentSize would give the container's
// size here.
bool ScrollView::touchInView(Touch* touch) const {
    const Point local = convertToNodeSpace(touch->getLocation());
    return Rect(0, 0, m_viewSize.width, m_viewSize.height).containsPoint(local);
}

bool ScrollView::touchBegan(Touch* touch) {
    // One finger at a time: while a touch is followed, further ones are refused.
    if (m_tracking || !isRunning() || !isVisibleInTree() || !touchInView(touch)) return false;
    m_tracking = true;
    m_touchId = touch->getID();
    m_touchMoved = false;
    m_dragging = false;
    m_touchStart = touch->getLocation();
    // Read before the slide is stopped: in a paging slide getCurrentPage returns the target page,
    // so a quick second swipe counts from there.
    m_pageAtStart = getCurrentPage();
    m_sliding = false;  // a finger stops the content where it is
    m_offsetAtStart = getContentOffset();

    // Offer the touch to the touchable children, topmost first.
    m_touchables.erase(std::remove_if(m_touchables.begin(), m_touchables.end(),
                                      [this](const RefPtr<Layer>& c) { return c->getParent() != m_container; }),
                       m_touchables.end());
    m_touchChild = nullptr;
    for (std::size_t i = m_container->getChildrenCount(); i-- > 0;) {
        Node* node = m_container->getChildAt(i);
        auto it = std::find_if(m_touchables.begin(), m_touchables.end(),
                               [node](const RefPtr<Layer>& c) { return c.get() == node; });
        if (it == m_touchables.end() || !node->isVisible()) continue;
        // A copy of the reference keeps the child alive through its handler, which may change the
        // list that the iterator points into.
        RefPtr<Layer> child = *it;
        if (child->touchBegan(touch)) {
            m_touchChild = child;
            break;
        }
    }
    // Taken even when no child wants it, since it may still become a drag.
    return true;
}

void ScrollView::touchMoved(Touch* touch) {
    if (!m_tracking || touch->getID() != m_touchId) return;
    const Point moved = touch->getLocation() - m_touchStart;
    if (!m_dragging) {
        // Only movement along the allowed axes counts, so a sideways move in a vertical view stays
        // a tap. With both axes, (5, 6) has length 7.8 and stays a tap, while (6, 6) has 8.5 and
        // drags.
        const float dx = isHorizontal() ? moved.x : 0.f;
        const float dy = isVertical() ? moved.y : 0.f;
        if (!m_scrollEnabled || std::sqrt(dx * dx + dy * dy) <= kDragThreshold) {
            if (m_touchChild) m_touchChild->touchMoved(touch);
            return;
        }
        m_dragging = true;
        m_touchMoved = true;
        // Taken out of the member before the cancel, so the child gets no further moves or end
        // from this touch.
        if (RefPtr<Layer> child = std::move(m_touchChild)) {
            m_touchChild = nullptr;
            child->touchCancelled(touch);
        }
    }
    // Worked out from the start of the touch instead of step by step, so the content stays under
    // the finger even after a clamp held it back.
    Point offset = m_offsetAtStart;
    if (isHorizontal()) offset.x += moved.x;
    if (isVertical()) offset.y += moved.y;
    applyOffset(m_bounceable ? offset : clampOffset(offset));
}

void ScrollView::touchEnded(Touch* touch) {
    if (!m_tracking || touch->getID() != m_touchId) return;
    // The child's handler or the delegate may drop the last outside reference to the view.
    RefPtr<ScrollView> keep(this);
    m_tracking = false;
    if (RefPtr<Layer> child = std::move(m_touchChild)) {
        m_touchChild = nullptr;
        child->touchEnded(touch);
    }
    // With paging even a tap settles, because touching down may have stopped a slide between two
    // pages. This comes before the delegate call, so that getCurrentPage already gives the target
    // there.
    if (m_dragging || m_paging) settle();
    m_dragging = false;
    if (m_delegate) m_delegate->scrollViewTouchEnded(this);
}

// Ends like touchEnded, but the child gets a cancel and the delegate is not told.
void ScrollView::touchCancelled(Touch* touch) {
    if (!m_tracking || touch->getID() != m_touchId) return;
    m_tracking = false;
    if (RefPtr<Layer> child = std::move(m_touchChild)) {
        m_touchChild = nullptr;
        child->touchCancelled(touch);
    }
    if (m_dragging || m_paging) settle();
    m_dragging = false;
}

void ScrollView::onExit() {
    // If the flag stayed set and the touch's end did not arrive, touchBegan would refuse every
    // later touch.
    m_tracking = false;
    m_dragging = false;
    m_touchChild = nullptr;
    Layer::onExit();
}

// Frames

void ScrollView::update(float dt) {
    if (m_sliding) {
        m_slideElapsed += dt;
        // Linear progress, held at 1; a duration of 0 counts as finished and avoids the division.
        // After 0.05 of 0.15 seconds t is 1/3, so a slide from 0 to -90 is at -30.
        const float t = m_slideDuration > 0.f ? std::min(1.f, m_slideElapsed / m_slideDuration) : 1.f;
        // Cleared before the offset is applied, so a slide that the delegate starts from its
        // callback survives. The last step uses the exact target, free of rounding.
        if (t >= 1.f) m_sliding = false;
        applyOffset(t >= 1.f ? m_slideTo : m_slideFrom + (m_slideTo - m_slideFrom) * t);
    }
    // Idle time runs only while visible bars are at rest; a finger holding a drag keeps them
    // shown.
    if (m_barTrack && m_barAutoHide && m_barTrack->isVisible() && !m_dragging && !m_sliding) {
        m_barIdle += dt;
        if (m_barIdle >= kScrollBarHideDelay) {
            m_barTrack->setVisible(false);
            m_barMark->setVisible(false);
        }
    }
}

bool ScrollView::getChildClipBox(Rect& worldBox) const {
    if (!m_clipping) return false;
    // The same box visit clips the drawing to; change both together.
    worldBox = worldBoundingBox();
    return true;
}

void ScrollView::visit() {
    if (!m_visible) return;
    if (!m_clipping) {
        Layer::visit();
        return;
    }
    // The clip lasts as long as this object, so it must stay in scope until the children are
    // drawn.
    ScissorScope clip(pixelsCovering(Director::getInstance()->getOpenGLView()->designToFrame(worldBoundingBox())));
    Layer::visit();
}

// Scroll bars

void ScrollView::setScrollBarImages(const std::string& track, const std::string& mark, bool autoHide) {
    // The old bars go first, so a failed call below leaves the view without bars.
    for (Scale9Sprite** bar : {&m_barTrack, &m_barMark}) {
        if (!*bar) continue;
        Node::removeChild(*bar, true);
        (*bar)->release();
        *bar = nullptr;
    }
    Scale9Sprite* trackSprite = scale9SpriteForImage(track);
    Scale9Sprite* markSprite = scale9SpriteForImage(mark);
    // Track and mark exist together or not at all; the other methods test just the track and then
    // use both.
    if (!trackSprite || !markSprite) return;
    m_barTrack = trackSprite;
    m_barMark = markSprite;
    m_barTrack->retain();
    m_barMark->retain();
    m_barAutoHide = autoHide;
    Node::addChild(m_barTrack, kScrollBarZ, kInvalidTag);
    Node::addChild(m_barMark, kScrollBarZ, kInvalidTag);
    // Counts as already idle, so auto-hiding bars stay hidden until the first scroll.
    m_barIdle = kScrollBarHideDelay;
    layoutScrollBars();
    if (autoHide) {
        m_barTrack->setVisible(false);
        m_barMark->setVisible(false);
    }
}

void ScrollView::setScrollBarAutoHide(bool autoHide) {
    m_barAutoHide = autoHide;
    // Turning auto-hide on therefore hides the bars at once, and turning it off shows them if
    // there is something to scroll.
    m_barIdle = kScrollBarHideDelay;
    layoutScrollBars();
}

bool ScrollView::isScrollBarShown() const { return m_barTrack && m_barTrack->isVisible(); }

void ScrollView::layoutScrollBars() {
    if (!m_barTrack || !m_container) return;
    const Size& content = getContentSize();
    // A view scrolling both ways gets the vertical bar, whereas paging treats that direction as
    // horizontal.
    const bool vertical = m_direction != Direction::Horizontal;
    const float viewLength = vertical ? m_viewSize.height : m_viewSize.width;
    const float contentLength =
        vertical ? content.height * m_container->getScaleY() : content.width * m_container->getScaleX();
    const bool scrollable = contentLength > viewLength && viewLength > 0.f;

    const Size trackOriginal = m_barTrack->getOriginalSize();
    const Size markOriginal = m_barMark->getOriginalSize();
    const Point lo = minContainerOffset();
    const Point offset = getContentOffset();
    if (vertical) {
        m_barTrack->setPreferredSize(Size(trackOriginal.width, m_viewSize.height));
        m_barTrack->setPosition(m_viewSize.width - trackOriginal.width / 2, m_viewSize.height / 2);
        // The mark takes the share of the track that the view takes of the content: view 200 over
        // content 800 gives 200 * 200 / 800 = 50. It is no shorter than its image and no longer
        // than the view.
        const float markLength =
            std::min(viewLength,
                     std::max(markOriginal.height, scrollable ? viewLength * viewLength / contentLength : viewLength));
        m_barMark->setPreferredSize(Size(markOriginal.width, markLength));
        // The top of the content shows at the lowest offset.
        const float range = -lo.y;
        // The fraction scrolled down from the top. With view 200, content 800 and a mark of 50,
        // the lowest offset is -600; an offset of -150 gives 450 / 600 = 0.75 and a mark position
        // of 200 - 25 - 0.75 * 150 = 62.5. The clamp keeps the mark on the track during a bounce.
        const float f = scrollable && range > 0.f ? std::clamp((offset.y - lo.y) / range, 0.f, 1.f) : 0.f;
        m_barMark->setPosition(m_viewSize.width - trackOriginal.width / 2,
                               m_viewSize.height - markLength / 2 - f * (m_viewSize.height - markLength));
    } else {
        m_barTrack->setPreferredSize(Size(m_viewSize.width, trackOriginal.height));
        m_barTrack->setPosition(m_viewSize.width / 2, trackOriginal.height / 2);
        const float markLength =
            std::min(viewLength,
                     std::max(markOriginal.width, scrollable ? viewLength * viewLength / contentLength : viewLength));
        m_barMark->setPreferredSize(Size(markLength, markOriginal.height));
        const float range = -lo.x;
        // Runs from the left: with the same sizes an offset of -150 gives 0.25, and the mark sits
        // at 25 + 0.25 * 150 = 62.5.
        const float f = scrollable && range > 0.f ? std::clamp(-offset.x / range, 0.f, 1.f) : 0.f;
        m_barMark->setPosition(markLength / 2 + f * (m_viewSize.width - markLength), trackOriginal.height / 2);
    }
    const bool show = scrollable && (!m_barAutoHide || m_barIdle < kScrollBarHideDelay);
    m_barTrack->setVisible(show);
    m_barMark->setVisible(show);
}

}  // namespace engine
