// Building, tech, spirit, map, area, stage and roulette records.
#include "Data/ConfigCells.h"
#include "Data/GlobalData.h"

using namespace configcell;

GLOBAL_BUILDINGTYPE_INFO GlobalData::getBuildingInfo(std::uint32_t buildingValue) const {
    GLOBAL_BUILDINGTYPE_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_BUILDINGTYPE, buildingValue);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.ID = row->getUInt("ID");
    copyText(info.Name, row->text("Name"));
    info.Lvup_coin_Req = row->getUInt("Lvup_coin_Req");
    info.Lvup_Trop_Req = row->getUInt("Lvup_Trop_Req");
    info.Lvup_Map_Req = row->getUInt("Lvup_Map_Req");
    // The pairs: both values stay 0 unless the cell has two pieces; more are ignored.
    const std::vector<std::string> slots = pieces(row->text("Npc_Store_Max"));
    // A cell of "20$10" gives Npc_Store_Max 20 and Npc_Store_Max_Buy 10. The size check also keeps
    // the two index accesses below within the list.
    if (slots.size() >= 2) {
        info.Npc_Store_Max = static_cast<std::uint32_t>(engine::parseInt32(slots[0]));
        info.Npc_Store_Max_Buy = static_cast<std::uint32_t>(engine::parseInt32(slots[1]));
    }
    const std::vector<std::string> cells = pieces(row->text("BackpackLattice"));
    // The lattice cell follows the same rule but is checked separately, so a short cell in one
    // column does not affect the other.
    if (cells.size() >= 2) {
        info.BackpackLattice = static_cast<std::uint32_t>(engine::parseInt32(cells[0]));
        info.BackpackLattice_Buy = static_cast<std::uint32_t>(engine::parseInt32(cells[1]));
    }
    info.Coin_Supply_daily = row->getUInt("Coin_Supply_daily");
    info.TrainingCoinCost = row->getUInt("TrainingCoinCost");
    info.Trop_Store_Max = row->getUInt("Trop_Store_Max");
    info.Traning_Exp = row->getUInt("Traning_Exp");
    // The column is narrowed to 16 bits to fit the field, so its values have to stay at or below
    // 65535.
    info.Tech_Lv_Max = static_cast<std::uint16_t>(row->getUInt("Tech_Lv_Max"));
    info.Formula_Supply = row->getUInt("Formula_Supply");
    copyText(info.Model_For, row->text("Model_For"));
    copyText(info.Overview, row->text("Overview"));
    info.HPCureMax = row->getUInt("HPCureMax");
    info.SPCureMax = row->getUInt("SPCureMax");
    return info;
}

GLOBAL_TECH_INFO GlobalData::getTechInfo(std::uint32_t techValue) const {
    GLOBAL_TECH_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_TECH, techValue);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.TechID = row->getUInt("TechID");
    copyText(info.Name, row->text("Name"));
    info.Abilitytype = row->getUInt("Abilitytype");
    info.Value = row->getUInt("Value");
    info.Req_Tech_room_Lv = row->getUInt("Req_Tech_room_Lv");
    info.Soul_cost = row->getUInt("Soul_cost");
    info.CD = row->getUInt("CD");
    formatPath(info.Icon_for, "ItemIcon/%s", row->text("Icon_for"));
    copyText(info.Overview, row->text("Overview"));
    return info;
}

// The result has exactly five entries, and entry i belongs to getTech(i). Each entry describes the
// row to show next: the one after the current tech, the current one if nothing follows it, or the
// first row of the line if the stored value is 0.
std::vector<GLOBAL_TECH_INFO> GlobalData::getTechListAll() const {
    std::vector<GLOBAL_TECH_INFO> techs;
    for (int i = 0; i < 5; ++i) {
        const std::uint32_t value = getTech(i);
        if (value != 0) {
            // The following row has the id one higher: 1002003 leads to 1002004 if that row exists
            // and otherwise stays 1002003. The value is widened before 1 is added, so the lookup
            // key cannot wrap round to 0.
            techs.push_back(findConfigRow(CONFIG_TECH, std::int64_t{value} + 1) ? getTechInfo(value + 1)
                                                                                 : getTechInfo(value));
        } else {
            // Slots count from 0 but the ids count lines from 1, so slot 0 gives 1001001 and slot
            // 4 gives 1005001.
            techs.push_back(getTechInfo(1000000 + static_cast<std::uint32_t>(i + 1) * 1000 + 1));
        }
    }
    return techs;
}

GLOBAL_SPIRIT_INFO GlobalData::getSpiritInfo(std::uint32_t spiritId) const {
    GLOBAL_SPIRIT_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_PRASPIRIT, spiritId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.SpiritID = row->getUInt("SpiritID");
    copyText(info.SpiritName, row->text("SpiritName"));
    info.Abilitytype = row->getInt("Abilitytype");
    info.Value = row->getUInt("Value");
    info.ChaLvReq = row->getUInt("ChaLvReq");
    info.SpiritReq = row->getUInt("SpiritReq");
    info.CD = row->getUInt("CD");
    info.SoulCost = row->getUInt("SoulCost");
    copyText(info.Overview, row->text("Overview"));
    return info;
}

GLOBAL_MAP_INFO GlobalData::getMapInfo(std::uint32_t mapId) const {
    GLOBAL_MAP_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_MAP, mapId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.Maptype = row->getUInt("Maptype");
    info.Req_lv = static_cast<std::uint16_t>(row->getUInt("Req_lv"));
    const std::vector<std::string> kinds = pieces(row->text("Costtype"));
    const std::vector<std::string> costs = pieces(row->text("Cost"));
    // Kinds and costs are matched by position, and the kinds set the number of passes. Costs are
    // added up, so a kind may appear more than once: kinds 1, 3, 1 with costs 5, 2, 4 raise Cost1
    // by 9 and Cost3 by 2.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const std::int32_t cost = engine::parseInt32(pieceAt(costs, i));
        switch (engine::parseInt32(kinds[i])) {
            case 1: info.Cost1 += cost; break;
            case 2: info.Cost2 += cost; break;
            case 3: info.Cost3 += cost; break;
            case 4: info.Cost4 += cost; break;
            case 5: info.Cost5 += cost; break;
            default: break;  // kinds 0 and above 5 add nothing
        }
    }
    copyText(info.Mapname, row->text("Mapname"));
    const std::vector<std::string> enemies = pieces(row->text("NPC_Conf"));
    // The record has room for three enemies, so pieces after the third are ignored. The loop
    // always runs three times and leaves short cells to pieceAt.
    for (std::size_t i = 0; i < 3; ++i) info.NPC_Conf[i] = static_cast<std::uint32_t>(engine::parseInt32(pieceAt(enemies, i)));
    formatPath(info.Resource, "MapBackground/%s", row->text("Resource"));
    // These three rewards are read as 64-bit numbers; reading them with getUInt like the
    // neighbours would narrow them.
    info.Soul_reward = row->getUInt64("Soul_reward");
    info.Exp_reward = row->getUInt64("Exp_reward");
    info.Coin_reward = row->getUInt64("Coin_reward");
    info.Item_reward = row->getUInt("Item_reward");
    info.Npc_catch = row->getUInt("Npc_catch");
    copyText(info.Sound, row->text("Sound"));
    copyText(info.overview, row->text("overview"));
    formatPath(info.Map_Conf, "MapIcon/%s", row->text("Map_Conf"));
    return info;
}

// The record is put together from two tables: the area's own row, and then the AreaModel row it
// names, which supplies the pictures, positions, level ranges and music. Areas naming the same
// model share all of these.
GLOBAL_AREA_INFO GlobalData::getAreaInfo(std::uint32_t areaId) const {
    GLOBAL_AREA_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_AREA, areaId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.AreaID = row->getUInt("AreaID");
    copyText(info.AreaName, row->text("AreaName"));
    const std::vector<std::string> levels = pieces(row->text("Area_Lv"));
    // The cell holds the lower and then the upper level, so "10$20" gives Area_Lv_Min 10 and
    // Area_Lv_Max 20. Their order is taken as written and not checked.
    info.Area_Lv_Min = static_cast<std::uint16_t>(engine::parseInt32(pieceAt(levels, 0)));
    info.Area_Lv_Max = static_cast<std::uint16_t>(engine::parseInt32(pieceAt(levels, 1)));
    info.Open_Req_Lv = static_cast<std::uint16_t>(row->getUInt("Open_Req_Lv"));
    info.Open_Req_Map = row->getUInt("Open_Req_Map");
    info.PVE = row->getUInt("PVE");
    info.PVN = uintList(row->text("PVN"));
    info.PVS = row->getUInt("PVS");
    info.PVC = row->getUInt("PVC");
    info.NPVE = row->getUInt("NPVE");

    const ConfigRow* model = findConfigRow(CONFIG_AREAMODEL, row->getInt("AreaModel"));
    // Without a model row the area is still returned with everything read so far, so a caller
    // cannot take a filled AreaID as proof that the background or positions are there.
    if (!model) return info;
    formatPath(info.AreaTitle, "AreaResources/%s", model->text("AreaTitle"));
    formatPath(info.AreaBackground, "AreaResources/%s", model->text("AreaBackground"));
    info.PVEposition = dashPoint(model->text("PVEposition"));
    // PVNposition, PVN_LV and PVN each take their length from their own cell. Nothing here makes
    // the lengths agree, so compare sizes before using an index from one list in another.
    for (const std::string& point : pieces(model->text("PVNposition"))) info.PVNposition.push_back(dashPoint(point.c_str()));
    for (const std::string& range : pieces(model->text("PVN_LV"))) {
        // A new range is made on each pass, so no piece can inherit bounds from the one before it.
        GLOBAL_RANGE pvnLevels;
        dashInts(range.c_str(), pvnLevels.min, pvnLevels.max);
        info.PVN_LV.push_back(pvnLevels);
    }
    formatPath(info.AreaSound, "Music/%s", model->text("AreaSound"));
    return info;
}

GLOBAL_PVE_INFO GlobalData::getPVEInfo(std::uint32_t pveId) const {
    GLOBAL_PVE_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_PVE, pveId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.PVEID = row->getUInt("PVEID");
    copyText(info.PVEName, row->text("PVEName"));
    // One column, MapList, has three readings, chosen by the PVEID of the row, with both ends of
    // each range included. Id 100012 reads it as a list of maps, 500003 as a single TeamMapID, and
    // 300001, outside both ranges, as MapRotaryID. Just one of the three fields is filled, so
    // readers need the same ranges to know which.
    if (info.PVEID >= 100000 && info.PVEID <= 199999) {
        info.MapList = uintList(row->text("MapList"));
    } else if (info.PVEID >= 500000 && info.PVEID <= 599999) {
        info.TeamMapID = row->getUInt("MapList");
    } else {
        info.MapRotaryID = row->getUInt("MapList");
    }
    return info;
}

GLOBAL_ROTARY_INFO GlobalData::getRotaryInfo(std::uint32_t rotaryId) const {
    GLOBAL_ROTARY_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_ROTARY, rotaryId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.RotaryID = row->getUInt("RotaryID");
    info.CostType = row->getUInt("CostType");
    info.Cost = row->getUInt("Cost");
    const std::vector<std::string> hosts = pieces(row->text("reward_host"));
    const std::vector<std::string> items = pieces(row->text("reward_item"));
    const std::vector<std::string> counts = pieces(row->text("reward_count"));
    // The three columns are read side by side, and reward_host alone sets the number of rewards:
    // three hosts give three entries, and surplus items or counts are dropped. The values are
    // passed in the order host, item, count, so the members of the reward record must keep that
    // order.
    for (std::size_t i = 0; i < hosts.size(); ++i)
        info.Rewards.push_back({static_cast<std::uint32_t>(engine::parseInt32(hosts[i])),
                                static_cast<std::uint32_t>(engine::parseInt32(pieceAt(items, i))),
                                static_cast<std::uint32_t>(engine::parseInt32(pieceAt(counts, i)))});
    const std::vector<std::string> mapHosts = pieces(row->text("map_host"));
    const std::vector<std::string> maps = pieces(row->text("map_list"));
    // Maps are paired in the same way, with map_host setting the length, and their number is
    // independent of the number of rewards.
    for (std::size_t i = 0; i < mapHosts.size(); ++i)
        info.Maps.push_back({static_cast<std::uint32_t>(engine::parseInt32(mapHosts[i])),
                             static_cast<std::uint32_t>(engine::parseInt32(pieceAt(maps, i)))});
    info.RotaryRateID = row->getUInt("RotaryRateID");
    return info;
}
