#pragma once

#include <string>

#include "engine/base/String.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"

// The toast: one line on a small panel that pops up at the window centre,
// then rises and fades out, 2.0 s in all. Non-modal; it takes no touches.
// One shared instance serves every screen:
//
//     TipsDialog::sharedTipsDialog("恭喜,升级成功!")->show(this);
//
// A second show while the first runs restarts the animation with the new text.
class TipsDialog : public engine::Sprite {
public:
    static constexpr int kZOrder = 65535;
    static constexpr const char* kPanelImage = "Dialog/dlg_bg.png";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";

    // The shared toast, created on first use and kept for the run; every
    // call sets its text.
    static TipsDialog* sharedTipsDialog(const std::string& text);
    static TipsDialog* sharedTipsDialog(engine::String* text);
    static void releaseTipsDialog();
    // A toast of its own, autoreleased; null on failure.
    static TipsDialog* create(const std::string& text);

    using Sprite::init;
    virtual bool init(const std::string& text);
    // Moves the toast onto `parent` (none: it only leaves its old one) and
    // plays it from the start.
    virtual void show(engine::Node* parent);
    virtual void showCallback();
    // Takes it off its parent.
    virtual void hide();
    virtual void setTipsLabel(const std::string& text);

    engine::LabelTTF* getTipsLabel() const { return m_pTipsLabel; }
    // How many times it was shown: a second show of the same text is a new showing.
    unsigned int getShows() const { return m_nShows; }

private:
    engine::LabelTTF* m_pTipsLabel = nullptr;  // child
    unsigned int m_nShows = 0;
};
