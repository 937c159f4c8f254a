#pragma once

// Records of the item, strengthening, drop, box, recipe and fate-hunter tables.

#include <cstdint>
#include <vector>

// The five equipment kinds ("Subtype" 0 to 4); other subtypes are other items.
enum GLOBAL_ITEM_TYPE {
    ITEM_TYPE_WEAPON = 0,
    ITEM_TYPE_ACCESSORY = 1,
    ITEM_TYPE_HELMET = 2,
    ITEM_TYPE_ARMOUR = 3,
    ITEM_TYPE_TALISMAN = 4,
};

// An item type id or a currency pseudo id, and an amount.
struct GLOBAL_ITEM_REWARD {
    std::uint32_t ItemID = 0;
    std::uint32_t Count = 0;
};

// "Config/itemtype.txt", key "Itemtype".
struct GLOBAL_ITEM_INFO {
    std::uint32_t No = 0;
    std::uint32_t Itemtype = 0;
    char Name[256] = {};
    std::uint32_t Subtype = 0;
    std::uint32_t Req_lv = 0;
    std::uint32_t Qual = 0;
    std::uint32_t HP = 0;
    std::uint32_t SP = 0;
    std::uint32_t Att = 0;
    std::uint32_t Def = 0;
    std::uint32_t Spd = 0;
    std::uint32_t Strenthenactive = 0;  // row of "Config/strengthenactive.txt"
    std::uint32_t str_Req_coin = 0;
    std::uint32_t D_value = 0;
    std::uint32_t D_Type = 0;
    std::uint32_t Coin_cost = 0;
    std::uint32_t Coin_return = 0;
    std::uint32_t Gold_cost = 0;
    std::uint32_t UpExp = 0;
    std::uint32_t ExpPro = 0;
    std::uint32_t Charm_cost = 0;
    char Icon_for[256] = {};  // "ItemIcon/..."
    char Sound[256] = {};
    char Overview[2048] = {};  // the "$" lines joined with line breaks
};

// One bonus that strengthening unlocks.
struct GLOBAL_STRE_ACTIVE_BONUS {
    std::uint32_t Active_Lv = 0;      // strengthen level needed
    std::uint32_t Active_Nature = 0;  // a GLOBAL_NATURE_TYPE
    float Active_Coef = 0.f;
};

// "Config/strengthenactive.txt", key "StrenthenactiveID".
struct GLOBAL_STRE_ACTIVE_INFO {
    static constexpr int kBonusCount = 4;
    std::uint32_t No = 0;
    std::uint32_t StrenthenactiveID = 0;
    GLOBAL_STRE_ACTIVE_BONUS Bonus[kBonusCount];
};

// "Config/Strenthening.txt", key "Strenthen_Lv".
struct GLOBAL_STRENGENING_INFO {
    std::uint32_t No = 0;
    std::uint32_t Strenthen_Lv = 0;
    float Strenthen_up = 0.f;
    std::vector<std::uint32_t> Strenthen_Rate_Cheat;
    std::uint32_t Str_Req_coin_coef = 0;
    std::uint32_t Str_Req_coin_total_coef = 0;
    std::uint32_t LostResult = 0;
    std::uint32_t ProStoneReq = 0;
};

// "Config/dropitem.txt", key "Drop_Loot_id".
struct GLOBAL_DROPITEM_INFO {
    std::uint32_t No = 0;
    std::uint32_t Drop_Loot_id = 0;
    std::vector<std::uint32_t> Itemtype;
    float Loot_rate = 0.f;           // the table value / 10000
    std::vector<float> Item_rate;    // each / 10000
    char Overview[2048] = {};
};

// "Config/box.txt", key "Box_id".
struct GLOBAL_BOX_INFO {
    std::uint32_t No = 0;
    std::uint32_t Box_id = 0;
    std::uint32_t AllorOne = 0;
    std::uint32_t BagroomReq = 0;
    std::vector<GLOBAL_ITEM_REWARD> Items;  // "Itemtype" with "Itemcounts"
    std::vector<std::uint32_t> Item_rate;
};

// "Config/formula.txt", key "FormulaID": a pet refining recipe.
struct GLOBAL_FOMULA_INFO {
    std::uint32_t No = 0;
    std::uint32_t FormulaID = 0;
    char Name[256] = {};
    std::uint32_t Qual = 0;
    std::uint32_t Rdroom_Lv_Req = 0;
    std::uint32_t Coin_Cost = 0;
    std::uint32_t Time_Cost = 0;
    std::uint32_t Soul_Cost = 0;
    std::uint32_t Fasten_Gold_Cost = 0;
    std::uint32_t Helper_Rdroom_Lv_Req = 0;
    std::uint32_t Helper_Coin_Reward = 0;
    std::uint32_t Npctype_Req1 = 0;
    std::uint32_t Npctype_Lv_Req1 = 0;
    std::uint32_t Npctype_Req2 = 0;
    std::uint32_t Npctype_Lv_Req2 = 0;
    std::vector<std::uint32_t> Wanted_Npctype_Create;
    std::vector<std::uint32_t> Other_Npctype_Create;
};

// "Config/HuntFate.txt", key "HunterID": a fate-stone hunter.
struct GLOBAL_HUNTFATE_INFO {
    std::uint32_t No = 0;
    std::uint32_t HunterID = 0;
    char HunterName[256] = {};
    std::vector<std::uint32_t> Fatein;
    std::vector<std::uint32_t> FateRate;
    std::uint32_t UpRate = 0;
    std::uint32_t CoinSpent = 0;
    std::uint32_t SoulSpent = 0;
};
