// The account server: login, registration, quick registration, the server
// list and the choice of a game server.

#include <sodium.h>

#include <algorithm>

#include "Shell/SaveData.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/MessageCatalogue.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;

// Both credential messages, login and registration, share this layout: the name field starts at
// byte 2 and spans 25 bytes, so the password field starts at 2 + 25 = 27.
constexpr std::size_t kAccountNameAt = 2;
constexpr std::size_t kPasswordAt = 27;
// Bounds the retries when random guest names collide, so a crowded name space ends in a reply
// instead of an endless loop.
constexpr int kQuickRegisterTries = 8;
constexpr std::size_t kGeneratedPasswordLength = 8;

// Appends `length` characters to the prefix, each picked by randombytes_uniform(), which draws
// every index below the alphabet's size with equal chance; a plain modulo would favour the first
// characters for sizes that are not powers of two. The alphabet must not be empty.
std::string randomText(const char* prefix, const char* alphabet, std::size_t length) {
    std::string out = prefix;
    const auto size = static_cast<std::uint32_t>(std::char_traits<char>::length(alphabet));
    for (std::size_t i = 0; i < length; ++i) out += alphabet[randombytes_uniform(size)];
    return out;
}

// An accountId of 0 marks a session without a login. The message is only logged and dropped, so
// the client gets no reply, and the caller must return at once on false.
bool requireLogin(ServerContext& server, Session& session, const char* what) {
    if (session.accountId) return true;
    server.log(session, std::string("dropped ") + what + ": not logged in");
    return false;
}

}  // namespace

// An unknown name and a wrong password both come back from authenticate() as null, so the client
// sees the same refusal for either.
void onLogin(ServerContext& server, Session& session, const CFMessageReader& in) {
    const std::string name = in.text(kAccountNameAt, kAccountNameField);
    const Account* account = server.accounts().authenticate(name, in.text(kPasswordAt, kAccountNameField));
    if (!account) {
        server.log(session, "login refused for " + quotedText(name));
        // A failed attempt also ends an earlier login on this connection, so later requests are
        // dropped until a login succeeds.
        session.accountId = 0;
        server.send(session, messageOf(msg::kLoginRefused).u8(kLoginWrongPassword));
        return;
    }
    session.accountId = account->id;
    server.log(session, "logged in " + quotedText(name) + " as account " + std::to_string(account->id));
    server.send(session, messageOf(msg::kLoginAccepted).i64(account->id));
}

// Registering does not log the session in: accountId stays as it was and the client has to send a
// login next. The result starts as failed, which is why the Refused case only writes a log line.
void onRegister(ServerContext& server, Session& session, const CFMessageReader& in) {
    const std::string name = in.text(kAccountNameAt, kAccountNameField);
    std::int64_t id = 0;
    std::uint8_t result = kRegisterFailed;
    switch (server.accounts().registerAccount(name, in.text(kPasswordAt, kAccountNameField), &id)) {
        case AccountStore::Registration::Registered:
            result = kRegistered;
            server.log(session, "registered " + quotedText(name) + " as account " + std::to_string(id));
            break;
        case AccountStore::Registration::Exists:
            result = kRegisterExists;
            server.log(session, "registration refused: " + quotedText(name) + " exists");
            break;
        case AccountStore::Registration::Refused:
            server.log(session, "registration refused for " + quotedText(name));
            break;
    }
    server.send(session, messageOf(msg::kRegisterResult).u8(result));
}

// The result doubles as the loop condition: "name taken" means try again, and any other value
// stops the loop. A name that exists leaves it unchanged, so after 8 collisions the client is told
// that the name is taken.
void onQuickRegister(ServerContext& server, Session& session, const CFMessageReader&) {
    std::uint8_t result = kQuickRegisterNameTaken;
    std::string name;
    std::string password;
    for (int attempt = 0; attempt < kQuickRegisterTries && result == kQuickRegisterNameTaken; ++attempt) {
        // Gives names such as guest042917, 11 bytes long and so within the store's 24, out of a
        // million possible ones.
        name = randomText("guest", "0123456789", 6);
        // The alphabet leaves out l, o, 0 and 1, which are easily misread when a player copies the
        // password. Its 32 characters give 32^8, or 2^40, passwords.
        password = randomText("", "abcdefghijkmnpqrstuvwxyz23456789", kGeneratedPasswordLength);
        std::int64_t id = 0;
        switch (server.accounts().registerAccount(name, password, &id)) {
            case AccountStore::Registration::Registered:
                result = kQuickRegistered;
                server.log(session, "quick registration: " + quotedText(name) + " as account " + std::to_string(id));
                break;
            case AccountStore::Registration::Exists:
                break;
            case AccountStore::Registration::Refused:
                result = kQuickRegisterFailed;
                break;
        }
    }
    // The last attempt's name and password belong to no account that this call made, so the reply
    // carries both fields empty.
    if (result != kQuickRegistered) {
        server.log(session, "quick registration failed");
        name.clear();
        password.clear();
    }
    server.send(session, messageOf(msg::kQuickRegisterResult)
                             .u8(result)
                             .text(name, kAccountNameField)
                             .text(password, kAccountNameField));
    // Wipes this copy of the plain password before the string frees its memory. It has to come
    // after the send, which still reads it.
    sodium_memzero(password.data(), password.size());
}

// The reply is a version packet, then the list in pieces, then a closing packet. A version of 0
// ends the reply after the first packet, without a closing one.
void onServerListRequest(ServerContext& server, Session& session, const CFMessageReader&) {
    if (!requireLogin(server, session, "a server list request")) return;
    const DevWorld& world = server.world();
    server.send(session, messageOf(msg::kServerListVersion).u32(world.serverListVersion()));
    if (!world.serverListVersion()) return;

    // Full packets, then one that only closes the list (the client reads no
    // records from the packet that carries the last flag).
    const std::vector<ServerEntry>& servers = world.servers();
    // With 23 servers and 10 to a packet this sends 10, 10 and 3 records. The packet size must be
    // above 0, or `first` would never advance, and at most 255, because the count travels in one
    // byte.
    for (std::size_t first = 0; first < servers.size(); first += world.serversPerPacket()) {
        const std::size_t count = std::min(world.serversPerPacket(), servers.size() - first);
        auto packet = messageOf(msg::kServerList).u8(static_cast<std::uint8_t>(count)).u8(0);
        for (std::size_t i = first; i < first + count; ++i) {
            // Zeroed first, so fields that are not set below go out as zeros and not as stray
            // stack bytes.
            SServerInfo record{};
            record.groupID = servers[i].group;
            record.serverID = servers[i].id;
            setRecordText(record.name, servers[i].name);
            packet.record(record);
        }
        server.send(session, packet);
    }
    // Sent even when there are no servers, so the client still learns that the list is complete.
    server.send(session, messageOf(msg::kServerList).u8(0).u8(1));
}

// A request from a session without a login, or for another account than the session's, is dropped
// without a reply; the later checks answer with a reason. The first failing check decides which
// reason the client sees.
void onSelectServer(ServerContext& server, Session& session, const CFMessageReader& in) {
    if (!requireLogin(server, session, "a server choice")) return;
    const std::int64_t accountId = in.i64(2);
    const std::int64_t clientVersion = in.i64(10);
    const std::uint8_t group = in.u8(18);
    const std::uint16_t serverId = in.u16(19);
    if (accountId != session.accountId) {
        server.log(session, "dropped a server choice for account " + std::to_string(accountId) + ", logged in as " +
                                std::to_string(session.accountId));
        return;
    }
    // Returns void, so `return refuse(...)` below logs, answers and leaves the handler in one
    // statement.
    auto refuse = [&](std::uint8_t reason, const std::string& why) {
        server.log(session, "server " + std::to_string(serverId) + " refused: " + why);
        server.send(session, messageOf(msg::kRefuse).u8(reason));
    };
    const DevWorld& world = server.world();
    const ServerEntry* entry = world.findServer(serverId);
    if (!entry) return refuse(kRefuseBusy, "no such server");
    // Comes before the state checks, so an outdated client is told to update even while the server
    // is busy or in maintenance.
    if (clientVersion < world.minimumClientVersion())
        return refuse(kRefuseUpdateClient, "client version " + std::to_string(clientVersion) + " is too old");
    if (entry->state == ServerState::Maintenance) return refuse(kRefuseMaintenance, "in maintenance");
    if (entry->state == ServerState::Busy) return refuse(kRefuseBusy, "busy");
    // A wrong group is only logged: the server id alone picks the entry, and the choice goes
    // ahead.
    if (group != entry->group)
        server.log(session, "server " + std::to_string(serverId) + " chosen with group " + std::to_string(group) +
                                ", listed in group " + std::to_string(entry->group));

    // Admitted before the address goes out, so the admission is already made when the client turns
    // to the gateway.
    server.admit(accountId, serverId);
    server.log(session, "account " + std::to_string(accountId) + " chose server " + std::to_string(serverId));
    server.send(session, messageOf(msg::kGatewayAddress)
                             .i64(accountId)
                             .text(server.gatewayHost(), kGatewayAddressField)
                             .u16(server.gatewayPort()));
}

void onLeave(ServerContext& server, Session& session, const CFMessageReader&) {
    // The client closes the connection itself once the notice is written: a
    // close from here could reach it after it cleared its ignore flag.
    server.log(session, "the client went back to the login screen");
    // With accountId at 0, requireLogin() turns away further list requests and server choices on
    // this connection until a new login.
    session.accountId = 0;
    session.serverId = 0;
    session.inGame = false;
}

}  // namespace devserver
