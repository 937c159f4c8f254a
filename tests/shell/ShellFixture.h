#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/PlaceholderScene.h"
#include "Scenes/SceneTable.h"
#include "Scenes/Town/AnnouncementScene.h"
#include "Scenes/Town/MainScene.h"
#include "Scenes/Town/WorldMapScene.h"
#include "Shell/ApplicationConfig.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Shell/SceneRegistry.h"
#include "Widgets/TipsDialog.h"
#include "loopback/Framing.h"
#include "loopback/LoopbackPeer.h"
#include "shell/AppFixture.h"

// Counts the messages the client has read.
class ReadCounter : public coreframework::CFNetworkDelegate {
public:
    void onSocketDidReadData(engine::ByteBuffer*) override { ++count; }
    int count = 0;
};

// The shell's singletons fresh for each test, the screens registered, and a
// loopback peer to stand in for the game server.
class ShellTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SceneRegistry::clear();
        registerGameScreens();
        MainScene::releasedScene();
        AnnouncementScene::releasedScene();
        WorldMapScene::releasedScene();
        GlobalData::sharedData()->clear();
        coreframework::CFNetwork::sharedNetwork()->addDelegate(&m_reads, true);
    }
    void TearDown() override {
        coreframework::CFNetwork::sharedNetwork()->removeDelegate(&m_reads, true);
        coreframework::CFNetwork::sharedNetwork()->disconnect();
        waitForSocketThreads();
        SceneManager::releaseManager();
        LoadingDialog::releaseDialog();
        TipsDialog::releaseTipsDialog();
        GlobalData::sharedData()->clear();
        GlobalData::sharedData()->setIgnoreCloseSocket(false);
        MainScene::releasedScene();
        AnnouncementScene::releasedScene();
        WorldMapScene::releasedScene();
        ApplicationConfig::releaseConfig();
        AppTest::TearDown();
    }

    // The client connected to the peer; the peer's side of the connection.
    std::shared_ptr<loopback::Connection> connectToPeer() {
        coreframework::CFNetwork::sharedNetwork()->connect(loopback::Peer::host(), m_peer.port());
        EXPECT_TRUE(stepUntil([] { return coreframework::CFNetwork::sharedNetwork()->isConnected(); }));
        return m_peer.awaitConnection();
    }
    // The peer sends a message body; frames run until the client has read it.
    void serverSends(loopback::Connection& connection, const loopback::Bytes& body) {
        const int before = m_reads.count;
        ASSERT_TRUE(connection.send(loopback::frame(body)));
        ASSERT_TRUE(stepUntil([&] { return m_reads.count > before; })) << "the message was not read";
    }

    // The bodies the client has sent on the connection until now, in order. A
    // marker sent after them arrives after them, so none is still on its way
    // (and none that the client did not send can come later).
    std::vector<loopback::Bytes> sentBodies(loopback::Connection& connection) {
        static const loopback::Bytes kMarker = {0xff, 0xfe};
        const long markers = ++m_markersSent[&connection];
        coreframework::CFNetwork::sharedNetwork()->sendMessage(
            engine::ByteBuffer::create(kMarker.data(), kMarker.size()), 0);
        std::vector<loopback::Bytes> bodies;
        for (;;) {
            const loopback::Bytes stream = connection.received();
            bodies = loopback::splitFrames(stream);
            if (std::count(bodies.begin(), bodies.end(), kMarker) == markers) break;
            if (!connection.awaitReceived(stream.size() + 1)) {
                ADD_FAILURE() << "the marker did not come back";
                break;
            }
        }
        bodies.erase(std::remove(bodies.begin(), bodies.end(), kMarker), bodies.end());
        return bodies;
    }

    // A scene on the stage whose first child answers to `name`.
    engine::Scene* runPlaceholder(const std::string& name) {
        engine::Scene* scene = PlaceholderScene::scene(name);
        runScene(scene);
        return scene;
    }
    // The class name of the running scene's first child.
    std::string runningScreen() const {
        engine::Scene* scene = runningScene();
        return scene && scene->getChildrenCount() ? scene->getChildAt(0)->getClassName() : std::string();
    }

    static SMissionInfo mission(std::uint8_t key, std::uint32_t id, std::uint8_t state, std::uint8_t kind) {
        SMissionInfo m{};
        m.key = key;
        m.missionId = id;
        m.state = state;
        m.kind = kind;
        return m;
    }

    static loopback::Bytes claimRequest(std::uint8_t key) { return {27, 3, 0, 0, 0, 0, 0, 0, 0, 0, key}; }
    static loopback::Bytes claimAnswer(std::uint8_t result) { return {27, 4, 0, 0, 0, 0, 0, 0, 0, 0, result}; }

    loopback::Peer m_peer;
    ReadCounter m_reads;
    std::map<const loopback::Connection*, long> m_markersSent;
};
