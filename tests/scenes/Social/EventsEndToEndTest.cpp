// The dragon-ball event against the development server: the tasks it pushes
// at login, its open flag and stage claims decided by the same ladder, and
// the quick-go jumps that ask it first.
#include <gmock/gmock.h>

#include "Scenes/Social/ActivityScene.h"
#include "Scenes/Social/DragonBallScene.h"
#include "Scenes/Social/DragonLandScene.h"
#include "Scenes/Social/EventMessages.h"
#include "Shell/SaveData.h"
#include "Widgets/GoldTipsDialog.h"
#include "scenes/PlayerEndToEnd.h"

namespace {

// Each test prepares a world file, starts the server on it, logs in and plays through the real
// screens. Results are read from three places: the client's GlobalData, the server's log and, once
// the server has stopped, its account store.
class EventsEndToEndTest : public PlayerEndToEndTest {
protected:
    // A task of today's as the world file gives it.
    static std::string task(std::uint32_t id, std::uint32_t count, std::uint8_t state = 0) {
        // One plist dictionary, to be joined with others inside the tasks array. For example,
        // task(2, 7) gives ID 2, Count 7 and State 0.
        return "<dict><key>ID</key><integer>" + std::to_string(id) + "</integer><key>Count</key><integer>" +
               std::to_string(count) + "</integer><key>State</key><integer>" + std::to_string(state) +
               "</integer></dict>";
    }
    // The shipped world with today's tasks, the stage bonus claimed and the
    // balls owned replaced, and maps passed up to 10012, in the test's folder.
    std::string worldWith(const std::string& tasks, std::uint32_t claimed = 0, std::uint32_t balls = 0) {
        std::string world;
        {
            std::ifstream in(FC_DEVSERVER_WORLD);
            world.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::string key = "<key>DragonBallTasks</key>";
        // The search for the closing tag starts at the key. A missing key makes this npos and the
        // next search fails too, so the one check below covers both.
        const std::size_t from = world.find(key);
        const std::size_t to = world.find("</array>", from);
        EXPECT_NE(to, std::string::npos);
        // The 8 is the length of "</array>": the closing tag is cut along with the old array and
        // written again. The claimed bonus goes in as a pair of its own just ahead of the tasks.
        world.replace(from, to + 8 - from,
                      "<key>DragonBallRewards</key><integer>" + std::to_string(claimed) + "</integer>" + key +
                          "<array>" + tasks + "</array>");
        // Matched to the character, newline and two tabs included, so the world file's layout and
        // its starting value of 0 matter here. The closing tag in the pattern keeps it from
        // matching the longer DragonBall keys.
        const std::string owned = "<key>DragonBalls</key>\n\t\t<integer>0</integer>";
        const std::size_t at = world.find(owned);
        EXPECT_NE(at, std::string::npos);
        world.replace(at, owned.size(), "<key>DragonBalls</key><integer>" + std::to_string(balls) + "</integer>");
        // The town's dragon-ball button opens from map 10012.
        const std::string progress = "<key>MainLineProgress</key>\n\t\t<integer>10003</integer>";
        // This pair loses its line break when replaced, so a later replacement by its old text
        // would no longer find it. Keys not touched here keep their layout, and tests can still
        // replace those through startWorld.
        const std::size_t passed = world.find(progress);
        EXPECT_NE(passed, std::string::npos);
        world.replace(passed, progress.size(), "<key>MainLineProgress</key><integer>10012</integer>");
        const std::string path = tempDir() + "/events-world.plist";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the server is given its path.
        std::ofstream(path) << world;
        return path;
    }
    // The town's dragon-ball button, answered with the open flag.
    DragonBallScene* openDragonBalls() {
        // Returns once the open flag's request is answered, so the ladder and the buttons can be
        // checked straight away. The checks here are EXPECTs because the function returns a value;
        // callers assert the pointer.
        tap(item("m_btnDragonBall"));
        EXPECT_TRUE(awaitScreen("DragonBallScene"));
        auto* s = screen<DragonBallScene>();
        EXPECT_TRUE(s && stepUntil([&] { return !s->isRequestOutstanding(); }));
        stepSeconds(0.3);
        return s;
    }
    // The tag of a quick-go button is its jump code. Buttons not running on the stage are passed
    // over, and null means the code is not offered. Look the button up again after an answer
    // instead of keeping the pointer.
    engine::MenuItem* quickGo(std::uint32_t code) const {
        for (engine::MenuItem* button : findAll<engine::MenuItem>())
            if (button->isRunning() && static_cast<std::uint32_t>(button->getTag()) == code) return button;
        return nullptr;
    }
    // For actions that stay on the dragon-ball screen: s is read at every step and has to outlive
    // the wait.
    bool answered(DragonBallScene* s) {
        return stepUntil([&] { return !s->isRequestOutstanding(); });
    }
    const devserver::CharacterState* character() {
        // Nothing can be asked of the server after this, so a test calls it last. The pointer
        // leads into the account store and is not a copy.
        m_server->stop();  // the store is the server thread's while it runs
        for (const devserver::ServerEntry& server : m_world.servers())
            if (const auto* c = m_accounts->character(devserver::AccountStore::kFirstAccountId, server.id)) return c;
        return nullptr;
    }
    // A task that is not in the list gives 0 as well, the same as one never counted.
    static std::uint32_t taskCount(const devserver::CharacterState& c, std::uint32_t id) {
        for (const SDragonballInfo& task : c.dragonBallTasks)
            if (task.missionId == id) return task.count;
        return 0;
    }
};

TEST_F(EventsEndToEndTest, TheLoginPushesEveryTaskAndTheScreenShowsTheLadderOfTodaysTotal) {
    // 11 + 7 x 20 = 151 balls today, the first three stages (60) claimed.
    startWorld(worldWith(task(1, 1) + task(2, 7), 60));
    enterTown();
    const std::vector<SDragonballInfo> tasks = GlobalData::sharedData()->getDragonBallList();
    // The world names only tasks 1 and 2, yet ten arrive: slots 0 to 9 holding missions 1 to 10.
    ASSERT_EQ(tasks.size(), 10u);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        EXPECT_EQ(tasks[i].key, i) << "the server's slot";
        EXPECT_EQ(tasks[i].missionId, i + 1);
    }
    DragonBallScene* s = openDragonBalls();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getOpenFlag(), 1);
    EXPECT_EQ(s->getTodaysBalls(), 151u);
    EXPECT_EQ(s->getClaimedStageCount(), 3);
    EXPECT_EQ(labelText("m_lblWeekBall"), "本日龙珠: 151");
    // The bar doesn't measure the whole total, which would be 151 parts of 450. It shows a single
    // ball, the one past 150.
    EXPECT_FLOAT_EQ(findByName("m_spSchedule")->getScaleX(), 1.f / 450);
    std::vector<std::string> balls;
    // With three stages claimed, the three holders move on to balls 4, 5 and 6.
    for (int k = 0; k < 3; ++k) {
        engine::Node* holder = findByName("m_ndLevelBall[" + std::to_string(k) + "]");
        ASSERT_EQ(holder->getChildrenCount(), 1u);
        balls.push_back(static_cast<engine::Sprite*>(holder->getChildAt(0))->getDisplayFrameName());
    }
    EXPECT_THAT(balls,
                testing::ElementsAre("DBS_imgDragonBall4.png", "DBS_imgDragonBall5.png", "DBS_imgDragonBall6.png"));
    // The first stage shown needs 300 and today's total is 151, so its label gives the goal and
    // the claim button is off.
    EXPECT_EQ(labelText("m_lblLevelState[0]"), "300");
    EXPECT_FALSE(item("m_btnGet")->isEnabled());
}

TEST_F(EventsEndToEndTest, AClaimOfTheReachedStagePaysItsBonusAndASecondIsRefused) {
    // 50 balls today, nothing claimed; the dragon-ball button opens from map 10012.
    start("<key>MainLineProgress</key>\n\t\t<integer>10003</integer>",
          "<key>MainLineProgress</key>\n\t\t<integer>10012</integer>");
    enterTown();
    DragonBallScene* s = openDragonBalls();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(labelText("m_lblLevelState[0]"), "可领取　");
    tap(item("m_btnGet"));
    ASSERT_TRUE(answered(s));
    // The bonus of 20 is paid into the balls owned, which were 0. Today's total of 50 decides what
    // may be claimed and is not spent.
    EXPECT_EQ(toast(), "恭喜,操作成功! \n额外＋20");
    EXPECT_EQ(labelText("m_lblCurBall"), "当前龙珠: 20");
    EXPECT_EQ(labelText("m_lblLevelState[0]"), "已领取　");
    EXPECT_FALSE(item("m_btnGet")->isEnabled());
    EXPECT_TRUE(serverSaidAlready("stage 1 claimed, 20 balls"));

    // The button is off now; the server refuses a second claim all the same.
    eventmsg::send(eventmsg::MSG_CLIENT2GAME_DRAGONBALL_CLIENT_REQUEST_GAME_GET_DRAGONBALL{});
    // The request above goes round the disabled button. The first stage is already claimed, so the
    // server measures the 50 balls against stage 2 and finds them short.
    EXPECT_TRUE(serverSaid("short of stage 2"));
    const devserver::CharacterState* c = character();
    ASSERT_NE(c, nullptr);
    // Both stand at 20, so the refused second claim neither paid nor counted.
    EXPECT_EQ(c->avatar.dragonBalls, 20u);
    EXPECT_EQ(c->avatar.dragonBallRewards, 20u);
}

TEST_F(EventsEndToEndTest, TheVigourTaskBuysInPlaceWithTheConfirmationOnAndOffAndCountsTowardTheTask) {
    // 50 balls today; the vigour task listed first.
    startWorld(worldWith(task(2, 2) + task(4, 1) + task(5, 0, 1)), "<key>Vigour</key>\n\t\t<integer>100</integer>",
               "<key>Vigour</key>\n\t\t<integer>10</integer>");
    enterTown();
    // The question is asked only while this setting is on. It is set here so that the test doesn't
    // depend on what was saved before.
    SaveData::sharedData()->setGoldTipsEnabled(true);
    DragonBallScene* s = openDragonBalls();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(quickGo(4001), nullptr);
    tap(quickGo(4001));
    // The list is checked for empty before its first entry is read; no dialog, or one of another
    // kind, ends as null and fails the assertion.
    auto* question = dialogs().empty() ? nullptr : dynamic_cast<GoldTipsDialog*>(dialogs()[0]);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getMessageLabel()->getString(), "是否消耗10仙石购买92点活力? ");
    tap(question->getButton(1));  // the tick shown: stop asking
    EXPECT_FALSE(SaveData::sharedData()->isGoldTipsEnabled()) << "stored before the answer";
    ASSERT_TRUE(answered(s));
    EXPECT_EQ(toast(), "恭喜,购买成功!");
    // The world starts the player at 10 vigour, and the purchase adds 92.
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().vigour, 102u);
    // Task 2 gives 2 x 20 and task 4 the other 10 of the starting 50; the vigour task adds its 20.
    // That push has to reach the store before the answer for the screen to show 70 now.
    EXPECT_EQ(s->getTodaysBalls(), 70u) << "the purchase counted 20 toward the task before the answer";

    // Asked no more: the next goes out at once and is refused for full vigour.
    stepSeconds(2.5);
    // Clears the first purchase's toast so that the text read later belongs to the second.
    TipsDialog::sharedTipsDialog("")->hide();
    // The store says there is room; the server knows better.
    SAvatarInfoToClient avatar = GlobalData::sharedData()->getAvatarInfo();
    // Only the client's copy changes. With vigour at 0 the client sees no reason to refuse and
    // sends the request, so the refusal that follows is the server's.
    avatar.vigour = 0;
    GlobalData::sharedData()->setAvatarInfo(avatar);
    tap(quickGo(4001));
    EXPECT_TRUE(dialogs().empty());
    ASSERT_TRUE(answered(s));
    EXPECT_EQ(toast(), "购买失败,系统错误!");
    EXPECT_TRUE(serverSaidAlready("vigour refill refused: vigour is full"));
    const devserver::CharacterState* c = character();
    ASSERT_NE(c, nullptr);
    // The refused purchase moved neither the task's count nor the day's purchases.
    EXPECT_EQ(taskCount(*c, 5), 1u);
    EXPECT_EQ(c->avatar.vigourPurchases, 1);
}

TEST_F(EventsEndToEndTest, TheRefiningTaskAsksTheServerFirstAndWithNoneRunningOpensTheFormulas) {
    startWorld(worldWith(task(6, 0, 1)));
    enterTown();
    DragonBallScene* s = openDragonBalls();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(quickGo(1901), nullptr);
    tap(quickGo(1901));
    // The server must have seen the search, with the player's own name in it, before the screen
    // changes.
    EXPECT_TRUE(serverSaid("MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SEARCH_COMPOSE"));
    EXPECT_TRUE(serverSaid("name \"" + std::string(kPlayerName) + "\""));
    EXPECT_TRUE(awaitScreen("OgreFormulaScene"));
}

TEST_F(EventsEndToEndTest, TheMissionTaskLeadsToTheMissionBook) {
    startWorld(worldWith(task(10, 0, 1)));
    enterTown();
    ASSERT_NE(openDragonBalls(), nullptr);
    // This jump is followed straight to its screen, with no server line expected on the way.
    ASSERT_NE(quickGo(3101), nullptr);
    tap(quickGo(3101));
    EXPECT_TRUE(awaitScreen("MissionScene"));
}

TEST_F(EventsEndToEndTest, AnActivitysGiftIsClaimedOnceAndTheListFollowsItsNewState) {
    startWorld(std::string(FC_RESOURCES_DIR) + "/../tools/demo/events-world.plist");
    enterTown();
    tap(item("m_btnActivity"));
    ASSERT_TRUE(awaitScreen("ActivityScene"));
    auto* s = screen<ActivityScene>();
    // The list comes with the answer, so nothing on the screen is checked before the request is
    // over.
    ASSERT_TRUE(s && stepUntil([&] { return !s->isRequestOutstanding(); }));
    stepSeconds(0.5);  // the loading dialog fades out
    EXPECT_EQ(s->getChosenOperation(), 9001u);
    EXPECT_EQ(labelText("m_lblTime"), "每天10时30分-22时0分");
    EXPECT_EQ(labelText("m_lblProgress"), "10／10");
    ASSERT_EQ(s->getCells()->count(), 2u) << "the challenge and the discount mall";
    // Read before the claim, because the check afterwards is on the difference of 50000 and not on
    // a fixed amount.
    const std::uint32_t silver = GlobalData::sharedData()->getAvatarInfo().silver;
    tap(item("m_btnGetReward"));
    ASSERT_TRUE(stepUntil([&] { return !s->isRequestOutstanding(); }));
    EXPECT_EQ(toast(), "领取的礼包成功!");
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().silver, silver + 50000);
    // The answer alone carries the toast; the button goes by the activity's stored state, which
    // has to be pushed first.
    EXPECT_FALSE(item("m_btnGetReward")->isEnabled()) << "its state pushed before the answer: claimed";
    EXPECT_TRUE(serverSaidAlready("activity 9001 claim: claimed"));
}

TEST_F(EventsEndToEndTest, TheDragonLandGoesBackFromItsThirdMapAndFightsTheFirstForItsOneBall) {
    startWorld(worldWith(task(2, 2) + task(4, 1), 0, 1), "<key>DragonLandMap</key>\n\t\t<integer>40001</integer>",
               "<key>DragonLandMap</key><integer>40003</integer>");
    enterTown();
    // Goes straight to the screen, without the town's buttons.
    SceneManager::sharedManager()->replaceScene("DragonLandScene", true, nullptr);
    ASSERT_TRUE(awaitScreen("DragonLandScene"));
    auto* land = screen<DragonLandScene>();
    stepSeconds(0.3);
    EXPECT_EQ(land->getChosenMap(), 40003u);
    land->selectPetListItem(40001);  // finished: the way back goes by the current map all the same
    tap(item("m_btnReset"));
    ASSERT_TRUE(stepUntil([&] { return !land->isRequestOutstanding(); }));
    EXPECT_EQ(toast(), "操作成功!");
    // The new map reaches the store before the request counts as over, so the screen has already
    // chosen it.
    EXPECT_EQ(GlobalData::sharedData()->getDragonLandMapUnlocked(), 40001u);
    EXPECT_EQ(land->getChosenMap(), 40001u);
    // Leaves the loading dialog time to fade before the next tap.
    stepSeconds(0.5);
    // The single ball would not have paid for map 40003, which costs 3. Having gone back is what
    // makes this fight affordable.
    tap(item("m_btnStart"));  // one ball, the first map's cost
    EXPECT_TRUE(awaitScreen("BattleScene", 3000));
    EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), 4294967293u);
    // One ball owned, one spent.
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().dragonBalls, 0u);
    EXPECT_TRUE(serverSaidAlready("dragon-land reset: back to 40001"));
}

}  // namespace
