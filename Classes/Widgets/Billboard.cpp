/*
 * Rolls queued announcement texts across a strip and clips them to its band. startRoll moves the
 * head of the queue into the label and runs it from right to left; moveEndCallback then starts the
 * next text or fades the strip, and removeCallback hides it and makes it ready for reuse. The
 * queue lives in GlobalData and can grow during a roll, so it is looked at again after each text.
 * Drawing is separate: visit computes the scissor box anew for each draw, so the band follows a
 * strip that moves or scales.
 */
#include "Widgets/Billboard.h"

#include <vector>

#include "Data/GlobalData.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/gl/GL.h"

using namespace engine;
using coreframework::CFLabelStroke;

namespace {
// The name the strip has always asked for; the engine draws it as its default font.
const char* const kFontName = "Helvatica";
constexpr float kFontSize = 16.f;

// The head of the queue, "" when it holds no text.
std::string headOf(Array* queue) {
    // A missing queue, an empty one and a head that is not a String all give the same empty text.
    if (!queue || queue->count() == 0) return std::string();
    const auto* text = dynamic_cast<String*>(queue->objectAtIndex(0));
    return text ? text->getString() : std::string();
}
}  // namespace

Billboard* Billboard::create(const std::string& text, const Size& size) {
    return createAutoreleased<Billboard>(text, size);
}

bool Billboard::init(const std::string& text, const Size& size) {
    if (!initWithColor(Color4B(0, 0, 0, 0), size.width, size.height)) return false;
    m_pLabel = CFLabelStroke::create(text, kFontName, kFontSize);
    if (!m_pLabel) return false;
    // With the anchor at the left middle, x is the text's left edge, so a label placed at the
    // strip's width starts just outside the right border.
    m_pLabel->setAnchorPoint(Point(0, 0.5f));
    m_pLabel->setStroke(1, Color3B(0, 0, 0));
    m_pLabel->setPosition(Point(size.width, size.height / 2));
    addChild(m_pLabel);
    m_tClipSize = size;
    return true;
}

void Billboard::startRoll(float seconds, int passes) {
    // Zero or negative passes return before the queue is touched, so no text is lost.
    if (passes < 1) return;
    GlobalData* data = GlobalData::sharedData();
    Array* queue = data->getBillboardStrings();
    if (!queue || queue->count() == 0) return;  // callers test first; nothing to run

    setVisible(true);
    const std::string text = headOf(queue);
    m_pLabel->setString(text);
    log("%s", text.c_str());

    const Size& size = getContentSize();
    const Point start(size.width, size.height / 2);
    // Uses the width of the text just set, so setString has to come first. In a strip 300 wide, a
    // text of 120 runs from 300 to -120, which is 420 units; at 10 s a pass that is 42 units per
    // second, and longer texts move faster.
    const Point end(-m_pLabel->getContentSize().width, size.height / 2);
    m_pLabel->setPosition(start);
    std::vector<FiniteTimeAction*> run;
    for (int pass = 0; pass < passes; ++pass) {
        // Each pass has to jump back first, because the move before it left the label beyond the
        // left edge.
        run.push_back(Place::create(start));
        run.push_back(MoveTo::create(seconds, end));
    }
    run.push_back(CallFunc::create(this, callfunc_selector(Billboard::moveEndCallback)));
    m_pLabel->runAction(Sequence::create(run));

    // The label already has the text, so the entry can go while it is still rolling;
    // moveEndCallback then sees just the texts that wait.
    data->removeBillboardString(-1);
}

void Billboard::moveEndCallback() {
    m_pLabel->stopAllActions();
    Array* queue = GlobalData::sharedData()->getBillboardStrings();
    if (queue && queue->count() > 0) {
        // Follow-up texts use the default pass time and a single pass, whatever the first
        // startRoll was given.
        startRoll(kPassSeconds, 1);
        return;
    }
    // The strip remains visible during the fade, so a caller that tests isVisible does not start a
    // new roll until removeCallback has run.
    runAction(Sequence::create(FadeOut::create(kFadeSeconds),
                               CallFunc::create(this, callfunc_selector(Billboard::removeCallback))));
}

void Billboard::removeCallback() {
    setVisible(false);
    stopAllActions();
    // The fade ended at opacity 0 and startRoll does not set it, so it is put back here for the
    // next roll.
    setOpacity(255);
}

Point Billboard::getPositionWorldPlace(Node* node) {
    Point place;
    // Adds up plain offsets: a strip at (10, 20) in a parent at (100, 50) under a scene at (0, 0)
    // gives (110, 70).
    for (Node* n = node ? node : this; n; n = n->getParent()) {
        place.x += n->getPositionX();
        place.y += n->getPositionY();
    }
    return place;
}

Rect Billboard::getClipRectInFrame() {
    // Both sides must be 0 to mean no clipping; a size with one zero side still clips, to an empty
    // band.
    if (m_tClipSize.width == 0 && m_tClipSize.height == 0) return Rect();
    // The strip's own scale sizes the band; the view's scale and letterbox
    // offset take it into frame pixels.
    const Point place = getPositionWorldPlace();
    // A strip 300 wide with scale 0.5 gives a band 150 wide; the scale of its ancestors does not
    // enter.
    const Rect design(place.x, place.y, m_tClipSize.width * getScaleX(), m_tClipSize.height * getScaleY());
    const Rect frame = Director::getInstance()->getOpenGLView()->designToFrame(design);
    // The casts cut off the fraction, so 10.7 becomes 10, and visit can pass whole pixels to
    // glScissor.
    return Rect(static_cast<float>(static_cast<int>(frame.origin.x)),
                static_cast<float>(static_cast<int>(frame.origin.y)),
                static_cast<float>(static_cast<int>(frame.size.width)),
                static_cast<float>(static_cast<int>(frame.size.height)));
}

void Billboard::visit() {
    if (!isVisible()) return;
    const bool clip = !(m_tClipSize.width == 0 && m_tClipSize.height == 0);
    if (clip) {
        const Rect box = getClipRectInFrame();
        // The box must be in force before the base class draws the strip and its label.
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(box.origin.x), static_cast<GLint>(box.origin.y),
                  static_cast<GLsizei>(box.size.width), static_cast<GLsizei>(box.size.height));
    }
    LayerColor::visit();
    // The scissor test is global GL state; left on, it would also cut whatever is drawn after the
    // strip.
    if (clip) glDisable(GL_SCISSOR_TEST);
}
