// The world-boss detail against a scripted peer: the boss's figure and
// title, the damage list, the challenge and its refusals, and the battle it
// enters.
#include "Scenes/Battles/BossDetailScene.h"
#include "scenes/Battles/FightFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Plays the server to the boss detail screen, from its damage list to the battle. The screen asks
// for the list (31,2) as it comes up and is then handed the boss record, which makes it draw. A
// challenge (31,4) is answered by (31,5): a refusal opens a dialog, while acceptance makes the
// screen ask for the battle record (22,2), whose end (22,6) opens the battle. Each answer counts
// only while the screen waits for it, so the tests take the requests and send the answers in that
// order.
class BossDetailSceneTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        connectGame();
    }
    // The detail as the hall opens it: built, on the stage, then handed the record.
    BossDetailScene* runDetail(std::uint32_t bossType = 1003) {
        runScreen("BossDetailScene");
        BossDetailScene* detail = screen<BossDetailScene>();
        // ASSERT_NE works only in functions returning void, so a missing screen is noted here,
        // guarded by hand below and returned as null to the caller.
        EXPECT_NE(detail, nullptr);
        if (detail) detail->setBossInfo(GlobalData::sharedData()->getWorldBossInfo(bossType));
        return detail;
    }
    // The share is in hundredths of a percent: 5418 is shown as 54.18％.
    struct Hit {
        std::string name;
        std::uint32_t damage;
        std::uint32_t share;
    };
    // (31,3): the entries given (the rest empty), then the player's place, damage and share.
    static Body hurtList(const std::vector<Hit>& hits, std::uint32_t place, std::uint32_t damage, std::uint32_t share) {
        // The length is fixed: 10 bytes of head, five entries of 49 (41 for the name, 4 for the
        // damage, 4 for the share) and 12 for the player, 267 in all.
        Body body = game(31, 3);
        // Always five entries go out; hits beyond the fifth would be left off.
        for (std::size_t k = 0; k < 5; ++k) {
            if (k < hits.size())
                body.text(hits[k].name, 41).u32(hits[k].damage).u32(hits[k].share);
            else
                body.zeros(49);
        }
        body.u32(place).u32(damage).u32(share);
        return body;
    }
    // Reads the five labels from member[0] to member[4], top entry first.
    std::vector<std::string> rows(const char* member) const {
        std::vector<std::string> out;
        for (int k = 0; k < 5; ++k) out.push_back(labelText(std::string(member) + "[" + std::to_string(k) + "]"));
        return out;
    }
    static Bytes challenge() { return Body(31, 4).zeros(8); }
    // Sent only after a challenge is accepted, so its absence shows that an answer was refused or
    // dropped.
    static Bytes recordRequest() { return Body(22, 2).zeros(8); }
    // 0 accepts; the tests use 1, 2 and 7 as refusals.
    void challengeAnswer(std::uint8_t result) { serverSends(*m_game, game(31, 5).u8(result)); }
    // The list's answer, and the overlay's way out, which holds the touches while it plays.
    void answerTheList() {
        // Takes the list request out of the way, so that later checks see only what the test
        // itself sets off.
        newBodies(1);
        serverSends(*m_game, hurtList({}, 0, 0, 0));
        stepSeconds(0.5);
    }
};

// The last two digits are the fraction and are padded, so 5 gives 0.05 and not 0.5. The largest
// 32-bit damage must come out unsigned. shareText ends in a blank, damageText does not.
TEST_F(BossDetailSceneTest, TheShareIsShownInHundredthsOfAPercent) {
    EXPECT_EQ(BossDetailScene::damageText(1234, 1234), "1234(12.34％)");
    EXPECT_EQ(BossDetailScene::damageText(7, 5), "7(0.05％)");
    EXPECT_EQ(BossDetailScene::damageText(4294967295u, 10000), "4294967295(100.00％)");
    EXPECT_EQ(BossDetailScene::shareText(1234), "12.34％ ");
    EXPECT_EQ(BossDetailScene::shareText(5), "0.05％ ");
    EXPECT_EQ(BossDetailScene::shareText(0), "0.00％ ");
}

TEST_F(BossDetailSceneTest, AfterItsLayoutItAsksForTheListClearsTheMainLineFlagAndTakesTheSnapshot) {
    GlobalData* data = GlobalData::sharedData();
    // Set beforehand, and the cache emptied, so that what is found afterwards can only be the
    // screen's doing.
    data->setIsMainLineBattle(true);
    data->clearNPCBattleCache();
    // Not runDetail(), which would hand over the record at once; this test looks at the screen
    // before it comes.
    runScreen("BossDetailScene");
    EXPECT_THAT(newBodies(1), ElementsAre(Bytes(Body(31, 2).zeros(8))));
    EXPECT_TRUE(loadingShown());
    EXPECT_FALSE(data->getIsMainLineBattle());
    EXPECT_EQ(data->getNPCBattleCache(0).level, 5u) << "the formation's first pet";
    EXPECT_EQ(data->getNPCBattleCache(1).level, 3u);
    // The record has not come yet: nothing is drawn, though its default type is a real boss's.
    EXPECT_EQ(findByName("m_spBossImg")->getChildrenCount(), 0u);
    EXPECT_EQ(findByName("m_spBossText")->getChildrenCount(), 0u);
}

TEST_F(BossDetailSceneTest, EachBossShowsItsFigureAndTitle) {
    const struct {
        std::uint32_t bossType;
        const char* frame;
    } cases[] = {
        {1001, "Boss_imgDragon.png"},
        {1002, "Boss_imgTiger.png"},
        {1003, "Boss_imgRosefinch.png"},
        {1004, "Boss_imgTortoise.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bossType);
        EXPECT_STREQ(BossDetailScene::titleFrame(c.bossType), c.frame);
        BossDetailScene* detail = runDetail(c.bossType);
        ASSERT_NE(detail, nullptr);
        engine::Node* title = findByName("m_spBossText");
        ASSERT_EQ(title->getChildrenCount(), 1u);
        EXPECT_EQ(static_cast<engine::Sprite*>(title->getChildAt(0))->getDisplayFrameName(), c.frame);
        engine::Node* figure = findByName("m_spBossImg");
        ASSERT_EQ(figure->getChildrenCount(), 1u);
        // Drawn again: one of each still.
        detail->updateDetail();
        EXPECT_EQ(title->getChildrenCount(), 1u);
        EXPECT_EQ(figure->getChildrenCount(), 1u);
    }
    // Types outside 1001 to 1004 have no title frame, and the caller gets null.
    EXPECT_EQ(BossDetailScene::titleFrame(1005), nullptr);
    EXPECT_EQ(BossDetailScene::titleFrame(0), nullptr);
}

// A real boss is drawn first, so the empty nodes at the end also prove that its sprites were taken
// away.
TEST_F(BossDetailSceneTest, ABossWithoutARowDrawsNothing) {
    BossDetailScene* detail = runDetail(1003);
    GLOBAL_WORLDBOSS_INFO unknown;  // what the table gives for a type it lacks
    // 1001 does have a title frame, so the type alone must not be enough to draw one.
    unknown.BossType = 1001;
    detail->setBossInfo(unknown);
    EXPECT_EQ(findByName("m_spBossText")->getChildrenCount(), 0u);
    EXPECT_EQ(findByName("m_spBossImg")->getChildrenCount(), 0u);
}

TEST_F(BossDetailSceneTest, TheListShowsThoseWhoHitTheBossAndDashesForTheRest) {
    BossDetailScene* detail = runDetail();
    newBodies(1);
    // Three entries are filled and two left empty. The player stands fourth, outside those three,
    // and has figures of their own: share 86 reads 0.86％.
    serverSends(*m_game, hurtList({{"剑影", 52340, 5418}, {"落花无情", 1234, 1234}, {"北冥", 7, 5}}, 4, 830, 86));
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(detail->isRequestOutstanding());
    EXPECT_THAT(rows("m_lblName"), ElementsAre("剑影", "落花无情", "北冥", "---", "---"));
    EXPECT_THAT(rows("m_lblPercent"),
                ElementsAre("52340(54.18％)", "1234(12.34％)", "7(0.05％)", "---(---)", "---(---)"));
    EXPECT_EQ(labelText("m_lblMyHurt"), "830");
    EXPECT_EQ(labelText("m_lblMyPercent"), "0.86％ ");
    EXPECT_EQ(labelText("m_lblMySort"), "4");
}

TEST_F(BossDetailSceneTest, ANameFillingItsFieldStaysWithinIt) {
    runDetail();
    newBodies(1);
    // 41 letters take up the whole field and leave no room for a closing 0.
    const std::string full(41, 'A');
    // The damage that follows the name starts with a byte that is not 0.
    serverSends(*m_game, hurtList({{full, 0x41414141u, 1}}, 1, 0x41414141u, 1));
    EXPECT_EQ(labelText("m_lblName[0]"), full);
}

TEST_F(BossDetailSceneTest, AShortOrUnaskedListIsNotTaken) {
    BossDetailScene* detail = runDetail();
    newBodies(1);
    Body shortList = game(31, 3);
    // 10 and 256 make 266, one byte less than the whole list.
    shortList.zeros(256);  // 266 bytes
    serverSends(*m_game, shortList);
    EXPECT_TRUE(loggedContaining("BossDetailScene: damage list of 266 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(detail->isRequestOutstanding());
    // The short list did not end the wait, so this one is taken; the next would turn the place
    // from 1 to 2 if it were taken as well.
    serverSends(*m_game, hurtList({{"剑影", 10, 100}}, 1, 5, 50));
    serverSends(*m_game, hurtList({{"北冥", 20, 200}}, 2, 6, 60));  // nobody asked any more
    EXPECT_EQ(labelText("m_lblName[0]"), "剑影");
    EXPECT_EQ(labelText("m_lblMySort"), "1");
}

// All cases run on one screen, so each refusal must also leave it ready for the next challenge.
TEST_F(BossDetailSceneTest, TheChallengeIsSentAtOnceAndARefusalIsToldAndLeavesTheScreenAsItWas) {
    const struct {
        std::uint8_t result;
        const char* message;
    } cases[] = {
        {1, "操作失败 "},
        {2, "CD中，请稍后再试！"},
        // Not one the server sends: told as a failure rather than left to the overlay's countdown.
        {7, "操作失败 "},
    };
    BossDetailScene* detail = runDetail();
    answerTheList();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        ASSERT_TRUE(tap(item("m_btnChallenge")));
        // The request is out right after the tap, with no question to confirm in between.
        EXPECT_THAT(newBodies(1), ElementsAre(challenge()));
        EXPECT_TRUE(loadingShown());
        challengeAnswer(c.result);
        EXPECT_FALSE(loadingShown());
        EXPECT_FALSE(detail->isRequestOutstanding());
        ASSERT_THAT(dialogMessages(), ElementsAre(c.message));
        EXPECT_EQ(dialogs()[0]->getTitleLabel()->getString(), "提示");
        // A refusal must not go on to ask for the battle record.
        EXPECT_THAT(newBodies(), IsEmpty());
        ASSERT_TRUE(tap(dialogs()[0]->getButton(0)));
        // The dialog needs time to go before the button can be tapped again.
        stepSeconds(0.5);
        EXPECT_THAT(dialogs(), IsEmpty());
        EXPECT_EQ(runningScreen(), "BossDetailScene");
    }
    EXPECT_TRUE(loggedContaining("BossDetailScene: challenge answer with result 7"));
    // Nothing is out: a late record's end does not start a battle.
    serverSends(*m_game, game(22, 6));
    stepSeconds(0.5);
    EXPECT_EQ(runningScreen(), "BossDetailScene");
}

TEST_F(BossDetailSceneTest, AShortOrUnaskedChallengeAnswerIsNotTaken) {
    BossDetailScene* detail = runDetail();
    answerTheList();
    // A result of 0 would be an acceptance, so taking it unasked would show as a record request.
    challengeAnswer(0);  // nothing asked
    EXPECT_THAT(newBodies(), IsEmpty());
    tap(item("m_btnChallenge"));
    newBodies(1);
    // Only the head, without the result byte; a whole answer is 11 bytes.
    serverSends(*m_game, game(31, 5));  // 10 bytes
    EXPECT_TRUE(loggedContaining("BossDetailScene: challenge answer of 10 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(detail->isRequestOutstanding());
    // The missing byte must not be read as 0 and pass for an acceptance.
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(BossDetailSceneTest, AnAcceptedChallengeAsksForTheRecordAndItsEndOpensTheBattleOnTheBossesGround) {
    // Some other area, so that the -2 found later must have been set on the way into the battle.
    GlobalData::sharedData()->setBattleEnterAreaID(1004);
    BossDetailScene* detail = runDetail(1003);
    answerTheList();
    serverSends(*m_game, game(22, 6));  // before any challenge
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "BossDetailScene");

    tap(item("m_btnChallenge"));
    newBodies(1);
    // (22,1) comes while the challenge is out, yet only (31,5) may move this screen on.
    serverSends(*m_game, game(22, 1).u8(0));  // not this mode's acceptance
    EXPECT_THAT(newBodies(), IsEmpty());
    challengeAnswer(0);
    EXPECT_THAT(newBodies(1), ElementsAre(recordRequest()));
    EXPECT_TRUE(loadingShown()) << "up until the record is complete";
    // The one wait spans both exchanges, from the challenge to the end of the record.
    EXPECT_TRUE(detail->isRequestOutstanding());
    serverSends(*m_game, game(22, 6));
    EXPECT_FALSE(loadingShown());
    // The ID is unsigned, so -2 reads as 4294967296 - 2.
    EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), 4294967294u) << "-2, the world boss";
    ASSERT_TRUE(awaitScreen("BattleScene"));
    auto* battle = screen<BattleScene>();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->getBackgroundHolder()->getChildrenCount(), 1u) << "MapBackground/boss_3";
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
}

// The connection goes after the acceptance, the later half of the wait. The record's end arriving
// afterwards must not open a battle.
TEST_F(BossDetailSceneTest, ALostConnectionEndsTheWaitForTheRecord) {
    BossDetailScene* detail = runDetail();
    answerTheList();
    tap(item("m_btnChallenge"));
    newBodies(1);
    challengeAnswer(0);
    newBodies(1);
    detail->onSocketWillDisconnectWithError(coreframework::NetSocketError{});
    EXPECT_FALSE(detail->isRequestOutstanding());
    serverSends(*m_game, game(22, 6));
    stepSeconds(0.5);
    EXPECT_EQ(runningScreen(), "BossDetailScene");
}

TEST_F(BossDetailSceneTest, CloseAndBackGoToTheHall) {
    runDetail();
    answerTheList();
    tap(item("m_btnClose"));
    EXPECT_TRUE(awaitScreen("BossBattleScene"));
    // The second detail gets no list, so back has to work while that request is still out.
    runDetail();
    pressBack();
    EXPECT_TRUE(awaitScreen("BossBattleScene"));
}

}  // namespace
