#pragma once

namespace engine {
class ControlButton;
class MenuItem;
class Node;
class Ref;
}  // namespace engine

// How a menu button of a feature that is not open yet shows.
enum SYSTEM_OPEN_BUTTON_DISABLE_STYLE {
    SYSTEM_OPEN_BUTTON_DISABLE = 0,         // disabled (enabled once open)
    SYSTEM_OPEN_BUTTON_DISABLE_SELECT = 1,  // disabled, drawn with its selected (greyed) image
    SYSTEM_OPEN_BUTTON_HIDE = 2,            // hidden (shown once open)
};

// Locks the buttons of features the player has not unlocked. A button is
// tied to its feature by its tag: the feature's system id ("OpenUI" of
// "Config/systemopen.txt"), which is also its tutorial button id. Screens
// check their feature buttons once their layout is loaded and again when the
// player's state changes.
class SystemOpenBase {
public:
    SystemOpenBase() {}

    // Applies the style and returns whether the feature is open.
    bool checkSystemOpenWithButton(engine::MenuItem* button, SYSTEM_OPEN_BUTTON_DISABLE_STYLE style);
    // Enables the button exactly when the feature is open, whatever the style.
    bool checkSystemOpenWithControlButton(engine::ControlButton* button, SYSTEM_OPEN_BUTTON_DISABLE_STYLE style);
};

// Gives a screen introduction buttons: a tap opens the explanation pop-up
// with the feature description whose id ("ID" of "Config/uidetail.txt") is
// the button's tag. Screens bind the layout's selector "onIntroPressed" to a
// handler of theirs that calls onIntroPressed.
class SysIntroductionBase {
public:
    SysIntroductionBase() {}

    void onIntroPressed(engine::Ref* sender);
    // The topmost ancestor (the node itself when it has no parent).
    static engine::Node* getRootParent(engine::Node* node);
};
