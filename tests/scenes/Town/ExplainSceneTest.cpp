// The explanation pop-up, alone and over the main-city building screen.
#include "Scenes/Town/ExplainScene.h"
#include "scenes/Town/TownFixture.h"
#include "widgets/WidgetFixture.h"

using ::testing::IsEmpty;

namespace {

// Four tab-separated columns, the second being the ID. The rows that useOverviews() adds must keep
// these four fields in this order.
constexpr const char* kHeader = "No.\tID\tUiName\toverview\r\n";
constexpr std::uint32_t kMainCityIntro = 13;
constexpr float kLine = 16.f;  // the font size: one line's height

class ExplainSceneTest : public TownTest {
protected:
    void TearDown() override {
        TownTest::TearDown();
        if (m_ownTable) GlobalData::releaseData();  // the next test reads the shipped table
    }
    // "Config/uidetail.txt" with these overviews as rows 1, 2, ...
    void useOverviews(const std::vector<std::string>& overviews) {
        std::string text = kHeader;
        for (std::size_t i = 0; i < overviews.size(); ++i) {
            // The same number goes into the first two columns, so overviews[0] is row 1 and
            // show(1) displays it.
            const std::string n = std::to_string(i + 1);
            text += n + "\t" + n + "\t功能\t" + overviews[i] + "\r\n";
        }
        installTable(tempDir(), "uidetail.txt", text);
        // TearDown() drops the loaded data only when this is set, so tests on the shipped table
        // don't cause a reload.
        m_ownTable = true;
    }
    // A new pop-up filled with a row, alone on the stage.
    ExplainScene* show(std::uint32_t id) {
        engine::Scene* holder = ExplainScene::scene();
        // Null when the holder is empty or its first child is of another type, so each caller has
        // to check the result before using it.
        auto* explain = holder->getChildrenCount() ? dynamic_cast<ExplainScene*>(holder->getChildAt(0)) : nullptr;
        // The text is set before the scene runs, so the pop-up is already filled when it comes on
        // the stage.
        if (explain) explain->setDescription(id);
        runScene(holder);
        return explain;
    }
    ExplainScene* shownPopUp() const {
        // Null stands for none as well as for several, so a caller's check against null also
        // proves that there is exactly one pop-up.
        const std::vector<ExplainScene*> all = findAll<ExplainScene>();
        return all.size() == 1 ? all[0] : nullptr;
    }
    // The building screen with the main city's explanation opened from its button.
    ExplainScene* explainTheMainCity() {
        // These are EXPECTs because a fatal ASSERT can't be used in a function that returns a
        // value. A failure here shows up again as a null or wrong pop-up in the caller.
        EXPECT_NE(runBuilding(), nullptr);
        EXPECT_TRUE(tap(item("m_btnIntro")));
        return shownPopUp();
    }

    bool m_ownTable = false;
};

// A "$" in the overview starts a new line. All three lines are narrower than the label's 275
// points, the last being 8 + 9 x 16 = 152, so none of them wraps and the height is 3 x 16 = 48.
TEST_F(ExplainSceneTest, ThreeShortLinesFillTheViewFromTheTop) {
    useOverviews({"强化装备提升主属性$幸运石可提高成功率$4级以上可使用保护石"});
    ExplainScene* explain = show(1);
    ASSERT_NE(explain, nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    engine::ScrollView* view = explain->getScrollView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewSize(), engine::Size(285, 148));
    EXPECT_EQ(view->getPosition(), engine::Point(98, 55));
    EXPECT_EQ(view->getDirection(), engine::ScrollView::Direction::Vertical);
    EXPECT_NE(view->getScrollBarTrack(), nullptr);
    EXPECT_TRUE(view->isScrollBarAutoHide());

    engine::LabelTTF* text = explain->getTextLabel();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "强化装备提升主属性\n幸运石可提高成功率\n4级以上可使用保护石");
    EXPECT_EQ(text->getDimensions(), engine::Size(275, 3 * kLine));
    EXPECT_EQ(text->getFontName(), ExplainScene::kFont);
    EXPECT_EQ(text->getHorizontalAlignment(), engine::TextAlignment::Left);
    EXPECT_EQ(text->getVerticalAlignment(), engine::VerticalTextAlignment::Top);
    EXPECT_EQ(text->getColor(), engine::Color3B(95, 204, 198));
    EXPECT_EQ(text->getParent(), view->getContainer());
    EXPECT_EQ(text->boundingBox().origin, engine::Point(0, 0));
    EXPECT_EQ(view->getContentSize(), engine::Size(285, 3 * kLine));
    // The offset is the view's height less the text's: 148 - 48 = 100. Without it a short text
    // would sit at the bottom of the view.
    EXPECT_EQ(view->getContentOffset(), engine::Point(0, 148 - 3 * kLine)) << "the first line at the top";
    EXPECT_EQ(explain->getDescriptionId(), 1u);
}

// Lines are counted against the label's width of 275, ten less than the view's 285. Latin letters
// are 8 points wide and Chinese ones 16, so 600 points take three lines, 288 take two and 34
// letters just fit into one.
TEST_F(ExplainSceneTest, ALineWiderThanTheViewCountsAsSeveral) {
    const std::string wide(75, 'a');                                         // 600 points
    const std::string wideChinese = "主城等级决定其他建筑能升到的最高等级";  // 18 x 16 = 288 points
    struct Case {
        std::string overview;
        int lines;
    } cases[] = {
        {wide, 3},
        {wideChinese, 2},
        {std::string(34, 'b'), 1},  // 272 points
        {"短$" + wide + "$短", 5},
        {"1$2$3$4$5$6$7$8$9$10", 10},
    };
    std::vector<std::string> overviews;
    for (const Case& c : cases) overviews.push_back(c.overview);
    useOverviews(overviews);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].overview);
        ExplainScene* explain = show(static_cast<std::uint32_t>(i + 1));
        ASSERT_NE(explain, nullptr);
        const float height = static_cast<float>(cases[i].lines) * kLine;
        EXPECT_EQ(explain->getTextLabel()->getDimensions(), engine::Size(275, height));
        // The dimensions come from the pop-up's own count of lines. Comparing them with the
        // label's layout catches a count that would cut off the last line or leave a gap.
        EXPECT_EQ(explain->getTextLabel()->getLines().size(), static_cast<std::size_t>(cases[i].lines))
            << "as many lines as the label lays out";
        // Five lines give 148 - 80 = 68. Ten give 148 - 160 = -12: a negative offset means that
        // the text is longer than the view and starts with its top in sight.
        EXPECT_EQ(explain->getScrollView()->getContentOffset(), engine::Point(0, 148 - height));
    }
}

// Two kinds of nothing: id 0 creates no label at all, while an unknown id creates one with an
// empty string and no height, which puts the offset at the full 148.
TEST_F(ExplainSceneTest, IdZeroLeavesThePopUpEmptyAndAMissingRowShowsTheEmptyText) {
    ExplainScene* explain = show(0);
    ASSERT_NE(explain, nullptr);
    EXPECT_EQ(explain->getTextLabel(), nullptr);
    EXPECT_EQ(explain->getDescriptionId(), 0u);

    explain = show(999999);
    ASSERT_NE(explain->getTextLabel(), nullptr);
    EXPECT_EQ(explain->getTextLabel()->getString(), "");
    EXPECT_EQ(explain->getScrollView()->getContentSize(), engine::Size(285, 0));
    EXPECT_EQ(explain->getScrollView()->getContentOffset(), engine::Point(0, 148));
}

TEST_F(ExplainSceneTest, TheIntroductionButtonOpensItOverTheBuildingScreenWhichThenGetsNoTouch) {
    connectGame();
    ExplainScene* explain = explainTheMainCity();
    ASSERT_NE(explain, nullptr);
    EXPECT_EQ(explain->getDescriptionId(), kMainCityIntro);
    // The pop-up's parent is the holder from ExplainScene::scene(), so the running scene is two
    // levels up.
    EXPECT_EQ(explain->getParent()->getParent(), runningScene()) << "over the scene the button lies on";
    EXPECT_EQ(explain->getTextLabel()->getString(),
              GlobalData::sharedData()->getSystemIntroductionInfo(kMainCityIntro).overview);

    // The building screen's buttons lie outside the panel and under it.
    for (const char* below : {"m_btnUpgrade", "m_btnCure", "m_btnIntro"}) tap(item(below));
    // Time for a screen change or a loading dialog to appear, had one of the taps got through.
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "BuildingScene");
    EXPECT_THAT(newBodies(), IsEmpty()) << "no upgrade was asked for";
    EXPECT_EQ(findAll<ExplainScene>().size(), 1u) << "no second pop-up";
    EXPECT_FALSE(loadingShown());

    tap(findByName("m_btnClose", explain));
    EXPECT_TRUE(findAll<ExplainScene>().empty());
    EXPECT_TRUE(logged("Button tag: 930"));
    tap(item("m_btnUpgrade"));
    EXPECT_EQ(newBodies(1).size(), 1u) << "the screen below has its touches again";
}

// No game connection is made here, as opening and scrolling the explanation needs no server.
TEST_F(ExplainSceneTest, ADragScrollsTheText) {
    ExplainScene* explain = explainTheMainCity();
    ASSERT_NE(explain, nullptr);
    engine::ScrollView* view = explain->getScrollView();
    const float top = view->getContentOffset().y;
    ASSERT_LT(top, 0.f) << "the main city's text is longer than the view";
    // Dragging up by 80 points raises the content, so the offset grows from its negative start
    // towards 0, where the end of the text is reached. It must not stay above 0 afterwards.
    drag(engine::Point(240, 100), engine::Point(240, 180));
    stepSeconds(0.3);
    EXPECT_GT(view->getContentOffset().y, top);
    EXPECT_LE(view->getContentOffset().y, 0.f);
    EXPECT_EQ(findAll<ExplainScene>().size(), 1u);
    EXPECT_EQ(runningScreen(), "BuildingScene");
}

TEST_F(ExplainSceneTest, TheBackKeyClosesOnlyThePopUp) {
    ASSERT_NE(explainTheMainCity(), nullptr);
    pressBack();
    EXPECT_TRUE(findAll<ExplainScene>().empty());
    // The wait shows that one key press is not passed on to the building screen as well. The
    // second press below is the one that leaves it.
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "BuildingScene") << "the building screen stays";
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
