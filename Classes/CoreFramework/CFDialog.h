#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Ref.h"
#include "engine/base/String.h"
#include "engine/core/Node.h"

namespace engine {
class ControlButton;
class LabelTTF;
class Scale9Sprite;
}  // namespace engine

namespace coreframework {

class CFDialog;

// What a dialog tells about its steps; every operation is empty by default.
class CFDialogDelegate {
public:
    // A button was pressed; its dismissal has started.
    virtual void dialogClickedButtonAtIndex(CFDialog* /*dialog*/, int /*index*/) {}
    // show() begins.
    virtual void willPresentDialog(CFDialog* /*dialog*/) {}
    // The pop-in animation ended.
    virtual void didPresentDialog(CFDialog* /*dialog*/) {}
    // dismiss() begins.
    virtual void dialogWillDismissWithButtonIndex(CFDialog* /*dialog*/, int /*index*/) {}
    // The dialog has left its parent.
    virtual void dialogDidDismissWithButtonIndex(CFDialog* /*dialog*/, int /*index*/) {}

protected:
    ~CFDialogDelegate() = default;
};

// The modal alert: a window-sized dim layer (black at 125) with a nine-patch
// box in the middle holding a title, a message and buttons. While on the
// stage it takes every touch first (priority -129, swallowing) and hands it
// to its own buttons only, so nothing below it, menus included, can be used.
//
// One press tells the delegate dialogWillDismissWithButtonIndex, then
// dialogClickedButtonAtIndex, and 0.1 s later dialogDidDismissWithButtonIndex
// once the dialog has left its parent. Once a dismissal has started, presses
// are ignored, so a double tap is reported once.
//
// Buttons are numbered in the order they were added. With exactly two, the
// first (index 0) stands on the right and the second on the left; otherwise
// they stand one above the other, the first at the bottom.
class CFDialog : public engine::LayerColor {
public:
    static constexpr int kZOrder = 2147483647;
    static constexpr int kTouchPriority = -129;
    static constexpr float kButtonFontSize = 20.f;
    // The usual dialog: its pictures and its title.
    static constexpr const char* kBackgroundImage = "Dialog/dlg_bg.png";
    static constexpr const char* kButtonImage = "Dialog/dlg_btn_other.png";
    static constexpr const char* kSecondButtonImage = "Dialog/dlg_btn_default.png";
    static constexpr const char* kTitle = "提示";

    // A new autoreleased dialog, or nullptr when it cannot be made. The
    // button titles follow the message and end with the first nullptr, e.g.
    // create("Dialog/dlg_bg.png", "Dialog/dlg_btn_other.png", nullptr, "提示", text, "OK", nullptr).
    // Without a button image (nullptr) no button is added.
    template <class... Titles>
    static CFDialog* create(const std::string& background, const char* buttonImage, const char* secondButtonImage,
                            const std::string& title, const std::string& message, const Titles&... titles) {
        return createWithTitles(background, buttonImage, secondButtonImage, title, message, collectTitles(titles...));
    }
    // The usual dialog titled "提示" with its buttons, e.g.
    // createPrompt("是否退出程序？", "是", "否", nullptr).
    template <class... Titles>
    static CFDialog* createPrompt(const std::string& message, const Titles&... titles) {
        return create(kBackgroundImage, kButtonImage, kSecondButtonImage, kTitle, message, titles...);
    }
    static CFDialog* createWithTitles(const std::string& background, const char* buttonImage,
                                      const char* secondButtonImage, const std::string& title,
                                      const std::string& message, const std::vector<std::string>& buttonTitles);
    // The one-button alert: "提示" over `message` and an "OK" button in the
    // usual dialog images, with `delegate` and `tag`, shown centred on
    // `parent` (the running scene for nullptr). The shown dialog, or nullptr
    // when it cannot be made or there is nothing to show it on (logged).
    static CFDialog* showAlert(engine::Node* parent, const std::string& message, CFDialogDelegate* delegate = nullptr,
                               int tag = engine::Node::kInvalidTag);

    CFDialog();

    using engine::LayerColor::init;
    // Builds the dialog with these buttons (subclasses call it from their own
    // init); false when the colour layer cannot be initialised.
    virtual bool init(const std::string& background, const char* buttonImage, const char* secondButtonImage,
                      const std::string& title, const std::string& message,
                      const std::vector<std::string>& buttonTitles);

    // Adds a button and returns its index, or -1 when it cannot be made (no
    // button image, or one that cannot be loaded).
    int addButton(const std::string& title);
    // "" for an index with no button.
    std::string buttonTitle(int index) const;
    int getNumberOfButtons() const;
    // nullptr for an index with no button.
    engine::ControlButton* getButton(int index) const;

    virtual CFDialogDelegate* getDelegate() const { return m_pDelegate; }
    virtual void setDelegate(CFDialogDelegate* delegate) { m_pDelegate = delegate; }

    // Lays out the box, the labels and the buttons.
    virtual void updateDialog();
    // Puts the dialog above everything of `parent` and pops it in; the box
    // stands at `point`, or at the window centre for (0, 0). Nothing without a parent.
    virtual void show(engine::Node* parent, const engine::Point& point);
    // Takes the dialog away and reports `index`; animated, it fades out in 0.1 s.
    virtual void dismiss(int index, bool animated);
    // Whether a dismissal has started since the dialog was last shown.
    bool isDismissing() const { return m_bDismissing; }

    // The buttons' touch-up-inside handler.
    void pressedButton(engine::Ref* sender, unsigned int controlEvent);
    // The ends of the two animations; the second carries the index as a "%d" string.
    virtual void showAnimationCallback();
    virtual void dismissAnimationCallback(engine::Ref* index);

    engine::Scale9Sprite* getBox() const { return m_sprBox; }
    engine::LabelTTF* getTitleLabel() const { return m_lblTitle; }
    engine::LabelTTF* getMessageLabel() const { return m_lblMessage; }

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

protected:
    engine::Scale9Sprite* m_sprBox = nullptr;  // child
    engine::LabelTTF* m_lblTitle = nullptr;    // child of the box
    engine::LabelTTF* m_lblMessage = nullptr;  // child of the box
    engine::RefPtr<engine::Array> m_arrButtons;
    engine::RefPtr<engine::String> m_strButtonImage;        // or none
    engine::RefPtr<engine::String> m_strSecondButtonImage;  // or none
    CFDialogDelegate* m_pDelegate = nullptr;                // not owned

private:
    template <class F>
    void forEachButton(F f);

protected:
    // The button titles of a create call, up to the first nullptr (for the
    // factories of subclasses).
    static void appendTitle(std::vector<std::string>& titles, bool& ended, const char* title) {
        if (!title) ended = true;
        if (!ended) titles.emplace_back(title);
    }
    static void appendTitle(std::vector<std::string>& titles, bool& ended, const std::string& title) {
        if (!ended) titles.push_back(title);
    }
    static void appendTitle(std::vector<std::string>&, bool& ended, std::nullptr_t) { ended = true; }
    template <class... Titles>
    static std::vector<std::string> collectTitles(const Titles&... titles) {
        std::vector<std::string> list;
        bool ended = false;
        (appendTitle(list, ended, titles), ...);
        return list;
    }

private:
    bool m_bDismissing = false;
};

}  // namespace coreframework
