/*
 * Checks the player data store behind m_data, from its zeroed start through adds, updates and
 * deletes to the reset at logout. Small builders in the unnamed namespace make zeroed records with
 * just the key and a telling field set. The tests add these to the store, call an update or
 * delete, then read the result back through the getters. Two table tests go down to byte level,
 * comparing whole records with an image built by expectedWrite, so a write to a neighbouring field
 * fails too. Tests count list sizes from zero, so they depend on m_data starting out empty.
 */
#include <gtest/gtest.h>

#include <array>

#include "StoreFixture.h"

namespace {

SItemInfoToClient item(std::uint32_t type, std::uint16_t position) {
    // The empty braces zero the whole record, which lets ItemChanges expect 0 for strengthen
    // levels and values it never set.
    SItemInfoToClient r{};
    r.itemType = type;
    r.position = position;
    return r;
}

// The key is what updateNPCInfo and deleteNPCInfo search by. The npcType only tells apart two
// entries that share a key.
SNPCStateInfoToClient pet(std::uint16_t key, std::uint32_t npcType) {
    SNPCStateInfoToClient r{};
    r.key = key;
    r.npcType = npcType;
    return r;
}

// The key byte selects the record for updates and deletes; missionId is an ordinary field that an
// update may change.
SMissionInfo mission(std::uint8_t key, std::uint32_t id) {
    SMissionInfo r{};
    r.key = key;
    r.missionId = id;
    return r;
}

SFriendInfoToClient friendInfo(std::uint8_t key, const char* name) {
    SFriendInfoToClient r{};
    r.key = key;
    // The name is written by setRecordText and read back in the tests with recordText, so the
    // tests compare text and not the raw field.
    setRecordText(r.name, name);
    return r;
}

TradeGoodInfo trade(std::uint8_t slot, std::uint32_t good) {
    TradeGoodInfo r{};
    // The goodsId is the same in all these records, so a lookup by it could not tell them apart.
    // The tests address trades by slot.
    r.goodsId = 1;
    r.slot = slot;
    r.good = good;
    return r;
}

// Both arguments matter as lookup keys: deleteDragonBallInfo searches by key, while
// updateDragonBallInfo searches by missionId.
SDragonballInfo ball(std::uint8_t key, std::uint32_t missionId) {
    SDragonballInfo r{};
    r.key = key;
    r.missionId = missionId;
    return r;
}

// The activityId identifies the record, and progress shows which of several records with that id
// the store kept.
SSpecialInfoToClient activity(std::uint32_t id, std::int32_t progress) {
    SSpecialInfoToClient r{};
    r.activityId = id;
    r.progress = progress;
    return r;
}

// The bytes a single-field update should leave: a record of 0 with the
// value's low `width` bytes at `offset`.
template <class Record>
std::vector<std::uint8_t> expectedWrite(std::size_t offset, std::size_t width, std::uint32_t value) {
    // The vector has the size of the record, so comparing it with bytesOf also compares lengths. A
    // width of 0 leaves all bytes zero, which is how the tables express "nothing was written".
    std::vector<std::uint8_t> bytes(sizeof(Record), 0);
    // Lowest byte first, as a little-endian machine stores it. With offset 56, width 2 and value
    // 0x12345678, byte 56 becomes 0x78 and byte 57 becomes 0x56. The width must not exceed 4,
    // because a shift of 32 or more on a 32-bit value is undefined, and offset + width must stay
    // within the record.
    for (std::size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

}  // namespace

using PlayerState = StoreFixture;

// Vectors are equal only if their lengths match, so these lines fix the record sizes (134, 13, 28
// and so on) as well as the zero content. Adding a field to one of these records means changing
// its number here and in the logout test.
TEST_F(PlayerState, StartsEmptyAndZero) {
    EXPECT_EQ(std::vector<std::uint8_t>(134, 0), bytesOf(m_data->getAvatarInfo()));
    EXPECT_EQ(std::vector<std::uint8_t>(13, 0), bytesOf(m_data->getAccountInfo()));
    EXPECT_EQ(std::vector<std::uint8_t>(28, 0), bytesOf(m_data->getAvatarCDInfo()));
    EXPECT_EQ(std::vector<std::uint8_t>(28, 0), bytesOf(m_data->getBuildingInfo()));
    EXPECT_EQ(std::vector<std::uint8_t>(761, 0), bytesOf(m_data->getBattleInfo()));
    EXPECT_EQ(std::vector<std::uint8_t>(31, 0), bytesOf(m_data->getBattleResult()));
    EXPECT_EQ(std::vector<std::uint8_t>(72, 0), bytesOf(m_data->getTeamBattleResult()));
    EXPECT_TRUE(m_data->getItemList().empty());
    EXPECT_TRUE(m_data->getNPCList().empty());
    EXPECT_TRUE(m_data->getNPCCompostList().empty());
    // This is an ASSERT because the next line dereferences the pointer. The billboard array exists
    // from the start, unlike the gateway address and the server timer, which start as null.
    ASSERT_NE(nullptr, m_data->getBillboardStrings());
    EXPECT_EQ(0u, m_data->getBillboardStrings()->count());
    EXPECT_EQ(nullptr, m_data->getGatewayIP());
    EXPECT_EQ(nullptr, m_data->getOpenServerTimer());
    // The count is an out parameter. It is asserted before the loop because it bounds the reads
    // through the returned pointer.
    int count = 0;
    const std::uint32_t* techs = m_data->getTechList(count);
    ASSERT_EQ(45, count);
    for (int i = 0; i < count; ++i) EXPECT_EQ(0u, techs[i]);
    EXPECT_FALSE(m_data->getGameDataLoaded());
}

// Changing what a getter returned must not reach the store. Callers have to use the add, set and
// update methods to change anything.
TEST_F(PlayerState, GettersHandOutCopies) {
    m_data->addItemInfo(item(101, 100));
    // The copy is altered in both ways that could leak back: an element is edited and the list is
    // lengthened. The store must still hold one item at position 100.
    auto items = m_data->getItemList();
    items[0].position = 150;
    items.push_back(item(102, 101));
    ASSERT_EQ(1u, m_data->getItemList().size());
    EXPECT_EQ(100, m_data->getItemList()[0].position);

    SAvatarInfoToClient avatar{};
    avatar.silver = 50;
    m_data->setAvatarInfo(avatar);
    auto copy = m_data->getAvatarInfo();
    copy.silver = 1;
    EXPECT_EQ(1u, copy.silver);
    EXPECT_EQ(50u, m_data->getAvatarInfo().silver);
}

TEST_F(PlayerState, RetainedObjectsAreHeldAndReplaced) {
    engine::RefPtr<engine::String> first = engine::String::create("10.0.0.1");
    engine::RefPtr<engine::String> second = engine::String::create("10.0.0.2");
    // Taken after the RefPtr has its hold, so the later checks measure only what the store adds or
    // drops, whatever count a new object begins with.
    const unsigned base = first->retainCount();

    // The setter takes one reference of its own, which keeps the object alive for the store after
    // the caller lets go.
    m_data->setGatewayIP(first.get());
    EXPECT_EQ(base + 1, first->retainCount());
    m_data->setGatewayIP(first.get());  // the same object: no change
    EXPECT_EQ(base + 1, first->retainCount());
    EXPECT_EQ(first.get(), m_data->getGatewayIP());
    EXPECT_EQ(base + 1, first->retainCount());  // the getter does not retain

    // Replacing the object gives back the store's reference to the old one, so the first count
    // returns to base.
    m_data->setGatewayIP(second.get());
    EXPECT_EQ(base, first->retainCount());
    EXPECT_EQ(second.get(), m_data->getGatewayIP());

    // The length 18 is the 17 characters of the time text plus its terminating zero.
    engine::RefPtr<engine::ByteBuffer> opened = engine::ByteBuffer::create("13:05:01:10:00:00", 18);
    m_data->setOpenServerTimer(opened.get());
    // The second string is now held as both gateway address and shop serial. The two settings are
    // independent and may share an object.
    m_data->set91ShopSerial(second.get());
    EXPECT_EQ(opened.get(), m_data->getOpenServerTimer());
    EXPECT_EQ(second.get(), m_data->get91ShopSerial());
}

// Runs one update per row against the same three items, at positions 100, 101 and 5, and checks
// all three afterwards, so side effects on the other items show up.
TEST_F(PlayerState, ItemChanges) {
    // Type 0 moves, 2 sets the strengthen level and 3 sets the value. A value too wide for its
    // field is cut: 0x10078 becomes position 0x78, which is 120, and 0x1207 becomes level 7.
    // Moving 100 onto the occupied 5 yields {5, 101, 100}, so no two items end up sharing a
    // position.
    struct Case {
        const char* what;
        std::uint16_t position;
        // Held as an int so that rows can carry numbers outside the named update types.
        int type;
        std::uint32_t value;
        // Positions, strengthen levels and values of the three items after.
        std::array<std::uint16_t, 3> positions;
        std::array<std::uint8_t, 3> levels;
        std::array<std::uint32_t, 3> values;
    } cases[] = {
        {"move onto a free position", 100, 0, 120, {120, 101, 5}, {0, 0, 0}, {0, 0, 0}},
        {"move onto a taken position swaps", 100, 0, 5, {5, 101, 100}, {0, 0, 0}, {0, 0, 0}},
        {"move onto its own position", 101, 0, 101, {100, 101, 5}, {0, 0, 0}, {0, 0, 0}},
        {"a move keeps the low 16 bits", 101, 0, 0x10078, {100, 120, 5}, {0, 0, 0}, {0, 0, 0}},
        {"strengthen takes the low byte", 101, 2, 0x1207, {100, 101, 5}, {0, 7, 0}, {0, 0, 0}},
        {"value", 5, 3, 0xDEADBEEF, {100, 101, 5}, {0, 0, 0}, {0, 0, 0xDEADBEEF}},
        {"type 1 changes nothing", 100, 1, 120, {100, 101, 5}, {0, 0, 0}, {0, 0, 0}},
        {"an unknown type changes nothing", 100, 4, 120, {100, 101, 5}, {0, 0, 0}, {0, 0, 0}},
        {"an unknown type changes nothing", 100, 255, 5, {100, 101, 5}, {0, 0, 0}, {0, 0, 0}},
        {"a position without an item", 102, 0, 5, {100, 101, 5}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the items and changes of the previous row would still be in the list, and
        // the count of 3 below would fail.
        m_data->clear();
        m_data->addItemInfo(item(11, 100));
        m_data->addItemInfo(item(12, 101));
        m_data->addItemInfo(item(13, 5));
        m_data->updateItemInfo(c.position, static_cast<eUPDATE_ITEM_DATA_TYPE>(c.type), c.value);
        const auto items = m_data->getItemList();
        ASSERT_EQ(3u, items.size());
        for (int i = 0; i < 3; ++i) {
            // The item types must still read 11, 12, 13 in that order. A swap therefore exchanges
            // the position values and leaves the entries where they are in the list.
            EXPECT_EQ(11u + i, items[i].itemType);
            EXPECT_EQ(c.positions[i], items[i].position) << "item " << i;
            EXPECT_EQ(c.levels[i], items[i].strengthenLevel) << "item " << i;
            EXPECT_EQ(c.values[i], items[i].value) << "item " << i;
        }
    }
}

// No records have been added here, so an unknown type has to be reported even if the key matches
// nothing.
TEST_F(PlayerState, UnknownUpdateTypesAreLogged) {
    // Has to exist before the calls, since the test reads their messages from it.
    LogCapture log;
    m_data->updateItemInfo(100, static_cast<eUPDATE_ITEM_DATA_TYPE>(9), 1);
    m_data->updateAvatarInfo(static_cast<eUPDATE_AVATAR_INFO_TYPE>(44), 1);
    m_data->updateAccountInfo(5, 1);
    m_data->updateAvatarCDInfo(static_cast<eUPDATE_AVATAR_CD_TYPE>(8), 1);
    m_data->updateBuildingInfo(static_cast<eBUILDING_DATA_TYPE>(8), 1);
    m_data->updateMailInfo(1, static_cast<eUPDATE_MAIL_DATA_TYPE>(0), 1);
    m_data->updateMissionInfo(1, static_cast<eUPDATE_MISSION_DATA_TYPE>(3), 1);
    m_data->updateNPCInfo(0, static_cast<eUPDATE_NPC_DATA_TYPE>(24), 1);
    m_data->updateTradeInfo(1, static_cast<eTradeUpdateType>(2), 1);
    // In the same order as the calls above, because line i of the log is searched for name i.
    const char* names[] = {"updateItemInfo",     "updateAvatarInfo",   "updateAccountInfo",
                           "updateAvatarCDInfo", "updateBuildingInfo", "updateMailInfo",
                           "updateMissionInfo",  "updateNPCInfo",      "updateTradeInfo"};
    // Exactly one line per call is expected. The ASSERT also protects the indexing in the loop
    // below.
    ASSERT_EQ(9u, log.lines().size());
    for (std::size_t i = 0; i < 9; ++i) EXPECT_NE(std::string::npos, log.lines()[i].find(names[i])) << names[i];
}

// For lists with duplicate keys, one delete removes the earliest entry and keeps the rest in
// order. Deleting a key that isn't there leaves the list alone.
TEST_F(PlayerState, DeletesActOnTheFirstMatchOnly) {
    m_data->addItemInfo(item(11, 100));
    m_data->addItemInfo(item(12, 100));
    m_data->addItemInfo(item(13, 101));
    // Items 11 and 12 both sit at position 100. Only 11 goes, so 12 moves up to index 0.
    m_data->deleteItemInfo(100);
    auto items = m_data->getItemList();
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(12u, items[0].itemType);
    m_data->deleteItemInfo(150);
    EXPECT_EQ(2u, m_data->getItemList().size());

    // Each list by its own key.
    m_data->addNPCStateInfo(pet(1, 501));
    m_data->addNPCStateInfo(pet(1, 502));
    // Both pets have key 1. The first, 501, is removed and 502 stays; key 9 matches nothing.
    m_data->deleteNPCInfo(1);
    m_data->deleteNPCInfo(9);
    ASSERT_EQ(1u, m_data->getNPCList().size());
    EXPECT_EQ(502u, m_data->getNPCList()[0].npcType);

    m_data->addMailInfo(mail(7));
    m_data->addMailInfo(mail(8));
    m_data->deleteMailInfo(7);
    m_data->deleteMailInfo(99);
    ASSERT_EQ(1u, m_data->getMailList().size());
    EXPECT_EQ(8u, m_data->getMailList()[0].mailId);

    m_data->addMissionInfo(mission(1, 100001));
    m_data->addMissionInfo(mission(1, 100002));
    // Both missions have key 1, so the one added first is removed and 100002 remains.
    m_data->deleteMissionInfo(1);
    m_data->deleteMissionInfo(2);
    ASSERT_EQ(1u, m_data->getMissionList().size());
    EXPECT_EQ(100002u, m_data->getMissionList()[0].missionId);

    m_data->addFriendInfo(friendInfo(3, "a"));
    m_data->addFriendInfo(friendInfo(4, "b"));
    m_data->deleteFriendInfo(4);
    m_data->deleteFriendInfo(5);
    ASSERT_EQ(1u, m_data->getFriendList().size());
    EXPECT_EQ("a", recordText(m_data->getFriendList()[0].name));

    m_data->addTradeInfo(trade(0, 1));
    m_data->addTradeInfo(trade(2, 2));
    m_data->addTradeInfo(trade(2, 3));
    // Two trades share slot 2. Good 2 was added first and is removed, which leaves good 3 at index
    // 1 behind the slot 0 trade.
    m_data->deleteTradeInfo(2);
    ASSERT_EQ(2u, m_data->getTradeList().size());
    EXPECT_EQ(3u, m_data->getTradeList()[1].good);

    // Dragon balls are deleted by their key byte.
    m_data->addDragonBallInfo(ball(1, 9001));
    // It has the same mission id as the ball before it, so a delete that searched by mission id
    // would take the wrong one.
    m_data->addDragonBallInfo(ball(2, 9001));
    m_data->deleteDragonBallInfo(2);
    ASSERT_EQ(1u, m_data->getDragonBallList().size());
    EXPECT_EQ(1, m_data->getDragonBallList()[0].key);

    m_data->addPetInfo(5);
    m_data->addPetInfo(6);
    m_data->addPetInfo(5);
    // The pet list holds plain numbers, here {5, 6, 5}. Removing one 5 from the front gives {6,
    // 5}; the later 5 survives.
    m_data->deletePetInfo(5);
    m_data->deletePetInfo(42);
    EXPECT_EQ((std::vector<std::uint32_t>{6, 5}), m_data->getPetList());
    m_data->clearPetInfo();
    EXPECT_TRUE(m_data->getPetList().empty());
}

// Pins which bytes each update type writes, so the enumeration values and the record layout can't
// drift apart unnoticed.
TEST_F(PlayerState, AvatarFieldsByUpdateType) {
    // The offsets mostly rise with the type, but 37 and 38 are crossed: 37 writes at 118 and 38 at
    // 114. The last field, type 43, starts at 130 and ends at 134, the size of the record. Bytes 0
    // to 37 and 92 to 96 are reached by no row.
    struct Case {
        int type;
        std::size_t offset;
        // The number of bytes written, which is also how far the value is cut: of 0x12345678,
        // width 1 keeps 0x78 and width 2 keeps 0x5678. A width of 0 means the record must stay all
        // zero.
        std::size_t width;
    } cases[] = {
        {0, 38, 4},
        {1, 42, 4},
        {2, 46, 4},
        {3, 50, 4},
        {4, 54, 1},
        {7, 55, 1},
        {8, 56, 2},
        {9, 58, 1},
        {11, 59, 1},
        {13, 60, 4},
        {14, 64, 4},
        {15, 68, 4},
        {16, 72, 4},
        {17, 76, 1},
        {18, 77, 2},
        {19, 79, 2},
        {20, 81, 2},
        {21, 83, 1},
        {22, 84, 4},
        {23, 88, 1},
        {24, 89, 1},
        {25, 90, 1},
        {26, 91, 1},
        {29, 97, 1},
        {30, 98, 4},
        {31, 102, 4},
        {32, 106, 4},
        {33, 110, 1},
        {34, 111, 1},
        {35, 112, 1},
        {36, 113, 1},
        {37, 118, 4},
        {38, 114, 4},
        {39, 122, 2},
        {40, 124, 1},
        {41, 125, 1},
        {42, 126, 4},
        {43, 130, 4},
        // Types that name no field.
        {5, 0, 0},
        {6, 0, 0},
        {10, 0, 0},
        {12, 0, 0},
        {27, 0, 0},
        {28, 0, 0},
        {44, 0, 0},
        {255, 0, 0},
        {-1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        // Back to zero for each row, since expectedWrite assumes that nothing but the one field
        // has been written.
        m_data->setAvatarInfo(SAvatarInfoToClient{});
        // The four bytes of this value all differ and none is zero, so a wrong width, offset or
        // byte order changes the comparison.
        m_data->updateAvatarInfo(static_cast<eUPDATE_AVATAR_INFO_TYPE>(c.type), 0x12345678);
        EXPECT_EQ(expectedWrite<SAvatarInfoToClient>(c.offset, c.width, 0x12345678), bytesOf(m_data->getAvatarInfo()));
    }
}

TEST_F(PlayerState, PetFieldsByUpdateType) {
    struct Case {
        int type;
        std::size_t offset;
        std::size_t width;  // 0: the type names no field
    };
    // These rows cover the single fields and the numbers that name none. The array fields, types 8
    // to 22, are appended below.
    std::vector<Case> cases = {
        {0, 2, 4},  {1, 6, 4},  {2, 10, 1},  {3, 11, 1}, {4, 12, 1}, {5, 13, 4},
        {6, 17, 4}, {7, 21, 4}, {23, 63, 4}, {24, 0, 0}, {-1, 0, 0}, {200, 0, 0},
    };
    // Types 8 to 11 write four bytes each at 25, 29, 33 and 37. The unsigned 4u matters: a signed,
    // non-constant expression would be a narrowing conversion to size_t inside braces, which does
    // not compile.
    for (int i = 0; i < 4; ++i) cases.push_back({8 + i, 25 + 4u * i, 4});   // skills
    // Types 12 to 17 fill bytes 41 to 52, two bytes each, directly after the skills.
    for (int i = 0; i < 6; ++i) cases.push_back({12 + i, 41 + 2u * i, 2});  // aptitudes
    // One fewer than the aptitudes: types 18 to 22 fill bytes 53 to 62, and type 23 follows at 63.
    // Type 22 is thus the last limit that can be updated.
    for (int i = 0; i < 5; ++i) cases.push_back({18 + i, 53 + 2u * i, 2});  // their limits
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        // Each case needs a list with just the two zeroed entries, because the checks below use
        // indexes 0 and 1.
        m_data->clear();
        m_data->addNPCStateInfo(SNPCStateInfoToClient{});  // key 0, the main character
        m_data->addNPCStateInfo(SNPCStateInfoToClient{});  // a second entry of key 0 stays as it is
        m_data->updateNPCInfo(0, static_cast<eUPDATE_NPC_DATA_TYPE>(c.type), 0x12345678);
        const auto pets = m_data->getNPCList();
        // The first entry with the key takes the write; the next check makes sure the search
        // stopped there.
        EXPECT_EQ(expectedWrite<SNPCStateInfoToClient>(c.offset, c.width, 0x12345678), bytesOf(pets[0]));
        EXPECT_EQ(std::vector<std::uint8_t>(67, 0), bytesOf(pets[1]));
    }

    // Type 22 is the speed aptitude limit; the SP limit stays.
    m_data->clear();
    auto p = pet(4, 1001);
    // A value other than 0 is set beforehand, so overwriting the SP limit would be noticed.
    p.aptitudeLimit[APTITUDE_SP] = 300;
    m_data->addNPCStateInfo(p);
    m_data->updateNPCInfo(4, UPDATE_NPC_SPEED_APTITUDE_LIMIT, 777);
    EXPECT_EQ(777, m_data->getNPCList()[0].aptitudeLimit[APTITUDE_SPEED]);
    EXPECT_EQ(300, m_data->getNPCList()[0].aptitudeLimit[APTITUDE_SP]);
    // No pet with the key: nothing changes.
    const auto before = bytesOf(m_data->getNPCList()[0]);
    // The list holds only key 4, so this update finds no pet.
    m_data->updateNPCInfo(5, UPDATE_NPC_LEVEL, 9);
    EXPECT_EQ(before, bytesOf(m_data->getNPCList()[0]));
}

// For the three flat records there is no key to search by; the type alone selects the field.
TEST_F(PlayerState, AccountCooldownAndBuildingUpdates) {
    m_data->updateAccountInfo(1, 11);
    m_data->updateAccountInfo(2, 22);
    // The VIP level keeps only the low part of the value: 0x105 is read back as 5.
    m_data->updateAccountInfo(3, 0x105);
    m_data->updateAccountInfo(4, 44);
    // Types 0 and 5 lie on either side of the valid range 1 to 4. The value 99 must not turn up in
    // the fields checked below.
    m_data->updateAccountInfo(0, 99);
    m_data->updateAccountInfo(5, 99);
    const auto account = m_data->getAccountInfo();
    EXPECT_EQ(11u, account.giftGold);
    EXPECT_EQ(22u, account.boughtGold);
    EXPECT_EQ(5, account.vipLevel);
    EXPECT_EQ(44u, account.recharged);

    // Types 2 to 7 are values 1 to 6; type 0 the arena cooldown.
    for (int type = 0; type <= 7; ++type)
        m_data->updateAvatarCDInfo(static_cast<eUPDATE_AVATAR_CD_TYPE>(type), 10 + type);
    {
        LogCapture log;
        m_data->updateAvatarCDInfo(static_cast<eUPDATE_AVATAR_CD_TYPE>(8), 999);
        m_data->updateAvatarCDInfo(static_cast<eUPDATE_AVATAR_CD_TYPE>(200), 999);
        m_data->updateAvatarCDInfo(UPDATE_AVATAR_CD_LEAVETIME, 999);
        // The message is compared letter by letter, so its spelling here has to match the store's
        // text exactly. It is the last line because the leave time update is the last call in this
        // block.
        EXPECT_EQ("Update AvaterCD: not define UPDATE_AVATAR_CD_LEAVETIME", log.lines().back());
    }
    // The loop sent 10 + type, so each number tells where it came from: 12 is type 2 and 17 is
    // type 7. The 11 sent for type 1 is expected in none of these fields.
    const auto cd = m_data->getAvatarCDInfo();
    EXPECT_EQ(10u, cd.arenaCooldown);  // not overwritten by the unknown types
    EXPECT_EQ(12u, cd.onlineGiftTime);
    EXPECT_EQ(13u, cd.collectCooldown);
    EXPECT_EQ(14u, cd.talismanGiftTime);
    EXPECT_EQ(15u, cd.chatFriendCooldown);
    EXPECT_EQ(16u, cd.resourceWarCooldown);
    EXPECT_EQ(17u, cd.spiritCooldown);

    const std::uint32_t values[] = {1001012, 2001003, 3001004, 4001005, 5001006, 6001007};
    // Types 0 to 5 go to the fields in the order checked below, from mainCity to refiningHouse.
    for (int type = 0; type < 6; ++type)
        m_data->updateBuildingInfo(static_cast<eBUILDING_DATA_TYPE>(type), values[type]);
    m_data->updateBuildingInfo(BUILDING_DATA_SPIRIT, 110013);
    // This and the two out-of-range types after it must leave the seven values alone. In
    // particular mainCity has to remain 1001012.
    m_data->updateBuildingInfo(BUILDING_DATA_NONE, 1);
    m_data->updateBuildingInfo(static_cast<eBUILDING_DATA_TYPE>(8), 1001099);  // not the main city
    m_data->updateBuildingInfo(static_cast<eBUILDING_DATA_TYPE>(-1), 1001099);
    const auto b = m_data->getBuildingInfo();
    EXPECT_EQ(1001012u, b.mainCity);
    EXPECT_EQ(2001003u, b.trainingHouse);
    EXPECT_EQ(3001004u, b.petRoom);
    EXPECT_EQ(4001005u, b.warehouse);
    EXPECT_EQ(5001006u, b.techRoom);
    EXPECT_EQ(6001007u, b.refiningHouse);
    EXPECT_EQ(110013u, b.spirit);
    // A level is the last three decimal digits of the building id: 1001012 gives 12 and 3001004
    // gives 4.
    EXPECT_EQ(12u, m_data->getMainCityLevel());
    EXPECT_EQ(4u, m_data->getPetRoomLevel());
    EXPECT_EQ(5u, m_data->getWarehouseLevel());
    EXPECT_EQ(6u, m_data->getTechRoomLevel());
    EXPECT_EQ(7u, m_data->getRefiningHouseLevel());
    // The highest level three digits can hold. It must come out whole and not run into the part of
    // the id before it.
    EXPECT_EQ(999u, GlobalData::getBuildingLevel(1001999));
}

// Covers the keyed lists, where an update changes the first record that matches and is dropped
// when there is none.
TEST_F(PlayerState, MailMissionFriendTradeAndDragonBallUpdates) {
    m_data->addMailInfo(mail(7));
    m_data->addMailInfo(mail(7));
    // The read mark is stored as 0 or 1, so 5 is read back as 1.
    m_data->updateMailInfo(7, UPDATE_MAIL_READ, 5);
    m_data->updateMailInfo(7, UPDATE_MAIL_ATTACHMENT_ITEM, 30001);
    m_data->updateMailInfo(7, UPDATE_MAIL_ATTACHMENT_COUNT, 3);
    m_data->updateMailInfo(8, UPDATE_MAIL_READ, 1);
    auto mails = m_data->getMailList();
    EXPECT_EQ(1, mails[0].read);
    EXPECT_EQ(30001u, mails[0].attachmentItem);
    EXPECT_EQ(3u, mails[0].attachmentCount);
    // The second mail has the same id, yet must equal a freshly built one byte for byte.
    EXPECT_EQ(std::vector<std::uint8_t>(bytesOf(mail(7))), bytesOf(mails[1]));
    m_data->updateMailInfo(7, UPDATE_MAIL_READ, 0);
    EXPECT_EQ(0, m_data->getMailList()[0].read);

    m_data->addMissionInfo(mission(2, 100001));
    m_data->updateMissionInfo(2, UPDATE_MISSION_PROGRESS, 4);
    // Cut to fit the field: 0x101 is read back as 1.
    m_data->updateMissionInfo(2, UPDATE_MISSION_STATE, 0x101);
    // Changes the mission id in place. The record is still found by its key, 2, which the update
    // does not touch.
    m_data->updateMissionInfo(2, UPDATE_MISSION_ID, 100002);
    m_data->updateMissionInfo(3, UPDATE_MISSION_PROGRESS, 99);
    auto missions = m_data->getMissionList();
    EXPECT_EQ(4u, missions[0].progress);
    EXPECT_EQ(1, missions[0].state);
    EXPECT_EQ(100002u, missions[0].missionId);

    m_data->addFriendInfo(friendInfo(3, "a"));
    // The level loses its high part, 0x10028 becoming 0x28, while the flag sets online to 1.
    m_data->updateFriendInfo(3, 0x10028, true);
    m_data->updateFriendInfo(4, 1, true);
    EXPECT_EQ(0x28, m_data->getFriendList()[0].level);
    EXPECT_EQ(1, m_data->getFriendList()[0].online);
    m_data->updateFriendInfo(3, 40, false);
    EXPECT_EQ(0, m_data->getFriendList()[0].online);

    m_data->addTradeInfo(trade(1, 5));
    m_data->updateTradeInfo(1, TRADE_UPDATE_PRICE, 120);
    m_data->updateTradeInfo(1, TRADE_UPDATE_TIME_LEFT, 3600000);
    // No trade is in slot 2, so the price of 120 in slot 1 must survive.
    m_data->updateTradeInfo(2, TRADE_UPDATE_PRICE, 1);
    EXPECT_EQ(120u, m_data->getTradeList()[0].price);
    EXPECT_EQ(3600000u, m_data->getTradeList()[0].timeLeft);

    // Matched by mission id, which also sets the key byte.
    m_data->addDragonBallInfo(ball(0, 9001));
    m_data->addDragonBallInfo(ball(0, 9002));
    // The arguments are key, mission id, count and state. Both balls start with key 0, so only the
    // mission id can pick the second one.
    m_data->updateDragonBallInfo(6, 9002, 3, 2);
    // Mission 9999 is unknown, so neither ball may take key 7.
    m_data->updateDragonBallInfo(7, 9999, 3, 2);
    const auto balls = m_data->getDragonBallList();
    EXPECT_EQ(bytesOf(ball(0, 9001)), bytesOf(balls[0]));
    EXPECT_EQ(6, balls[1].key);
    EXPECT_EQ(3u, balls[1].count);
    EXPECT_EQ(2, balls[1].state);
}

// The three methods treat a known id differently: addActivityInfo keeps the old record, while
// updateSpecialInfo and addOpenActivityInfo replace it.
TEST_F(PlayerState, ActivitiesKeepTheFirstRecordAndTheLatestTimes) {
    m_data->addActivityInfo(activity(4001, 1));
    m_data->addActivityInfo(activity(4001, 2));
    m_data->addActivityInfo(activity(9001, 3));
    ASSERT_EQ(2u, m_data->getActivityList().size());
    EXPECT_EQ(1, m_data->getActivityList()[0].progress);

    m_data->updateSpecialInfo(activity(9001, 7));
    // An update does not add: id 1234 is not in the list, so the size stays 2.
    m_data->updateSpecialInfo(activity(1234, 8));
    ASSERT_EQ(2u, m_data->getActivityList().size());
    EXPECT_EQ(7, m_data->getActivityList()[1].progress);

    SSpecialTimeToClient times{};
    times.activityId = 4001;
    setRecordText(times.startTime, "13:01:01:00:00:00");
    m_data->addOpenActivityInfo(times);
    setRecordText(times.startTime, "13:02:01:00:00:00");
    // The same activity id again, now with a later start. The entry is overwritten, so after 4002
    // is added the list has two entries, not three.
    m_data->addOpenActivityInfo(times);
    times.activityId = 4002;
    m_data->addOpenActivityInfo(times);
    const auto open = m_data->getOpenActivityList();
    ASSERT_EQ(2u, open.size());
    EXPECT_EQ("13:02:01:00:00:00", recordText(open[0].startTime));
}

TEST_F(PlayerState, TechList) {
    std::uint32_t all[45];
    // Index i holds 1000000 + (i + 1) * 1000 + 1, so index 0 is 1001001 and index 44 is 1045001.
    // The thousands part is thus always one above the index.
    for (int i = 0; i < 45; ++i) all[i] = 1000000 + (i + 1) * 1000 + 1;
    EXPECT_TRUE(m_data->setTechList(all, 45));
    EXPECT_EQ(1045001u, m_data->getTech(44));

    const std::uint32_t three[] = {7, 8, 9};
    // A shorter list replaces only the front. Indexes 0 to 2 change, and index 3 keeps 1004001
    // from the full list.
    EXPECT_TRUE(m_data->setTechList(three, 3));
    EXPECT_EQ(7u, m_data->getTech(0));
    EXPECT_EQ(9u, m_data->getTech(2));
    EXPECT_EQ(1004001u, m_data->getTech(3));

    // The array has only 45 elements, so a count of 46 has to be refused before anything is read.
    // Refusal leaves the stored values alone, as the 7 below shows.
    EXPECT_FALSE(m_data->setTechList(all, 46));
    EXPECT_FALSE(m_data->setTechList(all, -1));
    EXPECT_EQ(7u, m_data->getTech(0));

    // The index comes from the id itself: 1003002 has 3 in its thousands part, so it goes to index
    // 2, replacing the 9.
    m_data->updateTechInfo(1003002);
    EXPECT_EQ(1003002u, m_data->getTech(2));
    {
        LogCapture log;
        // The thousands part must be 1 to 45. Here it is 46, then 0, and the third id is negative.
        // Each is turned down with one log line.
        m_data->updateTechInfo(1046001);
        m_data->updateTechInfo(1000001);
        m_data->updateTechInfo(-1003002);
        EXPECT_EQ(3u, log.lines().size());
        EXPECT_EQ("Update Tech fail!!!", log.lines()[0]);
    }
    int count = 0;
    const std::uint32_t* list = m_data->getTechList(count);
    EXPECT_EQ(45, count);
    EXPECT_EQ(1003002u, list[2]);
    EXPECT_EQ(1045001u, list[44]);

    // Reading outside 0 to 44 gives 0, the same answer as an entry that was never set.
    EXPECT_EQ(0u, m_data->getTech(45));
    EXPECT_EQ(0u, m_data->getTech(-1));
    // The value comes first and the index second. Index 45 is one past the end; the next call uses
    // the lowest valid index.
    m_data->setTech(5, 45);
    m_data->setTech(5, 0);
    EXPECT_EQ(5u, m_data->getTech(0));
}

TEST_F(PlayerState, BattleRecord) {
    SPlayerBattleInfoToClient setup{};
    setup.side0.ownerId = 88;
    setup.side0.units[0].npcType = 1001;
    m_data->setBattleInfo(setup);
    // With ownerId left at 0 on side0, setBattleInfo ignores the whole record, so the earlier
    // setup with unit 1001 must still be there.
    SPlayerBattleInfoToClient ownerless{};
    ownerless.side0.units[0].npcType = 2002;
    m_data->setBattleInfo(ownerless);
    EXPECT_EQ(1001u, m_data->getBattleInfo().side0.units[0].npcType);

    SCOMMAND command{};
    command.type = BATTLE_COMMAND_SKILL;
    // The same command twice gives two entries, since the list is a sequence and does not drop
    // duplicates.
    m_data->addBattleCommand(command);
    m_data->addBattleCommand(command);
    EXPECT_EQ(2u, m_data->getBattleCommandList().size());
    MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN header;
    // The category and id are filled in when the message is constructed; the test sets only the
    // result.
    EXPECT_EQ(22, header.category);
    EXPECT_EQ(4, header.id);
    header.result = 1;
    m_data->setBattleResult(header);
    // Clears the commands alone. The battle result set just before must still be complete
    // afterwards.
    m_data->clearBattleCommand();
    EXPECT_TRUE(m_data->getBattleCommandList().empty());
    EXPECT_EQ(bytesOf(header), bytesOf(m_data->getBattleResult()));
}

// Everything of the account that logged out is gone; what belongs to the
// device, the account server's answer and the logout itself stays.
TEST_F(PlayerState, LogoutResetClearsThePreviousAccount) {
    engine::RefPtr<engine::String> gateway = engine::String::create("127.0.0.1");
    engine::RefPtr<engine::String> serial = engine::String::create("order-1");
    // Larger than 32 bits can hold, so storing the id in a narrower type would show when it is
    // read back.
    m_data->setAccountID(1234567890123LL);
    m_data->setGatewayIP(gateway.get());
    m_data->setGatewayPort(9000);
    m_data->setIgnoreCloseSocket(true);
    m_data->setSwitchAccount(true);
    m_data->set91ShopBuyID(10002);
    m_data->set91ShopSerial(serial.get());
    m_data->setDiscountMallOpened(true);

    // From here on come the values of the account itself. They are given contents that differ from
    // the start state where the checks after clear() need to see a change.
    m_data->setCanReconnect(true);
    m_data->setBattleEnterAreaID(3);
    m_data->setFunctionEnterID(4);
    m_data->setUnreadChatMsg(12);
    m_data->addNewItem(item(1, 100));
    m_data->setMovieShown(true);
    m_data->setServerGroup(2);
    m_data->setServerID(7);
    // Added through the returned pointer, which refers to the store's own array and not to a copy.
    m_data->getBillboardStrings()->addObject(engine::String::create("news"));
    SPlayerBattleInfoToClient setup{};
    // A nonzero owner is required, or setBattleInfo would ignore the record and the zero check
    // after the reset would prove nothing.
    setup.side0.ownerId = 1;
    m_data->setBattleInfo(setup);
    MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN header;
    // Even untouched, this header is not all zero, as it carries category 22 and id 4. The zero
    // bytes expected later must therefore come from the reset.
    m_data->setBattleResult(header);
    m_data->setTeamBattleResult(MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN_TEAMBATTLE());
    m_data->addBattleCommand(SCOMMAND{});
    m_data->setIsMainLineBattle(true);
    m_data->setTech(1001001, 0);
    m_data->setGameDataLoaded(true);
    m_data->setOpenServerTimer(engine::ByteBuffer::create("13:01:01:00:00:00", 18));
    SAvatarInfoToClient avatar{};
    avatar.silver = 1;
    m_data->setAvatarInfo(avatar);
    SPlayerAccountInfoToClient account{};
    account.vipLevel = 3;
    m_data->setAccountInfo(account);
    SAvatarCDInfoToClient cd{};
    cd.arenaCooldown = 30;
    m_data->setAvatarCDInfo(cd);
    SBuildingInfoToClient building{};
    building.mainCity = 1001010;
    m_data->setBuildingInfo(building);
    m_data->addFriendInfo(friendInfo(1, "f"));
    // Separate from the list filled by addNewItem above, so the reset has to empty both.
    m_data->addItemInfo(item(1, 100));
    m_data->addNPCStateInfo(pet(0, 1));
    m_data->addPetInfo(5);
    m_data->addMailInfo(mail(1));
    m_data->addMissionInfo(mission(1, 100001));
    m_data->addActivityInfo(activity(1, 1));
    m_data->addOpenActivityInfo(SSpecialTimeToClient{});
    m_data->addChatInfo(MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT{});
    m_data->addAthleticsInfo(sDaysBitAckListStrToClient{});
    m_data->addTradeInfo(trade(1, 1));
    m_data->addDragonBallInfo(ball(1, 1));
    m_data->setOnlineReward(true);
    m_data->setSymbolReward(true);
    m_data->setRndToBattle(true);

    m_data->clear();

    // Kept.
    EXPECT_EQ(1234567890123LL, m_data->getAccountID());
    EXPECT_EQ(gateway.get(), m_data->getGatewayIP());
    EXPECT_EQ(9000, m_data->getGatewayPort());
    EXPECT_TRUE(m_data->getIgnoreCloseSocket());
    EXPECT_TRUE(m_data->getSwitchAccount());
    EXPECT_EQ(10002u, m_data->get91ShopBuyID());
    // The pointer itself is compared, so the reset must keep the same object and not a copy of its
    // text.
    EXPECT_EQ(serial.get(), m_data->get91ShopSerial());
    EXPECT_TRUE(m_data->getDiscountMallOpened());

    // Reset.
    EXPECT_EQ(0u, m_data->getBattleEnterAreaID());
    EXPECT_EQ(0u, m_data->getFunctionEnterID());
    EXPECT_EQ(0, m_data->getUnreadChatMsg());
    EXPECT_TRUE(m_data->getNewItemList().empty());
    EXPECT_FALSE(m_data->getMovieShown());
    EXPECT_EQ(0, m_data->getServerGroup());
    EXPECT_EQ(0, m_data->getServerID());
    // The array is emptied but still there: the getter's result is dereferenced without a null
    // check.
    EXPECT_EQ(0u, m_data->getBillboardStrings()->count());
    // All 761 bytes are compared, so a reset that cleared only the owner or the units would fail.
    EXPECT_EQ(std::vector<std::uint8_t>(761, 0), bytesOf(m_data->getBattleInfo()));
    EXPECT_EQ(std::vector<std::uint8_t>(31, 0), bytesOf(m_data->getBattleResult()));
    EXPECT_EQ(std::vector<std::uint8_t>(72, 0), bytesOf(m_data->getTeamBattleResult()));
    EXPECT_TRUE(m_data->getBattleCommandList().empty());
    EXPECT_FALSE(m_data->getIsMainLineBattle());
    EXPECT_EQ(0u, m_data->getTech(0));
    EXPECT_FALSE(m_data->getGameDataLoaded());
    // The timer goes back to null, not to an empty buffer, which matches the start state.
    EXPECT_EQ(nullptr, m_data->getOpenServerTimer());
    EXPECT_EQ(std::vector<std::uint8_t>(134, 0), bytesOf(m_data->getAvatarInfo()));
    EXPECT_EQ(std::vector<std::uint8_t>(13, 0), bytesOf(m_data->getAccountInfo()));
    EXPECT_EQ(std::vector<std::uint8_t>(28, 0), bytesOf(m_data->getAvatarCDInfo()));
    EXPECT_EQ(std::vector<std::uint8_t>(28, 0), bytesOf(m_data->getBuildingInfo()));
    EXPECT_TRUE(m_data->getFriendList().empty());
    EXPECT_TRUE(m_data->getItemList().empty());
    EXPECT_TRUE(m_data->getNPCList().empty());
    EXPECT_TRUE(m_data->getPetList().empty());
    EXPECT_TRUE(m_data->getMailList().empty());
    EXPECT_TRUE(m_data->getMissionList().empty());
    EXPECT_TRUE(m_data->getActivityList().empty());
    EXPECT_TRUE(m_data->getOpenActivityList().empty());
    EXPECT_TRUE(m_data->getChatList().empty());
    EXPECT_TRUE(m_data->getAthleticsList().empty());
    EXPECT_TRUE(m_data->getTradeList().empty());
    EXPECT_TRUE(m_data->getDragonBallList().empty());
    EXPECT_FALSE(m_data->getOnlineReward());
    EXPECT_FALSE(m_data->getSymbolReward());
    EXPECT_FALSE(m_data->getRndToBattle());

    // The next account's records go into empty lists.
    m_data->addItemInfo(item(2, 100));
    EXPECT_EQ(1u, m_data->getItemList().size());
}
