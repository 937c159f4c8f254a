// The custodian page: the list of running refinings read within its length,
// the rows it fills, and the look-ups it routes by the one it sent.

#include "Scenes/Pets/MyCustodianScene.h"
#include "scenes/Pets/PetsFixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Where a record went: the own refining's screen or another player's.
class RoutedRefining : public engine::Layer, public RefiningDetailScreen {
public:
    std::string getClassName() const override { return "OgreDetailScene"; }
    void setOgreInfo(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO info) override {
        // The prefix "own" tells this screen's entries from the other's, which begin with the
        // owner's name; the formula id after it shows which record arrived.
        handed.push_back("own " + std::to_string(info.formulaId));
    }
    // Static because the registry builds the screens itself, so a test has no instance to ask. It
    // outlives a test, which is why SetUp clears it.
    static inline std::vector<std::string> handed;
};
class RoutedCustodian : public engine::Layer, public CustodianDetailScreen {
public:
    std::string getClassName() const override { return "CustodianDetailScene"; }
    void setCustodianInfo(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO info,
                          const std::string& owner) override {
        // Writes to the same list as the own screen, so one comparison checks both the target and
        // the order of the records handed over.
        RoutedRefining::handed.push_back(owner + " " + std::to_string(info.formulaId));
    }
};

// Fixture that plays the server for the page: open() starts it and takes its list request, list()
// and record() build the bodies to send back, and row() reads what a row then shows. The two
// screens a record can lead to are replaced by layers that note what they were handed.
class MyCustodianSceneTest : public PetsTest {
protected:
    void SetUp() override {
        PetsTest::SetUp();
        RoutedRefining::handed.clear();
        // Three uses left of eight give the "3 / 8" of the count label.
        changeAvatar([](SAvatarInfoToClient& a) { a.helpingUsesLeft = 3; });
        install<RoutedRefining>("OgreDetailScene");
        install<RoutedCustodian>("CustodianDetailScene");
    }
    template <class Screen>
    static void install(const char* name) {
        // The function captures nothing, since the layer's type is a template argument; the
        // registry can keep it and run it long after install() has returned.
        SceneRegistry::add(name, [] {
            engine::Scene* scene = engine::Scene::create();
            scene->addChild(engine::createAutoreleased<Screen>());
            return scene;
        });
    }
    MyCustodianScene* open() {
        // Takes the bodies sent so far, so that the check below sees just the request made by the
        // opening page.
        newBodies();
        runScreen("MyCustodianScene");
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_THAT(newBodies(1), ElementsAre(game(21, 42).bytes()));
        return screen<MyCustodianScene>();
    }
    // A list of n entries, each "主人i" at level 20 + i; `blank` entries have present 0.
    static Bytes list(std::size_t announced, std::size_t sent, std::vector<std::size_t> blank = {}) {
        // The announced count is separate from the entries written, so a body can claim more than
        // it carries. It travels in one byte, so 255 is the highest claim.
        Body body = game(21, 49).u8(static_cast<std::uint8_t>(announced)).u16(1);
        for (std::size_t i = 0; i < sent; ++i) {
            const bool empty = std::find(blank.begin(), blank.end(), i) != blank.end();
            // An entry takes 52 bytes: 4 for the present field, 37 for the name, 2 for the level,
            // 8 for the time and 1 for the custodians. A blank one still has its name, level and
            // time, so its row can stay empty only because of the present field.
            body.u32(empty ? 0 : 1)
                .text("主人" + std::to_string(i), 37)
                .u16(static_cast<std::uint16_t>(20 + i))
                .i64(5400000)
                .u8(static_cast<std::uint8_t>(i % 9));
        }
        return body.bytes();
    }
    // The answer to a look-up: the formula, a minute left and eight empty custodian names. It
    // carries no owner, so the page has to remember whom it asked about.
    static Bytes record(std::uint32_t formula) {
        Body body = game(21, 50).u32(formula).i64(60000);
        for (int seat = 0; seat < 8; ++seat) body.text("", 37);
        return body.bytes();
    }
    // Joins the three labels of a row with bars and adds " off" when its button is disabled; an
    // empty row therefore reads "|| off".
    std::string row(int i) const {
        return findByName<coreframework::CFLabelStroke>("m_lblName[" + std::to_string(i) + "]")->getString() + "|" +
               findByName<coreframework::CFLabelStroke>("m_lblPerson[" + std::to_string(i) + "]")->getString() + "|" +
               findByName<coreframework::CFLabelStroke>("m_lblTime[" + std::to_string(i) + "]")->getString() +
               (item("m_btnList[" + std::to_string(i) + "]")->isEnabled() ? "" : " off");
    }
};

TEST_F(MyCustodianSceneTest, TheListFillsItsRowsUpToEightWithBlankEntriesLeftEmpty) {
    open();
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(findByName<coreframework::CFLabelStroke>("m_lblCount")->getString(), "今日剩余次数：3 / 8");
    EXPECT_EQ(row(0), "|| off");

    // Entry 1 is blank but keeps its place: entry 2 is expected in row 2, not moved up. The time
    // of 5400000 ms is 90 minutes, shown as 01:30.
    serverSends(*m_game, list(3, 3, {1}));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(row(0), "主人0 LV 20|护法人数：0/8|01:30");
    EXPECT_EQ(row(1), "|| off") << "a blank entry between two";
    EXPECT_EQ(row(2), "主人2 LV 22|护法人数：2/8|01:30");
    EXPECT_EQ(row(3), "|| off");
    // Ten entries would fill row 3 if this second list were taken.
    serverSends(*m_game, list(10, 10));
    EXPECT_EQ(row(3), "|| off") << "the list is asked once and taken once";

    // Ten entries: the first eight, and the over-length line.
    MyCustodianScene* s = open();
    serverSends(*m_game, list(10, 10));
    EXPECT_TRUE(
        loggedContaining("MyCustodianScene::updateListInfo Message struct num is bigger than CUSTODIAN_INFO_NUM: 10"));
    EXPECT_EQ(row(7), "主人7 LV 27|护法人数：7/8|01:30");
    // Index 7 is the last of the eight entries kept; entries 8 and 9 of the body have no row.
    EXPECT_EQ(recordText(s->getEntry(7).name), "主人7");

    // None: the rows stay empty, the table as it was.
    open();
    serverSends(*m_game, list(0, 0));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(row(0), "|| off");

    EXPECT_EQ(MyCustodianScene::timeText(5400000), "01:30");
    // 360000000 ms is 100 hours: the hours are neither wrapped at a day nor cut to two digits. A
    // negative time counts as none.
    EXPECT_EQ(MyCustodianScene::timeText(360000000), "100:00");
    EXPECT_EQ(MyCustodianScene::timeText(-1), "00:00");
}

TEST_F(MyCustodianSceneTest, AListShorterThanItsEntriesIsDroppedWhole) {
    MyCustodianScene* s = open();
    Bytes cut = list(3, 3);
    // One byte less cuts the end of the third entry. The two whole entries before it must not be
    // shown either.
    cut.pop_back();
    serverSends(*m_game, cut);
    EXPECT_TRUE(loggedContaining("MyCustodianScene: refining list of 168 bytes dropped"));
    // 255 entries would need 13260 bytes and only 104 follow, so the count has to be checked
    // against the length before any entry is read.
    serverSends(*m_game, list(255, 2));
    EXPECT_TRUE(loadingShown());
    // A dropped body does not use up the request. The list is still awaited, which is why the
    // whole one sent next is taken.
    EXPECT_TRUE(s->isListOut());
    EXPECT_EQ(row(0), "|| off");
    serverSends(*m_game, list(2, 2));
    EXPECT_EQ(row(1), "主人1 LV 21|护法人数：1/8|01:30");
}

TEST_F(MyCustodianSceneTest, EachRecordGoesWhereItsLookUpAsked) {
    MyCustodianScene* s = open();
    serverSends(*m_game, list(2, 2));
    // An unasked record goes nowhere.
    serverSends(*m_game, record(1000002));
    // Long enough for a change of screen to show, had the record caused one.
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "MyCustodianScene");

    // The own look-up, then a row's: the row's answer is the row's owner's,
    // not the player's own.
    tap(item("m_btnOgre"));
    // The own look-up is the same message as a row's, with the player's name in it. The kind of
    // search kept by the page is what tells the answers apart.
    EXPECT_THAT(newBodies(1), ElementsAre(game(21, 41).text(kName, 37).bytes()));
    EXPECT_EQ(s->getSearch(), MyCustodianScene::Search::Own);
    // Result 6 of operation 12 is read by the search that is out: for the own one it leads to the
    // formula list, for a row it gives a dialog and the page stays.
    answer(12, 6);
    ASSERT_TRUE(awaitScreen("OgreFormulaScene")) << "no own refining runs";

    s = open();
    serverSends(*m_game, list(2, 2));
    stepSeconds(0.3);  // the loading dialog fades out
    tap(item("m_btnOgre"));
    newBodies(1);
    serverSends(*m_game, record(1000001));
    ASSERT_TRUE(awaitScreen("OgreDetailScene"));

    s = open();
    serverSends(*m_game, list(2, 2));
    stepSeconds(0.3);
    tap(item("m_btnList[1]"));
    EXPECT_THAT(newBodies(1), ElementsAre(game(21, 41).text("主人1", 37).bytes()));
    EXPECT_TRUE(loggedContaining("主人1"));
    answer(12, 6);
    EXPECT_THAT(dialogMessages(), ElementsAre("找不到该用户"));
    // The failed look-up leaves its row selected; the next tap has to replace it, or the record
    // would go out under the wrong owner.
    EXPECT_EQ(s->getSelectedRow(), 1);
    for (coreframework::CFDialog* d : dialogs()) d->dismiss(0, false);
    stepSeconds(0.3);
    tap(item("m_btnList[0]"));
    newBodies(1);
    serverSends(*m_game, record(1000003));
    ASSERT_TRUE(awaitScreen("CustodianDetailScene"));
    // Two entries for four look-ups and one unasked record: the failed look-ups and record 1000002
    // handed nothing on, and the owner's name comes from row 0, the one tapped last.
    EXPECT_THAT(RoutedRefining::handed, ElementsAre("own 1000001", "主人0 1000003"));
}

TEST_F(MyCustodianSceneTest, ResultsOfTheListAndTheLookUpAreWordedAndOthersIgnored) {
    struct Case {
        std::uint32_t operation, result;
        // A null dialog means that the result just ends the loading, without a word to the player.
        const char* dialog;
    } cases[] = {{13, 0, nullptr}, {13, 5, "已经到最后一页！"}, {13, 1, "页数加载出错"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        open();
        // A look-up's result while only the list is awaited must not end the list's loading.
        answer(12, 6);
        EXPECT_TRUE(loadingShown()) << "no look-up is out";
        answer(c.operation, c.result);
        EXPECT_FALSE(loadingShown());
        if (c.dialog)
            EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
        else
            EXPECT_THAT(dialogMessages(), IsEmpty());
        // Closes this round's dialog, so that the next round finds only its own.
        for (coreframework::CFDialog* d : dialogs()) d->dismiss(0, false);
    }
    open();
    serverSends(*m_game, list(1, 1));
    stepSeconds(0.3);
    tap(item("m_btnList[0]"));
    newBodies(1);
    // Result 3 gets the general wording, unlike result 6, which says that the user was not found.
    answer(12, 3);
    EXPECT_THAT(dialogMessages(), ElementsAre("用户加载出错"));
}

TEST_F(MyCustodianSceneTest, TheListOfAllRefiningsTakesTheScreenOffTheNetworkAtOnce) {
    // The custodians' feature opens with the refining house's level 10.
    MyCustodianScene* s = open();
    EXPECT_FALSE(item("m_btnCompose")->isEnabled());
    setBuildingLevel(10);
    s = open();
    ASSERT_NE(s, nullptr);
    answer(13, 0);  // no list: the loading dialog goes
    stepSeconds(0.3);
    tap(item("m_btnCompose"));
    // Sent right after the tap, before the next screen is awaited, so it arrives while this page
    // is still there to be read.
    serverSends(*m_game, list(2, 2));
    EXPECT_EQ(row(0), "|| off") << "the list meant for the next screen does not reach this one";
    EXPECT_TRUE(awaitScreen("CustodianScene"));
}

TEST_F(MyCustodianSceneTest, TheBackKeyGoesToTheTown) {
    open();
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
