// Operation event, reward, world-boss, resource-war, dragon-ball and arena records.
#include <array>
#include <cstring>

#include "CoreFramework/CFDate.h"
#include "Data/ConfigCells.h"
#include "Data/GlobalData.h"
#include "engine/base/String.h"

using namespace configcell;

namespace {

// Parallel lists of items and amounts, one entry per item piece (a missing
// amount reads as 0).
std::vector<GLOBAL_ITEM_REWARD> rewards(const char* itemCell, const char* amountCell) {
    // The item list sets the length and surplus amounts are ignored: items 5 and 6 with the single
    // amount 10 give {5, 10} and {6, 0}.
    std::vector<GLOBAL_ITEM_REWARD> out;
    const std::vector<std::string> items = pieces(itemCell);
    const std::vector<std::string> amounts = pieces(amountCell);
    for (std::size_t i = 0; i < items.size(); ++i)
        out.push_back({static_cast<std::uint32_t>(engine::parseInt32(items[i])),
                       static_cast<std::uint32_t>(engine::parseInt32(pieceAt(amounts, i)))});
    return out;
}

// The six numbers of a game time (missing ones 0).
std::array<std::uint32_t, 6> gameTimeFields(const std::string& text) {
    // Pieces past the sixth are ignored. A negative piece wraps when cast to unsigned, yet adding
    // it to another field still subtracts, since the sum wraps back.
    const std::vector<std::string> parts = engine::splitString(text, ':');
    std::array<std::uint32_t, 6> fields{};
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = static_cast<std::uint32_t>(engine::parseInt32(pieceAt(parts, i)));
    return fields;
}

// "每周" with the days of "Opendaybyweek", then the hour and minute of a game
// time; "" when the time is not six pieces.
std::string openingText(const char* days, const char* time) {
    const std::vector<std::string> parts = engine::splitString(time, ':');
    // Stricter than gameTimeFields, which fills in missing pieces: any other count gives no text
    // at all.
    if (parts.size() != 6) return std::string();
    // Indexed by day number, 0 for Sunday to 6 for Saturday; each entry carries its own separator.
    static const char* const kDays[7] = {"日 ", "一, ", "二, ", "三, ", "四 ", "五 ", "六 "};
    std::string text = "每周";
    // Days appear in the order of the cell, and numbers outside 0 to 6 are skipped because they
    // would index past the table.
    for (std::int32_t day : intList(days))
        if (day >= 0 && day <= 6) text += kDays[day];
    // Pieces 3 and 4 are hour and minute, padded to two digits: days 1 and 3 with 0:0:0:9:5:0 give
    // "每周一, 三, 09:05".
    return engine::formatString("%s%.2u:%.2u", text.c_str(), static_cast<unsigned>(engine::parseInt32(parts[3])),
                                static_cast<unsigned>(engine::parseInt32(parts[4])));
}

}  // namespace

GLOBAL_OPERATION_INFO GlobalData::getOperationInfo(std::uint32_t operationId) const {
    GLOBAL_OPERATION_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_OPERATION, operationId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.OperationID = row->getUInt("OperationID");
    // Zero entries are dropped, so an empty list means that the operation has no requirement.
    for (std::uint32_t requirement : uintList(row->text("OperReq")))
        if (requirement != 0) info.OperReq.push_back(requirement);
    info.Rewards = rewards(row->text("Rewardtype"), row->text("ForReward"));
    copyText(info.OperName, row->text("OperName"));
    info.Timetype = row->getUInt("Timetype");
    copyText(info.RewardOverview, row->text("RewardOverview"));
    copyText(info.OpenMoment, row->text("OpenMoment"));
    copyText(info.EndMoment, row->text("EndMoment"));
    copyText(info.OperInterview, row->text("OperInterview"));
    return info;
}

// Depending on timeType, the six numbers are either a calendar date or an offset from the server's
// opening time. The result is null for an unknown type, or for an offset while the opening time
// has not arrived, so callers must check it.
coreframework::CFDate* GlobalData::getDateFromGameTime(const char* gameTime, std::uint32_t timeType) const {
    // A null text is replaced before the call because std::string cannot be built from a null
    // pointer.
    const std::array<std::uint32_t, 6> t = gameTimeFields(gameTime ? gameTime : "");
    switch (timeType) {
        case OPERATION_TIME_ABSOLUTE:
        case OPERATION_TIME_ABSOLUTE_B:
            // Years are stored relative to 2000, so 13 becomes 2013.
            return coreframework::CFDate::create(t[0] + 2000, t[1], t[2], t[3], t[4], t[5]);
        case OPERATION_TIME_FROM_SERVER_OPENING: {
            // The opening time comes with the character (push 21,74); before it there is no base.
            const engine::ByteBuffer* opening = getOpenServerTimer();
            if (!opening) return nullptr;
            // The buffer need not end in a zero byte: the text stops at the first one or at the
            // buffer's length, whichever comes first.
            const std::string text(reinterpret_cast<const char*>(opening->bytes()),
                                   ::strnlen(reinterpret_cast<const char*>(opening->bytes()), opening->length()));
            const std::array<std::uint32_t, 6> o = gameTimeFields(text);
            // Fields are added pairwise and 2000 only once, as both years count from it. Nothing
            // is carried here: opening day 30 plus an offset of 3 days passes day 33 to CFDate.
            return coreframework::CFDate::create(t[0] + 2000 + o[0], t[1] + o[1], t[2] + o[2], t[3] + o[3], t[4] + o[4],
                                                 t[5] + o[5]);
        }
        default:
            return nullptr;
    }
}

GLOBAL_SIGNAWARD_INFO GlobalData::getSignAwardInfo(std::uint32_t signRewardId) const {
    GLOBAL_SIGNAWARD_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_SIGNAWARD, signRewardId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.SignRewardID = row->getUInt("SignRewardID");
    info.DaysReq = row->getUInt("DaysReq");
    info.RewardType = row->getUInt("RewardType");
    info.ForReward = row->getUInt("ForReward");
    info.NextReward = row->getUInt("NextReward");
    return info;
}

GLOBAL_ONLINEAWARD_INFO GlobalData::getOnlineAwardInfo(std::uint32_t awardId) const {
    GLOBAL_ONLINEAWARD_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_ONLINEAWARD, awardId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.AwardID = row->getUInt("AwardID");
    info.Lastingonline = row->getUInt("Lastingonline");
    // Item and amount cells are paired by position, as for operations.
    info.Rewards = rewards(row->text("Awardtype"), row->text("Foraward"));
    info.NextAward = row->getUInt("NextAward");
    return info;
}

GLOBAL_WORLDBOSS_INFO GlobalData::getWorldBossInfo(std::uint32_t bossType) const {
    GLOBAL_WORLDBOSS_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_WORLDBOSS, bossType);
    if (!row) return info;
    // Set only once a row is found, so a caller can tell a missing boss from a row full of zeros.
    info.Found = true;
    info.ID = row->getUInt("ID");
    info.BossType = row->getUInt("BossType");
    info.NPCType = row->getUInt("NPCType");
    const char* days = row->text("Opendaybyweek");
    // Opening and closing texts share one day list; only the time differs.
    copyText(info.OpenTime, openingText(days, row->text("OpenTime")));
    copyText(info.CloseTime, openingText(days, row->text("CloseTime")));
    info.AttackCoin = row->getUInt("AttackCoin");
    info.AttackSoul = row->getUInt("AttackSoul");
    info.KOCoin = row->getUInt("KOCoin");
    info.AwardItem = uintList(row->text("AwardItem"));
    formatPath(info.MapResource, "MapBackground/%s", row->text("MapResource"));
    return info;
}

GLOBAL_RESOURCESWAR_INFO GlobalData::getResourceWarInfo(std::uint32_t resourceId) const {
    GLOBAL_RESOURCESWAR_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_RESOURCESWAR, resourceId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.ResourcesID = row->getUInt("ResourcesID");
    copyText(info.Name, row->text("Name"));
    info.Qual = row->getUInt("Qual");
    info.Mapto = row->getUInt("Mapto");
    // Read as signed, unlike the other numbers of this record, so a negative cell keeps its sign.
    info.ResourceType = row->getInt("ResourceType");
    info.ProPerM = row->getUInt("ProPerM");
    info.Hoggingtime = row->getUInt("Hoggingtime");
    info.LvMin = row->getUInt("LvMin");
    info.LvMax = row->getUInt("LvMax");
    return info;
}

GLOBAL_DRAGONBALL_INFO GlobalData::getDragonBallInfo(std::uint32_t projectId) const {
    GLOBAL_DRAGONBALL_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_DRAGONBALL, projectId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.ProjectID = row->getUInt("ProjectID");
    copyText(info.ProjectName, row->text("ProjectName"));
    // Signed as well, while WannaNumber beside it is unsigned.
    info.WannaDo = row->getInt("WannaDo");
    info.WannaNumber = row->getUInt("WannaNumber");
    info.ForReward = row->getUInt("ForReward");
    copyText(info.ButtonTxt, row->text("ButtonTxt"));
    info.JumpTo = row->getUInt("JumpTo");
    return info;
}

// Finds the reward bracket for a rank and works out its amounts from the main city level. A rank
// beyond the last bracket gets the default record with no rewards.
GLOBAL_ARENA_INFO GlobalData::getArenaInfo(std::uint32_t rank) const {
    GLOBAL_ARENA_INFO info;
    const ConfigRow* found = nullptr;
    // The first row whose limit reaches the rank wins, so the table must be sorted by rising
    // RankingReq. With limits 1, 10 and 20, rank 12 takes the row for 20.
    for (const ConfigRow* row : *getArenaTable()) {
        if (row->getUInt("RankingReq") >= rank) {
            found = row;
            break;
        }
    }
    if (!found) return info;
    info.No = found->getUInt("No.");
    info.RankingReq = found->getUInt("RankingReq");
    const std::uint32_t formula = found->getUInt("Fuction");
    const std::uint32_t level = getMainCityLevel();
    // Ranks from which each formula counts down; a rank past its base gives 0
    // rather than wrapping round to a huge amount.
    static const std::uint32_t kBases[7] = {0, 0, 41, 101, 201, 401, 601};
    // Indexed by formula number like kBases; entries 0 and 1 are fillers that keep the indexes
    // aligned, since the division is used only for formulas 2 to 6.
    static const std::uint32_t kDivisors[7] = {1, 1, 30, 80, 150, 300, 400};
    for (const GLOBAL_ITEM_REWARD& entry : rewards(found->text("RewardType"), found->text("RewardCoef"))) {
        // For arena rows the amount cell holds a coefficient, so Count is an input here and not
        // yet the reward.
        const std::uint32_t factor = entry.Count;
        std::uint32_t amount = 0;
        // Formula 1 ignores the rank: coefficient 50 at level 20 gives 1000.
        if (formula == 1) {
            amount = factor * level;
        } else if (formula >= 2 && formula <= 6) {
            const std::uint32_t steps = rank < kBases[formula] ? kBases[formula] - rank : 0;
            // Multiplying before dividing keeps the precision of the integer maths. Formula 2,
            // rank 11, factor 10, level 20: 30 * 10 * 20 / 30 = 200. At rank 40 it is 1 * 10 * 20
            // / 30 = 6, where dividing first would give 0.
            amount = steps * factor * level / kDivisors[formula];
        }
        // An entry is added even when its amount is 0, as with an unknown formula, so the list
        // keeps one entry per item in the row.
        info.Rewards.push_back({entry.ItemID, amount});
    }
    return info;
}
