/*
 * These tests run the layering check against the project's real source tree and against small
 * trees written to a temporary folder, and test the mapping from a path to its floor on its own.
 * Both uses of the check go through one helper that turns violations into text, so a test compares
 * whole messages with file, line, include and reason. In the temporary trees the files must be
 * written before the check runs, because it reads them from disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "layering/Layering.h"

namespace fs = std::filesystem;

namespace {

// Keeps the order in which the check returned its violations and makes one line of each. An empty
// result means that no include broke a rule.
std::vector<std::string> described(const std::vector<layering::Violation>& violations) {
    std::vector<std::string> lines;
    for (const layering::Violation& v : violations) lines.push_back(layering::describe(v));
    return lines;
}

TEST(Layering, TheTreeKeepsItsFloors) {
    // All violations are gathered before the one expectation, so a failing run lists every
    // offending include and not just the first. The sources are read when the test runs, so an
    // edited include counts even if this test was not rebuilt.
    std::string report;
    for (const std::string& line : described(layering::check(FC_SOURCE_DIR))) report += line + "\n";
    EXPECT_TRUE(report.empty()) << "includes against the floors of docs/architecture.md:\n" << report;
}

TEST(Layering, FilesStandOnTheFloorOfTheirFolder) {
    using layering::Floor;
    const struct {
        const char* path;
        Floor floor;
        const char* family;
    } cases[] = {
        {"engine/core/Node.h", Floor::Engine, ""},
        {"network/NetSocket.cpp", Floor::Framework, ""},
        {"Classes/CoreFramework/CFNetwork.h", Floor::Framework, ""},
        {"Classes/Data/GlobalData.h", Floor::Data, ""},
        {"Classes/Shell/SceneManager.h", Floor::Shell, ""},
        {"Classes/Tutorial/ManualBase.h", Floor::Shell, ""},
        {"Classes/Widgets/IconBase.h", Floor::Shell, ""},
        {"Classes/Lists/SVPetCell.h", Floor::Shell, ""},
        {"Classes/Scenes/SceneTable.cpp", Floor::Screens, ""},
        {"Classes/Scenes/Town/MainScene.h", Floor::Screens, "Town"},
        {"Classes/Scenes/Battles/BattleScene.cpp", Floor::Screens, "Battles"},
        {"tools/devserver/DevServer.h", Floor::Tools, ""},
        {"Classes/Stray.h", Floor::Tools, ""},
    };
    for (const auto& c : cases) {
        const layering::Place place = layering::placeOf(c.path);
        EXPECT_EQ(place.floor, c.floor) << c.path;
        EXPECT_EQ(place.family, c.family) << c.path;
    }
}

// A small tree of its own in a temporary folder: each file holds the lines given.
class LayeringFixture : public ::testing::Test {
protected:
    // The folder's name ends in the running test's name, so two different tests of this fixture
    // running at the same time do not write into each other's tree.
    void SetUp() override {
        m_root = fs::temp_directory_path() /
                 ("fc-layering-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that ended before TearDown may have left behind. Removing a folder
        // that does not exist is no error.
        fs::remove_all(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Creates the folders on the way and replaces a file that is already there. The stream is a
    // temporary, so it is closed at the end of the statement and the text is on disk before a
    // check reads it.
    void write(const std::string& path, const std::string& text) {
        fs::create_directories((m_root / path).parent_path());
        std::ofstream(m_root / path) << text;
    }
    // Runs the check anew at each call, so the result matches the files as they are at that
    // moment.
    std::vector<std::string> violations() { return described(layering::check(m_root.string())); }

    fs::path m_root;
};

TEST_F(LayeringFixture, AnIncludePointingUpAFloorIsNamedWithItsFileAndLine) {
    // Every header a file might name, each on its floor.
    const std::map<std::string, std::string> headers = {
        {"engine/core/Node.h", ""},
        {"network/NetSocket.h", ""},
        {"Classes/CoreFramework/CFNetwork.h", ""},
        {"Classes/Data/GlobalData.h", ""},
        {"Classes/Shell/SceneManager.h", ""},
        {"Classes/Widgets/IconBase.h", ""},
        {"Classes/Lists/SVPetCell.h", ""},
        {"Classes/Tutorial/ManualBase.h", ""},
        {"Classes/Scenes/ScreenScene.h", ""},
        {"Classes/Scenes/Town/MainScene.h", ""},
        {"Classes/Scenes/Battles/BattleScene.h", ""},
        {"Classes/Scenes/Battles/Character.h", ""},
        {"tools/scenegraph/SceneGraph.h", ""},
    };
    // `expected` holds just the reason; the file, line and include in front of it are put together
    // where the message is compared.
    const struct {
        const char* file;
        const char* include;
        const char* expected;  // "" when the include is fine
    } cases[] = {
        {"engine/ui/Sprite.cpp", "engine/core/Node.h", ""},
        {"engine/ui/Sprite.cpp", "CoreFramework/CFNetwork.h", "a file of the engine includes a header of the framework"},
        {"engine/ui/Sprite.cpp", "network/NetSocket.h", "a file of the engine includes a header of the framework"},
        {"engine/ui/Sprite.cpp", "scenegraph/SceneGraph.h", "a file of the engine includes a header of the tools"},
        {"network/NetSocket.cpp", "CoreFramework/CFNetwork.h", ""},
        {"Classes/CoreFramework/CFDialog.cpp", "Data/GlobalData.h",
         "a file of the framework includes a header of the data store"},
        {"Classes/Data/GlobalData.cpp", "CoreFramework/CFNetwork.h", ""},
        {"Classes/Data/GlobalData.cpp", "Shell/SceneManager.h",
         "a file of the data store includes a header of the shell, tutorial, widgets and lists"},
        {"Classes/Data/GlobalData.cpp", "Lists/SVPetCell.h",
         "a file of the data store includes a header of the shell, tutorial, widgets and lists"},
        {"Classes/Widgets/IconBase.cpp", "Tutorial/ManualBase.h", ""},
        {"Classes/Widgets/IconBase.cpp", "Scenes/ScreenScene.h",
         "a file of the shell, tutorial, widgets and lists includes a header of the screens"},
        {"Classes/Shell/SceneManager.cpp", "Scenes/Town/MainScene.h",
         "a file of the shell, tutorial, widgets and lists includes a header of the screens"},
        {"Classes/Scenes/Town/BuildingScene.cpp", "Scenes/Town/MainScene.h", ""},
        {"Classes/Scenes/Town/BuildingScene.cpp", "Scenes/ScreenScene.h", ""},
        {"Classes/Scenes/Town/BuildingScene.cpp", "Scenes/Battles/Character.h",
         "the family Town includes the family Battles at a place the check does not list"},
        {"Classes/Scenes/PlaceholderScene.cpp", "Scenes/Town/MainScene.h",
         "the shared screen plumbing includes the family Town"},
        {"Classes/Scenes/SceneTable.cpp", "Scenes/Town/MainScene.h", ""},
        {"Classes/Scenes/Town/MainScene.cpp", "scenegraph/SceneGraph.h",
         "a file of the screens includes a header of the tools"},
        // Beside the file, as the compiler looks first.
        {"Classes/Data/Rules.cpp", "../Shell/SceneManager.h",
         "a file of the data store includes a header of the shell, tutorial, widgets and lists"},
        // A quoted system header is none of the tree's files.
        {"Classes/Data/Rules.cpp", "jni.h", ""},
    };
    for (const auto& c : cases) {
        // Each row starts from an empty tree. Otherwise the source of an earlier row would still
        // be there and add its own violation to this row's result.
        fs::remove_all(m_root);
        // The headers have to exist, because an include is judged by the file it resolves to. They
        // are empty, so the one include in the tree is that of the row's source.
        for (const auto& header : headers) write(header.first, header.second);
        // The include goes on the second line, so the expected ":2:" would expose a check that
        // counts from 0 or always reports the first line.
        write(c.file, "// first line\n#include \"" + std::string(c.include) + "\"\n");
        const std::vector<std::string> found = violations();
        if (*c.expected == '\0') {
            EXPECT_TRUE(found.empty()) << c.file << " -> " << c.include << ": " << ::testing::PrintToString(found);
        } else {
            // Stops here unless there is exactly one violation, since the next line reads the
            // first element.
            ASSERT_EQ(found.size(), 1u) << c.file << " -> " << c.include << ": " << ::testing::PrintToString(found);
            // For the second row the whole text is: engine/ui/Sprite.cpp:2: #include
            // "CoreFramework/CFNetwork.h": a file of the engine includes a header of the
            // framework.
            EXPECT_EQ(found[0], std::string(c.file) + ":2: #include \"" + c.include + "\": " + c.expected);
        }
    }
}

TEST_F(LayeringFixture, ASourceStraightInClassesStandsOnNoFloor) {
    write("Classes/Stray.cpp", "int stray;\n");
    EXPECT_EQ(violations(), std::vector<std::string>{"Classes/Stray.cpp:0: #include \"\": a source of the library "
                                                     "that stands on no floor"});
}

}  // namespace
