#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Image files as the engine reads them: headless only the header matters
// (format and size); pixels are decoded by nobody. Writing PNGs serves the
// tools and tests that make placeholder art. Safe from any thread.
class Image {
public:
    enum class Format { Unknown, PNG, JPEG };

    struct Info {
        Format format = Format::Unknown;
        unsigned int width = 0;   // pixels
        unsigned int height = 0;  // pixels
        bool hasAlpha = false;
    };

    // The header of the file at `fullPath` (the format is taken from the
    // file's signature, not its name); false when the file cannot be read or
    // is no PNG or JPEG image.
    static bool readHeader(const std::string& fullPath, Info& out);

    // Writes `rgba` (width x height pixels, 4 bytes each, top row first) as a
    // PNG file; false when the buffer is too short or the file cannot be written.
    static bool writePNG(const std::string& path, unsigned int width, unsigned int height,
                         const std::vector<std::uint8_t>& rgba);
    // A PNG of one colour.
    static bool writeSolidPNG(const std::string& path, unsigned int width, unsigned int height, std::uint8_t r,
                              std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);
    // A baseline JPEG of one colour (backgrounds are JPEG files).
    static bool writeSolidJPEG(const std::string& path, unsigned int width, unsigned int height, std::uint8_t r,
                               std::uint8_t g, std::uint8_t b);
};

}  // namespace engine
