// Costs, capacities and unlocks: what a screen checks before it asks the
// server. Pure computations on the player's state and the tables.

#include <algorithm>
#include <cmath>

#include "Data/GlobalData.h"
#include "Data/RuleArithmetic.h"

namespace {

// Answer of getMapUnlocked and getDragonLandMapUnlocked when there is no map. getMapUnlocked also
// starts its search for the smallest map from it, so it must stay above kMainLineMapLast.
constexpr std::uint32_t kNoMap = 99999;
constexpr std::uint32_t kMainLineMapFirst = 10000;
constexpr std::uint32_t kMainLineMapLast = 19999;
constexpr std::uint32_t kDragonLandMapFirst = 40000;
constexpr std::uint32_t kDragonLandMapLast = 49999;
// isSystemOpen finds the current main-line mission by this ID range.
constexpr std::uint32_t kMainLineMissionFirst = 100000;
constexpr std::uint32_t kMainLineMissionLast = 199999;

// Both ends belong to the range: within(20, 1, 20) is true, within(0, 1, 20) is false.
bool within(std::uint32_t value, std::uint32_t first, std::uint32_t last) { return value >= first && value <= last; }

// The keys of a table's rows, in table order.
template <class Visit>
void forEachKey(const ConfigTable* table, std::string_view keyColumn, Visit visit) {
    // Visits one key per row. The pointer is dereferenced unchecked, so the table must exist; an
    // empty table simply makes no visits.
    for (const ConfigRow* row : *table) visit(row->getUInt(keyColumn));
}

template <class Record, class Match>
int countIf(const std::vector<Record>& list, Match match) {
    // The library count is narrowed to int, so callers can add signed amounts to it.
    return static_cast<int>(std::count_if(list.begin(), list.end(), match));
}

}  // namespace

// ----------------------------------------------------------------- features

bool GlobalData::isSystemOpen(GLOBAL_SYSTEM_OPEN_TYPE type) const {
    // A feature without a row reads as decision type 1: open.
    const GLOBAL_SYSOPEN_INFO rule = getSystemOpenInfo(type);
    // What the condition is compared with depends on the decision type: main-line progress, a
    // building value, a mission ID or the VIP level.
    const std::uint32_t c = rule.OpenCondition;
    switch (rule.DecisionType) {
        case 1:
            return true;
        case 2:
            // Inclusive: the feature opens as soon as progress reaches the condition.
            return c <= m_avatarInfo.mainLineProgress;
        case 3: {
            // A building value: open once that building reaches it.
            const std::uint32_t values[] = {m_buildingInfo.mainCity, m_buildingInfo.trainingHouse,
                                            m_buildingInfo.petRoom,  m_buildingInfo.warehouse,
                                            m_buildingInfo.techRoom, m_buildingInfo.refiningHouse};
            // The millions of a building value are its type, which picks the entry of values, so
            // the array order must follow the type numbers. Condition 2001005 gives building 2,
            // the training house, and opens once its value is at least 2001005. The range test
            // comes first because it guards the index: type 0 or 7 would read outside the array.
            const std::uint32_t building = c / 1000000;
            return building >= 1 && building <= 6 && c <= values[building - 1];
        }
        case 4: {
            // Against the current main-line mission (else the last one).
            SMissionInfo current{};
            // The first main-line mission in list order counts as the current one.
            auto mainLine = std::find_if(m_missionList.begin(), m_missionList.end(), [](const SMissionInfo& m) {
                return within(m.missionId, kMainLineMissionFirst, kMainLineMissionLast);
            });
            if (mainLine != m_missionList.end()) {
                current = *mainLine;
            } else if (!m_missionList.empty()) {
                current = m_missionList.back();
            }
            // Mission IDs are taken to rise with progress, so a condition below the current ID is
            // already behind the player. For condition 100010 the feature is open at mission
            // 100011, and at 100010 itself only in state 2.
            return c < current.missionId || (c == current.missionId && current.state == 2);
        }
        case 5:
            // The comparison is strict, unlike the one for progress: condition 3 opens the feature
            // at VIP level 4.
            return c < m_accountInfo.vipLevel;
        default:
            // A decision type without a case keeps the feature closed.
            return false;
    }
}

// ------------------------------------------------------------------ prices

std::uint32_t GlobalData::getTimeID(GLOBAL_TIMES_TYPE type, std::uint32_t uses) const {
    // The rows are collected first because findTimeID has to look up a neighbour by ID. It then
    // needs neither the table nor the player's state.
    std::vector<GLOBAL_TIMES_INFO> rows;
    forEachKey(getTimesTable(), "TimesID", [&](std::uint32_t id) { rows.push_back(getTimesInfo(id)); });
    return findTimeID(rows, type, uses);
}

std::uint32_t GlobalData::findTimeID(const std::vector<GLOBAL_TIMES_INFO>& rows, GLOBAL_TIMES_TYPE type,
                                     std::uint32_t uses) {
    // A row's "Time" is the last use its price applies to; past the last row
    // of the kind, the last row's price holds.
    const std::uint64_t use = std::uint64_t{uses} + 1;
    // Widened to signed 64 bits so that the digit taken from an ID compares with the enum value
    // without a sign conversion.
    const std::int64_t kind = type;
    auto exists = [&](std::uint32_t id) {
        return std::any_of(rows.begin(), rows.end(), [id](const GLOBAL_TIMES_INFO& row) { return row.TimesID == id; });
    };
    std::uint32_t result = 0;
    for (const GLOBAL_TIMES_INFO& row : rows) {
        const std::uint32_t id = row.TimesID;
        // The ten-thousands digit of an ID is its kind: 30002 / 10000 % 10 is 3. An ID of 0 marks
        // a row that was not found.
        if (id == 0 || static_cast<std::int64_t>(id / 10000 % 10) != kind) continue;
        // There is no early exit and a later match overwrites an earlier one, so the rows of a
        // kind need rising Time values and consecutive IDs. With Times 1, 6 and 21, the third use
        // passes row 1, which points to row 2; row 2 reaches further than 3 and changes nothing,
        // so row 2 is the answer.
        if (row.Time == use) {
            result = id;
        } else if (row.Time < use) {
            // A row already used up hands over to the next ID. For the last row of a kind that ID
            // does not exist, and the result set by the row before it stays. The test against 0
            // catches the wrap of the highest 32-bit ID.
            if (id + 1 != 0 && exists(id + 1)) result = id + 1;
        }
    }
    // Still 0 when no row set a result; callers can take it as "no price row".
    return result;
}

// The level band gives the base of the ID and the purchase tier its last digit. Level 45 and
// purchase 8 give 161000 + 3 = 161003. Purchases count from 1, and a level of 0 or above 80 leaves
// the base at 0.
std::uint32_t GlobalData::getBuyVigourTimeID(std::uint32_t level, std::uint32_t purchase) {
    std::uint32_t base = 0;
    if (within(level, 1, 20)) {
        base = 101000;
    } else if (within(level, 21, 40)) {
        base = 151000;
    } else if (within(level, 41, 50)) {
        base = 161000;
    } else if (within(level, 51, 60)) {
        base = 171000;
    } else if (within(level, 61, 70)) {
        base = 181000;
    } else if (within(level, 71, 80)) {
        base = 191000;
    }
    // The same tiers as in getBuyVigourCost: 1, 2 to 6, 7 to 21 and 22 to 46. Change both
    // together, or the table price and the fallback price will switch at different purchases.
    // Beyond 46 the step is 0.
    std::uint32_t step = 0;
    if (purchase == 1) {
        step = 1;
    } else if (within(purchase, 2, 6)) {
        step = 2;
    } else if (within(purchase, 7, 21)) {
        step = 3;
    } else if (within(purchase, 22, 46)) {
        step = 4;
    }
    return base + step;
}

// The built-in price of the n-th purchase, used when the table has no row for it. It is 0 for n =
// 0 and from 47 on.
std::uint32_t GlobalData::getBuyVigourCost(std::uint32_t n) {
    if (n == 1) return 20;
    if (within(n, 2, 6)) return 40;
    if (within(n, 7, 21)) return 80;
    if (within(n, 22, 46)) return 200;
    return 0;
}

std::uint32_t GlobalData::getBuyVigourPrice() const {
    // The price is for the purchase about to be made: after six purchases, next is 7, the first of
    // the third tier.
    const std::uint32_t next = m_avatarInfo.vigourPurchases + 1u;
    const GLOBAL_TIMES_INFO row = getTimesInfo(getBuyVigourTimeID(getMainCityLevel(), next));
    // A TimesID of 0 means that the row is missing. Only then does the built-in price apply;
    // otherwise the price is the sum of both value columns.
    if (row.TimesID != 0) return row.T_Value1 + row.T_Value2;
    return getBuyVigourCost(next);
}

std::uint32_t GlobalData::getSkillStudyCost(std::uint32_t skillId, std::uint32_t level) const {
    // Quality counts from 0, hence the + 1, which keeps the lowest quality from being free.
    // Quality 2 at level 10 costs 3 * 10 * 200 = 6000.
    return (getSkillInfo(skillId).Qual + 1) * level * 200;
}

std::uint32_t GlobalData::getPetSlotOpenCostGold() const { return getPetSlotOpenCostGold(m_avatarInfo.petSlotsBought); }

// The argument is the number of slots already bought, so case 0 prices the first one. All eight
// together cost 2650. From eight on the result is 0, which means there is no price, so callers
// must not read it as a free slot.
std::uint32_t GlobalData::getPetSlotOpenCostGold(std::uint32_t slotsBought) {
    switch (slotsBought) {
        case 0:
            return 50;
        case 1:
            return 100;
        case 2:
        case 3:
            return 200;
        case 4:
            return 300;
        case 5:
        case 6:
            return 500;
        case 7:
            return 800;
        default:
            return 0;
    }
}

// -------------------------------------------------------------- capacities

std::uint32_t GlobalData::getNPCSlotNum() const {
    // The room's row gives the basic slots and purchases come on top, so upgrading the building
    // keeps the bought ones.
    return getBuildingInfo(m_buildingInfo.petRoom).Npc_Store_Max + m_avatarInfo.petSlotsBought;
}

// At least as many pets as slots counts as full, so a list longer than the capacity is full too.
bool GlobalData::isNPCFull() const { return m_npcList.size() >= getNPCSlotNum(); }

// Built like getNPCSlotNum: the warehouse row's cells plus those bought.
std::uint32_t GlobalData::getBackpackNum() const {
    return getBuildingInfo(m_buildingInfo.warehouse).BackpackLattice + m_avatarInfo.bagCellsBought;
}

std::uint32_t GlobalData::getBackpackItemNum() const {
    // The item list also holds worn items and fate stones. Only positions in the bag range take up
    // a bag cell.
    return static_cast<std::uint32_t>(
        countIf(m_itemList, [](const SItemInfoToClient& item) { return within(item.position, kBagFirst, kBagLast); }));
}

// Each added item is counted as one cell. With 40 cells and 38 items, a count of 2 fits and 3 does
// not. The sum is signed and 64 bits wide so that a negative count works too; it stops at 0.
bool GlobalData::checkBackpackCanAdd(int count) const {
    // Every free cell can take an item, the last one too.
    const std::int64_t after = std::max<std::int64_t>(0, std::int64_t{getBackpackItemNum()} + count);
    return after <= std::int64_t{getBackpackNum()};
}

// The fate bag has a fixed size, the length of its position range, and no bought cells. Stones in
// the fate slots lie outside that range and are not counted.
bool GlobalData::checkAlchemFragmentCanAdd(int count) const {
    const int stones = countIf(
        m_itemList, [](const SItemInfoToClient& item) { return within(item.position, kFateBagFirst, kFateBagLast); });
    return std::int64_t{stones} + count <= kFateBagLast - kFateBagFirst + 1;
}

int GlobalData::getOpenBackpackCost() const {
    const std::uint32_t bought = m_avatarInfo.bagCellsBought;
    // The limit on bought cells belongs to the warehouse level, so a higher level can allow
    // further purchases.
    const GLOBAL_BUILDING_DETAIL_INFO warehouse =
        getBuildingDetailInfo(BUILDING_TYPE_WAREHOUSE, static_cast<std::uint16_t>(getWarehouseLevel()));
    // -1 means that no further cell can be bought at this level, which is why the result is
    // signed. Having bought exactly the limit already gives -1.
    if (bought >= warehouse.BackpackLattice_Buy) return -1;
    return static_cast<int>(getOpenBackpackCostGold(bought));
}

std::uint32_t GlobalData::getOpenBackpackCostGold(std::uint32_t bought) {
    // The price doubles from 2 to 32 over the first five cells, then stays at 32. The test also
    // keeps the shift count small: shifting by 32 or more would be undefined.
    return bought <= 4 ? 1u << (bought + 1) : 32;
}

// ----------------------------------------------------- experience and costs

std::uint32_t GlobalData::getItemLevelupCost(const GLOBAL_ITEM_DETAIL_INFO& item) const {
    // The level's coefficient scales the item's own base price. The row is that of the item's
    // current level.
    return getStrentheningInfo(item.strengthenLevel).Str_Req_coin_coef * item.str_Req_coin;
}

std::uint32_t GlobalData::getStrengthenRate(const GLOBAL_STRENGENING_INFO& level, std::uint32_t quality,
                                            std::uint32_t luckyValue) {
    const std::vector<std::uint32_t>& values = level.Strenthen_Rate_Cheat;
    // Qualities count from 1, the list from 0. A quality of 0 or beyond the list gives an entry of
    // 0, so only the lucky value counts.
    const std::uint32_t entry = quality >= 1 && quality <= values.size() ? values[quality - 1] : 0;
    const auto hundredths = [](std::uint32_t value) {
        // Entries are hundredths of a percent, and each is cut to whole percent before the sum.
        // 2550 and 150 give 25 + 1 = 26, not 27.
        return static_cast<std::uint32_t>(static_cast<float>(value) / 100.f);
    };
    const std::uint32_t rate = hundredths(entry) + hundredths(luckyValue);
    // The shown rate never exceeds 99 percent.
    return rate > 98 ? 99 : rate;
}

std::uint32_t GlobalData::getTrainingExp(std::uint32_t duration) const {
    // A duration of 240 earns the row's full value. The product is taken in 64 bits and before the
    // division: 1000 for a duration of 60 gives 60000 / 240 = 250, while dividing first would give
    // only 240.
    const std::uint64_t perPeriod = getBuildingInfo(m_buildingInfo.trainingHouse).Traning_Exp;
    return rulemath::clampU32(static_cast<std::int64_t>(perPeriod * duration / 240));
}

std::uint32_t GlobalData::getTrainingFastExp(bool paid) const {
    const double perPeriod = getBuildingInfo(m_buildingInfo.trainingHouse).Traning_Exp;
    // A paid run yields 30 percent of a full period, a free one 20 percent, rounded down: a value
    // of 1003 gives 300 or 200.
    return rulemath::clampU32(rulemath::toInt64(std::floor(perPeriod * (paid ? 0.3 : 0.2))));
}

std::uint32_t GlobalData::getNPCLevelupExp(const GLOBAL_NPC_DETAIL_INFO& pet) const {
    // The table gives the cost by level only; quality multiplies it.
    const std::uint32_t cost = getLevelUpInfo(pet.level).Exp_Cost;
    float factor;
    switch (pet.Qual) {
        case 1:
            // Returned before any conversion to float, so large costs of quality 1 stay exact.
            return cost;
        case 2:
            factor = 1.3f;
            break;
        case 3:
            factor = 1.8f;
            break;
        case 4:
            factor = 2.6f;
            break;
        default:
            // A quality outside 1 to 4, such as that of an empty record, costs 0.
            return 0;
    }
    // Rounded up: a cost of 101 at quality 2 is 131.3 and becomes 132.
    return rulemath::clampU32(rulemath::ceilOf(static_cast<float>(cost) * factor));
}

std::uint32_t GlobalData::getLevelReward() const { return getLevelGiftCoupons(m_avatarInfo.levelGiftsTaken); }

std::uint32_t GlobalData::getLevelGiftCoupons(std::uint32_t taken) {
    // Indexed by the number of gifts already taken, so the entry is the next gift. After all five
    // the result is 0.
    static constexpr std::uint32_t kGiftCoupons[] = {10, 20, 50, 80, 100};
    return taken < std::size(kGiftCoupons) ? kGiftCoupons[taken] : 0;
}

std::uint32_t GlobalData::getDailyVigourGift(std::uint32_t vigourCap) {
    // 35 percent of the cap, rounded up: a cap of 150 gives 52.5, so 53.
    return static_cast<std::uint32_t>(std::ceil(0.35 * static_cast<double>(vigourCap)));
}

// ----------------------------------------------------------------- unlocks

std::uint32_t GlobalData::getMapUnlocked() const {
    const std::uint32_t passed = m_avatarInfo.mainLineProgress;
    std::uint32_t next = kNoMap;
    forEachKey(getMapTable(), "Maptype", [&](std::uint32_t map) {
        // Keeps the smallest main-line map above the player's progress, so the order of the rows
        // does not matter. With progress 10001 and maps up to 10003, the answer is 10002.
        if (within(map, kMainLineMapFirst, kMainLineMapLast) && map > passed && map < next) next = map;
    });
    return next;
}

std::uint32_t GlobalData::getAreaUnlocked() const {
    const std::uint32_t map = getMapUnlocked();
    std::uint32_t area = 0;
    for (const ConfigRow* row : *getAreaTable()) {
        const GLOBAL_AREA_INFO info = getAreaInfo(row->getUInt("AreaID"));
        // Assigned before the test on purpose: if no chapter holds the map, as with kNoMap once
        // everything is passed, the last area of the table remains. An empty table gives 0.
        area = info.AreaID;
        const GLOBAL_PVE_INFO chapter = getPVEInfo(info.PVE);
        // Only the ends of the list are compared, so its maps must be in ascending order. The
        // empty test must come first, since front() and back() need an element.
        if (!chapter.MapList.empty() && map >= chapter.MapList.front() && map <= chapter.MapList.back()) break;
    }
    return area;
}

std::vector<std::uint32_t> GlobalData::getDragonBallMissionID() const {
    std::vector<std::uint32_t> ids;
    forEachKey(getDragonBallTable(), "ProjectID", [&](std::uint32_t id) { ids.push_back(id); });
    return ids;
}

std::vector<std::uint32_t> GlobalData::getDragonLandMapID() const {
    std::vector<std::uint32_t> ids;
    forEachKey(getMapTable(), "Maptype", [&](std::uint32_t map) {
        // The map table holds several kinds of map; the ID range picks these, in table order.
        if (within(map, kDragonLandMapFirst, kDragonLandMapLast)) ids.push_back(map);
    });
    return ids;
}

std::uint32_t GlobalData::getDragonLandMapUnlocked() const {
    const std::uint32_t map = m_avatarInfo.dragonLandMap;
    // The stored map itself is the answer, not the one after it. It must lie in the range and also
    // have a row, which the comparison of Maptype checks.
    if (!within(map, kDragonLandMapFirst, kDragonLandMapLast)) return kNoMap;
    return getMapInfo(map).Maptype == map ? map : kNoMap;
}

// -------------------------------------------------------------------- gold

std::uint64_t GlobalData::getTotalGlod() const {
    // One operand is widened before the addition, so two large 32-bit amounts cannot wrap.
    return std::uint64_t{m_accountInfo.giftGold} + m_accountInfo.boughtGold;
}

std::uint32_t GlobalData::getAvatarCDGoldCost() const {
    // One gold per started minute of the arena cooldown.
    return rulemath::clampU32(rulemath::ceilOf(static_cast<float>(m_avatarCDInfo.arenaCooldown) / 60.f));
}

std::uint32_t GlobalData::getCollectCDGoldCost(std::uint32_t seconds) {
    // Started minutes are charged in full: 0 seconds cost 0, 60 cost 1 and 61 cost 2.
    return rulemath::clampU32(rulemath::ceilOf(static_cast<float>(seconds) / 60.f));
}

// With 17 challenges left the cost is 400 - 340 = 60. The sum is signed, so more than 20 left goes
// below zero and is clamped instead of wrapping to a huge price.
std::uint32_t GlobalData::getAvatarNumGoldCost() const {
    // 20 gold for each challenge missing from 20; nothing when none is missing.
    return rulemath::clampU32(400 - 20 * std::int64_t{m_avatarInfo.arenaChallengesLeft});
}

bool GlobalData::isRewardItem(std::uint32_t itemId) {
    // Single IDs, not a range: 99000002 gives false.
    return itemId == 98000001 || itemId == 99000000 || itemId == 99000001 || itemId == 99000003;
}

// ------------------------------------------------------------------ badges

int GlobalData::checkAvailableMission() const {
    // Only state 1 counts. State 2, which isSystemOpen accepts for the current mission, does not.
    return countIf(m_missionList, [](const SMissionInfo& m) { return m.state == 1; });
}

int GlobalData::checkNewMail() const {
    // Any value other than 1 counts as unread.
    return countIf(m_mailList, [](const SMailInfoToClent& m) { return m.read != 1; });
}

bool GlobalData::checkAvailableActivity() const {
    return std::any_of(m_activityList.begin(), m_activityList.end(),
                       [](const SSpecialInfoToClient& a) { return a.state == 1; });
}

int GlobalData::getItemNum(std::uint32_t itemType) const {
    // Counts records in the whole list, worn items and fate stones included; getBackpackItemNum
    // looks at the bag only.
    return countIf(m_itemList, [itemType](const SItemInfoToClient& item) { return item.itemType == itemType; });
}

std::vector<GLOBAL_FOMULA_INFO> GlobalData::getFomulaList(std::uint32_t low, std::uint32_t high) const {
    std::vector<GLOBAL_FOMULA_INFO> formulas;
    forEachKey(getFomulaTable(), "FormulaID", [&](std::uint32_t id) {
        GLOBAL_FOMULA_INFO formula = getFomulaInfo(id);
        // The lower bound is included and the upper one is not, so adjoining bands share no
        // formula: level 5 belongs to the band 5 to 9, not to 1 to 5. The record is moved only
        // after its last use.
        if (formula.Rdroom_Lv_Req >= low && formula.Rdroom_Lv_Req < high) formulas.push_back(std::move(formula));
    });
    return formulas;
}
