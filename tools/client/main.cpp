// The headless client: the real library against a server, driven by a script.
//
//     fc-client [--server HOST:PORT] [--data DIR] [--script FILE] [--resources DIR]...
//               [--config KEY=VALUE]... [--speed N] [--verbose]
//
// The script comes from FILE or standard input (see HeadlessClient.h); the
// events a player would notice go to standard output, failures to standard
// error with a non-zero exit.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "client/HeadlessClient.h"

namespace {

int usage() {
    std::cerr << "usage: fc-client [--server HOST:PORT] [--data DIR] [--script FILE] [--resources DIR]... "
                 "[--config KEY=VALUE]... [--speed N] [--verbose]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    client::Options options;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string folder;
        if (arg == "--server") {
            if (!value(options.server)) return usage();
        } else if (arg == "--data") {
            if (!value(options.dataDir)) return usage();
        } else if (arg == "--script") {
            if (!value(script)) return usage();
        } else if (arg == "--resources") {
            if (!value(folder)) return usage();
            options.resources.push_back(folder);
        } else if (arg == "--config") {
            std::string entry;
            if (!value(entry)) return usage();
            options.config.push_back(entry);
        } else if (arg == "--speed") {
            std::string text;
            if (!value(text)) return usage();
            char* end = nullptr;
            options.speed = std::strtod(text.c_str(), &end);
            // Game time never runs slower than real time, nor without bound.
            if (text.empty() || *end != '\0' || !(options.speed >= 1.0 && options.speed <= 100.0)) return usage();
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            return usage();
        }
    }

    std::ifstream file;
    if (!script.empty()) {
        file.open(script);
        if (!file) {
            std::cerr << "cannot read the script " << script << "\n";
            return 2;
        }
    }
    client::HeadlessClient headless(options, std::cout, std::cerr);
    if (!headless.start()) return 1;
    return script.empty() ? headless.run(std::cin) : headless.run(file, script);
}
