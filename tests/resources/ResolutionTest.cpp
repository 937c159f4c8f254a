// Every resource the client names resolves through the file lookup with the
// build's search paths: the manifest's own entries, every image and font file
// of the layout files and every resource column of the configuration tables.
// A missing entry fails here rather than on a screen at run time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "ResourceFixtures.h"
#include "engine/base/Array.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/layout/NodeLoader.h"
#include "tools/resgen/BuildResources.h"
#include "tools/resgen/Generator.h"
#include "tools/resgen/Manifest.h"

namespace fs = std::filesystem;
using engine::FileUtils;

namespace {

// Each line goes on a new, indented line of the failure message; an empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

// Gives at least one piece, so callers may use front() and back() unchecked: "" yields one empty
// piece and "a//b" yields "a", "" and "b".
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        // At the last piece `end` is npos, and the huge count that results is cut by substr to the
        // rest of the text.
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return pieces;
        start = end + 1;
    }
}

// The resources as the build's programs see them.
class Resources {
public:
    // Goes through the engine's own lookup, so the answer depends on the search paths and the
    // resource directory set at the time of the call.
    bool file(const std::string& name) const { return FileUtils::getInstance()->isFileExist(name); }

    // Frame names of a sheet plist; empty when it is missing or no sheet.
    const std::set<std::string>& framesOf(const std::string& sheet) {
        // The cache is keyed by full path, so different spellings of one sheet share an entry.
        // Missing sheets share the empty key, whose set stays empty.
        const std::string full = file(sheet) ? FileUtils::getInstance()->fullPathForFilename(sheet) : "";
        auto it = m_sheets.find(full);
        if (it != m_sheets.end()) return it->second;
        // The entry is made before the file is read, so a plist without "frames" is remembered as
        // empty and not parsed again. The returned reference stays valid as more sheets are added,
        // because a std::map does not move its elements.
        std::set<std::string>& names = m_sheets[full];
        if (full.empty()) return names;
        engine::RefPtr<engine::Dictionary> root = engine::PlistReader::parse(readBytes(full), sheet);
        if (auto* frames = root ? root->objectForKey<engine::Dictionary>("frames") : nullptr)
            for (const auto& kv : *frames) names.insert(kv.first);
        return names;
    }
    bool frame(const std::string& sheet, const std::string& name) { return framesOf(sheet).count(name) != 0; }

    // A frame of any sheet in the search paths (what a layout's image may
    // name once its screen has loaded its sheets).
    bool anyFrame(const std::string& name) {
        // Walks the search paths once, on the first call, and keeps the names of all their sheets
        // together, since a layout does not tell which sheet a frame comes from.
        if (!m_allFramesRead) {
            for (const std::string& root : FileUtils::getInstance()->getSearchPaths()) {
                std::error_code ec;
                // With the error code, a folder that is absent or unreadable ends its own walk
                // instead of throwing, and the next search path is tried.
                for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
                    if (it->path().extension() != ".plist") continue;
                    for (const std::string& n : framesOf(it->path().string())) m_allFrames.insert(n);
                }
            }
            m_allFramesRead = true;
        }
        return m_allFrames.count(name) != 0;
    }

    // The animation names of a description file.
    bool animations(const std::string& xml, const std::vector<std::string>& names) const {
        if (!file(xml)) return false;
        pugi::xml_document doc;
        if (!doc.load_file(FileUtils::getInstance()->fullPathForFilename(xml).c_str())) return false;
        std::set<std::string> present;
        for (pugi::xml_node a : doc.child("animations").children("animation"))
            present.insert(a.attribute("name").value());
        // Each requested name has to be there; further animations in the file do not matter.
        for (const std::string& n : names)
            if (!present.count(n)) return false;
        return true;
    }

    // The picture of a battle or area background path: "<path>.jpg", else
    // the frame "<base>.png" of the sheet "<folder><base>.plist", where base
    // is the last part of the path up to its first ".".
    bool background(const std::string& path) {
        // The picture wins over a sheet. For "MapBackground/reswar.x" without a picture, the base
        // is "reswar" and the folder "MapBackground/", so the frame "reswar.png" of
        // "MapBackground/reswar.plist" is looked up.
        if (file(path + ".jpg")) return true;
        std::vector<std::string> parts = split(path, '/');
        const std::string base = split(parts.back(), '.').front();
        parts.pop_back();
        std::string folder;
        // Skips the empty pieces that a leading or doubled slash leaves, so "a//b" gives the
        // folder "a/".
        for (const std::string& p : parts)
            if (!p.empty()) folder += p + "/";
        return frame(folder + base + ".plist", base + ".png");
    }

private:
    // These caches are never emptied, so an object fits only the search paths and resource
    // directory it was first used with. A test that changes them makes a new one.
    std::map<std::string, std::set<std::string>> m_sheets;
    std::set<std::string> m_allFrames;
    bool m_allFramesRead = false;
};

class ResolutionTest : public ::testing::Test {
protected:
    // FileUtils is shared by the whole program, so its paths and directory are saved here and put
    // back in TearDown. The empty directory selects the small set.
    void SetUp() override {
        m_savedPaths = FileUtils::getInstance()->getSearchPaths();
        m_savedDirectory = FileUtils::getInstance()->getResourceDirectory();
        resgen::useBuildResources();
        FileUtils::getInstance()->setResourceDirectory("");
    }
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths(m_savedPaths);
        FileUtils::getInstance()->setResourceDirectory(m_savedDirectory);
    }

    static resgen::Manifest shippedManifest() {
        resgen::Manifest manifest;
        resgen::loadManifest(FC_RESOURCE_MANIFESTS, manifest);
        // EXPECT and not ASSERT, because a fatal check can only be used in a function that returns
        // void.
        EXPECT_TRUE(manifest.errors.empty()) << joined(manifest.errors);
        return manifest;
    }

    // Built before SetUp runs, but it looks at nothing until its first lookup, so it sees the
    // paths set there.
    Resources m_res;

private:
    std::vector<std::string> m_savedPaths;
    std::string m_savedDirectory;
};

}  // namespace

TEST_F(ResolutionTest, EveryManifestEntryResolvesInBothResourceSets) {
    const resgen::Manifest manifest = shippedManifest();
    // An empty manifest would pass the loops below with nothing checked.
    ASSERT_FALSE(manifest.entries.empty());
    std::vector<std::string> missing;
    for (const resgen::ResourceSet& set : resgen::resourceSets()) {
        FileUtils::getInstance()->setResourceDirectory(set.directory);
        Resources res;  // per set: the sheets differ
        for (const resgen::Entry& e : manifest.entries) {
            const std::string where = e.source + " (" + (set.directory.empty() ? "sd" : set.directory) + "): ";
            bool ok = true;
            // For a frame or an effect it is not enough that the file is there: the sheet must
            // hold the frame, and the description every animation of the entry. The other kinds
            // need only their file.
            switch (e.kind) {
                case resgen::Kind::Frame:
                    ok = res.frame(e.path, e.frame);
                    break;
                case resgen::Kind::Effect:
                    ok = res.animations(e.path, e.animations);
                    break;
                default:
                    ok = res.file(e.path);
                    break;
            }
            // A missing entry is reported once and skipped, so the size check below is made only
            // for pictures that were found.
            if (!ok) {
                missing.push_back(where + e.path + (e.frame.empty() ? "" : ":" + e.frame));
                continue;
            }
            if (e.kind == resgen::Kind::Image) {
                const PictureInfo info = readPictureHeader(FileUtils::getInstance()->fullPathForFilename(e.path));
                // The manifest gives points and the picture has pixels, so an entry of 350x220
                // must be 700x440 in a set of scale 2. It also catches a lookup in the hd set that
                // falls back to the small picture.
                if (info.width != e.width * set.scale || info.height != e.height * set.scale)
                    missing.push_back(where + e.path + " has the wrong size");
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << "not generated:" << joined(missing);
}

namespace {

// What the layout files under `scenes` name that resolves nowhere: every
// property the layout reader takes as an image (a frame of any sheet, else a
// file) or as a font that is a file name.
std::vector<std::string> layoutProblems(Resources& res, const fs::path& scenes) {
    engine::RefPtr<engine::NodeLoaderLibrary> loaders = engine::NodeLoaderLibrary::createDefault();
    // Stands in for node names the library has no loader for, so their attributes are still
    // checked as those of a plain node.
    engine::RefPtr<engine::NodeLoader> plain = engine::NodeLoader::loader();
    std::vector<std::string> missing;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(scenes, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".xml") continue;
        // Relative to the parent of `scenes`, so that reports read "Scene/LoginScene.xml" wherever
        // the folder lies.
        const std::string name = fs::relative(it->path(), scenes.parent_path()).string();
        pugi::xml_document doc;
        // A broken file is reported as a problem of its own and the walk goes on with the others.
        if (!doc.load_file(it->path().c_str())) {
            missing.push_back(name + ": not XML");
            continue;
        }
        // Visits the element tree with a stack of its own instead of recursion. The last child
        // comes first, but the sort at the end makes the order of visits irrelevant.
        std::vector<pugi::xml_node> pending{doc.document_element()};
        while (!pending.empty()) {
            pugi::xml_node node = pending.back();
            pending.pop_back();
            for (pugi::xml_node child : node.children())
                if (child.type() == pugi::node_element) pending.push_back(child);
            engine::NodeLoader* loader = loaders->getLoader(node.name());
            if (!loader) loader = plain.get();
            for (pugi::xml_attribute a : node.attributes()) {
                const std::string value = a.value();
                // The loader decides by the attribute's name what a value means, so text that
                // merely looks like a file, such as string="Dialog/gone.png", is not taken for a
                // resource.
                const engine::PropertyKind kind = loader->propertyKind(a.name());
                bool ok = true;
                if (kind == engine::PropertyKind::Image) {
                    // An empty value names no image. Frames are tried first and files second;
                    // either will do.
                    ok = value.empty() || res.anyFrame(value) || res.file(value);
                } else if (kind == engine::PropertyKind::Font && fs::path(value).has_extension()) {
                    // Only a font name with an extension gets here: "Scene/Font/F.ttf" is looked
                    // up, while "Helvetica" names no file and passes.
                    ok = res.file(value);
                }
                if (!ok) missing.push_back(name + ": " + a.name() + "=\"" + value + "\"");
            }
        }
    }
    std::sort(missing.begin(), missing.end());  // the folder's order is the file system's
    return missing;
}

}  // namespace

TEST_F(ResolutionTest, EveryImageAndFontFileOfTheLayoutsResolves) {
    const std::vector<std::string> missing = layoutProblems(m_res, fs::path(FC_RESOURCES_DIR) / "Scene");
    EXPECT_TRUE(missing.empty()) << "named by layout files, found nowhere:" << joined(missing);
}

namespace {

// How a table cell names its resource.
enum class Rule {
    File,             // prefix + cell
    Model,            // prefix + cell; a description needs "stand" and "attack"
    Background,       // prefix + cell as a battle or area background
    AreaTitle,        // a frame of "AreaResources/AreaTitle.plist"
    EffectFile,       // the effect file rule; "0" is none
    EffectName,       // "Effect/<n>/<n>.xml" with "untitle0"
    MovieBackground,  // a frame of "MapBackground/<n>.plist", else "Scene/SceneBackground/<cell>"; "0" is none
    MovieInsert,      // an effect name, or with a "." a frame of "EventMovie.plist"; "0" is none
};

// One resource column of a table and the rule for its cells. The prefix counts only for the File,
// Model and Background rules; the others build their paths themselves and leave it empty.
struct Column {
    const char* table;
    const char* column;
    const char* prefix;
    Rule rule;
};

// The column is matched with the table's header letter for letter, so "Icon_for" and "Iconfor" are
// different columns. A new resource column is checked only once it has a line here; a table with
// several has one line for each.
const Column kColumns[] = {
    {"npc.txt", "Icon_for", "NPCIcon/", Rule::File},
    {"npc.txt", "Model_for", "NPCModel/", Rule::Model},
    {"skill.txt", "Icon_for", "SkillIcon/", Rule::File},
    {"skill.txt", "Casting_EFFE", "", Rule::EffectFile},
    {"skill.txt", "Flight_EFFE", "", Rule::EffectFile},
    {"skill.txt", "Hit_EFFE", "", Rule::EffectFile},
    {"skill.txt", "Casting_Sound", "Sound/BattleSound/", Rule::File},
    {"buff.txt", "EFFE", "", Rule::EffectFile},
    {"buff.txt", "Last_EFFE", "", Rule::EffectFile},
    {"buff.txt", "Sound", "Sound/BattleSound/", Rule::File},
    {"buff.txt", "Icon_for", "BuffIcon/", Rule::File},
    {"itemtype.txt", "Icon_for", "ItemIcon/", Rule::File},
    {"tech.txt", "Icon_for", "ItemIcon/", Rule::File},
    {"map.txt", "Resource", "MapBackground/", Rule::Background},
    {"map.txt", "Map_Conf", "MapIcon/", Rule::File},
    {"AreaModel.txt", "AreaBackground", "AreaResources/", Rule::Background},
    {"AreaModel.txt", "AreaTitle", "", Rule::AreaTitle},
    {"AreaModel.txt", "AreaSound", "Music/", Rule::File},
    {"nintyone.txt", "Iconfor", "ItemIcon/", Rule::File},
    {"Androidprepaid.txt", "Iconfor", "ItemIcon/", Rule::File},
    {"worldboss.txt", "MapResource", "MapBackground/", Rule::Background},
    {"movie.txt", "Background", "", Rule::MovieBackground},
    {"movie.txt", "InsertIcon", "", Rule::MovieInsert},
    {"Blacks.txt", "Effect", "", Rule::EffectName},
};

// "fire.plist" -> Effect/fire/fire.plist; "fire.png", "fire" -> Effect/fire/fire.xml.
std::string effectFile(const std::string& cell) {
    // Without a dot there is one piece, which is both name and extension: "fire" is then no known
    // extension and becomes "xml". With several dots only the first and last piece count, so
    // "a.b.plist" gives "Effect/a/a.plist".
    const std::vector<std::string> pieces = split(cell, '.');
    const std::string& name = pieces.front();
    const std::string& ext = pieces.back();
    return "Effect/" + name + "/" + name + "." + (ext == "plist" || ext == "xml" ? ext : "xml");
}

// Tells whether what a cell names can be found. Empty cells are left out by tableProblems
// beforehand, and only the rules that say so take "0" for no resource; under the others "0" is a
// name like any other and has to resolve.
bool resolves(Resources& res, const Column& c, const std::string& cell) {
    const std::string path = c.prefix + cell;
    switch (c.rule) {
        case Rule::File:
            return res.file(path);
        case Rule::Model:
            // A model that is a plain picture has no animations to ask for, so it only has to
            // exist.
            return fs::path(path).extension() == ".xml" ? res.animations(path, {"stand", "attack"}) : res.file(path);
        case Rule::Background:
            return res.background(path);
        case Rule::AreaTitle:
            // Folder and extension of the cell are dropped: "x/title.jpg" asks for the frame
            // "title.png".
            return res.frame("AreaResources/AreaTitle.plist", split(split(cell, '/').back(), '.').front() + ".png");
        case Rule::EffectFile: {
            if (cell == "0") return true;
            const std::string file = effectFile(cell);
            // A particle plist is only looked up as a file, while an XML description must also
            // hold the animation "untitle0".
            return fs::path(file).extension() == ".xml" ? res.animations(file, {"untitle0"}) : res.file(file);
        }
        case Rule::EffectName:
            return res.animations("Effect/" + cell + "/" + cell + ".xml", {"untitle0"});
        case Rule::MovieBackground: {
            if (cell == "0") return true;
            const std::string sheet = "MapBackground/" + split(cell, '.').front() + ".plist";
            // Once the sheet exists it alone decides, and the whole cell with its extension is the
            // frame name. "reswar.jpg" fails if the sheet holds only "reswar.png", even if a scene
            // background of that name existed.
            return res.file(sheet) ? res.frame(sheet, cell) : res.file("Scene/SceneBackground/" + cell);
        }
        case Rule::MovieInsert:
            if (cell == "0") return true;
            // Without a dot there is a single piece, which makes the cell an effect name rather
            // than a frame.
            if (split(cell, '.').size() < 2)
                return res.animations("Effect/" + cell + "/" + cell + ".xml", {"untitle0"});
            return res.frame("EventMovie.plist", cell);
    }
    // Each rule returns within the switch; this return serves a value outside the enum and keeps
    // compilers from warning about a missing one.
    return false;
}

// The rows of a table file under the repository's Config/, header first.
std::vector<std::vector<std::string>> readTable(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    for (std::string line : split(readBytes(path), '\n')) {
        // Lines are split at the newline alone, so a Windows line end leaves a carriage return
        // that would otherwise stick to the last cell or column name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are dropped, among them the empty piece after the final newline. Empty cells
        // are kept, so a cell has the same index as its column in the header.
        if (!line.empty()) rows.push_back(split(line, '\t'));
    }
    return rows;
}

}  // namespace

namespace {

// What the resource columns of the tables under `config` name that resolves
// nowhere. A table that is not there names nothing; a table without one of
// its resource columns is reported.
std::vector<std::string> tableProblems(Resources& res, const fs::path& config) {
    std::vector<std::string> missing;
    for (const Column& c : kColumns) {
        const fs::path path = config / c.table;
        if (!fs::exists(path)) continue;
        const std::vector<std::vector<std::string>> rows = readTable(path.string());
        if (rows.empty()) continue;
        const auto& header = rows.front();
        const auto at = std::find(header.begin(), header.end(), c.column);
        // Reported rather than skipped: a renamed column would otherwise go unchecked without a
        // sign.
        if (at == header.end()) {
            missing.push_back(std::string(c.table) + ": no column " + c.column);
            continue;
        }
        const std::size_t index = static_cast<std::size_t>(at - header.begin());
        // Row 0 is the header. The report adds 1, so the first data row is called row 2, as in the
        // file if it has no blank lines.
        for (std::size_t r = 1; r < rows.size(); ++r) {
            // A row may be shorter than the header; a cell that is absent or empty names no
            // resource.
            if (index >= rows[r].size() || rows[r][index].empty()) continue;
            const std::string& cell = rows[r][index];
            if (!resolves(res, c, cell))
                missing.push_back(std::string(c.table) + " row " + std::to_string(r + 1) + " " + c.column + ": " +
                                  cell);
        }
    }
    return missing;
}

}  // namespace

TEST_F(ResolutionTest, EveryResourceColumnOfTheTablesResolves) {
    const std::vector<std::string> missing = tableProblems(m_res, fs::path(FC_RESOURCES_DIR) / "Config");
    EXPECT_TRUE(missing.empty()) << "named by the tables, found nowhere:" << joined(missing);
}

TEST_F(ResolutionTest, TheWalksReportWhatResolvesNowhere) {
    ScratchFolder folder;
    // Two images are files and one is a frame of Login.plist; the selected image and the second
    // font exist nowhere. "Helvetica" and the string attribute must not be reported.
    writeText(folder.file("Res/Scene/LoginScene.xml"),
              "<Layer class=\"LoginScene\">\n"
              "  <Sprite image=\"Login_bg.png\"/>\n"
              "  <Sprite image=\"Dialog/dlg_bg.png\"/>\n"
              "  <Menu><MenuItemImage normal=\"Login_btn.png\" selected=\"Login_btnGone.png\"/></Menu>\n"
              "  <Label fontName=\"Helvetica\" string=\"Dialog/gone.png\"/>\n"
              "  <Label fontName=\"Scene/Font/Gone.ttf\"/>\n"
              "</Layer>\n");
    // Cut off within its first tag, so the parser refuses it and the walk must still reach the
    // other file.
    writeText(folder.file("Res/Scene/Broken.xml"), "<Layer");
    // Login_btn.png exists only as a frame name here, so it resolves through the sheets and not as
    // a file.
    writeText(folder.file("Res/Login.plist"),
              "<plist><dict><key>frames</key><dict><key>Login_btn.png</key><dict/></dict></dict></plist>");
    // The content does not matter, as the walks only ask whether such a file exists.
    writeText(folder.file("Res/Login_bg.png"), "x");
    writeText(folder.file("Res/Dialog/dlg_bg.png"), "x");
    // Row 3 names an icon that is not written below, while its model is there, so only one of its
    // two cells is a problem.
    writeText(folder.file("Res/Config/npc.txt"),
              "No.\tIcon_for\tModel_for\r\n1\tpet_1.png\tpet_1.png\r\n2\tpet_2.png\tpet_1.png\r\n");
    // Has none of its five resource columns, so each must be reported. The other listed tables are
    // absent and must add nothing.
    writeText(folder.file("Res/Config/skill.txt"), "No.\tName\r\n1\ta\r\n");
    writeText(folder.file("Res/NPCIcon/pet_1.png"), "x");
    writeText(folder.file("Res/NPCModel/pet_1.png"), "x");
    FileUtils::getInstance()->setSearchPaths({folder.file("Res/")});
    // Made after the search path is set, so that its caches are filled from the scratch folder.
    Resources res;

    // In sorted order: "Broken" before "LoginScene", and within that file "fontName" before
    // "selected".
    EXPECT_EQ(
        layoutProblems(res, folder.file("Res/Scene")),
        (std::vector<std::string>{"Scene/Broken.xml: not XML", "Scene/LoginScene.xml: fontName=\"Scene/Font/Gone.ttf\"",
                                  "Scene/LoginScene.xml: selected=\"Login_btnGone.png\""}));
    // In the order of kColumns, as the table problems are not sorted.
    EXPECT_EQ(tableProblems(res, folder.file("Res/Config")),
              (std::vector<std::string>{"npc.txt row 3 Icon_for: pet_2.png", "skill.txt: no column Icon_for",
                                        "skill.txt: no column Casting_EFFE", "skill.txt: no column Flight_EFFE",
                                        "skill.txt: no column Hit_EFFE", "skill.txt: no column Casting_Sound"}));
}

TEST_F(ResolutionTest, TheRulesFindWhatTheyShouldAndNothingElse) {
    // A scratch resource folder of known content, instead of the build's.
    ScratchFolder folder;
    writeText(folder.file("MapBackground/field.jpg"), "x");
    // Passes the text through the parser and the writer first, so the sheet lookup is tested on a
    // plist in the engine's own written form.
    writeText(folder.file("MapBackground/reswar.plist"),
              engine::PlistWriter::write(engine::PlistReader::parse(
                  "<plist><dict><key>frames</key><dict><key>reswar.png</key><dict/></dict></dict></plist>")));
    writeText(folder.file("Effect/ring/ring.xml"), "<animations><animation name=\"untitle0\"/></animations>");
    // The file is there but lacks "untitle0", which sets a missing animation apart from a missing
    // file.
    writeText(folder.file("Effect/bad/bad.xml"), "<animations><animation name=\"other\"/></animations>");
    writeText(folder.file("Effect/spark/spark.plist"), "x");
    writeText(folder.file("Scene/SceneBackground/sky.jpg"), "x");
    FileUtils::getInstance()->setSearchPaths({folder.path() + "/"});
    Resources res;

    struct Case {
        Rule rule;
        const char* prefix;
        const char* cell;
        bool found;
    };
    // "reswar.x" is cut at its dot and found in the sheet, and "ring.png" leads to ring.xml.
    // "hero.png" fails because the folder has no EventMovie.plist, and "field" fails under the
    // File rule, which adds no extension as the Background rule does.
    const Case cases[] = {
        {Rule::Background, "MapBackground/", "field", true},
        {Rule::Background, "MapBackground/", "reswar", true},
        {Rule::Background, "MapBackground/", "reswar.x", true},
        {Rule::Background, "MapBackground/", "nothing", false},
        {Rule::EffectFile, "", "0", true},
        {Rule::EffectFile, "", "ring.png", true},
        {Rule::EffectFile, "", "ring", true},
        {Rule::EffectFile, "", "spark.plist", true},
        {Rule::EffectFile, "", "bad.xml", false},
        {Rule::EffectName, "", "ring", true},
        {Rule::EffectName, "", "bad", false},
        {Rule::MovieBackground, "", "sky.jpg", true},
        {Rule::MovieBackground, "", "reswar.png", true},
        {Rule::MovieBackground, "", "reswar.jpg", false},
        {Rule::MovieInsert, "", "ring", true},
        {Rule::MovieInsert, "", "hero.png", false},
        {Rule::File, "MapBackground/", "field.jpg", true},
        {Rule::File, "MapBackground/", "field", false},
    };
    for (const Case& c : cases) {
        // The table and column names are fillers: resolves() reads only the prefix and the rule.
        const Column column{"t.txt", "c", c.prefix, c.rule};
        // Not fatal, so all cases are tried; the number in the message is the rule's place in the
        // enum, counted from 0.
        EXPECT_EQ(resolves(res, column, c.cell), c.found) << static_cast<int>(c.rule) << " " << c.cell;
    }
}
