/*
 * Tests the item list from building through selection, dragging and rebuilding to the slide-in
 * animation. The fixture stores three items at positions 100, 101 and 102, and those positions
 * come back as cell tags, hook ids and the selected id. Each test builds a list on a ListScreen,
 * acts on its cells, and then compares the hook log, the cells' enabled state and the stored id.
 * These three are checked separately because they can differ: an unknown id reaches the hook
 * without becoming the selected one.
 */
#include <gtest/gtest.h>

#include "lists/ScrollListFixture.h"

using namespace engine;

namespace {

const Size kView(150, 161);
// Three cells of 56 stepping 52.
const Size kContainer(150, 160);

class ItemListTest : public ScrollListTest {
protected:
    void SetUp() override {
        ScrollListTest::SetUp();
        // Only this item has a strengthen level, which is what makes its name end in "+6"; the two
        // others keep the default 0 and show the bare name.
        m_data->addItemInfo(item(kMythSword, 100, 6));
        m_data->addItemInfo(item(kBronzeSword, 101));
        m_data->addItemInfo(item(kPotion, 102));
    }
};

}  // namespace

TEST_F(ItemListTest, BuildsOneCellPerItemFromTheTopWithTheFirstSelected) {
    ListScreen* screen = showScreen();
    ScrollView* view = place(screen, screen->createItemScrollView(kView, kContainer, false));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(screen->getItemScrollView(), view);
    EXPECT_EQ(view->getViewSize(), kView);
    EXPECT_EQ(view->getContentSize(), kContainer);
    // The list opens at its top. The container is 1 shorter than the view, so aligning the top
    // edges takes an offset of 161 - 160 = 1.
    EXPECT_EQ(view->getContentOffset(), Point(0, 1));
    EXPECT_EQ(view->getDirection(), ScrollView::Direction::Vertical);
    EXPECT_FALSE(view->isScrollBarShown());
    EXPECT_FALSE(view->isPagingEnabled());

    // Built last record first, each decorated with its tag already set.
    EXPECT_EQ(screen->createdTags, (std::vector<int>{102, 101, 100}));
    ASSERT_EQ(screen->itemDetails.size(), 3u);
    // Details arrive in build order too: index 0 is the potion at the bottom, index 2 the sword at
    // the top.
    EXPECT_EQ(screen->itemDetails[0].position, 102);
    EXPECT_EQ(screen->itemDetails[2].itemTypeId, kMythSword);
    EXPECT_EQ(screen->itemDetails[2].strengthenLevel, 6);

    const std::vector<MenuItem*> cells = cellsTopDown(screen->getItemCells());
    ASSERT_EQ(tags(cells), (std::vector<int>{100, 101, 102}));
    std::vector<std::string> names;
    for (MenuItem* cell : cells) names.push_back(static_cast<SVItemCell*>(cell)->getNameLabel()->getString());
    EXPECT_EQ(names, (std::vector<std::string>{"神话精制剑+6", "青铜剑", "体力药水"}));

    // Each cell alone in a menu, a touchable child at z 99 tagged with the
    // position; centres step down by the cell's height less 4.
    const float h = cells[0]->getContentSize().height;
    ASSERT_EQ(view->getTouchableChildren().size(), 3u);
    for (unsigned int i = 0; i < 3; ++i) {
        Node* menu = cells[i]->getParent();
        ASSERT_NE(dynamic_cast<Menu*>(menu), nullptr);
        EXPECT_EQ(menu->getChildrenCount(), 1u);
        EXPECT_EQ(menu->getParent(), view->getContainer());
        EXPECT_EQ(menu->getZOrder(), 99);
        EXPECT_EQ(menu->getTag(), cells[i]->getTag());
        // With h = 56 the centres lie at 132, 80 and 28. The top cell then ends at 160 and the
        // bottom one at 0, which fills the container exactly, each cell overlapping the next by 4.
        EXPECT_EQ(menu->getPosition(), Point(75, 160 - i * h - h / 2 + 4 * i)) << i;
        EXPECT_EQ(cells[i]->getPosition(), Point(0, 0));
    }

    // The first item is selected as the list is built: one call, its cell
    // disabled and showing its pressed image.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"item 100"}));
    // The log above has no "before item 100": the selection made during the build does not ask the
    // before hook, unlike a tap or selectItemListItem.
    EXPECT_EQ(selectionLook(cells), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(static_cast<MenuItemSprite*>(cells[0])->getShownImage(),
              static_cast<MenuItemSprite*>(cells[0])->getDisabledImage());
    EXPECT_EQ(screen->getSelectedItemID(), 100u);
}

TEST_F(ItemListTest, WithoutTheDefaultSelectionNothingIsSelectedAndTheIdStays) {
    ListScreen* screen = showScreen();
    screen->defaultSelected = false;
    // 0xffff is the id a new screen starts with, before anything has been selected.
    EXPECT_EQ(screen->getSelectedItemID(), 0xffffu);
    place(screen, screen->createItemScrollView(kView, kContainer, false));
    EXPECT_TRUE(screen->calls.empty());
    EXPECT_EQ(selectionLook(cellsTopDown(screen->getItemCells())), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(screen->getSelectedItemID(), 0xffffu);
}

TEST_F(ItemListTest, ATapSelectsTheCellAndCallsTheHookOnce) {
    ListScreen* screen = showScreen();
    place(screen, screen->createItemScrollView(kView, kContainer, false));
    const std::vector<MenuItem*> cells = cellsTopDown(screen->getItemCells());
    // Removes the "item 100" entry the build has just logged, so that only the tap's calls remain.
    screen->calls.clear();

    ASSERT_TRUE(tap(cells[1]));
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"before item 101", "item 101"}));
    EXPECT_EQ(selectionLook(cells), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(screen->getSelectedItemID(), 101u);

    // The selected cell is disabled: tapping it again does nothing.
    screen->calls.clear();
    tap(cells[1]);
    EXPECT_TRUE(screen->calls.empty());

    ASSERT_TRUE(tap(cells[2]));
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"before item 102", "item 102"}));
    // Selecting the third cell enables the second again, so one cell at most looks selected.
    EXPECT_EQ(selectionLook(cells), (std::vector<bool>{false, false, true}));
}

TEST_F(ItemListTest, ADragScrollsWithoutSelecting) {
    ListScreen* screen = showScreen();
    screen->defaultSelected = false;
    // A container of 300 in a view of 161 leaves 139 to scroll, so the drag of 40 below stays
    // within the list's range.
    ScrollView* view = place(screen, screen->createItemScrollView(kView, Size(150, 300), false));
    const std::vector<MenuItem*> cells = cellsTopDown(screen->getItemCells());
    const Point start = view->getContentOffset();

    const Point from = centreOf(cells[0]);
    const int id = touchDown(from);
    touchMove(id, from + Point(0, 20));
    touchMove(id, from + Point(0, 40));
    EXPECT_TRUE(view->isDragging());
    // The content follows the finger by the full 40, including the distance covered before the
    // touch counted as a drag.
    EXPECT_EQ(view->getContentOffset(), start + Point(0, 40));
    touchUp(id, from + Point(0, 40));

    EXPECT_TRUE(screen->calls.empty());
    // The touch began on this cell, so the drag must also have taken back its pressed state.
    EXPECT_FALSE(cells[0]->isSelected());
    EXPECT_EQ(screen->getSelectedItemID(), 0xffffu);
}

TEST_F(ItemListTest, ARebuildKeepsTheSelectedIdAndReplacesTheView) {
    ListScreen* screen = showScreen();
    ScrollView* first = place(screen, screen->createItemScrollView(kView, kContainer, false));
    // Keeps the first view alive after the rebuild drops it. Its parent can then still be read,
    // and the second view cannot land at the same address, which would spoil the comparison of
    // pointers below.
    RefPtr<ScrollView> held(first);
    tap(cellsTopDown(screen->getItemCells())[2]);
    ASSERT_EQ(screen->getSelectedItemID(), 102u);

    // As a screen keeps the player's choice: rebuild without the default
    // selection, then select the remembered id again.
    screen->defaultSelected = false;
    screen->calls.clear();
    ScrollView* second = place(screen, screen->createItemScrollView(kView, kContainer, false));
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(screen->getItemScrollView(), second);
    // The id belongs to the screen, not to the view, and a build without default selection leaves
    // it alone. The new cells do not show it until it is selected again.
    EXPECT_EQ(screen->getSelectedItemID(), 102u);
    EXPECT_EQ(screen->getItemCells()->count(), 3u);
    EXPECT_TRUE(screen->calls.empty());

    // Selecting by id takes the same path as a tap, before hook included, and brings the look of
    // the new cells back in line with the id.
    screen->selectItemListItem(screen->getSelectedItemID());
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"before item 102", "item 102"}));
    EXPECT_EQ(selectionLook(cellsTopDown(screen->getItemCells())), (std::vector<bool>{false, false, true}));

    // With the default selection on, the first item replaces the choice.
    screen->defaultSelected = true;
    place(screen, screen->createItemScrollView(kView, kContainer, false));
    EXPECT_EQ(screen->getSelectedItemID(), 100u);
}

TEST_F(ItemListTest, AnIdNoCellCarriesClearsTheLookKeepsTheIdAndStillReachesTheHook) {
    ListScreen* screen = showScreen();
    place(screen, screen->createItemScrollView(kView, kContainer, false));
    screen->calls.clear();
    // No cell is tagged 999, so the look and the id part ways here: no cell is disabled any more,
    // yet the stored id remains 100. Code that handles the hook cannot take its id as proof that a
    // cell exists.
    screen->selectItemListItem(999);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"before item 999", "item 999"}));
    EXPECT_EQ(selectionLook(cellsTopDown(screen->getItemCells())), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(screen->getSelectedItemID(), 100u);
}

TEST_F(ItemListTest, AVetoLeavesCellsIdAndScreenAsTheyWere) {
    ListScreen* screen = showScreen();
    place(screen, screen->createItemScrollView(kView, kContainer, false));
    const std::vector<MenuItem*> cells = cellsTopDown(screen->getItemCells());
    screen->veto = true;
    screen->calls.clear();
    tap(cells[2]);
    // The before hook is asked ahead of any change. When it refuses, the log ends with its entry,
    // and the first cell stays disabled with 100 as the selected id.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"before item 102"}));
    EXPECT_EQ(selectionLook(cells), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(screen->getSelectedItemID(), 100u);
}

TEST_F(ItemListTest, CountsPickTheFirstRecordsAndZeroBuildsNothing) {
    ListScreen* screen = showScreen();
    // The count cuts the list from the front, although cells are built from the back: of 100, 101
    // and 102, the first two remain.
    ScrollView* first = place(screen, screen->createItemScrollView(kView, kContainer, 2u, false));
    RefPtr<ScrollView> held(first);
    EXPECT_EQ(tags(cellsTopDown(screen->getItemCells())), (std::vector<int>{100, 101}));

    // More than there are records: the records there are.
    place(screen, screen->createItemScrollView(m_data->getItemList(), kView, kContainer, 9, false));
    EXPECT_EQ(screen->getItemCells()->count(), 3u);

    // None: no view, and the earlier one is gone from the screen.
    RefPtr<ScrollView> second(screen->getItemScrollView());
    // A count of zero still clears the old list: the earlier view leaves the screen, the getter
    // returns null, and the cell array remains but is empty.
    EXPECT_EQ(screen->createItemScrollView(kView, kContainer, 0u, false), nullptr);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(screen->getItemScrollView(), nullptr);
    EXPECT_EQ(screen->getItemCells()->count(), 0u);
}

TEST_F(ItemListTest, CellsSlideInOneAfterAnotherFromTheTop) {
    ListScreen* screen = showScreen();
    place(screen, screen->createItemScrollView(kView, kContainer, true));
    const std::vector<MenuItem*> cells = cellsTopDown(screen->getItemCells());
    // The cell moves inside its menu, whose own position is already final, so -100 is a horizontal
    // shift from the cell's place in the list.
    for (MenuItem* cell : cells) EXPECT_EQ(cell->getPosition(), Point(-100, 0));

    // 0.03 s apart: at 0.1 s the top cell has reached -30, the third has not started.
    stepFrames(1);
    stepSeconds(0.1);
    // Starting at 0, 0.03 and 0.06 s, the cells are now 0.1, 0.07 and 0.04 s into the 0.1 s move
    // from -100 to -30. The first has finished it, and the two others are under way, each behind
    // the one above.
    EXPECT_NEAR(cells[0]->getPositionX(), -30, 0.5);
    EXPECT_GT(cells[1]->getPositionX(), -100);
    EXPECT_LT(cells[1]->getPositionX(), -30);
    EXPECT_GT(cells[2]->getPositionX(), -100);
    EXPECT_LT(cells[2]->getPositionX(), cells[1]->getPositionX());
    // -30, then 10, then 0, 0.1 s each: the last ends 0.36 s after the build.
    stepSeconds(0.27);
    // The two steps add up to 0.37 s, just past the end of the last cell's movement, so no action
    // may be left running.
    for (MenuItem* cell : cells) {
        EXPECT_EQ(cell->getPosition(), Point(0, 0));
        EXPECT_EQ(cell->numberOfRunningActions(), 0u);
    }
}

TEST_F(ItemListTest, AnItemTheStoreDoesNotHoldStillGetsACellFromTheEmptyDetail) {
    ListScreen* screen = showScreen();
    // This vector is a copy, so the record added to it does not enter the store.
    std::vector<SItemInfoToClient> records = m_data->getItemList();
    records.push_back(item(kPotion, 150));  // not in the player's items
    // Four cells need a container of 56 + 3 * 52 = 212.
    place(screen, screen->createItemScrollView(records, kView, Size(150, 212), 4, false));
    const std::vector<MenuItem*> cells = cellsTopDown(screen->getItemCells());
    ASSERT_EQ(tags(cells), (std::vector<int>{100, 101, 102, 150}));
    auto* stranger = static_cast<SVItemCell*>(cells[3]);
    // The tag 150 comes from the record, but the texts come from the detail, which is empty here:
    // no name, and a required level of 0.
    EXPECT_EQ(stranger->getNameLabel()->getString(), "");
    EXPECT_EQ(stranger->getPropertiesLabel()->getString(), "需求等级：0");
    // The added record is last in the list and so built first, which puts its detail at index 0.
    EXPECT_EQ(screen->itemDetails[0].itemTypeId, 0u);
}
