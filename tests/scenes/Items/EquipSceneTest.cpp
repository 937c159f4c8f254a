// The equipment tab against a scripted peer: a pet's values and worn items,
// a slot's candidates and the change they make, putting on and taking off
// with their checks and bytes, and the answers.
#include "Lists/SVItemCell.h"
#include "Scenes/Items/EquipScene.h"
#include "scenes/Items/ItemsFixture.h"
#include "scenes/Pets/PetsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr std::uint16_t kHero = 0;
// The tests place worn items at pet key x 5 + slot, so the hero's lie at 0 to 4 and this pet's
// weapon at 1 x 5 + 0 = 5. Bag positions start at 100.
constexpr std::uint16_t kDragon = 1;
constexpr std::uint32_t kDragonType = 3010001;     // 小青龙
constexpr std::uint32_t kSword = 10010004;         // 青铜剑, Att 35, tiers at 3 (SP), 6 (Def), 9 (Spd), 12 (HP)
constexpr std::uint32_t kFineSword = 10011004;     // 青铜精制剑, Att 70, Req_lv 10
constexpr std::uint32_t kLevel20Sword = 10012004;  // 青铜上品剑, Req_lv 20
constexpr std::uint32_t kHelmet = 10210004;        // 青铜冠
// One of each kind: weapon, accessory, helmet, armour, talisman.
constexpr std::uint32_t kEquipment[5] = {10010004, 10110004, 10210004, 10310004, 10410004};

// Fixture for the equipment tab. Tests fill the owned items, run the screen, choose pet, slot and
// candidate in that order, then compare the sent bytes and play the server's answers by hand.
class EquipSceneTest : public PetScreensHands<ItemsTest> {
protected:
    void SetUp() override {
        PetScreensHands<ItemsTest>::SetUp();
        SNPCStateInfoToClient dragon{};
        dragon.key = kDragon;
        dragon.npcType = kDragonType;
        // Level 12 lies between the requirements of the two better swords: enough for the fine
        // sword's 10, too low for the other's 20.
        dragon.level = 12;
        GlobalData::sharedData()->addNPCStateInfo(dragon);
        GlobalData::sharedData()->updateAllNPCDetailCacheInfo();
    }

    static void setPetLevel(std::uint16_t key, std::uint16_t level) {
        // The details are cached, so a changed level has to be followed by a refresh before the
        // screen can see it.
        GlobalData::sharedData()->updateNPCInfo(key, UPDATE_NPC_LEVEL, level);
        GlobalData::sharedData()->updateAllNPCDetailCacheInfo();
    }

    // The fine sword at 100 put on 小青龙's weapon slot: the request is out.
    void askToPutOnTheFineSword() {
        // Its assertions only leave this helper, not the test, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE. The final look also consumes the request: a later
        // newEquipRequests reports only what was sent after it.
        own({owned(kFineSword, 100)});
        ASSERT_NE(runEquip(), nullptr);
        choosePet(kDragon);
        chooseSlot("m_eqBtnWeapon");
        chooseCandidate(100);
        press("m_btnChange");
        ASSERT_EQ(newEquipRequests(1).size(), 1u);
    }
    EquipScene* runEquip() {
        runScreen("EquipScene");
        return screen<EquipScene>();
    }
    // Looked up anew on each call, so the helpers keep working after a test has run the screen a
    // second time.
    EquipScene* equip() const { return screen<EquipScene>(); }
    void choosePet(std::uint16_t key) { selectPet<EquipScene>(key); }
    void chooseSlot(const char* button) {
        engine::MenuItem* slot = menuItem(button);
        ASSERT_NE(slot, nullptr) << button;
        // The handler is called directly, not through a tap, so a disabled button would still be
        // obeyed. Whether a button is enabled must therefore be checked on its own.
        equip()->pressedEquementButton(slot);
    }
    std::vector<SVItemCell*> candidates() const {
        std::vector<SVItemCell*> out;
        if (!equip()) return out;
        // Only item cells are collected, in the list's order. The pointers belong to the screen's
        // list, so fetch them again after a new slot choice.
        for (engine::Ref* object : *equip()->getEquipCells())
            if (auto* cell = dynamic_cast<SVItemCell*>(object)) out.push_back(cell);
        return out;
    }
    void chooseCandidate(std::uint16_t position) {
        // A cell's tag is the bag position of its item. If none matches, the test is marked failed
        // but runs on.
        for (SVItemCell* cell : candidates())
            if (cell->getTag() == position) return equip()->selectEquipList(cell);
        ADD_FAILURE() << "no candidate at " << position;
    }
    void press(const char* button) {
        engine::MenuItem* b = menuItem(button);
        ASSERT_NE(b, nullptr) << button;
        equip()->pressedButton(b);
    }
    bool enabled(const char* button) const {
        engine::MenuItem* b = menuItem(button);
        // A missing button reads as disabled here, and as hidden in visible().
        return b && b->isEnabled();
    }
    bool visible(const char* button) const {
        engine::MenuItem* b = menuItem(button);
        return b && b->isVisible();
    }
    std::size_t shownIn(const char* holder) const {
        engine::Node* h = findByName(holder);
        // 99 stands for a missing holder, so it matches neither the 0 nor the 1 the tests expect.
        return h ? h->getChildrenCount() : 99;
    }
    bool petListShown() const { return equip()->getPetScrollView() && equip()->getPetScrollView()->isVisible(); }
    // The equipment requests sent since the last look.
    std::vector<Bytes> newEquipRequests(std::size_t expected = 0) {
        std::vector<Bytes> out;
        // Of the new bodies only category 21 with id 4, putting on, or 5, taking off, is kept;
        // other traffic does not disturb the comparison.
        for (const Bytes& body : newBodies(expected))
            if (body.size() >= 2 && body[0] == 21 && (body[1] == 4 || body[1] == 5)) out.push_back(body);
        return out;
    }
};

TEST_F(EquipSceneTest, NothingIsChosenOnEntryAndASlotWantsAPet) {
    own({owned(kSword, 100)});
    ASSERT_NE(runEquip(), nullptr);
    EXPECT_EQ(labelText("m_eqAttack"), "");
    EXPECT_EQ(labelText("m_eqUpAttack"), "");
    EXPECT_FALSE(enabled("m_btnChange"));
    EXPECT_FALSE(enabled("m_btnSlotOut"));
    // No pet is 0xffff, because 0 is a real key: the hero's.
    EXPECT_EQ(equip()->getSelectedPetID(), 0xffffu);
    // The bag holds a sword that would suit this slot, so it is the missing pet alone that keeps
    // the list, the marker and any dialog away.
    chooseSlot("m_eqBtnWeapon");
    EXPECT_EQ(equip()->getEquipList(), nullptr);
    EXPECT_EQ(equip()->getMarker()->getParent(), nullptr);
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_TRUE(petListShown());
}

TEST_F(EquipSceneTest, APetShowsItsValuesAndOnlyItsOwnItems) {
    // The hero wears all five kinds, 小青龙 only a weapon.
    own({owned(kEquipment[0], 0), owned(kEquipment[1], 1), owned(kEquipment[2], 2), owned(kEquipment[3], 3),
         owned(kEquipment[4], 4), owned(kSword, 5)});
    ASSERT_NE(runEquip(), nullptr);
    choosePet(kHero);
    for (const char* holder : {"m_eqWeapon", "m_eqAccessory", "m_eqHelmet", "m_eqArmor", "m_eqTalisman"})
        EXPECT_EQ(shownIn(holder), 1u) << holder;
    // Changing from the fully dressed hero must empty the four holders that 小青龙 has nothing for,
    // not merely draw its weapon over the old picture.
    choosePet(kDragon);
    const GLOBAL_NPC_DETAIL_INFO dragon = GlobalData::sharedData()->getNPCDetailInfo(kDragon);
    EXPECT_EQ(labelText("m_eqAttack"), std::to_string(dragon.attack));
    EXPECT_EQ(labelText("m_eqHP"), std::to_string(dragon.hp));
    EXPECT_EQ(labelText("m_eqPerception"), std::to_string(dragon.perception));
    EXPECT_EQ(shownIn("m_eqPet"), 1u);
    EXPECT_EQ(shownIn("m_eqWeapon"), 1u);
    for (const char* holder : {"m_eqAccessory", "m_eqHelmet", "m_eqArmor", "m_eqTalisman"})
        EXPECT_EQ(shownIn(holder), 0u) << holder;
}

// What a slot choice shows: the marker, the buttons, and the pet list or
// the candidates in its place.
TEST_F(EquipSceneTest, SlotStates) {
    struct Case {
        const char* what;
        std::vector<SItemInfoToClient> items;
        bool takeOff;  // also the strengthening button
        bool putOn;
        bool list;
        const char* dialog;
    };
    const Case cases[] = {
        {"worn and candidates", {owned(kSword, 5), owned(kFineSword, 100)}, true, false, true, nullptr},
        {"worn only", {owned(kSword, 5)}, true, false, false, nullptr},
        {"candidates only", {owned(kFineSword, 100)}, false, true, true, nullptr},
        // A sword worn by another pet and a helmet in the bag are no candidates.
        {"neither", {owned(kSword, 0), owned(kHelmet, 101)}, false, false, false, "没有可装备的物品"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        own(c.items);
        ASSERT_NE(runEquip(), nullptr);
        choosePet(kDragon);
        chooseSlot("m_eqBtnWeapon");
        // With nothing worn and nothing to wear, the slot choice is refused as a whole: one
        // dialog, no marker, and the pet list stays where it was.
        if (c.dialog) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
            EXPECT_EQ(dialogs().front()->buttonTitle(0), "确定");
            EXPECT_EQ(equip()->getMarker()->getParent(), nullptr);
            EXPECT_TRUE(petListShown());
            EXPECT_FALSE(enabled("m_btnChange"));
            continue;
        }
        EXPECT_THAT(dialogMessages(), IsEmpty());
        EXPECT_EQ(equip()->getMarker()->getParent(), equip());
        EXPECT_EQ(equip()->getMarker()->getPosition(), engine::Point(195, 205));
        EXPECT_EQ(enabled("m_btnSlotOut"), c.takeOff);
        EXPECT_EQ(enabled("m_btnStrength"), c.takeOff);
        EXPECT_EQ(visible("m_btnStrength"), c.takeOff);
        // With a worn item the change button waits for a candidate to be chosen. With an empty
        // slot and candidates it is enabled at once, and the press itself then asks for a choice.
        EXPECT_EQ(enabled("m_btnChange"), c.putOn);
        // The pet list gives way even when only a worn item was found and no candidate list takes
        // its place.
        EXPECT_FALSE(petListShown());
        EXPECT_EQ(equip()->getEquipList() != nullptr, c.list);
        // With the sword worn at 5 the screen remembers that position for a take-off; an empty
        // slot leaves the marker value for none.
        EXPECT_EQ(equip()->getChosenWornPosition(), c.takeOff ? 5 : EquipScene::kNoWornItem);
    }
}

TEST_F(EquipSceneTest, TwoCandidatesStackInA106HighList) {
    // Only two of the four items qualify: the helmet is of another kind, and the sword at position
    // 2 is being worn.
    own({owned(kSword, 120), owned(kHelmet, 101), owned(kFineSword, 100), owned(kSword, 2)});
    ASSERT_NE(runEquip(), nullptr);
    choosePet(kDragon);
    chooseSlot("m_eqBtnWeapon");
    engine::ScrollView* list = equip()->getEquipList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getContainer()->getContentSize().height, 106.f);
    // The content is lower than 161, so it is shifted up by 161 - 106 = 55, which brings its top
    // edge to 161.
    EXPECT_EQ(list->getContentOffset().y, 161.f - 106.f);
    const std::vector<SVItemCell*> cells = candidates();
    ASSERT_EQ(cells.size(), 2u);
    // In the owned list's order.
    EXPECT_EQ(cells[0]->getTag(), 120);
    EXPECT_EQ(cells[1]->getTag(), 100);
    const float h = cells[0]->getContentSize().height;
    EXPECT_FLOAT_EQ(cells[0]->getParent()->getPositionY(), 106.f - h / 2);
    // The second centre lies h - 4 below the first, since (106 - h/2) - (110 - 3h/2) = h - 4:
    // neighbouring cells overlap by 4.
    EXPECT_FLOAT_EQ(cells[1]->getParent()->getPositionY(), 110.f - 3 * h / 2);
    EXPECT_FLOAT_EQ(cells[0]->getParent()->getPositionX(), 75.f);
}

TEST_F(EquipSceneTest, ComparisonShowsGainsInGreenAndLossesInRed) {
    ASSERT_NE(runEquip(), nullptr);
    GLOBAL_NPC_DETAIL_INFO now;
    now.hpMax = 300;
    now.spMax = 100;
    now.attack = 50;
    now.defence = 40;
    now.speed = 30;
    GLOBAL_NPC_DETAIL_INFO with = now;
    with.attack = 62;
    with.speed = 27;
    // Both records are made up and handed straight to the screen, so no pet or item rules take
    // part. Attack goes from 50 to 62, up 12, and speed from 30 to 27, down 3; the sign shows in
    // the arrow, and an unchanged value leaves an empty white label.
    equip()->showComparison(now, with);
    struct Expect {
        const char* label;
        const char* text;
        engine::Color3B colour;
    };
    const Expect expects[] = {
        {"m_eqUpAttack", "↑12", engine::Color3B(60, 255, 51)}, {"m_eqUpSpeed", "↓3", engine::Color3B(255, 60, 51)},
        {"m_eqUpHP", "", engine::Color3B(255, 255, 255)},      {"m_eqUpSP", "", engine::Color3B(255, 255, 255)},
        {"m_eqUpDefense", "", engine::Color3B(255, 255, 255)},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.label);
        EXPECT_EQ(labelText(e.label), e.text);
        const engine::Color3B colour = findByName(e.label)->getColor();
        EXPECT_EQ(colour.r, e.colour.r);
        EXPECT_EQ(colour.g, e.colour.g);
        EXPECT_EQ(colour.b, e.colour.b);
    }
}

TEST_F(EquipSceneTest, ACandidateShowsWhatItChanges) {
    // 青铜剑+9 gives 67 attack (35 x 1.9, rounded up) with 4 SP, 6 defence and
    // 7 speed of its tiers; 青铜精制剑 at level 0 gives 70 attack alone.
    own({owned(kSword, 5, 9), owned(kFineSword, 100)});
    ASSERT_NE(runEquip(), nullptr);
    choosePet(kDragon);
    chooseSlot("m_eqBtnWeapon");
    chooseCandidate(100);
    // The change is measured against the worn sword, not against bare hands: 70 - 67 = 3. The tier
    // bonuses are lost in full, and HP stays blank because +9 does not reach the tier at 12.
    EXPECT_EQ(labelText("m_eqUpAttack"), "↑3");
    EXPECT_EQ(labelText("m_eqUpSP"), "↓4");
    EXPECT_EQ(labelText("m_eqUpDefense"), "↓6");
    EXPECT_EQ(labelText("m_eqUpSpeed"), "↓7");
    EXPECT_EQ(labelText("m_eqUpHP"), "");
    EXPECT_EQ(labelText("m_eqUpPerception"), "");
    EXPECT_TRUE(enabled("m_btnChange"));
    // Choosing a candidate withdraws the strengthening button that the worn sword had brought up.
    EXPECT_FALSE(enabled("m_btnStrength"));
    EXPECT_FALSE(visible("m_btnStrength"));
    EXPECT_EQ(equip()->getChosenBagPosition(), 100u);
    EXPECT_EQ(equip()->getChosenItemType(), kFineSword);
    // The chosen cell is disabled, which marks the choice within the list.
    EXPECT_FALSE(candidates()[0]->isEnabled());
}

TEST_F(EquipSceneTest, PutOnChecksThenSendsThePetIdIn32Bits) {
    own({owned(kLevel20Sword, 100)});
    ASSERT_NE(runEquip(), nullptr);
    choosePet(kDragon);
    chooseSlot("m_eqBtnWeapon");
    // The slot is empty and has a candidate, so the button works, but no candidate has been chosen
    // yet.
    press("m_btnChange");
    EXPECT_THAT(dialogMessages(), ElementsAre("请先选择装备！"));
    dialogs().front()->dismiss(0, false);
    stepFrames(2);

    chooseCandidate(100);
    // One level below the required 20. The level is changed after the candidate was chosen, so the
    // check has to read the pet's current level at the press.
    setPetLevel(kDragon, 19);
    press("m_btnChange");
    EXPECT_THAT(dialogMessages(), ElementsAre("宠物级别不够，不能装备！"));
    dialogs().front()->dismiss(0, false);
    // This look covers both refused presses: neither the missing choice nor the low level sent
    // anything.
    EXPECT_THAT(newEquipRequests(), IsEmpty());

    // An equal level is enough.
    setPetLevel(kDragon, 20);
    press("m_btnChange");
    // After the header come four bytes of pet key and two bytes of bag position.
    EXPECT_THAT(newEquipRequests(1), ElementsAre(game(21, 4).u32(kDragon).u16(100).bytes()));
    EXPECT_TRUE(loadingShown());
}

// A candidate chosen for the weapon is no choice for an empty helmet slot.
TEST_F(EquipSceneTest, ASlotChoiceForgetsTheCandidateOfTheSlotBefore) {
    own({owned(kFineSword, 100), owned(kHelmet, 101)});
    ASSERT_NE(runEquip(), nullptr);
    choosePet(kDragon);
    chooseSlot("m_eqBtnWeapon");
    chooseCandidate(100);
    // Nothing is worn in this slot, so the whole 70 counts as gain.
    ASSERT_EQ(labelText("m_eqUpAttack"), "↑70");
    chooseSlot("m_eqBtnHelmet");
    EXPECT_EQ(equip()->getChosenBagPosition(), 0u);
    EXPECT_EQ(equip()->getChosenItemType(), 0u);
    EXPECT_EQ(labelText("m_eqUpAttack"), "");
    // The helmet at 101 is a candidate for the new slot, so the button is enabled. The press must
    // still find no choice, or it would send the sword at 100 for the helmet slot.
    EXPECT_TRUE(enabled("m_btnChange"));
    press("m_btnChange");
    EXPECT_THAT(dialogMessages(), ElementsAre("请先选择装备！"));
    EXPECT_THAT(newEquipRequests(), IsEmpty());
}

TEST_F(EquipSceneTest, TakeOffGoesToTheFirstFreeBagPosition) {
    own({owned(kSword, 5), owned(kHelmet, 100), owned(kHelmet, 101), owned(kHelmet, 103)});
    ASSERT_NE(runEquip(), nullptr);
    choosePet(kDragon);
    chooseSlot("m_eqBtnWeapon");
    press("m_btnSlotOut");
    // 100 and 101 are taken and 102 is the first gap, although 103 is taken again. The body names
    // the destination first and then the worn position.
    EXPECT_THAT(newEquipRequests(1), ElementsAre(game(21, 5).u16(102).u16(5).bytes()));
    // The worn choice is dropped as soon as the request is sent, before an answer arrives.
    EXPECT_EQ(equip()->getChosenWornPosition(), 0xffff);
}

TEST_F(EquipSceneTest, TakeOffWithAFullBag) {
    // 30 usable lattices, all taken, positions above them free: the store's rule says full.
    std::vector<SItemInfoToClient> items = {owned(kSword, 5)};
    // Positions 100 to 129 are filled, exactly 30 items; the worn sword at 5 does not lie in the
    // bag.
    for (std::uint16_t p = 100; p < 130; ++p) items.push_back(owned(kHelmet, p));
    own(items);
    ASSERT_NE(runEquip(), nullptr);
    choosePet(kDragon);
    chooseSlot("m_eqBtnWeapon");
    press("m_btnSlotOut");
    EXPECT_THAT(dialogMessages(), ElementsAre("背包已满"));
    EXPECT_THAT(newEquipRequests(), IsEmpty());
    dialogs().front()->dismiss(0, false);
    stepFrames(2);

    // Every position from 100 to 195 taken: nothing at all.
    for (std::uint16_t p = 130; p <= 195; ++p) GlobalData::sharedData()->addItemInfo(owned(kHelmet, p));
    // The refusal left the slot choice in place, so the same button can be pressed again without
    // choosing anew.
    press("m_btnSlotOut");
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_THAT(newEquipRequests(), IsEmpty());
}

TEST_F(EquipSceneTest, ASuccessfulPutOnRedrawsThePetWithTheAnimation) {
    ASSERT_NO_FATAL_FAILURE(askToPutOnTheFineSword());
    // The server's pushes, then its answer.
    GlobalData::sharedData()->updateItemInfo(100, UPDATE_ITEM_POSITION, 5);
    // The redraw reads the store, so the push that moves the sword from 100 to 5 has to be applied
    // before the answer. In the other order the slot would be drawn without it.
    answer(itemmsg::ITEM_HANDLE_EQUIP, 0);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(equip()->getEquipList(), nullptr);
    EXPECT_TRUE(petListShown());
    EXPECT_FALSE(enabled("m_btnChange"));
    EXPECT_FALSE(enabled("m_btnSlotOut"));
    EXPECT_EQ(equip()->getMarker()->getParent(), nullptr);
    ASSERT_EQ(shownIn("m_eqWeapon"), 1u);
    // The drawn item itself runs the animation, so its count of running actions tells a fresh
    // put-on from a plain redraw.
    EXPECT_GT(findByName("m_eqWeapon")->getChildAt(0)->numberOfRunningActions(), 0u);
    const GLOBAL_NPC_DETAIL_INFO dragon = GlobalData::sharedData()->getNPCDetailInfo(kDragon);
    EXPECT_EQ(labelText("m_eqAttack"), std::to_string(dragon.attack));
    EXPECT_EQ(equip()->getChosenBagPosition(), 0u);
    EXPECT_EQ(equip()->getChosenItemType(), 0u);
    // Success resets the worn position to 0, unlike the 0xffff left behind by sending a take-off.
    EXPECT_EQ(equip()->getChosenWornPosition(), 0);
}

TEST_F(EquipSceneTest, RefusalsAndAnswersNobodyAskedFor) {
    struct Case {
        std::uint32_t result;
        const char* dialog;
    };
    // A full bag has its own text; 1 and 7 stand for the other failures, which share one.
    const Case cases[] = {{itemmsg::ITEM_HANDLE_BAG_FULL, "背包已满！"}, {1, "装备出错！"}, {7, "装备出错！"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        own({owned(kSword, 5)});
        ASSERT_NE(runEquip(), nullptr);
        choosePet(kDragon);
        chooseSlot("m_eqBtnWeapon");
        press("m_btnSlotOut");
        ASSERT_EQ(newEquipRequests(1).size(), 1u);
        // The take-off's answer names an operation of its own.
        answer(2, c.result);
        EXPECT_FALSE(loadingShown());
        EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
        // A refusal keeps the slot view open instead of going back to the pet list, yet the
        // request is settled and another can follow.
        EXPECT_FALSE(petListShown());
        EXPECT_FALSE(equip()->getRequest().isOut());
    }

    // A short answer is dropped and the request stays out; an answer with
    // nothing out only takes the loading dialog away.
    ASSERT_NO_FATAL_FAILURE(askToPutOnTheFineSword());
    answer(itemmsg::ITEM_HANDLE_EQUIP, 0, 1);
    EXPECT_TRUE(equip()->getRequest().isOut());
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(loggedContaining("EquipScene: item result of 17 bytes dropped"));
    // The same answer at full length now settles the request that the short one left out, as the
    // returning pet list shows.
    answer(itemmsg::ITEM_HANDLE_EQUIP, 0);
    EXPECT_TRUE(petListShown());
    // The slot is opened again so that the pet list is hidden. If the unasked answer below were
    // treated as a success, the list would come back and give it away.
    chooseSlot("m_eqBtnWeapon");
    ASSERT_FALSE(petListShown());
    LoadingDialog::sharedDialog()->show(equip(), engine::Point(0, 0), true);
    answer(itemmsg::ITEM_HANDLE_SELL, 0);
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(petListShown());
    EXPECT_THAT(dialogMessages(), IsEmpty());
}

TEST_F(EquipSceneTest, TabsAndStrengthening) {
    own({owned(kSword, 5)});
    ASSERT_NE(runEquip(), nullptr);
    choosePet(kDragon);
    chooseSlot("m_eqBtnWeapon");
    press("m_btnStrength");
    EXPECT_TRUE(awaitScreen("StrengthenScene"));
    // The strengthening button has led to another screen, so the tab is run afresh before the
    // skill button is tried.
    ASSERT_NE(runEquip(), nullptr);
    press("m_skillBtn");
    EXPECT_TRUE(awaitScreen("SkillScene"));
}

}  // namespace
