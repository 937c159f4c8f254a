// The bag's requests: a sale, a use of a pet card or a box, and a bag cell
// bought for gold, each checked against the character, with its pushes
// before the answer, and nothing changed by a refusal or a save that fails.

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

#include "Data/PlayerStateTypes.h"
#include "PlayerFixture.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;

// Each test calls play(), sends requests and reads what comes back as lines of text made by
// describe(). Most requests end in a (21,17) carrying a result and an operation: 6 for a sale, 7
// for a use, 8 for a bag cell. Between requests, change() edits the character's state directly to
// set up the next case.
class ItemRequestsTest : public PlayerRequestsTest {
protected:
    // A new character of the shipped world in the game: 新手礼包 at 100,
    // 青铜剑 at 101, 初级幸运石 at 102, 经验丹 at 103; 20000 silver, 100 gift
    // and 50 bought gold; 30 bag cells, 66 to buy; the main character and
    // 小青龙 in a pet room of 3.
    void play() {
        startServerAs();
        enterNewCharacter("alice", "阿强");
    }
    void sell(std::uint16_t position) { m_gateway->send(devserver::messageOf(msg::kSellItem).u16(position)); }
    void use(std::uint16_t position) { m_gateway->send(devserver::messageOf(msg::kUseItem).u16(position)); }
    void openCell() { m_gateway->send(headOnly(msg::kOpenItemBag)); }

    // Turns a message into one line, so that a test can compare a whole sequence, its order and
    // most of its sizes at once. A message without a case of its own still gives its numbers and
    // size, so an unexpected push shows up in the failed comparison.
    std::string describe(const Bytes& body) const override {
        const CFMessageReader in(body.data(), body.size());
        const std::string size = ", " + std::to_string(body.size()) + " bytes";
        if (in.is(21, 20))
            return "(21,20) item " + std::to_string(in.u32(10)) + " at " + std::to_string(in.u16(14)) + size;
        if (in.is(21, 21)) return "(21,21) at " + std::to_string(in.u16(10)) + size;
        if (in.is(21, 46))
            return "(21,46) pet " + std::to_string(in.u16(10)) + " type " + std::to_string(in.u32(12)) + " position " +
                   std::to_string(in.u8(20)) + size;
        // Both messages have a type byte at 10 and a 32-bit value at 11, so they share one form;
        // their size is not part of the line.
        if (in.is(21, 85) || in.is(21, 86))
            return "(21," + std::to_string(in.id()) + ") type " + std::to_string(in.u8(10)) + " value " +
                   std::to_string(in.u32(11));
        if (in.is(21, 17))
            return "(21,17) result " + std::to_string(in.u32(10)) + " operation " + std::to_string(in.u32(14)) + size;
        return "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")" + size;
    }
    // Static, so that the lambdas given to change(), which capture nothing, can call it. Fields
    // other than the type and position stay zero.
    static SItemInfoToClient item(std::uint32_t type, std::uint16_t position) {
        SItemInfoToClient i{};
        i.itemType = type;
        i.position = position;
        return i;
    }
};

TEST_F(ItemRequestsTest, ABagItemWithAPriceSellsForItsSilver) {
    play();
    sell(102);
    // The stone brings 100 silver, 20000 to 20100. Its removal is pushed before the money, and the
    // result closes the sequence.
    EXPECT_THAT(next(3), ElementsAre("(21,21) at 102, 12 bytes", "(21,85) type 0 value 20100",
                                     "(21,17) result 0 operation 6, 18 bytes"));
    sell(102);
    EXPECT_EQ(next(), "(21,17) result 1 operation 6, 18 bytes") << "it is gone";
    sell(100);
    EXPECT_EQ(next(), "(21,17) result 1 operation 6, 18 bytes");
    EXPECT_TRUE(logHas("sale refused: item 11400158 is not sold"));
    // The item is really in the list, but 196 lies outside the bag: 30 cells and 66 to buy reach
    // from 100 to 195 at most.
    change([](devserver::CharacterState& c) { c.items.push_back(item(11110003, 196)); });
    sell(196);
    EXPECT_EQ(next(), "(21,17) result 1 operation 6, 18 bytes");
    EXPECT_TRUE(logHas("sale refused: no bag item at 196"));
}

TEST_F(ItemRequestsTest, TheGiftBoxGivesItsSilverAndPillsThenGoes) {
    play();
    use(100);
    // The box gives 5000 silver and two pills. The pills go to 104 and 105 and not to the box's
    // own cell, because the box is removed only after its rewards are placed.
    EXPECT_THAT(next(5), ElementsAre("(21,85) type 0 value 25000", "(21,20) item 11400104 at 104, 39 bytes",
                                     "(21,20) item 11400104 at 105, 39 bytes", "(21,21) at 100, 12 bytes",
                                     "(21,17) result 0 operation 7, 18 bytes"));
    use(101);
    EXPECT_EQ(next(), "(21,17) result 1 operation 7, 18 bytes");
    EXPECT_TRUE(logHas("use refused: item 10010004 is not used"));
}

TEST_F(ItemRequestsTest, ABoxGivesEveryRewardOrOnlyTheFirstAndWantsItsRoom) {
    play();
    // 勇者宝箱 (main city 10) is box 2: 20000 silver, two lucky stones and a
    // jade, room for 3; 材料袋 is box 3, which gives only the first of its
    // rewards: five herbs.
    change([](devserver::CharacterState& c) {
        c.items.push_back(item(12300001, 110));
        c.items.push_back(item(12300002, 111));
    });
    use(110);
    EXPECT_EQ(next(), "(21,17) result 1 operation 7, 18 bytes");
    EXPECT_TRUE(logHas("use refused: it needs main-city level 10"));
    // Pills in every cell but the last two.
    change([](devserver::CharacterState& c) {
        // Raises the main city from level 1 (1001001) to level 10, so that only the lack of room
        // can refuse the box now.
        c.buildings.mainCity = 1001010;
        // Cells 104 to 127 are filled around the two boxes. With the four starting items, 28 of
        // the 30 cells are taken and only 128 and 129 are free, one short of the three rewards.
        for (std::uint16_t p = 104; p < 128; ++p)
            if (p != 110 && p != 111) c.items.push_back(item(11400104, p));
    });
    use(110);
    EXPECT_EQ(next(), "(21,17) result 3 operation 7, 18 bytes");
    EXPECT_TRUE(logHas("use refused: the bag has 2 free cells"));
    // Takes away the pill added last, the one at 127. That leaves exactly three free cells; the
    // box's own cell does not count towards them.
    change([](devserver::CharacterState& c) { c.items.pop_back(); });
    use(110);
    EXPECT_THAT(next(6), ElementsAre("(21,85) type 0 value 40000", "(21,20) item 11110003 at 127, 39 bytes",
                                     "(21,20) item 11110003 at 128, 39 bytes", "(21,20) item 10110004 at 129, 39 bytes",
                                     "(21,21) at 110, 12 bytes", "(21,17) result 0 operation 7, 18 bytes"));
    // Removing every pill also removes the starting one at 103, so the herbs below begin there and
    // run to 107.
    change([](devserver::CharacterState& c) {
        c.items.erase(std::remove_if(c.items.begin(), c.items.end(),
                                     [](const SItemInfoToClient& i) { return i.itemType == 11400104; }),
                      c.items.end());
    });
    use(111);
    EXPECT_THAT(next(7), ElementsAre("(21,20) item 11400101 at 103, 39 bytes", "(21,20) item 11400101 at 104, 39 bytes",
                                     "(21,20) item 11400101 at 105, 39 bytes", "(21,20) item 11400101 at 106, 39 bytes",
                                     "(21,20) item 11400101 at 107, 39 bytes", "(21,21) at 111, 12 bytes",
                                     "(21,17) result 0 operation 7, 18 bytes"));
}

TEST_F(ItemRequestsTest, ACouponInABoxIsLoggedAndSkipped) {
    play();
    // 首充大礼包 is box 4: 50 coupons, a middle lucky stone and a refined sword.
    change([](devserver::CharacterState& c) { c.items.push_back(item(11400131, 110)); });
    use(110);
    // The coupons cause no push and do not stop the box: the other two rewards still arrive and
    // the box is used up.
    EXPECT_THAT(next(4), ElementsAre("(21,20) item 11110004 at 104, 39 bytes", "(21,20) item 10014004 at 105, 39 bytes",
                                     "(21,21) at 110, 12 bytes", "(21,17) result 0 operation 7, 18 bytes"));
    EXPECT_TRUE(logHas("box 4: coupons are not given here"));
}

TEST_F(ItemRequestsTest, APetCardAddsItsPetUnderTheLowestFreeKeyWhileARoomIsFree) {
    play();
    change([](devserver::CharacterState& c) { c.items.push_back(item(12110002, 110)); });
    use(110);
    // The main character has key 0 and the starting pet key 1, so the new pet gets 2 and the room
    // of 3 is full. The second card below is refused for that reason.
    EXPECT_THAT(next(3), ElementsAre("(21,46) pet 2 type 3010002 position 0, 77 bytes", "(21,21) at 110, 12 bytes",
                                     "(21,17) result 0 operation 7, 18 bytes"));
    change([](devserver::CharacterState& c) { c.items.push_back(item(12110001, 110)); });
    use(110);
    EXPECT_EQ(next(), "(21,17) result 1 operation 7, 18 bytes");
    EXPECT_TRUE(logHas("use refused: the pets are full"));
}

TEST_F(ItemRequestsTest, ABagCellCostsTheNextPriceGiftGoldFirstUpToTheWarehousesLimit) {
    play();
    openCell();
    // The first cell costs 2 gold, taken from the gift gold: 100 becomes 98. The bought gold is
    // pushed too, although it stays at 50, and type 9 carries the number of cells bought.
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 98", "(21,86) type 2 value 50", "(21,85) type 9 value 1",
                                     "(21,17) result 0 operation 8, 18 bytes"));
    change([](devserver::CharacterState& c) {
        c.avatar.bagCellsBought = 5;
        // The sixth cell costs 32 gold, so 31 with no bought gold is exactly one short.
        c.account.giftGold = 31;
        c.account.boughtGold = 0;
    });
    openCell();
    EXPECT_EQ(next(), "(21,17) result 1 operation 8, 18 bytes");
    EXPECT_TRUE(logHas("bag cell purchase refused: it costs 32 gold"));
    change([](devserver::CharacterState& c) {
        // 66 is the last cell that can be bought. The gold is raised to 1000 so that the price
        // cannot be the reason for the refusal.
        c.avatar.bagCellsBought = 66;
        c.account.giftGold = 1000;
    });
    openCell();
    EXPECT_EQ(next(), "(21,17) result 1 operation 8, 18 bytes");
    EXPECT_TRUE(logHas("bag cell purchase refused: the warehouse sells no more cells"));
}

TEST_F(ItemRequestsTest, AChangeTheAccountsFileCannotKeepIsRefusedAndUndone) {
    play();
    std::filesystem::remove(accountsFile());
    // A folder in the file's place makes each save fail while the server runs on, so all three
    // kinds of request meet the same error.
    std::filesystem::create_directory(accountsFile());
    sell(102);
    EXPECT_EQ(next(), "(21,17) result 1 operation 6, 18 bytes");
    use(100);
    EXPECT_EQ(next(), "(21,17) result 1 operation 7, 18 bytes");
    openCell();
    EXPECT_EQ(next(), "(21,17) result 1 operation 8, 18 bytes");
    EXPECT_TRUE(logHas("bag cell purchase refused: the accounts file cannot be written"));
    // The folder is empty, so remove() can delete it, and saving works again.
    std::filesystem::remove(accountsFile());
    sell(102);
    EXPECT_THAT(next(3), ElementsAre("(21,21) at 102, 12 bytes", "(21,85) type 0 value 20100",
                                     "(21,17) result 0 operation 6, 18 bytes"))
        << "the silver and the stone were as before";
    // The price and the count are those of a first purchase, so the failed attempt neither took
    // gold nor counted as a cell.
    openCell();
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 98", "(21,86) type 2 value 50", "(21,85) type 9 value 1",
                                     "(21,17) result 0 operation 8, 18 bytes"));
}

}  // namespace
}  // namespace devtest
