#pragma once

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "Shell/SaveData.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "network/NetSocket.h"
#include "support/ScreenTest.h"

// A screen test whose data folder (user defaults, password key) is the test's
// own temporary folder, with a fresh SaveData.
class AppTest : public testkit::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        m_savedWritablePath = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(tempDir());
        engine::UserDefault::getInstance()->setStoragePath(tempDir());
        SaveData::releaseData();
    }
    void TearDown() override {
        SaveData::releaseData();
        engine::FileUtils::getInstance()->setWritablePath(m_savedWritablePath);
        ScreenTest::TearDown();
    }

    // As after a restart: the store's memory dropped, the file read again.
    void restartStore() {
        SaveData::releaseData();
        engine::UserDefault::getInstance()->setStoragePath(tempDir());
    }

    // Frames of game time until the condition holds, with a little real time
    // between them for the socket's threads; false after `maxFrames`. With
    // m_pacedByRealTime set, game time runs at most kPacedRatio times as fast
    // as real time once kPacedFrom of it has passed: a loaded machine's
    // lagging server thread is then given real time, rather than game time
    // that meets the client's timeouts (the loading dialog's countdown, the
    // connection's inactivity) before the answer.
    bool stepUntil(const std::function<bool()>& condition, int maxFrames = 3000) {
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            stepFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            const double ahead = (i + 1) * kFrame - kPacedFrom;
            if (m_pacedByRealTime && ahead > 0)
                std::this_thread::sleep_until(started + std::chrono::duration<double>(ahead / kPacedRatio));
        }
        return condition();
    }
    // Real time, no frames, until the condition holds (what another thread
    // does: the socket's writer, a peer, a server); false after `timeout`.
    static bool waitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Until the socket threads of a closed connection have ended (5 s at most).
    static void waitForSocketThreads() {
        for (int i = 0; i < 5000 && coreframework::NetSocket::runningThreadCount() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::string storePath() { return tempDir() + "/UserDefault.xml"; }
    std::string keyPath() { return tempDir() + "/" + FileKeyStore::kFileName; }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static bool fileExists(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }

    static constexpr double kPacedFrom = 3.0;
    static constexpr double kPacedRatio = 10.0;
    bool m_pacedByRealTime = false;

private:
    std::string m_savedWritablePath;
};
