#include "client/LogFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace client {

namespace {
// The file a signal writes out: one a process (the last opened).
std::atomic<LogFile*> g_signalled{nullptr};
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT};
}  // namespace

LogFile::~LogFile() {
    LogFile* self = this;
    g_signalled.compare_exchange_strong(self, nullptr);
    flush();
    if (m_fd >= 0) ::close(m_fd);
}

bool LogFile::open(const std::string& path, bool eachLine) {
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (m_fd < 0) return false;
    m_eachLine = eachLine;
    g_signalled.store(this);
    struct sigaction action {};
    action.sa_handler = &LogFile::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // the next one takes its default course
    for (int s : kSignals) ::sigaction(s, &action, nullptr);
    return true;
}

void LogFile::write(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0) return;
    std::size_t used = m_used.load(std::memory_order_relaxed);
    if (used + line.size() + 1 > kBufferSize) {
        writeOut(used);
        used = 0;
        m_used.store(0, std::memory_order_release);
    }
    if (line.size() + 1 > kBufferSize) {  // longer than the buffer: straight through
        const std::string whole = line + '\n';
        for (std::size_t at = 0; at < whole.size();) {
            const ssize_t n = ::write(m_fd, whole.data() + at, whole.size() - at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
        return;
    }
    std::memcpy(m_buffer + used, line.data(), line.size());
    m_buffer[used + line.size()] = '\n';
    used += line.size() + 1;
    if (m_eachLine) {
        writeOut(used);
        used = 0;
    }
    m_used.store(used, std::memory_order_release);
}

void LogFile::flush() {
    std::lock_guard<std::mutex> lock(m_mutex);
    writeOut(m_used.load(std::memory_order_relaxed));
    m_used.store(0, std::memory_order_release);
}

void LogFile::writeOut(std::size_t used) {
    if (m_fd < 0) return;
    for (std::size_t at = 0; at < used;) {
        const ssize_t n = ::write(m_fd, m_buffer + at, used - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a full disk: the lines are lost, the client goes on
        at += static_cast<std::size_t>(n);
    }
}

void LogFile::onSignal(int signal) {
    // Only what is safe in a handler: an atomic load and write(2). A line
    // being added is not written; one being written out may be written twice.
    const int saved = errno;
    if (LogFile* file = g_signalled.exchange(nullptr)) file->writeOut(file->m_used.load(std::memory_order_acquire));
    errno = saved;
    ::raise(signal);  // the default action, once this handler returns
}

}  // namespace client
