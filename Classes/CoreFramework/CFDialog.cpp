/*
 * Builds and runs a modal dialog: a dimming layer with a box that holds title, message and
 * buttons. Each added button triggers a new layout of the whole box. Showing adds the layer to a
 * parent and plays a pop-up animation; a button press leads to dismiss, whose closing action
 * removes the dialog. The delegate is told at each stage, and the dismissing flag keeps a choice
 * from being reported twice. As delegates may let go of the dialog, the code holds an extra
 * reference around such calls.
 */
#include "CoreFramework/CFDialog.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Label.h"
#include "engine/ui/Scale9Sprite.h"

using namespace engine;

namespace coreframework {

namespace {
constexpr const char* kTitleFont = "Helvetica-Bold";
constexpr const char* kMessageFont = "Helvetica";
constexpr float kTextSize = 20.f;
constexpr float kMessageWidth = 260.f;
constexpr float kBoxWidth = 350.f;
constexpr std::uint8_t kDimOpacity = 125;
// Puts the buttons above the title and message, which are added without an order of their own.
constexpr int kButtonZOrder = 10;
}  // namespace

CFDialog* CFDialog::createWithTitles(const std::string& background, const char* buttonImage,
                                     const char* secondButtonImage, const std::string& title,
                                     const std::string& message, const std::vector<std::string>& buttonTitles) {
    auto* dialog = new CFDialog();
    std::vector<std::string> first;
    // The first title goes through init and the others are added afterwards, in list order, which
    // is also their button index.
    if (!buttonTitles.empty()) first.push_back(buttonTitles.front());
    if (!dialog->init(background, buttonImage, secondButtonImage, title, message, first)) {
        // Gives up the reference from new; on success autorelease does so later.
        dialog->release();
        return nullptr;
    }
    for (std::size_t i = 1; i < buttonTitles.size(); ++i) dialog->addButton(buttonTitles[i]);
    dialog->autorelease();
    return dialog;
}

CFDialog* CFDialog::showAlert(Node* parent, const std::string& message, CFDialogDelegate* delegate, int tag) {
    if (!parent) parent = Director::getInstance()->getRunningScene();
    if (!parent) {
        log("no running scene for the dialog \"%s\"", message.c_str());
        return nullptr;
    }
    CFDialog* dialog = create(kBackgroundImage, kButtonImage, nullptr, kTitle, message, "OK", nullptr);
    if (!dialog) return nullptr;
    // Has to precede show, which calls the delegate straight away.
    dialog->setDelegate(delegate);
    dialog->setTag(tag);
    dialog->show(parent, Point(0, 0));
    return dialog;
}

CFDialog::CFDialog() : m_arrButtons(Array::create()) {}

bool CFDialog::init(const std::string& background, const char* buttonImage, const char* secondButtonImage,
                    const std::string& title, const std::string& message,
                    const std::vector<std::string>& buttonTitles) {
    if (!initWithColor(Color4B(0, 0, 0, kDimOpacity))) return false;
    setAnchorPoint(Point(0, 0));
    const Size win = Director::getInstance()->getWinSize();

    // A missing background still leaves a working dialog: an empty box.
    m_sprBox = Scale9Sprite::create(background);
    if (!m_sprBox) m_sprBox = Scale9Sprite::create();
    m_sprBox->setAnchorPoint(Point(0.5f, 0.5f));
    addChild(m_sprBox);

    m_lblTitle = LabelTTF::create(title, kTitleFont, kTextSize);
    m_sprBox->addChild(m_lblTitle);
    m_lblMessage = LabelTTF::create(message, kMessageFont, kTextSize, Size(kMessageWidth, win.height),
                                    TextAlignment::Center, VerticalTextAlignment::Center);
    m_sprBox->addChild(m_lblMessage);

    // Without a button image the titles are ignored, and later addButton calls return -1.
    if (buttonImage) {
        m_strButtonImage = buttonImage ? String::create(buttonImage) : nullptr;
        m_strSecondButtonImage = secondButtonImage ? String::create(secondButtonImage) : nullptr;
        for (const std::string& t : buttonTitles) addButton(t);
    }
    // Needed for a dialog without buttons, which has not been laid out by addButton.
    updateDialog();
    return true;
}

int CFDialog::addButton(const std::string& title) {
    if (!m_sprBox) return -1;
    // The count is taken before adding, so the second image goes to the button with index 1 alone;
    // the others use the first image.
    const String* image =
        (m_strSecondButtonImage && m_arrButtons->count() == 1 ? m_strSecondButtonImage : m_strButtonImage).get();
    if (!image) return -1;
    ControlButton* button = ControlButton::create(Scale9Sprite::create(image->getString()));
    if (!button) return -1;
    button->setTitleForState(title, kControlStateNormal);
    button->setTitleTTFSizeForState(kButtonFontSize, kControlStateNormal);
    button->addTargetWithActionForControlEvents(this, control_selector(CFDialog::pressedButton),
                                                kControlEventTouchUpInside);
    m_sprBox->addChild(button, kButtonZOrder);
    m_arrButtons->addObject(button);
    updateDialog();
    return static_cast<int>(m_arrButtons->count()) - 1;
}

std::string CFDialog::buttonTitle(int index) const {
    ControlButton* button = getButton(index);
    return button ? button->getTitleForState(kControlStateNormal) : std::string();
}

int CFDialog::getNumberOfButtons() const { return static_cast<int>(m_arrButtons->count()); }

ControlButton* CFDialog::getButton(int index) const {
    // A negative index would turn into a huge unsigned one, so it is caught before the cast.
    return index < 0 ? nullptr : m_arrButtons->at<ControlButton>(static_cast<std::size_t>(index));
}

void CFDialog::updateDialog() {
    if (!m_sprBox) return;
    const int count = getNumberOfButtons();
    // Estimates the lines at 21 bytes each; size counts bytes, not characters. A 50-byte message
    // counts as 2 extra lines.
    const int lines = static_cast<int>(m_lblMessage->getString().size() / 21);
    // One or two buttons share a single row, otherwise each has its own. With 2 lines and 1 button
    // the box is 40 + 40 + 160 = 240 high.
    const int band = count == 1 || count == 2 ? 40 : 40 * count;
    const Size box(kBoxWidth, static_cast<float>(lines * 20 + band + 160));
    m_sprBox->setContentSize(box);
    m_lblTitle->setPosition(Point(box.width / 2, box.height - 50));
    m_lblMessage->setPosition(Point(box.width / 2, box.height / 2));
    for (int i = 0; i < count; ++i) {
        ControlButton* button = getButton(i);
        if (count == 2) {
            // The first button on the right, the second on the left.
            button->setPreferredSize(Size(110, 40));
            // Half the button width plus 10 to each side: in the 350 wide box the centres are at
            // 240 and 110, with a gap of 20.
            button->setPosition(Point(box.width / 2 + (i == 0 ? 1 : -1) * (55 + 10), 40));
        } else {
            button->setPreferredSize(Size(260, 40));
            // Stacks upward from the bottom at 40, 90, 140, so the first button is the lowest.
            button->setPosition(Point(box.width / 2, 40.f + 50.f * static_cast<float>(i)));
        }
    }
}

void CFDialog::show(Node* parent, const Point& point) {
    if (!parent) return;
    // Lets a dialog that was dismissed before be shown again with working buttons.
    m_bDismissing = false;
    parent->addChild(this, kZOrder);
    const Size win = Director::getInstance()->getWinSize();
    // (0, 0) stands for the middle of the window, so it cannot be used as a real position.
    m_sprBox->setPosition(point == Point(0, 0) ? Point(win.width / 2, win.height / 2) : point);
    if (m_pDelegate) m_pDelegate->willPresentDialog(this);

    // An earlier animated dismissal has faded both labels out.
    m_lblTitle->setOpacity(255);
    m_lblMessage->setOpacity(255);
    stopAllActions();
    setOpacity(0);
    runAction(FadeTo::create(0.3f, kDimOpacity));

    m_sprBox->stopAllActions();
    m_sprBox->setScale(0.8f);
    // Overshoots to 1.1, dips to 0.9 and settles at 1.0 after 0.4 seconds. Only then is
    // didPresentDialog reported; a dismissal before that stops the sequence, and the report with
    // it.
    m_sprBox->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.1f, 0.9f),
                                         ScaleTo::create(0.1f, 1.0f),
                                         CallFunc::create(this, callfunc_selector(CFDialog::showAnimationCallback))));
}

void CFDialog::dismiss(int index, bool animated) {
    m_bDismissing = true;
    stopAllActions();
    m_lblTitle->stopAllActions();
    m_lblMessage->stopAllActions();
    m_sprBox->stopAllActions();
    // The action passes on an object, so the index travels as text and dismissAnimationCallback
    // turns it back into a number.
    CallFuncO* done = CallFuncO::create(this, callfuncO_selector(CFDialog::dismissAnimationCallback),
                                        String::createWithFormat("%d", index));
    if (animated) {
        // The fade-in may have been cut off halfway, so the fade-out starts from the full dimming.
        setOpacity(kDimOpacity);
        runAction(FadeTo::create(0.1f, 0));
        m_lblTitle->runAction(FadeOut::create(0.1f));
        m_lblMessage->runAction(FadeOut::create(0.1f));
        m_sprBox->runAction(Sequence::create(ScaleTo::create(0.1f, 0.8f), done));
    } else {
        // Uses the same final action, so removal and the last report happen in one place for both
        // variants.
        m_sprBox->runAction(done);
    }
    if (m_pDelegate) m_pDelegate->dialogWillDismissWithButtonIndex(this, index);
}

void CFDialog::pressedButton(Ref* sender, unsigned int /*controlEvent*/) {
    // A second tap during the fade-out must not report the choice again.
    if (m_bDismissing) return;
    const std::size_t found = m_arrButtons->indexOfObject(sender);
    const int index = found == Array::npos ? -1 : static_cast<int>(found);
    // The delegate is called inside dismiss and may release the dialog there, yet m_pDelegate is
    // read again afterwards. It hears of the coming dismissal first, then of the click.
    RefPtr<CFDialog> keep(this);
    dismiss(index, true);
    if (m_pDelegate) m_pDelegate->dialogClickedButtonAtIndex(this, index);
}

void CFDialog::showAnimationCallback() {
    if (m_pDelegate) m_pDelegate->didPresentDialog(this);
}

void CFDialog::dismissAnimationCallback(Ref* index) {
    const String* text = dynamic_cast<String*>(index);
    const int buttonIndex = text ? text->intValue() : -1;
    // The parent may hold the last reference.
    RefPtr<CFDialog> keep(this);
    // Comes before the report, so the delegate finds the dialog already off its parent.
    removeFromParentAndCleanup(true);
    if (m_pDelegate) m_pDelegate->dialogDidDismissWithButtonIndex(this, buttonIndex);
}

void CFDialog::onEnter() {
    LayerColor::onEnter();
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

void CFDialog::onExit() {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    LayerColor::onExit();
}

template <class F>
void CFDialog::forEachButton(F f) {
    // A button's handler may dismiss or release the dialog.
    RefPtr<CFDialog> keep(this);
    // Works on a copy with its own references, because a handler may change the button array
    // during the loop.
    std::vector<RefPtr<ControlButton>> buttons;
    for (Ref* b : *m_arrButtons) buttons.emplace_back(static_cast<ControlButton*>(b));
    for (const RefPtr<ControlButton>& b : buttons) f(b.get());
}

bool CFDialog::touchBegan(Touch* touch) {
    forEachButton([touch](ControlButton* b) { b->touchBegan(touch); });
    // Claims touches outside the box as well; with the swallowing registration from onEnter,
    // nothing behind the dialog gets them.
    return true;
}

void CFDialog::touchMoved(Touch* touch) {
    // What a button answered in touchBegan is not kept, so all buttons receive the later events
    // too, even those the touch did not start on.
    forEachButton([touch](ControlButton* b) { b->touchMoved(touch); });
}

void CFDialog::touchEnded(Touch* touch) {
    forEachButton([touch](ControlButton* b) { b->touchEnded(touch); });
}

void CFDialog::touchCancelled(Touch* touch) {
    forEachButton([touch](ControlButton* b) { b->touchCancelled(touch); });
}

}  // namespace coreframework
