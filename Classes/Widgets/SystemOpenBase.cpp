/*
 * Decides how buttons of locked features look and respond, and opens explanation pop-ups. Both
 * parts read the button's tag: the lock check as a system type, the introduction as a description
 * id. A wrong tag therefore picks the wrong feature or text.
 */
#include "Widgets/SystemOpenBase.h"

#include "Data/GlobalData.h"
#include "Widgets/WidgetScreens.h"
#include "engine/core/Node.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Menu.h"

using namespace engine;

namespace {
// Needs a non-null button; both callers test for that first.
bool isOpen(const Node* button) {
    return GlobalData::sharedData()->isSystemOpen(static_cast<GLOBAL_SYSTEM_OPEN_TYPE>(button->getTag()));
}

// A disabled item shows its selected image (the designers' greyed look).
void showSelectedWhileDisabled(MenuItem* button) {
    // Runs after setEnabled(false), so the image picked here is the one left showing. Items that
    // are not sprite items, or have no selected image, stop after selected().
    button->selected();
    auto* images = dynamic_cast<MenuItemSprite*>(button);
    if (!images || !images->getSelectedImage()) return;
    for (Node* image : {images->getNormalImage(), images->getSelectedImage(), images->getDisabledImage()})
        if (image) image->setVisible(image == images->getSelectedImage());
}
}  // namespace

bool SystemOpenBase::checkSystemOpenWithButton(MenuItem* button, SYSTEM_OPEN_BUTTON_DISABLE_STYLE style) {
    if (!button) return false;
    const bool open = isOpen(button);
    switch (style) {
        case SYSTEM_OPEN_BUTTON_DISABLE:
            button->setEnabled(open);
            break;
        case SYSTEM_OPEN_BUTTON_DISABLE_SELECT:
            button->setEnabled(open);
            // Unlocking has to undo the selected look that an earlier check may have left.
            if (open)
                button->unselected();
            else
                showSelectedWhileDisabled(button);
            break;
        case SYSTEM_OPEN_BUTTON_HIDE:
            button->setVisible(open);
            break;
        default:
            break;
    }
    return open;
}

bool SystemOpenBase::checkSystemOpenWithControlButton(ControlButton* button, SYSTEM_OPEN_BUTTON_DISABLE_STYLE) {
    if (!button) return false;
    const bool open = isOpen(button);
    button->setEnabled(open);
    return open;
}

void SysIntroductionBase::onIntroPressed(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (!button) return;
    const auto descriptionId = static_cast<std::uint32_t>(button->getTag());
    auto* scene = dynamic_cast<Scene*>(getRootParent(button));
    if (!scene) return;  // not on the stage
    const auto& factory = WidgetScreenHooks::shared().explainScene;
    Scene* holder = factory ? factory() : nullptr;
    // An empty holder, or one whose first child is not an ExplainScreen, is dropped without being
    // shown.
    if (!holder || holder->getChildrenCount() == 0) return;
    auto* explain = dynamic_cast<ExplainScreen*>(holder->getChildAt(0));
    if (!explain) return;
    // The id is set before the holder joins the stage. The holder becomes a child of the current
    // scene instead of replacing it, so the screen beneath stays in place.
    explain->setDescription(descriptionId);
    scene->addChild(holder);
}

Node* SysIntroductionBase::getRootParent(Node* node) { return node ? node->getRoot() : nullptr; }
