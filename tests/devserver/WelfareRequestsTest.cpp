// The welfare gifts and the mission claim: the sign-in reward, the ginseng
// fruit, the daily login gifts, the level gifts and the missions, each with
// its pushes before its answer and its refusals.

#include <gmock/gmock.h>

#include "Data/PlayerStateTypes.h"
#include "PlayerFixture.h"

namespace devtest {
namespace {

using devserver::CharacterState;
using ::testing::ElementsAre;

// Every test boots its own server with play(), sends one request at a time and compares the lines
// describe() makes of the messages that come back. The order of the lines matters: the pushes with
// the new totals come first, the answer with its result byte last. A refusal is read as the very
// next message, which shows that no push went before it.
class WelfareRequestsTest : public PlayerRequestsTest {
protected:
    // A new character in the game on the world given (the shipped one by default).
    void play(const std::string& world = shippedWorldText()) {
        startServerAs({world});
        // The number grows with each call, so a later play() enters with an account and a
        // character name not used before.
        const std::string n = std::to_string(++m_players);
        enterNewCharacter("bella" + n, "阿花" + n);
    }
    // The shipped world with a new character's fields changed.
    static std::string world(const std::string& from, const std::string& to) {
        // The text to replace holds the key, the line break and the tabs as well as the value, so
        // it must match the world file's white space exactly.
        return replaced(shippedWorldText(), from, to);
    }
    // The next message: its key and its fields as the tests read them.
    std::string describe(const Bytes& body) const override {
        // The head fills the first 10 bytes of a message, so its first field lies at 10 and a
        // field after a single byte at 11.
        const CFMessageReader in(body.data(), body.size());
        std::string line = "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")";
        if (in.is(21, 85) || in.is(21, 86) || in.is(21, 87))
            return line + " type " + std::to_string(in.u8(10)) + " value " + std::to_string(in.u32(11));
        // The item is read whole as a record from 10; only its type and its bag cell go into the
        // line.
        if (in.is(21, 20)) {
            SItemInfoToClient item{};
            in.record(10, item);
            return line + " item " + std::to_string(item.itemType) + " at " + std::to_string(item.position);
        }
        if (in.is(21, 90))
            return line + " slot " + std::to_string(in.u8(10)) + " type " + std::to_string(in.u8(11)) + " value " +
                   std::to_string(in.u32(12));
        if (in.is(21, 94)) {
            SMissionInfo m{};
            in.record(10, m);
            return line + " slot " + std::to_string(m.key) + " mission " + std::to_string(m.missionId) + " kind " +
                   std::to_string(m.kind);
        }
        // (21,67) has a second byte after its result. Messages not named above fall through to the
        // last line, which shows their first byte alone.
        if (in.is(21, 67)) return line + " " + std::to_string(in.u8(10)) + " " + std::to_string(in.u8(11));
        return line + " " + std::to_string(in.u8(10));
    }
    void send(MessageKey key) { m_gateway->send(devserver::messageOf(key)); }
    void send(MessageKey key, std::uint8_t value) { m_gateway->send(devserver::messageOf(key).u8(value)); }
};

TEST_F(WelfareRequestsTest, TheSignInRewardOfTheDayIsGivenOnce) {
    // Day 3: ten coupons on the world's 100.
    play(world("<key>SignInDay</key>\n\t\t<integer>101</integer>", "<key>SignInDay</key>\n\t\t<integer>103</integer>"));
    send(msg::kGetReward, 0);
    // The push carries the new total, not the gain: 100 + 10 = 110. The claim also sets type 23 to
    // 1, and the same request sent again is then answered 1.
    EXPECT_THAT(next(3), ElementsAre("(21,86) type 1 value 110", "(21,85) type 23 value 1", "(21,67) 0 0"));
    send(msg::kGetReward, 0);
    EXPECT_EQ(next(), "(21,67) 1 0");
    EXPECT_TRUE(logHas("reward claim of type 0 refused: today's sign-in reward is taken"));
}

TEST_F(WelfareRequestsTest, TheFruitFillsVigourToTheCapOnce) {
    play(world("<key>FruitRipe</key>\n\t\t<false/>", "<key>FruitRipe</key>\n\t\t<true/>"));
    send(msg::kGetFruit);
    // The fruit brings vigour to the main city's cap of 102 and no further.
    EXPECT_THAT(next(3), ElementsAre("(21,85) type 1 value 102", "(21,85) type 33 value 1", "(21,69) 0"));
    send(msg::kGetFruit);
    EXPECT_EQ(next(), "(21,69) 2");
    // Only the saved state changes between the two requests while vigour stays at its cap, so the
    // answer's step from 2 to 3 comes from fruitState.
    change([](CharacterState& c) { c.avatar.fruitState = 0; });
    send(msg::kGetFruit);
    EXPECT_EQ(next(), "(21,69) 3");
}

TEST_F(WelfareRequestsTest, TheLoginGiftsEachOnceWithTheirAmounts) {
    play();
    // The main city's cap is 102: 36 vigour. The egg is the world's item, in the first free cell.
    const struct {
        // The cases share one character and so build on each other. Type 34 holds a bit for each
        // gift taken, 1 << gift: gift 2 gives 4, gift 1 makes it 6, gift 3 makes it 14 and gift 0
        // makes it 15. Another order would need other values. Vigour goes from 100 to 136, past
        // the cap that stops the fruit.
        std::uint8_t gift;
        std::vector<std::string> pushes;
    } cases[] = {
        {2, {"(21,85) type 0 value 70000", "(21,85) type 34 value 4"}},
        {1, {"(21,85) type 1 value 136", "(21,85) type 34 value 6"}},
        {3, {"(21,86) type 1 value 110", "(21,85) type 34 value 14"}},
        {0, {"(21,20) item 12110001 at 104", "(21,85) type 34 value 15"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.gift));
        send(msg::kGetLoginGift, c.gift);
        std::vector<std::string> expected = c.pushes;
        expected.push_back("(21,71) 0");
        EXPECT_EQ(next(3), expected);
    }
    // Gift 2 has its bit set already and answers 2. The gifts run from 0 to 3, so 4 is no gift and
    // answers 1.
    send(msg::kGetLoginGift, 2);
    EXPECT_EQ(next(), "(21,71) 2");
    send(msg::kGetLoginGift, 4);
    EXPECT_EQ(next(), "(21,71) 1");
}

TEST_F(WelfareRequestsTest, TheEggWantsABagPlace) {
    play();
    change([](CharacterState& c) {
        // Cell 104 is where the egg lands in a new character's bag. With the 26 cells from 104 to
        // 129 taken no place is left, and the answer is 4 instead of a push.
        for (std::uint16_t p = 104; p < 130; ++p) {
            SItemInfoToClient item{};
            item.itemType = 11400101;
            item.position = p;
            c.items.push_back(item);
        }
    });
    send(msg::kGetLoginGift, 0);
    EXPECT_EQ(next(), "(21,71) 4");
}

TEST_F(WelfareRequestsTest, TheLevelGiftsFollowTheMainCityLevel) {
    // Level 20 is high enough for the first two gifts but not for the third.
    play(world("<key>BuildingLevel</key>\n\t\t<integer>1</integer>",
               "<key>BuildingLevel</key>\n\t\t<integer>20</integer>"));
    send(msg::kGetLevelGift);
    EXPECT_THAT(next(3), ElementsAre("(21,86) type 1 value 110", "(21,85) type 35 value 1", "(21,73) 0"));
    send(msg::kGetLevelGift);
    // Each claim takes the next gift in line: 100 + 10 = 110, then 110 + 20 = 130, while type 35
    // counts the gifts taken.
    EXPECT_THAT(next(3), ElementsAre("(21,86) type 1 value 130", "(21,85) type 35 value 2", "(21,73) 0"));
    send(msg::kGetLevelGift);
    EXPECT_EQ(next(), "(21,73) 1");
    // With five gifts taken the answer is 2, which keeps "none left" apart from the 1 for a level
    // not yet reached.
    change([](CharacterState& c) { c.avatar.levelGiftsTaken = 5; });
    send(msg::kGetLevelGift);
    EXPECT_EQ(next(), "(21,73) 2");
}

TEST_F(WelfareRequestsTest, ACompletedDailyMissionGivesItsRewardsAtTheMainCityLevelAndStaysFinished) {
    // Slot 1: daily mission 200001, completed: 200 silver a main-city level and 50 souls.
    play();
    send(msg::kOverMission, 1);
    // At main-city level 1 the silver is 20000 + 200 * 1 = 20200. The (21,90) push then moves the
    // mission's state to 2, so a second claim finds it no longer completed.
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 0 value 20200", "(21,85) type 2 value 50",
                                     "(21,90) slot 1 type 1 value 2", "(27,4) 0"));
    send(msg::kOverMission, 1);
    EXPECT_EQ(next(), "(27,4) 1");
    EXPECT_TRUE(logHas("mission claim of slot 1 refused: mission 200001 is not completed"));
    send(msg::kOverMission, 2);
    EXPECT_EQ(next(), "(27,4) 1");
    send(msg::kOverMission, 9);
    EXPECT_EQ(next(), "(27,4) 1");
}

TEST_F(WelfareRequestsTest, ACompletedMainMissionMakesWayForTheNext) {
    play();
    // State 1 marks the mission as completed; the new character's main mission in slot 0 would
    // otherwise not be ready to claim.
    change([](CharacterState& c) { c.missions[0].state = 1; });
    send(msg::kOverMission, 0);
    // The silver goes from 20000 to 22000 and vigour from 100 to 105, above the cap of 102. The
    // (21,98) push comes before the (21,94) that puts mission 100005 into the same slot.
    EXPECT_THAT(next(5), ElementsAre("(21,85) type 0 value 22000", "(21,85) type 1 value 105", "(21,98) 0",
                                     "(21,94) slot 0 mission 100005 kind 1", "(27,4) 0"));
    EXPECT_TRUE(logHas("mission 100004 claimed, the next is 100005"));
}

TEST_F(WelfareRequestsTest, TheWorldsWelfareFieldsAreChecked) {
    const struct {
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {"<integer>12110001</integer>", "<integer>1</integer>", "NewCharacter: DailyEgg 1 is not in itemtype.txt"},
        {"<key>SignInDay</key>\n\t\t<integer>101</integer>", "<key>SignInDay</key>\n\t\t<integer>108</integer>",
         "NewCharacter: SignInDay 108 is not in SignAward.txt"},
        {"<integer>200001</integer>", "<integer>100001</integer>", "DailyMissions 0: ID 100001 is not a daily mission"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // A new world for each case, so nothing loaded by an earlier one can affect the result.
        devserver::DevWorld w;
        std::string error;
        EXPECT_FALSE(w.loadFromText(replaced(shippedWorldText(), c.from, c.to), FC_DEVSERVER_RESOURCES, error));
        // The whole message is compared, so its wording and the name of the place in the world
        // file are fixed here too.
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace devtest
