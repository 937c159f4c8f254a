#pragma once

#include <string>
#include <vector>

namespace resgen {

// What a manifest line asks the generator to write.
enum class Kind {
    Image,     // a PNG or JPEG picture (by the name's extension)
    Frame,     // a frame of a sprite sheet: "<sheet>.plist:<frame name>"
    Effect,    // an animation description with its frames
    Particle,  // a particle-system plist
    Font,      // a font file
    Sound,     // a sound effect (WAV or MP3 by extension)
    Music,     // background music (WAV or MP3 by extension)
};

const char* kindName(Kind kind);

// One resource after brace expansion. Sizes are in points (design units);
// the large resource set doubles them.
struct Entry {
    Kind kind = Kind::Image;
    std::string path;   // the file; for a frame, the sheet's plist
    std::string frame;  // frame name (frames only)
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int frameCount = 0;          // effects: frames of each animation
    float delay = 0.f;                    // effects: seconds per frame
    std::vector<std::string> animations;  // effects: animation names
    std::string source;                   // "manifest.txt:12", for messages
};

struct Manifest {
    std::vector<Entry> entries;
    std::vector<std::string> errors;  // "file:line: what", in file order
};

// Parses manifest text. Each line is a resource path, a kind and optional
// fields, separated by blanks; "#" starts a comment:
//
//   Dialog/dlg_bg.png                  image   350x220
//   Loading.plist:Loading{001..006}.png frame  60x60
//   Effect/guide_ring/guide_ring.xml   effect  50x50 frames=6 delay=0.1 animations=untitle0
//
// A path may hold brace groups, each expanding to its comma-separated items,
// where an item "a..b" is a range of whole numbers, zero-padded to the width
// of "a" when "a" starts with 0: "TipsArtFont{0..9,+}.png" is eleven names.
// Kinds without a size take the kind's default.
void parseManifest(const std::string& text, const std::string& sourceName, Manifest& out);
bool loadManifest(const std::string& file, Manifest& out);

// Expands the brace groups of one path; an error text when they are broken.
bool expandBraces(const std::string& pattern, std::vector<std::string>& out, std::string& error);

}  // namespace resgen
