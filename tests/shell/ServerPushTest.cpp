/*
 * Runs one table of server messages through two checks: a complete message must change the store
 * as described and post the expected notification, and a message that is too short must be logged
 * and dropped without effect. Small factories build the records, so the same call gives both the
 * bytes sent and the value expected back. Each table row carries its own preparation and
 * expectation as functions on the store, and both tests take their row by index. The table is also
 * built while the tests are being registered, before a fixture is set up, so rows reach the store
 * only through the pointer handed to those functions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Shell/SaveData.h"
#include "shell/PushFixture.h"

using coreframework::CFMessageWriter;

namespace {

// Sets a reserved byte and a value with four different bytes as well, so that the bytewise
// comparison notices a field that is lost, shifted or reversed on its way into the store.
SItemInfoToClient item(std::uint32_t type, std::uint16_t position) {
    SItemInfoToClient r{};
    r.itemType = type;
    r.position = position;
    r.reserved6[0] = 0xa5;
    r.strengthenLevel = 1;
    r.value = 0x01020304;
    return r;
}

// The key is what the change and removal messages use to find a pet. The remaining values are
// non-zero samples that a stored copy has to reproduce.
SNPCStateInfoToClient pet(std::uint16_t key, std::uint32_t type) {
    SNPCStateInfoToClient r{};
    r.key = key;
    r.npcType = type;
    r.level = 3;
    r.aptitude[APTITUDE_SPEED] = 77;
    r.timedStateLeft = 9000;
    return r;
}

// Only the key and the name vary. The removal message carries just the key byte, so two friends in
// one test need different keys.
SFriendInfoToClient buddy(std::uint8_t key, const char* name) {
    SFriendInfoToClient r{};
    r.key = key;
    setRecordText(r.name, name);
    r.level = 12;
    r.online = 1;
    return r;
}

// An attachment of 0 also gives a count of 0, so mail(7, 0) is a consistent mail without
// attachment, while mail(8, 12345678) carries five.
SMailInfoToClent mail(std::uint32_t id, std::uint32_t attachment) {
    SMailInfoToClent r{};
    r.mailId = id;
    r.type = 2;
    setRecordText(r.date, "13:05:01:10:00:00");
    r.attachmentItem = attachment;
    r.attachmentCount = attachment ? 5 : 0;
    setRecordText(r.body, "body");
    return r;
}

// The change and removal messages find a mission by this one-byte key, not by its mission id.
SMissionInfo mission(std::uint8_t key, std::uint32_t id) {
    SMissionInfo r{};
    r.key = key;
    r.missionId = id;
    r.progress = 2;
    r.kind = 1;
    return r;
}

// Takes all four fields, because the store may keep such a record, replace it or fill in a zeroed
// one, and the expectations have to spell out each form.
SDragonballInfo dragonBall(std::uint8_t key, std::uint32_t id, std::uint32_t count, std::uint8_t state) {
    SDragonballInfo r{};
    r.key = key;
    r.missionId = id;
    r.count = count;
    r.state = state;
    return r;
}

// The id identifies an activity in the store; progress and state differ between calls so that a
// test can tell which of two records with one id was kept.
SSpecialInfoToClient activity(std::uint32_t id, std::int32_t progress, std::uint8_t state) {
    SSpecialInfoToClient r{};
    r.activityId = id;
    r.progress = progress;
    r.state = state;
    return r;
}

// The times are fixed, so entries differ by id alone.
SSpecialTimeToClient activityTime(std::uint32_t id) {
    SSpecialTimeToClient r{};
    r.activityId = id;
    setRecordText(r.startTime, "13:05:01:00:00:00");
    setRecordText(r.endTime, "13:06:01:00:00:00");
    return r;
}

// The slot is the key by which a trade is changed or removed; goodsId is the same in each record
// built here.
TradeGoodInfo trade(std::uint8_t slot, std::uint32_t price) {
    TradeGoodInfo r{};
    r.goodsId = 1;
    r.slot = slot;
    r.good = 30000001;
    r.price = price;
    r.timeLeft = 3600000;
    return r;
}

// Actor and target are fixed. The type and id are enough to tell commands apart when the order of
// the list is checked.
SCOMMAND command(std::uint8_t type, std::uint32_t id) {
    SCOMMAND r{};
    r.type = type;
    r.id = id;
    r.actor = 1;
    r.target = 11;
    return r;
}

// The broadcast the push table sends: hero's announcement of type 1, object
// 20000001, two of it.
MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST broadcast() {
    // Starts from zeros and sets category and id in the record itself, because it is sent as a
    // complete message and not as the payload behind a separate header.
    MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST b{};
    b.category = 24;
    b.id = 3;
    b.announcementType = 1;
    setRecordText(b.playerName, "hero");
    b.objectId = 20000001;
    b.number = 2;
    return b;
}

template <class Record>
bool sameBytes(const Record& a, const Record& b) {
    // Compares the raw bytes, so reserved and unnamed fields count too. This suits records that
    // were zeroed on creation, as the factories do.
    return std::memcmp(&a, &b, sizeof(Record)) == 0;
}
template <class Record>
bool sameList(const std::vector<Record>& a, const std::vector<Record>& b) {
    // The sizes are compared first, which keeps the loop from reading past the end of the shorter
    // list. Order matters: the same records in another order are not equal.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameBytes(a[i], b[i])) return false;
    return true;
}

// A list message: the count byte at 10, then the records.
template <class Record>
Bytes list(std::uint8_t category, std::uint8_t id, const std::vector<Record>& records) {
    CFMessageWriter w(category, id);
    // The count is a single byte, so a list of more than 255 records would wrap: 256 would be sent
    // as 0.
    w.u8(static_cast<std::uint8_t>(records.size()));
    for (const Record& r : records) w.record(r);
    return w.data();
}

// One push of the server: the state it finds, its bytes, the change it makes
// and the notification it posts ("" none).
struct PushCase {
    const char* name;
    std::size_t bytes;  // the message's size, and the least it needs but for the list entries
    // Runs before the state is captured, so what it adds is not mistaken for an effect of the
    // push.
    std::function<void(GlobalData*)> prepare;
    Bytes message;
    // A failed ASSERT inside this function leaves only the function; the test goes on to compare
    // the notifications.
    std::function<void(GlobalData*)> expect;
    const char* notification;
    const char* object;
    std::size_t entry = 0;        // a list's entry size; its count is the byte at 10
    std::size_t shortLength = 0;  // a length the push refuses; the message's less one when 0
};

// Each row gives the name, the size without list entries, the preparation, the message, the
// expectation and the notification. The header takes 10 bytes, so a single record of 29 bytes
// gives 39, and a list starts at 11 because of its count byte. Local records are captured by
// value, since the functions run after this one has returned.
std::vector<PushCase> pushCases() {
    const auto nothing = [](GlobalData*) {};
    // Kept as one object, so the bytes sent and the bytes expected cannot drift apart.
    const SAvatarInfoToClient avatarRecord = [] {
        SAvatarInfoToClient r{};
        setRecordText(r.name, "hero");
        r.silver = 500;
        r.savedManualStep = 7;
        r.value130 = 0xdeadbeef;
        return r;
    }();
    const SBuildingInfoToClient buildings = [] {
        SBuildingInfoToClient r{};
        r.mainCity = 1001003;
        r.petRoom = 3001002;
        r.spirit = 9;
        return r;
    }();
    std::vector<PushCase> cases;

    // Size check by numbers: 11 + 2 * 29 = 69 bytes. A whole list fills the items but not the list
    // of new ones, and it posts nothing.
    cases.push_back({"item list (21,18)", 11, nothing,
                     list(21, 18, std::vector<SItemInfoToClient>{item(20000001, 100), item(20000002, 101)}),
                     [](GlobalData* d) {
                         EXPECT_TRUE(sameList(d->getItemList(), {item(20000001, 100), item(20000002, 101)}));
                         EXPECT_TRUE(d->getNewItemList().empty());
                     },
                     "", "", 29});
    // Changes arrive as a wider number than the field: 0x0107 ends up as 7, so only the low byte
    // is kept.
    cases.push_back({"item change (21,19)", 15, [](GlobalData* d) { d->addItemInfo(item(20000001, 100)); },
                     game(19).u16(100).u8(UPDATE_ITEM_STRENGTHEN).u16(0x0107).data(),
                     [](GlobalData* d) { EXPECT_EQ(d->getItemList().at(0).strengthenLevel, 7); }, "ITEMINFO", "1"});
    // In contrast to the list, a single addition is also entered among the new items.
    cases.push_back({"item added (21,20)", 39, nothing, withRecord(game(20), item(20000003, 102)),
                     [](GlobalData* d) {
                         EXPECT_TRUE(sameList(d->getItemList(), {item(20000003, 102)}));
                         EXPECT_TRUE(sameList(d->getNewItemList(), {item(20000003, 102)}));
                     },
                     "ITEMINFO", "2"});
    // The item is addressed by its position. Two are prepared, so that removing the wrong one or
    // both would show.
    cases.push_back({"item removed (21,21)", 12,
                     [](GlobalData* d) {
                         d->addItemInfo(item(20000001, 100));
                         d->addItemInfo(item(20000002, 101));
                     },
                     game(21).u16(101).data(),
                     [](GlobalData* d) { EXPECT_TRUE(sameList(d->getItemList(), {item(20000001, 100)})); }, "ITEMINFO",
                     "3"});
    cases.push_back({"pet list (21,45)", 11, nothing,
                     list(21, 45, std::vector<SNPCStateInfoToClient>{pet(0, 10001), pet(1, 10002)}),
                     [](GlobalData* d) {
                         EXPECT_TRUE(sameList(d->getNPCList(), {pet(0, 10001), pet(1, 10002)}));
                     },
                     "", "", 67});
    cases.push_back({"pet added (21,46)", 77, nothing, withRecord(game(46), pet(4, 10003)),
                     [](GlobalData* d) { EXPECT_TRUE(sameList(d->getNPCList(), {pet(4, 10003)})); }, "NPCINFO", "2"});
    // Only the low 16 bits are stored: 0x00010123 becomes 0x0123. The second check makes sure that
    // the neighbouring limit is not written along with it.
    cases.push_back({"pet change (21,47)", 17, [](GlobalData* d) { d->addNPCStateInfo(pet(5, 10001)); },
                     game(47).u16(5).u8(UPDATE_NPC_SPEED_APTITUDE_LIMIT).u32(0x00010123).data(),
                     [](GlobalData* d) {
                         EXPECT_EQ(d->getNPCList().at(0).aptitudeLimit[APTITUDE_SPEED], 0x0123);
                         EXPECT_EQ(d->getNPCList().at(0).aptitudeLimit[APTITUDE_SP], 0);
                     },
                     "NPCINFO", "1"});
    // Keys 5 and 6 sit at list positions 0 and 1, so treating the key as an index would not remove
    // the right pet.
    cases.push_back({"pet removed (21,48)", 12,
                     [](GlobalData* d) {
                         d->addNPCStateInfo(pet(5, 10001));
                         d->addNPCStateInfo(pet(6, 10002));
                     },
                     game(48).u16(5).data(),
                     [](GlobalData* d) { EXPECT_TRUE(sameList(d->getNPCList(), {pet(6, 10002)})); }, "NPCINFO", "3"});
    cases.push_back({"tech list (21,53)", 190, nothing,
                     [] {
                         CFMessageWriter w = game(53);
                         // Puts a different id in each slot: i = 0 gives 1001001 and i = 44 gives
                         // 1045001. With 45 ids of 4 bytes the message has 10 + 180 = 190 bytes
                         // and no count byte.
                         for (int i = 0; i < kTechListCount; ++i) w.u32(1000000 + (i + 1) * 1000 + 1);
                         return w.data();
                     }(),
                     [](GlobalData* d) {
                         EXPECT_EQ(d->getTech(0), 1001001u);
                         EXPECT_EQ(d->getTech(44), 1045001u);
                     },
                     "", ""});
    // The slot follows from the id: 1003002 belongs to the third group of a thousand and so lands
    // at index 2.
    cases.push_back({"tech added (21,54)", 14, nothing, game(54).u32(1003002).data(),
                     [](GlobalData* d) { EXPECT_EQ(d->getTech(2), 1003002u); }, "TECHINFO", "2"});
    // Works on the same slot as the addition and needs no earlier entry there; the two differ in
    // the object they post.
    cases.push_back({"tech change (21,55)", 14, nothing, game(55).u32(1003002).data(),
                     [](GlobalData* d) { EXPECT_EQ(d->getTech(2), 1003002u); }, "TECHINFO", "1"});
    cases.push_back({"buildings (21,58)", 38, nothing, withRecord(game(58), buildings),
                     [buildings](GlobalData* d) { EXPECT_TRUE(sameBytes(d->getBuildingInfo(), buildings)); }, "", ""});
    // The type byte picks the field and the four bytes after it are the new value, so the row
    // checks the one field it names.
    cases.push_back({"building change (21,59)", 15, nothing, game(59).u8(BUILDING_DATA_PET_ROOM).u32(3001004).data(),
                     [](GlobalData* d) { EXPECT_EQ(d->getBuildingInfo().petRoom, 3001004u); }, "BUILDINFO", "1"});
    // The server's opening time comes first, 17 characters and a terminator, followed by 9 bytes
    // that the row leaves at zero and then the character record.
    cases.push_back({"character (21,74)", 171, nothing,
                     game(74).text("13:05:01:10:20:30", 18).zeros(9).record(avatarRecord).data(),
                     [avatarRecord](GlobalData* d) {
                         ASSERT_NE(d->getOpenServerTimer(), nullptr);
                         const engine::ByteBuffer* time = d->getOpenServerTimer();
                         // The time is kept as raw bytes, terminator included, so the length has
                         // to be given explicitly to compare all 18.
                         EXPECT_EQ(std::string(reinterpret_cast<const char*>(time->bytes()), time->length()),
                                   std::string("13:05:01:10:20:30\0", 18));
                         EXPECT_TRUE(sameBytes(d->getAvatarInfo(), avatarRecord));
                     },
                     "", ""});
    cases.push_back({"account (21,75)", 23, nothing,
                     [] {
                         SPlayerAccountInfoToClient r{};
                         r.giftGold = 10;
                         r.boughtGold = 20;
                         r.vipLevel = 3;
                         r.recharged = 40;
                         return withRecord(game(75), r);
                     }(),
                     [](GlobalData* d) {
                         EXPECT_EQ(d->getAccountInfo().boughtGold, 20u);
                         EXPECT_EQ(d->getAccountInfo().recharged, 40u);
                     },
                     "", ""});
    cases.push_back({"cooldowns (21,76)", 38, nothing,
                     [] {
                         SAvatarCDInfoToClient r{};
                         r.arenaCooldown = 60;
                         r.spiritCooldown = 70;
                         return withRecord(game(76), r);
                     }(),
                     [](GlobalData* d) {
                         EXPECT_EQ(d->getAvatarCDInfo().arenaCooldown, 60u);
                         EXPECT_EQ(d->getAvatarCDInfo().spiritCooldown, 70u);
                     },
                     "", ""});
    cases.push_back({"friend list (21,77)", 11, nothing,
                     list(21, 77, std::vector<SFriendInfoToClient>{buddy(1, "a"), buddy(2, "b")}),
                     [](GlobalData* d) {
                         EXPECT_TRUE(sameList(d->getFriendList(), {buddy(1, "a"), buddy(2, "b")}));
                     },
                     "", "", 42});
    // One mail per message, without a count byte. It posts nothing, and with no attachment the
    // lookup in the item table cannot reject it.
    cases.push_back({"mail without attachment (21,78)", 285, nothing, withRecord(game(78), mail(7, 0)),
                     [](GlobalData* d) { EXPECT_TRUE(sameList(d->getMailList(), {mail(7, 0)})); }, "", ""});
    cases.push_back({"mission list (21,79)", 11, nothing,
                     list(21, 79, std::vector<SMissionInfo>{mission(1, 100001), mission(2, 100002)}),
                     [](GlobalData* d) {
                         EXPECT_TRUE(sameList(d->getMissionList(), {mission(1, 100001), mission(2, 100002)}));
                     },
                     "", "", 11});
    // Sends mission 2 twice and the unlisted mission 999 once. The later entry for 2 wins, 999
    // disappears, and each other known mission gets a zeroed record.
    cases.push_back(
        {"dragon-ball list (21,80)", 11, nothing,
         list(21, 80,
              std::vector<SDragonballInfo>{dragonBall(5, 2, 1, 0), dragonBall(6, 999, 1, 2), dragonBall(7, 2, 3, 2)}),
         [](GlobalData* d) {
             const std::vector<std::uint32_t> missions = d->getDragonBallMissionID();
             const std::vector<SDragonballInfo> stored = d->getDragonBallList();
             ASSERT_FALSE(missions.empty());
             ASSERT_EQ(stored.size(), missions.size());
             for (std::size_t i = 0; i < missions.size(); ++i) {
                 const SDragonballInfo expected =
                     missions[i] == 2 ? dragonBall(7, 2, 3, 2) : dragonBall(0, missions[i], 0, 0);
                 EXPECT_TRUE(sameBytes(stored[i], expected)) << "mission " << missions[i];
             }
         },
         "", "", 10});
    // Here the first of two entries with one id wins, the reverse of the dragon-ball list:
    // activity 4001 keeps progress 1 and the second entry is ignored.
    cases.push_back(
        {"activity list (21,81)", 11, nothing,
         list(21, 81,
              std::vector<SSpecialInfoToClient>{activity(4001, 1, 0), activity(4001, 2, 1), activity(9001, 3, 1)}),
         [](GlobalData* d) {
             EXPECT_TRUE(sameList(d->getActivityList(), {activity(4001, 1, 0), activity(9001, 3, 1)}));
         },
         "", "", 9});
    cases.push_back({"pet id (21,82)", 14, nothing, game(82).u32(30000005).data(),
                     [](GlobalData* d) { EXPECT_EQ(d->getPetList(), std::vector<std::uint32_t>{30000005}); }, "", ""});
    cases.push_back({"discount mall (21,83)", 11, nothing, game(83).u8(1).data(),
                     [](GlobalData* d) { EXPECT_TRUE(d->getDiscountMallOpened()); }, "", ""});
    // The header alone is the whole message, so the short form is 9 bytes long.
    cases.push_back({"end of login data (21,84)", 10, nothing, game(84).data(),
                     [](GlobalData* d) { EXPECT_TRUE(d->getGameDataLoaded()); }, "", ""});
    cases.push_back({"character change (21,85)", 15, nothing, game(85).u8(UPDATE_AVATAR_SILVER).u32(12345).data(),
                     [](GlobalData* d) { EXPECT_EQ(d->getAvatarInfo().silver, 12345u); }, "AVATAR_DATA", "1"});
    // The level keeps the low byte of the value: 0x105 is stored as 5.
    cases.push_back({"account change (21,86)", 15, nothing, game(86).u8(UPDATE_ACCOUNT_VIP_LEVEL).u32(0x105).data(),
                     [](GlobalData* d) { EXPECT_EQ(d->getAccountInfo().vipLevel, 5); }, "ACCOUNTINFO", "1"});
    cases.push_back({"cooldown change (21,87)", 15, nothing, game(87).u8(UPDATE_AVATAR_CD_COLLECT).u32(300).data(),
                     [](GlobalData* d) { EXPECT_EQ(d->getAvatarCDInfo().collectCooldown, 300u); }, "AVATARCD_DATA",
                     "1"});
    cases.push_back({"mail change (21,89)", 19, [](GlobalData* d) { d->addMailInfo(mail(7, 0)); },
                     game(89).u32(7).u8(UPDATE_MAIL_ATTACHMENT_COUNT).u32(9).data(),
                     [](GlobalData* d) { EXPECT_EQ(d->getMailList().at(0).attachmentCount, 9u); }, "MAILINFO", "1"});
    // Two single bytes come before the value, first the mission key and then the type of change,
    // which makes 10 + 1 + 1 + 4 = 16 bytes.
    cases.push_back({"mission change (21,90)", 16, [](GlobalData* d) { d->addMissionInfo(mission(2, 100002)); },
                     game(90).u8(2).u8(UPDATE_MISSION_PROGRESS).u32(8).data(),
                     [](GlobalData* d) { EXPECT_EQ(d->getMissionList().at(0).progress, 8u); }, "MISSIONINFO", "1"});
    // The record is found by its mission id 3 and then overwritten as a whole, key included: it
    // was prepared with key 0 and ends with key 4.
    cases.push_back({"dragon-ball change (21,91)", 20,
                     [](GlobalData* d) { d->addDragonBallInfo(dragonBall(0, 3, 0, 0)); },
                     game(91).u8(4).u32(3).u32(6).u8(2).data(),
                     [](GlobalData* d) { EXPECT_TRUE(sameList(d->getDragonBallList(), {dragonBall(4, 3, 6, 2)})); },
                     "DRAGONBALLINFO", "1"});
    cases.push_back({"friend added (21,92)", 52, nothing, withRecord(game(92), buddy(3, "c")),
                     [](GlobalData* d) { EXPECT_TRUE(sameList(d->getFriendList(), {buddy(3, "c")})); }, "FRIENDINFO",
                     "2"});
    // Uses an attachment that the item table does not know, since an added mail is stored without
    // that lookup.
    cases.push_back({"mail added (21,93)", 285, nothing, withRecord(game(93), mail(8, 12345678)),
                     [](GlobalData* d) { EXPECT_TRUE(sameList(d->getMailList(), {mail(8, 12345678)})); }, "MAILINFO",
                     "2"});
    cases.push_back({"mission added (21,94)", 21, nothing, withRecord(game(94), mission(3, 100003)),
                     [](GlobalData* d) { EXPECT_TRUE(sameList(d->getMissionList(), {mission(3, 100003)})); },
                     "MISSIONINFO", "2"});
    cases.push_back({"friend removed (21,96)", 11,
                     [](GlobalData* d) {
                         d->addFriendInfo(buddy(1, "a"));
                         d->addFriendInfo(buddy(2, "b"));
                     },
                     game(96).u8(1).data(),
                     [](GlobalData* d) { EXPECT_TRUE(sameList(d->getFriendList(), {buddy(2, "b")})); }, "FRIENDINFO",
                     "3"});
    // Mails are addressed by their four-byte id, whereas friends and missions need only a one-byte
    // key.
    cases.push_back({"mail removed (21,97)", 14, [](GlobalData* d) { d->addMailInfo(mail(7, 0)); },
                     game(97).u32(7).data(), [](GlobalData* d) { EXPECT_TRUE(d->getMailList().empty()); }, "MAILINFO",
                     "3"});
    cases.push_back({"mission removed (21,98)", 11, [](GlobalData* d) { d->addMissionInfo(mission(2, 100002)); },
                     game(98).u8(2).data(), [](GlobalData* d) { EXPECT_TRUE(d->getMissionList().empty()); },
                     "MISSIONINFO", "3"});

    // The record is the whole message and brings its own header, so the writer is started without
    // a category and id.
    cases.push_back({"chat (24,1)", 237, nothing,
                     [] {
                         MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT line;
                         setRecordText(line.senderName, "someone");
                         setRecordText(line.text, "hello");
                         return CFMessageWriter().record(line).data();
                     }(),
                     [](GlobalData* d) {
                         ASSERT_EQ(d->getChatList().size(), 1u);
                         EXPECT_EQ(recordText(d->getChatList()[0].text), "hello");
                         EXPECT_EQ(recordText(d->getChatList()[0].senderName), "someone");
                         EXPECT_EQ(d->getUnreadChatMsg(), 1);
                     },
                     "", ""});
    // Any text length is accepted, even without a terminator, so cutting off the last byte would
    // still leave a valid message. The short form is therefore 12 bytes, one less than the 13 that
    // come before the text.
    cases.push_back({"announcement (24,2)", 13 + 13, nothing,
                     CFMessageWriter(24, 2).u8(1).u8(0x11).u8(0x22).text("维护通知", 13).data(),
                     [](GlobalData* d) {
                         ASSERT_EQ(d->getBillboardStrings()->count(), 3u);
                         for (engine::Ref* line : *d->getBillboardStrings())
                             EXPECT_EQ(static_cast<engine::String*>(line)->getString(), "维护通知");
                         ASSERT_EQ(d->getChatList().size(), 1u);
                         const auto chat = d->getChatList()[0];
                         EXPECT_EQ(chat.channel, CHAT_CHANNEL_ANNOUNCEMENT);
                         EXPECT_EQ(recordText(chat.text), "维护通知");
                         EXPECT_EQ(recordText(chat.senderName), "");
                         EXPECT_EQ(d->getUnreadChatMsg(), 1);
                     },
                     "", "", 0, 12});
    // The expected text is asked from the store while the test runs, as it cannot be known when
    // the table is built. The billboard gets it once, not three times as with an announcement, and
    // the chat line is cut to 149 bytes.
    cases.push_back(
        {"broadcast (24,3)", 57, nothing, CFMessageWriter().record(broadcast()).data(),
         [](GlobalData* d) {
             const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST b = broadcast();
             const std::string text = d->getBillboardStringByType(b);
             ASSERT_EQ(d->getBillboardStrings()->count(), 1u);
             EXPECT_EQ(static_cast<engine::String*>(d->getBillboardStrings()->objectAtIndex(0))->getString(), text);
             ASSERT_EQ(d->getChatList().size(), 1u);
             EXPECT_EQ(d->getChatList()[0].channel, CHAT_CHANNEL_ANNOUNCEMENT);
             EXPECT_EQ(recordText(d->getChatList()[0].text), text.substr(0, 149));
             EXPECT_EQ(d->getUnreadChatMsg(), 1);
         },
         "", ""});
    // A second byte follows the count, so the fixed part is 12 bytes and the whole message 12 + 2
    // * 58 = 128.
    cases.push_back({"opened activities (30,1)", 12, nothing,
                     CFMessageWriter(30, 1).u8(2).u8(1).record(activityTime(4001)).record(activityTime(9001)).data(),
                     [](GlobalData* d) {
                         EXPECT_TRUE(sameList(d->getOpenActivityList(), {activityTime(4001), activityTime(9001)}));
                     },
                     "", "", 58});
    cases.push_back({"activity added (30,2)", 19, nothing, withRecord(CFMessageWriter(30, 2), activity(4001, 5, 1)),
                     [](GlobalData* d) { EXPECT_TRUE(sameList(d->getActivityList(), {activity(4001, 5, 1)})); },
                     "SPECIALDATA", "2"});
    // Sends the full record rather than a single field. The matching id replaces the stored entry,
    // so the list must still hold one activity afterwards.
    cases.push_back({"activity change (30,3)", 19, [](GlobalData* d) { d->addActivityInfo(activity(4001, 5, 1)); },
                     withRecord(CFMessageWriter(30, 3), activity(4001, 6, 2)),
                     [](GlobalData* d) { EXPECT_TRUE(sameList(d->getActivityList(), {activity(4001, 6, 2)})); },
                     "SPECIALDATA", "1"});
    cases.push_back({"trade added (32,11)", 53, nothing, withRecord(CFMessageWriter(32, 11), trade(2, 100)),
                     [](GlobalData* d) { EXPECT_TRUE(sameList(d->getTradeList(), {trade(2, 100)})); }, "", ""});
    // The first byte is the slot, matching the prepared trade, and the second says which field the
    // number belongs to. Trades post no notification, not even for single changes.
    cases.push_back({"trade change (32,12)", 16, [](GlobalData* d) { d->addTradeInfo(trade(2, 100)); },
                     CFMessageWriter(32, 12).u8(2).u8(TRADE_UPDATE_PRICE).u32(250).data(),
                     [](GlobalData* d) { EXPECT_EQ(d->getTradeList().at(0).price, 250u); }, "", ""});
    cases.push_back({"trade removed (32,13)", 11, [](GlobalData* d) { d->addTradeInfo(trade(2, 100)); },
                     CFMessageWriter(32, 13).u8(2).data(),
                     [](GlobalData* d) { EXPECT_TRUE(d->getTradeList().empty()); }, "", ""});
    // Checks one value at the start of a side and one inside its first unit, so a shift between
    // the two levels of the record would be noticed.
    cases.push_back({"battle setup (22,3)", 771, nothing,
                     [] {
                         SPlayerBattleInfoToClient r{};
                         r.side0.ownerId = 77;
                         r.side0.units[0].npcType = 10001;
                         return withRecord(CFMessageWriter(22, 3), r);
                     }(),
                     [](GlobalData* d) {
                         EXPECT_EQ(d->getBattleInfo().side0.ownerId, 77u);
                         EXPECT_EQ(d->getBattleInfo().side0.units[0].npcType, 10001u);
                     },
                     "", ""});
    // A result also ends the running fight: the command prepared here must be gone afterwards. The
    // last of the five numbers, 70, is the one checked, which fails if an earlier one is skipped.
    cases.push_back({"battle result (22,4)", 31, [](GlobalData* d) { d->addBattleCommand(command(1, 5)); },
                     CFMessageWriter(22, 4).u8(1).u32(10002).u32(0).u32(50).u32(60).u32(70).data(),
                     [](GlobalData* d) {
                         EXPECT_EQ(d->getBattleResult().result, 1);
                         EXPECT_EQ(d->getBattleResult().heroSoul, 70u);
                         EXPECT_TRUE(d->getBattleCommandList().empty());
                     },
                     "", ""});
    // Commands are appended, unlike the other lists, so the prepared one stays in front of the two
    // that arrive.
    cases.push_back(
        {"battle commands (22,5)", 11, [](GlobalData* d) { d->addBattleCommand(command(5, 0)); },
         list(22, 5, std::vector<SCOMMAND>{command(1, 101), command(2, 7)}),
         [](GlobalData* d) {
             EXPECT_TRUE(sameList(d->getBattleCommandList(), {command(5, 0), command(1, 101), command(2, 7)}));
         },
         "", "", 8});
    return cases;
}

class ServerPushTableTest : public PushTest, public ::testing::WithParamInterface<std::size_t> {
protected:
    const PushCase& theCase() {
        // Built once and then shared by the tests of a run, so the returned reference stays valid.
        // at() throws if the index lies outside the table.
        static const std::vector<PushCase> cases = pushCases();
        return cases.at(GetParam());
    }
};

TEST_P(ServerPushTableTest, ChangesTheStoreAndPostsAfterSingleChangesOnly) {
    const PushCase& c = theCase();
    SCOPED_TRACE(c.name);
    // The count is read from the message itself at offset 10, behind the header, and is used only
    // for rows that state an entry size.
    const std::size_t entries = c.entry ? c.message.at(10) : 0;
    ASSERT_TRUE(c.entry == 0 || entries > 0) << "a list case lists something";
    // Guards the row rather than the client: a record that changed its size would break the layout
    // without the store noticing. For two friends it expects 11 + 2 * 42 = 95 bytes.
    EXPECT_EQ(c.message.size(), c.bytes + entries * c.entry) << "message size";
    c.prepare(m_data);
    const std::string before = stateOf(m_data);
    push(c.message);
    // Catches a row whose preparation already meets its expectation, in which case the check below
    // would pass without the push doing anything.
    EXPECT_NE(stateOf(m_data), before) << "the push changed nothing";
    c.expect(m_data);
    const std::vector<Heard> expected =
        *c.notification ? std::vector<Heard>{{c.notification, c.object}} : std::vector<Heard>{};
    // Compares the whole list, so an extra or repeated notification fails as well as a missing
    // one.
    EXPECT_EQ(m_heard, expected);
}

// Uses the same rows with the end cut off. A list that lacks one byte of its last entry must be
// refused completely, not stored up to the last full entry, so the state has to be identical
// before and after.
TEST_P(ServerPushTableTest, AShortMessageIsLoggedAndDroppedWithoutChange) {
    const PushCase& c = theCase();
    SCOPED_TRACE(c.name);
    c.prepare(m_data);
    const std::string before = stateOf(m_data);
    // One byte less than the full message is enough for most rows; a row whose message has an open
    // end names its own length.
    const std::size_t length = c.shortLength ? c.shortLength : c.message.size() - 1;
    push(Bytes(c.message.begin(), c.message.begin() + static_cast<std::ptrdiff_t>(length)));
    EXPECT_EQ(stateOf(m_data), before);
    EXPECT_TRUE(m_heard.empty());
    EXPECT_TRUE(loggedContaining("dropped"));
    EXPECT_TRUE(dialogs().empty());
}

// Creates one test per row and index, so a new row is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(EveryPush, ServerPushTableTest, ::testing::Range<std::size_t>(0, pushCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = pushCases().at(info.param).name;
                             std::string out;
                             // Test names may not contain spaces or punctuation, so "item list
                             // (21,18)" becomes itemlist2118. The names must also stay distinct
                             // after this, which the category and id in them provide.
                             for (char ch : name)
                                 if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
                             return out;
                         });

}  // namespace
