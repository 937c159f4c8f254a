#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Menu.h"
#include "engine/ui/TextField.h"
#include "support/ScreenTest.h"

using namespace engine;

namespace {

// A delegate with the rules screens use: at most `maxBytes` bytes, ASCII
// only, and switches to refuse the keyboard.
class Rules : public TextFieldDelegate {
public:
    bool onTextFieldAttachWithIME(TextField*) override {
        calls.push_back("attach");
        return refuseAttach;
    }
    bool onTextFieldDetachWithIME(TextField*) override {
        calls.push_back("detach");
        return refuseDetach;
    }
    bool onTextFieldInsertText(TextField* field, const char* text, int length) override {
        const std::string typed(text, static_cast<std::size_t>(length));
        calls.push_back("insert " + typed);
        if (typed == "\n") return refuseReturn;
        for (char c : typed)
            if (static_cast<unsigned char>(c) >= 0x80) return true;
        return field->getString().size() >= maxBytes;
    }
    bool onTextFieldDeleteBackward(TextField*, const char* text, int length) override {
        calls.push_back("delete " + std::string(text, static_cast<std::size_t>(length)));
        return false;
    }
    std::vector<std::string> calls;
    std::size_t maxBytes = 12;
    bool refuseAttach = false;
    bool refuseDetach = false;
    bool refuseReturn = false;
};

class TextFieldTest : public testkit::ScreenTest {
protected:
    // A 180 x 30 field centred at (240, 200): box (150, 185) to (330, 215).
    TextField* makeField() {
        TextField* field = TextField::create("account", Size(180, 30), TextAlignment::Center, "Helvetica", 14);
        field->setPosition(240, 200);
        field->setDelegate(&rules);
        return field;
    }
    Rules rules;
};

TEST_F(TextFieldTest, ATouchEndingInsideOpensTheKeyboardAndOneEndingOutsideClosesIt) {
    TextField* field = makeField();
    runNode(field);
    EXPECT_FALSE(field->isAttachedWithIME());
    tap(field);
    EXPECT_TRUE(field->isAttachedWithIME());
    EXPECT_EQ(TextField::getKeyboardOwner(), field);

    // A touch that begins outside is not the field's: nothing changes.
    tapAt(Point(20, 20));
    EXPECT_TRUE(field->isAttachedWithIME());
    // One that begins inside and ends outside closes it.
    drag(Point(240, 200), Point(20, 20));
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_EQ(TextField::getKeyboardOwner(), nullptr);
    EXPECT_EQ(rules.calls, (std::vector<std::string>{"attach", "detach"}));
}

TEST_F(TextFieldTest, AFieldWithAHiddenAncestorIgnoresTouches) {
    Layer* panel = Layer::create();
    Layer* inner = Layer::create();
    TextField* field = makeField();
    inner->addChild(field);
    panel->addChild(inner);
    runNode(panel);

    panel->setVisible(false);
    tap(field);
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_TRUE(rules.calls.empty());

    panel->setVisible(true);
    field->setVisible(false);
    tap(field);
    EXPECT_FALSE(field->isAttachedWithIME());

    field->setVisible(true);
    tap(field);
    EXPECT_TRUE(field->isAttachedWithIME());
}

TEST_F(TextFieldTest, ItTakesTouchesAt160WithoutSwallowingThemAndMenusComeFirst) {
    // A layer at priority 0 that claims touches sees the same touch; a menu
    // item over the field swallows it first.
    class Claimer : public Layer {
    public:
        bool touchBegan(Touch*) override {
            ++began;
            return true;
        }
        int began = 0;
    };
    Layer* root = Layer::create();
    auto* below = createAutoreleased<Claimer>();
    below->setSwallowsTouches(false);
    below->setTouchEnabled(true);
    root->addChild(below);
    TextField* field = makeField();
    root->addChild(field);
    runNode(root);
    tap(field);
    EXPECT_EQ(below->began, 1);
    EXPECT_TRUE(field->isAttachedWithIME());
    field->detachWithIME();

    ScreenTest::addSpriteFrame("cover.png", Size(60, 30));
    MenuItemImage* cover = MenuItemImage::create("cover.png", "cover.png");
    cover->setPosition(240, 200);
    Menu* menu = Menu::createWithItem(cover);
    menu->setPosition(0, 0);
    root->addChild(menu);
    tap(field);
    EXPECT_FALSE(field->isAttachedWithIME());
}

TEST_F(TextFieldTest, TypingGoesThroughTheDelegateWhichMayRefuse) {
    TextField* field = makeField();
    runNode(field);
    rules.maxBytes = 3;
    EXPECT_TRUE(type(field, "ab"));
    EXPECT_EQ(field->getString(), "ab");
    EXPECT_FALSE(type(field, "cde"));  // the fourth byte is refused
    EXPECT_EQ(field->getString(), "abc");
    EXPECT_FALSE(type(field, "\xe4\xb8\xad"));  // not ASCII
    EXPECT_EQ(field->getString(), "abc");

    // The return key always passes this delegate and closes the keyboard.
    rules.calls.clear();
    pressReturn();
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_EQ(rules.calls, (std::vector<std::string>{"insert \n", "detach"}));

    // Refused, it leaves the keyboard open.
    rules.refuseReturn = true;
    rules.maxBytes = 12;
    field->attachWithIME();
    field->insertText("x\ny");
    EXPECT_TRUE(field->isAttachedWithIME());
    EXPECT_EQ(field->getString(), "abcx");  // what follows the line feed is dropped

    field->setString("a\xe4\xb8\xad");
    field->deleteBackward();
    EXPECT_EQ(field->getString(), "a");
    EXPECT_EQ(rules.calls.back(), "delete \xe4\xb8\xad");
    EXPECT_EQ(field->getCharCount(), 1u);
}

TEST_F(TextFieldTest, SecureFieldsShowOneMaskPerByteAndEmptyOnesThePlaceholder) {
    TextField* field = makeField();
    field->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(field->getDisplayedString(), "account");
    EXPECT_EQ(field->getColor(), field->getColorSpaceHolder());

    field->setString("ab");
    EXPECT_EQ(field->getDisplayedString(), "ab");
    EXPECT_EQ(field->getColor(), Color3B(255, 0, 0));

    field->setSecureTextEntry(true);
    const std::string mask = TextField::kMaskCharacter;
    EXPECT_EQ(field->getDisplayedString(), mask + mask);
    field->setString("a\xe4\xb8\xad");  // four bytes
    EXPECT_EQ(field->getDisplayedString(), mask + mask + mask + mask);
    EXPECT_EQ(field->getString(), "a\xe4\xb8\xad");
    // Found by what it draws, never by its secret.
    EXPECT_EQ(findByText("a\xe4\xb8\xad", field), nullptr);
    EXPECT_EQ(findByText(mask + mask + mask + mask, field), field);

    field->setString("");
    EXPECT_EQ(field->getDisplayedString(), "account");
}

TEST_F(TextFieldTest, OneFieldHasTheKeyboardAtATime) {
    TextField* first = makeField();
    Rules otherRules;
    TextField* second = TextField::create("password", Size(180, 30), TextAlignment::Center, "Helvetica", 14);
    second->setPosition(240, 100);
    second->setDelegate(&otherRules);
    Layer* root = Layer::create();
    root->addChild(first);
    root->addChild(second);
    runNode(root);

    tap(first);
    tap(second);
    EXPECT_FALSE(first->isAttachedWithIME());
    EXPECT_TRUE(second->isAttachedWithIME());

    // A field that refuses to give the keyboard up keeps it.
    otherRules.refuseDetach = true;
    EXPECT_FALSE(first->attachWithIME());
    EXPECT_TRUE(second->isAttachedWithIME());
    EXPECT_FALSE(second->detachWithIME());

    // A refused attach leaves the keyboard where it is.
    otherRules.refuseDetach = false;
    second->detachWithIME();
    rules.refuseAttach = true;
    tap(first);
    EXPECT_EQ(TextField::getKeyboardOwner(), nullptr);
    EXPECT_FALSE(type(first, "a"));
    EXPECT_EQ(first->getString(), "");

    // Leaving the stage gives the keyboard up.
    second->attachWithIME();
    second->removeFromParent();
    EXPECT_EQ(TextField::getKeyboardOwner(), nullptr);
}

}  // namespace
