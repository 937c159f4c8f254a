// The dragon-ball screen against a scripted peer: the task list and its
// cells, the stage ladder, the claim, the quick-go jumps with their
// hand-offs and the vigour purchase.
#include "Scenes/Town/MainScene.h"
#include "engine/io/UserDefault.h"
#include "engine/ui/ScrollView.h"
#include "scenes/Social/EventsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Column row for the task table that useOneBallTask replaces. The columns are separated by tabs,
// and a data row must keep the same order.
constexpr const char* kDragonBallHeader = "No.\tProjectID\tProjectName\tWannaDo\tWannaNumber\tForReward\tButtonTxt\tJumpTo";

// Puts tasks and avatar values into GlobalData, opens DragonBallScene on the game connection and
// reads the result back from its nodes. The list and the stage ladder are built when the open flag
// arrives, so tasks and claimed bonus must be set before openScreen answers the screen's question.
// Later changes to that data show only after something makes the screen rebuild, which several
// tests use to tell a rebuild from an ignored message. The reading helpers turn the screen's
// bottom-up arrays into list order, so index 0 is the top row.
class DragonBallSceneTest : public EventsTest {
protected:
    // The key names the entry for later updates and deletion, while id is the mission that selects
    // the row of the task table. State 2 is a finished task; 0 and 1 are both shown as unfinished.
    static void addTask(std::uint8_t key, std::uint32_t id, std::uint32_t count, std::uint8_t state) {
        GlobalData::sharedData()->addDragonBallInfo(SDragonballInfo{key, id, count, state});
    }
    // One task worth one ball a time, done `balls` times today: today's total is `balls`.
    void useOneBallTask(std::uint32_t balls) {
        // ForReward is 1, so the count equals the balls earned: a count of 601 gives 601 balls.
        // The wanted number of 9999 lies above every count the tests use.
        useTable("Dragonball.txt", kDragonBallHeader, {"1\t1\t挑战\t1\t9999\t1\t前往\t1001"});
        addTask(0, 1, balls, 0);
    }
    // The avatar holds the sum of the bonuses claimed so far, not a stage number. The screen works
    // the stage out from it: with enough balls, 60 means three stages, 180 five and 960 nine.
    static void setClaimedBonus(std::uint32_t bonus) {
        changeAvatar([&](SAvatarInfoToClient& a) { a.dragonBallRewards = bonus; });
    }

    // The screen on the game connection, answered with the open flag.
    DragonBallScene* openScreen(std::uint8_t openFlag = 1) {
        // The connection is made once and kept, so a test can open the screen repeatedly, as the
        // table-driven ones do for each case.
        if (!m_game) connectGame();
        runScreen("DragonBallScene");
        DragonBallScene* s = screen<DragonBallScene>();
        // After the town its question may come too.
        EXPECT_TRUE(awaitSent(request(28, 0)));
        EXPECT_TRUE(loadingShown());
        // This answer ends the loading dialog and builds the list. Tests that need a malformed or
        // late answer run the screen themselves instead of calling this.
        serverSends(*m_game, game(28, 1).u8(openFlag));
        EXPECT_FALSE(loadingShown());
        // The loading dialog has faded out.
        stepSeconds(0.3);
        return s;
    }

    // The cells' texts by kind, in list order.
    struct CellView {
        std::uint32_t id;  // by its name's row
        std::string name, state, reward;
        engine::Color3B stateColour;
        bool rewardShown = false;
        bool finishFlag = false;
    };
    // Recognises the labels by their order among the cell's stroke labels: name first, then state,
    // then reward. A new stroke label placed before one of these would shift the texts read here,
    // while other kinds of children do not count.
    std::vector<CellView> cells(DragonBallScene* s) const {
        std::vector<CellView> out;
        std::vector<engine::Node*> inOrder;
        for (engine::Ref* cell : *s->getCells()) inOrder.push_back(static_cast<engine::Node*>(cell));
        // Built from the last down: the list's top is the array's end.
        std::reverse(inOrder.begin(), inOrder.end());
        for (engine::Node* cell : inOrder) {
            CellView view{};
            int label = 0;
            for (std::size_t i = 0; i < cell->getChildrenCount(); ++i) {
                engine::Node* child = cell->getChildAt(static_cast<unsigned>(i));
                // The finish mark is a plain sprite, so it is told from the cell's other pictures
                // by its frame name.
                if (auto* sprite = dynamic_cast<engine::Sprite*>(child);
                    sprite && sprite->getDisplayFrameName() == "DBS_imgFinishFlag.png")
                    view.finishFlag = true;
                auto* stroke = dynamic_cast<coreframework::CFLabelStroke*>(child);
                if (!stroke) continue;
                if (label == 0) view.name = stroke->getString();
                if (label == 1) {
                    view.state = stroke->getString();
                    view.stateColour = stroke->getColor();
                }
                if (label == 2) {
                    view.reward = stroke->getString();
                    // The reward text is set even when the label is hidden, so text and visibility
                    // are kept apart.
                    view.rewardShown = stroke->isVisible();
                }
                ++label;
            }
            out.push_back(view);
        }
        return out;
    }
    // The quick-go buttons in list order.
    std::vector<engine::MenuItem*> quickGoButtons(DragonBallScene* s) const {
        // Each touchable child is a menu whose first child is the button. They are stored in the
        // same bottom-up order as the cells, so reversing them makes index i match cells()[i].
        std::vector<engine::MenuItem*> out;
        for (const engine::RefPtr<engine::Layer>& menu : s->getListView()->getTouchableChildren())
            out.push_back(static_cast<engine::MenuItem*>(menu->getChildAt(0)));
        std::reverse(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> shownBalls() const {
        std::vector<std::string> out;
        for (int k = 0; k < 3; ++k) {
            engine::Node* holder = findByName("m_ndLevelBall[" + std::to_string(k) + "]");
            auto* ball = holder && holder->getChildrenCount() == 1 ? dynamic_cast<engine::Sprite*>(holder->getChildAt(0))
                                                                   : nullptr;
            out.push_back(ball ? ball->getDisplayFrameName() : "<none>");
        }
        return out;
    }
    std::vector<std::string> stageLabels() const {
        return {labelText("m_lblLevelState[0]"), labelText("m_lblLevelState[1]"), labelText("m_lblLevelState[2]")};
    }
    // The progress bar is drawn by stretching the sprite sideways, so its scale is the filled
    // share from 0 to 1.
    float barScale() const { return findByName("m_spSchedule")->getScaleX(); }
};

// Keys and mission ids are entered out of the expected order to show the grouping: state 1 gives 3
// and 5, state 0 gives 2 and 6, state 2 gives 1. Within a state the order of entry stays. Mission
// 4 has state 7 and is left out.
TEST_F(DragonBallSceneTest, TheListTakesStateOneThenZeroThenTwoAndLeavesOtherStatesOut) {
    addTask(0, 1, 5, 2);
    addTask(1, 2, 1, 0);
    addTask(2, 3, 0, 1);
    addTask(3, 4, 0, 7);
    addTask(4, 5, 0, 1);
    addTask(5, 6, 1, 0);
    std::vector<std::uint32_t> ids;
    for (const SDragonballInfo& task : DragonBallScene::listedTasks()) ids.push_back(task.missionId);
    EXPECT_THAT(ids, ElementsAre(3u, 5u, 2u, 6u, 1u));

    DragonBallScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    engine::ScrollView* list = s->getListView();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getPosition(), engine::Point(26, 100));
    EXPECT_EQ(list->getViewSize(), engine::Size(429, 139));
    // Five rows at 29 less the 6 left over make 139, exactly the height of the view, so the list
    // starts at offset 0.
    EXPECT_EQ(list->getContentSize(), engine::Size(429, 29 * 5 - 6));
    EXPECT_EQ(list->getContentOffset(), engine::Point(0, 0));
    std::vector<std::string> names;
    for (const CellView& cell : cells(s)) names.push_back(cell.name);
    EXPECT_THAT(names, ElementsAre("摇钱", "购买体力", "强化装备", "炼化宠物", "挑战关卡"));
    // From the top, 29 apart, the dark background on the odd rows.
    std::vector<engine::Node*> inOrder;
    for (engine::Ref* cell : *s->getCells()) inOrder.insert(inOrder.begin(), static_cast<engine::Node*>(cell));
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
        // With a height of 139 the rows sit at y 116, 87, 58, 29 and 0.
        EXPECT_EQ(inOrder[i]->getPosition(), engine::Point(0, 139 - 29.f * static_cast<float>(i) - 23)) << i;
        EXPECT_EQ(static_cast<engine::Sprite*>(inOrder[i])->getDisplayFrameName(),
                  i % 2 ? "DBS_SelectCell_BG_Dark.png" : "DBS_SelectCell_BG_Light.png");
    }
    // Each quick-go button carries its task's jump code, in the container at the cell's middle near its end.
    std::vector<int> tags;
    for (engine::MenuItem* button : quickGoButtons(s)) tags.push_back(button->getTag());
    // Same order as the names above: 1203 belongs to the first row and 1001 to the last. A
    // mismatch would send a row's button to another task's screen.
    EXPECT_THAT(tags, ElementsAre(1203, 4001, 1501, 1901, 1001));
    // The top row is built last, so its menu is at the back of the array. Its expected place works
    // out at 384 by 127.5.
    engine::Layer* top = list->getTouchableChildren().back().get();
    EXPECT_EQ(top->getPosition(), engine::Point(429 - 0.9f * 50, 139 - 11.5f));
    EXPECT_EQ(top->getZOrder(), 99);
    EXPECT_EQ(labelText("m_lblUnfinish"), "未完成项目: 5");
}

TEST_F(DragonBallSceneTest, AnEmptyTaskListBuildsNoListAndLeavesThePanelAsTheLayoutDrewIt) {
    DragonBallScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getListView(), nullptr);
    // -1 means the stage count was never worked out, as distinct from 0, which means that no stage
    // has been claimed.
    EXPECT_EQ(s->getClaimedStageCount(), -1);
    EXPECT_EQ(labelText("m_lblUnfinish"), "");
    EXPECT_EQ(labelText("m_lblCurBall"), "");
    EXPECT_THAT(stageLabels(), ElementsAre("", "", ""));
    EXPECT_EQ(findByName("m_ndLevelBall[0]")->getChildrenCount(), 0u);
}

// With flag 0 the row reads as not open whatever the task's state, and its button is visible but
// disabled. With flag 1 a finished task swaps the button for the finish mark. Flag 2 keeps the
// button usable but hides the reward.
TEST_F(DragonBallSceneTest, ACellShowsTheStateByTheOpenFlagAndTheTasksState) {
    const engine::Color3B red(199, 61, 51), green(146, 218, 74), white(255, 255, 255);
    // Task 1: five battles, 11 balls each.
    const struct {
        std::uint8_t flag, state;
        std::uint32_t count;
        const char* text;
        engine::Color3B colour;
        bool quickGoShown, quickGoEnabled, finishFlag, rewardShown;
        const char* reward;
    } cases[] = {
        {0, 2, 5, "未开放　", red, true, false, false, false, "龙珠:+55"},
        {0, 0, 2, "未开放　", red, true, false, false, false, "龙珠:+22"},
        {1, 2, 5, "已完成5/5", green, false, false, true, true, "龙珠:+55"},
        {1, 0, 2, "未完成2/5", white, true, true, false, true, "龙珠:+22"},
        {1, 1, 0, "未完成0/5", white, true, true, false, false, "龙珠:+0"},
        {2, 0, 2, "未完成2/5", white, true, true, false, false, "龙珠:+22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " flag " + std::to_string(c.flag));
        // Key 0 is reused by each case, so the task of the case before is removed first.
        GlobalData::sharedData()->deleteDragonBallInfo(0);
        addTask(0, 1, c.count, c.state);
        DragonBallScene* s = openScreen(c.flag);
        ASSERT_NE(s, nullptr);
        const std::vector<CellView> shown = cells(s);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].name, "挑战关卡");
        EXPECT_EQ(shown[0].state, c.text);
        EXPECT_EQ(shown[0].stateColour, c.colour);
        EXPECT_EQ(shown[0].finishFlag, c.finishFlag);
        EXPECT_EQ(shown[0].reward, c.reward);
        EXPECT_EQ(shown[0].rewardShown, c.rewardShown);
        engine::MenuItem* quickGo = quickGoButtons(s).at(0);
        // Visibility belongs to the menu around the button, while enabling belongs to the button
        // itself, so the two are checked on different nodes.
        EXPECT_EQ(quickGo->getParent()->isVisible(), c.quickGoShown);
        EXPECT_EQ(quickGo->isEnabled(), c.quickGoEnabled);
    }
}

// Each group shows three stages, the first with thresholds 50, 100 and 150, the second with 300,
// 450 and 600. An unreached stage is labelled with its threshold, a reached one as claimable or
// claimed. The bar measures progress inside the group: 50 of 150 balls gives a third, and 151
// gives 1 of the 450 between 150 and 600. At 601 it stays at 1.
TEST_F(DragonBallSceneTest, TheLadderShowsTheGroupOfTheNextStageToClaim) {
    const std::string g1 = "DBS_imgDragonBall1.png", g2 = "DBS_imgDragonBall2.png", g3 = "DBS_imgDragonBall3.png";
    const std::string g4 = "DBS_imgDragonBall4.png", g5 = "DBS_imgDragonBall5.png", g6 = "DBS_imgDragonBall6.png";
    const struct {
        const char* what;
        std::uint8_t flag;
        std::uint32_t balls, claimed;
        int stages;
        std::vector<std::string> images, labels;
        float bar;
        bool claim;
    } cases[] = {
        {"stage 1 reached, from its threshold on", 1, 50, 0, 0, {g1, g2, g3}, {"可领取　", "100", "150"}, 50.f / 150,
         true},
        {"three claimed at exactly 150: still the first group", 1, 150, 60, 2, {g1, g2, g3},
         {"已领取　", "已领取　", "已领取　"}, 1.f, false},
        {"151 with three claimed: the second group", 1, 151, 60, 3, {g4, g5, g6}, {"300", "450", "600"},
         1.f / 450, false},
        {"stage 6 reached with five claimed", 1, 601, 180, 5, {g4, g5, g6}, {"已领取　", "已领取　", "可领取　"},
         1.f, true},
        {"every stage claimed: the first balls, an empty bar", 1, 2401, 960, 9, {g1, g2, g3},
         {"已领取　", "已领取　", "已领取　"}, 0.f, false},
        {"the event closed: nothing earned today", 0, 151, 0, 0, {g1, g2, g3}, {"50", "100", "150"}, 0.f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Task and bonus go in before the screen opens, since the ladder is worked out from both
        // together.
        useOneBallTask(c.balls);
        setClaimedBonus(c.claimed);
        DragonBallScene* s = openScreen(c.flag);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getClaimedStageCount(), c.stages);
        EXPECT_EQ(shownBalls(), c.images);
        EXPECT_EQ(stageLabels(), c.labels);
        EXPECT_FLOAT_EQ(barScale(), c.bar);
        EXPECT_EQ(findByName<engine::MenuItem>("m_btnGet")->isEnabled(), c.claim);
        // Only flag 1 lets the task counts into today's total; the closed case has 151 balls in
        // its task and still shows 0.
        EXPECT_EQ(labelText("m_lblWeekBall"), "本日龙珠: " + std::to_string(c.flag == 1 ? c.balls : 0));
        // Takes the task out again so that the next case can enter its own count under key 0.
        GlobalData::sharedData()->deleteDragonBallInfo(0);
    }
    // The third stage counts as claimed only once the balls go past 150. At exactly 150 the result
    // stays at 2, which keeps the first group on show with all three stages marked claimed.
    EXPECT_EQ(DragonBallScene::claimedStages(150, 60), 2);
    EXPECT_EQ(DragonBallScene::claimedStages(151, 60), 3);
}

// 601 balls with a bonus of 180 mean five stages claimed and the sixth ready, whose bonus is the
// 60 in the success toast. The claimed bonus is never pushed on, so the button stays usable for
// every result in the table. Result 7 has no text and shows no toast, yet it still ends the wait
// and rebuilds the list.
TEST_F(DragonBallSceneTest, TheClaimIsAnsweredByItsToastAndEveryAnswerRebuildsTheList) {
    useOneBallTask(601);
    setClaimedBonus(180);
    const struct {
        std::uint32_t result;
        const char* toast;
    } cases[] = {
        {0, "恭喜,操作成功! \n额外＋60"}, {1, "不可领取!"}, {2, "超过最大等级!"}, {3, "系统错误!"}, {7, ""},
    };
    DragonBallScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    std::uint32_t owned = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // The toast is shared, so the one from the previous case is hidden first; otherwise its
        // text could be taken for the new answer's.
        TipsDialog::sharedTipsDialog("")->hide();
        stepSeconds(0.3);
        tap(findByName("m_btnGet"));
        EXPECT_THAT(newBodies(1), ElementsAre(request(28, 5)));
        EXPECT_TRUE(loadingShown());
        // The result needs four bytes and only three follow the ten-byte head, hence 13 in the
        // log. The claim stays open, so the proper answer below is still accepted.
        serverSends(*m_game, game(28, 6).u16(0).u8(0));
        EXPECT_TRUE(loggedContaining("DragonBallScene: claim answer of 13 bytes dropped"));
        EXPECT_TRUE(loadingShown());
        // The ball count changes before every answer, and the label can show the new number only
        // if the panel was rebuilt.
        changeAvatar([&](SAvatarInfoToClient& a) { a.dragonBalls = ++owned; });
        serverSends(*m_game, game(28, 6).u32(c.result));
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(labelText("m_lblCurBall"), "当前龙珠: " + std::to_string(owned)) << "rebuilt";
    }
    // An answer nobody asked for.
    changeAvatar([&](SAvatarInfoToClient& a) { a.dragonBalls = 99; });
    // No claim is open any more, so this answer is ignored and the label keeps the old count
    // although the avatar already holds 99.
    serverSends(*m_game, game(28, 6).u32(0));
    EXPECT_NE(labelText("m_lblCurBall"), "当前龙珠: 99");
}

// Nine stages claimed leave no next bonus to announce, so the success toast loses its second line.
TEST_F(DragonBallSceneTest, AClaimPastTheLastStageHasNoBonusLine) {
    useOneBallTask(2401);
    setClaimedBonus(960);
    DragonBallScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getClaimedStageCount(), 9);
    EXPECT_FALSE(findByName<engine::MenuItem>("m_btnGet")->isEnabled());
    // Past the disabled button: the server may still be asked.
    s->pressedButton(findByName("m_btnGet"));
    EXPECT_THAT(newBodies(1), ElementsAre(request(28, 5)));
    serverSends(*m_game, game(28, 6).u32(0));
    EXPECT_EQ(toast(), "恭喜,操作成功!");
}

TEST_F(DragonBallSceneTest, TheOpenFlagIsTakenOnlyAsTheAnswerToTheScreensQuestion) {
    addTask(0, 1, 2, 0);
    connectGame();
    // Runs the screen directly because openScreen would answer the question at once, and here a
    // short answer has to come first.
    DragonBallScene* s = static_cast<DragonBallScene*>(runScreen("DragonBallScene"));
    ASSERT_NE(s, nullptr);
    newBodies(1);
    // This body is two bytes of numbers and eight zeros, so it ends just where the flag should
    // start. It is dropped and the question stays open.
    serverSends(*m_game, Body(28, 1).zeros(8));
    EXPECT_TRUE(loggedContaining("DragonBallScene: open flag of 10 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(s->getListView(), nullptr);
    serverSends(*m_game, game(28, 1).u8(1));
    EXPECT_EQ(s->getOpenFlag(), 1);
    ASSERT_NE(s->getListView(), nullptr);
    // The first valid answer used up the question. A second flag, even a well-formed one, must not
    // change a list that is already built.
    serverSends(*m_game, game(28, 1).u8(0));
    EXPECT_EQ(s->getOpenFlag(), 1) << "asked once";
}

// Jump codes are checked on the screen itself, without a task row. VipScene is pushed on top and
// the others replace the screen. Codes without an entry must neither move the player nor leave a
// change scheduled.
TEST_F(DragonBallSceneTest, QuickGoFollowsTheScreensOwnJumpTable) {
    const struct {
        int code;
        const char* screen;  // nullptr: nothing happens
        bool pushed;
    } cases[] = {
        {2101, "VipScene", true},     {2001, "MallScene", false},    {3000, "MainScene", false},
        {3001, "WorldMapScene", false}, {3101, "MissionScene", false}, {3102, "MissionScene", false},
        {1101, "PetScene", false},    {1902, "CustodianScene", false}, {2201, "BossBattleScene", false},
        {1801, nullptr, false},       {1050, nullptr, false},        {2301, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        DragonBallScene* s = openScreen();
        ASSERT_NE(s, nullptr);
        // Kept so that the return from the pushed screen can be shown to reach this very scene and
        // not a newly built one.
        engine::Scene* own = runningScene();
        s->jumpScene(c.code);
        if (!c.screen) {
            // Gives a wrongly started change time to show before the screen is checked.
            stepSeconds(0.5);
            EXPECT_EQ(runningScreen(), "DragonBallScene");
            EXPECT_FALSE(SceneManager::sharedManager()->isChangeScheduled());
            continue;
        }
        ASSERT_TRUE(awaitScreen(c.screen));
        // Jumps that hand nothing over must not leave this screen behind as the manager's
        // delegate.
        EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
        if (c.pushed) {
            // The screen waits below.
            SceneManager::sharedManager()->popScene(true, nullptr);
            ASSERT_TRUE(awaitScreen("DragonBallScene"));
            EXPECT_EQ(runningScene(), own);
        }
        stepFrames(2);
    }
}

TEST_F(DragonBallSceneTest, TheQuickGoButtonJumpsByItsTag) {
    addTask(0, 3, 0, 0);  // 摇钱: the golden cat
    DragonBallScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    tap(quickGoButtons(s).at(0));
    EXPECT_TRUE(logged("Button tag: 1203"));
    EXPECT_TRUE(awaitScreen("GlodenScene"));
}

// RecordingHub is registered under the SelBattleScene name and notes the areas handed to it. The
// jump makes this screen the manager's delegate, the area is handed over during the change, and
// the delegate is cleared by the time the hub runs.
TEST_F(DragonBallSceneTest, AnAreaIsHandedToItsHubWithItsMusicAndSavedAsTheLastArea) {
    installStandIn<RecordingHub>("SelBattleScene");
    // The last area is saved per account: the user name becomes the end of the key, giving
    // LastEnterAreahero.
    SaveData::sharedData()->setActiveUser("hero");
    const GLOBAL_AREA_INFO area = GlobalData::sharedData()->getAreaInfo(1003);
    // Stops the test early if the area table has no row 1003, since the music names below are
    // taken from that row.
    ASSERT_EQ(area.AreaID, 1003u);
    for (const bool music : {true, false}) {
        SCOPED_TRACE(music ? "music on" : "music off");
        // The recorded areas are shared by both passes, so they are cleared for the second one to
        // count only its own.
        RecordingHub::areas.clear();
        SaveData::sharedData()->setMusicEnabled(music);
        engine::SimpleAudioEngine::getInstance()->clearCalls();
        DragonBallScene* s = openScreen();
        ASSERT_NE(s, nullptr);
        s->jumpScene(1003);
        EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), s);
        ASSERT_TRUE(awaitScreen("SelBattleScene"));
        EXPECT_THAT(RecordingHub::areas, ElementsAre(1003u));
        EXPECT_EQ(SaveData::sharedData()->getLastEnterAreaInfo().AreaID, 1003u);
        EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
        if (music) {
            // The order matters: the old music stops before the area's track is loaded and looped.
            // With music switched off, none of the three calls is made.
            EXPECT_THAT(musicCalls(), ElementsAre("StopMusic", "PreloadMusic " + std::string(area.AreaSound),
                                                  "PlayMusic " + std::string(area.AreaSound) + " loop"));
        } else {
            EXPECT_THAT(musicCalls(), IsEmpty());
        }
    }
    // Written to the store for the account.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("LastEnterAreahero", 0), 1003);
}

TEST_F(DragonBallSceneTest, TheRefiningHouseIsAskedForFirstAndOnlyItsAnswersAreTaken) {
    installStandIn<RecordingRefining>("OgreDetailScene");
    // None runs: the formula list.
    DragonBallScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    s->jumpScene(1901);
    // The question carries a name in a fixed field of 37 bytes. Until one of its answers comes,
    // the loading dialog stays and the jump waits.
    EXPECT_THAT(newBodies(1), ElementsAre(game(21, 41).text("云中客", 37).bytes()));
    EXPECT_TRUE(loadingShown());
    serverSends(*m_game, game(21, 44).u32(0).u32(5));
    EXPECT_TRUE(loadingShown()) << "another request's answer";
    // The pair 6 and 12 is taken as the answer to this question and leads to the formula list; the
    // pair 0 and 5 before it left the question open.
    serverSends(*m_game, game(21, 44).u32(6).u32(12));
    EXPECT_FALSE(loadingShown());
    ASSERT_TRUE(awaitScreen("OgreFormulaScene"));

    // An unasked refining record changes nothing; a short one is dropped.
    s = openScreen();
    // The record is ten bytes of head, 4 and 8 bytes of numbers and eight names of 37 bytes: 10 +
    // 12 + 296 = 318.
    Body record = game(21, 50).u32(1000001).i64(3600000);
    for (int i = 0; i < 8; ++i) record.text("帮手" + std::to_string(i), 37);
    ASSERT_EQ(record.bytes().size(), 318u);
    serverSends(*m_game, record);
    stepSeconds(0.5);
    // A complete record is not enough to move the player; without a pending question the screen
    // stays where it is.
    EXPECT_EQ(runningScreen(), "DragonBallScene");
    s->jumpScene(1901);
    newBodies(1);
    Bytes shortRecord = record.bytes();
    // One byte less is enough to have the record dropped. The question stays open, so the full
    // record that follows is still accepted.
    shortRecord.pop_back();
    serverSends(*m_game, shortRecord);
    EXPECT_TRUE(loggedContaining("DragonBallScene: refining record of 317 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    // Asked: the same 318 bytes reach the detail.
    serverSends(*m_game, record);
    EXPECT_FALSE(loadingShown());
    ASSERT_TRUE(awaitScreen("OgreDetailScene"));
    // The detail screen gets the body unchanged, head included. A single entry also shows that
    // neither the unasked record nor the short one was handed on.
    EXPECT_THAT(RecordingRefining::records, ElementsAre(record.bytes()));
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
}

// Adds the one task whose quick-go button buys vigour instead of opening another screen. The base
// SetUp runs first, and the stones and the task are put in before any screen opens, so button 0 is
// always the purchase.
class DragonBallVigourTest : public DragonBallSceneTest {
protected:
    void SetUp() override {
        DragonBallSceneTest::SetUp();
        // Level 1, VIP 0: vigour up to 102, two refills a day, the first for 10 stones.
        setMainCityLevel(1);
        setStones(100);
        addTask(0, 5, 0, 0);  // 购买体力
    }
    // An item result holds the outcome, where 0 is success, and then the operation it belongs to.
    // This purchase is operation 9.
    void itemResult(std::uint32_t result, std::uint32_t operation) {
        serverSends(*m_game, game(21, 17).u32(result).u32(operation));
    }
};

// The checks run in a fixed order: the vigour cap, the number of refills, then the stones. The
// first case fails all three and must report only the cap. The last one passes: 102 less 50 leaves
// the 52 points offered for 10 stones.
TEST_F(DragonBallVigourTest, ThePurchaseIsRefusedInTheTownsOrderAndStonesShortOfferTheVipScreen) {
    const struct {
        const char* what;
        std::uint32_t vigour;
        std::uint8_t bought;
        std::uint32_t stones;
        const char* dialog;
        int tag;
    } cases[] = {
        {"vigour at the cap, before the count", 102, 2, 0, "已经超过最大活力上限！", -1},
        {"refills used up", 50, 2, 100, "已经超过最大购买活力次数！", -1},
        {"a stone short", 50, 0, 9, "您的仙石不足,是否充值？ ", DragonBallScene::kRechargeDialogTag},
        {"the cap less the vigour for the town's price", 50, 0, 10, "是否消耗10仙石购买52点活力? ",
         DragonBallScene::kBuyVigourDialogTag},
    };
    DragonBallScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(MainScene::getBuyVigourPrice(), 10u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        changeAvatar([&](SAvatarInfoToClient& a) {
            a.vigour = c.vigour;
            a.vigourPurchases = c.bought;
        });
        setStones(c.stones);
        tap(quickGoButtons(s).at(0));
        ASSERT_EQ(dialogs().size(), 1u);
        coreframework::CFDialog* dialog = dialogs()[0];
        EXPECT_EQ(dialog->getMessageLabel()->getString(), c.dialog);
        // Plain refusals keep the tag -1. The recharge and purchase questions have tags of their
        // own, by which the screen tells which dialog was answered.
        EXPECT_EQ(dialog->getTag(), c.tag);
        EXPECT_EQ(dialog->getParent(), s);
        if (c.tag == DragonBallScene::kBuyVigourDialogTag) expectVigourPurchaseQuestion(dialog);
        EXPECT_THAT(newBodies(), IsEmpty()) << "nothing goes out before the player confirms";
        // Button 0 declines or closes, which must neither send a request nor leave the screen. The
        // time step lets the dialog go before the next case expects exactly one.
        tap(dialog->getButton(0));
        stepSeconds(0.3);
        EXPECT_EQ(runningScreen(), "DragonBallScene");
    }
    // Vigour 50 and no refills remain from the last case, so taking away the stones is enough to
    // bring the recharge question back.
    setStones(0);
    tap(quickGoButtons(s).at(0));
    EXPECT_EQ(dialogs().at(0)->buttonTitle(1), "是 ");
    tap(dialogs().at(0)->getButton(1));
    EXPECT_TRUE(awaitScreen("VipScene"));
}

TEST_F(DragonBallVigourTest, AConfirmedPurchaseStoresTheTickAtOnceAndItsAnswerRebuildsTheList) {
    changeAvatar([](SAvatarInfoToClient& a) { a.vigour = 50; });
    DragonBallScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    // A successful purchase result without a request behind it must do nothing, not even show a
    // toast.
    itemResult(0, 9);
    EXPECT_EQ(toast(), "") << "an answer nobody asked for";

    tap(quickGoButtons(s).at(0));
    // The cast checks that the question is the kind of dialog with the stop-asking tick, which the
    // rest of the test depends on.
    auto* question = dynamic_cast<GoldTipsDialog*>(dialogs().at(0));
    ASSERT_NE(question, nullptr);
    tap(question->getButton(1));  // with the tick shown: stop asking
    EXPECT_THAT(newBodies(1), ElementsAre(request(21, 12)));
    EXPECT_TRUE(loadingShown());
    EXPECT_FALSE(SaveData::sharedData()->isGoldTipsEnabled()) << "stored before the answer";
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey("GoldTipsEnabled", true)) << "and saved";

    // Seven bytes follow the head where two 32-bit values need eight, so the 17-byte result is
    // dropped and the wait goes on.
    serverSends(*m_game, game(21, 17).u32(0).u16(9).u8(0));
    EXPECT_TRUE(loggedContaining("DragonBallScene: item result of 17 bytes dropped"));
    // The outcome alone does not settle the purchase: operation 5 belongs to something else, so
    // the loading dialog stays.
    itemResult(0, 5);
    EXPECT_TRUE(loadingShown()) << "another operation's result";
    // The server counted the purchase toward the task before its answer.
    GlobalData::sharedData()->updateDragonBallInfo(0, 5, 1, 0);
    // The task was raised to one refill just before, so the cell's 1/2 shows that success rebuilds
    // the list from the current data.
    itemResult(0, 9);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "恭喜,购买成功!");
    EXPECT_EQ(toastParent(), s);
    EXPECT_EQ(cells(s).at(0).state, "未完成1/2");

    // Not asking again: sent at once; a refusal leaves the list.
    stepSeconds(0.3);
    // Clears the success toast so that the text read after the refusal is the refusal's own.
    TipsDialog::sharedTipsDialog("")->hide();
    tap(quickGoButtons(s).at(0));
    EXPECT_THAT(dialogs(), IsEmpty());
    EXPECT_THAT(newBodies(1), ElementsAre(request(21, 12)));
    EXPECT_TRUE(loadingShown());
    // The task now stands at two of two and finished. The cell still reading 1/2 after the refusal
    // is what shows that no rebuild took place.
    GlobalData::sharedData()->updateDragonBallInfo(0, 5, 2, 2);
    itemResult(1, 9);
    EXPECT_EQ(toast(), "购买失败,系统错误!");
    EXPECT_EQ(cells(s).at(0).state, "未完成1/2") << "not rebuilt";
    // A refusal ends the request just as a success does, so the player is not left waiting.
    EXPECT_FALSE(s->isRequestOutstanding());
}

TEST_F(DragonBallSceneTest, BackAndCloseReturnToTheTown) {
    openScreen();
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
    // Back has already left the screen, so it is opened again to try the close button.
    openScreen();
    tap(findByName("m_btnClose"));
    EXPECT_TRUE(logged("Button tag: 1"));
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
