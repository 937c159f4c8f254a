/*
 * These tests cover the friend, mail and mission lists, which a screen builds from the records
 * that the set-up puts into the data store. A list selects its first entry while it is being
 * built, if it is a mail or mission list and the screen allows it, so flags on the screen must be
 * set before the build. A tap or a call by id first runs the "before" hook, which may refuse, and
 * then the selected hook with the entry's id. Friend cells follow the same path but never look
 * selected.
 */
#include <gtest/gtest.h>

#include "lists/ScrollListFixture.h"

using namespace engine;

namespace {

class FriendMailMissionListTest : public ScrollListTest {
protected:
    void SetUp() override {
        // The base goes first, since the records below are added to its m_data.
        ScrollListTest::SetUp();
        m_data->addFriendInfo(buddy(7, "青云子", 21, true, 1));
        // The friend ids are out of numeric order, so the expected 7, 2, 9 proves that the list
        // keeps the order of adding and does not sort.
        m_data->addFriendInfo(buddy(2, "紫霞", 35, false, 5));
        m_data->addFriendInfo(buddy(9, "老顽童", 3, true, 3));
        // The second argument picks the title and the third says whether the mail has been opened;
        // the cells are checked against both further down.
        m_data->addMailInfo(mail(5001, 0, true));
        m_data->addMailInfo(mail(5002, 3, false));
        // This id does not fit a signed 32-bit tag. As an int it is -1879048191, and the hooks
        // must still report it as 2415919105.
        m_data->addMailInfo(mail(0x90000001u, 9, false));
        m_data->addMissionInfo(mission(4, 100001, 1));
        m_data->addMissionInfo(mission(6, 100002, 0));
        m_data->addMissionInfo(mission(8, 100003, 2));
    }
};

}  // namespace

TEST_F(FriendMailMissionListTest, ListsStepTheirCellsApartFromTheTopAtTheirOwnCentre) {
    ListScreen* screen = showScreen();
    // The build step and the cell lookup are functions, so each list is made in its turn in the
    // loop and its cells are fetched only once they exist.
    struct Case {
        const char* family;
        std::function<ScrollView*()> build;
        std::function<Array*()> cells;
        // Added once per entry going down. Since y grows upwards, -2 leaves a gap of 2 between
        // neighbouring cells and -6 a gap of 6.
        float gapPerEntry;
        std::vector<int> tags;
    };
    const Size view(160, 241);
    const Size container(160, 300);
    const Case cases[] = {
        {"friend",
         [&] { return screen->createFriendScrollView(view, container, false); },
         [&] { return screen->getFriendCells(); },
         -2,
         {7, 2, 9}},
        {"mail",
         [&] { return screen->createMailScrollView(view, container, false); },
         [&] { return screen->getMailCells(); },
         -2,
         {5001, 5002, static_cast<int>(0x90000001u)}},
        {"mission",
         [&] { return screen->createMissionScrollView(view, container, false); },
         [&] { return screen->getMissionCells(); },
         -6,
         {4, 6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        ScrollView* built = place(screen, c.build());
        ASSERT_NE(built, nullptr);
        // The offset is -59, which brings the top of the 300 high container to the top of the 241
        // high view.
        EXPECT_EQ(built->getContentOffset(), Point(0, 241 - 300));
        const std::vector<MenuItem*> cells = cellsTopDown(c.cells());
        EXPECT_EQ(tags(cells), c.tags);
        const float h = cells[0]->getContentSize().height;
        for (unsigned int i = 0; i < cells.size(); ++i) {
            // The position is that of the cell's parent and marks the cell's centre. The third
            // mission, for example, is at 300 - 2.5 * h - 12. The x of 78 is 2 left of the middle
            // of the 160 wide view.
            EXPECT_EQ(cells[i]->getParent()->getPosition(), Point(78, 300 - i * h - h / 2 + c.gapPerEntry * i)) << i;
            EXPECT_EQ(cells[i]->getParent()->getZOrder(), 99);
        }
    }
    // Built bottom first, each with its tag when the screen sees it.
    EXPECT_EQ(screen->createdTags, (std::vector<int>{9, 2, 7, static_cast<int>(0x90000001u), 5002, 5001, 8, 6, 4}));
}

TEST_F(FriendMailMissionListTest, MailAndMissionListsSelectTheirFirstEntryAndATapCallsOnceWithTheCell) {
    ListScreen* screen = showScreen();
    place(screen, screen->createMailScrollView(Size(160, 241), Size(160, 240), false));
    place(screen, screen->createMissionScrollView(Size(160, 241), Size(160, 240), false), 300, 50);
    // The selection made during the build calls the selected hook alone; there is no "before"
    // entry, unlike after a tap.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"mail 5001", "mission 4"}));
    EXPECT_EQ(screen->getSelectedMailID(), 5001u);
    EXPECT_EQ(screen->getSelectedMissionID(), 4u);

    const std::vector<MenuItem*> mails = cellsTopDown(screen->getMailCells());
    const std::vector<MenuItem*> missions = cellsTopDown(screen->getMissionCells());
    EXPECT_EQ(selectionLook(mails), (std::vector<bool>{true, false, false}));
    screen->calls.clear();
    // The cell with the id above the signed range: its tag is negative, but the calls below show
    // the unsigned number.
    ASSERT_TRUE(tap(mails[2]));
    ASSERT_TRUE(tap(missions[1]));
    EXPECT_EQ(screen->calls,
              (std::vector<std::string>{"before mail 2415919105", "mail 2415919105", "before mission 6", "mission 6"}));
    EXPECT_EQ(selectionLook(mails), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(selectionLook(missions), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(screen->getSelectedMailID(), 0x90000001u);
    EXPECT_EQ(screen->getSelectedMissionID(), 6u);

    // The selected cell cannot be tapped again.
    screen->calls.clear();
    // The tap's own result is not checked. What matters is that not even the "before" hook is
    // reached.
    tap(mails[2]);
    EXPECT_TRUE(screen->calls.empty());

    // An id no cell carries: every cell unselected, nothing called, the id kept.
    screen->selectMailListItem(77);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"before mail 77"}));
    EXPECT_EQ(selectionLook(mails), (std::vector<bool>{false, false, false}));
    // The kept id and the look now disagree: 0x90000001 is still reported although no cell is
    // shown as selected.
    EXPECT_EQ(screen->getSelectedMailID(), 0x90000001u);

    // A veto keeps the look as it was.
    screen->selectMailListItem(5002);
    // Set only after 5002 was selected, since the veto would have refused that selection too. The
    // calls are then cleared so that only the refused tap is recorded.
    screen->veto = true;
    screen->calls.clear();
    tap(mails[0]);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"before mail 5001"}));
    // The look stays on 5002, the second cell, and "mail 5001" was never called.
    EXPECT_EQ(selectionLook(mails), (std::vector<bool>{false, true, false}));
}

TEST_F(FriendMailMissionListTest, FriendCellsKeepNoLookAndFireOnEveryTap) {
    ListScreen* screen = showScreen();
    place(screen, screen->createFriendScrollView(Size(160, 241), Size(160, 244), false));
    EXPECT_TRUE(screen->calls.empty());
    // Zero stands for no friend chosen so far, as this list makes no first selection.
    EXPECT_EQ(screen->getSelectedFriendID(), 0u);

    const std::vector<MenuItem*> cells = cellsTopDown(screen->getFriendCells());
    ASSERT_TRUE(tap(cells[1]));
    ASSERT_TRUE(tap(cells[1]));
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"before friend 2", "friend 2", "before friend 2", "friend 2"}));
    // The chosen friend is remembered by id only, which leaves the cell enabled for the next tap.
    EXPECT_EQ(selectionLook(cells), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(screen->getSelectedFriendID(), 2u);

    screen->calls.clear();
    screen->selectFriendListItem(40);
    // The "before" hook runs even for an id that no cell carries; the selected hook does not, and
    // the id stays at 2.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"before friend 40"}));
    EXPECT_EQ(screen->getSelectedFriendID(), 2u);
}

TEST_F(FriendMailMissionListTest, CellsShowWhatTheRecordsSay) {
    ListScreen* screen = showScreen();
    // Has to come before the lists are built, because the first entry is selected during the
    // build.
    screen->defaultSelected = false;
    place(screen, screen->createMailScrollView(Size(160, 241), Size(160, 240), false));
    place(screen, screen->createMissionScrollView(Size(160, 241), Size(160, 240), false), 300, 50);
    place(screen, screen->createFriendScrollView(Size(160, 241), Size(160, 244), false));

    std::vector<std::string> titles;
    std::vector<bool> opened;
    for (MenuItem* cell : cellsTopDown(screen->getMailCells())) {
        // The cast is unchecked and relies on the mail list holding nothing but mail cells. The
        // mission and friend loops below do the same with their types.
        auto* mailCell = static_cast<SVMailCell*>(cell);
        titles.push_back(mailCell->getTitleLabel()->getString());
        opened.push_back(mailCell->getOpenedIcon()->isVisible());
        // Exactly one of the two envelopes may be visible at a time.
        EXPECT_NE(mailCell->getOpenedIcon()->isVisible(), mailCell->getClosedIcon()->isVisible());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{GlobalData::getMailTitle(0), GlobalData::getMailTitle(3),
                                                GlobalData::getMailTitle(9)}));
    EXPECT_EQ(opened, (std::vector<bool>{true, false, false}));

    std::vector<std::string> names;
    for (MenuItem* cell : cellsTopDown(screen->getMissionCells()))
        names.push_back(static_cast<SVMissionCell*>(cell)->getNameLabel()->getString());
    EXPECT_EQ(names, (std::vector<std::string>{"主线·初入江湖", "主线·整装待发", "主线·伙伴"}));

    std::vector<std::string> friends;
    for (MenuItem* cell : cellsTopDown(screen->getFriendCells())) {
        auto* friendCell = static_cast<SVFriendCell*>(cell);
        friends.push_back(friendCell->getNameLabel()->getString() + " " + friendCell->getLevelLabel()->getString());
    }
    EXPECT_EQ(friends, (std::vector<std::string>{"青云子 LV: 21", "紫霞 LV: 35", "老顽童 LV: 3"}));
}

// The hook replaces the list while the old list is still handling the tap that called it, so the
// handling must survive its cells being replaced.
TEST_F(FriendMailMissionListTest, AMissionHookMayRebuildTheListItIsCalledFrom) {
    ListScreen* screen = showScreen();
    const Size view(160, 241);
    place(screen, screen->createMissionScrollView(view, Size(160, 240), false));
    bool rebuilt = false;
    screen->onMissionSelected = [&](unsigned long key) {
        // Only the first selection of mission 6 rebuilds. Without the flag, a further call for 6
        // would build yet another list.
        if (key != 6 || rebuilt) return;
        rebuilt = true;
        // The new list then starts with no selected cell, so a cell that looks selected afterwards
        // could only have been changed by the old list's handling.
        screen->defaultSelected = false;
        place(screen, screen->createMissionScrollView(view, Size(160, 240), false));
    };
    // Drops the "mission 4" that the first build recorded.
    screen->calls.clear();
    ASSERT_TRUE(tap(cellsTopDown(screen->getMissionCells())[1]));
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"before mission 6", "mission 6"}));
    // The new list is untouched by the rest of the old one's walk.
    EXPECT_EQ(selectionLook(cellsTopDown(screen->getMissionCells())), (std::vector<bool>{false, false, false}));
    // The id outlives the rebuild, although no cell of the new list shows it.
    EXPECT_EQ(screen->getSelectedMissionID(), 6u);
}
