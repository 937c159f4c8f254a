/*
 * Checks that server records decode from raw message bytes. The first tests copy hand-built bytes
 * straight into records and read text fields that may lack a terminator. The later ones go through
 * the reader, which compares the record or list with the bytes left in the message, fills the
 * output on success, and on failure logs the record's type and leaves the output as it was.
 */
#include <gtest/gtest.h>

#include "Data/BattleRecords.h"
#include "Data/ServerRecordReader.h"
#include "Data/ServerRecords.h"
#include "DataFixture.h"
#include "RecordBytes.h"

// Records are read in place from the wire: the unaligned fields must decode
// from the bytes the server puts at their offsets.
TEST(ServerRecords, UnalignedFieldsDecodeFromTheirOffsets) {
    // The fields get different values, so one read from a neighbour's offset shows up. The
    // writer's size must equal the record's, which as() checks.
    const auto avatar = ByteWriter(134)
                            .text(0, "Hero")
                            .u8(37, 4)
                            .u32(38, 123456789)
                            .u16(56, 0xBEEF)
                            .u16(77, 301)
                            .u16(79, 302)
                            .u16(81, 303)
                            .u32(92, 7)
                            .u16(122, 0x1234)
                            .u32(130, 0xCAFEBABE)
                            .as<SAvatarInfoToClient>();
    EXPECT_EQ("Hero", recordText(avatar.name));
    EXPECT_EQ(4, avatar.roleKind);
    EXPECT_EQ(123456789u, avatar.silver);
    EXPECT_EQ(0xBEEF, avatar.paidCollectsUsed);
    EXPECT_EQ(301, avatar.lowTalismans);
    EXPECT_EQ(302, avatar.middleTalismans);
    EXPECT_EQ(303, avatar.highTalismans);
    EXPECT_EQ(7u, avatar.savedManualStep);
    EXPECT_EQ(0x1234, avatar.fateHunter);
    EXPECT_EQ(0xCAFEBABEu, avatar.value130);

    const auto account =
        ByteWriter(13).u32(0, 10).u32(4, 20).u8(8, 3).u32(9, 0x01020304).as<SPlayerAccountInfoToClient>();
    EXPECT_EQ(10u, account.giftGold);
    EXPECT_EQ(20u, account.boughtGold);
    EXPECT_EQ(3, account.vipLevel);
    EXPECT_EQ(0x01020304u, account.recharged);

    // The arrays lie back to back: four 4-byte skills from 25 to 41, six 2-byte aptitudes to 53,
    // five 2-byte limits to 63, and a last 4-byte field that ends the 67 bytes.
    ByteWriter petBytes(67);
    petBytes.u16(0, 3).u32(2, 1001).u32(6, 42).u8(10, 2).u32(63, 800);
    for (int i = 0; i < 4; ++i) petBytes.u32(25 + 4 * i, 500 + i);
    for (int i = 0; i < 6; ++i) petBytes.u16(41 + 2 * i, 100 + i);
    for (int i = 0; i < 5; ++i) petBytes.u16(53 + 2 * i, 200 + i);
    const auto pet = petBytes.as<SNPCStateInfoToClient>();
    EXPECT_EQ(3, pet.key);
    EXPECT_EQ(1001u, pet.npcType);
    EXPECT_EQ(42u, pet.level);
    EXPECT_EQ(2, pet.formationPos);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(500u + i, pet.skill[i]);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(100 + i, pet.aptitude[i]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(200 + i, pet.aptitudeLimit[i]);
    EXPECT_EQ(800u, pet.timedStateLeft);

    // The good keeps its top bit when read: the whole 32-bit value is compared, with nothing
    // masked off. The speed limit at 41 takes the last two of the 43 bytes.
    const auto trade =
        ByteWriter(43).u64(0, 1).u8(8, 5).u32(9, 0x80000000u | 1001).u16(31, 9).u16(41, 11).as<TradeGoodInfo>();
    EXPECT_EQ(5, trade.slot);
    EXPECT_EQ(0x80000000u | 1001, trade.good);
    EXPECT_EQ(9, trade.aptitude[APTITUDE_PERCEPTION]);
    EXPECT_EQ(11, trade.aptitudeLimit[APTITUDE_SPEED]);

    // The id starts at the odd offset 1, so a padded layout would read it, and the target at 6,
    // from the wrong bytes.
    const auto command = ByteWriter(8).u8(0, 1).u32(1, 30001).u8(5, 2).u8(6, 19).u8(7, 1).as<SCOMMAND>();
    EXPECT_EQ(30001u, command.id);
    EXPECT_EQ(19, command.target);
}

TEST(ServerRecords, TextFieldsReadWithinTheirWidth) {
    SFriendInfoToClient full;
    std::memset(static_cast<void*>(&full), 'x', sizeof(full));  // no terminator anywhere
    EXPECT_EQ(std::string(37, 'x'), recordText(full.name));

    SFriendInfoToClient shortName{};
    setRecordText(shortName.name, "Ann");
    EXPECT_EQ("Ann", recordText(shortName.name));

    // Too long: cut to leave the terminator, the rest of the field 0.
    SFriendInfoToClient longName;
    // A fill of 'y' tells written bytes from untouched ones. Of the 50 letters 36 are kept, byte
    // 36 becomes 0, and the field after the 37-byte name still holds 'y'.
    std::memset(static_cast<void*>(&longName), 'y', sizeof(longName));
    setRecordText(longName.name, std::string(50, 'n'));
    EXPECT_EQ(std::string(36, 'n'), recordText(longName.name));
    EXPECT_EQ(0, longName.name[36]);
    EXPECT_EQ('y', static_cast<char>(longName.level & 0xff));  // the next field is untouched
}

TEST(ServerRecordReader, ReadsARecordOnlyWhenTheBodyHoldsIt) {
    // The item record takes 29 bytes, so from offset 10 it ends exactly at the message's 39. Its
    // type is at 10, its position at 14 and its level at 34.
    const auto message = ByteWriter(39).u8(0, 21).u8(1, 20).u32(10, 123).u16(14, 101).u8(34, 9).bytes();

    SItemInfoToClient item{};
    EXPECT_TRUE(serverrecord::read(coreframework::CFMessageReader(message.data(), message.size()), 10, item));
    EXPECT_EQ(123u, item.itemType);
    EXPECT_EQ(101, item.position);
    EXPECT_EQ(9, item.strengthenLevel);

    // In order: one byte too short, a start one byte too late, an empty message, an offset past
    // the end, and an offset so large that adding the record's size to it would wrap round to a
    // small number.
    struct Case {
        std::size_t length;
        std::size_t offset;
    } shortCases[] = {{38, 10}, {39, 11}, {0, 0}, {39, 40}, {39, SIZE_MAX}};
    for (const Case& c : shortCases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " offset " << c.offset);
        LogCapture log;
        SItemInfoToClient untouched{};
        // A value set beforehand shows that a refused read writes nothing to the output.
        untouched.itemType = 77;
        EXPECT_FALSE(serverrecord::read(coreframework::CFMessageReader(message.data(), c.length), c.offset, untouched));
        EXPECT_EQ(77u, untouched.itemType);
        ASSERT_EQ(1u, log.lines().size());
        EXPECT_NE(std::string::npos, log.lines()[0].find("SItemInfoToClient"));
    }

    // A reader made from a null buffer is refused like a short message, with one log line.
    LogCapture log;
    EXPECT_FALSE(serverrecord::read(coreframework::CFMessageReader(nullptr), 0, item));
    EXPECT_EQ(1u, log.lines().size());
}

TEST(ServerRecordReader, ReadsAListOnlyWhenTheBodyHoldsEveryRecord) {
    // Two missions from offset 11 of a list message.
    const auto message = ByteWriter(33).u8(10, 2).u8(11, 1).u32(12, 100001).u8(22, 2).u32(23, 100002).bytes();
    engine::RefPtr<engine::ByteBuffer> buffer = engine::ByteBuffer::create(message.data(), message.size());
    const coreframework::CFMessageReader in(buffer.get());

    std::vector<SMissionInfo> missions;
    EXPECT_TRUE(serverrecord::readList(in, 11, 2, missions));
    ASSERT_EQ(2u, missions.size());
    EXPECT_EQ(100001u, missions[0].missionId);
    EXPECT_EQ(100002u, missions[1].missionId);

    // A count of 0 succeeds and keeps the two missions already there, as the list is appended to
    // and not cleared first.
    EXPECT_TRUE(serverrecord::readList(in, 11, 0, missions));
    EXPECT_EQ(2u, missions.size());

    // A count the body cannot hold drops the whole list, appending nothing.
    for (std::size_t count : {std::size_t{3}, std::size_t{255}, SIZE_MAX}) {
        LogCapture log;
        EXPECT_FALSE(serverrecord::readList(in, 11, count, missions));
        EXPECT_EQ(2u, missions.size());
        EXPECT_TRUE(log.contains("SMissionInfo"));
    }
    LogCapture log;
    // Offset 34 lies past the 33 bytes, where an unsigned "length minus offset" would wrap to a
    // huge number of bytes left.
    EXPECT_FALSE(serverrecord::readList(in, 34, 1, missions));
    EXPECT_EQ(2u, missions.size());
}
