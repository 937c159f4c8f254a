/*
 * Checks how a button tied to a feature looks and answers while the player's main-line progress is
 * short of that feature's opening map, and again once it is reached. The button's tag carries the
 * feature id, and reachMap sets the progress, so a test moves the player first and then asks the
 * screen to check the button. The second half covers introduction buttons, whose tag goes to an
 * explanation pop-up laid over the scene they stand in. That pop-up comes from a shared hook,
 * which a test sets before the press and TearDown clears.
 */
#include <gtest/gtest.h>

#include "Widgets/SystemOpenBase.h"
#include "Widgets/WidgetScreens.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Sprite.h"
#include "widgets/WidgetFixture.h"

using namespace engine;

namespace {

// Feature 1102 of the shipped systemopen.txt opens at main-line map 10002;
// 1101 is always open; 9999 has no row.
constexpr int kMapGated = 1102;
constexpr int kAlwaysOpen = 1101;
constexpr int kNoRow = 9999;

class GatedScreen : public Layer, public SystemOpenBase, public SysIntroductionBase {
public:
    static GatedScreen* create() { return createAutoreleased<GatedScreen>(); }
};

// The explanation pop-up as the introductions see it.
class ExplainStub : public Layer, public ExplainScreen {
public:
    // The stub is child 0 of the holder, and the tests look for it there.
    static Scene* scene() {
        Scene* holder = Scene::create();
        holder->addChild(createAutoreleased<ExplainStub>());
        return holder;
    }
    void setDescription(std::uint32_t id) override { descriptions.push_back(id); }
    // Static because the hook builds the stub itself and the tests hold no pointer to it. The list
    // therefore outlives a test, and SetUp has to empty it.
    static std::vector<std::uint32_t> descriptions;
};
std::vector<std::uint32_t> ExplainStub::descriptions;

class FeatureGatesTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        ExplainStub::descriptions.clear();
    }
    void TearDown() override {
        WidgetScreenHooks::shared().explainScene = nullptr;
        WidgetTest::TearDown();
    }
    static MenuItemSprite* button(int tag) {
        MenuItemSprite* item = MenuItemSprite::create(Sprite::create(), Sprite::create(), Sprite::create());
        item->setTag(tag);
        return item;
    }
    // Changes the progress on a copy and stores the whole record back, so the avatar's other
    // fields keep their values.
    static void reachMap(std::uint32_t map) {
        SAvatarInfoToClient avatar = data()->getAvatarInfo();
        avatar.mainLineProgress = map;
        data()->setAvatarInfo(avatar);
    }
};

}  // namespace

TEST_F(FeatureGatesTest, EachStyleShowsAClosedFeatureItsOwnWayAndRestoresItOnceOpen) {
    GatedScreen* screen = GatedScreen::create();
    struct Case {
        SYSTEM_OPEN_BUTTON_DISABLE_STYLE style;
        bool closedEnabled, closedVisible, closedShowsSelected;
    };
    for (const Case c : {Case{SYSTEM_OPEN_BUTTON_DISABLE, false, true, false},
                         Case{SYSTEM_OPEN_BUTTON_DISABLE_SELECT, false, true, true},
                         Case{SYSTEM_OPEN_BUTTON_HIDE, true, false, false}}) {
        SCOPED_TRACE(c.style);
        // A new button for each style, so nothing a previous style did to its images can carry
        // over.
        MenuItemSprite* item = button(kMapGated);
        reachMap(10001);
        EXPECT_FALSE(screen->checkSystemOpenWithButton(item, c.style));
        EXPECT_EQ(item->isEnabled(), c.closedEnabled);
        EXPECT_EQ(item->isVisible(), c.closedVisible);
        EXPECT_EQ(item->getSelectedImage()->isVisible(), c.closedShowsSelected);
        // DISABLE hides both the normal and the selected image. DISABLE_SELECT swaps normal for
        // selected. HIDE leaves the normal image on, because it hides the whole item instead.
        EXPECT_EQ(item->getNormalImage()->isVisible(), !c.closedShowsSelected && c.style != SYSTEM_OPEN_BUTTON_DISABLE);

        // The same button is checked again, so the open branch has to undo what the closed branch
        // did.
        reachMap(10002);
        EXPECT_TRUE(screen->checkSystemOpenWithButton(item, c.style));
        EXPECT_TRUE(item->isEnabled());
        EXPECT_TRUE(item->isVisible());
        EXPECT_TRUE(item->getNormalImage()->isVisible());
        EXPECT_FALSE(item->getSelectedImage()->isVisible());
    }
    // Any other style changes nothing.
    MenuItemSprite* item = button(kMapGated);
    // The loop left the progress at 10002, where 1102 is open, so it has to go back for the
    // feature to count as closed.
    reachMap(0);
    EXPECT_FALSE(screen->checkSystemOpenWithButton(item, static_cast<SYSTEM_OPEN_BUTTON_DISABLE_STYLE>(7)));
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->isVisible());
}

TEST_F(FeatureGatesTest, FeaturesWithoutARowOrAlwaysOpenStayUsable) {
    GatedScreen* screen = GatedScreen::create();
    for (int tag : {kAlwaysOpen, kNoRow}) {
        MenuItemSprite* item = button(tag);
        // HIDE would make a closed feature's button invisible, so a button that is still visible
        // was treated as open.
        EXPECT_TRUE(screen->checkSystemOpenWithButton(item, SYSTEM_OPEN_BUTTON_HIDE)) << tag;
        EXPECT_TRUE(item->isVisible());
        EXPECT_TRUE(item->isEnabled());
    }
    EXPECT_FALSE(screen->checkSystemOpenWithButton(nullptr, SYSTEM_OPEN_BUTTON_DISABLE));
}

TEST_F(FeatureGatesTest, AControlButtonIsOnlyEverDisabled) {
    GatedScreen* screen = GatedScreen::create();
    ControlButton* control = ControlButton::create(Scale9Sprite::create("Dialog/dlg_btn_other.png"));
    ASSERT_NE(control, nullptr);
    control->setTag(kMapGated);
    reachMap(10001);
    // HIDE is asked for, yet the control stays visible and is only disabled. Opening it below
    // under another style still enables it.
    EXPECT_FALSE(screen->checkSystemOpenWithControlButton(control, SYSTEM_OPEN_BUTTON_HIDE));
    EXPECT_FALSE(control->isEnabled());
    EXPECT_TRUE(control->isVisible());
    reachMap(10002);
    EXPECT_TRUE(screen->checkSystemOpenWithControlButton(control, SYSTEM_OPEN_BUTTON_DISABLE_SELECT));
    EXPECT_TRUE(control->isEnabled());
}

TEST_F(FeatureGatesTest, AnIntroductionOpensTheExplanationOfTheButtonsTagOverTheScene) {
    WidgetScreenHooks::shared().explainScene = &ExplainStub::scene;
    GatedScreen* screen = GatedScreen::create();
    Scene* scene = runNode(screen);
    MenuItem* intro = MenuItem::create();
    intro->setTag(42);
    Menu* menu = Menu::createWithItem(intro);
    screen->addChild(menu);
    // The root is found by climbing from the button through the menu and the screen to the scene,
    // and the pop-up is added there.
    screen->onIntroPressed(intro);
    EXPECT_EQ(ExplainStub::descriptions, std::vector<std::uint32_t>{42});
    // Child 0 is the screen and child 1 the holder, which is itself a Scene but is added as an
    // ordinary child.
    ASSERT_EQ(scene->getChildrenCount(), 2u);
    Node* holder = scene->getChildAt(1);
    EXPECT_NE(dynamic_cast<ExplainStub*>(holder->getChildAt(0)), nullptr);
    EXPECT_EQ(runningScene(), scene);  // no change of screen
    EXPECT_EQ(SysIntroductionBase::getRootParent(intro), scene);
    // A node without a parent is its own root.
    EXPECT_EQ(SysIntroductionBase::getRootParent(scene), scene);
}

TEST_F(FeatureGatesTest, AnIntroductionOffTheStageOrWithoutItsPopUpDoesNothing) {
    WidgetScreenHooks::shared().explainScene = &ExplainStub::scene;
    GatedScreen* loose = GatedScreen::create();
    MenuItem* intro = MenuItem::create();
    intro->setTag(42);
    loose->addChild(intro);
    loose->onIntroPressed(intro);  // its root is not a scene
    EXPECT_TRUE(ExplainStub::descriptions.empty());
    EXPECT_EQ(loose->getChildrenCount(), 1u);

    // A placeholder pop-up whose layer is not an explanation.
    WidgetScreenHooks::shared().explainScene = [] {
        Scene* holder = Scene::create();
        holder->addChild(Layer::create());
        return holder;
    };
    GatedScreen* screen = GatedScreen::create();
    Scene* scene = runNode(screen);
    MenuItem* staged = MenuItem::create();
    staged->setTag(42);
    screen->addChild(staged);
    // The hook does return a holder here, but its layer is no ExplainScreen, so it must not be
    // added to the scene.
    screen->onIntroPressed(staged);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    WidgetScreenHooks::shared().explainScene = nullptr;
    screen->onIntroPressed(staged);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}
