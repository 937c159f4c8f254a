#pragma once

// The settings screen's messages: the password change (21,1) and its answer
// (21,2), and the logout at the gateway (13,1). Packed little-endian; every
// byte the client does not set is 0 and every text ends with a 0 byte within
// its field.

#include <cstddef>
#include <cstdint>

#include "CoreFramework/CFMessage.h"

namespace settingmsg {

constexpr std::uint8_t kDataCategory = 21;
constexpr std::uint8_t kLogoutCategory = 13;
constexpr std::uint8_t kModifyPassword = 1;     // (21,1)
constexpr std::uint8_t kModifyPasswordAck = 2;  // (21,2)
constexpr std::uint8_t kLogout = 1;             // (13,1)

// Each text field holds 24 bytes and the terminator.
constexpr std::size_t kTextField = 25;

#pragma pack(push, 1)

// (21,1): the account's password changes from the saved one to a new one.
struct MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_UPDATEA_PASSWORD {
    coreframework::MSG_BASE_FORWARD head{kDataCategory, kModifyPassword};
    char account[kTextField] = {};
    char oldPassword[kTextField] = {};
    char newPassword[kTextField] = {};
};
// (13,1): the player leaves the game for the login screen.
struct MSG_CLIENT2GATEWAY_LOGOUT_CLIENT_NOTIFY_GATEWAY_DISCONNECT {
    coreframework::MSG_BASE head{kLogoutCategory, kLogout};
};

#pragma pack(pop)

static_assert(sizeof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_UPDATEA_PASSWORD) == 85, "(21,1) is 85 bytes");
static_assert(offsetof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_UPDATEA_PASSWORD, account) == 10, "account at 10");
static_assert(offsetof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_UPDATEA_PASSWORD, oldPassword) == 35, "old at 35");
static_assert(offsetof(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_UPDATEA_PASSWORD, newPassword) == 60, "new at 60");
static_assert(sizeof(MSG_CLIENT2GATEWAY_LOGOUT_CLIENT_NOTIFY_GATEWAY_DISCONNECT) == 2, "(13,1) is 2 bytes");

// (21,2): result u8 at 10, 0 changed and 1 refused; the server's echo of the
// new password after it is never read.
constexpr std::size_t kModifyPasswordAckSize = 11;
constexpr std::size_t kModifyPasswordResultAt = 10;
constexpr std::uint8_t kPasswordChanged = 0;
constexpr std::uint8_t kPasswordRefused = 1;

}  // namespace settingmsg
