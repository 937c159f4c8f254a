// Writes the placeholder resources a manifest lists.
//
//   resgen --out <folder> [--stamp <file>] <manifest>...
//
// Exit status 0 when every file was written; otherwise each problem is
// printed as "<manifest>:<line>: what" and the stamp is not touched, so the
// build tries again next time.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/resgen/Generator.h"
#include "tools/resgen/Manifest.h"
#include "tools/resgen/Writers.h"

int main(int argc, char** argv) {
    std::string outDir, stamp;
    std::vector<std::string> manifests;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            outDir = argv[++i];
        } else if (std::strcmp(argv[i], "--stamp") == 0 && i + 1 < argc) {
            stamp = argv[++i];
        } else {
            manifests.push_back(argv[i]);
        }
    }
    if (outDir.empty() || manifests.empty()) {
        std::cerr << "usage: resgen --out <folder> [--stamp <file>] <manifest>...\n";
        return 2;
    }

    resgen::Manifest manifest;
    for (const std::string& file : manifests) resgen::loadManifest(file, manifest);
    for (const std::string& error : manifest.errors) std::cerr << error << "\n";
    if (!manifest.errors.empty()) return 1;

    const resgen::GenerateResult result = resgen::generate(manifest, outDir);
    for (const std::string& error : result.errors) std::cerr << error << "\n";
    if (!result.errors.empty()) return 1;

    if (!stamp.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(stamp).parent_path(), ec);
        std::string error;
        if (!resgen::writeBytes(stamp, std::to_string(result.written.size()) + " files\n", error)) {
            std::cerr << error << "\n";
            return 1;
        }
    }
    std::cout << "resgen: " << manifest.entries.size() << " resources, " << result.written.size() << " files in "
              << outDir;
    if (!result.removed.empty()) std::cout << ", " << result.removed.size() << " stale removed";
    std::cout << "\n";
    return 0;
}
