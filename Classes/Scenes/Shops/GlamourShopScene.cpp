/*
 * Fills in the shared shop layer for goods paid with prestige points. Table rows are converted to
 * the common Row form, including a price list that runs parallel to each row's items, and
 * priceGoods later picks from that list by position. The balance label is rewritten from the
 * avatar data whenever an avatar message arrives.
 */
#include "Scenes/Shops/GlamourShopScene.h"

#include "CoreFramework/CFMessageReader.h"
#include "Data/GlobalData.h"
#include "engine/base/String.h"

namespace {

const CommodityShopLayer::Traits kTraits = {CONSUMPTION_TYPE_GLAMOUR, itemmsg::BUY_ITEM_SHOP_GLAMOUR,
                                            BUY_COMMODITY_COST_PRESTIGE, "购买失败,系统错误!",
                                            CommodityShopLayer::VipBadgePlace::RightEdge};
constexpr std::uint8_t kUpdateAvatar = 85;  // (21,85), already applied to the store

}  // namespace

GlamourShopScene::GlamourShopScene() : LayoutScreen(kTraits) {}

bool GlamourShopScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGlamour", engine::LabelTTF, m_lblGlamour);
    return CommodityShopLayer::onAssignMember(target, name, node);
}

CommodityShopLayer::Goods GlamourShopScene::readGoods() const {
    GlobalData* data = GlobalData::sharedData();
    // The account's current VIP level goes into the query, so a changed level counts from the next
    // read on.
    const GLOBAL_GLAMOUR_MALL_ITEM page = data->getGlamourMallItem(data->getAccountInfo().vipLevel, kTab);
    Goods goods;
    for (const GLOBAL_GLAMOUR_MALL_INFO& mall : page.Malls) {
        Row row;
        row.id = mall.CharMallID;
        row.vipLevel = mall.VIPLvReq;
        row.items = mall.Itemlist;
        row.hot = mall.Hotlist;
        row.prices = mall.CharmCostlist;
        goods.rows.push_back(std::move(row));
    }
    goods.items = page.Items;
    return goods;
}

std::vector<CommodityShopLayer::Tab> GlamourShopScene::tabs() const {
    return {{m_btnGlodMall.get(), "MallScene"},
            {m_btnCoinMall.get(), "ShopScene"},
            {m_btnDiscountMall.get(), "DiscountMallScene"}};
}

void GlamourShopScene::priceGoods(GLOBAL_ITEM_DETAIL_INFO& detail, const Row& row, std::size_t index) const {
    // With prices {50, 80}, index 1 sets the cost to 80, while index 2 has no entry and keeps the
    // cost the detail came with.
    if (index < row.prices.size()) detail.Charm_cost = row.prices[index];
}

void GlamourShopScene::onShopMessage(const coreframework::CFMessageReader& message) {
    // The store already holds the new points when this message arrives, so rereading it is enough
    // and the packet is not parsed.
    if (message.is(itemmsg::kDataCategory, kUpdateAvatar)) updateGlod();
}

void GlamourShopScene::updateGlod() {
    const auto points = static_cast<std::int32_t>(GlobalData::sharedData()->getAvatarInfo().charmPoints);
    if (m_lblGlamour) m_lblGlamour->setString(engine::formatString("%i", points));
}
