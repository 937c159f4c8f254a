#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/base/String.h"

namespace engine {

namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& logSink() {
    static LogSink sink;
    return sink;
}
MessageBoxSink& boxSink() {
    static MessageBoxSink sink;
    return sink;
}
}  // namespace

void logText(const std::string& line) {
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = logSink();
    }
    if (sink) {
        sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = formatStringV(format, args);
    va_end(args);
    logText(line);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink old = std::move(logSink());
    logSink() = std::move(sink);
    return old;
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
