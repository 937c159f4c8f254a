// The random-monster roulette against a scripted peer on the fake clock: the
// slots, the spin, the price, the requests, how an exploration ends and the
// way into its battle and back to the hub.
#include <sys/stat.h>

#include <fstream>

#include "Scenes/Battles/RndBattleScene.h"
#include "Scenes/Battles/SelBattleScene.h"
#include "Widgets/IconBase.h"
#include "Widgets/RewardItemTips.h"
#include "Widgets/WidgetScreens.h"
#include "scenes/Battles/FightFixture.h"
#include "scenes/StandIns.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Point 300031 of area 1004 is roulette 3107: 2000 silver an exploration,
// monsters in slots 1, 4, 7 and 10 (maps 21007 to 21010), 4000 silver in
// slot 0, 100 souls in slot 2, two 灵草 in slot 3.
class RndBattleSceneTest : public FightTest {
protected:
    static constexpr std::uint32_t kPoint = 300031;
    static constexpr std::uint32_t kRoulette = 3107;
    // The first of the four monster maps, the one in slot 1, so the tests that stop the roulette
    // on slot 1 expect this map.
    static constexpr std::uint32_t kMonsterMap = 21007;

    void SetUp() override {
        FightTest::SetUp();
        // The list is static and outlives a test, so it is emptied both before and after.
        RecordingBattle::backgrounds.clear();
        // Entering a battle then only notes the background it was given, and no real battle has to
        // run.
        installStandIn<RecordingBattle>("BattleScene");
        GlobalData::sharedData()->setBattleEnterAreaID(1004);
        GlobalData::sharedData()->setRndToBattle(false);
        connectGame();
    }
    void TearDown() override {
        GlobalData::sharedData()->setRndToBattle(false);
        RecordingBattle::backgrounds.clear();
        FightTest::TearDown();
        // The rows of useRoulettes live in the GlobalData singleton; releasing it keeps them from
        // the next test. It comes after the base class's TearDown, which may still use the data.
        if (m_ownTables) GlobalData::releaseData();
    }

    // The screen as the hub hands it over: built, the point, the area, then on the stage.
    RndBattleScene* runRoulette(std::uint32_t point = kPoint, std::uint32_t area = 1004) {
        engine::Scene* scene = SceneRegistry::create("RndBattleScene");
        auto* roulette = scene ? dynamic_cast<RndBattleScene*>(scene->getChildAt(0)) : nullptr;
        // EXPECT and a null return, because gtest's ASSERT macros cannot be used in a function
        // that returns a value. Callers that use the result check it themselves.
        EXPECT_NE(roulette, nullptr);
        if (!roulette) return nullptr;
        roulette->setPVEID(point);
        roulette->setAreaInfo(GlobalData::sharedData()->getAreaInfo(area));
        runScene(scene);
        return roulette;
    }

    // Roulette rows of the test's own in place of the shipped Rotary.txt, and
    // a PVE.txt with point 201001 (the tutorial's) on roulette 3101 besides
    // the shipped points; the player is kept.
    void useRoulettes(const std::vector<std::string>& rows) {
        const std::string folder = tempDir() + "/config/Config";
        ::mkdir(folder.c_str(), 0700);
        std::ofstream rotary(folder + "/Rotary.txt");
        // Columns are separated by tabs and rows end in CRLF. Inside a column "$" separates the
        // entries, and the host, item and count lists belong together by position.
        rotary << "No.\tRotaryID\tCostType\tCost\treward_host\treward_item\treward_count\tmap_host\tmap_list\t"
                  "RotaryRateID\r\n";
        for (const std::string& row : rows) rotary << row << "\r\n";
        // Closing flushes the rows to disk; they have to be there before the singleton is built
        // again below and reads its tables.
        rotary.close();
        std::ofstream pve(folder + "/PVE.txt");
        pve << "No.\tPVEID\tPVEName\tMapList\r\n";
        // The two arrays run in parallel, point i on roulette i, and the loop below has their
        // length, 8, written out. The last pair puts the tutorial's point on 3101, which it shares
        // with 300001.
        const std::uint32_t points[] = {300001, 300002, 300011, 300012, 300021, 300022, 300031, 201001};
        const std::uint32_t roulettes[] = {3101, 3102, 3103, 3104, 3105, 3106, 3107, 3101};
        for (int i = 0; i < 8; ++i) pve << i + 1 << "\t" << points[i] << "\t点\t" << roulettes[i] << "\r\n";
        pve.close();
        GlobalData* data = GlobalData::sharedData();
        // Copies, not references: releaseData destroys the object they come from. Whatever is not
        // copied here, apart from the area set again below, is not carried over to the new one.
        const SAvatarInfoToClient avatar = data->getAvatarInfo();
        const SPlayerAccountInfoToClient account = data->getAccountInfo();
        const SBuildingInfoToClient buildings = data->getBuildingInfo();
        const std::vector<SMissionInfo> missions = data->getMissionList();
        GlobalData::releaseData();
        data = GlobalData::sharedData();
        data->setAvatarInfo(avatar);
        data->setAccountInfo(account);
        data->setBuildingInfo(buildings);
        for (const SMissionInfo& m : missions) data->addMissionInfo(m);
        data->setBattleEnterAreaID(1004);
        m_ownTables = true;
    }

    static void setStones(std::uint32_t stones) {
        SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
        // The whole amount goes into the bought stones and the gift stones are cleared, so the
        // player's total is exactly the number asked for.
        account.giftGold = 0;
        account.boughtGold = stones;
        GlobalData::sharedData()->setAccountInfo(account);
    }
    // The request expected for an exploration: message 22/10, eight zero bytes, then the
    // roulette's id, not the point's.
    static Bytes explore(std::uint32_t roulette) { return Body(22, 10).zeros(8).u32(roulette); }
    // The server's answer, one byte for the slot. It counts from 0, while the slot numbers in
    // Rotary.txt count from 1.
    void slot(std::uint8_t n) { serverSends(*m_game, game(22, 11).u8(n)); }
    // The message that completes the battle record. It has no body, and the battle may start only
    // once it has come.
    void recordEnd() { serverSends(*m_game, game(22, 6)); }
    bool buttonsEnabled() const { return item("m_btnStart")->isEnabled() && item("m_btnClose")->isEnabled(); }
    // Not the opposite of buttonsEnabled: with just one of the two buttons enabled both functions
    // return false, so a half-changed pair fails either check.
    bool buttonsDisabled() const { return !item("m_btnStart")->isEnabled() && !item("m_btnClose")->isEnabled(); }
    std::vector<std::string> monsterNames() const {
        std::vector<std::string> out;
        for (int k = 0; k < 3; ++k) out.push_back(labelText("m_lblNPCName[" + std::to_string(k) + "]"));
        return out;
    }
    // Records a failure unless exactly one dialog is shown, but still returns the first when there
    // are more. It gives null only when none is shown, so a caller that goes on to tap a button
    // relies on there being one.
    coreframework::CFDialog* onlyDialog() const {
        const std::vector<coreframework::CFDialog*> shown = dialogs();
        EXPECT_EQ(shown.size(), 1u);
        return shown.empty() ? nullptr : shown.front();
    }
    // Presses start and answers the exploration with a slot.
    void exploreTo(std::uint8_t n) {
        // Empties the list of bodies already sent, so that the next line sees only this
        // exploration. The ASSERT there leaves this helper only, not the test that called it.
        newBodies();
        tap(item("m_btnStart"));
        ASSERT_THAT(newBodies(1), ElementsAre(explore(kRoulette)));
        slot(n);
    }
    // The spin (1.6 s) and the blink (2 s) played out.
    void spinAndBlink() { stepSeconds(3.8); }

    // Set by useRoulettes, read by TearDown.
    bool m_ownTables = false;
};

TEST_F(RndBattleSceneTest, TheHubsPointOpensTheRouletteHandingItThePointAndTheArea) {
    changeAvatar([](SAvatarInfoToClient& a) { a.mainLineProgress = 10016; });  // the random monsters are open
    // Puts the real hub under its name for this test, as the tap on its point is what has to open
    // the roulette.
    SceneRegistry::add("SelBattleScene", [] { return SelBattleScene::scene(); });
    engine::Scene* scene = SceneRegistry::create("SelBattleScene");
    auto* hub = dynamic_cast<AreaHubScreen*>(scene->getChildAt(0));
    ASSERT_NE(hub, nullptr);
    hub->setAreaInfo(GlobalData::sharedData()->getAreaInfo(1004));
    runScene(scene);
    stepSeconds(0.5);
    // The hub's node for a point carries the point's id as its tag.
    ASSERT_TRUE(tap(findByTag(static_cast<int>(kPoint))));
    ASSERT_TRUE(awaitScreen("RndBattleScene"));
    auto* roulette = screen<RndBattleScene>();
    ASSERT_NE(roulette, nullptr);
    EXPECT_EQ(roulette->getPVEID(), kPoint);
    EXPECT_EQ(roulette->getAreaInfo().AreaID, 1004u);
    EXPECT_EQ(labelText("m_lblCost"), "每次探索消耗银两: 2000");
    // The hub must not stay behind as the manager's delegate once the roulette has taken its
    // place.
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
}

TEST_F(RndBattleSceneTest, TheSlotsHoldTheRoulettesMonstersAndRewardsEachUnderADarkLight) {
    RndBattleScene* s = runRoulette();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(labelText("m_lblCost"), "每次探索消耗银两: 2000");
    // The icon's tag is its map id, which onIconSelected reads to find the pets to show.
    auto* monster = findByTag(static_cast<int>(kMonsterMap), findByName("m_spRandNPCIcon[1]"));
    ASSERT_NE(dynamic_cast<NPCIcon*>(monster), nullptr) << "slot number 2 shows in slot 1";
    // The screen itself must be the delegate, or tapping the icon would not reach onIconSelected.
    EXPECT_EQ(static_cast<IconBase*>(monster)->getDelegate(), s);
    const struct {
        int slot;
        std::uint32_t item;
        const char* extra;
    } rewards[] = {{0, 99000000, "数量：4000"}, {2, 99000003, "数量：100"}, {3, 11400101, "数量：2"}};
    for (const auto& r : rewards) {
        SCOPED_TRACE(r.slot);
        std::vector<ItemIcon*> icons = findAll<ItemIcon>(findByName("m_spRandNPCIcon[" + std::to_string(r.slot) + "]"));
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0]->getItemID(), r.item);
        EXPECT_STREQ(icons[0]->getExtraMessage(), r.extra);
    }
    for (int i = 0; i < RndBattleScene::kSlots; ++i) {
        // Each light is there from the start at opacity 0, above the slot's icon; the spin only
        // changes the opacity, so 255 means lit and 0 means dark.
        engine::Sprite* light = s->highlightOf(i);
        ASSERT_NE(light, nullptr) << i;
        EXPECT_EQ(light->getOpacity(), 0) << i;
        EXPECT_EQ(light->getZOrder(), 1) << i;
    }
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_THAT(monsterNames(), ElementsAre("", "", ""));
}

TEST_F(RndBattleSceneTest, SlotNumbersOutsideOneToTwelveAreNotShownAndAPointWithoutItsRowsSendsNothing) {
    // Rewards sit at slot numbers 0, 1 and 13 and maps at 13 and 12. Only 1 to 12 are valid and
    // number n goes to index n - 1, so one item is left at index 0 and one monster at index 11.
    useRoulettes({"1\t3101\t1\t10\t0$1$13\t11400101$11400104$11400105\t1$1$1\t13$12\t21001$21002\t1"});
    RndBattleScene* s = runRoulette(300001);
    ASSERT_NE(s, nullptr);
    std::vector<ItemIcon*> items = findAll<ItemIcon>();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->getItemID(), 11400104u) << "slot number 1 only";
    std::vector<NPCIcon*> monsters = findAll<NPCIcon>();
    ASSERT_EQ(monsters.size(), 1u);
    EXPECT_EQ(monsters[0]->getParent(), findByName("m_spRandNPCIcon[11]"));

    runRoulette(300002);  // roulette 3102 has no row here
    newBodies();
    tap(item("m_btnStart"));
    EXPECT_THAT(newBodies(), IsEmpty());
    EXPECT_THAT(dialogs(), IsEmpty());
}

// Which slots light, in order, while the spin runs; and when it ends.
TEST_F(RndBattleSceneTest, TheSpinRunsFourLapsFromTheSlotAfterTheTargetAndEndsOnIt) {
    // The first and last slots and one in between, so that the lap wraps round at different
    // places.
    for (const std::uint32_t target : {0u, 5u, 11u}) {
        SCOPED_TRACE(target);
        RndBattleScene* s = runRoulette();
        ASSERT_NE(s, nullptr);
        const double start = clockTime();
        s->startRotation(target);
        std::vector<int> lit;
        int shown = -1;
        double lastLit = 0;
        // 48 steps of 1/30 s make 1.6 s; watching until 1.8 s would also catch a step too many.
        while (clockTime() - start < 1.8) {
            // At 1/600 s a frame each slot stays lit for about 20 frames, so none can be missed
            // between two looks.
            stepFrames(1, 1.0 / 600.0);
            int now = -1;
            for (int p = 0; p < RndBattleScene::kSlots; ++p)
                if (s->highlightOf(p)->getOpacity() == 255) now = p;
            // A slot is noted when it becomes the lit one, not on every frame it stays lit. A
            // frame with none lit sets shown back to -1, so the same slot lighting up again would
            // be counted again.
            if (now != shown && now != -1) {
                lit.push_back(now);
                lastLit = clockTime() - start;
            }
            shown = now;
        }
        std::vector<int> lap;
        // For target 5 the lap is 6, 7, ... 11, 0, ... 5: it starts just after the target and ends
        // on it.
        for (int k = 1; k <= RndBattleScene::kSlots; ++k) lap.push_back(static_cast<int>((target + k) % 12));
        ASSERT_EQ(lit.size(), 48u) << "four laps, the target left lit at the end";
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(std::vector<int>(lit.begin() + l * 12, lit.begin() + l * 12 + 12), lap) << "lap " << l;
        // The last of the 48 steps begins after 47 of them, at 47/30 = 1.567 s.
        EXPECT_NEAR(lastLit, 1.6 - 1.0 / 30.0, 0.01) << "every slot lit for a step of 1/30 s";
        EXPECT_EQ(s->getTargetSlot(), target);
        EXPECT_EQ(s->highlightOf(static_cast<int>(target))->getOpacity(), 255) << "the target stays lit";
    }
}

TEST_F(RndBattleSceneTest, ThePriceByCostTypeShortAndMet) {
    // One row for each cost type from 1 to 4 and one for type 7; the third column is the type and
    // the fourth the price.
    useRoulettes({
        "1\t3101\t1\t500\t1\t11400101\t1\t2\t21001\t1",
        "2\t3102\t2\t2\t1\t11400101\t1\t2\t21001\t1",
        "3\t3103\t3\t10\t1\t11400101\t1\t2\t21001\t1",
        "4\t3104\t4\t30\t1\t11400101\t1\t2\t21001\t1",
        "5\t3105\t7\t99\t1\t11400101\t1\t2\t21001\t1",
    });
    // set(true) leaves the player one short of the price and set(false) gives exactly the price,
    // so both sides of the limit are tried. Tag -1 marks a plain notice that nobody answers, and a
    // null costLine means that the label keeps the layout's text.
    struct Case {
        std::uint32_t point, roulette;
        std::function<void(bool short_)> set;
        const char* title;
        const char* message;
        int tag;
        const char* costLine;
    };
    // The 10 in the vigour question is the refill's price in stones, not the roulette's cost of 10
    // vigour. The two only happen to be equal here; the next test tells them apart with a refill
    // at 20.
    const std::vector<Case> cases = {
        {300001, 3101, [](bool s) { changeAvatar([s](SAvatarInfoToClient& a) { a.silver = s ? 499 : 500; }); }, "提示",
         "银两不够", -1, "每次探索消耗银两: 500"},
        {300002, 3102, [](bool s) { setStones(s ? 1 : 2); }, "提示", "您的仙石不足,是否充值？ ", 701, nullptr},
        {300011, 3103, [](bool s) { changeAvatar([s](SAvatarInfoToClient& a) { a.vigour = s ? 9 : 10; }); }, "活力购买",
         "是否消耗10仙石补充所有活力? ", 801, "每次探索消耗活力: 10"},
        {300012, 3104, [](bool s) { changeAvatar([s](SAvatarInfoToClient& a) { a.heroSoul = s ? 29 : 30; }); }, "提示",
         "武魂不够", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roulette);
        runRoulette(c.point);
        const std::string layoutCost = "每次探索消耗银两: 0";
        EXPECT_EQ(labelText("m_lblCost"), c.costLine ? c.costLine : layoutCost.c_str());
        newBodies();
        // Set after the screen is up, so the press has to look at what the player holds at that
        // moment, not at what was there when the screen opened.
        c.set(true);
        tap(item("m_btnStart"));
        coreframework::CFDialog* dialog = onlyDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getTitleLabel()->getString(), c.title);
        EXPECT_EQ(dialog->getMessageLabel()->getString(), c.message);
        if (c.tag > 0) {
            EXPECT_EQ(dialog->getTag(), c.tag);
            // The questions with a tag need the screen as delegate, as their answer leads on to a
            // refill or a recharge.
            EXPECT_EQ(dialog->getDelegate(), screen<RndBattleScene>());
        } else {
            EXPECT_EQ(dialog->getDelegate(), nullptr);
        }
        // Being short sends nothing and leaves the buttons usable, so the player can try again at
        // once, as the second tap does.
        EXPECT_THAT(newBodies(), IsEmpty());
        EXPECT_TRUE(buttonsEnabled());
        tap(dialog->getButton(0));
        stepSeconds(0.5);
        c.set(false);
        tap(item("m_btnStart"));
        EXPECT_THAT(newBodies(1), ElementsAre(explore(c.roulette)));
        EXPECT_THAT(dialogs(), IsEmpty());
        EXPECT_TRUE(buttonsDisabled());
        EXPECT_TRUE(loadingShown());
        // The request is never answered here, so its loading dialog is taken down by hand before
        // the next case.
        LoadingDialog::sharedDialog()->dismiss(0, false);
    }
    // A type it does not know costs nothing.
    runRoulette(300021);
    newBodies();
    tap(item("m_btnStart"));
    EXPECT_THAT(newBodies(1), ElementsAre(explore(3105)));
}

TEST_F(RndBattleSceneTest, TheVigourQuestionOffersTheTownsRefillAtItsPriceAndFewerStonesLeadToTheRecharge) {
    useRoulettes({"1\t3101\t3\t10\t1\t11400101\t1\t2\t21001\t1"});
    changeAvatar([](SAvatarInfoToClient& a) {
        a.vigour = 0;
        a.vigourPurchases = 1;  // the second refill of the day
    });
    // Read after the purchases were set, as the price goes up with them.
    const std::uint32_t price = GlobalData::sharedData()->getBuyVigourPrice();
    ASSERT_EQ(price, 20u) << "the second refill's price at main-city level 10, not 40";
    ASSERT_EQ(MainScene::getBuyVigourPrice(), price) << "one rule for the town and the roulette";
    runRoulette(300001);
    // One stone short, 19. The question is still asked; the stones are counted only when it is
    // answered with yes, and then the recharge question follows instead of a request.
    setStones(price - 1);
    tap(item("m_btnStart"));
    coreframework::CFDialog* question = onlyDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getMessageLabel()->getString(), "是否消耗20仙石补充所有活力? ");
    EXPECT_EQ(question->buttonTitle(0), "否");
    EXPECT_EQ(question->buttonTitle(1), "是");
    newBodies();
    tap(question->getButton(1));
    stepSeconds(0.5);
    coreframework::CFDialog* recharge = onlyDialog();
    ASSERT_NE(recharge, nullptr);
    EXPECT_EQ(recharge->getTag(), 701);
    EXPECT_EQ(recharge->buttonTitle(1), "是 ");
    EXPECT_THAT(newBodies(), IsEmpty());
    tap(recharge->getButton(0));
    stepSeconds(0.5);

    setStones(price);
    tap(item("m_btnStart"));
    tap(onlyDialog()->getButton(1));
    // The refill's request is message 21/12 with eight zero bytes and carries no price.
    EXPECT_THAT(newBodies(1), ElementsAre(Body(21, 12).zeros(8).bytes()));
    EXPECT_TRUE(loadingShown());
    // One number where two are expected: a header of 10 bytes and 4 of body make the 14 in the
    // log. The message is dropped and the refill stays open, so the full answer below still
    // counts.
    serverSends(*m_game, game(21, 17).u32(0));
    EXPECT_TRUE(loggedContaining("RndBattleScene: item result of 14 bytes dropped"));
    serverSends(*m_game, game(21, 17).u32(0).u32(9));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "恭喜,购买成功!");
    stepSeconds(2.5);
    // The answer itself did not change the vigour, which is still 0, so the same question comes up
    // again.
    tap(item("m_btnStart"));
    tap(onlyDialog()->getButton(1));
    newBodies(1);
    // A first number other than 0 is a failure.
    serverSends(*m_game, game(21, 17).u32(1).u32(9));
    EXPECT_EQ(toast(), "购买失败,系统错误!");
    // The refill was closed by the failure, so this success answers nothing and the old text must
    // stay.
    serverSends(*m_game, game(21, 17).u32(0).u32(9));
    stepFrames(2);
    EXPECT_EQ(toast(), "购买失败,系统错误!") << "no refill out";
}

TEST_F(RndBattleSceneTest, TheRechargeQuestionsYesOpensTheVipScreenOverTheRoulette) {
    useRoulettes({"1\t3102\t2\t2\t1\t11400101\t1\t2\t21001\t1"});
    // No stones at all, so the press on start leads straight to the recharge question.
    setStones(0);
    runRoulette(300002);
    tap(item("m_btnStart"));
    tap(onlyDialog()->getButton(1));
    ASSERT_TRUE(awaitScreen("VipScene"));
}

TEST_F(RndBattleSceneTest,
       TheTutorialsPointSendsTheFixedRequestWhileItsMissionRunsAndTheLastMainLineMissionIsFollowed) {
    useRoulettes({"1\t3101\t1\t10\t1\t11400101\t1\t2\t21001\t1"});
    // The first case meets all three conditions for the fixed request 22/9, which names no
    // roulette. Each of the others breaks one, the mission's state, the point or the mission's
    // kind, and must send the ordinary exploration.
    const struct {
        std::uint32_t point;
        SMissionInfo mission;
        Bytes sent;
    } cases[] = {
        {201001, SMissionInfo{7, 100009, 0, 0, 1}, Body(22, 9).zeros(8)},
        {201001, SMissionInfo{7, 100009, 0, 1, 1}, explore(3101)},  // done, not running
        {300001, SMissionInfo{7, 100009, 0, 0, 1}, explore(3101)},  // another point
        {201001, SMissionInfo{7, 100009, 0, 0, 3}, explore(3101)},  // not the main line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        setMissions({SMissionInfo{1, 100004, 0, 0, 1}, c.mission});
        runRoulette(c.point);
        newBodies();
        tap(item("m_btnStart"));
        EXPECT_THAT(newBodies(1), ElementsAre(c.sent));
        // The last mission of kind 1 in the list is followed, even when it is done. In the case
        // where 100009 is of kind 3 the choice falls back to 100004.
        EXPECT_EQ(GlobalData::sharedData()->getLastMission().MissionID, c.mission.kind == 1 ? 100009u : 100004u);
        LoadingDialog::sharedDialog()->dismiss(0, false);
    }
}

TEST_F(RndBattleSceneTest, ARewardSlotIsToldAndTheRouletteCanBeUsedAgain) {
    // A currency is told by a tips widget with its id and amount, an item by a toast; currency 0
    // marks the item case, where no widget may appear.
    const struct {
        std::uint8_t slot;
        std::uint32_t currency;
        std::uint32_t amount;
        const char* toast;
    } cases[] = {
        {0, 99000000, 4000, ""},
        {2, 99000003, 100, ""},
        {3, 0, 0, "抽到2个 灵草"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.slot));
        RndBattleScene* s = runRoulette();
        // The slot answer alone closes the loading dialog, but the buttons stay off until the spin
        // is over.
        exploreTo(c.slot);
        EXPECT_FALSE(loadingShown());
        EXPECT_TRUE(buttonsDisabled());
        // Just past the 1.6 s spin and well before the end of the 2 s blink, so the buttons may
        // not wait for the blink.
        stepSeconds(1.7);
        EXPECT_TRUE(buttonsEnabled()) << "at the end of the spin";
        EXPECT_FALSE(s->isExplorationOutstanding());
        std::vector<RewardItemTips*> tips = findAll<RewardItemTips>(s);
        if (c.currency) {
            ASSERT_EQ(tips.size(), 1u);
            EXPECT_EQ(tips[0]->getItemID(), c.currency);
            EXPECT_EQ(tips[0]->getAmount(), c.amount);
        } else {
            EXPECT_TRUE(tips.empty());
        }
        EXPECT_EQ(toast(), c.toast);
        EXPECT_THAT(monsterNames(), ElementsAre("", "", ""));
        // The exploration is already over here, so the message has to be ignored; taken for a
        // record, it would lead into a battle.
        recordEnd();  // no record follows a reward
        spinAndBlink();
        EXPECT_EQ(runningScreen(), "RndBattleScene");
    }
}

TEST_F(RndBattleSceneTest, AMonsterSlotShowsItsPetsAndEntersTheBattleOnceTheRecordIsCompleteWhicheverComesLast) {
    // The battle needs both the end of the blink and the complete record. Each round lets a
    // different one come last, so both have to check whether the other is done.
    for (const bool recordFirst : {false, true}) {
        SCOPED_TRACE(recordFirst ? "the record during the spin" : "the record after the blink");
        RecordingBattle::backgrounds.clear();
        // Held past the battle's replacing it: the checks after the change read it.
        const engine::RefPtr<RndBattleScene> s(runRoulette());
        exploreTo(1);
        if (recordFirst) recordEnd();
        stepSeconds(1.7);
        // The pets appear when the spin ends, before the blink is over, and unlike after a reward
        // the buttons stay off.
        EXPECT_THAT(monsterNames(), ElementsAre("守卫·海", "守卫·魔", "魔卒·海"));
        EXPECT_EQ(findByName("m_spNPCIcon[0]")->getChildrenCount(), 1u);
        EXPECT_TRUE(buttonsDisabled());
        // 1.7 + 2.2 = 3.9 s, past the 3.6 s of spin and blink together.
        stepSeconds(2.2);
        if (!recordFirst) {
            EXPECT_EQ(toast(), "") << "the record is not complete";
            // There is no time limit: without the record the screen simply waits on.
            stepSeconds(3);
            EXPECT_EQ(runningScreen(), "RndBattleScene");
            recordEnd();
        }
        // Two frames are enough for the toast but not for the change of screen. The flag must
        // still be false here and is set only on the way into the battle.
        stepFrames(2);
        EXPECT_EQ(toast(), "战斗中...");
        EXPECT_EQ(runningScreen(), "RndBattleScene");
        EXPECT_FALSE(GlobalData::sharedData()->getRndToBattle());
        ASSERT_TRUE(awaitScreen("BattleScene", 300));
        EXPECT_TRUE(GlobalData::sharedData()->getRndToBattle()) << "no playback";
        EXPECT_EQ(s->getBattleMap().Maptype, kMonsterMap);
        EXPECT_THAT(RecordingBattle::backgrounds, ElementsAre(std::string("MapBackground/field_2")));
        EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), 1004u) << "the hub's, so it returns there";
        EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
        // The flag stays in the shared data, and the second round expects it to be false until its
        // own battle starts.
        GlobalData::sharedData()->setRndToBattle(false);
    }
}

TEST_F(RndBattleSceneTest, ASlotOffTheRouletteEndsTheExplorationAndTheButtonsComeBack) {
    RndBattleScene* s = runRoulette();
    // The answer counts from 0, so 11 is the last slot and 12 the first value outside.
    exploreTo(12);
    EXPECT_TRUE(loggedContaining("RndBattleScene: slot 12 is not on the roulette"));
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_FALSE(s->isExplorationOutstanding());
    // The exploration ended with the bad slot, so a record that follows it must not start a
    // battle.
    recordEnd();
    spinAndBlink();
    EXPECT_EQ(runningScreen(), "RndBattleScene");
    for (int p = 0; p < RndBattleScene::kSlots; ++p) EXPECT_EQ(s->highlightOf(p)->getOpacity(), 0) << p;
}

TEST_F(RndBattleSceneTest, AnswersNobodyAskedForAndShortOnesAreNotTaken) {
    RndBattleScene* s = runRoulette();
    // Nothing has been asked yet, so neither message may leave a trace. A record marked complete
    // now would let a later exploration enter its battle too early.
    slot(1);
    recordEnd();
    spinAndBlink();
    EXPECT_EQ(runningScreen(), "RndBattleScene");
    EXPECT_FALSE(s->isRecordComplete());
    EXPECT_EQ(s->highlightOf(1)->getOpacity(), 0) << "no spin";

    newBodies();
    tap(item("m_btnStart"));
    newBodies(1);
    // A header without the slot byte, 10 bytes in all. It is dropped without ending the
    // exploration, so the loading dialog stays and the buttons remain off until a proper answer
    // comes.
    serverSends(*m_game, game(22, 11));
    EXPECT_TRUE(loggedContaining("RndBattleScene: slot message of 10 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(buttonsDisabled());
}

TEST_F(RndBattleSceneTest, TappingAMonsterShowsItsPetsWithoutGaps) {
    RndBattleScene* s = runRoulette();
    auto* icon = dynamic_cast<IconBase*>(findByTag(static_cast<int>(kMonsterMap), findByName("m_spRandNPCIcon[1]")));
    ASSERT_NE(icon, nullptr);
    // The handler is called directly, and no exploration is needed for a look at the pets.
    s->onIconSelected(icon);
    EXPECT_THAT(monsterNames(), ElementsAre("守卫·海", "守卫·魔", "魔卒·海"));
    // Changing the tag makes the same icon stand for another map. As the names and icons of the
    // previous map are still shown, each call must also clear the places it does not fill.
    icon->setTag(10002);  // two pets and an empty place
    s->onIconSelected(icon);
    EXPECT_THAT(monsterNames(), ElementsAre("守卫·妖", "野兽·魔", ""));
    EXPECT_EQ(findByName("m_spNPCIcon[2]")->getChildrenCount(), 0u);
    icon->setTag(0);  // no map: nothing shown
    s->onIconSelected(icon);
    EXPECT_THAT(monsterNames(), ElementsAre("", "", ""));
    EXPECT_EQ(findByName("m_spNPCIcon[0]")->getChildrenCount(), 0u);
}

TEST_F(RndBattleSceneTest, BackAndCloseGiveTheHubTheKeptArea) {
    runRoulette(kPoint, 1004);
    pressBack();
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
    // A different area from the first round, so the list at the end shows that each way out hands
    // over the area its own screen was given, in order.
    runRoulette(kPoint, 1003);
    tap(item("m_btnClose"));
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
    EXPECT_THAT(RecordingHub::areas, ElementsAre(1004u, 1003u));
}

}  // namespace
