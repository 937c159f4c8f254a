/*
 * Runs the pet screen on a prepared store and a test connection, then checks what it shows and
 * what it sends. Pets, gold, bought slots and worn items are put into the store before the screen
 * starts. A tap then leads to a dialog, a request or a change of screen, and a request stays out
 * until its own complete answer arrives or the connection is lost. The server's changes reach the
 * store separately from the answers, so a test that expects a success to show must change the
 * store first and answer second.
 */
#include "Shell/SaveData.h"
#include "engine/ui/SpriteFrame.h"
#include "scenes/Pets/PetsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The base fixture supplies the main character, kDragon, which is in the formation, and
// kRedDragon, which is idle. Together they fill the three slots of the level-1 pet room, so the
// list starts without an empty cell.
class PetSceneTest : public PetsTest {
protected:
    static Bytes releaseRequest(std::uint16_t pet) { return game(21, 27).u16(pet); }
    // The purchase carries no fields: neither the price nor the number of the slot is sent.
    static Bytes slotRequest() { return game(21, 34); }
    // Writes the count into the avatar as the server's push would, without telling the screen. The
    // list shows it only after a new start or a successful answer.
    static void buySlots(std::uint8_t bought) {
        changeAvatar([bought](SAvatarInfoToClient& a) { a.petSlotsBought = bought; });
    }

    PetScene* pets() const { return screen<PetScene>(); }
    engine::ScrollView* list() const { return listOf<PetScene>(); }
    // The empty-slot pictures of the list, bottom-left corners, as the slide leaves them.
    std::vector<engine::Point> emptyCells() const {
        std::vector<engine::Point> out;
        engine::ScrollView* view = list();
        if (!view) return out;
        // Pets, empty cells and the buy cell share one container, so the empty ones are told apart
        // by their picture's frame name.
        for (engine::Ref* object : *view->getContainer()->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(object);
            if (sprite && sprite->getDisplayFrameName() == PetScene::kSlotFrame) {
                const engine::Size size = sprite->getContentSize();
                // A sprite's position is that of its anchor. Taking off the size times the anchor
                // gives the corner: a 100-wide sprite anchored at 0.5 and placed at x 50 begins at
                // x 0.
                out.push_back(sprite->getPosition() - engine::Point(size.width * sprite->getAnchorPoint().x,
                                                                    size.height * sprite->getAnchorPoint().y));
            }
        }
        return out;
    }
};

TEST_F(PetSceneTest, TheMainCharacterComesFirstWithItsStarRowsAndCannotBeReleased) {
    ASSERT_NE(runPets(), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_THAT(listedNames<PetScene>(), ElementsAre(kName, kDragonName, kRedDragonName));
    EXPECT_EQ(pets()->getSelectedPetID(), kHero);
    EXPECT_EQ(labelText("m_name"), kName);
    EXPECT_EQ(labelText("m_level"), "12");
    EXPECT_EQ(labelText("m_racial"), "主角");
    // The expected values come from the same cached details the screen draws on, so the test
    // checks the binding of the labels and does not repeat the formula behind the numbers.
    const GLOBAL_NPC_DETAIL_INFO hero = GlobalData::sharedData()->getNPCDetailInfo(kHero);
    EXPECT_EQ(labelText("m_HP"), std::to_string(hero.hp));
    EXPECT_EQ(labelText("m_perception"), std::to_string(hero.perception));
    EXPECT_FALSE(item("m_btnRelease")->isEnabled());
    EXPECT_EQ(pictureIn(findByName("m_spNPCIcon")), "NPCIcon/male_jianxia_icon.png");
    // The main character shows star rows where other pets show aptitude texts; the two sets share
    // their place, so one must be hidden when the other is visible.
    for (const char* row :
         {"m_lyrHPBone", "m_lyrSPBone", "m_lyrAtkBone", "m_lyrDefBone", "m_lyrSpdBone", "m_lyrPcpBone"})
        EXPECT_TRUE(findByName(row)->isVisible()) << row;
    for (const char* label : {"m_HPEx", "m_SPEx", "m_attackEx", "m_defenseEx", "m_speedEx", "m_perceptionEx"})
        EXPECT_FALSE(findByName(label)->isVisible()) << label;
    // The swordsman's bones are 120, 100, 110, 90 and 100: one step each.
    EXPECT_EQ(starRow(findByName("m_lyrHPBone")), "D----");
    EXPECT_EQ(starRow(findByName("m_lyrSpdBone")), "D----");
    EXPECT_EQ(starRow(findByName("m_lyrPcpBone")), "LLLDD") << "perception always shows the full row";

    // A tap on the disabled button must end there: no refusal dialog and no request.
    tap(item("m_btnRelease"));
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(PetSceneTest, AnotherPetShowsItsAptitudesGradedByTheirCaps) {
    SNPCStateInfoToClient dragon = pet(kDragon, 3010001, 2);
    // The first three aptitudes are all 300 and differ only in their caps, 1200, 700 and 400. They
    // get three different grades, which shows that the cap decides and not the current value. The
    // caps 400 and 399 lie on either side of the border between the two lowest grades.
    const std::uint16_t aptitudes[6] = {300, 300, 300, 1250, 100, 40};
    // There are six aptitudes but only five caps of the pet's own, hence the two loops below with
    // different bounds.
    const std::uint16_t caps[5] = {1200, 700, 400, 1300, 399};
    for (int i = 0; i < 6; ++i) dragon.aptitude[i] = aptitudes[i];
    for (int i = 0; i < 5; ++i) dragon.aptitudeLimit[i] = caps[i];
    setPets({pet(kHero, 2004001, 1), dragon});
    runPets();
    selectPet<PetScene>(kDragon);
    EXPECT_TRUE(item("m_btnRelease")->isEnabled());
    EXPECT_EQ(labelText("m_name"), kDragonName);
    // The expected text ends in a full-width space, and the comparison is exact.
    EXPECT_EQ(labelText("m_racial"), "龙　");
    struct Case {
        const char* label;
        const char* text;
        engine::Color3B colour;
    } cases[] = {
        {"m_HPEx", "奇佳(300/1200)", engine::Color3B(221, 214, 37)},
        {"m_SPEx", "优秀(300/700)", engine::Color3B(199, 61, 51)},
        {"m_attackEx", "良好(300/400)", engine::Color3B(99, 120, 175)},
        {"m_defenseEx", "奇佳(1250/1300)", engine::Color3B(221, 214, 37)},
        {"m_speedEx", "一般(100/399)", engine::Color3B(95, 204, 198)},
        // Perception's cap is the npc row's: 800 for 小青龙.
        {"m_perceptionEx", "优秀(40/800)", engine::Color3B(199, 61, 51)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(labelText(c.label), c.text);
        EXPECT_TRUE(findByName(c.label)->isVisible());
        EXPECT_EQ(findByName(c.label)->getColor(), c.colour);
    }
    EXPECT_FALSE(findByName("m_lyrHPBone")->isVisible());
    EXPECT_EQ(pictureIn(findByName("m_spNPCIcon")), "NPCIcon/pet_3010001.png");
}

// An L stands for three steps and a D for one. From 79 on, the count is (value - 79) / 130 cut to
// a whole number, plus 1: 469 gives 390 / 130 + 1 = 4, one L and one D, while 1248 gives 8 + 1 =
// 9, three Ls. The count stops at 11, which fills the five holders as LLLDD.
TEST_F(PetSceneTest, StarRowsCountStepsOf130From79) {
    struct Case {
        std::uint32_t value;
        const char* row;
    } cases[] = {
        {0, "-----"},      // below the first step: no star
        {78, "-----"},     //
        {79, "D----"},     // 1 step
        {208, "D----"},    //
        {209, "DD---"},    // 2 steps
        {469, "LD---"},    // 4 steps
        {1248, "LLL--"},   // 9 steps
        {1379, "LLLDD"},   // 11 steps
        {90000, "LLLDD"},  // never more
    };
    runPets();
    engine::Node* row = findByName("m_lyrHPBone");
    // One row serves all the cases without a reset, so each call has to replace the earlier stars:
    // 209 leaves DD---, and 469 must turn the first D into an L.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        pets()->setMainRoleStar(row, c.value);
        EXPECT_EQ(starRow(row), c.row);
    }
    // A row with fewer holders shows what fits; one without holders nothing.
    engine::Layer* short3 = engine::Layer::create();
    // The value asks for five pictures but only three holders exist, so the row is cut after the
    // third.
    for (int i = 0; i < 3; ++i) short3->addChild(engine::Node::create());
    pets()->setMainRoleStar(short3, 1379);
    EXPECT_EQ(starRow(short3), "LLL");
    engine::Layer* none = engine::Layer::create();
    pets()->setMainRoleStar(none, 1379);
    EXPECT_EQ(none->getChildrenCount(), 0u);
}

// Content height counts 53 per row less 2, so four rows make 210. The rows themselves are placed
// 47 apart, from the top: row r stands at height - 51 - 47 * r. With two slots bought there are
// five slots and a buy row, 6 * 53 - 2 = 316, and the buy cell in row 5 stands at 316 - 51 - 235 =
// 30. Surplus pets do not raise the height, which is why the buy cell of the last case falls to
// -76.
TEST_F(PetSceneTest, TheListHoldsThePetsTheEmptySlotsAndTheBuyCell) {
    struct Case {
        const char* what;
        int pets;
        std::uint8_t bought;
        float height;
        std::vector<float> emptyYs;
        bool buyCell;
        float buyY;
    } cases[] = {
        // 3 slots of the level-1 pet room, 8 to buy.
        {"full, one to buy", 3, 0, 210, {}, true, 18},
        {"one empty", 2, 0, 210, {65}, true, 18},
        {"two bought", 1, 2, 316, {218, 171, 124, 77}, true, 30},
        {"all eight bought", 3, 8, 581, {389, 342, 295, 248, 201, 154, 107, 60}, false, 0},
        {"more pets than slots", 5, 0, 210, {}, true, -76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SNPCStateInfoToClient> all = {pet(kHero, 2004001, 1)};
        // Starts at 1 because the main character already counts as one of the case's pets.
        for (int i = 1; i < c.pets; ++i) all.push_back(pet(static_cast<std::uint16_t>(i), 3010001, 0));
        setPets(all);
        buySlots(c.bought);
        runPets();
        stepSeconds(1);  // the slide-in ends
        engine::ScrollView* view = list();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getPosition(), engine::Point(16.5f, 82));
        EXPECT_EQ(view->getParent(), findByName("m_petLyr"));
        EXPECT_EQ(view->getViewSize(), engine::Size(150, 161));
        EXPECT_FLOAT_EQ(view->getContentSize().height, c.height);
        // The view is 161 high, so an offset of 161 - height brings the content's top edge to the
        // view's top: -49 for a height of 210.
        EXPECT_FLOAT_EQ(view->getContentOffset().y, 161 - c.height) << "opened on the top";
        std::vector<engine::Point> expected;
        for (float y : c.emptyYs) expected.emplace_back(0, y);
        EXPECT_EQ(emptyCells(), expected);
        engine::MenuItem* buy = pets()->getBuyCell();
        // The pointer must be null exactly when no slot is left to buy; the checks below then have
        // nothing to look at.
        ASSERT_EQ(buy != nullptr, c.buyCell);
        if (!buy) continue;
        engine::Node* menu = buy->getParent();
        EXPECT_EQ(menu->getParent(), view->getContainer());
        EXPECT_EQ(menu->getTag(), -1);
        EXPECT_EQ(menu->getZOrder(), 100);
        EXPECT_EQ(menu->getPosition(), engine::Point(0, c.buyY));
        engine::Node* label = findByText("点击购买", view);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getZOrder(), 101);
        // The label is a sibling placed in the list's coordinates, not a child of the button, so
        // it has to follow buyY itself: 25.5 + 18 - 8 = 35.5 in the first case.
        EXPECT_EQ(label->getPosition(), engine::Point(53, 25.5f + c.buyY - 8));
        EXPECT_EQ(dynamic_cast<engine::MenuItemSprite*>(buy)->getNormalImage()->getColor(),
                  engine::Color3B(125, 125, 125));
    }
}

// Checks the arithmetic without a running screen. The buy row comes after the pets or after the
// slots, whichever are more: row 3 for two pets in three slots, row 6 for six pets. The height
// depends on the slots alone, plus one row while something can still be bought.
TEST_F(PetSceneTest, TheGeometryRules) {
    struct Case {
        std::size_t pets;
        std::uint32_t slots, bought, buyable;
        float height;
        int empty;
        bool buy;
        int buyRow;
    } cases[] = {
        {2, 3, 0, 8, 210, 1, true, 3},     // one empty, one to buy
        {3, 3, 0, 8, 210, 0, true, 3},     // full
        {3, 11, 8, 8, 581, 8, false, 11},  // all bought
        {6, 3, 0, 8, 210, 0, true, 6},     // more pets than slots: no empty cell
        {1, 3, 0, 0, 157, 2, false, 3},    // a pet room that sells none
    };
    for (const Case& c : cases) {
        const PetScene::ListGeometry g = PetScene::listGeometry(c.pets, c.slots, c.bought, c.buyable);
        EXPECT_FLOAT_EQ(g.height, c.height) << c.pets << " pets, " << c.slots << " slots";
        EXPECT_EQ(g.emptyCells, c.empty);
        EXPECT_EQ(g.buyCell, c.buy);
        EXPECT_EQ(g.buyRow, c.buyRow);
    }
    // Cut towards 0, below 0 too.
    EXPECT_FLOAT_EQ(PetScene::rowY(100.7f, 0, 51), 49);
    // 10.5 - 51 - 47 is -87.5, which becomes -87; rounding down would give -88. Replacing the cut
    // with a floor would shift cells that lie below 0.
    EXPECT_FLOAT_EQ(PetScene::rowY(10.5f, 1, 51), -87);
    EXPECT_FLOAT_EQ(PetScene::rowY(210, 3, 51), 18);
}

TEST_F(PetSceneTest, EachPetShowsOnlyItsOwnEquipment) {
    for (int slot = 0; slot < 5; ++slot) wear(kDragon, slot);
    wear(kRedDragon, 0);
    runPets();
    const char* holders[] = {"m_petWeapon", "m_petAccessory", "m_petHelmet", "m_petArmor", "m_petTalisman"};
    for (const char* holder : holders) EXPECT_EQ(itemIn(findByName(holder)), 0u) << "the main character wears nothing";
    selectPet<PetScene>(kDragon);
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(itemIn(findByName(holders[slot])), kEquipment[slot]);
    // Going from a fully equipped pet to one with a single item shows that the other four holders
    // are emptied on a change of selection.
    selectPet<PetScene>(kRedDragon);
    EXPECT_EQ(itemIn(findByName("m_petWeapon")), kEquipment[0]);
    for (int slot = 1; slot < 5; ++slot) EXPECT_EQ(itemIn(findByName(holders[slot])), 0u) << holders[slot];
    auto* icon = dynamic_cast<ItemIcon*>(findByName("m_petWeapon")->getChildAt(0));
    // Worn items are stored at pet * 5 + slot, so slot 0 of this pet is at kRedDragon * 5.
    EXPECT_EQ(icon->getPos(), kRedDragon * 5u);
}

TEST_F(PetSceneTest, AReleaseChecksTheEquipmentThenTheFormationAndSendsNothingWhenRefused) {
    // Gives kDragon both reasons for a refusal, equipment and formation, so that the dialog
    // reveals which is checked first.
    wear(kDragon, 3);
    struct Case {
        std::uint16_t pet;
        const char* dialog;
    } cases[] = {
        {kDragon, "请先卸载宠物装备再放生！"},  // in the formation too: the equipment comes first
        {kRedDragon, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pet);
        runPets();
        selectPet<PetScene>(c.pet);
        tap(item("m_btnRelease"));
        if (c.dialog) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
            EXPECT_EQ(dialogs()[0]->buttonTitle(0), "OK");
            EXPECT_THAT(newBodies(), IsEmpty());
            EXPECT_FALSE(loadingShown());
        } else {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            EXPECT_THAT(newBodies(1), ElementsAre(releaseRequest(kRedDragon)));
            EXPECT_TRUE(loadingShown());
        }
    }
    // Removes the item at the position of slot 3. With the equipment gone, only the formation
    // stands in the way, and the second refusal can show.
    GlobalData::sharedData()->deleteItemInfo(kDragon * 5 + 3);
    setPets({pet(kHero, 2004001, 1), pet(kDragon, 3010001, 2)});
    runPets();
    selectPet<PetScene>(kDragon);
    tap(item("m_btnRelease"));
    EXPECT_THAT(dialogMessages(), ElementsAre("正在出战的宠物不能放生！"));
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(PetSceneTest, AReleasedPetLeavesTheListAndARefusalChangesNothing) {
    runPets();
    selectPet<PetScene>(kRedDragon);
    tap(item("m_btnRelease"));
    ASSERT_THAT(newBodies(1), ElementsAre(releaseRequest(kRedDragon)));
    // Any result other than success leaves the pet listed and selected. The screen gives no
    // message of its own for a refused release.
    answer(NPC_HANDLE_FREE_NPC, 1);
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_EQ(listedNames<PetScene>().size(), 3u);
    EXPECT_EQ(pets()->getSelectedPetID(), kRedDragon);
    stepSeconds(0.3);  // the loading dialog's fade

    tap(item("m_btnRelease"));
    ASSERT_THAT(newBodies(1), ElementsAre(releaseRequest(kRedDragon)));
    // The screen does not remove the pet itself: on success it rebuilds the list from the store,
    // so the entry must be gone by then.
    GlobalData::sharedData()->deleteNPCInfo(kRedDragon);  // the push came first
    answer(NPC_HANDLE_FREE_NPC, NPC_HANDLE_SUCCESS);
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(listedNames<PetScene>(), ElementsAre(kName, kDragonName));
    // The selected pet no longer exists, so the selection falls back to the main character.
    EXPECT_EQ(pets()->getSelectedPetID(), kHero);
    EXPECT_EQ(pets()->getEmptyCellCount(), 1);
}

TEST_F(PetSceneTest, TheSlotPriceAgainstGoldOpensThePromptTheQuestionOrSendsAtOnce) {
    // The first slot costs 50.
    struct Case {
        // Gift and bought gold count together: 30 + 19 = 49 is one short of 50, while 20 + 30 is
        // enough. The gold is checked before the tips setting, so switching the question off does
        // not silence the recharge prompt.
        const char* what;
        std::uint32_t gift, bought;
        bool tips;
        const char* dialog;  // nullptr: sent at once
    } cases[] = {
        {"one short", 30, 19, true, "您的仙石不足,是否充值？ "},
        {"one short, tips off", 49, 0, false, "您的仙石不足,是否充值？ "},
        {"exactly the price", 20, 30, true, "是否消费50个仙石购买？"},
        {"exactly the price, tips off", 0, 50, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setGold(c.gift, c.bought);
        SaveData::sharedData()->setGoldTipsEnabled(c.tips);
        runPets();
        tapBuyCell();
        if (!c.dialog) {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            EXPECT_THAT(newBodies(1), ElementsAre(slotRequest()));
            EXPECT_TRUE(loadingShown());
            // The request is marked as out under its operation, which is what lets the screen
            // recognise the answer later.
            EXPECT_TRUE(pets()->getRequest().isOut(NPC_HANDLE_OPEN_PET_BAG));
            continue;
        }
        EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
        coreframework::CFDialog* dialog = dialogs()[0];
        EXPECT_EQ(dialog->getTitleLabel()->getString(), "提示");
        // The question and the prompt differ in class, tag and button titles. Tag 801 marks the
        // recharge prompt, and the screen relies on it when a button is pressed.
        const bool question = dynamic_cast<GoldTipsDialog*>(dialog) != nullptr;
        EXPECT_EQ(question, c.tips && std::string(c.dialog).find("是否消费") == 0);
        EXPECT_EQ(dialog->getTag(), question ? 1 : 801);
        // The prompt's titles end in a space and the question's do not; the comparison is exact.
        EXPECT_EQ(dialog->buttonTitle(0), question ? "取消" : "否 ");
        EXPECT_EQ(dialog->buttonTitle(1), question ? "确定" : "是 ");
        EXPECT_THAT(newBodies(), IsEmpty());
        EXPECT_FALSE(loadingShown());
    }
}

TEST_F(PetSceneTest, TheConfirmedSpendSendsAndRemembersTheTickTheCancelSendsNothing) {
    runPets();
    tapBuyCell();
    ASSERT_EQ(dialogs().size(), 1u);
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.3);
    EXPECT_THAT(newBodies(), IsEmpty());
    // The tick in the box counts only together with a yes, so cancelling leaves the question
    // switched on.
    EXPECT_TRUE(SaveData::sharedData()->isGoldTipsEnabled());

    tapBuyCell();
    ASSERT_EQ(dialogs().size(), 1u);
    tap(dialogs()[0]->getButton(1));
    EXPECT_THAT(newBodies(1), ElementsAre(slotRequest()));
    EXPECT_TRUE(loadingShown());
    // The test never touches the box, so it is ticked from the start, and one confirmed purchase
    // turns off later questions.
    EXPECT_FALSE(SaveData::sharedData()->isGoldTipsEnabled()) << "the box was ticked";
    // Starting the store anew and loading it shows that the setting was written out and not just
    // kept in memory.
    restartStore();
    SaveData::sharedData()->load();
    EXPECT_FALSE(SaveData::sharedData()->isGoldTipsEnabled()) << "and saved";
}

TEST_F(PetSceneTest, YesOnTheRechargePromptPushesTheRechargeScreenOnlyForItsTag) {
    setGold(0, 0);
    runPets();
    tapBuyCell();
    ASSERT_EQ(dialogs().size(), 1u);
    coreframework::CFDialog* prompt = dialogs()[0];
    // The same press on a dialog of another tag opens nothing.
    prompt->setTag(5);
    // Calling the handler directly leaves the dialog open, so the same prompt can be tried with a
    // foreign tag, then with its own tag and no, and at last tapped for real.
    pets()->dialogClickedButtonAtIndex(prompt, 1);
    prompt->setTag(801);
    pets()->dialogClickedButtonAtIndex(prompt, 0);
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "PetScene");
    tap(prompt->getButton(1));
    EXPECT_TRUE(awaitScreen("VipScene"));
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(PetSceneTest, ABoughtSlotShowsItsToastAndOneMoreEmptyCellARefusalItsOwnToast) {
    SaveData::sharedData()->setGoldTipsEnabled(false);
    runPets();
    EXPECT_EQ(pets()->getEmptyCellCount(), 0);
    tapBuyCell();
    ASSERT_THAT(newBodies(1), ElementsAre(slotRequest()));
    answer(NPC_HANDLE_OPEN_PET_BAG, 3);
    // A refusal ends the wait like a success does, but the list keeps its cells.
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "购买失败!");
    EXPECT_EQ(pets()->getEmptyCellCount(), 0);

    // Lets the first toast disappear, so the next check cannot read the old one.
    stepSeconds(2.5);
    tapBuyCell();
    ASSERT_THAT(newBodies(1), ElementsAre(slotRequest()));
    // The answer carries only the result. The new cell comes from the bought count in the store,
    // which must already be raised when the answer is handled.
    buySlots(1);  // the push came first
    answer(NPC_HANDLE_OPEN_PET_BAG, NPC_HANDLE_SUCCESS);
    EXPECT_EQ(toast(), "购买成功!");
    EXPECT_EQ(pets()->getEmptyCellCount(), 1);
    EXPECT_NE(pets()->getBuyCell(), nullptr) << "seven more to buy";
}

TEST_F(PetSceneTest, AShortAnswerIsDroppedAndTheRequestStaysOut) {
    SaveData::sharedData()->setGoldTipsEnabled(false);
    runPets();
    tapBuyCell();
    ASSERT_THAT(newBodies(1), ElementsAre(slotRequest()));
    answer(NPC_HANDLE_OPEN_PET_BAG, NPC_HANDLE_SUCCESS, 1);
    // One byte is missing from the 18 of a whole result. The answer is dropped before its
    // operation is looked at, so the purchase stays out and the complete answer afterwards still
    // counts.
    EXPECT_TRUE(loggedContaining("PetScene: pet result of 17 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(pets()->getRequest().isOut(NPC_HANDLE_OPEN_PET_BAG));
    EXPECT_EQ(toast(), "");
    answer(NPC_HANDLE_OPEN_PET_BAG, NPC_HANDLE_SUCCESS);
    EXPECT_EQ(toast(), "购买成功!");
    EXPECT_FALSE(pets()->getRequest().isOut());
}

TEST_F(PetSceneTest, AnswersNobodyAskedForOnlyDismissTheLoadingDialog) {
    SaveData::sharedData()->setGoldTipsEnabled(false);
    runPets();
    answer(NPC_HANDLE_OPEN_PET_BAG, NPC_HANDLE_SUCCESS);
    EXPECT_EQ(toast(), "") << "no purchase was out";
    answer(NPC_HANDLE_FREE_NPC, NPC_HANDLE_SUCCESS);
    tapBuyCell();
    ASSERT_THAT(newBodies(1), ElementsAre(slotRequest()));
    // Another operation's answer while the purchase is out.
    answer(NPC_HANDLE_FREE_NPC, NPC_HANDLE_SUCCESS);
    // An answer to another operation takes the loading dialog down but does not end the purchase,
    // whose own answer still brings its toast below.
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(pets()->getRequest().isOut(NPC_HANDLE_OPEN_PET_BAG));
    EXPECT_EQ(toast(), "");
    answer(NPC_HANDLE_OPEN_PET_BAG, 1);
    EXPECT_EQ(toast(), "购买失败!");
}

TEST_F(PetSceneTest, AnAnswerAfterTheScreenLeftTheStageOrItsConnectionIsIgnored) {
    SaveData::sharedData()->setGoldTipsEnabled(false);
    runPets();
    // Keeps the screen alive after it is replaced; otherwise the checks on it below could reach a
    // destroyed object.
    engine::RefPtr<PetScene> held(pets());
    tapBuyCell();
    ASSERT_THAT(newBodies(1), ElementsAre(slotRequest()));
    held->keyBackClicked();
    ASSERT_TRUE(awaitScreen("MainScene"));
    newBodies();  // the town's own
    EXPECT_FALSE(held->isOnStage());
    answer(NPC_HANDLE_OPEN_PET_BAG, NPC_HANDLE_SUCCESS);
    EXPECT_EQ(toast(), "");
    // A screen off the stage does not handle answers, so its request still counts as out.
    EXPECT_TRUE(held->getRequest().isOut()) << "the answer was not taken";

    runPets();
    stepSeconds(0.3);
    tapBuyCell();
    ASSERT_THAT(newPetRequests(1), ElementsAre(slotRequest()));
    m_game->abort();
    // Losing the connection clears the request, because its answer can no longer come. Without
    // that, the success sent on the new connection would be taken for this purchase.
    ASSERT_TRUE(stepUntil([&] { return !pets()->getRequest().isOut(); }));
    connectGame();
    // The new connection starts with no messages, so the count of those already seen has to start
    // over.
    m_seenBodies = 0;
    answer(NPC_HANDLE_OPEN_PET_BAG, NPC_HANDLE_SUCCESS);
    EXPECT_EQ(toast(), "") << "the answer on a new connection is nobody's";
}

TEST_F(PetSceneTest, TheTabsAndTheTrainingButtonReplaceTheScreenAndALockedTabStaysShut) {
    // Skills open after map 10004; the player has passed 10003.
    runPets();
    auto* skills = dynamic_cast<engine::MenuItemSprite*>(item("m_skillBtn"));
    EXPECT_FALSE(skills->isEnabled());
    // The locked tab is disabled yet shows its selected picture, so both states are checked.
    EXPECT_TRUE(skills->getSelectedImage()->isVisible());
    EXPECT_TRUE(item("m_embattleBtn")->isEnabled());
    EXPECT_TRUE(item("m_equipBtn")->isEnabled());
    // The tab of the screen already open must not start it anew or leave it, and the locked one
    // must do nothing.
    tap(item("m_petBtn"));
    tap(skills);
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "PetScene");

    struct Case {
        const char* button;
        const char* screen;
    } cases[] = {{"m_embattleBtn", "EmbattleScene"}, {"m_equipBtn", "EquipScene"}, {"m_btnTraining", "UpgradeScene"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each button leaves the screen, so every case needs a new one.
        runPets();
        tap(item(c.button));
        EXPECT_TRUE(awaitScreen(c.screen));
    }
    // Progress equal to 10004 is enough to open the tab; at 10003 it was still shut.
    changeAvatar([](SAvatarInfoToClient& a) { a.mainLineProgress = 10004; });
    runPets();
    tap(item("m_skillBtn"));
    EXPECT_TRUE(awaitScreen("SkillScene"));
}

}  // namespace
