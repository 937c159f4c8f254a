/*
 * Supplies the goods and balances for malls priced in stones. The tab given at construction and
 * the player's current VIP level select the page, which is converted into the common shop layer's
 * rows. The balance labels are bound here and refilled from GlobalData on each update.
 */
#include "Scenes/Shops/StonesMall.h"

#include "Data/GlobalData.h"
#include "engine/base/String.h"

bool StonesMallLayer::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGlod", engine::LabelTTF, m_lblGlod);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCoin", engine::LabelTTF, m_lblCoin);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblPayGlod", engine::LabelTTF, m_lblPayGlod);
    return CommodityShopLayer::onAssignMember(target, name, node);
}

CommodityShopLayer::Goods StonesMallLayer::readGoods() const {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_MALL_ITEM page = data->getMallItem(data->getAccountInfo().vipLevel, m_tab);
    Goods goods;
    for (const GLOBAL_MALL_INFO& mall : page.Malls) {
        Row row;
        row.id = mall.MallID;
        // The row keeps its own VIP requirement beside the level used for the page lookup, so the
        // shop layer can still tell them apart.
        row.vipLevel = mall.VIPLvReq;
        row.items = mall.Itemlist;
        row.hot = mall.Hotlist;
        row.discount = mall.Discount;
        goods.rows.push_back(std::move(row));
    }
    goods.items = page.Items;
    return goods;
}

void StonesMallLayer::updateGlod() {
    GlobalData* data = GlobalData::sharedData();
    const SPlayerAccountInfoToClient account = data->getAccountInfo();
    if (m_lblGlod) m_lblGlod->setString(engine::formatString("%u", account.giftGold));
    // Silver goes to m_lblCoin here.
    if (m_lblCoin) m_lblCoin->setString(engine::formatString("%u", data->getAvatarInfo().silver));
    if (m_lblPayGlod) m_lblPayGlod->setString(engine::formatString("%u", account.boughtGold));
}
