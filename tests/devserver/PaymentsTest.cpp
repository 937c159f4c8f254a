// The VIP screen's recharges on the server's clock: an order is confirmed
// ConfirmAfterSeconds after its vendor's order went out or its billing message
// was sent, once, with its pushes before the result; never on the client's
// word alone.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "PlayerFixture.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;

constexpr std::uint32_t kOffer680 = 10004;    // 680 stones, 15 gift stones
constexpr std::uint32_t kOffer1280 = 10005;   // 1280 stones, 40 gift stones
constexpr std::size_t kPayOrderAckSize = 71;  // 10 + 51 + "devserver" + NUL

// Pushes of the confirmation of a first recharge of 680 stones by a new
// character (50 bought and 100 gift stones, VIP 0; VIP 2 needs 500), then
// its result.
const std::vector<std::string> kFirst680 = {
    "(21,86) type 2 value 730", "(21,86) type 1 value 115",     "(21,86) type 4 value 680",
    "(21,86) type 3 value 2",   "(30,2) activity 4001 state 1", "(21,25) result 0 stones 680",
};

class PaymentsTest : public PlayerRequestsTest {
protected:
    void SetUp() override { play(); }

    // A new character in the game on the world given, the server on the
    // test's clock; the connections may stay silent while it moves.
    void play(const std::string& world = shippedWorldText()) {
        startServerAs({world, true, quiet});
        const std::string n = std::to_string(++m_players);
        enterNewCharacter("alice" + n, "阿强" + n);
    }
    static std::string world(int confirmAfter) {
        return replaced(shippedWorldText(), "<key>ConfirmAfterSeconds</key>\n\t\t<integer>2</integer>",
                        "<key>ConfirmAfterSeconds</key><integer>" + std::to_string(confirmAfter) + "</integer>");
    }

    static CFMessageWriter order(MessageKey key, std::uint32_t offer) {
        return devserver::messageOf(key).u32(offer).text("", 7).text("", 7);
    }
    // The SDK road's order; its text.
    std::string payOrder(TestClient& gateway, std::uint32_t offer) {
        gateway.send(order(msg::kPayOrder, offer));
        const Bytes ack = gateway.expect(msg::kPayOrderAck, kPayOrderAckSize);
        return ack.empty() ? std::string() : CFMessageReader(ack.data(), ack.size()).text(10, 51);
    }
    std::string payOrder(std::uint32_t offer) { return payOrder(*m_gateway, offer); }
    // The billing message's order; its text.
    std::string smsOrder(TestClient& gateway, std::uint32_t offer) {
        gateway.send(order(msg::kSmsOrder, offer));
        const Bytes ack = gateway.expect(msg::kSmsOrderAck, 97);
        if (ack.empty()) return std::string();
        const CFMessageReader in(ack.data(), ack.size());
        EXPECT_EQ(in.text(81, 16), "10658008");
        return in.text(10, 71);
    }
    std::string smsOrder(std::uint32_t offer) { return smsOrder(*m_gateway, offer); }
    // The client's word that the billing message went (its last 16
    // characters), read by the server before the clock moves on: it has no
    // answer to wait for.
    void smsSent(TestClient& gateway, const std::string& text) {
        const std::size_t tail = std::min<std::size_t>(16, text.size());
        gateway.send(devserver::messageOf(msg::kSmsSent).text(text.substr(text.size() - tail), 17));
        server().clockMoved();
    }
    void smsSent(const std::string& text) { smsSent(*m_gateway, text); }

    // What the server sent up to the answer of a request of our own, which
    // it reads after everything before it: each as a line.
    std::vector<std::string> sentSoFar(TestClient& gateway) {
        gateway.send(headOnly(msg::kOpenedActivities));
        std::vector<std::string> out;
        for (;;) {
            const std::optional<Bytes> body = gateway.next();
            if (!body) {
                ADD_FAILURE() << "the probe's answer did not come";
                return out;
            }
            const CFMessageReader in(body->data(), body->size());
            if (in.is(30, 1)) return out;
            std::string line = "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")";
            if (in.is(21, 86) && body->size() == 15)
                line += " type " + std::to_string(in.u8(10)) + " value " + std::to_string(in.u32(11));
            else if ((in.is(30, 2) || in.is(30, 3)) && body->size() == 19)
                line += " activity " + std::to_string(in.u32(10)) + " state " + std::to_string(in.u8(18));
            else if (in.is(21, 25) && body->size() == 15)
                line += " result " + std::to_string(in.u8(10)) + " stones " + std::to_string(in.i32(11));
            else
                line += ", " + std::to_string(body->size()) + " bytes";
            out.push_back(line);
        }
    }
    std::vector<std::string> sentSoFar() { return sentSoFar(*m_gateway); }
    const devserver::CharacterState& character(std::int64_t accountId = 0) const {
        return *m_accounts->character(accountId ? accountId : m_id, 1);
    }
    int logCount(const std::string& text) const {
        int n = 0;
        for (const std::string& line : logLines()) n += line.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(PaymentsTest, AVendorsOrderIsConfirmedOnceItsTimeHasPassed) {
    const struct {
        std::vector<Millis> before;  // steps that credit nothing
        Millis last;                 // the step that credits
    } cases[] = {
        {{}, Millis(2000)},
        {{Millis(1900)}, Millis(100)},
        {{Millis(1900)}, Millis(200)},
        {{Millis(1000), Millis(999)}, Millis(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("the crediting step " + std::to_string(c.last.count()) + " ms");
        play();
        // The clock moves as soon as the answer is in: the order counts from
        // the answer, not from when the server gets round to it.
        EXPECT_FALSE(payOrder(kOffer680).empty());
        for (Millis step : c.before) {
            advanceClock(step);
            EXPECT_THAT(sentSoFar(), ElementsAre()) << "after " << step.count() << " ms more";
        }
        EXPECT_EQ(character().account.recharged, 0u);
        advanceClock(c.last);
        EXPECT_EQ(sentSoFar(), kFirst680);
        advanceClock(Millis(60000));
        EXPECT_THAT(sentSoFar(), ElementsAre()) << "once";
        EXPECT_EQ(character().account.recharged, 680u);
        EXPECT_EQ(character().account.boughtGold, 730u);
        EXPECT_EQ(character().account.giftGold, 115u);
        EXPECT_EQ(character().account.vipLevel, 2u);
    }
}

TEST_F(PaymentsTest, EachOrderKeepsItsOwnTime) {
    const std::string first = payOrder(kOffer680);
    advanceClock(Millis(1000));
    const std::string second = payOrder(kOffer1280);
    EXPECT_NE(first, second);
    advanceClock(Millis(1000));
    EXPECT_EQ(sentSoFar(), kFirst680);
    advanceClock(Millis(999));
    EXPECT_THAT(sentSoFar(), ElementsAre());
    advanceClock(Millis(1));
    // 1960 recharged: VIP 3 needs 1000, 4 needs 2000.
    EXPECT_THAT(sentSoFar(),
                ElementsAre("(21,86) type 2 value 2010", "(21,86) type 1 value 155", "(21,86) type 4 value 1960",
                            "(21,86) type 3 value 3", "(21,25) result 0 stones 1280"));
    EXPECT_EQ(logCount("] recharge order "), 2);
}

TEST_F(PaymentsTest, ABillingMessageIsConfirmedOnlyAfterTheClientSentIt) {
    const std::string text = smsOrder(kOffer680);
    ASSERT_FALSE(text.empty());
    advanceClock(Millis(60000));
    EXPECT_THAT(sentSoFar(), ElementsAre()) << "an order alone credits nothing";

    smsSent(text);
    EXPECT_THAT(sentSoFar(), ElementsAre());
    advanceClock(Millis(1900));
    EXPECT_THAT(sentSoFar(), ElementsAre());
    advanceClock(Millis(100));
    EXPECT_EQ(sentSoFar(), kFirst680);

    // Sent again: the order is no longer waiting.
    smsSent(text);
    advanceClock(Millis(60000));
    EXPECT_THAT(sentSoFar(), ElementsAre());
    EXPECT_TRUE(logHas("no billing message waits to be sent that ends so"));
    EXPECT_EQ(character().account.recharged, 680u);
}

TEST_F(PaymentsTest, AClientsWordAloneCreditsNothing) {
    // Another player's billing message, and texts no order ends with.
    std::int64_t bobId = 0;
    auto bob = gatewaySession("bob", &bobId);
    createCharacter(*bob, bobId, "小明", 1);
    enterGame(*bob);
    const std::string bobs = smsOrder(*bob, kOffer680);
    ASSERT_FALSE(bobs.empty());

    smsSent(bobs);
    smsSent("DEVPAY10004-000000009");
    smsSent("");
    // The vendor's road has no word of the client's: a (21,15) for its text is nobody's.
    const std::string vendors = payOrder(kOffer1280);
    advanceClock(Millis(60000));
    EXPECT_THAT(sentSoFar(), ::testing::Contains("(21,25) result 0 stones 1280"));
    smsSent(vendors);
    advanceClock(Millis(60000));
    EXPECT_THAT(sentSoFar(), ElementsAre());
    EXPECT_THAT(sentSoFar(*bob), ElementsAre());
    EXPECT_EQ(logCount("no billing message waits to be sent that ends so"), 4);
    EXPECT_EQ(character().account.recharged, 1280u);
    EXPECT_EQ(character(bobId).account.recharged, 0u);

    // Bob's own word sends his.
    smsSent(*bob, bobs);
    advanceClock(Millis(2000));
    EXPECT_EQ(sentSoFar(*bob), kFirst680);
}

TEST_F(PaymentsTest, WithConfirmationTurnedOffNoOrderIsCredited) {
    play(world(0));
    payOrder(kOffer680);
    const std::string text = smsOrder(kOffer1280);
    smsSent(text);
    advanceClock(Millis(3600000));
    EXPECT_THAT(sentSoFar(), ElementsAre());
    EXPECT_EQ(character().account.recharged, 0u);
    EXPECT_TRUE(logHas("billing message " + text + " sent"));
}

TEST_F(PaymentsTest, AnOfferNotOnSaleIsRefusedAtOnce) {
    for (MessageKey key : {msg::kPayOrder, msg::kSmsOrder}) {
        m_gateway->send(order(key, 10010));
        m_gateway->send(order(key, 0));
    }
    EXPECT_THAT(sentSoFar(), ElementsAre("(21,25) result 1 stones 0", "(21,25) result 1 stones 0",
                                         "(21,25) result 1 stones 0", "(21,25) result 1 stones 0"));
    advanceClock(Millis(60000));
    EXPECT_THAT(sentSoFar(), ElementsAre());
    EXPECT_TRUE(logHas("recharge refused: offer 10010 is not in nintyone.txt"));
}

TEST_F(PaymentsTest, AConfirmationTheAccountsFileCannotKeepIsUndoneAndNotRepeated) {
    payOrder(kOffer680);
    // A folder where the file should be: the rename over it fails.
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
    advanceClock(Millis(2000));
    EXPECT_THAT(sentSoFar(), ElementsAre("(21,25) result 1 stones 0"));
    EXPECT_TRUE(logHas("not credited: the accounts file cannot be written"));
    EXPECT_EQ(character().account.recharged, 0u);
    EXPECT_TRUE(character().activities.empty());

    std::filesystem::remove(accountsFile());
    advanceClock(Millis(60000));
    EXPECT_THAT(sentSoFar(), ElementsAre()) << "the order was answered";
    // The next order is still the first recharge.
    payOrder(kOffer680);
    advanceClock(Millis(2000));
    EXPECT_EQ(sentSoFar(), kFirst680);
}

TEST_F(PaymentsTest, AnOrderConfirmedWhileThePlayerIsAwayIsKeptForTheNextLogin) {
    payOrder(kOffer680);
    m_gateway.reset();
    server().clockMoved();  // the server has seen the connection close
    advanceClock(Millis(2000));
    EXPECT_EQ(character().account.recharged, 680u);
    comeBack();
    bool gift = false;
    for (const Bytes& body : m_gameData) {
        const CFMessageReader in(body.data(), body.size());
        if (in.is(21, 81) && body.size() == 11 + 9) gift = in.u32(11) == 4001 && in.u8(19) == 1;
    }
    EXPECT_TRUE(gift) << "the first-charge gift in the activity list";
}

// The gift's state is one of the character's activity states, beside the
// world's operations: kept with them, sent with them at login, and the
// activities screen's claims of the others leave it as it is.
TEST_F(PaymentsTest, TheFirstChargeGiftIsOneOfTheCharactersActivityStates) {
    const std::string operations =
        "<key>Activities</key><array>"
        "<dict><key>ID</key><integer>9001</integer><key>Opening</key><string>24:01:01:10:30:00</string>"
        "<key>Closing</key><string>99:12:31:22:00:00</string><key>Progress</key><integer>10</integer>"
        "<key>State</key><integer>1</integer></dict>"
        "<dict><key>ID</key><integer>1201</integer><key>Opening</key><string>24:01:01:00:00:00</string>"
        "<key>Closing</key><string>99:12:31:23:59:59</string></dict>"
        "</array><key>DragonBalls</key>";
    play(replaced(shippedWorldText(), "<key>DragonBalls</key>", operations));
    payOrder(kOffer680);
    advanceClock(Millis(2000));
    EXPECT_EQ(sentSoFar(), kFirst680);
    m_gateway->send(devserver::messageOf(msg::kActivityReceive).u32(9001));
    EXPECT_THAT(sentSoFar(), ::testing::IsSupersetOf({"(30,3) activity 9001 state 2"}));

    comeBack();
    std::vector<std::pair<std::uint32_t, int>> listed;
    for (const Bytes& body : m_gameData) {
        const CFMessageReader in(body.data(), body.size());
        if (!in.is(21, 81)) continue;
        for (std::size_t at = 11; at + 9 <= body.size(); at += 9) listed.emplace_back(in.u32(at), in.u8(at + 8));
    }
    EXPECT_THAT(listed, ElementsAre(std::pair<std::uint32_t, int>(9001, 2), std::pair<std::uint32_t, int>(1201, 0),
                                    std::pair<std::uint32_t, int>(4001, 1)));
    m_server->stop();  // the store is the server thread's while it runs
    std::ifstream file(accountsFile());
    int lines = 0;
    for (std::string line; std::getline(file, line);) lines += line.rfind("activity ", 0) == 0;
    EXPECT_EQ(lines, 3) << "one line per state in the accounts file";
}

// A gift state the character already has is changed (30,3), not added again;
// a claimed one stays claimed.
TEST_F(PaymentsTest, AGiftStateAlreadyKeptIsChangedOnceAndNeverReopened) {
    const struct {
        std::uint8_t kept;
        std::vector<std::string> pushes;  // between the account's and the result
        std::uint8_t after;
    } cases[] = {
        {0, {"(30,3) activity 4001 state 1"}, 1},
        {2, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kept state " + std::to_string(c.kept));
        play();
        m_gateway.reset();
        m_server->stop();  // the store is the server thread's while it runs
        SSpecialInfoToClient gift{};
        gift.activityId = 4001;
        gift.state = c.kept;
        m_accounts->mutableCharacter(m_id, 1)->activities.push_back(gift);
        ASSERT_TRUE(m_accounts->save());
        restartServer();
        comeBack();

        payOrder(kOffer680);
        advanceClock(Millis(2000));
        std::vector<std::string> expected(kFirst680.begin(), kFirst680.begin() + 4);
        expected.insert(expected.end(), c.pushes.begin(), c.pushes.end());
        expected.push_back(kFirst680.back());
        EXPECT_EQ(sentSoFar(), expected);
        ASSERT_EQ(character().activities.size(), 1u);
        EXPECT_EQ(character().activities[0].state, c.after);
    }
}

}  // namespace
}  // namespace devtest
