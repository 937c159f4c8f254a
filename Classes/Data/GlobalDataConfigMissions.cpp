// Mission, tutorial, feature, cutscene and text records.
#include <cstdlib>

#include "CoreFramework/CFUtils.h"
#include "Data/ConfigCells.h"
#include "Data/GlobalData.h"
#include "engine/core/Director.h"

using namespace configcell;

namespace {

// Corners x1,y1,x2,y2 in a 960 by 640 space whose y axis points down, as a
// rectangle in points with the y axis up.
engine::Rect screenRect(const char* cell) {
    // Filled by corners in the order left, top, right, bottom, with y still counted downwards at
    // this stage.
    float c[4];
    corners(cell, c);
    // The height is brought to the cell's scale, two units to a point, so a window 320 points high
    // gives 640. It is read on every call, so the result follows the window size at that moment.
    const int height = static_cast<int>(engine::Director::getInstance()->getWinSize().height * 2);
    // A rectangle starts at its lower left corner, and with y pointing down the lower edge is
    // c[3], hence height minus c[3]. With a height of 640, the corners 100,40,300,140 give x 50, y
    // (640 - 140) / 2 = 250, width 100 and height 50.
    return engine::Rect(c[0] / 2, (static_cast<float>(height) - c[3]) / 2, (c[2] - c[0]) / 2, (c[3] - c[1]) / 2);
}

}  // namespace

GLOBAL_MISSION_INFO GlobalData::getMissionInfo(std::uint32_t missionId) const {
    GLOBAL_MISSION_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_MISSION, missionId);
    // An unknown id is no error: the caller gets a record that no column has touched.
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.MissionID = row->getUInt("MissionID");
    copyText(info.MissionName, row->text("MissionName"));
    info.NextMission = uintList(row->text("NextMission"));
    info.WannaDo = row->getInt("WannaDo");
    info.ForWanna = row->getUInt("ForWanna");
    info.WannaNumber = row->getUInt("WannaNumber");
    info.CompleteTo = row->getUInt("CompleteTo");
    // An amount below 0 is per main-city level, at the time of reading.
    const std::vector<std::string> items = pieces(row->text("Rewardtype"));
    const std::vector<std::string> amounts = pieces(row->text("ForReward"));
    // Item i belongs to amount i, and the item list alone sets how many rewards there are. Surplus
    // amounts are dropped, and amounts are fetched through pieceAt because that list may be the
    // shorter one.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::int32_t amount = engine::parseInt32(pieceAt(amounts, i));
        // An amount of 200 stays 200, while -200 at main-city level 7 becomes 200 * 7 = 1400.
        // llabs works on a wider type, so even the lowest 32-bit value has a magnitude it can
        // return.
        const std::uint32_t count = amount >= 0 ? static_cast<std::uint32_t>(amount)
                                                : static_cast<std::uint32_t>(std::llabs(amount)) * getMainCityLevel();
        info.Rewards.push_back({static_cast<std::uint32_t>(engine::parseInt32(items[i])), count});
    }
    info.ActManual = uintList(row->text("ActManual"));
    copyText(info.Overview, row->text("Overview"));
    info.JumpTo = row->getUInt("JumpTo");
    info.BlackScreen = row->getUInt("BlackScreen");
    const char* movie = row->text("DoneMovie");
    // The whole text is compared, so just a cell reading exactly 0 counts as having no movie and
    // leaves DoneMovie unfilled. Any other text goes to the list parser.
    if (std::string_view(movie) != "0") info.DoneMovie = uintList(movie);
    info.MovieTriBackground = row->getInt("MovieTriBackground");
    return info;
}

GLOBAL_MANUAL_INFO GlobalData::getManualInfo(std::uint32_t stepId) const {
    GLOBAL_MANUAL_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_MANUAL, stepId);
    if (!row) return info;
    info.ID = row->getUInt("ID");
    copyText(info.Name, row->text("Name"));
    info.Type = row->getUInt("Type");
    copyText(info.Stage, row->text("Stage"));
    info.Button = row->getInt("Button");
    copyText(info.Text, row->text("Text"));
    copyText(info.Resource, row->text("Resource"));
    // Any nonzero number turns the flag on, not just 1.
    info.Save = row->getInt("Save") != 0;
    info.FlashType = row->getInt("FlashType");
    return info;
}

GLOBAL_FORCE_MANUAL_INFO GlobalData::getForceManualInfo(std::uint32_t blackId) const {
    GLOBAL_FORCE_MANUAL_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_BLACKS, blackId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.BlackID = row->getUInt("BlackID");
    info.forUI = row->getUInt("forUI");
    copyText(info.Effect, row->text("Effect"));
    // Both rectangles are converted with the window height of this call, so a record kept across a
    // change of window size would hold outdated positions.
    info.TargetPos = screenRect(row->text("TargetPos"));
    info.Diapos = screenRect(row->text("Diapos"));
    info.DiaDirection = row->getUInt("DiaDirection");
    copyText(info.BlackDia, row->text("BlackDia"));
    // The steps are parsed as signed numbers and then converted, so a cell value of -1 would
    // arrive as 4294967295.
    for (std::int32_t step : intList(row->text("EnterManual"))) info.EnterManual.push_back(static_cast<std::uint32_t>(step));
    return info;
}

GLOBAL_SYSOPEN_INFO GlobalData::getSystemOpenInfo(std::int32_t featureId) const {
    GLOBAL_SYSOPEN_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_SYSTEMOPEN, featureId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.OpenUI = row->getInt("OpenUI");
    info.DecisionType = row->getInt("DecisionType");
    info.OpenCondition = row->getUInt("OpenCondition");
    return info;
}

GLOBAL_SYSTEMINTRO_INFO GlobalData::getSystemIntroductionInfo(std::uint32_t introId) const {
    GLOBAL_SYSTEMINTRO_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_UIDETAIL, introId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.ID = row->getUInt("ID");
    copyText(info.UiName, row->text("UiName"));
    multiLine(info.overview, row->text("overview"));
    return info;
}

GLOBAL_MOVIE_INFO GlobalData::getMovieInfo(std::uint32_t frameId) const {
    GLOBAL_MOVIE_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_MOVIE, frameId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.MovieID = row->getUInt("MovieID");
    copyText(info.Background, row->text("Background"));
    copyText(info.InsertIcon, row->text("InsertIcon"));
    multiLine(info.Narrator, row->text("Narrator"));
    info.MaskType = row->getInt("MaskType");
    info.Scale = row->getInt("Scale");
    info.LastSecond = row->getInt("LastSecond");
    // The point is stored as commaPoint returns it; the halving and flipping that screenRect does
    // are not applied here.
    info.InsertPosition = commaPoint(row->text("InsertPosition"));
    return info;
}

// Several rows can share one type, so the whole table is walked instead of looking up an id.
// Entries keep the table's order, and a type without rows gives an empty list.
std::vector<GLOBAL_SECRETARY_INFO> GlobalData::getSecretaryInfoList(std::uint32_t secretaryType) const {
    std::vector<GLOBAL_SECRETARY_INFO> entries;
    for (const ConfigRow* row : *getSecretaryTable()) {
        // The type is the id without its last three digits: JumpID 3012 / 1000 is 3, so ids 3000
        // to 3999 belong to type 3.
        if (row->getUInt("JumpID") / 1000 != secretaryType) continue;
        GLOBAL_SECRETARY_INFO info;
        info.No = row->getUInt("No.");
        info.JumpID = row->getUInt("JumpID");
        info.Jumpto = row->getUInt("Jumpto");
        info.OpenUI = row->getUInt("OpenUI");
        copyText(info.JumpName, row->text("JumpName"));
        entries.push_back(info);
    }
    return entries;
}

engine::String* GlobalData::getRandomName() const {
    // Both lists hold pointers into the rows' text, not copies, so that text must stay in place
    // until the joined string is built at the end.
    std::vector<const char*> family;
    std::vector<const char*> given;
    for (const ConfigRow* row : selectFromTable(getRandomNameTable(), "tpye", "1")) family.push_back(row->text("name"));
    // Kinds 2 and 3 are pooled in one list, so a single draw covers both.
    for (const char* kind : {"2", "3"})
        for (const ConfigRow* row : selectFromTable(getRandomNameTable(), "tpye", kind)) given.push_back(row->text("name"));
    // Without names of both kinds there is nothing to draw from.
    if (family.empty() || given.empty()) return engine::String::create();
    // The two draws are independent, so any family text can meet any given text. The results index
    // the vectors directly, which is why empty lists are turned away first.
    const int i = coreframework::CFUtils::getRandom(0, static_cast<int>(family.size()));
    const int j = coreframework::CFUtils::getRandom(0, static_cast<int>(given.size()));
    // The first part is made a std::string because two plain character pointers cannot be joined
    // with +.
    return engine::String::create(std::string(family[static_cast<std::size_t>(i)]) + given[static_cast<std::size_t>(j)]);
}

const char* GlobalData::getFormatString(std::uint32_t formatId) const {
    // The table is searched by column text, so the id is first written out in decimal: 12 becomes
    // "12".
    const ConfigRow* row = selectOneFormTable(getFormatStringTable(), "ID", engine::formatString("%u", formatId));
    // Callers must be ready for null, which is what an id without a row returns.
    return row ? row->find("Format") : nullptr;
}
