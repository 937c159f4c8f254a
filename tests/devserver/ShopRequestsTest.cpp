// The purchase (21,8): one handler for every shop, charging what the
// client's cells show, with the pushes before each answer and the refusals
// in the order they are checked.

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

#include "PlayerFixture.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;

// The tests drive one path: play starts a server and puts a new character in the game, buy sends a
// single purchase, and next hands back the answering messages as the lines describe makes of them.
// A test therefore states the whole exchange as text, in order, with balances given as what is
// left and not as what was spent.
class ShopRequestsTest : public PlayerRequestsTest {
protected:
    static std::string shopsWorldText() { return readText(FC_DEVSERVER_RESOURCES "/../tools/demo/shops-world.plist"); }

    // A new character in the game on the world given.
    void play(const std::string& world, const std::string& resources = FC_DEVSERVER_RESOURCES) {
        startServerAs({world, false, nullptr, resources});
        // The running number keeps account and character names distinct when play is called more
        // than once in a test.
        const std::string n = std::to_string(++m_players);
        enterNewCharacter("buyer" + n, "阿买" + n);
    }
    // The index counts a row's goods from 0. The fields add 1 + 2 + 2 + 2 = 7 bytes to the 10-byte
    // head, which makes the 17 bytes the server insists on.
    void buy(std::uint8_t shop, std::uint16_t row, std::uint16_t index, std::uint16_t count = 1) {
        m_gateway->send(devserver::messageOf(msg::kBuyItem).u8(shop).u16(row).u16(index).u16(count));
    }
    // The next message, as (category, id) and its fields.
    std::string describe(const Bytes& body) const override {
        const CFMessageReader in(body.data(), body.size());
        std::string line = "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")";
        // Both pushes share one layout behind the 10-byte head: a type byte at 10, then the new
        // balance as 32 bits at 11.
        if (in.is(21, 85) || in.is(21, 86))
            return line + " type " + std::to_string(in.u8(10)) + " value " + std::to_string(in.u32(11));
        if (in.is(21, 17))
            return line + " result " + std::to_string(in.u32(10)) + " operation " + std::to_string(in.u32(14));
        // The size is checked before the fields are read, so an item message of another length
        // falls through to the byte count below and shows up as a mismatch in the test.
        if (in.is(21, 20) && body.size() == 39)
            return line + " item " + std::to_string(in.u32(10)) + " at " + std::to_string(in.u16(14));
        return line + ", " + std::to_string(body.size()) + " bytes";
    }

    // The shipped tables (whose mall row 40001 sells the catch screen's
    // charms) with a glamour row short of a price and a mall row of nothing,
    // a currency and an id no table has.
    std::string ownResources() {
        const std::string root = dir().path() + "/resources";
        // The root has to exist first, because copying a directory creates just the last level of
        // the target path. Without the recursive option the copy takes the files directly in
        // Config and does not descend into subdirectories.
        std::filesystem::create_directories(root);
        std::filesystem::copy(FC_DEVSERVER_RESOURCES "/Config", root + "/Config");
        const std::string malls = root + "/Config/mall.txt";
        std::string mall = readText(malls);
        // The dollar signs separate the goods, so indexes 0, 1 and 2 of row 10004 are the 0, the
        // 99000000 and the 12345678 that the refusal cases ask for one by one.
        mall += "11\t10004\t0\t0$99000000$12345678\t0\t100\r\n";
        writeText(malls, mall);
        // Two goods but a single price, 50: index 0 could be sold, index 1 has nothing to charge
        // and must be refused.
        writeText(root + "/Config/Charmall.txt",
                  readText(root + "/Config/Charmall.txt") + "4\t10003\t0\t11400101$11400102\t50\t0\r\n");
        return root;
    }
};

TEST_F(ShopRequestsTest, TheSilverShopSellsForSilverAndAddsEachPieceToTheBag) {
    play(shopsWorldText());  // 50000 silver, four items at 100 to 103
    buy(0, 101, 2, 2);       // 灵草, 300 each
    // 50000 - 2 x 300 = 49400. The balance comes first, then one item message per piece in the
    // next free cells, and the answer last.
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 0 value 49400", "(21,20) item 11400101 at 104",
                                     "(21,20) item 11400101 at 105", "(21,17) result 0 operation 5"));
    EXPECT_TRUE(logHas("bought 2 of item 11400101 from row 101 for 600"));
    buy(0, 103, 0);  // pet room level 10 opens row 103: 白银佩, 4000
    EXPECT_THAT(next(3), ElementsAre("(21,85) type 0 value 45400", "(21,20) item 10120004 at 106",
                                     "(21,17) result 0 operation 5"));
}

TEST_F(ShopRequestsTest, StonesArePaidGiftGoldFirstAndTheDiscountTabAtItsFirstRowsDiscount) {
    play(shopsWorldText());  // 20 gift and 100 bought stones
    buy(1, 10001, 0);        // 勇者宝箱, 50
    // The price of 50 takes all 20 gift stones and the other 30 from the 100 bought ones, leaving
    // 70. Both balances are pushed, here and below, even when one of them did not change.
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 0", "(21,86) type 2 value 70",
                                     "(21,20) item 12300001 at 104", "(21,17) result 0 operation 5"));
    // 30 x 80 / 100 = 24, and with no gift stones left all of it comes from the bought ones: 70 -
    // 24 = 46.
    buy(2, 50002, 1);  // 中级保护石, 30 at row 50001's 80 percent, whatever 50002's own
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 0", "(21,86) type 2 value 46",
                                     "(21,20) item 11120002 at 105", "(21,17) result 0 operation 5"));
    EXPECT_TRUE(logHas("bought 1 of item 11120002 from row 50002 for 24"));
    buy(1, 20001, 0);  // the strengthening screen's lucky stones, 10
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 0", "(21,86) type 2 value 36",
                                     "(21,20) item 11110003 at 106", "(21,17) result 0 operation 5"));
}

TEST_F(ShopRequestsTest, TheGlamourShopChargesItsRowsPriceInPrestige) {
    play(shopsWorldText());  // 1000 prestige
    buy(3, 10001, 1);        // 白银传世剑: 350 in the row, 100 in the item table
    // 1000 - 350 = 650; charging the item table's price would have left 900.
    EXPECT_THAT(next(3), ElementsAre("(21,85) type 38 value 650", "(21,20) item 10024004 at 104",
                                     "(21,17) result 0 operation 5"));
}

TEST_F(ShopRequestsTest, TheCatchScreensCharmsAreCountedOnTheCharacter) {
    play(shopsWorldText());
    buy(1, 40001, 1, 3);  // three middle charms, 10 stones each
    // Three charms cost 30: the 20 gift stones and 10 bought ones. They arrive as a counter of
    // type 19 instead of item messages, so no bag cell is used.
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 0", "(21,86) type 2 value 90", "(21,85) type 19 value 3",
                                     "(21,17) result 0 operation 5"));
    buy(1, 40001, 1);
    // The counter adds up over purchases, 3 + 1 = 4, and is pushed as the new total.
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 0", "(21,86) type 2 value 80", "(21,85) type 19 value 4",
                                     "(21,17) result 0 operation 5"));
}

TEST_F(ShopRequestsTest, RefusalsInTheOrderTheyAreChecked) {
    // The last field is the reason as the log words it after "purchase refused: ". Most refusals
    // share result 1, so the reason is what tells them apart; a full bag alone answers 3.
    struct Case {
        std::uint8_t shop;
        std::uint16_t row, index, count;
        std::uint32_t result;
        const char* why;
    } cases[] = {
        {4, 101, 0, 1, 1, "no shop of kind 4"},
        {0, 104, 0, 1, 1, "no shop row 104 at pet room level 10"},
        {0, 999, 0, 1, 1, "no shop row 999 at pet room level 10"},
        {1, 50001, 0, 1, 1, "no mall row 50001"},
        {1, 12345, 0, 1, 1, "no mall row 12345"},
        {2, 10001, 0, 1, 1, "no discount row 10001"},
        {3, 20001, 0, 1, 1, "no glamour row 20001"},
        {0, 101, 6, 1, 1, "row 101 has no good at 6"},
        {3, 10003, 1, 1, 1, "row 10003 has no price at 1"},
        {1, 10004, 0, 1, 1, "row 10004 sells nothing at 0"},
        {1, 10004, 1, 1, 1, "row 10004 sells nothing at 1"},
        {1, 10004, 2, 1, 1, "item 12345678 is not in itemtype.txt"},
        {1, 10003, 0, 1, 1, "it needs VIP level 3"},
        {0, 101, 2, 0, 1, "0 pieces are not 1 to 99"},
        {0, 101, 2, 100, 1, "100 pieces are not 1 to 99"},
        {0, 101, 2, 33, 3, "the bag has no room for 33 pieces"},  // 36 cells, 4 taken
        {0, 102, 3, 2, 1, "it costs 80000 silver"},
        {1, 10002, 2, 2, 1, "it costs 160 stones"},
        {3, 10001, 9, 2, 1, "it costs 1500 prestige"},
    };
    // The added rows 10003 and 10004 are needed by the cases for a missing price and for goods
    // that cannot be sold.
    play(shopsWorldText(), ownResources());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The last cases fail on one thing each. 33 pieces at 300 are 9900 silver, well within
        // 50000, but exceed the 32 free cells; the three after them fit the bag and exceed 50000
        // silver, 120 stones and 1000 prestige.
        buy(c.shop, c.row, c.index, c.count);
        // A refusal is one message with no push before it; a stray balance or item would be read
        // here in its place.
        EXPECT_EQ(next(), "(21,17) result " + std::to_string(c.result) + " operation 5");
        EXPECT_TRUE(logHas(std::string("purchase refused: ") + c.why));
    }
    // Nothing was taken: the largest purchase the bag allows still goes through.
    buy(0, 101, 2, 32);
    // 32 x 300 = 9600, and 50000 - 9600 = 40400. A refused case that had charged or filled a cell
    // would change this balance or turn the purchase down.
    EXPECT_EQ(next(), "(21,85) type 0 value 40400");
}

TEST_F(ShopRequestsTest, TheDiscountMallIsClosedUnlessTheCharacterHasItOpen) {
    // The shipped world leaves this mall closed, while the shops world used by the other tests has
    // it open.
    play(shippedWorldText());
    buy(2, 50001, 2);
    EXPECT_EQ(next(), "(21,17) result 1 operation 5");
    EXPECT_TRUE(logHas("purchase refused: the discount mall is closed"));
}

TEST_F(ShopRequestsTest, APurchaseTheAccountsFileCannotKeepIsRefusedAndUndone) {
    play(shopsWorldText());
    // A directory standing under the file's name makes the server's write fail. The file has to go
    // first, since a directory cannot be created in its place.
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
    buy(0, 101, 2);
    EXPECT_EQ(next(), "(21,17) result 1 operation 5");
    EXPECT_TRUE(logHas("purchase refused: the accounts file cannot be written"));
    // This removes the empty directory again, so the next write can succeed.
    std::filesystem::remove(accountsFile());
    buy(0, 101, 2);
    // 50000 - 300 = 49700 and cell 104 show that the failed attempt kept neither the silver nor
    // the cell.
    EXPECT_THAT(next(3), ElementsAre("(21,85) type 0 value 49700", "(21,20) item 11400101 at 104",
                                     "(21,17) result 0 operation 5"));
}

TEST_F(ShopRequestsTest, APurchaseOutsideTheGameOrOfTheWrongSizeIsDropped) {
    std::int64_t id = 0;
    auto gateway = gatewaySession("carol", &id);
    // The character exists but enterGame is not called, so the session has no player in the game.
    createCharacter(*gateway, id, "小红", 1);
    gateway->send(devserver::messageOf(msg::kBuyItem).u8(0).u16(101).u16(2).u16(1));
    // The count is left out: 10 + 1 + 2 + 2 = 15 bytes.
    gateway->send(devserver::messageOf(msg::kBuyItem).u8(0).u16(101).u16(2));
    // Dropped purchases get no answer to wait for. This later request on the same connection does,
    // so its reply marks the point where the two before it have been dealt with and the log can be
    // read.
    gateway->send(createPlayerRequest(id, 2, "again", roleNpcType(2)));
    ASSERT_FALSE(gateway->expect(msg::kCreatePlayerResult, 11).empty());
    EXPECT_TRUE(logHas("dropped a purchase: not in the game on this connection"));
    EXPECT_TRUE(logHas("MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_ITEM: 15 bytes, not 17"));
}

}  // namespace
}  // namespace devtest
