// Item, strengthening, drop, box, recipe and fate-hunter records.
#include "Data/ConfigCells.h"
#include "Data/GlobalData.h"

using namespace configcell;

// Looks up one configuration row by id and copies its columns into a record returned by value;
// when no row matches, the record comes back as constructed. The lookups do not depend on each
// other and change nothing in the store. Cells that hold several values are split by shared
// helpers, and related lists are matched by position. Columns are addressed by text, so a key has
// to match the table's heading exactly, including its spelling.
GLOBAL_ITEM_INFO GlobalData::getItemInfo(std::uint32_t itemType) const {
    GLOBAL_ITEM_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_ITEMTYPE, itemType);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.Itemtype = row->getUInt("Itemtype");
    copyText(info.Name, row->text("Name"));
    info.Subtype = row->getUInt("Subtype");
    info.Req_lv = row->getUInt("Req_lv");
    info.Qual = row->getUInt("Qual");
    info.HP = row->getUInt("HP");
    info.SP = row->getUInt("SP");
    info.Att = row->getUInt("Att");
    info.Def = row->getUInt("Def");
    info.Spd = row->getUInt("Spd");
    info.Strenthenactive = row->getUInt("Strenthenactive");
    info.str_Req_coin = row->getUInt("str_Req_coin");
    info.D_value = row->getUInt("D_value");
    info.D_Type = row->getUInt("D_Type");
    info.Coin_cost = row->getUInt("Coin_cost");
    info.Coin_return = row->getUInt("Coin_return");
    info.Gold_cost = row->getUInt("Gold_cost");
    info.UpExp = row->getUInt("UpExp");
    info.ExpPro = row->getUInt("ExpPro");
    info.Charm_cost = row->getUInt("Charm_cost");
    // Only the file name is in the table; the folder is added here, so the record holds a path
    // that includes it.
    formatPath(info.Icon_for, "ItemIcon/%s", row->text("Icon_for"));
    copyText(info.Sound, row->text("Sound"));
    multiLine(info.Overview, row->text("Overview"));
    return info;
}

// Builds each bonus from three parallel cells: piece i of the levels, natures and coefficients
// together form Bonus[i]. Levels 5 and 10 with one nature 1 and one coefficient 0.5 give {5, 1,
// 0.5}, then {10, 0, 0}, and the remaining bonuses are all zero.
GLOBAL_STRE_ACTIVE_INFO GlobalData::getStrengthenActiveInfo(std::uint32_t id) const {
    GLOBAL_STRE_ACTIVE_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_STRENGTHENACTIVE, id);
    if (!row) return info;
    const std::vector<std::string> levels = pieces(row->text("Active_Lv"));
    const std::vector<std::string> natures = pieces(row->text("Active_Nature"));
    const std::vector<std::string> factors = pieces(row->text("Active_Coef"));
    info.No = row->getUInt("No.");
    info.StrenthenactiveID = row->getUInt("StrenthenactiveID");
    // Four bonuses: pieces past the fourth are ignored, missing ones read as 0.
    for (int i = 0; i < GLOBAL_STRE_ACTIVE_INFO::kBonusCount; ++i) {
        info.Bonus[i].Active_Lv = static_cast<std::uint32_t>(engine::parseInt32(pieceAt(levels, i)));
        info.Bonus[i].Active_Nature = static_cast<std::uint32_t>(engine::parseInt32(pieceAt(natures, i)));
        // The coefficient may be fractional, so it is parsed as a double and narrowed, while level
        // and nature are whole numbers.
        info.Bonus[i].Active_Coef = static_cast<float>(engine::parseDouble(pieceAt(factors, i)));
    }
    return info;
}

GLOBAL_STRENGENING_INFO GlobalData::getStrentheningInfo(std::uint32_t level) const {
    GLOBAL_STRENGENING_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_STRENTHENING, level);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.Strenthen_Lv = row->getUInt("Strenthen_Lv");
    info.Strenthen_up = row->getFloat("Strenthen_up");
    // The rates are kept as the table's whole numbers; unlike the drop rates, they are not scaled
    // here.
    info.Strenthen_Rate_Cheat = uintList(row->text("Strenthen_Rate_Cheat"));
    info.Str_Req_coin_coef = row->getUInt("Str_Req_coin_coef");
    info.Str_Req_coin_total_coef = row->getUInt("Str_Req_coin_total_coef");
    info.LostResult = row->getUInt("LostResult");
    info.ProStoneReq = row->getUInt("ProStoneReq");
    return info;
}

// Itemtype and Item_rate are parsed separately and their lengths are not compared, so code that
// walks them together must check both sizes.
GLOBAL_DROPITEM_INFO GlobalData::getDropItemInfo(std::uint32_t dropId) const {
    GLOBAL_DROPITEM_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_DROPITEM, dropId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.Drop_Loot_id = row->getUInt("Drop_Loot_id");
    info.Itemtype = uintList(row->text("Itemtype"));
    // The table counts in ten-thousandths: 2500 becomes 0.25. The divisor is a float, so the
    // fraction survives.
    info.Loot_rate = row->getFloat("Loot_rate") / 10000.f;
    // Passes the same 10000 that scales Loot_rate, so both rates use one unit.
    info.Item_rate = floatList(row->text("Item_rate"), 10000.f);
    copyText(info.Overview, row->text("Overview"));
    return info;
}

GLOBAL_BOX_INFO GlobalData::getBoxInfo(std::uint32_t boxId) const {
    GLOBAL_BOX_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_BOX, boxId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.Box_id = row->getUInt("Box_id");
    info.AllorOne = row->getUInt("AllorOne");
    info.BagroomReq = row->getUInt("BagroomReq");
    const std::vector<std::string> items = pieces(row->text("Itemtype"));
    const std::vector<std::string> counts = pieces(row->text("Itemcounts"));
    // The item list decides how many entries there are: items 7, 8, 9 with counts 1, 2 give {7,
    // 1}, {8, 2}, {9, 0}. Extra counts are ignored.
    for (std::size_t i = 0; i < items.size(); ++i)
        info.Items.push_back({static_cast<std::uint32_t>(engine::parseInt32(items[i])),
                              static_cast<std::uint32_t>(engine::parseInt32(pieceAt(counts, i)))});
    // Stays a separate list of unscaled whole numbers, so its length can differ from Items, and
    // its values must not be mixed with the fractions of getDropItemInfo.
    info.Item_rate = uintList(row->text("Item_rate"));
    return info;
}

// The required pets are two fixed pairs of type and level, each with its own columns, whereas the
// pets that can be created are lists of any length. A third requirement would need new columns and
// new fields.
GLOBAL_FOMULA_INFO GlobalData::getFomulaInfo(std::uint32_t formulaId) const {
    GLOBAL_FOMULA_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_FORMULA, formulaId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.FormulaID = row->getUInt("FormulaID");
    copyText(info.Name, row->text("Name"));
    info.Qual = row->getUInt("Qual");
    info.Rdroom_Lv_Req = row->getUInt("Rdroom_Lv_Req");
    info.Coin_Cost = row->getUInt("Coin_Cost");
    info.Time_Cost = row->getUInt("Time_Cost");
    info.Soul_Cost = row->getUInt("Soul_Cost");
    info.Fasten_Gold_Cost = row->getUInt("Fasten_Gold_Cost");
    info.Helper_Rdroom_Lv_Req = row->getUInt("Helper_Rdroom_Lv_Req");
    info.Helper_Coin_Reward = row->getUInt("Helper_Coin_Reward");
    info.Npctype_Req1 = row->getUInt("Npctype_Req1");
    info.Npctype_Lv_Req1 = row->getUInt("Npctype_Lv_Req1");
    info.Npctype_Req2 = row->getUInt("Npctype_Req2");
    info.Npctype_Lv_Req2 = row->getUInt("Npctype_Lv_Req2");
    // The wanted and the other results stay in two lists, so a reader can tell which group a pet
    // type came from.
    info.Wanted_Npctype_Create = uintList(row->text("Wanted_Npctype_Create"));
    info.Other_Npctype_Create = uintList(row->text("Other_Npctype_Create"));
    return info;
}

GLOBAL_HUNTFATE_INFO GlobalData::getHuntFateInfo(std::uint32_t hunterId) const {
    GLOBAL_HUNTFATE_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_HUNTFATE, hunterId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.HunterID = row->getUInt("HunterID");
    copyText(info.HunterName, row->text("HunterName"));
    // Fatein and FateRate are split independently and nothing pads the shorter one, so an index
    // valid in one list may be out of range in the other. The rates stay whole numbers.
    info.Fatein = uintList(row->text("Fatein"));
    info.FateRate = uintList(row->text("FateRate"));
    info.UpRate = row->getUInt("UpRate");
    info.CoinSpent = row->getUInt("CoinSpent");
    info.SoulSpent = row->getUInt("SoulSpent");
    return info;
}
