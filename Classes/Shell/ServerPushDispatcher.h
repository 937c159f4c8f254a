#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {
class ByteBuffer;
}

class GameApplication;

// What the application does with every message before any screen sees it:
// answers the gateway's heartbeat, keeps the player-state mirror in
// GlobalData current from the server's lists, records and single changes,
// answers the end of the login data with the client's configuration, and
// shows the application-wide dialogs (kick, refused login, purchase result).
//
// Each (category, id) it knows has one row: the bytes the message needs,
// the change it makes, and the notification it posts. A message shorter than
// its row is logged and dropped whole; a list whose count runs past the end
// of the message is dropped whole too. Messages without a row are ignored.
// Nothing is consumed: the screens get the same message afterwards.
//
// After a single change (not after a list, a whole record or a setter) the
// row's notification is posted with an engine string: "1" changed, "2" added,
// "3" removed. Observers run inside dispatch().
//
// Not dispatched: single dragon-ball additions and removals. The server's ids
// for them are not agreed; (21,2) is the answer to a password change, which
// the settings screen reads, and (21,4) the id of the equip request.
//
// Keeps no state between messages; runs on the render thread.
class ServerPushDispatcher {
public:
    // A kick ends the session through the application's dialog back to the
    // login screen (none without an application).
    explicit ServerPushDispatcher(GameApplication* application) : m_application(application) {}

    void dispatch(const engine::ByteBuffer* message);
    void dispatch(const std::uint8_t* bytes, std::size_t length);

    GameApplication* getApplication() const { return m_application; }

private:
    GameApplication* m_application;  // the owner
};
