/*
 * Adds two variants to the common dialog. The first builds a tick row when it enters the scene; a
 * press flips m_bIsTips and the visible tick together, and the saved setting stays as it was until
 * the caller runs storeSetting. The second only replaces the layout step, sizing the box from the
 * message length and placing the buttons.
 */
#include "Widgets/GoldTipsDialog.h"

#include "Shell/SaveData.h"
#include "engine/base/Log.h"
#include "engine/ui/Label.h"
#include "engine/ui/Scale9Sprite.h"

using namespace engine;

namespace {
// Above the box's buttons (z 10).
constexpr int kTickBoxZOrder = 10;
// One above the tick box, since the mark sits at the same point and must be drawn over it.
constexpr int kTickMarkZOrder = 11;
}  // namespace

GoldTipsDialog* GoldTipsDialog::createWithTitles(const std::string& background, const char* buttonImage,
                                                 const char* secondButtonImage, const std::string& title,
                                                 const std::string& message,
                                                 const std::vector<std::string>& buttonTitles) {
    return createAutoreleased<GoldTipsDialog>(background, buttonImage, secondButtonImage, title, message, buttonTitles);
}

void GoldTipsDialog::onEnter() {
    CFDialog::onEnter();
    // onEnter can run again if the dialog is put back into a scene; an existing tick button shows
    // that the row is there.
    if (m_pTickButton || !m_sprBox) return;  // built once
    const Size box = m_sprBox->getContentSize();
    // A box 300 high puts the row at y 105. With a width of 300 the tick box is placed at x 90 and
    // its label at x 180.
    const float rowY = box.height / 3 + 5;

    LabelTTF* title = LabelTTF::create("", "Helvetica", 20);
    m_pTickButton = ControlButton::create(title, Scale9Sprite::create(kTickBoxImage));
    if (m_pTickButton) {
        m_pTickButton->setTitleForState("", kControlStateNormal);
        m_pTickButton->setTitleTTFSizeForState(20, kControlStateNormal);
        m_pTickButton->addTargetWithActionForControlEvents(this, control_selector(GoldTipsDialog::pressedTickButton),
                                                           kControlEventTouchUpInside);
        m_pTickButton->setPosition(Point(box.width * 0.3f, rowY));
        m_pTickButton->setPreferredSize(Size(32, 31));
        m_sprBox->addChild(m_pTickButton, kTickBoxZOrder);
        // The dialog hands touches only to the buttons of its list.
        m_arrButtons->addObject(m_pTickButton);
    } else {
        log("GoldTipsDialog: no tick box %s", kTickBoxImage);
    }

    LabelTTF* label =
        LabelTTF::create(kTickText, "Helvetica", 20, Size(160, 20), TextAlignment::Left, VerticalTextAlignment::Center);
    label->setPosition(Point(box.width * 0.6f, rowY));
    m_sprBox->addChild(label);

    // The mark is a sprite of its own, so it can be shown and hidden apart from the button. It
    // starts visible to match m_bIsTips being false.
    m_pTickSprite = Sprite::createWithSpriteFrameName(kTickFrame);
    if (m_pTickSprite) {
        m_pTickSprite->setPosition(Point(box.width * 0.3f, rowY));
        m_pTickSprite->setVisible(true);
        m_sprBox->addChild(m_pTickSprite.get(), kTickMarkZOrder);
    } else {
        // The screens' sheets bring the frame; without it the box still works.
        log("GoldTipsDialog: no tick frame %s", kTickFrame);
    }
}

void GoldTipsDialog::storeSetting(coreframework::CFDialog* dialog) {
    // The cast gives null for another kind of dialog and for a null pointer, and the setting then
    // keeps its value. Confirming with the tick untouched stores false; after one press it stores
    // true.
    if (auto* tips = dynamic_cast<GoldTipsDialog*>(dialog))
        SaveData::sharedData()->setGoldTipsEnabled(tips->getIsTips());
    SaveData::sharedData()->save();
}

void GoldTipsDialog::pressedTickButton(Ref*, unsigned int) {
    // The flag is the opposite of the tick: the first press makes it true and hides the mark, the
    // second makes it false and shows it again. It flips even when the mark could not be made.
    m_bIsTips = !m_bIsTips;
    if (m_pTickButton) m_pTickButton->setSelected(m_bIsTips);
    // The tick shows "do not ask again".
    if (m_pTickSprite) m_pTickSprite->setVisible(!m_bIsTips);
}

ResWarTipsDialog* ResWarTipsDialog::createWithTitles(const std::string& background, const char* buttonImage,
                                                     const char* secondButtonImage, const std::string& title,
                                                     const std::string& message,
                                                     const std::vector<std::string>& buttonTitles) {
    return createAutoreleased<ResWarTipsDialog>(background, buttonImage, secondButtonImage, title, message,
                                                buttonTitles);
}

void ResWarTipsDialog::updateDialog() {
    if (!m_sprBox) return;
    // Whole division: a size of 63 counts as 3 lines and gives a box 220 high, while anything
    // below 21 counts as 0 and leaves the least height, 160.
    const int lines = static_cast<int>(m_lblMessage->getString().size() / 21);
    const Size box(300, static_cast<float>(lines * 20 + 160));
    m_sprBox->setContentSize(box);
    m_lblTitle->setPosition(Point(box.width / 2, box.height - 35));
    m_lblMessage->setPosition(Point(box.width / 2, m_sprBox->getPositionY() + box.height / 2));
    const int count = getNumberOfButtons();
    for (int i = 0; i < count; ++i) {
        ControlButton* button = getButton(i);
        button->setPreferredSize(Size(78, 32));
        // Read after the size is set, because the spacing depends on the new width. With a width
        // of 78 in the 300-wide box, the two buttons stand at x 209 and 91, with 40 between their
        // edges. Any other number is stacked up the middle, 50 apart: y 30, 80, 130.
        const float half = button->getContentSize().width / 2;
        if (count == 2)
            // The first button on the right, the second on the left.
            button->setPosition(Point(box.width / 2 + (i == 0 ? half + 20 : -half - 20), 30));
        else
            button->setPosition(Point(box.width / 2, 30.f + 50.f * static_cast<float>(i)));
    }
}
