// The refinings open to guarding, page by page, and the detail that guards one.
#include "Scenes/Pets/CustodianDetailScene.h"
#include "Scenes/Pets/CustodianScene.h"
#include "Shell/SceneRegistry.h"
#include "Widgets/IconBase.h"
#include "Widgets/WidgetScreens.h"
#include "engine/ui/TextField.h"
#include "scenes/Pets/PetsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The own refining's screen as the list sees it: it records the records handed to it.
class TestOwnRefining : public engine::Layer, public RefiningDetailScreen {
public:
    // Built the way SceneRegistry wants it, as a plain function returning a running-ready scene.
    // The layer is handed to the autorelease pool and then held by the scene as its child, so the
    // test keeps no pointer to it.
    static engine::Scene* scene() {
        auto* screen = new TestOwnRefining();
        screen->init();
        screen->autorelease();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(screen);
        return scene;
    }
    std::string getClassName() const override { return "OgreDetailScene"; }
    // Keeps only the formula id, which is enough to tell whether a record reached this screen and
    // which one.
    void setOgreInfo(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO info) override {
        formulas.push_back(info.formulaId);
    }
    // Static because the scene function creates the screen out of the test's sight. It therefore
    // outlives a test, which is why SetUp() clears it.
    static inline std::vector<std::uint32_t> formulas;
};

// One row of a page push, with the fields in the order page() writes them. A row counts as filled
// by its first field alone: with used at 0 it is shown blank, whatever the other fields hold.
struct Entry {
    std::uint32_t used;
    std::string name;
    std::uint16_t level;
    std::int64_t ms;
    std::uint8_t guardians;
};

class CustodianTest : public PetsTest {
protected:
    void SetUp() override {
        PetsTest::SetUp();
        TestOwnRefining::formulas.clear();
        SceneRegistry::add("OgreDetailScene", &TestOwnRefining::scene);
        setBuildingLevel(10);
    }
    CustodianScene* list() const { return screen<CustodianScene>(); }
    CustodianDetailScene* detail() const { return screen<CustodianDetailScene>(); }
    // The list, its first page asked for and not answered yet.
    CustodianScene* runList() {
        // The first page request is checked and consumed here, so a test's next requests() holds
        // only what the test itself caused. The page is still unanswered on return, with the
        // loading dialog up, so a test has to push a page before it can tap.
        runScreen("CustodianScene");
        EXPECT_THAT(requests(), ElementsAre(pageRequest(0)));
        return list();
    }
    // Keeps the three kinds of message these screens send, page, look-up and guard, and leaves out
    // the rest of the traffic. Each call consumes what it reads, so a bare requests() throws away
    // what was sent so far. The size test comes first because the two type bytes are read right
    // after it.
    std::vector<Bytes> requests() {
        std::vector<Bytes> out;
        for (const Bytes& body : newBodies())
            if (body.size() >= 2 && body[0] == 21 && (body[1] == 39 || body[1] == 40 || body[1] == 41))
                out.push_back(body);
        return out;
    }
    // Pages are counted from 0 on the wire and from 1 on the screen: the page shown as 3/10 is
    // asked for as 2.
    static Bytes pageRequest(std::uint32_t page) { return game(21, 40).u32(page); }
    // A name takes a fixed 37 bytes whatever its length, so the size of the message does not
    // depend on it.
    static Bytes lookUp(const std::string& name) { return game(21, 41).text(name, 37); }
    static Bytes guardRequest(const std::string& name) { return game(21, 39).text(name, 37); }
    // The push carries the number of pages but not which page it is, so the list has to remember
    // the one it asked for. The count byte is taken from the entries and may exceed the eight
    // rows, which the test with nine entries relies on.
    static Body page(std::uint16_t pages, const std::vector<Entry>& entries) {
        Body body = game(21, 49);
        body.u8(static_cast<std::uint8_t>(entries.size())).u16(pages);
        for (const Entry& e : entries) body.u32(e.used).text(e.name, 37).u16(e.level).i64(e.ms).u8(e.guardians);
        return body;
    }
    // The 5400000 ms are 90 minutes, which a row shows as 01:30.
    static Entry entry(const std::string& name, std::uint8_t guardians = 2) {
        return {1, name, 30, 5400000, guardians};
    }
    // Eight name fields are written even for fewer guardians, the rest empty, so the size is
    // fixed: 10 bytes of header, 4 of formula, 8 of time and 8 x 37 of names make 318. The record
    // does not say whose refining it is.
    static Body record(std::uint32_t formula, std::int64_t ms, const std::vector<std::string>& guardians) {
        Body body = game(21, 50);
        body.u32(formula).i64(ms);
        for (std::size_t i = 0; i < 8; ++i) body.text(i < guardians.size() ? guardians[i] : "", 37);
        return body;
    }
    // The server's message, then the time the loading dialog takes to go (it holds the touches till then).
    void push(const Bytes& body) {
        serverSends(*m_game, body);
        stepSeconds(0.4);
    }
    // A cut above 0 makes the answer that many bytes too short, for the tests that expect it to be
    // dropped.
    void reply(std::uint32_t operation, std::uint32_t result, std::size_t cut = 0) {
        answer(operation, result, cut);
        stepSeconds(0.4);
    }
    // Reads the labels and not the row table, since the two can differ: an empty page blanks the
    // labels while the table keeps its old entries.
    std::vector<std::string> rowNames() const {
        std::vector<std::string> out;
        for (int i = 0; i < 8; ++i) out.push_back(labelText(engine::formatString("m_lblName[%d]", i)));
        return out;
    }
    bool rowEnabled(int row) const { return item(engine::formatString("m_btnList[%d]", row))->isEnabled(); }
    // The field is emptied first, because typed digits are added to what it holds and it takes
    // eight at most. The ASSERT leaves only this helper, not the test that called it.
    void typePage(const std::string& text) {
        auto* field = findByName<engine::TextField>("m_lblInputPage");
        ASSERT_NE(field, nullptr);
        field->setString("");
        type(field, text);
        pressReturn();
    }
};

// ------------------------------------------------------------------ the list

TEST_F(CustodianTest, APagePushFillsTheRowsAndNamesThePages) {
    ASSERT_NE(runList(), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_TRUE(loadingShown());
    // Before the first push there is no page at all, so the label reads 0/0 and not 1/0.
    EXPECT_EQ(labelText("m_lblPages"), "0/0");
    // The middle entry has a name and a level, so only its zero first field can be what blanks it.
    // The third entry stays in the third row: blanks are not closed up.
    push(page(3, {entry("甲"), {0, "空", 1, 1, 1}, entry("丙", 7)}));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(labelText("m_lblPages"), "1/3");
    EXPECT_THAT(rowNames(), ElementsAre("甲 LV 30", "", "丙 LV 30", "", "", "", "", ""));
    EXPECT_EQ(labelText("m_lblPerson[2]"), "护法人数：7/8");
    EXPECT_EQ(labelText("m_lblTime[0]"), "01:30");
    EXPECT_TRUE(rowEnabled(0));
    EXPECT_FALSE(rowEnabled(1)) << "an entry whose first 32 bits are 0 stays blank";
    EXPECT_TRUE(rowEnabled(2));
    // A row past the pushed count is locked in the same way as a blank entry.
    EXPECT_FALSE(rowEnabled(3));
    EXPECT_FALSE(item("m_btnPrevPage")->isEnabled());
    EXPECT_EQ(findByName<coreframework::CFLabelStroke>("m_lblName[0]")->getLineWidth(), 1.f);

    // The next pages: a push of nine shows eight; one with count 0 blanks the rows but keeps the table.
    tap(item("m_btnNextPage"));
    EXPECT_THAT(requests(), ElementsAre(pageRequest(1)));
    // One entry more than there are rows. The ninth, 第8, must be left out and not written past the
    // eighth row.
    std::vector<Entry> nine;
    for (int i = 0; i < 9; ++i) nine.push_back(entry("第" + std::to_string(i)));
    push(page(3, nine));
    EXPECT_EQ(labelText("m_lblPages"), "2/3");
    EXPECT_EQ(labelText("m_lblName[7]"), "第7 LV 30");
    EXPECT_TRUE(item("m_btnPrevPage")->isEnabled());
    tap(item("m_btnNextPage"));
    EXPECT_THAT(requests(), ElementsAre(pageRequest(2)));
    // The number of pages is taken from each push, so it may grow from 3 to 4 between two pages.
    push(page(4, {}));
    EXPECT_EQ(labelText("m_lblPages"), "3/4");
    EXPECT_THAT(rowNames(), ElementsAre("", "", "", "", "", "", "", ""));
    EXPECT_EQ(recordText(list()->getRow(7).name), "第7") << "the row table stays";
    EXPECT_FALSE(rowEnabled(0));
}

// Page 6 of 10 is asked for as 5, but the push now tells of only 3 pages. The current page is
// pulled back to index 2 and the label reads 3/3, while the pushed entries are shown as they came.
TEST_F(CustodianTest, ThePageCountPulledBelowTheCurrentPageMovesItToTheLast) {
    runList();
    push(page(10, {entry("甲")}));
    typePage("6");
    tap(item("m_btnTurn"));
    EXPECT_THAT(requests(), ElementsAre(pageRequest(5)));
    push(page(3, {entry("乙")}));
    EXPECT_EQ(list()->getCurrentPage(), 2);
    EXPECT_EQ(labelText("m_lblPages"), "3/3");
    EXPECT_EQ(labelText("m_lblName[0]"), "乙 LV 30");

    // No page at all: the server says so.
    tap(item("m_btnPrevPage"));
    // Counted back from the corrected index: 2 - 1 is 1. Had the old 5 been kept, the request
    // would name page 4.
    EXPECT_THAT(requests(), ElementsAre(pageRequest(1)));
    // An end-of-list result clears both the page and the page count along with the rows, so the
    // label is back to what it was before the first push.
    reply(NPC_HANDLE_COMPOSE_LIST, NPC_HANDLE_LIST_END);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(labelText("m_lblPages"), "0/0");
    EXPECT_EQ(list()->getCurrentPage(), 0);
    EXPECT_EQ(list()->getPageCount(), 0);
    EXPECT_THAT(rowNames(), ElementsAre("", "", "", "", "", "", "", ""));
}

// The cases run on one screen, each from the page the last one left. The 3 moves to the last page,
// the refused ones leave it there, and the closing 1 goes back to the first page, which the checks
// after the loop need.
TEST_F(CustodianTest, PagesOutOfRangeAreRefusedWithoutARequest) {
    runList();
    push(page(3, {entry("甲")}));
    struct Case {
        const char* typed;
        const char* alert;  // nullptr: sent
        // The page expected on the wire, one less than what was typed. It has no meaning for a
        // refused case.
        std::uint32_t page;
    } cases[] = {
        {"3", nullptr, 2},
        {"0", "你输入的页码不对哦！", 0},
        {"4", "你输入的页码不对哦！", 0},
        {"", "你输入的页码不对哦！", 0},
        {"1", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typePage(c.typed);
        tap(item("m_btnTurn"));
        if (c.alert) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.alert));
            EXPECT_THAT(requests(), IsEmpty());
            // The alert has to be gone before the next case, which expects exactly one message.
            tap(dialogs()[0]->getButton(0));
            stepSeconds(0.3);
        } else {
            EXPECT_THAT(requests(), ElementsAre(pageRequest(c.page)));
            push(page(3, {entry("甲")}));
            EXPECT_EQ(labelText("m_lblPages"), engine::formatString("%u/3", c.page + 1));
            stepSeconds(0.5);
        }
    }
    // On the first page the previous button is locked, so a tap would do nothing. The refusal
    // behind it can only be reached by calling the handler.
    EXPECT_FALSE(item("m_btnPrevPage")->isEnabled());
    list()->pressedButton(item("m_btnPrevPage"));  // as the menu would, were it enabled
    ASSERT_THAT(dialogMessages(), ElementsAre("已经是第一页！"));
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.3);
    typePage("3");
    tap(item("m_btnTurn"));
    // Throws away the request for page 3, which would otherwise spoil the check below that nothing
    // was sent.
    requests();
    push(page(3, {}));
    stepSeconds(0.5);
    // On the last page the next button is not locked, unlike the previous button on the first, so
    // here a plain tap reaches the refusal.
    tap(item("m_btnNextPage"));
    EXPECT_THAT(dialogMessages(), ElementsAre("已经是最后一页！"));
    EXPECT_THAT(requests(), IsEmpty());
}

// The limit holds over separate inputs: 12 and 345678 make eight digits together, and the ninth is
// refused. A refused letter leaves the digits before it in place.
TEST_F(CustodianTest, ThePageFieldTakesOnlyDigitsUpToEight) {
    runList();
    auto* field = findByName<engine::TextField>("m_lblInputPage");
    EXPECT_TRUE(type(field, "12"));
    EXPECT_FALSE(type(field, "a"));
    EXPECT_TRUE(type(field, "345678"));
    EXPECT_FALSE(type(field, "9")) << "eight already";
    EXPECT_EQ(field->getString(), "12345678");
    // Reading stops at the first character that is no digit, so the 3 after the letters is not
    // joined on to give 123.
    EXPECT_EQ(CustodianScene::leadingNumber("12ab3"), 12);
    // Without a leading digit the number is 0, which as a page is out of range like a typed 0.
    EXPECT_EQ(CustodianScene::leadingNumber("x1"), 0);
    EXPECT_EQ(CustodianScene::remainingText(5400000), "01:30");
    // Minutes are rounded down, so the last 59999 ms already read 00:00. A negative time is held
    // at zero and shows no minus sign.
    EXPECT_EQ(CustodianScene::remainingText(59999), "00:00");
    EXPECT_EQ(CustodianScene::remainingText(-5), "00:00");
}

// The record names no owner, so the detail's owner has to come from the row that was pressed. That
// makes the selected row part of the look-up until its record arrives.
TEST_F(CustodianTest, ARowLooksItsOwnerUpAndTheRecordOpensTheDetail) {
    runList();
    push(page(1, {entry("甲"), entry("乙")}));
    tap(item("m_btnList[1]"));
    EXPECT_THAT(requests(), ElementsAre(lookUp("乙")));
    EXPECT_TRUE(loggedContaining("乙"));
    EXPECT_EQ(list()->getSelectedRow(), 1);
    EXPECT_FALSE(list()->isOwnSearch());
    // 丁 is a guardian and not the owner, so the detail's owner below cannot have been read from
    // the record.
    push(record(1000001, 3723000, {"丁"}));
    ASSERT_TRUE(awaitScreen("CustodianDetailScene"));
    EXPECT_EQ(detail()->getOwner(), "乙");
    // 3723000 ms are 3600 + 120 + 3 seconds, hence 01:02:03.
    EXPECT_EQ(labelText("m_lblTime"), "01:02:03");
    EXPECT_EQ(detail()->getGuardianCount(), 1);
}

// The same record opens one of two screens, depending on whether the player's own name or a row
// was looked up. The order of the steps matters: a failed own look-up comes first, and its mark
// must not colour the row look-ups after it.
TEST_F(CustodianTest, TheOwnLookUpsMarkBelongsToTheLookUpThatIsOut) {
    runList();
    push(page(1, {entry("甲")}));
    // The own look-up finds nothing running.
    tap(item("m_btnOgre"));
    EXPECT_THAT(requests(), ElementsAre(lookUp(kName)));
    EXPECT_TRUE(list()->isOwnSearch());
    reply(NPC_HANDLE_COMPOSE_INFO, 1);
    EXPECT_THAT(dialogMessages(), ElementsAre("用户加载出错"));
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.3);
    // A row afterwards is another player's: its record opens the detail, its "not found" an alert.
    tap(item("m_btnList[0]"));
    // Pressing a row clears the mark that the failed own look-up left behind.
    EXPECT_FALSE(list()->isOwnSearch());
    // For a row, not found is an alert and the list stays. For the own look-up the same result
    // opens the formulas, as the next test shows.
    reply(NPC_HANDLE_COMPOSE_INFO, NPC_HANDLE_NOT_FOUND);
    EXPECT_THAT(dialogMessages(), ElementsAre("找不到该用户"));
    EXPECT_EQ(runningScreen(), "CustodianScene");
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.3);
    tap(item("m_btnList[0]"));
    // Consumed here because runList() further down expects its own page request and nothing else.
    requests();
    push(record(1000001, 1000, {}));
    ASSERT_TRUE(awaitScreen("CustodianDetailScene"));
    EXPECT_TRUE(TestOwnRefining::formulas.empty());

    // The own look-up's record opens the own refining's screen with it.
    runList();
    push(page(1, {entry("甲")}));
    tap(item("m_btnOgre"));
    push(record(1000002, 1000, {}));
    ASSERT_TRUE(awaitScreen("OgreDetailScene"));
    EXPECT_THAT(TestOwnRefining::formulas, ElementsAre(1000002u));
}

TEST_F(CustodianTest, NoOwnRefiningRunningOpensTheFormulas) {
    runList();
    // The page is answered first, though empty, because the loading dialog holds the touches until
    // then and the tap would be lost.
    push(page(1, {}));
    tap(item("m_btnOgre"));
    reply(NPC_HANDLE_COMPOSE_INFO, NPC_HANDLE_NOT_FOUND);
    EXPECT_TRUE(awaitScreen("OgreFormulaScene"));
}

// Two rules work together here: a message counts only while its own request is out, and one that
// is too short is treated as if it had not come, so the request stays out and a complete message
// can still answer it.
TEST_F(CustodianTest, AnswersCountOnlyWhileTheirRequestIsOutAndShortOnesAreDropped) {
    runList();
    // Short: dropped, the page still out.
    Bytes cut = page(3, {entry("甲")});
    // One byte less is enough: the push is dropped whole, without filling the rows that did
    // arrive.
    cut.pop_back();
    push(cut);
    EXPECT_TRUE(list()->isPageOut());
    EXPECT_EQ(labelText("m_lblPages"), "0/0");
    push(page(3, {entry("甲")}));
    EXPECT_FALSE(list()->isPageOut());
    // Not asked for now: nothing.
    push(page(5, {entry("乙")}));
    EXPECT_EQ(labelText("m_lblPages"), "1/3");
    Bytes shortRecord = record(1000001, 1, {});
    // A full record is 318 bytes, so this one lacks its last byte.
    shortRecord.resize(317);
    tap(item("m_btnList[0]"));
    requests();
    push(shortRecord);
    EXPECT_TRUE(list()->isSearchOut());
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "CustodianScene");
    reply(NPC_HANDLE_COMPOSE_LIST, 3);  // a page answer while a look-up is out
    EXPECT_THAT(dialogMessages(), IsEmpty());
    // A success result opens nothing by itself. The detail is opened by the record, which comes as
    // a message of its own.
    reply(NPC_HANDLE_COMPOSE_INFO, NPC_HANDLE_SUCCESS);
    EXPECT_TRUE(logged("MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT - NPC_HANDLE_COMPOSE_INFO"));
    EXPECT_FALSE(loadingShown());
    tap(item("m_btnNextPage"));
    requests();
    // The same result as the one ignored above. It raises its alert now because a page is out.
    reply(NPC_HANDLE_COMPOSE_LIST, 3);
    EXPECT_THAT(dialogMessages(), ElementsAre("页数加载出错"));
    EXPECT_EQ(labelText("m_lblName[0]"), "甲 LV 30") << "the rows keep what they showed";
}

TEST_F(CustodianTest, TheOwnGuardiansAndTheWayBack) {
    runList();
    push(page(1, {}));
    tap(item("m_btnMyCompose"));
    EXPECT_TRUE(awaitScreen("MyCustodianScene"));
    runList();
    // The back key is tried on an answered list, with no request waiting.
    push(page(1, {}));
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

// ---------------------------------------------------------------- the detail

class CustodianDetailTest : public CustodianTest {
protected:
    // The detail of 乙's refining of a formula, opened as the list opens it.
    CustodianDetailScene* open(std::uint32_t formula, std::int64_t ms, const std::vector<std::string>& guardians,
                               const std::string& owner = "乙") {
        runScreen("CustodianDetailScene");
        CustodianDetailScene* d = detail();
        // Null when the screen did not come up, so a caller can assert on it before using it.
        if (!d) return nullptr;
        MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO info;
        info.formulaId = formula;
        info.timeLeft = ms;
        // Names keep their seat, the empty ones too, so a gap between guardians can be set up.
        // Names past the eighth are left out, as the record has eight seats.
        for (std::size_t i = 0; i < guardians.size() && i < 8; ++i) setRecordText(info.guardians[i], guardians[i]);
        d->setCustodianInfo(info, owner);
        return d;
    }
    // Sets how many guards the player has left today, one of the conditions checked before a
    // request goes out.
    static void guardsLeft(std::uint8_t n) {
        changeAvatar([n](SAvatarInfoToClient& a) { a.helpingUsesLeft = n; });
    }
    // The lower left corner of each bar inside the scrolled content, worked out from its anchor so
    // that the checks do not depend on which anchor is used. A 110 x 30 bar anchored at its centre
    // and placed at (55, 15) gives (0, 0). Children that are no sprites are skipped.
    std::vector<engine::Point> barCorners() const {
        std::vector<engine::Point> out;
        engine::ScrollView* view = detail()->getGuardianList();
        for (engine::Ref* object : *view->getContainer()->getChildren()) {
            auto* bar = dynamic_cast<engine::Sprite*>(object);
            if (!bar) continue;
            const engine::Size s = bar->getContentSize();
            out.push_back(bar->getPosition() -
                          engine::Point(s.width * bar->getAnchorPoint().x, s.height * bar->getAnchorPoint().y));
        }
        return out;
    }
    void SetUp() override {
        // After the base setup, so that a test which is not about the daily limit is not stopped
        // by it.
        CustodianTest::SetUp();
        guardsLeft(3);
    }
};

TEST_F(CustodianDetailTest, ARefiningShowsItsProductsPetsRewardTimeAndGuardians) {
    const GLOBAL_FOMULA_INFO formula = GlobalData::sharedData()->getFomulaInfo(1000001);
    // The expected texts and icons below rest on this row of the shipped table, so without it the
    // test ends here.
    ASSERT_EQ(formula.FormulaID, 1000001u);
    ASSERT_NE(open(1000001, 3723000, {"甲", "", "丙"}), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_EQ(labelText("m_lblTime"), "01:02:03");
    EXPECT_EQ(labelText("m_lblGetName"), engine::formatString("%u银两", formula.Helper_Coin_Reward));
    EXPECT_FALSE(findByName("m_lblMessage")->isVisible());
    EXPECT_TRUE(findByName("m_lblGet")->isVisible());
    // Wanted 12110002, a pet card: a pet icon of its npc type; others two items.
    ASSERT_EQ(findByName("m_spSmall[0]")->getChildrenCount(), 1u);
    auto* pet = dynamic_cast<NPCIcon*>(findByName("m_spSmall[0]")->getChildAt(0));
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->getNPCID(), 3010002u);
    EXPECT_EQ(findByName("m_spSmall[1]")->getChildrenCount(), 0u);
    ASSERT_EQ(findByName("m_spBig[0]")->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<ItemIcon*>(findByName("m_spBig[0]")->getChildAt(0)), nullptr);
    EXPECT_EQ(findByName("m_spBig[1]")->getChildrenCount(), 1u);
    EXPECT_EQ(findByName("m_spBig[2]")->getChildrenCount(), 0u);
    EXPECT_EQ(findByName("m_spMaterial[0]")->getChildrenCount(), 1u);
    EXPECT_EQ(findByName("m_spMaterial[1]")->getChildrenCount(), 1u);

    engine::ScrollView* view = detail()->getGuardianList();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewSize(), engine::Size(110, 170));
    EXPECT_EQ(view->getPosition(), engine::Point(19, 70));
    EXPECT_EQ(detail()->getGuardianCount(), 2);
    // The bar frame of the common sheet, 110x30, which the running refining shares.
    EXPECT_THAT(barCorners(), ElementsAre(engine::Point(0, 0), engine::Point(0, 30)))
        << "no gap for the empty seat, inside the view";
    // Two bars of 30 give a height of 60. The empty seat adds nothing.
    EXPECT_EQ(view->getContentSize(), engine::Size(110, 60));
    // The content is 110 shorter than the view, so it has to be raised by 110 for its upper edge
    // to meet the view's.
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 170 - 60) << "opened on the top";
    EXPECT_NE(findByText("丙", view), nullptr);
    EXPECT_TRUE(item("m_btnCustodian")->isEnabled());

    // The countdown: a second of game time, twice as fast at double speed; nothing at scale 0.
    EXPECT_EQ(CustodianDetailScene::countDown(3723000, 1.f, 1.f), 3722000);
    // Game time is divided by the speed: one second at double speed is 500 ms of real time, and
    // 3723000 - 500 is 3722500.
    EXPECT_EQ(CustodianDetailScene::countDown(3723000, 1.f, 2.f), 3722500);
    // A scale of 0 cannot be divided by, so the time is left as it was.
    EXPECT_EQ(CustodianDetailScene::countDown(3723000, 1.f, 0.f), 3723000);
    // Less than a second is left, so the result stops at 0 and does not become -500.
    EXPECT_EQ(CustodianDetailScene::countDown(500, 1.f, 1.f), 0);
    EXPECT_EQ(CustodianDetailScene::countDown(0, 1.f, 1.f), 0);
    EXPECT_EQ(CustodianDetailScene::countdownText(0), "00:00:00");
    // Two seconds of game time: two ticks, or three when the first fell right after the screen was built.
    stepSeconds(2.05);
    const std::int64_t left = detail()->getTimeLeft();
    // From 3723000, two ticks leave 3721000 and three leave 3720000. Both are accepted.
    EXPECT_GE(left, 3723000 - 3000);
    EXPECT_LE(left, 3723000 - 2000);
    EXPECT_EQ(labelText("m_lblTime"), CustodianDetailScene::countdownText(left));
}

// The two cases are turned away differently. On the player's own refining the button stays open
// and the press is answered with an alert, while on one the player already guards the button is
// locked.
TEST_F(CustodianDetailTest, ThePlayersOwnRefiningAndOwnGuardianship) {
    open(1000001, 1000, {}, kName);
    EXPECT_TRUE(findByName("m_lblMessage")->isVisible());
    EXPECT_FALSE(findByName("m_lblGet")->isVisible());
    EXPECT_FALSE(findByName("m_lblGetName")->isVisible());
    tap(item("m_btnCustodian"));
    // The two blanks at the end belong to the text, and the comparison is exact.
    EXPECT_THAT(dialogMessages(), ElementsAre("不能为自己护法！  "));
    EXPECT_THAT(requests(), IsEmpty());

    open(1000001, 1000, {"甲", kName});
    EXPECT_FALSE(item("m_btnCustodian")->isEnabled()) << "already guarding";
}

// Each case breaks its own condition and all those after it, so the single alert shows which check
// comes first. The first case fails on all four counts, the last only on the number of guardians.
TEST_F(CustodianDetailTest, GuardingIsCheckedInOrder) {
    struct Case {
        const char* what;
        std::uint32_t houseLevel;
        const char* owner;
        std::uint8_t left;
        int guardians;
        const char* alert;
    } cases[] = {
        // Formula 1000002 asks for a refining house of level 10.
        {"the refining house too low", 9, kName, 0, 8, "当前主城等级不够，请升级你的主城等级！ "},
        {"the player's own", 10, kName, 0, 8, "不能为自己护法！  "},
        {"no guards left today", 10, "乙", 0, 8, "今日护法次数已用尽！  "},
        {"eight guardians", 10, "乙", 1, 8, "护法人数已满！  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setBuildingLevel(c.houseLevel);
        guardsLeft(c.left);
        std::vector<std::string> guardians;
        // The names run from 甲0 to 甲7. None is the player's, which would bring in the lock for a
        // player who already guards.
        for (int i = 0; i < c.guardians; ++i) guardians.push_back("甲" + std::to_string(i));
        open(1000002, 1000, guardians, c.owner);
        // Press it as the menu does, whatever the lock.
        detail()->pressedButton(item("m_btnCustodian"));
        EXPECT_THAT(dialogMessages(), ElementsAre(c.alert));
        EXPECT_THAT(requests(), IsEmpty());
    }
    // The lower limit that still passes: one guard left, the house at exactly level 10 and a seat
    // free.
    guardsLeft(1);
    // An owner's name of 40 letters is cut to 36, because the last of the 37 bytes ends the text.
    open(1000002, 1000, {"甲"}, std::string(40, 'x'));
    tap(item("m_btnCustodian"));
    EXPECT_THAT(requests(), ElementsAre(guardRequest(std::string(36, 'x'))));
    // The header's 10 bytes and the 37 of the name, sent whole even when it is empty.
    EXPECT_EQ(guardRequest("").size(), 47u);
    EXPECT_TRUE(loadingShown());
}

// All cases share one screen, so success has to be last: closing its alert leaves the screen. An
// answer ends the request, which is why the button is pressed again in each case.
TEST_F(CustodianDetailTest, TheGuardsAnswer) {
    struct Case {
        std::uint32_t result;
        const char* alert;
    } cases[] = {
        {NPC_HANDLE_FULL, "护法人数已满"},
        {NPC_HANDLE_NOT_FOUND, "找不到该用户"},
        {1, "用户加载出错"},
        {NPC_HANDLE_SUCCESS, "护法开始！"},
    };
    open(1000001, 1000, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alert);
        stepSeconds(0.5);
        tap(item("m_btnCustodian"));
        ASSERT_THAT(requests(), ElementsAre(guardRequest("乙")));
        // Lifts the loading dialog without ending the guard request, which waits for a result of
        // its own operation.
        reply(NPC_HANDLE_REFINE, NPC_HANDLE_SUCCESS);  // another operation: only the overlay goes
        EXPECT_TRUE(detail()->isGuardOut());
        reply(NPC_HANDLE_HELP_COMPOSE, c.result, 1);  // short: dropped
        EXPECT_TRUE(detail()->isGuardOut());
        reply(NPC_HANDLE_HELP_COMPOSE, c.result);
        EXPECT_FALSE(loadingShown());
        EXPECT_THAT(dialogMessages(), ElementsAre(c.alert));
        // Holds for success too: the guard has begun, but the screen changes only once the alert
        // is closed.
        EXPECT_EQ(runningScreen(), "CustodianDetailScene");
        tap(dialogs()[0]->getButton(0));
    }
    EXPECT_TRUE(awaitScreen("CustodianScene")) << "the start's alert leads back to the list";
}

// The detail is reached here from another list than CustodianScene, so the owner's name must be
// handed over by this way in as well. The final guard request proves it, since it is built from
// that name.
TEST_F(CustodianDetailTest, TheRefiningHousesCustodianPageOpensItWithARowsRecordAndOwner) {
    runScreen("MyCustodianScene");
    push(page(1, {entry("乙", 1)}));
    tap(item("m_btnList[0]"));
    EXPECT_THAT(requests(), ElementsAre(lookUp("乙")));
    push(record(1000001, 3723000, {"甲"}));
    ASSERT_TRUE(awaitScreen("CustodianDetailScene"));
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(detail()->getOwner(), "乙");
    EXPECT_EQ(detail()->getGuardianCount(), 1);
    // Leaves room for one tick of 1000 ms between the opening and this check.
    EXPECT_GT(detail()->getTimeLeft(), 3723000 - 2000) << "the record's time left";
    stepSeconds(0.5);
    tap(item("m_btnCustodian"));
    EXPECT_THAT(requests(), ElementsAre(guardRequest("乙"))) << "the owner handed over is the one guarded";
}

TEST_F(CustodianDetailTest, WithoutAnOwnersNameOrARecipeRowItCannotGuard) {
    // No recipe has the id 4242, so the reward reads as 0 and the icon places stay empty. The
    // refining still opens and can be left as usual.
    open(4242, 1000, {}, "");
    EXPECT_FALSE(item("m_btnCustodian")->isEnabled());
    EXPECT_EQ(labelText("m_lblGetName"), "0银两");
    EXPECT_EQ(findByName("m_spSmall[0]")->getChildrenCount(), 0u);
    EXPECT_EQ(findByName("m_spMaterial[0]")->getChildrenCount(), 0u);
    pressBack();
    EXPECT_TRUE(awaitScreen("CustodianScene"));
}

}  // namespace
