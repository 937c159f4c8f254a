// Silver collecting (21,62), the cooldown's clearing (21,64) and the lucky
// egg (21,101): checked as the client checks them, the pushes before each
// answer, the cooldown on the server's clock, and the refusals.

#include <gmock/gmock.h>

#include <filesystem>

#include "PlayerFixture.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;

// The tests send the three requests through collect, clear and draw and compare the answers as
// lines made by describe. Because the server runs on the test's clock, advanceClock sets how much
// of a cooldown is left to the second, and expected values such as 300 or 61 are exact instead of
// ranges.
class SilverEggRequestsTest : public PlayerRequestsTest {
protected:
    // A new character in the game on the world given, on the test's clock,
    // which may move for minutes without a deadline closing the connection.
    void play(const std::string& world) {
        startServerAs({world, true, quiet});
        // The number keeps the names distinct when a test plays twice, as the one for the draw
        // refusals does.
        const std::string n = std::to_string(++m_players);
        enterNewCharacter("collector" + n, "招财" + n);
    }
    // Type 0 is the free collect and type 1 the one paid in stones; other types are refused.
    void collect(std::uint8_t type) { m_gateway->send(devserver::messageOf(msg::kCollect).u8(type)); }
    void clear() { m_gateway->send(devserver::messageOf(msg::kClearCollectCooldown)); }
    // The egg's id takes 32 bits and the count one byte; the server accepts a count of 1 or 10.
    void draw(std::uint32_t egg, std::uint8_t count) {
        m_gateway->send(devserver::messageOf(msg::kPlayLuckEgg).u32(egg).u8(count));
    }
    std::string describe(const Bytes& body) const override {
        const CFMessageReader in(body.data(), body.size());
        std::string line = "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")";
        // The three pushes share a layout. For (21,87) the value is the seconds a cooldown has
        // left, for the other two a new balance or counter.
        if (in.is(21, 85) || in.is(21, 86) || in.is(21, 87))
            return line + " type " + std::to_string(in.u8(10)) + " value " + std::to_string(in.u32(11));
        // Both answers are the 10-byte head and one result byte. The answer to a clearing,
        // (21,65), has no result at all and is described by its size at the end.
        if ((in.is(21, 63) || in.is(21, 102)) && body.size() == 11)
            return line + " result " + std::to_string(in.u8(10));
        if (in.is(21, 20) && body.size() == 39)
            return line + " item " + std::to_string(in.u32(10)) + " at " + std::to_string(in.u16(14));
        return line + ", " + std::to_string(body.size()) + " bytes";
    }
    static std::string silverWorldText() {
        return readText(FC_DEVSERVER_RESOURCES "/../tools/demo/silver-world.plist");
    }
};

TEST_F(SilverEggRequestsTest, AFreeCollectGivesTheMainCitysSilverAndStartsTheCooldown) {
    play(shippedWorldText());  // 20000 silver, main city level 1: 1100 a collect
    collect(0);
    // 20000 + 1100 = 21100. Type 7 counts the free collects used today, and the cooldown starts at
    // its full 300 seconds.
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 0 value 21100", "(21,85) type 7 value 1", "(21,87) type 3 value 300",
                                     "(21,63) result 0"));
    collect(0);
    EXPECT_EQ(next(), "(21,63) result 1");
    EXPECT_TRUE(logHas("silver collect refused: the cooldown runs 300 s more"));
    // 300 - 299 leaves one second, and the collect must still be refused; the further second below
    // brings it to exactly zero, where it is allowed.
    advanceClock(Millis(299000));
    collect(0);
    EXPECT_EQ(next(), "(21,63) result 1");
    EXPECT_TRUE(logHas("silver collect refused: the cooldown runs 1 s more"));
    advanceClock(Millis(1000));
    collect(0);
    // The refused tries left no trace: the counter goes from 1 to 2, the silver rises by one more
    // 1100, and the cooldown is again a full 300 seconds.
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 0 value 22200", "(21,85) type 7 value 2", "(21,87) type 3 value 300",
                                     "(21,63) result 0"));
}

TEST_F(SilverEggRequestsTest, FifteenFreeCollectsADay) {
    // With the cooldown at zero the collects can follow one another at once, so the daily limit is
    // the one thing left to stop them.
    play(replaced(shippedWorldText(), "<integer>300</integer>", "<integer>0</integer>"));  // no cooldown
    for (int i = 1; i <= 15; ++i) {
        collect(0);
        // All four messages are taken off the connection, though just the answer is compared;
        // otherwise the next round would read this round's leftovers.
        EXPECT_EQ(next(4).back(), "(21,63) result 0") << i;
    }
    collect(0);
    EXPECT_EQ(next(), "(21,63) result 1");
    EXPECT_TRUE(logHas("silver collect refused: the day's 15 free collects are used"));
}

TEST_F(SilverEggRequestsTest, PaidCollectsCostTheirPriceStepWithinTheVipAllowance) {
    play(shippedWorldText());  // 100 gift and 50 bought stones, VIP 0: five a day
    // Gift and bought stones left after each collect. The prices are 5, 10, 10, 15 and 15, so the
    // gift stones go 95, 85, 75, 60, 45; the sum of 55 never reaches the bought ones.
    const char* prices[][2] = {{"95", "50"}, {"85", "50"}, {"75", "50"}, {"60", "50"}, {"45", "50"}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        collect(1);
        // Five messages and no (21,87) among them: a paid collect starts no cooldown, and type 8
        // counts it apart from the free ones.
        EXPECT_THAT(next(5), ElementsAre("(21,85) type 0 value " + std::to_string(20000 + 1100 * (i + 1)),
                                         "(21,85) type 8 value " + std::to_string(i + 1),
                                         std::string("(21,86) type 1 value ") + prices[i][0],
                                         std::string("(21,86) type 2 value ") + prices[i][1], "(21,63) result 0"));
    }
    // 45 + 50 = 95 stones are still there, so it is the allowance that refuses the sixth.
    collect(1);
    EXPECT_EQ(next(), "(21,63) result 1");
    EXPECT_TRUE(logHas("silver collect refused: 5 of the day's 5 paid collects are used"));
    collect(2);
    EXPECT_EQ(next(), "(21,63) result 1");
    EXPECT_TRUE(logHas("silver collect refused: no collect of type 2"));
}

TEST_F(SilverEggRequestsTest, APaidCollectShortOfStonesIsRefused) {
    // 2 + 2 = 4 stones against a first price of 5. The key is part of the text replaced, so that
    // the number is changed in the right entry; line breaks and tabs must match the world file
    // exactly.
    play(replaced(replaced(shippedWorldText(), "<key>GiftGold</key>\n\t\t<integer>100</integer>",
                           "<key>GiftGold</key>\n\t\t<integer>2</integer>"),
                  "<key>BoughtGold</key>\n\t\t<integer>50</integer>",
                  "<key>BoughtGold</key>\n\t\t<integer>2</integer>"));
    collect(1);
    EXPECT_EQ(next(), "(21,63) result 1");
    EXPECT_TRUE(logHas("silver collect refused: it costs 5 stones"));
}

TEST_F(SilverEggRequestsTest, ClearingTheCooldownCostsAStoneAMinuteBegunAndAlwaysAnswers) {
    play(shippedWorldText());
    clear();
    // The answer is the bare head whether the clearing worked or not, so the log has to tell the
    // two apart.
    EXPECT_EQ(next(), "(21,65), 10 bytes");
    EXPECT_TRUE(logHas("cooldown clearing refused: no cooldown runs"));
    collect(0);
    // Takes the collect's messages off the connection, so that the next read starts with the
    // clearing.
    next(4);
    // 300 - 239 = 61. One full minute and one second of the next count as two minutes begun.
    advanceClock(Millis(239000));  // 61 s left: 2 stones
    clear();
    // The cooldown's zero is pushed first, then both stone balances: 100 - 2 = 98 gift stones, the
    // bought ones untouched.
    EXPECT_THAT(next(4), ElementsAre("(21,87) type 3 value 0", "(21,86) type 1 value 98", "(21,86) type 2 value 50",
                                     "(21,65), 10 bytes"));
    EXPECT_TRUE(logHas("collect cooldown of 61 s cleared for 2 stones"));
    collect(0);
    EXPECT_EQ(next(4).back(), "(21,63) result 0") << "free again at once";
}

TEST_F(SilverEggRequestsTest, ALuckyEggIsPaidThenEachDrawnItemFillsTheNextBagCell) {
    play(silverWorldText());  // 3000 dragon balls, four items at 100 to 103
    draw(301003, 10);
    // Ten draws at 250 each: 3000 - 2500 = 500 dragon balls.
    std::vector<std::string> expected = {"(21,85) type 30 value 500"};
    // The ten draws run through these five ids twice in this order, hence the index i % 5 below.
    const std::uint32_t items[] = {11400104, 11110004, 11120002, 11400105, 12300002};
    for (int i = 0; i < 10; ++i)
        expected.push_back("(21,20) item " + std::to_string(items[i % 5]) + " at " + std::to_string(104 + i));
    expected.push_back("(21,102) result 0");
    // One balance, ten items and one answer make 12 messages.
    EXPECT_EQ(next(12), expected);
    EXPECT_TRUE(logHas("drew egg 301003 x 10 for 2500 dragon balls"));
}

TEST_F(SilverEggRequestsTest, DrawRefusalsInTheOrderTheyAreChecked) {
    // The results differ by reason: 1 for a request that makes no sense, 3 for the VIP level, 2
    // for too few dragon balls; a lack of stones, checked further down, gives 5.
    struct Case {
        std::uint32_t egg;
        std::uint8_t count, result;
        const char* why;
    } cases[] = {
        {301004, 1, 1, "no such egg"},
        {301003, 2, 1, "draws come one or ten at a time"},
        {301002, 1, 3, "it needs VIP level 1"},
        {301001, 10, 3, "it needs VIP level 1"},
        {301003, 10, 2, "it costs 2500 dragon balls"},
    };
    play(shippedWorldText());  // VIP 0, no dragon balls
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        draw(c.egg, c.count);
        EXPECT_EQ(next(), "(21,102) result " + std::to_string(c.result));
        EXPECT_TRUE(logHas(std::string(" refused: ") + c.why));
    }

    // At VIP 1 with 120 stones and 32 free cells.
    play(replaced(silverWorldText(), "<key>VipLevel</key>\n\t\t<integer>0</integer>",
                  "<key>VipLevel</key>\n\t\t<integer>1</integer>"));
    // A draw of this egg costs 100 stones, so ten cost 1000 against the 120 there are.
    draw(301001, 10);
    EXPECT_EQ(next(), "(21,102) result 5");
    EXPECT_TRUE(logHas("refused: it costs 1000 stones"));
    draw(301001, 1);
    // 120 - 100 = 20. The gift stones are used up first and what is left is all bought ones.
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 0", "(21,86) type 2 value 20",
                                     "(21,20) item 11400101 at 104", "(21,102) result 0"));
}

TEST_F(SilverEggRequestsTest, AChangeTheAccountsFileCannotKeepIsRefusedAndUndone) {
    play(silverWorldText());
    // With a directory under the accounts file's name the server cannot write its changes.
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
    collect(0);
    EXPECT_EQ(next(), "(21,63) result 1");
    draw(301003, 1);
    // The same result as for too few dragon balls; the log line gives the real reason.
    EXPECT_EQ(next(), "(21,102) result 2");
    EXPECT_TRUE(logHas("refused: the accounts file cannot be written"));
    std::filesystem::remove(accountsFile());
    collect(0);
    // The free collect counter stands at 1 and no cooldown was in the way, so the failed collect
    // was undone whole and not just in its silver.
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 0 value 22200", "(21,85) type 7 value 1", "(21,87) type 3 value 300",
                                     "(21,63) result 0"));
    draw(301003, 1);
    // 3000 - 250 = 2750 and the first free cell, 104: the failed draw had taken nothing.
    EXPECT_THAT(next(3),
                ElementsAre("(21,85) type 30 value 2750", "(21,20) item 11400104 at 104", "(21,102) result 0"));
}

}  // namespace
}  // namespace devtest
