#pragma once

// The records of the way into the game: the account server (category 1, and
// the notice 2,1) and the gateway login (category 11). Packed little-endian,
// byte 0 the category, byte 1 the id, fields from byte 2; every byte the
// client does not set is 0 and every text ends with a 0 byte within its field.
// Client records are sent as they stand; server records are read with
// CFMessageReader at the offsets below, after checking their size.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "CoreFramework/CFMessage.h"
#include "CoreFramework/CFNetwork.h"
#include "Shell/SaveData.h"
#include "engine/base/ByteBuffer.h"

namespace coreframework {
class CFMessageReader;
}

namespace accountmsg {

constexpr std::uint8_t kAccountCategory = 1;
constexpr std::uint8_t kAccountNoticeCategory = 2;
constexpr std::uint8_t kGatewayCategory = 11;

// Account server ids.
constexpr std::uint8_t kLogin = 0;
constexpr std::uint8_t kGatewayAddress = 3;
constexpr std::uint8_t kLoginResult = 4;
constexpr std::uint8_t kLoginSuccess = 5;
constexpr std::uint8_t kRegister = 6;
constexpr std::uint8_t kRegisterResult = 8;
constexpr std::uint8_t kQuickRegister = 9;
constexpr std::uint8_t kQuickRegisterResult = 10;
constexpr std::uint8_t kServerListRequest = 11;
constexpr std::uint8_t kServerListVersion = 12;
constexpr std::uint8_t kServerList = 13;
constexpr std::uint8_t kSelectServer = 14;
constexpr std::uint8_t kRefuse = 15;
constexpr std::uint8_t kRefreshServerList = 17;
// (2,1): the player left for the login screen.
constexpr std::uint8_t kLeave = 1;

// Gateway ids.
constexpr std::uint8_t kGatewayLogin = 0;
constexpr std::uint8_t kEnterGame = 1;
constexpr std::uint8_t kGatewayLoginResult = 3;
constexpr std::uint8_t kCreatePlayer = 5;
constexpr std::uint8_t kCreatePlayerResult = 6;

// The end of the initial game data (21,84).
constexpr std::uint8_t kGameDataCategory = 21;
constexpr std::uint8_t kDataLoaded = 84;

// The write tag of (2,1): its write makes the screen leave.
constexpr long kLeaveWriteTag = 999;

// Field widths.
constexpr std::size_t kAccountField = 25;
constexpr std::size_t kChannelField = 7;
constexpr std::size_t kGatewayAddressField = 16;
constexpr std::size_t kPlayerNameField = 37;

// Server messages: sizes and offsets.
constexpr std::size_t kLoginResultSize = 3;           // (1,4): result at 2, 0 wrong account or password
constexpr std::size_t kLoginSuccessSize = 10;         // (1,5): account id at 2
constexpr std::size_t kRegisterResultSize = 3;        // (1,8): result at 2
constexpr std::size_t kQuickRegisterResultSize = 53;  // (1,10): result at 2, account at 3, password at 28
constexpr std::size_t kQuickAccountAt = 3;
constexpr std::size_t kQuickPasswordAt = 28;
constexpr std::size_t kServerListVersionSize = 6;  // (1,12): version at 2
constexpr std::size_t kServerListHeadSize = 4;     // (1,13): count at 2, last flag at 3, records from 4
constexpr std::size_t kGatewayAddressSize = 28;    // (1,3): account id at 2, address at 10, port at 26
constexpr std::size_t kGatewayAddressAt = 10;
constexpr std::size_t kGatewayPortAt = 26;
constexpr std::size_t kRefuseReasonAt = 2;
constexpr std::size_t kRefuseSize = 3;               // (1,15): reason at 2
constexpr std::size_t kRefreshServerListSize = 3;    // (1,17): flag at 2
constexpr std::size_t kGatewayLoginResultSize = 11;  // (11,3): account id at 2, create-new at 10, name from 11
constexpr std::size_t kIsCreateNewAt = 10;
constexpr std::size_t kPlayerNameAt = 11;
constexpr std::size_t kCreatePlayerResultSize = 11;  // (11,6): account id at 2, result at 10
constexpr std::size_t kCreateResultAt = 10;

#pragma pack(push, 1)

// (1,0) and (1,6): an account and its password with the sales channels.
struct MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_LOGIN {
    coreframework::MSG_BASE head{kAccountCategory, kLogin};
    char account[kAccountField] = {};
    char password[kAccountField] = {};
    char channelId[kChannelField] = {};
    char childChannelId[kChannelField] = {};
};
struct MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_REGISTER {
    coreframework::MSG_BASE head{kAccountCategory, kRegister};
    char account[kAccountField] = {};
    char password[kAccountField] = {};
    char channelId[kChannelField] = {};
    char childChannelId[kChannelField] = {};
};
// (1,9): a generated account.
struct MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_QUICK_REGISTER {
    coreframework::MSG_BASE head{kAccountCategory, kQuickRegister};
    char channelId[kChannelField] = {};
    char childChannelId[kChannelField] = {};
};
// (1,11): the server list newer than this version (always 0: the whole list).
struct MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_SERVERLIST {
    coreframework::MSG_BASE head{kAccountCategory, kServerListRequest};
    std::uint32_t version = 0;
};
// (1,14): the game server chosen.
struct MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_NOTIFY_ACCOUNT_SELECT_SERVER {
    coreframework::MSG_BASE head{kAccountCategory, kSelectServer};
    std::int64_t accountID = 0;
    std::int64_t clientVersion = 0;
    std::uint8_t serverGroupID = 0;
    std::uint16_t serverID = 0;
};
// (2,1): the player goes back to the login screen.
struct MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_NOTIFY_ACCOUNT_BEKICK {
    coreframework::MSG_BASE head{kAccountNoticeCategory, kLeave};
};
// (11,0): the account logs in at the gateway.
struct MSG_CLIENT2GATEWAY_LOGIN_CLIENT_NOTIFY_GATEWAY_LOGIN {
    coreframework::MSG_BASE head{kGatewayCategory, kGatewayLogin};
    std::int64_t accountID = 0;
};
// (11,1): enter the game; the game data follows.
struct MSG_CLIENT2GATEWAY_LOGIN_CLIENT_NOTIFY_GATEWAY_ENTERGAME {
    coreframework::MSG_BASE head{kGatewayCategory, kEnterGame};
};
// (11,5): a new character.
struct MSG_CLIENT2GATEWAY_LOGIN_CLIENT_REQUEST_GATEWAY_CREATE_PLAYER {
    coreframework::MSG_BASE head{kGatewayCategory, kCreatePlayer};
    std::int64_t accountID = 0;
    std::uint8_t headPicIdx = 0;
    char playerName[kPlayerNameField] = {};
    std::uint32_t petID = 0;
};

#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_LOGIN) == 66, "(1,0) is 66 bytes");
static_assert(offsetof(MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_LOGIN, password) == 27, "password at 27");
static_assert(offsetof(MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_LOGIN, channelId) == 52, "channel at 52");
static_assert(offsetof(MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_LOGIN, childChannelId) == 59, "child at 59");
static_assert(sizeof(MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_REGISTER) == 66, "(1,6) is 66 bytes");
static_assert(sizeof(MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_QUICK_REGISTER) == 16, "(1,9) is 16 bytes");
static_assert(sizeof(MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_SERVERLIST) == 6, "(1,11) is 6 bytes");
static_assert(sizeof(MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_NOTIFY_ACCOUNT_SELECT_SERVER) == 21, "(1,14) is 21 bytes");
static_assert(offsetof(MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_NOTIFY_ACCOUNT_SELECT_SERVER, serverID) == 19, "id at 19");
static_assert(sizeof(MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_NOTIFY_ACCOUNT_BEKICK) == 2, "(2,1) is 2 bytes");
static_assert(sizeof(MSG_CLIENT2GATEWAY_LOGIN_CLIENT_NOTIFY_GATEWAY_LOGIN) == 10, "(11,0) is 10 bytes");
static_assert(sizeof(MSG_CLIENT2GATEWAY_LOGIN_CLIENT_NOTIFY_GATEWAY_ENTERGAME) == 2, "(11,1) is 2 bytes");
static_assert(sizeof(MSG_CLIENT2GATEWAY_LOGIN_CLIENT_REQUEST_GATEWAY_CREATE_PLAYER) == 52, "(11,5) is 52 bytes");
static_assert(offsetof(MSG_CLIENT2GATEWAY_LOGIN_CLIENT_REQUEST_GATEWAY_CREATE_PLAYER, petID) == 48, "pet at 48");
static_assert(sizeof(SServerInfo) == 28, "a server record is 28 bytes");

// Copies a text into its field: at most width - 1 bytes, then 0 to the end.
template <std::size_t N>
void setText(char (&field)[N], const std::string& text) {
    static_assert(N > 0, "a text field has room for its terminator");
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), n);
}

// Overwrites bytes that held a password, in a way the compiler keeps.
void wipe(void* bytes, std::size_t size);
void wipe(std::string& text);
// Wipes the buffer's bytes, then releases it; nothing for nullptr.
void wipeAndRelease(engine::ByteBuffer*& buffer);

// A record as a new autoreleased message body.
template <class Record>
engine::ByteBuffer* bodyOf(const Record& record) {
    return engine::ByteBuffer::create(&record, sizeof(Record));
}

// Sends a body that holds a password, then wipes the body: only the socket's
// own copy is left, and it leaves with the write.
void sendAndWipe(engine::ByteBuffer* body, long tag);

// Connects to the login server afresh (an open connection is dropped first);
// `pending`, wiped and released first, becomes a retained copy of `body` to
// send once connected.
void connectToLoginServer(engine::ByteBuffer*& pending, const void* body, std::size_t length);
// Once the connection to the login server stands: sends `pending`, then
// wipes and releases it. Nothing for another host or port, or no body.
void sendOnLoginServer(engine::ByteBuffer*& pending, const std::string& host, unsigned int port);

// The gateway a (1,3) message names.
struct GatewayAddress {
    std::string address;
    std::uint16_t port = 0;
};
// The gateway of a (1,3) message for the account logged in, kept in the game
// data; none (logged, naming `screen`) when the message is short or for
// another account.
std::optional<GatewayAddress> takeGatewayAddress(const coreframework::CFMessageReader& in, const char* screen);

// Tells the account server the server chosen, kept in the game data.
void selectServer(std::uint8_t group, std::uint16_t server);
// Once the connection to the gateway kept in the game data stands: logs the
// account in there. Nothing for another host or port.
void loginOnGateway(const std::string& host, unsigned int port);
// The create-new flag of a (11,3) answer, logged with the account and name;
// none (logged, naming `screen`) when the answer is short.
std::optional<std::uint8_t> takeGatewayLogin(const coreframework::CFMessageReader& in, const char* screen);

// The reason of a refusal (1,15) that ends the request it answers: 1 update
// the client, 2 maintenance, 3 busy, the reasons the application shows. None
// (logged, naming `screen`) for a short refusal or another reason: nothing is
// shown for it, so the request stays out until its answer or its countdown.
std::optional<std::uint8_t> takeRefusal(const coreframework::CFMessageReader& in, const char* screen);

// Sends (2,1) with kLeaveWriteTag: the account is being switched, and the
// close that follows is expected. Its write is reported to the screen, which
// then calls leaveForLogin.
void sendLeave();
// Opens the login screen once (2,1) is written; closes count as lost again.
void leaveForLogin();

// Sends a record on the open connection with the write tag.
template <class Record>
void send(const Record& record, long tag = 0) {
    coreframework::CFNetwork::sharedNetwork()->sendMessage(bodyOf(record), tag);
}

}  // namespace accountmsg
