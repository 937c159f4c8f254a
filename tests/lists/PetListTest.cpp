#include <gtest/gtest.h>

#include <cstring>

#include "lists/ScrollListFixture.h"

using namespace engine;

namespace {

const Size kView(150, 161);
const Size kContainer(150, 160);

class PetListTest : public ScrollListTest {
protected:
    void SetUp() override {
        ScrollListTest::SetUp();
        SAvatarInfoToClient avatar{};
        std::strcpy(avatar.name, "李逍遥");
        m_data->setAvatarInfo(avatar);
        addPet(pet(0, kHeroSword, 12));
        addPet(pet(3, kAzureDragon, 7));
        addPet(pet(5, kLittleDragon, 0));
    }
    // An empty training position: a record whose id is 0xffff, all else 0.
    static SNPCStateInfoToClient emptyEntry() {
        SNPCStateInfoToClient r{};
        r.key = 0xffff;
        return r;
    }
};

}  // namespace

TEST_F(PetListTest, ShowsEachPetsIconNameAndLevelInListOrder) {
    ListScreen* screen = showScreen();
    ScrollView* view = place(screen, screen->createPetScrollView(kView, kContainer, false));
    ASSERT_NE(view, nullptr);
    const std::vector<MenuItem*> cells = cellsTopDown(screen->getPetCells());
    ASSERT_EQ(tags(cells), (std::vector<int>{0, 3, 5}));
    EXPECT_EQ(screen->petKeys, (std::vector<std::uint32_t>{5, 3, 0}));

    struct Shown {
        std::string name;
        std::string level;
        Color3B colour;
    };
    const Shown expected[] = {
        {"李逍遥", "LV 12", GlobalData::getQualityColor(4)},
        {"苍穹神龙", "LV 7", GlobalData::getQualityColor(4)},
        {"小青龙", "", GlobalData::getQualityColor(1)},
    };
    const float h = cells[0]->getContentSize().height;
    for (unsigned int i = 0; i < 3; ++i) {
        auto* cell = static_cast<SVPetCell*>(cells[i]);
        EXPECT_EQ(cell->getNameLabel()->getString(), expected[i].name) << i;
        EXPECT_EQ(cell->getLevelLabel()->getString(), expected[i].level) << i;
        EXPECT_EQ(cell->getNameLabel()->getColor(), expected[i].colour) << i;
        EXPECT_EQ(cell->getParent()->getPosition(), Point(75, 160 - i * h - h / 2 + 4 * i)) << i;
    }
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"pet 0"}));
    EXPECT_EQ(screen->getSelectedPetID(), 0u);
}

TEST_F(PetListTest, ATapOnACellsIconSelectsTheCellAndOpensNothing) {
    ListScreen* screen = showScreen();
    screen->defaultSelected = false;
    place(screen, screen->createPetScrollView(kView, kContainer, false));
    loadPictures();
    auto* cell = static_cast<SVPetCell*>(cellsTopDown(screen->getPetCells())[1]);
    ASSERT_NE(cell->getIcon()->getIcon(), nullptr);  // the picture has loaded
    const std::size_t before = runningScene()->getChildrenCount();

    tapAt(cell->convertToWorldSpace(cell->getIcon()->getPosition()));  // the picture's centre
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"before pet 3", "pet 3"}));
    EXPECT_EQ(runningScene()->getChildrenCount(), before);
}

TEST_F(PetListTest, ATapCallsTheHookOnceWithThePetId) {
    ListScreen* screen = showScreen();
    place(screen, screen->createPetScrollView(kView, kContainer, false));
    const std::vector<MenuItem*> cells = cellsTopDown(screen->getPetCells());
    screen->calls.clear();
    ASSERT_TRUE(tap(cells[2]));
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"before pet 5", "pet 5"}));
    EXPECT_EQ(selectionLook(cells), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(screen->getSelectedPetID(), 5u);

    // selectPetListItem runs the same selection.
    screen->calls.clear();
    screen->selectPetListItem(3);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"before pet 3", "pet 3"}));
    EXPECT_EQ(selectionLook(cells), (std::vector<bool>{false, true, false}));
}

TEST_F(PetListTest, AHookThatRebuildsTheListLeavesTheRebuildsSelectionStanding) {
    // The training screen's position view: tapping an empty position switches
    // to the choice view and rebuilds the list, whose default selection then
    // picks the first pet. Nothing may reach the screen after that with the
    // empty position's id.
    ListScreen* screen = showScreen();
    std::vector<SNPCStateInfoToClient> positions = m_data->getNPCList();
    positions.push_back(emptyEntry());
    positions.push_back(emptyEntry());
    screen->defaultSelected = false;
    ScrollView* view = place(screen, screen->createPetScrollView(positions, kView, Size(150, 212), 5, false));
    view->setContentOffset(Point(0, 0));  // the bottom of the list in sight
    const std::vector<MenuItem*> cells = cellsTopDown(screen->getPetCells());
    ASSERT_EQ(tags(cells), (std::vector<int>{0, 3, 5, 0xffff, 0xffff}));

    bool rebuilt = false;
    screen->onPetSelected = [&](unsigned long id) {
        if (id != 0xffff || rebuilt) return;
        rebuilt = true;
        screen->defaultSelected = true;
        place(screen, screen->createPetScrollView(kView, kContainer, false));
    };
    screen->calls.clear();
    ASSERT_TRUE(tap(cells[3]));
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"before pet 65535", "pet 65535", "pet 0"}));
    EXPECT_EQ(screen->getSelectedPetID(), 0u);
    EXPECT_EQ(tags(cellsTopDown(screen->getPetCells())), (std::vector<int>{0, 3, 5}));
}

TEST_F(PetListTest, StageListsFillOnlyTheIdAndDressTheirCells) {
    // A record per map whose id is the map id: the cell is built from an empty
    // detail and carries its tag when the screen dresses it.
    ListScreen* screen = showScreen();
    std::vector<SNPCStateInfoToClient> maps(2);
    maps[0].key = 10001;
    maps[1].key = 10002;
    place(screen, screen->createPetScrollView(maps, kView, kContainer, 2, false));
    EXPECT_EQ(screen->createdTags, (std::vector<int>{10002, 10001}));
    for (MenuItem* cell : cellsTopDown(screen->getPetCells())) {
        auto* pet = static_cast<SVPetCell*>(cell);
        EXPECT_EQ(pet->getNameLabel()->getString(), "");
        EXPECT_EQ(pet->getLevelLabel()->getString(), "");
        EXPECT_EQ(pet->getIcon(), nullptr);
    }
}

TEST_F(PetListTest, ACellOutlivingItsScreenCallsNothing) {
    RefPtr<MenuItem> cell;
    {
        ListScreen* screen = ListScreen::create();
        RefPtr<ListScreen> holder(screen);
        screen->createPetScrollView(kView, kContainer, false);
        cell = cellsTopDown(screen->getPetCells())[1];
        stepFrames(1);  // drains the pool: the holder is the screen's last owner
    }
    cell->setEnabled(true);
    cell->activate();  // ASan: no call into the gone screen
    EXPECT_EQ(cell->getTarget(), nullptr);
}
