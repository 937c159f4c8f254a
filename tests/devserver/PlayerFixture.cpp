/*
 * Plays one player against the development server and can change the stored character between two
 * runs. `startServerAs` keeps the run's settings in `m_run`, so that `restartServer` can repeat
 * them. A change goes through the accounts file: the connection is closed, the server stopped, the
 * character edited, the server started again and the game entered anew. `m_gateway` and
 * `m_gameData` therefore belong to the latest entry, and `next` needs an open session.
 */
#include "PlayerFixture.h"

#include <filesystem>

#include "devserver/PasswordHasher.h"

namespace devtest {

void PlayerRequestsTest::quiet(devserver::ServerOptions& options) {
    options.idleTimeout = Millis(0);
    options.heartbeatTimeout = Millis(0);
}

void PlayerRequestsTest::startServerAs(ServerRun run) {
    m_run = std::move(run);
    restartServer();
}

void PlayerRequestsTest::startServerAs() { startServerAs(ServerRun()); }

void PlayerRequestsTest::restartServer() {
    m_gateway.reset();
    if (m_run.testClock) {
        ASSERT_EQ(m_run.resources, FC_DEVSERVER_RESOURCES) << "the test's clock runs on the shipped tables";
        startServerOnTestClock(m_run.world, m_run.adjust);
    } else {
        startServer(m_run.world, Millis(0), m_run.adjust, m_run.resources);
    }
}

void PlayerRequestsTest::enterNewCharacter(const std::string& account, const std::string& name, const Edit& edit) {
    m_account = account;
    m_gateway = gatewaySession(account, &m_id);
    createCharacter(*m_gateway, m_id, name, 2);
    // `change` ends by entering the game, which fills `m_gameData`, so the entry below is skipped.
    if (edit) return change(edit);
    m_gameData = enterGame(*m_gateway);
}

void PlayerRequestsTest::comeBack() {
    m_gateway.reset();
    m_gateway = gatewaySession(m_account);
    m_gameData = enterGame(*m_gateway);
}

void PlayerRequestsTest::change(const Edit& edit) {
    m_gateway.reset();
    stopServer();
    // A fatal failure in a helper leaves only that helper; the macro makes this method return too
    // instead of going on with a broken setup.
    ASSERT_NO_FATAL_FAILURE(editStoredCharacter(m_id, 1, edit));
    ASSERT_NO_FATAL_FAILURE(restartServer());
    comeBack();
}

devserver::CharacterState PlayerRequestsTest::stored() const {
    // A store of its own reads the file, so the result shows what was saved and not what the
    // running server holds in memory.
    devserver::AccountStore store(accountsFile(), devserver::PasswordHasher(devserver::PasswordHasher::Cost::Minimum));
    std::string error;
    EXPECT_TRUE(store.load(error)) << error;
    const devserver::CharacterState* c = store.character(m_id, 1);
    return c ? *c : devserver::CharacterState();
}

void PlayerRequestsTest::breakSaving() {
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
}

// Removes the empty folder and restores no file; the next save writes it.
void PlayerRequestsTest::mendSaving() { std::filesystem::remove(accountsFile()); }

std::string PlayerRequestsTest::next() {
    const std::optional<Bytes> body = m_gateway->next();
    return body ? describe(*body) : "nothing";
}

std::vector<std::string> PlayerRequestsTest::next(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(next());
    return out;
}

std::string PlayerRequestsTest::describe(const Bytes& body) const {
    const CFMessageReader in(body.data(), body.size());
    return "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + "), " + std::to_string(body.size()) +
           " bytes";
}

}  // namespace devtest
