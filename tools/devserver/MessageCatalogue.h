#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "CoreFramework/CFMessageReader.h"
#include "devserver/DevMessages.h"

namespace devserver {

// What the server knows of a message, either direction: its name, its size
// and how to show its fields in the log.
struct MessageSpec {
    MessageKey key;
    const char* name;
    std::size_t size;  // the whole body; for a list, without its records
    std::size_t each;  // bytes of one record of a list; 0 for a fixed size
    // The fields worth reading in a log line. Never a password.
    std::string (*describe)(const coreframework::CFMessageReader& in);
};

// The entry of a message, or nullptr for one the server does not know.
const MessageSpec* findMessage(MessageKey key);
// Every entry, in (category, id) order.
const MessageSpec* messageCatalogue(std::size_t& count);

// One readable line for a message body:
//     (1,5) MSG_CLIENT2ACCOUNT_LOGIN_ACCOUNT_NOTIFY_CLIENT_LOGIN_SUCCESS, 10 bytes: account id 10001
std::string describeMessage(const std::uint8_t* body, std::size_t length);

// Received text made safe for a log line: quoted, with quotes, backslashes and
// control bytes escaped.
std::string quotedText(const std::string& text);

}  // namespace devserver
