/*
 * Sets up the gold-priced mall screen: its traits and tab number go to the shared stones-mall
 * layer, which reads and shows the goods.
 */
#include "Scenes/Shops/MallScene.h"

namespace {

const CommodityShopLayer::Traits kTraits = {CONSUMPTION_TYPE_GOLD, itemmsg::BUY_ITEM_SHOP_MALL, BUY_COMMODITY_COST_GOLD,
                                            "购买失败,系统错误!", CommodityShopLayer::VipBadgePlace::RightEdge};

}  // namespace

MallScene::MallScene() : LayoutScreen(kTraits, kTab) {}

std::vector<CommodityShopLayer::Tab> MallScene::tabs() const {
    // This screen has no entry for itself.
    return {{m_btnCoinMall.get(), "ShopScene"},
            {m_btnDiscountMall.get(), "DiscountMallScene"},
            {m_btnGlamourMall.get(), "GlamourShopScene"}};
}
