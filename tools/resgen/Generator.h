#pragma once

#include <string>
#include <vector>

#include "tools/resgen/Manifest.h"

namespace resgen {

// A resource set: where its files go under the output folder and how many
// pixels a point is. The small set lies directly in the output folder, so a
// lookup without a resource directory (or with "sd") finds it; the large set
// lies in "hd/". Sounds, music and fonts exist once, in the small set.
struct ResourceSet {
    std::string directory;  // "" or "hd"
    unsigned int scale;     // pixels per point
};
const std::vector<ResourceSet>& resourceSets();

// A frame of a generated sprite sheet, in the sheet's texture (points).
struct SheetFrame {
    std::string name;
    unsigned int x = 0, y = 0, width = 0, height = 0;
};

// The frames of one sheet placed on its texture: shelves filled left to
// right in manifest order, 2 points apart, at most 1024 points wide.
struct SheetLayout {
    std::vector<SheetFrame> frames;
    unsigned int width = 0, height = 0;
};
SheetLayout layOutSheet(const std::vector<const Entry*>& frames);

// The texture of a sheet or an effect: its plist or XML with ".png".
std::string texturePathFor(const std::string& path);

struct GenerateResult {
    std::vector<std::string> written;  // relative to the output folder
    std::vector<std::string> removed;  // stale files of an earlier run
    std::vector<std::string> errors;
};

// Writes every entry of the manifest into `outDir` (both resource sets) and
// removes the files an earlier run wrote that the manifest no longer names
// (the list is kept in "<outDir>/.resgen-files"). Two entries writing the same
// file, or the same frame twice in one sheet, are errors, and nothing is
// written then.
GenerateResult generate(const Manifest& manifest, const std::string& outDir);

}  // namespace resgen
