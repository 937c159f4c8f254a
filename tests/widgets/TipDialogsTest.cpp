/*
 * Checks the dialog that asks before gold is spent, with its tick box, and the tighter resource
 * war dialog, by showing them on a test stage and tapping them. The first fixture shows a dialog
 * and collects the answers its delegate gets. The second plays the whole exchange with a small
 * screen: read the stored setting, ask, and on confirmation store what getIsTips() reports. That
 * flag runs opposite to the mark: a visible mark means false, so confirming with the mark left on
 * ends the questions.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Shell/SaveData.h"
#include "Widgets/GoldTipsDialog.h"
#include "engine/ui/Label.h"
#include "engine/ui/Scale9Sprite.h"
#include "shell/AppFixture.h"
#include "support/ScreenTest.h"

using namespace engine;
using coreframework::CFDialog;
using coreframework::CFDialogDelegate;
using ::testing::EndsWith;

namespace {

// Keeps the button indices in the order they arrive, so an empty list shows that no answer was
// sent.
class Clicks : public CFDialogDelegate {
public:
    void dialogClickedButtonAtIndex(CFDialog*, int index) override { clicked.push_back(index); }
    std::vector<int> clicked;
};

class TipDialogsTest : public testkit::ScreenTest {
protected:
    // The closing nullptr ends the list of button texts and makes no button. The index follows the
    // order of the texts, so 取消 is button 0 and 确定 is button 1.
    GoldTipsDialog* goldDialog() {
        return GoldTipsDialog::create("Dialog/dlg_bg.png", "Dialog/dlg_btn_other.png", "Dialog/dlg_btn_default.png",
                                      "提示", "花费10金币购买？", "取消", "确定", nullptr);
    }
    // A gold dialog shown on a fresh screen, its pop-in over.
    GoldTipsDialog* shownGoldDialog(bool withTickFrame = true) {
        Scene* scene = runNode(Node::create());
        // The frame has to be known before the dialog is made and shown; without it
        // getTickSprite() stays null, which one test below asks for on purpose.
        if (withTickFrame) addSpriteFrame(GoldTipsDialog::kTickFrame, Size(28, 26));
        GoldTipsDialog* dialog = goldDialog();
        // ASSERT_NE returns without a value and so cannot stand in a function that returns a
        // pointer. The helper records the failure and returns null, and each caller asserts on
        // that.
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        dialog->setDelegate(&clicks);
        dialog->show(scene, Point(0, 0));
        stepSeconds(0.5);
        return dialog;
    }
    // The dialog is handed a pointer to this member. GoogleTest builds a new fixture for each
    // test, so the list starts empty.
    Clicks clicks;
};

}  // namespace

TEST_F(TipDialogsTest, GoldDialogAddsATickRowOverTheLowerThirdWhenShown) {
    // A dialog that was made but not shown still has its two own buttons and no tick box; the row
    // comes with show().
    GoldTipsDialog* dialog = goldDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->getIsTips());
    EXPECT_EQ(dialog->getNumberOfButtons(), 2);
    EXPECT_EQ(dialog->getTickButton(), nullptr);

    dialog = shownGoldDialog();
    ASSERT_NE(dialog, nullptr);
    const Size box = dialog->getBox()->getContentSize();
    // The tick box, the mark and the label share this height. A box of 300 by 180 would put the
    // row at y = 180 / 3 + 5 = 65 and the tick box at x = 90.
    const Point row(box.width * 0.3f, box.height / 3 + 5);

    ControlButton* tick = dialog->getTickButton();
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->getParent(), dialog->getBox());
    EXPECT_EQ(tick->getZOrder(), 10);
    EXPECT_EQ(tick->getPosition(), row);
    EXPECT_EQ(tick->getPreferredSize(), Size(32, 31));
    EXPECT_THAT(tick->getBackgroundSprite()->getDisplayFrameName(), EndsWith("Dialog/dlg_btn_tick.png"));
    EXPECT_EQ(tick->getTitleForState(kControlStateNormal), "");
    // In the list the dialog hands its touches to, after the real buttons.
    EXPECT_EQ(dialog->getNumberOfButtons(), 3);
    EXPECT_EQ(dialog->getButton(2), tick);

    // The text ends in a full-width blank, which belongs to the string. The cast gives null for a
    // missing node and for one of another class, so one assertion covers both.
    auto* label = dynamic_cast<LabelTTF*>(findByText("是否不再显示？　", dialog));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), dialog->getBox());
    EXPECT_EQ(label->getPosition(), Point(box.width * 0.6f, row.y));
    EXPECT_EQ(label->getFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(label->getFontSize(), 20);
    EXPECT_EQ(label->getDimensions(), Size(160, 20));
    EXPECT_EQ(label->getHorizontalAlignment(), TextAlignment::Left);
    EXPECT_EQ(label->getVerticalAlignment(), VerticalTextAlignment::Center);

    Sprite* mark = dialog->getTickSprite();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->getDisplayFrameName(), "Up_Update_TickG.png");
    EXPECT_EQ(mark->getParent(), dialog->getBox());
    // One above the button's 10, so the mark is drawn over the box whose position it shares.
    EXPECT_EQ(mark->getZOrder(), 11);
    EXPECT_EQ(mark->getPosition(), row);
    EXPECT_TRUE(mark->isVisible());
}

TEST_F(TipDialogsTest, EachTapOnTheTickBoxFlipsTheMarkAndTheSettingTogether) {
    GoldTipsDialog* dialog = shownGoldDialog();
    ASSERT_NE(dialog, nullptr);
    // Holds the dialog past the answering tap at the end, when its parent may let go of it.
    RefPtr<GoldTipsDialog> keep(dialog);
    ASSERT_TRUE(tap(dialog->getTickButton()));
    // The flag starts false with the mark visible. The first tap makes it true, hides the mark and
    // selects the button; the second tap undoes all three.
    EXPECT_TRUE(dialog->getIsTips());
    EXPECT_FALSE(dialog->getTickSprite()->isVisible());
    EXPECT_TRUE(dialog->getTickButton()->isSelected());
    ASSERT_TRUE(tap(dialog->getTickButton()));
    EXPECT_FALSE(dialog->getIsTips());
    EXPECT_TRUE(dialog->getTickSprite()->isVisible());
    EXPECT_FALSE(dialog->getTickButton()->isSelected());
    // The tick box is not an answer: the dialog stays and nobody is told.
    stepSeconds(0.5);
    EXPECT_NE(dialog->getParent(), nullptr);
    EXPECT_TRUE(clicks.clicked.empty());
    // The real buttons still answer.
    ASSERT_TRUE(tap(dialog->getButton(1)));
    EXPECT_EQ(clicks.clicked, std::vector<int>{1});
}

TEST_F(TipDialogsTest, WithoutTheTickFrameTheBoxStillWorks) {
    GoldTipsDialog* dialog = shownGoldDialog(false);
    ASSERT_NE(dialog, nullptr);
    // A missing picture costs the mark and leaves a line in the log, but the flag must still flip.
    EXPECT_EQ(dialog->getTickSprite(), nullptr);
    EXPECT_TRUE(loggedContaining("Up_Update_TickG.png"));
    ASSERT_TRUE(tap(dialog->getTickButton()));
    EXPECT_TRUE(dialog->getIsTips());
}

TEST_F(TipDialogsTest, ResourceWarDialogHasItsTighterLayout) {
    // 41 bytes: one line.
    const std::string message(41, 'm');
    ResWarTipsDialog* two =
        ResWarTipsDialog::create("Dialog/dlg_ResWar_bg.png", "Dialog/dlg_ResWar_btnCancle.png",
                                 "Dialog/dlg_ResWar_btnChallenge.png", "提示", message, "", "", nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->getBox()->getContentSize(), Size(300, 180));
    EXPECT_EQ(two->getTitleLabel()->getPosition(), Point(150, 145));
    EXPECT_EQ(two->getMessageLabel()->getPosition(), Point(150, 90));
    ASSERT_EQ(two->getNumberOfButtons(), 2);
    // Button 0 right, button 1 left, 40 apart.
    EXPECT_EQ(two->getButton(0)->getContentSize(), Size(78, 32));
    // The buttons are 78 wide, so their centres lie 39 + 20 either side of the middle, at 209 and
    // 91. That is 118 apart and leaves the gap of 40.
    EXPECT_EQ(two->getButton(0)->getPosition(), Point(150 + 39 + 20, 30));
    EXPECT_EQ(two->getButton(1)->getPosition(), Point(150 - 39 - 20, 30));
    EXPECT_THAT(two->getButton(0)->getBackgroundSprite()->getDisplayFrameName(),
                EndsWith("Dialog/dlg_ResWar_btnCancle.png"));
    EXPECT_THAT(two->getButton(1)->getBackgroundSprite()->getDisplayFrameName(),
                EndsWith("Dialog/dlg_ResWar_btnChallenge.png"));

    // The first nullptr takes the place of a button picture, the last one ends the texts, so "a",
    // "b" and "c" make three buttons.
    ResWarTipsDialog* three = ResWarTipsDialog::create("Dialog/dlg_ResWar_bg.png", "Dialog/dlg_ResWar_btnCancle.png",
                                                       nullptr, "提示", std::string(20, 'm'), "a", "b", "c", nullptr);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->getBox()->getContentSize(), Size(300, 160));
    // Three buttons stand in one column from the bottom up, with centres at 30, 80 and 130 and 18
    // free between them.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(three->getButton(i)->getContentSize(), Size(78, 32));
        EXPECT_EQ(three->getButton(i)->getPosition(), Point(150, 30 + 50 * i));
    }
}

// ------------------------------------------------------------- the protocol

namespace {

// A screen that spends gold the way every screen does: ask first while the
// setting says so, and on confirmation store the dialog's tick state.
class GoldSpender : public Layer, public CFDialogDelegate {
public:
    static constexpr int kTagBuy = 301;
    static GoldSpender* create() { return createAutoreleased<GoldSpender>(); }

    void buy() {
        // With the setting off the purchase is counted at once and no dialog is made.
        if (!SaveData::sharedData()->isGoldTipsEnabled()) {
            ++sent;
            return;
        }
        GoldTipsDialog* dialog =
            GoldTipsDialog::create("Dialog/dlg_bg.png", "Dialog/dlg_btn_other.png", "Dialog/dlg_btn_default.png",
                                   "提示", "花费10金币？", "取消", "确定", nullptr);
        dialog->setDelegate(this);
        // The delegate call brings only the dialog and an index, so the tag tells which question
        // was answered.
        dialog->setTag(kTagBuy);
        dialog->show(this, Point(0, 0));
        this->dialog = dialog;
    }
    void dialogClickedButtonAtIndex(CFDialog* d, int index) override {
        // Button 1 is the confirmation. Any other answer leaves both the count and the setting as
        // they were.
        if (d->getTag() != kTagBuy || index != 1) return;
        ++sent;
        // The flag is stored as it is: mark visible gives false and no more questions, mark
        // cleared gives true. The cast relies on the tag check above, as buy() puts that tag on a
        // GoldTipsDialog.
        SaveData::sharedData()->setGoldTipsEnabled(static_cast<GoldTipsDialog*>(d)->getIsTips());
        SaveData::sharedData()->save();
    }

    int sent = 0;
    // Lets the test reach the buttons. It is a plain pointer that holds no reference, and null
    // until the screen has asked.
    GoldTipsDialog* dialog = nullptr;
};

class GoldTipsProtocolTest : public AppTest {
protected:
    // The screen asks; the player ticks off (or not) and answers.
    GoldSpender* askAndAnswer(bool clearTick, int button) {
        GoldSpender* screen = GoldSpender::create();
        runNode(screen);
        addSpriteFrame(GoldTipsDialog::kTickFrame, Size(28, 26));
        screen->buy();
        EXPECT_NE(screen->dialog, nullptr);
        if (!screen->dialog) return screen;
        stepSeconds(0.5);
        // The tick comes before the answer, because the flag is read while the answer is handled.
        if (clearTick) tap(screen->dialog->getTickButton());
        tap(screen->dialog->getButton(button));
        stepSeconds(0.5);
        return screen;
    }
};

}  // namespace

TEST_F(GoldTipsProtocolTest, ConfirmingWithTheTickStopsTheQuestions) {
    SaveData::sharedData()->setGoldTipsEnabled(true);
    GoldSpender* screen = askAndAnswer(false, 1);
    EXPECT_EQ(screen->sent, 1);
    EXPECT_FALSE(SaveData::sharedData()->isGoldTipsEnabled());
    // Dropping the store and loading it again shows that the value was saved and not just kept in
    // memory.
    restartStore();
    SaveData::sharedData()->load();
    EXPECT_FALSE(SaveData::sharedData()->isGoldTipsEnabled());
    // Cleared so that a null after buy() proves no second dialog was made.
    screen->dialog = nullptr;
    screen->buy();  // sent at once
    EXPECT_EQ(screen->dialog, nullptr);
    EXPECT_EQ(screen->sent, 2);
}

TEST_F(GoldTipsProtocolTest, ConfirmingWithTheTickClearedKeepsAsking) {
    SaveData::sharedData()->setGoldTipsEnabled(true);
    GoldSpender* screen = askAndAnswer(true, 1);
    EXPECT_EQ(screen->sent, 1);
    EXPECT_TRUE(SaveData::sharedData()->isGoldTipsEnabled());
}

TEST_F(GoldTipsProtocolTest, DecliningStoresNothingWhateverTheTickShows) {
    for (const bool clearTick : {false, true}) {
        // Set again in each round, so the second one does not rest on what the first left behind.
        SaveData::sharedData()->setGoldTipsEnabled(true);
        GoldSpender* screen = askAndAnswer(clearTick, 0);
        EXPECT_EQ(screen->sent, 0);
        EXPECT_TRUE(SaveData::sharedData()->isGoldTipsEnabled());
    }
}
