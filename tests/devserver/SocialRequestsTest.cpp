// The chat window's, the friend panel's and the mailbox's requests: chat
// lines to the players in the game, hit-name money, friends among residents
// and players, mails; each change's pushes before its answer.

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "Data/ServerRecords.h"
#include "DevServerFixture.h"
#include "Scenes/Social/SocialMessages.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// These four are pieces of the shipped world's text that tests swap for their own. They are
// matched as plain text, so the line break and tabs must stay as they are in that file.
constexpr const char* kBuildingLevel1 = "<key>BuildingLevel</key>\n\t\t<integer>1</integer>";
constexpr const char* kNoFriends = "<key>Friends</key>\n\t\t<array/>";
constexpr const char* kNoBlessings = "<key>BlessingItems</key>\n\t\t<integer>0</integer>";
constexpr const char* kNoMails = "<key>Mails</key>\n\t\t<array/>";

// One mail for a world's Mails array. The text goes in without XML escaping, so it must not hold
// characters such as & or <. An attachment and count of 0 make a mail with nothing to collect.
std::string mailEntry(int type, const std::string& text, std::uint32_t attachment, std::uint32_t count) {
    return "<dict><key>Type</key><integer>" + std::to_string(type) +
           "</integer><key>Date</key><string>24-05-01</string><key>Text</key><string>" + text +
           "</string><key>Attachment</key><integer>" + std::to_string(attachment) +
           "</integer><key>Count</key><integer>" + std::to_string(count) + "</integer></dict>";
}

// The shipped world with the main city at level 15, where chatting opens.
std::string chatWorld() {
    // The new text has no white space between key and value. A test that wants to change the level
    // again must search for this form and no longer for kBuildingLevel1.
    return replaced(shippedWorldText(), kBuildingLevel1, "<key>BuildingLevel</key><integer>15</integer>");
}

// For messages that have a record type of their own, such as the chat line; the simpler ones are
// put together field by field from their key.
template <class Record>
CFMessageWriter request(const Record& record) {
    return CFMessageWriter().record(record);
}

// A test starts one server with a world, joins as many players as it needs, and sends requests
// through the small builders at the end of the class. next turns each message received into a
// line, so an exchange is compared as text. The server runs on real time here, so a silent
// connection can be shown just by waiting a moment, and cooldowns are compared with some slack.
class SocialRequestsTest : public DevServerTest {
protected:
    // A new character in the game on server 1 of the world (started once).
    std::unique_ptr<TestClient> join(const std::string& name, std::uint16_t serverId = 1) {
        // The order is fixed: a session for a new account, then its character, then the game. The
        // counter gives each call an account of its own, so several players can share a server;
        // the caller owns the returned connection.
        std::int64_t id = 0;
        auto gateway = gatewaySession("acct" + std::to_string(++m_accountsMade), &id, nullptr, serverId);
        createCharacter(*gateway, id, name, 2);
        enterGame(*gateway);
        return gateway;
    }
    // Starts the server and its first player; further ones come in with join. To play in another
    // world within a test, the server is stopped first.
    std::unique_ptr<TestClient> play(const std::string& world = chatWorld(), const std::string& name = "阿强") {
        startServer(world);
        return join(name);
    }
    std::size_t logCount(const std::string& text) const {
        std::size_t n = 0;
        // Adds 1 for each line that holds the text, however often it occurs in the line.
        for (const std::string& line : logLines()) n += line.find(text) != std::string::npos;
        return n;
    }
    // Waits until the log holds `times` lines with the text.
    bool awaitLog(const std::string& text, std::size_t times) {
        // Up to 500 sleeps of 10 ms, so about five seconds at the longest. It ends as soon as the
        // count is reached, and the count is taken once more for the result.
        for (int i = 0; i < 500 && logCount(text) < times; ++i) std::this_thread::sleep_for(Millis(10));
        return logCount(text) >= times;
    }
    // The next message on the connection, as a line.
    static std::string next(TestClient& client, Millis timeout = kWait) {
        std::optional<Bytes> body = client.next(timeout);
        // A timeout becomes a line too, which gives a readable failure and is what quiet looks
        // for.
        if (!body) return "nothing";
        const CFMessageReader in(body->data(), body->size());
        std::string line = "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")";
        // The fields follow each other without gaps: speaker at 10 for 39 bytes, channel at 49,
        // partner at 50 for 37, text at 87 for 150, which ends at 237. Another size is added to
        // the line, so it breaks the comparison.
        if (in.is(24, 1))
            return line + " " + in.text(10, 39) + " on " + std::to_string(in.u8(49)) + " to " + in.text(50, 37) + ": " +
                   in.text(87, 150) + (body->size() == 237 ? "" : " (size " + std::to_string(body->size()) + ")");
        if (in.is(24, 2)) return line + " " + std::to_string(in.u8(10)) + ": " + in.text(13, body->size() - 13);
        if (in.is(21, 85) || in.is(21, 86) || in.is(21, 87))
            return line + " type " + std::to_string(in.u8(10)) + " value " + std::to_string(in.u32(11));
        // The mail's id, which of its fields changes, and the new value. In the tests type 1 marks
        // it read, and types 2 and 3 go to 0 once its attachment is collected.
        if (in.is(21, 89))
            return line + " mail " + std::to_string(in.u32(10)) + " type " + std::to_string(in.u8(14)) + " value " +
                   std::to_string(in.u32(15));
        if (in.is(21, 92)) {
            SFriendInfoToClient f{};
            in.record(10, f);
            return line + " key " + std::to_string(f.key) + " " + recordText(f.name) + " level " +
                   std::to_string(f.level) + " online " + std::to_string(f.online) + " role " +
                   std::to_string(f.roleKind);
        }
        if (in.is(21, 20)) {
            SItemInfoToClient item{};
            in.record(10, item);
            return line + " item " + std::to_string(item.itemType) + " at " + std::to_string(item.position);
        }
        if (in.is(21, 96)) return line + " key " + std::to_string(in.u8(10));
        if (in.is(21, 97)) return line + " mail " + std::to_string(in.u32(10));
        if (in.is(26, 5)) {
            line += " " + std::to_string(in.u8(10));
            // Four bytes per friend: key, level in 16 bits, online flag. So [0 32 1] is the friend
            // with key 0, level 32, online. The bound keeps an incomplete entry at the end from
            // being read.
            for (std::size_t at = 11; at + 4 <= body->size(); at += 4)
                line += " [" + std::to_string(in.u8(at)) + " " + std::to_string(in.u16(at + 1)) + " " +
                        std::to_string(in.u8(at + 3)) + "]";
            return line;
        }
        // Eleven bytes are the head and one result byte, the form of most answers in these tests.
        if (body->size() == 11) return line + " " + std::to_string(in.u8(10));
        return line + ", " + std::to_string(body->size()) + " bytes";
    }
    // A plain number picks this overload and a Millis the one above, since a duration is not made
    // from an integer implicitly.
    static std::vector<std::string> next(TestClient& client, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(next(client));
        return out;
    }
    // Nothing more arrives for a while.
    static bool quiet(TestClient& client) { return next(client, Millis(150)) == "nothing"; }
    // Without a partner the line goes to the world, with one it is private.
    static CFMessageWriter say(const std::string& text, const std::string& partner = "") {
        return request(socialmsg::MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT(text, partner));
    }
    static CFMessageWriter keyed(MessageKey key, std::uint8_t value) { return devserver::messageOf(key).u8(value); }
    static CFMessageWriter mail(MessageKey key, std::uint32_t id) { return devserver::messageOf(key).u32(id); }
    // Names travel in a field of a fixed 37 bytes.
    static CFMessageWriter named(MessageKey key, const std::string& name) {
        return devserver::messageOf(key).text(name, 37);
    }

    int m_accountsMade = 0;
};

TEST_F(SocialRequestsTest, TheResidentsSpeakAndTheAnnouncementIsReadAfterTheGameData) {
    startServer(chatWorld());
    join("阿强");
    std::vector<std::string> lines;
    // The greetings are the chat messages that came in after the game data: residents' lines are
    // (24,1), and whatever is not is read as the announcement, with its kind at 10 and its text
    // from 13 to the end.
    for (const Bytes& body : m_greetings) {
        const CFMessageReader in(body.data(), body.size());
        lines.push_back(in.is(24, 1) ? in.text(10, 39) + " " + std::to_string(body.size()) + ": " + in.text(87, 150)
                                     : std::to_string(in.u8(10)) + " " + in.text(13, body.size() - 13));
    }
    EXPECT_THAT(lines, ElementsAre("青云子 237: 今晚谁一起去打世界BOSS？", "紫霞仙 237: 收一只好宠物，价格好商量。",
                                   "1 欢迎来到仙境，祝各位仙友游戏愉快！"));
}

TEST_F(SocialRequestsTest, ANewCharacterCannotTakeAResidentsName) {
    startServer(chatWorld());
    std::int64_t id = 0;
    auto gateway = gatewaySession("acct", &id);
    // Sent by hand instead of through createCharacter, because the refusal itself is wanted; its
    // result is the byte behind the head.
    gateway->send(createPlayerRequest(id, 2, "青云子", roleNpcType(2)));
    const Bytes reply = gateway->expect(msg::kCreatePlayerResult, 11);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[10], devserver::kCreateNameTaken);
}

TEST_F(SocialRequestsTest, AWorldLineGoesToEveryoneInTheGameOfThatServer) {
    startServer(chatWorld());
    auto alice = join("阿强");
    auto bob = join("小明");
    auto carol = join("小红", 2);
    alice->send(say("大家好"));
    // The speaker gets his own line back from the server as well, on channel 0.
    EXPECT_EQ(next(*alice), "(24,1) 阿强 on 0 to : 大家好");
    EXPECT_EQ(next(*bob), "(24,1) 阿强 on 0 to : 大家好");
    EXPECT_TRUE(quiet(*carol)) << "another game server";
    EXPECT_TRUE(logHas("world line \"大家好\""));
}

TEST_F(SocialRequestsTest, APrivateLineGoesToThePartnerAndBackToTheSender) {
    startServer(chatWorld());
    auto alice = join("阿强");
    auto bob = join("小明");
    auto dave = join("小刚");
    alice->send(say("在吗", "小明"));
    // Channel 1, with the partner's name filled in, and the same message for both sides.
    EXPECT_EQ(next(*bob), "(24,1) 阿强 on 1 to 小明: 在吗");
    EXPECT_EQ(next(*alice), "(24,1) 阿强 on 1 to 小明: 在吗");
    EXPECT_TRUE(quiet(*dave));
    alice->send(say("你好", "青云子"));
    EXPECT_EQ(next(*alice), "(24,1) 阿强 on 1 to 青云子: 你好") << "a resident reads nothing";
}

TEST_F(SocialRequestsTest, LinesTheClientWouldNotSendAreDroppedAndLogged) {
    auto low = play(shippedWorldText(), "阿低");  // the main city at level 1
    low->send(say("大家好"));
    low->send(say("what the fuck"));
    // A correct length would be 4, for three letters and the terminator. The field at 10 is
    // overwritten with 9 after the message is built.
    CFMessageWriter wrongLength = say("abc");
    wrongLength.seek(10).u16(9);
    low->send(wrongLength);
    // All three get no answer; at this level the one reason looked for in the log is the main
    // city's.
    EXPECT_TRUE(quiet(*low));
    EXPECT_TRUE(logHas("dropped a chat line: the main city is below level 15"));

    // The second half needs a world where chatting is open, so that the checks on the line itself
    // are reached.
    stopServer();
    auto alice = play();
    alice->send(say("what the fuck"));
    alice->send(wrongLength);
    CFMessageWriter unended = say("");
    // All 150 bytes of the text field, which starts at 50, are filled with letters, so no
    // terminator is left inside it.
    unended.seek(50).bytes(std::string(150, 'a').data(), 150);
    alice->send(unended);
    alice->send(say(""));
    EXPECT_TRUE(quiet(*alice));
    EXPECT_TRUE(logHas("dropped a chat line: a sensitive word"));
    EXPECT_TRUE(logHas("dropped a chat line: its length field says 9 for 3 bytes and the terminator"));
    EXPECT_TRUE(logHas("dropped a chat line: its text does not end within its field"));
    EXPECT_TRUE(logHas("dropped a chat line: it is empty"));
}

TEST_F(SocialRequestsTest, HitNameMoneyPaysAndThenWaitsAnHour) {
    auto alice = play();
    alice->send(named(msg::kHitNameMoney, "青云子"));
    // 20000 + 2000 = 22000 silver, then an hour's cooldown as type 5, then the answer.
    EXPECT_THAT(next(*alice, 3), ElementsAre("(21,85) type 0 value 22000", "(21,87) type 5 value 3600", "(21,104) 0"));
    alice->send(named(msg::kHitNameMoney, "紫霞仙"));
    EXPECT_EQ(next(*alice), "(21,104) 1");
    // On real time a second may have passed between the two requests, so either count is right.
    EXPECT_TRUE(logHas("refused: 3600 s of the cooldown are left") ||
                logHas("refused: 3599 s of the cooldown are left"));

    auto bob = join("小明");
    bob->send(named(msg::kHitNameMoney, "无名氏"));
    EXPECT_EQ(next(*bob), "(21,104) 1");
    bob->send(named(msg::kHitNameMoney, "小明"));
    EXPECT_EQ(next(*bob), "(21,104) 1") << "not oneself";
    // An unknown name and one's own are refused for the same reason.
    EXPECT_TRUE(logHas("refused: no other character has that name"));
    bob->send(named(msg::kHitNameMoney, "阿强"));
    // A player's name pays as well as a resident's. The cooldown is each character's own, and
    // Bob's two refusals did not start his.
    EXPECT_THAT(next(*bob, 3), ElementsAre("(21,85) type 0 value 22000", "(21,87) type 5 value 3600", "(21,104) 0"));
}

TEST_F(SocialRequestsTest, TheCooldownOfHitNameMoneyIsKeptAndPushedWithTheGameData) {
    startServer(chatWorld());
    std::int64_t id = 0;
    auto first = gatewaySession("keeper", &id);
    createCharacter(*first, id, "阿强", 2);
    enterGame(*first);
    first->send(named(msg::kHitNameMoney, "青云子"));
    ASSERT_EQ(next(*first, 3).back(), "(21,104) 0");
    first.reset();
    // The second server starts from the accounts file the first one left, so the cooldown can come
    // from nowhere else. The character is not created again.
    stopServer();
    startServer(chatWorld());
    auto again = gatewaySession("keeper", &id);
    const std::vector<Bytes> data = enterGame(*again);
    // The cooldowns are the third message of the game data; this makes sure it is there before
    // data[2] is read.
    ASSERT_GE(data.size(), 3u);
    SAvatarCDInfoToClient cooldowns{};
    CFMessageReader(data[2].data(), data[2].size()).record(10, cooldowns);
    // Time goes on while the server restarts, so up to ten seconds may be missing from the 3600.
    EXPECT_GE(cooldowns.chatFriendCooldown, 3590u);
    EXPECT_LE(cooldowns.chatFriendCooldown, 3600u);
}

TEST_F(SocialRequestsTest, AFriendMustBeKnownOnlineNotYetAFriendAndOneOfAtMost100) {
    auto alice = play();
    alice->send(named(msg::kApplyFriend, "青云子"));
    // The new friend is pushed before the answer. Keys start at 0, and the next friend, further
    // down, gets 1.
    EXPECT_THAT(next(*alice, 2), ElementsAre("(21,92) key 0 青云子 level 32 online 1 role 1", "(26,1) 0"));
    alice->send(named(msg::kApplyFriend, "青云子"));
    // Result 1 stands for someone who is a friend already; 2 covers all who cannot be found
    // online, oneself included.
    EXPECT_EQ(next(*alice), "(26,1) 1");
    alice->send(named(msg::kApplyFriend, "白衣客"));
    EXPECT_EQ(next(*alice), "(26,1) 2") << "offline";
    alice->send(named(msg::kApplyFriend, "无名氏"));
    EXPECT_EQ(next(*alice), "(26,1) 2") << "unknown";
    alice->send(named(msg::kApplyFriend, "阿强"));
    EXPECT_EQ(next(*alice), "(26,1) 2") << "oneself";
    auto bob = join("小明");
    alice->send(named(msg::kApplyFriend, "小明"));
    // A player is shown with the level and role of his own character, here the 1 and 2 of a new
    // one.
    EXPECT_THAT(next(*alice, 2), ElementsAre("(21,92) key 1 小明 level 1 online 1 role 2", "(26,1) 0"));

    // A hundred friends from the start: no more.
    std::string residents;
    std::string friends;
    // 101 residents, the first 100 of them friends from the start. That leaves 居民100 as one who is
    // known and online but would be the 101st friend.
    for (int i = 0; i < 101; ++i) {
        const std::string name = "居民" + std::to_string(i);
        residents += "<dict><key>Name</key><string>" + name + "</string></dict>";
        if (i < 100) friends += "<string>" + name + "</string>";
    }
    // The new residents go in front of the world's own, since the text replaced is the opening of
    // their array.
    std::string world =
        replaced(chatWorld(), "<key>Residents</key>\n\t<array>", "<key>Residents</key><array>" + residents);
    world = replaced(world, kNoFriends, "<key>Friends</key><array>" + friends + "</array>");
    stopServer();
    // The starting friends belong to a new character, so a new one is made for this world.
    auto full = play(world, "阿刚");
    full->send(named(msg::kApplyFriend, "居民100"));
    // Result 3 means the list is full.
    EXPECT_EQ(next(*full), "(26,1) 3");
}

TEST_F(SocialRequestsTest, StatesTellWhoIsOnlineAndDeletingDropsAFriend) {
    startServer(chatWorld());
    auto alice = join("阿强");
    auto bob = join("小明");
    alice->send(named(msg::kApplyFriend, "青云子"));
    alice->send(named(msg::kApplyFriend, "小明"));
    // Two messages for each of the two requests, taken off so that the states are read next.
    next(*alice, 4);
    alice->send(headOnly(msg::kFriendStates));
    EXPECT_EQ(next(*alice), "(26,5) 2 [0 32 1] [1 1 1]");
    const std::string closed = "disconnected: closed by the client";
    // Other connections may have logged the same text before, so the test waits for one line more
    // than there was and not for the first.
    const std::size_t before = logCount(closed);
    bob->close();
    bob.reset();
    // The server notices the closing in its own time. Asking for the states before it has could
    // still show Bob online.
    ASSERT_TRUE(awaitLog(closed, before + 1));
    alice->send(headOnly(msg::kFriendStates));
    // Bob stays in the list with his level; just the online flag goes to 0.
    EXPECT_EQ(next(*alice), "(26,5) 2 [0 32 1] [1 1 0]") << "a player is online while his session stands";

    alice->send(keyed(msg::kDeleteFriendRequest, 0));
    EXPECT_THAT(next(*alice, 2), ElementsAre("(21,96) key 0", "(26,3) 0"));
    alice->send(keyed(msg::kDeleteFriendRequest, 0));
    EXPECT_EQ(next(*alice), "(26,3) 1");
    alice->send(headOnly(msg::kFriendStates));
    // The remaining friend keeps key 1: deleting does not number the others anew.
    EXPECT_EQ(next(*alice), "(26,5) 1 [1 1 0]");
}

TEST_F(SocialRequestsTest, ABlessingSpendsABlessingItem) {
    std::string world = replaced(chatWorld(), kNoFriends, "<key>Friends</key><array><string>紫霞仙</string></array>");
    world = replaced(world, kNoBlessings, "<key>BlessingItems</key><integer>1</integer>");
    auto alice = play(world);
    alice->send(keyed(msg::kWishes, 0));
    // The push of type 37 is the number of blessing items left, 1 - 1 = 0.
    EXPECT_THAT(next(*alice, 2), ElementsAre("(21,85) type 37 value 0", "(26,7) 0"));
    alice->send(keyed(msg::kWishes, 0));
    EXPECT_EQ(next(*alice), "(26,7) 1");
    EXPECT_TRUE(logHas("refused: no blessing item left"));
    // No friend has key 9, and this too is answered with 1.
    alice->send(keyed(msg::kWishes, 9));
    EXPECT_EQ(next(*alice), "(26,7) 1");
}

TEST_F(SocialRequestsTest, TheStartingFriendsAndMailsComeWithTheGameData) {
    std::string world = replaced(chatWorld(), kNoFriends,
                                 "<key>Friends</key><array><string>紫霞仙</string><string>白衣客</string></array>");
    world = replaced(
        world, kNoMails,
        "<key>Mails</key><array>" + mailEntry(0, "欢迎", 0, 0) + mailEntry(12, "银两", 99000000, 500) + "</array>");
    startServer(world);
    std::int64_t id = 0;
    auto gateway = gatewaySession("acct", &id);
    createCharacter(*gateway, id, "阿强", 2);
    std::vector<std::string> shown;
    for (const Bytes& body : enterGame(*gateway)) {
        const CFMessageReader in(body.data(), body.size());
        if (in.is(21, 77)) {
            // One message holds all friends: the count at 10, then records of 42 bytes, so two
            // friends make 11 + 2 x 42 = 95 bytes.
            shown.push_back("friends " + std::to_string(in.u8(10)) + ", " + std::to_string(body.size()) + " bytes");
            SFriendInfoToClient f{};
            // Skips the first record to read the second. 白衣客 is offline, which keeps him from
            // being added by request but not from being a starting friend.
            in.record(11 + 42, f);
            shown.push_back(std::to_string(f.key) + " " + recordText(f.name) + " " + std::to_string(f.level));
        }
        // Mails come one to a message, with ids that count from 1 in the order of the world's
        // array.
        if (in.is(21, 78)) {
            SMailInfoToClent m{};
            in.record(10, m);
            shown.push_back("mail " + std::to_string(m.mailId) + " type " + std::to_string(m.type) + " " +
                            recordText(m.body) + " " + std::to_string(m.attachmentItem) + "x" +
                            std::to_string(m.attachmentCount) + " read " + std::to_string(m.read) + ", " +
                            std::to_string(body.size()) + " bytes");
        }
    }
    EXPECT_THAT(shown, ElementsAre("friends 2, 95 bytes", "1 白衣客 45", "mail 1 type 0 欢迎 0x0 read 0, 285 bytes",
                                   "mail 2 type 12 银两 99000000x500 read 0, 285 bytes"));
}

TEST_F(SocialRequestsTest, MailsAreReadDeletedAndTheirAttachmentsCollected) {
    // Ids 1 to 4: no attachment, 500 silver, two swords, 30 gift stones. Between them they cover
    // each way an attachment is paid out here.
    std::string world =
        replaced(chatWorld(), kNoMails,
                 "<key>Mails</key><array>" + mailEntry(0, "欢迎", 0, 0) + mailEntry(12, "银两", 99000000, 500) +
                     mailEntry(0, "剑", 10010004, 2) + mailEntry(0, "礼券", 98000001, 30) + "</array>");
    auto alice = play(world);
    alice->send(mail(msg::kReadMail, 1));
    EXPECT_EQ(next(*alice), "(21,89) mail 1 type 1 value 1");
    alice->send(mail(msg::kReadMail, 1));
    EXPECT_EQ(next(*alice), "(21,89) mail 1 type 1 value 1") << "again, as the client may ask";
    alice->send(mail(msg::kReadMail, 9));
    EXPECT_TRUE(quiet(*alice)) << "no answer to a read";

    alice->send(mail(msg::kCollectAttachment, 2));
    // 99000000 stands for silver and goes to the balance, 20000 + 500 = 20500, not to the bag. The
    // two mail updates then clear the attachment and its count, so it cannot be collected twice.
    EXPECT_THAT(next(*alice, 4), ElementsAre("(21,85) type 0 value 20500", "(21,89) mail 2 type 2 value 0",
                                             "(21,89) mail 2 type 3 value 0", "(25,6) 0"));
    alice->send(mail(msg::kCollectAttachment, 2));
    EXPECT_EQ(next(*alice), "(25,6) 1") << "nothing left";
    // The shipped world's four bag items stand at 100 to 103.
    alice->send(mail(msg::kCollectAttachment, 3));
    // A count of 2 fills two cells with one item each.
    EXPECT_THAT(next(*alice, 5),
                ElementsAre("(21,20) item 10010004 at 104", "(21,20) item 10010004 at 105",
                            "(21,89) mail 3 type 2 value 0", "(21,89) mail 3 type 3 value 0", "(25,6) 0"));
    alice->send(mail(msg::kCollectAttachment, 4));
    // 98000001 is paid as gift stones, 100 + 30 = 130, and just that balance is pushed.
    EXPECT_THAT(next(*alice, 4), ElementsAre("(21,86) type 1 value 130", "(21,89) mail 4 type 2 value 0",
                                             "(21,89) mail 4 type 3 value 0", "(25,6) 0"));

    alice->send(mail(msg::kDeleteMailRequest, 1));
    EXPECT_THAT(next(*alice, 2), ElementsAre("(21,97) mail 1", "(25,4) 0"));
    alice->send(mail(msg::kDeleteMailRequest, 1));
    // The mail is gone after the first request, so a second one finds nothing to delete.
    EXPECT_EQ(next(*alice), "(25,4) 1");
}

TEST_F(SocialRequestsTest, AnItemAttachmentNeedsAFreeBagPlaceForEachItem) {
    // The warehouse at level 1 holds 30.
    std::string items;
    // 29 of 30 cells taken leave one free, and the mail holds two items. It is refused as a whole
    // and no single item is handed out.
    for (int i = 0; i < 29; ++i) items += "<integer>11400158</integer>";
    std::string world =
        replaced(chatWorld(), kNoMails, "<key>Mails</key><array>" + mailEntry(0, "剑", 10010004, 2) + "</array>");
    const std::string shippedItems =
        "<key>BagItems</key>\n\t\t<array>\n\t\t\t<integer>11400158</integer>\n\t\t\t"
        "<integer>10010004</integer>\n\t\t\t<integer>11110003</integer>\n\t\t\t"
        "<integer>11400104</integer>\n\t\t</array>";
    world = replaced(world, shippedItems, "<key>BagItems</key><array>" + items + "</array>");
    // chatWorld raised the level to 15, and the 30 cells are those of level 1. The text searched
    // for is the form chatWorld wrote.
    world = replaced(world, "<key>BuildingLevel</key><integer>15</integer>",
                     "<key>BuildingLevel</key><integer>1</integer>");
    auto alice = play(world);
    alice->send(mail(msg::kCollectAttachment, 1));
    EXPECT_EQ(next(*alice), "(25,6) 1");
    EXPECT_TRUE(logHas("attachment refused: the bag has 1 free cells for 2 items"));
}

TEST_F(SocialRequestsTest, AChangeTheAccountsFileCannotKeepIsRefusedAndUndone) {
    std::string world =
        replaced(chatWorld(), kNoMails, "<key>Mails</key><array>" + mailEntry(12, "银两", 99000000, 500) + "</array>");
    auto alice = play(world);
    // A directory in the file's place makes each of the three changes below fail when it is to be
    // written.
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
    alice->send(named(msg::kHitNameMoney, "青云子"));
    EXPECT_EQ(next(*alice), "(21,104) 1");
    alice->send(named(msg::kApplyFriend, "青云子"));
    // The same result as for a full list; the log line names the file as the reason.
    EXPECT_EQ(next(*alice), "(26,1) 3");
    alice->send(mail(msg::kCollectAttachment, 1));
    EXPECT_EQ(next(*alice), "(25,6) 1");
    EXPECT_TRUE(logHas("the accounts file cannot be written"));

    std::filesystem::remove(accountsFile());
    alice->send(named(msg::kHitNameMoney, "青云子"));
    // The full 2000 is paid, so the failed request left neither silver nor a running cooldown.
    EXPECT_EQ(next(*alice), "(21,85) type 0 value 22000") << "nothing was paid before";
    next(*alice, 2);
    alice->send(named(msg::kApplyFriend, "青云子"));
    // Key 0 is given out as if for the first time.
    EXPECT_EQ(next(*alice), "(21,92) key 0 青云子 level 32 online 1 role 1");
    next(*alice);
    alice->send(mail(msg::kCollectAttachment, 1));
    // 22000 + 500 = 22500: the mail still had its attachment after the failed try.
    EXPECT_EQ(next(*alice), "(21,85) type 0 value 22500");
}

TEST_F(SocialRequestsTest, FriendsAndMailsAreKeptInTheAccountsFile) {
    std::string world =
        replaced(chatWorld(), kNoMails, "<key>Mails</key><array>" + mailEntry(0, "欢迎", 0, 0) + "</array>");
    auto alice = play(world);
    alice->send(named(msg::kApplyFriend, "紫霞仙"));
    next(*alice, 2);
    alice->send(mail(msg::kReadMail, 1));
    next(*alice);
    // The server is still running, so the changes are in the file by the time they are answered
    // and not just at shutdown.
    const std::string text = readText(accountsFile());
    // The line break in front makes sure the word starts a line and is not part of another.
    EXPECT_NE(text.find("\nfriend "), std::string::npos);
    EXPECT_NE(text.find("\nmail "), std::string::npos);

    // A file of before friends and mails were kept still reads.
    std::string older;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("friend ", 0) != 0 && line.rfind("mail ", 0) != 0) older += line + "\n";
    alice.reset();
    // Stopped before the file is replaced, so that the server cannot write over it.
    stopServer();
    writeText(accountsFile(), older);
    // The file is read by a store of its own, without a server. It must load without an error and
    // still hold the one account.
    devserver::AccountStore store(accountsFile());
    std::string error;
    ASSERT_TRUE(store.load(error)) << error;
    ASSERT_EQ(store.count(), 1u);
}

}  // namespace
}  // namespace devtest
