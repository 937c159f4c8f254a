/*
 * Plays the game without a window, driven by a script. start() sets up the log, the files, the
 * configuration and the clock and plays the first frame; run() then reads the script and execute()
 * turns each line into touches, keys, waits or expectations. Game time advances in frame(), which
 * runs the director once and lets watch() print what has newly appeared. The expectations share
 * runFrames(), which plays frames until a condition holds or the time is up. A command that fails
 * reports through fail(), and its false ends the script.
 */
#include "client/HeadlessClient.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "CoreFramework/CFDatePlatform.h"
#include "CoreFramework/CFDialog.h"
#include "Scenes/AppEntry.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Shell/SceneRegistry.h"
#include "Widgets/RewardItemTips.h"
#include "Widgets/TipsDialog.h"
#include "client/LogFile.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/UserDefault.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextField.h"
#include "network/NetSocket.h"
#include "resgen/BuildResources.h"
#include "scenegraph/SceneGraph.h"

namespace client {

namespace {

// Names both the shipped file and the changed copy, which hides the shipped one because its folder
// is searched first.
constexpr const char* kConfigFile = "ApplicationConfig.plist";

// A steady clock, so setting the host's time does not disturb the pacing. Only differences between
// two readings mean anything.
double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string withSlash(std::string folder) {
    // An empty folder stays empty; a slash added to it would turn it into the root folder.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The first word of `line` and the rest after one run of blanks.
std::pair<std::string, std::string> split(const std::string& line) {
    // "type name  some text" gives "type" and "name  some text": only the blanks after the first
    // word are dropped. Blanks at the end of the rest stay, which is why many callers trim it.
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    const std::size_t end = line.find_first_of(" \t", start);
    if (end == std::string::npos) return {line.substr(start), std::string()};
    const std::size_t rest = line.find_first_not_of(" \t", end);
    return {line.substr(start, end - start), rest == std::string::npos ? std::string() : line.substr(rest)};
}

// The carriage return counts as a blank, so scripts with CR LF line ends read the same.
std::string trimmed(const std::string& text) {
    const std::size_t a = text.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    const std::size_t b = text.find_last_not_of(" \t\r");
    return text.substr(a, b - a + 1);
}

// A word that reads whole as a finite number of seconds, not below 0 (a
// "nan" or "inf" would keep the frame loop going for good).
bool parseSeconds(const std::string& word, double& seconds) {
    // strtod reads an empty word as 0 and stops at its end, which the check below would accept.
    if (word.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // The number must reach the end of the word, so "2s" is refused. `seconds` is written only on
    // success, and a caller's default survives a refusal.
    if (*end != '\0' || !std::isfinite(value) || value < 0) return false;
    seconds = value;
    return true;
}

// "TEXT [SECONDS]": a last word that reads as seconds is the timeout.
void textAndTimeout(const std::string& args, std::string& text, double& timeout) {
    text = trimmed(args);
    // "Gold low 3" gives "Gold low" and 3 seconds, while a lone "3" has no blank and stays the
    // text. A text that itself ends in a number needs its timeout written out: "wave 3 5" waits 5
    // seconds for "wave 3".
    const std::size_t blank = text.find_last_of(" \t");
    if (blank != std::string::npos && parseSeconds(text.substr(blank + 1), timeout))
        text = trimmed(text.substr(0, blank));
}

// The loading dialog is left out though it is a CFDialog, and so is a dialog already on its way
// out. watch(), dialog-button and expect-dialog all go by this test.
bool shownDialog(engine::Node* node) {
    auto* dialog = dynamic_cast<coreframework::CFDialog*>(node);
    return dialog && !dynamic_cast<LoadingDialog*>(dialog) && dialog->isRunning() && dialog->isVisibleInTree() &&
           !dialog->isDismissing();
}

// A missing label counts as empty text. expect-dialog searches this joined line, so a script may
// match the title, the message or "title: message".
std::string dialogLine(coreframework::CFDialog* dialog) {
    const std::string title = dialog->getTitleLabel() ? dialog->getTitleLabel()->getString() : std::string();
    const std::string message = dialog->getMessageLabel() ? dialog->getMessageLabel()->getString() : std::string();
    return title + ": " + message;
}

// A layer of a screen shown over the running one: a node (not the screen
// itself) whose class is a screen's, registered or not.
bool isScreenLayer(engine::Node* node, engine::Node* screen) {
    if (node == screen || !node->getParent() || !node->isRunning() || !node->isVisibleInTree()) return false;
    const std::string name = node->getClassName();
    const std::string suffix = "Scene";
    // The name must be longer than the suffix: "ShopScene" passes, a plain "Scene" does not. The
    // size check also keeps the subtraction after it from going below zero.
    return SceneRegistry::contains(name) ||
           (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
}

// A number word as a finite double.
bool parseNumber(const std::string& word, double& value) {
    // Unlike parseSeconds() this takes negative numbers, which a drag to the left or down needs.
    if (word.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// A configuration value of the kind the key already has; for a new key,
// "true"/"false", a whole number, else text.
engine::Ref* configValue(engine::Ref* old, const std::string& text) {
    // A null `old`, meaning a new key, also gives a null number here. A null result tells the
    // caller that the text does not fit the kind of the key.
    auto* number = dynamic_cast<engine::Number*>(old);
    char* end = nullptr;
    const long long whole = std::strtoll(text.c_str(), &end, 10);
    const bool isWhole = !text.empty() && *end == '\0';
    // For a key that holds another kind of number the words fall through and are refused below;
    // for a text key they stay text.
    if (text == "true" || text == "false") {
        if (!old || (number && number->kind() == engine::Number::Kind::Boolean))
            return engine::Number::createBool(text == "true");
    }
    if (number) {
        // A boolean key takes only the two words, so "1" is refused.
        if (number->kind() == engine::Number::Kind::Boolean) return nullptr;
        double real = 0;
        if (number->kind() == engine::Number::Kind::Integer) return isWhole ? engine::Number::createInt(whole) : nullptr;
        return parseNumber(text, real) ? engine::Number::createDouble(real) : nullptr;
    }
    // A new key with "8080" becomes a whole number, with "1.5" a text. A key that already holds
    // text keeps "8080" as text.
    if (!old && isWhole) return engine::Number::createInt(whole);
    return engine::String::create(text);
}

std::optional<coreframework::CFDeviceDate> hostDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return std::nullopt;
    coreframework::CFDeviceDate date;
    // The C library counts years from 1900 and months from 0, so January arrives as 0 and leaves
    // as 1.
    date.year = static_cast<std::uint32_t>(local.tm_year + 1900);
    date.month = static_cast<std::uint32_t>(local.tm_mon + 1);
    date.day = static_cast<std::uint32_t>(local.tm_mday);
    date.hour = static_cast<std::uint32_t>(local.tm_hour);
    date.minute = static_cast<std::uint32_t>(local.tm_min);
    date.second = static_cast<std::uint32_t>(local.tm_sec);
    return date;
}

}  // namespace

// Both streams are kept by reference and must outlive the client.
HeadlessClient::HeadlessClient(Options options, std::ostream& events, std::ostream& errors)
    : m_options(std::move(options)), m_events(events), m_errors(errors) {}

HeadlessClient::~HeadlessClient() {
    coreframework::CFDatePlatform::setSource(nullptr);
    // What a last frame would release (a start that failed ran none).
    engine::AutoreleasePool::shared().drain();
    // The drain above runs while the log sink is still set, so lines logged by the last releases
    // reach the file. The message box sink holds a pointer to this client and must be gone before
    // the members are.
    engine::setLogSink(nullptr);
    engine::setMessageBoxSink(nullptr);
    if (m_log) m_log->flush();  // a line in flight on another thread may still hold it
}

// The order matters: the log comes first to catch what later steps report, and the search paths,
// the configuration and the clock must stand before gameNativeInit() starts the game. An existing
// data folder makes mkdir fail, which does no harm; a folder that cannot be used shows when the
// log does not open.
bool HeadlessClient::start() {
    ::mkdir(m_options.dataDir.c_str(), 0700);
    const std::string data = withSlash(m_options.dataDir);
    // Written out at exit and on a crash; line by line when the log is watched.
    m_log = std::make_shared<LogFile>();
    if (!m_log->open(data + "client.log", m_options.verbose)) return fail("cannot write " + data + "client.log");
    const bool echo = m_options.verbose;
    // The sink holds its own share of the log file, so a line coming from another thread still
    // finds the file while the client goes away.
    engine::setLogSink([log = m_log, echo](const std::string& line) {
        log->write(line);
        if (echo) std::cerr << line << '\n';
    });
    // Written in the form watch() uses for the game's own dialogs, so a reader of the events
    // handles both alike.
    engine::setMessageBoxSink([this](const std::string& message, const std::string& title) {
        m_events << "dialog " << title << ": " << message << std::endl;
    });

    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (m_options.resources.empty()) {
        files->setSearchPaths(resgen::buildResourcePaths());
    } else {
        std::vector<std::string> paths;
        // Folders given by the caller replace the built resources altogether and are searched in
        // the order given.
        for (const std::string& folder : m_options.resources) paths.push_back(withSlash(folder));
        files->setSearchPaths(paths);
    }
    if (files->fullPathForFilename(kConfigFile).empty()) return fail("no ApplicationConfig.plist in the resources");
    files->setWritablePath(data);
    engine::UserDefault::getInstance()->setStoragePath(data);
    // Without a server or a key to change, the game reads the shipped configuration as it is.
    if ((!m_options.server.empty() || !m_options.config.empty()) && !writeConfiguration()) return false;

    // No Java part tells the date: the host's clock does.
    coreframework::CFDatePlatform::setSource(hostDate);

    engine::Director* director = engine::Director::getInstance();
    // The director takes its time from the frames played and not from the host, so a script's
    // waits cover the same game time on a slow machine as on a fast one.
    director->setClock([this] { return m_gameTime; });
    m_anchorWall = wallSeconds();
    // As the app's renderer does when its surface is first created.
    gameNativeInit(m_options.frameWidth, m_options.frameHeight);
    // The first screen goes on the stage with the first frame.
    frame();
    if (!director->getRunningScene()) return fail("the library did not start (see client.log)");
    return true;
}

// The shipped configuration with the account server and the keys given
// replaced, in a folder of the data folder searched before the resources.
bool HeadlessClient::writeConfiguration() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::Dictionary* root = engine::PlistReader::parse(files->getStringFromFile(kConfigFile), kConfigFile);
    // Each step passes a null on, so a missing root, list or index ends in the one error below.
    auto* list = root ? root->objectForKey<engine::Array>("ConfigList") : nullptr;
    auto* index = root ? root->objectForKey<engine::Number>("ApplyConfigIndex") : nullptr;
    // The list may hold several configurations; only the one the index points at is changed.
    auto* config =
        list && index ? list->at<engine::Dictionary>(static_cast<std::size_t>(index->int64Value())) : nullptr;
    if (!config) return fail("the shipped ApplicationConfig.plist has no configuration in force");

    if (!m_options.server.empty()) {
        // The last colon divides the two, so "a:b:9000" gives the host "a:b" and port 9000.
        // Without a colon both parts stay empty and are refused below.
        const std::size_t colon = m_options.server.rfind(':');
        const std::string host = colon == std::string::npos ? std::string() : m_options.server.substr(0, colon);
        const std::string portText = colon == std::string::npos ? std::string() : m_options.server.substr(colon + 1);
        char* end = nullptr;
        const long port = std::strtol(portText.c_str(), &end, 10);
        if (host.empty() || portText.empty() || *end != '\0' || port <= 0 || port > 65535)
            return fail("--server wants HOST:PORT, not \"" + m_options.server + "\"");
        config->setObject(engine::String::create(host), "SERVER_LOGIN_IP");
        config->setObject(engine::Number::createInt(port), "SERVER_LOGIN_PORT");
    }
    for (const std::string& entry : m_options.config) {
        // The first "=" divides, so "A=b=c" sets A to "b=c" and "A=" sets an empty value. An entry
        // without "=" or without a key is refused.
        const std::size_t equals = entry.find('=');
        const std::string key = equals == std::string::npos ? std::string() : entry.substr(0, equals);
        if (key.empty()) return fail("--config wants KEY=VALUE, not \"" + entry + "\"");
        // The old value goes along so that the new one keeps its kind; the game would otherwise
        // find a text where it reads a number.
        engine::Ref* value = configValue(config->objectForKey(key), entry.substr(equals + 1));
        if (!value) return fail("--config: " + key + " holds a value of another kind than \"" + entry + "\"");
        config->setObject(value, key);
    }

    const std::string folder = withSlash(m_options.dataDir) + "client-config";
    ::mkdir(folder.c_str(), 0700);
    std::ofstream out(folder + "/" + kConfigFile, std::ios::trunc);
    // `config` is a part of `root`, so writing the root takes in the changes made above and leaves
    // the other configurations as they were.
    out << engine::PlistWriter::write(root);
    // One check is enough for a failed open as well, since writing to a stream that did not open
    // leaves it failed.
    if (!out) return fail("cannot write " + folder + "/" + kConfigFile);
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), folder + "/");
    files->setSearchPaths(paths);
    return true;
}

void HeadlessClient::frame() {
    engine::Director* director = engine::Director::getInstance();
    // Time moves before the loop runs, so the director already sees the new time in this frame;
    // watch() then looks at the finished result.
    m_gameTime += kFrame;
    director->mainLoop();
    watch();

    // Nothing waits on the network: no need to keep pace with real time.
    const bool network = coreframework::NetSocket::runningThreadCount() > 0;
    if (!network) {
        m_paced = false;
        return;
    }
    // The first frame with a network thread only sets the two anchors. Game time that ran ahead
    // before that would otherwise be slept off here in one long wait.
    if (!m_paced) {
        m_paced = true;
        m_anchorGame = m_gameTime;
        m_anchorWall = wallSeconds();
        return;
    }
    // At speed 2, with 1.0 s of game time and 0.4 s of real time since the anchors, the game is
    // 1.0 - 0.8 = 0.2 s ahead and sleeps 0.1 s. A game that lags behind does not sleep, and no
    // frame is skipped. The speed must be above 0, as it divides here.
    const double ahead = (m_gameTime - m_anchorGame) - m_options.speed * (wallSeconds() - m_anchorWall);
    if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead / m_options.speed));
}

std::string HeadlessClient::runningScreen() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // The screen is the scene's first child and goes by its class name. Between screens, with no
    // scene or an empty one, the result is empty.
    return scene && scene->getChildrenCount() ? scene->getChildAt(0)->getClassName() : std::string();
}

// Runs once after each frame. The blocks for dialogs, layers and rewards work alike: first drop
// what has gone from the list of seen nodes, then announce the nodes that are not in it.
void HeadlessClient::watch() {
    const std::string screen = runningScreen();
    if (screen != m_screen) {
        m_screen = screen;
        if (!screen.empty()) m_events << "scene " << screen << std::endl;
    }

    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    std::vector<engine::Node*> nodes = scenegraph::nodesInDrawOrder(scene);
    // Dialogs: each once, while it is up.
    std::vector<engine::RefPtr<engine::Ref>> still;
    // The lists hold references, so a node that was seen stays alive until it is dropped here. Its
    // address cannot pass to a new node, which would then be taken for the old one. A dialog that
    // was hidden and comes back is announced again.
    for (auto& seen : m_dialogsSeen)
        if (shownDialog(static_cast<engine::Node*>(seen.get()))) still.push_back(seen);
    m_dialogsSeen.swap(still);
    for (engine::Node* node : nodes) {
        if (!shownDialog(node)) continue;
        bool known = false;
        for (auto& seen : m_dialogsSeen) known = known || seen.get() == node;
        if (known) continue;
        m_dialogsSeen.emplace_back(node);
        m_events << "dialog " << dialogLine(static_cast<coreframework::CFDialog*>(node)) << std::endl;
    }
    // Screens' layers over the running one: each once, while it is up.
    engine::Node* screenLayer = scene && scene->getChildrenCount() ? scene->getChildAt(0) : nullptr;
    std::vector<engine::RefPtr<engine::Ref>> layersStill;
    for (auto& seen : m_layersSeen) {
        auto* node = static_cast<engine::Node*>(seen.get());
        // A layer left behind on a scene that has been replaced is dropped too.
        if (node->getScene() == scene && isScreenLayer(node, screenLayer)) layersStill.push_back(seen);
    }
    m_layersSeen.swap(layersStill);
    for (engine::Node* node : nodes) {
        if (!isScreenLayer(node, screenLayer)) continue;
        bool known = false;
        for (auto& seen : m_layersSeen) known = known || seen.get() == node;
        if (known) continue;
        m_layersSeen.emplace_back(node);
        m_events << "layer " << node->getClassName() << std::endl;
    }
    // The toast: each showing of a text, also a second of the same text.
    engine::Node* tip = nullptr;
    // The nodes come in draw order, so the last match is the topmost one.
    for (engine::Node* node : nodes)
        if (dynamic_cast<TipsDialog*>(node) && node->isVisibleInTree()) tip = node;
    if (!tip) {
        m_tipShown = nullptr;
        m_tipText.clear();
    } else {
        const auto* toast = static_cast<TipsDialog*>(tip);
        const std::string text = toast->getTipsLabel() ? toast->getTipsLabel()->getString() : std::string();
        // The counter grows with each show(), which is how a second showing of the same text is
        // noticed when node and text have not changed.
        const bool again = toast->getShows() != m_tipShows;
        m_tipShows = toast->getShows();
        if (tip != m_tipShown || text != m_tipText || again) {
            // One event a line: a toast's line breaks are written as "\n".
            std::string line = text;
            // The search goes on two characters further, past the backslash and the "n" just
            // written.
            for (std::size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at + 2))
                line.replace(at, 1, "\\n");
            m_events << "tip " << line << std::endl;
            // Keeps the text with its real line breaks, for expectTip() to search; only the
            // printed event is escaped.
            m_tipsUnmatched.push_back(text);
        }
        m_tipShown = tip;
        m_tipText = text;
    }
    // Reward tips: each once, while it floats.
    std::vector<engine::RefPtr<engine::Ref>> rewardsStill;
    for (auto& seen : m_rewardTipsSeen)
        if (static_cast<engine::Node*>(seen.get())->getParent()) rewardsStill.push_back(seen);
    m_rewardTipsSeen.swap(rewardsStill);
    for (engine::Node* node : nodes) {
        auto* reward = dynamic_cast<RewardItemTips*>(node);
        // A tip without its icon is passed over and not marked as seen, so the next frame looks at
        // it again.
        if (!reward || !reward->getIcon()) continue;
        bool known = false;
        for (auto& seen : m_rewardTipsSeen) known = known || seen.get() == node;
        if (known) continue;
        m_rewardTipsSeen.emplace_back(node);
        m_events << "reward " << reward->getItemID() << " " << reward->getAmount() << std::endl;
    }
    // Music.
    const std::vector<engine::AudioCall>& calls = engine::SimpleAudioEngine::getInstance()->getCalls();
    // The engine's list of calls keeps growing, and this index remembers how far it was read, so
    // each call is handled once.
    for (; m_audioCallsSeen < calls.size(); ++m_audioCallsSeen)
        if (calls[m_audioCallsSeen].kind == engine::AudioCall::Kind::PlayMusic)
            m_events << "music " << calls[m_audioCallsSeen].file << std::endl;
}

// With a condition the result says whether it came true; without one the result is true once the
// time is over or the game has ended. The condition is tested before the first frame, so an
// expectation that already holds costs no time.
bool HeadlessClient::runFrames(double seconds, const std::function<bool()>& done) {
    const double until = m_gameTime + seconds;
    for (;;) {
        if (done && done()) return true;
        if (engine::Director::getInstance()->isEnded()) return done ? done() : true;
        // Half a frame of margin keeps rounding in the sums from adding or losing a frame. With
        // steps of 0.1 s and a limit of 0.3 s the third frame is the last, whether the sum comes
        // out just below or just above 0.3.
        if (m_gameTime + kFrame / 2 > until) return !done;
        frame();
    }
}

int HeadlessClient::run(std::istream& script, const std::string& path) {
    // The stack of places tells fail() where each script stands. A script started by "play" adds
    // its own entry and removes it at its end, so back() is again this script's.
    m_places.push_back({path, 0});
    std::string line;
    bool ok = true;
    while (ok && std::getline(script, line)) {
        ++m_places.back().line;
        ok = execute(line);
        // A game that has ended stops the script without an error: the lines left are skipped and
        // the result is still 0.
        if (engine::Director::getInstance()->isEnded()) break;
    }
    m_places.pop_back();
    return ok ? 0 : 1;
}

// Blank lines and lines that begin with "#" count as done. False comes back only after a message
// was written.
bool HeadlessClient::execute(const std::string& raw) {
    const std::string line = trimmed(raw);
    if (line.empty() || line[0] == '#') return true;
    auto [command, args] = split(line);
    if (command == "tap") return tap(trimmed(args));
    if (command == "drag") return drag(args);
    if (command == "dialog-button") return pressDialogButton(trimmed(args));
    if (command == "play") return play(trimmed(args));
    if (command == "open") return open(trimmed(args));
    if (command == "clear") return clear(trimmed(args));
    if (command == "type") {
        // Blanks inside the text are typed as they stand, but those at its end are lost, as the
        // line was trimmed before.
        auto [field, text] = split(args);
        return type(field, text);
    }
    if (command == "back") {
        engine::Director::getInstance()->getKeypadDispatcher()->dispatchBackKey();
        frame();
        return true;
    }
    if (command == "wait") {
        double seconds = 0;
        if (!parseSeconds(args, seconds)) return fail("wait wants seconds, not \"" + args + "\"");
        runFrames(seconds);
        return true;
    }
    if (command == "expect-scene" || command == "expect-layer" || command == "expect-dialog" ||
        command == "expect-gone" || command == "expect-tip" || command == "expect-shown") {
        std::string text;
        // Stays in force unless the line ends in a number of its own.
        double timeout = kDefaultTimeout;
        textAndTimeout(args, text, timeout);
        if (text.empty()) return fail(command + " wants what to wait for");
        if (command == "expect-scene") return expectScene(text, timeout);
        if (command == "expect-layer") return expectLayer(text, timeout);
        if (command == "expect-gone") return expectGone(text, timeout);
        if (command == "expect-tip") return expectTip(text, timeout);
        if (command == "expect-shown") return expectShown(text, timeout);
        return expectDialog(text, timeout);
    }
    if (command == "expect-text") {
        auto [name, text] = split(args);
        if (name.empty()) return fail("expect-text wants a name and a text");
        // This command takes no timeout, so a number at the end belongs to the text. The text may
        // be empty, which waits for the named node to show nothing.
        return expectText(name, trimmed(text), kDefaultTimeout);
    }
    if (command == "snapshot") return snapshot(trimmed(args));
    if (command == "dump") {
        m_events << scenegraph::dumpTree(engine::Director::getInstance()->getRunningScene());
        m_events.flush();
        return true;
    }
    return fail("unknown command \"" + command + "\"");
}

// Looks for a name, a tag written as "#12" or a shown text, among the nodes that are running and
// visible. Null means no match.
engine::Node* HeadlessClient::find(const std::string& what, bool touchable) const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    int tag = engine::Node::kInvalidTag;
    bool byTag = false;
    if (what.size() > 1 && what[0] == '#') {
        char* end = nullptr;
        tag = static_cast<int>(std::strtol(what.c_str() + 1, &end, 10));
        // "#12" is a tag, but "#12a" does not read to its end as a number and is compared as text.
        byTag = end && *end == '\0';
    }
    // The topmost shown match: by name first, then by tag or by text.
    engine::Node* byName = nullptr;
    engine::Node* other = nullptr;
    for (engine::Node* node : scenegraph::nodesInDrawOrder(scene)) {
        if (!node->isRunning() || !node->isVisibleInTree()) continue;
        if (touchable) {
            const engine::Rect box = node->worldBoundingBox();
            // Tests the middle of the node, the very point tap() and drag() touch, so a node whose
            // middle is clipped away or covered does not count.
            if (!scenegraph::reachableAt(node, engine::Point(box.getMidX(), box.getMidY()))) continue;
        }
        // Later nodes overwrite earlier ones, which leaves the topmost match in both variables.
        if (node->getName() == what) byName = node;
        if (byTag ? node->getTag() == tag : [&] {
                // A script cannot end a word with a blank: "是" finds "是 ".
                const std::string* text = scenegraph::textOf(node);
                // "OK  " is cut to "OK". For a text of blanks alone the search finds nothing and
                // the sum wraps to 0, so it compares as empty.
                return text && text->substr(0, text->find_last_not_of(' ') + 1) == what;
            }())
            other = node;
    }
    // A name wins even where a match by tag or text lies above it.
    return byName ? byName : other;
}

bool HeadlessClient::notFound(const std::string& verb, const std::string& what) {
    // Searches once more without the reach test, to tell a node that is there but cannot be
    // touched from one that is not shown.
    if (find(what))
        return fail(verb + ": \"" + what + "\" is shown on " + runningScreen() +
                    " but out of reach (outside the window or clipped away)");
    return fail(verb + ": nothing shown is \"" + what + "\" on " + runningScreen());
}

void HeadlessClient::touch(int phase, int id, const engine::Point& p) {
    engine::Director::getInstance()->getTouchDispatcher()->handleTouch(static_cast<engine::TouchPhase>(phase), id, p);
}

bool HeadlessClient::tap(const std::string& what) {
    engine::Node* node = find(what, true);
    if (!node) return notFound("tap", what);
    const engine::Rect box = node->worldBoundingBox();
    // The point is worked out before the touches, because the node may be gone once the screen has
    // reacted to them.
    const engine::Point p(box.getMidX(), box.getMidY());
    // Each gesture takes a new number, so its touches cannot be mixed up with an earlier one's.
    const int id = m_nextTouchId++;
    touch(static_cast<int>(engine::TouchPhase::Began), id, p);
    touch(static_cast<int>(engine::TouchPhase::Ended), id, p);
    frame();
    return true;
}

bool HeadlessClient::drag(const std::string& args) {
    auto [what, rest] = split(args);
    auto [dxText, dyText] = split(rest);
    double dx = 0, dy = 0;
    // Both distances are required and may be negative; they are added to the node's middle in the
    // stage's units.
    if (what.empty() || !parseNumber(dxText, dx) || !parseNumber(trimmed(dyText), dy))
        return fail("drag wants a name and two distances, not \"" + args + "\"");
    engine::Node* node = find(what, true);
    if (!node) return notFound("drag", what);
    const engine::Rect box = node->worldBoundingBox();
    const engine::Point from(box.getMidX(), box.getMidY());
    constexpr int kMoves = 8;
    const int id = m_nextTouchId++;
    touch(static_cast<int>(engine::TouchPhase::Began), id, from);
    frame();
    engine::Point at = from;
    for (int i = 1; i <= kMoves; ++i) {
        // Each place is counted from the start and not from the one before, so rounding does not
        // pile up. A drag by 80 goes to 10, 20 and so on up to exactly 80, with a frame after each
        // move.
        at = engine::Point(from.x + static_cast<float>(dx * i / kMoves), from.y + static_cast<float>(dy * i / kMoves));
        touch(static_cast<int>(engine::TouchPhase::Moved), id, at);
        frame();
    }
    touch(static_cast<int>(engine::TouchPhase::Ended), id, at);
    frame();
    return true;
}

bool HeadlessClient::pressDialogButton(const std::string& index) {
    char* end = nullptr;
    const long n = std::strtol(index.c_str(), &end, 10);
    if (index.empty() || *end != '\0' || n < 0) return fail("dialog-button wants a button number, not \"" + index + "\"");
    coreframework::CFDialog* dialog = nullptr;
    // With several dialogs up the last one in draw order, the topmost, gets the press.
    for (engine::Node* node : scenegraph::nodesInDrawOrder(engine::Director::getInstance()->getRunningScene()))
        if (shownDialog(node)) dialog = static_cast<coreframework::CFDialog*>(node);
    if (!dialog) return fail("dialog-button: no dialog is shown on " + runningScreen());
    // Buttons count from 0, as in the dialog's own answers. The index picks the button directly,
    // so there is no reach test as in tap().
    engine::Node* button = dialog->getButton(static_cast<int>(n));
    if (!button) return fail("dialog-button: the dialog \"" + dialogLine(dialog) + "\" has no button " + index);
    const engine::Rect box = button->worldBoundingBox();
    const engine::Point p(box.getMidX(), box.getMidY());
    const int id = m_nextTouchId++;
    touch(static_cast<int>(engine::TouchPhase::Began), id, p);
    touch(static_cast<int>(engine::TouchPhase::Ended), id, p);
    frame();
    return true;
}

bool HeadlessClient::type(const std::string& what, const std::string& text) {
    // The cast covers both failures: nothing found, and a node that is not a text field. The field
    // only has to be visible, not within reach.
    auto* field = dynamic_cast<engine::TextField*>(find(what));
    if (!field) return fail("type: no text field \"" + what + "\" on " + runningScreen());
    if (!field->isAttachedWithIME()) field->attachWithIME();
    // One character at a time, as the keyboard sends them.
    for (std::size_t i = 0; i < text.size();) {
        // A character may take several bytes, as 金 takes three in UTF-8, and a cut inside it would
        // hand the field broken text. The loop counts on a length of at least 1 to come to an end.
        const std::size_t n = engine::characterBytes(text, i);
        field->insertText(text.substr(i, n));
        i += n;
    }
    frame();
    return true;
}

bool HeadlessClient::clear(const std::string& what) {
    auto* field = dynamic_cast<engine::TextField*>(find(what));
    if (!field) return fail("clear: no text field \"" + what + "\" on " + runningScreen());
    if (!field->isAttachedWithIME()) field->attachWithIME();
    // The delete key, as often as there are characters; the field may refuse one.
    for (std::size_t left = field->getCharCount(); left > 0 && field->getCharCount() == left; --left)
        field->deleteBackward();
    frame();
    return true;
}

bool HeadlessClient::expectScene(const std::string& name, double timeout) {
    if (runFrames(timeout, [&] { return runningScreen() == name; })) return true;
    // The message asks for the running screen again, so it names what is shown when the time is
    // up.
    return fail("expected the screen " + name + " within " + std::to_string(timeout) + " s, but " +
                (runningScreen().empty() ? std::string("none") : runningScreen()) + " is shown");
}

bool HeadlessClient::expectLayer(const std::string& name, double timeout) {
    auto shown = [&] {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        // Looked up anew in each frame, because the running scene may change during the wait.
        engine::Node* screen = scene && scene->getChildrenCount() ? scene->getChildAt(0) : nullptr;
        for (engine::Node* node : scenegraph::nodesInDrawOrder(scene))
            if (node->getClassName() == name && isScreenLayer(node, screen)) return true;
        return false;
    };
    if (runFrames(timeout, shown)) return true;
    return fail("expected the layer " + name + " over " + runningScreen() + " within " + std::to_string(timeout) +
                " s");
}

bool HeadlessClient::expectGone(const std::string& what, double timeout) {
    // Holds at once if the thing was never shown, so a script that means to see it leave should
    // expect it first.
    if (runFrames(timeout, [&] { return find(what) == nullptr; })) return true;
    return fail("expected nothing shown to be \"" + what + "\" within " + std::to_string(timeout) + " s on " +
                runningScreen());
}

bool HeadlessClient::expectShown(const std::string& text, double timeout) {
    auto shown = [&] {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        for (engine::Node* node : scenegraph::nodesInDrawOrder(scene)) {
            if (!node->isRunning() || !node->isVisibleInTree()) continue;
            const std::string* label = scenegraph::textOf(node);
            // A part of the text is enough and the node's name does not matter; expectText() wants
            // a given node and the whole text.
            if (label && label->find(text) != std::string::npos) return true;
        }
        return false;
    };
    if (runFrames(timeout, shown)) return true;
    return fail("expected a shown text holding \"" + text + "\" within " + std::to_string(timeout) + " s on " +
                runningScreen());
}

bool HeadlessClient::open(const std::string& name) {
    if (name.empty()) return fail("open wants a screen's name");
    // An unknown name is refused here, before the manager is asked for it.
    if (!SceneRegistry::contains(name)) return fail("open: no screen is named \"" + name + "\"");
    // As a jump code opens a screen: the manager replaces the running one.
    SceneManager::sharedManager()->replaceScene(name, true, nullptr);
    frame();
    return true;
}

bool HeadlessClient::play(const std::string& file) {
    if (file.empty()) return fail("play wants a script");
    constexpr std::size_t kMaxDepth = 8;
    // A script that plays itself would never end by itself; the ninth script in the chain is
    // refused.
    if (m_places.size() >= kMaxDepth) return fail("play: scripts nested deeper than 8 (a script plays itself?)");
    // Beside the playing script, as given, then beside each folder above the
    // playing script's (a repository path from any of its scripts).
    const std::string& current = m_places.empty() ? std::string() : m_places.back().path;
    std::string folder = current.find('/') == std::string::npos ? std::string() : current.substr(0, current.rfind('/'));
    std::vector<std::string> candidates;
    if (!folder.empty()) candidates.push_back(folder + "/" + file);
    candidates.push_back(file);
    // From "a/b/x" the file "c" is tried as "a/b/c", "c", "a/c" and again "c". A file given from
    // the root is not tried beside the folders further up.
    while (!folder.empty() && file[0] != '/') {
        const std::size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
        candidates.push_back(folder.empty() ? file : folder + "/" + file);
    }
    for (const std::string& candidate : candidates) {
        std::ifstream in(candidate);
        // A failing line of it has said where it was.
        if (in) return run(in, candidate) == 0;
    }
    return fail("play: cannot read the script " + file);
}

bool HeadlessClient::expectDialog(const std::string& text, double timeout) {
    auto shown = [&] {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        for (engine::Node* node : scenegraph::nodesInDrawOrder(scene))
            if (shownDialog(node) &&
                dialogLine(static_cast<coreframework::CFDialog*>(node)).find(text) != std::string::npos)
                return true;
        return false;
    };
    if (runFrames(timeout, shown)) return true;
    return fail("expected a dialog with \"" + text + "\" within " + std::to_string(timeout) + " s on " +
                runningScreen());
}

bool HeadlessClient::expectTip(const std::string& text, double timeout) {
    // A toast shown since the last match counts, also one that has gone.
    auto shown = [&] {
        for (std::size_t i = 0; i < m_tipsUnmatched.size(); ++i) {
            if (m_tipsUnmatched[i].find(text) == std::string::npos) continue;
            // Takes out the match and all older toasts. After "a", "b" and "c", waiting for "b"
            // leaves only "c", so a script must expect toasts in the order they appear.
            m_tipsUnmatched.erase(m_tipsUnmatched.begin(), m_tipsUnmatched.begin() + static_cast<long>(i) + 1);
            return true;
        }
        return false;
    };
    if (runFrames(timeout, shown)) return true;
    return fail("expected a toast with \"" + text + "\" within " + std::to_string(timeout) + " s on " +
                runningScreen());
}

bool HeadlessClient::expectText(const std::string& name, const std::string& text, double timeout) {
    std::string shown;
    auto showsText = [&] {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        for (engine::Node* node : scenegraph::nodesInDrawOrder(scene)) {
            if (node->getName() != name || !node->isRunning() || !node->isVisibleInTree()) continue;
            const std::string* label = scenegraph::textOf(node);
            // Kept outside the condition so that the failure message can quote the text last seen.
            // A named node without text counts as showing an empty one.
            shown = label ? *label : std::string();
            if (shown == text) return true;
        }
        return false;
    };
    if (runFrames(timeout, showsText)) return true;
    return fail("expected " + name + " to show \"" + text + "\" within " + std::to_string(timeout) +
                " s, but it shows \"" + shown + "\" on " + runningScreen());
}

bool HeadlessClient::snapshot(const std::string& file) {
    if (file.empty()) return fail("snapshot wants a file name");
    std::ofstream out(file, std::ios::trunc);
    out << scenegraph::snapshotSvg(engine::Director::getInstance()->getRunningScene());
    // Catches a file that could not be opened as well as a failed write.
    if (!out) return fail("cannot write " + file);
    return true;
}

// Returns false in all cases, so a command can end with "return fail(...)".
bool HeadlessClient::fail(const std::string& message) {
    if (!m_places.empty()) {
        for (std::size_t i = m_places.size(); i-- > 0;) {
            const ScriptPlace& place = m_places[i];
            if (i + 1 < m_places.size()) m_errors << "  played from ";
            if (!place.path.empty()) m_errors << place.path << ": ";
            m_errors << "line " << place.line << (i + 1 == m_places.size() ? ": " + message : std::string()) << "\n";
        }
        m_errors.flush();
    } else {
        m_errors << message << std::endl;
    }
    return false;
}

}  // namespace client
