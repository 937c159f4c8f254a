/*
 * Plays a short toast in two stages: a 0.4 s scale bounce, then a callback that waits 0.8 s and
 * spends another 0.8 s rising and fading. Showing resets what an earlier run changed, so the toast
 * can be replayed at any moment. The panel and its label are animated separately throughout.
 */
#include "Widgets/TipsDialog.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"

using namespace engine;

namespace {
TipsDialog* g_sharedTips = nullptr;  // retained

Point windowCentre() {
    const Size win = Director::getInstance()->getWinSize();
    return Point(win.width / 2, win.height / 2);
}
}  // namespace

TipsDialog* TipsDialog::sharedTipsDialog(const std::string& text) {
    if (!g_sharedTips) {
        g_sharedTips = create(text);
        if (!g_sharedTips) return nullptr;
        // create returns an autoreleased object, so this reference keeps the toast alive between
        // shows.
        g_sharedTips->retain();
    }
    g_sharedTips->setTipsLabel(text);
    return g_sharedTips;
}

TipsDialog* TipsDialog::sharedTipsDialog(String* text) { return sharedTipsDialog(text ? text->getString() : ""); }

// Clears the global before releasing, so the next shared call makes a new toast. A parent still
// holding this one keeps it alive until it is removed.
void TipsDialog::releaseTipsDialog() {
    TipsDialog* tips = g_sharedTips;
    g_sharedTips = nullptr;
    if (tips) tips->release();
}

TipsDialog* TipsDialog::create(const std::string& text) { return createAutoreleased<TipsDialog>(text); }

bool TipsDialog::init(const std::string& text) {
    // On failure the label is never made, so the toast must not be used.
    if (!initWithFile(kPanelImage)) return false;
    setScale(0.6f);
    setPosition(windowCentre());
    m_pTipsLabel =
        LabelTTF::create(text, kFont, 28, Size(300, 80), TextAlignment::Center, VerticalTextAlignment::Center);
    m_pTipsLabel->setPosition(Point(getContentSize().width / 2, getContentSize().height / 2));
    addChild(m_pTipsLabel);
    setVisible(false);
    return true;
}

void TipsDialog::show(Node* parent) {
    // Leaving the old parent may drop the last reference to an unshared toast; this one holds it
    // until the call ends.
    RefPtr<TipsDialog> keep(this);
    if (getParent()) removeFromParentAndCleanup(true);
    if (parent) parent->addChild(this, kZOrder);
    ++m_nShows;
    setVisible(true);
    setOpacity(255);
    // Leftover moves and fades would fight the new run. Position and opacity are reset too, since
    // a finished run ends 100 higher and transparent.
    stopAllActions();
    m_pTipsLabel->stopAllActions();
    setPosition(windowCentre());
    m_pTipsLabel->setOpacity(255);
    m_pTipsLabel->setPosition(Point(getContentSize().width / 2, getContentSize().height / 2));
    runAction(Sequence::create(ScaleTo::create(0.2f, 0.7f), ScaleTo::create(0.1f, 0.5f), ScaleTo::create(0.1f, 0.6f),
                               CallFunc::create(this, callfunc_selector(TipsDialog::showCallback))));
}

// The label's 20 is measured inside the panel, which is at scale 0.6 by now, so it adds 12 to the
// panel's rise of 100.
void TipsDialog::showCallback() {
    const Point centre = windowCentre();
    runAction(
        Sequence::create(DelayTime::create(0.8f),
                         Spawn::create(MoveTo::create(0.8f, Point(centre.x, centre.y + 100)), FadeOut::create(0.8f))));
    // Opacity does not reach children: the label fades on its own.
    m_pTipsLabel->runAction(Sequence::create(DelayTime::create(0.8f),
                                             Spawn::create(MoveBy::create(0.8f, Point(0, 20)), FadeOut::create(0.8f))));
}

void TipsDialog::hide() {
    if (getParent()) removeFromParentAndCleanup(true);
}

void TipsDialog::setTipsLabel(const std::string& text) { m_pTipsLabel->setString(text); }
