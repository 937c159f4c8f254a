#pragma once

#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class Scale9Sprite;
class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // The content offset changed.
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
    // A touch the view took ended; with paging the current page is already
    // the one the view settles on.
    virtual void scrollViewTouchEnded(ScrollView*) {}
};

// A window of view size onto a larger container, dragged by touch. The
// container's position is the content offset: (0, 0) shows its lower-left
// corner at the view's lower-left corner, and the offset runs from
// (viewWidth - contentWidth, viewHeight - contentHeight) to (0, 0). Children
// added to the view go into the container, placed by their bottom-left
// corner. setContentSize and getContentSize are the container's size; the
// view's own box is the view size.
//
// Touches: the view takes (priority 0, not swallowing) a touch that begins
// inside its view box while it and all its ancestors are visible. A touch
// that moves more than kDragThreshold becomes a drag and moves the
// container in the allowed direction (past the edges when bounceable; on
// release it slides back in kBounceDuration). Touchable children (layers
// added with addTouchableChild) get the view's touches instead of their own:
// a touch is offered to them, topmost first, when it begins; the one that
// takes it gets its moves and end while it stays a tap, and a cancel when it
// turns into a drag. So taps reach a child's menu while drags scroll.
//
// Extensions: scroll-bar images (a track and a mark along the right edge
// for vertical scrolling, along the bottom for horizontal) that show while
// the content moves and hide themselves kScrollBarHideDelay later, or stay;
// and paging: the view settles on whole view-sized pages, counted from 1.
class ScrollView : public Layer {
public:
    enum class Direction { Horizontal = 0, Vertical = 1, Both = 2 };
    static constexpr float kDragThreshold = 8.f;
    static constexpr float kBounceDuration = 0.15f;
    static constexpr float kScrollBarHideDelay = 0.5f;

    // A 200 x 200 view with its own container.
    static ScrollView* create();
    // Without a container the view makes its own (a plain layer of no size).
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool init() override;
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return m_viewSize; }
    // Replaces the container (its children go with it).
    void setContainer(Node* container);
    Node* getContainer() const { return m_container; }
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;

    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }
    void setBounceable(bool bounceable) { m_bounceable = bounceable; }
    bool isBounceable() const { return m_bounceable; }
    // Off, the view still takes touches for its touchable children, but a
    // moving finger never drags the container: every touch stays a tap.
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    // Draw only inside the view box (scissor); on by default.
    void setClippingToBounds(bool clipping) { m_clipping = clipping; }
    bool isClippingToBounds() const { return m_clipping; }
    bool getChildClipBox(Rect& worldBox) const override;
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }

    // The container's position. Not bounceable, the offset is kept within
    // the limits. Animated, the container slides there in kBounceDuration.
    void setContentOffset(const Point& offset, bool animated = false);
    void setContentOffsetInDuration(const Point& offset, float duration);
    Point getContentOffset() const;
    Point minContainerOffset() const;
    Point maxContainerOffset() const;
    bool isDragging() const { return m_dragging; }
    bool isTouchMoved() const { return m_touchMoved; }
    // The container's scale; tells the delegate.
    void setZoomScale(float scale);
    float getZoomScale() const;

    // Children go into the container.
    void addChild(Node* child) override;
    void addChild(Node* child, int zOrder) override;
    void addChild(Node* child, int zOrder, int tag) override;
    // A layer in the container that gets the view's touches (see above);
    // its own touch registration is turned off.
    void addTouchableChild(Layer* child, int zOrder, int tag);
    void removeTouchableChild(Layer* child);
    const std::vector<RefPtr<Layer>>& getTouchableChildren() const { return m_touchables; }

    // Scroll bars: a track image and a mark image (sprite-frame names, else
    // files). With autoHide they show only while the content moves.
    void setScrollBarImages(const std::string& track, const std::string& mark, bool autoHide = true);
    void setScrollBarAutoHide(bool autoHide);
    bool isScrollBarAutoHide() const { return m_barAutoHide; }
    Scale9Sprite* getScrollBarTrack() const { return m_barTrack; }
    Scale9Sprite* getScrollBarMark() const { return m_barMark; }
    bool isScrollBarShown() const;

    // Paging by view-sized pages along the scroll direction (horizontal
    // unless the direction is vertical). A drag of more than a quarter page
    // goes on to the next page that way; a shorter one stays.
    void setPagingEnabled(bool paging) { m_paging = paging; }
    bool isPagingEnabled() const { return m_paging; }
    unsigned int getPageCount() const;
    // Counted from 1.
    unsigned int getCurrentPage() const;
    void setCurrentPage(unsigned int page, bool animated = false);

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void registerWithTouchDispatcher() override;
    void onExit() override;
    void visit() override;
    void update(float dt) override;

protected:
    bool isHorizontal() const { return m_direction != Direction::Vertical; }
    bool isVertical() const { return m_direction != Direction::Horizontal; }
    Point clampOffset(const Point& offset) const;
    void applyOffset(const Point& offset);
    void settle();
    void startSlide(const Point& target, float duration);
    void didScroll();
    void layoutScrollBars();
    unsigned int pageForOffset(const Point& offset) const;
    Point offsetForPage(unsigned int page) const;
    bool touchInView(Touch* touch) const;

    Size m_viewSize;
    Node* m_container = nullptr;  // child
    Direction m_direction = Direction::Both;
    bool m_bounceable = true;
    bool m_scrollEnabled = true;
    bool m_clipping = true;
    ScrollViewDelegate* m_delegate = nullptr;  // not owned

    // The touch being followed.
    bool m_tracking = false;
    int m_touchId = -1;
    bool m_touchMoved = false;
    bool m_dragging = false;
    Point m_touchStart;
    Point m_offsetAtStart;
    unsigned int m_pageAtStart = 1;
    RefPtr<Layer> m_touchChild;

    std::vector<RefPtr<Layer>> m_touchables;  // pruned when they leave the container

    // A slide of the container (settling, animated offsets, pages).
    bool m_sliding = false;
    Point m_slideFrom;
    Point m_slideTo;
    float m_slideDuration = 0.f;
    float m_slideElapsed = 0.f;

    Scale9Sprite* m_barTrack = nullptr;  // children of the view
    Scale9Sprite* m_barMark = nullptr;
    bool m_barAutoHide = true;
    float m_barIdle = 0.f;

    bool m_paging = false;
    unsigned int m_targetPage = 1;
};

}  // namespace engine
