/*
 * Runs the resource generator on small manifests in scratch folders and reads back the bytes it
 * wrote. A test passes manifest text to run(), which parses it, generates into the fixture's
 * folder and expects no errors; the test then opens the pictures, plists, XML and sound files and
 * compares them with numbers worked out from the manifest. Runs within one test share the folder,
 * which is how the removal of files from an earlier run is tested. Cases that expect errors or
 * need a prepared folder call resgen::generate directly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <pugixml.hpp>

#include "ResourceFixtures.h"
#include "engine/base/Array.h"
#include "engine/base/String.h"
#include "engine/io/Plist.h"
#include "tools/resgen/Generator.h"
#include "tools/resgen/Manifest.h"

namespace fs = std::filesystem;
using engine::Dictionary;

namespace {

// "m.txt" stands for the file name and comes back in messages such as "m.txt:2: ...". Calling
// front() is fine here although the list is normally empty, since gtest evaluates the streamed
// part only when the check fails.
resgen::Manifest manifestOf(const std::string& text) {
    resgen::Manifest m;
    resgen::parseManifest(text, "m.txt", m);
    EXPECT_TRUE(m.errors.empty()) << m.errors.front();
    return m;
}

struct Rect {
    unsigned int x = 0, y = 0, w = 0, h = 0;
};

// Reads the plist form "{{x,y},{w,h}}". sscanf returns the number of values it filled, so anything
// but 4 means the text broke off or has another shape.
Rect parseRect(const std::string& text) {
    Rect r;
    EXPECT_EQ(std::sscanf(text.c_str(), "{{%u,%u},{%u,%u}}", &r.x, &r.y, &r.w, &r.h), 4) << text;
    return r;
}

// Edges count as half open, so frames that only touch do not overlap: one at x 0 with width 48 and
// one at x 48 give 48 < 48, which is false.
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Reads a little-endian number of `width` bytes, from the highest byte down: the bytes 2C 01 give
// 1 << 8 | 0x2C = 300. The cast keeps bytes from 0x80 up from being sign-extended. There is no
// range check, so callers first make sure the data is long enough.
unsigned int le(const std::string& bytes, std::size_t at, int width) {
    unsigned int v = 0;
    for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

class GeneratorTest : public ::testing::Test {
protected:
    // Goes into the same folder every time, so a second call in one test sees the files of the
    // first.
    resgen::GenerateResult run(const std::string& manifest) {
        resgen::GenerateResult r = resgen::generate(manifestOf(manifest), m_out.path());
        EXPECT_TRUE(r.errors.empty()) << r.errors.front();
        return r;
    }
    bool exists(const std::string& name) const { return fs::is_regular_file(m_out.file(name)); }
    PictureInfo picture(const std::string& name) const { return readPictureHeader(m_out.file(name)); }

    // gtest builds a new fixture for each test, so no files carry over from one test to the next.
    ScratchFolder m_out;
};

}  // namespace

TEST_F(GeneratorTest, PicturesHaveTheirSizeInBothSetsAndCarryTheirName) {
    run("Dialog/dlg_bg.png image 350x220\n"
        "MapBackground/field_1.jpg image 480x320\n");
    // The manifest gives the size for the small set; the hd picture is twice that in both
    // directions, 350x220 becoming 700x440.
    for (const auto& [name, w, h] :
         {std::tuple{"Dialog/dlg_bg.png", 350u, 220u}, std::tuple{"hd/Dialog/dlg_bg.png", 700u, 440u},
          std::tuple{"MapBackground/field_1.jpg", 480u, 320u},
          std::tuple{"hd/MapBackground/field_1.jpg", 960u, 640u}}) {
        const PictureInfo info = picture(name);
        ASSERT_TRUE(info.ok) << name;
        EXPECT_EQ(info.width, w) << name;
        EXPECT_EQ(info.height, h) << name;
    }
    const std::string png = readBytes(m_out.file("Dialog/dlg_bg.png"));
    // A PNG text chunk is its type "tEXt", a keyword, a zero byte and the text. The length is
    // given because the zero would otherwise end the string: 4 + 5 + 1 + 17 = 27 bytes.
    EXPECT_NE(png.find(std::string("tEXtTitle\0Dialog/dlg_bg.png", 27)), std::string::npos);
    EXPECT_NE(readBytes(m_out.file("MapBackground/field_1.jpg")).find("MapBackground/field_1.jpg"), std::string::npos);
}

TEST_F(GeneratorTest, SheetPlistsPlaceEveryFrameOnTheirTexture) {
    run("Loading.plist:Loading{001..006}.png frame 48x40\n"
        "Loading.plist:Loading_big.png frame 300x100\n");
    for (const auto& [set, scale] : {std::pair{"", 1u}, std::pair{"hd/", 2u}}) {
        SCOPED_TRACE(set);
        engine::RefPtr<Dictionary> sheet =
            engine::PlistReader::parse(readBytes(m_out.file(std::string(set) + "Loading.plist")), "Loading.plist");
        ASSERT_TRUE(sheet);
        auto* frames = sheet->objectForKey<Dictionary>("frames");
        auto* metadata = sheet->objectForKey<Dictionary>("metadata");
        ASSERT_TRUE(frames && metadata);
        // The bare file name in both sets, without "hd/": the texture lies beside its plist.
        EXPECT_EQ(metadata->valueForKey("textureFileName"), "Loading.png");
        const PictureInfo texture = picture(std::string(set) + "Loading.png");
        ASSERT_TRUE(texture.ok);
        EXPECT_EQ(metadata->valueForKey("size"),
                  "{" + std::to_string(texture.width) + "," + std::to_string(texture.height) + "}");

        std::vector<Rect> placed;
        // The first and last frame of the range and the one of another size; the count at the end
        // of the loop covers the frames not looked at here.
        for (const char* name : {"Loading001.png", "Loading006.png", "Loading_big.png"}) {
            auto* frame = frames->objectForKey<Dictionary>(name);
            ASSERT_TRUE(frame) << name;
            const Rect r = parseRect(frame->valueForKey("frame"));
            const bool big = std::string(name) == "Loading_big.png";
            // For the hd set 300 becomes 600 and 48 becomes 96: the rects are in pixels of that
            // set's texture, not in points.
            EXPECT_EQ(r.w, (big ? 300u : 48u) * scale) << name;
            EXPECT_EQ(r.h, (big ? 100u : 40u) * scale) << name;
            EXPECT_LE(r.x + r.w, texture.width) << name;
            EXPECT_LE(r.y + r.h, texture.height) << name;
            EXPECT_EQ(frame->valueForKey("sourceSize"), "{" + std::to_string(r.w) + "," + std::to_string(r.h) + "}");
            // Compares with the frames placed before it, then joins them, so each pair is checked
            // once.
            for (const Rect& other : placed) EXPECT_FALSE(overlap(r, other)) << name;
            placed.push_back(r);
        }
        // Six from the range 001..006 and the big one, since both manifest lines add to the same
        // sheet.
        EXPECT_EQ(frames->count(), 7u);
    }
}

TEST_F(GeneratorTest, SheetLayoutWrapsAtTheMaximumWidth) {
    const resgen::Manifest m = manifestOf("S.plist:f{1..7}.png frame 300x50\nS.plist:tall.png frame 10x200\n");
    std::vector<const resgen::Entry*> frames;
    // Holds pointers into m.entries, so the manifest has to stay alive and unchanged while the
    // layout is made.
    for (const resgen::Entry& e : m.entries) frames.push_back(&e);
    const resgen::SheetLayout layout = resgen::layOutSheet(frames);
    ASSERT_EQ(layout.frames.size(), 8u);
    EXPECT_LE(layout.width, 1024u);
    // Three frames take 900 of at most 1024 pixels; a fourth beside them would need 1200.
    EXPECT_GT(layout.frames[3].y, layout.frames[0].y) << "the fourth 300-wide frame starts a new shelf";
    for (std::size_t i = 0; i < layout.frames.size(); ++i) {
        const auto& f = layout.frames[i];
        EXPECT_LE(f.x + f.width, layout.width);
        EXPECT_LE(f.y + f.height, layout.height);
        // With j below i, each pair is compared once and no frame with itself.
        for (std::size_t j = 0; j < i; ++j) {
            const auto& g = layout.frames[j];
            EXPECT_FALSE(overlap({f.x, f.y, f.width, f.height}, {g.x, g.y, g.width, g.height})) << i << " " << j;
        }
    }
}

TEST_F(GeneratorTest, EffectsDescribeEachAnimationOverTheirImage) {
    run("Effect/fx/fx.xml effect 50x40 frames=3 delay=0.2 animations=stand,attack\n");
    for (const auto& [set, scale] : {std::pair{"", 1u}, std::pair{"hd/", 2u}}) {
        SCOPED_TRACE(set);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(m_out.file(std::string(set) + "Effect/fx/fx.xml").c_str()));
        pugi::xml_node root = doc.child("animations");
        EXPECT_STREQ(root.attribute("image").value(), "fx.png");
        const PictureInfo image = picture(std::string(set) + "Effect/fx/fx.png");
        ASSERT_TRUE(image.ok);
        // Three frames of 50 side by side make 150, and two animations of 40 one above the other
        // make 80.
        EXPECT_EQ(image.width, 150u * scale);
        EXPECT_EQ(image.height, 80u * scale);

        // Keyed by name, so two frames of the same name would fall together and the count would
        // miss the 6 that two animations of three frames need.
        std::map<std::string, Rect> frames;
        for (pugi::xml_node f : root.children("frame")) {
            const Rect r{f.attribute("x").as_uint(), f.attribute("y").as_uint(), f.attribute("width").as_uint(),
                         f.attribute("height").as_uint()};
            EXPECT_EQ(r.w, 50u * scale);
            EXPECT_EQ(r.h, 40u * scale);
            EXPECT_LE(r.x + r.w, image.width);
            EXPECT_LE(r.y + r.h, image.height);
            frames[f.attribute("name").value()] = r;
        }
        EXPECT_EQ(frames.size(), 6u);
        std::vector<std::string> names;
        for (pugi::xml_node a : root.children("animation")) {
            names.push_back(a.attribute("name").value());
            EXPECT_FLOAT_EQ(a.attribute("delay").as_float(), 0.2f);
            int count = 0;
            for (pugi::xml_node f : a.children("frame")) {
                // An animation only refers to frames by name; a name that is not declared under
                // the root would leave it without a picture.
                EXPECT_TRUE(frames.count(f.attribute("name").value())) << f.attribute("name").value();
                ++count;
            }
            EXPECT_EQ(count, 3);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"stand", "attack"}));
    }
}

TEST_F(GeneratorTest, SoundsMusicAndFontsAreValidFilesOfTheSmallSetOnly) {
    run("Sound/UI.wav sound\nMusic/town.mp3 music\nScene/Font/F.ttf font\nEffect/p/p.plist particle 16x16\n");

    const std::string wav = readBytes(m_out.file("Sound/UI.wav"));
    // Fatal, because the reads below go up to byte 43, the end of the header.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own tag and the size field, 8 bytes together.
    EXPECT_EQ(le(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(wav, 20, 2), 1u) << "PCM";
    EXPECT_EQ(wav.substr(36, 4), "data");
    // Holds only if the sample data follows the 44-byte header directly and is the last thing in
    // the file.
    EXPECT_EQ(le(wav, 40, 4), wav.size() - 44);

    // One MPEG-1 layer III frame: its header's bit rate and sample rate give
    // its length, which is the whole file.
    const std::string mp3 = readBytes(m_out.file("Music/town.mp3"));
    ASSERT_GE(mp3.size(), 4u);
    // Plain char may be signed, in which case 0xFF would read as -1 and never equal 255.
    const auto b = [&](int i) { return static_cast<unsigned char>(mp3[i]); };
    EXPECT_EQ(b(0), 0xFF);
    // The mask drops the lowest bit, which only tells whether a checksum follows, so both forms
    // pass.
    EXPECT_EQ(b(1) & 0xFE, 0xFA) << "sync, MPEG-1, layer III";
    // Kilobits per second, indexed by the upper four bits of the third header byte.
    static const unsigned int kBitrates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    const unsigned int bitrate = kBitrates[b(2) >> 4] * 1000;
    ASSERT_EQ((b(2) >> 2) & 3, 0) << "44.1 kHz";
    // A frame holds 1152 samples, so it takes 144 * bitrate / 44100 bytes, rounded down, plus one
    // if the padding bit is set. At 128 kbit/s that is 417 or 418.
    EXPECT_EQ(mp3.size(), 144 * bitrate / 44100 + ((b(2) >> 1) & 1));

    const std::string ttf = readBytes(m_out.file("Scene/Font/F.ttf"));
    // The version tag of a TrueType file. It starts with a zero byte, so the length has to be
    // given or the string would be empty.
    EXPECT_EQ(ttf.substr(0, 4), std::string("\0\1\0\0", 4));

    engine::RefPtr<Dictionary> particle = engine::PlistReader::parse(readBytes(m_out.file("Effect/p/p.plist")));
    ASSERT_TRUE(particle);
    EXPECT_EQ(particle->valueForKey("textureFileName"), "p.png");
    // Unlike sounds, music and fonts, a particle's picture is written for both sets.
    EXPECT_TRUE(picture("Effect/p/p.png").ok);
    EXPECT_TRUE(picture("hd/Effect/p/p.png").ok);

    for (const char* name : {"hd/Sound/UI.wav", "hd/Music/town.mp3", "hd/Scene/Font/F.ttf"})
        EXPECT_FALSE(exists(name)) << name;
}

TEST_F(GeneratorTest, RemovesTheFilesOfDroppedEntriesButNothingElse) {
    run("a.png image\nb.png image\nS.plist:x.png frame\n");
    // A file the generator did not write and so has no claim to; the second run has to leave it
    // alone.
    writeText(m_out.file("mine.txt"), "not generated");
    ASSERT_TRUE(exists("b.png"));

    // The shorter manifest drops b.png and the sheet. Each of b.png, S.plist and S.png exists in
    // both sets, which makes the 6 removed files counted below.
    const resgen::GenerateResult second = run("a.png image\n");
    for (const char* gone : {"b.png", "hd/b.png", "S.plist", "S.png", "hd/S.plist", "hd/S.png"})
        EXPECT_FALSE(exists(gone)) << gone;
    EXPECT_TRUE(exists("a.png"));
    EXPECT_TRUE(exists("hd/a.png"));
    EXPECT_TRUE(exists("mine.txt"));
    EXPECT_EQ(second.removed.size(), 6u);
}

TEST_F(GeneratorTest, AListedNameOutsideTheOutputFolderIsNeverRemoved) {
    ScratchFolder root;
    ScratchFolder elsewhere;
    // One level below the scratch folder, so that "../beside.txt" leads out of the output folder
    // but still to a file the test owns.
    const std::string out = root.file("out");
    writeText(root.file("beside.txt"), "not generated");
    writeText(elsewhere.file("far.txt"), "not generated");
    // The generator's record of what it wrote, one name per line relative to the output folder.
    // Two of the names point elsewhere and only old.png is inside, so only old.png may go,
    // although the new manifest mentions none of the three.
    writeText(out + "/.resgen-files", "../beside.txt\n" + elsewhere.file("far.txt") + "\nold.png\n");
    writeText(out + "/old.png", "generated once");

    const resgen::GenerateResult r = resgen::generate(manifestOf("a.png image\n"), out);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.removed, std::vector<std::string>{"old.png"});
    EXPECT_TRUE(fs::exists(root.file("beside.txt")));
    EXPECT_TRUE(fs::exists(elsewhere.file("far.txt")));
}

// A sheet also writes a picture of its own name, and so does an effect. Hence "S.png" collides
// with "S.plist:x.png" and "Effect/a/a.png" with "Effect/a/a.xml", though the manifest paths
// differ.
TEST_F(GeneratorTest, TwoEntriesForOneFileAreErrorsAndNothingIsWritten) {
    struct Case {
        const char* manifest;
        const char* error;
    };
    const Case cases[] = {
        {"a.png image\na.png image 10x10\n", "m.txt:2: a.png is written by m.txt:1 already"},
        {"S.png image\nS.plist:x.png frame\n", "S.png is written by m.txt:1 already"},
        {"S.plist:x.png frame\nS.plist:x.png frame\n", "m.txt:2: frame x.png is in S.plist twice"},
        {"Effect/a/a.xml effect\nEffect/a/a.png image\n", "Effect/a/a.png is written by m.txt:1 already"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that the check for an empty one is not upset by an
        // earlier case.
        ScratchFolder out;
        const resgen::GenerateResult r = resgen::generate(manifestOf(c.manifest), out.path());
        ASSERT_FALSE(r.errors.empty()) << c.manifest;
        EXPECT_NE(r.errors[0].find(c.error), std::string::npos) << r.errors[0];
        // Collisions have to be found before the first write; not even the list of generated files
        // may appear.
        EXPECT_TRUE(fs::is_empty(out.path())) << c.manifest;
    }
}
