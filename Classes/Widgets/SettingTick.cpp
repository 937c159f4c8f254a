/*
 * Builds a tick box from a control button and a separate mark sprite, and keeps the two in step.
 * Both nodes go on the caller's parent, and the returned struct only carries plain pointers to
 * them, so it must not be used once they are gone.
 */
#include "Widgets/SettingTick.h"

#include <string>

#include "engine/ui/ControlButton.h"
#include "engine/ui/Label.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Sprite.h"

namespace {

constexpr float kTitleSize = 20.f;
const engine::Size kSize(32, 31);

}  // namespace

SettingTick SettingTick::create(engine::Node* parent, int tag, const engine::Point& at, const char* name, bool on,
                                engine::Ref* target, engine::SEL_ControlHandler action) {
    SettingTick tick;
    engine::Scale9Sprite* background = engine::Scale9Sprite::create(kImage);
    engine::LabelTTF* title = engine::LabelTTF::create("", engine::LabelTTF::kDefaultFontName, kTitleSize);
    tick.button = background ? engine::ControlButton::create(title, background) : nullptr;
    if (tick.button) {
        tick.button->setName(name);
        tick.button->setPreferredSize(kSize);
        tick.button->setPosition(at);
        // Nothing here flips the setting on a tap; that is left to the target's handler, through
        // toggle or show.
        tick.button->addTargetWithActionForControlEvents(target, action, engine::kControlEventTouchUpInside);
        parent->addChild(tick.button, kZOrder, tag);
    }
    // A sibling of the button at the same point, drawn above it by the higher z-order.
    tick.mark = engine::Sprite::createWithSpriteFrameName(kMarkFrame);
    if (tick.mark) {
        tick.mark->setName(std::string(name) + "Mark");
        tick.mark->setPosition(at);
        parent->addChild(tick.mark, kMarkZOrder);
    }
    tick.show(on);
    return tick;
}

void SettingTick::show(bool on) const {
    if (button) button->setSelected(on);
    if (mark) mark->setVisible(on);
}
