/*
 * Sells goods for silver on top of the common shop layer. That layer calls back into the overrides
 * here for the goods, the balances and the tab targets, while the layout binds the three balance
 * labels. Goods and balances are read afresh from GlobalData on each call, so nothing is cached in
 * this class.
 */
#include "Scenes/Shops/ShopScene.h"

#include "Data/GlobalData.h"
#include "engine/base/String.h"

namespace {

const CommodityShopLayer::Traits kTraits = {CONSUMPTION_TYPE_COIN, itemmsg::BUY_ITEM_SHOP_SILVER,
                                            BUY_COMMODITY_COST_COIN, "购买失败，系统错误！",
                                            CommodityShopLayer::VipBadgePlace::RightEdge};

}  // namespace

ShopScene::ShopScene() : LayoutScreen(kTraits) {}

bool ShopScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMoney", engine::LabelTTF, m_lblMoney);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGlod", engine::LabelTTF, m_lblGlod);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblPayGlod", engine::LabelTTF, m_lblPayGlod);
    return CommodityShopLayer::onAssignMember(target, name, node);
}

// The pet room level selects the page. Rows carry just an id and their items; vipLevel, hot and
// discount, which the stones mall fills in, keep Row's defaults.
CommodityShopLayer::Goods ShopScene::readGoods() const {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_SHOP_ITEM page = data->getShopItem(data->getPetRoomLevel());
    Goods goods;
    for (const GLOBAL_SHOP_INFO& shop : page.Shops) {
        Row row;
        row.id = shop.ShopID;
        row.items = shop.Itemlist;
        goods.rows.push_back(std::move(row));
    }
    goods.items = page.Items;
    return goods;
}

std::vector<CommodityShopLayer::Tab> ShopScene::tabs() const {
    return {{m_btnGlodMall.get(), "MallScene"},
            {m_btnDiscountMall.get(), "DiscountMallScene"},
            {m_btnGlamourMall.get(), "GlamourShopScene"}};
}

// Gift gold and bought gold are separate balances with a label each; a label the layout did not
// bind is skipped.
void ShopScene::updateCoin() {
    GlobalData* data = GlobalData::sharedData();
    const SPlayerAccountInfoToClient account = data->getAccountInfo();
    if (m_lblMoney) m_lblMoney->setString(engine::formatString("%u", data->getAvatarInfo().silver));
    if (m_lblGlod) m_lblGlod->setString(engine::formatString("%u", account.giftGold));
    if (m_lblPayGlod) m_lblPayGlod->setString(engine::formatString("%u", account.boughtGold));
}
