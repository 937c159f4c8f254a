#pragma once

// Records of the shop, mall, VIP, currency-pack and price-step tables.

#include <cstdint>
#include <string>
#include <vector>

// "Config/shop.txt", key "ShopID".
struct GLOBAL_SHOP_INFO {
    std::uint32_t No = 0;
    std::uint32_t ShopID = 0;
    std::uint32_t PethouseLv = 0;  // the pet-room level from which the row is offered
    std::vector<std::uint32_t> Itemlist;
};

// "Config/mall.txt", key "MallID" (its tab is MallID / 10000).
struct GLOBAL_MALL_INFO {
    std::uint32_t No = 0;
    std::uint32_t MallID = 0;
    std::uint32_t VIPLvReq = 0;
    std::vector<std::uint32_t> Itemlist;
    std::vector<std::uint32_t> Hotlist;
    std::uint32_t Discount = 0;
};

// "Config/Charmall.txt", key "CharMallID" (its tab is CharMallID / 10000).
struct GLOBAL_GLAMOUR_MALL_INFO {
    std::uint32_t No = 0;
    std::uint32_t CharMallID = 0;
    std::uint32_t VIPLvReq = 0;
    std::vector<std::uint32_t> Itemlist;
    std::vector<std::uint32_t> CharmCostlist;  // the price of the item at the same position
    std::vector<std::uint32_t> Hotlist;
};

// "Config/vip.txt", key "VIPLv".
struct GLOBAL_VIP_INFO {
    std::uint32_t No = 0;
    std::uint32_t VIPLv = 0;
    std::uint32_t PayGoldReq = 0;
    std::uint32_t TrainingAreaOpen = 0;
    std::uint32_t TraningTimeLast = 0;
    std::uint32_t TaxesTimes = 0;
    std::uint32_t BuyTroptimes = 0;
    float SoulCoef = 0.f;
    float ExpCoef = 0.f;
    float CoinCoef = 0.f;
    std::vector<std::string> Text;  // one privilege line per piece
    std::vector<std::uint32_t> RedMark;
    std::uint32_t DirRefTimes = 0;
};

// "Config/nintyone.txt", key "Beentype": a currency pack.
struct GLOBAL_91SHOP_INFO {
    std::uint32_t No = 0;
    std::uint32_t Beentype = 0;
    char BeenName[256] = {};
    std::uint32_t BeenCount = 0;
    std::uint32_t GoldCount = 0;
    std::uint32_t GoldReward = 0;
    char Iconfor[256] = {};  // "ItemIcon/..."
    char Overview[2048] = {};
    std::uint32_t ExtraGold = 0;
};

// "Config/Androidprepaid.txt", key "Paidtype".
struct GLOBAL_ANDROIDPAY_INFO {
    std::uint32_t No = 0;
    std::uint32_t Paidtype = 0;
    char PaidName[256] = {};
    std::uint32_t RMBCount = 0;
    std::uint32_t ChestItem = 0;
    char Iconfor[256] = {};  // "ItemIcon/..."
    char Overview[2048] = {};
};

// "Config/times.txt", key "TimesID": the price of the "Time"-th use of a paid action.
struct GLOBAL_TIMES_INFO {
    std::uint32_t No = 0;
    std::uint32_t TimesID = 0;
    std::uint32_t Time = 0;
    std::uint32_t T_Value1 = 0;    // "T_Value" when the thousands digit of TimesID is 1
    std::uint32_t T_Value2 = 0;    // "T_Value" when it is 2
    std::uint32_t TimesGroup = 0;  // TimesID / 100000
};
