// Starting a refining: the formula shown, the pets that qualify, the checks
// before the start in their order, the requests, and the way to the running
// refining through the own look-up, whose answers alone are taken.

#include "Scenes/Pets/OgrePutScene.h"
#include "scenes/Pets/PetsFixture.h"
#include "scenes/StandIns.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Every test starts from the same pets and purse, opens the screen with a formula, and then works
// it through the two slot buttons and the pop-up list. The last argument of pet() matters for who
// qualifies: pet 3 carries a 2 there and counts as being in the formation.
class OgrePutSceneTest : public PetsTest {
protected:
    // The static record list outlives a test, so it is emptied first. The pets must be in the
    // store before training(4), which looks its pet up there. Silver 2000 and soul 50 are exactly
    // what formula 1000001 asks, so an unchanged purse passes the start checks with nothing to
    // spare.
    void SetUp() override {
        PetsTest::SetUp();
        RecordingRefining::records.clear();
        // Formula 1000001 takes a 小青龙 and a 玉兔仙 of level 10.
        setPets({pet(kHero, 2004001, 1), pet(1, 3010001, 0), pet(2, 3020001, 0), pet(3, 3010001, 2), pet(4, 3020001, 0),
                 pet(5, 3010002, 0)});
        training(4);
        changeAvatar([](SAvatarInfoToClient& a) {
            a.silver = 2000;
            a.heroSoul = 50;
        });
    }
    // Marks a pet as training by putting a changed copy in place of its stored entry, then
    // refreshes the detail cache so that it follows the new list. A key that matches no pet
    // changes no entry.
    static void training(std::uint16_t key) {
        GlobalData* data = GlobalData::sharedData();
        for (SNPCStateInfoToClient p : data->getNPCList())
            if (p.key == key) {
                p.trainingState = 1;
                data->deleteNPCInfo(key);
                data->addNPCStateInfo(p);
            }
        data->updateAllNPCDetailCacheInfo();
    }
    // The formula is handed over only after the screen runs, as the formula list would not have
    // done it here. Returns null when another screen is up, and then no formula is set.
    OgrePutScene* open(std::uint32_t formula = 1000001) {
        runScreen("OgrePutScene");
        OgrePutScene* s = screen<OgrePutScene>();
        if (s) s->setFormulaInfo(GlobalData::sharedData()->getFomulaInfo(formula));
        return s;
    }
    // The rows of the open pop-up list, top down: their buttons.
    std::vector<engine::MenuItem*> rows() const {
        // Pairs each button with its menu's y, because the order of the children need not be the
        // order on screen. A hidden or absent list gives no rows, which lets the tests read an
        // empty result as "the pop-up is closed".
        std::vector<std::pair<float, engine::MenuItem*>> found;
        OgrePutScene* s = screen<OgrePutScene>();
        if (!s || !s->getListView() || !s->getListView()->isVisible()) return {};
        for (const auto& menu : s->getListView()->getTouchableChildren())
            if (auto* button = dynamic_cast<engine::MenuItem*>(menu->getChildAt(0)))
                found.emplace_back(menu->getPositionY(), button);
        // The y axis points up, so the largest y is the top row.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<engine::MenuItem*> out;
        for (const auto& f : found) out.push_back(f.second);
        return out;
    }
    // A row's tag is the pet's id in the pet lists and the bag position in the list of formula
    // pages.
    std::vector<int> rowTags() const {
        std::vector<int> tags;
        for (engine::MenuItem* row : rows()) tags.push_back(row->getTag());
        return tags;
    }
    // Opens the slot's list by a real tap, then calls the selection handler directly with the
    // matching row. It returns at the first match, since the handler may close the list the rows
    // came from. A pet that is not listed fails the test but does not stop it.
    void choose(const char* slotButton, int pet) {
        tap(item(slotButton));
        for (engine::MenuItem* row : rows())
            if (row->getTag() == pet) return screen<OgrePutScene>()->selectPetCell(row);
        ADD_FAILURE() << "pet " << pet << " is not listed";
    }
    // The step after the dismissals gives them time to run out, so that the next check sees only
    // dialogs opened later.
    void closeDialogs() {
        for (coreframework::CFDialog* d : dialogs()) d->dismiss(0, false);
        stepSeconds(0.3);
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. With several
    // dialogs shown the failure is noted and the first one is returned.
    coreframework::CFDialog* onlyDialog() const {
        const std::vector<coreframework::CFDialog*> shown = dialogs();
        EXPECT_EQ(shown.size(), 1u);
        return shown.empty() ? nullptr : shown.front();
    }
};

TEST_F(OgrePutSceneTest, TheFormulaShowsItsProductsRequirementsAndCosts) {
    OgrePutScene* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(itemIn(findByName("m_spBig[0]")), 11500001u);
    EXPECT_EQ(itemIn(findByName("m_spBig[1]")), 11500002u);
    EXPECT_EQ(s->getProductIcons().size(), 3u);
    EXPECT_EQ(findByName<coreframework::CFLabelStroke>("m_lblMain")->getString(), "小青龙\nLV 10");
    EXPECT_EQ(findByName<coreframework::CFLabelStroke>("m_lblAssistant")->getString(), "玉兔仙\nLV 10");
    EXPECT_EQ(labelText("m_lblCost"), "炼妖花费:2000银两");
    EXPECT_EQ(labelText("m_lblTime"), "炼妖花费时间:60分钟");
}

TEST_F(OgrePutSceneTest, ARequiredTypeInsideTheSeriesRangeStandsForItsSeries) {
    struct Case {
        std::uint32_t required;
        bool series;
    } cases[] = {{8099999, false}, {8100000, true}, {8999999, true}, {9000000, false}, {3010001, false}};
    // The range runs from 8100000 to 8999999 with both ends included; the cases sit on each end
    // and one step outside it. The rule needs no running screen.
    for (const Case& c : cases) EXPECT_EQ(OgrePutScene::isSeriesRequirement(c.required), c.series) << c.required;

    // Exact: the idle 小青龙s, not the one in the formation; a pet already put in stays listed.
    open();
    tap(item("m_btnMain"));
    // Pet 3 has the same type but is in the formation, and pet 5 is 3010002, a different type, so
    // only pet 1 is left.
    EXPECT_THAT(rowTags(), ElementsAre(1));
    EXPECT_FALSE(findByName<engine::Menu>("m_menu")->isTouchEnabled()) << "the screen's menu rests";
    screen<OgrePutScene>()->selectPetCell(rows()[0]);
    EXPECT_TRUE(findByName<engine::Menu>("m_menu")->isTouchEnabled());
    tap(item("m_btnMain"));
    EXPECT_THAT(rowTags(), ElementsAre(1));
    screen<OgrePutScene>()->selectPetCell(rows()[0]);
    EXPECT_FALSE(screen<OgrePutScene>()->isChosen(OgrePutScene::kMain)) << "tapping it again changes nothing";

    // Series 1 (formula 1000002's 8100003 is series 3; 1000004's 8100005 has none here):
    // a series takes any idle pet of it not yet put in.
    GLOBAL_FOMULA_INFO any = GlobalData::sharedData()->getFomulaInfo(1000001);
    // Only this local copy changes. The first requirement stays an exact 小青龙, while the second now
    // names a series, so pet 5 with type 3010002 fits the assistant's slot although its type is
    // written nowhere in the formula.
    any.Npctype_Req2 = 8100001;
    screen<OgrePutScene>()->setFormulaInfo(any);
    choose("m_btnMain", 1);
    tap(item("m_btnAssistant"));
    EXPECT_THAT(rowTags(), ElementsAre(5)) << "not pet 1, put in; not 3, in the formation";
    closeDialogs();

    // Nothing fits: the dialog, and the pop-up is closed.
    tap(item("m_btnSelClose"));
    // 8100009 lies inside the series range, but no idle pet belongs to that series, so the search
    // itself comes up empty.
    any.Npctype_Req2 = 8100009;
    screen<OgrePutScene>()->setFormulaInfo(any);
    tap(item("m_btnAssistant"));
    EXPECT_THAT(dialogMessages(), ElementsAre("没有可以使用的宠物！"));
    EXPECT_THAT(rowTags(), IsEmpty());
}

TEST_F(OgrePutSceneTest, AChosenPetMustWearNothingAndHaveTheLevel) {
    // The pet is still listed while it wears something: choose() finds its row, and the refusal
    // comes only on the selection.
    wear(1, 0);
    OgrePutScene* s = open();
    choose("m_btnMain", 1);
    EXPECT_THAT(dialogMessages(), ElementsAre("请先卸载宠物装备再炼妖！"));
    EXPECT_FALSE(s->isChosen(OgrePutScene::kMain));
    closeDialogs();

    GLOBAL_FOMULA_INFO high = GlobalData::sharedData()->getFomulaInfo(1000001);
    // The level does not filter the list either. Pet 2 is offered at level 14, refused against 15,
    // and accepted once the requirement drops to 14.
    high.Npctype_Lv_Req2 = 15;
    s->setFormulaInfo(high);
    choose("m_btnAssistant", 2);  // level 14
    EXPECT_THAT(dialogMessages(), ElementsAre("宠物等级不够,需要等级15!"));
    EXPECT_EQ(s->getPetId(OgrePutScene::kAssistant), OgrePutScene::kNoPet);
    closeDialogs();
    high.Npctype_Lv_Req2 = 14;
    s->setFormulaInfo(high);
    choose("m_btnAssistant", 2);
    EXPECT_THAT(dialogMessages(), IsEmpty()) << "equal is enough";
    EXPECT_EQ(s->getPetId(OgrePutScene::kAssistant), 2);
    // The slot holds one picture, that of the accepted pet; the refused attempt before it left
    // none behind.
    EXPECT_EQ(findByName("m_spAssistant")->getChildrenCount(), 1u);
}

TEST_F(OgrePutSceneTest, TheStartChecksInOrderThenAsksByTheFormulasKind) {
    OgrePutScene* s = open();
    // Reads off what was sent while the screen opened, so that the later calls return only what
    // the start button causes.
    newBodies();
    tap(item("m_btnStart"));
    EXPECT_THAT(dialogMessages(), ElementsAre("缺少材料，不能开始炼妖！"));
    closeDialogs();
    choose("m_btnMain", 1);
    choose("m_btnAssistant", 2);
    struct Case {
        std::uint32_t silver, soul;
        const char* message;
    } cases[] = {{1999, 49, "银两不足！ "}, {2000, 49, "武魂不足！ "}, {2000, 50, nullptr}};
    for (const Case& c : cases) {
        changeAvatar([&](SAvatarInfoToClient& a) {
            a.silver = c.silver;
            a.heroSoul = c.soul;
        });
        // The pets are not chosen again between the cases, so a refused start has to leave both
        // slots filled.
        tap(item("m_btnStart"));
        if (c.message) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.message));
            closeDialogs();
        }
    }
    // This is the dialog of the last case, which the loop leaves open on purpose.
    EXPECT_THAT(dialogMessages(), ElementsAre("是否消耗宠物: 小青龙 , 玉兔仙 , 2000银两, 50武魂进行本次炼妖"));
    EXPECT_EQ(onlyDialog()->getTag(), OgrePutScene::kNormalTag);
    tap(onlyDialog()->getButton(0));
    EXPECT_THAT(newBodies(), IsEmpty()) << "否";
    stepSeconds(0.3);
    // Starting again without choosing shows that the no kept the pets in their slots.
    tap(item("m_btnStart"));
    tap(onlyDialog()->getButton(1));
    // The request carries the formula's id in four bytes, then the main pet and the assistant in
    // two bytes each.
    EXPECT_THAT(newBodies(1), ElementsAre(game(21, 36).u32(1000001).u16(1).u16(2).bytes()));
    EXPECT_TRUE(loadingShown());
    EXPECT_FALSE(s->isChosen(OgrePutScene::kMain)) << "both slots emptied at once";
    EXPECT_EQ(s->getPetId(OgrePutScene::kAssistant), OgrePutScene::kNoPet);

    // A formula in neither range asks, but its yes sends nothing.
    answer(7, 1);
    EXPECT_THAT(dialogMessages(), ElementsAre("开始炼妖失败！"));
    closeDialogs();
    GLOBAL_FOMULA_INFO odd = GlobalData::sharedData()->getFomulaInfo(1000001);
    // The id alone decides the kind: 1000001 gets the normal tag and 2000001 the special one,
    // while this id gets neither. The pets must be put in again below because sending the first
    // request emptied the slots.
    odd.FormulaID = 3000001;
    s->setFormulaInfo(odd);
    choose("m_btnMain", 1);
    choose("m_btnAssistant", 2);
    tap(item("m_btnStart"));
    EXPECT_NE(onlyDialog()->getTag(), OgrePutScene::kNormalTag);
    EXPECT_NE(onlyDialog()->getTag(), OgrePutScene::kSpecialTag);
    tap(onlyDialog()->getButton(1));
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(OgrePutSceneTest, AFormulaPageStartsItsSpecialFormulaByThePagesPosition) {
    SItemInfoToClient page{};
    page.itemType = 11500001;  // 秘方残页·1: formula 2000001
    // The position is the page's identity throughout this test: it is the row's tag, the first
    // field of the request and the key for deleting the item.
    page.position = 130;
    GlobalData::sharedData()->addItemInfo(page);
    // 2000001 takes a level-30 九天玄女 and any series-4 pet at 30.
    setPets({pet(kHero, 2004001, 1), pet(20, 3020003, 0), pet(21, 3040001, 0)});
    changeAvatar([](SAvatarInfoToClient& a) {
        a.silver = 10000;
        a.heroSoul = 300;
    });
    OgrePutScene* s = open();
    newBodies();
    tap(item("m_btnSpecial"));
    ASSERT_THAT(rowTags(), ElementsAre(130));
    s->selectFormulaCell(rows()[0]);
    // The screen was opened with formula 1000001; selecting the page replaces it with the formula
    // the page stands for.
    EXPECT_EQ(s->getFormula().FormulaID, 2000001u);
    choose("m_btnMain", 20);
    choose("m_btnAssistant", 21);
    EXPECT_THAT(dialogMessages(), IsEmpty());
    tap(item("m_btnStart"));
    EXPECT_EQ(onlyDialog()->getTag(), OgrePutScene::kSpecialTag);
    tap(onlyDialog()->getButton(1));
    // Unlike the normal request, this one names the page by its two-byte bag position and never
    // mentions the formula's id.
    EXPECT_THAT(newBodies(1), ElementsAre(game(21, 37).u16(130).u16(20).u16(21).bytes()));

    // With no page in the bag there is nothing to choose.
    GlobalData::sharedData()->deleteItemInfo(130);
    answer(7, 1);
    closeDialogs();
    tap(item("m_btnSpecial"));
    EXPECT_THAT(dialogMessages(), ElementsAre("没有可使用的特殊配方"));
    // The menu is disabled only while a pop-up is open, so an enabled menu shows that none was
    // left behind the dialog.
    EXPECT_TRUE(findByName<engine::Menu>("m_menu")->isTouchEnabled());
}

TEST_F(OgrePutSceneTest, AStartLeadsThroughItsSuccessDialogAndTheOwnLookUpToTheRunningRefining) {
    installStandIn<RecordingRefining>("OgreDetailScene");
    open();
    newBodies();
    choose("m_btnMain", 1);
    choose("m_btnAssistant", 2);
    tap(item("m_btnStart"));
    tap(onlyDialog()->getButton(1));
    newBodies(1);
    // Another operation's, a short one: still waiting.
    answer(12, 6);
    answer(7, 0, 1);
    // A whole result is 18 bytes; the third argument of answer() cuts one off. The dropped answer
    // must not end the wait, so the complete one that follows is still taken.
    EXPECT_TRUE(loggedContaining("OgrePutScene: pet result of 17 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    answer(7, 0);
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(dialogMessages(), ElementsAre("开始炼妖，炼妖结束后请到邮件查收宠物蛋"));

    // An unasked record changes nothing.
    Body record = game(21, 50).u32(1000001).i64(3600000);
    for (int seat = 0; seat < 8; ++seat) record.text(seat == 1 ? "帮手" : "", 37);
    serverSends(*m_game, record);
    // Gives a wrongly started change of screen time to show itself before the check.
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "OgrePutScene");

    tap(onlyDialog()->getButton(0));
    EXPECT_THAT(newBodies(1), ElementsAre(game(21, 41).text(kName, 37).bytes()));
    EXPECT_TRUE(loadingShown());
    Bytes shortRecord = record.bytes();
    // The whole record is 318 bytes: 10 of header and forward field, 4 for the formula, 8 for the
    // time and 8 names of 37 bytes, which is 296. One byte less makes the 317 in the log line.
    shortRecord.pop_back();
    serverSends(*m_game, shortRecord);
    EXPECT_TRUE(loggedContaining("OgrePutScene: refining record of 317 bytes dropped"));
    serverSends(*m_game, record);
    EXPECT_FALSE(loadingShown());
    ASSERT_TRUE(awaitScreen("OgreDetailScene"));
    // Exactly one record arrived, unchanged: neither the unasked one nor the short one was passed
    // on.
    EXPECT_THAT(RecordingRefining::records, ElementsAre(record.bytes()));
}

TEST_F(OgrePutSceneTest, ANotFoundAnswerToItsLookUpDismissesTheLoadingDialog) {
    open();
    newBodies();
    choose("m_btnMain", 1);
    choose("m_btnAssistant", 2);
    tap(item("m_btnStart"));
    tap(onlyDialog()->getButton(1));
    newBodies(1);
    answer(7, 0);
    tap(onlyDialog()->getButton(0));
    newBodies(1);
    ASSERT_TRUE(screen<OgrePutScene>()->isSearchOut());
    // The same answer was ignored in the test above while the start request was out. Here the
    // look-up is out, so it counts as the reply and ends the wait.
    answer(12, 6);
    EXPECT_FALSE(loadingShown()) << "not left up until the connection drops";
    EXPECT_FALSE(screen<OgrePutScene>()->isSearchOut());
    EXPECT_EQ(runningScreen(), "OgrePutScene");
}

TEST_F(OgrePutSceneTest, TheBackKeyReturnsToTheFormulaList) {
    open();
    pressBack();
    EXPECT_TRUE(awaitScreen("OgreFormulaScene"));
    // The back key has already left the first screen, so the close button needs a new one.
    open();
    tap(item("m_btnClose"));
    EXPECT_TRUE(awaitScreen("OgreFormulaScene"));
}

}  // namespace
