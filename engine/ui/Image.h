#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// Image files as the engine reads them: headless only the header matters
// (format and size); pixels are decoded by nobody. Writing pictures serves
// the tools and tests that make placeholder art. Safe from any thread.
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

    // Fills one row of a picture being written: width x 4 bytes, RGBA; the
    // top row is 0.
    using RowPainter = std::function<void(unsigned int y, std::uint8_t* rgba)>;
    // Write a picture row by row. A non-empty `title` goes into the file (a
    // PNG text chunk "Title", a JPEG comment). False, with `error` set when
    // given, when the file cannot be written.
    static bool writePNG(const std::string& path, unsigned int width, unsigned int height, const RowPainter& paint,
                         const std::string& title = std::string(), std::string* error = nullptr);
    static bool writeJPEG(const std::string& path, unsigned int width, unsigned int height, const RowPainter& paint,
                          const std::string& title = std::string(), std::string* error = nullptr);
    // A picture of one colour (a JPEG has no alpha; backgrounds are JPEG files).
    static bool writeSolidPNG(const std::string& path, unsigned int width, unsigned int height, std::uint8_t r,
                              std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);
    static bool writeSolidJPEG(const std::string& path, unsigned int width, unsigned int height, std::uint8_t r,
                               std::uint8_t g, std::uint8_t b);
};

}  // namespace engine
