#include "client/HeadlessClient.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "CoreFramework/CFDialog.h"
#include "Scenes/AppEntry.h"
#include "Shell/LoadingDialog.h"
#include "Widgets/TipsDialog.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/UserDefault.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextField.h"
#include "network/NetSocket.h"
#include "resgen/BuildResources.h"
#include "scenegraph/SceneGraph.h"

namespace client {

namespace {

constexpr const char* kConfigFile = "ApplicationConfig.plist";

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The first word of `line` and the rest after one run of blanks.
std::pair<std::string, std::string> split(const std::string& line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    const std::size_t end = line.find_first_of(" \t", start);
    if (end == std::string::npos) return {line.substr(start), std::string()};
    const std::size_t rest = line.find_first_not_of(" \t", end);
    return {line.substr(start, end - start), rest == std::string::npos ? std::string() : line.substr(rest)};
}

std::string trimmed(const std::string& text) {
    const std::size_t a = text.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    const std::size_t b = text.find_last_not_of(" \t\r");
    return text.substr(a, b - a + 1);
}

// A word that reads whole as a finite number of seconds, not below 0 (a
// "nan" or "inf" would keep the frame loop going for good).
bool parseSeconds(const std::string& word, double& seconds) {
    if (word.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value) || value < 0) return false;
    seconds = value;
    return true;
}

// "TEXT [SECONDS]": a last word that reads as seconds is the timeout.
void textAndTimeout(const std::string& args, std::string& text, double& timeout) {
    text = trimmed(args);
    const std::size_t blank = text.find_last_of(" \t");
    if (blank != std::string::npos && parseSeconds(text.substr(blank + 1), timeout))
        text = trimmed(text.substr(0, blank));
}

bool shownDialog(engine::Node* node) {
    auto* dialog = dynamic_cast<coreframework::CFDialog*>(node);
    return dialog && !dynamic_cast<LoadingDialog*>(dialog) && dialog->isRunning() && dialog->isVisibleInTree() &&
           !dialog->isDismissing();
}

std::string dialogLine(coreframework::CFDialog* dialog) {
    const std::string title = dialog->getTitleLabel() ? dialog->getTitleLabel()->getString() : std::string();
    const std::string message = dialog->getMessageLabel() ? dialog->getMessageLabel()->getString() : std::string();
    return title + ": " + message;
}

struct LogFile {
    std::mutex mutex;
    std::ofstream out;
    bool echo = false;
};

}  // namespace

HeadlessClient::HeadlessClient(Options options, std::ostream& events, std::ostream& errors)
    : m_options(std::move(options)), m_events(events), m_errors(errors) {}

HeadlessClient::~HeadlessClient() {
    engine::setLogSink(nullptr);
    engine::setMessageBoxSink(nullptr);
}

bool HeadlessClient::start() {
    ::mkdir(m_options.dataDir.c_str(), 0700);
    const std::string data = withSlash(m_options.dataDir);
    auto log = std::make_shared<LogFile>();
    log->out.open(data + "client.log", std::ios::app);
    log->echo = m_options.verbose;
    engine::setLogSink([log](const std::string& line) {
        std::lock_guard<std::mutex> lock(log->mutex);
        log->out << line << '\n';
        log->out.flush();
        if (log->echo) std::cerr << line << '\n';
    });
    engine::setMessageBoxSink([this](const std::string& message, const std::string& title) {
        m_events << "dialog " << title << ": " << message << std::endl;
    });

    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (m_options.resources.empty()) {
        files->setSearchPaths(resgen::buildResourcePaths());
    } else {
        std::vector<std::string> paths;
        for (const std::string& folder : m_options.resources) paths.push_back(withSlash(folder));
        files->setSearchPaths(paths);
    }
    if (files->fullPathForFilename(kConfigFile).empty()) return fail("no ApplicationConfig.plist in the resources");
    files->setWritablePath(data);
    engine::UserDefault::getInstance()->setStoragePath(data);
    if (!m_options.server.empty() && !overrideServer()) return false;

    engine::Director* director = engine::Director::getInstance();
    director->setClock([this] { return m_gameTime; });
    m_anchorWall = wallSeconds();
    // As the app's renderer does when its surface is first created.
    gameNativeInit(m_options.frameWidth, m_options.frameHeight);
    // The first screen goes on the stage with the first frame.
    frame();
    if (!director->getRunningScene()) return fail("the library did not start (see client.log)");
    return true;
}

// The shipped configuration with the account server replaced, in a folder
// of the data folder searched before the resources.
bool HeadlessClient::overrideServer() {
    const std::size_t colon = m_options.server.rfind(':');
    const std::string host = colon == std::string::npos ? std::string() : m_options.server.substr(0, colon);
    const std::string portText = colon == std::string::npos ? std::string() : m_options.server.substr(colon + 1);
    char* end = nullptr;
    const long port = std::strtol(portText.c_str(), &end, 10);
    if (host.empty() || portText.empty() || *end != '\0' || port <= 0 || port > 65535)
        return fail("--server wants HOST:PORT, not \"" + m_options.server + "\"");

    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::Dictionary* root = engine::PlistReader::parse(files->getStringFromFile(kConfigFile), kConfigFile);
    auto* list = root ? root->objectForKey<engine::Array>("ConfigList") : nullptr;
    auto* index = root ? root->objectForKey<engine::Number>("ApplyConfigIndex") : nullptr;
    auto* config =
        list && index ? list->at<engine::Dictionary>(static_cast<std::size_t>(index->int64Value())) : nullptr;
    if (!config) return fail("the shipped ApplicationConfig.plist has no configuration in force");
    config->setObject(engine::String::create(host), "SERVER_LOGIN_IP");
    config->setObject(engine::Number::createInt(port), "SERVER_LOGIN_PORT");

    const std::string folder = withSlash(m_options.dataDir) + "client-config";
    ::mkdir(folder.c_str(), 0700);
    std::ofstream out(folder + "/" + kConfigFile, std::ios::trunc);
    out << engine::PlistWriter::write(root);
    if (!out) return fail("cannot write " + folder + "/" + kConfigFile);
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), folder + "/");
    files->setSearchPaths(paths);
    return true;
}

void HeadlessClient::frame() {
    engine::Director* director = engine::Director::getInstance();
    m_gameTime += kFrame;
    director->mainLoop();
    watch();

    // Nothing waits on the network: no need to keep pace with real time.
    const bool network = coreframework::NetSocket::runningThreadCount() > 0;
    if (!network) {
        m_paced = false;
        return;
    }
    if (!m_paced) {
        m_paced = true;
        m_anchorGame = m_gameTime;
        m_anchorWall = wallSeconds();
        return;
    }
    const double ahead = (m_gameTime - m_anchorGame) - (wallSeconds() - m_anchorWall);
    if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
}

std::string HeadlessClient::runningScreen() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene && scene->getChildrenCount() ? scene->getChildAt(0)->getClassName() : std::string();
}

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
    // The toast: each showing of a text.
    engine::Node* tip = nullptr;
    for (engine::Node* node : nodes)
        if (dynamic_cast<TipsDialog*>(node) && node->isVisibleInTree()) tip = node;
    if (!tip) {
        m_tipShown = nullptr;
        m_tipText.clear();
    } else {
        const std::string text = static_cast<TipsDialog*>(tip)->getTipsLabel()
                                     ? static_cast<TipsDialog*>(tip)->getTipsLabel()->getString()
                                     : std::string();
        if (tip != m_tipShown || text != m_tipText) m_events << "tip " << text << std::endl;
        m_tipShown = tip;
        m_tipText = text;
    }
    // Music.
    const std::vector<engine::AudioCall>& calls = engine::SimpleAudioEngine::getInstance()->getCalls();
    for (; m_audioCallsSeen < calls.size(); ++m_audioCallsSeen)
        if (calls[m_audioCallsSeen].kind == engine::AudioCall::Kind::PlayMusic)
            m_events << "music " << calls[m_audioCallsSeen].file << std::endl;
}

bool HeadlessClient::runFrames(double seconds, const std::function<bool()>& done) {
    const double until = m_gameTime + seconds;
    for (;;) {
        if (done && done()) return true;
        if (engine::Director::getInstance()->isEnded()) return done ? done() : true;
        if (m_gameTime + kFrame / 2 > until) return !done;
        frame();
    }
}

int HeadlessClient::run(std::istream& script) {
    std::string line;
    while (std::getline(script, line)) {
        ++m_lineNumber;
        if (!execute(line)) return 1;
        if (engine::Director::getInstance()->isEnded()) break;
    }
    return 0;
}

bool HeadlessClient::execute(const std::string& raw) {
    const std::string line = trimmed(raw);
    if (line.empty() || line[0] == '#') return true;
    auto [command, args] = split(line);
    if (command == "tap") return tap(trimmed(args));
    if (command == "type") {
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
    if (command == "expect-scene" || command == "expect-dialog") {
        std::string text;
        double timeout = kDefaultTimeout;
        textAndTimeout(args, text, timeout);
        if (text.empty()) return fail(command + " wants what to wait for");
        return command == "expect-scene" ? expectScene(text, timeout) : expectDialog(text, timeout);
    }
    if (command == "expect-text") {
        auto [name, text] = split(args);
        if (name.empty()) return fail("expect-text wants a name and a text");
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

engine::Node* HeadlessClient::find(const std::string& what) const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    int tag = engine::Node::kInvalidTag;
    bool byTag = false;
    if (what.size() > 1 && what[0] == '#') {
        char* end = nullptr;
        tag = static_cast<int>(std::strtol(what.c_str() + 1, &end, 10));
        byTag = end && *end == '\0';
    }
    // The topmost shown match: by name first, then by tag or by text.
    engine::Node* byName = nullptr;
    engine::Node* other = nullptr;
    for (engine::Node* node : scenegraph::nodesInDrawOrder(scene)) {
        if (!node->isRunning() || !node->isVisibleInTree()) continue;
        if (node->getName() == what) byName = node;
        if (byTag ? node->getTag() == tag : [&] {
                const std::string* text = scenegraph::textOf(node);
                return text && *text == what;
            }())
            other = node;
    }
    return byName ? byName : other;
}

bool HeadlessClient::tap(const std::string& what) {
    engine::Node* node = find(what);
    if (!node) return fail("tap: nothing shown is \"" + what + "\" on " + runningScreen());
    const engine::Rect box = node->worldBoundingBox();
    const engine::Point p(box.getMidX(), box.getMidY());
    engine::TouchDispatcher* touches = engine::Director::getInstance()->getTouchDispatcher();
    const int id = m_nextTouchId++;
    touches->handleTouch(engine::TouchPhase::Began, id, p);
    touches->handleTouch(engine::TouchPhase::Ended, id, p);
    frame();
    return true;
}

bool HeadlessClient::type(const std::string& what, const std::string& text) {
    auto* field = dynamic_cast<engine::TextField*>(find(what));
    if (!field) return fail("type: no text field \"" + what + "\" on " + runningScreen());
    if (!field->isAttachedWithIME()) field->attachWithIME();
    // One character at a time, as the keyboard sends them.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = engine::characterBytes(text, i);
        field->insertText(text.substr(i, n));
        i += n;
    }
    frame();
    return true;
}

bool HeadlessClient::expectScene(const std::string& name, double timeout) {
    if (runFrames(timeout, [&] { return runningScreen() == name; })) return true;
    return fail("expected the screen " + name + " within " + std::to_string(timeout) + " s, but " +
                (runningScreen().empty() ? std::string("none") : runningScreen()) + " is shown");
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

bool HeadlessClient::expectText(const std::string& name, const std::string& text, double timeout) {
    std::string shown;
    auto showsText = [&] {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        for (engine::Node* node : scenegraph::nodesInDrawOrder(scene)) {
            if (node->getName() != name || !node->isRunning() || !node->isVisibleInTree()) continue;
            const std::string* label = scenegraph::textOf(node);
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
    if (!out) return fail("cannot write " + file);
    return true;
}

bool HeadlessClient::fail(const std::string& message) {
    if (m_lineNumber > 0)
        m_errors << "line " << m_lineNumber << ": " << message << std::endl;
    else
        m_errors << message << std::endl;
    return false;
}

}  // namespace client
