/*
 * Drives the formation screen through its buttons and compares the working formation, the pet
 * list, the pictures and the messages sent with what each press should lead to. A position is
 * chosen first, then a pet is put there or the place is emptied. These edits stay on the screen
 * until the player leaves, when a changed formation goes out whole and the screen switches only
 * after the server's answer. The tests start from the pets the fixture has stored, and the later
 * ones build up what happens when the answer is refused, short, unasked for or lost with the
 * connection. A last fixture swaps in its own step table to follow the tutorial through the same
 * presses.
 */
#include <filesystem>
#include <fstream>

#include "CoreFramework/CFLabelStroke.h"
#include "engine/io/FileUtils.h"
#include "scenes/Pets/PetsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class EmbattleSceneTest : public PetsTest {
protected:
    EmbattleScene* formation() const { return screen<EmbattleScene>(); }
    // Front, middle, back of the working formation.
    std::vector<std::uint16_t> positions() const {
        // Copied out, so a result can be compared after the screen has moved on. Position p,
        // counted from 1, is at index p - 1.
        const auto& f = formation()->getFormation();
        return {f.begin(), f.end()};
    }
    // The position label each list cell carries, in list order ("" for none).
    std::vector<std::string> cellLabels() const {
        std::vector<std::string> out;
        for (SVPetCell* cell : cellsTopDown<EmbattleScene>()) {
            std::string text;
            // The position label has no getter of its own, so it is found by ruling out the name
            // and the level. A missing cell is passed over and counts as one without a label.
            for (std::size_t i = 0; cell && i < cell->getChildrenCount(); ++i) {
                auto* label = dynamic_cast<coreframework::CFLabelStroke*>(cell->getChildAt(i));
                if (label && label != cell->getNameLabel() && label != cell->getLevelLabel()) {
                    text = label->getString();
                    // Place and colour are checked here, so every test that reads the labels
                    // checks them too.
                    EXPECT_EQ(label->getPosition(), engine::Point(120, 15));
                    EXPECT_EQ(label->getColor(), engine::Color3B(255, 255, 0));
                }
            }
            out.push_back(text);
        }
        return out;
    }
    // Positions run from 1 to 3, front to back. The index is not checked, so no position, 0, must
    // not be passed.
    engine::Node* holder(int position) const {
        const char* names[] = {"m_emFront", "m_emMiddle", "m_emBack"};
        return findByName(names[position - 1]);
    }
    // Gives the flashing positions as digits: 12 means front and middle, an empty text none.
    std::string flashing() const {
        std::string out;
        for (int p = 1; p <= 3; ++p)
            if (flashes(holder(p))) out += std::to_string(p);
        return out;
    }
    void closeDialog(int button = 0) {
        ASSERT_FALSE(dialogs().empty());
        // The newest dialog is the one on top, so its button is the one a tap can reach. The wait
        // lets it go before the test taps on.
        tap(dialogs().back()->getButton(button));
        stepSeconds(0.3);
    }
};

TEST_F(EmbattleSceneTest, TheFormationComesFirstInTheListWithItsPositionsAndNoPositionIsChosen) {
    // 小青龙 stands behind, the main character in front; 赤鳞龙 came first from the server.
    setPets({pet(kRedDragon, 3010002, 0), pet(kDragon, 3010001, 3), pet(kHero, 2004001, 1)});
    ASSERT_NE(runFormation(), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    // The server sent 赤鳞龙, 小青龙 and the hero. The placed ones move ahead by position, 1 before 3,
    // and the one without a position comes last.
    EXPECT_THAT(listedNames<EmbattleScene>(), ElementsAre(kName, kDragonName, kRedDragonName));
    EXPECT_THAT(cellLabels(), ElementsAre("前锋", "后卫", ""));
    EXPECT_THAT(positions(), ElementsAre(kHero, kNone, kDragon));
    EXPECT_EQ(pictureIn(holder(1)), "NPCIcon/male_jianxia_icon.png");
    EXPECT_EQ(pictureIn(holder(2)), "");
    EXPECT_EQ(pictureIn(holder(3)), "NPCIcon/pet_3010001.png");
    EXPECT_EQ(flashing(), "");
    EXPECT_EQ(formation()->getEmbattleSetting(), EMBATTLE_SETTING_NONE);
    // Changing and resting both need a position to work on, so they are locked until one is
    // chosen.
    EXPECT_FALSE(item("m_btnChange")->isEnabled());
    EXPECT_FALSE(item("m_btnRest")->isEnabled());
    for (const char* button : {"m_btnFront", "m_btnMiddle", "m_btnBack"}) EXPECT_TRUE(item(button)->isEnabled());
    // The first entry is selected and shown.
    EXPECT_EQ(formation()->getSelectedPetID(), kHero);
    EXPECT_EQ(labelText("m_emName"), kName);
    EXPECT_EQ(labelText("m_emRacial"), "主角");
    EXPECT_EQ(pictureIn(findByName("m_spIcon")), "NPCIcon/male_jianxia_icon.png");
    engine::ScrollView* view = listOf<EmbattleScene>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getParent(), findByName("m_embattleLyr"));
    EXPECT_EQ(view->getPosition(), engine::Point(16.5f, 82));
    // Three cells at a step of 55, less the gap of 4 that the last one does not need, make 161.
    EXPECT_FLOAT_EQ(view->getContentSize().height, 55 * 3 - 4);
    EXPECT_FALSE(formation()->isChanged());

    // Nobody placed: the store's order and no labels.
    setPets({pet(kRedDragon, 3010002, 0), pet(kDragon, 3010001, 0)});
    runFormation();
    EXPECT_THAT(listedNames<EmbattleScene>(), ElementsAre(kRedDragonName, kDragonName));
    EXPECT_THAT(cellLabels(), ElementsAre("", ""));
    EXPECT_THAT(positions(), ElementsAre(kNone, kNone, kNone));
}

TEST_F(EmbattleSceneTest, AChosenPositionShowsAsChosenAndAnEmptyOneCannotRest) {
    runFormation();
    tap(item("m_btnBack"));
    EXPECT_EQ(formation()->getEmbattleSetting(), EMBATTLE_SETTING_BACK);
    // The chosen position is marked by locking its own button. Choosing another has to open it
    // again, which the second half of the test checks.
    EXPECT_FALSE(item("m_btnBack")->isEnabled());
    EXPECT_TRUE(item("m_btnFront")->isEnabled());
    EXPECT_TRUE(item("m_btnChange")->isEnabled());
    EXPECT_FALSE(item("m_btnRest")->isEnabled()) << "nobody stands behind";
    tap(item("m_btnMiddle"));
    EXPECT_EQ(formation()->getEmbattleSetting(), EMBATTLE_SETTING_MIDDLE);
    EXPECT_TRUE(item("m_btnBack")->isEnabled());
    EXPECT_FALSE(item("m_btnMiddle")->isEnabled());
    // Open again because 小青龙 stands in the middle, while the back was empty.
    EXPECT_TRUE(item("m_btnRest")->isEnabled());
    EXPECT_FALSE(formation()->isChanged()) << "choosing changes nothing";
}

// The hero may be moved or swapped but must not end up outside the formation. Putting 小青龙 in front
// swaps the two, as both are placed. Putting 赤鳞龙 there is refused, because it has no place to give
// the hero in return.
TEST_F(EmbattleSceneTest, PutAndRestSwapPutOrEmptyAPositionButTheMainCharacterKeepsOne) {
    // At the start: the main character (the hero) in front, 小青龙 in the middle, 赤鳞龙 out.
    constexpr auto kNoSetting = EMBATTLE_SETTING_NONE;
    constexpr auto kFront = EMBATTLE_SETTING_FRONT;
    constexpr auto kMiddle = EMBATTLE_SETTING_MIDDLE;
    struct Case {
        const char* what;
        const char* position;    // the position button
        std::uint16_t selected;  // kNone: rest instead of put
        std::vector<std::uint16_t> after;
        const char* dialog;
        const char* flashing;  // the positions whose pictures flash
        // A refused put keeps the position chosen, so another pet can be tried at once. A put that
        // works clears it, and so does a rest, even the refused one.
        EMBATTLE_SETTING_TYPE setting;
    } cases[] = {
        {"a swap", "m_btnFront", kDragon, {kDragon, kHero, kNone}, nullptr, "12", kNoSetting},
        {"the hero to an empty place", "m_btnBack", kHero, {kNone, kDragon, kHero}, nullptr, "3", kNoSetting},
        {"already there", "m_btnMiddle", kDragon, {kHero, kDragon, kNone}, "角色已在出战位", "", kMiddle},
        {"over the hero", "m_btnFront", kRedDragon, {kHero, kDragon, kNone}, "主角不能下阵", "", kFront},
        {"a plain put", "m_btnBack", kRedDragon, {kHero, kDragon, kRedDragon}, nullptr, "3", kNoSetting},
        {"a put over a pet", "m_btnMiddle", kRedDragon, {kHero, kRedDragon, kNone}, nullptr, "2", kNoSetting},
        {"a rest", "m_btnMiddle", kNone, {kHero, kNone, kNone}, nullptr, "", kNoSetting},
        {"resting the hero", "m_btnFront", kNone, {kHero, kDragon, kNone}, "主角不能下阵", "", kNoSetting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh screen for each case, so the edits of one do not reach the next and all begin
        // from the same formation.
        runFormation();
        tap(item(c.position));
        if (c.selected != kNone) {
            // The pet is selected after the position and before the change button, which brings
            // the two together. A rest needs only the position.
            selectPet<EmbattleScene>(c.selected);
            tap(item("m_btnChange"));
        } else {
            tap(item("m_btnRest"));
        }
        EXPECT_THAT(positions(), ::testing::ElementsAreArray(c.after));
        if (c.dialog) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
            // These refusals only inform, so they have one button. The refusal of a sent formation
            // has two.
            EXPECT_EQ(dialogs()[0]->getNumberOfButtons(), 1);
            EXPECT_EQ(dialogs()[0]->buttonTitle(0), "OK");
        } else {
            EXPECT_THAT(dialogMessages(), IsEmpty());
        }
        EXPECT_EQ(flashing(), c.flashing);
        EXPECT_EQ(formation()->getEmbattleSetting(), c.setting);
        EXPECT_TRUE(formation()->isChanged()) << "every press counts, a refused one too";
        // The pictures must agree with the formation after each press, so a place that was left
        // has to lose its picture too.
        for (int p = 1; p <= 3; ++p) {
            const std::uint16_t id = positions()[p - 1];
            EXPECT_EQ(pictureIn(holder(p)) != "", id != kNone) << "position " << p;
        }
        EXPECT_THAT(newBodies(), IsEmpty()) << "nothing goes out before leaving";
    }
}

TEST_F(EmbattleSceneTest, TheFlashStartsFromBlackAndEndsWhite) {
    runFormation();
    tap(item("m_btnBack"));
    selectPet<EmbattleScene>(kRedDragon);
    tap(item("m_btnChange"));
    auto* picture = dynamic_cast<engine::Sprite*>(holder(3)->getChildAt(0));
    ASSERT_NE(picture, nullptr);
    // Read before any further time passes. The bound of 128 leaves room for the little the flash
    // may have brightened since the tap.
    EXPECT_LT(picture->getColor().r, 128);
    stepSeconds(0.4);
    EXPECT_EQ(picture->getColor(), engine::Color3B(255, 255, 255));
    // The list was built again: the formation first, its first entry selected.
    EXPECT_THAT(listedNames<EmbattleScene>(), ElementsAre(kName, kDragonName, kRedDragonName));
    EXPECT_THAT(cellLabels(), ElementsAre("前锋", "中坚", "后卫"));
    // 赤鳞龙 was selected for the put. Building the list again moves the selection to the first
    // entry, so the next put would act on the hero.
    EXPECT_EQ(formation()->getSelectedPetID(), kHero);
}

TEST_F(EmbattleSceneTest, LeavingUnchangedSendsNothingAndSwitchesAtOnce) {
    struct Case {
        const char* button;
        const char* screen;
    } cases[] = {{"m_petBtn", "PetScene"}, {"m_equipBtn", "EquipScene"}, {"m_closeBtn", "MainScene"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        runFormation();
        tap(item("m_btnMiddle"));  // choosing is no change
        tap(item(c.button));
        EXPECT_TRUE(awaitScreen(c.screen));
        EXPECT_THAT(newPetRequests(), IsEmpty());
    }
    runFormation();
    // The cast reaches the selected image, which is expected to show although the button is
    // locked.
    auto* skills = dynamic_cast<engine::MenuItemSprite*>(item("m_skillBtn"));
    EXPECT_FALSE(skills->isEnabled()) << "skills open after map 10004";
    EXPECT_TRUE(skills->getSelectedImage()->isVisible());
    tap(item("m_embattleBtn"));
    // Gives a wrong switch the time to happen. Pressing the button of the screen already shown
    // must leave it running.
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "EmbattleScene");
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

TEST_F(EmbattleSceneTest, AChangedFormationGoesOutWholeAndTheScreenSwitchesOnlyOnItsAnswer) {
    runFormation();
    tap(item("m_btnMiddle"));
    tap(item("m_btnRest"));
    tap(item("m_petBtn"));
    // All three positions go out, not only the one that was emptied: the hero keeps the front and
    // the other two are sent as none.
    EXPECT_THAT(newBodies(1), ElementsAre(formationRequest(kHero, kNone, kNone)));
    EXPECT_TRUE(loadingShown());
    stepSeconds(0.5);
    EXPECT_EQ(runningScreen(), "EmbattleScene") << "waiting for the answer";
    answer(NPC_HANDLE_SET_BATTLE_POS, NPC_HANDLE_SUCCESS);
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(awaitScreen("PetScene"));
}

// The back key would lead to the main scene. As a leave to the pet scene is already waiting for
// its answer, the key must neither send the formation twice nor change where that answer leads.
TEST_F(EmbattleSceneTest, ALeaveWhileTheFormationIsOutSendsNothingAndKeepsTheFirstTarget) {
    runFormation();
    tap(item("m_btnMiddle"));
    tap(item("m_btnRest"));
    tap(item("m_petBtn"));
    ASSERT_THAT(newBodies(1), ElementsAre(formationRequest(kHero, kNone, kNone)));
    pressBack();  // the back key gets past the loading dialog
    stepSeconds(0.3);
    EXPECT_THAT(newBodies(), IsEmpty());
    EXPECT_EQ(runningScreen(), "EmbattleScene");
    answer(NPC_HANDLE_SET_BATTLE_POS, NPC_HANDLE_SUCCESS);
    EXPECT_TRUE(awaitScreen("PetScene"));
}

// The hero cannot be rested, so the formation is as it was, yet the press has marked it as
// changed. The request therefore repeats the stored positions: 10 bytes of header and three ids of
// 2 bytes.
TEST_F(EmbattleSceneTest, ARefusedEditStillMakesTheNextLeaveSendTheFormation) {
    runFormation();
    tap(item("m_btnFront"));
    tap(item("m_btnRest"));
    closeDialog();
    tap(item("m_closeBtn"));
    EXPECT_THAT(newBodies(1), ElementsAre(formationRequest(kHero, kDragon, kNone))) << "unchanged, all 16 bytes";
    answer(NPC_HANDLE_SET_BATTLE_POS, NPC_HANDLE_SUCCESS);
    EXPECT_TRUE(awaitScreen("MainScene"));
}

// After a refusal the player can stay with the edits or go without them being accepted. The two
// leaves aim at different screens, so that the last step shows which target is kept.
TEST_F(EmbattleSceneTest, ARefusedFormationAsksOkStaysAndSendsAgainLeaveGoesAnyway) {
    runFormation();
    tap(item("m_btnBack"));
    selectPet<EmbattleScene>(kRedDragon);
    tap(item("m_btnChange"));
    tap(item("m_petBtn"));
    const Bytes sent = formationRequest(kHero, kDragon, kRedDragon);
    ASSERT_THAT(newBodies(1), ElementsAre(sent));
    // A refusal lifts the loading dialog and leaves the formation marked as changed, which is why
    // the next leave sends the same bytes again.
    answer(NPC_HANDLE_SET_BATTLE_POS, 1);
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(dialogMessages(), ElementsAre("参数错误"));
    coreframework::CFDialog* refusal = dialogs()[0];
    EXPECT_EQ(refusal->getTag(), 2);
    EXPECT_EQ(refusal->buttonTitle(0), "确定");
    EXPECT_EQ(refusal->buttonTitle(1), "离开");
    closeDialog(0);
    EXPECT_EQ(runningScreen(), "EmbattleScene");
    EXPECT_TRUE(formation()->isChanged());
    EXPECT_THAT(positions(), ElementsAre(kHero, kDragon, kRedDragon)) << "the edits stay";

    tap(item("m_equipBtn"));
    ASSERT_THAT(newBodies(1), ElementsAre(sent)) << "sent again";
    answer(NPC_HANDLE_SET_BATTLE_POS, 1);
    // The second button leaves without another request, although the server has not accepted the
    // formation.
    closeDialog(1);
    EXPECT_TRUE(awaitScreen("EquipScene")) << "the second leave's target";
    EXPECT_THAT(newBodies(), IsEmpty());
}

// An answer leads away only if it is complete, is for this operation and comes while the formation
// is out. Each step here fails one of these conditions before the last answer meets them all.
TEST_F(EmbattleSceneTest, AShortAnswerAndAnswersNobodyAskedForAreNotTheFormationsAnswer) {
    runFormation();
    answer(NPC_HANDLE_SET_BATTLE_POS, NPC_HANDLE_SUCCESS);
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "EmbattleScene") << "no formation was out: the screen stays";

    tap(item("m_btnMiddle"));
    tap(item("m_btnRest"));
    tap(item("m_closeBtn"));
    ASSERT_THAT(newBodies(1), ElementsAre(formationRequest(kHero, kNone, kNone)));
    // The full answer is 18 bytes, so cutting one gives the 17 in the log. The request stays out
    // and the loading dialog stays up.
    answer(NPC_HANDLE_SET_BATTLE_POS, NPC_HANDLE_SUCCESS, 1);
    EXPECT_TRUE(loggedContaining("EmbattleScene: pet result of 17 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    // Another operation's answer only dismisses the loading dialog.
    answer(NPC_HANDLE_OPEN_PET_BAG, NPC_HANDLE_SUCCESS);
    EXPECT_FALSE(loadingShown());
    // The loading dialog is gone, but that does not mean the request is over: the two are tracked
    // apart.
    EXPECT_TRUE(formation()->getRequest().isOut(NPC_HANDLE_SET_BATTLE_POS));
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "EmbattleScene");
    EXPECT_THAT(dialogMessages(), IsEmpty());
    answer(NPC_HANDLE_SET_BATTLE_POS, NPC_HANDLE_SUCCESS);
    EXPECT_TRUE(awaitScreen("MainScene"));
}

// A request lost with its connection must not wait for ever, or every later leave would be held
// back. The edits outlive it.
TEST_F(EmbattleSceneTest, AFormationOutWhenTheConnectionGoesDownIsOver) {
    runFormation();
    tap(item("m_btnMiddle"));
    tap(item("m_btnRest"));
    tap(item("m_closeBtn"));
    ASSERT_THAT(newBodies(1), ElementsAre(formationRequest(kHero, kNone, kNone)));
    m_game->abort();
    // The loss is noticed in one of the next frames and not by the abort itself, so the test steps
    // until the request is given up.
    ASSERT_TRUE(stepUntil([&] { return !formation()->getRequest().isOut(); }));
    connectGame();
    // The new connection counts its messages from the start. With the old count kept, the first
    // ones would be taken for already seen.
    m_seenBodies = 0;
    // A success on the new connection answers nothing, since the request ended with the old one,
    // so the screen must stay.
    answer(NPC_HANDLE_SET_BATTLE_POS, NPC_HANDLE_SUCCESS);
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "EmbattleScene");
    // The next leave sends it again.
    tap(item("m_closeBtn"));
    EXPECT_THAT(newBodies(1), ElementsAre(formationRequest(kHero, kNone, kNone)));
}

}  // namespace

namespace {

// The formation's tutorial steps, from a step table of the test's own.
class EmbattleTutorialTest : public EmbattleSceneTest {
protected:
    void TearDown() override {
        EmbattleSceneTest::TearDown();
        GlobalData::releaseData();  // the next test reads the shipped tables
    }
};

TEST_F(EmbattleTutorialTest, ChoosingAPositionAndEverySelectionMoveTheFormationsStepsOn) {
    const std::string dir = tempDir() + "/tables";
    const std::filesystem::path config = std::filesystem::path(dir) / "Config";
    std::filesystem::create_directories(config);
    // The stream is a temporary and closes at the end of the statement, so the table is complete
    // on disk before anything reads it. By the checks below, a step with button 1 waits for a
    // chosen position and one with button 2 for a selected pet.
    std::ofstream(config / "manual.txt", std::ios::binary)
        << "ID\tName\tType\tStage\tButton\tText\tResource\tSave\tFlashType\r\n"
           "19004\t选位\t2\tEmbattleScene\t1\t选择位置\t0\t0\t0\r\n"
           "19005\t选宠\t2\tEmbattleScene\t2\t选择宠物\t0\t0\t0\r\n"
           "19006\t上阵\t2\tEmbattleScene\t1114\t点击上阵\t0\t0\t0\r\n"
           "19008\t再选\t2\tEmbattleScene\t2\t选择宠物\t0\t0\t0\r\n"
           "19009\t离开\t2\tEmbattleScene\t1110\t点击关闭\t0\t0\t0\r\n";
    std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
    // Put in front, so that this Config/manual.txt is found before the shipped one. Files missing
    // here are still found through the old paths.
    paths.insert(paths.begin(), dir + "/");
    engine::FileUtils::getInstance()->setSearchPaths(paths);
    // Tables already loaded would hide the new file, so they are dropped once the paths are set
    // and are read again on next use.
    GlobalData::releaseData();
    setBuildingLevel(1);
    setPets({pet(kHero, 2004001, 1), pet(kDragon, 3010001, 2), pet(kRedDragon, 3010002, 0)});
    ManualManager* manual = ManualManager::sharedManager();
    // Set before the screen starts, so that step 19004 is already waiting when the list makes its
    // first selection.
    manual->setManualList({19004, 19005, 19006, 19008, 19009}, 100004);

    runFormation();
    EXPECT_EQ(manual->getCurStepManualID(), 19004u) << "the first selection is not the step's";
    tap(item("m_btnBack"));
    EXPECT_EQ(manual->getCurStepManualID(), 19005u) << "a position was chosen";
    selectPet<EmbattleScene>(kRedDragon);
    // The same kind of selection that left 19004 alone now counts, because the step that is
    // waiting asks for one.
    EXPECT_EQ(manual->getCurStepManualID(), 19006u);
    tap(item("m_btnChange"));
    // The press moves 19006 on; the list built again selects its first pet, which moves 19008 on.
    EXPECT_EQ(manual->getCurStepManualID(), 19009u);
    EXPECT_THAT(positions(), ElementsAre(kHero, kDragon, kRedDragon));
}

}  // namespace
