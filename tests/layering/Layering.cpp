#include "layering/Layering.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace layering {

namespace {

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

const char* nameOf(Floor floor) {
    switch (floor) {
        case Floor::Engine: return "the engine";
        case Floor::Framework: return "the framework";
        case Floor::Data: return "the data store";
        case Floor::Shell: return "the shell, tutorial, widgets and lists";
        case Floor::Screens: return "the screens";
        case Floor::Tools: return "the tools";
    }
    return "";
}

// The folders scanned: the library's own sources.
const char* const kScanned[] = {"engine", "network", "Classes"};

// The registry is the one place of the shared plumbing that names every screen.
const char* const kScreenTable = "Classes/Scenes/SceneTable.cpp";

bool isSource(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

// The included file as the build finds it, relative to the root; empty when
// it is no file of the tree (a system header written in quotes).
std::string resolve(const fs::path& root, const std::string& file, const std::string& include) {
    const fs::path candidates[] = {
        fs::path(file).parent_path() / include,
        fs::path(include),
        fs::path("Classes") / include,
        fs::path("tools") / include,
    };
    for (const fs::path& candidate : candidates) {
        std::error_code ignored;
        if (fs::is_regular_file(root / candidate, ignored)) return candidate.lexically_normal().generic_string();
    }
    return "";
}

bool crossFamilyAllowed(const std::string& fromFamily, const std::string& include) {
    for (const CrossFamilyInclude& allowed : allowedCrossFamilyIncludes())
        if (fromFamily == allowed.fromFamily && include == allowed.header) return true;
    return false;
}

void checkFile(const fs::path& root, const std::string& file, std::vector<Violation>& out) {
    const Place from = placeOf(file);
    if (from.floor == Floor::Tools) {
        out.push_back({file, 0, "", "a source of the library that stands on no floor"});
        return;
    }
    std::ifstream in(root / file);
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::string text;
    int lineNumber = 0;
    while (std::getline(in, text)) {
        ++lineNumber;
        std::smatch match;
        if (!std::regex_search(text, match, kInclude)) continue;
        const std::string include = match[1];
        const std::string target = resolve(root, file, include);
        if (target.empty()) continue;
        const Place to = placeOf(target);
        if (to.floor > from.floor) {
            out.push_back({file, lineNumber, include,
                           std::string("a file of ") + nameOf(from.floor) + " includes a header of " + nameOf(to.floor)});
        } else if (from.floor == Floor::Screens && to.floor == Floor::Screens && from.family != to.family &&
                   !to.family.empty()) {
            if (from.family.empty()) {
                if (file != kScreenTable)
                    out.push_back({file, lineNumber, include,
                                   "the shared screen plumbing includes the family " + to.family});
            } else if (!crossFamilyAllowed(from.family, include)) {
                out.push_back({file, lineNumber, include,
                               "the family " + from.family + " includes the family " + to.family +
                                   " at a place the check does not list"});
            }
        }
    }
}

}  // namespace

Place placeOf(const std::string& path) {
    if (startsWith(path, "engine/")) return {Floor::Engine, ""};
    if (startsWith(path, "network/") || startsWith(path, "Classes/CoreFramework/")) return {Floor::Framework, ""};
    if (startsWith(path, "Classes/Data/")) return {Floor::Data, ""};
    for (const char* folder : {"Classes/Shell/", "Classes/Tutorial/", "Classes/Widgets/", "Classes/Lists/"})
        if (startsWith(path, folder)) return {Floor::Shell, ""};
    const std::string scenes = "Classes/Scenes/";
    if (startsWith(path, scenes)) {
        const std::string rest = path.substr(scenes.size());
        const std::size_t slash = rest.find('/');
        return {Floor::Screens, slash == std::string::npos ? "" : rest.substr(0, slash)};
    }
    // Everything else (tools, tests, and a file straight in Classes/ or in a
    // folder of it that is no floor) is above the library.
    return {Floor::Tools, ""};
}

const std::vector<CrossFamilyInclude>& allowedCrossFamilyIncludes() {
    // One line per place where a screen of one family calls a screen of
    // another directly (its header names the call), e.g.
    // {"Battles", "Scenes/Town/MainScene.h"} for the hub's mission badge.
    static const std::vector<CrossFamilyInclude> allowed = {
        // The town's quick battle enters its battle as every battle mode does.
        {"Town", "Scenes/Battles/BattleEntry.h"},
        {"Town", "Scenes/Battles/BattleMessages.h"},
        // The catch sends the battle's catch request.
        {"Pets", "Scenes/Battles/BattleMessages.h"},
        // The dragon land asks for its map's battle with the stage request and
        // enters it as every battle mode does.
        {"Social", "Scenes/Battles/BattleEntry.h"},
        {"Social", "Scenes/Battles/BattleMessages.h"},
        // The team lobby calls for team mates with the chat line.
        {"Battles", "Scenes/Social/SocialMessages.h"},
        // The town's welfare badge follows the welfare panel's rule.
        {"Town", "Scenes/Social/OnlineScene.h"},
        // The town opens the golden cat and shows its count of paid collects.
        {"Town", "Scenes/Shops/GoldenCatScene.h"},
        // The town slides the friend panel in; the panel gives the town its touches back.
        {"Town", "Scenes/Social/FriendScene.h"},
        // ... and the dragon-ball screen's vigour purchase is the town's refill.
        {"Social", "Scenes/Town/MainScene.h"},
        // The area hub's mission badge bounces as the town's buttons do.
        {"Battles", "Scenes/Town/MainScene.h"},
        // The dragon-ball screen and the activities send the town's records of
        // the requests they share with it.
        {"Social", "Scenes/Town/TownMessages.h"},
        // The refining detail calls for custodians with the chat window's world line.
        {"Pets", "Scenes/Social/SocialMessages.h"},
        // The roulette's vigour refill sends the town's refill record.
        {"Battles", "Scenes/Town/TownMessages.h"},
    };
    return allowed;
}

std::vector<Violation> check(const std::string& rootPath) {
    const fs::path root(rootPath);
    std::vector<std::string> files;
    for (const char* folder : kScanned) {
        std::error_code ignored;
        if (!fs::is_directory(root / folder, ignored)) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file() && isSource(entry.path()))
                files.push_back(fs::relative(entry.path(), root).generic_string());
    }
    std::sort(files.begin(), files.end());
    std::vector<Violation> violations;
    for (const std::string& file : files) checkFile(root, file, violations);
    return violations;
}

std::string describe(const Violation& violation) {
    std::ostringstream out;
    out << violation.file << ":" << violation.line << ": #include \"" << violation.include << "\": " << violation.why;
    return out.str();
}

}  // namespace layering
