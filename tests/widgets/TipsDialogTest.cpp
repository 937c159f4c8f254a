/*
 * Checks the shared toast: one panel whose text each sharedTipsDialog() call replaces, and which
 * show() puts on a parent and plays for two seconds. The timing tests count frames of 1/60 s and
 * look just before and just after a step should end. The panel outlives a single showing, so each
 * test releases it when it is done.
 */
#include <gtest/gtest.h>

#include "Widgets/TipsDialog.h"
#include "support/ScreenTest.h"

using namespace engine;

namespace {

class TipsDialogTest : public testkit::ScreenTest {
protected:
    void TearDown() override {
        // Without the release the next test would get this panel with its old text, parent and
        // place.
        TipsDialog::releaseTipsDialog();
        ScreenTest::TearDown();
    }
    // Frames of 1/60 s from the frame that starts the toast's clock.
    void startAndStep(int frames) {
        // The first frame only starts the clock, so startAndStep(12) plays 13 frames and leaves
        // the toast at 12 / 60 = 0.2 s.
        stepFrames(1);
        stepFrames(frames);
    }
};

}  // namespace

TEST_F(TipsDialogTest, TheSharedToastIsOneHiddenPanelWhoseTextEachCallSets) {
    TipsDialog* tips = TipsDialog::sharedTipsDialog("first");
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(TipsDialog::sharedTipsDialog("second"), tips);
    EXPECT_EQ(tips->getTipsLabel()->getString(), "second");
    RefPtr<String> text(String::create("third"));
    EXPECT_EQ(TipsDialog::sharedTipsDialog(text.get()), tips);
    EXPECT_EQ(tips->getTipsLabel()->getString(), "third");
    // Fetching the toast only sets its text; show() is what makes it visible.
    EXPECT_FALSE(tips->isVisible());
    EXPECT_EQ(tips->getDisplayFrameName(), "Dialog/dlg_bg.png");
    EXPECT_FLOAT_EQ(tips->getScale(), 0.6f);
    EXPECT_EQ(tips->getPosition(), Point(240, 160));
    LabelTTF* label = tips->getTipsLabel();
    EXPECT_EQ(label->getFontName(), "Scene/Font/FZCuYuan-M03S.ttf");
    EXPECT_FLOAT_EQ(label->getFontSize(), 28);
    EXPECT_EQ(label->getDimensions(), Size(300, 80));
    EXPECT_EQ(label->getHorizontalAlignment(), TextAlignment::Center);
    EXPECT_EQ(label->getVerticalAlignment(), VerticalTextAlignment::Center);
    EXPECT_EQ(label->getPosition(), Point(tips->getContentSize().width / 2, tips->getContentSize().height / 2));
}

TEST_F(TipsDialogTest, ShowPopsRisesAndFadesInTwoSeconds) {
    Scene* scene = runNode(Node::create());
    TipsDialog* tips = TipsDialog::sharedTipsDialog("恭喜,升级成功!");
    tips->show(scene);
    EXPECT_EQ(tips->getParent(), scene);
    EXPECT_EQ(tips->getZOrder(), 65535);
    EXPECT_TRUE(tips->isVisible());
    // The label moves inside the panel, so its rise is measured from its own starting place.
    const Point labelHome = tips->getTipsLabel()->getPosition();

    // Pop: 0.7 at 0.2 s, 0.5 at 0.3 s, 0.6 at 0.4 s.
    startAndStep(12);
    EXPECT_FLOAT_EQ(tips->getScale(), 0.7f);
    stepFrames(6);
    EXPECT_FLOAT_EQ(tips->getScale(), 0.5f);
    stepFrames(6);
    EXPECT_FLOAT_EQ(tips->getScale(), 0.6f);
    // Holds until 1.2 s.
    stepFrames(47);
    // 12 + 6 + 6 + 47 = 71 frames, one short of the 72 that make 1.2 s, so nothing has moved yet.
    EXPECT_EQ(tips->getPosition(), Point(240, 160));
    EXPECT_EQ(tips->getOpacity(), 255);
    EXPECT_EQ(tips->getTipsLabel()->getOpacity(), 255);
    // Rises 100 (the label 20 more inside it) and fades out by 2.0 s.
    stepFrames(48);
    // 119 frames, one short of 2.0 s: still faintly visible. The next frame must end the fade.
    EXPECT_GT(tips->getOpacity(), 0);
    stepFrames(1);
    EXPECT_EQ(tips->getPosition(), Point(240, 260));
    EXPECT_EQ(tips->getOpacity(), 0);
    EXPECT_EQ(tips->getTipsLabel()->getOpacity(), 0);
    EXPECT_EQ(tips->getTipsLabel()->getPosition(), Point(labelHome.x, labelHome.y + 20));
    EXPECT_EQ(tips->numberOfRunningActions(), 0u);
    // It stays on its parent, faded.
    EXPECT_EQ(tips->getParent(), scene);
}

TEST_F(TipsDialogTest, ASecondToastRestartsWithItsOwnText) {
    Scene* scene = runNode(Node::create());
    TipsDialog::sharedTipsDialog("招财失败!")->show(scene);
    // Asking for the toast again reads the counter without changing it; only show() adds to it, as
    // the check for shows + 1 confirms.
    const unsigned int shows = TipsDialog::sharedTipsDialog("招财失败!")->getShows();
    startAndStep(90);  // 1.5 s: rising and half faded
    TipsDialog* tips = TipsDialog::sharedTipsDialog("恭喜,购买成功!");
    tips->show(scene);
    EXPECT_EQ(tips->getShows(), shows + 1) << "each show counts";
    EXPECT_EQ(findByText("招财失败!"), nullptr);
    EXPECT_NE(findByText("恭喜,购买成功!"), nullptr);
    EXPECT_EQ(tips->getPosition(), Point(240, 160));
    EXPECT_EQ(tips->getOpacity(), 255);
    EXPECT_EQ(tips->getTipsLabel()->getOpacity(), 255);
    // The full 120 frames run again from the second show(), so nothing of the first run's 1.5 s is
    // carried over.
    startAndStep(119);
    EXPECT_GT(tips->getOpacity(), 0);
    stepFrames(1);
    EXPECT_EQ(tips->getOpacity(), 0);
    EXPECT_EQ(findAll<TipsDialog>(scene).size(), 1u);
}

TEST_F(TipsDialogTest, ShowMovesTheToastAndHideTakesItOff) {
    Scene* scene = runNode(Node::create());
    Node* first = Node::create();
    Node* second = Node::create();
    scene->addChild(first);
    scene->addChild(second);
    TipsDialog* tips = TipsDialog::sharedTipsDialog("a");
    tips->show(first);
    tips->show(second);
    EXPECT_EQ(tips->getParent(), second);
    // The toast is a single node, so showing it on the second parent must take it from the first.
    EXPECT_EQ(first->getChildrenCount(), 0u);
    // The town fetches it with "" and hides it when it leaves.
    TipsDialog::sharedTipsDialog("")->hide();
    EXPECT_EQ(tips->getParent(), nullptr);
    tips->hide();  // nothing to leave
    // No parent: it only leaves its old one, and still plays.
    tips->show(scene);
    tips->show(nullptr);
    EXPECT_EQ(tips->getParent(), nullptr);
}

TEST_F(TipsDialogTest, TheToastTakesNoTouches) {
    Scene* scene = runNode(Node::create());
    TipsDialog::sharedTipsDialog("x")->show(scene);
    stepFrames(1);
    int began = 0;
    struct Probe : Layer {
        int* count = nullptr;
        bool touchBegan(Touch*) override {
            ++*count;
            return true;
        }
    };
    auto* probe = new Probe();
    probe->init();
    probe->autorelease();
    // Set before touches are enabled, because touchBegan() writes through this pointer.
    probe->count = &began;
    probe->setTouchEnabled(true);
    scene->addChild(probe);
    // The middle of the stage, where the toast stands. The probe lies below it and still gets the
    // touch.
    tapAt(Point(240, 160));
    EXPECT_EQ(began, 1);
}
