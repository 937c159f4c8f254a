/*
 * Reads the resource manifest, a text file with one declaration a line, into a list of entries and
 * a list of error messages. loadManifest() reads the file and parseManifest() strips comments and
 * hands each remaining line to a LineParser. That parser fills one template Entry from the kind's
 * defaults and the line's fields, expands the braces in the path pattern, and adds a checked copy
 * for every resulting path. Errors are collected with file and line number, and parsing goes on
 * with the next line.
 */
#include "tools/resgen/Manifest.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace resgen {

namespace {

// Sizes are in points; these defaults apply when a line gives none.
constexpr unsigned int kDefaultSide = 32;
constexpr unsigned int kDefaultEffectSide = 64;
constexpr unsigned int kDefaultEffectFrames = 4;
constexpr float kDefaultEffectDelay = 0.1f;
// Large enough for any screen picture, small enough that a typo is caught.
constexpr unsigned long kMaxSide = 4096;
// Limit for the frames of one animation, which all lie in one texture row.
constexpr unsigned long kMaxFrames = 256;
// Brace groups can multiply; a manifest line never needs more.
constexpr std::size_t kMaxExpansion = 10000;

struct KindName {
    const char* name;
    Kind kind;
};
// Read in both directions, by parseKind() and kindName(). A kind left out here could not be
// written in a manifest and would show as "?" in messages.
constexpr KindName kKinds[] = {
    {"image", Kind::Image}, {"frame", Kind::Frame}, {"effect", Kind::Effect}, {"particle", Kind::Particle},
    {"font", Kind::Font},   {"sound", Kind::Sound}, {"music", Kind::Music},
};

bool parseKind(const std::string& word, Kind& out) {
    for (const KindName& k : kKinds) {
        if (word == k.name) {
            out = k.kind;
            return true;
        }
    }
    return false;
}

// The digit check comes first because strtoul alone would accept leading spaces, signs and
// trailing text, and would wrap "-1" to a huge number. `out` may be written even when the result
// is false, so callers must test the result.
bool parseWhole(const std::string& text, unsigned long max, unsigned long& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoul reports overflow only through errno and does not clear it on success.
    errno = 0;
    out = std::strtoul(text.c_str(), nullptr, 10);
    return errno == 0 && out <= max;
}

// "350x220"
bool parseSize(const std::string& text, unsigned int& width, unsigned int& height) {
    // Only the first x separates, so "3x4x5" fails on "4x5". The outputs are set once both numbers
    // have passed, so a bad word leaves the earlier size in place.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    unsigned long w = 0, h = 0;
    if (!parseWhole(text.substr(0, x), kMaxSide, w) || !parseWhole(text.substr(x + 1), kMaxSide, h)) return false;
    if (w == 0 || h == 0) return false;
    width = static_cast<unsigned int>(w);
    height = static_cast<unsigned int>(h);
    return true;
}

// Empty pieces are kept: "a,,b" gives three and an empty text gives one. Callers depend on this,
// to find empty folder names in "a//b" and to allow an empty choice in a brace group.
std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        // For the last piece `end` is npos, and substr cuts the oversized length down to the rest
        // of the text.
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return pieces;
        start = end + 1;
    }
}

// The items of one brace group's inside: "001..006,+".
bool expandGroup(const std::string& inside, std::vector<std::string>& out, std::string& error) {
    // An item without ".." is taken literally, even an empty one, so "{,+}" means with and without
    // a plus sign.
    for (const std::string& item : splitOn(inside, ',')) {
        const std::size_t dots = item.find("..");
        if (dots == std::string::npos) {
            out.push_back(item);
            continue;
        }
        const std::string first = item.substr(0, dots);
        const std::string last = item.substr(dots + 2);
        unsigned long a = 0, b = 0;
        // The upper limit on both ends also bounds the loop below; a descending range is an error,
        // not an empty result.
        if (!parseWhole(first, kMaxExpansion, a) || !parseWhole(last, kMaxExpansion, b) || a > b) {
            error = "bad range {" + item + "}";
            return false;
        }
        // Padding is used only when the first number has a leading zero: "08..11" gives 08, 09,
        // 10, 11, while "8..11" and "0..3" stay unpadded. Longer numbers are not cut.
        const std::size_t width = first.size() > 1 && first[0] == '0' ? first.size() : 0;
        for (unsigned long n = a; n <= b; ++n) {
            std::string digits = std::to_string(n);
            if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
            out.push_back(digits);
        }
    }
    return true;
}

// Everything from the first # on is a comment, so a path cannot contain one. Without a # the npos
// length keeps the whole line.
std::string trimmed(const std::string& line) {
    const std::size_t hash = line.find('#');
    std::string text = line.substr(0, hash);
    // Includes \r, as the file is read in binary and may have Windows line ends. Leading blanks
    // stay; the word reading in parse() skips them.
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Case matters, so "a.PNG" is not a "png". A dot in a folder name does not count: "a.b/c" has no
// extension.
bool hasExtension(const std::string& path, std::initializer_list<const char*> extensions) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    const std::string ext = path.substr(dot + 1);
    for (const char* e : extensions)
        if (ext == e) return true;
    return false;
}

// A relative path of plain folder names: no "..", no empty parts, no
// backslashes, so nothing is written outside the output folder.
bool isSafeRelativePath(const std::string& path) {
    // Because splitOn() keeps empty pieces, "a//b" and "ui/" are refused as well.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    for (const std::string& part : splitOn(path, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

// Parses a single line. Its helpers that return bool have already reported the error when they
// return false, so callers just stop and no message appears twice.
class LineParser {
public:
    LineParser(const std::string& source, Manifest& out) : m_source(source), m_out(out) {}

    void parse(const std::string& line) {
        std::istringstream words(line);
        std::string pattern, kindWord, word;
        words >> pattern >> kindWord;
        Entry entry;
        entry.source = m_source;
        // A failed >> leaves the word empty, so this covers a line with only a path.
        if (kindWord.empty()) return fail("a path and a kind are needed");
        if (!parseKind(kindWord, entry.kind)) return fail("unknown kind \"" + kindWord + "\"");
        // Needs the kind, and must run before the fields, which overwrite the defaults.
        applyDefaults(entry);
        while (words >> word)
            if (!applyField(entry, word)) return;

        std::vector<std::string> paths;
        std::string error;
        // Expanded only after the fields are accepted, so a bad field is reported once and not for
        // every name.
        if (!expandBraces(pattern, paths, error)) return fail(error);
        // Stops at the first bad path; entries already added from this line stay in the manifest.
        for (const std::string& path : paths)
            if (!addEntry(entry, path)) return;
    }

private:
    void fail(const std::string& what) { m_out.errors.push_back(m_source + ": " + what); }

    // Fonts, sounds and music keep Entry's own initial values, since they have no size.
    static void applyDefaults(Entry& entry) {
        switch (entry.kind) {
            case Kind::Image:
            case Kind::Frame:
                entry.width = entry.height = kDefaultSide;
                break;
            case Kind::Effect:
                entry.width = entry.height = kDefaultEffectSide;
                entry.frameCount = kDefaultEffectFrames;
                entry.delay = kDefaultEffectDelay;
                entry.animations = {"untitle0"};
                break;
            case Kind::Particle:
                entry.width = entry.height = kDefaultSide;  // the particle's texture
                break;
            default:
                break;
        }
    }

    // A word without "=" is a size, one with it is a field. In the chain below a good value
    // returns at once, a bad value falls through to the message at the end, and a key that does
    // not belong to the kind ends in the else branch.
    bool applyField(Entry& entry, const std::string& word) {
        const bool sized = entry.kind == Kind::Image || entry.kind == Kind::Frame || entry.kind == Kind::Effect ||
                           entry.kind == Kind::Particle;
        const std::size_t eq = word.find('=');
        if (eq == std::string::npos) {
            if (sized && parseSize(word, entry.width, entry.height)) return true;
            fail("bad size or field \"" + word + "\"");
            return false;
        }
        const std::string key = word.substr(0, eq);
        const std::string value = word.substr(eq + 1);
        if (entry.kind == Kind::Effect && key == "frames") {
            unsigned long n = 0;
            if (parseWhole(value, kMaxFrames, n) && n > 0) {
                entry.frameCount = static_cast<unsigned int>(n);
                return true;
            }
        } else if (entry.kind == Kind::Effect && key == "delay") {
            char* end = nullptr;
            const float delay = std::strtof(value.c_str(), &end);
            // `end` must reach the terminator, so "0.1s" is refused. The empty value needs its own
            // test, because there `end` is at the terminator without a number having been read.
            if (!value.empty() && *end == '\0' && delay > 0.f && delay <= 10.f) {
                entry.delay = delay;
                return true;
            }
        } else if (entry.kind == Kind::Effect && key == "animations") {
            // Overwrites the default names even if one turns out empty; that is harmless because
            // the failure ends the line and the template is dropped. "animations=" yields one
            // empty name and is refused.
            entry.animations = splitOn(value, ',');
            bool ok = true;
            for (const std::string& name : entry.animations) ok = ok && !name.empty();
            if (ok) return true;
        } else {
            fail("the kind " + std::string(kindName(entry.kind)) + " takes no field \"" + key + "\"");
            return false;
        }
        fail("bad value in \"" + word + "\"");
        return false;
    }

    // Takes the template by value, so each path fills in its own copy.
    bool addEntry(Entry entry, const std::string& path) {
        if (entry.kind == Kind::Frame) {
            const std::size_t colon = path.find(':');
            if (colon == std::string::npos) {
                fail("a frame is named \"<sheet>.plist:<frame>\": " + path);
                return false;
            }
            // "ui/a.plist:ok" becomes sheet "ui/a.plist" and frame "ok". A second colon would end
            // up in the frame name and is refused there.
            entry.path = path.substr(0, colon);
            entry.frame = path.substr(colon + 1);
            if (!hasExtension(entry.path, {"plist"}) || entry.frame.empty() ||
                entry.frame.find_first_of(":/") != std::string::npos) {
                fail("a frame is named \"<sheet>.plist:<frame>\": " + path);
                return false;
            }
        } else {
            entry.path = path;
        }
        // For a frame only the sheet's path is checked, as the frame name does not become a file
        // name.
        if (!isSafeRelativePath(entry.path)) {
            fail("not a relative resource path: " + entry.path);
            return false;
        }
        if (!checkExtension(entry)) return false;
        m_out.entries.push_back(std::move(entry));
        return true;
    }

    bool checkExtension(const Entry& entry) {
        bool ok = true;
        const char* expected = "";
        switch (entry.kind) {
            case Kind::Image:
                ok = hasExtension(entry.path, {"png", "jpg"});
                expected = ".png or .jpg";
                break;
            case Kind::Effect:
                ok = hasExtension(entry.path, {"xml"});
                expected = ".xml";
                break;
            case Kind::Particle:
                ok = hasExtension(entry.path, {"plist"});
                expected = ".plist";
                break;
            case Kind::Font:
                ok = hasExtension(entry.path, {"ttf"});
                expected = ".ttf";
                break;
            case Kind::Sound:
            case Kind::Music:
                ok = hasExtension(entry.path, {"wav", "mp3"});
                expected = ".wav or .mp3";
                break;
            // addEntry() has already required ".plist" for the sheet.
            case Kind::Frame:
                break;
        }
        if (!ok) fail("a " + std::string(kindName(entry.kind)) + " ends in " + expected + ": " + entry.path);
        return ok;
    }

    // File and line, as in "list.txt:12"; the prefix of every message and the `source` of every
    // entry.
    std::string m_source;
    Manifest& m_out;
};

}  // namespace

const char* kindName(Kind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return k.name;
    return "?";
}

// Each group multiplies the names so far by its items, the last group varying fastest:
// "a{1..2}{,+}.png" gives a1.png, a1+.png, a2.png, a2+.png. `out` is appended to only when the
// whole pattern is good.
bool expandBraces(const std::string& pattern, std::vector<std::string>& out, std::string& error) {
    // One empty name, not none, so that the first literal has something to be added to.
    std::vector<std::string> results{""};
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const std::size_t open = pattern.find('{', pos);
        const std::size_t stray = pattern.find('}', pos);
        // npos is the largest value, so this also catches a } when no { follows.
        if (stray != std::string::npos && stray < open) {
            error = "unmatched } in " + pattern;
            return false;
        }
        const std::string literal = pattern.substr(pos, open == std::string::npos ? std::string::npos : open - pos);
        for (std::string& r : results) r += literal;
        if (open == std::string::npos) break;
        const std::size_t close = pattern.find('}', open);
        // A second { before the closing brace means a nested group, which is not supported.
        if (close == std::string::npos || pattern.find('{', open + 1) < close) {
            error = "unmatched { in " + pattern;
            return false;
        }
        std::vector<std::string> items;
        if (!expandGroup(pattern.substr(open + 1, close - open - 1), items, error)) return false;
        // Tested before the names are built, so "{1..200}{1..200}" stops here instead of making
        // 40000 strings.
        if (results.size() * items.size() > kMaxExpansion) {
            error = "too many names from " + pattern;
            return false;
        }
        std::vector<std::string> next;
        next.reserve(results.size() * items.size());
        for (const std::string& r : results)
            for (const std::string& item : items) next.push_back(r + item);
        results.swap(next);
        pos = close + 1;
    }
    out.insert(out.end(), results.begin(), results.end());
    return true;
}

// Adds to `out` without clearing it, so several texts can be read into one manifest.
void parseManifest(const std::string& text, const std::string& sourceName, Manifest& out) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the numbers match those in an editor.
        ++number;
        const std::string content = trimmed(line);
        if (content.find_first_not_of(" \t") == std::string::npos) continue;
        LineParser(sourceName + ":" + std::to_string(number), out).parse(content);
    }
}

// False means only that the file could not be opened. Bad lines still give true, so callers have
// to look at out.errors as well.
bool loadManifest(const std::string& file, Manifest& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out.errors.push_back(file + ": cannot be read");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Messages carry the bare file name, without its folders.
    const std::size_t slash = file.rfind('/');
    parseManifest(text.str(), slash == std::string::npos ? file : file.substr(slash + 1), out);
    return true;
}

}  // namespace resgen
