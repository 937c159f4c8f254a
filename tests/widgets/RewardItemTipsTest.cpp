/*
 * Checks the tip that shows a gained currency as an icon with a plus and a number, rising away
 * after a short hold. One part reads the number's glyph sprites back as names and positions, to
 * test the layout and which digits appear. The other part steps frames through show's animation,
 * where the last argument is the reward's place in the queue and sets its delay. Frame counts
 * stand for time at 60 frames a second, so a change to the animation's durations means changing
 * these counts too.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Widgets/RewardItemTips.h"
#include "engine/ui/Sprite.h"
#include "widgets/WidgetFixture.h"

using namespace engine;

namespace {

// The art font's glyphs are 20 points wide (tools/resgen/manifest.txt).
constexpr float kGlyph = 20;

class RewardItemTipsTest : public WidgetTest {
protected:
    // The glyph frames left to right with their x, as "name@x".
    static std::vector<std::string> glyphs(Node* number) {
        std::vector<std::pair<float, std::string>> found;
        for (unsigned int i = 0; i < number->getChildrenCount(); ++i) {
            // The cast is unchecked and relies on the number having only sprites as children.
            auto* glyph = static_cast<Sprite*>(number->getChildAt(i));
            found.emplace_back(glyph->getPositionX(), glyph->getDisplayFrameName());
        }
        // The digits are laid out from the right, so the order of the children need not be the
        // reading order. Sorting by x restores it.
        std::sort(found.begin(), found.end());
        std::vector<std::string> out;
        for (const auto& [x, name] : found) out.push_back(name + "@" + std::to_string(static_cast<int>(x)));
        return out;
    }
};

}  // namespace

TEST_F(RewardItemTipsTest, TheNumberIsAPlusThenTheDigitsOverlappingBySpacing) {
    runNode(Node::create());
    // A glyph of 20 with a spacing of -2 gives a step of 18. The last digit starts at 0 and the
    // plus at -72, and adding 5 * 18 = 90 puts them at 90 and 18.
    Node* number = RewardItemTips::createBattleFontSprite(1205, -2);
    EXPECT_FLOAT_EQ(number->getScale(), 1.5f);
    // Laid right to left from 0, 18 apart, then moved right by the whole run of 90.
    EXPECT_EQ(glyphs(number),
              (std::vector<std::string>{"TipsArtFont+.png@18", "TipsArtFont1.png@36", "TipsArtFont2.png@54",
                                        "TipsArtFont0.png@72", "TipsArtFont5.png@90"}));
    // With the anchor on the right edge, x marks where a glyph ends. The plus at 18 therefore
    // covers -2 to 18 before scaling.
    for (unsigned int i = 0; i < number->getChildrenCount(); ++i)
        EXPECT_EQ(number->getChildAt(i)->getAnchorPoint(), Point(1, 0.5f));

    // Zero produces no digit at all, only the plus.
    EXPECT_EQ(glyphs(RewardItemTips::createBattleFontSprite(0, -2)), std::vector<std::string>{"TipsArtFont+.png@18"});
    EXPECT_EQ(glyphs(RewardItemTips::createBattleFontSprite(7, 0)),
              (std::vector<std::string>{"TipsArtFont+.png@" + std::to_string(int(kGlyph)),
                                        "TipsArtFont7.png@" + std::to_string(int(2 * kGlyph))}));
}

TEST_F(RewardItemTipsTest, TheNumberIsTheMagnitudeOfTheLowThirtyTwoBits) {
    runNode(Node::create());
    struct Case {
        std::int64_t value;
        const char* digits;
    };
    // The value is cut to 32 bits before its sign is dropped: 2^32 + 5 leaves 5, and 2^32 leaves 0
    // and so no digits. The magnitude of INT_MIN, 2147483648, does not fit a signed int and has to
    // be held unsigned.
    for (const Case c : {Case{-1205, "1205"}, Case{(std::int64_t{1} << 32) + 5, "5"},
                         Case{std::int64_t{INT_MIN}, "2147483648"}, Case{std::int64_t{1} << 32, ""}}) {
        SCOPED_TRACE(c.value);
        std::string shown;
        for (const std::string& g : glyphs(RewardItemTips::createBattleFontSprite(c.value, -2))) {
            const std::string name = g.substr(0, g.find('@'));
            // Skips the plus and takes the one character after the common prefix, which is the
            // digit.
            if (name != "TipsArtFont+.png") shown += name.substr(std::string("TipsArtFont").size(), 1);
        }
        EXPECT_EQ(shown, c.digits);
    }
}

TEST_F(RewardItemTipsTest, ACurrencyFadesInHoldsAndRisesAwayLeavingTheEmptyTip) {
    Scene* scene = runNode(Node::create());
    RewardItemTips* tip = RewardItemTips::create();
    tip->show(scene, 99000000, 100, 0);
    EXPECT_EQ(tip->getParent(), scene);
    EXPECT_EQ(tip->getZOrder(), 65535);
    EXPECT_EQ(tip->getPosition(), Point(240, 160));
    EXPECT_EQ(tip->getItemID(), 99000000u);
    EXPECT_EQ(tip->getAmount(), 100u);
    Sprite* icon = tip->getIcon();
    Node* number = tip->getNumber();
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(icon->getDisplayFrameName(), data()->getItemInfo(99000000).Icon_for);
    EXPECT_FLOAT_EQ(icon->getScale(), 0.8f);
    // The offset uses the unscaled width, so a 50 point wide icon would sit at -45 whatever its
    // scale.
    EXPECT_EQ(icon->getPosition(), Point(-icon->getContentSize().width / 2 - 20, 0));
    EXPECT_EQ(icon->getOpacity(), 0);
    EXPECT_EQ(number->getPosition(), Point(-20, 0));
    // The fade runs on the glyphs themselves, so opacity is read from the children and not from
    // the number node.
    EXPECT_EQ(number->getChildAt(0)->getOpacity(), 0);

    // This first frame only starts the actions, and the times below count from after it: 30 + 54 =
    // 84 frames are 1.4 s.
    stepFrames(1);
    stepFrames(30);  // faded in
    EXPECT_EQ(icon->getOpacity(), 255);
    for (unsigned int i = 0; i < number->getChildrenCount(); ++i) EXPECT_EQ(number->getChildAt(i)->getOpacity(), 255);
    stepFrames(54);  // 1.4 s: the rise starts
    EXPECT_NEAR(icon->getPositionY(), 0, 0.01);
    // Frame 128, the last one before the icon and the number are removed at frame 129, which is
    // 2.15 s.
    stepFrames(44);
    EXPECT_EQ(icon->getParent(), tip);
    EXPECT_GT(icon->getPositionY(), 40);
    stepFrames(1);  // 2.15 s
    // The accessors must return null once the sprites are gone. The empty tip itself stays in the
    // scene.
    EXPECT_EQ(tip->getIcon(), nullptr);
    EXPECT_EQ(tip->getNumber(), nullptr);
    EXPECT_EQ(tip->getChildrenCount(), 0u);
    EXPECT_EQ(tip->getParent(), scene);
}

TEST_F(RewardItemTipsTest, RewardsComeIntoViewOneAndAHalfSecondsApart) {
    Scene* scene = runNode(Node::create());
    RewardItemTips* first = RewardItemTips::create();
    RewardItemTips* second = RewardItemTips::create();
    first->show(scene, 99000000, 10, 0);
    second->show(scene, 99000003, 20, 1);
    Sprite* icon = second->getIcon();
    stepFrames(1);
    stepFrames(90);  // 1.5 s
    // The second tip waits 1.5 s, so at frame 90 its fade is only about to begin. The first began
    // to rise at 1.4 s.
    EXPECT_EQ(icon->getOpacity(), 0);
    // The first is already rising away.
    EXPECT_LT(first->getIcon()->getOpacity(), 255);
    EXPECT_GT(first->getIcon()->getPositionY(), 0);
    stepFrames(30);
    EXPECT_EQ(icon->getOpacity(), 255);
    // 90 + 30 + 98 = 218 frames, one short of 219, which is the 1.5 s delay plus the 2.15 s
    // animation.
    stepFrames(98);  // the second finishes 3.65 s after the call
    EXPECT_EQ(second->getChildrenCount(), 2u);
    stepFrames(1);
    EXPECT_EQ(second->getChildrenCount(), 0u);
    EXPECT_EQ(first->getChildrenCount(), 0u);
}

TEST_F(RewardItemTipsTest, AnythingButACurrencyIsRefusedAndShowsNothing) {
    Scene* scene = runNode(Node::create());
    for (std::uint32_t id : {99000000u, 99000001u, 99000003u, 98000001u}) {
        RewardItemTips* tip = RewardItemTips::create();
        tip->show(scene, id, 1, 0);
        EXPECT_NE(tip->getIcon(), nullptr) << id;
    }
    // Checked before the refused item is shown, so the message found afterwards can only come from
    // the armour.
    EXPECT_FALSE(logged("ItemID Error!!!"));
    RewardItemTips* tip = RewardItemTips::create();
    tip->show(scene, 10310004, 1, 0);  // an armour
    EXPECT_TRUE(logged("ItemID Error!!!"));
    EXPECT_EQ(tip->getChildrenCount(), 0u);
    // A refused tip is still attached to the scene at the top z-order; it merely has no children.
    EXPECT_EQ(tip->getParent(), scene);
    EXPECT_EQ(tip->getZOrder(), 65535);
}
