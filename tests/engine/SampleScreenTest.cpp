// A small screen written the way the game's screens are (a layer loaded from
// its layout file, bound members, resolved selectors, a text-field delegate)
// and driven by the screen-test kit.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "support/ScreenTest.h"

using namespace engine;

namespace {

// The layout reader calls back into this layer while building it: onResolveMenuSelector and
// onResolveControlSelector turn handler names into member functions, onAssignMember hands over the
// named nodes, and onNodeLoaded finishes the setup once they are bound. After that the handlers
// work only through those members.
class SampleLoginScene : public Layer,
                         public SelectorResolver,
                         public MemberAssigner,
                         public NodeLoadedListener,
                         public TextFieldDelegate {
public:
    static SampleLoginScene* create() { return createAutoreleased<SampleLoginScene>(); }

    // The screen's scene: its layout file read with a fresh loader library.
    static Scene* scene() {
        // The class name must be registered before the file is read, since that is how the reader
        // finds the loader for this layer.
        NodeLoaderLibrary* library = NodeLoaderLibrary::createDefault();
        library->registerLoader("SampleLoginScene", Loader::loader());
        LayoutReader* reader = LayoutReader::create(library);
        Scene* scene = Scene::create();
        // When the read gives null the scene is returned empty, which the fixture later sees as a
        // null screen.
        if (Node* layer = reader->readNodeGraphFromFile("Scene/SampleLoginScene", scene)) scene->addChild(layer);
        return scene;
    }

    ~SampleLoginScene() override {
        // Gives back one reference for each bound member. A member that the layout did not name is
        // still null and is skipped.
        for (Node* member : std::initializer_list<Node*>{m_lyrLogin, m_inputAccount, m_inputPassword, m_btnLogin,
                                                         m_btnClear, m_lblStatus, m_svNews})
            if (member) member->release();
    }

    SEL_MenuHandler onResolveMenuSelector(Ref* target, const std::string& name) override {
        LAYOUT_MENU_SELECTOR(this, "pressedButton", SampleLoginScene::pressedButton);
        // Reached when the name is not one this screen knows.
        return nullptr;
    }
    SEL_ControlHandler onResolveControlSelector(Ref* target, const std::string& name) override {
        LAYOUT_CONTROL_SELECTOR(this, "pressedControlButton", SampleLoginScene::pressedControlButton);
        return nullptr;
    }
    bool onAssignMember(Ref* target, const std::string& name, Node* node) override {
        LAYOUT_ASSIGN_MEMBER(this, "m_lyrLogin", Layer, m_lyrLogin);
        LAYOUT_ASSIGN_MEMBER(this, "m_inputAccount", TextField, m_inputAccount);
        LAYOUT_ASSIGN_MEMBER(this, "m_inputPassword", TextField, m_inputPassword);
        LAYOUT_ASSIGN_MEMBER(this, "m_btnLogin", MenuItem, m_btnLogin);
        LAYOUT_ASSIGN_MEMBER(this, "m_btnClear", ControlButton, m_btnClear);
        LAYOUT_ASSIGN_MEMBER(this, "m_lblStatus", LabelTTF, m_lblStatus);
        LAYOUT_ASSIGN_MEMBER(this, "m_svNews", ScrollView, m_svNews);
        // Tells the reader that no member took the node.
        return false;
    }
    void onNodeLoaded(Node*, NodeLoader*) override {
        log("loading.....successed!");
        // Needed for the back key to arrive in keyBackClicked.
        setKeypadEnabled(true);
        // Used without a null check, so the layout must contain both text fields under these
        // names.
        m_inputAccount->setDelegate(this);
        m_inputPassword->setDelegate(this);
        m_inputPassword->setSecureTextEntry(true);
    }

    // At most 12 ASCII bytes; the line feed always passes.
    bool onTextFieldInsertText(TextField* field, const char* text, int length) override {
        // The text comes with its length in bytes, so exactly that many are copied.
        const std::string typed(text, static_cast<std::size_t>(length));
        // False lets the text in and true refuses it. The line feed is passed before the length
        // check, so return still works in a full field.
        if (typed == "\n") return false;
        // The cast matters where char is signed: a byte such as 0xE4 would be negative and never
        // reach 0x80. The first such byte ends the loop, so a three-byte character brings up one
        // message box, not three.
        for (char c : typed)
            if (static_cast<unsigned char>(c) >= 0x80) {
                messageBox("不能包含中文字符!", "提示");
                return true;
            }
        // Measured before the insertion: with 11 bytes in the field one more is let in, with 12 it
        // is refused.
        return field->getString().size() >= 12;
    }

    void pressedButton(Ref* sender) {
        // The cast is unchecked, so this handler may be bound only to senders that are nodes.
        const int tag = static_cast<Node*>(sender)->getTag();
        log("clicked tag: %d", tag);
        SimpleAudioEngine::getInstance()->playEffect("Sound/UI.wav");
        // Compares with the button's own tag, which the layout sets to 1; the news button below is
        // matched by the plain number 3.
        if (tag == m_btnLogin->getTag()) {
            m_lblStatus->setString(m_inputAccount->getString().empty() ? "请输入用户名!"
                                                                       : "Welcome " + m_inputAccount->getString());
        } else if (tag == 3) {
            m_lblStatus->setString("news");
        }
    }
    void pressedControlButton(Ref*, unsigned int event) {
        // A full tap sends both events: touch down only logs, and the fields are cleared when the
        // finger lifts inside the button.
        if (event == kControlEventTouchDown) log("pressed look");
        if (event != kControlEventTouchUpInside) return;
        m_inputAccount->setString("");
        m_inputPassword->setString("");
    }
    void keyBackClicked() override { m_lblStatus->setString("bye"); }

    // Lets the loader library create this class when the layout names it.
    class Loader : public LayerLoader {
        LAYOUT_LOADER_FACTORY(Loader, SampleLoginScene)
    };

    // Null until onAssignMember fills them in; the destructor releases whatever was bound.
    Layer* m_lyrLogin = nullptr;
    TextField* m_inputAccount = nullptr;
    TextField* m_inputPassword = nullptr;
    MenuItem* m_btnLogin = nullptr;
    ControlButton* m_btnClear = nullptr;
    LabelTTF* m_lblStatus = nullptr;
    ScrollView* m_svNews = nullptr;
};

class SampleScreenTest : public testkit::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The search path and the sprite frames have to be in place before the scene is built,
        // because the layout is looked up and its images resolved at that point.
        FileUtils::getInstance()->setSearchPaths({FC_TEST_DATA_DIR "/"});
        addSpriteFrame("Sample_bg.png", Size(480, 320));
        addSpriteFrame("Sample_btnLogin_Normal.png", Size(100, 40));
        addSpriteFrame("Sample_btnLogin_Press.png", Size(100, 40));
        addSpriteFrame("Sample_btnBg.png", Size(20, 20));
        addSpriteFrame("Sample_btnNews.png", Size(180, 30));
        addSpriteFrame("Sample_bar.png", Size(4, 10));
        addSpriteFrame("Sample_mark.png", Size(4, 6));
        runScene(SampleLoginScene::scene());
        // Null when the layout could not be read or its root is another type, so each test asserts
        // on screen before using it.
        screen = dynamic_cast<SampleLoginScene*>(runningScene()->getChildAt(0));
    }
    // Needs a loaded screen with its status label bound.
    const std::string& status() const { return screen->m_lblStatus->getString(); }

    SampleLoginScene* screen = nullptr;
};

TEST_F(SampleScreenTest, LoadsItsLayoutAndBindsEveryMember) {
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(logged("loading.....successed!"));
    // Loading itself must not bring up a message.
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_EQ(screen->m_inputAccount, findByName("m_inputAccount"));
    EXPECT_EQ(screen->m_btnLogin->getTag(), 1);
    EXPECT_TRUE(screen->m_inputPassword->isSecureTextEntry());
    EXPECT_EQ(findByText("账号"), screen->m_inputAccount);
    EXPECT_EQ(findByTag(2), screen->m_btnClear);
}

TEST_F(SampleScreenTest, ThePlayerTypesLogsInClearsScrollsAndLeaves) {
    ASSERT_NE(screen, nullptr);
    // Nothing has been typed yet, so the login handler asks for a user name.
    tap(findByName("m_btnLogin"));
    EXPECT_EQ(status(), "请输入用户名!");
    EXPECT_TRUE(logged("clicked tag: 1"));

    auto* account = findByName<TextField>("m_inputAccount");
    auto* password = findByName<TextField>("m_inputPassword");
    tap(account);
    EXPECT_TRUE(account->isAttachedWithIME());
    EXPECT_TRUE(type(account, "player1"));
    // The refused character reaches the delegate and leaves one message box behind.
    EXPECT_FALSE(type(account, "中"));
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0].message, "不能包含中文字符!");
    EXPECT_FALSE(type(account, "234567"));  // the 13th byte is refused
    // "player1" has 7 bytes, so 5 more fit: 2 to 6 go in and the 7 is turned away.
    EXPECT_EQ(account->getString(), "player123456");

    tap(password);
    // Tapping the second field takes the keyboard away from the first.
    EXPECT_FALSE(account->isAttachedWithIME());
    EXPECT_TRUE(type(password, "pw"));
    // Two characters typed, two mask characters shown; the real text stays out of sight.
    EXPECT_EQ(password->getDisplayedString(), std::string(TextField::kMaskCharacter) + TextField::kMaskCharacter);
    pressReturn();
    EXPECT_EQ(TextField::getKeyboardOwner(), nullptr);

    tap(findByName("m_btnLogin"));
    EXPECT_EQ(status(), "Welcome player123456");
    // Two taps on the login button so far, one sound each.
    EXPECT_EQ(effectPlays("Sound/UI.wav"), 2);

    tap(findByText("清除"));
    // Logged on touch down, while the emptied fields below show that the release inside arrived
    // too.
    EXPECT_TRUE(logged("pressed look"));
    EXPECT_EQ(account->getString(), "");
    EXPECT_EQ(password->getString(), "");

    // The news list scrolls under a drag and passes a tap to its button.
    auto* news = findByName<ScrollView>("m_svNews");
    // The drag starts on the news button, so this also checks that the scroll view takes the touch
    // over: the list moves by 40 and the button is not clicked.
    drag(findByName("m_btnNews"), Point(0, 40));
    EXPECT_EQ(news->getContentOffset(), Point(0, -80));
    EXPECT_TRUE(news->isScrollBarShown());
    EXPECT_NE(status(), "news");
    // The scroll bar shows during the drag and is hidden again within a second.
    stepSeconds(1);
    EXPECT_FALSE(news->isScrollBarShown());
    // Moves the list to a known offset, so that the tap lands on the button.
    news->setContentOffset(Point(0, -120));
    tap(findByName("m_btnNews"));
    EXPECT_EQ(status(), "news");

    pressBack();
    EXPECT_EQ(status(), "bye");

    const std::string svg = snapshot();
    EXPECT_NE(svg.find("TextField m_inputAccount"), std::string::npos);
    // The snapshot labels a node with its class, its name and its tag, here 1.
    EXPECT_NE(svg.find("MenuItemImage m_btnLogin #1"), std::string::npos);
    EXPECT_NE(svg.find("Sample_btnLogin_Normal.png"), std::string::npos);
    EXPECT_NE(svg.find(">bye</text>"), std::string::npos);
}

}  // namespace
