// Shop, mall, VIP, currency-pack and price-step records.
#include "Data/ConfigCells.h"
#include "Data/GlobalData.h"

using namespace configcell;

// No level check happens here. getShopItem compares PethouseLv with the player's room level first
// and then calls this for the shops that pass.
GLOBAL_SHOP_INFO GlobalData::getShopInfo(std::uint32_t shopId) const {
    GLOBAL_SHOP_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_SHOP, shopId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.ShopID = row->getUInt("ShopID");
    info.PethouseLv = row->getUInt("PethouseLv");
    // getShopItem walks this list and adds one goods record to its page for each entry, so a
    // repeated id would show up twice.
    info.Itemlist = uintList(row->text("Itemlist"));
    return info;
}

GLOBAL_MALL_INFO GlobalData::getMallInfo(std::uint32_t mallId) const {
    GLOBAL_MALL_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_MALL, mallId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    // getMallItem takes the tab from this id by dividing it by 10000, so a row numbered 20003
    // appears on tab 2.
    info.MallID = row->getUInt("MallID");
    info.VIPLvReq = row->getUInt("VIPLvReq");
    info.Itemlist = uintList(row->text("Itemlist"));
    info.Hotlist = uintList(row->text("Hotlist"));
    info.Discount = row->getUInt("Discount");
    return info;
}

GLOBAL_GLAMOUR_MALL_INFO GlobalData::getGlamourMallInfo(std::uint32_t charMallId) const {
    GLOBAL_GLAMOUR_MALL_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_CHARMALL, charMallId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.CharMallID = row->getUInt("CharMallID");
    info.VIPLvReq = row->getUInt("VIPLvReq");
    info.Itemlist = uintList(row->text("Itemlist"));
    // Costs are matched to Itemlist by position. getGlamourMallItem stops at the shorter list, so
    // a good without a cost stays off the page, and a good inserted in one column needs its cost
    // at the same place in the other.
    info.CharmCostlist = uintList(row->text("CharmCostlist"));
    info.Hotlist = uintList(row->text("Hotlist"));
    return info;
}

GLOBAL_VIP_INFO GlobalData::getVIPInfo(std::uint32_t vipLevel) const {
    GLOBAL_VIP_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_VIP, vipLevel);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.VIPLv = row->getUInt("VIPLv");
    info.PayGoldReq = row->getUInt("PayGoldReq");
    info.TrainingAreaOpen = row->getUInt("TrainingAreaOpen");
    info.TraningTimeLast = row->getUInt("TraningTimeLast");
    info.TaxesTimes = row->getUInt("TaxesTimes");
    info.BuyTroptimes = row->getUInt("BuyTroptimes");
    // The three coefficients are read as floats so that fractions survive, unlike the whole-number
    // columns around them.
    info.SoulCoef = row->getFloat("SoulCoef");
    info.ExpCoef = row->getFloat("ExpCoef");
    info.CoinCoef = row->getFloat("CoinCoef");
    // Each line is a text of a cell, so within the cell limit.
    info.Text = textList(row->text("Text"));
    info.RedMark = uintList(row->text("RedMark"));
    info.DirRefTimes = row->getUInt("DirRefTimes");
    return info;
}

GLOBAL_91SHOP_INFO GlobalData::get91ShopInfo(std::uint32_t packId) const {
    GLOBAL_91SHOP_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_NINTYONE, packId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.Beentype = row->getUInt("Beentype");
    copyText(info.BeenName, row->text("BeenName"));
    info.BeenCount = row->getUInt("BeenCount");
    info.GoldCount = row->getUInt("GoldCount");
    info.GoldReward = row->getUInt("GoldReward");
    // The icon cell holds a name relative to the ItemIcon folder, which is added here.
    formatPath(info.Iconfor, "ItemIcon/%s", row->text("Iconfor"));
    copyText(info.Overview, row->text("Overview"));
    info.ExtraGold = row->getUInt("ExtraGold");
    return info;
}

GLOBAL_ANDROIDPAY_INFO GlobalData::getAndroidPayInfo(std::uint32_t packId) const {
    GLOBAL_ANDROIDPAY_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_ANDROIDPREPAID, packId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.Paidtype = row->getUInt("Paidtype");
    copyText(info.PaidName, row->text("PaidName"));
    info.RMBCount = row->getUInt("RMBCount");
    info.ChestItem = row->getUInt("ChestItem");
    formatPath(info.Iconfor, "ItemIcon/%s", row->text("Iconfor"));
    copyText(info.Overview, row->text("Overview"));
    return info;
}

GLOBAL_TIMES_INFO GlobalData::getTimesInfo(std::uint32_t timesId) const {
    GLOBAL_TIMES_INFO info;
    const ConfigRow* row = findConfigRow(CONFIG_TIMES, timesId);
    if (!row) return info;
    info.No = row->getUInt("No.");
    info.TimesID = row->getUInt("TimesID");
    info.Time = row->getUInt("Time");
    // The thousands digit of the id picks which field receives the single T_Value column. For
    // 301005, 301005 / 1000 is 301 and 301 % 10 is 1, so T_Value1 is set. With a digit other than
    // 1 or 2, neither field is touched. TimesID must already be read at this point.
    switch (info.TimesID / 1000 % 10) {
        case 1: info.T_Value1 = row->getUInt("T_Value"); break;
        case 2: info.T_Value2 = row->getUInt("T_Value"); break;
        default: break;
    }
    // The group is what stands above the last five digits: 301005 / 100000 gives 3.
    info.TimesGroup = info.TimesID / 100000;
    return info;
}
