#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DevServerFixture.h"

namespace devtest {

// One player's requests to the development server: a new character in the
// game on a gateway session, its stored state changed while the server is
// down, and the messages that come read as lines a test compares.
class PlayerRequestsTest : public DevServerTest {
protected:
    using Edit = std::function<void(devserver::CharacterState&)>;

    // How the server runs; every start again after a change runs it so.
    struct ServerRun {
        std::string world = shippedWorldText();
        bool testClock = false;   // the test's clock, which stands still until advanceClock
        Adjust adjust = nullptr;  // the options' last word
        std::string resources = FC_DEVSERVER_RESOURCES;
    };
    // Lets the connections stay silent while the test's clock moves.
    static void quiet(devserver::ServerOptions& options);

    // (Re)starts the server as `run` says (the player's connection closed first).
    void startServerAs(ServerRun run);
    // The same on the shipped world.
    void startServerAs();
    // Starts it again as it was started last.
    void restartServer();
    // A new account `account` creates the character `name` (head 2) on the
    // running server and enters the game; with `edit`, the stored character
    // is changed by it first.
    void enterNewCharacter(const std::string& account, const std::string& name, const Edit& edit = nullptr);
    // The same player on a new connection, in the game again.
    void comeBack();
    // The stored character changed while the server is down; then the server
    // runs again as before and the player is back in the game.
    void change(const Edit& edit);

    // The player's character in the running server's store.
    const devserver::CharacterState& character() const { return *m_accounts->character(m_id, 1); }
    // The player's character as the accounts file keeps it now.
    devserver::CharacterState stored() const;
    // A folder where the accounts file should be: the rename over it fails.
    void breakSaving();
    void mendSaving();

    // The next message as describe() tells it; "nothing" when none came.
    std::string next();
    std::vector<std::string> next(int count);
    // A message as a line: its key and its size, unless the fixture tells
    // more of the messages it reads.
    virtual std::string describe(const Bytes& body) const;

    std::unique_ptr<TestClient> m_gateway;
    std::int64_t m_id = 0;
    std::string m_account;
    std::vector<Bytes> m_gameData;  // of the last entry
    // The accounts file stays from one start to the next: fixtures that
    // play more than once in a test number their players with it.
    int m_players = 0;
    ServerRun m_run;
};

}  // namespace devtest
