/*
 * Reads widget layouts from text and checks the node trees that come out: the properties each
 * widget ends up with, where its taps arrive, what is logged when an image can't be found, and how
 * a custom loader shares the work with its base class. The fixture first prepares the images, a
 * frame and a loader library; load() then turns the large layout into a running Panel, whose
 * presses list records the taps. The last two tests read small layouts of their own and search
 * from the returned root, since they never run it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/io/FileUtils.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/ClippingRectNode.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextField.h"
#include "support/ScreenTest.h"

using namespace engine;

namespace {

// The root of the layout below: resolves its two selectors.
class Panel : public Layer, public SelectorResolver {
public:
    static Panel* create() { return createAutoreleased<Panel>(); }
    // A matching name returns from inside the macro. The null after it is the answer for any other
    // name, which leaves the item without a selector.
    SEL_MenuHandler onResolveMenuSelector(Ref* target, const std::string& name) override {
        LAYOUT_MENU_SELECTOR(this, "pressedButton", Panel::pressedButton);
        return nullptr;
    }
    // Kept apart from the menu version because control handlers have another signature: they also
    // receive the event that fired, and pressedControlButton() records it.
    SEL_ControlHandler onResolveControlSelector(Ref* target, const std::string& name) override {
        LAYOUT_CONTROL_SELECTOR(this, "pressedControlButton", Panel::pressedControlButton);
        return nullptr;
    }
    // The cast is unchecked, so this may only be wired to senders that are nodes. The tag tells
    // items apart: the item tagged 101 yields "menu 101".
    void pressedButton(Ref* sender) {
        presses.push_back("menu " + std::to_string(static_cast<Node*>(sender)->getTag()));
    }
    // One tap can arrive here more than once, since the handler runs for each event the button was
    // registered for. The event number at the end of the line keeps those calls apart.
    void pressedControlButton(Ref* sender, unsigned int event) {
        presses.push_back("control " + std::to_string(static_cast<Node*>(sender)->getTag()) + " " +
                          std::to_string(event));
    }
    // One line per handler call, in call order, so a test can compare both who was pressed and in
    // which sequence.
    std::vector<std::string> presses;
};

// Each member name is what findByName() looks up later, so renaming one here breaks the matching
// check. The class attribute must equal the name registered in SetUp(), and the selector strings
// must equal those in Panel's two resolvers. The images refer to what SetUp() creates: Icon.png is
// a file, Box.png a sprite frame, and the atlas reads ArtFont.plist.
const char* kLayout = R"(
<Layer class="Panel">
  <Sprite member="sprite" image="Icon.png" position="40,280" flipX="true" blendFunc="srcAlpha,one" opacity="100"/>
  <Scale9Sprite member="box" image="Box.png" preferredSize="200,100" capInsets="4,4,8,8" position="50%,50%"/>
  <LabelTTF member="label" string="等级 12" fontName="Helvetica-Bold" fontSize="16" dimensions="100,20"
            horizontalAlignment="right" verticalAlignment="bottom" color="255,0,0" position="240,300"/>
  <TextField member="field" placeholder="请输入" fontSize="14" size="180,30" secure="true"
             placeholderColor="#808080" position="240,200"/>
  <LabelAtlas member="digits" sheet="ArtFont.plist" prefix="battleG" string="12" spacing="1" position="400,300"/>
  <ProgressTimer member="bar" image="Icon.png" type="bar" percentage="40" midpoint="0,0" barChangeRate="1,0"/>
  <ClippingRectNode member="clip" clippingRegion="0,0,50,20"/>
  <Menu member="menu">
    <MenuItemImage member="item" tag="101" normal="Icon.png" selected="Box.png" disabled="Icon.png"
                   selector="pressedButton" position="60,60"/>
    <MenuItemImage member="off" tag="102" normal="Icon.png" enabled="false" position="120,60"/>
  </Menu>
  <ControlButton member="button" tag="201" title="OK" titleHighlighted="..." titleFontSize="20"
                 background="Box.png" backgroundHighlighted="Icon.png" preferredSize="110,40"
                 selector="pressedControlButton" events="touchDown|touchUpInside" position="240,40"/>
  <ScrollView member="list" viewSize="150,100" contentSize="150,300" direction="vertical"
              contentOffset="0,-200" bounceable="false" scrollBarImages="Box.png,Icon.png" position="300,100">
    <Menu position="75,280">
      <MenuItemImage member="cell" tag="301" normal="Icon.png" selector="pressedButton"/>
    </Menu>
    <Node member="plain" position="10,10"/>
  </ScrollView>
</Layer>)";

class LayoutWidgetsTest : public testkit::ScreenTest {
protected:
    // The base is set up first because the steps below use its temporary directory and frame
    // helper. A failed ASSERT leaves this method early, and gtest then skips the test body but
    // still calls TearDown().
    void SetUp() override {
        ScreenTest::SetUp();
        const std::string dir = tempDir();
        // Replaces the search paths, so the bare names in the layout resolve to the files written
        // below.
        FileUtils::getInstance()->setSearchPaths({dir + "/"});
        ASSERT_TRUE(Image::writeSolidPNG(dir + "/Icon.png", 20, 20, 10, 20, 30));
        ASSERT_TRUE(Image::writeSolidPNG(dir + "/ArtFont.png", 64, 32, 10, 20, 30));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a layout can read it. Frame names are the atlas prefix, the character
        // and ".png": "battleG" with "1" gives battleG1.png. The two frames lie side by side, x 0
        // to 10 and 10 to 22, within the 64 by 32 sheet.
        std::ofstream(dir + "/ArtFont.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
               "<key>battleG1.png</key><dict><key>frame</key><string>{{0,0},{10,20}}</string></dict>"
               "<key>battleG2.png</key><dict><key>frame</key><string>{{10,0},{12,20}}</string></dict>"
               "</dict><key>metadata</key><dict><key>textureFileName</key><string>ArtFont.png</string></dict>"
               "</dict></plist>";
        addSpriteFrame("Box.png", Size(16, 16));  // a frame name, no file
        // A new library for each test, so a loader registered by one test is not seen by the next.
        library = NodeLoaderLibrary::createDefault();
        // Ties the layout's class="Panel" to Panel::create(), while LayerLoader handles the
        // properties as for a plain layer.
        library->registerLoader("Panel", NodeFactoryLoader<Panel, LayerLoader>::loader());
    }
    // Drops the library before the base cleans up. Left to the destructor, it would go only after
    // the base's TearDown() had finished.
    void TearDown() override {
        library = nullptr;
        ScreenTest::TearDown();
    }
    // Returns null when nothing was read or when the root is not a Panel, so callers assert on the
    // result first. Running the panel puts it on the screen, which lets findByName() work without
    // a root and lets taps reach the widgets.
    Panel* load() {
        RefPtr<LayoutReader> reader = LayoutReader::create(library.get());
        auto* panel = dynamic_cast<Panel*>(reader->readNodeGraphFromString(kLayout));
        if (panel) runNode(panel);
        return panel;
    }
    RefPtr<NodeLoaderLibrary> library;
};

TEST_F(LayoutWidgetsTest, EveryNodeKindTakesItsProperties) {
    Panel* panel = load();
    ASSERT_NE(panel, nullptr);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(logLines().empty()) << logLines().front();

    auto* sprite = findByName<Sprite>("sprite");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getDisplayFrameName(), "Icon.png");
    EXPECT_EQ(sprite->getContentSize(), Size(20, 20));
    EXPECT_TRUE(sprite->isFlipX());
    // "srcAlpha,one" in the layout is the additive pair.
    EXPECT_EQ(sprite->getBlendFunc(), kBlendFuncAdditive);
    EXPECT_EQ(sprite->getOpacity(), 100);

    auto* box = findByName<Scale9Sprite>("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getDisplayFrameName(), "Box.png");
    EXPECT_EQ(box->getContentSize(), Size(200, 100));
    // The insets start at 4,4 and span 8 by 8, which leaves a border of 4 on each side of the 16
    // by 16 frame.
    EXPECT_EQ(box->getCapInsets(), Rect(4, 4, 8, 8));
    // Percentages are taken of the parent's size: half of the 480 by 320 layer is (240, 160).
    EXPECT_EQ(box->getPosition(), Point(240, 160));

    auto* label = findByName<LabelTTF>("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "等级 12");
    EXPECT_EQ(label->getFontName(), "Helvetica-Bold");
    EXPECT_EQ(label->getFontSize(), 16);
    EXPECT_EQ(label->getContentSize(), Size(100, 20));
    EXPECT_EQ(label->getHorizontalAlignment(), TextAlignment::Right);
    EXPECT_EQ(label->getVerticalAlignment(), VerticalTextAlignment::Bottom);
    EXPECT_EQ(label->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(findByText("等级 12"), label);

    auto* field = findByName<TextField>("field");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getPlaceHolder(), "请输入");
    EXPECT_EQ(field->getDimensions(), Size(180, 30));
    EXPECT_TRUE(field->isSecureTextEntry());
    // Hexadecimal 80 is 128, so "#808080" gives the same colour as "128,128,128" would.
    EXPECT_EQ(field->getColorSpaceHolder(), Color3B(128, 128, 128));

    auto* digits = findByName<LabelAtlas>("digits");
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->getString(), "12");
    EXPECT_EQ(digits->getGlyphs().size(), 2u);
    // The glyphs are 10 and 12 wide with a spacing of 1 between them: 10 + 1 + 12 = 23. There is
    // no spacing after the last one.
    EXPECT_EQ(digits->getContentSize(), Size(23, 20));

    auto* bar = findByName<ProgressTimer>("bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getType(), ProgressTimer::Type::Bar);
    EXPECT_EQ(bar->getPercentage(), 40);
    EXPECT_EQ(bar->getSprite()->getDisplayFrameName(), "Icon.png");
    EXPECT_EQ(bar->getBarChangeRate(), Point(1, 0));

    auto* clip = findByName<ClippingRectNode>("clip");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getClippingRegion(), Rect(0, 0, 50, 20));

    auto* menu = findByName<Menu>("menu");
    ASSERT_NE(menu, nullptr);
    // The layout gives this menu no position. It has to sit at the origin for its items' positions
    // to count from the panel's corner.
    EXPECT_EQ(menu->getPosition(), Point(0, 0));
    auto* item = findByName<MenuItemImage>("item");
    ASSERT_NE(item, nullptr);
    // The target is the root that resolved the selector, not the menu that holds the item.
    EXPECT_EQ(item->getTarget(), panel);
    EXPECT_NE(item->getSelectedImage(), nullptr);
    EXPECT_FALSE(findByName<MenuItemImage>("off")->isEnabled());

    auto* button = findByName<ControlButton>("button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getCurrentTitle(), "OK");
    EXPECT_EQ(button->getTitleForState(kControlStateHighlighted), "...");
    EXPECT_EQ(button->getTitleLabel()->getFontSize(), 20);
    EXPECT_EQ(button->getContentSize(), Size(110, 40));
    EXPECT_NE(button->getBackgroundSpriteForState(kControlStateHighlighted), nullptr);

    auto* list = findByName<ScrollView>("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getViewSize(), Size(150, 100));
    EXPECT_EQ(list->getContentSize(), Size(150, 300));
    EXPECT_EQ(list->getDirection(), ScrollView::Direction::Vertical);
    // The content is 300 high in a view of 100, so -200 (100 - 300) is the offset that shows its
    // top end. The cell at y 280 then appears at 280 - 200 = 80, inside the view, which the tap
    // test relies on.
    EXPECT_EQ(list->getContentOffset(), Point(0, -200));
    EXPECT_FALSE(list->isBounceable());
    EXPECT_NE(list->getScrollBarTrack(), nullptr);
    ASSERT_EQ(list->getTouchableChildren().size(), 1u);  // the menu; the plain node is not a layer
    // Children written inside a ScrollView go into its container, so that they move with the
    // content offset.
    EXPECT_EQ(findByName("plain")->getParent(), list->getContainer());
}

TEST_F(LayoutWidgetsTest, SelectorsFromTheFileFireOnTaps) {
    Panel* panel = load();
    ASSERT_NE(panel, nullptr);
    tap(findByName("item"));
    // The item is disabled and names no selector, so it must add nothing to presses.
    tap(findByName("off"));
    tap(findByName("button"));
    tap(findByName("cell"));  // through the scroll view
    // The button is listed twice because its layout asks for two events: touchDown arrives as 1
    // when the finger lands, touchUpInside as 32 when it lifts.
    EXPECT_EQ(panel->presses, (std::vector<std::string>{"menu 101", "control 201 1", "control 201 32", "menu 301"}));
}

TEST_F(LayoutWidgetsTest, MissingImagesAreReportedAndTheNodeStays) {
    RefPtr<LayoutReader> reader = LayoutReader::create(library.get());
    // One missing image for each of three properties. Every message names the property as well as
    // the file, so the three can be told apart although the file is the same.
    Node* root = reader->readNodeGraphFromString(R"(
        <Layer>
          <Sprite member="s" image="Nothing.png"/>
          <MenuItemImage member="m" normal="Nothing.png"/>
          <ControlButton member="b" background="Nothing.png"/>
        </Layer>)");
    ASSERT_NE(root, nullptr);
    // The root was never run, so the search has to be told where to start.
    EXPECT_NE(findByName("s", root), nullptr);
    EXPECT_NE(findByName("m", root), nullptr);
    EXPECT_NE(findByName("b", root), nullptr);
    EXPECT_TRUE(loggedContaining("layout: no image \"Nothing.png\" for \"image\""));
    EXPECT_TRUE(loggedContaining("layout: no image \"Nothing.png\" for \"normal\""));
    EXPECT_TRUE(loggedContaining("layout: no image \"Nothing.png\" for \"background\""));
}

// An outlined-label-like node: a sprite whose loader takes label properties
// by their kinds and leaves the rest to the sprite loader.
class StrokeLabel : public Sprite {
public:
    static StrokeLabel* create() { return createAutoreleased<StrokeLabel>(); }
    // What the loader below was handed, one "name value" entry per property, in the order of the
    // calls.
    std::vector<std::string> got;
};

// Colour, byte, blend, font and text properties are all taken, whatever their name. Float, integer
// and size properties are filtered by name, because those kinds may also carry ordinary node
// properties, which must go on to SpriteLoader to have an effect.
class StrokeLabelLoader : public SpriteLoader {
public:
    // Makes this loader create StrokeLabel nodes. The unchecked cast in note() depends on it.
    LAYOUT_LOADER_FACTORY(StrokeLabelLoader, StrokeLabel)
    static void note(Node* node, const std::string& what) { static_cast<StrokeLabel*>(node)->got.push_back(what); }
    void onHandleColor(Node* node, Node*, const std::string& name, const Color3B& c, LayoutReader*) override {
        // to_string() promotes the colour bytes to int, so they print as numbers, not as
        // characters.
        note(node, name + " " + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
    }
    void onHandleByte(Node* node, Node*, const std::string& name, std::uint8_t v, LayoutReader*) override {
        note(node, name + " " + std::to_string(v));
    }
    void onHandleBlendFunc(Node* node, Node*, const std::string& name, unsigned int src, unsigned int dst,
                           LayoutReader*) override {
        note(node, name + " " + std::to_string(src) + "," + std::to_string(dst));
    }
    void onHandleFont(Node* node, Node*, const std::string& name, const std::string& v, LayoutReader*) override {
        note(node, name + " " + v);
    }
    void onHandleText(Node* node, Node*, const std::string& name, const std::string& v, LayoutReader*) override {
        note(node, name + " " + v);
    }
    void onHandleFloat(Node* node, Node* parent, const std::string& name, float v, LayoutReader* reader) override {
        if (name != "fontSize") return SpriteLoader::onHandleFloat(node, parent, name, v, reader);
        // The cast to int gives "16"; to_string() on the float would give "16.000000".
        note(node, name + " " + std::to_string(static_cast<int>(v)));
    }
    void onHandleInteger(Node* node, Node* parent, const std::string& name, int v, LayoutReader* reader) override {
        if (name != "horizontalAlignment" && name != "verticalAlignment")
            return SpriteLoader::onHandleInteger(node, parent, name, v, reader);
        note(node, name + " " + std::to_string(v));
    }
    void onHandleSize(Node* node, Node* parent, const std::string& name, const Size& v, LayoutReader* reader) override {
        if (name != "dimensions") return SpriteLoader::onHandleSize(node, parent, name, v, reader);
        note(node,
             name + " " + std::to_string(static_cast<int>(v.width)) + "x" + std::to_string(static_cast<int>(v.height)));
    }
};

TEST_F(LayoutWidgetsTest, ACustomLoaderTakesItsPropertiesByKindAndPassesTheRestOn) {
    // Layouts use the registered name, which need not match the C++ class. It has to be registered
    // before the layout is read.
    library->registerLoader("CFLabelStroke", StrokeLabelLoader::loader());
    RefPtr<LayoutReader> reader = LayoutReader::create(library.get());
    Node* root = reader->readNodeGraphFromString(R"(
        <Layer>
          <Sprite class="CFLabelStroke" member="stroke" color="1,2,3" opacity="200" blendFunc="srcAlpha,one"
                  fontName="Scene/Font/FZCuYuan-M03S.ttf" string="银两" fontSize="16"
                  horizontalAlignment="center" verticalAlignment="bottom" dimensions="100,20"
                  position="10,20" tag="5" rotation="90"/>
        </Layer>)");
    ASSERT_NE(root, nullptr);
    auto* label = dynamic_cast<StrokeLabel*>(findByName("stroke", root));
    ASSERT_NE(label, nullptr);
    // The entries follow the order of the attributes in the layout. Enumerated values arrive as
    // numbers: "srcAlpha,one" as 770,1, center as 1 and bottom as 2. Position, tag and rotation
    // are absent here because they were passed on; the checks below see them on the node itself.
    EXPECT_EQ(label->got,
              (std::vector<std::string>{"color 1,2,3", "opacity 200", "blendFunc 770,1",
                                        "fontName Scene/Font/FZCuYuan-M03S.ttf", "string 银两", "fontSize 16",
                                        "horizontalAlignment 1", "verticalAlignment 2", "dimensions 100x20"}));
    EXPECT_EQ(label->getPosition(), Point(10, 20));
    EXPECT_EQ(label->getTag(), 5);
    EXPECT_EQ(label->getRotation(), 90);
    EXPECT_TRUE(logLines().empty());
}

}  // namespace
