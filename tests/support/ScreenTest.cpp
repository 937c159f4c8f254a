/*
 * Runs a test against the engine's shared director with a hand-driven clock: game time stands
 * still until a test steps frames, and each step advances the clock before running one main loop.
 * Setup resets the shared engine state, points the log and message box sinks at the fixture's own
 * lists and switches to the built resources; teardown undoes this, so tests do not see each
 * other's scenes, textures or search paths. In between, a test puts a scene on the stage, looks
 * nodes up in draw order and feeds touches, keys and text in through the engine's own dispatchers.
 * The recorded lines and boxes sit behind one mutex.
 */
#include "support/ScreenTest.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/gl/GL.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Texture.h"
#include "tools/resgen/BuildResources.h"

using namespace engine;

namespace testkit {

namespace {
// Works on its own copy of the name, so the caller's string is untouched: "a/b c" comes back as
// "a_b_c".
std::string safeFileName(std::string name) {
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ' ' || c == ':') c = '_';
    return name;
}

// Falls back to "test" when no test is running. Parameterised tests carry a slash in their names,
// which would otherwise split a path built from the result.
std::string currentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return "test";
    return safeFileName(std::string(info->test_suite_name()) + "." + info->name());
}
}  // namespace


void ScreenTest::SetUp() {
    director()->reset();
    director()->getOpenGLView()->setFrameSize(480, 320);
    director()->getOpenGLView()->setDesignResolutionSize(480, 320, View::Policy::ShowAll);
    // The director reads the fixture's own time, so a frame's length comes from the test and not
    // from how fast the machine runs.
    director()->setClock([this] { return m_now; });
    setLogSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(line);
    });
    setMessageBoxSink([this](const std::string& message, const std::string& title) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_boxes.push_back({message, title});
    });
    // Must be read before the build resources are switched on, since teardown puts exactly this
    // list back.
    m_savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
    resgen::useBuildResources();
    SimpleAudioEngine::getInstance()->reset();
    GLRecorder::shared().reset();
    director()->mainLoop();  // the first frame only starts the clock
}

void ScreenTest::TearDown() {
    if (HasFailure()) {
        // Has to happen before the director is reset below, while the failed scene is still
        // running. With the variable unset, a snapshot would land in the temp directory that this
        // same teardown deletes, so none is written.
        if (const char* dir = std::getenv("FC_SNAPSHOT_DIR"); dir && *dir && runningScene()) {
            const std::string path = writeSnapshot(currentTestName());
            std::cerr << "scene snapshot: " << path << "\n";
        }
        const std::vector<std::string> lines = logLines();
        // Only the tail is printed: 250 lines start at 150, while 40 lines start at 0. The size
        // check also keeps the unsigned subtraction from wrapping round.
        const std::size_t from = lines.size() > 100 ? lines.size() - 100 : 0;
        if (!lines.empty()) std::cerr << "engine log (last " << lines.size() - from << " lines):\n";
        for (std::size_t i = from; i < lines.size(); ++i) std::cerr << "  " << lines[i] << "\n";
    }
    // A load still on the loader's thread would post its completion into a
    // later test's frames, where it would hand that test's request of the same
    // picture over a frame early: the director's reset drains them here.
    TextureCache::getInstance()->cancelAsyncLoads();
    TextureCache::getInstance()->waitForAsyncLoads();
    director()->reset();
    // The clock and both sinks capture this fixture, so they must be detached before it is
    // destroyed.
    director()->setClock(nullptr);
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    GLRecorder::shared().reset();
    FileUtils::getInstance()->setSearchPaths(m_savedSearchPaths);
    SimpleAudioEngine::getInstance()->reset();
    setLogSink(nullptr);
    setMessageBoxSink(nullptr);
    if (!m_tempDir.empty()) {
        // With an error code passed in, a directory that cannot be removed does not throw out of
        // teardown.
        std::error_code ec;
        std::filesystem::remove_all(m_tempDir, ec);
        m_tempDir.clear();
    }
}

// The assertion returns from this method only. After a null scene the test is marked as failed,
// but its caller carries on.
void ScreenTest::runScene(Scene* scene) {
    ASSERT_NE(scene, nullptr) << "no scene to run";
    director()->runWithScene(scene);
    director()->mainLoop();  // the clock has not moved: a frame of no game time
}

// A null node still gives a running scene, just an empty one.
Scene* ScreenTest::runNode(Node* node) {
    Scene* scene = Scene::create();
    if (node) scene->addChild(node);
    runScene(scene);
    return scene;
}

void ScreenTest::stepFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i) {
        m_now += dt;
        director()->mainLoop();
    }
}

void ScreenTest::stepSeconds(double seconds, double dt) {
    if (seconds <= 0 || dt <= 0) return;
    // Part of a frame rounds up: 0.25 s at 0.1 s runs 3 frames. The small subtraction absorbs
    // floating-point noise: 0.1 + 0.2 divided by 0.1 comes out just above 3 and would otherwise
    // run a fourth frame.
    stepFrames(static_cast<int>(std::ceil(seconds / dt - 1e-6)), dt);
}

Node* ScreenTest::rootOr(Node* root) const { return root ? root : runningScene(); }

// When several nodes share the name, the one earliest in draw order wins. The tag and text lookups
// settle duplicates the same way.
Node* ScreenTest::findByName(const std::string& name, Node* root) const {
    for (Node* n : nodesInDrawOrder(rootOr(root)))
        if (n->getName() == name) return n;
    return nullptr;
}

Node* ScreenTest::findByTag(int tag, Node* root) const {
    for (Node* n : nodesInDrawOrder(rootOr(root)))
        if (n->getTag() == tag) return n;
    return nullptr;
}

Node* ScreenTest::findByText(const std::string& text, Node* root) const {
    for (Node* n : nodesInDrawOrder(rootOr(root))) {
        // Null for a node without text, hence the check before comparing. The match is on the
        // whole text, not a part of it.
        const std::string* shown = textOf(n);
        if (shown && *shown == text) return n;
    }
    return nullptr;
}

std::vector<Node*> ScreenTest::findAllByClassName(const std::string& className, Node* root) const {
    std::vector<Node*> out;
    for (Node* n : nodesInDrawOrder(rootOr(root)))
        if (n->getClassName() == className) out.push_back(n);
    return out;
}

std::vector<Node*> ScreenTest::shownByClassName(const std::string& className, Node* root) const {
    std::vector<Node*> out;
    for (Node* n : findAllByClassName(className, root))
        if (n->isRunning() && n->isVisibleInTree()) out.push_back(n);
    return out;
}

Point ScreenTest::centreOf(Node* node) {
    const Rect box = node->worldBoundingBox();
    return Point(box.getMidX(), box.getMidY());
}

// The touch goes to the node's centre through the dispatcher, not to the node itself, so another
// node there may take it. True means only that the touch was sent.
bool ScreenTest::tap(Node* node) {
    if (!node) {
        ADD_FAILURE() << "tap on a missing node";
        return false;
    }
    tapAt(centreOf(node));
    return true;
}

void ScreenTest::tapAt(const Point& p) {
    const int id = touchDown(p);
    touchUp(id, p);
}

void ScreenTest::drag(const Point& from, const Point& to, int moves) {
    const int id = touchDown(from);
    if (moves < 1) moves = 1;
    for (int i = 1; i <= moves; ++i) {
        // Evenly spaced, with the last move exactly on the end point: 4 moves over 100 units land
        // at 25, 50, 75 and 100. No frame runs between them.
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        touchMove(id, from + (to - from) * t);
    }
    touchUp(id, to);
}

void ScreenTest::drag(Node* node, const Point& by, int moves) {
    if (!node) {
        ADD_FAILURE() << "drag on a missing node";
        return;
    }
    const Point from = centreOf(node);
    drag(from, from + by, moves);
}

// Hands out a fresh id per touch, so several fingers can be down at once. Pass the same id on to
// the move, up or cancel that follows.
int ScreenTest::touchDown(const Point& p) {
    const int id = m_nextTouchId++;
    director()->getTouchDispatcher()->handleTouch(TouchPhase::Began, id, p);
    return id;
}

void ScreenTest::touchMove(int id, const Point& p) {
    director()->getTouchDispatcher()->handleTouch(TouchPhase::Moved, id, p);
}

void ScreenTest::touchUp(int id, const Point& p) {
    director()->getTouchDispatcher()->handleTouch(TouchPhase::Ended, id, p);
}

void ScreenTest::touchCancel(int id, const Point& p) {
    director()->getTouchDispatcher()->handleTouch(TouchPhase::Cancelled, id, p);
}

bool ScreenTest::type(TextField* field, const std::string& text) {
    if (!field) {
        ADD_FAILURE() << "typing into a missing text field";
        return false;
    }
    // Keeps the field alive until the end, even if a reaction to the typing removes it from the
    // scene.
    RefPtr<TextField> keep(field);
    if (!field->isAttachedWithIME() && !field->attachWithIME()) return false;
    bool all = true;
    for (std::size_t i = 0; i < text.size();) {
        // Cuts whole characters rather than bytes, so one that takes several bytes is inserted in
        // one piece.
        const std::string character = text.substr(i, characterBytes(text, i));
        i += character.size();
        const std::string before = field->getString();
        const bool attached = field->isAttachedWithIME();
        field->insertText(character);
        // A newline counts as taken when it makes the field give up the keyboard; other characters
        // must show up at the end of the text. A refused character makes the result false, but the
        // rest are still typed.
        const bool tookIt =
            character == "\n" ? attached && !field->isAttachedWithIME() : field->getString() == before + character;
        all = all && tookIt;
    }
    return all;
}

void ScreenTest::pressReturn() {
    if (TextField* field = TextField::getKeyboardOwner()) field->insertText("\n");
}

void ScreenTest::pressBack() { director()->getKeypadDispatcher()->dispatchBackKey(); }

void ScreenTest::pressMenu() { director()->getKeypadDispatcher()->dispatchMenuKey(); }

// Returns a copy made under the lock, so the caller can walk it while new lines are being logged.
std::vector<std::string> ScreenTest::logLines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

bool ScreenTest::logged(const std::string& line) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::string& l : m_log)
        if (l == line) return true;
    return false;
}

bool ScreenTest::loggedContaining(const std::string& part) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::string& l : m_log)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

void ScreenTest::clearLog() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
}

std::vector<MessageBoxCall> ScreenTest::messageBoxes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_boxes;
}

void ScreenTest::clearMessageBoxes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_boxes.clear();
}

std::vector<std::string> ScreenTest::audioCallTexts() {
    std::vector<std::string> out;
    for (const AudioCall& call : audioCalls()) out.push_back(call.toString());
    return out;
}

int ScreenTest::effectPlays(const std::string& file) {
    int plays = 0;
    for (const AudioCall& call : audioCalls())
        if (call.kind == AudioCall::Kind::PlayEffect && call.file == file) ++plays;
    return plays;
}

SpriteFrame* ScreenTest::addSpriteFrame(const std::string& name, const Size& size) {
    Texture2D* texture =
        Texture2D::createWithSize(static_cast<unsigned int>(size.width), static_cast<unsigned int>(size.height));
    if (!texture) return nullptr;
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, size.width, size.height));
    SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
    return frame;
}

// Made on first use and kept for the rest of the test. The process id keeps parallel runs apart,
// and the counter keeps apart fixtures within one process.
const std::string& ScreenTest::tempDir() {
    if (m_tempDir.empty()) {
        static std::atomic<int> counter{0};
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() /
            ("fc-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + currentTestName());
        std::filesystem::create_directories(dir);
        m_tempDir = dir.string();
    }
    return m_tempDir;
}

std::string ScreenTest::writeSnapshot(const std::string& name) const {
    std::string dir;
    if (const char* env = std::getenv("FC_SNAPSHOT_DIR"); env && *env) {
        dir = env;
    } else {
        // The temp directory is created on demand, which changes the fixture, hence the cast in a
        // const method. A snapshot written there lasts only until teardown.
        dir = const_cast<ScreenTest*>(this)->tempDir();
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = (std::filesystem::path(dir) / (safeFileName(name) + ".svg")).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << snapshot();
    return path;
}

}  // namespace testkit
