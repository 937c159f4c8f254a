// The town's requests: the main-city upgrade and the vigour refill by the
// shipped tables, with their pushes before each answer, and the plain answers.

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>

#include "Data/PlayerStateTypes.h"
#include "PlayerFixture.h"

namespace devtest {
namespace {

using devserver::CharacterState;
using ::testing::ElementsAre;

// Plays a character on a development server and checks, message by message, what each town request
// brings back. play() starts the server on a world text and enters a new character; a helper then
// sends one request, and next() gives the replies as the lines describe() makes of them. The lines
// are compared in order, so a push missing, added or sent after the answer fails the test. A
// refusal is one answer with a non-zero result, and the log tells its reason. Other starting
// values come from replacing a piece of the world text before play(), or from change() on the
// character already made.
class TownRequestsTest : public PlayerRequestsTest {
protected:
    // A new character in the game on the world given (the shipped one by default).
    void play(const std::string& world = shippedWorldText()) {
        // The server on the test's clock, which the timed gifts count on; the
        // connections may stay silent while it moves.
        startServerAs({world, true, quiet});
        // The accounts file stays from one start to the next: a new player each time.
        const std::string n = std::to_string(++m_players);
        enterNewCharacter("alice" + n, "阿强" + n);
    }
    // The next message, as (category, id, byte at 10, 32-bit value at 11 or 10).
    std::string describe(const Bytes& body) const override {
        // Offsets count from the start of the message, whose head takes the first 10 bytes, so 10
        // is the first byte of the content.
        const CFMessageReader in(body.data(), body.size());
        std::string line = "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")";
        if (in.is(21, 85) || in.is(21, 86) || in.is(21, 87) || in.is(21, 59))
            return line + " type " + std::to_string(in.u8(10)) + " value " + std::to_string(in.u32(11));
        // A (21,20) of another length is not read as an item; it falls through to the last line,
        // where its size shows in the failed comparison.
        if (in.is(21, 20) && body.size() == 39) {
            SItemInfoToClient item{};
            in.record(10, item);
            return line + " item " + std::to_string(item.itemType) + " at " + std::to_string(item.position);
        }
        // The slot is at 10, the task at 11 to 14, the count at 15 to 18 and the state at 19,
        // which makes the 20 bytes asked for here.
        if (in.is(21, 91) && body.size() == 20)
            return line + " task " + std::to_string(in.u32(11)) + " slot " + std::to_string(in.u8(10)) + " count " +
                   std::to_string(in.i32(15)) + " state " + std::to_string(in.u8(19));
        // Two 32-bit values side by side, the result at 10 and the operation at 14; the operation
        // tells which request is answered, 9 for a refill and 12 for the look-up.
        if (in.is(21, 17) || in.is(21, 44))
            return line + " result " + std::to_string(in.u32(10)) + " operation " + std::to_string(in.u32(14));
        // An 11-byte message ends with byte 10, so the second byte is read only from longer ones:
        // a building answer gives "0, 11 bytes", a reward answer "0 1, 12 bytes".
        if (in.is(21, 57) || in.is(21, 67) || in.is(32, 10) || in.is(30, 1) || in.is(32, 17))
            return line + " " + std::to_string(in.u8(10)) + (body.size() > 11 ? " " + std::to_string(in.u8(11)) : "") +
                   ", " + std::to_string(body.size()) + " bytes";
        return line + ", " + std::to_string(body.size()) + " bytes";
    }
    // Building 0 is the main city, the one the server raises; any other number is sent to see the
    // refusal.
    void upgrade(std::uint8_t building = 0) {
        m_gateway->send(devserver::messageOf(msg::kBuildingUpgrade).u8(building));
    }
    // The request has no content: the server works out the price and the amount from the
    // character.
    void refill() { m_gateway->send(headOnly(msg::kBuyTroop)); }
    // Type 1 claims the online gift and type 2 the talisman gift.
    void claim(std::uint8_t type) { m_gateway->send(devserver::messageOf(msg::kGetReward).u8(type)); }
    // The record the game data carried at `offset` of its message.
    template <class Record>
    Record fromGameData(std::uint8_t id, std::size_t offset) const {
        Record r{};
        // The last message with the id wins, and without one the record stays all zeros. The copy
        // takes the record's full size, so the offset plus that size must lie within the message.
        for (const Bytes& body : m_gameData)
            if (CFMessageReader(body.data(), body.size()).is(21, id)) std::memcpy(&r, body.data() + offset, sizeof r);
        return r;
    }
};

TEST_F(TownRequestsTest, TheMainCityIsRaisedWithItsPushesBeforeTheAnswer) {
    play();  // 20000 silver, 100 vigour, maps up to 10003 passed
    // Level 2 costs 1000 silver and 4 vigour: 20000 becomes 19000 and 100 becomes 96. In (21,85)
    // type 0 is silver and type 1 vigour, and the building value in (21,59) ends with the new
    // level.
    upgrade();
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 0 value 19000", "(21,85) type 1 value 96",
                                     "(21,59) type 0 value 1001002", "(21,57) 0, 11 bytes"));
    EXPECT_TRUE(logHas("main city raised to level 2"));
    upgrade();  // level 3: 1500 silver, 6 vigour, map 10003
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 0 value 17500", "(21,85) type 1 value 90",
                                     "(21,59) type 0 value 1001003", "(21,57) 0, 11 bytes"));
    // The character has passed maps up to 10003, so the map alone stops this raise. The refusal
    // comes with no push before it, or next() would give that push first.
    upgrade();  // level 4 needs map 10004
    EXPECT_EQ(next(), "(21,57) 1, 11 bytes");
    EXPECT_TRUE(logHas("building upgrade refused: map 10004 is not passed"));
    upgrade(1);
    EXPECT_EQ(next(), "(21,57) 1, 11 bytes");
    EXPECT_TRUE(logHas("building upgrade refused: only the main city is raised here"));
}

// Each case puts one value just under what level 2 asks for and leaves the other two sufficient,
// so the reason logged can come from that value alone.
TEST_F(TownRequestsTest, AnUpgradeShortOfSilverOrVigourIsRefused) {
    const struct {
        const char* from;
        const char* to;
        const char* why;
    } cases[] = {
        {"<key>Silver</key>\n\t\t<integer>20000</integer>", "<key>Silver</key>\n\t\t<integer>999</integer>",
         "it costs 1000 silver"},
        {"<key>Vigour</key>\n\t\t<integer>100</integer>", "<key>Vigour</key>\n\t\t<integer>3</integer>",
         "it costs 4 vigour"},
        {"<key>MainLineProgress</key>\n\t\t<integer>10003</integer>",
         "<key>MainLineProgress</key>\n\t\t<integer>10001</integer>", "map 10002 is not passed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Every case gets its own server start and its own character, so nothing spent or refused
        // in one case reaches the next.
        play(replaced(shippedWorldText(), c.from, c.to));
        upgrade();
        EXPECT_EQ(next(), "(21,57) 1, 11 bytes");
        // The answer is the same for all three reasons; the log line is what tells them apart.
        EXPECT_TRUE(logHas(std::string("building upgrade refused: ") + c.why));
    }
}

TEST_F(TownRequestsTest, TheVigourRefillCostsTheNextRefillsPriceWithinTheDaysAllowance) {
    play();  // 100 of 102 vigour, 100 gift and 50 bought gold, VIP 0: two refills a day
    // The refill fills up to the maximum, here from 100 to 102, for 10 stones. Gift gold pays
    // first, 100 to 90, and bought gold stays at 50. Type 26 is the count of refills used today,
    // and the vigour task counts the refill too.
    refill();
    EXPECT_THAT(next(6), ElementsAre("(21,85) type 1 value 102", "(21,85) type 26 value 1", "(21,86) type 1 value 90",
                                     "(21,86) type 2 value 50", "(21,91) task 5 slot 4 count 1 state 0",
                                     "(21,17) result 0 operation 9"));
    EXPECT_TRUE(logHas("vigour refilled to 102 for 10 stones"));
    // Refused because vigour stands at its maximum. It uses up none of the day's two refills, as
    // the next one still goes through as the second.
    refill();
    EXPECT_EQ(next(), "(21,17) result 1 operation 9");
    EXPECT_TRUE(logHas("vigour refill refused: vigour is full"));

    // The raise takes 4 vigour, 102 to 98, and lifts the maximum from 102 to 104, which makes room
    // for another refill.
    upgrade();  // 98 of 104
    // The raise's three pushes and its answer have to be read off here, or the next comparison
    // would begin with them.
    next(4);
    // The price follows the number of refills already used: gift gold falls by 20, from 90 to 70.
    refill();  // the second costs 20
    // The vigour task's second time finishes it.
    EXPECT_THAT(next(6), ElementsAre("(21,85) type 1 value 104", "(21,85) type 26 value 2", "(21,86) type 1 value 70",
                                     "(21,86) type 2 value 50", "(21,91) task 5 slot 4 count 2 state 2",
                                     "(21,17) result 0 operation 9"));
    // Level 3 takes 6 vigour, 104 to 98, so the third refill cannot be refused for full vigour and
    // the day's allowance has to be the reason.
    upgrade();
    next(4);
    refill();
    EXPECT_EQ(next(), "(21,17) result 1 operation 9");
    EXPECT_TRUE(logHas("vigour refill refused: no refill left today"));
}

TEST_F(TownRequestsTest, ARefillShortOfStonesIsRefusedAndBoughtGoldPaysWhatGiftGoldCannot) {
    play(replaced(replaced(shippedWorldText(), "<key>GiftGold</key>\n\t\t<integer>100</integer>",
                           "<key>GiftGold</key>\n\t\t<integer>4</integer>"),
                  "<key>BoughtGold</key>\n\t\t<integer>50</integer>",
                  "<key>BoughtGold</key>\n\t\t<integer>6</integer>"));
    // Gift gold is emptied before bought gold is touched. The two together hold exactly the 10
    // stones asked, so both pushes show 0: a sum equal to the price is enough.
    refill();  // 10 stones: 4 gift, 6 bought
    EXPECT_THAT(next(6), ElementsAre("(21,85) type 1 value 102", "(21,85) type 26 value 1", "(21,86) type 1 value 0",
                                     "(21,86) type 2 value 0", "(21,91) task 5 slot 4 count 1 state 0",
                                     "(21,17) result 0 operation 9"));

    play(replaced(shippedWorldText(), "<key>GiftGold</key>\n\t\t<integer>100</integer>",
                  "<key>GiftGold</key>\n\t\t<integer>0</integer>"));
    refill();  // 50 bought gold is enough
    // Six messages are the count of a granted refill; a refusal would bring a single one.
    next(6);
    play(replaced(replaced(shippedWorldText(), "<key>GiftGold</key>\n\t\t<integer>100</integer>",
                           "<key>GiftGold</key>\n\t\t<integer>5</integer>"),
                  "<key>BoughtGold</key>\n\t\t<integer>50</integer>",
                  "<key>BoughtGold</key>\n\t\t<integer>4</integer>"));
    // 5 gift and 4 bought make 9, one short of the price, and nothing is taken from either.
    refill();
    EXPECT_EQ(next(), "(21,17) result 1 operation 9");
    EXPECT_TRUE(logHas("vigour refill refused: it costs 10 stones"));
}

TEST_F(TownRequestsTest, AChangeTheAccountsFileCannotKeepIsRefusedAndUndone) {
    play();
    // A folder where the file should be: the rename over it fails.
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
    // The character can afford the raise, so the failed save is the one reason left. No push comes
    // before the answer: the client hears of new values only when they have been kept.
    upgrade();
    EXPECT_EQ(next(), "(21,57) 1, 11 bytes");
    EXPECT_TRUE(logHas("building upgrade refused: the accounts file cannot be written"));
    refill();
    EXPECT_EQ(next(), "(21,17) result 1 operation 9");
    EXPECT_TRUE(logHas("vigour refill refused: the accounts file cannot be written"));

    // Nothing was spent: the same requests now cost what they did at first.
    std::filesystem::remove(accountsFile());
    // With the empty folder gone the rename can put a file there again, and saving works from here
    // on.
    upgrade();
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 0 value 19000", "(21,85) type 1 value 96",
                                     "(21,59) type 0 value 1001002", "(21,57) 0, 11 bytes"));
    // The raise left 96 vigour of 104. The price is 10 and the refill count becomes 1, so the
    // refused refill was not counted either.
    refill();
    EXPECT_THAT(next(6), ElementsAre("(21,85) type 1 value 104", "(21,85) type 26 value 1", "(21,86) type 1 value 90",
                                     "(21,86) type 2 value 50", "(21,91) task 5 slot 4 count 1 state 0",
                                     "(21,17) result 0 operation 9"));
}

TEST_F(TownRequestsTest, TheOtherRequestsHaveTheirPlainAnswers) {
    play();
    m_gateway->send(devserver::messageOf(msg::kSearchCompose).text("阿强", 37));
    EXPECT_EQ(next(), "(21,44) result 6 operation 12");
    m_gateway->send(headOnly(msg::kOpenedActivities));
    EXPECT_EQ(next(), "(30,1) 0 1, 12 bytes") << "no activity open: one last packet";
    // A character with no goods gets a list of count 0, which is 11 bytes long, and then the
    // closing answer, result 0 for operation 3.
    m_gateway->send(headOnly(msg::kPlayerTrade));
    EXPECT_THAT(next(2), ElementsAre("(32,17) 0, 11 bytes", "(32,10) 0 3, 12 bytes"));
    // Requests on one connection are handled in order. An answer to either notice would reach
    // next() before the one to the activities request, and once that one is here both notices have
    // been logged.
    m_gateway->send(headOnly(msg::kClickQuickBattle));
    m_gateway->send(headOnly(msg::kClickSecretary));
    m_gateway->send(headOnly(msg::kOpenedActivities));
    EXPECT_EQ(next(), "(30,1) 0 1, 12 bytes") << "the notices are not answered";
    EXPECT_TRUE(logHas("the quick battle was used"));
    EXPECT_TRUE(logHas("the secretary was opened"));
}

TEST_F(TownRequestsTest, TheOnlineGiftIsGivenOnceDueWithItsPushesBeforeTheAnswer) {
    play();  // gift 101 needs 1 minute and has it: 1000 silver and 5 vigour; then 102, 5 minutes, 10 coupons
    // Silver goes from 20000 to 21000 and vigour from 100 to 105, past the maximum of 102 that a
    // refill stops at: a gift is not cut off there. Type 25 names the gift that comes next, and
    // (21,87) sets its counted time back to 0.
    claim(1);
    EXPECT_THAT(next(5), ElementsAre("(21,85) type 0 value 21000", "(21,85) type 1 value 105",
                                     "(21,85) type 25 value 102", "(21,87) type 2 value 0", "(21,67) 0 1, 12 bytes"));
    EXPECT_TRUE(logHas("online gift 101 given, the next is 102"));
    // The count starts again at the claim.
    advanceClock(Millis(299000));
    // Gift 102 needs 5 minutes, 300 s; 299 s have gone by since the last claim, so 1 s is missing.
    claim(1);
    EXPECT_EQ(next(), "(21,67) 1 1, 12 bytes");
    EXPECT_TRUE(logHas("reward claim of type 1 refused: online gift 102 is due in 1 s"));
    advanceClock(Millis(1000));
    // Exactly 300 s is enough. The 10 coupons are added to gift gold, 100 to 110, and as this gift
    // has one kind of reward there is one push fewer than before.
    claim(1);
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 110", "(21,85) type 25 value 103", "(21,87) type 2 value 0",
                                     "(21,67) 0 1, 12 bytes"));
}

TEST_F(TownRequestsTest, OnlineTimeIsCountedOnFromEnteringTheGame) {
    play(replaced(shippedWorldText(), "<key>OnlineMinutes</key>\n\t\t<integer>1</integer>",
                  "<key>OnlineMinutes</key>\n\t\t<integer>0</integer>"));
    // One millisecond short of the minute that gift 101 asks for, counted from 0.
    advanceClock(Millis(59999));
    claim(1);
    EXPECT_EQ(next(), "(21,67) 1 1, 12 bytes");
    advanceClock(Millis(1));
    // Granted at 60000 ms: the refused claim before it did not start the count again.
    claim(1);
    EXPECT_EQ(next(5).back(), "(21,67) 0 1, 12 bytes");
}

TEST_F(TownRequestsTest, TheTalismanGiftGivesOneTalismanAndCloses) {
    play();  // talisman gift 11 needs 10 minutes and has them
    // Type 18 is the number of talismans held. Type 29 goes from 11 to 255, the value that stands
    // for no open gift, so a second claim finds nothing to give.
    claim(2);
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 18 value 1", "(21,85) type 29 value 255", "(21,87) type 4 value 0",
                                     "(21,67) 0 2, 12 bytes"));
    EXPECT_TRUE(logHas("talisman gift 11 given, 1 held"));
    claim(2);
    EXPECT_EQ(next(), "(21,67) 1 2, 12 bytes");
    EXPECT_TRUE(logHas("reward claim of type 2 refused: no talisman gift is open"));
}

// The end of the online gifts is 0 and that of the talisman gifts 255. The last case replaces a
// text with itself: the world stays as shipped, and only the unknown type 3 causes the refusal.
TEST_F(TownRequestsTest, AClaimWithoutItsGiftDueIsRefusedWithNothingBeforeTheAnswer) {
    const struct {
        const char* from;
        const char* to;
        std::uint8_t type;
        const char* why;
    } cases[] = {
        {"<key>OnlineMinutes</key>\n\t\t<integer>1</integer>", "<key>OnlineMinutes</key>\n\t\t<integer>0</integer>", 1,
         "online gift 101 is due in 60 s"},
        {"<key>OnlineGift</key>\n\t\t<integer>101</integer>", "<key>OnlineGift</key>\n\t\t<integer>0</integer>", 1,
         "no online gift is left today"},
        {"<key>TalismanMinutes</key>\n\t\t<integer>10</integer>",
         "<key>TalismanMinutes</key>\n\t\t<integer>9</integer>", 2, "talisman gift 11 is due in 60 s"},
        {"<key>TalismanGift</key>\n\t\t<integer>11</integer>", "<key>TalismanGift</key>\n\t\t<integer>255</integer>", 2,
         "no talisman gift is open"},
        {"<key>OnlineGift</key>", "<key>OnlineGift</key>", 3, "no gift of type 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        play(replaced(shippedWorldText(), c.from, c.to));
        claim(c.type);
        // The second byte repeats the type claimed, for an unknown type as well.
        EXPECT_EQ(next(), "(21,67) 1 " + std::to_string(c.type) + ", 12 bytes");
        EXPECT_TRUE(logHas("reward claim of type " + std::to_string(c.type) + " refused: " + c.why));
    }
}

TEST_F(TownRequestsTest, ATalismanClaimIsRefusedWithNinetyNineHeld) {
    play();
    // 99 is the most that can be held; a claim at that number is refused, not granted and cut
    // down.
    change([](CharacterState& c) { c.avatar.lowTalismans = 99; });
    claim(2);
    EXPECT_EQ(next(), "(21,67) 1 2, 12 bytes");
    EXPECT_TRUE(logHas("reward claim of type 2 refused: 99 talismans are held"));
    change([](CharacterState& c) { c.avatar.lowTalismans = 98; });
    // With 98 held the same gift is given, which shows that the refused claim had left it open.
    claim(2);
    EXPECT_EQ(next(4).front(), "(21,85) type 18 value 99");
}

TEST_F(TownRequestsTest, ClaimsAreKeptInTheFileAndOneItCannotKeepIsUndone) {
    play();
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
    // Both gifts are due in this world, so these two refusals come from the failed save.
    claim(1);
    EXPECT_EQ(next(), "(21,67) 1 1, 12 bytes");
    claim(2);
    EXPECT_EQ(next(), "(21,67) 1 2, 12 bytes");
    EXPECT_TRUE(logHas("reward claim of type 2 refused: the accounts file cannot be written"));

    // Nothing was given: both are claimed as at first, and kept.
    std::filesystem::remove(accountsFile());
    // 20000 and 1000 make 21000, and below the talismans go from 0 to 1: had a failed claim left
    // its reward behind, these numbers would be higher.
    claim(1);
    EXPECT_EQ(next(5).front(), "(21,85) type 0 value 21000");
    claim(2);
    EXPECT_EQ(next(4).front(), "(21,85) type 18 value 1");
    // The edit itself does nothing; it is there for the game data sent afterwards, which must show
    // the character as both claims left it.
    change([](CharacterState&) {});
    const auto avatar = fromGameData<SAvatarInfoToClient>(74, 37);
    EXPECT_EQ(avatar.onlineGift, 102);
    EXPECT_EQ(avatar.talismanGift, 255);
    EXPECT_EQ(avatar.lowTalismans, 1);
    EXPECT_EQ(avatar.silver, 21000u);
    // The clock has not been moved since the online gift was claimed, so the time counted towards
    // gift 102 is still 0.
    EXPECT_EQ(fromGameData<SAvatarCDInfoToClient>(76, 10).onlineGiftTime, 0u);
}

TEST_F(TownRequestsTest, RequestsOutsideTheGameAreDropped) {
    std::int64_t id = 0;
    auto gateway = gatewaySession("bob", &id);
    createCharacter(*gateway, id, "小明", 1);
    // Bob has a character but has not entered the game with it, so both requests are dropped: they
    // leave a log line and get no answer.
    gateway->send(headOnly(msg::kBuyTroop));
    gateway->send(devserver::messageOf(msg::kBuildingUpgrade).u8(0));
    // A refused creation's answer shows that the two were read.
    gateway->send(createPlayerRequest(id, 2, "again", roleNpcType(2)));
    ASSERT_FALSE(gateway->expect(msg::kCreatePlayerResult, 11).empty());
    EXPECT_TRUE(logHas("dropped a vigour refill: not in the game on this connection"));
    EXPECT_TRUE(logHas("dropped a building upgrade: not in the game on this connection"));
}

}  // namespace
}  // namespace devtest
