/*
 * Checks where log lines go: to the installed sink, to standard error when the sink is null, or
 * nowhere with LogSink::none(). Sinks are swapped through setLogSink(), which returns the one it
 * replaces, and the last test does so while another thread is logging. The sink is global, so the
 * fixture restores it after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "data/AllocationCounter.h"
#include "engine/base/Log.h"

using namespace engine;

namespace {
// Puts back the sink the test found.
class LogTest : public ::testing::Test {
protected:
    // Null selects standard error, so each test starts from the same state.
    void SetUp() override { m_previous = setLogSink(nullptr); }
    void TearDown() override { setLogSink(std::move(m_previous)); }

private:
    LogSink m_previous;
};
}  // namespace

TEST_F(LogTest, ASinkTakesEveryLineAndGivesWayToTheNext) {
    std::vector<std::string> first, second;
    EXPECT_TRUE(logIsHeard()) << "standard error hears everything";
    setLogSink([&](const std::string& line) { first.push_back(line); });
    log("Packet Size: %u", 42u);
    logText("as it is");
    // The returned sink still works and can be installed again, as happens below.
    LogSink kept = setLogSink([&](const std::string& line) { second.push_back(line); });
    log("%s", "second");
    EXPECT_TRUE(kept.wantsLines());
    setLogSink(std::move(kept));
    log("first again");
    EXPECT_EQ(first, (std::vector<std::string>{"Packet Size: 42", "as it is", "first again"}));
    EXPECT_EQ(second, (std::vector<std::string>{"second"}));
}

TEST_F(LogTest, WithNoOneListeningNothingIsFormatted) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    setLogSink(LogSink::none());
    EXPECT_FALSE(logIsHeard());
    const std::string longText(1000, 'x');  // formatted, it would need a string of its own
    // Counted after longText is built, so that only the two calls below could raise it.
    const std::size_t before = testsupport::allocationCount();
    log("tempData->length() == %u %s", 7u, longText.c_str());
    logText(longText);
    EXPECT_EQ(testsupport::allocationCount(), before);
    EXPECT_TRUE(lines.empty());

    setLogSink(nullptr);
    EXPECT_TRUE(logIsHeard());
    // A default sink still wants lines; only none() turns them away.
    EXPECT_TRUE(LogSink().wantsLines());
    EXPECT_FALSE(LogSink::none().wantsLines());
}

TEST_F(LogTest, ASinkReplacedWhileAnotherThreadLogsStaysAliveForItsLine) {
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> heard{0};
    std::thread writer([&] {
        while (!stop.load()) log("line %d", 1);
    });
    // Until the writer was heard by some of them (10 s at most).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // At least 2000 swaps, and more only while no line has been heard.
    for (int i = 0; i < 2000 || (heard.load() == 0 && std::chrono::steady_clock::now() < deadline); ++i) {
        // Each sink owns a string it reads for every line: a sink freed while in use would show.
        const std::string owned = "sink " + std::to_string(i);
        setLogSink([owned, &heard](const std::string& line) {
            if (!owned.empty() && line == "line 1") heard.fetch_add(1);
        });
    }
    // The writer is joined before the sink is cleared, because the sinks refer to the local
    // counter.
    stop.store(true);
    writer.join();
    setLogSink(nullptr);
    EXPECT_GT(heard.load(), 0u);
}
