#pragma once

// Records of the building, tech, spirit, map, area, stage and roulette tables.

#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"

// Building types: a building value is type * 1000000 + 1000 + level.
enum GLOBAL_BUILDING_TYPE {
    BUILDING_TYPE_MAIN_CITY = 1,
    BUILDING_TYPE_TRAINING_HOUSE = 2,
    BUILDING_TYPE_PET_ROOM = 3,
    BUILDING_TYPE_WAREHOUSE = 4,
    BUILDING_TYPE_TECH_ROOM = 5,
    BUILDING_TYPE_REFINING_HOUSE = 6,
};

// "Config/buildingtype.txt", key "ID" (the building value).
struct GLOBAL_BUILDINGTYPE_INFO {
    std::uint32_t No = 0;
    std::uint32_t ID = 0;
    char Name[256] = {};
    // What the upgrade to this row's level needs.
    std::uint32_t Lvup_coin_Req = 0;
    std::uint32_t Lvup_Trop_Req = 0;
    std::uint32_t Lvup_Map_Req = 0;
    std::uint32_t Npc_Store_Max = 0;          // base pet slots
    std::uint32_t Npc_Store_Max_Buy = 0;      // the most slots that can be bought
    std::uint32_t BackpackLattice = 0;        // base bag cells
    std::uint32_t BackpackLattice_Buy = 0;    // the most cells that can be bought
    std::uint32_t Coin_Supply_daily = 0;
    std::uint32_t Traning_Exp = 0;
    std::uint32_t TrainingCoinCost = 0;
    std::uint32_t Trop_Store_Max = 0;
    std::uint16_t Tech_Lv_Max = 0;
    std::uint32_t HPCureMax = 0;
    std::uint32_t SPCureMax = 0;
    std::uint32_t Formula_Supply = 0;
    char Model_For[256] = {};
    char Overview[2048] = {};
};

// "Config/tech.txt", key "TechID" (1000000 + slot * 1000 + level).
struct GLOBAL_TECH_INFO {
    std::uint32_t No = 0;
    std::uint32_t TechID = 0;
    char Name[256] = {};
    std::uint32_t Abilitytype = 3;  // 1 HP, 2 SP, 3 attack, 4 defence, 5 speed
    std::uint32_t Value = 0;
    std::uint32_t Req_Tech_room_Lv = 0;
    std::uint32_t Soul_cost = 0;
    std::uint32_t CD = 0;
    char Icon_for[256] = {};  // "ItemIcon/..."
    char Overview[2048] = {};
};

// "Config/PraSpirit.txt", key "SpiritID": one step of the hero's spirit.
struct GLOBAL_SPIRIT_INFO {
    std::uint32_t No = 0;
    std::uint32_t SpiritID = 0;
    char SpiritName[256] = {};
    std::int32_t Abilitytype = 0;  // a GLOBAL_NATURE_TYPE
    std::uint32_t Value = 0;
    std::uint32_t ChaLvReq = 0;
    std::uint32_t SpiritReq = 0;
    std::uint32_t CD = 0;
    std::uint32_t SoulCost = 0;
    char Overview[2048] = {};
};

// "Config/map.txt", key "Maptype".
struct GLOBAL_MAP_INFO {
    std::uint32_t No = 0;
    std::uint32_t Maptype = 0;
    std::uint16_t Req_lv = 0;
    // Totals of the "Costtype"/"Cost" pairs by kind, in this order.
    std::int32_t Cost1 = 0;
    std::int32_t Cost2 = 0;
    std::int32_t Cost4 = 0;
    std::int32_t Cost3 = 0;
    std::int32_t Cost5 = 0;
    char Mapname[256] = {};
    std::uint32_t NPC_Conf[3] = {};
    char Resource[256] = {};  // "MapBackground/..."
    std::uint64_t Soul_reward = 0;
    std::uint64_t Exp_reward = 0;
    std::uint64_t Coin_reward = 0;
    std::uint32_t Item_reward = 0;  // a drop id
    std::uint32_t Npc_catch = 0;
    char Sound[256] = {};
    char overview[256] = {};
    char Map_Conf[256] = {};  // "MapIcon/..."
};

struct GLOBAL_RANGE {
    std::int32_t min = 0;
    std::int32_t max = 0;
};

// "Config/Area.txt", key "AreaID", joined with its "Config/AreaModel.txt" row.
struct GLOBAL_AREA_INFO {
    std::uint32_t No = 0;
    std::uint32_t AreaID = 0;
    char AreaName[256] = {};
    std::uint16_t Area_Lv_Min = 0;
    std::uint16_t Area_Lv_Max = 0;
    std::uint16_t Open_Req_Lv = 0;
    std::uint32_t Open_Req_Map = 0;
    std::uint32_t PVE = 0;
    engine::Point PVEposition;                 // model
    std::vector<std::uint32_t> PVN;
    std::vector<engine::Point> PVNposition;    // model
    std::vector<GLOBAL_RANGE> PVN_LV;          // model; entry i for point i
    std::uint32_t PVS = 0;
    std::uint32_t PVC = 0;
    std::uint32_t NPVE = 0;
    char AreaBackground[256] = {};  // model, "AreaResources/..."
    char AreaTitle[256] = {};       // model, "AreaResources/..."
    char AreaSound[256] = {};       // model, "Music/..."
};

// "Config/PVE.txt", key "PVEID": a stage group by its id range.
struct GLOBAL_PVE_INFO {
    std::uint32_t No = 0;
    std::uint32_t PVEID = 0;
    char PVEName[256] = {};
    std::vector<std::uint32_t> MapList;  // main-line chapters (100000 to 199999)
    std::uint32_t MapRotaryID = 0;       // random battles: a roulette id
    std::uint32_t TeamMapID = 0;         // team battles (500000 to 599999): the map
};

struct GLOBAL_ROTARY_ITEM {
    std::uint32_t host = 0;
    std::uint32_t item = 0;
    std::uint32_t count = 0;
};

struct GLOBAL_ROTARY_MAP {
    std::uint32_t host = 0;
    std::uint32_t map = 0;
};

// "Config/Rotary.txt", key "RotaryID": a roulette of random battles.
struct GLOBAL_ROTARY_INFO {
    std::uint32_t No = 0;
    std::uint32_t RotaryID = 0;
    std::uint32_t CostType = 0;
    std::uint32_t Cost = 0;
    std::vector<GLOBAL_ROTARY_ITEM> Rewards;
    std::vector<GLOBAL_ROTARY_MAP> Maps;
    std::uint32_t RotaryRateID = 0;
};
