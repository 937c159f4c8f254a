/*
 * Runs a screen with a carousel of three pages that turns endlessly either way. Once the layout is
 * loaded, onNodeLoaded adds the carousel, and a swipe or a page button then ends in scrollLeft or
 * scrollRight. Both wrap the outermost page to the other end of m_pages, slide the whole layer by
 * one page and record the new centre page, while m_bBusy holds off further turns until scrollEnd.
 * The back and OK buttons replace the scene.
 */
#include "Scenes/Pets/SelectPetScene.h"

#include "Shell/SceneManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/gl/GL.h"
#include "engine/ui/SpriteFrame.h"

// ------------------------------------------------------------------ the carousel

SelectPetLayer* SelectPetLayer::create() {
    auto* layer = new SelectPetLayer();
    // A layer that fails init has not been autoreleased yet, so it is deleted directly. A good one
    // goes to the autorelease pool, and the caller has to retain it, as m_carousel does.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SelectPetLayer::init() {
    if (!Layer::init()) return false;
    // Every finger, standard: a swipe is its start and its end.
    setTouchMode(TouchMode::AllAtOnce);
    setTouchEnabled(true);
    // The sheet has to be in the cache before the loop below creates sprites by frame name.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    struct Page {
        int tag;
        float x;
        bool tinted;
        engine::Color3B tint;
    } const pages[] = {{1, -kPageWidth, false, {}}, {2, 0.f, true, {255, 255, 0}}, {3, kPageWidth, true, {255, 0, 0}}};
    // Pages enter m_pages from left to right, matching their x positions. The scroll methods rely
    // on that order: front is leftmost, index 1 is the centre, back is rightmost.
    for (const Page& p : pages) {
        engine::Sprite* page = engine::Sprite::create();
        page->setPosition(p.x, 0.f);
        const struct {
            const char* frame;
            engine::Point at;
            bool centre;
        } pictures[] = {{kNotChosenFrame, {46, 50}, false},
                        {kChosenFrame, {169.5f, 20}, true},
                        {kNotChosenFrame, {293, 50}, false}};
        for (const auto& picture : pictures) {
            engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(picture.frame);
            if (!sprite) continue;
            sprite->setPosition(picture.at);
            if (p.tinted && picture.centre) sprite->setColor(p.tint);
            page->addChild(sprite);
        }
        addChild(page, 1, p.tag);
        m_pages.emplace_back(page);
    }
    return true;
}

// Scales the window into design coordinates, then converts it to the frame pixels that the scissor
// works in.
engine::Rect SelectPetLayer::clipInFrame() const {
    const engine::Rect w = window();
    const engine::Rect design(w.origin.x * getScaleX(), w.origin.y * getScaleY(), w.size.width * getScaleX(),
                              w.size.height * getScaleY());
    return engine::pixelsCovering(engine::Director::getInstance()->getOpenGLView()->designToFrame(design));
}

void SelectPetLayer::visit() {
    if (!isVisible()) return;
    // The clip lasts for this scope, so it cuts off the neighbouring pages while the children are
    // drawn.
    engine::ScissorScope clip(clipInFrame());
    Layer::visit();
}

void SelectPetLayer::touchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    const engine::Point p = touches.front()->getLocation();
    // A touch that begins outside the window leaves m_start unset, so the swipe is ignored when it
    // ends.
    if (window().containsPoint(p)) m_start = p;
}

void SelectPetLayer::touchesEnded(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    const engine::Point p = touches.front()->getLocation();
    if (window().containsPoint(p)) m_end = p;
    // Unset points are (0, 0), outside the window.
    const engine::Point unset;
    if (window().containsPoint(m_start) && window().containsPoint(m_end)) {
        // Positive when the finger moved left: from x 300 to 100 gives 200. A distance of exactly
        // kSwipe does not turn the page.
        const float dx = m_start.x - m_end.x;
        if (dx > kSwipe)
            scrollLeft();
        else if (dx < -kSwipe)
            scrollRight();
        else
            engine::log("nothing!");
    }
    m_start = unset;
    m_end = unset;
}

std::vector<int> SelectPetLayer::pageOrder() const {
    std::vector<int> tags;
    for (const auto& page : m_pages) tags.push_back(page->getTag());
    return tags;
}

void SelectPetLayer::scrollLeft() {
    // The slide's target is computed from the layer's current position, so a turn begun in
    // mid-slide would leave the pages off their grid.
    if (m_bBusy) return;
    m_bBusy = true;
    engine::RefPtr<engine::Sprite> first = m_pages.front();
    m_pages.erase(m_pages.begin());
    // With page width W, pages at -W, 0, W become 0, W, 2W; the layer's slide by -W then shows
    // them at -W, 0, W again. The wrapped page was outside the centre, so its jump goes unseen.
    first->setPositionX(first->getPositionX() + 3 * kPageWidth);
    m_pages.push_back(first);
    runAction(engine::Sequence::createWithTwoActions(
        engine::MoveTo::create(kTurnSeconds, engine::Point(getPositionX() - kPageWidth, getPositionY())),
        engine::CallFunc::create(this, callfunc_selector(SelectPetLayer::scrollEnd))));
    turned();
}

void SelectPetLayer::scrollRight() {
    if (m_bBusy) return;
    m_bBusy = true;
    engine::RefPtr<engine::Sprite> last = m_pages.back();
    m_pages.pop_back();
    // The mirror case: the page at W jumps to -2W before the layer slides right.
    last->setPositionX(last->getPositionX() - 3 * kPageWidth);
    m_pages.insert(m_pages.begin(), last);
    runAction(engine::Sequence::createWithTwoActions(
        engine::MoveTo::create(kTurnSeconds, engine::Point(getPositionX() + kPageWidth, getPositionY())),
        engine::CallFunc::create(this, callfunc_selector(SelectPetLayer::scrollEnd))));
    turned();
}

void SelectPetLayer::turned() {
    // Needs m_pages already reordered. It runs as the slide starts, not when it ends: from 1, 2, 3
    // a left scroll gives 2, 3, 1 and tag 3.
    m_currentTag = m_pages[1]->getTag();
    engine::log("Select pet tag: %d", m_currentTag);
}

void SelectPetLayer::scrollEnd() { m_bBusy = false; }

// ------------------------------------------------------------------ the screen

engine::SEL_MenuHandler SelectPetScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", SelectPetScene::pressedButton);
    return nullptr;
}

bool SelectPetScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_backBtn", engine::MenuItem, m_backBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_okBtn", engine::MenuItem, m_okBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_pageUpBtn", engine::MenuItem, m_pageUpBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_pageDownBtn", engine::MenuItem, m_pageDownBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_explain", engine::Sprite, m_explain);
    return false;
}

void SelectPetScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    m_carousel = SelectPetLayer::create();
    // Without a carousel the screen still works, as pressedButton checks the pointer before
    // scrolling.
    if (!m_carousel) return;
    m_carousel->setPosition(70.f, 170.f);
    addChild(m_carousel.get());
}

void SelectPetScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_backBtn)) {
        keyBackClicked();
    } else if (press.is(m_okBtn)) {
        SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr);
    } else if (press.is(m_pageUpBtn)) {
        // Page up brings in the page on the left, as a swipe to the right does.
        if (m_carousel) m_carousel->scrollRight();
    } else if (press.is(m_pageDownBtn)) {
        if (m_carousel) m_carousel->scrollLeft();
    }
}

void SelectPetScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("CreateScene", true, nullptr); }
