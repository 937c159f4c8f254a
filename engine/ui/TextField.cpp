/*
 * Edits a line of text shown through the label it derives from, with one field at a time owning
 * the keyboard. Typed text, the placeholder, colours and secure mode are kept in the field's own
 * members, and updateDisplay derives from them what the label shows. A touch that begins and ends
 * inside asks for the keyboard, and one that ends outside gives it up. The delegate is asked
 * before typing, deleting, attaching or detaching takes effect, and a true answer stops it.
 */
#include "engine/ui/TextField.h"

#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"

namespace engine {

// Not a counted reference, so the destructor and onExit must clear it when their field holds it.
TextField* TextField::s_keyboardOwner = nullptr;

TextField* TextField::create() { return createAutoreleased<TextField>(); }

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    return create(placeholder, Size(), TextAlignment::Left, fontName, fontSize);
}

TextField* TextField::create(const std::string& placeholder, const Size& dimensions, TextAlignment alignment,
                             const std::string& fontName, float fontSize) {
    return createAutoreleasedWith<TextField>([&](TextField* field) {
        return field->initWithPlaceHolder(placeholder, dimensions, alignment, fontName, fontSize);
    });
}

bool TextField::init() { return initWithPlaceHolder("", Size(), TextAlignment::Left, kDefaultFontName, 12.f); }

bool TextField::initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextAlignment alignment,
                                    const std::string& fontName, float fontSize) {
    // The members are set only once the label has accepted the font and size; on failure they keep
    // their former values.
    if (!LabelTTF::initWithString(placeholder, fontName, fontSize, dimensions, alignment,
                                  VerticalTextAlignment::Center))
        return false;
    m_placeholder = placeholder;
    m_input.clear();
    updateDisplay();
    return true;
}

TextField::~TextField() {
    if (s_keyboardOwner == this) s_keyboardOwner = nullptr;
    if (m_touchRegistered) Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
}

// Replaces the input without asking the delegate, unlike typed text.
void TextField::setString(const std::string& text) {
    m_input = text;
    updateDisplay();
}

std::size_t TextField::getCharCount() const { return characterLength(m_input); }

void TextField::setPlaceHolder(const std::string& placeholder) {
    m_placeholder = placeholder;
    updateDisplay();
}

void TextField::setColorSpaceHolder(const Color3B& color) {
    m_placeholderColor = color;
    updateDisplay();
}

void TextField::setColor(const Color3B& color) {
    // Kept aside, because the label shows the placeholder's colour while the input is empty.
    m_textColor = color;
    updateDisplay();
}

void TextField::setSecureTextEntry(bool secure) {
    m_secure = secure;
    updateDisplay();
}

// The label's own setters are called by qualified name: this class's setColor and setString call
// updateDisplay, so using them here would never end.
void TextField::updateDisplay() {
    if (m_input.empty()) {
        LabelTTF::setColor(m_placeholderColor);
        LabelTTF::setString(m_placeholder);
        return;
    }
    LabelTTF::setColor(m_textColor);
    if (!m_secure) {
        LabelTTF::setString(m_input);
        return;
    }
    std::string masked;
    masked.reserve(m_input.size() * 3);
    for (std::size_t i = 0; i < m_input.size(); ++i) masked += kMaskCharacter;
    LabelTTF::setString(masked);
}

bool TextField::attachWithIME() {
    if (s_keyboardOwner == this) return true;
    // Held through the call, since a delegate may drop the last reference to the field.
    RefPtr<TextField> keep(this);
    // Asked before the present owner is told to let go, so a refusal here leaves the keyboard
    // where it was. The owner may refuse in turn, and then this field does not get it.
    if (m_delegate && m_delegate->onTextFieldAttachWithIME(this)) return false;
    if (s_keyboardOwner && !s_keyboardOwner->detachWithIME()) return false;
    s_keyboardOwner = this;
    return true;
}

bool TextField::detachWithIME() {
    if (s_keyboardOwner != this) return false;
    RefPtr<TextField> keep(this);
    if (m_delegate && m_delegate->onTextFieldDetachWithIME(this)) return false;
    // Checked again because the delegate's callback may already have moved the keyboard to another
    // field.
    if (s_keyboardOwner == this) s_keyboardOwner = nullptr;
    return true;
}

// Gives up the keyboard without asking the delegate, so it cannot be refused; a field leaving the
// scene must not stay the owner.
void TextField::dropKeyboard() {
    if (s_keyboardOwner == this) s_keyboardOwner = nullptr;
}

void TextField::insertText(const char* text, int length) {
    if (!text || length <= 0) return;
    RefPtr<TextField> keep(this);
    const std::string typed(text, static_cast<std::size_t>(length));
    const std::size_t lineFeed = typed.find('\n');
    // With no line feed this is the whole text. For "abc\nde", "abc" is offered and added, then
    // the line feed is offered by itself and ends the editing; "de" is not used.
    const std::string head = typed.substr(0, lineFeed);
    if (!head.empty()) {
        if (m_delegate && m_delegate->onTextFieldInsertText(this, head.c_str(), static_cast<int>(head.size()))) return;
        m_input += head;
        updateDisplay();
    }
    if (lineFeed == std::string::npos) return;
    if (m_delegate && m_delegate->onTextFieldInsertText(this, "\n", 1)) return;
    detachWithIME();
}

void TextField::deleteBackward() {
    if (m_input.empty()) return;
    // The start of the last character, by the engine's three-byte rule.
    std::size_t last = 0;
    // Walks from the front, since a character's length is read at its first byte; last ends at the
    // start of the final one.
    for (std::size_t i = 0; i < m_input.size(); i += characterBytes(m_input, i)) last = i;
    const std::string removed = m_input.substr(last);
    RefPtr<TextField> keep(this);
    if (m_delegate && m_delegate->onTextFieldDeleteBackward(this, removed.c_str(), static_cast<int>(removed.size())))
        return;
    m_input.erase(last);
    updateDisplay();
}

void TextField::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    // Outside a running scene just the flag changes, and onEnter registers later.
    if (!m_running) return;
    if (enabled) {
        registerTouches();
    } else {
        unregisterTouches();
    }
}

void TextField::registerTouches() {
    // The flag keeps the field from being added to the dispatcher twice, and tells the destructor
    // whether there is anything to remove.
    if (m_touchRegistered) return;
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, false);
    m_touchRegistered = true;
}

void TextField::unregisterTouches() {
    if (!m_touchRegistered) return;
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    m_touchRegistered = false;
}

bool TextField::isTouchInside(Touch* touch) const { return touch && containsWorldPoint(touch->getLocation()); }

bool TextField::touchBegan(Touch* touch) {
    if (!m_touchEnabled || !isVisibleInTree() || !isTouchInside(touch)) return false;
    // Remembered so that the end or cancel of another touch is ignored.
    m_touchId = touch->getID();
    return true;
}

void TextField::touchEnded(Touch* touch) {
    if (touch->getID() != m_touchId) return;
    // Cleared before the calls below, which may run delegate code.
    m_touchId = -1;
    if (isTouchInside(touch)) {
        attachWithIME();
    } else {
        detachWithIME();
    }
}

void TextField::touchCancelled(Touch* touch) {
    if (touch->getID() == m_touchId) m_touchId = -1;
}

void TextField::onEnter() {
    LabelTTF::onEnter();
    if (m_touchEnabled) registerTouches();
}

void TextField::onExit() {
    unregisterTouches();
    dropKeyboard();
    m_touchId = -1;
    LabelTTF::onExit();
}

}  // namespace engine
