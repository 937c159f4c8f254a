#pragma once

#include <functional>
#include <string>

namespace engine {

// The engine log. Lines go to standard error unless a sink is installed
// (tests capture them). Safe from any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logText(const std::string& line);
using LogSink = std::function<void(const std::string& line)>;
// Returns the previous sink; an empty sink restores standard error.
LogSink setLogSink(LogSink sink);

// The platform's system message box; headless it goes to its sink (or the log).
void messageBox(const std::string& message, const std::string& title);
using MessageBoxSink = std::function<void(const std::string& message, const std::string& title)>;
MessageBoxSink setMessageBoxSink(MessageBoxSink sink);

// The box raised for a state that cannot happen: "Assert error" with
// "<file> function:<function> line:<line>".
void assertBox(const char* file, const char* function, int line);

}  // namespace engine

#define ENGINE_ASSERT_BOX() ::engine::assertBox(__FILE__, __func__, __LINE__)
