#pragma once

#include <string>

namespace coreframework {

// Text messages, sent by the app's Java part.
class CFMessageComposeView {
public:
    // Asks the phone to send `text` to `number`; nothing happens when the
    // Java method is missing.
    static void sendSMS(const std::string& number, const std::string& text);
};

}  // namespace coreframework
