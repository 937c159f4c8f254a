#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/PlaceholderScene.h"
#include "Scenes/SceneTable.h"
#include "Scenes/Town/AnnouncementScene.h"
#include "Scenes/Town/MainScene.h"
#include "Scenes/Town/WorldMapScene.h"
#include "Shell/ApplicationConfig.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SaveData.h"
#include "Shell/SceneManager.h"
#include "Shell/SceneRegistry.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/Label.h"
#include "loopback/Framing.h"
#include "loopback/LoopbackPeer.h"
#include "shell/AppFixture.h"

using Bytes = loopback::Bytes;

// Little-endian message bodies, written field by field.
class Body {
public:
    Body(std::uint8_t category, std::uint8_t id) : m_bytes{category, id} {}
    Body& u8(std::uint8_t v) { return put(&v, 1); }
    Body& u16(std::uint16_t v) { return put(&v, 2); }
    Body& u32(std::uint32_t v) { return put(&v, 4); }
    Body& i64(std::int64_t v) { return put(&v, 8); }
    // `width` bytes: the text, then 0.
    Body& text(const std::string& t, std::size_t width) {
        Bytes field(width, 0);
        std::memcpy(field.data(), t.data(), t.size() < width ? t.size() : width);
        m_bytes.insert(m_bytes.end(), field.begin(), field.end());
        return *this;
    }
    Body& zeros(std::size_t n) {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }
    operator const Bytes&() const { return m_bytes; }
    const Bytes& bytes() const { return m_bytes; }

private:
    Body& put(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
        return *this;
    }
    Bytes m_bytes;
};

// Counts the messages the client has read and the writes it has finished
// (also those since its last connect: one a message, on that connection).
class NetworkCounter : public coreframework::CFNetworkDelegate {
public:
    void onSocketWillConnect() override {
        ++connectsAsked;
        writesSinceConnect = 0;
    }
    void onSocketDidReadData(engine::ByteBuffer*) override { ++reads; }
    void onSocketDidWriteData(long) override {
        ++writes;
        ++writesSinceConnect;
    }
    void onSocketConnected(const std::string&, unsigned int) override { ++connects; }
    int reads = 0;
    int writes = 0;
    int connects = 0;
    int connectsAsked = 0;
    std::size_t writesSinceConnect = 0;
};

// The screens' tests: the real screens registered, the shell's singletons
// fresh, and a configuration whose account server is a loopback peer of the
// test (or, for the end-to-end tests, the development server).
class ScenesTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SceneRegistry::clear();
        registerGameScreens();
        MainScene::releasedScene();
        WorldMapScene::releasedScene();
        GlobalData::sharedData()->clear();
        GlobalData::sharedData()->setAccountID(0);
        writeConfig(m_peer.port());
        coreframework::CFNetwork::sharedNetwork()->addDelegate(&m_counter, true);
    }
    void TearDown() override {
        coreframework::CFNetwork::sharedNetwork()->removeDelegate(&m_counter, true);
        coreframework::CFNetwork::sharedNetwork()->disconnect();
        // A launched application set the configured inactivity timeout: the
        // next test's connection would be dropped after it.
        coreframework::CFNetwork::sharedNetwork()->setTimeout(0);
        waitForSocketThreads();
        director()->reset();
        // The screens' removals from the network's delegates take effect at
        // its next tick: before a later screen can be built at the same address.
        stepFrames(2);
        SceneManager::releaseManager();
        LoadingDialog::releaseDialog();
        GlobalData::sharedData()->clear();
        GlobalData::sharedData()->setIgnoreCloseSocket(false);
        GlobalData::sharedData()->setSwitchAccount(false);
        GlobalData::sharedData()->setGatewayIP(nullptr);
        GlobalData::sharedData()->setGatewayPort(0);
        MainScene::releasedScene();
        AnnouncementScene::releasedScene();
        WorldMapScene::releasedScene();
        ApplicationConfig::releaseConfig();
        AppTest::TearDown();
    }

    // The shipped configuration with the account server at this port (and
    // the extra keys given), in the test's folder ahead of the resources.
    void writeConfig(std::uint16_t port, const std::string& extra = "") {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>ApplyConfigIndex</key><integer>0</integer><key>ConfigList</key><array><dict>"
            "<key>SERVER_LOGIN_IP</key><string>127.0.0.1</string>"
            "<key>SERVER_LOGIN_PORT</key><integer>" +
            std::to_string(port) +
            "</integer>"
            "<key>SERVER_TIMEOUT</key><integer>30</integer>"
            "<key>SERVER_VERSION</key><integer>1</integer>"
            "<key>SCREEN_ADAPT</key><integer>2</integer>" +
            extra + "</dict></array></dict></plist>\n";
        const std::string folder = tempDir() + "/config";
        ::mkdir(folder.c_str(), 0700);
        std::ofstream(folder + "/ApplicationConfig.plist") << xml;
        std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
        if (paths.empty() || paths.front() != folder + "/") paths.insert(paths.begin(), folder + "/");
        engine::FileUtils::getInstance()->setSearchPaths(paths);
        ApplicationConfig::releaseConfig();
    }

    // Runs a screen by its registered name at once.
    engine::Layer* runScreen(const std::string& name) {
        engine::Scene* scene = SceneRegistry::create(name);
        EXPECT_NE(scene, nullptr) << name;
        if (!scene) return nullptr;
        runScene(scene);
        return scene->getChildrenCount() ? dynamic_cast<engine::Layer*>(scene->getChildAt(0)) : nullptr;
    }
    template <class Screen>
    Screen* screen() const {
        engine::Scene* scene = runningScene();
        return scene && scene->getChildrenCount() ? dynamic_cast<Screen*>(scene->getChildAt(0)) : nullptr;
    }
    // A countdown of the one-second timers that started at `start` no earlier than clock time
    // `since`: it may have ticked while a message crossed the socket, never for longer than that.
    void expectCountdownFrom(std::int64_t countdown, std::int64_t start, double since) const {
        EXPECT_LE(countdown, start);
        EXPECT_GE(static_cast<double>(countdown), static_cast<double>(start) - (clockTime() - since + 1.0) * 1000.0);
    }
    // The class name of the running scene's first child.
    std::string runningScreen() const {
        engine::Scene* scene = runningScene();
        return scene && scene->getChildrenCount() ? scene->getChildAt(0)->getClassName() : std::string();
    }
    // Frames until the running screen is `name` (the manager's change waits 0.1 s).
    bool awaitScreen(const std::string& name, int maxFrames = 600) {
        return stepUntil([&] { return runningScreen() == name; }, maxFrames);
    }

    // The next connection the client makes to the peer.
    std::shared_ptr<loopback::Connection> awaitClientConnection() {
        // Frames until the client has seen its connection stand.
        stepUntil([&] { return m_counter.connects > m_seenConnects; });
        m_seenConnects = m_counter.connects;
        std::shared_ptr<loopback::Connection> connection = m_peer.awaitConnection(loopback::Millis(2000));
        m_currentConnection = connection.get();
        m_currentConnectsAsked = m_counter.connectsAsked;
        return connection;
    }
    // Real time, no frames: until the peer's end of the client's current
    // connection (the one awaitClientConnection gave last, with no connect
    // since) holds every message the client has written on it. A write
    // completes in the client's send buffer; its writer thread sends it
    // later, on a loaded machine many frames later. False for another
    // connection, once nothing more can arrive, or after ten seconds.
    bool awaitWrittenArrived(const loopback::Connection& connection) {
        if (&connection != m_currentConnection || m_counter.connectsAsked != m_currentConnectsAsked) return false;
        const std::size_t written = m_counter.writesSinceConnect;
        auto arrived = [&] { return bodies(connection).size() >= written; };
        waitUntil([&] {
            return arrived() || connection.clientClosed() || coreframework::NetSocket::runningThreadCount() == 0;
        });
        return arrived();
    }
    // The frames the client sent on the connection from `offset` on, once at
    // least `count` bytes have arrived.
    std::vector<Bytes> sentFrom(loopback::Connection& connection, std::size_t offset, std::size_t count) {
        stepUntil([&] { return connection.receivedCount() >= offset + count; });
        return loopback::splitFrames(connection.receivedFrom(offset));
    }
    // Everything the client has sent on the connection so far, as bodies.
    static std::vector<Bytes> bodies(const loopback::Connection& connection) {
        return loopback::splitFrames(connection.received());
    }
    // Steps until the client has sent `count` bodies on the connection.
    std::vector<Bytes> awaitBodies(loopback::Connection& connection, std::size_t count) {
        stepUntil([&] { return bodies(connection).size() >= count; });
        return bodies(connection);
    }
    // The peer sends a body; frames run until the client has read it.
    void serverSends(loopback::Connection& connection, const Bytes& body) {
        const int before = m_counter.reads;
        ASSERT_TRUE(connection.send(loopback::frame(body)));
        ASSERT_TRUE(stepUntil([&] { return m_counter.reads > before; })) << "the message was not read";
    }

    // Dialogs on the stage and their messages.
    std::vector<coreframework::CFDialog*> dialogs() const {
        std::vector<coreframework::CFDialog*> out;
        for (coreframework::CFDialog* d : shown<coreframework::CFDialog>())
            if (!dynamic_cast<LoadingDialog*>(d) && !d->isDismissing()) out.push_back(d);
        return out;
    }
    std::vector<std::string> dialogMessages() const {
        std::vector<std::string> out;
        for (coreframework::CFDialog* d : dialogs()) out.push_back(d->getMessageLabel()->getString());
        return out;
    }
    static bool loadingShown() { return LoadingDialog::sharedDialog()->isShowing(); }

    static std::string padded(const std::string& text, std::size_t width) {
        std::string out = text;
        out.resize(width, '\0');
        return out;
    }
    static SServerInfo server(std::uint8_t group, std::uint16_t id, const std::string& name) {
        SServerInfo s{};
        s.groupID = group;
        s.serverID = id;
        std::strncpy(s.name, name.c_str(), sizeof s.name - 1);
        return s;
    }
    static Body serverListPacket(const std::vector<SServerInfo>& servers, bool last = false) {
        Body body(1, 13);
        body.u8(static_cast<std::uint8_t>(servers.size())).u8(last ? 1 : 0);
        for (const SServerInfo& s : servers) body.u8(s.groupID).u16(s.serverID).text(s.name, 25);
        return body;
    }

    loopback::Peer m_peer;
    NetworkCounter m_counter;
    int m_seenConnects = 0;
    const loopback::Connection* m_currentConnection = nullptr;
    int m_currentConnectsAsked = 0;
};
