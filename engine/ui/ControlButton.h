#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Selectors.h"
#include "engine/core/Node.h"

namespace engine {

class LabelTTF;
class Scale9Sprite;

// Control events; each is delivered with the touch that causes it.
enum ControlEvent : unsigned int {
    kControlEventTouchDown = 1,         // a touch began inside
    kControlEventTouchDragInside = 2,   // it moved inside
    kControlEventTouchDragOutside = 4,  // it moved outside
    kControlEventTouchDragEnter = 8,    // it moved from outside to inside
    kControlEventTouchDragExit = 16,    // it moved from inside to outside
    kControlEventTouchUpInside = 32,    // it ended inside
    kControlEventTouchUpOutside = 64,   // it ended outside
    kControlEventTouchCancel = 128,     // it was cancelled
    kControlEventValueChanged = 256,
};

// Control states; a control is in exactly one at a time.
enum ControlState : unsigned int {
    kControlStateNormal = 1,
    kControlStateHighlighted = 2,  // a touch rests on it
    kControlStateDisabled = 4,
    kControlStateSelected = 8,
};

// A touchable control that sends its events to targets. It takes touches
// (priority 0, swallowing) that begin inside its box while it is enabled and
// it and all its ancestors are visible. The touch handlers may also be
// called directly (dialogs hand their touches to their buttons); a control
// only answers the moves and end of a touch it began with.
class Control : public Layer {
public:
    bool init() override;

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // Disabled, else selected, else highlighted, else normal.
    ControlState getState() const;

    // Every event bit of `events` is sent to the target's action, in the
    // order the targets were added. A target and action pair added twice
    // for an event is called once. Targets are not retained.
    void addTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, unsigned int events);
    void removeTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, unsigned int events);
    // Calls the actions for each event bit, lowest first, with this control and the event.
    void sendActionsForControlEvents(unsigned int events);

    // Whether the touch lies in the control's box.
    bool isTouchInside(Touch* touch) const;

protected:
    // Called whenever the state may have changed.
    virtual void needsLayout() {}

    struct Action {
        Ref* target;
        SEL_ControlHandler action;
        unsigned int events;
    };
    std::vector<Action> m_actions;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
};

// A button: a nine-patch background and a title label, both per state (a
// state without its own falls back to the normal state's). Its size is the
// preferred size when one is set, else the title's size plus margins; every
// background takes that size. It reports touch-down (1) when a touch begins
// on it, drag events while the touch moves, and touch-up-inside (32) or
// touch-up-outside (64) when the touch ends, touch-cancel (128) when it is
// cancelled.
class ControlButton : public Control {
public:
    static constexpr float kMarginH = 8.f;
    static constexpr float kMarginV = 2.f;

    // An empty button (no title, a blank background).
    static ControlButton* create();
    // nullptr when there is no background (an image that could not be loaded).
    static ControlButton* create(Scale9Sprite* background);
    static ControlButton* create(LabelTTF* title, Scale9Sprite* background);
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    bool init() override;
    virtual bool initWithLabelAndBackgroundSprite(LabelTTF* title, Scale9Sprite* background);
    ~ControlButton() override;

    // Titles.
    virtual void setTitleForState(const std::string& title, ControlState state);
    // The state's title, the normal one when it has none.
    std::string getTitleForState(ControlState state) const;
    // The title shown now.
    const std::string& getCurrentTitle() const { return m_currentTitle; }
    virtual void setTitleColorForState(const Color3B& color, ControlState state);
    Color3B getTitleColorForState(ControlState state) const;
    virtual void setTitleTTFForState(const std::string& fontName, ControlState state);
    std::string getTitleTTFForState(ControlState state) const;
    virtual void setTitleTTFSizeForState(float size, ControlState state);
    float getTitleTTFSizeForState(ControlState state) const;
    LabelTTF* getTitleLabel() const { return m_titleLabel; }

    // Backgrounds.
    virtual void setBackgroundSpriteForState(Scale9Sprite* sprite, ControlState state);
    // nullptr when the state has none of its own.
    Scale9Sprite* getBackgroundSpriteForState(ControlState state) const;
    // The background shown now.
    Scale9Sprite* getBackgroundSprite() const { return m_backgroundSprite; }

    // A zero size means "as the title needs".
    virtual void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return m_preferredSize; }
    // Grow to 1.1 while pressed (off by default).
    void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }
    bool getZoomOnTouchDown() const { return m_zoomOnTouchDown; }
    bool isPushed() const { return m_pushed; }

    void setOpacity(std::uint8_t opacity) override;
    void setColor(const Color3B& color) override;

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;

protected:
    void needsLayout() override;
    bool hasTouch(Touch* touch) const { return m_pushed && touch && touch->getID() == m_touchId; }

    LabelTTF* m_titleLabel = nullptr;            // child
    Scale9Sprite* m_backgroundSprite = nullptr;  // the shown one; a child
    std::map<unsigned int, std::string> m_titles;
    std::map<unsigned int, Color3B> m_titleColors;
    std::map<unsigned int, std::string> m_titleFonts;
    std::map<unsigned int, float> m_titleFontSizes;
    std::map<unsigned int, Scale9Sprite*> m_backgrounds;  // retained children, hidden unless shown
    std::string m_currentTitle;
    Size m_preferredSize;
    bool m_zoomOnTouchDown = false;
    bool m_pushed = false;
    int m_touchId = -1;
    bool m_inLayout = false;
};

}  // namespace engine
