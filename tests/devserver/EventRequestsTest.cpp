// The dragon-ball event's requests (the open flag, the stage claim by the
// client's ladder) and the activities' (the opening times, a gift's claim),
// with their pushes before each answer.

#include <gmock/gmock.h>

#include <filesystem>

#include "Data/PlayerStateTypes.h"
#include "PlayerFixture.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;

// The shipped world's task 2, done twice (with task 4 once, 50 balls today).
constexpr const char* kShippedTask2 = "<integer>2</integer>\n\t\t\t\t<key>Count</key>\n\t\t\t\t<integer>2</integer>";

// The state under test comes from the world's text: the helpers edit the shipped text before the
// server starts, and a new character then enters that world. Requests go out through send() or a
// message built in the test, and the replies are compared as text, except where whole records have
// to be read.
class EventRequestsTest : public PlayerRequestsTest {
protected:
    // The counter gives each call its own account and character name, so one test can play several
    // times in different worlds.
    void play(const std::string& world = shippedWorldText()) {
        startServerAs({world});
        const std::string n = std::to_string(++m_players);
        enterNewCharacter("alice" + n, "阿强" + n);
    }
    // The shipped world with task 2 done `count` times (20 balls each, with
    // task 4's 10) and the stage bonus claimed.
    static std::string world(std::uint32_t count, std::uint32_t claimed) {
        // The inner replacement sets the count of task 2, and the outer one puts the claimed total
        // in front of the DragonBalls key. Both look for exact text, including the tabs and line
        // breaks in kShippedTask2, so a change to the shipped file's layout affects them.
        return replaced(
            replaced(shippedWorldText(), kShippedTask2,
                     "<integer>2</integer><key>Count</key><integer>" + std::to_string(count) + "</integer>"),
            "<key>DragonBalls</key>",
            "<key>DragonBallRewards</key><integer>" + std::to_string(claimed) + "</integer><key>DragonBalls</key>");
    }
    // The shipped world with activities (ID, opening, closing, state).
    static std::string withActivities(const std::string& entries) {
        return replaced(shippedWorldText(), "<key>DragonBalls</key>",
                        "<key>Activities</key><array>" + entries + "</array><key>DragonBalls</key>");
    }
    // The progress is fixed at 3, which the login test expects to read back.
    static std::string activity(std::uint32_t id, const std::string& opening, const std::string& closing,
                                std::uint8_t state) {
        return "<dict><key>ID</key><integer>" + std::to_string(id) + "</integer><key>Opening</key><string>" + opening +
               "</string><key>Closing</key><string>" + closing +
               "</string><key>Progress</key><integer>3</integer><key>State</key><integer>" + std::to_string(state) +
               "</integer></dict>";
    }
    std::string describe(const Bytes& body) const override {
        const CFMessageReader in(body.data(), body.size());
        std::string line = "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")";
        if (in.is(21, 85) || in.is(21, 86))
            return line + " type " + std::to_string(in.u8(10)) + " value " + std::to_string(in.u32(11));
        if (in.is(28, 6)) return line + " result " + std::to_string(in.u32(10));
        if (in.is(28, 1) || in.is(30, 5)) return line + " " + std::to_string(in.u8(10));
        // The operation is read at byte 10 and the state at byte 18; the bytes between them are
        // not printed.
        if (in.is(30, 3))
            return line + " operation " + std::to_string(in.u32(10)) + " state " + std::to_string(in.u8(18));
        return line + ", " + std::to_string(body.size()) + " bytes";
    }
    // The record at `offset` of a body.
    template <class Record>
    static Record at(const Bytes& body, std::size_t offset) {
        // The record is filled as a copy, so it stays usable after the body is gone.
        Record r{};
        CFMessageReader(body.data(), body.size()).record(offset, r);
        return r;
    }
    void send(MessageKey key) { m_gateway->send(headOnly(key)); }
};

TEST_F(EventRequestsTest, TheOpenFlagIsTheCharactersDay) {
    play();
    send(msg::kDragonBallIsOpen);
    EXPECT_EQ(next(), "(28,1) 1");
    // The second play starts from a text that differs in this one flag, so the changed answer can
    // come from nothing else.
    play(replaced(shippedWorldText(), "<key>DragonBallOpen</key>\n\t\t<true/>", "<key>DragonBallOpen</key><false/>"));
    send(msg::kDragonBallIsOpen);
    EXPECT_EQ(next(), "(28,1) 0");
}

// The balls are 20 x count + 10. Counts of 2, 4 and 15 give 50, 90 and 310, against thresholds of
// 50, 100 and 300. The bonus already claimed tells which stage is next. In both successes the type
// 31 value is the old claimed total plus the type 30 value: 0 + 20 = 20 and 60 + 60 = 120. Result
// 1 means too few balls, and 2 that no stage is left.
TEST_F(EventRequestsTest, AStageIsClaimedByTodaysTotalAndTheBonusClaimed) {
    const struct {
        const char* what;
        std::uint32_t count;    // task 2's: 20 balls each, with task 4's 10
        std::uint32_t claimed;  // bonus total
        std::vector<std::string> answer;
    } cases[] = {
        {"stage 1 at its threshold", 2, 0, {"(21,85) type 30 value 20", "(21,85) type 31 value 20", "(28,6) result 0"}},
        {"stage 2 short by 10", 4, 20, {"(28,6) result 1"}},
        {"stage 4 at 300 after three",
         15,
         60,
         {"(21,85) type 30 value 60", "(21,85) type 31 value 120", "(28,6) result 0"}},
        {"every stage claimed", 200, 960, {"(28,6) result 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        play(world(c.count, c.claimed));
        send(msg::kGetDragonBall);
        // The number of messages read follows the case, as a refusal has one and a success three.
        EXPECT_EQ(next(static_cast<int>(c.answer.size())), c.answer);
    }
}

TEST_F(EventRequestsTest, AClaimTheAccountsFileCannotKeepIsRefusedAndUndone) {
    play();
    // A directory where the file was makes the save fail until it is removed again.
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
    send(msg::kGetDragonBall);
    EXPECT_EQ(next(), "(28,6) result 1");
    EXPECT_TRUE(logHas("dragon-ball claim: the accounts file cannot be written"));
    std::filesystem::remove(accountsFile());
    // The same claim now succeeds for stage 1. Had the failed one left its bonus counted, this
    // would ask for stage 2 and be refused with 50 balls.
    send(msg::kGetDragonBall);
    EXPECT_THAT(next(3), ElementsAre("(21,85) type 30 value 20", "(21,85) type 31 value 20", "(28,6) result 0"));
    send(msg::kGetDragonBall);
    EXPECT_EQ(next(), "(28,6) result 1") << "stage 2 wants 100";
}

TEST_F(EventRequestsTest, TheOpeningTimesComeInOnePacketMarkedLastAndTheStatesAtLogin) {
    play(withActivities(activity(9001, "13:05:20:10:30:00", "13:05:20:22:00:00", 0) +
                        activity(1, "13:05:20:10:00:00", "", 1)));
    // (21,81) at login: the two states.
    const Bytes* states = nullptr;
    // The size is checked before the bytes are read, and the last match is kept. The pointer
    // refers into m_gameData, so it is used up before the next request is sent.
    for (const Bytes& body : m_gameData)
        if (body.size() >= 11 && body[0] == 21 && body[1] == 81) states = &body;
    ASSERT_NE(states, nullptr);
    // Eleven bytes stand before the records: the head of 10 and one more.
    ASSERT_EQ(states->size(), 11u + 2 * sizeof(SSpecialInfoToClient));
    const auto second = at<SSpecialInfoToClient>(*states, 11 + sizeof(SSpecialInfoToClient));
    EXPECT_EQ(second.activityId, 1u);
    EXPECT_EQ(second.progress, 3);
    EXPECT_EQ(second.state, 1);

    send(msg::kOpenedActivities);
    // The raw body is taken from the gateway here, because describe() would reduce it to its key
    // and size.
    const std::optional<Bytes> times = m_gateway->next();
    ASSERT_TRUE(times);
    // Twelve bytes stand before the records: the head of 10, the number of records and the mark of
    // the last packet.
    ASSERT_EQ(times->size(), 12u + 2 * sizeof(SSpecialTimeToClient));
    EXPECT_EQ((*times)[10], 2);
    EXPECT_EQ((*times)[11], 1) << "the last packet";
    const auto first = at<SSpecialTimeToClient>(*times, 12);
    EXPECT_EQ(first.activityId, 9001u);
    EXPECT_EQ(recordText(first.startTime), "13:05:20:10:30:00");
    EXPECT_EQ(recordText(first.endTime), "13:05:20:22:00:00");
    // The second record starts 58 bytes after the first.
    EXPECT_EQ(recordText(at<SSpecialTimeToClient>(*times, 12 + 58).endTime), "");
}

TEST_F(EventRequestsTest, AReadyGiftIsPaidOnceAndOthersAreRefused) {
    // Activity 1 is in state 1, ready to claim, and activity 2 in state 0, not ready.
    play(withActivities(activity(1, "13:05:20:10:00:00", "13:05:27:10:00:00", 1) +
                        activity(2, "13:05:20:10:00:00", "13:05:27:10:00:00", 0)));
    auto claim = [&](std::uint32_t id) { m_gateway->send(devserver::messageOf(msg::kActivityReceive).u32(id)); };
    claim(2);
    EXPECT_EQ(next(), "(30,5) 1");
    EXPECT_TRUE(logHas("activity 2 claim: refused, not ready"));
    claim(1);  // 10000 silver, 10 coupons, an item
    // 20000 + 10000 silver and 100 + 10 gift gold, then the item and the activity's new state 2,
    // all before the answer. That state is why the same claim is refused next.
    EXPECT_THAT(next(5), ElementsAre("(21,85) type 0 value 30000", "(21,86) type 1 value 110", "(21,20), 39 bytes",
                                     "(30,3) operation 1 state 2", "(30,5) 0"));
    claim(1);
    EXPECT_EQ(next(), "(30,5) 1") << "claimed already";
    // An id that the world does not list gets the same answer as a gift that is not ready.
    claim(9999);
    EXPECT_EQ(next(), "(30,5) 1");
}

}  // namespace
}  // namespace devtest
