// The shop and mall pages: the rows a shop offers with the goods they list.
#include "Data/GlobalData.h"

GLOBAL_ITEM_DETAIL_INFO GlobalData::getGoodsDetailInfo(std::uint32_t itemType) const {
    // A good is shown as an owned item of that type at strengthen level 0.
    SItemInfoToClient item{};
    item.itemType = itemType;
    item.strengthenLevel = 0;
    return getItemDetailInfo(item);
}

GLOBAL_SHOP_ITEM GlobalData::getShopItem(std::uint32_t petRoomLevel) const {
    GLOBAL_SHOP_ITEM page;
    for (const ConfigRow* row : *getShopTable()) {
        if (row->getUInt("PethouseLv") > petRoomLevel) continue;
        page.Shops.push_back(getShopInfo(row->getUInt("ShopID")));
        for (std::uint32_t itemType : page.Shops.back().Itemlist) page.Items.push_back(getGoodsDetailInfo(itemType));
    }
    return page;
}

GLOBAL_MALL_ITEM GlobalData::getMallItem(std::uint32_t, std::int32_t tab) const {
    GLOBAL_MALL_ITEM page;
    for (const ConfigRow* row : *getMallTable()) {
        if (static_cast<std::int64_t>(row->getUInt("MallID") / 10000) != tab) continue;
        page.Malls.push_back(getMallInfo(row->getUInt("MallID")));
        for (std::uint32_t itemType : page.Malls.back().Itemlist) page.Items.push_back(getGoodsDetailInfo(itemType));
    }
    return page;
}

GLOBAL_GLAMOUR_MALL_ITEM GlobalData::getGlamourMallItem(std::uint32_t, std::int32_t tab) const {
    GLOBAL_GLAMOUR_MALL_ITEM page;
    for (const ConfigRow* row : *getGlamourMallTable()) {
        if (static_cast<std::int64_t>(row->getUInt("CharMallID") / 10000) != tab) continue;
        page.Malls.push_back(getGlamourMallInfo(row->getUInt("CharMallID")));
        const GLOBAL_GLAMOUR_MALL_INFO& mall = page.Malls.back();
        // Priced goods only: the pairing stops at the shorter list.
        for (std::size_t j = 0; j < mall.Itemlist.size() && j < mall.CharmCostlist.size(); ++j) {
            GLOBAL_ITEM_DETAIL_INFO goods = getGoodsDetailInfo(mall.Itemlist[j]);
            goods.Coin_cost = mall.CharmCostlist[j];
            page.Items.push_back(goods);
        }
    }
    return page;
}
