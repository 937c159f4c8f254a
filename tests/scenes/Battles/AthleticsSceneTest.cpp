// The arena against a scripted peer: the ladder and its rows, the names as
// they are cut, the choice of a row and the checks before a challenge, the
// challenge's battle, the purchases and their questions, the counters, the
// top ten and the answers it must not take.
#include <cstring>

#include "Scenes/Battles/AthleticsScene.h"
#include "Widgets/GoldTipsDialog.h"
#include "Widgets/WidgetScreens.h"
#include "scenes/Battles/FightFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Takes the place of the battle scene, so leaving for a battle needs no real one. The class name
// is the one awaitScreen waits for, and setBackground just records the path.
class ArenaBattle : public engine::Layer, public BattleScreen {
public:
    std::string getClassName() const override { return "BattleScene"; }
    void setBackground(const std::string& path) override { backgrounds.push_back(path); }
    // Static because the registry's function creates the scene and no test holds the object; it
    // therefore outlives a test and is cleared in SetUp and TearDown.
    static inline std::vector<std::string> backgrounds;
};

// One ladder entry as sent: 8 bytes of id, a 37-byte name field, 1 byte of level and 2 of rank, 48
// in all.
struct Entry {
    std::int64_t id;
    std::string name;
    std::uint8_t level;
    std::uint16_t rank;
};

class AthleticsSceneTest : public FightTest {
protected:
    static constexpr std::int64_t kSelf = 10001;

    void SetUp() override {
        FightTest::SetUp();
        writeConfig(m_peer.port(), "<key>ATHLETICS_BG</key><string>bg/arena</string>");
        ArenaBattle::backgrounds.clear();
        SceneRegistry::add("BattleScene", [] {
            engine::Scene* scene = engine::Scene::create();
            scene->addChild(engine::createAutoreleased<ArenaBattle>());
            return scene;
        });
        GlobalData* data = GlobalData::sharedData();
        data->setAccountID(kSelf);
        data->clearAthleticsInfo();
        // Five challenges and no cooldown pass both checks before a challenge, so a test that
        // wants one of them to fail has to change the store itself.
        changeAvatar([](SAvatarInfoToClient& a) { a.arenaChallengesLeft = 5; });
        setCooldown(0);
        connectGame();
    }
    void TearDown() override {
        GlobalData::sharedData()->clearAthleticsInfo();
        ArenaBattle::backgrounds.clear();
        FightTest::TearDown();
    }

    static void setCooldown(std::uint32_t seconds) {
        // Read, changed and written back as a whole, so the other cooldown fields keep their
        // values.
        SAvatarCDInfoToClient cd = GlobalData::sharedData()->getAvatarCDInfo();
        cd.arenaCooldown = seconds;
        GlobalData::sharedData()->setAvatarCDInfo(cd);
    }
    static void setStones(std::uint32_t stones) {
        SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
        // Gift gold is set to 0 so that bought gold alone makes up the player's stones; the price
        // test needs totals of exactly the price and one less.
        account.giftGold = 0;
        account.boughtGold = stones;
        GlobalData::sharedData()->setAccountInfo(account);
    }
    AthleticsScene* runArena() {
        runScreen("AthleticsScene");
        return screen<AthleticsScene>();
    }
    // A ladder message: the count given (the entries' number unless told), then the entries.
    static Body ladder(std::uint8_t id, const std::vector<Entry>& entries, int count = -1) {
        // A count of its own lets a test announce more entries than the body holds, such as 6 with
        // 2. Id 1 is the arena's ladder, id 9 the top ten.
        Body body = game(29, id);
        body.u8(static_cast<std::uint8_t>(count < 0 ? entries.size() : static_cast<std::size_t>(count)));
        for (const Entry& e : entries) body.i64(e.id).text(e.name, 37).u8(e.level).u16(e.rank);
        return body;
    }
    // The player at rank 9 and the five above, the player first.
    static std::vector<Entry> sixAround() {
        // Entry k lands in row 5 - k, so the player stands in row 5 and rank 4 in row 0.
        return {{kSelf, "云中客", 14, 9},       {900000008, "牧童", 2, 8},      {900000007, "小书童", 6, 7},
                {900000006, "山中樵夫", 12, 6}, {900000005, "东海渔翁", 18, 5}, {900000004, "青丘狐", 24, 4}};
    }
    // Opens the arena and answers its ladder request.
    AthleticsScene* arenaWith(const std::vector<Entry>& entries) {
        AthleticsScene* s = runArena();
        // Waits for the ladder request and takes it off the list. The answer must come after it,
        // since the screen drops a ladder it did not ask for, and later newBodies calls then start
        // with what follows.
        newBodies(1);
        serverSends(*m_game, ladder(1, entries));
        // The loading dialog fades out before the rows take touches.
        stepSeconds(0.3);
        return s;
    }
    // The peer answers; frames run until the loading dialog has faded and the screen takes touches again.
    void answer(const Bytes& body) {
        serverSends(*m_game, body);
        stepSeconds(0.3);
    }
    std::string row(const char* what, int k) const {
        return labelText(std::string("m_lbl") + what + "[" + std::to_string(k) + "]");
    }
    engine::MenuItem* rowButton(int k) const { return item("m_btnSort[" + std::to_string(k) + "]"); }
    // Fails the test unless exactly one dialog is open. It still returns the first of several, and
    // null when there is none, so the result can be null.
    coreframework::CFDialog* onlyDialog() const {
        const std::vector<coreframework::CFDialog*> shown = dialogs();
        EXPECT_EQ(shown.size(), 1u);
        return shown.empty() ? nullptr : shown.front();
    }
    void closeDialog() {
        // Button 0 declines or closes; button 1, where a question has one, is the yes. The half
        // second lets the dialog go before the next tap.
        if (coreframework::CFDialog* d = onlyDialog()) tap(d->getButton(0));
        stepSeconds(0.5);
    }
};

TEST_F(AthleticsSceneTest, AfterLoadingTheKeptLadderShowsTheLadderIsAskedForAndTheSnapshotTaken) {
    GlobalData* data = GlobalData::sharedData();
    // The store holds a ladder before the screen opens, as after an earlier visit; the rows must
    // show it while the request is still unanswered.
    for (const Entry& e : sixAround()) {
        sDaysBitAckListStrToClient kept{};
        kept.accountId = e.id;
        setRecordText(kept.name, e.name);
        kept.rank = e.rank;
        data->addAthleticsInfo(kept);
    }
    // Both are set to what the screen has to change: the flag must turn false and the emptied
    // formation cache must be filled again.
    data->setIsMainLineBattle(true);
    data->clearNPCBattleCache();
    runArena();
    EXPECT_THAT(newBodies(1), ElementsAre(Body(29, 0).zeros(8).bytes()));
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(row("Name", 5), "云中客") << "the previous visit's list until the answer";
    EXPECT_EQ(row("Name", 0), "青丘狐");
    EXPECT_FALSE(data->getIsMainLineBattle());
    EXPECT_EQ(data->getNPCBattleCache(1).npctype, kPet) << "the formation as it was before the battle";
    EXPECT_FALSE(item("m_btnChallenge")->isEnabled());
    // The tag is the entry's index: row 5 has tag 0, the player's own entry, and row 0 has tag 5.
    for (int k = 0; k < AthleticsScene::kRows; ++k) EXPECT_EQ(rowButton(k)->getTag(), 5 - k);
}

TEST_F(AthleticsSceneTest, TheLadderFillsTheLastRowsAndUsesNoMoreThanSixEntries) {
    // Entries 0, 1 and 2 go to rows 5, 4 and 3. Rows 0 to 2 stay empty, with account id 0, and
    // their disabled buttons keep them from being chosen.
    const std::vector<Entry> three = {
        {kSelf, "云中客", 14, 3}, {900000002, "剑无名", 36, 2}, {900000001, "紫霞仙子", 40, 1}};
    AthleticsScene* s = arenaWith(three);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(row("Name", 5), "云中客");
    EXPECT_EQ(row("Sort", 5), "3");
    EXPECT_EQ(row("Level", 5), "LV: 14");
    EXPECT_EQ(row("Name", 3), "紫霞仙子");
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(row("Name", k), "") << k;
        EXPECT_FALSE(rowButton(k)->isEnabled()) << k;
        EXPECT_EQ(s->getRowAccountID(k), 0) << k;
    }
    for (int k = 3; k < 6; ++k) EXPECT_TRUE(rowButton(k)->isEnabled()) << k;
    EXPECT_EQ(labelText("m_lblRanking"), "3");

    // Nine announced and held: the first six, and nothing written past them.
    std::vector<Entry> nine = sixAround();
    for (std::uint16_t r = 3; r >= 1; --r) nine.push_back({900000000 + r, "高手", 40, r});
    // Opened anew, because a screen that has had its answer takes no second ladder.
    runArena();
    newBodies(1);
    serverSends(*m_game, ladder(1, nine));
    EXPECT_TRUE(loggedContaining("AthleticsScene: 6 of 9 ladder entries used"));
    EXPECT_EQ(GlobalData::sharedData()->getAthleticsList().size(), 6u);
    EXPECT_EQ(row("Name", 0), "青丘狐");
    EXPECT_EQ(row("Name", 5), "云中客");
}

TEST_F(AthleticsSceneTest, ACountBeyondTheBytesTakesOnlyTheEntriesHeldAndAShortLadderIsDropped) {
    AthleticsScene* s = runArena();
    newBodies(1);
    // Ten bytes and no count byte. Dropping it leaves the request open, which is why the ladder
    // sent next is accepted.
    serverSends(*m_game, game(29, 1));
    EXPECT_TRUE(loggedContaining("AthleticsScene: ladder of 10 bytes dropped"));
    EXPECT_TRUE(loadingShown()) << "still waiting";
    const std::vector<Entry> two = {{kSelf, "云中客", 14, 2}, {900000001, "紫霞仙子", 40, 1}};
    // Six announced, two held: the smaller number wins, so row 4 gets entry 1 and row 3 stays
    // empty.
    serverSends(*m_game, ladder(1, two, 6));
    EXPECT_TRUE(loggedContaining("AthleticsScene: 2 of 6 ladder entries used (the message holds 2)"));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(s->getRowAccountID(4), 900000001);
    EXPECT_EQ(s->getRowAccountID(3), 0);
    // A ladder nobody asked for is not taken.
    serverSends(*m_game, ladder(1, sixAround()));
    stepFrames(2);
    EXPECT_EQ(s->getRowAccountID(0), 0);
}

TEST_F(AthleticsSceneTest, NamesAreCutAtACountOfTwelveWithinTheirField) {
    // An ASCII character counts one and a CJK character two. A name that reaches twelve is cut
    // there and gets the dots even if nothing is lost: six CJK characters make 12 and get them,
    // five and an "a" make 11 and do not.
    const std::string cjk = "青龙白虎朱雀玄武";  // three bytes a character
    const struct {
        const char* what;
        std::string field;
        std::string shown;
    } cases[] = {
        {"eleven ASCII", "abcdefghijk", "abcdefghijk"},
        {"twelve ASCII", "abcdefghijkl", "abcdefghijkl..."},
        {"thirteen ASCII", "abcdefghijklm", "abcdefghijkl..."},
        {"five CJK", cjk.substr(0, 15), cjk.substr(0, 15)},
        {"six CJK", cjk.substr(0, 18), cjk.substr(0, 18) + "..."},
        {"eight CJK", cjk, cjk.substr(0, 18) + "..."},
        {"CJK then ASCII to eleven", cjk.substr(0, 15) + "a", cjk.substr(0, 15) + "a"},
        {"a field without its 0", std::string(37, 'x'), std::string(12, 'x') + "..."},
        {"a character cut by the name's end", "abc\xe9\x9d", "abc"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        char field[37] = {};
        // At most 37 bytes are copied into a zeroed field. Shorter names thus end in a 0, while
        // the 37 x's fill the field, and the cut has to stop at its size.
        std::memcpy(field, c.field.data(), std::min<std::size_t>(c.field.size(), sizeof field));
        EXPECT_EQ(AthleticsScene::cutName(field, sizeof field), c.shown) << c.what;
    }
}

TEST_F(AthleticsSceneTest, ThePlayersRowItsRankAndTheRewardOfThatRank) {
    std::vector<Entry> ladderOf = sixAround();
    ladderOf[0].rank = 2;  // Arena.txt row 2: 400 silver and 8 souls a main-city level (10)
    arenaWith(ladderOf);
    auto* own = findByName<coreframework::CFLabelStroke>("m_lblName[5]");
    ASSERT_NE(own, nullptr);
    // The colour marks the player's own row; row 4 is checked as one without it.
    EXPECT_EQ(own->getColor(), engine::Color3B(125, 255, 255));
    EXPECT_NE(findByName<coreframework::CFLabelStroke>("m_lblName[4]")->getColor(), engine::Color3B(125, 255, 255));
    EXPECT_EQ(labelText("m_lblRanking"), "2");
    EXPECT_EQ(labelText("m_lblReward"), "4000银两\n80武魂");
    EXPECT_EQ(findByName("m_spIcon")->getChildrenCount(), 1u) << "the portrait";

    // Not ranked: "---", the rank beyond 299, and no reward (the label as the loading left it).
    ladderOf[0].rank = 0;
    // The ladder kept from the first run is removed, so that rank 2 and its reward cannot come
    // back from it.
    GlobalData::sharedData()->clearAthleticsInfo();
    runArena();
    newBodies(1);
    serverSends(*m_game, ladder(1, ladderOf));
    EXPECT_EQ(row("Sort", 5), "---");
    EXPECT_EQ(labelText("m_lblRanking"), "299名以外　");
    EXPECT_EQ(labelText("m_lblReward"), "");
}

TEST_F(AthleticsSceneTest, TheRowsWorkAsARadioGroupAndTheChoiceEnablesTheChallenge) {
    AthleticsScene* s = arenaWith(sixAround());
    tap(rowButton(4));  // tag 1: entry 1
    EXPECT_EQ(s->getSelectedID(), 900000008);
    // The chosen button is disabled while it is selected, so a second tap on it does nothing, and
    // choosing another row enables it again.
    EXPECT_FALSE(rowButton(4)->isEnabled());
    EXPECT_TRUE(rowButton(4)->isSelected());
    EXPECT_TRUE(item("m_btnChallenge")->isEnabled());
    tap(rowButton(0));  // tag 5: entry 5
    EXPECT_EQ(s->getSelectedID(), 900000004);
    EXPECT_TRUE(rowButton(4)->isEnabled());
    EXPECT_FALSE(rowButton(4)->isSelected());
    EXPECT_FALSE(rowButton(0)->isEnabled());
}

TEST_F(AthleticsSceneTest, TheChecksBeforeAChallengeComeInOrder) {
    AthleticsScene* s = arenaWith(sixAround());
    newBodies();
    // All three checks fail at first: own row, cooldown 30 and no challenges left. The message
    // that appears shows which is tested first; each cause is then removed to reach the next.
    tap(rowButton(5));  // the player's own row
    setCooldown(30);
    changeAvatar([](SAvatarInfoToClient& a) { a.arenaChallengesLeft = 0; });
    tap(item("m_btnChallenge"));
    EXPECT_THAT(dialogMessages(), ElementsAre("不能挑战自己"));
    closeDialog();
    tap(rowButton(4));
    tap(item("m_btnChallenge"));
    EXPECT_THAT(dialogMessages(), ElementsAre("请等待冷却时间结束后挑战"));
    closeDialog();
    setCooldown(0);
    tap(item("m_btnChallenge"));
    EXPECT_THAT(dialogMessages(), ElementsAre("挑战次数不足"));
    closeDialog();
    EXPECT_THAT(newBodies(), IsEmpty());
    changeAvatar([](SAvatarInfoToClient& a) { a.arenaChallengesLeft = 1; });
    tap(item("m_btnChallenge"));
    EXPECT_THAT(newBodies(1), ElementsAre(Body(29, 2).zeros(8).i64(900000008).bytes()));
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(s->getSelectedID(), 900000008);
}

TEST_F(AthleticsSceneTest, AnAcceptedChallengeAsksItsRecordAndItsEndLeavesForTheBattle) {
    arenaWith(sixAround());
    // A record end counts only after an accepted challenge, and an acceptance only after a
    // request. Both come here without one, and the screen has to stay and send nothing.
    serverSends(*m_game, game(22, 6));
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "AthleticsScene") << "a record end with no challenge out";
    serverSends(*m_game, game(29, 3).u8(0));
    EXPECT_THAT(newBodies(), IsEmpty()) << "an answer nobody asked for";

    tap(rowButton(4));
    tap(item("m_btnChallenge"));
    newBodies(1);
    // Without its result byte the answer is dropped and the challenge stays out, so the 0 sent
    // next is accepted and makes the screen ask for the record.
    serverSends(*m_game, game(29, 3));
    EXPECT_TRUE(loggedContaining("AthleticsScene: challenge answer of 10 bytes dropped"));
    serverSends(*m_game, game(29, 3).u8(0));
    EXPECT_THAT(newBodies(1), ElementsAre(Body(22, 2).zeros(8).bytes()));
    EXPECT_TRUE(loadingShown()) << "until the record is complete";
    serverSends(*m_game, game(22, 6));
    EXPECT_FALSE(loadingShown());
    ASSERT_TRUE(awaitScreen("BattleScene"));
    EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), 4294967295u) << "-1, the arena";
    EXPECT_THAT(ArenaBattle::backgrounds, ElementsAre("bg/arena"));
    // The screen that was left must not remain the manager's delegate.
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
}

TEST_F(AthleticsSceneTest, ARefusedChallengeTellsItAndKeepsTheChoice) {
    AthleticsScene* s = arenaWith(sixAround());
    tap(rowButton(4));
    tap(item("m_btnChallenge"));
    newBodies(1);
    // Result 1 refuses. No record is asked for, and the record end sent below finds nothing to
    // finish, so the screen stays.
    serverSends(*m_game, game(29, 3).u8(1));
    EXPECT_FALSE(loadingShown());
    coreframework::CFDialog* dialog = onlyDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTitleLabel()->getString(), "提示");
    EXPECT_EQ(dialog->getMessageLabel()->getString(), "MSG_CLIENT2GAME_DAYSBIT_GAME_NOTIFY_CLIENT_DAYSBIT_BATTLE错误");
    EXPECT_EQ(s->getSelectedID(), 900000008);
    EXPECT_THAT(newBodies(), IsEmpty());
    serverSends(*m_game, game(22, 6));
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "AthleticsScene");
}

TEST_F(AthleticsSceneTest, PricesAndTheirQuestions) {
    struct Case {
        const char* what;
        std::uint8_t left;
        std::uint32_t cooldown;
        const char* button;
        std::uint32_t price;
        // Tag 2 is the question for a bought challenge, tag 3 the one for clearing the cooldown;
        // tag 1 is the recharge question.
        int tag;
        Bytes sent;
    };
    // A challenge costs 20 stones for each one missing from 20: none left gives 20 * 20 = 400, 19
    // left gives 20. The cooldown costs one stone a started minute: 61 s make 2, 60 s make 1.
    const std::vector<Case> cases = {
        {"none left", 0, 0, "m_btnAdd", 400, 2, Body(29, 6).zeros(8)},
        {"19 left", 19, 0, "m_btnAdd", 20, 2, Body(29, 6).zeros(8)},
        {"61 s", 5, 61, "m_btnRefresh", 2, 3, Body(29, 4).zeros(8)},
        {"60 s", 5, 60, "m_btnRefresh", 1, 3, Body(29, 4).zeros(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        changeAvatar([&c](SAvatarInfoToClient& a) { a.arenaChallengesLeft = c.left; });
        setCooldown(c.cooldown);
        arenaWith(sixAround());
        newBodies();
        // Short of stones: the recharge question, whose yes opens the VIP screen.
        setStones(c.price - 1);
        setCooldown(c.cooldown);  // as the store's clock has it now
        tap(item(c.button));
        coreframework::CFDialog* recharge = onlyDialog();
        ASSERT_NE(recharge, nullptr);
        EXPECT_EQ(recharge->getTag(), 1);
        EXPECT_EQ(recharge->getMessageLabel()->getString(),
                  engine::formatString("需要%u仙石，您的仙石不够\n是否充值？", c.price));
        closeDialog();
        // Enough: the spending question while it is on; its tick is kept after the request.
        setStones(c.price);
        SaveData::sharedData()->setGoldTipsEnabled(true);
        // Set again because the clock has run meanwhile: 61 s falling to 60 would change the price
        // from 2 to 1 and fail the message check.
        setCooldown(c.cooldown);
        tap(item(c.button));
        auto* question = dynamic_cast<GoldTipsDialog*>(onlyDialog());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->getTag(), c.tag);
        EXPECT_EQ(question->getMessageLabel()->getString(),
                  engine::formatString("需要消耗%u仙石，确认操作？", c.price));
        EXPECT_THAT(newBodies(), IsEmpty());
        tap(question->getButton(1));  // the tick left as it shows: ask no more
        EXPECT_THAT(newBodies(1), ElementsAre(c.sent));
        EXPECT_TRUE(loadingShown());
        EXPECT_FALSE(SaveData::sharedData()->isGoldTipsEnabled()) << "the tick, stored";
        // The peer sends no answer here, so the loading dialog is closed by hand to free the
        // button for the next tap.
        LoadingDialog::sharedDialog()->dismiss(0, false);
        stepSeconds(0.5);
        // Off: sent at once.
        setCooldown(c.cooldown);
        tap(item(c.button));
        EXPECT_THAT(newBodies(1), ElementsAre(c.sent));
        EXPECT_THAT(dialogs(), IsEmpty());
        LoadingDialog::sharedDialog()->dismiss(0, false);
    }
    // At 20 there is no further challenge to buy, and without a cooldown there is nothing to
    // refresh.
    changeAvatar([](SAvatarInfoToClient& a) { a.arenaChallengesLeft = 20; });
    setCooldown(0);
    arenaWith(sixAround());
    EXPECT_FALSE(item("m_btnAdd")->isEnabled()) << "20 left";
    EXPECT_FALSE(item("m_btnRefresh")->isEnabled()) << "no cooldown";
    EXPECT_EQ(labelText("m_lblCD"), "00:00");
}

TEST_F(AthleticsSceneTest, TheRechargeQuestionsYesOpensTheVipScreen) {
    changeAvatar([](SAvatarInfoToClient& a) { a.arenaChallengesLeft = 0; });
    setStones(0);
    arenaWith(sixAround());
    tap(item("m_btnAdd"));
    tap(onlyDialog()->getButton(1));
    ASSERT_TRUE(awaitScreen("VipScene"));
}

TEST_F(AthleticsSceneTest, TheCountersFollowTheStoreAndTheAnswers) {
    setCooldown(65);
    AthleticsScene* s = arenaWith(sixAround());
    EXPECT_EQ(labelText("m_lblCount"), "5");
    auto cooldown = [] { return GlobalData::sharedData()->getAvatarCDInfo().arenaCooldown; };
    // Right after a tick of the store's one-second clock the next is a second away.
    const std::uint32_t before = cooldown();
    ASSERT_TRUE(stepUntil([&] { return cooldown() != before; }, 120));
    GlobalData::sharedData()->updateAvatarCDInfo(UPDATE_AVATAR_CD_ARENA, 61);
    stepFrames(1);
    EXPECT_EQ(labelText("m_lblCD"), "01:01");
    // Rewritten only when the value changes.
    findByName<engine::LabelTTF>("m_lblCD")->setString("mark");
    stepFrames(3);
    EXPECT_EQ(labelText("m_lblCD"), "mark");
    GlobalData::sharedData()->updateAvatarCDInfo(UPDATE_AVATAR_CD_ARENA, 60);
    stepFrames(1);
    EXPECT_EQ(labelText("m_lblCD"), "01:00");
    // The clock counts it down; the label follows.
    stepSeconds(2.5);
    stepFrames(1);
    const std::uint32_t left = cooldown();
    // 60 s less 2.5 s of clock ticks gives 58 or 57, depending on where the ticks fall.
    EXPECT_TRUE(left == 57 || left == 58) << left;
    EXPECT_EQ(labelText("m_lblCD"), engine::formatString("00:%.2u", left));

    // A bought challenge: 300 stones for the sixth.
    SaveData::sharedData()->setGoldTipsEnabled(false);
    setStones(1000);
    tap(item("m_btnAdd"));
    newBodies(1);
    // The store changes before the answer arrives, since the answer carries just a result and the
    // screen reads the new number from the store.
    changeAvatar([](SAvatarInfoToClient& a) { a.arenaChallengesLeft = 6; });
    answer(game(29, 7).u8(0));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "增加挑战次数成功!");
    EXPECT_EQ(labelText("m_lblCount"), "6");
    tap(item("m_btnAdd"));
    newBodies(1);
    answer(game(29, 7).u8(1));
    EXPECT_EQ(toast(), "增加挑战次数失败!");
    // The cooldown cleared.
    tap(item("m_btnRefresh"));
    newBodies(1);
    GlobalData::sharedData()->updateAvatarCDInfo(UPDATE_AVATAR_CD_ARENA, 0);
    answer(game(29, 5));
    EXPECT_EQ(toast(), "刷新成功!");
    EXPECT_EQ(labelText("m_lblCD"), "00:00");
    EXPECT_FALSE(item("m_btnRefresh")->isEnabled());
    // A change of the avatar the town's push dispatcher stored, then told to the screen.
    changeAvatar([](SAvatarInfoToClient& a) { a.arenaChallengesLeft = 20; });
    serverSends(*m_game, game(21, 85).u8(UPDATE_AVATAR_ARENA_CHALLENGES).u32(20));
    EXPECT_EQ(labelText("m_lblCount"), "20");
    EXPECT_FALSE(item("m_btnAdd")->isEnabled());
    EXPECT_NE(s, nullptr);
}

TEST_F(AthleticsSceneTest, TheTopTenPanelShowsTheBestFirstAndClosesAgain) {
    AthleticsScene* s = arenaWith(sixAround());
    newBodies();
    tap(item("m_btnCheck"));
    EXPECT_THAT(newBodies(1), ElementsAre(Body(29, 8).zeros(8).bytes()));
    const std::vector<Entry> best = {
        {900000001, "紫霞仙子", 40, 1}, {900000002, "剑无名", 36, 2}, {900000003, "白衣客", 30, 3}};
    answer(ladder(9, best));
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(findByName("m_lyrRankingTop10")->isVisible());
    // The menu under the panel takes no touches while the panel is open; closing the panel
    // switches it back on and removes the list.
    EXPECT_FALSE(findByName<engine::Menu>("m_menuAllBtn")->isTouchEnabled());
    engine::ScrollView* view = s->getTop10View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewSize(), engine::Size(230, 140));
    EXPECT_EQ(view->getContentSize(), engine::Size(240, 57));
    EXPECT_EQ(view->getPosition(), engine::Point(125, 60));
    // Each entry takes 19 points, so three make a content height of 57. In a view 140 high the
    // offset 140 - 57 = 83 puts the content at the top, and the first entry lies at 2 * 19 = 38.
    EXPECT_EQ(view->getContentOffset(), engine::Point(0, 83));
    EXPECT_FALSE(view->isScrollBarAutoHide());
    engine::Node* top = findByText("紫霞仙子", view);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getPosition().y, 38) << "the first entry in the top row";
    EXPECT_NE(findByText("LV 40", view), nullptr);

    tap(item("m_btnRankingClose"));
    EXPECT_FALSE(findByName("m_lyrRankingTop10")->isVisible());
    EXPECT_EQ(s->getTop10View(), nullptr);
    EXPECT_TRUE(findByName<engine::Menu>("m_menuAllBtn")->isTouchEnabled());

    // Empty, it still opens; more than ten announced, ten are used.
    tap(item("m_btnCheck"));
    newBodies(1);
    // No entries: the panel opens without a list, so getTop10View stays null.
    answer(ladder(9, {}));
    EXPECT_TRUE(findByName("m_lyrRankingTop10")->isVisible());
    EXPECT_EQ(s->getTop10View(), nullptr);
    tap(item("m_btnRankingClose"));
    std::vector<Entry> twelve;
    for (std::uint16_t r = 1; r <= 12; ++r) twelve.push_back({900000000 + r, "高手", 40, r});
    tap(item("m_btnCheck"));
    newBodies(1);
    answer(ladder(9, twelve));
    ASSERT_NE(s->getTop10View(), nullptr);
    // Ten rows of 19 points make 190; all twelve would make 228.
    EXPECT_EQ(s->getTop10View()->getContentSize(), engine::Size(240, 190));
}

TEST_F(AthleticsSceneTest, BackAndCloseReturnToTheTown) {
    // The screen is opened twice because the first way back has already left it.
    arenaWith(sixAround());
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
    arenaWith(sixAround());
    tap(item("m_btnClose"));
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
