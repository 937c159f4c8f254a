#pragma once

// The headless client: the real library started through its native init
// entry, as the app starts it, without a Java VM; a frame loop at 60 frames
// per second of game time; and a script of player actions:
//
//     tap NAME                 a bound member name, a tag as #N, or a text shown
//     type NAME TEXT           into a text field, one character at a time
//     back                     the back key
//     wait SECONDS             game time passes
//     expect-scene NAME [T]    the running screen becomes NAME within T seconds (10)
//     expect-dialog TEXT [T]   a dialog with TEXT in its message is shown within T (10)
//     expect-text NAME TEXT    the shown node NAME shows exactly TEXT within 10 seconds
//     snapshot FILE.svg        a picture of the running scene
//     dump                     the running scene's tree
//
// Blank lines and lines starting with "#" are skipped. It prints one line per
// event a player would notice: "scene NAME", "dialog TITLE: MESSAGE",
// "tip TEXT", "music FILE".

#include <functional>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class Node;
}

namespace client {

struct Options {
    // "HOST:PORT" of the account server, over the shipped configuration's; empty: as shipped.
    std::string server;
    // Where the saved settings live.
    std::string dataDir = ".";
    // Resource folders searched in order; empty: the repository's and the build's.
    std::vector<std::string> resources;
    // The frame size the app's surface reports, in pixels.
    int frameWidth = 800;
    int frameHeight = 480;
    // The engine's log goes here too (the data folder's "client.log" always has it).
    bool verbose = false;
};

class HeadlessClient {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr double kDefaultTimeout = 10.0;

    HeadlessClient(Options options, std::ostream& events, std::ostream& errors);
    ~HeadlessClient();

    // Sets up the folders and the configuration and starts the library;
    // false with a message when it cannot.
    bool start();
    // Plays the script; 0 when every line went through, else 1 with the
    // failing line's message on the error stream.
    int run(std::istream& script);
    // One line; false (with a message) when it fails.
    bool execute(const std::string& line);

    // Frames until `done` holds or `seconds` of game time have passed.
    bool runFrames(double seconds, const std::function<bool()>& done = nullptr);
    double gameTime() const { return m_gameTime; }
    // The class name of the running scene's screen (its first child).
    static std::string runningScreen();

private:
    bool tap(const std::string& what);
    bool type(const std::string& what, const std::string& text);
    bool expectScene(const std::string& name, double timeout);
    bool expectDialog(const std::string& text, double timeout);
    bool expectText(const std::string& name, const std::string& text, double timeout);
    bool snapshot(const std::string& file);
    bool overrideServer();
    void frame();
    void watch();
    engine::Node* find(const std::string& what) const;
    bool fail(const std::string& message);

    Options m_options;
    std::ostream& m_events;
    std::ostream& m_errors;
    double m_gameTime = 0;
    // Game time may run ahead of the wall clock only while no connection is
    // being made or stands: from then on frames keep pace with real time.
    double m_anchorGame = 0;
    double m_anchorWall = 0;
    bool m_paced = false;
    std::string m_screen;
    std::vector<engine::RefPtr<engine::Ref>> m_dialogsSeen;
    engine::Node* m_tipShown = nullptr;  // identity only
    std::string m_tipText;
    std::size_t m_audioCallsSeen = 0;
    int m_nextTouchId = 1;
    int m_lineNumber = 0;
};

}  // namespace client
