/*
 * These tests build the formula list on a screen and read back its layout, its use buttons and the
 * calls a tap makes. A list has two parallel parts: the cells, found by walking the view's
 * container, and the buttons, which the screen keeps in an array of their own. Both come in the
 * order last record first, so a record's row from the bottom is 2 minus its index. The buttons can
 * be read only after the list is built, and a new build replaces them.
 */
#include <gtest/gtest.h>

#include "lists/ScrollListFixture.h"

using namespace engine;

namespace {

// Lower than the 300 of the first test's container, so that list has something to scroll.
const Size kView(429, 246);

class FormulaListTest : public ScrollListTest {
protected:
    // The order matters to the tests: the record at index i has the id 1000001 + i and stands in
    // row i from the bottom.
    std::vector<GLOBAL_FOMULA_INFO> formulas() const {
        return {m_data->getFomulaInfo(1000001), m_data->getFomulaInfo(1000002), m_data->getFomulaInfo(1000003)};
    }
};

}  // namespace

TEST_F(FormulaListTest, StacksFromTheBottomWithAUseButtonBesideEachAndOpensOnTheTop) {
    ListScreen* screen = showScreen();
    const Size container(429, 300);
    ScrollView* view = place(screen, screen->createFormulaScrollView(formulas(), kView, container, 3, true), 20, 40);
    ASSERT_NE(view, nullptr);
    // The offset is -54: the container is 54 higher than the view and is moved down by that much,
    // so the top edges meet.
    EXPECT_EQ(view->getContentOffset(), Point(0, 246 - 300));
    EXPECT_EQ(view->getDirection(), ScrollView::Direction::Vertical);

    // Cells straight in the container, first record at the bottom; no slide-in.
    std::vector<SVFormulaCell*> cells;
    // The cast picks the cells out of all nodes in the container; for other nodes it gives null.
    for (Node* child : testkit::nodesInDrawOrder(view->getContainer()))
        if (auto* cell = dynamic_cast<SVFormulaCell*>(child)) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 3u);
    // One cell's size serves as the step for all rows, so the positions below hold only while the
    // cells are equally high.
    const Size cellSize = cells[0]->getContentSize();
    std::vector<std::string> names;
    for (SVFormulaCell* cell : cells) names.push_back(cell->getNameLabel()->getString());
    EXPECT_EQ(names, (std::vector<std::string>{"幽冥谷炼化", "落霞山炼化", "青云镇炼化"}));

    // The buttons, in build order, each alone in a touchable menu tagged with its formula.
    Array* buttons = screen->getFormulaButtons();
    ASSERT_EQ(buttons->count(), 3u);
    for (unsigned int k = 0; k < 3; ++k) {
        // Turns the build order into a row. For k = 0 the row is 2, so the button has tag 1000003
        // and its menu stands at 2 * (height + 2) + 30.
        const unsigned int i = 2 - k;
        auto* button = buttons->at<MenuItemSprite>(k);
        EXPECT_EQ(button->getTag(), static_cast<int>(1000001 + i));
        EXPECT_EQ(button->getNormalImage()->getContentSize(), button->getDisabledImage()->getContentSize());
        Node* menu = button->getParent();
        EXPECT_EQ(menu->getTag(), button->getTag());
        EXPECT_EQ(menu->getZOrder(), 99);
        EXPECT_EQ(menu->getPosition(), Point(cellSize.width - 60, i * (cellSize.height + 2) + 30)) << i;
        // The button stays at its menu's origin; the menu alone carries the position.
        EXPECT_EQ(button->getPosition(), Point(0, 0));
        EXPECT_EQ(button->numberOfRunningActions(), 0u);
    }
    for (unsigned int i = 0; i < 3; ++i) {
        // The cells were collected from the top down, so the bottom row is the last of them.
        SVFormulaCell* cell = cells[2 - i];
        EXPECT_EQ(cell->getAnchorPoint(), Point(0, 0));
        EXPECT_EQ(cell->getPosition(), Point(0, i * (cellSize.height + 2))) << i;
    }
    // Building this list selects nothing, so no hook has run yet.
    EXPECT_TRUE(screen->calls.empty());
}

TEST_F(FormulaListTest, AUseButtonFiresOnEveryTapAndChangesNoLook) {
    ListScreen* screen = showScreen();
    place(screen, screen->createFormulaScrollView(formulas(), kView, Size(429, 246), 3, false), 20, 40);
    auto* second = screen->getFormulaButtons()->at<MenuItem>(1);
    ASSERT_TRUE(tap(second));
    // The second tap must get through as well: the button is not disabled by being chosen.
    ASSERT_TRUE(tap(second));
    EXPECT_EQ(screen->calls,
              (std::vector<std::string>{"before formula 1000002", "formula 1000002", "before formula 1000002", "formula 1000002"}));
    EXPECT_TRUE(second->isEnabled());
    EXPECT_EQ(screen->getSelectedFormulaID(), 1000002u);

    screen->calls.clear();
    // Selecting by id from code runs the same two hooks as a tap.
    screen->selectFormulaListItem(1000003);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"before formula 1000003", "formula 1000003"}));
}

TEST_F(FormulaListTest, NoFormulasIsAnEmptyViewAndARebuildReplacesTheLast) {
    ListScreen* screen = showScreen();
    // The reference keeps the first view alive after the rebuild takes it off the screen, so its
    // parent can still be read.
    RefPtr<ScrollView> first(place(screen, screen->createFormulaScrollView(formulas(), kView, kView, 3, false)));
    ScrollView* empty = place(screen, screen->createFormulaScrollView({}, kView, kView, 0, false));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(empty->getContainer()->getChildrenCount(), 0u);
    EXPECT_EQ(screen->getFormulaButtons()->count(), 0u);
}
