#pragma once

// The headless client: the real library started through its native init
// entry, as the app starts it, without a Java VM; a frame loop at 60 frames
// per second of game time; and a script of player actions:
//
//     tap NAME                 a bound member name, a tag as #N, or a text shown
//     drag NAME DX DY          one touch from NAME's centre moved by (DX, DY)
//     type NAME TEXT           into a text field, one character at a time
//     back                     the back key
//     dialog-button N          button N (from 0) of the topmost dialog
//     wait SECONDS             game time passes
//     expect-scene NAME [T]    the running screen becomes NAME within T seconds (10)
//     expect-layer NAME [T]    a screen's layer NAME is shown over the running one
//     expect-dialog TEXT [T]   a dialog with TEXT in its message is shown within T (10)
//     expect-text NAME TEXT    the shown node NAME shows exactly TEXT within 10 seconds
//     expect-gone NAME [T]     nothing shown has that name, tag or text
//     expect-tip TEXT [T]      a toast holding TEXT shows (or showed since the last expect-tip)
//     expect-shown TEXT [T]    a shown node's text holds TEXT
//     snapshot FILE.svg        a picture of the running scene
//     dump                     the running scene's tree
//     play FILE                the lines of another script
//     open NAME                the scene manager replaces the running screen by NAME
//
// Blank lines and lines starting with "#" are skipped. It prints one line per
// event a player would notice: "scene NAME", "layer NAME", "dialog TITLE:
// MESSAGE", "tip TEXT", "reward ID COUNT" (a currency gain floating up),
// "music FILE".

#include <functional>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class Node;
struct Point;
}

namespace client {

class LogFile;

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
    // The engine's log goes here too (the data folder's "client.log" always
    // has it), and the log file is written line by line, not at exit.
    bool verbose = false;
    // Game time runs this many times faster than real time while a connection
    // is being made or stands (the server's heartbeats must follow it).
    double speed = 1.0;
    // Keys of the configuration in force replaced, as "KEY=VALUE".
    std::vector<std::string> config;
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
    // failing line's message on the error stream. `path` names the script
    // for messages and for the files it plays ("" for standard input).
    int run(std::istream& script, const std::string& path = std::string());
    // One line; false (with a message) when it fails.
    bool execute(const std::string& line);

    // Frames until `done` holds or `seconds` of game time have passed.
    bool runFrames(double seconds, const std::function<bool()>& done = nullptr);
    double gameTime() const { return m_gameTime; }
    // The class name of the running scene's screen (its first child).
    static std::string runningScreen();

private:
    // Where a script line comes from.
    struct ScriptPlace {
        std::string path;
        int line = 0;
    };

    bool tap(const std::string& what);
    bool drag(const std::string& args);
    bool type(const std::string& what, const std::string& text);
    bool clear(const std::string& what);
    bool pressDialogButton(const std::string& index);
    bool expectScene(const std::string& name, double timeout);
    bool expectLayer(const std::string& name, double timeout);
    bool expectDialog(const std::string& text, double timeout);
    bool expectText(const std::string& name, const std::string& text, double timeout);
    bool expectGone(const std::string& what, double timeout);
    bool expectTip(const std::string& text, double timeout);
    bool expectShown(const std::string& text, double timeout);
    bool snapshot(const std::string& file);
    bool play(const std::string& file);
    bool open(const std::string& name);
    bool writeConfiguration();
    void touch(int phase, int id, const engine::Point& p);
    bool notFound(const std::string& verb, const std::string& what);
    void frame();
    void watch();
    // The topmost shown node of that name, else tag (#N) or text; with
    // `touchable`, only one whose centre a finger can reach.
    engine::Node* find(const std::string& what, bool touchable = false) const;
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
    std::vector<engine::RefPtr<engine::Ref>> m_layersSeen;
    engine::Node* m_tipShown = nullptr;  // identity only
    std::string m_tipText;
    unsigned int m_tipShows = 0;  // the toast's showings when last looked at
    // The toasts' texts shown and not yet matched by expect-tip, oldest first.
    std::vector<std::string> m_tipsUnmatched;
    std::vector<engine::RefPtr<engine::Ref>> m_rewardTipsSeen;
    std::size_t m_audioCallsSeen = 0;
    int m_nextTouchId = 1;
    std::vector<ScriptPlace> m_places;  // the script being played, innermost last
    std::shared_ptr<LogFile> m_log;
};

}  // namespace client
