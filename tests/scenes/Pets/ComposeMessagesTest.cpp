// The shared refining messages: the look-up's name field, the record read
// whole or not at all, and the list read within what the message holds.

#include <gmock/gmock.h>

#include <cstring>
#include <string>
#include <vector>

#include "Scenes/ComposeMessages.h"
#include "scenes/ScenesFixture.h"

namespace {

using coreframework::CFMessageReader;

// Builds the 10-byte head shared by these messages: category, id and eight zero bytes. The
// message's own fields follow it.
Body game(std::uint8_t category, std::uint8_t id) { return std::move(Body(category, id).zeros(8)); }

// The announced count and the entries written are separate, so a message can claim more than it
// holds. The head takes 13 bytes and each entry 52 (4 + 37 + 2 + 8 + 1), which makes 169 for
// three. The second entry has 0 in its first field, to be told apart as unused.
Bytes listOf(std::size_t announced, std::size_t entries) {
    Body body = game(21, 49).u8(static_cast<std::uint8_t>(announced)).u16(3);
    for (std::size_t i = 0; i < entries; ++i)
        body.u32(i == 1 ? 0 : 1)
            .text("主人" + std::to_string(i), 37)
            .u16(static_cast<std::uint16_t>(10 + i))
            .i64(static_cast<std::int64_t>(60000 * i))
            .u8(static_cast<std::uint8_t>(i % 9));
    return body.bytes();
}

TEST(ComposeMessages, TheLookUpCarriesAtMost36BytesOfTheNameAndItsEndingZero) {
    // Longer than the field, so the copy has to cut it: 36 bytes stay, and byte 37 is the zero.
    const std::string longName(40, 'x');
    const composemsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SEARCH_COMPOSE cut(longName);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&cut);
    EXPECT_EQ(bytes[0], 21);
    EXPECT_EQ(bytes[1], 41);
    EXPECT_EQ(std::string(cut.name), std::string(36, 'x'));
    EXPECT_EQ(cut.name[36], '\0');

    const composemsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SEARCH_COMPOSE own("云中客");
    const auto* ownBytes = reinterpret_cast<const std::uint8_t*>(&own);
    // Compares the whole struct, so the bytes behind a short name must match the field's padding
    // too.
    EXPECT_EQ(Bytes(ownBytes, ownBytes + sizeof own), game(21, 41).text("云中客", 37).bytes());
}

TEST(ComposeMessages, TheRecordIsCopiedWholeOrDropped) {
    Body record = game(21, 50).u32(1000001).i64(3600000);
    for (int seat = 0; seat < 8; ++seat) record.text(seat == 2 ? "" : "护法" + std::to_string(seat), 37);
    Bytes whole = record.bytes();
    // 10 bytes of head, 4 of formula id, 8 of time and eight seats of 37 make 318.
    ASSERT_EQ(whole.size(), 318u);
    // A seat filled to its last byte reads within its field.
    std::memset(whole.data() + 22 + 37 * 7, 'y', 37);

    MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO info;
    // Seat 7 now has no ending zero and is the last field, from byte 281 to 317. Its name must
    // stop after 37 bytes or it would run past the record.
    ASSERT_TRUE(composemsg::readComposeInfo(CFMessageReader(whole.data(), whole.size()), "Test", info));
    EXPECT_EQ(std::memcmp(&info, whole.data(), whole.size()), 0);
    EXPECT_EQ(info.formulaId, 1000001u);
    EXPECT_EQ(info.timeLeft, 3600000);
    EXPECT_EQ(composemsg::custodianName(info, 0), "护法0");
    EXPECT_EQ(composemsg::custodianName(info, 2), "");
    EXPECT_EQ(composemsg::custodianName(info, 7), std::string(37, 'y'));
    // There are eight seats, 0 to 7; an index past them gives an empty name.
    EXPECT_EQ(composemsg::custodianName(info, 8), "");

    MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO untouched;
    untouched.formulaId = 5;
    // One byte short is enough to refuse the record, and the target keeps its old value instead of
    // being half filled.
    EXPECT_FALSE(composemsg::readComposeInfo(CFMessageReader(whole.data(), whole.size() - 1), "Test", untouched));
    EXPECT_EQ(untouched.formulaId, 5u) << "a short record changes nothing";
    const Bytes other = game(21, 44).u32(0).u32(12).bytes();
    EXPECT_FALSE(composemsg::readComposeInfo(CFMessageReader(other.data(), other.size()), "Test", untouched));
}

TEST(ComposeMessages, TheListIsReadWithinItsLengthAndCutToAPage) {
    struct Case {
        const char* what;
        std::size_t announced, entries, trim;
        bool read;
        std::size_t kept;
    } cases[] = {
        {"empty", 0, 0, 0, true, 0},
        {"three", 3, 3, 0, true, 3},
        {"ten, of which a page", 10, 10, 0, true, 8},
        {"255 announced, two sent", 255, 2, 0, false, 0},
        {"one byte short", 3, 3, 1, false, 0},
        {"short of its head", 0, 0, 1, false, 0},
        {"a longer message", 2, 3, 0, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes body = listOf(c.announced, c.entries);
        // Trimming takes bytes from the end: the last entry loses its final byte, or, with no
        // entries, the head falls from 13 bytes to 12.
        body.resize(body.size() - c.trim);
        composemsg::ComposeListPage page;
        EXPECT_EQ(composemsg::readComposeList(CFMessageReader(body.data(), body.size()), "Test", page), c.read);
        // A refused list leaves no entries at all, even when its first ones had arrived whole.
        EXPECT_EQ(page.entries.size(), c.kept);
        if (!c.read || !c.kept) continue;
        // The count stays as announced: for ten entries it is 10, although only the page of eight
        // is kept.
        EXPECT_EQ(page.count, c.announced);
        EXPECT_EQ(page.pages, 3);
        EXPECT_EQ(recordText(page.entries[0].name), "主人0");
        EXPECT_EQ(page.entries[1].used, 0u);
        // With eight kept, the last is entry 7: level 17 and 420000 of time left.
        EXPECT_EQ(page.entries.back().level, 10 + c.kept - 1);
        EXPECT_EQ(page.entries.back().timeLeft, static_cast<std::int64_t>(60000 * (c.kept - 1)));
    }
}

}  // namespace
