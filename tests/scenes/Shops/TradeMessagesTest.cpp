// The trading house's records: each request byte for byte as it is sent, and
// each reply read at its offsets at its size, its fields lost one byte short.
#include <gmock/gmock.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CoreFramework/CFMessageReader.h"
#include "Scenes/Shops/TradeMessages.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using coreframework::CFMessageReader;

// Copies the record as it lies in memory, padding included, so a field at a wrong offset or a gap
// between fields shows up as a difference. It suits plain records without pointers.
template <class Record>
Bytes bytesOf(const Record& record) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
    return Bytes(p, p + sizeof record);
}

// The ten bytes before every payload here: the kind 32, the message's id and eight zeros.
Bytes head(std::uint8_t id) { return {32, id, 0, 0, 0, 0, 0, 0, 0, 0}; }

// The left side is taken by value and extended, so the operands of the caller stay as they were.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Just the payload fields are set by hand; the first ten bytes come from the records' own
// construction and are compared too.
TEST(TradeMessages, RequestsGoOutByteForByte) {
    using namespace trademsg;
    struct Case {
        const char* name;
        Bytes sent;
        Bytes expected;
    };
    MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_LOOK_PET_LIST petPage;
    // Two different bytes make the order visible: 0x0102 must go out as 02 01.
    petPage.page = 0x0102;
    MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_LOOK_EGG_LIST eggPage;
    eggPage.page = 3;
    MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_LOOK_GOOD_DETAIL look;
    // Eight different bytes, so that a swapped or cut half of the id would show.
    look.goodsId = 0x0807060504030201ull;
    MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_SELL_PET sellPet;
    // 999999 is 0x0f423f and goes out as 3f 42 0f 00, followed by the pet's key in one byte and
    // the slot.
    sellPet.price = 999999;
    sellPet.petId = 7;
    sellPet.slot = 2;
    MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_SELL_EGG sellEgg;
    sellEgg.price = 10;
    // 0x0165 does not fit in one byte, which proves that a bag position takes two, unlike a pet's
    // key.
    sellEgg.position = 0x0165;
    sellEgg.slot = 4;
    MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_RESELL resell;
    resell.price = 600;
    resell.slot = 1;
    MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_CANCEL_SELL cancel;
    cancel.slot = 3;
    MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_BUY_GOOD buy;
    buy.goodsId = 41;
    MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_GET_GOOD get;
    get.slot = 0;
    const Case cases[] = {
        {"(32,0)", bytesOf(petPage), head(0) + Bytes{0x02, 0x01}},
        {"(32,1)", bytesOf(eggPage), head(1) + Bytes{3, 0}},
        {"(32,2)", bytesOf(look), head(2) + Bytes{1, 2, 3, 4, 5, 6, 7, 8}},
        {"(32,4)", bytesOf(sellPet), head(4) + Bytes{0x3f, 0x42, 0x0f, 0, 7, 2}},
        {"(32,5)", bytesOf(sellEgg), head(5) + Bytes{10, 0, 0, 0, 0x65, 0x01, 4}},
        {"(32,6)", bytesOf(resell), head(6) + Bytes{0x58, 0x02, 0, 0, 1}},
        {"(32,7)", bytesOf(cancel), head(7) + Bytes{3}},
        {"(32,8)", bytesOf(buy), head(8) + Bytes{41, 0, 0, 0, 0, 0, 0, 0}},
        {"(32,9)", bytesOf(get), head(9) + Bytes{0}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.sent, c.expected) << c.name;
}

TEST(TradeMessages, RepliesAreReadAtTheirSizeAndNotOneByteShort) {
    using namespace trademsg;
    Bytes page = head(15) + Bytes{2, 0};
    for (std::uint8_t i = 0; i < 6; ++i) {
        // Each offer differs from the one before in every field, so the sixth, read back below,
        // can be told from its neighbours: id 105, type 3010006, price 50.
        const TradeGoodToClient offer{100u + i, 0x80000000u | (3010001u + i), 10u * i};
        page = page + bytesOf(offer);
    }
    TradeGoodInfo good{};
    good.goodsId = 77;
    good.slot = 3;
    good.good = 12110001;
    good.price = 500;
    good.timeLeft = 86400000;
    // The last aptitude and the last maximum are set because they lie at the ends of their arrays:
    // a wrong array length or an added gap would move them.
    good.aptitude[5] = 900;
    good.aptitudeLimit[4] = 1300;
    const Bytes detail = head(16) + bytesOf(good);
    const Bytes result = head(10) + Bytes{2, 8};

    struct Case {
        const char* name;
        Bytes body;
        std::size_t size;
        std::function<void(const CFMessageReader&)> check;
    };
    const Case cases[] = {
        {"(32,14) and (32,15)", page, kListAckSize,
         [](const CFMessageReader& in) {
             EXPECT_EQ(in.u16(kPageCountAt), 2u);
             TradeGoodToClient last{};
             // Five records of 16 bytes precede the last one, so it starts 80 bytes after the
             // first.
             EXPECT_TRUE(in.record(kOffersAt + 5 * sizeof last, last));
             EXPECT_EQ(last.goodsId, 105u);
             EXPECT_TRUE(isPet(last.good));
             EXPECT_EQ(typeOf(last.good), 3010006u);
             EXPECT_EQ(last.price, 50u);
         }},
        {"(32,16)", detail, kDetailAckSize,
         [](const CFMessageReader& in) {
             TradeGoodInfo r{};
             EXPECT_TRUE(in.record(kDetailAt, r));
             EXPECT_EQ(r.goodsId, 77u);
             EXPECT_EQ(r.slot, 3u);
             EXPECT_FALSE(isPet(r.good));
             EXPECT_EQ(r.price, 500u);
             EXPECT_EQ(r.timeLeft, 86400000u);
             EXPECT_EQ(r.aptitude[5], 900u);
             EXPECT_EQ(r.aptitudeLimit[4], 1300u);
         }},
        {"(32,10)", result, kTradeResultSize,
         [](const CFMessageReader& in) {
             EXPECT_EQ(in.u8(kTradeResultAt), TRADE_RESULT_GOOD_GONE);
             EXPECT_EQ(in.u8(kTradeRequestAt), TRADE_REQUEST_BUY_GOOD);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sizes are 10 + 2 + 6 * 16 = 108 for a page, 10 + 43 = 53 for a detail and 10 + 2 =
        // 12 for a result. A wrong size ends the test here, before any field is read.
        ASSERT_EQ(c.body.size(), c.size);
        const CFMessageReader whole(c.body.data(), c.body.size());
        EXPECT_TRUE(whole.has(c.size));
        c.check(whole);
        // The same bytes under a length one less: the reader must go by the length it was given.
        const CFMessageReader cut(c.body.data(), c.body.size() - 1);
        EXPECT_FALSE(cut.has(c.size));
    }
}

// The type is not looked up in any table: an egg's number with the top bit set counts as a pet,
// and the bit alone is a pet of type 0. Taking the type clears just that bit, so 0xffffffff gives
// 0x7fffffff.
TEST(TradeMessages, TheTopBitMarksAPetWhateverTheRestSays) {
    struct Case {
        std::uint32_t good;
        bool pet;
        std::uint32_t type;
    } cases[] = {{12110001, false, 12110001},
                 {0x80000000u | 12110001, true, 12110001},
                 {0x80000000u, true, 0},
                 {0xffffffffu, true, 0x7fffffffu},
                 {0, false, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(trademsg::isPet(c.good), c.pet) << c.good;
        EXPECT_EQ(trademsg::typeOf(c.good), c.type) << c.good;
    }
}

}  // namespace
