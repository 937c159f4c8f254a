/*
 * Turns a parsed manifest into placeholder files for both resource sets. A plan comes first:
 * Planner gives each output path one Output recipe and collects conflicts, and generate() writes
 * nothing if there are any. writeOutput() then makes each file from its recipe, scaling sizes from
 * points to pixels on the way. Recipes point into the manifest's entries, so the manifest has to
 * outlive the plan and stay unchanged. After writing, the file list of the previous run is
 * compared with the new one, stale files are removed, and the list is replaced.
 */
#include "tools/resgen/Generator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "tools/resgen/Writers.h"

namespace resgen {

namespace fs = std::filesystem;

namespace {

// In points like the rest of the layout, so the gap is 2 pixels in the small set and 4 in "hd".
constexpr unsigned int kSheetPadding = 2;
constexpr unsigned int kSheetMaxWidth = 1024;
// Holds one path per line, relative to the output folder; the next run reads it to find stale
// files.
const char* const kOutputList = ".resgen-files";

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The empty directory must not yield a leading slash: joining "/a.png" to the output folder with
// fs::path would drop the folder and give an absolute path.
std::string inSet(const ResourceSet& set, const std::string& path) {
    return set.directory.empty() ? path : set.directory + "/" + path;
}

// For example 2, 2, 32, 32 gives "{{2,2},{32,32}}".
std::string rectText(unsigned int x, unsigned int y, unsigned int w, unsigned int h) {
    std::ostringstream out;
    out << "{{" << x << "," << y << "},{" << w << "," << h << "}}";
    return out.str();
}

std::string pairText(unsigned int a, unsigned int b) {
    std::ostringstream out;
    out << "{" << a << "," << b << "}";
    return out.str();
}

// Plist text the way the engine's PlistWriter writes it.
class PlistDocument {
public:
    // m_root is the one dictionary inside the plist element; callers reach it through root() and
    // add their keys there.
    PlistDocument() {
        pugi::xml_node declaration = m_doc.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "UTF-8";
        m_doc.append_child(pugi::node_doctype)
            .set_value(
                "plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
        pugi::xml_node plist = m_doc.append_child("plist");
        plist.append_attribute("version") = "1.0";
        m_root = plist.append_child("dict");
    }
    pugi::xml_node root() const { return m_root; }

    // A plist dictionary is a flat run of siblings, each key followed by its value. The helpers
    // therefore append both to the same parent, in that order, and this one returns the value node
    // for the caller to fill.
    static pugi::xml_node dict(pugi::xml_node parent, const std::string& key) {
        parent.append_child("key").text().set(key.c_str());
        return parent.append_child("dict");
    }
    static void string(pugi::xml_node parent, const std::string& key, const std::string& value) {
        parent.append_child("key").text().set(key.c_str());
        parent.append_child("string").text().set(value.c_str());
    }
    static void integer(pugi::xml_node parent, const std::string& key, long long value) {
        parent.append_child("key").text().set(key.c_str());
        parent.append_child("integer").text().set(std::to_string(value).c_str());
    }
    // The stream's default format gives short text: 0.5 becomes "0.5" and 64.0 becomes "64", where
    // std::to_string would write six decimals.
    static void real(pugi::xml_node parent, const std::string& key, double value) {
        parent.append_child("key").text().set(key.c_str());
        std::ostringstream text;
        text << value;
        parent.append_child("real").text().set(text.str().c_str());
    }
    // The value is the element's own name, with no text inside.
    static void boolean(pugi::xml_node parent, const std::string& key, bool value) {
        parent.append_child("key").text().set(key.c_str());
        parent.append_child(value ? "true" : "false");
    }

    std::string text() const {
        std::ostringstream out;
        m_doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
        return out.str();
    }

private:
    // Owns the tree; m_root is only a handle into it.
    pugi::xml_document m_doc;
    pugi::xml_node m_root;
};

// The layout is in points and is scaled only here, so both sets share one arrangement. A 32x32
// frame at (2,2) becomes "{{4,4},{64,64}}" at scale 2. Frames are placed untrimmed, hence the zero
// offset and a sourceSize equal to the frame's size.
std::string sheetPlist(const SheetLayout& layout, const std::string& textureName, unsigned int scale) {
    PlistDocument doc;
    pugi::xml_node frames = PlistDocument::dict(doc.root(), "frames");
    for (const SheetFrame& f : layout.frames) {
        pugi::xml_node frame = PlistDocument::dict(frames, f.name);
        PlistDocument::string(frame, "frame", rectText(f.x * scale, f.y * scale, f.width * scale, f.height * scale));
        PlistDocument::string(frame, "offset", "{0,0}");
        PlistDocument::boolean(frame, "rotated", false);
        PlistDocument::string(frame, "sourceSize", pairText(f.width * scale, f.height * scale));
    }
    pugi::xml_node metadata = PlistDocument::dict(doc.root(), "metadata");
    PlistDocument::integer(metadata, "format", 2);
    PlistDocument::string(metadata, "size", pairText(layout.width * scale, layout.height * scale));
    PlistDocument::string(metadata, "textureFileName", textureName);
    return doc.text();
}

// Only the size and the texture come from the entry; the size is its width, so a 32-point particle
// is 64 in the "hd" set.
std::string particlePlist(const Entry& entry, const std::string& textureName, unsigned int scale) {
    PlistDocument doc;
    pugi::xml_node root = doc.root();
    PlistDocument::integer(root, "maxParticles", 1);
    PlistDocument::real(root, "duration", 0.5);
    PlistDocument::real(root, "particleLifespan", 0.5);
    PlistDocument::integer(root, "emitterType", 0);
    PlistDocument::real(root, "startParticleSize", static_cast<double>(entry.width * scale));
    PlistDocument::string(root, "textureFileName", textureName);
    return doc.text();
}

// An effect's frames: one row per animation, `frameCount` frames a row.
std::string effectXml(const Entry& entry, const std::string& imageName, unsigned int scale) {
    // Two passes: the first declares every frame with its rectangle, the second lists each
    // animation's frames by name. Both must build the name alike, as animation, underscore and
    // index, or the animations would refer to frames that do not exist.
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("animations");
    root.append_attribute("image") = imageName.c_str();
    const unsigned int w = entry.width * scale, h = entry.height * scale;
    // The same grid as effectRects(). With 64-point frames at scale 1, frame 3 of the second
    // animation lies at x = 192, y = 64.
    for (std::size_t row = 0; row < entry.animations.size(); ++row) {
        for (unsigned int i = 0; i < entry.frameCount; ++i) {
            pugi::xml_node frame = root.append_child("frame");
            frame.append_attribute("name") = (entry.animations[row] + "_" + std::to_string(i)).c_str();
            frame.append_attribute("x") = i * w;
            frame.append_attribute("y") = static_cast<unsigned int>(row) * h;
            frame.append_attribute("width") = w;
            frame.append_attribute("height") = h;
        }
    }
    for (const std::string& name : entry.animations) {
        pugi::xml_node animation = root.append_child("animation");
        animation.append_attribute("name") = name.c_str();
        // Printed through a stream so that 0.1f reads "0.1" rather than its nearest binary value.
        std::ostringstream delay;
        delay << entry.delay;
        animation.append_attribute("delay") = delay.str().c_str();
        for (unsigned int i = 0; i < entry.frameCount; ++i)
            animation.append_child("frame").append_attribute("name") = (name + "_" + std::to_string(i)).c_str();
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Must walk the same grid as effectXml(), since the XML's rectangles are cut from the texture
// painted here. The colour key names path, animation and index but not the scale, so a frame has
// the same key in both sets.
std::vector<AtlasRect> effectRects(const Entry& entry, unsigned int scale) {
    std::vector<AtlasRect> rects;
    const unsigned int w = entry.width * scale, h = entry.height * scale;
    for (std::size_t row = 0; row < entry.animations.size(); ++row) {
        for (unsigned int i = 0; i < entry.frameCount; ++i) {
            rects.push_back({i * w, static_cast<unsigned int>(row) * h, w, h,
                             colourFor(entry.path + "#" + entry.animations[row] + std::to_string(i))});
        }
    }
    return rects;
}

// What one output file is made from.
struct Output {
    enum class What { Picture, SheetPlist, SheetTexture, EffectXml, EffectTexture, ParticlePlist, Bytes };
    What what = What::Bytes;
    // Not owned; null for the two sheet kinds, which are found through `sheet` instead.
    const Entry* entry = nullptr;  // pictures, effects, particles, bytes
    std::string sheet;             // sheets: the plist path
    unsigned int scale = 1;
};

// Decides which files exist and who writes each one, all within the constructor; afterwards it is
// only read. Because conflicts are found here, before any file is touched, a bad manifest leaves
// the output folder as it was.
class Planner {
public:
    explicit Planner(const Manifest& manifest) {
        for (const Entry& e : manifest.entries) {
            if (e.kind == Kind::Frame) {
                // Many frame entries share one sheet, so they are grouped by plist path first,
                // keeping manifest order, which decides their place on the texture.
                auto& frames = m_sheets[e.path];
                for (const Entry* other : frames)
                    if (other->frame == e.frame) error(e, "frame " + e.frame + " is in " + e.path + " twice");
                // A duplicate is still added; that does no harm because the recorded error stops
                // generate() before layout.
                frames.push_back(&e);
            }
        }
        for (const ResourceSet& set : resourceSets()) {
            for (const Entry& e : manifest.entries) planEntry(e, set);
            for (const auto& sheet : m_sheets) {
                // front() exists because a sheet's key is created together with its first frame.
                // That entry stands for the whole sheet in conflict messages.
                const Entry& first = *sheet.second.front();
                claim(inSet(set, sheet.first), {Output::What::SheetPlist, nullptr, sheet.first, set.scale}, first);
                claim(inSet(set, texturePathFor(sheet.first)),
                      {Output::What::SheetTexture, nullptr, sheet.first, set.scale}, first);
            }
        }
    }

    const std::map<std::string, Output>& outputs() const { return m_outputs; }
    const std::map<std::string, std::vector<const Entry*>>& sheets() const { return m_sheets; }
    const std::vector<std::string>& errors() const { return m_errors; }

private:
    void planEntry(const Entry& e, const ResourceSet& set) {
        // The set with no directory is the one that also carries the files without a scale.
        const bool small = set.directory.empty();
        switch (e.kind) {
            case Kind::Image:
                claim(inSet(set, e.path), {Output::What::Picture, &e, "", set.scale}, e);
                break;
            case Kind::Effect:
                claim(inSet(set, e.path), {Output::What::EffectXml, &e, "", set.scale}, e);
                claim(inSet(set, texturePathFor(e.path)), {Output::What::EffectTexture, &e, "", set.scale}, e);
                break;
            case Kind::Particle:
                claim(inSet(set, e.path), {Output::What::ParticlePlist, &e, "", set.scale}, e);
                // The particle's texture is a plain picture beside the plist. An image entry with
                // the same stem, such as "a.png" next to particle "a.plist", therefore conflicts.
                claim(inSet(set, texturePathFor(e.path)), {Output::What::Picture, &e, "", set.scale}, e);
                break;
            case Kind::Font:
            case Kind::Sound:
            case Kind::Music:
                if (small) claim(e.path, {Output::What::Bytes, &e, "", 1}, e);
                break;
            // Nothing per frame: the constructor claims each sheet's plist and texture once, after
            // all entries are planned.
            case Kind::Frame:
                break;
        }
    }

    // The first claim of a path wins and a later one is reported against its own source line.
    // Conflicts can cross sets: image "hd/x.png" in the small set and image "x.png" in the large
    // one both want "hd/x.png".
    void claim(const std::string& path, const Output& output, const Entry& by) {
        // emplace leaves an existing owner in place, so on failure inserted.first->second names
        // the earlier claimant for the message.
        auto inserted = m_owners.emplace(path, by.source);
        if (!inserted.second) {
            error(by, path + " is written by " + inserted.first->second + " already");
            return;
        }
        m_outputs[path] = output;
    }

    void error(const Entry& e, const std::string& what) { m_errors.push_back(e.source + ": " + what); }

    std::map<std::string, std::vector<const Entry*>> m_sheets;
    std::map<std::string, Output> m_outputs;
    // Output path to the source of the entry that claimed it.
    std::map<std::string, std::string> m_owners;
    std::vector<std::string> m_errors;
};

bool writeOutput(const std::string& full, const Output& o, const Planner& plan, std::string& error) {
    const unsigned int s = o.scale;
    switch (o.what) {
        case Output::What::Picture: {
            const Entry& e = *o.entry;
            // The colour key is the unscaled path, the same for both sets.
            return writeFlatPicture(full, e.width * s, e.height * s, colourFor(e.path), e.path, error);
        }
        case Output::What::SheetPlist:
        case Output::What::SheetTexture: {
            // The layout is worked out afresh for the plist and for the texture, in each set. They
            // agree because it depends on the frames alone; layOutSheet() must stay deterministic.
            const SheetLayout layout = layOutSheet(plan.sheets().at(o.sheet));
            if (o.what == Output::What::SheetPlist)
                return writeBytes(full, sheetPlist(layout, baseName(texturePathFor(o.sheet)), s), error);
            std::vector<AtlasRect> rects;
            for (const SheetFrame& f : layout.frames)
                rects.push_back({f.x * s, f.y * s, f.width * s, f.height * s, colourFor(f.name)});
            return writeAtlas(full, layout.width * s, layout.height * s, rects, o.sheet, error);
        }
        case Output::What::EffectXml:
            return writeBytes(full, effectXml(*o.entry, baseName(texturePathFor(o.entry->path)), s), error);
        case Output::What::EffectTexture: {
            const Entry& e = *o.entry;
            // One column per frame and one row per animation: 4 frames of 64x64 and one animation
            // give 256x64 at scale 1.
            return writeAtlas(full, e.width * s * e.frameCount,
                              e.height * s * static_cast<unsigned int>(e.animations.size()), effectRects(e, s), e.path,
                              error);
        }
        case Output::What::ParticlePlist:
            return writeBytes(full, particlePlist(*o.entry, baseName(texturePathFor(o.entry->path)), s), error);
        case Output::What::Bytes: {
            const Entry& e = *o.entry;
            // Fonts are told apart by kind; for sounds and music the extension picks the format,
            // and whatever is not "mp3" gets WAV data.
            const std::string ext = e.path.substr(e.path.rfind('.') + 1);
            const std::string bytes = e.kind == Kind::Font ? placeholderTtf()
                                      : ext == "mp3"       ? silentMp3()
                                                           : silentWav();
            return writeBytes(full, bytes, error);
        }
    }
    return false;
}

// A missing file reads as an empty list, so a first run has nothing to remove.
std::vector<std::string> readList(const std::string& file) {
    std::vector<std::string> names;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) names.push_back(line);
    return names;
}

// A listed name that would leave the output folder is not ours to remove.
bool isOwnRelativePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    // Whole parts are compared: "hd/../x" is refused while "a..b.png" passes.
    for (const auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

}  // namespace

// Built on first use and kept for the program's life, so the reference stays valid.
const std::vector<ResourceSet>& resourceSets() {
    static const std::vector<ResourceSet> sets = {{"", 1}, {"hd", 2}};
    return sets;
}

// "ui/a.plist" gives "ui/a.png"; a path without a dot just gets ".png" added.
std::string texturePathFor(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ".png";
}

// x and y are the next free corner and `shelf` is the tallest frame on the current shelf. With
// 32x32 frames x advances by 34, so thirty fit (the last at x = 988) and the next one starts a new
// shelf at (2,36).
SheetLayout layOutSheet(const std::vector<const Entry*>& frames) {
    SheetLayout layout;
    unsigned int x = kSheetPadding, y = kSheetPadding, shelf = 0;
    for (const Entry* e : frames) {
        // The first frame of a shelf is exempt from wrapping; a very wide one would otherwise
        // leave an empty shelf above it.
        if (x > kSheetPadding && x + e->width + kSheetPadding > kSheetMaxWidth) {
            x = kSheetPadding;
            y += shelf + kSheetPadding;
            shelf = 0;
        }
        layout.frames.push_back({e->frame, x, y, e->width, e->height});
        x += e->width + kSheetPadding;
        shelf = std::max(shelf, e->height);
        // x already includes the gap to the right of the frame, so a single 32x32 frame makes a
        // 36x36 sheet.
        layout.width = std::max(layout.width, x);
    }
    layout.height = y + shelf + kSheetPadding;
    return layout;
}

GenerateResult generate(const Manifest& manifest, const std::string& outDir) {
    GenerateResult result;
    const Planner plan(manifest);
    result.errors = plan.errors();
    // Returning here leaves both the old files and the old list alone, so the next good run can
    // still clean up.
    if (!result.errors.empty()) return result;

    std::error_code ec;
    for (const auto& item : plan.outputs()) {
        const fs::path full = fs::path(outDir) / item.first;
        // The overloads taking `ec` report failure through it instead of throwing.
        fs::create_directories(full.parent_path(), ec);
        std::string error;
        if (!writeOutput(full.string(), item.second, plan, error)) {
            result.errors.push_back(error);
            // One failed file does not stop the others; it is just left out of `written`.
            continue;
        }
        result.written.push_back(item.first);
    }

    const std::string listFile = (fs::path(outDir) / kOutputList).string();
    const std::set<std::string> now(result.written.begin(), result.written.end());
    // The old list has to be read before it is overwritten below.
    for (const std::string& old : readList(listFile)) {
        if (now.count(old) || !isOwnRelativePath(old)) continue;
        // remove() returns false for a file that is already gone, so `removed` names only what
        // this run deleted.
        if (fs::remove(fs::path(outDir) / old, ec)) result.removed.push_back(old);
    }
    std::ostringstream list;
    for (const std::string& name : result.written) list << name << "\n";
    std::string error;
    if (!writeBytes(listFile, list.str(), error)) result.errors.push_back(error);
    return result;
}

}  // namespace resgen
