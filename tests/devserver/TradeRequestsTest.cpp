// The trading house on the development server: the pages of the world's
// offers, the look-up, the purchase for bought stones and its pick-up, the
// sales of the character's own pets and eggs with their withdrawal, resale
// and take-back, each answer after its pushes, the slots kept with the
// character and sent with the game data.

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>

#include "PlayerFixture.h"
#include "devserver/PasswordHasher.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Checks the trading house from the client's side: browsing the offers, buying and picking up,
// selling, withdrawing, selling again and taking back. Each test enters a new character with
// play(), sends requests over its one connection and compares the replies, in order, with the
// lines describe() makes. A character's goods sit in numbered slots, 0 for a bought good waiting
// to be picked up and 1 to 4 for its own sales. A step depends on the state its slot was left in,
// so the order of requests within a test matters. Sale times run on the test's clock and pass only
// when it is moved.
constexpr std::uint32_t kPetBit = 0x80000000u;

// The helpers write the fields in the order and width the server reads them, and next() uses
// describe(), so a change to one of its lines has to be followed in the expected texts.
class TradeRequestsTest : public PlayerRequestsTest {
protected:
    // The path is joined when the test is compiled, from string literals standing side by side, so
    // the macro has to be a literal itself.
    static std::string tradeWorldText() { return readText(FC_DEVSERVER_RESOURCES "/../tools/demo/trade-world.plist"); }

    // A new character in the game on the trade world (or another), on the
    // test's clock, which the sales run on.
    void play(const std::string& world = tradeWorldText()) {
        startServerAs({world, true, quiet});
        // The number keeps account and character names apart when one test calls play() more than
        // once.
        const std::string n = std::to_string(++m_players);
        enterNewCharacter("trader" + n, "阿商" + n);
    }
    void send(const CFMessageWriter& message) { m_gateway->send(message); }
    static CFMessageWriter request(MessageKey key) { return devserver::messageOf(key); }

    // The next message as a line: its key and the fields the trading house tells apart.
    std::string describe(const Bytes& body) const override {
        const CFMessageReader in(body.data(), body.size());
        const std::string key = "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")";
        auto n = [](std::uint64_t v) { return std::to_string(v); };
        // The closing answer: the result, 0 when granted, then the operation. 3 is the list of own
        // goods, 4 a pet sale, 5 an egg sale, 6 selling again, 7 withdrawing, 8 buying and 9
        // picking up.
        if (in.is(32, 10)) return key + " " + n(in.u8(10)) + " " + n(in.u8(11));
        // Both carry one record of a good after the head, 10 and 43 bytes, hence the 53 in the
        // tests. "state" is the time left in milliseconds, 0 for a good that is not running as a
        // sale, and only the first aptitude and its limit are printed.
        if (in.is(32, 11) || in.is(32, 16)) {
            TradeGoodInfo r{};
            in.record(10, r);
            return key + " good " + n(r.goodsId) + " slot " + n(r.slot) + " kind " + n(r.good) + " price " +
                   n(r.price) + " state " + n(r.timeLeft) + " aptitudes " + n(r.aptitude[0]) + "/" +
                   n(r.aptitudeLimit[0]) + ", " + n(body.size()) + " bytes";
        }
        // One field of a slot has changed: type 0 is the price, type 1 the time left.
        if (in.is(32, 12)) return key + " slot " + n(in.u8(10)) + " type " + n(in.u8(11)) + " value " + n(in.u32(12));
        if (in.is(32, 13)) return key + " slot " + n(in.u8(10));
        if (in.is(32, 14) || in.is(32, 15)) {
            std::string line = key + " pages " + n(in.u16(10)) + ":";
            // Six entries of 16 bytes start at 12, each with its goods id first and its price 12
            // bytes further on: the second has them at 28 and 40. The message thus ends at 12 + 96
            // = 108 whether or not the page is full, and an empty place prints as 0@0.
            for (std::size_t i = 0; i < 6; ++i) line += " " + n(in.u64(12 + 16 * i)) + "@" + n(in.u32(24 + 16 * i));
            return line + ", " + n(body.size()) + " bytes";
        }
        // The size grows by 43 bytes a good after the head and the count byte: two goods make 11 +
        // 86 = 97.
        if (in.is(32, 17)) return key + " count " + n(in.u8(10)) + ", " + n(body.size()) + " bytes";
        if (in.is(21, 86)) return key + " type " + n(in.u8(10)) + " value " + n(in.u32(11));
        if (in.is(21, 20)) {
            SItemInfoToClient item{};
            in.record(10, item);
            return key + " item " + n(item.itemType) + " at " + n(item.position);
        }
        if (in.is(21, 46)) {
            SNPCStateInfoToClient pet{};
            in.record(10, pet);
            return key + " pet " + n(pet.key) + " type " + n(pet.npcType) + " aptitudes " + n(pet.aptitude[0]) + "/" +
                   n(pet.aptitudeLimit[0]) + " line-up " + n(pet.formationPos);
        }
        // What left the character: for (21,21) the item's place in the bag, for (21,48) the pet's
        // key.
        if (in.is(21, 21) || in.is(21, 48)) return key + " " + n(in.u16(10));
        return key + ", " + n(body.size()) + " bytes";
    }
    void buy(std::uint64_t id) { send(request(msg::kBuyGood).u64(id)); }
    void getGood(std::uint8_t slot) { send(request(msg::kGetGood).u8(slot)); }
    // The price goes first and the slot last, as for a pet, but the place in the bag takes two
    // bytes where a pet's key takes one.
    void sellEgg(std::uint32_t price, std::uint16_t position, std::uint8_t slot) {
        send(request(msg::kSellEgg).u32(price).u16(position).u8(slot));
    }
    void sellPet(std::uint32_t price, std::uint8_t key, std::uint8_t slot) {
        send(request(msg::kSellPet).u32(price).u8(key).u8(slot));
    }
    void resell(std::uint32_t price, std::uint8_t slot) { send(request(msg::kResell).u32(price).u8(slot)); }
    void cancel(std::uint8_t slot) { send(request(msg::kCancelSell).u8(slot)); }
};

TEST_F(TradeRequestsTest, TheOffersComeSixAPageWithTheirCountAndEmptyPlacesPastTheEnd) {
    play();  // eight eggs, goods ids 1 to 8, and three pets, 9 to 11
    // Pages are numbered from 0. Eight eggs at six a page make two pages, the second with two eggs
    // and four empty places.
    send(request(msg::kLookEggList).u16(0));
    EXPECT_EQ(next(), "(32,15) pages 2: 1@30 2@45 3@20 4@60 5@90 6@25, 108 bytes");
    send(request(msg::kLookEggList).u16(1));
    EXPECT_EQ(next(), "(32,15) pages 2: 7@50 8@120 0@0 0@0 0@0 0@0, 108 bytes");
    // A page past the end is no error: it comes with the right page count and all places empty.
    send(request(msg::kLookEggList).u16(9));
    EXPECT_EQ(next(), "(32,15) pages 2: 0@0 0@0 0@0 0@0 0@0 0@0, 108 bytes");
    send(request(msg::kLookPetList).u16(0));
    EXPECT_EQ(next(), "(32,14) pages 1: 9@400 10@150 11@80 0@0 0@0 0@0, 108 bytes");
    send(request(msg::kLookGoodDetail).u64(9));
    // A pet's kind is its type number with the top bit set, which tells it from an egg's item
    // number. The aptitude of 1300 stands above its limit of 1250 and is sent as it is.
    EXPECT_EQ(next(), "(32,16) good 9 slot 0 kind " + std::to_string(kPetBit | 3010003u) +
                          " price 400 state 0 aptitudes 1300/1250, 53 bytes");
    send(request(msg::kLookGoodDetail).u64(99));
    EXPECT_EQ(next(), "(32,16) good 0 slot 0 kind 0 price 0 state 0 aptitudes 0/0, 53 bytes") << "unknown: empty";
    // The shipped world: one egg at 30 stones; a page of pets is empty.
    play(shippedWorldText());
    send(request(msg::kLookEggList).u16(0));
    EXPECT_EQ(next(), "(32,15) pages 1: 1@30 0@0 0@0 0@0 0@0 0@0, 108 bytes");
    // No pets at all give 0 pages, not one empty page.
    send(request(msg::kLookPetList).u16(0));
    EXPECT_EQ(next(), "(32,14) pages 0: 0@0 0@0 0@0 0@0 0@0 0@0, 108 bytes");
}

TEST_F(TradeRequestsTest, APurchaseSpendsBoughtStonesAndParksTheGoodInSlotZeroUntilPickedUp) {
    play();  // 20 gift and 2000 bought stones; six items in the bag at 100 to 105
    // Result 2 means the good is not on offer; the other refusals of a purchase give 3.
    buy(99);
    EXPECT_EQ(next(), "(32,10) 2 8");
    EXPECT_TRUE(logHas("trade request 8 refused: good 99 is gone"));
    // 2000 less 120 leaves 1880 bought stones. The good goes to slot 0 and not into the bag, and
    // the answer follows both pushes.
    buy(8);
    EXPECT_THAT(next(3), ElementsAre("(21,86) type 2 value 1880",
                                     "(32,11) good 8 slot 0 kind 12180003 price 120 state 0 aptitudes 0/0, 53 bytes",
                                     "(32,10) 0 8"));
    EXPECT_TRUE(logHas("bought good 8 for 120 stones"));
    // Good 7 costs 50 and 1880 are left, so the good waiting in slot 0 is the only obstacle.
    buy(7);
    EXPECT_EQ(next(), "(32,10) 3 8");
    EXPECT_TRUE(logHas("trade request 8 refused: a bought good waits in slot 0"));
    // Off the market.
    send(request(msg::kLookEggList).u16(1));
    EXPECT_EQ(next(), "(32,15) pages 2: 7@50 0@0 0@0 0@0 0@0 0@0, 108 bytes");
    // Slot 0 is still taken, yet the answer is 2 and not 3: whether the good is on offer is
    // checked before the slot.
    buy(8);
    EXPECT_EQ(next(), "(32,10) 2 8");

    // The bag is filled from 100 to 105, so the egg lands at 106, and the slot is emptied before
    // the answer.
    getGood(0);
    EXPECT_THAT(next(3), ElementsAre("(21,20) item 12180003 at 106", "(32,13) slot 0", "(32,10) 0 9"));
    // A second pick-up finds the slot empty and gives nothing, so a good cannot be collected
    // twice.
    getGood(0);
    EXPECT_EQ(next(), "(32,10) 1 9");
    EXPECT_TRUE(logHas("trade request 9 refused: slot 0 is empty"));

    // A pet comes with the aptitudes it was offered with, out of the line-up.
    buy(9);
    EXPECT_EQ(next(3)[2], "(32,10) 0 8");
    getGood(0);
    EXPECT_THAT(next(3), ElementsAre("(21,46) pet 3 type 3010003 aptitudes 1300/1250 line-up 0", "(32,13) slot 0",
                                     "(32,10) 0 9"));
}

TEST_F(TradeRequestsTest, OnlyBoughtStonesPayAndAFullPetRoomKeepsTheGoodWaiting) {
    play(replaced(tradeWorldText(), "<key>BoughtGold</key>\n\t\t<integer>2000</integer>",
                  "<key>BoughtGold</key>\n\t\t<integer>119</integer>"));
    // Gift and bought stones together would be 139, more than the price; the refusal shows that
    // the gift ones are left out.
    buy(8);  // 120: the 20 gift stones do not count
    EXPECT_EQ(next(), "(32,10) 3 8");
    EXPECT_TRUE(logHas("trade request 8 refused: it costs 120 stones"));
    // Room for four pets at pet-room level 10: the fourth comes, the fifth waits.
    play();
    buy(11);
    EXPECT_EQ(next(3)[2], "(32,10) 0 8");
    getGood(0);
    EXPECT_EQ(next(3)[2], "(32,10) 0 9");
    buy(10);
    EXPECT_EQ(next(3)[2], "(32,10) 0 8");
    // Buying does not look at the room for pets, picking up does: the purchase above is granted
    // and the refusal comes here, with result 1.
    getGood(0);
    EXPECT_EQ(next(), "(32,10) 1 9");
    EXPECT_TRUE(logHas("trade request 9 refused: the pets are full"));
}

TEST_F(TradeRequestsTest, AnEggAndASparePetGoUpForSaleAndTheChecksRefuseTheRest) {
    play();  // eggs 12110001 at 104 and 12140001 at 105; pets 0 (main), 1 (line-up), 2 (spare)
    // Each request breaks one rule: the price, the slot, the place in the bag or the choice of
    // pet. The text is looked for in the log, since the answers do not tell the reasons apart.
    struct Refusal {
        CFMessageWriter message;
        const char* why;
    } refusals[] = {
        {request(msg::kSellEgg).u32(9).u16(104).u8(1), "9 stones"},
        {request(msg::kSellEgg).u32(1000000).u16(104).u8(1), "1000000 stones"},
        {request(msg::kSellEgg).u32(500).u16(104).u8(0), "slot 0 is not a sale slot"},
        {request(msg::kSellEgg).u32(500).u16(104).u8(5), "slot 5 is not a sale slot"},
        {request(msg::kSellEgg).u32(500).u16(100).u8(1), "no egg at 100"},
        {request(msg::kSellEgg).u32(500).u16(150).u8(1), "no egg at 150"},
        {request(msg::kSellPet).u32(500).u8(0).u8(1), "the main character is not sold"},
        {request(msg::kSellPet).u32(500).u8(1).u8(1), "pet 1 is in the line-up"},
        {request(msg::kSellPet).u32(500).u8(9).u8(1), "no pet 9"},
    };
    // All go to the same character with no new start between them, which works because a refused
    // sale changes nothing: the egg at 104 is still there to be sold afterwards.
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.why);
        send(r.message);
        const std::string answer = next();
        // The operation is 5 for the egg requests and 4 for the pet ones; the loop takes either.
        EXPECT_TRUE(answer == "(32,10) 1 5" || answer == "(32,10) 1 4") << answer;
        EXPECT_TRUE(logHas(r.why));
    }
    // The world's offers have the ids 1 to 11, so the first sale becomes 12. It starts with a full
    // day, 86400 s, as 86400000 ms.
    sellEgg(500, 104, 1);
    EXPECT_THAT(next(3), ElementsAre("(21,21) 104",
                                     "(32,11) good 12 slot 1 kind 12110001 price 500 state 86400000 aptitudes 0/0, "
                                     "53 bytes",
                                     "(32,10) 0 5"));
    sellEgg(600, 105, 1);
    EXPECT_EQ(next(), "(32,10) 1 5");
    EXPECT_TRUE(logHas("slot 1 is taken"));
    // The id is 13, the one right after the first sale: the refused sale in between used none up.
    // The spare pet leaves the character as soon as it is put up.
    sellPet(700, 2, 4);
    EXPECT_THAT(next(3), ElementsAre("(21,48) 2",
                                     "(32,11) good 13 slot 4 kind " + std::to_string(kPetBit | 3020002u) +
                                         " price 700 state 86400000 aptitudes 100/200, 53 bytes",
                                     "(32,10) 0 4"));
}

TEST_F(TradeRequestsTest, ASaleIsWithdrawnPutUpAgainAndTakenBackOnlyOnceItRunsNoMore) {
    play();
    sellEgg(500, 104, 1);
    next(3);
    // A running sale can be neither taken back nor put up again; it has to be withdrawn or run out
    // first.
    getGood(1);
    EXPECT_EQ(next(), "(32,10) 1 9");
    EXPECT_TRUE(logHas("the sale of slot 1 runs"));
    resell(600, 1);
    EXPECT_EQ(next(), "(32,10) 1 6");
    // Withdrawing leaves the good in its slot and pushes a time left of 1, not 0; from here on the
    // sale counts as ended, as the second withdrawal shows.
    cancel(1);
    EXPECT_THAT(next(2), ElementsAre("(32,12) slot 1 type 1 value 1", "(32,10) 0 7"));
    cancel(1);
    EXPECT_EQ(next(), "(32,10) 1 7");
    EXPECT_TRUE(logHas("the sale of slot 1 ended"));
    // The lowest price holds for a resale too. The refusal leaves the slot as it was, so the next
    // request with 600 succeeds.
    resell(9, 1);
    EXPECT_EQ(next(), "(32,10) 1 6");
    // The new price is pushed before the new time, and the time is a full day again, whatever was
    // left of the first sale.
    resell(600, 1);
    EXPECT_THAT(next(3),
                ElementsAre("(32,12) slot 1 type 0 value 600", "(32,12) slot 1 type 1 value 86400000", "(32,10) 0 6"));
    // A day later the sale has expired: it can be taken back.
    advanceClock(Millis(86400000));
    // The whole 86400000 ms have passed, and at exactly that point the sale is over. The egg
    // returns to 104, the place its sale had emptied.
    getGood(1);
    EXPECT_THAT(next(3), ElementsAre("(21,20) item 12110001 at 104", "(32,13) slot 1", "(32,10) 0 9"));
    cancel(3);
    EXPECT_EQ(next(), "(32,10) 1 7");
    EXPECT_TRUE(logHas("no sale in slot 3"));
}

TEST_F(TradeRequestsTest, TheSlotsAreKeptAndSentWithTheGameDataAndTheListAsTheyStandNow) {
    // A sale of 600 s keeps the numbers small: 100 s later 500000 ms are left, and that must be
    // what the game data says, not the time at the start.
    play(replaced(tradeWorldText(), "<key>SaleSeconds</key>\n\t<integer>86400</integer>",
                  "<key>SaleSeconds</key>\n\t<integer>600</integer>"));
    sellEgg(500, 104, 2);
    next(3);
    buy(3);
    next(3);
    advanceClock(Millis(100000));
    comeBack();
    // The pushes before the end of the data.
    std::vector<std::string> trades;
    // The goods are picked out in the order they came. The index check makes sure that none of
    // them is the last message, which is the one that ends the data.
    for (std::size_t i = 0; i < m_gameData.size(); ++i) {
        const std::string line = describe(m_gameData[i]);
        if (line.rfind("(32,11)", 0) == 0) {
            trades.push_back(line);
            EXPECT_LT(i + 1, m_gameData.size()) << "before (21,84)";
        }
    }
    // The sale in slot 2 was made first and comes first, ahead of the purchase in slot 0: the
    // order is not that of the slot numbers.
    EXPECT_THAT(trades,
                ElementsAre("(32,11) good 12 slot 2 kind 12110001 price 500 state 500000 aptitudes 0/0, 53 bytes",
                            "(32,11) good 3 slot 0 kind 12130001 price 20 state 0 aptitudes 0/0, 53 bytes"));
    EXPECT_EQ(describe(m_gameData.back()), "(21,84), 10 bytes");
    send(request(msg::kPlayerTrade));
    EXPECT_THAT(next(2), ElementsAre("(32,17) count 2, 97 bytes", "(32,10) 0 3"));
    // With the 100 s from before this makes the full 600 s, so the sale ends just now.
    advanceClock(Millis(500000));
    send(request(msg::kPlayerTrade));
    // The message is taken raw because describe() prints only the count and the size of a list,
    // not the time left of its goods.
    std::optional<Bytes> list = m_gateway->next();
    ASSERT_TRUE(list);
    TradeGoodInfo first{};
    // The first record starts at 11, after the 10-byte head and the count byte.
    std::memcpy(&first, list->data() + 11, sizeof first);
    EXPECT_EQ(first.timeLeft, 0u) << "expired";
    EXPECT_EQ(next(), "(32,10) 0 3");
}

TEST_F(TradeRequestsTest, AChangeTheAccountsFileCannotKeepIsRefusedAndUndone) {
    play();
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
    // Stones and slot would allow the purchase, so the failed save is what refuses it, and no push
    // tells of stones spent.
    buy(1);
    EXPECT_EQ(next(), "(32,10) 3 8");
    EXPECT_TRUE(logHas("trade request 8 refused: the accounts file cannot be written"));
    // The world's offers are undone along with the character: good 1 is back in its first place
    // and not at the end.
    send(request(msg::kLookEggList).u16(0));
    EXPECT_EQ(next(), "(32,15) pages 2: 1@30 2@45 3@20 4@60 5@90 6@25, 108 bytes") << "still on offer";
    sellEgg(500, 104, 1);
    EXPECT_EQ(next(), "(32,10) 1 5");
    std::filesystem::remove(accountsFile());
    // 2000 less 30 is 1970; had the failed purchase been paid for, 1940 would be left.
    buy(1);
    EXPECT_THAT(next(3), ElementsAre("(21,86) type 2 value 1970",
                                     "(32,11) good 1 slot 0 kind 12110001 price 30 state 0 aptitudes 0/0, 53 bytes",
                                     "(32,10) 0 8"))
        << "the stones were not spent";
    sellEgg(500, 104, 1);
    EXPECT_EQ(next(3)[0], "(21,21) 104") << "the egg stayed in the bag";
}

}  // namespace
}  // namespace devtest
