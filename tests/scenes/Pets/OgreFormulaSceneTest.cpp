// The formula list: the refining house's unlocked normal formulas, highest
// level on top, handed to the start screen; its ways out.

#include <sys/stat.h>

#include <fstream>

#include "Scenes/Pets/OgreFormulaScene.h"
#include "Scenes/Pets/OgrePutScene.h"
#include "scenes/Pets/PetsFixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Fixture that reads the formula list as the player sees it and can put a small building table in
// place of the regular one, to reach cases such as a missing level or an unknown formula.
class OgreFormulaSceneTest : public PetsTest {
protected:
    void TearDown() override {
        PetsTest::TearDown();
        // A table written by a test lives in the shared data, so that data is released here;
        // otherwise the next test would go on using it.
        if (m_ownTables) GlobalData::releaseData();
    }
    // The formula ids listed, from the top down.
    std::vector<std::uint32_t> listed() const {
        // Pairs of height on screen and formula id. The order of the button array need not be the
        // order on screen, so the rows are sorted by their world position, the highest first.
        std::vector<std::pair<float, std::uint32_t>> rows;
        auto* s = screen<OgreFormulaScene>();
        // No page and no buttons both give an empty list, so a test that expects one has to check
        // by other means that the page is running.
        if (!s || !s->getFormulaButtons()) return {};
        for (engine::Ref* object : *s->getFormulaButtons()) {
            auto* button = dynamic_cast<engine::Node*>(object);
            rows.emplace_back(button->convertToWorldSpace(engine::Point()).y,
                              static_cast<std::uint32_t>(button->getTag()));
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::uint32_t> ids;
        for (const auto& row : rows) ids.push_back(row.second);
        return ids;
    }
    // The refining house's rows of a table of the test's own, the player kept.
    void useBuildingRows(const std::vector<std::string>& rows) {
        const std::string folder = tempDir() + "/config/Config";
        ::mkdir((tempDir() + "/config").c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
        std::ofstream out(folder + "/buildingtype.txt");
        out << "No.\tID\tName\tFormula_Supply\r\n";
        for (const std::string& row : rows) out << row << "\r\n";
        // Closed before the data is released, so that the whole table is on disk when it is next
        // read.
        out.close();
        // Copied by value, because releasing the shared data destroys the original; the new data
        // gets the copy, and the player's building level survives the change of tables.
        const SBuildingInfoToClient buildings = GlobalData::sharedData()->getBuildingInfo();
        GlobalData::releaseData();
        GlobalData::sharedData()->setBuildingInfo(buildings);
        m_ownTables = true;
    }
    bool m_ownTables = false;
};

TEST_F(OgreFormulaSceneTest, TheHousesLevelsListTheirFormulasTheHighestOnTop) {
    // The heights follow from rows of 60 with gaps of 2: one row is 60, two are 122 and four are
    // 246, which just fills the view.
    struct Case {
        std::uint32_t level;
        std::vector<std::uint32_t> ids;
        float height;
    } cases[] = {
        {1, {1000001}, 60},
        {20, {1000002, 1000001}, 122},
        {31, {1000004, 1000003, 1000002, 1000001}, 246},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        setBuildingLevel(c.level);
        runScreen("OgreFormulaScene");
        EXPECT_THAT(listed(), ElementsAreArray(c.ids));
        engine::ScrollView* view = screen<OgreFormulaScene>()->getFormulaScrollView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getContentSize(), engine::Size(429, c.height));
        EXPECT_EQ(view->getViewSize(), engine::Size(429, 246));
        EXPECT_EQ(view->getPosition(), engine::Point(25, 20));
    }
}

TEST_F(OgreFormulaSceneTest, OnlyKnownNormalFormulasAreListed) {
    // Level 0 supplies one, level 1 none, 2 a special formula, 3 an unknown
    // id, 4 one of the first's again; level 6 has no row.
    useBuildingRows({"1\t6001000\t炼化房\t1000003", "2\t6001001\t炼化房\t0", "3\t6001002\t炼化房\t2000001",
                     "4\t6001003\t炼化房\t1000009", "5\t6001004\t炼化房\t1000003", "6\t6001005\t炼化房\t1000002"});
    setBuildingLevel(6);
    runScreen("OgreFormulaScene");
    // From the top these come from levels 5, 4 and 0. The order goes by level and not by id, and a
    // formula supplied twice is listed twice.
    EXPECT_THAT(listed(), ElementsAre(1000002, 1000003, 1000003));

    setBuildingLevel(1);
    // Can follow setBuildingLevel() because the building info is carried over. The one row
    // supplies no formula, so no scroll view is made at all.
    useBuildingRows({"1\t6001001\t炼化房\t0"});
    runScreen("OgreFormulaScene");
    EXPECT_THAT(listed(), IsEmpty());
    EXPECT_EQ(screen<OgreFormulaScene>()->getFormulaScrollView(), nullptr);
    tap(item("m_btnProtect"));
    EXPECT_TRUE(awaitScreen("CustodianScene")) << "the buttons work on an empty list";
}

TEST_F(OgreFormulaSceneTest, AFormulaGoesToTheStartScreenOnlyWhenItIsOne) {
    setBuildingLevel(20);
    runScreen("OgreFormulaScene");
    // Called directly with the id instead of tapping a row, so the test does not depend on where
    // the row lies.
    screen<OgreFormulaScene>()->selectFormulaListItem(1000002);
    ASSERT_TRUE(awaitScreen("OgrePutScene"));
    EXPECT_EQ(screen<OgrePutScene>()->getFormula().FormulaID, 1000002u);
    // The page must have taken itself off as the delegate on leaving, and the start screen has not
    // put itself there.
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);

    // Another screen in its place gets nothing.
    SceneRegistry::add("OgrePutScene", [] {
        // The scene's child is a plain layer, so there is no start screen to take the formula; the
        // change of screen must still go through.
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::Layer::create());
        return scene;
    });
    runScreen("OgreFormulaScene");
    screen<OgreFormulaScene>()->selectFormulaListItem(1000001);
    EXPECT_TRUE(stepUntil([&] { return screen<OgreFormulaScene>() == nullptr; }));
}

TEST_F(OgreFormulaSceneTest, ItsButtonsLeadToTheListsAndBackToTheTown) {
    // A null name stands for the back key, which leads to the same place as the close button.
    const std::vector<WayOff> ways = {
        {"m_btnProtect", "CustodianScene"},
        {"m_btnMyCompose", "MyCustodianScene"},
        {"m_btnClose", "MainScene"},
        {nullptr, "MainScene"},
    };
    // The page is opened by a function, so that it can be started afresh for another way out after
    // one has left it.
    expectWaysOff(ways, [&] { runScreen("OgreFormulaScene"); });
}

}  // namespace
