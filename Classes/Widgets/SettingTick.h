#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"

namespace engine {
class ControlButton;
class Node;
class Sprite;
}  // namespace engine

// A tick box of the settings pages: a square button whose mark lies over it
// while the setting is on. Both are children of one parent; the mark is
// named after the button, "<name>Mark". A tap calls the target's action
// with the button, whose tag names the setting.
struct SettingTick {
    static constexpr const char* kImage = "Dialog/dlg_btn_tick.png";
    static constexpr const char* kMarkFrame = "Up_Update_TickG.png";
    static constexpr int kZOrder = 10;
    static constexpr int kMarkZOrder = 11;

    engine::ControlButton* button = nullptr;  // a child of the parent, or none
    engine::Sprite* mark = nullptr;           // a child of the parent, or none

    // The tick at `at` on `parent`, shown on or off; either part is left out
    // when its picture cannot be made.
    static SettingTick create(engine::Node* parent, int tag, const engine::Point& at, const char* name, bool on,
                              engine::Ref* target, engine::SEL_ControlHandler action);
    void show(bool on) const;
    // Flips the setting and shows it.
    void toggle(bool& on) const {
        on = !on;
        show(on);
    }
};
