#pragma once

#include <string>

#include "engine/input/Touch.h"
#include "engine/ui/Label.h"

namespace engine {

class TextField;

// Told by a text field before it changes; each returns true to refuse.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(TextField*) { return false; }
    virtual bool onTextFieldDetachWithIME(TextField*) { return false; }
    // `text` is what is about to go in: a run of characters, or "\n" alone
    // (the return key, which closes the keyboard unless refused).
    virtual bool onTextFieldInsertText(TextField*, const char* /*text*/, int /*length*/) { return false; }
    // `text` is the character about to be removed.
    virtual bool onTextFieldDeleteBackward(TextField*, const char* /*text*/, int /*length*/) { return false; }
};

// A text input field: a label showing the typed text, or the placeholder in
// the placeholder colour while the text is empty. With the secure flag the
// label shows one mask character per byte of the text.
//
// One field at a time has the keyboard (the input method). The field takes
// its own touches: while on the stage it is a targeted touch receiver at
// priority 160 that does not swallow; it takes a touch that begins inside
// its box while it and all its ancestors are visible, and when that touch
// ends inside the box it asks for the keyboard, outside it gives the
// keyboard up. Give it a size with setDimensions (the box of an empty
// field without dimensions has no area).
class TextField : public LabelTTF, public TouchDelegate {
public:
    static constexpr int kTouchPriority = 160;
    static constexpr const char* kMaskCharacter = "\xe2\x97\x8f";  // U+25CF

    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    static TextField* create(const std::string& placeholder, const Size& dimensions, TextAlignment alignment,
                             const std::string& fontName, float fontSize);
    bool init() override;
    bool initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextAlignment alignment,
                             const std::string& fontName, float fontSize);
    ~TextField() override;

    // The typed text (never masked).
    void setString(const std::string& text) override;
    const std::string& getString() const override { return m_input; }
    // Characters, with the engine's three-byte rule.
    std::size_t getCharCount() const;
    void setPlaceHolder(const std::string& placeholder);
    const std::string& getPlaceHolder() const { return m_placeholder; }
    void setColorSpaceHolder(const Color3B& color);
    const Color3B& getColorSpaceHolder() const { return m_placeholderColor; }
    // The text colour.
    void setColor(const Color3B& color) override;
    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const { return m_secure; }
    // What the label shows now.
    const std::string& getDisplayedString() const { return LabelTTF::getString(); }

    void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }
    TextFieldDelegate* getDelegate() const { return m_delegate; }

    // The keyboard. attachWithIME takes it from the field that has it (which
    // may refuse); false when refused. detachWithIME gives it up; false when
    // refused or when the field did not have it.
    virtual bool attachWithIME();
    virtual bool detachWithIME();
    bool isAttachedWithIME() const { return s_keyboardOwner == this; }
    // The field the keyboard types into, or nullptr while it is closed.
    static TextField* getKeyboardOwner() { return s_keyboardOwner; }

    // Typing, as the input method delivers it: the text up to a line feed
    // goes in unless the delegate refuses it; a line feed then closes the
    // keyboard unless the delegate refuses it.
    virtual void insertText(const char* text, int length);
    void insertText(const std::string& text) { insertText(text.data(), static_cast<int>(text.size())); }
    // Removes the last character unless the delegate refuses.
    virtual void deleteBackward();

    // Whether the field takes touches (on by default).
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    bool isTouchInside(Touch* touch) const;

    bool touchBegan(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;

    void onEnter() override;
    void onExit() override;

protected:
    void updateDisplay();
    void registerTouches();
    void unregisterTouches();
    // Gives the keyboard up without asking the delegate (the field leaves).
    void dropKeyboard();

    static TextField* s_keyboardOwner;

    std::string m_input;
    std::string m_placeholder;
    Color3B m_textColor = colors::white;
    Color3B m_placeholderColor{127, 127, 127};
    bool m_secure = false;
    TextFieldDelegate* m_delegate = nullptr;  // not owned
    bool m_touchEnabled = true;
    bool m_touchRegistered = false;
    int m_touchId = -1;
};

}  // namespace engine
