/*
 * Builds a modal text pop-up once its layout has loaded and runs its touches by hand. Loading
 * creates the scroll view, and setDescription then looks up a text, estimates its wrapped height,
 * and replaces the label inside that view. The first touch down is offered to both the close menu
 * and the scroll view, and its later phases go to whichever of them took it, matched by touch id.
 * The close item and the back key both end in closePopUp, which removes the container around the
 * pop-up.
 */
#include "Scenes/Town/ExplainScene.h"

#include <cmath>
#include <vector>

#include "Data/GlobalData.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

namespace {

const engine::Color3B kTextColor(95, 204, 198);
constexpr const char* kScrollBar = "Scene/ScrollBar.png";
constexpr const char* kScrollMark = "Scene/ScrollMark.png";

}  // namespace

engine::SEL_MenuHandler ExplainScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", ExplainScene::pressedButton);
    return nullptr;
}

bool ExplainScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_menu", engine::Menu, m_menu);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    return false;
}

void ExplainScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    // The screen below answers the back key too; while shown, only this does.
    setClaimsBackKey(true);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    m_scrollView = engine::ScrollView::create(engine::Size(kViewWidth, kViewHeight));
    if (m_scrollView) {
        m_scrollView->setName("m_scrollView");
        m_scrollView->setDirection(engine::ScrollView::Direction::Vertical);
        m_scrollView->setPosition(kViewX, kViewY);
        m_scrollView->setScrollBarImages(kScrollBar, kScrollMark, true);
        addChild(m_scrollView);
    }
    setDescription(m_descriptionId);
}

void ExplainScene::setDescription(std::uint32_t descriptionId) {
    // Leaves before the id is stored, so a zero id, or a call made before the scroll view exists,
    // changes nothing.
    if (descriptionId == 0 || !m_scrollView) return;
    m_descriptionId = descriptionId;
    const std::string text = GlobalData::sharedData()->getSystemIntroductionInfo(descriptionId).overview;

    // Lines as the text wraps at the view's width less a margin, each as
    // high as the highest.
    const int width = static_cast<int>(m_scrollView->getViewSize().width - kWrapMargin);
    // At a wrap width of 275, a piece measuring 600 across counts as ceil(600 / 275) = 3 lines.
    // With 18 as the greatest height, the label is then made 3 * 18 = 54 high.
    double lines = 0;
    int lineHeight = 0;
    for (const std::string& piece : engine::splitString(text, '\n')) {
        engine::LabelTTF* measure = engine::LabelTTF::create(piece, kFont, kFontSize);
        if (!measure) continue;
        const engine::Size size = measure->getContentSize();
        lines += std::ceil(size.width / static_cast<float>(width));
        if (size.height >= static_cast<float>(lineHeight)) lineHeight = static_cast<int>(size.height);
    }
    const int lineCount = static_cast<int>(lines);

    // The pointer is a plain one to a child of the scroll view, so the old label is taken out
    // before the pointer is overwritten. Otherwise two texts would lie on top of each other.
    if (m_lblText) m_lblText->removeFromParentAndCleanup(true);
    m_lblText = engine::LabelTTF::create(
        text, kFont, kFontSize, engine::Size(static_cast<float>(width), static_cast<float>(lineCount * lineHeight)),
        engine::TextAlignment::Left, engine::VerticalTextAlignment::Top);
    if (!m_lblText) return;
    m_lblText->setName("m_lblText");
    m_lblText->setColor(kTextColor);
    m_lblText->setAnchorPoint(engine::Point(0, 0));
    m_lblText->setPosition(0, 0);
    m_scrollView->addChild(m_lblText);

    const engine::Size view = m_scrollView->getViewSize();
    // The offset set below depends on this height. In a view 148 high, a text 400 high gives 148 -
    // 400 = -252, and one 54 high gives 94; either way the text's top edge meets the view's.
    m_scrollView->setContentSize(engine::Size(view.width, m_lblText->getContentSize().height));
    // The first line at the top of the view.
    m_scrollView->setContentOffset(engine::Point(0, view.height - m_scrollView->getContentSize().height), false);
}

void ExplainScene::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    engine::log("Button tag: %d", item->getTag());
    // The sender is matched by tag and not by pointer, so the close item's tag has to differ from
    // that of any other item bound to this handler.
    if (m_btnClose && item->getTag() == m_btnClose->getTag()) closePopUp();
}

void ExplainScene::keyBackClicked() { closePopUp(); }

void ExplainScene::closePopUp() {
    engine::Node* container = getParent();
    // The parent removes itself from its own parent, so both must exist; a second call after the
    // removal finds none and does nothing.
    if (!container || !container->getParent()) return;
    // Removing the container may drop the last reference to this object while its method is still
    // running.
    engine::RefPtr<ExplainScene> keep(this);
    container->removeFromParentAndCleanup(true);
}

bool ExplainScene::touchBegan(engine::Touch* touch) {
    // Every touch is the pop-up's; only one at a time is handed on.
    if (m_touchId >= 0) return true;
    m_touchId = touch->getID();
    // Both are asked, whatever the other answers, so one touch can press the close item and also
    // drag the text.
    m_bMenuTouched = m_menu && m_menu->touchBegan(touch);
    m_bScrollTouched = m_scrollView && m_scrollView->touchBegan(touch);
    return true;
}

// The id is freed before the last phase is passed on, so the next touch can be followed whatever
// that phase sets off. A second finger has another id and is dropped here, although touchBegan
// claimed it.
template <class F>
void ExplainScene::forward(engine::Touch* touch, bool last, F phase) {
    if (touch->getID() != m_touchId) return;
    if (last) m_touchId = -1;
    // The close item may take the pop-up off the stage on the way.
    engine::RefPtr<ExplainScene> keep(this);
    if (m_bMenuTouched && m_menu) phase(m_menu.get());
    if (m_bScrollTouched && m_scrollView) phase(m_scrollView);
}

void ExplainScene::touchMoved(engine::Touch* touch) {
    forward(touch, false, [touch](engine::Layer* layer) { layer->touchMoved(touch); });
}

void ExplainScene::touchEnded(engine::Touch* touch) {
    forward(touch, true, [touch](engine::Layer* layer) { layer->touchEnded(touch); });
}

void ExplainScene::touchCancelled(engine::Touch* touch) {
    forward(touch, true, [touch](engine::Layer* layer) { layer->touchCancelled(touch); });
}
