// The game gateway: its login, character creation, entering the game with
// the initial game data, the heartbeat and the client's configuration.

#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/GamePushes.h"
#include "devserver/Handlers.h"
#include "devserver/MessageCatalogue.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;

// An accountId of 0 marks a connection that has not logged in; onGatewayLogin sets it. A refused
// message is only dropped and logged, and the connection stays open.
bool requireAdmission(ServerContext& server, Session& session, const char* what) {
    if (session.accountId) return true;
    server.log(session, std::string("dropped ") + what + ": no gateway login on this connection");
    return false;
}

void sendLoginResult(ServerContext& server, Session& session, const CharacterState* character) {
    // The flag byte runs the other way round from what one might expect: 0 when there is a
    // character, 1 when there is none. A null character is a normal case and sends an empty name
    // in a field of the same width.
    server.send(session,
                messageOf(msg::kGatewayLoginResult)
                    .i64(session.accountId)
                    .u8(character ? 0 : 1)
                    .text(character ? recordText(character->avatar.name) : std::string(), kCharacterNameField));
}

}  // namespace

void onGatewayLogin(ServerContext& server, Session& session, const CFMessageReader& in) {
    // A connection keeps the account it first logged in with; a later login is ignored without an
    // answer and leaves the session as it was.
    if (session.accountId) {
        server.log(session, "dropped a second gateway login on one connection");
        return;
    }
    const std::int64_t accountId = in.i64(2);
    std::uint16_t serverId = 0;
    const Admission admission = server.takeAdmission(accountId, serverId);
    // The admission alone is not enough, the account must also be in the store. serverId counts
    // only once both tests have passed.
    if (admission != Admission::Admitted || !server.accounts().find(accountId)) {
        server.log(session, "gateway login refused for account " + std::to_string(accountId) +
                                (admission == Admission::Expired ? ": its server choice has expired"
                                                                 : ": it chose no server at the account server"));
        server.close(session);
        return;
    }
    server.kickOtherSessions(session, accountId);
    // Must be set before sendLoginResult, which reads the account from the session and not from
    // the message.
    session.accountId = accountId;
    session.serverId = serverId;
    // Null when the account has no character on this server yet. The login still succeeds, and
    // onCreatePlayer can follow on the same connection.
    const CharacterState* character = server.accounts().character(accountId, serverId);
    server.log(session, "account " + std::to_string(accountId) + " at the gateway of server " +
                            std::to_string(serverId) + (character ? "" : ", without a character"));
    sendLoginResult(server, session, character);
}

void onCreatePlayer(ServerContext& server, Session& session, const CFMessageReader& in) {
    if (!requireAdmission(server, session, "a character creation")) return;
    // The 8 bytes of the account id start at 2 and end at 9, so the head byte follows at 10 and
    // the name at 11.
    const std::int64_t accountId = in.i64(2);
    const std::uint8_t head = in.u8(10);
    const std::string name = in.text(11, kCharacterNameField);
    const std::uint32_t starterPet = in.u32(48);
    const DevWorld& world = server.world();
    AccountStore& accounts = server.accounts();

    // The client gets only the result code; the reason goes to the server's log. The checks below
    // stop at the first failure, and nothing is stored before all of them have passed.
    auto reply = [&](std::uint8_t result, const std::string& why) {
        if (result != kCreated) server.log(session, "character " + quotedText(name) + " refused: " + why);
        server.send(session, messageOf(msg::kCreatePlayerResult).i64(session.accountId).u8(result));
    };
    if (accountId != session.accountId) return reply(kCreateError, "for another account");
    if (accounts.character(session.accountId, session.serverId)) return reply(kCreateError, "one exists");
    // The head chooses the role and a type of 0 means there is none. The client names the starter
    // pet as well, and it must agree: a head that leads to 1001 is refused with a pet of 1002.
    const std::uint32_t roleType = world.roleNpcType(head);
    if (!roleType || roleType != starterPet) return reply(kCreateError, "no such role");
    switch (world.checkCharacterName(name)) {
        case NameVerdict::Accepted:
            break;
        case NameVerdict::Illegal:
            return reply(kCreateIllegalName, "illegal characters");
        case NameVerdict::Invalid:
            return reply(kCreateError, "empty or too long");
    }
    // Names are compared within one server, and the world's residents count as taken too, since
    // they speak in the chat under their names.
    if (accounts.characterNameTaken(session.serverId, name) || world.findResident(name))
        return reply(kCreateNameTaken, "the name is taken");
    // Success is reported only after the store has accepted the character, so a failed write
    // reaches the client as an error.
    if (!accounts.addCharacter(session.accountId, session.serverId, world.newCharacter(name, head)))
        return reply(kCreateError, "the accounts file cannot be written");

    server.log(session, "created character " + quotedText(name) + " on server " + std::to_string(session.serverId));
    reply(kCreated, std::string());
    // Repeats the login answer, this time with flag 0 and the name, read back from the store.
    sendLoginResult(server, session, accounts.character(session.accountId, session.serverId));
}

void onEnterGame(ServerContext& server, Session& session, const CFMessageReader&) {
    if (!requireAdmission(server, session, "entering the game")) return;
    const CharacterState* character = server.accounts().character(session.accountId, session.serverId);
    if (!character) {
        server.log(session, "dropped entering the game: no character yet");
        return;
    }
    if (session.inGame) {
        server.log(session, "dropped entering the game a second time");
        return;
    }
    // Set before the pushes go out, so that a repeated request is dropped above and neither sends
    // the data again nor restarts the timers below.
    session.inGame = true;
    // All four timers start from one reading of server.now(); the pushes below use calendarMillis
    // instead.
    session.onlineSince = session.talismanSince = session.collectCooldownSince = session.arenaCooldownSince =
        server.now();
    for (const auto& push : gameDataPushes(server.world(), *character, server.calendarMillis()))
        server.send(session, push);
    server.log(session, "entered the game as " + quotedText(recordText(character->avatar.name)));
}

void onHeartbeatAnswer(ServerContext& server, Session& session, const CFMessageReader&) {
    // pop_front on an empty queue is undefined, so an unasked answer must end here.
    if (session.heartbeatsOwed.empty()) {
        server.log(session, "a heartbeat answer nobody asked for");
        return;
    }
    // Answers settle heartbeats oldest first: with two owed, one answer leaves the newer one open.
    session.heartbeatsOwed.pop_front();
}

void onConfiguration(ServerContext& server, Session& session, const CFMessageReader& in) {
    if (!requireAdmission(server, session, "a client configuration")) return;
    // The two texts are only logged; nothing of them is kept in the session and no answer is sent.
    server.log(session, "client configuration: model " + quotedText(in.text(11, kDeviceTextField)) + ", carrier " +
                            quotedText(in.text(42, kDeviceTextField)));
}

}  // namespace devserver
