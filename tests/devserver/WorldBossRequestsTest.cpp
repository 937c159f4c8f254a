// The world-boss hall and detail's requests: the open boss, the damage list,
// the challenge and its cooldown, and the record of an accepted challenge.

#include <gmock/gmock.h>

#include <filesystem>

#include "Data/BattleRecords.h"
#include "PlayerFixture.h"
#include "devserver/MessageCatalogue.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;

constexpr std::uint32_t kBoss = 9600001;  // the npc of boss 1001

// The helpers each send one request and turn its answer into plain values, checking the message's
// size on the way. A challenge only prepares the fight; the fight's messages come when record()
// asks for them, so a test must call the two in that order.
class WorldBossRequestsTest : public PlayerRequestsTest {
protected:
    void play(const std::string& world = shippedWorldText(), const std::string& account = "alice") {
        startServerAs({world, true});
        // The account picks the character's name, so a second play() in one test needs another
        // account to get a new name.
        enterNewCharacter(account, account == "alice" ? "阿强" : "阿花");
    }
    std::uint32_t openBoss() {
        m_gateway->send(headOnly(msg::kWorldBossInfo));
        const Bytes body = m_gateway->expect(msg::kWorldBossInfoAck, 14);
        // 0 is a real answer, no boss open, so a missing answer is given as 0xffffffff, which no
        // test expects.
        return body.empty() ? 0xffffffffu : CFMessageReader(body.data(), body.size()).u32(10);
    }
    // One entry of the list. The share is in parts of 10000: 5616 is 56.16 percent. ElementsAre
    // compares entries with the operator below.
    struct Hit {
        std::string name;
        std::uint32_t damage;
        std::uint32_t share;
        bool operator==(const Hit& o) const { return name == o.name && damage == o.damage && share == o.share; }
    };
    struct List {
        std::vector<Hit> hits;  // the entries not empty
        std::uint32_t place = 0;
        std::uint32_t damage = 0;
        std::uint32_t share = 0;
    };
    List hurtList() {
        m_gateway->send(headOnly(msg::kWorldBossHurtList));
        const Bytes body = m_gateway->expect(msg::kWorldBossHurtListAck, 267);
        const CFMessageReader in(body.data(), body.size());
        List list;
        // Five entries of 49 bytes follow the head: a name of 41 bytes, then damage and share of 4
        // bytes each. They end at 10 + 5 * 49 = 255, where the character's own three numbers
        // begin, and those end at 267.
        for (std::size_t k = 0; k < 5; ++k) {
            const std::size_t at = 10 + 49 * k;
            // Damage 0 marks an entry as unused. Its other bytes must be 0 too, so a name left in
            // an unused entry fails the test.
            if (in.u32(at + 41) == 0) {
                for (std::size_t b = 0; b < 49; ++b) EXPECT_EQ(in.u8(at + b), 0) << "entry " << k << " is all 0";
                continue;
            }
            list.hits.push_back(Hit{in.text(at, 41), in.u32(at + 41), in.u32(at + 45)});
        }
        list.place = in.u32(255);
        list.damage = in.u32(259);
        list.share = in.u32(263);
        return list;
    }
    std::uint8_t challenge() {
        m_gateway->send(headOnly(msg::kWorldBossBattle));
        const Bytes body = m_gateway->expect(msg::kWorldBossBattleAck, 11);
        // 0 is an accepted challenge, 1 a refusal and 2 a cooldown still running; 0xff stands for
        // no answer at all.
        return body.empty() ? 0xff : body[10];
    }
    // The record after (22,2): its setup and header, and the pushes between the commands and (22,6).
    struct Played {
        SPlayerBattleInfoToClient setup{};
        MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN header;
        std::vector<std::string> pushes;
    };
    Played record() {
        m_gateway->send(headOnly(msg::kBattleInfoRequest));
        Played p;
        // Reads until (22,6) closes the record or no further message comes, and passes over the
        // messages it has no use for.
        for (std::optional<Bytes> body = m_gateway->next(); body; body = m_gateway->next()) {
            const CFMessageReader in(body->data(), body->size());
            if (in.is(22, 3)) in.record(10, p.setup);
            // This header's type includes the message head and is read from 0, while the setup's
            // begins behind it at 10.
            if (in.is(22, 4)) in.record(0, p.header);
            if (in.is(21, 85))
                p.pushes.push_back("type " + std::to_string(in.u8(10)) + " value " + std::to_string(in.u32(11)));
            if (in.is(22, 6)) return p;
        }
        ADD_FAILURE() << "the record ended early";
        return p;
    }
};

TEST_F(WorldBossRequestsTest, TheOpenBossIsTheWorldsAndNoneCanBeFoughtWithoutOne) {
    play();
    EXPECT_EQ(openBoss(), 1001u);
    // The second server runs on a world with boss 0, which loads as "none open" and is not refused
    // as an unknown boss.
    play(replaced(shippedWorldText(), "<key>OpenWorldBoss</key>\n\t<integer>1001</integer>",
                  "<key>OpenWorldBoss</key>\n\t<integer>0</integer>"),
         "bob");
    EXPECT_EQ(openBoss(), 0u);
    EXPECT_EQ(challenge(), 1);
    EXPECT_TRUE(logHas("world-boss challenge refused: no boss is open"));
}

TEST_F(WorldBossRequestsTest, TheListRanksTheWorldsPlayersAndTheCharacterWithTheirShares) {
    play();
    // The shipped world's three players: 93190 in all.
    List list = hurtList();
    // Each share is damage * 10000 / total: 52340 of 93190 gives 5616, 31800 gives 3412 and 9050
    // gives 971.
    EXPECT_THAT(list.hits, ElementsAre(Hit{"剑影", 52340, 5616}, Hit{"落花无情", 31800, 3412}, Hit{"北冥", 9050, 971}));
    EXPECT_EQ(list.place, 0u) << "not hit yet";
    EXPECT_EQ(list.damage, 0u);
    EXPECT_EQ(list.share, 0u);

    // As much damage as the third: placed after them.
    ASSERT_NO_FATAL_FAILURE(change([](devserver::CharacterState& c) { c.worldBossDamage = 9050; }));
    list = hurtList();
    EXPECT_THAT(list.hits, ElementsAre(Hit{"剑影", 52340, 5119}, Hit{"落花无情", 31800, 3110}, Hit{"北冥", 9050, 885},
                                       Hit{"阿强", 9050, 885}));
    EXPECT_EQ(list.place, 4u);
    EXPECT_EQ(list.damage, 9050u);
    EXPECT_EQ(list.share, 885u);
}

TEST_F(WorldBossRequestsTest, AChallengeIsFoughtAgainstTheBossAlonePaysItsRowAndCountsItsDamage) {
    play();
    // No challenge yet: the record request is dropped.
    m_gateway->send(headOnly(msg::kBattleInfoRequest));
    // Silence can only be shown by waiting, here for 200 ms.
    EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt);

    // Kept from before the challenge, because the pushes carry new totals while the record's
    // header carries the gains.
    const std::uint32_t silver = character().avatar.silver;
    const std::uint32_t souls = character().avatar.heroSoul;
    EXPECT_EQ(challenge(), 0);
    const Played p = record();
    // The boss stands in the first place of side 1 with nobody beside it; side 0 is the
    // character's own line-up.
    EXPECT_EQ(p.setup.side1.units[0].npcType, kBoss);
    EXPECT_EQ(p.setup.side1.units[1].npcType, 0u);
    EXPECT_EQ(p.setup.side1.units[2].npcType, 0u);
    EXPECT_NE(p.setup.side0.units[0].npcType, 0u) << "the formation";
    // Config/worldboss.txt: 500 silver and 20 souls a fight, whatever its outcome.
    EXPECT_EQ(p.header.silver, 500u);
    EXPECT_EQ(p.header.heroSoul, 20u);
    EXPECT_THAT(p.pushes, ElementsAre("type 0 value " + std::to_string(silver + 500),
                                      "type 2 value " + std::to_string(souls + 20)));
    EXPECT_EQ(character().avatar.silver, silver + 500);
    // The damage depends on how the fight goes, so the test takes it from the saved character and
    // checks the log and the list against it.
    const std::uint32_t dealt = character().worldBossDamage;
    EXPECT_GT(dealt, 0u);
    EXPECT_TRUE(logHas("world boss 1001 dealt " + std::to_string(dealt) + " damage"));
    const List list = hurtList();
    EXPECT_EQ(list.damage, dealt);
    EXPECT_EQ(list.place, dealt >= 52340 ? 1u : dealt >= 31800 ? 2u : dealt >= 9050 ? 3u : 4u);

    // Once only.
    m_gateway->send(headOnly(msg::kBattleInfoRequest));
    EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt);
}

TEST_F(WorldBossRequestsTest, AMinuteMustPassBetweenChallenges) {
    play();
    EXPECT_EQ(challenge(), 0);
    // Takes the first fight and reads its messages, so that the silence checked further down can
    // only belong to the refused challenge.
    record();
    // The clock moves only as the test says: 59 s leave 1 s, and the further second below makes
    // exactly 60 s, which is enough.
    advanceClock(Millis(59000));
    EXPECT_EQ(challenge(), 2);
    EXPECT_TRUE(logHas("world-boss challenge refused: 1 s of cooldown left"));
    // A refusal leaves nothing to fight.
    m_gateway->send(headOnly(msg::kBattleInfoRequest));
    EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt);
    advanceClock(Millis(1000));
    EXPECT_EQ(challenge(), 0);
}

TEST_F(WorldBossRequestsTest, AChallengeThatCannotBeSavedIsRefusedAndStartsNoCooldown) {
    play();
    std::filesystem::remove(accountsFile());
    // A directory in the file's place makes the save fail.
    std::filesystem::create_directory(accountsFile());
    EXPECT_EQ(challenge(), 1);
    EXPECT_TRUE(logHas("world-boss challenge refused: the accounts file cannot be written"));
    // The failed save leaves no trace in the character: no cooldown is set and no fight is
    // waiting.
    EXPECT_EQ(character().worldBossCooldownUntil, 0);
    m_gateway->send(headOnly(msg::kBattleInfoRequest));
    EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt);
    // Removes the empty directory, so saving works again. The clock has not moved, so the accepted
    // challenge shows that the refused one started no cooldown.
    std::filesystem::remove(accountsFile());
    EXPECT_EQ(challenge(), 0);
}

TEST_F(WorldBossRequestsTest, TheMessagesAreKnownWithTheirSizes) {
    // The three requests are a bare head of 10 bytes. The answers add 4 bytes for the boss, 1 for
    // the result, and 257 for the list.
    const std::vector<Catalogued> messages = {
        {msg::kWorldBossInfo, 10},         {msg::kWorldBossInfoAck, 14}, {msg::kWorldBossHurtList, 10},
        {msg::kWorldBossHurtListAck, 267}, {msg::kWorldBossBattle, 10},  {msg::kWorldBossBattleAck, 11},
    };
    expectCatalogued(messages);
    // A request longer or shorter than its size is dropped.
    play();
    // One byte more makes it 11 instead of 10.
    m_gateway->send(headOnly(msg::kWorldBossInfo).u8(1));
    EXPECT_EQ(m_gateway->next(Millis(200)), std::nullopt);
}

}  // namespace
}  // namespace devtest
