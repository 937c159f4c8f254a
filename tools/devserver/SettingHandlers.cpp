// The settings screen's requests: the change of the account's password and
// the logout at the gateway. No password is ever logged.

#include "devserver/AccountStore.h"
#include "devserver/Handlers.h"
#include "devserver/MessageCatalogue.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;

// The three texts start 25 bytes apart and are all read with the one width kAccountNameField, so
// offsets and width have to change together.
constexpr std::size_t kAccountAt = 10;
constexpr std::size_t kOldPasswordAt = 35;
constexpr std::size_t kNewPasswordAt = 60;

}  // namespace

void onModifyPassword(ServerContext& server, Session& session, const CFMessageReader& in) {
    if (!session.inGame) {
        server.log(session, "dropped a password change: not in the game on this connection");
        return;
    }
    AccountStore& accounts = server.accounts();
    const Account* account = accounts.find(session.accountId);
    // The name in the request only has to match the session's account. The account that changes is
    // the one in session.accountId, so a request cannot pick another.
    const std::string name = in.text(kAccountAt, kAccountNameField);
    std::string oldPassword = in.text(kOldPasswordAt, kAccountNameField);
    std::string newPassword = in.text(kNewPasswordAt, kAccountNameField);

    // Doubles as the outcome: while it stays empty the password has been changed, and any text in
    // it becomes the refusal that is logged.
    std::string refusal;
    if (!account || account->name != name) {
        refusal = "for another account " + quotedText(name);
    } else {
        switch (accounts.changePassword(session.accountId, oldPassword, newPassword)) {
            case AccountStore::PasswordChange::Changed:
                break;
            case AccountStore::PasswordChange::WrongPassword:
                refusal = "the old password does not match";
                break;
            case AccountStore::PasswordChange::Unacceptable:
                refusal = "the new password is empty or too long";
                break;
            case AccountStore::PasswordChange::SaveFailed:
                refusal = "the accounts file cannot be written";
                break;
        }
    }
    coreframework::CFMessageWriter answer = messageOf(msg::kModifyPasswordAck);
    if (refusal.empty()) {
        server.log(session, "account " + std::to_string(session.accountId) + " changed its password");
        // Both outcomes send a result byte and a text field of the same width. Only the success
        // carries the new password back.
        answer.u8(kGameDone).text(newPassword, kAccountNameField);
    } else {
        server.log(session, "password change refused: " + refusal);
        answer.u8(kGameRefused).text(std::string(), kAccountNameField);
    }
    server.send(session, answer);
    // This has to come after the answer is built from newPassword; cleared earlier, zero bytes
    // would go back to the client.
    oldPassword.assign(oldPassword.size(), '\0');
    newPassword.assign(newPassword.size(), '\0');
}

void onLogout(ServerContext& server, Session& session, const CFMessageReader&) {
    server.log(session, "the client logged out of the game");
    // With inGame false, a password change still arriving on this session is dropped by the check
    // in onModifyPassword. No answer is sent for a logout.
    session.accountId = 0;
    session.serverId = 0;
    session.inGame = false;
    server.close(session);
}

}  // namespace devserver
