/*
 * Drives a ControlSlider through its setters and through simulated touches, and checks the value,
 * the two moving sprites and the change events that follow. The fixture puts a track 200 wide at x
 * = 140 with a range of 0 to 100, so a touch at window x stands for (x - 140) / 2. A log
 * registered as the slider's target gathers the value and event bits of each change, for the tests
 * to compare with their inputs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Slider.h"
#include "engine/ui/Texture.h"
#include "support/ScreenTest.h"

using namespace engine;

namespace {

class ValueLog : public Ref {
public:
    void onChanged(Ref* sender, unsigned int event) {
        auto* slider = dynamic_cast<ControlSlider*>(sender);
        // A sender that is no slider is logged as -1, which lies outside the range of 0 to 100 and
        // so shows up in the comparison.
        values.push_back(slider ? slider->getValue() : -1.f);
        events.push_back(event);
    }
    std::vector<float> values;
    std::vector<unsigned int> events;
};

// A 200x20 track and progress and a 24x24 thumb, from blank textures.
class SliderTest : public testkit::ScreenTest {
protected:
    static Sprite* blank(unsigned int w, unsigned int h) {
        return Sprite::createWithTexture(Texture2D::createWithSize(w, h));
    }
    ControlSlider* makeSlider() {
        ControlSlider* slider = ControlSlider::create(blank(200, 20), blank(200, 20), blank(24, 24));
        EXPECT_NE(slider, nullptr);
        slider->setMinimumValue(0);
        slider->setMaximumValue(100);
        slider->addTargetWithActionForControlEvents(&m_log, control_selector(ValueLog::onChanged),
                                                    kControlEventValueChanged);
        // Its lower-left corner at (140, 100) of the window.
        slider->setAnchorPoint(Point(0, 0));
        slider->setPosition(140, 100);
        Layer* layer = Layer::create();
        layer->addChild(slider);
        runNode(layer);
        // Drops whatever the setup itself reported, so a test's log starts with its own first
        // change.
        m_log.values.clear();
        m_log.events.clear();
        return slider;
    }
    ValueLog m_log;
};

TEST_F(SliderTest, ItsBoxIsTheTrackAndTheValueStaysInItsRange) {
    ControlSlider* slider = makeSlider();
    EXPECT_EQ(slider->getContentSize(), Size(200, 20));
    slider->setValue(50);
    EXPECT_FLOAT_EQ(slider->getValue(), 50);
    // Half the range puts the thumb at half of 200 across and at half the track's height of 20.
    EXPECT_EQ(slider->getThumbSprite()->getPosition(), Point(100, 10));
    EXPECT_FLOAT_EQ(slider->getProgressSprite()->getTextureRect().size.width, 100);
    slider->setValue(150);
    EXPECT_FLOAT_EQ(slider->getValue(), 100);
    EXPECT_FLOAT_EQ(slider->getProgressSprite()->getTextureRect().size.width, 200);
    slider->setValue(-3);
    EXPECT_FLOAT_EQ(slider->getValue(), 0);
    // The log holds the clamped values, not the 150 and -3 that were asked for.
    EXPECT_EQ(m_log.values, (std::vector<float>{50, 100, 0}));
    EXPECT_EQ(m_log.events, (std::vector<unsigned int>{256, 256, 256}));
    // A narrower range keeps the value inside it.
    slider->setValue(80);
    slider->setMaximumValue(40);
    EXPECT_FLOAT_EQ(slider->getValue(), 40);
    // The location counts from the slider's own left edge: 100 of 200 across a range now ending at
    // 40 gives 20.
    EXPECT_FLOAT_EQ(slider->valueForLocationX(100), 20);
}

TEST_F(SliderTest, ATapOnTheTrackMovesTheValueThereAndADragCarriesItOn) {
    ControlSlider* slider = makeSlider();
    tapAt(Point(190, 110));  // a quarter of the track
    EXPECT_FLOAT_EQ(slider->getValue(), 25);
    EXPECT_EQ(m_log.values, (std::vector<float>{25}));
    EXPECT_FALSE(slider->isHighlighted());

    // The value is 25 already from the tap, so this touch highlights the slider but adds nothing
    // to the log.
    const int finger = touchDown(Point(190, 110));
    EXPECT_TRUE(slider->isHighlighted());
    touchMove(finger, Point(290, 150));  // past its top: only x counts
    EXPECT_FLOAT_EQ(slider->getValue(), 75);
    // (400 - 140) / 2 would be 130, which is held at 100.
    touchMove(finger, Point(400, 110));  // beyond the end
    EXPECT_FLOAT_EQ(slider->getValue(), 100);
    touchUp(finger, Point(400, 110));
    EXPECT_FALSE(slider->isHighlighted());
    EXPECT_EQ(m_log.values, (std::vector<float>{25, 75, 100})) << "the same value twice is one change";

    // A move after the touch ended changes nothing.
    slider->touchMoved(nullptr);
    EXPECT_FLOAT_EQ(slider->getValue(), 100);
}

TEST_F(SliderTest, TouchesOutsideItOrWhileDisabledOrHiddenPassBy) {
    ControlSlider* slider = makeSlider();
    slider->setValue(10);
    m_log.values.clear();
    // The track covers y from 100 to 120 and x from 140 to 340, so these two taps miss it.
    tapAt(Point(190, 130));  // above the track
    tapAt(Point(100, 110));  // left of it
    slider->setEnabled(false);
    tapAt(Point(190, 110));
    slider->setEnabled(true);
    // Hiding the parent is enough; the slider's own visibility is left alone.
    slider->getParent()->setVisible(false);
    tapAt(Point(190, 110));
    EXPECT_FLOAT_EQ(slider->getValue(), 10);
    EXPECT_TRUE(m_log.values.empty());
    slider->getParent()->setVisible(true);
    // Shows that the slider still answers once enabled and visible again, since a dead one would
    // pass the checks above.
    drag(Point(150, 110), Point(340, 110));
    EXPECT_FLOAT_EQ(slider->getValue(), 100);
}

TEST_F(SliderTest, AMissingPictureMakesNoSlider) {
    EXPECT_EQ(ControlSlider::create("Slider/none.png", "Slider/none.png", "Slider/none.png"), nullptr);
    // One missing part out of three is enough to get null.
    EXPECT_EQ(ControlSlider::create(blank(10, 10), nullptr, blank(4, 4)), nullptr);
}

}  // namespace
