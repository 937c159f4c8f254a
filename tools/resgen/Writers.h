#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A colour of its own for each name, mid-bright so that borders and text
// overlays stay visible.
Colour colourFor(const std::string& name);

// Pictures are written through engine::Image, in the formats the engine
// reads, and carry `title` (the resource name) in the file. Each writer
// returns false with `error` set.

// A flat picture with a one-pixel darker border (PNG or JPEG by extension).
bool writeFlatPicture(const std::string& path, unsigned int width, unsigned int height, const Colour& colour,
                      const std::string& title, std::string& error);

// Rectangles of a sprite-sheet texture, in pixels.
struct AtlasRect {
    unsigned int x = 0, y = 0, width = 0, height = 0;
    Colour colour;
};
bool writeAtlas(const std::string& path, unsigned int width, unsigned int height, const std::vector<AtlasRect>& rects,
                const std::string& title, std::string& error);

// 10 ms of 16-bit mono silence at 44.1 kHz.
std::string silentWav();
// One MPEG-1 layer III frame of mono silence (128 kbit/s, 44.1 kHz).
std::string silentMp3();
// A TrueType container without tables: enough for an existence test, not
// for drawing glyphs.
std::string placeholderTtf();

bool writeBytes(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace resgen
