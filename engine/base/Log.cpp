/*
 * Sends log lines and message boxes to replaceable sinks. A formatted call becomes one string and
 * goes through logText, which picks the installed sink or standard error; a message box with no
 * sink falls back to the log. One mutex guards both sinks and is held while they are copied or
 * swapped, not while they are called.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "engine/base/String.h"

namespace engine {

// Starts true because standard error, the default target, wants lines.
std::atomic<bool> detail::g_logHeard{true};

namespace {
// A local static is built on first use, so logging works even from another unit's static
// initialisers.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
// Shared, so that a line being written keeps its sink alive while another
// thread installs the next one; null for standard error.
std::shared_ptr<const LogSink>& logSink() {
    static std::shared_ptr<const LogSink> sink;
    return sink;
}
MessageBoxSink& boxSink() {
    static MessageBoxSink sink;
    return sink;
}
}  // namespace

void logText(const std::string& line) {
    if (!logIsHeard()) return;
    std::shared_ptr<const LogSink> sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = logSink();
    }
    // Called after the lock is released, so a sink may itself log or install another sink without
    // deadlock.
    if (sink && sink->write()) {
        sink->write()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void log(const char* format, ...) {
    if (!logIsHeard()) return;
    va_list args;
    va_start(args, format);
    const std::string line = formatStringV(format, args);
    va_end(args);
    logText(line);
}

LogSink setLogSink(LogSink sink) {
    // Must be read before the next line moves from sink.
    const bool heard = sink.wantsLines();
    auto next = std::make_shared<const LogSink>(std::move(sink));
    std::shared_ptr<const LogSink> old;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        // Declared outside the locked block, old drops its reference only after the mutex is free.
        old = std::exchange(logSink(), std::move(next));
        detail::g_logHeard.store(heard, std::memory_order_relaxed);
    }
    // Copied, not moved, because another thread may still be writing through the same object.
    return old ? *old : LogSink();
}

void messageBox(const std::string& message, const std::string& title) {
    MessageBoxSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = boxSink();
    }
    if (sink) {
        sink(message, title);
    } else {
        logText("[message box] " + title + ": " + message);
    }
}

MessageBoxSink setMessageBoxSink(MessageBoxSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    MessageBoxSink old = std::move(boxSink());
    boxSink() = std::move(sink);
    return old;
}

void assertBox(const char* file, const char* function, int line) {
    messageBox(formatString("%s function:%s line:%d", file, function, line), "Assert error");
}

}  // namespace engine
