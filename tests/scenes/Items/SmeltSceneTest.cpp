// The fate-stone smelting: the grid of the fate-stone bag, the two modes and
// what a tap does in each, the main place, the checks before a smelting and
// the answers.
#include "Scenes/Items/SmeltScene.h"
#include "scenes/Items/FateFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using namespace fate;

// Each test fills the shared item data first and then runs the scene, because the grid is built
// from the stones held at that moment. Controls are pressed by member name and lattices are chosen
// by calling the scene's handler with a cell. Most tests then follow one path: choose a main
// stone, switch marking on, mark materials, start, and feed an answer. The scene takes an answer
// while a request is out, so a start has to come before the answer that is meant to count.
class SmeltSceneTest : public FateTest {
protected:
    SmeltScene* runSmelt() {
        runScreen("SmeltScene");
        return screen<SmeltScene>();
    }
    // Two frames run after the tap, so a test reads the screen once the scene has had time to
    // react.
    void press(const char* member) {
        tap(findByName(member));
        stepFrames(2);
    }
    // Calls the scene's handler directly instead of tapping, so a lattice scrolled out of view can
    // be chosen too. The assertion ends this helper and not the calling test; a negative index
    // becomes a huge unsigned number and fails it as well.
    void cell(int i) {
        SmeltScene* smelt = screen<SmeltScene>();
        ASSERT_LT(static_cast<std::size_t>(i), smelt->getCells().size());
        smelt->onFragmentClicked(smelt->getCells()[static_cast<std::size_t>(i)].get());
    }
    // A marker that was never added and one that is hidden both count as not shown. There is no
    // range check here, so the index must be below the number of cells.
    bool markerShown(int i) const {
        engine::Node* marker =
            screen<SmeltScene>()->getCells()[static_cast<std::size_t>(i)]->getChildByTag(SmeltScene::kMarkerTag);
        return marker && marker->isVisible();
    }
    // Chooses the main stone through the main place.
    void chooseMain(int i) {
        // The press starts the main choice and the chosen cell ends it, so calling this again
        // presses into a fresh choice instead of leaving an old one.
        press("m_btnMainItem");
        cell(i);
    }
    // Gives nullptr when the main place has no child with that tag, which is how the tests see
    // that its icon or marker is gone.
    engine::Node* mainPlaceChild(int tag) const { return findByName("m_btnMainItem")->getChildByTag(tag); }
};

TEST_F(SmeltSceneTest, GridHoldsTwentyLatticesInSixColumnsAndItsFourthRowFits) {
    // Lattices are 77 apart both ways. Index 19 is column 1 of row 3, so x is 48 + 77 = 125 and y
    // is 291 - 3 * 77 = 60.
    EXPECT_EQ(SmeltScene::gridHeight(60), 339.f);
    const struct {
        int i;
        float x, y;
    } cases[] = {{0, 48, 291}, {5, 433, 291}, {6, 48, 214}, {18, 48, 60}, {19, 125, 60}};
    for (const auto& c : cases) EXPECT_EQ(SmeltScene::latticePosition(c.i, 60, 60), engine::Point(c.x, c.y)) << c.i;
    // The stone at position 210 is added before the one at 196 and gets cell 0, so cells follow
    // the list order and not the position. The sword gets no cell, which leaves cell 2 empty with
    // tag -1.
    setItems({stone(kWood1, 210), stone(kGold2, 196, 35), item(items::kSword, 100)});
    SmeltScene* smelt = runSmelt();
    ASSERT_EQ(smelt->getCells().size(), 20u);
    EXPECT_EQ(smelt->getCells()[0]->getTag(), 0);
    EXPECT_EQ(smelt->getCells()[1]->getTag(), 1);
    EXPECT_EQ(smelt->getCells()[2]->getTag(), -1);
    EXPECT_EQ(smelt->getCells()[19]->getParent()->getPosition(), engine::Point(125, 60));
    // With its centre at 60 and half a lattice being 30, the lowest row ends at 30, above the
    // grid's lower edge.
    EXPECT_GE(smelt->getCells()[19]->getParent()->getPosition().y - 30, 0.f);
    EXPECT_EQ(smelt->getGrid()->getContentSize(), engine::Size(470, 339));
    // The offset is the view's height less the content's, 205 - 339 = -134, which shows the first
    // row on entry.
    EXPECT_EQ(smelt->getGrid()->getContentOffset(), engine::Point(0, 205 - 339)) << "at the top";
    EXPECT_FALSE(smelt->getGrid()->isScrollBarAutoHide());
    // Each stone's level on its icon, in the top-right corner.
    engine::Node* level = findByText("LV:2", smelt->getCells()[1].get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getAnchorPoint(), engine::Point(1, 1));
    EXPECT_EQ(level->getPosition(), engine::Point(27, 29));
    EXPECT_NE(findByText("LV:1", smelt->getCells()[0].get()), nullptr);
    EXPECT_FALSE(markerShown(0));
    // The main place's own label.
    EXPECT_NE(findByText("主熔\n炼位", findByName("m_btnMainItem")), nullptr);
    EXPECT_FALSE(findByName("m_lblMainItemExp")->isVisible());
    EXPECT_FALSE(findByName("m_lblResultItemExp")->isVisible());
    EXPECT_FALSE(findByName("m_lblPutHint")->isVisible());
}

TEST_F(SmeltSceneTest, TapsDoWhatTheModesSay) {
    setItems({stone(kGold1, 196), stone(kWood1, 197), stone(kWater1, 198)});
    SmeltScene* smelt = runSmelt();
    // Neither mode: nothing.
    cell(1);
    EXPECT_EQ(smelt->getMainItem(), -1);
    EXPECT_THAT(smelt->getMaterials(), IsEmpty());
    // The main choice: the stone becomes the main one, the choice ends, the grid is rebuilt with its tinted marker.
    press("m_btnMainItem");
    EXPECT_TRUE(smelt->isMainItemSelMode());
    engine::Node* blinking = mainPlaceChild(SmeltScene::kMarkerTag);
    ASSERT_NE(blinking, nullptr);
    // A running action means the marker blinks while a main stone is awaited. Once the stone is
    // chosen the marker must stand still at full opacity, or the place would still look as if it
    // were waiting.
    EXPECT_GT(blinking->numberOfRunningActions(), 0u);
    const engine::MenuItem* before = smelt->getCells()[0].get();
    cell(1);
    EXPECT_EQ(smelt->getMainItem(), 1);
    EXPECT_FALSE(smelt->isMainItemSelMode());
    // A different cell object shows that the grid was rebuilt, so cell pointers taken before a
    // main choice must not be used after it.
    EXPECT_NE(smelt->getCells()[0].get(), before);
    EXPECT_TRUE(markerShown(1));
    EXPECT_EQ(smelt->getCells()[1]->getChildByTag(SmeltScene::kMarkerTag)->getColor(), engine::Color3B(255, 0, 255));
    ASSERT_NE(mainPlaceChild(SmeltScene::kMarkerTag), nullptr) << "a main stone keeps its marker";
    EXPECT_EQ(mainPlaceChild(SmeltScene::kMarkerTag)->numberOfRunningActions(), 0u);
    EXPECT_EQ(mainPlaceChild(SmeltScene::kMarkerTag)->getOpacity(), 255);
    EXPECT_EQ(labelText("m_lblMainItemExp"), "EXP:0/200");
    EXPECT_EQ(labelText("m_lblMainItemLevel"), "LV:1");
    // Marking: the main cell is ignored, others toggle.
    press("m_btnPutMaterial");
    EXPECT_TRUE(smelt->isSelMode());
    EXPECT_EQ(toast(), "请在列表中选择要被熔炼的物品");
    EXPECT_TRUE(findByName("m_lblPutHint")->isVisible());
    cell(1);
    cell(2);
    cell(0);
    // Materials are kept in the order they were marked, not by index. Cell 1 is missing because it
    // holds the main stone.
    EXPECT_THAT(smelt->getMaterials(), ElementsAre(2, 0));
    EXPECT_TRUE(markerShown(0));
    cell(2);
    EXPECT_THAT(smelt->getMaterials(), ElementsAre(0));
    EXPECT_FALSE(markerShown(2));
    // An empty lattice does nothing.
    cell(10);
    EXPECT_THAT(smelt->getMaterials(), ElementsAre(0));
}

TEST_F(SmeltSceneTest, MarkingOffForgetsTheMaterialsAndKeepsTheMainMarker) {
    setItems({stone(kGold1, 196), stone(kWood1, 197), stone(kWater1, 198)});
    SmeltScene* smelt = runSmelt();
    press("m_btnPutMaterial");
    EXPECT_THAT(dialogMessages(), ElementsAre("请先放入主熔炼位物品"));
    EXPECT_FALSE(smelt->isSelMode());
    // A second run gives a fresh scene without the first one's dialog. The pointer has to be
    // fetched again, since the old one belongs to the screen that was replaced.
    runSmelt();
    smelt = screen<SmeltScene>();
    chooseMain(0);
    press("m_btnPutMaterial");
    cell(1);
    cell(2);
    press("m_btnPutMaterial");
    EXPECT_FALSE(smelt->isSelMode());
    EXPECT_THAT(smelt->getMaterials(), IsEmpty());
    EXPECT_FALSE(markerShown(1));
    EXPECT_TRUE(markerShown(0));
    EXPECT_FALSE(findByName("m_lblPutHint")->isVisible());
    // Marking is switched on again to show that the earlier materials do not come back. The start
    // then finds a main stone but no material and sends nothing.
    press("m_btnPutMaterial");
    EXPECT_THAT(smelt->getMaterials(), IsEmpty());
    press("m_btnStart");
    EXPECT_THAT(dialogMessages(), ElementsAre("请放入要被熔炼的物品"));
    EXPECT_THAT(fateRequests(), IsEmpty());
}

// The main stone is checked before the materials: both are missing here, and the message names the
// main place alone.
TEST_F(SmeltSceneTest, StartWithoutAMainStoneIsRefused) {
    setItems({stone(kGold1, 196)});
    runSmelt();
    press("m_btnStart");
    EXPECT_THAT(dialogMessages(), ElementsAre("请放入主熔炼位物品"));
    EXPECT_THAT(fateRequests(), IsEmpty());
}

TEST_F(SmeltSceneTest, NineteenMaterialsGoOutInMarkingOrder) {
    setItems(bagOf(20));
    SmeltScene* smelt = runSmelt();
    chooseMain(4);
    press("m_btnPutMaterial");
    // The main stone's bag position leads the request: cell 4 lies at 196 + 4 = 200. The materials
    // follow from cell 19 down to cell 0, so a request sorted by position would fail the
    // comparison.
    std::vector<std::uint8_t> expected = {200};
    for (int i = 19; i >= 0; --i) {
        // The main stone cannot be its own material, which leaves 19 of the 20 stones to mark.
        if (i == 4) continue;
        cell(i);
        expected.push_back(static_cast<std::uint8_t>(196 + i));
    }
    EXPECT_EQ(smelt->getMaterials().size(), 19u);
    press("m_btnStart");
    expected.push_back(0);  // byte 30
    expected.push_back(0);  // byte 31
    EXPECT_THAT(fateRequests(1), ElementsAre(request(2, expected)));
    EXPECT_TRUE(loadingShown());
}

TEST_F(SmeltSceneTest, TopLevelStoneCannotBeTheMainOneEvenInPlaceOfAnother) {
    setItems({stone(kGold1, 196), stone(kGoldTop, 197)});
    SmeltScene* smelt = runSmelt();
    chooseMain(0);
    ASSERT_EQ(smelt->getMainItem(), 0);
    // The refused stone does not bring the earlier one back: the main place ends up empty and cell
    // 0 loses its marker, so the player has to choose again.
    chooseMain(1);
    EXPECT_THAT(dialogMessages(), ElementsAre("等级已达上限，无法继续提升！"));
    EXPECT_EQ(smelt->getMainItem(), -1);
    EXPECT_EQ(mainPlaceChild(SmeltScene::kIconTag), nullptr);
    EXPECT_EQ(mainPlaceChild(SmeltScene::kMarkerTag), nullptr);
    EXPECT_FALSE(findByName("m_lblMainItemExp")->isVisible());
    EXPECT_FALSE(markerShown(0));
}

TEST_F(SmeltSceneTest, SecondMainStoneTakesThePlaceOfTheFirst) {
    setItems({stone(kGold1, 196), stone(kGold2, 197, 35)});
    SmeltScene* smelt = runSmelt();
    chooseMain(0);
    chooseMain(1);
    EXPECT_EQ(smelt->getMainItem(), 1);
    engine::Node* place = findByName("m_btnMainItem");
    int icons = 0;
    // Counts the icons because a replaced stone whose icon stayed behind would lie under the new
    // one, and looking up a single child by tag would not reveal it.
    for (std::size_t i = 0; i < place->getChildrenCount(); ++i)
        icons += place->getChildAt(i)->getTag() == SmeltScene::kIconTag;
    EXPECT_EQ(icons, 1);
    EXPECT_EQ(labelText("m_lblMainItemExp"), "EXP:35/200");
    EXPECT_EQ(labelText("m_lblMainItemLevel"), "LV:2");
    EXPECT_FALSE(markerShown(0));
    EXPECT_TRUE(markerShown(1));
}

TEST_F(SmeltSceneTest, SuccessShowsTheResultResetsEverythingAndKeepsTheScrollPosition) {
    setItems({stone(kGold1, 196), stone(kWood1, 197), stone(kWater1, 198)});
    SmeltScene* smelt = runSmelt();
    chooseMain(0);
    press("m_btnPutMaterial");
    cell(1);
    // An offset of -50 differs from the -134 of a freshly opened grid, so finding it again after
    // the answer proves that the rebuild restored it.
    smelt->getGrid()->setContentOffset(engine::Point(0, -50), false);
    press("m_btnStart");
    fateRequests(1);
    // The pushes came first: the material went, the main stone reached level 2.
    GlobalData* data = GlobalData::sharedData();
    // The answer carries just a result and a position, so the new level and experience must
    // already be in the item data when it arrives. The scene reads the stone at 196 from there and
    // shows LV:2 and EXP:10/200.
    data->deleteItemInfo(197);
    data->deleteItemInfo(196);
    data->addItemInfo(stone(kGold2, 196, 10));
    answer35(fatemsg::kUpgradeAck, {0, 196});
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(smelt->getMainItem(), -1);
    EXPECT_FALSE(smelt->isSelMode());
    EXPECT_FALSE(smelt->isMainItemSelMode());
    EXPECT_THAT(smelt->getMaterials(), IsEmpty());
    EXPECT_EQ(mainPlaceChild(SmeltScene::kIconTag), nullptr);
    EXPECT_FALSE(findByName("m_lblMainItemExp")->isVisible());
    EXPECT_EQ(labelText("m_lblResultItemLevel"), "LV:2");
    EXPECT_EQ(labelText("m_lblResultItemExp"), "EXP:10/200");
    EXPECT_TRUE(findByName("m_lblResultItemExp")->isVisible());
    EXPECT_NE(findByName("m_spResultItem")->getChildByTag(SmeltScene::kIconTag), nullptr);
    // Of the three stones the material at 197 is gone, which leaves those at 196 and 198.
    EXPECT_EQ(smelt->getStones().size(), 2u);
    EXPECT_EQ(smelt->getGrid()->getContentOffset(), engine::Point(0, -50));
    EXPECT_EQ(findByName("m_lyrScrollViewContainer")->getChildrenCount(), 1u) << "the old grid went";
}

TEST_F(SmeltSceneTest, FailuresSayWhyAndKeepTheStonesAndModes) {
    const struct {
        std::uint8_t result;
        // Result 1 has its own text, while 2 and 9 share one, so a code without a text of its own
        // is reported as a system error.
        const char* text;
    } cases[] = {{1, "主熔炼位不合法"}, {2, "系统错误"}, {9, "系统错误"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.result});
        setItems({stone(kGold1, 196), stone(kWood1, 197)});
        SmeltScene* smelt = runSmelt();
        chooseMain(0);
        press("m_btnPutMaterial");
        cell(1);
        press("m_btnStart");
        fateRequests(1);
        answer35(fatemsg::kUpgradeAck, {c.result, 0});
        EXPECT_THAT(dialogMessages(), ElementsAre(c.text));
        EXPECT_FALSE(loadingShown());
        // After a refusal the main stone, the marking mode and the material all stay, so the
        // player can start again without choosing anew.
        EXPECT_EQ(smelt->getMainItem(), 0);
        EXPECT_TRUE(smelt->isSelMode());
        EXPECT_THAT(smelt->getMaterials(), ElementsAre(1));
    }
}

TEST_F(SmeltSceneTest, ResultPositionWithoutAStoneShowsNoResult) {
    setItems({stone(kGold1, 196), stone(kWood1, 197)});
    SmeltScene* smelt = runSmelt();
    chooseMain(0);
    press("m_btnPutMaterial");
    cell(1);
    press("m_btnStart");
    fateRequests(1);
    // Position 205 holds no stone. The answer still counts as a success, but there is nothing to
    // draw, so the icon and both labels stay away.
    answer35(fatemsg::kUpgradeAck, {0, 205});
    EXPECT_EQ(findByName("m_spResultItem")->getChildByTag(SmeltScene::kIconTag), nullptr);
    EXPECT_FALSE(findByName("m_lblResultItemExp")->isVisible());
    EXPECT_FALSE(findByName("m_lblResultItemLevel")->isVisible());
    (void)smelt;
}

TEST_F(SmeltSceneTest, AnswersOneByteShortOrUnaskedAreDropped) {
    setItems({stone(kGold1, 196), stone(kWood1, 197)});
    SmeltScene* smelt = runSmelt();
    answer35(fatemsg::kUpgradeAck, {0, 196});
    EXPECT_TRUE(loggedContaining("SmeltScene: smelting answer nobody asked for dropped"));
    EXPECT_FALSE(findByName("m_lblResultItemExp")->isVisible());
    chooseMain(0);
    press("m_btnPutMaterial");
    cell(1);
    press("m_btnStart");
    fateRequests(1);
    // The whole answer has 12 bytes and the last one is cut off. It is dropped without ending the
    // request, which is why the loading sign stays.
    answer35(fatemsg::kUpgradeAck, {0, 196}, 1);
    EXPECT_TRUE(loggedContaining("SmeltScene: smelting answer of 11 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(smelt->getMainItem(), 0);
    // Losing the connection forgets the request. The complete answer that follows would otherwise
    // count as a success and reset the main stone to -1.
    smelt->onSocketWillDisconnectWithError(coreframework::NetSocketError());
    answer35(fatemsg::kUpgradeAck, {0, 196});
    EXPECT_EQ(smelt->getMainItem(), 0) << "the connection it was asked on went";
}

TEST_F(SmeltSceneTest, BackReturnsToTheSlots) {
    // The scene is run twice because leaving it replaces the screen; the back key and the close
    // button must both lead to the same place.
    runSmelt();
    pressBack();
    EXPECT_TRUE(awaitScreen("HuntingLifeScene"));
    runSmelt();
    press("m_btnClose");
    EXPECT_TRUE(awaitScreen("HuntingLifeScene"));
}

}  // namespace
