#pragma once

#include <string>
#include <vector>

// The floors of the source tree and the check that no file includes a floor
// above its own (docs/architecture.md).
namespace layering {

// Where a file stands. Higher floors may include lower ones and their own.
enum class Floor {
    Engine,     // engine/
    Framework,  // network/, Classes/CoreFramework/
    Data,       // Classes/Data/
    Shell,      // Classes/Shell/, Tutorial/, Widgets/, Lists/
    Screens,    // Classes/Scenes/
    Tools,      // tools/ (and anything else: tests, benchmarks, fuzzers)
};

// A file's floor and, for a screen, its family ("" for the shared plumbing
// at Classes/Scenes/). `path` is relative to the repository's root.
struct Place {
    Floor floor;
    std::string family;
};
Place placeOf(const std::string& path);

// One screen family may include another's header only where a screen calls
// another directly; each such place is listed.
struct CrossFamilyInclude {
    const char* fromFamily;
    const char* header;  // as written in the include, e.g. "Scenes/Town/MainScene.h"
};
const std::vector<CrossFamilyInclude>& allowedCrossFamilyIncludes();

struct Violation {
    std::string file;  // relative to the root
    int line;
    std::string include;
    std::string why;
};

// Reads every #include "..." of the sources under engine/, network/ and
// Classes/ of the tree at `root`, resolves it as the build does (beside the
// file, then the root, Classes/ and tools/), and returns the includes that
// point up a floor, into another screen family, or (for the shared screen
// plumbing other than the screen table) into a family.
std::vector<Violation> check(const std::string& root);

std::string describe(const Violation& violation);

}  // namespace layering
