/*
 * Keeps the scene tree and carries calls through it: stage callbacks and drawing run down from a
 * node to its children, while transforms are composed upwards to the root. Child lists stay sorted
 * by z order, and drawing relies on that. Actions and timers live in the director's shared
 * managers under the node's address, and the running flag decides whether they start paused. Stage
 * callbacks may change the tree, so walks that call them use a retained copy of the children.
 * Layers add touch and back key registration, which follows their time on the stage.
 */
#include "engine/core/Node.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/input/TouchDispatcher.h"

namespace engine {

namespace {
// One counter for all parents, advanced by insertChild, so a later insertion gets a higher stamp
// even when the child is only being reordered.
unsigned int g_orderOfArrival = 1;

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actionManager() { return Director::getInstance()->getActionManager(); }

// The children as they are now, each kept alive while we walk them.
std::vector<RefPtr<Node>> snapshot(const Array* children) {
    std::vector<RefPtr<Node>> out;
    out.reserve(children->count());
    for (Ref* r : *children) out.emplace_back(static_cast<Node*>(r));
    return out;
}
}  // namespace

Node* Node::create() { return createAutoreleased<Node>(); }

Node::Node() : m_children(new Array()) {}

Node::~Node() {
    actionManager()->removeAllActionsFromTarget(this);
    scheduler()->unscheduleAllForTarget(this);
    // A child retained elsewhere outlives this node. Its parent pointer is not retained, so it is
    // cleared here before the list is released.
    for (Ref* r : *m_children) static_cast<Node*>(r)->m_parent = nullptr;
    m_children->release();
    if (m_userObject) m_userObject->release();
}

std::string Node::getClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer that the caller owns, hence std::free as the
    // deleter. If it fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Keeps what follows the last "::", so "engine::LayerColor" becomes "LayerColor"; a name
    // without a namespace is returned whole.
    const std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The shorter overloads keep the child's own z order and tag. Both end in the three-argument
// overload, which ignores a null child, so the null tests here only guard the member reads.
void Node::addChild(Node* child) { addChild(child, child ? child->m_zOrder : 0, child ? child->m_tag : kInvalidTag); }

void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->m_tag : kInvalidTag); }

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child || child == this) return;
    // A child is never moved implicitly: it has to leave its old parent first, or the call changes
    // nothing.
    if (child->m_parent) {
        log("addChild: the child already has a parent");
        return;
    }
    child->m_tag = tag;
    child->m_parent = this;
    insertChild(child, zOrder);
    // Runs after the insertion, so the child's callbacks already find their parent and their place
    // in the list. If this node is off the stage, the child enters later, with the parent's own
    // onEnter.
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Places the child before the first sibling with a greater z, or at the end if there is none.
// Equal values therefore keep their order of insertion: adding z 0 to a list of 0, 0, 1 gives
// index 2.
void Node::insertChild(Node* child, int zOrder) {
    child->m_zOrder = zOrder;
    child->m_orderOfArrival = g_orderOfArrival++;
    std::size_t index = m_children->count();
    for (std::size_t i = 0; i < m_children->count(); ++i) {
        if (static_cast<Node*>(m_children->objectAtIndex(i))->m_zOrder > zOrder) {
            index = i;
            break;
        }
    }
    m_children->insertObject(child, index);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    const std::size_t index = m_children->indexOfObject(child);
    if (index != Array::npos) detachChild(child, index, cleanup);
}

void Node::detachChild(Node* child, std::size_t index, bool cleanup) {
    // The list may hold the last reference, and the callbacks below can drop others; this one
    // keeps the child valid until the function returns.
    RefPtr<Node> keep(child);
    if (m_running) {
        // The child leaves the stage and is cleaned up while its parent pointer is still set, so
        // its overrides can still reach the parent.
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->m_parent = nullptr;
    // The stage callbacks may have moved it; remove what is there now.
    const std::size_t now = m_children->indexOfObject(child);
    m_children->removeObjectAtIndex(now != Array::npos ? now : index);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    for (const RefPtr<Node>& child : snapshot(m_children)) {
        // A callback of an earlier sibling may have removed this child or given it to another
        // parent; it is then no longer ours to detach.
        if (child->m_parent != this) continue;
        if (m_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->m_parent = nullptr;
        m_children->removeObject(child.get());
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
    const std::size_t index = m_children->indexOfObject(child);
    if (index == Array::npos) return;
    // Taking the child out of the list drops the list's reference, so it must be held until
    // insertChild puts it back. No stage callbacks run, and the child lands behind siblings of
    // equal z: reordering A to 0 in A, B, C, all at 0, gives B, C, A.
    RefPtr<Node> keep(child);
    m_children->removeObjectAtIndex(index);
    insertChild(child, zOrder);
}

void Node::setZOrder(int z) {
    if (m_parent) {
        m_parent->reorderChild(this, z);
    } else {
        // Without a parent there is no list to sort; the value is used when addChild is called
        // without a z order.
        m_zOrder = z;
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Ref* r : *m_children) {
        Node* child = static_cast<Node*>(r);
        if (child->m_tag == tag) return child;
    }
    return nullptr;
}

Node* Node::getRoot() {
    Node* n = this;
    while (n->m_parent) n = n->m_parent;
    return n;
}

// Gives nullptr when the topmost ancestor is not a Scene, as in a tree not yet added to one.
Scene* Node::getScene() { return dynamic_cast<Scene*>(getRoot()); }

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->m_parent)
        if (!n->m_visible) return false;
    return true;
}

void Node::setUserObject(Ref* object) {
    // Retaining the new object before releasing the old one keeps it alive when both are the same.
    if (object) object->retain();
    if (m_userObject) m_userObject->release();
    m_userObject = object;
}

void Node::setAnchorPoint(const Point& p) {
    m_anchorPoint = p;
    // The anchor in points depends on both the size and the fraction, so each of the two setters
    // recomputes it: 200 by 100 with an anchor of (0.5, 0.5) gives (100, 50).
    m_anchorPointInPoints = Point(m_contentSize.width * p.x, m_contentSize.height * p.y);
}

void Node::setContentSize(const Size& s) {
    m_contentSize = s;
    m_anchorPointInPoints = Point(s.width * m_anchorPoint.x, s.height * m_anchorPoint.y);
}

// Scales, then rotates about the anchor, then moves the anchor to the position. Nothing is cached,
// so the result reflects the current properties at each call.
AffineTransform Node::nodeToParentTransform() const {
    float x = m_position.x;
    float y = m_position.y;
    // Adding the anchor here cancels its subtraction below when scale is 1 and rotation 0, leaving
    // the origin at the position. With a width of 100, anchor 0.5, position 0 and scale 2, x
    // becomes 50 - 100 = -50, so the node spans -50 to 150 and grows about its centre.
    if (m_ignoreAnchorPointForPosition) {
        x += m_anchorPointInPoints.x;
        y += m_anchorPointInPoints.y;
    }
    float cx = 1.f, sx = 0.f;
    if (m_rotation != 0.f) {
        // Rotation is stored clockwise, but the angle of sine and cosine runs counter-clockwise
        // with y pointing up, hence the minus sign.
        const float radians = -m_rotation * static_cast<float>(M_PI) / 180.f;
        cx = std::cos(radians);
        sx = std::sin(radians);
    }
    const Point& ap = m_anchorPointInPoints;
    if (ap.x != 0.f || ap.y != 0.f) {
        // Subtracts the scaled and rotated anchor offset, so that the anchor and not the origin
        // ends up at x, y.
        x += cx * -ap.x * m_scaleX + -sx * -ap.y * m_scaleY;
        y += sx * -ap.x * m_scaleX + cx * -ap.y * m_scaleY;
    }
    AffineTransform t;
    t.a = cx * m_scaleX;
    t.b = sx * m_scaleX;
    t.c = -sx * m_scaleY;
    t.d = cx * m_scaleY;
    t.tx = x;
    t.ty = y;
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // The order matters: the node's own transform comes first, then each ancestor's, from the
    // parent up to the root.
    for (const Node* p = m_parent; p; p = p->m_parent) t = t.concat(p->nodeToParentTransform());
    return t;
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

Rect Node::worldBoundingBox() const {
    return nodeToWorldTransform().apply(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

bool Node::containsWorldPoint(const Point& world) const {
    // Testing in the node's own space keeps the hit area exact for a rotated or scaled node.
    // Visibility plays no part here.
    return Rect(0, 0, m_contentSize.width, m_contentSize.height).containsPoint(convertToNodeSpace(world));
}

// Children enter before this node resumes its own callbacks and counts as running. An action
// started in an override before it calls this is added paused and resumed below.
void Node::onEnter() {
    for (const RefPtr<Node>& child : snapshot(m_children))
        if (child->m_parent == this) child->onEnter();
    resumeSchedulerAndActions();
    m_running = true;
}

void Node::onEnterTransitionDidFinish() {
    for (const RefPtr<Node>& child : snapshot(m_children))
        if (child->m_parent == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    for (const RefPtr<Node>& child : snapshot(m_children))
        if (child->m_parent == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    pauseSchedulerAndActions();
    // Cleared before the children exit, so a child that removes itself in its onExit is not sent
    // the exit callbacks again by detachChild.
    m_running = false;
    for (const RefPtr<Node>& child : snapshot(m_children))
        if (child->m_parent == this) child->onExit();
}

// Leaving the stage only pauses actions and timers; this removes them. A node removed without
// cleanup keeps them and resumes them when it enters again.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    for (const RefPtr<Node>& child : snapshot(m_children)) child->cleanup();
}

void Node::visit() {
    if (!m_visible) return;
    // The children as they stand, each kept alive until the pass is over, on
    // one stack shared by the whole walk: once it has grown, drawing a frame
    // allocates nothing here.
    static std::vector<RefPtr<Node>> stack;
    // Nested visits push above this level's range and shrink back to where they began. They may
    // reallocate the vector, so the walk uses indices instead of iterators.
    const std::size_t first = stack.size();
    for (Ref* r : *m_children) stack.emplace_back(static_cast<Node*>(r));
    const std::size_t end = stack.size();
    std::size_t i = first;
    // The list is sorted, so negative z values come first: with -2, -1, 0, 3 two children are
    // drawn before this node and two after it.
    for (; i < end && stack[i]->m_zOrder < 0; ++i) stack[i]->visit();
    draw();
    for (; i < end; ++i) stack[i]->visit();
    // Drops this level's references but keeps the vector's capacity for the next visit.
    stack.resize(first);
}

Action* Node::runAction(Action* action) {
    // Off the stage the action is added paused, and onEnter resumes it.
    actionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() { actionManager()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { actionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { actionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const {
    return actionManager()->getActionByTag(tag, const_cast<Node*>(this));
}

unsigned int Node::numberOfRunningActions() const {
    return actionManager()->numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    scheduler()->scheduleSelector(selector, this, interval, repeat, delay, !m_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0.f, 0, delay); }

void Node::unschedule(SEL_SCHEDULE selector) { scheduler()->unscheduleSelector(selector, this); }

void Node::unscheduleAllSelectors() { scheduler()->unscheduleAllForTarget(this); }

void Node::scheduleUpdate(int priority) { scheduler()->scheduleUpdateForTarget(this, priority, !m_running); }

void Node::unscheduleUpdate() { scheduler()->unscheduleUpdateForTarget(this); }

void Node::pauseSchedulerAndActions() {
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
}

// Layer

Layer* Layer::create() { return createAutoreleased<Layer>(); }

Layer::Layer() {
    // Set directly, so the anchor in points is not updated until a size or anchor setter runs, as
    // init does.
    m_anchorPoint = Point(0.5f, 0.5f);
    m_ignoreAnchorPointForPosition = true;
}

Layer::~Layer() {
    // Removes the delegate directly, since a virtual call in a destructor would not reach a
    // subclass's override.
    if (m_touchRegistered) Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    if (m_keypadRegistered) Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    setAnchorPoint(Point(0.5f, 0.5f));
    return true;
}

void Layer::onEnter() {
    // Registers before Node::onEnter, so a parent layer reaches the dispatchers ahead of its child
    // layers.
    if (m_touchEnabled) registerWithTouchDispatcher();
    if (m_keypadEnabled) {
        Director::getInstance()->getKeypadDispatcher()->addDelegate(this, m_claimsBackKey);
        m_keypadRegistered = true;
    }
    Node::onEnter();
}

void Layer::onExit() {
    // Tests what was really registered, not what is enabled.
    if (m_touchRegistered) unregisterWithTouchDispatcher();
    if (m_keypadRegistered) {
        Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
        m_keypadRegistered = false;
    }
    Node::onExit();
}

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    if (m_touchMode == TouchMode::OneByOne) {
        // Mode, priority and swallowing are handed over at registration, which is why setTouchMode
        // and setTouchPriority register a live layer again.
        dispatcher->addTargetedDelegate(this, m_touchPriority, m_swallowsTouches);
    } else {
        dispatcher->addStandardDelegate(this, m_touchPriority);
    }
    // onExit and the setters rely on this flag to undo the registration, so an override has to set
    // it too or call this version.
    m_touchRegistered = true;
}

void Layer::unregisterWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    m_touchRegistered = false;
}

void Layer::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    // Off the stage only the wish is stored; onEnter acts on it.
    if (!m_running) return;
    if (enabled) {
        registerWithTouchDispatcher();
    } else if (m_touchRegistered) {
        unregisterWithTouchDispatcher();
    }
}

void Layer::setTouchMode(TouchMode mode) {
    if (m_touchMode == mode) return;
    m_touchMode = mode;
    if (m_touchRegistered) {
        unregisterWithTouchDispatcher();
        registerWithTouchDispatcher();
    }
}

void Layer::setTouchPriority(int priority) {
    if (m_touchPriority == priority) return;
    m_touchPriority = priority;
    if (m_touchRegistered) {
        unregisterWithTouchDispatcher();
        registerWithTouchDispatcher();
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (m_keypadEnabled == enabled) return;
    m_keypadEnabled = enabled;
    if (!m_running) return;
    KeypadDispatcher* dispatcher = Director::getInstance()->getKeypadDispatcher();
    if (enabled) {
        dispatcher->addDelegate(this, m_claimsBackKey);
        m_keypadRegistered = true;
    } else {
        dispatcher->removeDelegate(this);
        m_keypadRegistered = false;
    }
}

void Layer::setClaimsBackKey(bool claims) {
    m_claimsBackKey = claims;
    // An unregistered layer just keeps the flag, which is passed on when it next registers.
    if (m_keypadRegistered) Director::getInstance()->getKeypadDispatcher()->addDelegate(this, claims);
}

// LayerColor

LayerColor* LayerColor::create() { return createAutoreleased<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    // The lambda takes the place of init(), so the colour is known from the first initialisation.
    return createAutoreleasedWith<LayerColor>([&](LayerColor* layer) { return layer->initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createAutoreleasedWith<LayerColor>(
        [&](LayerColor* layer) { return layer->initWithColor(color, width, height); });
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // The qualified call is needed: a plain init() would reach LayerColor::init, which calls back
    // into initWithColor without end.
    if (!Layer::init()) return false;
    m_color = Color3B(color.r, color.g, color.b);
    // Alpha is kept apart from the colour, so setOpacity later changes the fill without touching
    // its RGB.
    m_opacity = color.a;
    // Replaces the window size that Layer::init has just set, and updates the anchor in points
    // with it.
    setContentSize(Size(width, height));
    return true;
}

// Scene

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    m_anchorPoint = Point(0.5f, 0.5f);
    m_ignoreAnchorPointForPosition = true;
    // Comes after the anchor is set, because it derives the anchor in points: a 480 by 320 window
    // gives (240, 160).
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
