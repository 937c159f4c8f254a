#pragma once

// The screens against the development server: the launched application (its
// dispatcher keeps the store current) and a player who logs in to a
// character of a world and enters the town.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Shell/GameApplication.h"
#include "Tutorial/ManualManager.h"
#include "Widgets/TipsDialog.h"
#include "devserver/AccountStore.h"
#include "devserver/DevServer.h"
#include "devserver/DevWorld.h"
#include "devserver/PasswordHasher.h"
#include "scenes/Relay.h"
#include "scenes/ScenesFixture.h"

class PlayerEndToEndTest : public ScenesTest {
public:
    static constexpr const char* kPlayerName = "云中客";

protected:
    void SetUp() override {
        ScenesTest::SetUp();
        GlobalData::releaseData();
        ManualManager::releaseManager();
        // The server's threads answer in real time.
        m_pacedByRealTime = true;
    }
    void TearDown() override {
        m_app.reset();
        // The launch set the inactivity timeout: it would end a later test's long connection.
        coreframework::CFNetwork::sharedNetwork()->setTimeout(0);
        coreframework::CFNetwork::sharedNetwork()->disconnect();
        m_gatewayConnection.reset();
        m_accountRelay.reset();
        m_gatewayRelay.reset();
        if (m_server) m_server->stop();
        TipsDialog::releaseTipsDialog();
        ScenesTest::TearDown();
        GlobalData::releaseData();
        ManualManager::releaseManager();
    }

    // The server on the shipped world (with a change), an account with a
    // character on the server the client recommends, and the application
    // launched on the login screen.
    void start(const std::string& from = "", const std::string& to = "") { startWorld(FC_DEVSERVER_WORLD, from, to); }
    // The same on another world file.
    void startWorld(const std::string& file, const std::string& from = "", const std::string& to = "") {
        std::string error;
        std::string world;
        {
            std::ifstream in(file);
            world.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        ASSERT_FALSE(world.empty()) << file;
        if (!from.empty()) {
            const std::size_t at = world.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            world.replace(at, from.size(), to);
        }
        ASSERT_TRUE(m_world.loadFromText(world, FC_DEVSERVER_RESOURCES, error)) << error;
        m_accounts = std::make_unique<devserver::AccountStore>(
            tempDir() + "/accounts.txt", devserver::PasswordHasher(devserver::PasswordHasher::Cost::Minimum));
        ASSERT_TRUE(m_accounts->load(error)) << error;
        std::int64_t id = 0;
        ASSERT_EQ(m_accounts->registerAccount("hero", "pw", &id), devserver::AccountStore::Registration::Registered);
        // The client recommends the server of the highest id.
        std::uint16_t recommended = 0;
        for (const devserver::ServerEntry& server : m_world.servers()) recommended = std::max(recommended, server.id);
        ASSERT_TRUE(m_accounts->addCharacter(id, recommended, m_world.newCharacter(kPlayerName, 1)));
        devserver::ServerOptions options;
        options.heartbeatInterval = std::chrono::milliseconds(0);
        if (m_serverOnTestClock) {
            options.idleTimeout = std::chrono::milliseconds(0);
            options.clock = [this] { return devserver::TimePoint(std::chrono::milliseconds(m_serverMillis.load())); };
        }
        options.verbose = true;
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_serverLog.push_back(line);
        };
        m_server = std::make_unique<devserver::DevServer>(m_world, *m_accounts, options);
        ASSERT_TRUE(m_server->listen(error)) << error;
        m_server->start();
        if (!m_recordSends) {
            writeConfig(m_server->accountPort(), m_configExtra);
        } else {
            // Both ports through relays that keep what the client sends; the
            // gateway address the account server gives names the gateway's relay.
            m_gatewayRelay = std::make_unique<Relay>(m_server->gatewayPort());
            const std::uint16_t relayPort = m_gatewayRelay->port();
            m_accountRelay = std::make_unique<Relay>(m_server->accountPort(), [relayPort](Bytes& body) {
                if (body.size() == 28 && body[0] == 1 && body[1] == 3) {
                    body[26] = static_cast<std::uint8_t>(relayPort & 0xff);
                    body[27] = static_cast<std::uint8_t>(relayPort >> 8);
                }
            });
            writeConfig(m_accountRelay->port(), m_configExtra);
        }

        m_app = std::make_unique<GameApplication>();
        ASSERT_EQ(m_app->run(), 0);
        stepFrames(1);
    }
    // Logs in and enters the recommended server: the town.
    MainScene* enterTown() {
        EXPECT_EQ(runningScreen(), "LoginScene");
        type(findByName<engine::TextField>("m_inputAccount"), "hero");
        type(findByName<engine::TextField>("m_inputPassword"), "pw");
        tap(findByName("m_loginBtn"));
        EXPECT_TRUE(awaitScreen("SelectServerScene", 3000));
        tap(findByName("m_enterBtn"));
        EXPECT_TRUE(awaitScreen("MainScene", 3000));
        // The answer to the entry's activity request is in.
        EXPECT_TRUE(serverSaid("MSG_CLIENT2GAME_ACTIVITY_GAME_ACK_OPENED_ACTIVITY"));
        stepSeconds(0.3);
        return MainScene::sharedTown();
    }
    // Frames until the server's log has `times` lines holding the text. On a loaded machine the
    // server's thread may lag the frames' real time, so it is given up to ten seconds more.
    bool serverSaid(const std::string& part, int times = 1) {
        auto said = [&] { return serverLines(part) >= times; };
        return stepUntil(said) || waitUntil(said);
    }
    bool serverSaidAlready(const std::string& part) { return serverLines(part) > 0; }
    // How many lines of the server's log hold the text.
    int serverLines(const std::string& part) {
        std::lock_guard<std::mutex> lock(m_logMutex);
        int n = 0;
        for (const std::string& line : m_serverLog) n += line.find(part) != std::string::npos;
        return n;
    }
    // With m_serverOnTestClock set before start(): the server's clock goes
    // on; it has acted on it when this returns.
    void serverTimePasses(double seconds) {
        m_serverMillis += static_cast<std::int64_t>(seconds * 1000);
        m_server->clockMoved();
    }
    std::string labelText(const std::string& member) const {
        engine::Node* node = findByName(member);
        const std::string* text = node ? testkit::textOf(node) : nullptr;
        return text ? *text : std::string("<no " + member + ">");
    }
    bool awaitLabel(const std::string& member, const std::string& text) {
        return stepUntil([&] { return labelText(member) == text; });
    }
    // Frames until the loading dialog is down and off the stage: while it fades out it still
    // takes the touches. What a push before the answer shows may come frames before it.
    bool awaitLoadingGone() {
        return stepUntil([] { return !loadingShown() && !LoadingDialog::sharedDialog()->getParent(); });
    }
    engine::MenuItem* item(const std::string& member) const { return findByName<engine::MenuItem>(member); }
    // With m_recordSends set before start(): the bodies the client has sent
    // on its gateway connection so far.
    std::vector<Bytes> gatewaySent() {
        if (!m_gatewayConnection && m_gatewayRelay) m_gatewayConnection = m_gatewayRelay->awaitConnection();
        return m_gatewayConnection ? bodies(*m_gatewayConnection) : std::vector<Bytes>();
    }
    // A packed record as it goes on the wire; a list of them, record by record.
    template <class Record>
    static Bytes bytesOf(const Record& record) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
        return Bytes(p, p + sizeof record);
    }
    template <class Record>
    static std::vector<Bytes> bytesOf(const std::vector<Record>& records) {
        std::vector<Bytes> out;
        for (const Record& record : records) out.push_back(bytesOf(record));
        return out;
    }
    std::string toast() const {
        for (TipsDialog* tip : findAll<TipsDialog>())
            if (tip->getParent()) return tip->getTipsLabel()->getString();
        return "";
    }

    devserver::DevWorld m_world;
    std::unique_ptr<devserver::AccountStore> m_accounts;
    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<GameApplication> m_app;
    std::mutex m_logMutex;
    std::vector<std::string> m_serverLog;
    bool m_recordSends = false;
    // Set before start(): the server's clock stands still but for
    // serverTimePasses(), and connections may stay silent meanwhile.
    bool m_serverOnTestClock = false;
    std::atomic<std::int64_t> m_serverMillis{1000000};
    // Set before start(): more keys of the client's configuration.
    std::string m_configExtra;
    std::unique_ptr<Relay> m_gatewayRelay;
    std::unique_ptr<Relay> m_accountRelay;
    std::shared_ptr<loopback::Connection> m_gatewayConnection;
};
