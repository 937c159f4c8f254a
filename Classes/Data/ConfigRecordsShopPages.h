#pragma once

// The pages of the shop, the mall and the glamour mall: the rows a page
// offers, then their goods, each as the detail of an owned item of that type
// at strengthen level 0.

#include <vector>

#include "Data/ConfigRecordsShops.h"
#include "Data/DetailRecords.h"

struct GLOBAL_SHOP_ITEM {
    std::vector<GLOBAL_SHOP_INFO> Shops;
    std::vector<GLOBAL_ITEM_DETAIL_INFO> Items;
};

struct GLOBAL_MALL_ITEM {
    std::vector<GLOBAL_MALL_INFO> Malls;
    std::vector<GLOBAL_ITEM_DETAIL_INFO> Items;
};

// The goods carry their charm price in "Coin_cost".
struct GLOBAL_GLAMOUR_MALL_ITEM {
    std::vector<GLOBAL_GLAMOUR_MALL_INFO> Malls;
    std::vector<GLOBAL_ITEM_DETAIL_INFO> Items;
};
