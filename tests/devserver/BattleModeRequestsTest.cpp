// The resource war's and the team lobby's requests on the veteran world: the
// pages of points and their holders, an attack checked as the client checks
// it and its record, the cooldown and its clearing, kept with the character;
// the stage's teams, a team created and joined by a team mate, its battle
// with the mates as further teams, joining, leaving and dismissing.

#include <gmock/gmock.h>

#include "Data/BattleModeRecords.h"
#include "Data/BattleRecords.h"
#include "PlayerFixture.h"
#include "devserver/BattleMaker.h"
#include "devserver/MessageCatalogue.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Returned as text, not loaded, so that the last test can alter single values before a world is
// made from it.
std::string veteranWorldText() { return readText(FC_RESOURCES_DIR "/../tools/demo/veteran-world.plist"); }

constexpr std::uint32_t kStage = 500001;  // map 22001
constexpr std::uint32_t kHeldByBot = 7;   // 铁臂熊's, main cities 30 to 39, map 23001

// A battle's record arrives as several messages; record() gathers them here. The result stays 0 if
// no (22,4) came.
struct Record {
    SPlayerBattleInfoToClient setup{};
    std::uint8_t result = 0;
    std::vector<SCOMMAND> commands;
    std::vector<std::string> pushes;  // after the commands, before (22,6)
};

class BattleModeRequestsTest : public PlayerRequestsTest {
protected:
    // The counter gives each character of a test its own account and name. The first is 矿工1, which
    // the tests look for in holders and team members.
    void play(const std::string& world = veteranWorldText()) {
        startServerAs({world, true});
        const std::string n = std::to_string(++m_players);
        enterNewCharacter("mines" + n, "矿工" + n);
    }

    // Messages are shown by type and value, by their single result byte, or by size.
    std::string describe(const Bytes& body) const override {
        const CFMessageReader in(body.data(), body.size());
        std::string line = "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")";
        if (in.is(21, 85) || in.is(21, 86) || in.is(21, 87))
            return line + " type " + std::to_string(in.u8(10)) + " value " + std::to_string(in.u32(11));
        // The one-byte form needs a body of exactly 11 bytes. A longer message of the same
        // category, such as a page of points, falls through to the line with its size.
        if (in.category() == 33 || in.is(22, 1) || in.is(34, 5) || in.is(34, 7) || in.is(34, 9) || in.is(34, 15))
            if (body.size() == 11) return line + " " + std::to_string(in.u8(10));
        return line + ", " + std::to_string(body.size()) + " bytes";
    }

    struct Page {
        int count = 0, pages = 0, sameKind = 0;
        std::vector<SResourcesWarInfoToClient> points;
    };
    // Asks for a page and reads its answer at once, so nothing may be waiting unread when it is
    // called; an older message would be taken for the page.
    Page page(std::uint8_t type, std::uint8_t number) {
        m_gateway->send(devserver::messageOf(msg::kResWarInfoList).u8(type).u8(4).u8(number));
        Page p;
        const std::optional<Bytes> body = m_gateway->next();
        if (!body) {
            // A gtest ASSERT cannot be used in a function that returns a value, so the failure is
            // recorded and an empty page returned.
            ADD_FAILURE() << "no page";
            return p;
        }
        const CFMessageReader in(body->data(), body->size());
        EXPECT_TRUE(in.is(33, 1));
        p.count = in.u8(10);
        p.pages = in.u8(11);
        p.sameKind = in.u8(12);
        // The head takes 13 bytes and each point 67, so six points make 13 + 402 = 415. A mismatch
        // here means the records below are read from wrong places.
        EXPECT_EQ(body->size(), 13 + 67u * static_cast<std::size_t>(p.count));
        for (int i = 0; i < p.count; ++i) {
            SResourcesWarInfoToClient point{};
            in.record(13 + 67 * static_cast<std::size_t>(i), point);
            p.points.push_back(point);
        }
        return p;
    }
    static std::vector<std::uint32_t> ids(const Page& p) {
        std::vector<std::uint32_t> out;
        for (const SResourcesWarInfoToClient& point : p.points) out.push_back(point.resourcesId);
        return out;
    }
    // The server's clock moves on, the client asking for a page every 50 s so that it is not taken for idle.
    void passTime(Millis total) {
        // 599 s become eleven steps of 50 s and one of 49 s. The last subtraction takes the rest
        // below zero, which ends the loop.
        for (Millis left = total; left.count() > 0; left -= Millis(50000)) {
            advanceClock(std::min(left, Millis(50000)));
            // The page itself does not matter here; page() also takes its answer off the queue, so
            // the caller's next read is not disturbed.
            page(2, 0);
        }
    }
    void attack(std::uint32_t point) { m_gateway->send(devserver::messageOf(msg::kResWarInBattle).u32(point).u8(2)); }
    void askRecord() { m_gateway->send(headOnly(msg::kBattleInfoRequest)); }
    // Reads up to the closing (22,6) and needs askRecord() first. If messages stop before that, it
    // notes a failure and returns what it has.
    Record record() {
        Record r;
        for (;;) {
            const std::optional<Bytes> body = m_gateway->next();
            if (!body) {
                ADD_FAILURE() << "the record ended early";
                return r;
            }
            const CFMessageReader in(body->data(), body->size());
            if (in.is(22, 3)) {
                in.record(10, r.setup);
            } else if (in.is(22, 4)) {
                r.result = in.u8(10);
            } else if (in.is(22, 5)) {
                // The count at 10 is for this message alone. Commands of 8 bytes follow from 11
                // and are appended, so a battle may be spread over several (22,5).
                for (std::size_t i = 0; i < in.u8(10); ++i) {
                    SCOMMAND c{};
                    in.record(11 + 8 * i, c);
                    r.commands.push_back(c);
                }
            } else if (in.is(22, 6)) {
                return r;
            } else {
                // What is not part of the record is kept as text in its order of arrival, so a
                // test can compare the costs and gains.
                r.pushes.push_back(describe(*body));
            }
        }
    }
    void send(MessageKey key, std::uint32_t a) { m_gateway->send(devserver::messageOf(key).u32(a)); }
    void send(MessageKey key, std::uint32_t a, std::uint32_t b) {
        m_gateway->send(devserver::messageOf(key).u32(a).u32(b));
    }
};

// Type 2 lists the odd points and type 1 the even ones. Index 3 of the odd list is point 7, the
// one held from the start; a holder id of 0 means nobody holds the point.
TEST_F(BattleModeRequestsTest, APageHoldsThePointsOfItsKindWithTheirHolders) {
    play();
    const Page silver = page(2, 0);
    EXPECT_EQ(silver.count, 6);
    EXPECT_EQ(silver.pages, 1);
    EXPECT_EQ(silver.sameKind, 0);
    EXPECT_THAT(ids(silver), ElementsAre(1u, 3u, 5u, 7u, 9u, 11u));
    EXPECT_EQ(recordText(silver.points[3].holderName), "铁臂熊");
    EXPECT_NE(silver.points[3].holderId, 0u);
    EXPECT_EQ(silver.points[0].holderId, 0u);
    EXPECT_THAT(ids(page(1, 0)), ElementsAre(2u, 4u, 6u, 8u, 10u, 12u));
    // A page number too high is answered with the last page, here the single one, and not with a
    // refusal.
    EXPECT_THAT(ids(page(2, 7)), ElementsAre(1u, 3u, 5u, 7u, 9u, 11u)) << "past the last: the last";
}

// The two refusals have their own codes: 9 for a main city outside the point's levels, 11 for a
// point that does not exist.
TEST_F(BattleModeRequestsTest, AnAttackIsCheckedAsTheClientChecksIt) {
    play();
    attack(1);  // main cities 20 to 29: the veteran's is 30
    EXPECT_EQ(next(), "(33,3) 9");
    EXPECT_TRUE(logHas("attack on resource point 1 refused: the main city's level 30 is outside 20 to 29"));
    attack(99);
    EXPECT_EQ(next(), "(33,3) 11");
    askRecord();
    // Silence is what is expected, so the wait is cut to 200 ms.
    EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt) << "no attack accepted";
}

TEST_F(BattleModeRequestsTest, AWonAttackTakesThePointWithItsCostsAndCooldown) {
    play();
    attack(kHeldByBot);
    EXPECT_THAT(next(2), ElementsAre("(33,3) 0", "(22,1) 0"));
    askRecord();
    const Record r = record();
    EXPECT_EQ(static_cast<std::int64_t>(r.setup.side0.ownerId), m_id);
    EXPECT_EQ(r.setup.side1.units[0].npcType, 5000005u) << "map 23001's monsters";
    // Stops the test on a lost battle, as the pushes, the new holder and the cooldown below all
    // depend on the win.
    ASSERT_EQ(r.result, 1) << "level-14 pets beat levels 10 and 12";
    // The last push is the cooldown in seconds, the 600 that the clock steps below count down.
    EXPECT_THAT(r.pushes,
                ElementsAre("(21,85) type 1 value 95", "(21,85) type 2 value 0", "(21,85) type 0 value 200000",
                            "(21,86) type 1 value 100", "(21,86) type 2 value 50", "(21,87) type 6 value 600"));
    EXPECT_THAT(character().resourcePoints, ElementsAre(kHeldByBot));
    // The page is asked for again to see the change from outside: the point has the player as
    // holder, and sameKind went from 0 to 1.
    const Page silver = page(2, 0);
    EXPECT_EQ(silver.sameKind, 1);
    EXPECT_EQ(static_cast<std::int64_t>(silver.points[3].holderId), m_id);
    EXPECT_EQ(recordText(silver.points[3].holderName), "矿工1");
    // The cooldown runs for 600 s of the server's clock.
    attack(5);
    EXPECT_EQ(next(), "(33,3) 13");
    // Stops one second before the end to test the limit from both sides: refused with 1 s left,
    // accepted at 600 s. The refused attacks do not start the cooldown anew.
    passTime(Millis(599000));
    attack(5);
    EXPECT_EQ(next(), "(33,3) 13");
    EXPECT_TRUE(logHas("attack on resource point 5 refused: 1 s of the cooldown are left"));
    passTime(Millis(1000));
    attack(5);
    EXPECT_EQ(next(), "(33,3) 0");
}

TEST_F(BattleModeRequestsTest, TheCooldownIsBoughtOffForFiveStonesAMinuteBegun) {
    play();
    // With no cooldown running there is nothing to clear, and the answer is 1 without any push.
    m_gateway->send(headOnly(msg::kResWarClearCd));
    EXPECT_EQ(next(), "(33,5) 1");
    attack(kHeldByBot);
    // Takes the attack's two answers off the queue; record() below does the same for the battle's
    // messages, so that the next read is about the clearing.
    next(2);
    askRecord();
    record();
    // 539 / 60 is just under 9 and is rounded up. At 5 stones a minute that is 45, and 100 - 45
    // leaves the 55 pushed next.
    passTime(Millis(61000));  // 539 s left: 9 minutes begun, 45 stones
    m_gateway->send(headOnly(msg::kResWarClearCd));
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 55", "(21,86) type 2 value 50", "(21,87) type 6 value 0",
                                     "(33,5) 0"));
    EXPECT_EQ(character().resWarCooldownUntil, 0);
    // An attack is accepted without moving the clock, so the cooldown is really gone and not just
    // shown as 0.
    attack(5);
    EXPECT_EQ(next(), "(33,3) 0");
}

TEST_F(BattleModeRequestsTest, TheTeamsOfAStageAndANewTeamJoinedByAMate) {
    play();
    send(msg::kTeamList, kStage);
    // 11 bytes of head and three teams of 47 bytes. A stage without teams, as 500002 below, is
    // answered by the bare head.
    const Bytes list = m_gateway->expect(msg::kTeamListAck, 11 + 47 * 3);
    const CFMessageReader in(list.data(), list.size());
    STeamBriefInfo first{};
    in.record(11, first);
    EXPECT_EQ(first.teamId, 1u);
    EXPECT_EQ(recordText(first.name), "踏浪而歌");
    EXPECT_EQ(first.memberCount, 1);
    EXPECT_EQ(first.order, 5u);
    send(msg::kTeamList, 500002);
    m_gateway->expect(msg::kTeamListAck, 11);

    send(msg::kCreateTeam, kStage);
    // The result is at 10, the team's id at 11, and one member record of 40 bytes starts at 17:
    // the leader, alone at first.
    const Bytes created = m_gateway->expect(msg::kCreateTeamAck, 17 + 40);
    const CFMessageReader answer(created.data(), created.size());
    EXPECT_EQ(answer.u8(10), 0);
    const std::uint32_t team = answer.u32(11);
    EXPECT_EQ(answer.u8(15), 1);
    EXPECT_EQ(answer.u8(16), 1);
    STeamMemberInfo leader{};
    answer.record(17, leader);
    EXPECT_EQ(recordText(leader.name), "矿工1");
    EXPECT_EQ(leader.level, 14);
    // The name closes the message without padding and counts in bytes, not characters: in UTF-8
    // 矿工1 takes 7, which makes 29.
    const Bytes brief = m_gateway->expect(msg::kTeamBrief, 22 + std::string("矿工1").size());
    EXPECT_EQ(brief[10], 3) << "the count changed";
    // Two member records: a mate has joined without any request from the test. Byte 14 is 1 for
    // the leader; the joining test finds 0 there.
    const Bytes members = m_gateway->expect(msg::kTeamMembers, 16 + 2 * 40);
    const CFMessageReader push(members.data(), members.size());
    EXPECT_EQ(push.u32(10), team);
    EXPECT_EQ(push.u8(14), 1);
    STeamMemberInfo mate{};
    // The second record, after the leader's 40 bytes.
    push.record(16 + 40, mate);
    EXPECT_EQ(recordText(mate.name), "青衫客");
    // A second team is refused while in one.
    send(msg::kCreateTeam, kStage);
    // A refusal has the same 17 bytes of head but no member record after it.
    const Bytes refused = m_gateway->expect(msg::kCreateTeamAck, 17);
    EXPECT_EQ(refused[10], 1);
}

TEST_F(BattleModeRequestsTest, TheTeamsBattleBringsTheMatesInAsTheirTeamsFall) {
    play();
    send(msg::kCreateTeam, kStage);
    m_gateway->expect(msg::kCreateTeamAck, 57);
    // Drops the team's brief, which comes between the answer and the member list.
    m_gateway->next();
    // The battle has to wait for this push, since it shows that the mate is in. The 96 bytes are
    // 16 + 2 * 40.
    const Bytes members = m_gateway->expect(msg::kTeamMembers, 96);
    const std::uint32_t team = CFMessageReader(members.data(), members.size()).u32(10);
    // A wrong map is refused with nothing pushed before the answer, and the team remains, so the
    // right map can be asked for next.
    m_gateway->send(devserver::messageOf(msg::kTeamInBattle).u32(kStage).u32(team).u32(22002));
    EXPECT_EQ(next(), "(34,15) 1") << "not the stage's map";
    m_gateway->send(devserver::messageOf(msg::kTeamInBattle).u32(kStage).u32(team).u32(22001));
    EXPECT_THAT(next(3), ElementsAre("(21,85) type 1 value 90", "(34,15) 0", "(22,1) 0"));
    askRecord();
    const Record r = record();
    // The mate's pets are not mixed into the player's side. They form a further team with an owner
    // of its own.
    EXPECT_EQ(r.setup.furtherTeamCount, 1);
    EXPECT_EQ(recordText(r.setup.furtherTeams[0].ownerName), "青衫客");
    EXPECT_EQ(r.setup.furtherTeams[0].units[0].npcType, 5000027u);
    EXPECT_EQ(r.setup.side1.units[2].npcType, 5000022u);
    // This command marks the point where a further team steps in. Its id 0 fits the first and only
    // entry of furtherTeams.
    const auto change = std::find_if(r.commands.begin(), r.commands.end(),
                                     [](const SCOMMAND& c) { return c.type == BATTLE_COMMAND_FURTHER_TEAM; });
    ASSERT_NE(change, r.commands.end()) << "the player's team falls to the level-44 monster";
    EXPECT_EQ(change->id, 0u);
    EXPECT_TRUE(logHas("team battle on map 22001"));
    // The team parted after its battle.
    askRecord();
    EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt);
}

// One character goes through the steps in turn; each depends on the membership the step before
// left behind.
TEST_F(BattleModeRequestsTest, JoiningLeavingAndDismissing) {
    play();
    send(msg::kJoinTeam, kStage, 2);  // 东海龙吟: full
    EXPECT_EQ(next(), "(34,7) 1");
    send(msg::kJoinTeam, kStage, 3);  // 碧海潮生: two of three
    EXPECT_EQ(next(), "(34,7) 0");
    // Joining filled the last of three places. The newcomer's record comes last, after two of 40
    // bytes, at 16 + 80.
    const Bytes joined = m_gateway->expect(msg::kTeamMembers, 16 + 3 * 40);
    const CFMessageReader in(joined.data(), joined.size());
    EXPECT_EQ(in.u8(14), 0) << "not the leader";
    STeamMemberInfo last{};
    in.record(16 + 80, last);
    EXPECT_EQ(recordText(last.name), "矿工1");
    // The refused dismissal leaves the membership as it was, so the quit after it succeeds. The
    // second quit fails because the player is no longer in the team.
    send(msg::kDismissTeam, 3);
    EXPECT_EQ(next(), "(34,5) 1") << "a member cannot dismiss";
    send(msg::kQuitTeam, kStage, 3);
    EXPECT_EQ(next(), "(34,9) 0");
    send(msg::kQuitTeam, kStage, 3);
    EXPECT_EQ(next(), "(34,9) 1");

    // Possible because the player has left team 3; while in a team, a creation is refused.
    send(msg::kCreateTeam, kStage);
    const Bytes created = m_gateway->expect(msg::kCreateTeamAck, 57);
    const std::uint32_t team = CFMessageReader(created.data(), created.size()).u32(11);
    // Takes the brief and the member list off the queue, so that the next message read is the
    // answer to the dismissal.
    m_gateway->next();
    m_gateway->next();
    send(msg::kDismissTeam, team);
    EXPECT_EQ(next(), "(34,5) 0");
    const Bytes dismissed = m_gateway->expect(msg::kTeamDismissed, 15);
    EXPECT_EQ(dismissed[14], 1);
    // The closing of the lobby is only logged.
    m_gateway->send(devserver::messageOf(msg::kTeamCloseLobby).u32(0));
    EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt);
    EXPECT_TRUE(logHas("closed the team lobby"));
}

// Each entry is a message with its fixed size and the size of a repeated part, 0 if it has none. A
// member list is 16 bytes plus 40 for each member; the brief's repeated part is one byte of the
// name.
TEST_F(BattleModeRequestsTest, TheMessagesAreKnownWithTheirSizes) {
    const std::vector<Catalogued> messages = {
        {msg::kResWarInfoList, 13, 0},    {msg::kResWarInfoListAck, 13, 67}, {msg::kResWarInBattle, 15, 0},
        {msg::kResWarInBattleAck, 11, 0}, {msg::kResWarClearCd, 10, 0},      {msg::kResWarClearCdAck, 11, 0},
        {msg::kTeamList, 14, 0},          {msg::kTeamListAck, 11, 47},       {msg::kCreateTeam, 14, 0},
        {msg::kCreateTeamAck, 17, 40},    {msg::kDismissTeam, 14, 0},        {msg::kJoinTeam, 18, 0},
        {msg::kQuitTeam, 18, 0},          {msg::kTeamDismissed, 15, 0},      {msg::kTeamMembers, 16, 40},
        {msg::kTeamCloseLobby, 14, 0},    {msg::kTeamBrief, 22, 1},          {msg::kTeamInBattle, 22, 0},
        {msg::kTeamInBattleAck, 11, 0},
    };
    expectCatalogued(messages);
    play();
    // The last byte of the 15 is left out. The server gives no answer at all, not even a refusal.
    m_gateway->send(devserver::messageOf(msg::kResWarInBattle).u32(7));  // 14 bytes
    EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt);
}

// Each case spoils one value of a valid world, and loading must fail with a message that names the
// fault.
TEST_F(BattleModeRequestsTest, TheWorldsBattleModeKeysAreChecked) {
    struct Case {
        const char* what;
        std::string from, to;
        const char* error;
    };
    // The searched texts hold the plist's own line break and tabs, so a change to the file's
    // layout means changing them too. Turning the holding of point 8 into 7 makes the second
    // holder of 7.
    const std::vector<Case> cases = {
        {"no such point", "<key>Point</key>\n\t\t\t<integer>7</integer>",
         "<key>Point</key>\n\t\t\t<integer>70</integer>", "70 is not in ResourcesWar.txt"},
        {"a point held twice", "<key>Point</key>\n\t\t\t<integer>8</integer>",
         "<key>Point</key>\n\t\t\t<integer>7</integer>", "7 is held twice"},
        {"not a team stage", "<integer>500001</integer>", "<integer>100001</integer>", "Stage"},
        {"a mate's unknown pet", "<integer>5000027</integer>", "<integer>1</integer>", "1 is not in npc.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so that nothing of a failed load reaches the next.
        devserver::DevWorld world;
        std::string error;
        EXPECT_FALSE(world.loadFromText(replaced(veteranWorldText(), c.from, c.to), FC_DEVSERVER_RESOURCES, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace devtest
