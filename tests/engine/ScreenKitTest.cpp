/*
 * Exercises the ScreenTest fixture that screen tests are built on, along with the scene graph
 * helpers behind it. A test builds a node tree and hands it to runNode, which puts it on a running
 * scene. It then steps game time or sends touches and the back key, and reads the result from the
 * nodes, from the captured log, message boxes and audio calls, or from a picture of the tree. Two
 * small probe nodes record what reaches them. Positions are world points with the origin at the
 * bottom left.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/ClippingRectNode.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "scenegraph/SceneGraph.h"
#include "support/ScreenTest.h"

using namespace engine;

namespace {

// A layer that claims touches inside its box and writes down what it got.
class TouchProbe : public Layer {
public:
    static TouchProbe* create() {
        TouchProbe* p = createAutoreleased<TouchProbe>();
        // Without this the probe would not be offered touches.
        p->setTouchEnabled(true);
        return p;
    }
    bool touchBegan(Touch* touch) override {
        // Refusing here leaves the touch unclaimed, so no move or end follows and calls stays
        // empty.
        if (!worldBoundingBox().containsPoint(touch->getLocation())) return false;
        calls.push_back("began " + where(touch->getLocation()));
        return true;
    }
    void touchMoved(Touch* touch) override { calls.push_back("moved " + where(touch->getLocation())); }
    void touchEnded(Touch* touch) override { calls.push_back("ended " + where(touch->getLocation())); }
    void keyBackClicked() override { calls.push_back("back"); }

    // Default stream formatting prints whole floats without decimals, so 130 and 70 become
    // "130,70". The expected strings depend on that.
    static std::string where(const Point& p) {
        std::ostringstream s;
        s << p.x << "," << p.y;
        return s.str();
    }
    std::vector<std::string> calls;
};

class Ticker : public Node {
public:
    static Ticker* create() { return createAutoreleased<Ticker>(); }
    void update(float dt) override {
        ++frames;
        total += dt;
    }
    int frames = 0;
    // Summed as a double so that adding many float deltas brings in little error of its own.
    double total = 0;
};

using ScreenKitTest = testkit::ScreenTest;

TEST_F(ScreenKitTest, RunsScenesAtOnceAndStepsGameTimeInFrames) {
    Ticker* ticker = Ticker::create();
    Scene* scene = runNode(ticker);
    EXPECT_EQ(runningScene(), scene);
    EXPECT_TRUE(ticker->isRunning());
    ticker->scheduleUpdate();
    // Running a scene takes no frame, so the counts below start from zero.
    EXPECT_EQ(ticker->frames, 0);

    stepFrames(3);
    EXPECT_EQ(ticker->frames, 3);
    stepSeconds(1.0);
    // The default frame is 1/60 s: 3 frames plus 60 for the second.
    EXPECT_EQ(ticker->frames, 63);
    EXPECT_NEAR(ticker->total, 63.0 / 60.0, 1e-4);
    // 0.25 / 0.1 is 2.5 and a started frame counts in full, so the total grows by 0.3 and not
    // 0.25.
    stepSeconds(0.25, 0.1);  // three frames of 0.1 s
    EXPECT_EQ(ticker->frames, 66);
    EXPECT_NEAR(ticker->total, 63.0 / 60.0 + 0.3, 1e-4);
    // A bare rounding up would make eight frames of this, so the count must allow for the error of
    // the division.
    stepSeconds(0.07, 0.01);  // 0.07 / 0.01 comes out a hair above 7: still seven frames
    EXPECT_EQ(ticker->frames, 73);
}

TEST_F(ScreenKitTest, TapsAndDragsThroughTheTouchDispatcherInWorldSpace) {
    Layer* parent = Layer::create();
    parent->setPosition(100, 50);
    TouchProbe* probe = TouchProbe::create();
    probe->setContentSize(Size(40, 20));
    probe->setPosition(10, 10);
    probe->setScale(2);  // scaled around its centre: world box (90, 50) to (170, 90)
    parent->addChild(probe);
    runNode(parent);

    // The unscaled box starts at (110, 60) and has its centre at (130, 70). Scaling by 2 keeps
    // that centre, and the tap lands on it.
    EXPECT_TRUE(tap(probe));
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"began 130,70", "ended 130,70"}));

    probe->calls.clear();
    // Two steps split the way (40, 20) into halves, giving moves at (120, 70) and at the end
    // point, where the finger also lifts.
    drag(Point(100, 60), Point(140, 80), 2);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"began 100,60", "moved 120,70", "moved 140,80", "ended 140,80"}));

    probe->calls.clear();
    tapAt(Point(10, 10));  // outside: not claimed
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(ScreenKitTest, FindsNodesByNameTagClassAndShownState) {
    Layer* root = Layer::create();
    Layer* panel = Layer::create();
    panel->setName("m_lyrPanel");
    LayerColor* dialog = LayerColor::create();
    dialog->setTag(9999);
    LayerColor* hiddenDialog = LayerColor::create();
    // The dialog inside keeps its own visible flag. It counts as hidden because an ancestor is.
    panel->setVisible(false);
    panel->addChild(hiddenDialog);
    root->addChild(panel);
    root->addChild(dialog);
    runNode(root);

    EXPECT_EQ(findByName("m_lyrPanel"), panel);
    EXPECT_EQ(findByName<Layer>("m_lyrPanel"), panel);
    // The name matches but the type doesn't: the result is null, not a wrongly cast node.
    EXPECT_EQ(findByName<LayerColor>("m_lyrPanel"), nullptr);
    EXPECT_EQ(findByName("m_missing"), nullptr);
    EXPECT_EQ(findByTag(9999), dialog);
    // Finding ignores visibility, so the dialog in the hidden panel is counted too.
    EXPECT_EQ(findAllByClassName("LayerColor").size(), 2u);
    EXPECT_EQ(shownByClassName("LayerColor"), (std::vector<Node*>{dialog}));
    EXPECT_EQ(shown<LayerColor>(), (std::vector<LayerColor*>{dialog}));
    // A search by type takes subclasses along: root, panel and the two LayerColor nodes.
    EXPECT_EQ(findAll<Layer>().size(), 4u);
    // The node a search starts from is part of it: panel itself and the dialog inside.
    EXPECT_EQ(findAll<Layer>(panel).size(), 2u);

    // Visible but not on the stage: found, yet not shown.
    Layer* offStage = Layer::create();
    offStage->addChild(LayerColor::create());
    EXPECT_EQ(findAllByClassName("LayerColor", offStage).size(), 1u);
    EXPECT_TRUE(shownByClassName("LayerColor", offStage).empty());
    EXPECT_TRUE(shown<LayerColor>(offStage).empty());
}

TEST_F(ScreenKitTest, PressesTheBackKeyAndCapturesLogMessageBoxesAndAudio) {
    TouchProbe* probe = TouchProbe::create();
    // The back key goes to layers that asked for the keypad.
    probe->setKeypadEnabled(true);
    runNode(probe);
    pressBack();
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"back"}));

    engine::log("clicked tag: %d", 7);
    EXPECT_TRUE(logged("clicked tag: 7"));
    // logged() wants the whole line, and loggedContaining() a part of it.
    EXPECT_FALSE(logged("clicked tag:"));
    EXPECT_TRUE(loggedContaining("tag: 7"));
    ENGINE_ASSERT_BOX();
    const auto boxes = messageBoxes();
    // An ASSERT, since boxes[0] below must exist.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Assert error");
    clearLog();
    clearMessageBoxes();
    EXPECT_TRUE(logLines().empty());
    EXPECT_TRUE(messageBoxes().empty());

    EXPECT_TRUE(audioCalls().empty());
    SimpleAudioEngine::getInstance()->playEffect("Sound/UI.wav");
    SimpleAudioEngine::getInstance()->playEffect("Sound/UI.wav");
    SimpleAudioEngine::getInstance()->stopBackgroundMusic();
    EXPECT_EQ(effectPlays("Sound/UI.wav"), 2);
    EXPECT_EQ(effectPlays("Sound/Other.wav"), 0);
    // Calls are kept in order, so index 2 is the stop after the two effects. The size is asserted
    // before it is read.
    ASSERT_EQ(audioCallTexts().size(), 3u);
    EXPECT_EQ(audioCallTexts()[2], "StopMusic");
}

TEST_F(ScreenKitTest, SnapshotDrawsEveryNodeWithItsNameAndHiddenOnesDashed) {
    Layer* root = Layer::create();
    Node* shownNode = Node::create();
    shownNode->setName("m_spIcon");
    shownNode->setTag(3);
    shownNode->setContentSize(Size(40, 20));
    shownNode->setPosition(100, 200);
    Node* hidden = Node::create();
    // The angle brackets would break the SVG's markup if the name were written as it is.
    hidden->setName("m_lyr<Hidden>");
    hidden->setContentSize(Size(10, 10));
    hidden->setVisible(false);
    root->addChild(shownNode);
    root->addChild(hidden);
    runNode(root);

    const std::string svg = snapshot();
    // rfind from position 0 can match at the very start and nowhere else, so this is a "starts
    // with" test.
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("Node m_spIcon #3"), std::string::npos);
    // Flipped to the picture's top-left origin: y = 320 - (200 + 20).
    EXPECT_NE(svg.find("<rect x=\"100.0\" y=\"100.0\" width=\"40.0\" height=\"20.0\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("m_lyr&lt;Hidden&gt;"), std::string::npos);
    EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
    EXPECT_NE(svg.find("opacity=\"0.35\""), std::string::npos);

    const std::string dir = tempDir() + "/snapshots";
    // Set after the fixture is up and still honoured, so writeSnapshot looks the folder up when
    // called. The folder does not exist yet either; writing creates it.
    ASSERT_EQ(::setenv("FC_SNAPSHOT_DIR", dir.c_str(), 1), 0);
    const std::string path = writeSnapshot("on demand");
    ::unsetenv("FC_SNAPSHOT_DIR");
    // The space in the title becomes an underscore and the extension is added.
    EXPECT_EQ(path, dir + "/on_demand.svg");
    std::ifstream in(path);
    std::stringstream written;
    written << in.rdbuf();
    // No frame passes between the two snapshots, so the same tree must give the same text.
    EXPECT_EQ(written.str(), svg);
}

TEST_F(ScreenKitTest, AFingerReachesAPointInTheWindowAndInsideEveryClippingAncestor) {
    Layer* root = Layer::create();
    ScrollView* list = ScrollView::create(Size(100, 100));
    list->setPosition(50, 50);
    ClippingRectNode* strip = ClippingRectNode::create(Rect(0, 0, 200, 40));
    Node* cell = Node::create();
    list->getContainer()->addChild(strip);
    strip->addChild(cell);
    root->addChild(list);
    runNode(root);

    // In world space the list covers (50, 50) to (150, 150) and the strip (50, 50) to (250, 90). A
    // point must lie in both and in the 480 x 320 window. The cell has no size of its own, so its
    // box plays no part in the answer.
    const struct {
        Point p;
        bool reachable;
    } cases[] = {
        {Point(60, 60), true},    // inside the list and the strip
        {Point(120, 60), true},   // the list's right part, still the strip's
        {Point(160, 60), false},  // the strip goes on, the list clips it
        {Point(60, 120), false},  // in the list, above the strip
        {Point(-1, 60), false},   // outside the window
        {Point(60, 321), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scenegraph::reachableAt(cell, c.p), c.reachable) << c.p.x << "," << c.p.y;
    // With both clips off, (160, 120) counts although it lies outside both boxes.
    list->setClippingToBounds(false);
    strip->setClippingEnabled(false);
    EXPECT_TRUE(scenegraph::reachableAt(cell, Point(160, 120)));
    EXPECT_FALSE(scenegraph::reachableAt(cell, Point(481, 120))) << "the window still bounds it";
}

TEST_F(ScreenKitTest, ASecureFieldShowsItsMaskInPicturesAndDumpsNeverItsText) {
    Layer* root = Layer::create();
    TextField* password = TextField::create("password", Size(120, 30), TextAlignment::Left, "Helvetica", 14);
    password->setName("m_inputPassword");
    password->setSecureTextEntry(true);
    password->setString("s3cret");
    TextField* account = TextField::create("account", Size(120, 30), TextAlignment::Left, "Helvetica", 14);
    account->setString("hero");
    TextField* empty = TextField::create("repeat it", Size(120, 30), TextAlignment::Left, "Helvetica", 14);
    empty->setSecureTextEntry(true);
    root->addChild(password);
    root->addChild(account);
    root->addChild(empty);
    runNode(root);

    std::string mask;
    // One mask character for each of the six in the text.
    for (int i = 0; i < 6; ++i) mask += TextField::kMaskCharacter;
    EXPECT_EQ(*testkit::textOf(password), mask);
    EXPECT_EQ(*testkit::textOf(account), "hero");
    // A secure field without text shows its placeholder unmasked, since there is nothing to hide.
    EXPECT_EQ(*testkit::textOf(empty), "repeat it");
    // The picture and the text dump are separate outputs, and each must carry the mask in place of
    // the text.
    for (const std::string& shown : {snapshot(), scenegraph::dumpTree(runningScene())}) {
        EXPECT_EQ(shown.find("s3cret"), std::string::npos) << shown;
        EXPECT_NE(shown.find(mask), std::string::npos) << shown;
        EXPECT_NE(shown.find("hero"), std::string::npos) << shown;
    }
}

TEST_F(ScreenKitTest, GivesEachTestAFreshTemporaryFolder) {
    // Copied now, because the path is still needed after the fixture has been torn down.
    const std::string dir = tempDir();
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_EQ(tempDir(), dir);
    // Called by hand to see the folder go while the test can still check it.
    TearDown();
    EXPECT_FALSE(std::filesystem::exists(dir));
    // gtest calls TearDown again after the body, so the fixture has to be set up once more.
    SetUp();
}

}  // namespace
