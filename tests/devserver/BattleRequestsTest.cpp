// The battle screen's requests: a main-line map checked and paid as the
// client checks it, the record the battle maker makes, and what a win pays.

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>

#include "Data/BattleRecords.h"
#include "Data/PlayerStateTypes.h"
#include "PlayerFixture.h"
#include "devserver/BattleMaker.h"
#include "devserver/MessageCatalogue.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The path climbs out of the resources directory into the demo tools, so these tests read the same
// veteran world as the demo. An edit to that plist can change the levels, silver and map progress
// the tests below count on.
std::string veteranWorldText() { return readText(FC_RESOURCES_DIR "/../tools/demo/veteran-world.plist"); }

// A battle as the client reads it.
struct Played {
    std::vector<std::string> before;  // the pushes before (22,3)
    SPlayerBattleInfoToClient setup{};
    MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN header;
    std::vector<SCOMMAND> commands;
    // Besides counting (22,5), this is what record() uses to tell before from pushes: a push seen
    // while it is still zero goes to before, even if (22,3) has already come.
    int batches = 0;
    std::vector<std::string> pushes;  // between the commands and (22,6)
};

class BattleRequestsTest : public PlayerRequestsTest {
protected:
    // Starts the server on the given world and enters a fresh character, numbered by m_players, so
    // a test may call it again with another world without meeting the names of the last run. The
    // first call's character is 阿强1, the name the record and ladder tests expect.
    void play(const std::string& world = shippedWorldText()) {
        startServerAs({world});
        const std::string n = std::to_string(++m_players);
        enterNewCharacter("alice" + n, "阿强" + n);
    }
    void ask(std::uint32_t map) { m_gateway->send(devserver::messageOf(msg::kAddPve).u32(map)); }
    void askRecord() { m_gateway->send(headOnly(msg::kBattleInfoRequest)); }

    // Turns a message into one line that the tests compare as text. The payload starts at byte 10,
    // after the head, so (21,85) is a type byte at 10 and a value at 11, while (21,47) has a
    // two-byte pet key first, which moves its type to 12 and its value to 13. A message without a
    // format of its own shows just its key and size.
    std::string describe(const Bytes& body) const override {
        const CFMessageReader in(body.data(), body.size());
        std::string line = "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")";
        if (in.is(21, 85)) return line + " type " + std::to_string(in.u8(10)) + " value " + std::to_string(in.u32(11));
        if (in.is(21, 47))
            return line + " pet " + std::to_string(in.u16(10)) + " type " + std::to_string(in.u8(12)) + " value " +
                   std::to_string(in.u32(13));
        if (in.is(21, 20)) return line + " item " + std::to_string(in.u32(10)) + " at " + std::to_string(in.u16(14));
        if (in.is(22, 1)) return line + " " + std::to_string(in.u8(10));
        return line + ", " + std::to_string(body.size()) + " bytes";
    }
    // The answer to (22,0): the pushes, then (22,1).
    std::vector<std::string> answer() {
        std::vector<std::string> out;
        // Reads on until the answer itself or silence, and keeps that last line in the result, so
        // a missing (22,1) shows up as "nothing" in a failed match instead of hanging the test.
        // The closing bracket in the prefix matters: without it (22,11) would match too.
        for (std::string line = next();; line = next()) {
            out.push_back(line);
            if (line.rfind("(22,1)", 0) == 0 || line == "nothing") return out;
        }
    }
    // The record up to (22,6).
    Played record() {
        // Sorts the raw messages by key into one Played, checking each size on the way. Only
        // (22,6) ends it normally; if the messages stop sooner, the failure is recorded and
        // whatever was collected is returned, so the caller goes on with a partial record.
        Played p;
        for (;;) {
            std::optional<Bytes> body = m_gateway->next();
            if (!body) {
                ADD_FAILURE() << "the record ended early";
                return p;
            }
            const CFMessageReader in(body->data(), body->size());
            if (in.is(22, 3)) {
                EXPECT_EQ(body->size(), 771u);
                // The setup is the payload alone, so it is read from byte 10, after the head.
                in.record(10, p.setup);
            } else if (in.is(22, 4)) {
                EXPECT_EQ(body->size(), 31u);
                // The header type includes the message head, so this one is read from byte 0.
                // Starting at 10 as for the setup would shift every field.
                in.record(0, p.header);
            } else if (in.is(22, 5)) {
                ++p.batches;
                const std::size_t n = in.u8(10);
                // Ten bytes of head, one of count and eight for each command: a batch of 3 is 11 +
                // 24 = 35 bytes.
                EXPECT_EQ(body->size(), 11 + 8 * n);
                for (std::size_t i = 0; i < n; ++i) {
                    SCOMMAND c{};
                    in.record(11 + 8 * i, c);
                    p.commands.push_back(c);
                }
            } else if (in.is(22, 6)) {
                EXPECT_EQ(body->size(), 10u);
                return p;
            } else if (p.batches == 0) {
                p.before.push_back(describe(*body));
            } else {
                // Once a batch has come, whatever is not part of the record counts as pay or
                // another push sent before the end. Tests compare this list in order.
                p.pushes.push_back(describe(*body));
            }
        }
    }
};

TEST_F(BattleRequestsTest, AMapThatIsNotTheNextNorPassedOrNotPaidForIsRefused) {
    // Each case breaks one condition and leaves the others met. The vigour case has 5 against a
    // cost of 6, the silver case 599 against 600. The vigour pattern runs on into the comment that
    // follows the value, so that it picks out that 100 and not another one in the world.
    const struct Case {
        const char* name;
        std::string world;
        std::uint32_t map;
        const char* why;
    } cases[] = {
        {"not a main-line map", shippedWorldText(), 21001, "not a main-line map"},
        {"no such map", shippedWorldText(), 10099, "not a main-line map"},
        {"beyond the next", shippedWorldText(), 10005, "map 10004 comes first"},
        {"short of vigour",
         replaced(shippedWorldText(), "<integer>100</integer>\n\t\t<!-- The area",
                  "<integer>5</integer>\n\t\t<!-- The area"),
         10004, "it costs 6 vigour"},
        {"short of silver", replaced(shippedWorldText(), "<integer>20000</integer>", "<integer>599</integer>"), 10004,
         "it costs 600 silver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(c.world);
        // A copy, not a reference, so that the comparison after the refusal is against the old
        // amounts and not against the same object.
        const devserver::CharacterState before = character();
        ask(c.map);
        EXPECT_THAT(answer(), ElementsAre("(22,1) 1"));
        EXPECT_TRUE(logHas(std::string("battle on map ") + std::to_string(c.map) + " refused: " + c.why));
        EXPECT_EQ(character().avatar.vigour, before.avatar.vigour);
        EXPECT_EQ(character().avatar.silver, before.avatar.silver);
        // No record without an accepted battle.
        askRecord();
        // Silence is the expected result here, so the test has to wait out the 200 ms. The log is
        // looked at afterwards, when the server has had that time to handle the request.
        EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt);
        EXPECT_TRUE(logHas("dropped a battle record request: no battle was accepted"));
    }
}

TEST_F(BattleRequestsTest, TheNextMapIsPaidBeforeTheAnswerAndItsRecordComesInBatches) {
    play();      // maps up to 10003 passed; 100 vigour, 20000 silver
    ask(10004);  // 6 vigour, 600 silver
    // Type 1 is vigour, 100 - 6 = 94, and type 0 is silver, 20000 - 600 = 19400. Both carry the
    // new total, not the change, and both must come before (22,1).
    EXPECT_THAT(answer(), ElementsAre("(21,85) type 1 value 94", "(21,85) type 0 value 19400", "(22,1) 0"));
    // Checked before the record is asked for: the price is taken when the battle is accepted, not
    // when it is shown.
    EXPECT_EQ(character().avatar.vigour, 94u);
    askRecord();
    const Played p = record();
    EXPECT_THAT(p.before, IsEmpty());
    EXPECT_EQ(static_cast<std::int64_t>(p.setup.side0.ownerId), m_id) << "a record of id 0 would be ignored";
    EXPECT_EQ(recordText(p.setup.side0.ownerName), "阿强1");
    // The formation: the main character (position 1) and the starting pet (2).
    EXPECT_EQ(p.setup.side0.units[0].npcType, roleNpcType(2));
    EXPECT_EQ(p.setup.side0.units[1].npcType, 3010001u);
    EXPECT_EQ(p.setup.side0.units[2].npcType, 0u);
    // The map's monster at its own level, stats by the client's formula without aptitudes.
    const SBattleUnitInfo& monster = p.setup.side1.units[0];
    EXPECT_EQ(monster.npcType, 5000005u);
    EXPECT_EQ(monster.level, 10u);
    EXPECT_EQ(monster.hp[0], 85u);
    EXPECT_EQ(monster.hp[1], 85u);
    EXPECT_EQ(monster.attack, 14u);
    EXPECT_EQ(monster.defence, 10u);
    EXPECT_EQ(p.setup.furtherTeamCount, 0);
    EXPECT_GE(p.batches, 2);
    ASSERT_FALSE(p.commands.empty());
    EXPECT_EQ(p.commands.front().type, BATTLE_COMMAND_NEW_ROUND);
    // Level-1 pets do not beat a level-10 monster: no pay.
    EXPECT_EQ(p.header.result, 0);
    // A lost battle has no silver in its header and sends no pushes, but the 600 silver and 6
    // vigour paid to enter are not given back.
    EXPECT_EQ(p.header.silver, 0u);
    EXPECT_THAT(p.pushes, IsEmpty());
    EXPECT_TRUE(logHas("battle on map 10004 lost in"));
    // One record per accepted battle.
    askRecord();
    EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt);
}

TEST_F(BattleRequestsTest, AWinPaysBeforeTheEndOfTheRecord) {
    play(veteranWorldText());  // pets at level 14, maps up to 10016 passed, 200000 silver
    ask(10017);                // 9 vigour, 1700 silver
    // 100 - 9 = 91 vigour and 200000 - 1700 = 198300 silver. The pay of the win is added to this
    // lower sum further down.
    EXPECT_THAT(answer(), ElementsAre("(21,85) type 1 value 91", "(21,85) type 0 value 198300", "(22,1) 0"));
    askRecord();
    const Played p = record();
    EXPECT_EQ(p.header.result, 1);
    EXPECT_EQ(p.header.silver, 3400u);
    EXPECT_EQ(p.header.heroSoul, 170u);
    EXPECT_EQ(p.header.exp, 850u);
    EXPECT_EQ(p.header.itemType, 10224004u) << "the drop's first item";
    EXPECT_EQ(p.header.catchablePet, 0u);
    // The silver is 198300 + 3400 = 201700. Type 2 is the hero soul, type 14 the main-line
    // progress, now at the map just won. Both units get the full 850 experience; it is not shared
    // out between them. The item push comes last.
    EXPECT_THAT(p.pushes, ElementsAre("(21,85) type 0 value 201700", "(21,85) type 2 value 170",
                                      "(21,85) type 14 value 10017", "(21,47) pet 0 type 5 value 850",
                                      "(21,47) pet 1 type 5 value 850", "(21,20) item 10224004 at 104"));
    const devserver::CharacterState& c = character();
    EXPECT_EQ(c.avatar.silver, 201700u);
    EXPECT_EQ(c.avatar.mainLineProgress, 10017u);
    EXPECT_EQ(c.npcs[1].exp, 850u);
    EXPECT_EQ(c.items.back().itemType, 10224004u);
    ASSERT_EQ(c.missions.size(), 1u);
    EXPECT_EQ(c.missions[0].state, 0) << "no mission changes";

    // A passed map is open again, and fought the same way.
    ask(10010);
    EXPECT_EQ(answer().back(), "(22,1) 0");
    askRecord();
    const Played again = record();
    // The same map is fought twice to show that the record has no chance in it: the same sides
    // must give the same commands.
    ask(10010);
    // The result is not needed, but the pushes and (22,1) have to be read off here, or record()
    // would collect them in its before list.
    answer();
    askRecord();
    const Played third = record();
    // An ASSERT, since memcmp below reads as many bytes from third as again holds; with a shorter
    // third it would run past the end.
    ASSERT_EQ(again.commands.size(), third.commands.size());
    EXPECT_EQ(std::memcmp(again.commands.data(), third.commands.data(), again.commands.size() * sizeof(SCOMMAND)), 0);
}

TEST_F(BattleRequestsTest, ExperienceRaisesLevelsByTheLevelTable) {
    play();
    // Map 10001 (passed): 50 experience a win; the pet (quality 1) needs 300 for level 2,
    // the main character (quality 4) 780.
    std::vector<std::string> pushes;
    // Six wins of 50 make exactly 300, the pet's threshold for level 2, so the level must rise on
    // the sixth win. Each win has to count, which is why a lost battle stops the test at once.
    for (int win = 0; win < 6; ++win) {
        ask(10001);
        answer();
        askRecord();
        const Played p = record();
        ASSERT_EQ(p.header.result, 1) << "win " << win;
        // Overwritten on each pass, so after the loop it holds the pushes of the sixth win alone,
        // the one that raises the level.
        pushes = p.pushes;
    }
    // The 300 is used up by the level, so the pet goes back to 0 experience at level 2. The main
    // character got the same 300, but that is short of its 780, so it keeps the sum and stays at
    // level 1.
    EXPECT_THAT(pushes, ::testing::Contains("(21,47) pet 1 type 5 value 0"));
    EXPECT_THAT(pushes, ::testing::Contains("(21,47) pet 1 type 1 value 2"));
    EXPECT_THAT(pushes, ::testing::Contains("(21,47) pet 0 type 5 value 300"));
    EXPECT_EQ(character().npcs[1].level, 2u);
    EXPECT_EQ(character().npcs[0].level, 1u);
}

TEST_F(BattleRequestsTest, TheMessagesAreKnownWithTheirSizes) {
    // Each row is a key, the fixed size with the 10-byte head, and the size of a repeated entry, 0
    // if there is none. (22,5) has 11 and 8, the same 11 + 8 x n that record() checks.
    const std::vector<Catalogued> messages = {
        {msg::kAddPve, 14, 0},      {msg::kAddPveAck, 11, 0},   {msg::kBattleInfoRequest, 10, 0},
        {msg::kBattleInfo, 771, 0}, {msg::kRecordBegin, 31, 0}, {msg::kRecordCommands, 11, 8},
        {msg::kRecordEnd, 10, 0},   {msg::kAddItem, 39, 0},     {msg::kUpdateNpc, 17, 0},
        {msg::kCatchPet, 15, 0},    {msg::kCatchPetAck, 11, 0}, {msg::kAddNpc, 77, 0},
    };
    expectCatalogued(messages);
    // A short request is dropped.
    play();
    // A map id of two bytes makes a message of 12 bytes where the catalogue wants 14. There is no
    // (22,1) in reply, not even a refusal.
    m_gateway->send(devserver::messageOf(msg::kAddPve).u16(4));
    EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt);
}

// ------------------------------------------------------------- the maker

class BattleMakerTest : public ::testing::Test {
protected:
    // These tests need only the rules of the shipped world, not a server or a character. If the
    // world does not load, the ASSERT keeps the test body from running on empty rules.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_world.loadFromText(shippedWorldText(), FC_DEVSERVER_RESOURCES, error)) << error;
    }
    // Makes a unit at full strength: both hp entries get the same number, and both sp entries 100.
    // Fields not set here stay zero from the braces.
    static SBattleUnitInfo unit(std::uint32_t npcType, std::uint32_t hp, std::uint32_t attack, std::uint32_t defence,
                                std::uint32_t level = 10) {
        SBattleUnitInfo u{};
        u.npcType = npcType;
        u.level = level;
        u.hp[0] = u.hp[1] = hp;
        u.sp[0] = u.sp[1] = 100;
        u.attack = attack;
        u.defence = defence;
        return u;
    }
    // Writes a command as type:id:actor:target. A place on the left is 10 plus its index and one
    // on the right 20 plus its index, so "1:2021:12:21" is skill 2021 used by the left's third
    // place on the right's second. Type 5 starts a round.
    static std::vector<std::string> commands(const devserver::BattleRecord& r) {
        std::vector<std::string> out;
        for (const SCOMMAND& c : r.commands)
            out.push_back(std::to_string(c.type) + ":" + std::to_string(c.id) + ":" + std::to_string(c.actor) + ":" +
                          std::to_string(c.target));
        return out;
    }
    devserver::DevWorld m_world;
};

TEST_F(BattleMakerTest, EachRoundEveryStandingUnitHitsTheFirstStandingEnemy) {
    devserver::BattleSide left;
    left.ownerId = 7;
    left.ownerName = "左";
    // Pets of series 1 (first skill 2011) and 2 (2021), an empty place between.
    left.units = {unit(3010001, 1000, 100, 50), SBattleUnitInfo{}, unit(3020001, 1000, 100, 50)};
    devserver::BattleSide right;
    right.units = {unit(5000002, 150, 60, 40), unit(5000003, 2000, 60, 40), SBattleUnitInfo{}};
    const devserver::BattleRecord r = devserver::makeBattle(m_world.rules(), left, right);
    // Skill 2011 (POWER 100) on 5000002 (series 2): ceil(100 x 60 / 10) x 1.5 = 900.
    const GLOBAL_PROPERTIES_SKILL first = m_world.rules().skillEffect(2011, left.units[0], right.units[0]);
    EXPECT_EQ(first.hpChange, -900);
    // The superset leaves the rest of the battle open. The first three commands, whose order
    // matters, are pinned one by one below.
    EXPECT_THAT(commands(r), ::testing::IsSupersetOf({"5:0:0:0", "1:2011:10:20", "1:2021:12:21"}));
    EXPECT_EQ(commands(r)[0], "5:0:0:0");
    EXPECT_EQ(commands(r)[1], "1:2011:10:20") << "the left side first, in place order";
    EXPECT_EQ(commands(r)[2], "1:2021:12:21") << "the first monster has fallen: the next one";
    EXPECT_TRUE(r.rightFallen[0]);
    EXPECT_EQ(r.setup.side0.ownerId, 7u);
    EXPECT_EQ(recordText(r.setup.side0.ownerName), "左");
    EXPECT_EQ(r.setup.side1.units[1].npcType, 5000003u);
}

TEST_F(BattleMakerTest, ABattleEndsWhenASideFallsOrAfterFourRoundsByTheHPLeft) {
    // The command counts follow from the rounds. One blow is a round start and a hit, 2, because
    // the fallen monster does not hit back. If the left falls to the answer it is 3. Four full
    // rounds of one unit a side are 4 x (1 + 2) = 12. With nobody on the left there is no round at
    // all, and the battle counts as lost.
    const struct Case {
        const char* name;
        SBattleUnitInfo left;
        SBattleUnitInfo right;
        bool won;
        std::size_t commands;
    } cases[] = {
        {"one blow", unit(3010001, 1000, 500, 50), unit(5000002, 10, 10, 10), true, 2},
        {"the left falls", unit(3010001, 10, 10, 10), unit(5000002, 1000, 500, 50), false, 3},
        // Nobody falls in four rounds: the larger share of HP kept wins.
        {"four rounds, the left keeps more", unit(3010001, 100000, 100, 90), unit(5000002, 100000, 95, 90), true, 12},
        {"four rounds, the right keeps more", unit(3010001, 100000, 95, 90), unit(5000002, 100000, 150, 90), false, 12},
        {"nobody to fight", SBattleUnitInfo{}, unit(5000002, 100, 10, 10), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devserver::BattleSide left;
        // Only the first place is filled, so each side has one unit and every full round has
        // exactly two hits.
        left.units[0] = c.left;
        devserver::BattleSide right;
        right.units[0] = c.right;
        const devserver::BattleRecord r = devserver::makeBattle(m_world.rules(), left, right);
        EXPECT_EQ(r.won, c.won);
        EXPECT_EQ(r.commands.size(), c.commands);
    }
}

TEST_F(BattleMakerTest, TheMessagesCarryTheRecordInTwoOrMoreBatches) {
    devserver::BattleRecord r;
    r.won = true;
    // Five commands that merely start rounds are enough, as only their number matters for how they
    // are split into batches.
    r.commands.resize(5, SCOMMAND{5, 0, 0, 0, 0});
    devserver::BattleRewards rewards;
    rewards.silver = 800;
    const std::vector<CFMessageWriter> out =
        devserver::battleMessages(r, rewards, {devserver::messageOf(msg::kUpdateAvatar).u8(0).u32(1)});
    std::vector<std::string> shape;
    for (const CFMessageWriter& m : out)
        shape.push_back(std::to_string(m.data()[0]) + "," + std::to_string(m.data()[1]) + ":" +
                        std::to_string(m.size()));
    // Five commands are split 3 and 2: 11 + 8 x 3 = 35 and 11 + 8 x 2 = 27 bytes. The push handed
    // in comes after the last batch and before (22,6), which is the place where record() expects
    // pay.
    EXPECT_THAT(shape, ElementsAre("22,3:771", "22,4:31", "22,5:35", "22,5:27", "21,85:15", "22,6:10"));
    EXPECT_EQ(out[1].data()[10], 1);
    std::uint32_t silver = 0;
    // The silver sits at byte 23 of the header message, which is not a multiple of four, so it is
    // copied out instead of being read through a pointer.
    std::memcpy(&silver, out[1].data().data() + 23, 4);
    EXPECT_EQ(silver, 800u);
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

// The veteran world's character (pets at level 14) on a dragon-land map with balls.
std::string dragonLandWorld(std::uint32_t map, std::uint32_t balls) {
    // Puts the two dragon-land keys in front of the Silver key and writes that key back, so its
    // value still follows it and the rest of the world is unchanged.
    return replaced(veteranWorldText(), "<key>Silver</key>",
                    "<key>DragonLandMap</key><integer>" + std::to_string(map) +
                        "</integer><key>DragonBalls</key><integer>" + std::to_string(balls) +
                        "</integer><key>Silver</key>");
}

TEST_F(BattleRequestsTest, TheDragonLandsCurrentMapIsPaidInDragonBallsAndOthersAreRefused) {
    // The map must be the current one exactly. The second case is the difference from the main
    // line, where a passed map can be fought again. The third has the right map but 2 balls
    // against a cost of 3.
    const struct {
        const char* what;
        std::uint32_t current, balls, asked;
        const char* why;
    } refusals[] = {
        {"a map further on", 40002, 10, 40003, "the dragon land's map is 40002"},
        {"a finished map", 40002, 10, 40001, "the dragon land's map is 40002"},
        {"a ball short", 40003, 2, 40003, "it costs 3 dragon balls"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.what);
        play(dragonLandWorld(c.current, c.balls));
        ask(c.asked);
        EXPECT_THAT(answer(), ElementsAre("(22,1) 1"));
        EXPECT_TRUE(logHas("battle on map " + std::to_string(c.asked) + " refused: " + c.why));
        // A refusal must not take balls, not even the 2 that fell short.
        EXPECT_EQ(character().avatar.dragonBalls, c.balls);
    }
    // The edge of the price check: 3 balls for a cost of 3 are enough and leave 0, the value
    // pushed as type 30.
    play(dragonLandWorld(40003, 3));  // balls equal to the cost
    const std::uint32_t vigour = character().avatar.vigour;
    ask(40003);
    EXPECT_THAT(answer(), ElementsAre("(21,85) type 30 value 0", "(22,1) 0"));
    EXPECT_EQ(character().avatar.vigour, vigour) << "a dragon-land map costs only its balls";
}

TEST_F(BattleRequestsTest, AWonDragonLandMapMovesTheCharacterOnAndLeavesTheMainLine) {
    play(dragonLandWorld(40001, 1));
    ask(40001);
    answer();
    askRecord();
    const Played p = record();
    ASSERT_EQ(p.header.result, 1) << "level-14 pets beat the first map";
    // Type 32 is the dragon-land map and names the next one to fight, 40002, whereas type 14 of
    // the main line names the map just won.
    EXPECT_THAT(p.pushes, testing::Contains("(21,85) type 32 value 40002"));
    EXPECT_THAT(p.pushes, testing::Not(testing::Contains(testing::HasSubstr("type 14"))));
    EXPECT_EQ(character().avatar.dragonLandMap, 40002u);
    // 10016 is where the veteran world starts on the main line, so a win in the dragon land has
    // not touched it.
    EXPECT_EQ(character().avatar.mainLineProgress, 10016u);
}

TEST_F(BattleRequestsTest, TheWayBackToTheFirstMap) {
    play(dragonLandWorld(40001, 0));
    m_gateway->send(headOnly(msg::kDragonLandToFirstMap));
    std::optional<Bytes> body = m_gateway->next();
    ASSERT_TRUE(body);
    // Ten bytes of head and a result of four, low byte first: 1 if the character is on 40001
    // already, 0 if it was moved. In the first case this is the very first message back, so no
    // push went ahead of it.
    EXPECT_EQ(*body, Bytes({28, 8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0})) << "already there";
    play(dragonLandWorld(40005, 0));
    m_gateway->send(headOnly(msg::kDragonLandToFirstMap));
    // When the character does move, from 40005 here, the new map is pushed before the answer.
    EXPECT_EQ(next(), "(21,85) type 32 value 40001");
    body = m_gateway->next();
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, Bytes({28, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(character().avatar.dragonLandMap, 40001u);
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

// The pet catch after a battle: the offer a won map with a catchable pet
// makes, the charms bought and spent, the pet added.
class CatchRequestsTest : public BattleRequestsTest {
protected:
    // The shipped world with its character at level 3, which wins map 10002.
    void play() {
        std::string world = shippedWorldText();
        // Inserts the level in front of a key the world must already have. If that key were
        // renamed, find() would return npos and insert() would throw, which fails the test instead
        // of running it at level 1.
        world.insert(world.find("<key>MainLineProgress</key>"), "<key>PetLevel</key><integer>3</integer>");
        BattleRequestsTest::play(world);
    }
    // Action 1 tries to catch with the given charm and action 0 gives the offer up; the tests use
    // 7 as an action that does not exist.
    void catchWith(std::uint8_t action, std::uint32_t charm) {
        m_gateway->send(devserver::messageOf(msg::kCatchPet).u8(action).u32(charm));
    }
    // Only sends the purchase. Call drainPurchase() after it, or the pushes of the purchase would
    // turn up in the next answer that is read.
    void buyLowCharm() { m_gateway->send(devserver::messageOf(msg::kBuyItem).u8(1).u16(40001).u16(0).u16(1)); }
    // Fights a passed map and returns the header.
    MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN fight(std::uint32_t map) {
        // Runs the whole exchange in the order the server needs, request, answer, record, and
        // reads it to the end, so that the next request starts with nothing left over.
        ask(map);
        EXPECT_EQ(answer().back(), "(22,1) 0");
        askRecord();
        return record().header;
    }
    // The answer to (22,7): the pushes, then (22,8) and its result.
    std::vector<std::string> catchAnswer() {
        std::vector<std::string> out;
        for (;;) {
            std::optional<Bytes> body = m_gateway->next();
            if (!body) {
                out.push_back("nothing");
                return out;
            }
            const CFMessageReader in(body->data(), body->size());
            if (in.is(22, 8)) {
                EXPECT_EQ(body->size(), 11u);
                out.push_back("(22,8) " + std::to_string(in.u8(10)));
                return out;
            }
            // A new pet is read as a whole record here, as describe() would show only the key and
            // size of (21,46) and the tests need its key, type and formation.
            if (in.is(21, 46)) {
                EXPECT_EQ(body->size(), 77u);
                SNPCStateInfoToClient pet{};
                in.record(10, pet);
                out.push_back("(21,46) pet " + std::to_string(pet.key) + " type " + std::to_string(pet.npcType) +
                              " formation " + std::to_string(pet.formationPos));
                continue;
            }
            out.push_back(describe(*body));
        }
    }
    // Drains the purchase's answer up to (21,17).
    void drainPurchase() {
        // Throws away the pushes of the purchase until (21,17), whose value must be 0 for a
        // purchase that went through. If the messages stop before it, the loop ends and the
        // failure below is reported.
        for (std::optional<Bytes> body = m_gateway->next(); body; body = m_gateway->next()) {
            const CFMessageReader in(body->data(), body->size());
            if (in.is(21, 17)) {
                EXPECT_EQ(in.u32(10), 0u);
                return;
            }
        }
        ADD_FAILURE() << "no purchase answer";
    }
};

TEST_F(CatchRequestsTest, AWonMapWithACatchablePetOffersItsDropsFirstItem) {
    play();
    const auto header = fight(10002);  // "Npc_catch" 72001: 小青龙卡 first
    ASSERT_EQ(header.result, 1);
    EXPECT_EQ(header.catchablePet, 12110001u);
    // A second win without a catchable pet is enough to end the first offer: there is one offer at
    // a time, and it belongs to the last battle.
    const auto plain = fight(10001);  // no catchable pet
    EXPECT_EQ(plain.catchablePet, 0u);
    catchWith(1, 99000020);
    // Result 2 stands for several refusals, so the log has to tell which one it was. No charm has
    // been bought here either, yet the missing offer is the reason given.
    EXPECT_THAT(catchAnswer(), ElementsAre("(22,8) 2")) << "the new battle replaced the offer";
    EXPECT_TRUE(logHas("catch refused: no pet is on offer"));
}

TEST_F(CatchRequestsTest, ACharmHeldCatchesTheOfferOnce) {
    play();
    buyLowCharm();
    drainPurchase();
    ASSERT_EQ(character().avatar.lowTalismans, 1u);
    fight(10002);
    // Taken before the catch, because the new pet's key is the number of pets held until then:
    // with two pets the new one is pet 2.
    const std::size_t pets = character().npcs.size();
    catchWith(1, 99000020);
    // The charm is paid first, 1 - 1 = 0 as type 18, then the pet is added, then comes the result.
    // Formation 0 means that the pet is not placed in the line.
    EXPECT_THAT(catchAnswer(),
                ElementsAre("(21,85) type 18 value 0",
                            "(21,46) pet " + std::to_string(pets) + " type 3010001 formation 0", "(22,8) 0"));
    EXPECT_EQ(character().npcs.size(), pets + 1);
    EXPECT_EQ(character().avatar.lowTalismans, 0u);
    catchWith(1, 99000020);
    EXPECT_THAT(catchAnswer(), ElementsAre("(22,8) 2"));
}

TEST_F(CatchRequestsTest, GivingUpDropsTheOfferAndTheRestIsAnError) {
    play();
    fight(10002);
    catchWith(1, 99000021);
    EXPECT_THAT(catchAnswer(), ElementsAre("(22,8) 2")) << "no middle charm held";
    EXPECT_TRUE(logHas("catch refused: no charm 99000021 is held"));
    catchWith(1, 11400101);
    EXPECT_THAT(catchAnswer(), ElementsAre("(22,8) 2")) << "not a charm";
    catchWith(7, 0);
    EXPECT_THAT(catchAnswer(), ElementsAre("(22,8) 2"));
    // Giving up has a result of its own, 3, so it can be told from the refusals above, which all
    // answer 2.
    catchWith(0, 0);
    EXPECT_THAT(catchAnswer(), ElementsAre("(22,8) 3"));
    // The charm is bought so that the last attempt lacks nothing but the offer; without it the
    // refusal could come from the missing charm.
    buyLowCharm();
    drainPurchase();
    catchWith(1, 99000020);
    EXPECT_THAT(catchAnswer(), ElementsAre("(22,8) 2")) << "the offer was given up";
}

TEST_F(CatchRequestsTest, ACatchThatCannotBeSavedChangesNothing) {
    play();
    buyLowCharm();
    drainPurchase();
    // The purchase and the fight are done while the accounts can still be saved. Only the catch
    // itself is meant to meet the failure.
    fight(10002);
    const std::size_t pets = character().npcs.size();
    // A directory with the file's name makes the write fail on any platform, with no need to
    // change permissions. It is empty, so the same remove() call clears it again later.
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
    catchWith(1, 99000020);
    EXPECT_THAT(catchAnswer(), ElementsAre("(22,8) 2"));
    EXPECT_TRUE(logHas("catch refused: the accounts file cannot be written"));
    // Pet and charm are checked together: a failed save must leave neither a pet that was not paid
    // for nor a charm spent for nothing.
    EXPECT_EQ(character().npcs.size(), pets);
    EXPECT_EQ(character().avatar.lowTalismans, 1u);
    std::filesystem::remove(accountsFile());
    catchWith(1, 99000020);
    EXPECT_EQ(catchAnswer().back(), "(22,8) 0") << "the offer is kept";
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

// The random-monster roulette: the price, the world's slots in turn, a
// reward given before the answer and a monster's battle after it. The
// shipped world's area 1001 has roulettes 3101 (500 silver) and 3102 (2
// stones); on both, slot 3 holds two 灵草 and slot 1 a monster.
class RouletteRequestsTest : public BattleRequestsTest {
protected:
    void explore(std::uint32_t roulette) { m_gateway->send(devserver::messageOf(msg::kRandEvent).u32(roulette)); }
    // The answer to an exploration: the pushes, then (22,11) and its slot.
    std::vector<std::string> slotAnswer() {
        std::vector<std::string> out;
        for (;;) {
            std::optional<Bytes> body = m_gateway->next();
            if (!body) {
                out.push_back("nothing");
                return out;
            }
            const CFMessageReader in(body->data(), body->size());
            if (in.is(22, 11)) {
                EXPECT_EQ(body->size(), 11u);
                out.push_back("(22,11) " + std::to_string(in.u8(10)));
                return out;
            }
            if (in.is(21, 86)) {
                out.push_back("(21,86) type " + std::to_string(in.u8(10)) + " value " + std::to_string(in.u32(11)));
                continue;
            }
            out.push_back(describe(*body));
        }
    }
};

TEST_F(RouletteRequestsTest, TheSlotsComeInTurnARewardBeforeTheAnswerAMonstersBattleAfterIt) {
    play();  // 20000 silver, an empty bag but for the world's items
    explore(3101);
    std::vector<std::string> first = slotAnswer();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), "(21,85) type 0 value 19500");
    // Only the start of the line is compared, so the test does not depend on the place in the bag
    // where the item lands.
    EXPECT_THAT(first, ::testing::Contains(::testing::HasSubstr("(21,20) item 11400101")));
    EXPECT_EQ(first.back(), "(22,11) 3");
    EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt) << "no record follows a reward";
    EXPECT_EQ(character().avatar.silver, 19500u);

    explore(3101);
    EXPECT_THAT(slotAnswer(), ElementsAre("(21,85) type 0 value 19000", "(22,11) 1"));
    // There is no askRecord() here: after a monster slot the record follows the answer by itself,
    // unlike the main line, where it has to be asked for.
    const Played p = record();
    EXPECT_EQ(p.setup.side1.units[0].npcType, 5000002u) << "map 21001's monsters";
    EXPECT_TRUE(logHas("battle on map 21001"));
    EXPECT_EQ(character().avatar.mainLineProgress, 10003u) << "a random monster is no main-line map";

    // Two slots are filled, so the third turn is back at slot 3. The result is read by its last
    // line alone, since the pushes of the reward were checked on the first turn.
    explore(3101);
    EXPECT_EQ(slotAnswer().back(), "(22,11) 3") << "the slots start over";
}

TEST_F(RouletteRequestsTest, ThePriceIsTakenByItsTypeAndARefusalIsNoSlot) {
    play();  // 100 gift stones, 50 bought
    explore(3102);
    std::vector<std::string> paid = slotAnswer();
    ASSERT_GE(paid.size(), 3u);
    // Type 1 is the gift stones and type 2 the bought ones. The price of 2 comes out of the gifts,
    // 100 - 2 = 98, and the 50 bought are sent again unchanged.
    EXPECT_EQ(paid[0], "(21,86) type 1 value 98");
    EXPECT_EQ(paid[1], "(21,86) type 2 value 50");
    EXPECT_EQ(paid.back(), "(22,11) 3");

    explore(9999);
    EXPECT_THAT(slotAnswer(), ElementsAre("(22,11) 255"));
    EXPECT_TRUE(logHas("exploration refused: roulette 9999 is unknown"));

    // One silver under the price of 500. The refusal names the cost type, since a roulette may ask
    // for silver or for stones.
    play(replaced(shippedWorldText(), "<integer>20000</integer>", "<integer>499</integer>"));
    explore(3101);
    EXPECT_THAT(slotAnswer(), ElementsAre("(22,11) 255"));
    EXPECT_TRUE(logHas("exploration refused: it costs 500 of cost type 1"));
    EXPECT_EQ(character().avatar.silver, 499u);
    // This roulette is paid in stones, so the 499 silver do not stand in its way.
    explore(3102);
    EXPECT_EQ(slotAnswer().back(), "(22,11) 3") << "a refusal takes no turn";
}

TEST_F(RouletteRequestsTest, TheTutorialsExplorationMeetsTheFirstMonsterOfTheAreasFirstPointForNothing) {
    play();  // area 1001: point 300001, roulette 3101
    // The request carries no roulette; the server picks the monster from the character's area.
    m_gateway->send(headOnly(msg::kRandOfMission));
    EXPECT_THAT(slotAnswer(), ElementsAre("(22,11) 1"));
    // Nothing asks for this record either, but reading it to (22,6) proves that the battle is
    // complete.
    record();
    EXPECT_EQ(character().avatar.silver, 20000u);
    EXPECT_TRUE(logHas("battle on map 21001"));
}

TEST_F(RouletteRequestsTest, AnExplorationThatCannotBeSavedChangesNothing) {
    play();
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
    explore(3101);
    EXPECT_THAT(slotAnswer(), ElementsAre("(22,11) 255"));
    EXPECT_TRUE(logHas("exploration refused: the accounts file cannot be written"));
    EXPECT_EQ(character().avatar.silver, 20000u);
    std::filesystem::remove(accountsFile());
    explore(3101);
    // Slot 3 is the first in turn, so the failed exploration has not used up a turn any more than
    // it has used silver.
    EXPECT_EQ(slotAnswer().back(), "(22,11) 3");
}

TEST_F(RouletteRequestsTest, TheMessagesAreKnownWithTheirSizes) {
    // The size of a repeated entry is left out, as none of the three has one.
    expectCatalogued({{msg::kRandOfMission, 10}, {msg::kRandEvent, 14}, {msg::kRandEventAck, 11}});
    play();
    m_gateway->send(devserver::messageOf(msg::kRandEvent).u16(3101));
    EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt) << "a short request is dropped";
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

// The arena on the veteran world: eight bots ranked 1 to 8 (牧童, rank 8,
// fights with one level-2 pet), a new character with 15 challenges, 150
// stones and level-14 pets.
class ArenaRequestsTest : public BattleRequestsTest {
protected:
    static constexpr std::int64_t kShepherd = 900000008;  // rank 8
    void playArena() { play(veteranWorldText()); }
    // The entries of a ladder answer as "rank name", in the message's order.
    std::vector<std::string> ladder(MessageKey ask, MessageKey answer) {
        m_gateway->send(headOnly(ask));
        std::optional<Bytes> body = m_gateway->next();
        std::vector<std::string> out;
        if (!body) return {"nothing"};
        const CFMessageReader in(body->data(), body->size());
        EXPECT_TRUE(in.is(answer.category, answer.id));
        const std::size_t n = in.u8(10);
        EXPECT_EQ(body->size(), 11 + 48 * n);
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(std::to_string(in.u16(11 + 48 * i + 46)) + " " + in.text(11 + 48 * i + 8, 37));
        return out;
    }
    // Gives "(29,3)" with its result only if the size is right too; any other message is described
    // as it is, so a wrong reply can be seen in the failure.
    std::string challenge(std::int64_t opponent) {
        m_gateway->send(devserver::messageOf(msg::kArenaChallenge).i64(opponent));
        std::optional<Bytes> body = m_gateway->next();
        if (!body) return "nothing";
        const CFMessageReader in(body->data(), body->size());
        return in.is(29, 3) && body->size() == 11 ? "(29,3) " + std::to_string(in.u8(10)) : describe(*body);
    }
    // The answer to a purchase: every message up to the one of `key`, as (cat,id) and its first value.
    std::vector<std::string> purchase(MessageKey ask, MessageKey answer) {
        m_gateway->send(headOnly(ask));
        std::vector<std::string> out;
        for (std::optional<Bytes> body = m_gateway->next(); body; body = m_gateway->next()) {
            const CFMessageReader in(body->data(), body->size());
            std::string line = "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")";
            if (body->size() >= 15)
                line += " type " + std::to_string(in.u8(10)) + " value " + std::to_string(in.u32(11));
            if (body->size() == 11) line += " " + std::to_string(in.u8(10));
            out.push_back(line);
            if (in.is(answer.category, answer.id)) return out;
        }
        out.push_back("nothing");
        return out;
    }
};

TEST_F(ArenaRequestsTest, ANewCharacterRanksAfterTheLastAndSeesItselfWithTheFiveAbove) {
    playArena();
    // The character's own place comes first and then the five above it, going up: 9, then 8 to 4.
    // The top ten runs the other way, from rank 1 down, and has nine entries because there are
    // only nine on the ladder.
    EXPECT_THAT(ladder(msg::kArenaLadder, msg::kArenaLadderAck),
                ElementsAre("9 阿强1", "8 牧童", "7 小书童", "6 山中樵夫", "5 东海渔翁", "4 青丘狐"));
    EXPECT_TRUE(logHas("joins the arena at rank 9"));
    const std::vector<std::string> best = ladder(msg::kArenaTopTen, msg::kArenaTopTenAck);
    ASSERT_EQ(best.size(), 9u);
    EXPECT_EQ(best.front(), "1 紫霞仙子");
    EXPECT_EQ(best.back(), "9 阿强1");
}

TEST_F(ArenaRequestsTest, AnAcceptedChallengesRecordSwapsTheRanksOnAWinAndCountsTheChallengeAndTheCooldown) {
    playArena();
    // Asking for the ladder gives the character its rank 9 before it challenges anyone.
    ladder(msg::kArenaLadder, msg::kArenaLadderAck);
    // The character itself and an id that is not on the ladder are both turned down. Neither uses
    // up a challenge: the count further down is 14 after three requests, of which one was
    // accepted.
    EXPECT_EQ(challenge(m_id), "(29,3) 1");
    EXPECT_TRUE(logHas("refused: not another place of the ladder"));
    EXPECT_EQ(challenge(123456), "(29,3) 1");
    EXPECT_EQ(challenge(kShepherd), "(29,3) 0");
    askRecord();
    const Played p = record();
    EXPECT_EQ(static_cast<std::int64_t>(p.setup.side1.ownerId), kShepherd);
    EXPECT_EQ(recordText(p.setup.side1.ownerName), "牧童");
    EXPECT_EQ(p.setup.side1.units[0].npcType, 5000001u);
    ASSERT_EQ(p.header.result, 1) << "level-14 pets beat a level-2 one";
    EXPECT_EQ(p.header.silver, 0u) << "the arena pays nothing";
    // Type 4 is the challenges left, 15 - 1 = 14. The (21,87) for the cooldown has no format in
    // describe(), so it appears by its size, and its 600 seconds are checked on the character
    // below.
    EXPECT_THAT(p.pushes, ElementsAre("(21,85) type 4 value 14", "(21,87), 15 bytes"));
    EXPECT_EQ(character().avatar.arenaChallengesLeft, 14u);
    EXPECT_EQ(character().cooldowns.arenaCooldown, 600u);
    // The ranks are swapped: the character is now 8, so 牧童 has dropped below it and 白衣客 at 3 comes
    // into view.
    EXPECT_THAT(ladder(msg::kArenaLadder, msg::kArenaLadderAck),
                ElementsAre("8 阿强1", "7 小书童", "6 山中樵夫", "5 东海渔翁", "4 青丘狐", "3 白衣客"));
    // One record per accepted challenge; the cooldown refuses the next.
    askRecord();
    EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt);
    EXPECT_EQ(challenge(900000007), "(29,3) 1");
    EXPECT_TRUE(logHas("s of cooldown left"));
}

TEST_F(ArenaRequestsTest, ChallengesAndTheCooldownAreSoldAtTheClientsPrices) {
    playArena();  // 15 left: one more costs 100 of the 150 stones
    // The 150 stones are 100 gifts and 50 bought, and the gifts go first, which leaves 0 and 50.
    // The price depends on the challenges held: 100 with 15 left, then 80 with 16, which the
    // remaining 50 cannot pay.
    EXPECT_THAT(
        purchase(msg::kArenaBuyChallenge, msg::kArenaBuyChallengeAck),
        ElementsAre("(21,86) type 1 value 0", "(21,86) type 2 value 50", "(21,85) type 4 value 16", "(29,7) 0"));
    EXPECT_THAT(purchase(msg::kArenaBuyChallenge, msg::kArenaBuyChallengeAck), ElementsAre("(29,7) 1"))
        << "80 stones for the next, 50 held";
    EXPECT_TRUE(logHas("arena challenge purchase refused: it costs 80 stones"));
    EXPECT_EQ(character().avatar.arenaChallengesLeft, 16u);

    ladder(msg::kArenaLadder, msg::kArenaLadderAck);
    ASSERT_EQ(challenge(kShepherd), "(29,3) 0");
    askRecord();
    // The cooldown push is part of the record, so the record has to be read out before the
    // cooldown is cleared; otherwise it would be mixed into the purchase's lines.
    record();
    // 600 s left: ten stones.
    EXPECT_THAT(purchase(msg::kArenaClearCooldown, msg::kArenaClearCooldownAck),
                ElementsAre("(21,86) type 1 value 0", "(21,86) type 2 value 40", "(21,87) type 0 value 0", "(29,5)"));
    EXPECT_EQ(character().cooldowns.arenaCooldown, 0u);
    // The next challenge is accepted at once, which the cooldown refused in the test before this
    // one.
    EXPECT_EQ(challenge(900000007), "(29,3) 0");
}

TEST_F(ArenaRequestsTest, TheMessagesAreKnownWithTheirSizes) {
    const std::vector<Catalogued> messages = {
        {msg::kArenaLadder, 10, 0},       {msg::kArenaLadderAck, 11, 48},      {msg::kArenaChallenge, 18, 0},
        {msg::kArenaChallengeAck, 11, 0}, {msg::kArenaClearCooldown, 10, 0},   {msg::kArenaClearCooldownAck, 10, 0},
        {msg::kArenaBuyChallenge, 10, 0}, {msg::kArenaBuyChallengeAck, 11, 0}, {msg::kArenaTopTen, 10, 0},
        {msg::kArenaTopTenAck, 11, 48},
    };
    expectCatalogued(messages);
    playArena();
    // The opponent's id takes eight bytes, 18 with the head. Four make only 14, and the request is
    // dropped without a (29,3).
    m_gateway->send(devserver::messageOf(msg::kArenaChallenge).u32(1));
    EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt) << "a short challenge is dropped";
}

}  // namespace
}  // namespace devtest
