// The headless client as a program: scripts against the development server.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <tuple>

#include "devserver/AccountStore.h"
#include "devserver/DevServer.h"
#include "devserver/DevWorld.h"
#include "devserver/PasswordHasher.h"
#include "engine/base/Array.h"
#include "engine/base/String.h"
#include "engine/io/Plist.h"
#include "engine/ui/TextField.h"
#include "shell/AppFixture.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// What a secure field draws for the text: one mask character per byte.
std::string maskOf(const std::string& text) {
    std::string mask;
    for (std::size_t i = 0; i < text.size(); ++i) mask += engine::TextField::kMaskCharacter;
    return mask;
}

// What one run of the client left behind. The status is its exit code, or -1 when it could not be
// started or did not exit normally; events are the lines of its standard output, errors the whole
// of its standard error.
struct ClientRun {
    int status = -1;
    std::vector<std::string> events;
    std::string errors;
};

// Each test has a development server running inside the test process and starts the client as a
// separate program against it. A test looks at the client's output, its pictures in the temporary
// folder, the server's log and, once the server is stopped, the account store.
class ClientTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The shipped world by default. A test that needs another one calls startServer again,
        // which replaces this server before a client has connected.
        startServer(FC_DEVSERVER_WORLD);
    }
    // The server on a world file, with an accounts file of its own. A tour
    // at several times real time wants heartbeats as much more often.
    void startServer(const std::string& worldFile,
                     std::chrono::milliseconds heartbeat = devserver::ServerOptions().heartbeatInterval) {
        // The running server's thread uses the account store, so it has to end before the store
        // and the world are replaced below.
        if (m_server) m_server->stop();
        m_server.reset();
        std::string error;
        // Loading starts from an empty world, so nothing of the world loaded before can remain in
        // it.
        m_world = devserver::DevWorld();
        ASSERT_TRUE(m_world.load(worldFile, FC_DEVSERVER_RESOURCES, error)) << error;
        // Without this a second start in the same folder would find the earlier accounts. The
        // tests count on a fresh store: they register their names anew and look up
        // kFirstAccountId.
        std::filesystem::remove(tempDir() + "/accounts.txt");
        // The cheapest hashing cost is enough here, and each registration and login of a test has
        // to pay it.
        m_accounts = std::make_unique<devserver::AccountStore>(
            tempDir() + "/accounts.txt", devserver::PasswordHasher(devserver::PasswordHasher::Cost::Minimum));
        ASSERT_TRUE(m_accounts->load(error)) << error;
        devserver::ServerOptions options;
        options.heartbeatInterval = heartbeat;
        // Called by the server while the test's own thread may be counting lines in serverLogged,
        // hence the lock on both sides.
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_serverLog.push_back(line);
        };
        m_server = std::make_unique<devserver::DevServer>(m_world, *m_accounts, options);
        // Listening comes before start and before any play, because playFile puts the server's
        // port into the client's command line.
        ASSERT_TRUE(m_server->listen(error)) << error;
        m_server->start();
    }
    void TearDown() override {
        // The pointer is null if startServer gave up early. Tests that read the store have already
        // stopped the server, so stop() is called a second time here and has to bear that.
        if (m_server) m_server->stop();
        AppTest::TearDown();
    }

    // Runs the client with the script in the test's folder.
    ClientRun play(const std::string& script, const std::string& extra = "") {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the client opens it.
        std::ofstream(tempDir() + "/script.txt") << script;
        return playFile(tempDir() + "/script.txt", extra);
    }
    // Runs the client with the shared opening into the town, then `steps`
    // (their lines counted after the opening's one).
    ClientRun playFromTown(const std::string& steps) {
        return play("play " + tour("enter-town.script") + "\n" + steps);
    }
    // Runs the client with a script file, in the test's folder.
    ClientRun playFile(const std::string& path, const std::string& extra = "") {
        // Starting in the test's folder makes the relative names of snapshots land there, where
        // the tests read them. The extra options go in unquoted, so one string can carry several.
        // All runs of a test share the data folder, so a later run finds what an earlier one
        // stored.
        const std::string dir = tempDir();
        const std::string command =
            "cd " + dir + " && " FC_CLIENT_PROGRAM " --server 127.0.0.1:" + std::to_string(m_server->accountPort()) +
            " --data " + dir + "/data --script " + path + " " + extra + " 2> " + dir + "/errors.txt";
        ClientRun run;
        FILE* out = ::popen(command.c_str(), "r");
        // A shell that could not be started leaves the status at -1, which no test takes for an
        // outcome of the client.
        if (!out) return run;
        std::string text;
        // A line longer than the buffer comes in pieces of up to 511 characters; appending them to
        // one text and splitting it afterwards puts such a line together again.
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
        // Waits for the shell to end; its exit code is the client's, the last command it ran.
        // Anything but a normal exit becomes -1.
        const int status = ::pclose(out);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // getline drops the line breaks, so an event can be compared as a plain string.
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) run.events.push_back(line);
        // Read after pclose, when the client has ended and its error output is complete. It goes
        // through a file because popen passes on standard output alone.
        run.errors = readFile(dir + "/errors.txt");
        return run;
    }

    // A file beside the demo's script: the tours and their worlds.
    static std::string tour(const std::string& file) {
        // The tours are found through the demo script's own path, so they have to stay in its
        // folder.
        return (std::filesystem::path(FC_DEMO_SCRIPT).parent_path() / file).string();
    }
    // The first account's character after a tour, on whichever server the
    // tour chose (null without one); the server is stopped first, as the
    // store is the server thread's while it runs.
    const devserver::CharacterState* tourCharacter() {
        // Callers must be done with the client by now, as no run can connect after this. The
        // result belongs to the store, so it must not be used after another startServer, which
        // replaces the store.
        m_server->stop();
        const devserver::CharacterState* character = nullptr;
        // Tries the servers 1 to 13 and stops at the first that holds a character; with characters
        // on 2 and 5, the one on 2 is returned.
        for (std::uint16_t server = 1; server <= 13 && !character; ++server)
            character = m_accounts->character(devserver::AccountStore::kFirstAccountId, server);
        return character;
    }

    // How many lines of the server's log hold the text.
    int serverLogged(const std::string& text) {
        // The server may be adding lines at this moment. The count is of lines, so a line that
        // holds the text twice counts once.
        std::lock_guard<std::mutex> lock(m_logMutex);
        int n = 0;
        for (const std::string& line : m_serverLog) n += line.find(text) != std::string::npos;
        return n;
    }

    devserver::DevWorld m_world;
    std::unique_ptr<devserver::AccountStore> m_accounts;
    // Declared after the world and the store it was built on, so it is destroyed before them.
    std::unique_ptr<devserver::DevServer> m_server;
    // The log's members are destroyed before the server, whose log function uses them; this holds
    // because TearDown has stopped the server by then.
    std::mutex m_logMutex;
    // Guarded by m_logMutex. startServer does not empty it, so a count covers all servers a test
    // has started.
    std::vector<std::string> m_serverLog;
};

// A client connection on loopback that sends what it is given, then nothing.
class Loiterer {
public:
    // Connects and sends in the constructor and then just keeps the connection open until it is
    // destroyed. Whether both steps worked is told by connected().
    explicit Loiterer(std::uint16_t port, const std::vector<std::uint8_t>& bytes = {}) {
        // Close-on-exec keeps the client program, started while these sockets are open, from
        // inheriting them; otherwise closing one here would not end its connection. A failed
        // socket() gives -1, on which the connect fails too.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Port and address go in network byte order.
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // True only if the connection stands and all bytes were taken. With no bytes, send returns
        // 0, which equals the size, so an idle one counts as connected. MSG_NOSIGNAL turns a
        // connection the server has already closed into a false result instead of a SIGPIPE that
        // would end the test program.
        m_connected = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    ~Loiterer() { ::close(m_fd); }
    // A copy would close the same descriptor a second time.
    Loiterer(const Loiterer&) = delete;
    Loiterer& operator=(const Loiterer&) = delete;
    bool connected() const { return m_connected; }

private:
    int m_fd = -1;
    bool m_connected = false;
};

// Registers, logs in, enters the recommended server and creates a character.
constexpr const char* kNewPlayerScript =
    "expect-scene LoginScene\n"
    "tap m_registerBtn\n"
    "type m_inputRegUser crowded\n"
    "type m_inputRegPsw pass1234\n"
    "type m_inputRegCnfPsw pass1234\n"
    "tap m_btnGoRegist\n"
    "expect-dialog 注册成功\n"
    "tap OK\n"
    "wait 0.5\n"
    "type m_inputAccount crowded\n"
    "type m_inputPassword pass1234\n"
    "tap m_loginBtn\n"
    "expect-scene SelectServerScene 20\n"
    "tap m_enterBtn\n"
    "expect-scene CreateScene 20\n"
    "tap m_femaleBtn\n"
    "tap m_femaleSwordsman\n"
    "tap m_okBtn\n"
    "expect-scene MainScene 30\n";

// The long way through the game in one run: the events check the order of the screens, the
// pictures what was drawn, and the stored character what the server made of it. The three have to
// agree, so a change in the demo script usually touches several of the expectations below.
TEST_F(ClientTest, TheDemoEntersTheTownUpgradesTheMainCityRefillsVigourBuysInTheShopClaimsAMissionAndOpensTheChat) {
    // The other checks need what this run leaves behind: its pictures, and the character in the
    // store.
    const ClientRun run = playFile(FC_DEMO_SCRIPT);
    EXPECT_EQ(run.status, 0) << run.errors;
    // ElementsAre wants exactly these events in this order, so one more toast, layer or change of
    // music in the tour makes it fail as surely as one that is absent.
    EXPECT_THAT(
        run.events,
        ElementsAre("scene LoginScene", "music Music/zhucheng_PEZN.mp3", "dialog 提示: 注册成功",
                    "scene SelectServerScene", "scene CreateScene", "scene MainScene", "layer SettingScene",
                    "scene BuildingScene", "scene MainScene", "dialog 活力购买: 是否消耗10仙石补充所有活力? ",
                    "tip 恭喜,购买成功!", "scene MallScene", "scene ShopScene", "layer BuyCommodityScene",
                    "tip 恭喜,购买成功!", "scene MainScene", "scene MissionScene", "tip 领取奖励成功!",
                    "scene MainScene", "scene ChatScene", "dialog 提示: 主城15级后才发表内容！", "scene MainScene",
                    "scene PetScene", "scene EmbattleScene", "scene MainScene", "scene TradeEggScene",
                    "tip 恭喜,操作成功!", "tip 恭喜,操作成功!", "scene MainScene", "scene WorldMapScene",
                    "music Music/area_1.mp3", "music Music/area_1.mp3", "scene SelBattleScene",
                    "scene MainLineBattleScene", "music Music/zhandou_PEZN.mp3", "scene BattleScene",
                    "layer RewardScene", "music Music/zhucheng_PEZN.mp3", "scene MainScene", "scene CommodityScene",
                    "layer CommodityInfoScene", "reward 99000000 5000", "scene EquipScene",
                    "scene StrengthenScene", "tip 恭喜,升级成功!", "scene MainScene"));
    for (const char* svg : {"01-login.svg", "03-select-server.svg", "04-create.svg", "06-town.svg", "07-settings.svg",
                            "08-building.svg", "09-upgraded.svg", "10-refilled.svg", "12-shop.svg", "14-bought.svg",
                            "15-missions.svg", "16-mission-claimed.svg", "17-chat.svg", "18-pets.svg",
                            "19-formation.svg", "20-trade.svg", "21-stage.svg", "22-reward.svg", "23-bag.svg",
                            "24-equipped.svg", "25-strengthened.svg"})
        EXPECT_THAT(readFile(tempDir() + "/" + svg), HasSubstr("<svg")) << svg;
    // The pictures carry node names and texts as readable text, so a substring is enough to show
    // which screen was drawn and in what state.
    EXPECT_THAT(readFile(tempDir() + "/01-login.svg"), HasSubstr("m_loginBtn"));
    EXPECT_THAT(readFile(tempDir() + "/07-settings.svg"), HasSubstr("SettingScene"));
    EXPECT_THAT(readFile(tempDir() + "/09-upgraded.svg"), HasSubstr("LV: 2"));
    // The registration's picture shows the two password fields masked.
    EXPECT_THAT(readFile(tempDir() + "/02-register.svg"), HasSubstr(maskOf("dragon88")));
    // The mask alone would not prove the point: the typed password must also be nowhere else in
    // the picture.
    EXPECT_THAT(readFile(tempDir() + "/02-register.svg"), Not(HasSubstr("dragon88")));
    EXPECT_THAT(readFile(tempDir() + "/18-pets.svg"), HasSubstr("小青龙"));
    EXPECT_THAT(readFile(tempDir() + "/19-formation.svg"), HasSubstr("m_emFront"));
    EXPECT_THAT(readFile(tempDir() + "/21-stage.svg"), HasSubstr("青云镇·首领"));
    EXPECT_THAT(readFile(tempDir() + "/22-reward.svg"), HasSubstr("获得银两:200"));
    EXPECT_THAT(readFile(tempDir() + "/23-bag.svg"), HasSubstr("获得2个经验丹"));
    // Stops the server, so it comes after the run.
    const devserver::CharacterState* character = tourCharacter();
    ASSERT_NE(character, nullptr) << "the character is kept";
    EXPECT_EQ(character->buildings.mainCity, 1001002u);
    EXPECT_EQ(character->avatar.silver, 24100u)
        << "a 灵草 for 300, then the daily mission's 400, map 10001's 200 for its 100, the gift box's 5000, "
           "the sword's first step's 100";
    EXPECT_EQ(character->avatar.heroSoul, 60u) << "the mission's 50, the map's 10";
    // The size is asserted, not just expected, because the next line reads element 1.
    ASSERT_EQ(character->missions.size(), 3u);
    EXPECT_EQ(character->missions[1].state, 2) << "the daily mission is finished";
    // Counts item records, not the amount within a record: the three lucky stones below are three
    // entries in the list.
    const auto held = [character](std::uint32_t itemType) {
        return std::count_if(character->items.begin(), character->items.end(),
                             [itemType](const auto& item) { return item.itemType == itemType; });
    };
    EXPECT_EQ(held(11400101u), 1) << "the 灵草";
    EXPECT_EQ(held(12110001u), 1) << "the egg bought and picked up";
    EXPECT_EQ(held(10024004u), 1) << "map 10001's drop";
    EXPECT_EQ(held(11400158u), 0) << "the gift box was used";
    const auto sword = std::find_if(character->items.begin(), character->items.end(),
                                    [](const auto& item) { return item.itemType == 10010004u; });
    // Ends the test here if the sword is gone, before the iterator is read.
    ASSERT_NE(sword, character->items.end());
    EXPECT_EQ(sword->position, 5) << "小青龙's weapon slot";
    EXPECT_EQ(sword->strengthenLevel, 1);
    EXPECT_EQ(held(11400104u), 3) << "the bag's own and the box's two";
    EXPECT_TRUE(character->trades.empty());
    EXPECT_EQ(character->avatar.vigour, 99u) << "refilled to 104, then 5 for the map";
    EXPECT_EQ(character->avatar.vigourPurchases, 1);
    // This world starts a character with 100 gift and 50 bought stones, as the items and pets
    // tours show as well. Refilling the vigour costs 10 gift stones, which leaves 90; the egg
    // costs 30 bought ones, which leaves 20.
    EXPECT_EQ(character->account.giftGold, 90u) << "gift gold is spent first";
    EXPECT_EQ(character->account.boughtGold, 20u) << "the trading house takes bought stones alone";
}

TEST_F(ClientTest, TheEventsTourPlaysTheDragonBallsAnActivityAndTheDragonLandOnItsWorld) {
    // Replaces the server from SetUp; the accounts start empty again on the new world.
    startServer(tour("events-world.plist"));
    const ClientRun run = playFile(tour("events.script"));
    EXPECT_EQ(run.status, 0) << run.errors;
    // Each line only has to occur somewhere, in no given order. The doubled backslash stands for a
    // backslash and an n in the output: a line break inside a toast is printed that way, so an
    // event stays on one line.
    for (const char* line :
         {"scene DragonBallScene", "tip 恭喜,操作成功! \\n额外＋20", "tip 恭喜,购买成功!", "scene MissionScene",
          "scene ActivityScene", "tip 领取的礼包成功!", "scene DragonLandScene", "tip 操作成功!", "scene BattleScene"})
        EXPECT_THAT(run.events, testing::Contains(line));
    // The 50 are the 30 of the start and the 20 of stage 1, before the map adds its one.
    EXPECT_THAT(readFile(tempDir() + "/31-stage-claimed.svg"), HasSubstr("当前龙珠: 50"));
    const devserver::CharacterState* character = tourCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->avatar.dragonBallRewards, 20u);
    EXPECT_EQ(character->dragonBallTasks.at(4).count, 1u) << "the vigour task counted the purchase";
    // Asserted so that element 0 can be read.
    ASSERT_EQ(character->activities.size(), 2u);
    EXPECT_EQ(character->activities[0].state, 2) << "the challenge's gift is claimed";
    EXPECT_EQ(character->avatar.dragonBalls, 49u) << "30, stage 1's 20, the first map's 1";
}

TEST_F(ClientTest, TheRefiningTourStartsFollowsAndFinishesARefiningOnItsWorld) {
    startServer(tour("pet-refining-world.plist"));
    const ClientRun run = playFile(tour("pet-refining.script"));
    EXPECT_EQ(run.status, 0) << run.errors;
    for (const char* line : {"scene OgreFormulaScene", "scene OgrePutScene", "scene OgreDetailScene",
                             "scene MyCustodianScene", "scene SelectPetScene"})
        EXPECT_THAT(run.events, testing::Contains(line));
    const devserver::CharacterState* character = tourCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_FALSE(character->refining.running()) << "finished at once";
    EXPECT_EQ(character->avatar.silver, 50000u - 2000u);
    EXPECT_EQ(character->avatar.heroSoul, 500u - 50u);
    EXPECT_EQ(character->npcs.size(), 2u) << "both spare pets went into the refining";
}

TEST_F(ClientTest, TheWelfareTourClaimsEveryGiftTheSignInAndAMissionOnItsWorld) {
    startServer(tour("rewards-world.plist"));
    const ClientRun run = playFile(tour("rewards.script"));
    EXPECT_EQ(run.status, 0) << run.errors;
    for (const char* line : {"reward 99000000 1000", "reward 99000001 5", "tip 领取成功,恢复了海量活力！ ",
                             "tip 领取成功,获得初级捕捉符1个！ ", "tip 领取成功", "reward 99000001 42",
                             "reward 99000000 50000", "scene DailyScene", "tip 领取奖励成功!", "scene StrengthenScene"})
        EXPECT_THAT(run.events, testing::Contains(line));
    // The level gift, the coupons and the sign-in's third day: ten coupons each.
    EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "reward 98000001 10"), 3);
    const devserver::CharacterState* character = tourCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->avatar.giftsTakenToday, 15);
    EXPECT_EQ(character->avatar.levelGiftsTaken, 1);
    // Masked, so the avatar's other flags may have any value.
    EXPECT_EQ(character->avatar.flags & kAvatarFlagSignInTaken, kAvatarFlagSignInTaken);
    EXPECT_EQ(character->avatar.fruitState, 1);
    EXPECT_EQ(character->account.giftGold, 130u);
}

TEST_F(ClientTest, TheShopsTourBuysInEveryShopOnItsWorld) {
    startServer(tour("shops-world.plist"));
    const ClientRun run = playFile(FC_SHOPS_SCRIPT);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(run.events, testing::Contains("dialog 提示: 需要VIP等级3才能购买该物品!"));
    // The button's label ends in a space, yet the script names it without one, so this dialog also
    // shows that a tap by text overlooks that space.
    EXPECT_THAT(run.events, testing::Contains("dialog 提示: 您的仙石不足,是否充值？ "))
        << "and \"tap 否\" pressed \"否 \"";
    EXPECT_THAT(run.events, testing::Contains("dialog 提示: 已经是最后一页"));
    EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "tip 恭喜,购买成功!"), 4);
    // The picture escapes quotation marks, so the text is searched for in its escaped form.
    EXPECT_THAT(readFile(tempDir() + "/12-discount-mall.svg"), HasSubstr("m_lblRemainTime &quot;还剩下"));
    // The store may be read only once the server's thread has ended. This tour plays on server 1,
    // so the character is looked up there directly instead of through tourCharacter.
    m_server->stop();
    const devserver::CharacterState* character = m_accounts->character(devserver::AccountStore::kFirstAccountId, 1);
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->avatar.silver, 46000u);
    EXPECT_EQ(character->avatar.charmPoints, 650u);
    EXPECT_EQ(character->account.giftGold, 0u);
    EXPECT_EQ(character->account.boughtGold, 46u);
}

TEST_F(ClientTest, TheSilverTourCollectsClearsUsesTheGoldenCatAndDrawsAnEgg) {
    startServer(tour("silver-world.plist"));
    const ClientRun run = playFile(tour("silver.script"));
    EXPECT_EQ(run.status, 0) << run.errors;
    // Three collections of 2200 silver each, which matches the counters below: one free and two
    // paid.
    EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "reward 99000000 2200"), 3);
    EXPECT_THAT(run.events, testing::Contains("tip 刷新成功!"));
    EXPECT_THAT(run.events, testing::Contains("layer GoldenCatScene"));
    // This is the question the back key raises on the login screen. It must not come up anywhere
    // in this tour.
    EXPECT_THAT(run.events, testing::Not(testing::Contains("dialog 提示: 是否退出程序？")));
    EXPECT_THAT(run.events, testing::Contains("dialog 提示: 需要VIP等级1才能抽取魔蛋!"));
    EXPECT_THAT(run.events, testing::Contains("tip 抽取魔蛋成功,快去查看您的背包吧!"));
    m_server->stop();
    const devserver::CharacterState* character = m_accounts->character(devserver::AccountStore::kFirstAccountId, 1);
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->avatar.freeCollectsUsed, 1u);
    EXPECT_EQ(character->avatar.paidCollectsUsed, 2u);
    EXPECT_EQ(character->avatar.dragonBalls, 2750u);
    // Only the sum is checked, so it does not matter which of the two kinds of stones paid.
    EXPECT_EQ(character->account.giftGold + character->account.boughtGold, 100u);
    EXPECT_EQ(character->items.size(), 5u) << "the drawn item in the bag";
}

TEST_F(ClientTest, TheSocialTourChatsBefriendsBlessesAndReadsTheMail) {
    // The tour's own world: the main city at level 15, two resident friends, mails.
    startServer(tour("social-world.plist"));

    const ClientRun run = playFile(tour("social.script"));
    EXPECT_EQ(run.status, 0) << run.errors;
    // The complete list of events again. A mail whose attachment is taken shows its own toast, so
    // the line has to appear twice in a row.
    EXPECT_THAT(run.events,
                ElementsAre("scene LoginScene", "music Music/zhucheng_PEZN.mp3", "dialog 提示: 注册成功",
                            "scene SelectServerScene", "scene CreateScene", "scene MainScene", "scene ChatScene",
                            "reward 99000000 2000", "dialog 提示: 添加好友成功", "scene MainScene", "layer FriendScene",
                            "scene ChatScene", "scene MainScene", "layer FriendScene", "tip 送祝福成功!",
                            "dialog 提示: 操作成功", "scene MailScene", "tip 收取附件成功!", "tip 收取附件成功!",
                            "dialog 提示: 是否删除？", "scene MainScene"));
    EXPECT_THAT(readFile(tempDir() + "/s04-private.svg"), HasSubstr("与紫霞仙进行私聊中"));
    const devserver::CharacterState* character = tourCharacter();
    ASSERT_NE(character, nullptr);
    // The start of 20000 and the two gains make 27000.
    EXPECT_EQ(character->avatar.silver, 20000u + 2000u + 5000u) << "hit-name money and the mail's silver";
    EXPECT_EQ(character->avatar.flowers, 2u);
    // Asserted before the names are read. The order matters too: the friends are expected in the
    // order in which the list keeps them.
    ASSERT_EQ(character->friends.size(), 2u) << "紫霞仙 and 青云子; 白衣客 went";
    EXPECT_EQ(recordText(character->friends[0].name), "紫霞仙");
    EXPECT_EQ(recordText(character->friends[1].name), "青云子");
    // The tour deletes mail after the question seen in the events, and two have to be left.
    ASSERT_EQ(character->mails.size(), 2u);
    EXPECT_EQ(character->items.size(), 5u) << "the mail's sword in the bag";
}

TEST_F(ClientTest, TheTradeTourBuysAnEggAndAPetAndPutsAnEggAndTheSparePetUp) {
    startServer(tour("trade-world.plist"));
    const ClientRun run = playFile(FC_TRADE_SCRIPT);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(run.events, testing::Contains("dialog 提示: 已经是最后一页！"));
    EXPECT_THAT(run.events, testing::Contains("dialog 提示: 请先领取后再购买!"));
    for (const char* screen : {"scene TradeEggScene", "scene TradePetScene", "scene TradeSaleScene"})
        EXPECT_THAT(run.events, testing::Contains(screen));
    // A lower bound: each deal in the trading house shows this same toast, and further ones do no
    // harm here.
    EXPECT_GE(std::count(run.events.begin(), run.events.end(), "tip 恭喜,操作成功!"), 5);
    EXPECT_EQ(run.events.back(), "scene MainScene");
    EXPECT_THAT(readFile(tempDir() + "/13-trade-pet-selected.svg"), HasSubstr("奇佳(1300/1250)"));
    m_server->stop();
    const devserver::CharacterState* character = m_accounts->character(devserver::AccountStore::kFirstAccountId, 1);
    ASSERT_NE(character, nullptr);
    // The world gives 2000 bought stones; 2000 - 30 - 400 leaves 1570. The gift stones stay as
    // they were, because the trading house does not take them.
    EXPECT_EQ(character->account.boughtGold, 1570u) << "30 and 400 stones";
    EXPECT_EQ(character->account.giftGold, 20u);
    ASSERT_EQ(character->trades.size(), 2u);
    EXPECT_EQ(character->trades[0].good.slot, 1);
    EXPECT_EQ(character->trades[0].good.good, 12140001u);
    EXPECT_EQ(character->trades[0].good.price, 600u) << "withdrawn and put up again";
    // The time left runs down while the server works, so no exact value can be expected.
    EXPECT_GT(character->trades[0].good.timeLeft, 1u) << "running";
    EXPECT_EQ(character->trades[1].good.slot, 2);
    // A pet up for sale carries its type with the top bit set, while the egg above is stored under
    // its plain item type. Without the bit the comparison would fail.
    EXPECT_EQ(character->trades[1].good.good, 0x80000000u | 3020002u) << "the spare pet";
    EXPECT_EQ(character->trades[1].good.price, 700u);
    std::vector<std::uint32_t> pets;
    for (const SNPCStateInfoToClient& pet : character->npcs) pets.push_back(pet.npcType);
    // The order is part of the expectation: the pet that was bought stands last.
    EXPECT_THAT(pets, ElementsAre(2014001, 3010001, 3010003)) << "the pet bought came, the spare one went";
    // Type and position must match in the same record. Position 106 is a cell of the bag, so the
    // egg has left the trading house.
    bool eggPickedUp = false;
    for (const SItemInfoToClient& item : character->items)
        eggPickedUp |= item.itemType == 12110001 && item.position == 106;
    EXPECT_TRUE(eggPickedUp);
}

TEST_F(ClientTest, OpenReplacesTheScreenByNameAndAnUnknownNameIsRefused) {
    const ClientRun run = playFromTown(
        "open TradeEggScene\n"
        "expect-scene TradeEggScene\n"
        "expect-text m_lblPageNum 1/1\n"
        "open NoSuchScene\n");
    // A script that fails at a command ends the client with 1, while the screen opened before
    // still shows in the events.
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.events, testing::Contains("scene TradeEggScene"));
    EXPECT_THAT(run.errors, HasSubstr("line 5: open: no screen is named \"NoSuchScene\""));
}

TEST_F(ClientTest, TypedPasswordsShowAsTheirMaskInPicturesDumpsAndMessages) {
    // Types the password into three fields, two at the registration and one at the login, and
    // takes a picture and a dump of both screens.
    const ClientRun run = play(
        "expect-scene LoginScene\n"
        "tap m_registerBtn\n"
        "type m_inputRegUser hero2024\n"
        "type m_inputRegPsw dragon88\n"
        "type m_inputRegCnfPsw dragon88\n"
        "snapshot register.svg\n"
        "dump\n"
        "tap m_btnGoRegist\n"
        "expect-dialog 注册成功\n"
        "tap OK\n"
        "wait 0.5\n"
        "type m_inputAccount hero2024\n"
        "type m_inputPassword dragon88\n"
        "snapshot login.svg\n"
        "dump\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    // The dumps go to standard output like the events, so joining the lines gives one text to
    // search for the password.
    std::string events;
    for (const std::string& line : run.events) events += line + "\n";
    EXPECT_THAT(events, HasSubstr("TextField m_inputRegPsw secure"));
    // The same three checks for each place a typed password could show up: the dumps, the picture
    // of the registration and the picture of the login.
    for (const std::string& shown :
         {events, readFile(tempDir() + "/register.svg"), readFile(tempDir() + "/login.svg")}) {
        EXPECT_THAT(shown, HasSubstr(maskOf("dragon88")));
        // The account name must be readable. This shows that the fields were really filled and
        // drawn, and that masking is kept to the secure ones.
        EXPECT_THAT(shown, HasSubstr("hero2024"));
        EXPECT_THAT(shown, Not(HasSubstr("dragon88")));
    }

    // Nor does a text expectation, nor its failure.
    const ClientRun expectation = play(
        "expect-scene LoginScene\n"
        "tap m_registerBtn\n"
        "type m_inputRegPsw dragon88\n"
        "expect-text m_inputRegPsw dragon88\n");
    EXPECT_EQ(expectation.status, 1);
    // The error repeats the wanted text as the script wrote it. What the field shows is given as
    // its mask, so even the right password does not match and the run fails.
    EXPECT_THAT(expectation.errors, HasSubstr("line 4: expected m_inputRegPsw to show \"dragon88\" within"));
    EXPECT_THAT(expectation.errors, HasSubstr("but it shows \"" + maskOf("dragon88") + "\""));
}

TEST_F(ClientTest, IdleSocketsAndSlowSendersDoNotKeepANewPlayerOut) {
    // Together with the two slow senders below this makes 202 connections, more than the server
    // keeps at once.
    constexpr int kIdle = 200;
    std::vector<std::unique_ptr<Loiterer>> loiterers;
    // Every fourth one goes to the gateway port: 50 of the 200, and 150 to the account port.
    for (int i = 0; i < kIdle; ++i)
        loiterers.push_back(std::make_unique<Loiterer>(i % 4 ? m_server->accountPort() : m_server->gatewayPort()));
    // Length prefixes of frames that never come.
    loiterers.push_back(std::make_unique<Loiterer>(m_server->accountPort(), std::vector<std::uint8_t>{66, 0}));
    // Announces a body of 10 bytes and sends just the first of them, so the server has the
    // beginning of a message and waits for the rest.
    loiterers.push_back(std::make_unique<Loiterer>(m_server->gatewayPort(), std::vector<std::uint8_t>{10, 0, 11}));
    for (const auto& l : loiterers) ASSERT_TRUE(l->connected());
    // The server holds as many as it keeps, all of them idle but the two.
    const int beyondTheCap = kIdle + 2 - static_cast<int>(devserver::DevServer::kMaxConnections);
    // A connect succeeds as soon as the system has queued it, before the server has dealt with it.
    // The log is therefore polled, for about 10 seconds at most, until the last surplus connection
    // has pushed out an older one.
    for (int i = 0; i < 1000 && serverLogged("gave way to a new connection") < beyondTheCap; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Exactly the surplus and no more: a server that closed further connections would show a
    // higher count.
    ASSERT_EQ(serverLogged("gave way to a new connection"), beyondTheCap);

    // The server is full at this point, so the player's own connections can only get in if idle
    // ones make room. The loiterers stay open until the end of the test.
    const ClientRun run = play(kNewPlayerScript);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(run.events, testing::Contains("scene MainScene"));
    // Making room and refusing are logged differently; nobody may have been turned away, neither
    // the loiterers nor the player.
    EXPECT_EQ(serverLogged("refused a connection"), 0);
}

TEST_F(ClientTest, TheTownOverlaysTourChangesThePasswordLogsOutAndInAgainAndTheBackKeyClosesOnlyTheExplanation) {
    const ClientRun run = playFile(tour("town-overlays.script"));
    EXPECT_EQ(run.status, 0) << run.errors;
    // The list ends with the explanation's layer. Closing that with the back key adds no event,
    // whereas leaving the building screen under it would add a scene and break the match.
    EXPECT_THAT(run.events,
                ElementsAre("scene LoginScene", "music Music/zhucheng_PEZN.mp3", "dialog 提示: 注册成功",
                            "scene SelectServerScene", "scene CreateScene", "scene MainScene", "layer SettingScene",
                            "music Music/zhucheng_PEZN.mp3", "dialog 提示: 修改密码成功!",
                            "dialog 提示: 是否返回登陆？", "scene LoginScene", "scene SelectServerScene",
                            "scene MainScene", "layer AnnouncementScene", "scene BuildingScene", "layer ExplainScene"));
    m_server->stop();  // the store is the server thread's while it runs
    EXPECT_NE(m_accounts->authenticate("hero2024", "dragon99"), nullptr) << "the new password is the account's";
    // Both directions are needed: accepting the new password would not show that the old one has
    // stopped working.
    EXPECT_EQ(m_accounts->authenticate("hero2024", "dragon88"), nullptr);
}

TEST_F(ClientTest, ThePartnerMenuTourStartsOnTheStartMenuAndLeadsToTheLogin) {
    // The option changes the client's configuration for this run, which is why the first scene is
    // not the login screen as in the other tours.
    const ClientRun run = playFile(tour("partner-menu.script"), "--config PARTNER_START_MENU=true");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(run.events,
                ElementsAre("scene KestrumScene", "music Music/zhucheng_PEZN.mp3", "music Music/zhucheng_PEZN.mp3",
                            "music Music/zhucheng_PEZN.mp3", "scene LoginScene"));
}

TEST_F(ClientTest, ThePetsTourRestsAndReleasesAPetAndBuysASlot) {
    const ClientRun run = playFile(tour("pets.script"));
    EXPECT_EQ(run.status, 0) << run.errors;
    // IsSupersetOf asks for each of these lines somewhere in the run, in no particular order, and
    // lets other events pass.
    EXPECT_THAT(run.events, testing::IsSupersetOf({"dialog 提示: 正在出战的宠物不能放生！", "scene EmbattleScene",
                                                   "dialog 提示: 是否消费50个仙石购买？", "tip 购买成功!"}));
    EXPECT_EQ(run.events.back(), "scene MainScene");
    const devserver::CharacterState* character = tourCharacter();
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(character->npcs.size(), 1u) << "小青龙 was released";
    EXPECT_EQ(character->npcs[0].formationPos, 1) << "the main character keeps the front";
    EXPECT_EQ(character->avatar.petSlotsBought, 1);
    // The slot's 50 stones come out of the gift stones, 100 - 50, and leave the 50 bought ones
    // alone.
    EXPECT_EQ(character->account.giftGold, 50u);
    EXPECT_EQ(character->account.boughtGold, 50u);
}

TEST_F(ClientTest, TheRechargeTourBuysAPackOnEachRoadAndClaimsTheFirstCharge) {
    const ClientRun run = playFile(tour("recharge.script"));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(run.events,
                ElementsAre("scene LoginScene", "music Music/zhucheng_PEZN.mp3", "dialog 提示: 注册成功",
                            "scene SelectServerScene", "scene CreateScene", "scene MainScene", "scene FirstChargeScene",
                            "scene VipScene", "dialog 提示: 充值成功，充值仙石3280",
                            "dialog 提示: 充值成功，充值仙石1280", "scene FirstChargeScene", "scene ActivityScene",
                            "tip 领取的礼包成功!", "scene MainScene"));
    // The log speaks for the server's side: two credits match the two success dialogs, so no
    // purchase was credited twice.
    EXPECT_EQ(serverLogged(": credited "), 2) << "each road once";
    EXPECT_EQ(serverLogged("activity 4001 claim: claimed"), 1);
}

TEST_F(ClientTest, ThePetGrowthTourRaisesATalentChangesSkillsTrainsAPetAndCultivatesTheSpiritOnItsWorld) {
    startServer(tour("pet-growth-world.plist"));
    const ClientRun run = playFile(tour("pet-growth.script"));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(run.events,
                testing::IsSupersetOf({"scene TalentScene", "tip 恭喜,升级成功!", "scene SkillScene",
                                       "dialog 提示: 打开技能格子成功", "tip 恭喜!技能学习成功!", "dialog 提示: 遗忘技能成功",
                                       "scene UpgradeScene", "tip 训练开始!", "scene SpiritScene"}));
    EXPECT_EQ(run.events.back(), "scene MainScene");
    const devserver::CharacterState* character = tourCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->tech[0], 1001001u);
    // Asserted because the checks below read the second pet, at index 1.
    ASSERT_GE(character->npcs.size(), 2u);
    EXPECT_THAT(character->npcs[1].skill, testing::ElementsAre(1u, 2012u, 2014u, 0u))
        << "slot 1 forgotten, slot 3 opened and learnt";
    EXPECT_TRUE(character->items.empty()) << "the book was used";
    EXPECT_EQ(character->avatar.silver, 200000u - 8000u - 1500u);
    EXPECT_EQ(character->npcs[1].trainingState, 0) << "stopped";
    EXPECT_TRUE(character->trainings.empty());
    // Stopping the training pays out for the time it ran, which differs from run to run, so only
    // the lower bound of 600 is sure.
    EXPECT_GE(character->npcs[1].exp, 600u) << "the quick training's, and what the stop settled";
    EXPECT_EQ(character->buildings.spirit, 110011u);
    // 5000 - 100 - 100 leaves 4800.
    EXPECT_EQ(character->avatar.heroSoul, 5000u - 100u - 100u);
    EXPECT_EQ(character->spiritCooldownUntil, 0) << "cleared";
    // The costs of 50, 10, 20 and 10 leave 410 of 500. The sum is formed in 64 bits so that it
    // cannot wrap, and it leaves open how the costs were split between gift and bought stones.
    EXPECT_EQ(std::uint64_t{character->account.giftGold} + character->account.boughtGold, 500u - 50u - 10u - 20u - 10u);
}

TEST_F(ClientTest, TheFateStoneTourRefinesSellsJumpsSetsAStoneAndSmeltsOnItsWorld) {
    startServer(tour("fate-stones-world.plist"));
    const ClientRun run = playFile(tour("fate-stones.script"));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(run.events,
                testing::IsSupersetOf({"scene AlchemyScene", "tip 炼丹成功!", "layer CommodityInfoScene",
                                       "dialog 提示: 是否消耗200仙石进行禅师相助？", "scene HuntingLifeScene",
                                       "scene SmeltScene", "tip 请在列表中选择要被熔炼的物品"}));
    EXPECT_EQ(run.events.back(), "scene MainScene");
    const devserver::CharacterState* character = tourCharacter();
    ASSERT_NE(character, nullptr);
    // 50000 - 1000 + 200 makes 49200.
    EXPECT_EQ(character->avatar.silver, 50000u - 1000u + 200u) << "a refine, and 金之命格 sold";
    // The jump costs 200, as its dialog says, so 100 left over also means that nothing else was
    // paid in stones beyond the world's other 200.
    EXPECT_EQ(std::uint64_t{character->account.giftGold} + character->account.boughtGold, 100u) << "the jump";
    // The stone's slot is told by the item's position: slot 1 is position 216. Exactly one item
    // may sit there.
    const auto slotted = std::count_if(character->items.begin(), character->items.end(),
                                       [](const SItemInfoToClient& i) { return i.position == 216; });
    EXPECT_EQ(slotted, 1) << "a stone in slot 1";
}

TEST_F(ClientTest, TheItemsTourUsesTheGiftBoxSellsTheLuckyStoneAndBuysALattice) {
    const ClientRun run = playFile(tour("items.script"));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(run.events,
                testing::IsSupersetOf({"scene CommodityScene", "layer EquipInfoScene", "layer CommodityInfoScene",
                                       "dialog 提示: 是否消耗2个仙石开启一个背包格子？", "tip 开启背包格子成功!",
                                       "scene EquipScene"}));
    EXPECT_EQ(run.events.back(), "scene MainScene");
    const devserver::CharacterState* character = tourCharacter();
    ASSERT_NE(character, nullptr);
    // The shipped world starts with 20000 silver, so the two gains lead to 25100.
    EXPECT_EQ(character->avatar.silver, 25100u) << "the box's 5000 and the stone's 100";
    EXPECT_EQ(character->avatar.bagCellsBought, 1);
    // 100 gift stones less the 2 that the dialog asks for.
    EXPECT_EQ(character->account.giftGold, 98u);
}

TEST_F(ClientTest, TheEquipmentTourEquipsStrengthensBuysAStoneAndInheritsOnItsWorld) {
    startServer(tour("equipment-world.plist"));
    const ClientRun run = playFile(tour("equipment.script"));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(run.events, testing::IsSupersetOf(
                                {"scene EquipScene", "dialog 提示: 宠物级别不够，不能装备！", "scene StrengthenScene",
                                 "tip 恭喜,升级成功!", "dialog 提示: 是否消耗10仙石购买幸运石? ", "tip 恭喜,购买成功!",
                                 "layer NPCInfoScene", "scene InheritScene", "dialog 提示: 恭喜，继承成功！"}));
    EXPECT_EQ(run.events.back(), "scene MainScene");
    // The server's log shows the steps between, which the final state no longer tells: the sword
    // goes from cell 100 to slot 5 and later back to cell 102.
    EXPECT_EQ(serverLogged("pet 1 put on item 10010004 from 100"), 1);
    EXPECT_EQ(serverLogged("strengthening of 5 at rate 99"), 2);
    // The bought stone took the sword's old cell.
    EXPECT_EQ(serverLogged("took item 10010004 off 5 to 102"), 1);
    const devserver::CharacterState* character = tourCharacter();
    ASSERT_NE(character, nullptr);
    std::vector<std::tuple<std::uint32_t, std::uint16_t, int>> items;
    for (const SItemInfoToClient& i : character->items) items.emplace_back(i.itemType, i.position, i.strengthenLevel);
    // Sorted by position, so the expectation does not depend on the order in which the server
    // keeps the items.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return std::get<1>(a) < std::get<1>(b); });
    // The result of the inheritance: the item in cell 101 now has level 1, and the sword in cell
    // 102, strengthened earlier in the tour, is back at 0.
    EXPECT_THAT(items, ElementsAre(std::make_tuple(11110003u, std::uint16_t{100}, 0),
                                   std::make_tuple(10011004u, std::uint16_t{101}, 1),
                                   std::make_tuple(10010004u, std::uint16_t{102}, 0)));
    EXPECT_EQ(character->avatar.silver, 20000u - 100u - 200u);
    // 100 - 10 - 30 leaves 60; with enough gift stones the 50 bought ones are not touched.
    EXPECT_EQ(character->account.giftGold, 100u - 10u - 30u);
    EXPECT_EQ(character->account.boughtGold, 50u);
}

TEST_F(ClientTest, TextExpectationsWaitForANamedNode) {
    const ClientRun run = play(
        "expect-scene LoginScene\n"
        "type m_inputAccount hero\n"
        "expect-text m_inputAccount hero\n"
        "expect-text m_inputAccount nobody\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.errors, HasSubstr("line 4: expected m_inputAccount to show \"nobody\" within"));
    // The failure tells what the node shows and on which screen, so that a script can be corrected
    // from the message alone.
    EXPECT_THAT(run.errors, HasSubstr("but it shows \"hero\" on LoginScene"));
}

TEST_F(ClientTest, AToastCanBeAwaitedAlsoOneThatCameWhileTheCommandBeforeRan) {
    const ClientRun run = play(std::string(kNewPlayerScript) +
                               "tap m_btnReplenish\n"
                               "tap 是\n"
                               "wait 1\n"
                               "expect-tip 购买成功\n"
                               "expect-tip 购买成功 1\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.events, Contains("tip 恭喜,购买成功!"));
    EXPECT_THAT(run.errors, HasSubstr("line 24: expected a toast with \"购买成功\" within 1.0"))
        << "each showing is awaited once";
}

TEST_F(ClientTest, AShownTextIsAwaitedWhateverItsNodesName) {
    // The text is looked for as a fragment: \"omebod\" is found inside \"somebody\", with no node
    // named. The last line gives its own limit of half a second.
    const ClientRun run = play(
        "expect-scene LoginScene\n"
        "type m_inputAccount somebody\n"
        "expect-shown omebod\n"
        "expect-shown nobody 0.5\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.errors, HasSubstr("line 4: expected a shown text holding \"nobody\" within 0.5"));
}

TEST_F(ClientTest, AFailedExpectationEndsTheRunWithItsLine) {
    const ClientRun run = play(
        "expect-scene LoginScene\n"
        "# a comment and a blank line\n"
        "\n"
        "type m_inputAccount nobody\n"
        "type m_inputPassword nothing\n"
        "tap m_loginBtn\n"
        "expect-dialog 帐号密码错误 5\n"
        "tap OK\n"
        "expect-scene SelectServerScene 1\n"
        "dump\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.events,
                ElementsAre("scene LoginScene", "music Music/zhucheng_PEZN.mp3", "dialog 提示: 帐号密码错误"));
    EXPECT_THAT(run.errors, HasSubstr("line 9: expected the screen SelectServerScene within"));
    EXPECT_THAT(run.errors, HasSubstr("but LoginScene is shown"));
}

TEST_F(ClientTest, CommandsByTagTextAndTheBackKey) {
    // The ways to name a node, one after the other: by tag with #2, by node name, and by the text
    // on a button. The last tap names nothing that is shown and has to end the run.
    const ClientRun run = play(
        "expect-scene LoginScene\n"
        "tap #2\n"
        "tap m_btnReturnLogin\n"
        "back\n"
        "expect-dialog 是否退出程序？\n"
        "tap 取消\n"
        "wait 0.5\n"
        "dump\n"
        "tap nothing-like-this\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.events, testing::Contains("dialog 提示: 是否退出程序？"));
    // The dump prints the tree of nodes to standard output, so its lines are searched for among
    // the events.
    EXPECT_THAT(run.events, testing::Contains(HasSubstr("LoginScene")));
    EXPECT_THAT(run.events, testing::Contains(HasSubstr("TextField m_inputAccount"))) << "the dump";
    EXPECT_THAT(run.errors, HasSubstr("line 9: tap: nothing shown is \"nothing-like-this\" on LoginScene"));
}

TEST_F(ClientTest, AWaitOfNoFiniteSecondsIsRefused) {
    // nan and inf are read as numbers by the usual conversions, and 1x begins with one, so each of
    // the four needs a check beyond a successful conversion.
    for (const char* seconds : {"nan", "inf", "-1", "1x"}) {
        const ClientRun run = play(std::string("expect-scene LoginScene\nwait ") + seconds + "\n");
        EXPECT_EQ(run.status, 1) << seconds;
        EXPECT_THAT(run.errors, HasSubstr(std::string("line 2: wait wants seconds, not \"") + seconds + "\""));
    }
}

TEST_F(ClientTest, TheLogFileIsWrittenAtTheEndAndOnACrashAndLineByLineOnlyWhenVerbose) {
    // One row for each way to end the client, with the expected state of the log while it is still
    // running. Without --verbose the file must be empty until the end, even if that end is a
    // signal.
    struct Case {
        const char* option;
        int signal;  // 0: the script's end
        bool writtenWhileRunning;
    } cases[] = {
        {"", 0, false},
        {"", SIGSEGV, false},
        {"", SIGTERM, false},
        {"--verbose", 0, true},
        {"--verbose", SIGSEGV, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A folder for each case, numbered from 1; a log left by the case before would satisfy the
        // checks.
        const std::string data = tempDir() + "/data" + std::to_string(++n);
        const std::string log = data + "/client.log";
        // The script comes through a pipe kept open: the client waits for its next line.
        int script[2], events[2];
        ASSERT_EQ(::pipe(script), 0);
        ASSERT_EQ(::pipe(events), 0);
        // The client is spawned directly, not through playFile: the test needs its process id for
        // the signal, and a script that stays open.
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // With no --script among the arguments the client reads its script from standard input,
        // here the pipe. Its standard output goes into the other pipe, and its errors are dropped.
        posix_spawn_file_actions_adddup2(&files, script[0], 0);
        posix_spawn_file_actions_adddup2(&files, events[1], 1);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        // The child must not keep the writing end of its own script, or closing that end in the
        // test would not give it an end of file and it would wait for ever.
        posix_spawn_file_actions_addclose(&files, script[1]);
        posix_spawn_file_actions_addclose(&files, events[0]);
        std::vector<std::string> args = {FC_CLIENT_PROGRAM, "--data", data};
        // The empty option is left out, as it would otherwise arrive as an empty argument.
        if (*c.option) args.push_back(c.option);
        // The pointers refer to the strings in args, so args has to be complete before they are
        // taken and must not change until the spawn. The array ends with a null pointer.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, FC_CLIENT_PROGRAM, &files, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);
        ::close(script[0]);
        ::close(events[1]);
        // The test has closed its own writing end of the events, so if the client dies early fgets
        // returns null and the loop below ends instead of blocking.
        FILE* out = ::fdopen(events[0], "r");
        ASSERT_NE(out, nullptr);
        std::string line;
        char buffer[512];
        while (line != "scene LoginScene\n" && std::fgets(buffer, sizeof buffer, out)) line = buffer;
        // This event shows that the client is up and has logged something. From here it waits for
        // script lines that do not come, which holds it still for the look at the log.
        EXPECT_EQ(line, "scene LoginScene\n") << n;

        EXPECT_EQ(!readFile(log).empty(), c.writtenWhileRunning) << n;
        // The signal is sent before the script is closed; the other way round the client could
        // reach its regular end first.
        if (c.signal) {
            ::kill(pid, c.signal);
        }
        ::close(script[1]);  // the script's end
        // Waits only now that the script is closed; before that the client would have no reason to
        // end. The events stay open until it is gone, so that late output does not run into a
        // closed pipe.
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        std::fclose(out);
        if (c.signal) {
            // Writing the log must not swallow the signal: the process still has to die of it, not
            // exit with a code of its own.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << n << ": " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << n << ": " << status;
        }
        // Whatever the ending, the log has to be there afterwards.
        EXPECT_THAT(readFile(log), HasSubstr("CFDevice LOG: ")) << n;
    }
}

TEST_F(ClientTest, ABadServerOptionIsRefused) {
    // No port, an empty port, 0, one beyond the highest port 65535, digits followed by a letter,
    // and no host.
    for (const char* server : {"nowhere", "host:", "host:0", "host:65536", "host:80x", ":80"}) {
        // The command already names the running server; the extra option comes after it and is the
        // one refused.
        const ClientRun run = play("", std::string("--server ") + server);
        EXPECT_EQ(run.status, 1) << server;
        EXPECT_THAT(run.errors, HasSubstr(std::string("--server wants HOST:PORT, not \"") + server + "\""));
    }
}

// A tour of its own folders: play finds a script beside the playing one, or
// by a path from a folder above it; a failure names every place.
TEST_F(ClientTest, AScriptPlaysOthersAndAFailureNamesEachPlace) {
    // Out of the client's working folder, so that only the walk up finds it.
    const std::string repository = tempDir() + "/repository";
    const std::string tours = repository + "/tools/demo";
    std::filesystem::create_directories(tours);
    std::ofstream(tours + "/opening.script") << "expect-scene LoginScene\ntype m_inputAccount hero\n";
    std::ofstream(tours + "/check.script") << "# nothing\nexpect-text m_inputAccount nobody\n";
    // The first script lies beside the playing one. The second is sought as
    // tools/demo/check.script from there, then one folder up, and is found from the repository
    // folder, two levels above.
    std::ofstream(tours + "/tour.script") << "play opening.script\nplay tools/demo/check.script\n";
    ClientRun run = playFile(tours + "/tour.script");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.errors,
                HasSubstr(repository + "/tools/demo/check.script: line 2: expected m_inputAccount to show \"nobody\""));
    EXPECT_THAT(run.errors, HasSubstr("played from " + tours + "/tour.script: line 2"));

    std::ofstream(tours + "/missing.script") << "play nothing.script\n";
    run = playFile(tours + "/missing.script");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.errors, HasSubstr("missing.script: line 1: play: cannot read the script nothing.script"));

    // A script that plays itself would never end; the limit on nesting turns it into an ordinary
    // failure.
    std::ofstream(tours + "/self.script") << "play self.script\n";
    run = playFile(tours + "/self.script");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.errors, HasSubstr("play: scripts nested deeper than 8"));
}

TEST_F(ClientTest, AScreensLayerOverTheTownIsAnEventAndCanBeAwaitedAndSeenGone) {
    const ClientRun run = playFromTown(
        "tap m_settingBtn\n"
        "expect-layer SettingScene 2\n"
        "tap m_btnCloseSet\n"
        "expect-gone m_btnCloseSet 2\n"
        "expect-layer SettingScene 0.5\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.events, testing::Contains("layer SettingScene"));
    EXPECT_THAT(run.errors, HasSubstr("line 6: expected the layer SettingScene over MainScene within"));
}

TEST_F(ClientTest, DialogButtonsByNumber) {
    // Buttons are numbered from 0. The first run closes the dialog with button 0, opens it again
    // and asks for button 2, which a dialog with two buttons does not have.
    ClientRun run = play(
        "expect-scene LoginScene\n"
        "back\n"
        "expect-dialog 是否退出程序？\n"
        "dialog-button 0\n"
        "expect-gone 是否退出程序？ 2\n"
        "back\n"
        "expect-dialog 是否退出程序？\n"
        "dialog-button 2\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.errors, HasSubstr("line 8: dialog-button: the dialog \"提示: 是否退出程序？\" has no button 2"));

    run = play("expect-scene LoginScene\ndialog-button 0\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.errors, HasSubstr("line 2: dialog-button: no dialog is shown on LoginScene"));
}

TEST_F(ClientTest, ADragWantsANameAndTwoDistances) {
    // A negative distance is valid. The bad ones lack a distance, give one that is no number, give
    // nothing at all or name a node that is not shown.
    ClientRun run = play("expect-scene LoginScene\ndrag m_loginBtn 0 -40\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    for (const char* bad : {"drag m_loginBtn 10", "drag m_loginBtn x 1", "drag", "drag nothing-like-this 1 1"}) {
        run = play(std::string("expect-scene LoginScene\n") + bad + "\n");
        EXPECT_EQ(run.status, 1) << bad;
        EXPECT_THAT(run.errors, HasSubstr("line 2: drag")) << bad;
    }
}

TEST_F(ClientTest, ConfigurationKeysAreReplacedKeepingTheirKind) {
    // The text splits at the first equals sign: NEW_TEXT=a=b gives the key NEW_TEXT and the value
    // a=b. The changed start menu is also why the script awaits another first scene.
    ClientRun run = play("expect-scene KestrumScene\n",
                         "--config SERVER_TIMEOUT=45 --config PARTNER_START_MENU=true --config NEW_TEXT=a=b");
    EXPECT_EQ(run.status, 0) << run.errors;
    // Reads the configuration the client left in its data folder, so the check covers what was
    // stored and not just how the client behaved.
    engine::Dictionary* root = engine::PlistReader::parse(
        readFile(tempDir() + "/data/client-config/ApplicationConfig.plist"), "ApplicationConfig.plist");
    ASSERT_NE(root, nullptr);
    auto* list = root->objectForKey<engine::Array>("ConfigList");
    auto* index = root->objectForKey<engine::Number>("ApplyConfigIndex");
    ASSERT_TRUE(list && index);
    // The file holds a list of configurations, and ApplyConfigIndex tells which of them is in use.
    auto* config = list->at<engine::Dictionary>(static_cast<std::size_t>(index->int64Value()));
    ASSERT_NE(config, nullptr);
    auto* timeout = config->objectForKey<engine::Number>("SERVER_TIMEOUT");
    ASSERT_NE(timeout, nullptr);
    // The kind is checked besides the value: the option's 45 is text on the command line, but has
    // to be stored as an integer because the key held one. For the same reason true becomes a
    // boolean below.
    EXPECT_EQ(timeout->kind(), engine::Number::Kind::Integer);
    EXPECT_EQ(timeout->int64Value(), 45);
    auto* menu = config->objectForKey<engine::Number>("PARTNER_START_MENU");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->kind(), engine::Number::Kind::Boolean);
    EXPECT_TRUE(menu->boolValue());
    // A key the configuration did not have is added as text.
    auto* text = config->objectForKey<engine::String>("NEW_TEXT");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getCString(), std::string("a=b"));
    auto* port = config->objectForKey<engine::Number>("SERVER_LOGIN_PORT");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->int64Value(), m_server->accountPort()) << "--server still applies";

    // A value that does not fit the kind of the existing key, an empty key, and an option without
    // an equals sign.
    const struct {
        const char* option;
        const char* error;
    } refused[] = {
        {"--config SERVER_TIMEOUT=soon", "--config: SERVER_TIMEOUT holds a value of another kind"},
        {"--config =1", "--config wants KEY=VALUE, not \"=1\""},
        {"--config SERVER_TIMEOUT", "--config wants KEY=VALUE, not \"SERVER_TIMEOUT\""},
    };
    for (const auto& r : refused) {
        run = play("expect-scene LoginScene\n", r.option);
        EXPECT_EQ(run.status, 1) << r.option;
        EXPECT_THAT(run.errors, HasSubstr(r.error)) << r.option;
    }
}

// The battle tour on its own world, at four times real time (at ten times the
// login's waits were too short for the sanitizers on a loaded machine):
// heartbeats every second keep the inactivity countdown (game time, at double
// speed twice that) from running out.
TEST_F(ClientTest, TheBattleTourFightsTheQuickBattleToTheRewardLayer) {
    // At four times real time one real second is 4 seconds of game time, or 8 while a battle runs
    // at double speed; that is the longest gap between two heartbeats as the client's countdown
    // sees it.
    startServer(tour("veteran-world.plist"), std::chrono::milliseconds(1000));
    const ClientRun run = playFile(tour("battle.script"), "--speed 4");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(run.events, testing::IsSupersetOf({"scene MainScene", "music Music/zhandou_PEZN.mp3",
                                                   "scene BattleScene", "layer RewardScene"}));
    EXPECT_THAT(readFile(tempDir() + "/11-battle.svg"), HasSubstr("Character"));
    EXPECT_THAT(readFile(tempDir() + "/12-reward.svg"), HasSubstr("RewardScene"));
}

// The travel tour on the shipped world: the world map, area 1001's hub with
// its music, back to the town, and straight into the saved hub.
TEST_F(ClientTest, TheTravelTourGoesToAHubAndBack) {
    const ClientRun run = playFile(tour("travel.script"), "--speed 4");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(run.events, testing::IsSupersetOf({"scene WorldMapScene", "music Music/area_1.mp3",
                                                   "scene SelBattleScene", "music Music/zhucheng_PEZN.mp3"}));
    // Once from the world map and once straight from the town; a single showing would mean that
    // the saved hub was not entered.
    EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "scene SelBattleScene"), 2);
    EXPECT_THAT(readFile(tempDir() + "/21-world-map.svg"), HasSubstr("m_btnArea1"));
    EXPECT_THAT(readFile(tempDir() + "/22-area-hub.svg"), HasSubstr("m_btnMain"));
}

// The catch tour on its world, at four times real time with heartbeats every
// second (at ten times the login's waits were too short for the sanitizers on
// a loaded machine): map 10002 won, its pet caught with a low charm bought
// through the spend question, the town.
TEST_F(ClientTest, TheCatchTourWinsTheMapThatOffersAPetAndCatchesIt) {
    startServer(tour("catch-world.plist"), std::chrono::milliseconds(1000));
    const ClientRun run = playFile(tour("catch.script"), "--speed 4");
    EXPECT_EQ(run.status, 0) << run.errors;
    // The order is left open here, but the question about the 5 stones and the toast of the
    // purchase both have to occur.
    EXPECT_THAT(run.events,
                testing::IsSupersetOf({"scene MainLineBattleScene", "scene BattleScene", "layer RewardScene",
                                       "scene CatchPetScene", "dialog 提示: 是否消耗5仙石购买初级捕捉符? ",
                                       "tip 恭喜,购买成功!"}));
    EXPECT_THAT(readFile(tempDir() + "/42-catch.svg"), HasSubstr("小青龙"));
    EXPECT_EQ(run.events.back(), "scene MainScene");
    // The server's word on the outcome, since the screen alone would not tell whether the pet was
    // caught or with which charm. Once means one catch.
    EXPECT_EQ(serverLogged("caught pet 3010001 with charm 99000020"), 1);
}

// The battle modes' tour on the veteran world, at four times real time with
// heartbeats every second: the roulette's item, then its monster fought at
// once on the reward layer and back to the hub; the arena's bot beaten and
// back to the arena, one rank up; the open world boss's detail and damage
// list, its battle, back to the hall and the town.
TEST_F(ClientTest, TheModesTourFightsEachModeAndComesBackToItsScreen) {
    startServer(tour("veteran-world.plist"), std::chrono::milliseconds(1000));
    const ClientRun run = playFile(tour("modes.script"), "--speed 4");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(run.events, testing::IsSupersetOf({"scene RndBattleScene", "tip 抽到2个 灵草", "tip 战斗中...",
                                                   "scene BattleScene", "layer RewardScene", "scene AthleticsScene"}));
    // The second search starts at the roulette, so a hub shown before it does not count as the
    // return. Without a roulette both searches end at the list's end and the check fails.
    const auto roulette = std::find(run.events.begin(), run.events.end(), "scene RndBattleScene");
    EXPECT_NE(std::find(roulette, run.events.end(), "scene SelBattleScene"), run.events.end()) << "back to the hub";
    const auto arena = std::find(run.events.begin(), run.events.end(), "scene AthleticsScene");
    // Starts one past the first showing, which would otherwise be found again; a second showing is
    // the return from the battle.
    EXPECT_NE(std::find(arena + 1, run.events.end(), "scene AthleticsScene"), run.events.end()) << "back to the arena";
    EXPECT_EQ(serverLogged("roulette 3107 stops on slot 3"), 1);
    EXPECT_EQ(serverLogged("arena battle against 牧童 won"), 1);
    EXPECT_THAT(run.events, testing::IsSupersetOf({"scene BossBattleScene", "scene BossDetailScene",
                                                   "music Music/boss_PEZN.mp3"}));
    EXPECT_THAT(readFile(tempDir() + "/32-boss-detail.svg"), HasSubstr("52340(56.16％)"));
    // Exactly one challenge was accepted, so the way back to the hall did not start another
    // battle.
    EXPECT_EQ(serverLogged("world-boss challenge accepted"), 1);
    EXPECT_EQ(run.events.back(), "scene MainScene");
}

TEST_F(ClientTest, AGameSpeedBelowRealTimeOrBeyondAHundredIsRefused) {
    // Just below 1, zero, just above 100, a word, and nan, which needs care because each
    // comparison with it is false.
    for (const char* speed : {"0.5", "0", "101", "fast", "nan"}) {
        const ClientRun run = play("expect-scene LoginScene\n", std::string("--speed ") + speed);
        // The command line itself is refused with the usage text and status 2, unlike the 1 of a
        // script that fails.
        EXPECT_EQ(run.status, 2) << speed;
        EXPECT_THAT(run.errors, HasSubstr("usage: fc-client")) << speed;
    }
    // Fractions within the range are accepted.
    const ClientRun run = play("expect-scene LoginScene\nwait 1\n", "--speed 2.5");
    EXPECT_EQ(run.status, 0) << run.errors;
}

}  // namespace
