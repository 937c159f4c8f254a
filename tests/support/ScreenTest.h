#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Geometry.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "scenegraph/SceneGraph.h"

namespace engine {
class SpriteFrame;
class TextField;
}  // namespace engine

namespace testkit {

struct MessageBoxCall {
    std::string message;
    std::string title;
};

// Drawing order, texts and SVG pictures of scene graphs (tools/scenegraph).
using scenegraph::nodesInDrawOrder;
using scenegraph::snapshotSvg;
using scenegraph::textOf;

// A headless screen test: the director on a fake clock at 480x320, the
// engine log, message boxes and keyboard captured, and the player's hands.
// Files are looked up in the repository's Resources/ and then in the
// placeholder resources the build generates (tools/resgen/BuildResources.h).
// When FC_SNAPSHOT_DIR is set, a failing test leaves an SVG of its running
// scene there (<suite>.<test>.svg).
class ScreenTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override;
    void TearDown() override;

    static engine::Director* director() { return engine::Director::getInstance(); }

    // Scenes. runScene puts the scene on the stage at once (a frame of no
    // game time); runNode wraps a node in a new scene first.
    void runScene(engine::Scene* scene);
    engine::Scene* runNode(engine::Node* node);
    engine::Scene* runningScene() const { return director()->getRunningScene(); }

    // Game time: frames of `dt` seconds of clock time. stepSeconds runs as
    // many frames as it takes for `seconds` to pass.
    void stepFrames(int frames = 1, double dt = kFrame);
    void stepSeconds(double seconds, double dt = kFrame);
    double clockTime() const { return m_now; }

    // Finding, in the running scene unless a root is given. By name: the
    // member name the layout file gave; by text: what textOf() returns.
    engine::Node* findByName(const std::string& name, engine::Node* root = nullptr) const;
    template <class T>
    T* findByName(const std::string& name, engine::Node* root = nullptr) const {
        return dynamic_cast<T*>(findByName(name, root));
    }
    engine::Node* findByTag(int tag, engine::Node* root = nullptr) const;
    engine::Node* findByText(const std::string& text, engine::Node* root = nullptr) const;
    std::vector<engine::Node*> findAllByClassName(const std::string& className, engine::Node* root = nullptr) const;
    template <class T>
    std::vector<T*> findAll(engine::Node* root = nullptr) const {
        std::vector<T*> out;
        for (engine::Node* n : nodesInDrawOrder(rootOr(root)))
            if (T* t = dynamic_cast<T*>(n)) out.push_back(t);
        return out;
    }
    // Nodes of a class (by class name, derived classes included through the
    // template) that are on the stage and visible with all their ancestors:
    // the dialogs currently shown.
    std::vector<engine::Node*> shownByClassName(const std::string& className, engine::Node* root = nullptr) const;
    template <class T>
    std::vector<T*> shown(engine::Node* root = nullptr) const {
        std::vector<T*> out;
        for (T* t : findAll<T>(root))
            if (t->isRunning() && t->isVisibleInTree()) out.push_back(t);
        return out;
    }

    // The player's hands, through the real touch dispatcher. Points are in
    // world space (design units). tap() touches the node's centre; it fails
    // the test for a null node.
    bool tap(engine::Node* node);
    void tapAt(const engine::Point& p);
    void drag(const engine::Point& from, const engine::Point& to, int moves = 4);
    void drag(engine::Node* node, const engine::Point& by, int moves = 4);
    // One finger, phase by phase; touchDown returns its id.
    int touchDown(const engine::Point& p);
    void touchMove(int id, const engine::Point& p);
    void touchUp(int id, const engine::Point& p);
    void touchCancel(int id, const engine::Point& p);
    static engine::Point centreOf(engine::Node* node);

    // Typing into a text field as the keyboard does: it asks for the keyboard
    // when the field does not have it, then inserts one character at a time
    // (a byte of 0x80 or more starts a three-byte character) through the
    // field, so its delegate may refuse each. True when every character went in.
    bool type(engine::TextField* field, const std::string& text);
    // The return key ("\n") on the field that has the keyboard, if any.
    void pressReturn();
    void pressBack();
    void pressMenu();

    // What the engine said.
    std::vector<std::string> logLines() const;
    bool logged(const std::string& line) const;
    bool loggedContaining(const std::string& part) const;
    void clearLog();
    std::vector<MessageBoxCall> messageBoxes() const;
    void clearMessageBoxes();
    // What the audio engine was asked, in order (reset for every test).
    static const std::vector<engine::AudioCall>& audioCalls() {
        return engine::SimpleAudioEngine::getInstance()->getCalls();
    }
    // The calls as text ("PlayEffect Sound/UI.wav", ...).
    static std::vector<std::string> audioCallTexts();
    // How many times an effect file was played.
    static int effectPlays(const std::string& file);

    // Snapshots on demand: the running scene's SVG, written to
    // FC_SNAPSHOT_DIR (or the test's temporary folder); returns the path.
    std::string snapshot() const { return snapshotSvg(runningScene()); }
    std::string writeSnapshot(const std::string& name) const;

    // A sprite frame of a blank texture in the frame cache, for tests that
    // need images by name without files (the cache is emptied after each test).
    static engine::SpriteFrame* addSpriteFrame(const std::string& name, const engine::Size& size);

    // A fresh folder for this test, removed afterwards.
    const std::string& tempDir();

    engine::Node* rootOr(engine::Node* root) const;

private:
    double m_now = 1000.0;
    int m_nextTouchId = 1;
    std::string m_tempDir;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_log;
    std::vector<MessageBoxCall> m_boxes;
    std::vector<std::string> m_savedSearchPaths;
};

}  // namespace testkit
