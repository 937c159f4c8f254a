#pragma once

#include <climits>
#include <string>

#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/input/Touch.h"

namespace engine {

class Action;
class Scene;

// The scene-graph node. Children are kept ordered by z order, then by the
// order they were added (so "the first child" is well defined), and each is
// retained by its parent.
class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // The class name the screens are known by; by default the dynamic type's
    // unqualified name.
    virtual std::string getClassName() const;

    // Hierarchy.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void reorderChild(Node* child, int zOrder);
    Node* getChildByTag(int tag) const;
    Array* getChildren() const { return m_children; }
    unsigned int getChildrenCount() const { return static_cast<unsigned int>(m_children->count()); }
    Node* getChildAt(std::size_t index) const { return m_children->at<Node>(index); }
    Node* getParent() const { return m_parent; }
    // The topmost ancestor (this node when it has no parent).
    Node* getRoot();
    Scene* getScene();

    // Properties.
    virtual void setPosition(const Point& p) { m_position = p; }
    void setPosition(float x, float y) { setPosition(Point(x, y)); }
    const Point& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Point(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Point(m_position.x, y)); }
    virtual void setAnchorPoint(const Point& p);
    const Point& getAnchorPoint() const { return m_anchorPoint; }
    const Point& getAnchorPointInPoints() const { return m_anchorPointInPoints; }
    virtual void setContentSize(const Size& s);
    virtual const Size& getContentSize() const { return m_contentSize; }
    virtual void setScale(float s) { m_scaleX = m_scaleY = s; }
    float getScale() const { return m_scaleX; }
    virtual void setScaleX(float s) { m_scaleX = s; }
    virtual void setScaleY(float s) { m_scaleY = s; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees) { m_rotation = degrees; }
    float getRotation() const { return m_rotation; }
    virtual void setVisible(bool v) { m_visible = v; }
    bool isVisible() const { return m_visible; }
    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;
    // Opacity and colour do not cascade to children.
    virtual void setOpacity(std::uint8_t o) { m_opacity = o; }
    virtual std::uint8_t getOpacity() const { return m_opacity; }
    virtual void setColor(const Color3B& c) { m_color = c; }
    virtual const Color3B& getColor() const { return m_color; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    int getZOrder() const { return m_zOrder; }
    // Sets the z order through the parent so the order stays sorted.
    void setZOrder(int z);
    // Layers and scenes place their origin at their position whatever the
    // anchor; the anchor still centres scaling and rotation.
    void ignoreAnchorPointForPosition(bool ignore) { m_ignoreAnchorPointForPosition = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }
    Ref* getUserObject() const { return m_userObject; }
    void setUserObject(Ref* object);
    // The name a layout file gave the node (its member name); empty by default.
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

    // Geometry.
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().invert(); }
    Rect boundingBox() const;
    Point convertToNodeSpace(const Point& world) const { return worldToNodeTransform().apply(world); }
    Point convertToWorldSpace(const Point& local) const { return nodeToWorldTransform().apply(local); }
    // The node's content rectangle in world space.
    Rect worldBoundingBox() const;
    // Whether a world point (where a touch is) lies in the content rectangle.
    bool containsWorldPoint(const Point& world) const;
    // The world rectangle the node clips its children's drawing to, when it
    // clips them (false for a node that does not).
    virtual bool getChildClipBox(Rect& /*worldBox*/) const { return false; }

    // Stage callbacks.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and scheduled callbacks, here and in every child.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // Drawing: visit draws children of negative z, then this node, then the
    // others; an invisible node draws nothing of its subtree.
    virtual void visit();
    virtual void draw() {}

    // Actions.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    unsigned int numberOfRunningActions() const;

    // Scheduled callbacks (paused while the node is off the stage).
    void schedule(SEL_SCHEDULE selector, float interval = 0.f, unsigned int repeat = UINT_MAX - 1,
                  float delay = 0.f);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float) {}
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

protected:
    void insertChild(Node* child, int zOrder);
    void detachChild(Node* child, std::size_t index, bool cleanup);

    Point m_position;
    Point m_anchorPoint;
    Point m_anchorPointInPoints;
    Size m_contentSize;
    float m_scaleX = 1.f;
    float m_scaleY = 1.f;
    float m_rotation = 0.f;
    bool m_visible = true;
    std::uint8_t m_opacity = 255;
    Color3B m_color;
    int m_tag = kInvalidTag;
    int m_zOrder = 0;
    unsigned int m_orderOfArrival = 0;
    bool m_ignoreAnchorPointForPosition = false;
    bool m_running = false;
    Node* m_parent = nullptr;  // not retained
    Array* m_children;         // owned
    Ref* m_userObject = nullptr;
    std::string m_name;
};

// A node that can take touches and the back key.
class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static Layer* create();
    Layer();
    ~Layer() override;
    bool init() override;

    void onEnter() override;
    void onExit() override;

    // Touches: while enabled and on the stage the layer is registered with
    // the touch dispatcher, by default as a targeted receiver.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    enum class TouchMode { AllAtOnce, OneByOne };
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return m_touchMode; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    void setSwallowsTouches(bool swallows) { m_swallowsTouches = swallows; }
    bool isSwallowsTouches() const { return m_swallowsTouches; }
    // Subclasses override to register with other settings.
    virtual void registerWithTouchDispatcher();
    virtual void unregisterWithTouchDispatcher();

    // The back key reaches every layer on the stage that enabled it, unless
    // one of them claims it: then the newest claiming layer alone hears it
    // (a pop-up over a screen that answers the back key too).
    virtual void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }
    void setClaimsBackKey(bool claims);
    bool isClaimsBackKey() const { return m_claimsBackKey; }

protected:
    bool m_touchEnabled = false;
    TouchMode m_touchMode = TouchMode::OneByOne;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
    bool m_keypadEnabled = false;
    bool m_claimsBackKey = false;
    bool m_touchRegistered = false;
    bool m_keypadRegistered = false;
};

// A layer filled with a colour; its opacity is the fill's alpha.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);
};

// The root of a running tree.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

}  // namespace engine
