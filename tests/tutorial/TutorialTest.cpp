#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFLabelStroke.h"
#include "Shell/LoadingDialog.h"
#include "Tutorial/ForceManual.h"
#include "Tutorial/ManualBase.h"
#include "Tutorial/ManualManager.h"
#include "Widgets/WidgetScreens.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Scale9Sprite.h"
#include "shell/ShellFixture.h"
#include "widgets/WidgetFixture.h"

using namespace engine;
using coreframework::CFDialog;

namespace {

// A screen with the tutorial mixed in, answering to a class name.
class GuidedScreen : public Layer, public ManualBase {
public:
    // The name is set after init(), so nothing that runs inside init() can see it. The screen
    // comes back autoreleased and needs a parent to keep it, which guidedScene provides with
    // addChild.
    static GuidedScreen* create(const std::string& name) {
        auto* screen = new GuidedScreen();
        screen->init();
        screen->m_name = name;
        screen->autorelease();
        return screen;
    }
    // Lets one class pose as any screen: PetScene in one test, MainScene or EmbattleScene in the
    // next.
    std::string getClassName() const override { return m_name; }
    // A button handler as every screen writes it.
    void pressedButton(Ref* sender) { advanced.push_back(nextManualStep(sender)); }
    // A hint for step `stepId`: a hidden node with its text child.
    Node* addHint(int stepId, const Point& at) {
        Node* hint = Node::create();
        // The tag is the step id, which is how getManualNode finds the hint that belongs to a
        // step.
        hint->setTag(stepId);
        hint->setPosition(at);
        // Hidden and without text at first, so a visible hint with a text shows that
        // checkDisplayManual did its work.
        hint->setVisible(false);
        LabelTTF* text = LabelTTF::create("", "Helvetica", 12);
        text->setTag(ManualBase::kHintTextTag);
        hint->addChild(text);
        addChild(hint);
        return hint;
    }
    // The result of each pressedButton call in order: a wrong button followed by the right one
    // leaves {false, true}.
    std::vector<bool> advanced;

private:
    std::string m_name;
};

// The screen is the scene's first child; show() and several tests rely on this when they cast
// getChildAt(0).
Scene* guidedScene(const std::string& name) {
    Scene* scene = Scene::create();
    scene->addChild(GuidedScreen::create(name));
    return scene;
}

// The area hub as the guide sees it.
class HubScreen : public Layer, public AreaHubScreen {
public:
    // Takes no arguments and returns a new scene, so its address can go straight into
    // SceneRegistry::add.
    static Scene* scene() {
        auto* hub = new HubScreen();
        hub->init();
        hub->autorelease();
        Scene* scene = Scene::create();
        scene->addChild(hub);
        return scene;
    }
    std::string getClassName() const override { return "SelBattleScene"; }
    // Keeps just the area id, enough to tell which area a jump handed over. The list is static
    // because the registry builds the hub itself and the test holds no pointer to it; SetUp
    // empties it.
    void setAreaInfo(GLOBAL_AREA_INFO area) override { areas.push_back(area.AreaID); }
    static std::vector<std::uint32_t> areas;
};
std::vector<std::uint32_t> HubScreen::areas;

// Forced guide 1 of the shipped Blacks.txt: target 10,20 60x60, box 80,80 180x60, arrow up.
constexpr std::uint32_t kGuideMission = 100001;

// Fixture for all tutorial tests. It starts each test with a new manager and undoes the changes a
// test makes to the registry and the data tables.
class TutorialTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Drops a manager left by earlier code, so the next sharedManager() call begins without
        // steps, saved step or mission.
        ManualManager::releaseManager();
        HubScreen::areas.clear();
    }
    void TearDown() override {
        ManualManager::releaseManager();
        ShellTest::TearDown();
        // The registry's town entry holds this fixture.
        SceneRegistry::clear();
        // clear() also took out the entries that tests did not add, so the game's screens are
        // registered again for the next test.
        registerGameScreens();
        // The cached town goes after the registry entry that could hand it out.
        m_town = nullptr;
        // A test that installed its own manual.txt has changed the shared data; releasing it makes
        // the next test load its tables afresh. Other tests skip this and keep the loaded data.
        if (m_ownTables) GlobalData::releaseData();
    }
    static ManualManager* manual() { return ManualManager::sharedManager(); }
    static GlobalData* data() { return GlobalData::sharedData(); }

    // Puts a new scene with one guided screen on the stage at once and returns that screen. The
    // static_cast holds because guidedScene adds nothing else.
    GuidedScreen* show(const std::string& name) {
        Scene* scene = guidedScene(name);
        runScene(scene);
        return static_cast<GuidedScreen*>(scene->getChildAt(0));
    }
    // The town is a guided screen: the registry's entry and the cached scene.
    void guidedTown() {
        SceneRegistry::add("MainScene", [this] {
            // Built on the first request and then reused, so a hint or guide added to the town is
            // still there when the scene is fetched by name again. A new scene per request would
            // make such lookups look at an empty town.
            if (!m_town) m_town = guidedScene("MainScene");
            return m_town.get();
        });
    }
    // Writes a manual.txt made of the header and the given rows into the test's folder. Each row
    // needs the nine tab-separated columns of the header and ends with \r\n.
    void useManualTable(const std::string& rows) {
        installTable(tempDir(), "manual.txt",
                     "ID\tName\tType\tStage\tButton\tText\tResource\tSave\tFlashType\r\n" + rows);
        m_ownTables = true;
    }
    // State 0 is an open mission and 1 a completed one; kind 1 is the main line. Missions added to
    // the same test use different keys.
    static void addMission(std::uint8_t key, std::uint32_t id, std::uint8_t state, std::uint8_t kind = 1) {
        data()->addMissionInfo(mission(key, id, state, kind));
    }
    std::string runningScreenAfterChange() {
        // A jump does not swap the scene within the call. 0.2 seconds is 12 frames at 1/60, enough
        // for the change to finish.
        stepSeconds(0.2);
        return runningScreen();
    }
    // The body expected on the wire: ten fixed bytes, the step id as four bytes with the lowest
    // first, then the finished flag, 15 bytes in all. Step 5, not finished, ends in 5, 0, 0, 0, 0.
    static loopback::Bytes manualMessage(std::uint32_t step, std::uint8_t finished) {
        loopback::Bytes body = {21, 100, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(step >> (8 * i)));
        body.push_back(finished);
        return body;
    }

    bool m_ownTables = false;
    // Empty until the registry is first asked for MainScene; holds the reference that keeps the
    // town alive while another scene runs.
    RefPtr<Scene> m_town;
};

}  // namespace

// ------------------------------------------------------------------ manager

TEST_F(TutorialTest, TheManagerStartsWithNoStepsAndItsFixedLists) {
    EXPECT_TRUE(manual()->getManualList().empty());
    EXPECT_EQ(manual()->getManualStep1List(), (std::vector<std::uint32_t>{11001, 11002, 11003, 11004}));
    EXPECT_EQ(manual()->getManualStep2List(), (std::vector<std::uint32_t>{12001, 12003}));
    EXPECT_EQ(manual()->getCurManualStep(), 0);
    EXPECT_EQ(manual()->getCurStepManualID(), 0u);
    EXPECT_EQ(manual()->getSavedManualStepID(), 0u);
    EXPECT_FALSE(manual()->isManualCompleted());
    EXPECT_EQ(manual()->getLastForceManualMissionID(), 0u);
    EXPECT_EQ(manual()->getCurManualMission(), 0u);
    // No list: nothing to advance, nothing finished.
    manual()->nextStep();
    EXPECT_FALSE(manual()->isManualCompleted());
}

TEST_F(TutorialTest, InstallingAListResumesAtTheSavedStepOrStartsAtTheFirst) {
    struct Case {
        std::uint32_t saved;
        int expectedIndex;
    };
    // The index is the saved step's place in {1, 2, 3}: step 2 gives 1 and step 3 gives 2. 0 and
    // 99 are not in the list, so both start at index 0.
    for (const Case c : {Case{0, 0}, Case{2, 1}, Case{3, 2}, Case{99, 0}}) {
        SCOPED_TRACE(c.saved);
        // Set beforehand so that the last check of the loop shows that installing a list clears
        // the flag.
        manual()->setManualCompleted(true);
        // Has to come before setManualList, which reads the saved step to choose where to begin.
        manual()->setSavedManualStepID(c.saved);
        manual()->setManualList({1, 2, 3}, 100001);
        EXPECT_EQ(manual()->getCurManualStep(), c.expectedIndex);
        EXPECT_EQ(manual()->getCurManualMission(), 100001u);
        EXPECT_FALSE(manual()->isManualCompleted());
    }
    // The last case left the manager at step 1, so this call really moves it. An id outside the
    // list is ignored and the current step stays.
    manual()->setCurStepManualID(3);
    EXPECT_EQ(manual()->getCurStepManualID(), 3u);
    manual()->setCurStepManualID(7);  // not in the list
    EXPECT_EQ(manual()->getCurStepManualID(), 3u);
}

TEST_F(TutorialTest, SavedStepsAndTheEndAreReportedToTheServer) {
    auto server = connectToPeer();
    ASSERT_NE(server, nullptr);
    // Step 4 is the start; 5 and 12 are saved, 11 is not.
    manual()->setManualList({4, 5, 11, 12}, 100010);
    // The report goes out on arriving at a step: moving from 4 to 5 saves and sends 5, while the
    // starting step 4 sends nothing.
    manual()->nextStep();
    EXPECT_EQ(manual()->getSavedManualStepID(), 5u);
    manual()->nextStep();
    EXPECT_EQ(manual()->getCurStepManualID(), 11u);
    EXPECT_EQ(manual()->getSavedManualStepID(), 5u);
    manual()->nextStep();
    manual()->nextStep();  // past the last step
    EXPECT_TRUE(manual()->isManualCompleted());
    EXPECT_EQ(manual()->getSavedManualStepID(), 0u);
    manual()->nextStep();  // finished: nothing more

    // Five nextStep calls give three messages: arriving at 5, arriving at 12, and the end as step
    // 0 with the flag set. Arriving at 11 and the call after the end add none.
    EXPECT_EQ(sentBodies(*server),
              (std::vector<loopback::Bytes>{manualMessage(5, 0), manualMessage(12, 0), manualMessage(0, 1)}));
    EXPECT_TRUE(logged("Send manual data to server: ManualID 5, Finish 0"));
    EXPECT_TRUE(logged("Send manual data to server: ManualID 0, Finish 1"));
}

TEST_F(TutorialTest, ACompletedTutorialMissionSendsThePlayerToTheTown) {
    show("PetScene");
    EXPECT_FALSE(manual()->checkManualMissionCompleted());
    // Mission 100003 returns to the town, but this entry is not of the main line and must not
    // count even though it is completed.
    addMission(0, 100003, 1, 2);  // not the main line
    addMission(1, 100005, 0);     // main line, open
    EXPECT_FALSE(manual()->checkManualMissionCompleted());
    addMission(2, 100003, 1);
    EXPECT_TRUE(manual()->checkManualMissionCompleted());
    EXPECT_EQ(runningScreenAfterChange(), "MainScene");

    GlobalData::sharedData()->clear();
    addMission(0, 100005, 1);  // completed, not one that returns to the town
    // 100003 alone would send the player to the town, as shown above. Here the completed 100005
    // ahead of it settles the answer, and the check returns false.
    addMission(1, 100003, 1);
    EXPECT_FALSE(manual()->checkManualMissionCompleted());
    for (std::uint32_t id : {100003u, 100004u, 100011u, 100017u, 100019u, 100025u, 100026u})
        EXPECT_TRUE(ManualManager::isReturnToTownMission(id)) << id;
    EXPECT_FALSE(ManualManager::isReturnToTownMission(100030));
}

// --------------------------------------------------------------- the mix-in

TEST_F(TutorialTest, HintNodesAreFoundDepthFirstTheNodeItselfFirst) {
    // Tag 7 sits on both b, a direct child, and aChild, one level deeper under the first child. A
    // search level by level would return b; depth-first goes through a and reaches aChild first.
    Node* root = Node::create();
    Node* a = Node::create();
    Node* aChild = Node::create();
    Node* b = Node::create();
    root->addChild(a);
    root->addChild(b);
    a->addChild(aChild);
    aChild->setTag(7);
    b->setTag(7);
    EXPECT_EQ(ManualBase::getManualNode(root, 7), aChild);
    root->setTag(7);
    EXPECT_EQ(ManualBase::getManualNode(root, 7), root);
    EXPECT_EQ(ManualBase::getManualNode(root, 8), nullptr);
    EXPECT_EQ(ManualBase::getManualNode(nullptr, 7), nullptr);
}

TEST_F(TutorialTest, TheHintShowsItsTextAndWigglesAsItsRowSays) {
    struct Case {
        std::uint32_t step;
        const char* screen;
        const char* text;
        Point out;  // the first quarter second's move
    };
    // The three rows cover the kinds of movement: 5 to the left, 5 down, and none at all.
    for (const Case c :
         {Case{1, "MainScene", "点击这里进入战斗", Point(-5, 0)}, Case{2, "WorldMapScene", "选择青云镇", Point(0, -5)},
          Case{3, "SelBattleScene", "点击挑战第一章", Point(0, 0)}}) {
        SCOPED_TRACE(c.step);
        GuidedScreen* screen = show(c.screen);
        const Point home(100, 100);
        Node* hint = screen->addHint(static_cast<int>(c.step), home);
        manual()->setManualList({c.step}, 100001);
        screen->checkDisplayManual(screen, c.screen);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(screen->getHintNode(), hint);
        auto* text = static_cast<LabelTTF*>(hint->getChildByTag(ManualBase::kHintTextTag));
        EXPECT_EQ(text->getString(), c.text);
        EXPECT_EQ(text->getColor(), Color3B(221, 214, 36));
        // This frame just starts the action. The 15 frames after it, at 1/60 each, make up the
        // first quarter second and end at the far point, x = 95 for step 1.
        stepFrames(1);
        stepFrames(15);
        EXPECT_EQ(hint->getPosition(), Point(home.x + c.out.x, home.y + c.out.y));
        // Half a second carries the hint through home to the opposite side, from 95 to 105 for
        // step 1; the 15 frames after that bring it back to 100.
        stepFrames(30);
        EXPECT_EQ(hint->getPosition(), Point(home.x - c.out.x, home.y - c.out.y));
        stepFrames(15);
        EXPECT_EQ(hint->getPosition(), home);
        // Shown again: still one wiggle.
        screen->checkDisplayManual(screen, c.screen);
        // An upper bound, since the hint of step 3 does not move and need not run an action.
        EXPECT_LE(hint->numberOfRunningActions(), 1u);
    }
}

TEST_F(TutorialTest, AStepOfTwoScreensShowsOnBothAndCompletesOnlyWithTheWholeStageText) {
    // The stage text joins two screen names with $. Display matches either name, as the loop
    // shows, while completing the step compares the whole text.
    manual()->setManualList({8, 9}, 100003);  // 8: "PetScene$EmbattleScene", button 1104
    for (const char* name : {"PetScene", "EmbattleScene"}) {
        GuidedScreen* screen = show(name);
        Node* hint = screen->addHint(8, Point(50, 50));
        screen->checkDisplayManual(screen, name);
        EXPECT_TRUE(hint->isVisible()) << name;
    }
    GuidedScreen* other = show("MainScene");
    Node* hint = other->addHint(8, Point(50, 50));
    other->checkDisplayManual(other, "MainScene");
    EXPECT_FALSE(hint->isVisible());

    GuidedScreen* pets = show("PetScene");
    // The button is right, but "PetScene" is just a part of the stage text, so the step stays
    // current.
    EXPECT_FALSE(pets->nextManualStep("PetScene", 1104));
    EXPECT_TRUE(pets->nextManualStep("PetScene$EmbattleScene", 1104));
    EXPECT_EQ(manual()->getCurStepManualID(), 9u);
}

TEST_F(TutorialTest, TheStepsButtonCompletesItAndPutsTheHintBack) {
    GuidedScreen* town = show("MainScene");
    const Point home(200, 150);
    Node* hint = town->addHint(1, home);
    manual()->setManualList({1, 5}, 100001);
    town->checkDisplayManual(town, "MainScene");
    stepFrames(1);
    // Ten frames leave the hint partway through its first move. That makes the later check of its
    // position show that it was put back and had not merely stayed there.
    stepFrames(10);
    ASSERT_NE(hint->getPosition(), home);

    MenuItem* wrong = MenuItem::create();
    // The sender's tag is the button code. Step 1 waits for 1801, so 1601 returns false and leaves
    // the step as it is.
    wrong->setTag(1601);
    town->pressedButton(wrong);
    MenuItem* right = MenuItem::create();
    right->setTag(1801);
    town->pressedButton(right);
    EXPECT_EQ(town->advanced, (std::vector<bool>{false, true}));
    EXPECT_EQ(manual()->getCurStepManualID(), 5u);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(hint->numberOfRunningActions(), 0u);
    EXPECT_EQ(hint->getPosition(), home);
    // Any button completes the next; past the last the tutorial is over.
    EXPECT_TRUE(town->nextManualStep("MainScene", ManualBase::kAnyButton));
    EXPECT_TRUE(manual()->isManualCompleted());
    // After the end even kAnyButton is refused, so a screen can keep calling this for its buttons.
    EXPECT_FALSE(town->nextManualStep("MainScene", ManualBase::kAnyButton));
    EXPECT_FALSE(town->nextManualStep("MainScene", 1601));
}

TEST_F(TutorialTest, AlertStepsShowOneDialogEachAndAdvanceToTheNextStep) {
    // Rows 1 and 2 have type 1 and no button, which makes them alerts. Row 3 has type 2 and button
    // 1801, so it is shown through a hint and stops the run of alerts.
    useManualTable(
        "1\ta\t1\tMainScene\t0\t第一条\t0\t0\t0\r\n"
        "2\tb\t1\tMainScene\t0\t第二条%s%n\t0\t0\t0\r\n"
        "3\tc\t2\tMainScene\t1801\t点这里\t0\t1\t0\r\n");
    GuidedScreen* town = show("MainScene");
    Node* hint = town->addHint(3, Point(10, 10));
    manual()->setManualList({1, 2, 3}, 100001);
    // One call opens both dialogs, moves past steps 1 and 2 and shows the hint of step 3, without
    // waiting for a dialog to be closed.
    town->checkDisplayManual(town, "MainScene");
    // The dialogs come in drawing order, so the first entry belongs to step 1 and the second to
    // step 2.
    const std::vector<CFDialog*> alerts = shown<CFDialog>();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0]->getTitleLabel()->getString(), "提示");
    EXPECT_EQ(alerts[0]->getMessageLabel()->getString(), "第一条");
    EXPECT_EQ(alerts[1]->getMessageLabel()->getString(), "第二条%s%n");  // table texts are never formats
    EXPECT_EQ(alerts[0]->getNumberOfButtons(), 1);
    EXPECT_EQ(alerts[0]->buttonTitle(0), "OK");
    EXPECT_EQ(alerts[0]->getParent(), town);
    EXPECT_EQ(manual()->getCurStepManualID(), 3u);
    EXPECT_TRUE(hint->isVisible());
}

TEST_F(TutorialTest, AFinishedTutorialHidesItsHint) {
    GuidedScreen* town = show("MainScene");
    Node* hint = town->addHint(1, Point(10, 10));
    manual()->setManualList({1}, 100001);
    town->checkDisplayManual(town, "MainScene");
    EXPECT_TRUE(hint->isVisible());
    manual()->setManualCompleted(true);
    // The hint is taken away when the screen checks again with the tutorial finished.
    town->checkDisplayManual(town, "MainScene");
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(TutorialTest, ASavePointCompletesItsStepWhenItIsTheCurrentOne) {
    GuidedScreen* town = show("MainScene");
    manual()->setManualList({1, 5}, 100001);
    // Step 1 is current, so the save point for step 5 returns false and moves nothing.
    EXPECT_FALSE(town->checkDisplayManualWithSavePoint(town, "MainScene", 5));
    EXPECT_EQ(manual()->getCurStepManualID(), 1u);
    Node* next = town->addHint(5, Point(10, 10));
    // Completes step 1 and shows the hint of step 5 in the same call, so that hint must already be
    // in the tree.
    EXPECT_TRUE(town->checkDisplayManualWithSavePoint(town, "MainScene", 1));
    EXPECT_EQ(manual()->getCurStepManualID(), 5u);
    EXPECT_TRUE(next->isVisible());
}

TEST_F(TutorialTest, TheMainMissionChoosesTheStepList) {
    GuidedScreen* pets = show("PetScene");
    addMission(0, 100006, 0);  // ActManual 9$10, no forced guide
    pets->checkManualStatus();
    EXPECT_EQ(manual()->getManualList(), (std::vector<std::uint32_t>{9, 10}));
    EXPECT_EQ(manual()->getCurManualMission(), 100006u);
    // The same mission again resumes at the saved step.
    manual()->nextStep();
    // nextStep saved step 10; this moves the current step back to 9. Ending at 10 after the check
    // therefore shows that the list resumed from the saved step.
    manual()->setCurStepManualID(9);
    pets->checkManualStatus();
    EXPECT_EQ(manual()->getCurStepManualID(), 10u);

    // A completed tutorial mission gets the claiming guidance.
    GlobalData::sharedData()->clear();
    addMission(0, 100003, 1);
    pets->checkManualStatus();
    EXPECT_EQ(manual()->getManualList(), (std::vector<std::uint32_t>{12001, 12003}));
    EXPECT_EQ(manual()->getCurManualMission(), 100003u);
    // ... but not past mission 100030.
    GlobalData::sharedData()->clear();
    addMission(0, 100031, 1);
    // Clears the claiming steps left from the case before, so an empty list afterwards means that
    // none was installed.
    manual()->setManualList({}, 0);
    pets->checkManualStatus();
    EXPECT_TRUE(manual()->getManualList().empty());
}

TEST_F(TutorialTest, AForcedGuideStartsInTheTownOnceForItsMission) {
    guidedTown();
    addMission(0, kGuideMission, 0);  // BlackScreen 1, ActManual 1$2$3
    GuidedScreen* pets = show("PetScene");
    // Away from the town the check creates no guide; it sends the player to MainScene, where the
    // next check creates it.
    pets->checkManualStatus();
    EXPECT_TRUE(findAll<ForceManual>().empty());
    EXPECT_EQ(runningScreenAfterChange(), "MainScene");

    auto* town = dynamic_cast<GuidedScreen*>(runningScene()->getChildAt(0));
    ASSERT_NE(town, nullptr);
    town->checkManualStatus();
    std::vector<ForceManual*> guides = findAll<ForceManual>();
    ASSERT_EQ(guides.size(), 1u);
    EXPECT_EQ(guides[0]->getParent(), town);
    EXPECT_EQ(guides[0]->getManualInfo().BlackID, 1u);
    EXPECT_EQ(guides[0]->getNormalManual(), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(guides[0]->getMissionID(), kGuideMission);
    EXPECT_EQ(manual()->getLastForceManualMissionID(), kGuideMission);
    // Checking again for the same mission must not lay a second guide over the first.
    town->checkManualStatus();
    EXPECT_EQ(findAll<ForceManual>().size(), 1u);
}

// ------------------------------------------------------------- forced guide

TEST_F(TutorialTest, TheGuideDimsAllButTheTargetAndExplainsIt) {
    runNode(Node::create());
    ForceManual* guide = ForceManual::createWithForceManualID(1);
    ASSERT_NE(guide, nullptr);
    runningScene()->addChild(guide);
    const Rect target = guide->getManualInfo().TargetPos;
    ASSERT_EQ(target, Rect(10, 20, 60, 60));
    // The target covers x 10 to 70 and y 20 to 80. The layers fill the rest of 480x320: left of
    // it, right of it (480 - 70 = 410 wide), above it (320 - 80 = 240 high) and below it. They do
    // not overlap, so the dimming is even.
    const Rect dims[4] = {Rect(0, 0, 10, 320), Rect(70, 0, 410, 320), Rect(10, 80, 60, 240), Rect(10, 0, 60, 20)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        LayerColor* dim = guide->getDimLayer(i);
        EXPECT_EQ(
            Rect(dim->getPositionX(), dim->getPositionY(), dim->getContentSize().width, dim->getContentSize().height),
            dims[i]);
        EXPECT_EQ(dim->getOpacity(), 125);
        EXPECT_EQ(dim->getColor(), Color3B(0, 0, 0));
    }
    AnimateEffect* effect = guide->getEffect();
    ASSERT_NE(effect, nullptr);
    // The centre of the target: 10 + 60 / 2 and 20 + 60 / 2.
    EXPECT_EQ(effect->getPosition(), Point(40, 50));
    EXPECT_FLOAT_EQ(effect->getScaleX(), 1.2f);
    EXPECT_FLOAT_EQ(effect->getScaleY(), 1.2f);
    EXPECT_EQ(effect->getPlayer()->numberOfRunningActions(), 1u);

    std::vector<Scale9Sprite*> boxes = findAll<Scale9Sprite>(guide);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->getContentSize(), Size(180, 60));
    EXPECT_EQ(boxes[0]->getPosition(), Point(80, 80));
    EXPECT_EQ(boxes[0]->getAnchorPoint(), Point(0, 0));
    Node* arrow = nullptr;
    Node* close = nullptr;
    // The pictures are told apart by frame name, since the guide may hold other sprites as well.
    for (Sprite* s : findAll<Sprite>(guide)) {
        if (s->getDisplayFrameName() == "Manual_UpArrow.png") arrow = s;
        if (s->getDisplayFrameName() == "Manual_Close.png") close = s;
    }
    ASSERT_NE(arrow, nullptr);
    // The middle of the box's top edge: 80 + 180 / 2 = 170 and 80 + 60 = 140.
    EXPECT_EQ(arrow->getPosition(), Point(170, 140));
    EXPECT_EQ(arrow->getAnchorPoint(), Point(0.5f, 0.3f));
    // The box's top right corner is 260,140. The button starts 20 inside it on both axes and,
    // being 30 wide and high, reaches 10 beyond it.
    EXPECT_EQ(guide->getCloseRect(), Rect(240, 120, 30, 30));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getPosition(), Point(240, 120));
    auto* text = dynamic_cast<coreframework::CFLabelStroke*>(findByText("点击这里开始冒险", guide));
    ASSERT_NE(text, nullptr);
    // The text has the box's position and size, so it is laid out within the box.
    EXPECT_EQ(text->getPosition(), Point(80, 80));
    EXPECT_EQ(text->getOrgDimensions(), Size(180, 60));
    EXPECT_FLOAT_EQ(text->getFontSize(), 16);
    EXPECT_FLOAT_EQ(text->getLineWidth(), 1);
}

TEST_F(TutorialTest, TheArrowFollowsTheBoxDirection) {
    struct Case {
        std::uint32_t direction;
        const char* frame;
        Point anchor;
        Point at;  // the box is 80,80 180x60
    };
    runNode(Node::create());
    // Directions 1 to 4 put the arrow at the middle of the top, bottom, left and right edge: 170
    // is the box's middle in x and 110 in y. Direction 5 stands for a value without an arrow.
    for (const Case c :
         {Case{1, "Manual_UpArrow.png", Point(0.5f, 0.3f), Point(170, 140)},
          Case{2, "Manual_DownArrow.png", Point(0.5f, 0.55f), Point(170, 80)},
          Case{3, "Manual_LeftArrow.png", Point(0.7f, 0.5f), Point(80, 110)},
          Case{4, "Manual_RightArrow.png", Point(0.3f, 0.5f), Point(260, 110)}, Case{5, nullptr, Point(), Point()}}) {
        SCOPED_TRACE(c.direction);
        GLOBAL_FORCE_MANUAL_INFO row = data()->getForceManualInfo(1);
        // The row is a copy, so changing it leaves the loaded table as it was for the next case.
        row.DiaDirection = c.direction;
        ForceManual* guide = ForceManual::createWithForceManualInfo(row);
        ASSERT_NE(guide, nullptr);
        int arrows = 0;
        // The guide is not on the stage here, so the search starts from the guide itself.
        for (Sprite* s : findAll<Sprite>(guide)) {
            if (s->getDisplayFrameName().find("Arrow") == std::string::npos) continue;
            ++arrows;
            EXPECT_EQ(s->getDisplayFrameName(), c.frame);
            EXPECT_EQ(s->getAnchorPoint(), c.anchor);
            EXPECT_EQ(s->getPosition(), c.at);
        }
        EXPECT_EQ(arrows, c.frame ? 1 : 0);
    }
}

TEST_F(TutorialTest, TouchingTheTargetEdgeInstallsItsStepsAndOpensItsScreen) {
    // Puts the recording hub behind the name, so the test can see which area the jump passes on.
    SceneRegistry::add("SelBattleScene", &HubScreen::scene);
    guidedTown();
    runScene(SceneManager::sharedManager()->getSceneByName("MainScene"));
    ForceManual* guide = ForceManual::createWithForceManualID(1);
    ASSERT_NE(guide, nullptr);
    // Touching the target takes the guide out of the town. This reference keeps it alive for the
    // getAreaID check afterwards.
    RefPtr<ForceManual> keep(guide);
    guide->setMissionID(kGuideMission);
    guide->setNormalManual({1, 2, 3});
    runningScene()->getChildAt(0)->addChild(guide);
    // Any value but 0 will do: it lets the later check show that the jump resets it.
    data()->setFunctionEnterID(1801);

    tapAt(Point(10, 20));  // the target's corner counts
    // Touching the target counts as doing step 1, so the installed list begins at step 2.
    EXPECT_EQ(manual()->getManualList(), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(manual()->getCurManualMission(), kGuideMission);
    EXPECT_EQ(runningScreenAfterChange(), "SelBattleScene");
    EXPECT_EQ(guide->getAreaID(), data()->getAreaUnlocked());
    EXPECT_EQ(HubScreen::areas, std::vector<std::uint32_t>{data()->getAreaUnlocked()});
    EXPECT_EQ(data()->getFunctionEnterID(), 0u);
    // The town is no longer the running scene, so it is fetched by name and given as the root;
    // without a root the search would look in the hub.
    EXPECT_TRUE(findAll<ForceManual>(SceneManager::sharedManager()->getSceneByName("MainScene")).empty());
}

TEST_F(TutorialTest, TheGuideSwallowsEveryOtherTouch) {
    GuidedScreen* town = show("MainScene");
    int taps = 0;
    MenuItem* below = MenuItem::create();
    // The button below covers the whole stage, so any touch that got past the guide would be
    // counted.
    below->setContentSize(Size(480, 320));
    below->setCallback([&](Ref*) { ++taps; });
    Menu* menu = Menu::createWithItem(below);
    town->addChild(menu);
    ForceManual* guide = ForceManual::createWithForceManualID(1);
    town->addChild(guide);
    // One point far away and two just outside the target, whose edges lie at x = 70 and y = 80: 71
    // is past the right edge and 81 past the top.
    for (const Point p : {Point(400, 300), Point(71, 20), Point(10, 81)}) tapAt(p);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(guide->getParent(), town);
    EXPECT_TRUE(manual()->getManualList().empty());
    // Gives a scene change time to happen, so still being in the town shows that none was started.
    stepSeconds(0.5);
    EXPECT_EQ(runningScreen(), "MainScene");
}

TEST_F(TutorialTest, ClosingTheGuideShrinksItAndShowsTheTownsNextHint) {
    guidedTown();
    addMission(0, kGuideMission, 0);
    runScene(SceneManager::sharedManager()->getSceneByName("MainScene"));
    auto* town = static_cast<GuidedScreen*>(runningScene()->getChildAt(0));
    // Added before the guide appears, because closing the guide shows the hint of the first step
    // at once.
    Node* hint = town->addHint(1, Point(60, 200));
    town->checkManualStatus();
    ASSERT_EQ(findAll<ForceManual>().size(), 1u);
    ForceManual* guide = findAll<ForceManual>()[0];
    RefPtr<ForceManual> keep(guide);

    tapAt(Point(255, 135));  // the close button
    // Closing keeps the whole list, unlike touching the target, which leaves out step 1.
    EXPECT_EQ(manual()->getManualList(), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_TRUE(hint->isVisible());  // at once
    tapAt(Point(40, 50));            // the target, while it shrinks: ignored
    // The first frame starts the shrinking, which takes 0.1 seconds, or 6 frames. After 5 the
    // guide is smaller but still in the town; the sixth brings it to 0.8 and removes it.
    stepFrames(1);
    stepFrames(5);
    EXPECT_LT(guide->getScale(), 1.f);
    EXPECT_EQ(guide->getParent(), town);
    stepFrames(1);
    EXPECT_FLOAT_EQ(guide->getScale(), 0.8f);
    EXPECT_EQ(guide->getParent(), nullptr);
    // Had the touch on the target been accepted, the change of screen would show by now.
    stepSeconds(0.5);
    EXPECT_EQ(runningScreen(), "MainScene");
}

TEST_F(TutorialTest, JumpCodesNameTheirScreens) {
    struct Case {
        std::uint32_t code;
        const char* name;
        bool mask;
    };
    // The mask goes with the battle hub alone. 1901 has no screen, and 0 and 1002, which have no
    // screen of their own, lead to the hub.
    const Case cases[] = {
        {1050, "DragonLandScene", false}, {1101, "PetScene", false},          {1102, "EquipScene", false},
        {1103, "SkillScene", false},      {1104, "EmbattleScene", false},     {1201, "BuildingScene", false},
        {1202, "CureScene", false},       {1203, "GlodenScene", false},       {1204, "GlodenCatScene", false},
        {1301, "UpgradeScene", false},    {1302, "ArtificeInfoScene", false}, {1401, "TalentScene", false},
        {1501, "StrengthenScene", false}, {1502, "InheritScene", false},      {1601, "CommodityScene", false},
        {1701, "AthleticsScene", false},  {1801, "SelBattleScene", true},     {1901, nullptr, false},
        {1902, "CustodianScene", false},  {2001, "MallScene", false},         {2002, "ShopScene", false},
        {2101, "OnlineScene", false},     {2102, "OnlineScene", false},       {2201, "BossBattleScene", false},
        {2401, "TradeEggScene", false},   {0, "SelBattleScene", true},        {1002, "SelBattleScene", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const ForceManual::JumpTarget target = ForceManual::jumpTargetFor(c.code);
        if (!c.name) {
            EXPECT_EQ(target.name, nullptr);
            continue;
        }
        ASSERT_NE(target.name, nullptr);
        EXPECT_STREQ(target.name, c.name);
        EXPECT_EQ(target.withMask, c.mask);
    }
    // Any other code is the hub's area.
    runNode(Node::create());
    ForceManual* guide = ForceManual::createWithForceManualID(1);
    runningScene()->addChild(guide);
    // 1002 is not the code of a named screen, so it is taken as the area id and kept in the guide
    // for the hub.
    guide->jumpToScene(1002);
    EXPECT_EQ(guide->getAreaID(), 1002u);
    EXPECT_EQ(runningScreenAfterChange(), "SelBattleScene");
}

TEST_F(TutorialTest, TheRefiningSearchAsksTheServerAndWaitsOnTheTown) {
    auto server = connectToPeer();
    ASSERT_NE(server, nullptr);
    SAvatarInfoToClient avatar{};
    // Leaves no closing zero in the field, so the message has to end the name itself: 36
    // characters and then a zero byte.
    std::memset(avatar.name, 'N', sizeof avatar.name);  // a name filling its field
    data()->setAvatarInfo(avatar);
    GuidedScreen* town = show("MainScene");
    ForceManual* guide = ForceManual::createWithForceManualID(1);
    town->addChild(guide);
    guide->jumpToScene(1901);
    loopback::Bytes body = {21, 41, 0, 0, 0, 0, 0, 0, 0, 0};
    body.insert(body.end(), 36, 'N');
    body.push_back(0);
    EXPECT_EQ(sentBodies(*server), std::vector<loopback::Bytes>{body});
    // The waiting dialog hangs on the guide, so the guide has to stay in the tree until the answer
    // comes.
    EXPECT_EQ(LoadingDialog::sharedDialog()->getParent(), guide);
    stepSeconds(0.5);
    EXPECT_EQ(guide->getParent(), town);
    EXPECT_EQ(runningScreen(), "MainScene");
}

TEST_F(TutorialTest, AnUnknownScreenLeavesTheGuideOnTheTown) {
    GuidedScreen* town = show("MainScene");
    ForceManual* guide = ForceManual::createWithForceManualID(1);
    town->addChild(guide);
    // 1204 has a name in the jump table, but no scene can be opened for it. The attempt ends in a
    // message box, and the guide stays where it was.
    guide->jumpToScene(1204);
    stepSeconds(0.5);
    EXPECT_EQ(runningScreen(), "MainScene");
    EXPECT_EQ(guide->getParent(), town);
    ASSERT_FALSE(messageBoxes().empty());
    EXPECT_EQ(messageBoxes().back().title, "Assert error");
}

TEST_F(TutorialTest, AGuideWithoutItsEffectStillGuides) {
    runNode(Node::create());
    GLOBAL_FORCE_MANUAL_INFO row = data()->getForceManualInfo(1);
    // Changes the effect name in a local copy of the row; the loaded table keeps its own.
    std::strcpy(row.Effect, "no_such_effect");
    ForceManual* guide = ForceManual::createWithForceManualInfo(row);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->getEffect(), nullptr);
    EXPECT_TRUE(loggedContaining("no_such_effect"));
    runningScene()->addChild(guide);
    // The centre of the target. The touch area comes from the row and not from the effect, so the
    // jump works without one.
    tapAt(Point(40, 50));
    EXPECT_EQ(runningScreenAfterChange(), "SelBattleScene");
}
