// The settings screen's requests: the password change, kept in the accounts
// file and never logged, and the logout at the gateway.

#include <gmock/gmock.h>

#include <filesystem>

#include "PlayerFixture.h"

namespace devtest {
namespace {

class SettingRequestsTest : public PlayerRequestsTest {
protected:
    // "alice" with the password "pw", in the game on the shipped world.
    void play() {
        startServerAs();
        enterNewCharacter("alice", "阿强");
    }
    static CFMessageWriter passwordChange(const std::string& account, const std::string& oldPassword,
                                          const std::string& newPassword) {
        return devserver::messageOf(msg::kModifyPassword).text(account, 25).text(oldPassword, 25).text(newPassword, 25);
    }
    // The result byte of the (21,2) answer and the text at 11; "none" without one.
    std::string answer() {
        const Bytes body = m_gateway->expect(msg::kModifyPasswordAck, 36);
        if (body.empty()) return "none";
        const CFMessageReader in(body.data(), body.size());
        return std::to_string(in.u8(10)) + " \"" + in.text(11, 25) + "\"";
    }
    bool logsAPassword(const std::vector<std::string>& passwords) const {
        for (const std::string& line : logLines())
            for (const std::string& p : passwords)
                if (line.find(p) != std::string::npos) return true;
        return false;
    }
    // Whether the account server lets `password` log in as alice.
    bool logsIn(const std::string& password) {
        TestClient account(accountPort());
        return login(account, "alice", password) != 0;
    }
};

TEST_F(SettingRequestsTest, TheNewPasswordReplacesTheOldOneInTheAccountsFile) {
    play();
    m_gateway->send(passwordChange("alice", "pw", "dragon99"));
    EXPECT_EQ(answer(), "0 \"dragon99\"");
    EXPECT_TRUE(logHas("changed its password"));
    EXPECT_FALSE(logsIn("pw"));
    EXPECT_TRUE(logsIn("dragon99"));
    EXPECT_EQ(readText(accountsFile()).find("dragon99"), std::string::npos) << "the file keeps a hash";

    // Kept over a restart.
    stopServer();
    startServer();
    EXPECT_TRUE(logsIn("dragon99"));
    EXPECT_FALSE(logsAPassword({"dragon99", "\"pw\""}));
}

TEST_F(SettingRequestsTest, ARefusedChangeAnswersOneWithAnEmptyFieldAndChangesNothing) {
    play();
    const struct {
        const char* account;
        const char* oldPassword;
        std::string newPassword;
        const char* why;
    } cases[] = {
        {"alice", "wrong", "dragon99", "the old password does not match"},
        {"bob", "pw", "dragon99", "for another account \"bob\""},
        {"alice", "pw", "", "the new password is empty or too long"},
        {"alice", "pw", std::string(25, 'x'), "the new password is empty or too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        m_gateway->send(passwordChange(c.account, c.oldPassword, c.newPassword));
        EXPECT_EQ(answer(), "1 \"\"");
        EXPECT_TRUE(logHas("password change refused: " + std::string(c.why)));
    }
    EXPECT_TRUE(logsIn("pw"));
    EXPECT_FALSE(logsAPassword({"dragon99", "wrong", std::string(25, 'x')}));
}

TEST_F(SettingRequestsTest, AChangeTheAccountsFileCannotKeepIsRefusedAndUndone) {
    play();
    // A folder where the file should be: the rename over it fails.
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
    m_gateway->send(passwordChange("alice", "pw", "dragon99"));
    EXPECT_EQ(answer(), "1 \"\"");
    EXPECT_TRUE(logHas("password change refused: the accounts file cannot be written"));
    std::filesystem::remove(accountsFile());
    EXPECT_TRUE(logsIn("pw"));
    EXPECT_FALSE(logsIn("dragon99"));
}

TEST_F(SettingRequestsTest, AChangeBeforeTheGameIsDropped) {
    startServer();
    std::int64_t id = 0;
    auto gateway = gatewaySession("bob", &id);
    gateway->send(passwordChange("bob", "pw", "dragon99"));
    // A refused creation's answer shows that the change was read.
    gateway->send(createPlayerRequest(id, 2, "", roleNpcType(2)));
    ASSERT_FALSE(gateway->expect(msg::kCreatePlayerResult, 11).empty());
    EXPECT_TRUE(logHas("dropped a password change: not in the game on this connection"));
}

TEST_F(SettingRequestsTest, TheLogoutEndsTheGameLoginAndClosesTheConnection) {
    play();
    m_gateway->send(headOnly(msg::kLogout));
    EXPECT_TRUE(m_gateway->awaitClosed());
    EXPECT_TRUE(logHas("the client logged out of the game"));

    // The account logs in again through the whole chain.
    m_gateway = gatewaySession("alice", &m_id);
    enterGame(*m_gateway);
    m_gateway->send(passwordChange("alice", "pw", "dragon99"));
    EXPECT_EQ(answer(), "0 \"dragon99\"");
}

}  // namespace
}  // namespace devtest
