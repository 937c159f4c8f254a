#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

// Where the engine log goes: a function that takes each line, or nowhere.
// Made from a function (or lambda) it wants every line; LogSink() and
// nullptr stand for standard error; none() hears nothing, so a log call
// formats nothing at all.
class LogSink {
public:
    using Write = std::function<void(const std::string& line)>;

    LogSink() = default;
    LogSink(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, const std::string&> &&
                                                !std::is_same_v<std::decay_t<F>, LogSink>>>
    LogSink(F write) : m_write(std::move(write)) {}
    static LogSink none() {
        LogSink sink;
        sink.m_wantsLines = false;
        return sink;
    }

    bool wantsLines() const { return m_wantsLines; }
    // Empty for standard error (or for none()).
    const Write& write() const { return m_write; }

private:
    Write m_write;
    bool m_wantsLines = true;
};

// The engine log. Lines go to the sink installed (standard error unless
// one is). Safe from any thread; with no one listening a call costs one
// atomic load. The sink is called outside any lock, and may be called once
// more after it is replaced by another thread's setLogSink.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logText(const std::string& line);
namespace detail {
extern std::atomic<bool> g_logHeard;
}
// Whether the installed sink wants lines: for callers that build a line at
// some cost before handing it over. No lock.
inline bool logIsHeard() { return detail::g_logHeard.load(std::memory_order_relaxed); }
// Returns the previous sink.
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
