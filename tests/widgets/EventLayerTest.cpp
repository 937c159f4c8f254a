/*
 * Checks a cutscene player that steps through movie table rows by id, showing for each a
 * background, an inserted picture or effect and a narrator line. The tests step frames, call
 * nextEvent directly or tap, then look at the child layers, the opacities and the log. Backgrounds
 * fade for half a second, so an old and a new one are both children until the fade ends. A
 * listener records each step and the end, at which the player leaves its parent. The rows come
 * from the shipped table or from one written by the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Widgets/AnimateEffect.h"
#include "Widgets/EventLayer.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "widgets/WidgetFixture.h"

using namespace engine;

namespace {

// The shipped cutscene (Config/movie.txt):
//   3001 movie_bg_1.jpg, a line, 4 s     3002 the same picture, movie_hero.png, a line, 3 s
//   3003 black, effect hero_spell, 3 s   3004 movie_bg_2.jpg, a line, 4 s
//   3005 white, no line, 1 s             3006 movie_bg_2.jpg, movie_boss.png, 3 s
//   3007 cleared, no line, 1 s
class Listener : public EventLayerDelegate {
public:
    // Records the index the player has moved to. When the show ends this equals the number of
    // frames, so it must not be used to read the frames without a range check.
    void onEventChanged(EventLayer*, std::vector<GLOBAL_MOVIE_INFO> frames, std::uint32_t index) override {
        changes.push_back(index);
        frameCount = frames.size();
    }
    void onEventEnded(EventLayer* layer) override {
        ++ended;
        layer->setDelegate(nullptr);
    }
    std::vector<std::uint32_t> changes;
    std::size_t frameCount = 0;
    int ended = 0;
};

class EventLayerTest : public WidgetTest {
protected:
    // The player on a screen of the running scene.
    EventLayer* play(const std::vector<std::uint32_t>& ids) {
        Layer* screen = runScreen();
        EventLayer* movie = EventLayer::create(ids);
        EXPECT_NE(movie, nullptr);
        if (!movie) return nullptr;
        // Set before addChild, so the listener is already in place when the player enters the
        // stage.
        movie->setDelegate(&listener);
        screen->addChild(movie);
        m_screen = screen;
        return movie;
    }
    // A cutscene table of our own (rows after the header).
    void useMovieTable(const std::string& rows) {
        // The header is added here, so a test passes only rows: nine fields parted by tabs, each
        // row closed by a carriage return and a line feed.
        useTable(
            "movie.txt",
            "No.\tMovieID\tBackground\tInsertIcon\tInsertPosition\tNarrator\tMaskType\tScale\tLastSecond\r\n" + rows);
    }
    static Node* background(EventLayer* movie, unsigned int i) {
        return i < movie->getBackgroundLayer()->getChildrenCount() ? movie->getBackgroundLayer()->getChildAt(i)
                                                                   : nullptr;
    }
    // Frames of 1/60 s after the one that starts the clocks.
    void run(int frames) { stepFrames(frames); }

    Listener listener;
    Layer* m_screen = nullptr;
};

}  // namespace

TEST_F(EventLayerTest, BuildsItsLayersInDrawingOrderAndShowsTheFirstFrameAtOnce) {
    EventLayer* movie = play({3001, 3002});
    ASSERT_NE(movie, nullptr);
    // Later children are drawn over earlier ones, so this order puts the inserted picture over the
    // background, and the text band and the hint over both.
    ASSERT_EQ(movie->getChildrenCount(), 4u);
    EXPECT_EQ(movie->getChildAt(0), movie->getBackgroundLayer());
    EXPECT_EQ(movie->getChildAt(1), movie->getIconLayer());
    EXPECT_EQ(movie->getChildAt(2), movie->getNarratorPanel());
    EXPECT_EQ(movie->getChildAt(3), movie->getSkipHint());

    LayerColor* panel = movie->getNarratorPanel();
    EXPECT_EQ(panel->getContentSize(), Size(480, 50));
    EXPECT_EQ(panel->getPosition(), Point(0, 20));
    EXPECT_EQ(panel->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(panel->getOpacity(), 125);
    EXPECT_TRUE(panel->isVisible());
    coreframework::CFLabelStroke* narrator = movie->getNarratorLabel();
    EXPECT_EQ(narrator->getParent(), panel);
    EXPECT_EQ(narrator->getPosition(), Point(240, 25));
    EXPECT_EQ(narrator->getColor(), Color3B(255, 255, 0));
    EXPECT_FLOAT_EQ(narrator->getFontSize(), 20);
    EXPECT_FLOAT_EQ(narrator->getLineWidth(), 1);
    EXPECT_EQ(narrator->getOrgDimensions(), Size(480, 50));
    EXPECT_EQ(narrator->getString(), "很久很久以前\n天地初开，仙魔并立");
    EXPECT_EQ(narrator->getOpacity(), 255);
    coreframework::CFLabelStroke* hint = movie->getSkipHint();
    EXPECT_EQ(hint->getString(), "点击任意位置跳过");
    EXPECT_FLOAT_EQ(hint->getFontSize(), 16);
    EXPECT_EQ(hint->getPosition(), Point(410, 8));
    EXPECT_FALSE(hint->isVisible());

    auto* picture = dynamic_cast<Sprite*>(background(movie, 0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(movie->getBackgroundLayer()->getChildrenCount(), 1u);
    EXPECT_EQ(picture->getDisplayFrameName(), "Scene/SceneBackground/movie_bg_1.jpg");
    EXPECT_EQ(picture->getAnchorPoint(), Point(0, 0));
    EXPECT_EQ(picture->getPosition(), Point(0, 0));
    // The first background is opaque at once, as there is no older one to fade over; the one that
    // replaces it starts at opacity 0.
    EXPECT_EQ(picture->getOpacity(), 255);
    EXPECT_TRUE(logged("Frame start ----------------------"));
    EXPECT_TRUE(loggedContaining("MapBackground/movie_bg_1.plist"));
    EXPECT_TRUE(logged("Frame end ----------------------"));
    EXPECT_TRUE(logged("Event Movie index 0"));
    // The missing plist was looked for quietly.
    EXPECT_TRUE(FileUtils::getInstance()->isPopupNotify());
}

TEST_F(EventLayerTest, ItTakesEveryTouchAndSkipsOnlyOnceTheHintShows) {
    EventLayer* movie = play({3001, 3002});
    ASSERT_NE(movie, nullptr);
    int menuTaps = 0;
    MenuItem* below = MenuItem::create();
    below->setContentSize(Size(480, 320));
    below->setCallback([&](Ref*) { ++menuTaps; });
    Menu* menu = Menu::createWithItem(below);
    // The z-order of -1 puts the full-screen menu under the player; its callback would count each
    // tap that the player let through, including the one made before the hint shows.
    m_screen->addChild(menu, -1);
    EXPECT_TRUE(director()->getTouchDispatcher()->isRegistered(movie));

    stepFrames(1);
    run(90);  // 1.5 s
    tapAt(Point(100, 100));
    EXPECT_EQ(movie->getIndex(), 0u);
    EXPECT_FALSE(movie->getSkipHint()->isVisible());
    run(31);  // past 2 s: the hint shows and blinks
    EXPECT_TRUE(movie->getSkipHint()->isVisible());
    EXPECT_EQ(movie->getSkipHint()->numberOfRunningActions(), 1u);
    run(30);  // 2.5 s
    tapAt(Point(100, 100));
    EXPECT_EQ(movie->getIndex(), 1u);
    EXPECT_FALSE(movie->getSkipHint()->isVisible());
    EXPECT_EQ(movie->getSkipHint()->numberOfRunningActions(), 0u);
    // The skip starts the next frame with a fresh clock, a hidden hint and no blinking, so the new
    // frame has its own 2 s to run before the hint comes back.
    EXPECT_FLOAT_EQ(movie->getFrameTime(), 0.f);
    EXPECT_EQ(menuTaps, 0);
    EXPECT_EQ(listener.changes, std::vector<std::uint32_t>{1});
}

TEST_F(EventLayerTest, FramesAdvanceOnTheirTimeAndTheDelegateHearsEveryStepThenTheEnd) {
    EventLayer* movie = play({3005, 3007, 3005});  // 1 s each
    ASSERT_NE(movie, nullptr);
    RefPtr<EventLayer> keep(movie);
    // A frame's time counts the deltas of the frames it is on the stage;
    // quarter seconds add up exactly.
    stepFrames(3, 0.25);
    EXPECT_EQ(movie->getIndex(), 0u);
    stepFrames(1, 0.25);
    EXPECT_EQ(movie->getIndex(), 1u);
    EXPECT_FALSE(movie->getSkipHint()->isVisible());  // 1 s frames end before it could show
    stepFrames(4, 0.25);
    EXPECT_EQ(movie->getIndex(), 2u);
    EXPECT_EQ(listener.ended, 0);
    stepFrames(3, 0.25);
    EXPECT_EQ(listener.ended, 0);
    stepFrames(1, 0.25);
    // Three frames give three changes: 1 and 2 name the next frames, and 3, one past the last
    // index, is reported in the step that also ends the show.
    EXPECT_EQ(listener.changes, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(listener.frameCount, 3u);
    EXPECT_EQ(listener.ended, 1);
    EXPECT_EQ(movie->getParent(), nullptr);
    EXPECT_TRUE(logged("Event Ended!!!"));
    stepFrames(8, 0.25);
    EXPECT_EQ(listener.ended, 1);
    EXPECT_EQ(listener.changes.size(), 3u);
}

TEST_F(EventLayerTest, TheSamePictureStaysWhileTheInsertedPictureIsRebuilt) {
    EventLayer* movie = play({3001, 3002});
    ASSERT_NE(movie, nullptr);
    Node* picture = background(movie, 0);
    EXPECT_EQ(movie->getIconLayer()->getChildrenCount(), 0u);
    movie->nextEvent();
    // Both rows name movie_bg_1.jpg, so the same node stays and needs no fade; comparing pointers
    // tells it from a new sprite with the same picture.
    EXPECT_EQ(background(movie, 0), picture);
    EXPECT_EQ(movie->getBackgroundLayer()->getChildrenCount(), 1u);
    EXPECT_EQ(picture->getOpacity(), 255);
    ASSERT_EQ(movie->getIconLayer()->getChildrenCount(), 1u);
    auto* hero = dynamic_cast<Sprite*>(movie->getIconLayer()->getChildAt(0));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getDisplayFrameName(), "movie_hero.png");
    EXPECT_EQ(hero->getPosition(), Point(240, 160));
    EXPECT_EQ(hero->getOpacity(), 0);
    stepFrames(1);
    run(30);
    EXPECT_EQ(hero->getOpacity(), 255);
    // The panel was shown already: the new line needs no fade.
    EXPECT_EQ(movie->getNarratorLabel()->getString(), "一位少年踏上了修仙之路");
    EXPECT_EQ(movie->getNarratorPanel()->getOpacity(), 125);
}

TEST_F(EventLayerTest, ANewBackgroundFadesInOverTheOldWhichGoesWhenTheFadeIsDone) {
    EventLayer* movie = play({3002, 3003, 3004});
    ASSERT_NE(movie, nullptr);
    Node* picture = background(movie, 0);
    movie->nextEvent();  // black
    // The new background is added at index 1, above the old one at index 0, and both stay while it
    // fades in.
    ASSERT_EQ(movie->getBackgroundLayer()->getChildrenCount(), 2u);
    auto* black = dynamic_cast<LayerColor*>(background(movie, 1));
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(black->getContentSize(), Size(480, 320));
    EXPECT_EQ(black->getOpacity(), 0);
    auto* effect = dynamic_cast<AnimateEffect*>(movie->getIconLayer()->getChildAt(0));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getPosition(), Point(240, 200));
    EXPECT_EQ(effect->getPlayer()->numberOfRunningActions(), 1u);  // looping
    stepFrames(1);
    // One frame short of the 30 that the fade takes, so the old picture must still be there;
    // removed earlier, it would leave a gap behind the half-transparent black.
    run(29);
    EXPECT_EQ(background(movie, 0), picture);
    run(1);
    EXPECT_EQ(black->getOpacity(), 255);
    ASSERT_EQ(movie->getBackgroundLayer()->getChildrenCount(), 1u);
    EXPECT_EQ(background(movie, 0), black);

    movie->nextEvent();  // movie_bg_2.jpg over the black
    auto* second = dynamic_cast<Sprite*>(background(movie, 1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getDisplayFrameName(), "Scene/SceneBackground/movie_bg_2.jpg");
    // Row 3004 inserts nothing, so the looping effect of row 3003 is gone at once, without waiting
    // for the background's fade.
    EXPECT_EQ(movie->getIconLayer()->getChildrenCount(), 0u);
    stepFrames(1);
    run(30);
    ASSERT_EQ(movie->getBackgroundLayer()->getChildrenCount(), 1u);
    EXPECT_EQ(background(movie, 0), second);
}

TEST_F(EventLayerTest, AClearedFrameFadesThePictureOutThenRemovesEveryBackground) {
    EventLayer* movie = play({3004, 3007});
    ASSERT_NE(movie, nullptr);
    Node* picture = background(movie, 0);
    movie->nextEvent();
    // No new background is placed above, so the old picture itself fades: partly transparent after
    // 15 of 30 frames, removed after the other 15.
    EXPECT_EQ(background(movie, 0), picture);
    stepFrames(1);
    run(15);
    EXPECT_GT(picture->getOpacity(), 0);
    EXPECT_LT(picture->getOpacity(), 255);
    run(15);
    EXPECT_EQ(movie->getBackgroundLayer()->getChildrenCount(), 0u);
    // Without a line the band is hidden at once.
    EXPECT_EQ(movie->getNarratorLabel()->getString(), "");
    EXPECT_FALSE(movie->getNarratorPanel()->isVisible());
}

TEST_F(EventLayerTest, OddRowsShowWhatTheyCanAndNameWhatIsMissing) {
    // A sheet for the second picture under MapBackground/.
    const std::filesystem::path sheets = std::filesystem::path(tempDir()) / "MapBackground";
    std::filesystem::create_directories(sheets);
    // The sheet below gives night.png as its texture, so an existing image is copied next to it
    // under that name.
    std::filesystem::copy_file(FileUtils::getInstance()->fullPathForFilename("EventMovie.png"), sheets / "night.png");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the player looks for it.
    std::ofstream(sheets / "night.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
           "<key>night.jpg</key><dict><key>frame</key><string>{{2,2},{120,120}}</string><key>offset</key>"
           "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{120,120}</string>"
           "</dict></dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>size</key>"
           "<string>{246,124}</string><key>textureFileName</key><string>night.png</string></dict></dict>"
           "</plist>";
    // Row 1 has mask type 7 and an effect that does not exist, row 2 a background from the sheet
    // and a missing icon, row 3 a missing background; a 0 stands for no icon or no line.
    useMovieTable(
        "1\t1\tmovie_bg_1.jpg\tno_such_effect\t10,10\tline\t7\t1\t4\r\n"
        "2\t2\tnight.jpg\tno_such.png\t0,0\t0\t0\t1\t4\r\n"
        "3\t3\tno_such_picture.jpg\t0\t0,0\t0\t0\t1\t4\r\n");
    EventLayer* movie = play({1, 2, 3});
    ASSERT_NE(movie, nullptr);
    // An unknown mask only writes its line; the frame keeps its narrator.
    EXPECT_TRUE(logged("Unknown GLOBAL_MOVIE_MASK_TYPE!!"));
    // The unknown mask leaves out the background even though row 1 names an existing picture.
    EXPECT_EQ(movie->getBackgroundLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(movie->getNarratorLabel()->getString(), "line");
    // A missing effect gives no object: nothing is inserted.
    EXPECT_EQ(movie->getIconLayer()->getChildrenCount(), 0u);
    EXPECT_TRUE(loggedContaining("no_such_effect"));

    movie->nextEvent();
    auto* night = dynamic_cast<Sprite*>(background(movie, 0));
    ASSERT_NE(night, nullptr);
    // The bare name is the key inside the sheet; a picture loaded as a file shows its path under
    // Scene/SceneBackground/ instead.
    EXPECT_EQ(night->getDisplayFrameName(), "night.jpg");
    EXPECT_EQ(movie->getIconLayer()->getChildrenCount(), 0u);
    EXPECT_TRUE(loggedContaining("no_such.png"));

    movie->nextEvent();
    EXPECT_TRUE(loggedContaining("no_such_picture.jpg"));
    // A missing picture is logged and does not stop the show: the player still moves on to the
    // third row.
    EXPECT_EQ(movie->getIndex(), 2u);
}

TEST_F(EventLayerTest, AnEmptyListEndsAtOnce) {
    EventLayer* movie = play({});
    ASSERT_NE(movie, nullptr);
    RefPtr<EventLayer> keep(movie);
    stepFrames(2);
    // With no frame to show, the player reports its end without reporting a change, and it leaves
    // its parent as after a full run.
    EXPECT_EQ(listener.ended, 1);
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_EQ(movie->getParent(), nullptr);
}
