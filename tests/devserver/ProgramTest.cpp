// The fc-devserver program: its first lines, its default port from the
// shipped configuration, its end on an interrupt and its refusals.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "DevServerFixture.h"

// POSIX leaves this declaration to the program; the variable is handed to posix_spawn so that the
// child gets the test's own environment.
extern char** environ;

namespace devtest {
namespace {

// The program running with its standard output on a pipe and its standard
// error in a file.
class Program {
public:
    // The arguments are taken by value because the program's path is put in front and argv points
    // into these strings. The error file is emptied at each start, so a loop that reuses one file
    // reads only the latest run's messages.
    Program(std::vector<std::string> args, const std::string& errorFile) {
        int out[2];
        // Close-on-exec keeps both original pipe ends out of the child. The copy made on
        // descriptor 1 by the dup2 action doesn't carry the flag, so standard output stays open
        // there.
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        args.insert(args.begin(), FC_DEVSERVER_PROGRAM);
        // Pointers are collected only after the insert, which moves the strings and would leave
        // earlier pointers dangling. The list must end with a null pointer.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // A failed spawn doesn't promise any value in m_pid, so it is set to -1, which the
        // destructor takes as "no child".
        if (posix_spawn(&m_pid, FC_DEVSERVER_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // Only the read end is kept. If this process still held the write end, read() would never
        // report the end of the output after the child exits.
        m_out = out[0];
    }
    // A test left early by a failed ASSERT still has its child running: it is killed, then waited
    // for so that no zombie stays. After finish() the pid is -1 and only the pipe is closed.
    ~Program() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_out);
    }

    // The next line of its standard output, "" at its end or after the wait.
    std::string line(Millis timeout = kWait) {
        // One deadline covers the whole line; a line that trickles in piece by piece doesn't
        // extend it.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // The buffer is searched before the pipe is read, since one read can bring several
            // lines. The second of two lines that came together is then returned without polling.
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
            pollfd p{m_out, POLLIN, 0};
            // The time left is checked first because poll() takes a negative timeout as "wait
            // forever". On a timeout the characters of an unfinished line stay in the buffer for
            // the next call.
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::string();
            char chunk[256];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            // At the end of the output or on a read error, a last piece without a newline is not
            // returned.
            if (n <= 0) return std::string();
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Its exit status after the signal (0 for none: just waits).
    int finish(int signal) {
        // The wait has no time limit, so a program that ignores the signal blocks the test. Death
        // by a signal is reported the way shells do, as 128 plus its number: SIGKILL, 9, gives
        // 137. A result of 0 therefore means the program ended by itself, in good order.
        if (signal) ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        // The process is reaped and its pid may be given to another one, so the destructor must
        // not signal it.
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

std::uint16_t portOf(const std::string& line, const std::string& prefix) {
    if (line.rfind(prefix, 0) != 0) return 0;
    return static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size())));
}

// A port free a moment ago.
std::uint16_t freePort() {
    // The zeroed address asks for port 0, so the system picks a free port at bind() and
    // getsockname() reads it back. The socket never listens, and closing it releases the port for
    // the program.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    // The port is in network byte order in the address.
    return ntohs(a.sin_port);
}

TEST(ProgramTest, ServesOnAFreePortUntilInterrupted) {
    TempDir dir;
    Program program({"--port", "0", "--accounts", dir.file("accounts.txt"), "--fast-hash"}, dir.file("err"));
    // The lines must be read in the order they are printed: the listening line first, then the
    // gateway's.
    const std::uint16_t port = portOf(program.line(), "listening 127.0.0.1:");
    const std::uint16_t gateway = portOf(program.line(), "gateway 127.0.0.1:");
    ASSERT_NE(port, 0);
    ASSERT_NE(gateway, 0);
    {
        TestClient client(port);
        client.send(registerRequest("alice", "pw"));
        EXPECT_EQ(client.expect(msg::kRegisterResult, 3), (Bytes{1, 8, 0}));
    }
    // The files are read only after the program has ended, when nothing is being written to them
    // any more.
    EXPECT_EQ(program.finish(SIGTERM), 0);
    EXPECT_NE(readText(dir.file("accounts.txt")).find("account 10001 alice "), std::string::npos);
    EXPECT_NE(readText(dir.file("err")).find("registered \"alice\""), std::string::npos);
}

TEST(ProgramTest, TheDeadlinesAreOptions) {
    TempDir dir;
    // The heartbeat is set to 0 because it has to be below the idle timeout, which is only 1 s
    // here.
    Program program({"--port", "0", "--accounts", dir.file("accounts.txt"), "--heartbeat", "0", "--idle-timeout", "1",
                     "--frame-timeout", "0", "--heartbeat-timeout", "0", "--admission-timeout", "0"},
                    dir.file("err"));
    const std::uint16_t port = portOf(program.line(), "listening 127.0.0.1:");
    ASSERT_NE(port, 0);
    TestClient silent(port);
    silent.sendRaw({66, 0});  // no frame deadline: only the idle one closes it
    EXPECT_TRUE(silent.awaitClosed());
    EXPECT_EQ(program.finish(SIGTERM), 0);
    EXPECT_NE(readText(dir.file("err")).find("disconnected: sent nothing for 1 s"), std::string::npos);
}

TEST(ProgramTest, TheDefaultPortIsTheShippedConfigurations) {
    TempDir dir;
    // A resource directory of the test's own: Config links to the shipped one and only the plist
    // is rewritten, so the shipped files stay as they are and the test doesn't need port 7701 to
    // be free.
    const std::string resources = dir.file("Resources");
    std::filesystem::create_directory(resources);
    std::filesystem::create_directory_symlink(std::string(FC_DEVSERVER_RESOURCES) + "/Config", resources + "/Config");
    const std::uint16_t port = freePort();
    std::string config = readText(std::string(FC_DEVSERVER_RESOURCES) + "/ApplicationConfig.plist");
    // The text searched for includes the newline and three tabs, so it depends on the plist's
    // exact layout.
    config = replaced(config, "<key>SERVER_LOGIN_PORT</key>\n\t\t\t<integer>7701</integer>",
                      "<key>SERVER_LOGIN_PORT</key>\n\t\t\t<integer>" + std::to_string(port) + "</integer>");
    writeText(resources + "/ApplicationConfig.plist", config);

    // No --port is given, so the port printed can only come from the configuration.
    Program program({"--resources", resources, "--accounts", dir.file("accounts.txt"), "--fast-hash"}, dir.file("err"));
    EXPECT_EQ(program.line(), "listening 127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(program.finish(SIGINT), 0);
}

TEST(ProgramTest, RefusesToStartOnBadInput) {
    TempDir dir;
    writeText(dir.file("broken.txt"), "something else\n");
    // Status 2 stands for a bad command line, 1 for options that parse but name something
    // unusable. The last two cases give only one side of the heartbeat rule and so rely on the
    // default of the other: a heartbeat of at least 10 s and an idle timeout of at most 60 s.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* error;
    } cases[] = {
        {{"--port", "70000"}, 2, "bad option --port 70000"},
        {{"--port"}, 2, "--port needs a value"},
        {{"--speed", "0"}, 2, "bad option --speed 0"},
        {{"--port", "0", "--accounts", dir.file("broken.txt")}, 1, "not an accounts file"},
        {{"--port", "0", "--world", dir.file("missing.plist")}, 1, "cannot read the world file"},
        {{"--resources", dir.path()}, 1, "no SERVER_LOGIN_PORT"},
        {{"--port", "0", "--host", "localhost", "--accounts", dir.file("a.txt")}, 1, "not an IPv4 address"},
        {{"--port", "0", "--frame-timeout", "soon"}, 2, "bad option --frame-timeout soon"},
        {{"--port", "0", "--idle-timeout", "-1"}, 2, "bad option --idle-timeout -1"},
        {{"--port", "0", "--idle-timeout", "10"}, 2, "--heartbeat must be below --idle-timeout"},
        {{"--port", "0", "--heartbeat", "60"}, 2, "--heartbeat must be below --idle-timeout"},
    };
    for (const auto& c : cases) {
        // No signal is sent, so each program has to end by itself; one that started serving would
        // block the wait.
        Program program(c.args, dir.file("err"));
        EXPECT_EQ(program.finish(0), c.status) << c.error;
        EXPECT_NE(readText(dir.file("err")).find(c.error), std::string::npos) << readText(dir.file("err"));
    }
    // A file refused as an accounts file must not be overwritten.
    EXPECT_EQ(readText(dir.file("broken.txt")), "something else\n");
}

}  // namespace
}  // namespace devtest
