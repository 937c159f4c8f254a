/*
 * Turns a raw message body into one line of readable text. A sorted table gives a known message
 * its key, protocol name, base length, the size of a repeated entry (0 for none) and a small
 * function that words its fields. describeMessage takes the key from the head, finds the row by
 * binary search and appends what that function returns. The functions read at fixed offsets: the
 * login stage's fields start at 2, the game's at 10, with bytes 2 to 9 passed over. Password
 * fields are mentioned but not printed, and texts taken from a body are quoted and escaped.
 */
#include "devserver/MessageCatalogue.h"

#include <algorithm>
#include <cstdio>

#include "Data/BattleModeRecords.h"
#include "Data/BattleRecords.h"
#include "Data/PlayerStateTypes.h"
#include "Data/ServerRecords.h"
#include "Shell/SaveData.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;

// One signed 64-bit parameter takes the 8-, 16- and 32-bit fields and the signed 64-bit ones
// without loss. Unsigned 64-bit ids are cast by their callers, and one of 2^63 or more then prints
// as a negative number.
std::string num(std::int64_t v) { return std::to_string(v); }

// Reads a fixed-width text field and escapes it, so that a quote or a line break sent by a peer
// cannot split or blur the described line.
std::string text(const CFMessageReader& in, std::size_t offset, std::size_t width) {
    return quotedText(in.text(offset, width));
}

// The empty string tells describeMessage to leave out the colon and the field part. It serves
// messages that are just a head, and also a few with fields that are not worded, such as
// kAvatarCdInfo with its 38 bytes.
std::string none(const CFMessageReader&) { return std::string(); }

// Shared by the login and the registration, which have the same 66-byte layout. The password lies
// between the account name and the channel at 52 and is deliberately not read. The channel fields
// are 7 bytes apart, and 59 + 7 = 66 ends the body.
std::string accountRequest(const CFMessageReader& in) {
    return "account " + text(in, 2, kAccountNameField) + ", password (not shown), channel " +
           text(in, 52, kChannelField) + ", child channel " + text(in, 59, kChannelField);
}
// The same two channel fields as in accountRequest, but directly after the head because there is
// no account or password yet: 2 + 7 = 9 and 9 + 7 = 16, the length in the table.
std::string quickRegister(const CFMessageReader& in) {
    return "channel " + text(in, 2, kChannelField) + ", child channel " + text(in, 9, kChannelField);
}
// This answer carries an account name and a password for the client. The password's presence is
// noted without its text, so a log of these lines does not hold it.
std::string quickRegisterResult(const CFMessageReader& in) {
    return "result " + num(in.u8(2)) + ", account " + text(in, 3, kAccountNameField) + ", password (not shown)";
}
// The login stage's one-byte result directly after the two-byte head. The game's messages need
// gameResult or wideResult instead, which read at 10; mixing them up would print a byte of the
// part that the game describers pass over.
std::string result(const CFMessageReader& in) { return "result " + num(in.u8(2)); }
std::string accountId(const CFMessageReader& in) { return "account id " + num(in.i64(2)); }
std::string listVersion(const CFMessageReader& in) { return "version " + num(in.u32(2)); }
// The address field fills the gap from 10 to 26, where the port starts; 26 + 2 = 28 is the whole
// message. A change of kGatewayAddressField would have to move the port's offset too.
std::string gatewayAddress(const CFMessageReader& in) {
    return "account id " + num(in.i64(2)) + ", gateway " + text(in, 10, kGatewayAddressField) + ", port " +
           num(in.u16(26));
}
// The count is a claim made by the body, so the loop also stops at the first entry that is not
// wholly present. A body that says 3 but holds two entries prints "count 3" followed by two
// servers, which makes the difference visible.
std::string serverList(const CFMessageReader& in) {
    const std::size_t count = in.u8(2);
    std::string line = "count " + num(count) + ", last " + num(in.u8(3));
    for (std::size_t i = 0; i < count && in.has(4 + i * sizeof(SServerInfo), sizeof(SServerInfo)); ++i) {
        // The struct's size is both the amount read and the step to the next entry, so SServerInfo
        // must have exactly the layout of the wire record; padding added to it would shift the
        // entries after the first.
        SServerInfo s{};
        in.record(4 + i * sizeof s, s);
        line += i ? "; " : ": ";
        line += "group " + num(s.groupID) + " id " + num(s.serverID) + " " + quotedText(recordText(s.name));
    }
    return line;
}
// Two 64-bit values, a byte and a 16-bit id stand at 2, 10, 18 and 19, so the id starts at an odd
// offset. Reading by offset through the reader avoids a cast to a struct with its own alignment.
std::string selectServer(const CFMessageReader& in) {
    return "account id " + num(in.i64(2)) + ", client version " + num(in.i64(10)) + ", group " + num(in.u8(18)) +
           ", server id " + num(in.u16(19));
}
std::string reason(const CFMessageReader& in) { return "reason " + num(in.u8(2)); }
std::string flag(const CFMessageReader& in) { return "flag " + num(in.u8(2)); }
// The name starts at 11, behind the one-byte create flag at 10, and runs to the end, which is why
// the table gives the length as 11 + kCharacterNameField.
std::string gatewayLoginResult(const CFMessageReader& in) {
    return "account id " + num(in.i64(2)) + ", create new " + num(in.u8(10)) + ", name " +
           text(in, 11, kCharacterNameField);
}
// The name's 37 bytes run from 11 to 47, so the starter pet's 32-bit id is at 48 and the message
// ends at 52.
std::string createPlayer(const CFMessageReader& in) {
    return "account id " + num(in.i64(2)) + ", head " + num(in.u8(10)) + ", name " + text(in, 11, kCharacterNameField) +
           ", starter pet " + num(in.u32(48));
}
std::string createPlayerResult(const CFMessageReader& in) {
    return "account id " + num(in.i64(2)) + ", result " + num(in.u8(10));
}
// Two text fields of 31 bytes each: 11 + 31 = 42 and 42 + 31 = 73. The byte at 10 is part of the
// message but is not worded here.
std::string configuration(const CFMessageReader& in) {
    return "model " + text(in, 11, kDeviceTextField) + ", carrier " + text(in, 42, kDeviceTextField);
}

// The pattern of the game's counted lists: a count byte at 10, then records from 11. Both the
// count and the bytes present limit the loop, so a short body yields the records it really holds,
// and a count of 0 yields just "count 0".
std::string itemList(const CFMessageReader& in) {
    const std::size_t count = in.u8(10);
    std::string line = "count " + num(count);
    for (std::size_t i = 0; i < count && in.has(11 + i * sizeof(SItemInfoToClient), sizeof(SItemInfoToClient)); ++i) {
        SItemInfoToClient item{};
        in.record(11 + i * sizeof item, item);
        // The separator is a colon before the first entry and a semicolon before later ones. The
        // std::string around the literal is needed because + cannot join two C strings.
        line += (i ? "; " : ": ") + std::string("item ") + num(item.itemType) + " at " + num(item.position);
    }
    return line;
}
// A single record without a count byte, so it starts at 10 where a list's first record starts at
// 11. Using the list's offset here would shift each field by one byte.
std::string addItem(const CFMessageReader& in) {
    SItemInfoToClient item{};
    in.record(10, item);
    return "item " + num(item.itemType) + " at " + num(item.position);
}
// Follows itemList's layout with the larger pet record. The key names the pet in later messages,
// so it is printed beside the type and level to let a reader follow one pet through a log.
std::string npcList(const CFMessageReader& in) {
    const std::size_t count = in.u8(10);
    std::string line = "count " + num(count);
    for (std::size_t i = 0; i < count && in.has(11 + i * sizeof(SNPCStateInfoToClient), sizeof(SNPCStateInfoToClient));
         ++i) {
        SNPCStateInfoToClient pet{};
        in.record(11 + i * sizeof pet, pet);
        line += (i ? "; " : ": ") + std::string("pet ") + num(pet.key) + " type " + num(pet.npcType) + " level " +
                num(pet.level);
    }
    return line;
}
// The action byte at 10 pushes the 32-bit charm to the unaligned offset 11, and 11 + 4 = 15 is the
// length in the table.
std::string catchPet(const CFMessageReader& in) { return "action " + num(in.u8(10)) + " charm " + num(in.u32(11)); }
std::string missionList(const CFMessageReader& in) {
    const std::size_t count = in.u8(10);
    std::string line = "count " + num(count);
    for (std::size_t i = 0; i < count && in.has(11 + i * sizeof(SMissionInfo), sizeof(SMissionInfo)); ++i) {
        SMissionInfo m{};
        in.record(11 + i * sizeof m, m);
        line += (i ? "; " : ": ") + std::string("mission ") + num(m.missionId) + " state " + num(m.state);
    }
    return line;
}
// For lists whose entries are not worded, such as the friend list and the trade list. It reads the
// count byte and does not compare it with the number of records that follow.
std::string count(const CFMessageReader& in) { return "count " + num(in.u8(10)); }
// The list has a fixed number of 32-bit slots and no count byte; a zero slot means not learnt. The
// table's 190 bytes leave 190 - 10 = 180 for the slots, which is 45 of 4 bytes.
std::string techList(const CFMessageReader& in) {
    int learnt = 0;
    // The comparison adds 1 for a non-zero slot and 0 otherwise, so the values themselves do not
    // reach the text.
    for (int i = 0; i < kTechListCount; ++i) learnt += in.u32(10 + 4 * i) != 0;
    return num(learnt) + " of " + num(kTechListCount) + " learnt";
}
// The record follows the first 10 bytes directly. The single-building push uses typeAndValue
// instead, so a change of one building is worded by type number and not by the names used here.
std::string buildingInfo(const CFMessageReader& in) {
    SBuildingInfoToClient b{};
    in.record(10, b);
    return "main city " + num(b.mainCity) + ", training " + num(b.trainingHouse) + ", pet room " + num(b.petRoom) +
           ", warehouse " + num(b.warehouse) + ", tech room " + num(b.techRoom) + ", refining " + num(b.refiningHouse) +
           ", spirit " + num(b.spirit);
}
// A text of 18 bytes comes first, at 10, and the avatar record starts at 37. The bytes from 28 to
// 36 lie between the two and are not printed, so the record's offset cannot be worked out from the
// text's width.
std::string avatarInfo(const CFMessageReader& in) {
    SAvatarInfoToClient a{};
    in.record(37, a);
    return "open since " + text(in, 10, 18) + ", name " + quotedText(recordText(a.name)) + ", role " + num(a.roleKind) +
           ", silver " + num(a.silver) + ", vigour " + num(a.vigour) + ", area " + num(a.currentArea);
}
// The counterpart of avatarInfo for the account-wide values. Its two gold balances are the ones
// that a bag cell purchase later changes through kUpdateAccount.
std::string accountInfo(const CFMessageReader& in) {
    SPlayerAccountInfoToClient a{};
    in.record(10, a);
    return "gift gold " + num(a.giftGold) + ", bought gold " + num(a.boughtGold) + ", vip " + num(a.vipLevel);
}
// Reads 32 bits where npcKey reads 16, because this message is 14 bytes long and the key messages
// are 12. The two print alike but cannot stand in for each other.
std::string petInfo(const CFMessageReader& in) { return "pet " + num(in.u32(10)); }
std::string gameFlag(const CFMessageReader& in) { return "flag " + num(in.u8(10)); }
std::string gameResult(const CFMessageReader& in) { return "result " + num(in.u8(10)); }
// Words the answers to item and pet requests alike. The order matches what answerItemRequest
// writes: the result first, at 10, then the operation at 14, which tells the client which of its
// requests is meant.
std::string handleResult(const CFMessageReader& in) {
    return "result " + num(in.u32(10)) + ", operation " + num(in.u32(14));
}
std::string playerName(const CFMessageReader& in) { return "name " + text(in, 10, kCharacterNameField); }
// The formula takes 32 bits, so the two 16-bit pet keys follow at 14 and 16 and the message ends
// at 18.
std::string composeNormal(const CFMessageReader& in) {
    return "formula " + num(in.u32(10)) + ", main pet " + num(in.u16(14)) + ", assistant pet " + num(in.u16(16));
}
// Here the first field is a 16-bit bag position and not a 32-bit formula, so the pet keys sit two
// bytes earlier than in composeNormal and the length is 16.
std::string compose(const CFMessageReader& in) {
    return "page at " + num(in.u16(10)) + ", main pet " + num(in.u16(12)) + ", assistant pet " + num(in.u16(14));
}
// A 16-bit page total stands between the count and the records, which moves the first record from
// the usual 11 to 13. The same 13 is the base length in the table.
std::string composeList(const CFMessageReader& in) {
    const std::size_t count = in.u8(10);
    std::string line = "count " + num(count) + ", pages " + num(in.u16(11));
    for (std::size_t i = 0; i < count && in.has(13 + i * sizeof(SNPCComposeToClient), sizeof(SNPCComposeToClient));
         ++i) {
        SNPCComposeToClient e{};
        in.record(13 + i * sizeof e, e);
        line += i ? "; " : ": ";
        line += quotedText(recordText(e.name)) + " level " + num(e.level) + " " + num(e.timeLeft) + " ms, " +
                num(e.guardianCount) + " custodians";
    }
    return line;
}
// The header holds a 32-bit formula and a signed 64-bit time, then eight name seats of 37 bytes
// from 22 on: 22 + 8 * 37 = 318, the whole message. Empty seats are left out, so the printed order
// keeps the seats' order but not their numbers.
std::string composeInfo(const CFMessageReader& in) {
    std::string line = "formula " + num(in.u32(10)) + ", " + num(in.i64(14)) + " ms left, custodians";
    int seated = 0;
    for (std::size_t seat = 0; seat < 8; ++seat) {
        // The step of 37 and kCharacterNameField describe the same field and must change together.
        // Seat 3, for example, starts at 22 + 37 * 3 = 133.
        const std::string name = in.text(22 + 37 * seat, kCharacterNameField);
        if (name.empty()) continue;
        // seated is raised as it is tested, so the first name gets a space and later ones a comma.
        // Using the seat number would put a comma first whenever seat 0 is empty.
        line += (seated++ ? ", " : " ") + quotedText(name);
    }
    return seated ? line : line + " none";
}
std::string building(const CFMessageReader& in) { return "building " + num(in.u8(10)); }
// The common form of the pushes that change one value of the avatar, the account, the cooldowns or
// the buildings. What a type number means depends on the message, so it is read together with the
// message name on the line.
std::string typeAndValue(const CFMessageReader& in) { return "type " + num(in.u8(10)) + ", value " + num(in.u32(11)); }
std::string rewardType(const CFMessageReader& in) { return "type " + num(in.u8(10)); }
// The result comes before the reward type, while the request worded by rewardType has the type at
// 10. The answer is therefore one byte longer, 12 against 11.
std::string rewardResult(const CFMessageReader& in) { return "result " + num(in.u8(10)) + ", type " + num(in.u8(11)); }
// A shop byte and three 16-bit fields, which start at the odd offsets 11, 13 and 15 and end at 17.
// The row and the index are separate fields and both are needed to tell which goods were asked
// for.
std::string buyItem(const CFMessageReader& in) {
    return "shop " + num(in.u8(10)) + ", row " + num(in.u16(11)) + ", index " + num(in.u16(13)) + ", count " +
           num(in.u16(15));
}
// The account name starts at 10 and the passwords fill the rest of the 85 bytes. One remark covers
// them, so that neither their text nor their length shows.
std::string modifyPassword(const CFMessageReader& in) {
    return "account " + text(in, 10, kAccountNameField) + ", passwords (not shown)";
}
// The answer to a password change carries a password field too, behind its result byte, so it gets
// the same treatment as the request.
std::string modifyPasswordAck(const CFMessageReader& in) {
    return "result " + num(in.u8(10)) + ", password (not shown)";
}
// A non-zero byte counts as paid. The ternary is wrapped in std::string so that the literal after
// it can be appended.
std::string collect(const CFMessageReader& in) { return std::string(in.u8(10) ? "paid" : "free") + " collect"; }
std::string playLuckEgg(const CFMessageReader& in) { return "egg " + num(in.u32(10)) + ", count " + num(in.u8(14)); }
// The chat window, the friend panel and the mailbox.
std::string chatRequest(const CFMessageReader& in) {
    // The receiver's name runs from 13 for 37 bytes, which puts the text at 50. The private flag
    // is at 12, and the receiver is printed whether or not it is set, so a public line may show an
    // empty name.
    return "length " + num(in.u16(10)) + ", private " + num(in.u8(12)) + ", to " + text(in, 13, kCharacterNameField) +
           ", text " + text(in, 50, kChatTextField);
}
std::string chatLine(const CFMessageReader& in) {
    // The server's form of a chat line is longer because it names the sender: 39 bytes from 10,
    // then the channel at 49, the receiver at 50 and the text at 50 + 37 = 87.
    return "from " + text(in, 10, 39) + ", channel " + num(in.u8(49)) + ", to " + text(in, 50, kCharacterNameField) +
           ", text " + text(in, 87, kChatTextField);
}
std::string announcement(const CFMessageReader& in) {
    // The text has no width of its own and runs to the end of the body. The length is unsigned, so
    // the comparison must come before the subtraction: for 12 bytes, 12 - 13 would become a huge
    // width instead of 0.
    return "flag " + num(in.u8(10)) + ", text " + text(in, 13, in.length() > 13 ? in.length() - 13 : 0);
}
std::string friendKey(const CFMessageReader& in) { return "friend " + num(in.u8(10)); }
std::string mailId(const CFMessageReader& in) { return "mail " + num(in.u32(10)); }
// The full record of one friend, as sent when a friend is added. Later messages name the friend by
// the one-byte key printed first here.
std::string friendRecord(const CFMessageReader& in) {
    SFriendInfoToClient f{};
    in.record(10, f);
    return "friend " + num(f.key) + " " + quotedText(recordText(f.name)) + " level " + num(f.level) + " online " +
           num(f.online);
}
// Entries are 4 bytes, read field by field without a struct: the key at +0, a 16-bit level at +1
// and the online byte at +3. Entry 1 therefore has its key at 15, its level at 16 and its online
// byte at 18.
std::string friendStates(const CFMessageReader& in) {
    const std::size_t count = in.u8(10);
    std::string line = "count " + num(static_cast<std::int64_t>(count));
    for (std::size_t i = 0; i < count && in.has(11 + 4 * i, 4); ++i)
        line += (i ? "; " : ": ") + std::string("friend ") + num(in.u8(11 + 4 * i)) + " level " +
                num(in.u16(12 + 4 * i)) + " online " + num(in.u8(14 + 4 * i));
    return line;
}
// Prints the attachment's item and count even when they are 0, so a mail without an attachment is
// recognisable by its zeros.
std::string mailRecord(const CFMessageReader& in) {
    SMailInfoToClent m{};
    in.record(10, m);
    return "mail " + num(m.mailId) + " type " + num(m.type) + ", attachment " + num(m.attachmentItem) + " x " +
           num(m.attachmentCount) + ", read " + num(m.read);
}
// Like typeAndValue, but with the 32-bit mail id in front, since a character has several mails.
// That moves the type to 14 and the value to 15 and gives 19 bytes.
std::string mailField(const CFMessageReader& in) {
    return "mail " + num(in.u32(10)) + ", type " + num(in.u8(14)) + ", value " + num(in.u32(15));
}

// Three 16-bit pet keys in the fixed order front, middle, back. The place in the message decides
// the battle position, so swapping two offsets would silently swap the wording.
std::string battlePositions(const CFMessageReader& in) {
    return "front " + num(in.u16(10)) + ", middle " + num(in.u16(12)) + ", back " + num(in.u16(14));
}

// VipScene.
std::string offer(const CFMessageReader& in) {
    // One layout serves both ways to pay, the text message and the vendor's order; both requests
    // are 28 bytes. The 7-byte channel fields follow the 32-bit offer: 14 + 7 = 21 and 21 + 7 =
    // 28.
    return "offer " + num(in.u32(10)) + ", channel " + text(in, 14, kChannelField) + ", child channel " +
           text(in, 21, kChannelField);
}
std::string payOrder(const CFMessageReader& in) {
    // The order number has a fixed field, and the rest from 61 to the end is a text of varying
    // length. As in announcement, the length is tested first so that the unsigned difference
    // cannot wrap.
    return "order " + text(in, 10, kPayOrderField) + ", then " +
           text(in, 61, in.length() > 61 ? in.length() - 61 : 0);
}
// The message text and the number to send it to are fixed fields at 10 and 81. The table's 97
// bytes leave 97 - 81 = 16 for the number.
std::string smsOrder(const CFMessageReader& in) {
    return "text " + text(in, 10, kSmsTextField) + ", to " + text(in, 81, kSmsNumberField);
}
std::string smsTail(const CFMessageReader& in) { return "ending " + text(in, 10, kSmsTailField); }
// The amount is read as signed, so a negative value prints with its minus sign and not as a number
// above four billion.
std::string rechargeResult(const CFMessageReader& in) {
    return "result " + num(in.u8(10)) + ", stones " + num(in.i32(11));
}
std::string tradeResult(const CFMessageReader& in) {
    return "result " + num(in.u8(10)) + ", request " + num(in.u8(11));
}
// The page number in this request is 16 bits wide, while composePage, for the list of refinings,
// reads 32; that is why their lengths are 12 and 14.
std::string tradePage(const CFMessageReader& in) { return "page " + num(in.u16(10)); }
// The id is unsigned and 64 bits wide, so it needs the cast before num. The other trade describers
// cast it the same way, which keeps one id's spelling equal from line to line.
std::string goodsId(const CFMessageReader& in) { return "goods id " + num(static_cast<std::int64_t>(in.u64(10))); }
std::string tradeSlot(const CFMessageReader& in) { return "slot " + num(in.u8(10)); }
// The pet's key takes one byte here, although most pet requests send it in 16 bits through npcKey.
// The slot follows at 15 and the message ends at 16.
std::string sellPet(const CFMessageReader& in) {
    return "price " + num(in.u32(10)) + ", pet " + num(in.u8(14)) + ", slot " + num(in.u8(15));
}
// The egg is named by its 16-bit bag position, which moves the slot to 16 and makes the message
// one byte longer than sellPet's.
std::string sellEgg(const CFMessageReader& in) {
    return "price " + num(in.u32(10)) + ", position " + num(in.u16(14)) + ", slot " + num(in.u8(16));
}
std::string resell(const CFMessageReader& in) { return "price " + num(in.u32(10)) + ", slot " + num(in.u8(14)); }
// Takes the record's offset as a parameter, so it does not fit the table's one-argument form;
// tradeGoodAt10 supplies the 10 for the messages that hold a single record.
std::string tradeGood(const CFMessageReader& in, std::size_t at) {
    TradeGoodInfo r{};
    in.record(at, r);
    return "goods id " + num(static_cast<std::int64_t>(r.goodsId)) + ", slot " + num(r.slot) + ", good " + num(r.good) +
           ", price " + num(r.price) + ", state " + num(r.timeLeft);
}
std::string tradeGoodAt10(const CFMessageReader& in) { return tradeGood(in, 10); }
std::string updateTrade(const CFMessageReader& in) {
    return "slot " + num(in.u8(10)) + ", type " + num(in.u8(11)) + ", value " + num(in.u32(12));
}
// The page has six fixed places of 16 bytes from 12 on, which makes 12 + 6 * 16 = 108 bytes and
// needs no count. In a place the id is at +0 and the price at +12; for the third place that is 44
// and 56. An id of 0 marks an empty place and is left out.
std::string tradePageAck(const CFMessageReader& in) {
    std::string line = "pages " + num(in.u16(10));
    for (std::size_t i = 0; i < 6; ++i) {
        const std::uint64_t id = in.u64(12 + 16 * i);
        if (id) line += "; good " + num(static_cast<std::int64_t>(id)) + " price " + num(in.u32(12 + 16 * i + 12));
    }
    return line;
}
// Serves the requests that need nothing but a pet, such as freeing or quick training, and also the
// push that deletes one. Their common length is 10 + 2 = 12.
std::string npcKey(const CFMessageReader& in) { return "pet " + num(in.u16(10)); }
std::string techValue(const CFMessageReader& in) { return "tech " + num(in.u32(10)); }
// The byte at 10 is printed as the choice of the 120 % training, before the pet. Because it is a
// single byte, the pet's 16-bit key starts at the odd offset 11.
std::string npcTrain(const CFMessageReader& in) {
    return "120 % " + num(in.u8(10)) + ", pet " + num(in.u16(11)) + ", units " + num(in.u8(13));
}
// The book and the pet are both 16-bit numbers next to each other, at 10 and 12. The first is a
// book and the second a pet key; the labels keep them apart.
std::string learnSkill(const CFMessageReader& in) {
    return "book " + num(in.u16(10)) + ", pet " + num(in.u16(12)) + ", slot " + num(in.u8(14));
}
// Words the sale, the use and the deletion push, which all hold one 16-bit position at 10. It is
// the same field that onSellItem and onUseItem read, so the position in a request can be matched
// with the one in the push that follows.
std::string itemPosition(const CFMessageReader& in) { return "position " + num(in.u16(10)); }
// The value is 16 bits wide, unlike the 32-bit value of updateNpc, so the message ends at 15 and
// not at 17. Reading four bytes here would go past the end.
std::string updateItem(const CFMessageReader& in) {
    return "position " + num(in.u16(10)) + ", type " + num(in.u8(12)) + ", value " + num(in.u16(13));
}
// A zero byte marks an unused place and is skipped, so 5, 0, 9 becomes "5 9". When nothing is left
// the word "none" keeps the sentence complete.
std::string bytePositions(const CFMessageReader& in, std::size_t from, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        if (const std::uint8_t p = in.u8(from + i)) out += (out.empty() ? "" : " ") + num(p);
    return out.empty() ? "none" : out;
}
// Two flags, where non-zero picks the first wording: 1 and 0 give "every lattice, paid in martial
// soul".
std::string refining(const CFMessageReader& in) {
    return std::string(in.u8(10) ? "every lattice" : "one stone") + ", paid in " +
           (in.u8(11) ? "silver" : "martial soul");
}
// The main stone's position is at 10 and twenty material positions fill 11 to 30. The table gives
// 32 bytes, so the one at 31 belongs to the message but is not printed.
std::string smelting(const CFMessageReader& in) {
    return "main stone at " + num(in.u8(10)) + ", materials " + bytePositions(in, 11, 20);
}
// Unlike the plain one-byte results, this one also tells where the stone is after the smelting, so
// it has 12 bytes and its own wording.
std::string smeltingResult(const CFMessageReader& in) {
    return "result " + num(in.u8(10)) + ", stone at " + num(in.u8(11));
}
std::string stoneMove(const CFMessageReader& in) { return "from " + num(in.u8(10)) + " to " + num(in.u8(11)); }
std::string stoneSlot(const CFMessageReader& in) { return "slot " + num(in.u8(10)); }
// Twenty one-byte positions from 10 to 29, with no main stone in front, so the scan starts one
// byte earlier than in smelting.
std::string stoneSale(const CFMessageReader& in) { return "positions " + bytePositions(in, 10, 20); }
// The pet is sent in 32 bits here, so the bag position follows at 14 and not at 12.
std::string equipItem(const CFMessageReader& in) {
    return "pet " + num(in.u32(10)) + ", bag position " + num(in.u16(14));
}
// The target comes first and the source second, the reverse of stoneMove. The labels follow the
// message's order and not the direction of the move.
std::string unequipItem(const CFMessageReader& in) {
    return "to bag position " + num(in.u16(10)) + ", from worn position " + num(in.u16(12));
}
// Three 16-bit item positions in a fixed order, the piece of equipment first and the two optional
// kinds of stone after it. They are printed as sent, zeros included.
std::string equipLevelup(const CFMessageReader& in) {
    return "position " + num(in.u16(10)) + ", lucky stone " + num(in.u16(12)) + ", protection stone " + num(in.u16(14));
}
// The middle field is a level and not a position, although it has the same width as its
// neighbours; the wording sets it directly after the target it belongs to.
std::string equipInherit(const CFMessageReader& in) {
    return "target " + num(in.u16(10)) + " to level " + num(in.u16(12)) + ", source " + num(in.u16(14));
}
// The one-byte code shifts the material's position to 13, so the message ends at 15.
std::string npcRefine(const CFMessageReader& in) {
    return "pet " + num(in.u16(10)) + ", code " + num(in.u8(12)) + ", material at " + num(in.u16(13));
}
std::string composePage(const CFMessageReader& in) { return "page " + num(in.u32(10)); }
std::string recover(const CFMessageReader& in) { return "HP " + num(in.u32(10)) + ", SP " + num(in.u32(14)); }
// Reads the same pet record as npcList, but alone and at 10. onUseItem builds its pet card's push
// from such a record, so the key printed here is the one that freeCardKey chose.
std::string addNpc(const CFMessageReader& in) {
    SNPCStateInfoToClient pet{};
    in.record(10, pet);
    return "pet " + num(pet.key) + ", npc type " + num(pet.npcType);
}

// The battle screen's.
std::string mapId(const CFMessageReader& in) { return "map " + num(in.u32(10)); }
std::string rotaryId(const CFMessageReader& in) { return "roulette " + num(in.u32(10)); }
std::string rouletteSlot(const CFMessageReader& in) { return "slot " + num(in.u8(10)); }
// Calls std::to_string directly on the signed 64-bit id, which gives the same text as num would.
std::string arenaOpponent(const CFMessageReader& in) { return "opponent " + std::to_string(in.i64(10)); }
// The count is printed as sent, while the loop follows the bytes present and stops when no whole
// entry is left, so a wrong count shows up as a mismatch. Entries are 48 bytes: the name at +8 for
// 37 bytes, the level at +45 and the rank at +46. For the second entry, at 59, these are 67, 104
// and 105.
std::string arenaLadder(const CFMessageReader& in) {
    std::string out = num(in.u8(10)) + " entries";
    for (std::size_t at = 11; in.has(at, sizeof(sDaysBitAckListStrToClient)); at += sizeof(sDaysBitAckListStrToClient))
        out +=
            ", rank " + num(in.u16(at + 46)) + " " + quotedText(in.text(at + 8, 37)) + " level " + num(in.u8(at + 45));
    return out;
}
// A 16-bit key, a type byte and a 32-bit value make 17 bytes. The wider value leaves room for
// large numbers such as experience.
std::string updateNpc(const CFMessageReader& in) {
    return "pet " + num(in.u16(10)) + ", type " + num(in.u8(12)) + ", value " + num(in.u32(13));
}
// A team has a fixed set of unit places, and an npcType of 0 marks an empty one, which is skipped.
// The two hp numbers are printed as a pair in the order in which the record stores them, so a unit
// reads like "HP 80/100".
std::string battleTeam(const SBattleTeamInfo& team) {
    std::string line = quotedText(recordText(team.ownerName));
    for (const SBattleUnitInfo& u : team.units)
        if (u.npcType != 0)
            line += " " + num(u.npcType) + " LV" + num(u.level) + " HP " + num(u.hp[0]) + "/" + num(u.hp[1]) +
                    " att " + num(u.attack) + " def " + num(u.defence);
    return line;
}
// Both teams travel in one record. The sides are numbered from 1 in the text although the fields
// are side0 and side1, and an owner id is printed for the first side alone.
std::string battleInfo(const CFMessageReader& in) {
    SPlayerBattleInfoToClient setup{};
    in.record(10, setup);
    return "side 1 " + num(static_cast<std::int64_t>(setup.side0.ownerId)) + " " + battleTeam(setup.side0) +
           "; side 2 " + battleTeam(setup.side1);
}
// One result byte pushes the five 32-bit values to 11, 15, 19, 23 and 27. The last one ends at 31.
std::string recordBegin(const CFMessageReader& in) {
    return "result " + num(in.u8(10)) + ", catch " + num(in.u32(11)) + ", item " + num(in.u32(15)) + ", exp " +
           num(in.u32(19)) + ", silver " + num(in.u32(23)) + ", souls " + num(in.u32(27));
}
// A command becomes four numbers joined by colons: type, id, actor and target. The short form
// keeps a battle with many commands on one bearable line.
std::string recordCommands(const CFMessageReader& in) {
    const std::size_t count = in.u8(10);
    std::string line = "count " + num(count);
    for (std::size_t i = 0; i < count && in.has(11 + i * sizeof(SCOMMAND), sizeof(SCOMMAND)); ++i) {
        SCOMMAND c{};
        in.record(11 + i * sizeof c, c);
        line += (i ? "; " : ": ") + num(c.type) + ":" + num(c.id) + ":" + num(c.actor) + ":" + num(c.target);
    }
    return line;
}

// The resource war's and the team lobby's fields.
std::string resWarInfoList(const CFMessageReader& in) {
    // Three one-byte fields form the filter and the page of the request, and 10 + 3 = 13 is its
    // length.
    return "type " + num(in.u8(10)) + ", area " + num(in.u8(11)) + ", page " + num(in.u8(12));
}
// The entries are found by the space left and not by the count at 10. The loop's condition uses (i
// + 1), so it tests where entry i ends, while the record is read from i, where it starts. With no
// entry the line ends after the header's three numbers.
std::string resWarInfoListAck(const CFMessageReader& in) {
    std::string line = "count " + num(in.u8(10)) + ", pages " + num(in.u8(11)) + ", same kind held " + num(in.u8(12));
    for (std::size_t i = 0; in.has(13 + (i + 1) * sizeof(SResourcesWarInfoToClient)); ++i) {
        SResourcesWarInfoToClient p{};
        in.record(13 + i * sizeof p, p);
        line += (i ? "; " : ": ") + num(p.resourcesId) + " held by " + num(static_cast<std::int64_t>(p.holderId)) +
                " " + quotedText(recordText(p.holderName));
    }
    return line;
}
std::string resWarInBattle(const CFMessageReader& in) {
    return "point " + num(in.u32(10)) + ", state " + num(in.u8(14));
}
std::string stageId(const CFMessageReader& in) { return "stage " + num(in.u32(10)); }
std::string teamId(const CFMessageReader& in) { return "team " + num(in.u32(10)); }
// The stage and the team are 32 bits each, which makes 18 bytes. joining and quitting use it as it
// is, and teamInBattle builds on it.
std::string stageAndTeam(const CFMessageReader& in) { return "stage " + num(in.u32(10)) + ", team " + num(in.u32(14)); }
// Appends the map at 18 to the stage and team already worded, so a change of stageAndTeam's text
// or offsets shows up here too.
std::string teamInBattle(const CFMessageReader& in) { return stageAndTeam(in) + ", map " + num(in.u32(18)); }
// The "/3" is fixed wording for a team's three places; only the number before it comes from the
// record. As in resWarInfoListAck, the loop runs over the bytes present and the count is printed
// beside the result.
std::string teamList(const CFMessageReader& in) {
    std::string line = "count " + num(in.u8(10));
    for (std::size_t i = 0; in.has(11 + (i + 1) * sizeof(STeamBriefInfo)); ++i) {
        STeamBriefInfo t{};
        in.record(11 + i * sizeof t, t);
        line += (i ? "; " : ": ") + num(t.teamId) + " " + quotedText(recordText(t.name)) + " " + num(t.memberCount) +
                "/3 order " + num(t.order);
    }
    return line;
}
// Words the member records from at to the end of the body. The offset is a parameter because the
// header in front differs: 17 bytes in createTeamAck, 16 in teamMembers. The text starts with its
// own colon, so a caller appends it directly, and without members it is empty.
std::string members(const CFMessageReader& in, std::size_t at) {
    std::string line;
    for (std::size_t i = 0; in.has(at + (i + 1) * sizeof(STeamMemberInfo)); ++i) {
        STeamMemberInfo m{};
        in.record(at + i * sizeof m, m);
        line += (i ? "; " : ": ") + quotedText(recordText(m.name)) + " LV" + num(m.level);
    }
    return line;
}
std::string createTeamAck(const CFMessageReader& in) {
    return "result " + num(in.u8(10)) + ", team " + num(in.u32(11)) + ", count " + num(in.u8(15)) + ", leader " +
           num(in.u8(16)) + members(in, 17);
}
// Reads the byte at 14 and passes over the four bytes before it. The 15-byte length ends with this
// flag.
std::string teamDismissed(const CFMessageReader& in) { return "by the leader " + num(in.u8(14)); }
std::string teamMembers(const CFMessageReader& in) {
    return "team " + num(in.u32(10)) + ", leader " + num(in.u8(14)) + ", count " + num(in.u8(15)) + members(in, 16);
}
std::string teamBrief(const CFMessageReader& in) {
    return "change " + num(in.u8(10)) + ", team " + num(in.u32(11)) + ", count " + num(in.u8(15)) + ", order " +
           num(in.u32(16)) + ", portrait " + num(in.u8(20)) + ", name " + text(in, 21, in.length() - 21);
}

// In (category, id) order.
std::string dragonBallUpdate(const CFMessageReader& in) {
    // The count is signed and the neighbouring task is not, so a negative count prints with its
    // sign. The slot's byte puts the task at 11 and the count at 15, and the state at 19 ends the
    // message.
    return "slot " + num(in.u8(10)) + ", task " + num(in.u32(11)) + ", count " + num(in.i32(15)) + ", state " +
           num(in.u8(19));
}
// Two header bytes, the count and a last-part flag, put the first record at 12. The count and the
// space left both limit the loop, with the end of entry i tested as 12 + (i + 1) * size.
std::string openedActivities(const CFMessageReader& in) {
    std::string line = "count " + num(in.u8(10)) + ", last " + num(in.u8(11));
    for (std::size_t i = 0; i < in.u8(10) && in.has(12 + (i + 1) * sizeof(SSpecialTimeToClient)); ++i) {
        SSpecialTimeToClient t{};
        in.record(12 + i * sizeof t, t);
        line += (i ? "; " : ": ") + num(t.activityId) + " " + quotedText(recordText(t.startTime)) + " to " +
                quotedText(recordText(t.endTime));
    }
    return line;
}
// Words a new activity and a changed one alike, since both carry the same record at 10. It reads
// three fields by offset and not through the struct, so a change of SSpecialInfoToClient's layout
// has to be repeated here.
std::string activityState(const CFMessageReader& in) {
    return "operation " + num(in.u32(10)) + ", progress " + num(in.i32(14)) + ", state " + num(in.u8(18));
}
std::string operationId(const CFMessageReader& in) { return "operation " + num(in.u32(10)); }
// The result is 32 bits wide here. A message listed with 14 bytes and a result needs this one, and
// one with 11 bytes needs gameResult, which would drop the upper bytes of a large value.
std::string wideResult(const CFMessageReader& in) { return "result " + num(in.u32(10)); }
std::string loginGift(const CFMessageReader& in) { return "gift " + num(in.u8(10)); }
std::string missionKey(const CFMessageReader& in) { return "slot " + num(in.u8(10)); }
// The mission is named by its one-byte slot, so the type stands at 11 and the value at 12.
// updateTrade has the same layout for a trade slot.
std::string missionUpdate(const CFMessageReader& in) {
    return "slot " + num(in.u8(10)) + ", type " + num(in.u8(11)) + ", value " + num(in.u32(12));
}
// Prints the slot and the mission number side by side, because the later update and deletion
// pushes name the slot alone.
std::string addMission(const CFMessageReader& in) {
    SMissionInfo m{};
    in.record(10, m);
    return "slot " + num(m.key) + ", mission " + num(m.missionId) + ", progress " + num(m.progress) + ", state " +
           num(m.state) + ", kind " + num(m.kind);
}
// The world boss's.
std::string bossType(const CFMessageReader& in) { return "boss " + num(in.u32(10)); }
// Five fixed places of 49 bytes start at 10: a 41-byte name, the damage at +41 and a second number
// at +45. Place 1 starts at 59, so its damage is at 100. A place with damage 0 counts as empty and
// is skipped. The places end at 10 + 5 * 49 = 255, where the player's own three numbers begin.
std::string hurtList(const CFMessageReader& in) {
    std::string line;
    for (std::size_t i = 0; i < 5; ++i) {
        const std::size_t at = 10 + 49 * i;
        if (in.u32(at + 41) == 0) continue;
        line += quotedText(in.text(at, 41)) + " " + num(in.u32(at + 41)) + " (" + num(in.u32(at + 45)) + "); ";
    }
    // Printed even when no place is filled, so the line is not empty. The entries before it end in
    // "; ", which is why nothing has to be put in between. 263 + 4 = 267 is the message's length.
    return line + "own place " + num(in.u32(255)) + ", damage " + num(in.u32(259)) + " (" + num(in.u32(263)) + ")";
}

// findMessage searches this table by halves, so the rows must ascend by key; a row put in the
// wrong place can make itself or others impossible to find, and nothing here checks the order. To
// add a message, place it by its key and give a describer whose offsets fit the length. The length
// counts the two-byte head, and for a list it covers the part before the first entry, as in 11 for
// a count at 10. An entry size of 1 stands for a trailing text of varying length.
const MessageSpec kCatalogue[] = {
    {msg::kLogin, "MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_LOGIN", 66, 0, accountRequest},
    {msg::kGatewayAddress, "MSG_CLIENT2ACCOUNT_LOGIN_ACCOUNT_NOTIFY_CLIENT_GATEWAY", 28, 0, gatewayAddress},
    {msg::kLoginRefused, "MSG_CLIENT2ACCOUNT_LOGIN_ACCOUNT_ACK_CLIENT_LOGIN", 3, 0, result},
    {msg::kLoginAccepted, "MSG_CLIENT2ACCOUNT_LOGIN_ACCOUNT_NOTIFY_CLIENT_LOGIN_SUCCESS", 10, 0, accountId},
    {msg::kRegister, "MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_REGISTER", 66, 0, accountRequest},
    {msg::kRegisterResult, "MSG_CLIENT2ACCOUNT_LOGIN_ACCOUNT_ACK_CLIENT_REGISTER", 3, 0, result},
    {msg::kQuickRegister, "MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_QUICK_REGISTER", 16, 0, quickRegister},
    {msg::kQuickRegisterResult, "MSG_CLIENT2ACCOUNT_LOGIN_ACCOUNT_ACK_CLIENT_QUICK_REGISTER", 53, 0,
     quickRegisterResult},
    {msg::kServerListRequest, "MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_SERVERLIST", 6, 0, listVersion},
    {msg::kServerListVersion, "MSG_CLIENT2ACCOUNT_LOGIN_ACCOUNT_ACK_CLIENT_SERVERLIST", 6, 0, listVersion},
    {msg::kServerList, "MSG_CLIENT2ACCOUNT_LOGIN_ACCOUNT_NOTIFY_CLIENT_SERVERLIST", 4, sizeof(SServerInfo), serverList},
    {msg::kSelectServer, "MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_NOTIFY_ACCOUNT_SELECT_SERVER", 21, 0, selectServer},
    {msg::kRefuse, "MSG_CLIENT2ACCOUNT_LOGIN_ACCOUNT_NOTIFY_CLIENT_REFUSE", 3, 0, reason},
    {msg::kRefreshServerList, "MSG_CLIENT2ACCOUNT_LOGIN_ACCOUNT_NOTIFY_CLIENT_REFRESH_SERVERLIST", 3, 0, flag},
    {msg::kLeave, "MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_NOTIFY_ACCOUNT_BEKICK", 2, 0, none},
    {msg::kGatewayLogin, "MSG_CLIENT2GATEWAY_LOGIN_CLIENT_NOTIFY_GATEWAY_LOGIN", 10, 0, accountId},
    {msg::kEnterGame, "MSG_CLIENT2GATEWAY_LOGIN_CLIENT_NOTIFY_GATEWAY_ENTERGAME", 2, 0, none},
    {msg::kGatewayLoginResult, "MSG_CLIENT2GATEWAY_LOGIN_GATEWAY_ACK_CLIENT_LOGIN", 11 + kCharacterNameField, 0,
     gatewayLoginResult},
    {msg::kCreatePlayer, "MSG_CLIENT2GATEWAY_LOGIN_CLIENT_REQUEST_GATEWAY_CREATE_PLAYER", 52, 0, createPlayer},
    {msg::kCreatePlayerResult, "MSG_CLIENT2GATEWAY_LOGIN_GATEWAY_ACK_CLIENT_CREATE_PLAYER", 11, 0, createPlayerResult},
    {msg::kHeartbeatAsk, "MSG_CLIENT2GATEWAY_HAERTBEAT_GATEWAY_ASK_CLIENT_HAERTBEAT", 2, 0, none},
    {msg::kHeartbeatAnswer, "MSG_CLIENT2GATEWAY_HAERTBEAT_CLIENT_ACK_GATEWAY_ASK_HAERTBEAT", 2, 0, none},
    {msg::kKick, "MSG_CLIENT2GATEWAY_LOGOUT_GATEWAY_NOTIFY_CLIENT_KICK", 2, 0, none},
    // The settings screen's logout.
    {msg::kLogout, "MSG_CLIENT2GATEWAY_LOGOUT_CLIENT_NOTIFY_GATEWAY_DISCONNECT", 2, 0, none},
    {msg::kConfiguration, "MSG_CLIENT2GAME_DATA_CLIENT_NOTIFY_GAME_CONFIGURATION", 73, 0, configuration},
    // The settings screen's password change.
    {msg::kModifyPassword, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_UPDATEA_PASSWORD", 85, 0, modifyPassword},
    {msg::kModifyPasswordAck, "MSG_CLIENT2GAME_DATA_GAME_ACK_GAME_UPDATEA_PASSWORD", 36, 0, modifyPasswordAck},
    // The equipment screens (EquipScene, StrengthenScene, InheritScene) and the item change they bring.
    {msg::kEquipItem, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_EQUIP_ITEM", 16, 0, equipItem},
    {msg::kUnequipItem, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_UNEQUIP_ITEM", 14, 0, unequipItem},
    {msg::kEquipLevelup, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_EQUIP_LEVELUP", 16, 0, equipLevelup},
    {msg::kEquipInherit, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_EQUIP_INHERIT", 16, 0, equipInherit},
    // The shops (ShopScene, MallScene, DiscountMallScene, GlamourShopScene): the purchase.
    {msg::kBuyItem, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_ITEM", 17, 0, buyItem},
    // The bag (CommodityScene): a sale, a use and one more bag cell.
    {msg::kSellItem, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SELL_ITEM", 12, 0, itemPosition},
    {msg::kUseItem, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_USE_ITEM", 12, 0, itemPosition},
    {msg::kOpenItemBag, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_ITEM_BAG", 10, 0, none},
    {msg::kBuyTroop, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_TROOP", 10, 0, none},
    // VipScene (and (21,23), (21,25), (21,109), (21,110) below).
    {msg::kSmsOrder, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_GOLD_KESTRUM", 28, 0, offer},
    {msg::kSmsSent, "MSG_CLIENT2GAME_DATA_CLIENT_NOTIFY_SEND_KESTRUM", 27, 0, smsTail},
    {msg::kItemResult, "MSG_CLIENT2GAME_DATA_GAME_REPLY_ITEM_RESULT", 18, 0, handleResult},
    {msg::kItemList, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ITEM_LIST", 11, sizeof(SItemInfoToClient), itemList},
    // The item changes: the fate stones' moves and experience (HuntingLifeScene, SmeltScene), the equipment
    // screens' moves and strengthen levels (EquipScene, StrengthenScene, InheritScene).
    {msg::kUpdateItem, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_ITEM", 15, 0, updateItem},
    // The timed gifts' rewards (the town's and the welfare panel's claims) and their count's reset, what
    // the shops' purchases add and the battle screen's win.
    {msg::kAddItem, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ADD_ITEM", 10 + sizeof(SItemInfoToClient), 0, addItem},
    // What the trading house's sales take and its pick-ups give.
    {msg::kDeleteItem, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DELETE_ITEM", 12, 0, itemPosition},
    // VipScene's billing message and the recharge's result.
    {msg::kSmsOrderAck, "MSG_CLIENT2GAME_DATA_GAME_ACK_BUY_GOLD_KESTRUM", 97, 0, smsOrder},
    {msg::kRechargeResult, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_RECHARGE_RESULT", 15, 0, rechargeResult},
    // The formation's and the pet list's requests.
    {msg::kSetBattlePos, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SET_NPC_BATTLE_POS", 16, 0, battlePositions},
    {msg::kFreeNpc, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_FREE_NPC", 12, 0, npcKey},
    // The aptitude refining screens (ArtificeInfoScene, ArtificeScene).
    {msg::kNpcRefine, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_REFINE", 15, 0, npcRefine},
    {msg::kMoneyNpcRefine, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_MONEY_NPC_REFINE", 13, 0, npcKey},
    // The training (UpgradeScene): a start, a quick training, a stop and a position bought.
    {msg::kNpcTrain, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_TRAIN", 14, 0, npcTrain},
    {msg::kNpcTrainQuick, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_TRAIN_QUICK", 12, 0, npcKey},
    {msg::kNpcTrainCalcExp, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_TRAIN_CALC_EXP", 12, 0, npcKey},
    {msg::kOpenTrainBag, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_TRAIN_BAG", 10, 0, none},
    // The pet list's slot.
    {msg::kOpenPetBag, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_PET_BAG", 10, 0, none},
    // The skills (SkillScene): a slot opened, a skill learnt or forgotten.
    {msg::kOpenNpcSkill, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_NPC_SKILL", 12, 0, npcKey},
    // The refining house (OgreFormulaScene, OgrePutScene, OgreDetailScene, MyCustodianScene).
    {msg::kComposeNormal, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_COMPOSE_NORMAL", 18, 0, composeNormal},
    {msg::kCompose, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_COMPOSE", 16, 0, compose},
    {msg::kFinishCompose, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_FINISH_COMPOSE", 10, 0, none},
    // The refinings open to guarding (CustodianScene) and the guard (CustodianDetailScene).
    {msg::kHelpNpcCompose, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_HELP_NPC_COMPOSE", 47, 0, playerName},
    {msg::kLookComposeList, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_LOOK_COMPOSE_LIST", 14, 0, composePage},
    {msg::kSearchCompose, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SEARCH_COMPOSE", 47, 0, playerName},
    {msg::kLookBehelp, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_LOOK_BEHELP", 10, 0, none},
    {msg::kLearnSkill, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_LEARN_SKILL", 15, 0, learnSkill},
    {msg::kNpcResult, "MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT", 18, 0, handleResult},
    {msg::kNpcList, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_LIST", 11, sizeof(SNPCStateInfoToClient), npcList},
    // The pets the trading house's pick-ups and the pet catch (CatchPetScene) add.
    {msg::kAddNpc, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ADD_NPC", 10 + sizeof(SNPCStateInfoToClient), 0, addNpc},
    // The battle screen's win (experience and levels), the formation's and the pet list's pushes.
    {msg::kUpdateNpc, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_NPC", 17, 0, updateNpc},
    {msg::kDeleteNpc, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DELETE_NPC", 12, 0, npcKey},
    // The refining house's list of running refinings and the record of one.
    {msg::kComposeList, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_LIST", 13, sizeof(SNPCComposeToClient),
     composeList},
    {msg::kComposeInfo, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO", 318, 0, composeInfo},
    // The talents (TalentScene): the raise, its answer, the tech pushes.
    {msg::kTechUplevel, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_TECH_UPLEVEL", 14, 0, techValue},
    {msg::kTechUplevelAck, "MSG_CLIENT2GAME_DATA_GAME_ACK_TECH_UPLEVEL", 14, 0, wideResult},
    {msg::kTechList, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_TECH_LIST", 190, 0, techList},
    {msg::kAddTech, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ADD_TECH", 14, 0, techValue},
    {msg::kUpdateTech, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_TECH", 14, 0, techValue},
    {msg::kBuildingUpgrade, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUILDING_UPLEVEL", 11, 0, building},
    {msg::kBuildingUpgradeAck, "MSG_CLIENT2GAME_DATA_GAME_ACK_BUILDING_UPLEVEL", 11, 0, gameResult},
    {msg::kBuildingInfo, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_BUILDING_INFO", 38, 0, buildingInfo},
    {msg::kUpdateBuilding, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_BUILDING", 15, 0, typeAndValue},
    // The cure building (CureScene).
    {msg::kRecover, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_RECOVER", 18, 0, recover},
    {msg::kRecoverAck, "MSG_CLIENT2GAME_DATA_GAME_ACK_RECOVER", 11, 0, gameResult},
    // Silver collecting (GlodenScene, GoldenCatScene).
    {msg::kCollect, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_COLLECT", 11, 0, collect},
    {msg::kCollectAck, "MSG_CLIENT2GAME_DATA_GAME_ACK_COLLECT", 11, 0, gameResult},
    {msg::kClearCollectCooldown, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_CLEAR_COLLECT_CD", 10, 0, none},
    {msg::kClearCollectCooldownAck, "MSG_CLIENT2GAME_DATA_GAME_ACK_CLEAR_COLLECT_CD", 10, 0, none},
    {msg::kGetReward, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GET_REWARD", 11, 0, rewardType},
    {msg::kGetRewardAck, "MSG_CLIENT2GAME_DATA_GAME_ACK_GET_REWARD", 12, 0, rewardResult},
    // The welfare panel: the ginseng fruit, the daily login gifts, the level gifts.
    {msg::kGetFruit, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_GET_FRUIT", 10, 0, none},
    {msg::kFruitAck, "MSG_CLIENT2GAME_DATA_GAME_ACK_GAME_GET_FRUIT", 11, 0, gameResult},
    {msg::kGetLoginGift, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_GET_EVERYDAYLOGINREWARD", 11, 0, loginGift},
    {msg::kLoginGiftAck, "MSG_CLIENT2GAME_DATA_GAME_ACK_GAME_GET_EVERYDAYLOGINREWARD", 11, 0, gameResult},
    {msg::kGetLevelGift, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_GET_10LEVELREWARD", 10, 0, none},
    {msg::kLevelGiftAck, "MSG_CLIENT2GAME_DATA_GAME_ACK_GAME_GET_10LEVELREWARD", 11, 0, gameResult},
    {msg::kAvatarInfo, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_AVATAR_INFO", 171, 0, avatarInfo},
    {msg::kAccountInfo, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ACCOUNT_INFO", 23, 0, accountInfo},
    {msg::kAvatarCdInfo, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_AVATAR_CD_INFO", 38, 0, none},
    {msg::kFriendList, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_FRIEND_LIST", 11, sizeof(SFriendInfoToClient), count},
    // The mailbox.
    {msg::kMailInfo, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_MAIL_INFO", 10 + sizeof(SMailInfoToClent), 0, mailRecord},
    {msg::kMissionList, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_MISSION_LIST", 11, sizeof(SMissionInfo), missionList},
    {msg::kDragonBallList, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DRAGONBALL_LIST", 11, sizeof(SDragonballInfo),
     count},
    {msg::kActivityList, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ACTIVITY_LIST", 11, sizeof(SSpecialInfoToClient),
     count},
    {msg::kPetInfo, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_PET_INFO", 14, 0, petInfo},
    {msg::kDiscountMallOpened, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DISCOUNTMALL_OPENED", 11, 0, gameFlag},
    {msg::kDataLoaded, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DATA_LOADED", 10, 0, none},
    {msg::kUpdateAvatar, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_AVATAR", 15, 0, typeAndValue},
    {msg::kUpdateAccount, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_ACCOUNT", 15, 0, typeAndValue},
    {msg::kUpdateAvatarCd, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_AVATAR_CD", 15, 0, typeAndValue},
    // The pushes that change the mailbox, the mission list and the friends.
    {msg::kUpdateMail, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_MAIL", 19, 0, mailField},
    {msg::kUpdateMission, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_MISSION", 16, 0, missionUpdate},
    // The dragon-ball screen: a task's progress (the vigour refill counts toward one).
    {msg::kUpdateDragonBall, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_DRAGONBALL", 20, 0, dragonBallUpdate},
    {msg::kAddFriend, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ADD_FRIEND", 10 + sizeof(SFriendInfoToClient), 0,
     friendRecord},
    {msg::kAddMission, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ADD_MISSION", 10 + sizeof(SMissionInfo), 0, addMission},
    {msg::kDeleteFriend, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DELETE_FRIEND", 11, 0, friendKey},
    {msg::kDeleteMail, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DELETE_MAIL", 14, 0, mailId},
    {msg::kDeleteMission, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DELETE_MISSION", 11, 0, missionKey},
    // The lucky egg (LuckyEggScene).
    {msg::kPlayLuckEgg, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_PLAYLUCKEGG", 15, 0, playLuckEgg},
    {msg::kPlayLuckEggAck, "MSG_CLIENT2GAME_DATA_GAME_ACK_GAME_PLAYLUCKEGG", 11, 0, gameResult},
    // The chat window's name panel: hit-name money.
    {msg::kHitNameMoney, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_HITNAMEMONEY", 47, 0, playerName},
    {msg::kHitNameMoneyAck, "MSG_CLIENT2GAME_DATA_GAME_ACK_GAME_HITNAMEMONEY", 11, 0, gameResult},
    {msg::kClickQuickBattle, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_CLICK_QUICK_BATTLE", 10, 0, none},
    {msg::kClickSecretary, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_CLICK_SECRETARY", 10, 0, none},
    // VipScene: the vendor's order; its answer ends with a text of any length.
    {msg::kPayOrder, "MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_KMAB_ORDERINFO", 28, 0, offer},
    {msg::kPayOrderAck, "MSG_CLIENT2GAME_DATA_GAME_ACK_GAME_KMAB_ORDERINFO", 62, 1, payOrder},
    // The battle screen: the town's quick battle and its record.
    {msg::kAddPve, "MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_ADD_PVE", 14, 0, mapId},
    {msg::kAddPveAck, "MSG_CLIENT2GAME_BATTLE_GAME_ACK_GAME_ADD_PVE", 11, 0, gameResult},
    {msg::kBattleInfoRequest, "MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_BATTLEINFO", 10, 0, none},
    {msg::kBattleInfo, "MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_BATTLEINFO", 10 + sizeof(SPlayerBattleInfoToClient),
     0, battleInfo},
    {msg::kRecordBegin, "MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN",
     sizeof(MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN), 0, recordBegin},
    {msg::kRecordCommands, "MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_COMMAND", 11, sizeof(SCOMMAND),
     recordCommands},
    {msg::kRecordEnd, "MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_END", 10, 0, none},
    // The pet catch after a battle (CatchPetScene).
    {msg::kCatchPet, "MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_CATCH_PET", 15, 0, catchPet},
    {msg::kCatchPetAck, "MSG_CLIENT2GAME_BATTLE_GAME_ACK_GAME_CATCH_PET", 11, 0, gameResult},
    // The random-monster roulette (RndBattleScene).
    {msg::kRandOfMission, "MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_RAND_OF_MISSION", 10, 0, none},
    {msg::kRandEvent, "MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_RAND_EVENT", 14, 0, rotaryId},
    {msg::kRandEventAck, "MSG_CLIENT2GAME_BATTLE_GAME_ACK_GAME_RAND_EVENT", 11, 0, rouletteSlot},
    // The chat window, the friend panel and the mailbox.
    {msg::kChat, "MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT", 200, 0, chatRequest},
    {msg::kChatLine, "MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT", 237, 0, chatLine},
    {msg::kAnnouncement, "MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_ANNOUNCEMENT", 13, 1, announcement},
    {msg::kReadMail, "MSG_CLIENT2GAME_MAIL_CLIENT_REQUEST_GAME_READ_MAIL", 14, 0, mailId},
    {msg::kDeleteMailRequest, "MSG_CLIENT2GAME_MAIL_CLIENT_REQUEST_GAME_DELETE_MAIL", 14, 0, mailId},
    {msg::kDeleteMailAck, "MSG_CLIENT2GAME_MAIL_GAME_ACK_GAME_DELETE_MAIL", 11, 0, gameResult},
    {msg::kCollectAttachment, "MSG_CLIENT2GAME_MAIL_CLIENT_REQUEST_GAME_CHARGE_ATTACHMENT_MAIL", 14, 0, mailId},
    {msg::kCollectAttachmentAck, "MSG_CLIENT2GAME_MAIL_GAME_ACK_GAME_CHARGE_ATTACHMENT_MAIL", 11, 0, gameResult},
    {msg::kApplyFriend, "MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_APPLY_FRIEND", 47, 0, playerName},
    {msg::kApplyFriendAck, "MSG_CLIENT2GAME_FRIEND_GAME_ACK_GAME_APPLY_FRIEND", 11, 0, gameResult},
    {msg::kDeleteFriendRequest, "MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_DEL_FRIEND", 11, 0, friendKey},
    {msg::kDeleteFriendAck, "MSG_CLIENT2GAME_FRIEND_GAME_ACK_GAME_DEL_FRIEND", 11, 0, gameResult},
    {msg::kFriendStates, "MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_FRIEND_STATE", 10, 0, none},
    {msg::kFriendStatesAck, "MSG_CLIENT2GAME_FRIEND_GAME_ACK_GAME_FRIEND_STATE", 11, 4, friendStates},
    {msg::kWishes, "MSG_CLIENT2GAME_FRIEND_CLIENT_REQUEST_GAME_WISHES", 11, 0, friendKey},
    {msg::kWishesAck, "MSG_CLIENT2GAME_FRIEND_GAME_ACK_GAME_WISHES", 11, 0, gameResult},
    // The mission book's claim (also the scene manager's before a change of screen).
    {msg::kOverMission, "MSG_CLIENT2GAME_MISSION_CLIENT_REQUEST_GAME_OVER_MISSION", 11, 0, missionKey},
    {msg::kOverMissionAck, "MSG_CLIENT2GAME_MISSION_GAME_ACK_GAME_OVER_MISSION", 11, 0, gameResult},
    // The dragon-ball screen: the open flag and the stage claim.
    {msg::kDragonBallIsOpen, "MSG_CLIENT2GAME_DRAGONBALL_CLIENT_REQUEST_GAME_DRAGONBALL_IS_OPEN", 10, 0, none},
    {msg::kDragonBallIsOpenAck, "MSG_CLIENT2GAME_DRAGONBALL_GAME_ACK_GAME_DRAGONBALL_IS_OPEN", 11, 0, gameFlag},
    {msg::kGetDragonBall, "MSG_CLIENT2GAME_DRAGONBALL_CLIENT_REQUEST_GAME_GET_DRAGONBALL", 10, 0, none},
    {msg::kGetDragonBallAck, "MSG_CLIENT2GAME_DRAGONBALL_GAME_ACK_GAME_GET_DRAGONBALL", 14, 0, wideResult},
    // The dragon land: back to the first map.
    {msg::kDragonLandToFirstMap, "MSG_CLIENT2GAME_DRAGONBALL_CLIENT_REQUEST_GAME_BATTLE2BEGIN", 10, 0, none},
    {msg::kDragonLandToFirstMapAck, "MSG_CLIENT2GAME_DRAGONBALL_GAME_ACK_GAME_BATTLE2BEGIN", 14, 0, wideResult},
    // The arena (AthleticsScene): lists of 48-byte ladder entries.
    {msg::kArenaLadder, "MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_RANK", 10, 0, none},
    {msg::kArenaLadderAck, "MSG_CLIENT2GAME_DAYSBIT_GAME_ACK_GAME_DAYSBIT_RANK", 11, sizeof(sDaysBitAckListStrToClient),
     arenaLadder},
    {msg::kArenaChallenge, "MSG_CLIENT2GAME_DAYSBIT_CLIENT_NOTIFY_GAME_DAYSBIT_BATTLE", 18, 0, arenaOpponent},
    {msg::kArenaChallengeAck, "MSG_CLIENT2GAME_DAYSBIT_GAME_NOTIFY_CLIENT_DAYSBIT_BATTLE", 11, 0, gameResult},
    {msg::kArenaClearCooldown, "MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_CLEAR_CD", 10, 0, none},
    {msg::kArenaClearCooldownAck, "MSG_CLIENT2GAME_DAYSBIT_GAME_ACK_GAME_DAYSBIT_CLEAR_CD", 10, 0, none},
    {msg::kArenaBuyChallenge, "MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_REPLY_NUM", 10, 0, none},
    {msg::kArenaBuyChallengeAck, "MSG_CLIENT2GAME_DAYSBIT_GAME_ACK_GAME_DAYSBIT_REPLY_NUM", 11, 0, gameResult},
    {msg::kArenaTopTen, "MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_TOP_TEN", 10, 0, none},
    {msg::kArenaTopTenAck, "MSG_CLIENT2GAME_DAYSBIT_GAME_ACK_GAME_DAYSBIT_TOP_TEN", 11,
     sizeof(sDaysBitAckListStrToClient), arenaLadder},
    {msg::kOpenedActivities, "MSG_CLIENT2GAME_ACTIVITY_CLIENT_REQUEST_OPENED_ACTIVITY", 10, 0, none},
    {msg::kOpenedActivitiesAck, "MSG_CLIENT2GAME_ACTIVITY_GAME_ACK_OPENED_ACTIVITY", 12, sizeof(SSpecialTimeToClient),
     openedActivities},
    // VipScene: the first recharge's gift becomes claimable.
    {msg::kAddActivity, "MSG_CLIENT2GAME_ACTIVITY_GAME_NOTIFY_CLIENT_ADD_ACTIVITY", 10 + sizeof(SSpecialInfoToClient),
     0, activityState},
    // The activities screen: a claim, and the state it leaves.
    {msg::kUpdateActivity, "MSG_CLIENT2GAME_ACTIVITY_GAME_NOTIFY_CLIENT_UPDATE_ACTIVITY",
     10 + sizeof(SSpecialInfoToClient), 0, activityState},
    {msg::kActivityReceive, "MSG_CLIENT2GAME_ACTIVITY_CLIENT_REQUEST_GAME_RECEIVE", 14, 0, operationId},
    {msg::kActivityReceiveAck, "MSG_CLIENT2GAME_ACTIVITY_GAME_ACK_GAME_RECEIVE", 11, 0, gameResult},
    // The world-boss hall and detail (BossBattleScene, BossDetailScene).
    {msg::kWorldBossInfo, "MSG_CLIENT2GAME_WORLDBOSS_CLIENT_REQUEST_GAME_WORLDBOSS_INFO", 10, 0, none},
    {msg::kWorldBossInfoAck, "MSG_CLIENT2GAME_WORLDBOSS_GAME_ACK_GAME_WORLDBOSS_INFO", 14, 0, bossType},
    {msg::kWorldBossHurtList, "MSG_CLIENT2GAME_WORLDBOSS_CLIENT_REQUEST_GAME_WORLDBOSS_HURTLIST", 10, 0, none},
    {msg::kWorldBossHurtListAck, "MSG_CLIENT2GAME_WORLDBOSS_GAME_ACK_GAME_WORLDBOSS_HURTLIST", 267, 0, hurtList},
    {msg::kWorldBossBattle, "MSG_CLIENT2GAME_WORLDBOSS_CLIENT_REQUEST_GAME_WORLDBOSS_BATTLE", 10, 0, none},
    {msg::kWorldBossBattleAck, "MSG_CLIENT2GAME_WORLDBOSS_GAME_ACK_GAME_WORLDBOSS_BATTLE", 11, 0, gameResult},
    // The trading house (the town's way in, TradeEggScene, TradePetScene, TradeSaleScene).
    {msg::kLookPetList, "MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_LOOK_PET_LIST", 12, 0, tradePage},
    {msg::kLookEggList, "MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_LOOK_EGG_LIST", 12, 0, tradePage},
    {msg::kLookGoodDetail, "MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_LOOK_GOOD_DETAIL", 18, 0, goodsId},
    {msg::kPlayerTrade, "MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_PLAYER_TRADE", 10, 0, none},
    {msg::kSellPet, "MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_SELL_PET", 16, 0, sellPet},
    {msg::kSellEgg, "MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_SELL_EGG", 17, 0, sellEgg},
    {msg::kResell, "MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_RESELL", 15, 0, resell},
    {msg::kCancelSell, "MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_CANCEL_SELL", 11, 0, tradeSlot},
    {msg::kBuyGood, "MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_BUY_GOOD", 18, 0, goodsId},
    {msg::kGetGood, "MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_GET_GOOD", 11, 0, tradeSlot},
    {msg::kTradeResult, "MSG_CLIENT2GAME_TRADE_GAME_ACK_TRADE_RESULT", 12, 0, tradeResult},
    {msg::kAddTrade, "MSG_CLIENT2GAME_TRADE_GAME_NOTIFY_CLIENT_ADD_TRADE", 10 + sizeof(TradeGoodInfo), 0,
     tradeGoodAt10},
    {msg::kUpdateTrade, "MSG_CLIENT2GAME_TRADE_GAME_NOTIFY_CLIENT_UPDATE_TRADE", 16, 0, updateTrade},
    {msg::kDeleteTrade, "MSG_CLIENT2GAME_TRADE_GAME_NOTIFY_CLIENT_DELETE_TRADE", 11, 0, tradeSlot},
    {msg::kLookPetListAck, "MSG_CLIENT2GAME_TRADE_GAME_ACK_LOOK_PET_LIST", 108, 0, tradePageAck},
    {msg::kLookEggListAck, "MSG_CLIENT2GAME_TRADE_GAME_ACK_LOOK_EGG_LIST", 108, 0, tradePageAck},
    {msg::kLookGoodDetailAck, "MSG_CLIENT2GAME_TRADE_GAME_ACK_LOOK_GOOD_DETAIL", 10 + sizeof(TradeGoodInfo), 0,
     tradeGoodAt10},
    {msg::kTradeList, "MSG_CLIENT2GAME_TRADE_GAME_NOTIFY_CLIENT_TRADE_LIST", 11, sizeof(TradeGoodInfo), count},
    // The resource war (ResBattleScene) and the team battle lobby (TeamBattleScene).
    {msg::kResWarInfoList, "MSG_CLIENT2GAME_RESOURCESWAR_CLIENT_REQUEST_GAME_INFOLIST", 13, 0, resWarInfoList},
    {msg::kResWarInfoListAck, "MSG_CLIENT2GAME_RESOURCESWAR_GAME_ACK_GAME_INFOLIST", 13,
     sizeof(SResourcesWarInfoToClient), resWarInfoListAck},
    {msg::kResWarInBattle, "MSG_CLIENT2GAME_RESOURCESWAR_CLIENT_REQUEST_GAME_INBATTLE", 15, 0, resWarInBattle},
    {msg::kResWarInBattleAck, "MSG_CLIENT2GAME_RESOURCESWAR_GAME_ACK_GAME_INBATTLE", 11, 0, gameResult},
    {msg::kResWarClearCd, "MSG_CLIENT2GAME_RESOURCESWAR_CLIENT_REQUEST_GAME_CLEARCD", 10, 0, none},
    {msg::kResWarClearCdAck, "MSG_CLIENT2GAME_RESOURCESWAR_GAME_ACK_GAME_CLEARCD", 11, 0, gameResult},
    {msg::kTeamList, "MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_TEAM_LIST", 14, 0, stageId},
    {msg::kTeamListAck, "MSG_CLIENT2GAME_TEAM_GAME_ACK_GAME_TEAM_LIST", 11, sizeof(STeamBriefInfo), teamList},
    {msg::kCreateTeam, "MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_CREATE_TEAM", 14, 0, stageId},
    {msg::kCreateTeamAck, "MSG_CLIENT2GAME_TEAM_GAME_ACK_GAME_CREATE_TEAM", 17, sizeof(STeamMemberInfo), createTeamAck},
    {msg::kDismissTeam, "MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_DISMISS_TEAM", 14, 0, teamId},
    {msg::kDismissTeamAck, "MSG_CLIENT2GAME_TEAM_GAME_ACK_GAME_DISMISS_TEAM", 11, 0, gameResult},
    {msg::kJoinTeam, "MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_JOIN_TEAM", 18, 0, stageAndTeam},
    {msg::kJoinTeamAck, "MSG_CLIENT2GAME_TEAM_GAME_ACK_GAME_JOIN_TEAM", 11, 0, gameResult},
    {msg::kQuitTeam, "MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_QUIT_TEAM", 18, 0, stageAndTeam},
    {msg::kQuitTeamAck, "MSG_CLIENT2GAME_TEAM_GAME_ACK_GAME_QUIT_TEAM", 11, 0, gameResult},
    {msg::kTeamDismissed, "MSG_CLIENT2GAME_TEAM_GAME_NOTIFY_CLIENT_DISMISS_TEAM", 15, 0, teamDismissed},
    {msg::kTeamMembers, "MSG_CLIENT2GAME_TEAM_GAME_NOTIFY_CLIENT_TEAM_MEMBER", 16, sizeof(STeamMemberInfo),
     teamMembers},
    {msg::kTeamCloseLobby, "MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_TEAM_ClOSEDLG", 14, 0, none},
    {msg::kTeamBrief, "MSG_CLIENT2GAME_TEAM_GAME_NOTIFY_CLIENT_TEAM_BRIEF", 22, 1, teamBrief},
    {msg::kTeamInBattle, "MSG_CLIENT2GAME_TEAM_CLIENT_REQUEST_GAME_INBATTLE", 22, 0, teamInBattle},
    {msg::kTeamInBattleAck, "MSG_CLIENT2GAME_TEAM_GAME_ACK_GAME_INBATTLE", 11, 0, gameResult},
    // The fate stones (AlchemyScene, HuntingLifeScene, SmeltScene).
    {msg::kRefiningDiamond, "MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_REFINING_DIAMOND", 12, 0, refining},
    {msg::kRefiningDiamondAck, "MSG_CLIENT2GAME_DIAMOND_GAME_ACK_REFINING_DIAMOND", 11, 0, gameResult},
    {msg::kUpgradeDiamond, "MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_UPGRADEDIAMOND", 32, 0, smelting},
    {msg::kUpgradeDiamondAck, "MSG_CLIENT2GAME_DIAMOND_GAME_ACK_UPGRADEDIAMOND", 12, 0, smeltingResult},
    {msg::kEquipDiamond, "MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_EQUIPDIAMOND", 12, 0, stoneMove},
    {msg::kEquipDiamondAck, "MSG_CLIENT2GAME_DIAMOND_GAME_ACK_EQUIPDIAMOND", 11, 0, gameResult},
    {msg::kUnequipDiamond, "MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_UNEQUIPDIAMOND", 11, 0, stoneSlot},
    {msg::kUnequipDiamondAck, "MSG_CLIENT2GAME_DIAMOND_GAME_ACK_UNEQUIPDIAMOND", 11, 0, gameResult},
    {msg::kSellDiamond, "MSG_CLIENT2GAME_DIAMOND_NOTIFY_GAME_SELLDIAMOND", 30, 0, stoneSale},
    {msg::kJumpGrid, "MSG_CLIENT2GAME_DIAMOND_NOTIFY_GAME_JUMMPGRID", 10, 0, none},
    // The spirit (SpiritScene): a step and the cooldown cleared.
    {msg::kUpgradeSpirit, "MSG_CLIENT2GAME_PRASPIRIT_REQUEST_GAME_UPGRADEPRASPIRIT", 10, 0, none},
    {msg::kUpgradeSpiritAck, "MSG_CLIENT2GAME_PRASPIRIT_GAME_ACK_UPGRADEPRASPIRIT", 11, 0, gameResult},
    {msg::kClearSpiritCooldown, "MSG_CLIENT2GAME_PRASPIRIT_REQUEST_GAME_CLEARUPGRADEPRASPIRITCD", 10, 0, none},
    {msg::kClearSpiritCooldownAck, "MSG_CLIENT2GAME_PRASPIRIT_GAME_ACK_CLEARUPGRADEPRASPIRITCD", 11, 0, gameResult},
};

}  // namespace

// Hands out the table itself, with its number of rows through count. The array is static, so the
// pointer stays valid for the whole run and the caller must not free it. The count follows from
// the array's size and needs no care when rows are added.
const MessageSpec* messageCatalogue(std::size_t& count) {
    count = sizeof kCatalogue / sizeof kCatalogue[0];
    return kCatalogue;
}

// lower_bound returns the first row whose key is not less than the one sought, which need not be a
// match. With neighbours (2,5) and (2,9), a search for (2,7) lands on (2,9), so the key is
// compared again. The test against end comes first, since a key beyond the last row gives a
// position that must not be read.
const MessageSpec* findMessage(MessageKey key) {
    const auto* end = std::end(kCatalogue);
    const auto* it = std::lower_bound(std::begin(kCatalogue), end, key,
                                      [](const MessageSpec& spec, MessageKey k) { return spec.key < k; });
    return it != end && it->key == key ? it : nullptr;
}

// Builds lines such as "(21,17) MSG_CLIENT2GAME_DATA_GAME_REPLY_ITEM_RESULT, 18 bytes: result 0,
// operation 1". A key without a row still gives its two numbers and the length, so an unknown
// message leaves a usable trace.
std::string describeMessage(const std::uint8_t* body, std::size_t length) {
    const CFMessageReader in(body, length);
    // Tested before the category and id are read, because a shorter body has no complete head. The
    // reader is already built at this point, but nothing has been taken from it.
    if (length < coreframework::kMessageHeadSize)
        return "a body of " + num(static_cast<std::int64_t>(length)) + " bytes";
    const MessageKey key{in.category(), in.id()};
    std::string line = "(" + num(key.category) + "," + num(key.id) + ") ";
    const MessageSpec* spec = findMessage(key);
    line += spec ? spec->name : "unknown message";
    line += ", " + num(static_cast<std::int64_t>(length)) + " bytes";
    if (spec) {
        // The describer gets the whole body, head included, so its offsets count from the first
        // byte. An empty answer, as from none, leaves the line without a trailing colon.
        const std::string fields = spec->describe(in);
        if (!fields.empty()) line += ": " + fields;
    }
    return line;
}

// Puts a text between quotes and escapes the quote, the backslash and the control characters, so
// the result stays on one line and its end is unmistakable. The letters a and b with a line break
// between them become "a\x0ab". Bytes from 0x80 on pass unchanged, which keeps UTF-8 text whole.
std::string quotedText(const std::string& text) {
    std::string out = "\"";
    // The loop variable is unsigned on purpose: where char is signed, bytes from 0x80 on would be
    // negative, fall under the test for less than 0x20 and be escaped.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            // An escape is a backslash, an x and two digits, 4 characters and the closing zero, so
            // 8 bytes are enough. A byte cannot need more than two hex digits.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace devserver
