/*
 * Produces the contents of placeholder resources: flat pictures, sprite sheets, silent sounds and
 * an empty font. The picture writers give engine::Image a painter that fills one RGBA row per call
 * through fillSpan, so no whole picture is held here. The sound and font functions only return
 * bytes, which writeBytes can put on disk. No state is kept between calls.
 */
#include "tools/resgen/Writers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/ui/Image.h"

namespace resgen {

namespace {

std::string cannotWrite(const std::string& path) { return "cannot write " + path + ": " + std::strerror(errno); }

// One pixel, then the filled part copied onto the rest in doubling steps:
// quick even in an unoptimised build.
void fillSpan(std::uint8_t* row, unsigned int from, unsigned int to, const Colour& c) {
    // Spans are half open. An empty one writes nothing, which also covers a picture of width 0,
    // where width - 1 wraps to a huge start.
    if (from >= to) return;
    std::uint8_t* start = row + static_cast<std::size_t>(from) * 4;
    const std::size_t bytes = static_cast<std::size_t>(to - from) * 4;
    start[0] = c.r;
    start[1] = c.g;
    start[2] = c.b;
    start[3] = c.a;
    // Five pixels are 20 bytes, copied as 4, 8 and then 4, the last cut by std::min. No copy is
    // longer than the part already filled, so source and target never overlap, as memcpy demands.
    for (std::size_t done = 4; done < bytes; done *= 2) std::memcpy(start + done, start, std::min(done, bytes - done));
}

Colour darker(const Colour& c) {
    return {static_cast<std::uint8_t>(c.r / 2), static_cast<std::uint8_t>(c.g / 2), static_cast<std::uint8_t>(c.b / 2),
            c.a};
}

bool endsWith(const std::string& text, const std::string& tail) {
    // The length test must come first: for a shorter text the subtraction would wrap and compare
    // would throw std::out_of_range.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Lowest byte first, whatever the host's byte order: 44100 is 0xAC44 and becomes 44 AC 00 00.
void putLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

Colour colourFor(const std::string& name) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // Seven bits of the hash per channel give 64 to 191, so a halved border channel lies between
    // 32 and 95.
    return {static_cast<std::uint8_t>(64 + (h & 0x7f)), static_cast<std::uint8_t>(64 + ((h >> 8) & 0x7f)),
            static_cast<std::uint8_t>(64 + ((h >> 16) & 0x7f)), 255};
}

bool writeFlatPicture(const std::string& path, unsigned int width, unsigned int height, const Colour& colour,
                      const std::string& title, std::string& error) {
    const Colour border = darker(colour);
    const engine::Image::RowPainter paint = [&](unsigned int y, std::uint8_t* row) {
        if (y == 0 || y + 1 == height) {
            fillSpan(row, 0, width, border);
            return;
        }
        fillSpan(row, 0, width, colour);
        fillSpan(row, 0, 1, border);
        fillSpan(row, width - 1, width, border);
    };
    return endsWith(path, ".jpg") ? engine::Image::writeJPEG(path, width, height, paint, title, &error)
                                  : engine::Image::writePNG(path, width, height, paint, title, &error);
}

bool writeAtlas(const std::string& path, unsigned int width, unsigned int height, const std::vector<AtlasRect>& rects,
                const std::string& title, std::string& error) {
    const engine::Image::RowPainter paint = [&](unsigned int y, std::uint8_t* row) {
        // Alpha 0 leaves the gaps between rectangles transparent. Where rectangles overlap, the
        // later one wins. Each must end within the sheet's width, because fillSpan checks no
        // bounds.
        std::memset(row, 0, static_cast<std::size_t>(width) * 4);
        for (const AtlasRect& r : rects) {
            if (y < r.y || y >= r.y + r.height) continue;
            const bool edge = y == r.y || y + 1 == r.y + r.height;
            if (edge) {
                fillSpan(row, r.x, r.x + r.width, darker(r.colour));
            } else {
                fillSpan(row, r.x, r.x + r.width, r.colour);
                fillSpan(row, r.x, r.x + 1, darker(r.colour));
                fillSpan(row, r.x + r.width - 1, r.x + r.width, darker(r.colour));
            }
        }
    };
    return engine::Image::writePNG(path, width, height, paint, title, &error);
}

std::string silentWav() {
    constexpr std::uint32_t kRate = 44100;
    constexpr std::uint32_t kSamples = 441;
    constexpr std::uint32_t kDataBytes = kSamples * 2;
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8-byte start: 36 + 882 = 918 in a file of 926 bytes.
    putLE(out, 36 + kDataBytes, 4);
    out += "WAVEfmt ";
    putLE(out, 16, 4);         // fmt chunk size
    putLE(out, 1, 2);          // PCM
    putLE(out, 1, 2);          // mono
    putLE(out, kRate, 4);      // sample rate
    putLE(out, kRate * 2, 4);  // bytes per second
    putLE(out, 2, 2);          // block align
    putLE(out, 16, 2);         // bits per sample
    out += "data";
    putLE(out, kDataBytes, 4);
    out.append(kDataBytes, '\0');
    return out;
}

std::string silentMp3() {
    // Sync, MPEG-1, layer III, no CRC; 128 kbit/s, 44.1 kHz, no padding;
    // mono, original. Zero side information and main data decode to silence.
    constexpr std::size_t kFrameBytes = 144 * 128000 / 44100;  // 417
    std::string out(kFrameBytes, '\0');
    out[0] = static_cast<char>(0xFF);
    out[1] = static_cast<char>(0xFB);
    out[2] = static_cast<char>(0x90);
    out[3] = static_cast<char>(0xC4);
    return out;
}

// The length 12 has to be passed: the literal starts with a zero byte, where a plain C string
// would end.
std::string placeholderTtf() {
    // sfnt version 1.0, no tables, so search range, entry selector and range
    // shift are 0 as well (big-endian).
    return std::string("\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12);
}

bool writeBytes(const std::string& path, const std::string& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may reach the disk only here, so the stream is tested after closing. That one
    // test also catches a failed open or write, since stream errors persist. Missing folders are
    // not created.
    out.close();
    if (!out) {
        error = cannotWrite(path);
        return false;
    }
    return true;
}

}  // namespace resgen
