// fc-devserver: the local development server. Prints
//     listening 127.0.0.1:PORT
//     gateway 127.0.0.1:PORT
// on standard output once both ports listen (so scripts can start it on a
// free port with --port 0), logs to standard error, and serves until it is
// interrupted.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Shell/ApplicationConfig.h"
#include "devserver/AccountStore.h"
#include "devserver/DevServer.h"
#include "devserver/DevWorld.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"

namespace {

// Goes to standard output for --help and to standard error after a rejected option or the
// heartbeat check; a missing value prints only its own one-line message. Most ranges are enforced
// in parseArguments and not written here, so a changed limit or default needs a look at both
// places.
constexpr const char* kUsage =
    "usage: fc-devserver [options]\n"
    "  --host ADDR          listen on this IPv4 address (default 127.0.0.1)\n"
    "  --port N             the account server's port; 0 picks a free one\n"
    "                       (default: SERVER_LOGIN_PORT of ApplicationConfig.plist)\n"
    "  --gateway-port N     the gateway's port (default 0: a free one)\n"
    "  --gateway-host ADDR  the gateway address told to clients (default: the listening address)\n"
    "  --resources DIR      the folder with ApplicationConfig.plist and Config/ (default: the source tree's)\n"
    "  --world FILE         the world file (default: tools/devserver/world.plist)\n"
    "  --accounts FILE      the accounts file (default: devserver-accounts.txt)\n"
    "  --heartbeat SECONDS  time between heartbeats, 0 for none (default 10)\n"
    "  --idle-timeout SECONDS       close a connection that sent nothing this long (default 60)\n"
    "  --frame-timeout SECONDS      close one whose frame is not whole this long after it began (default 5)\n"
    "  --heartbeat-timeout SECONDS  close a game session with a heartbeat unanswered this long (default 30)\n"
    "  --admission-timeout SECONDS  how long a server choice admits its account at the gateway (default 60)\n"
    "                               (each timeout: 0 for none; --heartbeat stays below --idle-timeout)\n"
    "  --speed N            online time counts N times real time, as a client run at that speed counts it\n"
    "                       (1 to 100, default 1)\n"
    "  --seed N             the seed of the server's draws, so that runs draw alike (default 1)\n"
    "  --fast-hash          hash passwords at the smallest cost (scripted runs)\n"
    "  --verbose            log every message received and sent\n";

// The initial values are the defaults, so parsing only overwrites what the command line names. The
// server's own defaults come with ServerOptions.
struct Arguments {
    devserver::ServerOptions server;
    // Kept apart from the port number because 0 is a real request for a free port and so cannot
    // mean that none was given.
    bool portGiven = false;
    std::string resources = FC_DEVSERVER_RESOURCES;
    std::string world = FC_DEVSERVER_WORLD;
    std::string accounts = "devserver-accounts.txt";
    bool fastHash = false;
};

// Accepts a decimal number that fills the whole text and lies within low and high, both included;
// out is written only on success, so a caller's value survives a failure.
bool parseNumber(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // The first test refuses an empty text, the second one with trailing characters: "80x" stops
    // at the x and fails. A number too large for long comes back as the largest long, which the
    // range test refuses for the limits used here where long has 64 bits.
    if (!*text || *end || v < low || v > high) return false;
    out = v;
    return true;
}

// Reads the options from left to right, so a repeated one takes its last value. A false result
// comes after the reason has been printed, and main then only has to exit; --help ends the process
// from in here.
bool parseArguments(int argc, char** argv, Arguments& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--verbose") {
            a.server.verbose = true;
            continue;
        }
        if (option == "--fast-hash") {
            a.fastHash = true;
            continue;
        }
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        // The options without a value have been dealt with above, so whatever gets here must be
        // followed by one. An unknown option at the very end is therefore reported as needing a
        // value.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "fc-devserver: %s needs a value\n", option.c_str());
            return false;
        }
        // The next argument is consumed whatever it looks like: "--host --verbose" makes the host
        // "--verbose" and leaves verbose off.
        const char* value = argv[++i];
        long number = 0;
        // For numeric options the parse is part of the condition. A number that fails, as in
        // "--port 70000", matches no later branch either and ends in the last else, which so
        // reports bad values and unknown options alike.
        if (option == "--host") {
            a.server.host = value;
        } else if (option == "--port" && parseNumber(value, 0, 65535, number)) {
            a.server.accountPort = static_cast<std::uint16_t>(number);
            a.portGiven = true;
        } else if (option == "--gateway-port" && parseNumber(value, 0, 65535, number)) {
            a.server.gatewayPort = static_cast<std::uint16_t>(number);
        } else if (option == "--gateway-host") {
            a.server.gatewayHost = value;
        } else if (option == "--resources") {
            a.resources = value;
        } else if (option == "--world") {
            a.world = value;
        } else if (option == "--accounts") {
            a.accounts = value;
        } else if (option == "--heartbeat" && parseNumber(value, 0, 86400, number)) {
            a.server.heartbeatInterval = std::chrono::seconds(number);
        } else if (option == "--idle-timeout" && parseNumber(value, 0, 86400, number)) {
            a.server.idleTimeout = std::chrono::seconds(number);
        } else if (option == "--frame-timeout" && parseNumber(value, 0, 86400, number)) {
            a.server.frameTimeout = std::chrono::seconds(number);
        } else if (option == "--heartbeat-timeout" && parseNumber(value, 0, 86400, number)) {
            a.server.heartbeatTimeout = std::chrono::seconds(number);
        } else if (option == "--admission-timeout" && parseNumber(value, 0, 86400, number)) {
            a.server.admissionTimeout = std::chrono::seconds(number);
        } else if (option == "--speed" && parseNumber(value, 1, 100, number)) {
            a.server.onlineTimeSpeed = static_cast<unsigned>(number);
        } else if (option == "--seed" && parseNumber(value, 0, 4294967295L, number)) {
            // The upper limit is the largest 32-bit value, so the cast loses nothing.
            a.server.seed = static_cast<std::uint32_t>(number);
        } else {
            std::fprintf(stderr, "fc-devserver: bad option %s %s\n%s", option.c_str(), value, kUsage);
            return false;
        }
    }
    // A game session answers heartbeats and sends nothing else while the
    // player looks: heartbeats must come before it counts as idle.
    const auto& o = a.server;
    // Checked after the loop because the two options may come in either order. A heartbeat of 10
    // with an idle timeout of 60 passes, 60 with 60 is refused, and an idle timeout of 0 skips the
    // check.
    if (o.idleTimeout.count() > 0 && o.heartbeatInterval >= o.idleTimeout) {
        std::fprintf(stderr, "fc-devserver: --heartbeat must be below --idle-timeout\n%s", kUsage);
        return false;
    }
    return true;
}

// The port the client is shipped with.
bool shippedPort(const std::string& resources, std::uint16_t& port) {
    // The search path is set before the shared configuration is asked for, so that a lookup
    // through FileUtils goes to this folder.
    engine::FileUtils::getInstance()->setSearchPaths({resources});
    const ApplicationConfig* config = ApplicationConfig::sharedConfig();
    // A configuration that did not load becomes -1 and fails the same range test as a bad port;
    // port is then left as it was.
    const int value = config->isLoaded() ? config->getServerLoginPort() : -1;
    if (value < 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

// Exits with 2 for bad arguments, 1 when something needed for serving fails, and 0 after an
// interrupt. The world and the accounts are loaded before any port opens, so a broken file is
// reported before a script sees a listening line.
int main(int argc, char** argv) {
    Arguments args;
    if (!parseArguments(argc, argv, args)) return 2;
    // With --port given, shippedPort is not called, so the resource folder then needs no usable
    // login port.
    if (!args.portGiven && !shippedPort(args.resources, args.server.accountPort)) {
        std::fprintf(stderr, "fc-devserver: no SERVER_LOGIN_PORT in %s/%s; give --port\n", args.resources.c_str(),
                     ApplicationConfig::kFileName);
        return 1;
    }

    std::string error;
    // The client's rules the battles run on write their own diagnostics; the
    // server's log shows them only when it shows every message too.
    if (!args.server.verbose) engine::setLogSink([](const std::string&) {});
    // The world and the accounts are declared before the server that is built on them; locals are
    // destroyed in reverse order, so both outlive it.
    devserver::DevWorld world;
    const bool worldRead = world.load(args.world, args.resources, error);
    // Drained before the result is looked at, so that objects autoreleased while loading are let
    // go on failure as well as on success.
    engine::AutoreleasePool::shared().drain();
    if (!worldRead) {
        std::fprintf(stderr, "fc-devserver: %s\n", error.c_str());
        return 1;
    }
    using Cost = devserver::PasswordHasher::Cost;
    devserver::AccountStore accounts(args.accounts,
                                     devserver::PasswordHasher(args.fastHash ? Cost::Minimum : Cost::Interactive));
    if (!accounts.load(error)) {
        std::fprintf(stderr, "fc-devserver: %s\n", error.c_str());
        return 1;
    }

    // Interrupts are taken by sigwait below, not by the server's thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // A new thread inherits the signal mask of the one that creates it, so this must come before
    // the server starts. An unblocked thread could otherwise take the signal, whose default action
    // ends the process without reaching stop().
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    devserver::DevServer server(world, accounts, args.server);
    if (!server.listen(error)) {
        std::fprintf(stderr, "fc-devserver: %s\n", error.c_str());
        return 1;
    }
    // The ports are asked of the server, not of the arguments, since a requested 0 is known as a
    // real number only after listen(). Both lines show the listening address; a --gateway-host
    // does not appear here.
    std::printf("listening %s:%u\ngateway %s:%u\n", args.server.host.c_str(), server.accountPort(),
                args.server.host.c_str(), server.gatewayPort());
    // Standard output is usually buffered in full when it is a pipe, and a script waiting for
    // these lines would not see them without the flush.
    std::fflush(stdout);
    server.start();
    int signal = 0;
    // The main thread sleeps here until SIGINT or SIGTERM arrives, then stops the server in
    // ordinary code rather than in a signal handler.
    sigwait(&signals, &signal);
    server.stop();
    return 0;
}
