/*
 * Reads a development world from a plist and a set of config tables, checks one against the other,
 * then answers lookups on the result and builds new characters from it. Loading runs in a fixed
 * order: the tables come first, then the rules, then the sections of the plist, because later
 * sections are checked against ids, words and names that earlier steps stored. A single error
 * string is shared by the readers; it holds the first failure and doubles as the flag that stops
 * the loops. Members are filled while reading, so a load that fails partway leaves a mixed state
 * behind. After a successful load the lookups answer an unknown id with null or 0, and the
 * pointers they return lead into the members, so another load invalidates them.
 */
#include "devserver/DevWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

#include "Data/ConfigCells.h"
#include "Data/ConfigTable.h"
#include "Data/GlobalData.h"
#include "engine/base/Array.h"
#include "engine/base/String.h"
#include "engine/io/Plist.h"

namespace devserver {

namespace {

// Counted in bytes, not characters, so a name in Chinese reaches it after eight characters of
// three bytes. The error text in loadFromText spells the number out and has to change along with
// it.
constexpr std::size_t kServerNameMaxBytes = 24;
constexpr std::size_t kCharacterNameMaxBytes = 36;  // a 37-byte field with its terminator
constexpr int kCharacterNameMaxUnits = 12;          // six Chinese characters or twelve letters
// The bag and the fate-stone bag adjoin in one numbering: the item at index 95 gets position 195
// and the first fate stone gets 196. Raising kBagCells without moving the second range would give
// two items the same position.
constexpr std::uint16_t kFirstBagPosition = 100;
constexpr std::size_t kBagCells = 96;  // positions 100 to 195
constexpr std::uint16_t kFirstFateBagPosition = 196;
constexpr std::size_t kFateBagCells = 20;  // positions 196 to 215
// The Subtype in itemtype.txt that an item must have to be accepted in the world's FateStones
// list.
constexpr std::uint32_t kFateStoneSubtype = 10;
// Both mission ranges include their ends. An id outside the two gets kind 0 from missionKind, and
// the DailyMissions list refuses anything outside the daily range.
constexpr std::uint32_t kFirstMainLineMission = 100000;
constexpr std::uint32_t kLastMainLineMission = 199999;
constexpr std::uint32_t kFirstDailyMission = 200000;
constexpr std::uint32_t kLastDailyMission = 299999;
constexpr std::uint8_t kKindMainLine = 1;
constexpr std::uint8_t kKindDaily = 3;
// The state given to a new character when the world says the fruit is not ripe; the ripe state is
// 0, so the two must stay different.
constexpr std::uint8_t kFruitNotRipe = 1;
// A building's table id is type * 1000000 + 1000 + level, with types from 1 to this number.
// newCharacter writes the six values out one by one, so a seventh type needs a line there as well.
constexpr int kBuildingTypes = 6;
// The one TalismanGift value that needs no row in onlineaward.txt. It is also the largest value
// the byte in the avatar record can hold.
constexpr std::uint32_t kNoTalismanGift = 255;
constexpr std::uint32_t kFirstCurrencyItem = 98000000;  // and above: currencies, never in the bag
// Npcs of this series are the main characters. The spare pets, the arena line-ups and the pets on
// sale refuse them.
constexpr std::uint32_t kHeroSeries = 10;
constexpr std::size_t kMostPets = 99;  // keys 1 to 99 besides the main character's 0
// Marks a trade offer's good as a pet instead of an item: npc type 5 is stored as 0x80000005. Item
// and pet share one 32-bit number this way, so an npc type that already uses the top bit cannot be
// offered.
constexpr std::uint32_t kPetBit = 0x80000000u;
// The division gives 2147483 seconds, which is 2147483000 ms and still below 2147483647. One
// second more would pass the signed 32-bit limit.
constexpr std::int64_t kMostSaleSeconds = 0x7fffffff / 1000;  // a running sale's ms fit the record
// The default for DragonLandMap. It goes through the same check as a value from the world, so
// map.txt must hold it unless the world names another map or 0.
constexpr std::uint32_t kFirstDragonLandMap = 40001;
constexpr std::size_t kArenaNameMaxBytes = 36;  // the ladder entry's name field is 37 with its end
// Minutes of online time the 32-bit millisecond counters hold.
constexpr std::int64_t kMostCountedMinutes = 0xffffffffu / 60000u;
constexpr std::size_t kChatTextMaxBytes = 149;  // the chat record's 150-byte field with its terminator
constexpr std::size_t kMailDateMaxBytes = 17;
constexpr std::size_t kMailTextMaxBytes = 240;
constexpr std::uint8_t kLastMailType = 12;
constexpr std::size_t kMaxFriends = 100;
constexpr std::size_t kRefiningNameMaxBytes = 36;  // a name field of 37 bytes with its terminator
constexpr std::size_t kWorldBossNameMaxBytes = 40;  // the damage list's name field of 41 bytes
constexpr std::size_t kRefiningSeats = 8;          // custodians of one refining

// Binary mode keeps the bytes as they are on disk, line ends included. An empty file counts as a
// success with an empty string, so a caller that needs content has to test for that itself, as the
// table loader does.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Typed values of the world file, each checked against its range. A missing
// key keeps the default; a present one of the wrong kind or out of range is
// an error that names it.
class WorldFields {
public:
    // The reader borrows the dictionary and keeps a reference to the caller's error string, so
    // both must outlive it and the dictionary must not be null. Readers built on the same string
    // share their state: one created after a failure starts out not ok.
    WorldFields(const engine::Dictionary* dict, std::string where, std::string& error)
        : m_dict(dict), m_where(std::move(where)), m_error(error) {}

    // The default limits are those of T, so a value that passes the test fits the field. For a
    // byte field 300 is refused, where a bare cast would have turned it into 44. On failure the
    // field keeps the value it had, and callers rely on the shared error to stop.
    template <class T>
    void integer(const char* key, T& out, std::int64_t low = std::numeric_limits<T>::min(),
                 std::int64_t high = static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
        const engine::Ref* object = m_dict->objectForKey(key);
        if (!object) return;
        std::int64_t value = 0;
        if (!toInteger(object, key, value)) return;
        // Compared in 64 bits, before the cast, because after the cast an oversized value could
        // look valid.
        if (value < low || value > high) {
            fail(key, "lies outside " + std::to_string(low) + " to " + std::to_string(high));
            return;
        }
        out = static_cast<T>(value);
    }

    // A list in the world replaces the old content and does not add to it, and an empty array
    // empties it. A missing key leaves the list alone, which is why loadFromText clears
    // m_fateStones before it calls this. If an entry is bad, the entries before it are already in
    // the list, so the result counts only while ok() holds.
    void integers(const char* key, std::vector<std::uint32_t>& out) {
        const engine::Ref* object = m_dict->objectForKey(key);
        if (!object) return;
        const auto* list = dynamic_cast<const engine::Array*>(object);
        if (!list) return fail(key, "is not an array");
        out.clear();
        for (const engine::Ref* item : *list) {
            std::int64_t value = 0;
            if (!toInteger(item, key, value)) return;
            if (value < 0 || value > std::numeric_limits<std::uint32_t>::max())
                return fail(key, "holds a value outside 0 to 4294967295");
            out.push_back(static_cast<std::uint32_t>(value));
        }
    }

    void text(const char* key, std::string& out) {
        const engine::Ref* object = m_dict->objectForKey(key);
        if (!object) return;
        const auto* s = dynamic_cast<const engine::String*>(object);
        if (!s) return fail(key, "is not a string");
        out = s->getString();
    }

    // Takes a plist boolean and nothing else; an integer 1 is reported as an error and does not
    // count as true.
    void flag(const char* key, bool& out) {
        const engine::Ref* object = m_dict->objectForKey(key);
        if (!object) return;
        const auto* n = dynamic_cast<const engine::Number*>(object);
        if (!n || n->kind() != engine::Number::Kind::Boolean) return fail(key, "is not true or false");
        out = n->boolValue();
    }

    // Only the first failure is kept, so later checks may run on after an error without hiding its
    // cause. The message reads like "server 2: ID is missing", with the place given to the
    // constructor in front.
    void fail(const std::string& key, const std::string& what) {
        if (m_error.empty()) m_error = m_where + ": " + key + " " + what;
    }
    // The string is shared, so this turns false when another reader on the same string has failed.
    // Loops that test the outer reader stop on an error in an entry because of that.
    bool ok() const { return m_error.empty(); }

private:
    // Reports the wrong kind itself, so callers just return on false. A plist real is refused too,
    // even one with a whole value.
    bool toInteger(const engine::Ref* object, const char* key, std::int64_t& value) {
        const auto* n = dynamic_cast<const engine::Number*>(object);
        if (!n || n->kind() != engine::Number::Kind::Integer) {
            fail(key, "is not an integer");
            return false;
        }
        value = n->int64Value();
        return true;
    }

    const engine::Dictionary* m_dict;
    std::string m_where;
    std::string& m_error;
};

// Tests the shape only: six pairs of digits with five colons make 17 characters, and the colons
// stand at indexes 2, 5, 8, 11 and 14, where i % 3 is 2. The numbers are not compared with
// calendar ranges.
bool isOpenServerTime(const std::string& t) {
    if (t.size() != 17) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const bool colon = i % 3 == 2;
        if (colon ? t[i] != ':' : (t[i] < '0' || t[i] > '9')) return false;
    }
    return true;
}

// Whether the bytes are UTF-8 without control characters.
bool isCleanUtf8(const std::string& text) {
    // Read as unsigned because plain char may be signed, and the comparisons with 0x80 and 0x20
    // would then go wrong for bytes beyond ASCII.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            ++p;
            continue;
        }
        // extra is the number of continuation bytes the lead byte announces, and code starts with
        // the payload bits of the lead byte. A byte that is no valid lead, such as a stray
        // continuation byte, ends in the last branch.
        int extra = 0;
        std::uint32_t code = 0;
        if ((c & 0xe0) == 0xc0) {
            extra = 1;
            code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The sequence needs extra + 1 bytes. With two bytes left and extra at 2 the test 2 <= 2
        // refuses the text, so the loop below does not read past the end.
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xc0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3f);
        }
        // The smallest code that needs the given number of continuation bytes, indexed by extra.
        // It refuses overlong forms: the bytes C0 80 decode to 0, which is below 0x80. Codes above
        // 0x10ffff and the surrogates from 0xd800 to 0xdfff are refused by the same test.
        static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        // These controls take two bytes in UTF-8, so the single-byte test above cannot see them:
        // C2 85 decodes to 0x85 and is stopped here.
        if (code >= 0x80 && code < 0xa0) return false;  // C1 controls
        p += extra + 1;
    }
    return true;
}

// The name's length as the client counts it: a byte of 0x80 or more starts a
// three-byte character of two units, any other byte is one.
int nameUnits(const std::string& name) {
    // Two letters and one Chinese character are five bytes and count 1 + 1 + 2 = 4 units. The
    // count has to agree with the client's, so the fixed step of three stays even though UTF-8 has
    // other lengths. The step may carry i beyond the end, which the comparison in the loop allows
    // for.
    int units = 0;
    for (std::size_t i = 0; i < name.size();) {
        if (static_cast<unsigned char>(name[i]) >= 0x80) {
            units += 2;
            i += 3;
        } else {
            units += 1;
            i += 1;
        }
    }
    return units;
}

// The second of a cell's "$" values ("3$8" gives 8); 0 without one.
std::uint32_t secondValue(const char* cell) {
    const std::vector<std::uint32_t> values = configcell::uintList(cell);
    return values.size() > 1 ? values[1] : 0;
}

}  // namespace

// Ids needed only while a world is loaded, to check that what it names exists. loadFromText holds
// them in a local variable, so they are gone when it returns; whatever is looked up later needs a
// member map instead.
struct DevWorld::Tables {
    std::set<std::uint32_t> missions;
    // The first MissionID in table order that is not 0. It becomes the starting mission unless the
    // world names one.
    std::uint32_t firstMission = 0;
    std::set<std::uint32_t> buildings;
    std::set<std::uint32_t> areas;
    std::set<std::uint32_t> maps;
};

// If the world file cannot be read, nothing in the object has changed yet. Everything past that
// point is the work of loadFromText, which can also be called directly with a world held in
// memory.
bool DevWorld::load(const std::string& worldFile, const std::string& resourcesDir, std::string& error) {
    std::string text;
    if (!readFile(worldFile, text)) {
        error = "cannot read the world file " + worldFile;
        return false;
    }
    return loadFromText(text, resourcesDir, error);
}

// Opens the tables first and copies their rows afterwards, so a table that cannot be read leaves
// the rows of an earlier load in place. Rows go into members where the server looks them up later,
// and bare ids go into the temporary Tables.
bool DevWorld::readTables(const std::string& resourcesDir, Tables& tables, std::string& error) {
    auto table = [&](const char* file) -> ConfigTable* {
        const std::string path = resourcesDir + "/Config/" + file;
        std::string bytes;
        // An empty table counts as unreadable, since readFile alone would report success for it.
        if (!readFile(path, bytes) || bytes.empty()) {
            error = "cannot read the table " + path;
            return nullptr;
        }
        return ConfigTable::createFromBytes(std::move(bytes));
    };

    // Each table is opened only if the one before it was, so the error names the first file that
    // failed and the last pointer stands for the whole chain. A new table has to be linked in the
    // same way, and if it is put at the end, the test below has to look at it.
    ConfigTable* npc = table("npc.txt");
    ConfigTable* items = npc ? table("itemtype.txt") : nullptr;
    ConfigTable* missions = items ? table("mission.txt") : nullptr;
    ConfigTable* buildings = missions ? table("buildingtype.txt") : nullptr;
    ConfigTable* areas = buildings ? table("Area.txt") : nullptr;
    ConfigTable* words = areas ? table("SensitiveWords.txt") : nullptr;
    ConfigTable* maps = words ? table("map.txt") : nullptr;
    ConfigTable* vip = maps ? table("vip.txt") : nullptr;
    ConfigTable* times = vip ? table("times.txt") : nullptr;
    ConfigTable* online = times ? table("onlineaward.txt") : nullptr;
    ConfigTable* shops = online ? table("shop.txt") : nullptr;
    ConfigTable* malls = shops ? table("mall.txt") : nullptr;
    ConfigTable* glamour = malls ? table("Charmall.txt") : nullptr;
    ConfigTable* signIn = glamour ? table("SignAward.txt") : nullptr;
    ConfigTable* dragonBalls = signIn ? table("Dragonball.txt") : nullptr;
    ConfigTable* operations = dragonBalls ? table("operation.txt") : nullptr;
    ConfigTable* offers = operations ? table("nintyone.txt") : nullptr;
    ConfigTable* boxes = offers ? table("box.txt") : nullptr;
    ConfigTable* hunters = boxes ? table("HuntFate.txt") : nullptr;
    if (!hunters) return false;

    m_npcs.clear();
    for (const ConfigRow* row : *npc) {
        NpcRow r;
        r.level = row->getUInt("Lv");
        r.series = row->getUInt("Series");
        r.skills = {row->getUInt("Skill1"), row->getUInt("Skill2"), row->getUInt("Skill3"), row->getUInt("Skill4")};
        r.hpBone = row->getUInt("HP_Bone");
        r.spBone = row->getUInt("SP_Bone");
        r.quality = row->getUInt("Qual");
        r.perceptionLimit = row->getUInt("Perc_Qual_Max");
        m_npcs.emplace(row->getUInt("npctype"), r);
    }
    m_items.clear();
    for (const ConfigRow* row : *items) {
        ItemRow r;
        r.subtype = row->getUInt("Subtype");
        r.dValue = row->getUInt("D_value");
        r.coinCost = row->getUInt("Coin_cost");
        r.goldCost = row->getUInt("Gold_cost");
        r.coinReturn = row->getUInt("Coin_return");
        r.reqLevel = row->getUInt("Req_lv");
        r.upExp = row->getUInt("UpExp");
        // emplace keeps the row that is already there, so when an item type appears twice in the
        // table the first row counts.
        m_items.emplace(row->getUInt("Itemtype"), r);
    }
    // Kept as a list in table order and not as a map, because the order carries meaning:
    // nextHunter goes to the following row, and the first row is the default hunter of a new
    // character.
    m_hunters.clear();
    for (const ConfigRow* row : *hunters) {
        HunterRow r;
        r.id = row->getUInt("HunterID");
        r.stones = configcell::uintList(row->text("Fatein"));
        r.rates = configcell::uintList(row->text("FateRate"));
        r.upRate = row->getUInt("UpRate");
        r.silver = row->getUInt("CoinSpent");
        r.soul = row->getUInt("SoulSpent");
        m_hunters.push_back(std::move(r));
    }
    m_boxes.clear();
    for (const ConfigRow* row : *boxes) {
        BoxRow box;
        box.allOrOne = row->getUInt("AllorOne");
        box.roomNeeded = row->getUInt("BagroomReq");
        const std::vector<std::uint32_t> items = configcell::uintList(row->text("Itemtype"));
        const std::vector<std::uint32_t> counts = configcell::uintList(row->text("Itemcounts"));
        // Items and counts are two parallel "$" lists matched by index. A count that is missing
        // becomes 0: items 5$6 with the single count 2 give two of item 5 and none of item 6.
        for (std::size_t i = 0; i < items.size(); ++i)
            box.rewards.push_back({items[i], i < counts.size() ? counts[i] : 0});
        m_boxes.emplace(row->getUInt("Box_id"), std::move(box));
    }
    m_shopRows.clear();
    for (const ConfigRow* row : *shops) {
        // The same struct serves the shop, the mall and the glamour mall. Every table fills just
        // the fields it has columns for, and the others keep their defaults, so a reader has to
        // know which map a row came from.
        GoodsRow r;
        r.id = row->getUInt("ShopID");
        r.petRoomLevel = row->getUInt("PethouseLv");
        r.items = configcell::uintList(row->text("Itemlist"));
        m_shopRows.emplace(r.id, r);
    }
    m_mallRows.clear();
    for (const ConfigRow* row : *malls) {
        GoodsRow r;
        r.id = row->getUInt("MallID");
        r.vipLevel = row->getUInt("VIPLvReq");
        r.items = configcell::uintList(row->text("Itemlist"));
        r.discount = row->getUInt("Discount");
        m_mallRows.emplace(r.id, r);
    }
    m_glamourRows.clear();
    for (const ConfigRow* row : *glamour) {
        GoodsRow r;
        r.id = row->getUInt("CharMallID");
        r.vipLevel = row->getUInt("VIPLvReq");
        r.items = configcell::uintList(row->text("Itemlist"));
        r.prices = configcell::uintList(row->text("CharmCostlist"));
        m_glamourRows.emplace(r.id, r);
    }
    m_missions.clear();
    for (const ConfigRow* row : *missions) {
        tables.missions.insert(row->getUInt("MissionID"));
        // Runs until the first id that is not 0 has been stored, then leaves it alone, so table
        // order decides the default mission.
        if (!tables.firstMission) tables.firstMission = row->getUInt("MissionID");
        MissionRow mission;
        // Split as text and parsed as signed numbers, because an amount may be negative.
        // missionRewards gives the sign its meaning, so reading these cells as unsigned lists
        // would lose it.
        const std::vector<std::string> rewards = configcell::pieces(row->text("Rewardtype"));
        const std::vector<std::string> amounts = configcell::pieces(row->text("ForReward"));
        for (std::size_t i = 0; i < rewards.size(); ++i)
            mission.rewards.push_back({static_cast<std::uint32_t>(engine::parseInt32(rewards[i])),
                                       engine::parseInt32(configcell::pieceAt(amounts, i))});
        const std::vector<std::uint32_t> next = configcell::uintList(row->text("NextMission"));
        // The cell may list several missions; the first is kept, and 0 stands for none.
        mission.next = next.empty() ? 0 : next.front();
        m_missions.emplace(row->getUInt("MissionID"), std::move(mission));
    }
    m_dragonBallRows.clear();
    m_dragonBallOrder.clear();
    for (const ConfigRow* row : *dragonBalls) {
        DragonBallRow task;
        task.forReward = row->getUInt("ForReward");
        task.wannaNumber = row->getUInt("WannaNumber");
        task.jumpTo = row->getUInt("JumpTo");
        // An id goes into the order list only when it was new to the map. A repeated row would
        // otherwise produce two tasks with one id, and readDragonBallTasks numbers the tasks by
        // their place in this list.
        if (m_dragonBallRows.emplace(row->getUInt("ProjectID"), task).second)
            m_dragonBallOrder.push_back(row->getUInt("ProjectID"));
    }
    m_operationRewards.clear();
    for (const ConfigRow* row : *operations) {
        std::vector<GLOBAL_ITEM_REWARD> rewards;
        const std::vector<std::uint32_t> items = configcell::uintList(row->text("Rewardtype"));
        const std::vector<std::uint32_t> amounts = configcell::uintList(row->text("ForReward"));
        for (std::size_t i = 0; i < items.size(); ++i)
            rewards.push_back({items[i], i < amounts.size() ? amounts[i] : 0});
        m_operationRewards.emplace(row->getUInt("OperationID"), std::move(rewards));
    }
    m_signIn.clear();
    for (const ConfigRow* row : *signIn)
        m_signIn.emplace(row->getUInt("SignRewardID"),
                         GLOBAL_ITEM_REWARD{row->getUInt("RewardType"), row->getUInt("ForReward")});
    m_buildings.clear();
    m_bagCells.clear();
    // A row describes one level of one building, and its ID combines the two. The ids are kept
    // twice: in the temporary set for the level check and as keys of the map that building()
    // reads.
    for (const ConfigRow* row : *buildings) {
        tables.buildings.insert(row->getUInt("ID"));
        BuildingRow b;
        b.silver = row->getUInt("Lvup_coin_Req");
        b.vigour = row->getUInt("Lvup_Trop_Req");
        b.mapPassed = row->getUInt("Lvup_Map_Req");
        b.vigourMax = row->getUInt("Trop_Store_Max");
        b.silverPerCollect = row->getUInt("Coin_Supply_daily");
        // The cell holds two numbers, the capacity of the level and what can be bought on top. For
        // "3$8" petsMax becomes 3 and petSlotsBuyable 8. The bag's BackpackLattice cell is split
        // in the same way, with its first number going to m_bagCells.
        b.petSlotsBuyable = secondValue(row->text("Npc_Store_Max"));
        b.bagCellsBuyable = secondValue(row->text("BackpackLattice"));
        const std::vector<std::uint32_t> pets = configcell::uintList(row->text("Npc_Store_Max"));
        if (!pets.empty()) b.petsMax = pets.front();
        b.hpCureMax = row->getUInt("HPCureMax");
        b.spCureMax = row->getUInt("SPCureMax");
        m_buildings.emplace(row->getUInt("ID"), b);
        const std::vector<std::uint32_t> cells = configcell::uintList(row->text("BackpackLattice"));
        // A row with an empty cell gets no entry, and bagCells() then answers 0 for that building.
        if (!cells.empty()) m_bagCells.emplace(row->getUInt("ID"), cells.front());
    }
    for (const ConfigRow* row : *maps) tables.maps.insert(row->getUInt("Maptype"));
    m_vigourRefills.clear();
    m_paidCollects.clear();
    m_vipNeeds.clear();
    m_silverRefines.clear();
    // One row per VIP level feeds four maps with the same key. The check of VipLevel uses just one
    // of them, so they must go on being filled together.
    for (const ConfigRow* row : *vip) {
        m_vigourRefills.emplace(row->getUInt("VIPLv"), row->getUInt("BuyTroptimes"));
        m_paidCollects.emplace(row->getUInt("VIPLv"), row->getUInt("TaxesTimes"));
        m_vipNeeds.emplace(row->getUInt("VIPLv"), row->getUInt("PayGoldReq"));
        m_silverRefines.emplace(row->getUInt("VIPLv"), row->getUInt("DirRefTimes"));
    }
    m_offers.clear();
    for (const ConfigRow* row : *offers)
        m_offers.emplace(row->getUInt("Beentype"),
                         RechargeOffer{row->getUInt("BeenCount"), row->getUInt("GoldCount"), row->getUInt("GoldReward")});
    m_prices.clear();
    m_timesRows.clear();
    // The table is stored in two forms. m_timesRows is the list that findTimeID searches to turn a
    // type and a count into a TimesID, and m_prices gives the price of that id. paidCollectPrice
    // needs both.
    for (const ConfigRow* row : *times) {
        m_prices.emplace(row->getUInt("TimesID"), row->getUInt("T_Value"));
        GLOBAL_TIMES_INFO price;
        price.TimesID = row->getUInt("TimesID");
        price.Time = row->getUInt("Time");
        m_timesRows.push_back(price);
    }
    m_onlineAwards.clear();
    for (const ConfigRow* row : *online) {
        OnlineAwardRow gift;
        gift.minutes = row->getUInt("Lastingonline");
        const std::vector<std::string> items = configcell::pieces(row->text("Awardtype"));
        const std::vector<std::string> amounts = configcell::pieces(row->text("Foraward"));
        for (std::size_t i = 0; i < items.size(); ++i)
            gift.rewards.push_back({static_cast<std::uint32_t>(engine::parseInt32(items[i])),
                                    static_cast<std::uint32_t>(engine::parseInt32(configcell::pieceAt(amounts, i)))});
        // The id of the following gift is kept in a byte, which fits the limit of 255 on the gift
        // ids the world may set.
        gift.next = static_cast<std::uint8_t>(row->getUInt("NextAward"));
        m_onlineAwards.emplace(row->getUInt("AwardID"), std::move(gift));
    }
    for (const ConfigRow* row : *areas) tables.areas.insert(row->getUInt("AreaID"));
    m_sensitiveWords.clear();
    for (const ConfigRow* row : *words) {
        const std::string word = row->text("Words");
        // An empty word would match at the first position of any text in isSensitive, because its
        // inner loop ends at once with j equal to the length 0. Every name would then be refused.
        if (!word.empty()) m_sensitiveWords.push_back(word);
    }
    return true;
}

// The order of the steps matters. The tables supply the ids that the world is checked against, the
// rules answer for formulas, bosses, roulettes and team stages, and residents must exist before
// friends can name them. Members are overwritten on the way, so after a false result the object
// should not be used until a load succeeds.
bool DevWorld::loadFromText(const std::string& worldPlist, const std::string& resourcesDir, std::string& error) {
    // Not just tidiness: the readers treat a non-empty error as a failure, so text left over from
    // an earlier call would make the whole load fail.
    error.clear();
    Tables tables;
    if (!readTables(resourcesDir, tables, error)) return false;
    // Needed before readRefinings, readWorldBoss, readModes and readBattleModes, which look up
    // their ids in the rules.
    if (!m_rules.load(resourcesDir, error)) return false;

    const engine::Dictionary* root = engine::PlistReader::parse(worldPlist, "world file");
    if (!root) {
        error = "the world file is not a plist dictionary";
        return false;
    }
    WorldFields top(root, "world", error);
    top.integer("ServerListVersion", m_serverListVersion);
    top.integer("ServersPerPacket", m_serversPerPacket, 1, 255);
    top.integer("MinimumClientVersion", m_minimumClientVersion);
    top.text("OpenServerTime", m_openServerTime);
    top.integer("CollectCooldownSeconds", m_collectCooldownSeconds);
    if (top.ok() && !isOpenServerTime(m_openServerTime)) top.fail("OpenServerTime", "is not \"yy:mm:dd:hh:mm:ss\"");

    m_servers.clear();
    const auto* servers = root->objectForKey<engine::Array>("Servers");
    if (top.ok() && (!servers || servers->empty())) top.fail("Servers", "must be a non-empty array");
    // top.ok() is tested before servers is used, and a missing array has set the error above, so
    // the null pointer is not touched. The same test ends the loop after an entry that failed,
    // because its reader shares the error.
    for (std::size_t i = 0; top.ok() && i < servers->count(); ++i) {
        const std::string where = "server " + std::to_string(i);
        const auto* dict = servers->at<engine::Dictionary>(i);
        if (!dict) {
            top.fail("Servers", "entry " + std::to_string(i) + " is not a dictionary");
            break;
        }
        ServerEntry entry;
        // A server without a State counts as open. The text is turned into the enum below, so a
        // misspelt state is an error and not a silent default.
        std::string state = "open";
        WorldFields fields(dict, where, error);
        fields.integer("Group", entry.group);
        fields.integer("ID", entry.id, 1, 65535);
        fields.text("Name", entry.name);
        fields.text("State", state);
        if (!fields.ok()) break;
        // The range for a given ID starts at 1, so a 0 here means the key was absent.
        if (!entry.id) fields.fail("ID", "is missing");
        if (entry.name.empty() || entry.name.size() > kServerNameMaxBytes)
            fields.fail("Name", "must have 1 to 24 bytes");
        // The search covers the entries stored so far, so it has to come before push_back;
        // afterwards the entry would find itself.
        if (findServer(entry.id)) fields.fail("ID", std::to_string(entry.id) + " is listed twice");
        if (state == "open") {
            entry.state = ServerState::Open;
        } else if (state == "maintenance") {
            entry.state = ServerState::Maintenance;
        } else if (state == "busy") {
            entry.state = ServerState::Busy;
        } else {
            fields.fail("State", "must be open, maintenance or busy");
        }
        m_servers.push_back(entry);
    }
    // Must follow readTables, because the prizes are checked against m_items. The function returns
    // nothing, and its failure shows in the shared error that the next line tests.
    if (top.ok()) readLuckyEggs(root->objectForKey("LuckyEggs"), error);
    if (!top.ok()) return false;

    // The whole section is optional and keeps the earlier values when absent, but a section of the
    // wrong kind is an error and is not ignored.
    if (const engine::Ref* payments = root->objectForKey("Payments")) {
        const auto* dict = dynamic_cast<const engine::Dictionary*>(payments);
        if (!dict) {
            error = "world: Payments must be a dictionary";
            return false;
        }
        WorldFields fields(dict, "Payments", error);
        fields.text("SmsBillingNumber", m_smsBillingNumber);
        fields.integer("ConfirmAfterSeconds", m_confirmAfterSeconds, 0, 3600);
        // The client's reply field holds 15 bytes and the terminator.
        if (fields.ok() && (m_smsBillingNumber.empty() || m_smsBillingNumber.size() > 15))
            fields.fail("SmsBillingNumber", "must have 1 to 15 bytes");
        if (!fields.ok()) return false;
    }

    const auto* start = root->objectForKey<engine::Dictionary>("NewCharacter");
    if (!start) {
        error = "world: NewCharacter must be a dictionary";
        return false;
    }
    WorldFields fields(start, "NewCharacter", error);
    std::vector<std::uint32_t> roles;
    fields.integers("Roles", roles);
    fields.integer("Silver", m_silver);
    fields.integer("Soul", m_soul);
    fields.integer("GiftGold", m_giftGold);
    fields.integer("BoughtGold", m_boughtGold);
    fields.integer("Vigour", m_vigour);
    // The default is set before reading because integer() leaves the field alone when the key is
    // missing. Without it a second load into the same object would keep the number of the world
    // before.
    m_trainingPositions = 1;
    fields.integer("TrainingPositions", m_trainingPositions, 1, 5);
    m_freeQuickTrainings = 0;
    fields.integer("FreeQuickTrainings", m_freeQuickTrainings);
    fields.integer("Area", m_area);
    fields.integer("StartingPet", m_startingPet);
    fields.integer("Aptitude", m_aptitude);
    fields.integer("AptitudeLimit", m_aptitudeLimit);
    fields.integers("BagItems", m_bagItems);
    m_fateStones.clear();
    fields.integers("FateStones", m_fateStones);
    m_hunter = 0;
    fields.integer("Hunter", m_hunter);
    // The table's first mission is the default, and the world can override it. An explicit 0 means
    // no starting mission: the check below lets it pass and newCharacter then adds none.
    m_firstMission = tables.firstMission;
    fields.integer("FirstMission", m_firstMission);
    fields.integer("MainLineProgress", m_mainLineProgress);
    // The limit of 999 keeps the level inside its part of the building id: type 1 at level 999 is
    // 1001999.
    fields.integer("BuildingLevel", m_buildingLevel, 1, 999);
    m_petLevel = 0;
    fields.integer("PetLevel", m_petLevel, 0, 999);
    // 0 means not set. newCharacter then uses PetLevel, and if that is 0 as well, petOf takes the
    // Lv column of the npc. With PetLevel 20 and no MainCharacterLevel the main character starts
    // at level 20.
    m_heroLevel = 0;
    fields.integer("MainCharacterLevel", m_heroLevel, 0, 999);
    fields.integers("PetEggs", m_petEggs);
    fields.integer("CustodianTurns", m_custodianTurns);
    fields.flag("TutorialFinished", m_tutorialFinished);
    fields.integer("OnlineGift", m_onlineGift, 0, 255);
    // The upper limit is 71582 minutes, which newCharacter turns into 4294920000 ms. One minute
    // more would be 4294980000 and wrap around in the 32-bit counter.
    fields.integer("OnlineMinutes", m_onlineMinutes, 0, kMostCountedMinutes);
    fields.integer("TalismanGift", m_talismanGift, 0, 255);
    fields.integer("TalismanMinutes", m_talismanMinutes, 0, kMostCountedMinutes);
    fields.integer("CharmPoints", m_charmPoints);
    fields.flag("DiscountMallOpened", m_discountMallOpened);
    fields.flag("FruitRipe", m_fruitRipe);
    fields.integer("SignInDay", m_signInDay, 0, 255);
    fields.integer("DailyEgg", m_dailyEgg);
    m_dailyMissions.clear();
    // Read entry by entry with a reader of its own, so that errors name the entry. An id must lie
    // in the daily range and also have a row in mission.txt, since the range alone does not prove
    // that the mission exists.
    if (const engine::Ref* object = start->objectForKey("DailyMissions")) {
        const auto* list = dynamic_cast<const engine::Array*>(object);
        if (!list) fields.fail("DailyMissions", "is not an array");
        for (std::size_t i = 0; list && fields.ok() && i < list->count(); ++i) {
            const auto* dict = list->at<engine::Dictionary>(i);
            if (!dict) {
                fields.fail("DailyMissions", "entry " + std::to_string(i) + " is not a dictionary");
                break;
            }
            DailyMissionStart daily;
            WorldFields entry(dict, "DailyMissions " + std::to_string(i), error);
            entry.integer("ID", daily.id);
            entry.integer("Progress", daily.progress);
            entry.integer("State", daily.state, 0, 1);
            if (entry.ok() && missionKind(daily.id) != kKindDaily)
                entry.fail("ID", std::to_string(daily.id) + " is not a daily mission");
            if (entry.ok() && !tables.missions.count(daily.id))
                entry.fail("ID", std::to_string(daily.id) + " is not in mission.txt");
            // An entry that failed is stored too, but the error ends the loop and the load, so it
            // does not reach a character.
            m_dailyMissions.push_back(daily);
        }
    }
    fields.integer("DragonBalls", m_dragonBalls);
    m_arenaChallenges = 15;
    fields.integer("ArenaChallenges", m_arenaChallenges, 0, 20);
    fields.integer("VipLevel", m_vipLevel);
    m_hpReserve = 0;
    m_spReserve = 0;
    fields.integer("HPReserve", m_hpReserve);
    fields.integer("SPReserve", m_spReserve);
    fields.integer("BlessingItems", m_blessingItems);
    fields.integer("DragonBallRewards", m_dragonBallRewards);
    fields.flag("DragonBallOpen", m_dragonBallOpen);
    m_dragonLandMap = kFirstDragonLandMap;
    fields.integer("DragonLandMap", m_dragonLandMap);
    // 0 skips the check and stands for no map. The default map is checked as well, so a map.txt
    // without it fails even when the world does not mention the key.
    if (fields.ok() && m_dragonLandMap && !tables.maps.count(m_dragonLandMap))
        fields.fail("DragonLandMap", std::to_string(m_dragonLandMap) + " is not in map.txt");
    // These two report through the same error string and are skipped after an earlier failure. The
    // test after them catches what went wrong before they were reached.
    if (fields.ok() && !readDragonBallTasks(start, error)) return false;
    if (fields.ok() && !readActivities(start, error)) return false;
    if (!fields.ok()) return false;
    // Residents come before the friends below, which are looked up among them. readMails needs
    // only the item table and could run at either place.
    if (!readResidents(root, error) || !readMails(start, error)) return false;
    m_friends.clear();
    if (const auto* names = start->objectForKey<engine::Array>("Friends")) {
        for (const engine::Ref* item : *names) {
            const auto* name = dynamic_cast<const engine::String*>(item);
            // The check is what allows newCharacter to use the result of findResident for a friend
            // without testing it for null.
            if (!name || !findResident(name->getString())) {
                error = "NewCharacter: Friends must name residents";
                return false;
            }
            m_friends.push_back(name->getString());
        }
        // A friend's key is its index held in a byte, and 100 friends use the keys 0 to 99.
        if (m_friends.size() > kMaxFriends) {
            error = "NewCharacter: Friends holds more than 100";
            return false;
        }
    } else if (start->objectForKey("Friends")) {
        // The typed lookup found no array although the key exists, so the value is of another
        // kind. A world without the key reaches neither branch and has no friends.
        error = "NewCharacter: Friends is not an array";
        return false;
    }

    // Has to return at once: the loop below writes m_roles at the index of the list, and a longer
    // list would run past its end.
    if (roles.size() != m_roles.size()) {
        fields.fail("Roles", "must list six npc types");
        return false;
    }
    // From here to the test of ok() a failed check does not return. The remaining checks still
    // run, but fail() keeps the first message, so the order of the checks decides which error is
    // reported.
    for (std::size_t i = 0; i < roles.size(); ++i) {
        if (!m_npcs.count(roles[i]))
            fields.fail("Roles", "names npc type " + std::to_string(roles[i]) + ", not in npc.txt");
        m_roles[i] = roles[i];
    }
    // 0 means that the character starts without a second pet in the line-up.
    if (m_startingPet && !m_npcs.count(m_startingPet))
        fields.fail("StartingPet", std::to_string(m_startingPet) + " is not in npc.txt");
    if (m_bagItems.size() > kBagCells) fields.fail("BagItems", "holds more than the bag's 96 cells");
    for (std::uint32_t item : m_bagItems)
        if (!m_items.count(item))
            fields.fail("BagItems", "names item " + std::to_string(item) + ", not in itemtype.txt");
    for (std::uint32_t egg : m_petEggs)
        if (!m_items.count(egg)) fields.fail("PetEggs", "names item " + std::to_string(egg) + ", not in itemtype.txt");
    if (m_fateStones.size() > kFateBagCells) fields.fail("FateStones", "holds more than the fate-stone bag's 20 cells");
    // The count is tested first because at() throws for an id that is not in the table.
    for (std::uint32_t stone : m_fateStones)
        if (!m_items.count(stone) || m_items.at(stone).subtype != kFateStoneSubtype)
            fields.fail("FateStones", "names item " + std::to_string(stone) + ", not a fate stone of itemtype.txt");
    // 0 is accepted and means the first hunter of the table, which newCharacter fills in.
    if (m_hunter && !hunter(m_hunter)) fields.fail("Hunter", std::to_string(m_hunter) + " is not in HuntFate.txt");
    if (fields.ok() && !readSparePets(start, error)) return false;
    // The starting pet uses one of the 99 keys. With one, 98 spare pets pass and 99 are refused;
    // without one, 99 pass.
    if (m_sparePets.size() + (m_startingPet ? 1 : 0) > kMostPets) fields.fail("SparePets", "holds more than 99 pets");
    if (m_firstMission && !tables.missions.count(m_firstMission))
        fields.fail("FirstMission", std::to_string(m_firstMission) + " is not in mission.txt");
    if (m_mainLineProgress && !tables.maps.count(m_mainLineProgress))
        fields.fail("MainLineProgress", std::to_string(m_mainLineProgress) + " is not in map.txt");
    // Any of the maps filled from vip.txt would do, since they share their keys. Level 0 gets no
    // exemption, so the table needs a row for it if characters are to start there.
    if (m_paidCollects.find(m_vipLevel) == m_paidCollects.end())
        fields.fail("VipLevel", std::to_string(m_vipLevel) + " is not a level of vip.txt");
    if (m_area && !tables.areas.count(m_area)) fields.fail("Area", std::to_string(m_area) + " is not in Area.txt");
    // 0 is the state of a day whose online gifts are all taken.
    if (m_onlineGift && !onlineAward(m_onlineGift))
        fields.fail("OnlineGift", std::to_string(m_onlineGift) + " is not in onlineaward.txt");
    if (m_dailyEgg && !m_items.count(m_dailyEgg))
        fields.fail("DailyEgg", std::to_string(m_dailyEgg) + " is not in itemtype.txt");
    // 0 and the ids without a row have no reward to claim.
    if (m_signInDay && !signInReward(m_signInDay))
        fields.fail("SignInDay", std::to_string(m_signInDay) + " is not in SignAward.txt");
    // Unlike OnlineGift, a 0 is not exempt here: it needs a row like any other id, and 255 is the
    // value for no gift.
    if (m_talismanGift != kNoTalismanGift && !onlineAward(m_talismanGift))
        fields.fail("TalismanGift", std::to_string(m_talismanGift) + " is not in onlineaward.txt");
    // For level 12 this looks for 1001012, 2001012 and so on up to 6001012. A level that one
    // building lacks is refused, because newCharacter puts all six at the same level.
    for (int type = 1; type <= kBuildingTypes; ++type)
        if (!tables.buildings.count(type * 1000000u + 1000u + m_buildingLevel))
            fields.fail("BuildingLevel", std::to_string(m_buildingLevel) + " is not a level of every building");
    if (!fields.ok()) return false;
    // The readers run from left to right and stop at the first that fails. They rely on the tables
    // and the rules loaded above but not on one another, apart from readModes, which goes on into
    // readArena.
    return readTradeHouse(root, error) && readRefinings(root, error) && readWorldBoss(root, error) &&
           readModes(root, error) && readBattleModes(root, error);
}

// Runs after m_npcs is filled, because an entry must be a known npc outside the main characters'
// series. The number of pets is checked by the caller, which knows whether there is a starting
// pet.
bool DevWorld::readSparePets(const engine::Dictionary* start, std::string& error) {
    m_sparePets.clear();
    const engine::Ref* object = start->objectForKey("SparePets");
    if (!object) return true;
    WorldFields fields(start, "NewCharacter", error);
    const auto* list = dynamic_cast<const engine::Array*>(object);
    if (!list) {
        fields.fail("SparePets", "is not an array");
        return false;
    }
    for (std::size_t i = 0; i < list->count(); ++i) {
        // A pet is its npc type, or a dictionary of its Pet and its Level.
        SparePet spare;
        // Fetched without a fixed type because both forms are allowed in one list: 1234 alone, or
        // a dictionary that can add a level.
        const engine::Ref* item = list->at<engine::Ref>(i);
        if (const auto* dict = dynamic_cast<const engine::Dictionary*>(item)) {
            WorldFields entry(dict, "SparePets " + std::to_string(i), error);
            entry.integer("Pet", spare.npcType);
            entry.integer("Level", spare.level, 1, 999);
            if (!entry.ok()) return false;
        } else if (const auto* n = dynamic_cast<const engine::Number*>(item);
                   n && n->kind() == engine::Number::Kind::Integer && n->int64Value() >= 0 &&
                   n->int64Value() <= std::numeric_limits<std::uint32_t>::max()) {
            // The condition above has already tested the range, so the cast loses nothing. The
            // level stays as SparePet sets it, and newCharacter replaces a level of 0 with
            // PetLevel.
            spare.npcType = static_cast<std::uint32_t>(n->int64Value());
        } else {
            fields.fail("SparePets", "entry " + std::to_string(i) + " is neither an npc type nor a dictionary");
            return false;
        }
        if (!isNpc(spare.npcType) || npcSeries(spare.npcType) == kHeroSeries) {
            fields.fail("SparePets", "names npc type " + std::to_string(spare.npcType) + ", not a pet of npc.txt");
            return false;
        }
        m_sparePets.push_back(spare);
    }
    return true;
}

// Checks the roulette slots and then hands over to readArena, so its result covers the arena as
// well. The slots are tested for their range first, since comparing them with the roulettes makes
// sense only for valid numbers.
bool DevWorld::readModes(const engine::Dictionary* root, std::string& error) {
    WorldFields top(root, "world", error);
    // By default a reward (an item on the shipped roulettes), then a monster, in turn.
    m_rouletteSlots = {3, 1};
    top.integers("RouletteSlots", m_rouletteSlots);
    if (!top.ok()) return false;
    if (m_rouletteSlots.empty()) top.fail("RouletteSlots", "must list at least one slot");
    for (std::uint32_t slot : m_rouletteSlots)
        if (slot >= kRouletteSlots) top.fail("RouletteSlots", "holds " + std::to_string(slot) + ", not a slot 0 to 11");
    if (!top.ok()) return false;
    // One list of slots serves all roulettes, so each slot has to hold a map or a reward on every
    // one of them. A slot that is filled on one roulette and empty on another is refused.
    for (std::uint32_t id : m_rules.rotaryIds()) {
        const GLOBAL_ROTARY_INFO roulette = m_rules.rotary(id);
        for (std::uint32_t slot : m_rouletteSlots) {
            // The world counts slots from 0 and the roulette entries count from 1, so slot 3 is
            // the entry whose host is 4.
            const auto holds = [slot](const auto& entry) { return entry.host == slot + 1; };
            if (std::none_of(roulette.Maps.begin(), roulette.Maps.end(), holds) &&
                std::none_of(roulette.Rewards.begin(), roulette.Rewards.end(), holds))
                top.fail("RouletteSlots",
                         "names slot " + std::to_string(slot) + ", empty on roulette " + std::to_string(id));
        }
    }
    if (!top.ok()) return false;
    return readArena(root, error);
}

// Without the key the arena has no bots, and that is no error. The bots may be listed in any
// order, because they are sorted by rank at the end.
bool DevWorld::readArena(const engine::Dictionary* root, std::string& error) {
    m_arenaBots.clear();
    const engine::Ref* object = root->objectForKey("Arena");
    if (!object) return true;
    WorldFields top(root, "world", error);
    const auto* list = dynamic_cast<const engine::Array*>(object);
    if (!list) {
        top.fail("Arena", "is not an array");
        return false;
    }
    for (std::size_t i = 0; i < list->count(); ++i) {
        const auto* dict = list->at<engine::Dictionary>(i);
        if (!dict) {
            top.fail("Arena", "entry " + std::to_string(i) + " is not a dictionary");
            return false;
        }
        ArenaBot bot;
        // Read into a list first, since the bot itself has a fixed number of places and the length
        // has to be checked before anything is copied.
        std::vector<std::uint32_t> pets;
        WorldFields fields(dict, "arena bot " + std::to_string(i + 1), error);
        fields.text("Name", bot.name);
        fields.integer("Level", bot.level, 1, 255);
        fields.integer("Rank", bot.rank, 1, 65535);
        fields.integers("Pets", pets);
        if (!fields.ok()) return false;
        // The rank is compared with the bots accepted so far, so each pair is compared once, when
        // the later of the two is read. Two bots with one rank would leave their order after
        // sorting open.
        if (bot.name.empty() || bot.name.size() > kArenaNameMaxBytes) {
            fields.fail("Name", "must have 1 to 36 bytes");
        } else if (pets.empty() || pets.size() > bot.pets.size()) {
            fields.fail("Pets", "must list 1 to 3 npc types");
        } else if (std::any_of(m_arenaBots.begin(), m_arenaBots.end(),
                               [&bot](const ArenaBot& other) { return other.rank == bot.rank; })) {
            fields.fail("Rank", std::to_string(bot.rank) + " is taken twice");
        }
        // fields.ok() in the condition protects the fixed array: after a list that was too long
        // the loop does not start, so nothing is written past bot.pets.
        for (std::size_t k = 0; fields.ok() && k < pets.size(); ++k) {
            // A 0 is let through as a place without a pet. Other values must be known npcs outside
            // the main characters' series.
            if (pets[k] && (!isNpc(pets[k]) || npcSeries(pets[k]) == kHeroSeries))
                fields.fail("Pets", "names npc type " + std::to_string(pets[k]) + ", not a pet of npc.txt");
            bot.pets[k] = pets[k];
        }
        if (!fields.ok()) return false;
        m_arenaBots.push_back(std::move(bot));
    }
    std::sort(m_arenaBots.begin(), m_arenaBots.end(),
              [](const ArenaBot& a, const ArenaBot& b) { return a.rank < b.rank; });
    return true;
}

// The running refinings are optional. Three limits apply besides the field ranges: the formula
// must exist in the rules, there are at most eight custodians, and an owner can run just one
// refining.
bool DevWorld::readRefinings(const engine::Dictionary* root, std::string& error) {
    m_refinings.clear();
    const engine::Ref* object = root->objectForKey("Refinings");
    if (!object) return true;
    WorldFields top(root, "world", error);
    const auto* list = dynamic_cast<const engine::Array*>(object);
    if (!list) {
        top.fail("Refinings", "is not an array");
        return false;
    }
    for (std::size_t i = 0; i < list->count(); ++i) {
        const auto* dict = list->at<engine::Dictionary>(i);
        if (!dict) {
            top.fail("Refinings", "entry " + std::to_string(i) + " is not a dictionary");
            return false;
        }
        WorldRefining refining;
        WorldFields fields(dict, "refining " + std::to_string(i + 1), error);
        fields.text("Owner", refining.owner);
        fields.integer("Level", refining.level, 1, 999);
        fields.integer("FormulaID", refining.formulaId);
        fields.integer("Minutes", refining.minutes);
        std::vector<std::string> custodians;
        if (const engine::Ref* names = dict->objectForKey("Custodians")) {
            const auto* array = dynamic_cast<const engine::Array*>(names);
            if (!array) fields.fail("Custodians", "is not an array");
            // The null test of array comes first, so a value of the wrong kind has been reported
            // and skips the loop. A bad name stops it through fields.ok().
            for (std::size_t k = 0; array && fields.ok() && k < array->count(); ++k) {
                const auto* name = array->at<engine::String>(k);
                if (!name || name->getString().empty() || name->getString().size() > kRefiningNameMaxBytes)
                    fields.fail("Custodians", "entry " + std::to_string(k) + " is not a name of 1 to 36 bytes");
                else
                    refining.custodians.push_back(name->getString());
            }
        }
        if (!fields.ok()) return false;
        if (refining.owner.empty() || refining.owner.size() > kRefiningNameMaxBytes) {
            fields.fail("Owner", "must have 1 to 36 bytes");
        } else if (m_rules.formula(refining.formulaId).FormulaID == 0) {
            // The rules answer an unknown formula with a record whose FormulaID is 0. That also
            // refuses a refining without the key if its id starts at 0.
            fields.fail("FormulaID", std::to_string(refining.formulaId) + " is not in formula.txt");
        } else if (refining.custodians.size() > kRefiningSeats) {
            fields.fail("Custodians", "holds more than 8 names");
        } else {
            // The refining being read has not been stored yet, so it is compared with the earlier
            // ones and not with itself.
            for (const WorldRefining& other : m_refinings)
                if (other.owner == refining.owner) fields.fail("Owner", refining.owner + " runs two refinings");
        }
        if (!fields.ok()) return false;
        m_refinings.push_back(std::move(refining));
    }
    return true;
}

// The boss and the damage list are separate. The list is optional, and it is read even when
// OpenWorldBoss is 0.
bool DevWorld::readWorldBoss(const engine::Dictionary* root, std::string& error) {
    WorldFields top(root, "world", error);
    // The default is set before reading and then checked like a value from the world, so a
    // worldboss.txt without the default type fails unless the world names another type or 0.
    m_openWorldBoss = kDefaultWorldBossType;
    top.integer("OpenWorldBoss", m_openWorldBoss);
    if (!top.ok()) return false;
    // 0 opens none.
    if (m_openWorldBoss != 0 && !m_rules.worldBoss(m_openWorldBoss).Found) {
        top.fail("OpenWorldBoss", std::to_string(m_openWorldBoss) + " is not a BossType of worldboss.txt");
        return false;
    }
    m_worldBossDamage.clear();
    const engine::Ref* object = root->objectForKey("WorldBossDamage");
    if (!object) return true;
    const auto* list = dynamic_cast<const engine::Array*>(object);
    if (!list) {
        top.fail("WorldBossDamage", "is not an array");
        return false;
    }
    for (std::size_t i = 0; i < list->count(); ++i) {
        const auto* dict = list->at<engine::Dictionary>(i);
        if (!dict) {
            top.fail("WorldBossDamage", "entry " + std::to_string(i) + " is not a dictionary");
            return false;
        }
        WorldBossHit hit;
        WorldFields fields(dict, "WorldBossDamage " + std::to_string(i), error);
        fields.text("Name", hit.name);
        fields.integer("Damage", hit.damage);
        if (fields.ok() && (hit.name.empty() || hit.name.size() > kWorldBossNameMaxBytes))
            fields.fail("Name", "must have 1 to 40 bytes");
        if (!fields.ok()) return false;
        m_worldBossDamage.push_back(std::move(hit));
    }
    return true;
}

// Fills the offers that are on sale from the start. The sale time is read first and applies even
// when the world lists no offers.
bool DevWorld::readTradeHouse(const engine::Dictionary* root, std::string& error) {
    WorldFields top(root, "world", error);
    m_saleSeconds = 86400;
    top.integer("SaleSeconds", m_saleSeconds, 1, kMostSaleSeconds);
    m_tradeOffers.clear();
    const engine::Ref* object = root->objectForKey("TradeHouse");
    // Covers two cases with one result: without offers the answer depends on SaleSeconds alone,
    // and after a bad SaleSeconds the offers are not read.
    if (!object || !top.ok()) return top.ok();
    const auto* offers = dynamic_cast<const engine::Array*>(object);
    if (!offers) {
        top.fail("TradeHouse", "is not an array");
        return false;
    }
    for (std::size_t i = 0; i < offers->count(); ++i) {
        const auto* dict = offers->at<engine::Dictionary>(i);
        if (!dict) {
            top.fail("TradeHouse", "entry " + std::to_string(i) + " is not a dictionary");
            return false;
        }
        WorldFields fields(dict, "offer " + std::to_string(i + 1), error);
        std::uint32_t item = 0;
        std::uint32_t pet = 0;
        TradeOffer offer;
        // Ids count from 1 in list order, so three offers have the ids 1, 2 and 3. They depend on
        // the position alone, and inserting an offer in the world moves the ids behind it.
        offer.goodsId = i + 1;
        fields.integer("Good", item);
        fields.integer("Pet", pet);
        fields.integer("Price", offer.price, 1);
        fields.integer("Aptitude", offer.aptitude);
        fields.integer("AptitudeLimit", offer.aptitudeLimit);
        if (!fields.ok()) return false;
        // Exactly one of the two must be set. Both missing gives true == true and both given gives
        // false == false, and each is refused; item 5 without a pet gives false == true and
        // passes.
        if ((item == 0) == (pet == 0)) {
            fields.fail("Good", "or Pet must be given, not both");
        } else if (item && !isItem(item)) {
            fields.fail("Good", std::to_string(item) + " is not in itemtype.txt");
        } else if (pet && (!isNpc(pet) || npcSeries(pet) == kHeroSeries || pet >= kPetBit)) {
            fields.fail("Pet", std::to_string(pet) + " is not a pet of npc.txt");
        } else if (!offer.price) {
            // A given price has to be at least 1, so a 0 here can come only from a missing key.
            fields.fail("Price", "is missing");
        }
        if (!fields.ok()) return false;
        // The pet bit is added after the checks, which need the plain npc type.
        offer.good = pet ? (kPetBit | pet) : item;
        m_tradeOffers.push_back(offer);
    }
    return true;
}

// Each key is an egg's item id and its value the list of items it can give. There is no return
// value, so the caller must look at the error. A missing section is fine and leaves no eggs.
void DevWorld::readLuckyEggs(const engine::Ref* object, std::string& error) {
    m_luckyEggs.clear();
    if (!object) return;
    const auto* eggs = dynamic_cast<const engine::Dictionary*>(object);
    if (!eggs) {
        error = "world: LuckyEggs must be a dictionary";
        return;
    }
    WorldFields fields(eggs, "LuckyEggs", error);
    for (const auto& [key, value] : *eggs) {
        const std::int64_t egg = engine::parseInt64(key);
        // Turning the number back into text and comparing it with the key refuses whatever the
        // parser might tolerate, such as "007" or "12x". It also prevents two spellings of one id,
        // of which emplace would drop the second.
        if (egg <= 0 || egg > std::numeric_limits<std::uint32_t>::max() || std::to_string(egg) != key)
            return fields.fail(key, "is not an item id");
        std::vector<std::uint32_t> items;
        fields.integers(key.c_str(), items);
        if (!fields.ok()) return;
        // An egg without prizes is refused here, so that a draw has at least one item to choose
        // from.
        if (items.empty()) return fields.fail(key, "draws nothing");
        for (std::uint32_t item : items)
            if (!m_items.count(item) || item >= kFirstCurrencyItem)
                return fields.fail(key, "names item " + std::to_string(item) + ", not an item of itemtype.txt");
        m_luckyEggs.emplace(static_cast<std::uint32_t>(egg), std::move(items));
    }
}

// Reads the announcement and the residents. Their names go through the same check as those of
// players, which needs the sensitive words, so the tables must be loaded before.
bool DevWorld::readResidents(const engine::Dictionary* root, std::string& error) {
    m_residents.clear();
    m_announcement.clear();
    WorldFields top(root, "world", error);
    top.text("Announcement", m_announcement);
    if (top.ok() && m_announcement.size() > kChatTextMaxBytes) top.fail("Announcement", "is longer than 149 bytes");
    const engine::Ref* object = root->objectForKey("Residents");
    const auto* list = dynamic_cast<const engine::Array*>(object);
    // A missing key gives a null object and a null list, which is no error: the loop is skipped
    // and there are no residents. A value of another kind gives an object without a list and is
    // reported.
    if (top.ok() && object && !list) top.fail("Residents", "is not an array");
    for (std::size_t i = 0; top.ok() && list && i < list->count(); ++i) {
        const auto* dict = list->at<engine::Dictionary>(i);
        if (!dict) {
            top.fail("Residents", "entry " + std::to_string(i) + " is not a dictionary");
            break;
        }
        Resident r;
        WorldFields fields(dict, "resident " + std::to_string(i), error);
        fields.text("Name", r.name);
        fields.integer("Level", r.level, 1);
        // The same numbers as a player's head index, since newCharacter copies the portrait into a
        // friend's roleKind.
        fields.integer("Portrait", r.portrait, 1, 6);
        fields.flag("Online", r.online);
        fields.text("Line", r.line);
        if (!fields.ok()) break;
        if (checkCharacterName(r.name) != NameVerdict::Accepted) fields.fail("Name", "is no character name");
        // Friends are found by name, so a name may occur only once. The resident is added after
        // the test, or it would find itself.
        if (findResident(r.name)) fields.fail("Name", r.name + " is listed twice");
        if (r.line.size() > kChatTextMaxBytes) fields.fail("Line", "is longer than 149 bytes");
        m_residents.push_back(r);
    }
    return top.ok();
}

// Builds the mail records once, while loading, and every new character starts with them. The texts
// are measured against the limits before setRecordText puts them into the record.
bool DevWorld::readMails(const engine::Dictionary* start, std::string& error) {
    m_mails.clear();
    const engine::Ref* object = start->objectForKey("Mails");
    if (!object) return true;
    const auto* list = dynamic_cast<const engine::Array*>(object);
    WorldFields top(start, "NewCharacter", error);
    if (!list) top.fail("Mails", "is not an array");
    for (std::size_t i = 0; top.ok() && list && i < list->count(); ++i) {
        const auto* dict = list->at<engine::Dictionary>(i);
        if (!dict) {
            top.fail("Mails", "entry " + std::to_string(i) + " is not a dictionary");
            break;
        }
        std::uint8_t type = 0;
        std::string date;
        std::string text;
        std::uint32_t attachment = 0;
        std::uint32_t count = 0;
        WorldFields fields(dict, "mail " + std::to_string(i), error);
        fields.integer("Type", type, 0, kLastMailType);
        fields.text("Date", date);
        fields.text("Text", text);
        fields.integer("Attachment", attachment);
        fields.integer("Count", count);
        if (!fields.ok()) break;
        if (date.size() > kMailDateMaxBytes) fields.fail("Date", "is longer than 17 bytes");
        if (text.size() > kMailTextMaxBytes) fields.fail("Text", "is longer than 240 bytes");
        if (attachment && !isItem(attachment))
            fields.fail("Attachment", std::to_string(attachment) + " is not in itemtype.txt");
        SMailInfoToClent mail{};
        // Ids start at 1 and follow the list, so the mail at index 0 has id 1.
        mail.mailId = static_cast<std::uint32_t>(i + 1);
        mail.type = type;
        setRecordText(mail.date, date);
        mail.attachmentItem = attachment;
        // A count without an attachment means nothing, so it is dropped and the record holds 0 for
        // both.
        mail.attachmentCount = attachment ? count : 0;
        setRecordText(mail.body, text);
        m_mails.push_back(mail);
    }
    return top.ok();
}

// Compares the bytes exactly, case included. The pointer leads into m_residents and holds until
// the residents are read again.
const Resident* DevWorld::findResident(const std::string& name) const {
    for (const Resident& r : m_residents)
        if (r.name == name) return &r;
    return nullptr;
}

// Today's dragon-ball tasks: one record per Dragonball.txt task in table
// order, keyed 0 to n - 1; the world gives the progress of some.
bool DevWorld::readDragonBallTasks(const engine::Dictionary* start, std::string& error) {
    // The list is first built complete with progress and state 0, and the world's entries then
    // change records in it. A task that the world does not mention is therefore still there,
    // untouched.
    m_dragonBallTasks.clear();
    for (std::size_t i = 0; i < m_dragonBallOrder.size(); ++i)
        m_dragonBallTasks.push_back(SDragonballInfo{static_cast<std::uint8_t>(i), m_dragonBallOrder[i], 0, 0});
    const engine::Ref* object = start->objectForKey("DragonBallTasks");
    if (!object) return true;
    WorldFields fields(start, "NewCharacter", error);
    const auto* list = dynamic_cast<const engine::Array*>(object);
    if (!list) fields.fail("DragonBallTasks", "is not an array");
    for (std::size_t i = 0; list && fields.ok() && i < list->count(); ++i) {
        const auto* dict = list->at<engine::Dictionary>(i);
        if (!dict) {
            fields.fail("DragonBallTasks", "entry " + std::to_string(i) + " is not a dictionary");
            break;
        }
        WorldFields entry(dict, "DragonBallTasks " + std::to_string(i), error);
        std::uint32_t id = 0;
        std::uint32_t count = 0;
        std::uint8_t state = 0;
        entry.integer("ID", id);
        entry.integer("Count", count);
        entry.integer("State", state, 0, 2);
        if (!entry.ok()) return false;
        auto task = std::find_if(m_dragonBallTasks.begin(), m_dragonBallTasks.end(),
                                 [id](const SDragonballInfo& t) { return t.missionId == id; });
        if (task == m_dragonBallTasks.end()) {
            entry.fail("ID", std::to_string(id) + " is not in Dragonball.txt");
            return false;
        }
        // The record is changed in place and keeps its key and its position. If the world lists a
        // task twice, the later entry wins.
        task->count = count;
        task->state = state;
    }
    return fields.ok();
}

// The operations open (their times, "yy:mm:dd:hh:mm:ss" or any text the
// client must cope with) and their progress and states.
bool DevWorld::readActivities(const engine::Dictionary* start, std::string& error) {
    // The two lists are filled together, so the same index in both means the same activity.
    m_activityTimes.clear();
    m_activities.clear();
    const engine::Ref* object = start->objectForKey("Activities");
    if (!object) return true;
    WorldFields fields(start, "NewCharacter", error);
    const auto* list = dynamic_cast<const engine::Array*>(object);
    if (!list) fields.fail("Activities", "is not an array");
    for (std::size_t i = 0; list && fields.ok() && i < list->count(); ++i) {
        const auto* dict = list->at<engine::Dictionary>(i);
        if (!dict) {
            fields.fail("Activities", "entry " + std::to_string(i) + " is not a dictionary");
            break;
        }
        WorldFields entry(dict, "Activities " + std::to_string(i), error);
        SSpecialTimeToClient time{};
        SSpecialInfoToClient state{};
        std::string opening;
        std::string closing;
        std::uint32_t id = 0;
        std::uint32_t progress = 0;
        std::uint8_t stateFlag = 0;
        entry.integer("ID", id);
        entry.text("Opening", opening);
        entry.text("Closing", closing);
        // Capped at the largest signed 32-bit value because the record holds the progress as a
        // signed number; the cast further down would turn anything larger negative.
        entry.integer("Progress", progress, 0, 0x7fffffff);
        entry.integer("State", stateFlag, 0, 2);
        if (!entry.ok()) return false;
        if (!m_operationRewards.count(id)) {
            entry.fail("ID", std::to_string(id) + " is not in operation.txt");
            return false;
        }
        // The comparison uses >= to leave a byte for the terminator: a text as long as the field
        // itself is already too long.
        if (opening.size() >= sizeof time.startTime || closing.size() >= sizeof time.endTime) {
            entry.fail("Opening", "a time has at most 26 bytes");
            return false;
        }
        setRecordText(time.startTime, opening);
        setRecordText(time.endTime, closing);
        time.activityId = id;
        state.activityId = id;
        state.progress = static_cast<std::int32_t>(progress);
        state.state = stateFlag;
        m_activityTimes.push_back(time);
        m_activities.push_back(state);
    }
    return fields.ok();
}

// Null means that the operation has no row. A row without rewards gives a pointer to an empty
// list, so the two cases can be told apart.
const std::vector<GLOBAL_ITEM_REWARD>* DevWorld::operationRewards(std::uint32_t operationId) const {
    const auto row = m_operationRewards.find(operationId);
    return row == m_operationRewards.end() ? nullptr : &row->second;
}

const DragonBallRow* DevWorld::dragonBallTask(std::uint32_t projectId) const {
    const auto row = m_dragonBallRows.find(projectId);
    return row == m_dragonBallRows.end() ? nullptr : &row->second;
}

// Goes through the tasks in table order, so if several jump to the same place the first row wins.
// at() cannot throw here, because the order list receives an id only together with its row in the
// map.
std::uint32_t DevWorld::dragonBallTaskJumpingTo(std::uint32_t jumpTo) const {
    for (std::uint32_t id : m_dragonBallOrder)
        if (m_dragonBallRows.at(id).jumpTo == jumpTo) return id;
    return 0;
}

// Also used while loading, to find an id that is listed twice. The pointer holds until m_servers
// changes, so it should not be kept across a load.
const ServerEntry* DevWorld::findServer(std::uint16_t id) const {
    for (const ServerEntry& s : m_servers)
        if (s.id == id) return &s;
    return nullptr;
}

// Head indexes count from 1, so index 1 is m_roles[0]. Anything outside the range gives 0 and does
// not read beyond the array.
std::uint32_t DevWorld::roleNpcType(int headIndex) const {
    return headIndex >= 1 && headIndex <= static_cast<int>(m_roles.size()) ? m_roles[headIndex - 1] : 0;
}

// Looks for each word at every start position and skips spaces in the text, so that spacing a word
// out does not hide it. For the word "bad" and the text "b a d" the start at 0 matches b, skips to
// a, skips to d and ends with j at 3. Bytes are compared exactly, so upper and lower case differ.
bool DevWorld::isSensitive(const std::string& text) const {
    const std::size_t n = text.size();
    for (const std::string& word : m_sensitiveWords) {
        const std::size_t length = word.size();
        if (length > n) continue;
        // A match takes at least as many bytes as the word has, spaces not counted, so later
        // starts cannot succeed. Longer words were skipped above.
        for (std::size_t p = 0; p + length <= n; ++p) {
            // t walks through the text apart from the start p, because the spaces it skips make
            // the match in the text longer than the word.
            std::size_t t = p;
            std::size_t j = 0;
            for (; j < length; ++j) {
                while (t < n && text[t] == ' ') ++t;
                if (t >= n || text[t] != word[j]) break;
                ++t;
            }
            if (j == length) return true;
        }
    }
    return false;
}

// The order of the tests decides the verdict. Length in bytes comes first, then the content, and
// the length in units last, since counting units makes sense only for valid text. Six Chinese
// characters are 12 units and pass; thirteen letters are 13 units and come back as Invalid, while
// a control character gives Illegal.
NameVerdict DevWorld::checkCharacterName(const std::string& name) const {
    if (name.empty() || name.size() > kCharacterNameMaxBytes) return NameVerdict::Invalid;
    if (!isCleanUtf8(name) || isSensitive(name)) return NameVerdict::Illegal;
    if (nameUnits(name) > kCharacterNameMaxUnits) return NameVerdict::Invalid;
    return NameVerdict::Accepted;
}

// 0 stands for an unknown npc. It differs from the hero series, so code that wants to refuse
// unknown npcs has to test for existence as well, as the loaders do.
std::uint32_t DevWorld::npcSeries(std::uint32_t npcType) const {
    const auto row = m_npcs.find(npcType);
    return row == m_npcs.end() ? 0 : row->second.series;
}

// Builds the record of a pet from its npc row and the given aptitudes. Level 0 means the level in
// the table. There are six aptitudes but five limits, because perception has no limit here. An
// unknown type is no error: the row is then an empty one, and the caller has to check the type
// beforehand.
SNPCStateInfoToClient DevWorld::petOf(std::uint16_t key, std::uint32_t npcType, const std::uint16_t (&aptitude)[6],
                                      const std::uint16_t (&aptitudeLimit)[5], std::uint32_t level) const {
    SNPCStateInfoToClient pet{};
    const auto row = m_npcs.find(npcType);
    const NpcRow r = row == m_npcs.end() ? NpcRow{} : row->second;
    pet.key = key;
    pet.npcType = npcType;
    pet.level = level ? level : r.level;
    for (std::size_t i = 0; i < r.skills.size(); ++i) pet.skill[i] = r.skills[i];
    for (int i = APTITUDE_HP; i <= APTITUDE_PERCEPTION; ++i) pet.aptitude[i] = aptitude[i];
    for (int i = APTITUDE_HP; i <= APTITUDE_SPEED; ++i) pet.aptitudeLimit[i] = aptitudeLimit[i];
    // Full health and spirit, by the client's stat formula without bonuses.
    const double hp = aptitude[APTITUDE_HP];
    const double sp = aptitude[APTITUDE_SP];
    // At level 10 with a bone of 50 and an aptitude of 100 this is 10 * (50 + 200) / 10 = 250
    // health, and the same numbers give 25 spirit because of the divisor 100. The factor 2.0 makes
    // the sum a floating-point one, so that ceil sees the fraction; integer division would have
    // cut it off before.
    pet.hpValue = static_cast<std::uint32_t>(std::ceil(pet.level * (r.hpBone + 2.0 * hp) / 10.0));
    pet.spValue = static_cast<std::uint32_t>(std::ceil(pet.level * (r.spBone + 2.0 * sp) / 100.0));
    return pet;
}

// Fills in the world's aptitudes and leaves the rest to petOf. The formation is 1 for the main
// character, 2 for the starting pet and 0 for a pet outside the line-up.
SNPCStateInfoToClient DevWorld::newPet(std::uint16_t key, std::uint32_t npcType, std::uint8_t formation,
                                       std::uint32_t level) const {
    // The world's aptitudes for the first five; perception starts at 0.
    const std::uint16_t aptitude[6] = {m_aptitude, m_aptitude, m_aptitude, m_aptitude, m_aptitude, 0};
    const std::uint16_t limits[5] = {m_aptitudeLimit, m_aptitudeLimit, m_aptitudeLimit, m_aptitudeLimit,
                                     m_aptitudeLimit};
    SNPCStateInfoToClient pet = petOf(key, npcType, aptitude, limits, level);
    pet.formationPos = formation;
    return pet;
}

// Turns the settings of the loaded world into the state of a fresh character. It checks nothing
// itself and depends on what a successful load guarantees: that friends name residents, that lists
// fit their ranges and that minutes fit the counters. A setting added here needs its check in
// loadFromText.
CharacterState DevWorld::newCharacter(const std::string& name, std::uint8_t headIndex) const {
    CharacterState c;
    setRecordText(c.avatar.name, name);
    c.avatar.roleKind = headIndex;
    c.avatar.silver = m_silver;
    c.avatar.heroSoul = m_soul;
    c.avatar.vigour = m_vigour;
    c.avatar.trainingPositions = static_cast<std::uint8_t>(m_trainingPositions);
    c.avatar.freeQuickTrainings = m_freeQuickTrainings;
    c.avatar.currentArea = m_area;
    c.avatar.mainLineProgress = m_mainLineProgress;
    c.avatar.manualFinished = m_tutorialFinished ? 1 : 0;
    c.account.giftGold = m_giftGold;
    c.account.boughtGold = m_boughtGold;
    c.avatar.charmPoints = m_charmPoints;
    c.discountMallOpened = m_discountMallOpened;
    c.avatar.dragonBalls = m_dragonBalls;
    c.avatar.arenaChallengesLeft = m_arenaChallenges;
    c.account.vipLevel = m_vipLevel;
    c.avatar.hpReserve = m_hpReserve;
    c.avatar.spReserve = m_spReserve;
    c.avatar.onlineGift = static_cast<std::uint8_t>(m_onlineGift);
    c.avatar.talismanGift = static_cast<std::uint8_t>(m_talismanGift);
    // Minutes become milliseconds in 32 bits, which holds because loading caps the minutes. 30
    // minutes are 1800000 ms.
    c.cooldowns.onlineGiftTime = m_onlineMinutes * 60000u;
    c.cooldowns.talismanGiftTime = m_talismanMinutes * 60000u;
    c.avatar.fruitState = m_fruitRipe ? 0 : kFruitNotRipe;
    c.avatar.signInReward = static_cast<std::uint8_t>(m_signInDay);

    // The shared part of the building ids: for level 5 it is 1005, which makes the main city
    // 1001005 and the refining house 6001005. Loading has checked that these rows exist.
    const std::uint32_t level = 1000u + m_buildingLevel;
    c.buildings.mainCity = 1000000u + level;
    c.buildings.trainingHouse = 2000000u + level;
    c.buildings.petRoom = 3000000u + level;
    c.buildings.warehouse = 4000000u + level;
    c.buildings.techRoom = 5000000u + level;
    c.buildings.refiningHouse = 6000000u + level;

    // The main character comes first and has key 0. Each further pet gets its index in c.npcs as
    // its key, so the order of these additions matters: the first spare pet has key 2 with a
    // starting pet and key 1 without one.
    c.npcs.push_back(newPet(0, roleNpcType(headIndex), 1, m_heroLevel ? m_heroLevel : m_petLevel));
    if (m_startingPet) c.npcs.push_back(newPet(1, m_startingPet, 2, m_petLevel));
    // Outside the line-up.
    for (const SparePet& spare : m_sparePets)
        c.npcs.push_back(newPet(static_cast<std::uint16_t>(c.npcs.size()), spare.npcType, 0,
                                spare.level ? spare.level : m_petLevel));
    c.avatar.helpingUsesLeft = m_custodianTurns;

    // Bag items take consecutive positions from 100 in the order of the world, one cell for each
    // entry. Fate stones go into the same list but are told apart by positions from 196.
    for (std::size_t i = 0; i < m_bagItems.size(); ++i) {
        SItemInfoToClient item{};
        item.itemType = m_bagItems[i];
        item.position = static_cast<std::uint16_t>(kFirstBagPosition + i);
        c.items.push_back(item);
    }
    for (std::size_t i = 0; i < m_fateStones.size(); ++i) {
        SItemInfoToClient stone{};
        stone.itemType = m_fateStones[i];
        stone.position = static_cast<std::uint16_t>(kFirstFateBagPosition + i);
        c.items.push_back(stone);
    }
    // The first row of HuntFate.txt is used when the world names no hunter, and 0 when the table
    // has no rows.
    const std::uint32_t firstHunter = m_hunters.empty() ? 0 : m_hunters.front().id;
    c.avatar.fateHunter = static_cast<std::uint16_t>(m_hunter ? m_hunter : firstHunter);
    // The starting mission keeps key 0 from the zeroed record. The daily missions below take the
    // current size of the list as their key, so they begin at 1 after a starting mission and at 0
    // without one.
    if (m_firstMission) {
        SMissionInfo mission{};
        mission.missionId = m_firstMission;
        mission.kind = missionKind(m_firstMission);
        c.missions.push_back(mission);
    }
    for (const DailyMissionStart& daily : m_dailyMissions) {
        SMissionInfo mission{};
        mission.key = static_cast<std::uint8_t>(c.missions.size());
        mission.missionId = daily.id;
        mission.progress = daily.progress;
        mission.state = daily.state;
        mission.kind = kKindDaily;
        c.missions.push_back(mission);
    }
    c.petEggs = m_petEggs;
    c.avatar.flowers = m_blessingItems;
    for (const std::string& name : m_friends) {
        // Not tested for null, because loading refuses a friend who is not among the residents.
        const Resident* r = findResident(name);
        SFriendInfoToClient f{};
        f.key = static_cast<std::uint8_t>(c.friends.size());
        setRecordText(f.name, r->name);
        f.level = r->level;
        f.roleKind = r->portrait;
        c.friends.push_back(f);
    }
    c.mails = m_mails;
    c.avatar.dragonBalls = m_dragonBalls;
    c.avatar.dragonBallRewards = m_dragonBallRewards;
    c.avatar.dragonLandMap = m_dragonLandMap;
    c.dragonBallTasks = m_dragonBallTasks;
    c.dragonBallOpen = m_dragonBallOpen;
    c.activityTimes = m_activityTimes;
    c.activities = m_activities;
    return c;
}

std::uint32_t DevWorld::npcQuality(std::uint32_t npcType) const {
    const auto row = m_npcs.find(npcType);
    return row == m_npcs.end() ? 0 : row->second.quality;
}

std::uint32_t DevWorld::perceptionLimit(std::uint32_t npcType) const {
    const auto row = m_npcs.find(npcType);
    return row == m_npcs.end() ? 0 : row->second.perceptionLimit;
}

std::uint32_t DevWorld::silverRefinesPerDay(std::uint32_t vipLevel) const {
    const auto row = m_silverRefines.find(vipLevel);
    return row == m_silverRefines.end() ? 0 : row->second;
}

bool DevWorld::isMainCharacter(std::uint32_t npcType) const {
    const auto row = m_npcs.find(npcType);
    return row != m_npcs.end() && row->second.series == NPC_SERIES_HERO;
}

// Takes the whole building id as kept in the character, such as 1001005 for the main city at level
// 5, and not a bare level. Null means that the table has no such level, which is how a building
// past its last level shows.
const BuildingRow* DevWorld::building(std::uint32_t value) const {
    const auto row = m_buildings.find(value);
    return row == m_buildings.end() ? nullptr : &row->second;
}

std::uint32_t DevWorld::vigourRefillsPerDay(std::uint32_t vipLevel) const {
    const auto row = m_vigourRefills.find(vipLevel);
    return row == m_vigourRefills.end() ? 0 : row->second;
}

const RechargeOffer* DevWorld::rechargeOffer(std::uint32_t id) const {
    const auto row = m_offers.find(id);
    return row == m_offers.end() ? nullptr : &row->second;
}

// Goes through the whole map and keeps the highest level whose need is met, so it does not depend
// on the needs rising with the level. With needs of 0, 100 and 500 for levels 0, 1 and 2, a total
// of 300 gives level 1 and 500 gives level 2. The result is capped at 255 to fit the byte.
std::uint8_t DevWorld::vipLevelFor(std::uint32_t recharged) const {
    std::uint32_t level = 0;
    for (const auto& [vip, need] : m_vipNeeds)
        if (recharged >= need && vip > level) level = vip;
    return static_cast<std::uint8_t>(level > 255 ? 255 : level);
}

// GlobalData turns the city's level and the count n into a TimesID, and the price is read under
// that id. An id without a row gives 0, which looks the same as a price of 0.
std::uint32_t DevWorld::vigourPrice(std::uint32_t mainCityLevel, std::uint32_t n) const {
    const auto row = m_prices.find(GlobalData::getBuyVigourTimeID(mainCityLevel, n));
    return row == m_prices.end() ? 0 : row->second;
}

const OnlineAwardRow* DevWorld::onlineAward(std::uint32_t awardId) const {
    const auto row = m_onlineAwards.find(awardId);
    return row == m_onlineAwards.end() ? nullptr : &row->second;
}

std::uint32_t DevWorld::paidCollectsPerDay(std::uint32_t vipLevel) const {
    const auto row = m_paidCollects.find(vipLevel);
    return row == m_paidCollects.end() ? 0 : row->second;
}

// Two steps over the same table: the type and the number of collects used select a TimesID in
// m_timesRows, and m_prices gives its value. An id without a price gives 0.
std::uint32_t DevWorld::paidCollectPrice(std::uint32_t used) const {
    const auto row = m_prices.find(GlobalData::findTimeID(m_timesRows, TIMES_TYPE_COLLECT_SILVER, used));
    return row == m_prices.end() ? 0 : row->second;
}

// A pointer that is not null leads to at least one item, so a caller can draw an index without
// testing the size.
const std::vector<std::uint32_t>* DevWorld::luckyEggItems(std::uint32_t eggId) const {
    const auto eggs = m_luckyEggs.find(eggId);
    return eggs == m_luckyEggs.end() || eggs->second.empty() ? nullptr : &eggs->second;
}

const ItemRow* DevWorld::item(std::uint32_t itemType) const {
    const auto row = m_items.find(itemType);
    return row == m_items.end() ? nullptr : &row->second;
}

const HunterRow* DevWorld::hunter(std::uint32_t hunterId) const {
    const auto row =
        std::find_if(m_hunters.begin(), m_hunters.end(), [hunterId](const HunterRow& h) { return h.id == hunterId; });
    return row == m_hunters.end() ? nullptr : &*row;
}

// The next hunter is the next row of the table, whatever its id. The last one is followed by
// itself, so a promotion at the end changes nothing, and an unknown id gives null.
const HunterRow* DevWorld::nextHunter(std::uint32_t hunterId) const {
    const auto row =
        std::find_if(m_hunters.begin(), m_hunters.end(), [hunterId](const HunterRow& h) { return h.id == hunterId; });
    if (row == m_hunters.end()) return nullptr;
    return row + 1 == m_hunters.end() ? &*row : &*(row + 1);
}

namespace {

// One lookup for the three maps of goods, which share their row type. The ids of the shop, the
// mall and the glamour mall are separate, so a miss in one map does not fall through to another.
const GoodsRow* findRow(const std::map<std::uint32_t, GoodsRow>& rows, std::uint32_t id) {
    const auto row = rows.find(id);
    return row == rows.end() ? nullptr : &row->second;
}

}  // namespace

const GoodsRow* DevWorld::shopRow(std::uint32_t shopId) const { return findRow(m_shopRows, shopId); }
const GoodsRow* DevWorld::mallRow(std::uint32_t mallId) const { return findRow(m_mallRows, mallId); }
const GoodsRow* DevWorld::glamourRow(std::uint32_t charMallId) const { return findRow(m_glamourRows, charMallId); }

// The tab is the id divided by 10000, so 20003 belongs to tab 2. The map is sorted by id, which
// makes the first hit the lowest id of the tab.
const GoodsRow* DevWorld::firstMallRow(std::uint32_t tab) const {
    for (const auto& [id, row] : m_mallRows)
        if (id / 10000 == tab) return &row;
    return nullptr;
}

const MissionRow* DevWorld::mission(std::uint32_t missionId) const {
    const auto row = m_missions.find(missionId);
    return row == m_missions.end() ? nullptr : &row->second;
}

// Derives the kind from the id alone and does not look whether the mission exists: 100000 is main
// line, 200000 is daily and 300000 gives 0.
std::uint8_t DevWorld::missionKind(std::uint32_t missionId) {
    if (missionId >= kFirstMainLineMission && missionId <= kLastMainLineMission) return kKindMainLine;
    if (missionId >= kFirstDailyMission && missionId <= kLastDailyMission) return kKindDaily;
    return 0;
}

// A negative amount is a rate per level of the main city: -200 at city level 5 gives 1000, while a
// plain 200 stays 200 at any level.
std::vector<GLOBAL_ITEM_REWARD> DevWorld::missionRewards(const MissionRow& row, std::uint32_t mainCityLevel) const {
    std::vector<GLOBAL_ITEM_REWARD> out;
    for (const MissionRow::Reward& reward : row.rewards) {
        // Widened to 64 bits before the sign is dropped, so the smallest 32-bit number has a
        // magnitude too, and the product below has room. A result beyond 32 bits is held at the
        // maximum and does not wrap to a small reward.
        const std::uint64_t magnitude = static_cast<std::uint64_t>(std::llabs(reward.amount));
        const std::uint64_t amount = reward.amount >= 0 ? magnitude : magnitude * mainCityLevel;
        out.push_back({reward.item, static_cast<std::uint32_t>(
                                        std::min<std::uint64_t>(amount, std::numeric_limits<std::uint32_t>::max()))});
    }
    return out;
}

const GLOBAL_ITEM_REWARD* DevWorld::signInReward(std::uint32_t signRewardId) const {
    const auto row = m_signIn.find(signRewardId);
    return row == m_signIn.end() ? nullptr : &row->second;
}

const BoxRow* DevWorld::box(std::uint32_t boxId) const {
    const auto row = m_boxes.find(boxId);
    return row == m_boxes.end() ? nullptr : &row->second;
}

std::uint32_t DevWorld::bagCells(std::uint32_t warehouseValue) const {
    const auto row = m_bagCells.find(warehouseValue);
    return row == m_bagCells.end() ? 0 : row->second;
}

// ------------------------------------------------------------ battle modes

namespace {

// Far above the account store's ids: the holders are no accounts.
constexpr std::int64_t kHolderAccountBase = std::int64_t{1} << 40;
// Both ends belong to the range a team's Stage may have. A stage inside it must also have a map in
// the rules.
constexpr std::uint32_t kTeamStageFirst = 500000;
constexpr std::uint32_t kTeamStageLast = 599999;
constexpr std::size_t kTeamMatePets = 3;

// The dictionaries of an optional array of the world; false, with the error, when it is malformed.
bool worldEntries(const engine::Dictionary* root, const char* key, std::vector<const engine::Dictionary*>& out,
                  std::string& error) {
    // The caller uses one vector for three lists in turn, so it must be emptied even when the key
    // is missing; otherwise the entries of the list before would be read again as the next kind.
    out.clear();
    const engine::Ref* object = root->objectForKey(key);
    if (!object) return true;
    WorldFields top(root, "world", error);
    const auto* list = dynamic_cast<const engine::Array*>(object);
    if (!list) {
        top.fail(key, "is not an array");
        return false;
    }
    for (std::size_t i = 0; i < list->count(); ++i) {
        const auto* dict = list->at<engine::Dictionary>(i);
        if (!dict) {
            top.fail(key, "entry " + std::to_string(i) + " is not a dictionary");
            return false;
        }
        // The pointers are borrowed from the parsed world and hold only as long as it does, so
        // readers copy what they need into their own records.
        out.push_back(dict);
    }
    return true;
}

// The limit for holders, teams and team mates, counted in bytes. It is the constant of the
// refining names, so changing that one changes these too.
bool nameFits(const std::string& name) { return !name.empty() && name.size() <= kRefiningNameMaxBytes; }

}  // namespace

// Serves the lookup and also the duplicate check while loading, which works because a holder is
// added only after it has passed.
const ResourceHolder* DevWorld::resourceHolder(std::uint32_t point) const {
    for (const ResourceHolder& holder : m_resourceHolders)
        if (holder.point == point) return &holder;
    return nullptr;
}

// Reads three optional lists one after another, and the lists are emptied first so that nothing of
// an earlier world remains. In each part the fields are read, then checked against the rules or
// tables, and a record is stored only once it has passed.
bool DevWorld::readBattleModes(const engine::Dictionary* root, std::string& error) {
    m_resourceHolders.clear();
    m_teams.clear();
    m_teamMates.clear();
    std::vector<const engine::Dictionary*> entries;
    if (!worldEntries(root, "ResourceHolders", entries, error)) return false;
    const std::vector<GLOBAL_RESOURCESWAR_INFO> points = m_rules.resourcePoints();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ResourceHolder holder;
        WorldFields fields(entries[i], "resource holder " + std::to_string(i + 1), error);
        fields.integer("Point", holder.point);
        fields.text("Name", holder.name);
        if (!fields.ok()) return false;
        // The test against 0 refuses an entry without a Point even if the table should hold a row
        // with id 0.
        const bool known = std::any_of(points.begin(), points.end(), [&](const GLOBAL_RESOURCESWAR_INFO& p) {
            return p.ResourcesID == holder.point && holder.point != 0;
        });
        if (!known)
            fields.fail("Point", std::to_string(holder.point) + " is not in ResourcesWar.txt");
        else if (!nameFits(holder.name))
            fields.fail("Name", "must have 1 to 36 bytes");
        else if (resourceHolder(holder.point))
            fields.fail("Point", std::to_string(holder.point) + " is held twice");
        if (!fields.ok()) return false;
        // Gives each holder an account id of its own: the first has 1099511627776, which is 2 to
        // the 40th, and the second has one more.
        holder.accountId = kHolderAccountBase + static_cast<std::int64_t>(i);
        m_resourceHolders.push_back(std::move(holder));
    }

    if (!worldEntries(root, "Teams", entries, error)) return false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        WorldTeam team;
        WorldFields fields(entries[i], "team " + std::to_string(i + 1), error);
        fields.integer("Stage", team.stage, kTeamStageFirst, kTeamStageLast);
        fields.text("Name", team.name);
        fields.integer("Portrait", team.portrait, 1, 6);
        fields.integer("Members", team.members, 1, 3);
        fields.integer("Order", team.order);
        if (!fields.ok()) return false;
        // The rules answer a stage they do not know with a map id of 0, so the range check above
        // is not enough to prove that the stage exists.
        if (m_rules.pve(team.stage).TeamMapID == 0)
            fields.fail("Stage", std::to_string(team.stage) + " has no map");
        else if (!nameFits(team.name))
            fields.fail("Name", "must have 1 to 36 bytes");
        if (!fields.ok()) return false;
        // Teams are numbered from 1 in list order, which leaves 0 free to mean no team.
        team.id = static_cast<std::uint32_t>(i + 1);
        m_teams.push_back(std::move(team));
    }

    if (!worldEntries(root, "TeamMates", entries, error)) return false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        TeamMate mate;
        WorldFields fields(entries[i], "team mate " + std::to_string(i + 1), error);
        fields.text("Name", mate.name);
        fields.integer("Portrait", mate.portrait, 1, 6);
        fields.integer("Level", mate.level, 1, 999);
        fields.integers("Pets", mate.pets);
        if (!fields.ok()) return false;
        if (!nameFits(mate.name))
            fields.fail("Name", "must have 1 to 36 bytes");
        else if (mate.pets.empty() || mate.pets.size() > kTeamMatePets)
            fields.fail("Pets", "must hold 1 to 3 pets");
        // A team mate's pets only have to be known npcs. The main characters' series is not
        // excluded here, unlike in the arena line-ups and the list of spare pets.
        for (std::uint32_t pet : mate.pets)
            if (fields.ok() && !isNpc(pet)) fields.fail("Pets", std::to_string(pet) + " is not in npc.txt");
        if (!fields.ok()) return false;
        m_teamMates.push_back(std::move(mate));
    }
    return true;
}

}  // namespace devserver
