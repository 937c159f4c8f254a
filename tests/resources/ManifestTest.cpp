/*
 * Checks how manifest text becomes entries, without writing any resource. The first tests expand
 * brace patterns into lists of names; the next ones parse whole texts and look at the entries or
 * at the error messages. Parsing collects errors in the manifest beside the entries that were
 * good, so a test can look at both after one call. The last test covers a manifest file that
 * cannot be opened.
 */
#include <gtest/gtest.h>

#include "tools/resgen/Manifest.h"

using resgen::Entry;
using resgen::Kind;
using resgen::Manifest;

namespace {

// Leaves errors in the result instead of failing on them, since some tests look for exactly those.
Manifest parse(const std::string& text) {
    Manifest m;
    resgen::parseManifest(text, "m.txt", m);
    return m;
}

std::vector<std::string> expand(const std::string& pattern) {
    std::vector<std::string> out;
    std::string error;
    EXPECT_TRUE(resgen::expandBraces(pattern, out, error)) << error;
    return out;
}

}  // namespace

// A range bound written with leading zeros sets the width, so 001..003 gives 001, while 8..10 is
// not padded. Ranges and single items may share a group. With two groups the right one runs
// faster: a_1, a_2, then b_1. The extra parentheses keep the macro from splitting the lists at
// their commas.
TEST(ManifestBraces, ExpandListsRangesAndPaddedRanges) {
    using V = std::vector<std::string>;
    EXPECT_EQ(expand("Dialog/dlg_bg.png"), V{"Dialog/dlg_bg.png"});
    EXPECT_EQ(expand("Loading{001..003}.png"), (V{"Loading001.png", "Loading002.png", "Loading003.png"}));
    EXPECT_EQ(expand("T{8..10,+}.png"), (V{"T8.png", "T9.png", "T10.png", "T+.png"}));
    EXPECT_EQ(expand("{a,b}_{1..2}"), (V{"a_1", "a_2", "b_1", "b_2"}));
    EXPECT_EQ(expand("x{0..0}"), V{"x0"});
}

TEST(ManifestBraces, RejectBrokenGroups) {
    // In order: a group never closed, a closing brace without an opening one, a group within a
    // group, a range that runs down, a bound that is no number and a missing bound.
    for (const char* pattern : {"a{1..2", "a}b", "a{b{c}}", "a{3..1}", "a{1..x}", "a{..2}"}) {
        std::vector<std::string> out;
        std::string error;
        EXPECT_FALSE(resgen::expandBraces(pattern, out, error)) << pattern;
        EXPECT_FALSE(error.empty()) << pattern;
    }
}

TEST(ManifestParse, ReadsKindsSizesAndFields) {
    // Covers a Windows line end, a tab as separator and a comment after an entry, none of which
    // may end up in a field.
    const Manifest m = parse(
        "# a comment\n"
        "\n"
        "Dialog/dlg_bg.png   image  350x220   # trailing comment\r\n"
        "Icons/a.jpg\timage\n"
        "Loading.plist:Loading{001..002}.png frame 48x40\n"
        "Effect/a/a.xml effect 50x60 frames=3 delay=0.25 animations=stand,attack\n"
        "Effect/b/b.xml effect\n"
        "Effect/c/c.plist particle\n"
        "Scene/Font/F.ttf font\n"
        "Sound/UI.wav sound\n"
        "Music/m.mp3 music\n");
    ASSERT_TRUE(m.errors.empty()) << m.errors.front();
    // Nine lines name something, and the braces turn one of them into two entries.
    ASSERT_EQ(m.entries.size(), 10u);

    const Entry& bg = m.entries[0];
    EXPECT_EQ(bg.kind, Kind::Image);
    EXPECT_EQ(bg.path, "Dialog/dlg_bg.png");
    EXPECT_EQ(bg.width, 350u);
    EXPECT_EQ(bg.height, 220u);
    // Comment and blank lines count, so the number is the one an editor shows.
    EXPECT_EQ(bg.source, "m.txt:3");
    EXPECT_EQ(m.entries[1].width, 32u) << "an image without a size takes the default";

    EXPECT_EQ(m.entries[2].kind, Kind::Frame);
    EXPECT_EQ(m.entries[2].path, "Loading.plist");
    EXPECT_EQ(m.entries[2].frame, "Loading001.png");
    // Entries 2 and 3 come from one line; each has its own frame name and both have the line's
    // size.
    EXPECT_EQ(m.entries[3].frame, "Loading002.png");
    EXPECT_EQ(m.entries[3].height, 40u);

    const Entry& effect = m.entries[4];
    EXPECT_EQ(effect.kind, Kind::Effect);
    EXPECT_EQ(effect.width, 50u);
    EXPECT_EQ(effect.frameCount, 3u);
    EXPECT_FLOAT_EQ(effect.delay, 0.25f);
    EXPECT_EQ(effect.animations, (std::vector<std::string>{"stand", "attack"}));
    EXPECT_EQ(m.entries[5].animations, std::vector<std::string>{"untitle0"}) << "an effect plays \"untitle0\"";
    // The default count is left open here, but it may not be zero, since an effect needs a frame
    // to show.
    EXPECT_GT(m.entries[5].frameCount, 0u);

    EXPECT_EQ(m.entries[6].kind, Kind::Particle);
    EXPECT_EQ(m.entries[7].kind, Kind::Font);
    EXPECT_EQ(m.entries[8].kind, Kind::Sound);
    EXPECT_EQ(m.entries[9].kind, Kind::Music);
}

TEST(ManifestParse, ReportsEachBadLineWithItsNumberAndKeepsTheRest) {
    struct Case {
        const char* line;
        const char* error;
    };
    // The texts are fragments looked for within the message, so its other words may change freely.
    // Size errors cover a number in the wrong form, a missing height and a width beyond the limit.
    const Case cases[] = {
        {"a.png", "a path and a kind"},
        {"a.png picture", "unknown kind"},
        {"a.png image 0x10", "bad size"},
        {"a.png image 10x", "bad size"},
        {"a.png image 5000x10", "bad size"},
        {"a.png image frames=2", "takes no field"},
        {"a.wav sound 10x10", "bad size or field"},
        {"a.xml effect frames=0", "bad value"},
        {"a.xml effect delay=x", "bad value"},
        {"a.xml effect animations=a,,b", "bad value"},
        {"Loading.plist frame", "<sheet>.plist:<frame>"},
        {"Loading.txt:a.png frame", "<sheet>.plist:<frame>"},
        {"a.plist:dir/a.png frame", "<sheet>.plist:<frame>"},
        {"../outside.png image", "not a relative resource path"},
        {"/abs.png image", "not a relative resource path"},
        {"a//b.png image", "not a relative resource path"},
        {"a.bmp image", "ends in .png or .jpg"},
        {"a.png effect", "ends in .xml"},
        {"a.ogg music", "ends in .wav or .mp3"},
        {"a{1..2.png image", "unmatched {"},
    };
    for (const Case& c : cases) {
        // The bad line stands between two good ones: the number must be 2, and both neighbours
        // must survive, which shows that parsing goes on after an error.
        const Manifest m = parse(std::string("ok.png image\n") + c.line + "\nok2.png image\n");
        ASSERT_EQ(m.errors.size(), 1u) << c.line;
        EXPECT_NE(m.errors[0].find("m.txt:2: "), std::string::npos) << m.errors[0];
        EXPECT_NE(m.errors[0].find(c.error), std::string::npos) << c.line << " -> " << m.errors[0];
        EXPECT_EQ(m.entries.size(), 2u) << c.line;
    }
}

TEST(ManifestParse, MissingFileIsAnError) {
    Manifest m;
    // A file that cannot be read is reported both by the result and by one error, so a caller that
    // looks only at the errors notices it too.
    EXPECT_FALSE(resgen::loadManifest("/nonexistent/manifest.txt", m));
    ASSERT_EQ(m.errors.size(), 1u);
}
