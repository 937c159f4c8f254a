#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

namespace client {

// The client's log file. Lines gather in a buffer that is written out when
// it fills, by flush(), when the file is closed and when the process gets a
// crash or ending signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM,
// SIGINT: the lines so far are written, then the signal takes its course).
// With `eachLine` every line is written at once. Safe from any thread.
class LogFile {
public:
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens `path` for appending; false when it cannot.
    bool open(const std::string& path, bool eachLine);
    // The line and a line end.
    void write(const std::string& line);
    void flush();

private:
    static void onSignal(int signal);
    // Writes the buffer's first `used` bytes; no locking, no allocation.
    void writeOut(std::size_t used);

    static constexpr std::size_t kBufferSize = 64 * 1024;
    std::mutex m_mutex;
    int m_fd = -1;
    bool m_eachLine = false;
    char m_buffer[kBufferSize];
    // Bytes of whole lines in the buffer: a signal writes out no half line.
    std::atomic<std::size_t> m_used{0};
};

}  // namespace client
