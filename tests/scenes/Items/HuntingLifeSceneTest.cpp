// The fate-stone slots: the main character and its slots from the store, the
// slot choice and the buttons it allows, the checks before a stone is set or
// taken out, and the answers.
#include <functional>

#include "Scenes/Items/HuntingLifeScene.h"
#include "scenes/Items/FateFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using namespace fate;

// Drives the fate-stone slots from a store the test fills itself. A test puts stones at positions,
// opens the screen, chooses a slot and a stone, then reads the buttons, the dialogs and the
// requests sent. The bag's twenty lattices are positions 196 to 215 and the four slots are 216 to
// 219, so slot n stands for position 216 + n: slot 1 is 217.
class HuntingLifeSceneTest : public FateTest {
protected:
    HuntingLifeScene* runSlots() {
        runScreen("HuntingLifeScene");
        return screen<HuntingLifeScene>();
    }
    // Swaps NPC record 0 for one with just a type and a level, the other fields being zero. It
    // runs before runSlots(), so the screen finds this level when it opens.
    static void setHeroLevel(std::uint32_t level) {
        GlobalData* data = GlobalData::sharedData();
        data->deleteNPCInfo(0);
        SNPCStateInfoToClient hero{};
        hero.npcType = 2004001;
        hero.level = level;
        data->addNPCStateInfo(hero);
    }
    // The two frames after the tap let the screen settle before a test reads the markers and
    // buttons.
    void pressSlot(int slot) {
        tap(findByName("m_btnSlot[" + std::to_string(slot) + "]"));
        stepFrames(2);
    }
    engine::MenuItem* button(const char* member) const { return findByName<engine::MenuItem>(member); }
    // Set: enabled and visible; unload's, then absorb's.
    std::string buttons() const {
        // Visible and enabled are separate flags: absorb can be shown and still be disabled.
        // Putting both flags of both buttons in one string lets a single comparison check all
        // four.
        auto state = [](engine::MenuItem* b) {
            return std::string(b->isVisible() ? "shown" : "hidden") + (b->isEnabled() ? " enabled" : " disabled");
        };
        return "unload " + state(button("m_btnUnload")) + ", absorb " + state(button("m_btnAbsorb"));
    }
    // The marker is a child of the slot's own button under a fixed tag, so its presence alone
    // tells whether the slot is drawn as chosen.
    bool marked(int slot) const {
        return findByName("m_btnSlot[" + std::to_string(slot) + "]")->getChildByTag(HuntingLifeScene::kMarkerTag) !=
               nullptr;
    }
};

TEST_F(HuntingLifeSceneTest, FindsTheMainCharacterAndShowsItsSlotsAndTheFateBag) {
    // The order is deliberately mixed. 216 and 218 belong to slots 0 and 2, the sword at 100 is no
    // fate stone, and 199 comes before 197 to show that the list keeps the store's order and does
    // not sort by position.
    setItems(
        {stone(kWater1, 216), stone(kGold1, 199), item(items::kSword, 100), stone(kEarth1, 218), stone(kWood1, 197)});
    HuntingLifeScene* slots = runSlots();
    EXPECT_EQ(slots->getHero().level, 12);
    EXPECT_EQ(slots->getHero().Series, 10u);
    EXPECT_EQ(findByName("m_ndCharacterImg")->getChildrenCount(), 1u);
    ASSERT_EQ(slots->getEntries().size(), 2u);
    EXPECT_EQ(slots->getEntries()[0].position, 199);
    EXPECT_EQ(slots->getEntries()[1].position, 197);
    ASSERT_NE(slots->getItemScrollView(), nullptr);
    // Two rows of 55 less 4 give a height of 106.
    EXPECT_EQ(slots->getItemScrollView()->getContentSize(), engine::Size(150, 55 * 2 - 4));
    EXPECT_EQ(labelText("m_lblPropertyUp[0]"), "防御+30");
    EXPECT_EQ(labelText("m_lblPropertyUp[1]"), "");
    EXPECT_EQ(labelText("m_lblPropertyUp[2]"), "HP+60");
    EXPECT_NE(findByName("m_btnSlot[0]")->getChildByTag(HuntingLifeScene::kIconTag), nullptr);
    EXPECT_EQ(findByName("m_btnSlot[1]")->getChildByTag(HuntingLifeScene::kIconTag), nullptr);
    // Nothing is chosen at first.
    EXPECT_EQ(slots->getSelectedSlot(), HuntingLifeScene::kNoSlot);
    EXPECT_EQ(buttons(), "unload hidden disabled, absorb shown disabled");
}

TEST_F(HuntingLifeSceneTest, WithoutStonesTheListStaysEmpty) {
    HuntingLifeScene* slots = runSlots();
    // No scroll view is made for an empty bag, so getItemScrollView() must be checked for null
    // before use.
    EXPECT_EQ(slots->getItemScrollView(), nullptr);
    EXPECT_EQ(findByName("m_lyrScrollViewContainer")->getChildrenCount(), 0u);
}

// The columns are looked at in the order HP, SP, Att, Def, Spd, and a later one that is not zero
// replaces an earlier one. With HP 5, Att 7 and Spd 9 the label is 速度+9; with HP 5, SP 6 and Att 7
// it is 攻击+7. All zero gives an empty text.
TEST_F(HuntingLifeSceneTest, BonusLabelShowsTheLastColumnThatIsNotZero) {
    const struct {
        std::uint32_t hp, sp, att, def, spd;
        const char* text;
    } cases[] = {{0, 0, 0, 7, 0, "防御+7"}, {5, 0, 0, 0, 0, "HP+5"},   {0, 6, 0, 0, 0, "SP+6"},
                 {0, 0, 8, 0, 0, "攻击+8"}, {0, 0, 0, 0, 9, "速度+9"}, {5, 0, 7, 0, 9, "速度+9"},
                 {5, 6, 7, 0, 0, "攻击+7"}, {0, 0, 0, 0, 0, ""}};
    for (const auto& c : cases) {
        GLOBAL_ITEM_DETAIL_INFO stone;
        stone.HP = c.hp;
        stone.SP = c.sp;
        stone.Att = c.att;
        stone.Def = c.def;
        stone.Spd = c.spd;
        EXPECT_EQ(HuntingLifeScene::bonusText(stone), c.text);
    }
}

// The steps build on each other, so their order matters. The stone tapped in the second step stays
// tapped to the end, which is why choosing empty slot 3 in the last step enables absorb at once,
// while having no slot chosen disables it.
TEST_F(HuntingLifeSceneTest, SlotChoiceTogglesItsMarkerAndTheButtonsFollow) {
    setItems({stone(kGold1, 196), stone(kWood1, 217)});
    HuntingLifeScene* slots = runSlots();
    const struct {
        const char* step;
        std::function<void()> act;
        std::uint16_t slot;
        const char* buttons;
    } steps[] = {
        {"an empty slot, nothing tapped", [&] { pressSlot(0); }, 0, "unload hidden disabled, absorb shown disabled"},
        {"a stone tapped", [&] { slots->selectItemListItem(196); }, 0, "unload hidden disabled, absorb shown enabled"},
        {"a full slot", [&] { pressSlot(1); }, 1, "unload shown enabled, absorb hidden disabled"},
        {"the full slot again", [&] { pressSlot(1); }, HuntingLifeScene::kNoSlot,
         "unload hidden disabled, absorb shown disabled"},
        {"another empty slot", [&] { pressSlot(3); }, 3, "unload hidden disabled, absorb shown enabled"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_EQ(slots->getSelectedSlot(), s.slot);
        EXPECT_EQ(buttons(), s.buttons);
        // At most one slot may carry the marker, so all four are checked after each step; with
        // kNoSlot none may have it.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(marked(i), i == s.slot) << i;
    }
}

TEST_F(HuntingLifeSceneTest, StoneAtTheMainCharactersLevelIsSetAndAboveItIsRefused) {
    // Level 11 is the edge: the level 3 stone needs exactly 11 and passes, the level 4 stone needs
    // 16 and is refused before anything is sent.
    setHeroLevel(11);
    setItems({stone(kGold3, 200), stone(kGold4, 201)});
    HuntingLifeScene* slots = runSlots();
    pressSlot(1);
    slots->selectItemListItem(201);
    tap(button("m_btnAbsorb"));
    stepFrames(2);
    EXPECT_THAT(dialogMessages(), ElementsAre("需要16级，等级不足，不能吸纳！"));
    EXPECT_THAT(fateRequests(), IsEmpty());
    // A second run replaces the screen, so the pointer taken above must not be used any more; the
    // stone is chosen through screen<>() instead.
    runSlots();
    pressSlot(1);
    screen<HuntingLifeScene>()->selectItemListItem(200);
    tap(button("m_btnAbsorb"));
    // The payload is the stone's bag position and then the slot's position, 216 + 1 = 217.
    EXPECT_THAT(fateRequests(1), ElementsAre(request(4, {200, 217})));
    EXPECT_TRUE(logged("byFromPos:200, byToPos:217"));
    EXPECT_TRUE(loadingShown());
}

TEST_F(HuntingLifeSceneTest, TakingOutNeedsALatticeFree) {
    // 19 stones fill 196 to 214 and leave 215 free; 20 fill the bag. The stone in slot 3, at 219,
    // does not count towards the 20, otherwise the first case would be refused too.
    for (int stones : {19, 20}) {
        SCOPED_TRACE(stones);
        std::vector<SItemInfoToClient> owned = bagOf(stones);
        owned.push_back(stone(kWood1, 219));
        setItems(owned);
        runSlots();
        pressSlot(3);
        tap(button("m_btnUnload"));
        stepFrames(2);
        if (stones == 20) {
            EXPECT_THAT(dialogMessages(), ElementsAre("猎命石已满！"));
            EXPECT_THAT(fateRequests(), IsEmpty());
        } else {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            EXPECT_THAT(fateRequests(1), ElementsAre(request(6, {219})));
        }
    }
}

TEST_F(HuntingLifeSceneTest, SuccessRedrawsTheSlotsAndTheListAndForgetsAStoneNoLongerListed) {
    setItems({stone(kGold1, 196), stone(kWood1, 197)});
    HuntingLifeScene* slots = runSlots();
    pressSlot(0);
    slots->selectItemListItem(196);
    tap(button("m_btnAbsorb"));
    // Takes the set request out of the pending ones before the answer is played.
    fateRequests(1);
    // The move came first.
    GlobalData::sharedData()->updateItemInfo(196, UPDATE_ITEM_POSITION, 216);
    // The answer carries a result and no positions, so the redraw relies on what the store holds
    // by then. Without the move above, slot 0 would still be empty and 196 still listed.
    answer35(fatemsg::kEquipAck, {0});
    EXPECT_FALSE(loadingShown());
    stepSeconds(0.3);  // the loading dialog fades out
    EXPECT_EQ(labelText("m_lblPropertyUp[0]"), "SP+30");
    ASSERT_EQ(slots->getEntries().size(), 1u);
    EXPECT_EQ(slots->getEntries()[0].position, 197);
    EXPECT_EQ(buttons(), "unload shown enabled, absorb hidden disabled");
    // The list still remembers 196, which holds nothing now: another empty slot allows no set.
    EXPECT_EQ(slots->getSelectedItemID(), 196u);
    pressSlot(1);
    EXPECT_EQ(buttons(), "unload hidden disabled, absorb shown disabled");
    // The remembered id and the usable stone differ: getSelectedItemID() still gives 196, but
    // tappedStone() gives POSITION_NONE because no listed stone lies there.
    EXPECT_EQ(slots->tappedStone(), POSITION_NONE);
}

TEST_F(HuntingLifeSceneTest, FailureSaysSoAndChangesNothing) {
    setItems({stone(kGold1, 196)});
    HuntingLifeScene* slots = runSlots();
    pressSlot(2);
    slots->selectItemListItem(196);
    tap(button("m_btnAbsorb"));
    fateRequests(1);
    // Any slot choice and tapped stone outlive the failure, so absorb is enabled again and the
    // player can retry without choosing anew.
    answer35(fatemsg::kEquipAck, {1});
    EXPECT_THAT(dialogMessages(), ElementsAre("系统错误"));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(slots->getEntries().size(), 1u);
    EXPECT_EQ(buttons(), "unload hidden disabled, absorb shown enabled");
}

TEST_F(HuntingLifeSceneTest, AnswersOneByteShortOrUnaskedAreDropped) {
    setItems({stone(kWood1, 217)});
    HuntingLifeScene* slots = runSlots();
    // Nothing has been pressed yet, so no request is out and the answer is logged and dropped.
    answer35(fatemsg::kUnequipAck, {0});
    EXPECT_TRUE(loggedContaining("HuntingLifeScene: fate-stone answer nobody asked for dropped"));
    pressSlot(1);
    tap(button("m_btnUnload"));
    fateRequests(1);
    // A full answer is 11 bytes with its result byte; cut by one it is 10. The request stays out
    // and the loading dialog stays up, so the complete answer can still end it below.
    answer35(fatemsg::kUnequipAck, {0}, 1);
    EXPECT_TRUE(loggedContaining("HuntingLifeScene: fate-stone answer of 10 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(slots->getRequest().isOut());
    // The set's answer does not end a take-out.
    answer35(fatemsg::kEquipAck, {0});
    EXPECT_TRUE(slots->getRequest().isOut());
    // Moves the stone from slot 1 to the first bag lattice, as the take-out would, so that the
    // redraw finds the slot empty and one stone to list.
    GlobalData::sharedData()->updateItemInfo(217, UPDATE_ITEM_POSITION, 196);
    answer35(fatemsg::kUnequipAck, {0});
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(labelText("m_lblPropertyUp[1]"), "");
    EXPECT_EQ(slots->getEntries().size(), 1u);
}

TEST_F(HuntingLifeSceneTest, ButtonsLeadToTheRefiningTheSmeltingAndBackToTheTown) {
    const struct {
        const char* member;
        const char* screen;
    } cases[] = {{"m_btnAlchemy", "AlchemyScene"}, {"m_btnRefine", "SmeltScene"}, {"m_btnClose", "MainScene"}};
    for (const auto& c : cases) {
        // Each button leaves the screen, so every case opens it afresh.
        runSlots();
        tap(button(c.member));
        EXPECT_TRUE(awaitScreen(c.screen)) << c.member;
    }
    runSlots();
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
