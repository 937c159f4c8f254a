/*
 * Supplies the parts of a shop screen that depend on a timed event: a price factor taken from the
 * goods' first row, the tabs to the other shops, and a countdown label. The shared shop layer
 * keeps the factor, and priceGoods reads it back through getDiscount so that cell and pop-up
 * agree. The countdown is worked out once loading ends, from the event's end moment and the
 * current date.
 */
#include "Scenes/Shops/DiscountMallScene.h"

#include <tuple>

#include "CoreFramework/CFDate.h"
#include "Data/GlobalData.h"
#include "engine/base/Log.h"

using coreframework::CFDate;

namespace {

const CommodityShopLayer::Traits kTraits = {CONSUMPTION_TYPE_DISCOUNT, itemmsg::BUY_ITEM_SHOP_DISCOUNT,
                                            BUY_COMMODITY_COST_GOLD, "购买失败,系统错误!",
                                            CommodityShopLayer::VipBadgePlace::BadgeWidth};
constexpr const char* kRemainFormat = "还剩下dd天HH小时";
constexpr float kStrokeWidth = 1.f;

// Tuples compare from left to right, so listing the fields from year down to second gives
// chronological order. Both dates must be non-null.
auto fieldsOf(const CFDate* d) {
    return std::make_tuple(d->getYear(), d->getMonth(), d->getDay(), d->getHour(), d->getMinute(), d->getSecond());
}

}  // namespace

DiscountMallScene::DiscountMallScene() : LayoutScreen(kTraits, kTab) {}

bool DiscountMallScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lblRemainTime", coreframework::CFLabelStroke, m_lblRemainTime);
    return StonesMallLayer::onAssignMember(target, name, node);
}

float DiscountMallScene::discountOf(const Goods& goods) const {
    // Nothing is listed without a row; the cells would show the full price.
    if (goods.rows.empty()) return 1.f;
    // The row holds a percentage, so 80 becomes a factor of 0.8 and the default of 100 leaves
    // prices unchanged.
    return static_cast<float>(goods.rows.front().discount) / 100.f;
}

std::vector<CommodityShopLayer::Tab> DiscountMallScene::tabs() const {
    return {{m_btnCoinMall.get(), "ShopScene"},
            {m_btnGlodMall.get(), "MallScene"},
            {m_btnGlamourMall.get(), "GlamourShopScene"}};
}

void DiscountMallScene::priceGoods(GLOBAL_ITEM_DETAIL_INFO& detail, const Row&, std::size_t) const {
    detail.Gold_cost = SVCommodityCell::shownPrice(detail, BUY_COMMODITY_COST_GOLD, getDiscount());
}

void DiscountMallScene::onShopLoaded() {
    if (m_lblRemainTime) m_lblRemainTime->setStroke(kStrokeWidth, engine::Color3B(0, 0, 0));
    updateRemainTime();
}

std::string DiscountMallScene::remainTimeText(const CFDate* end, const CFDate* now) {
    if (!end || !now) return std::string();
    // Subtraction happens only while the end is strictly later; at the same second or after it, a
    // freshly created date is formatted instead.
    CFDate* left = fieldsOf(end) > fieldsOf(now) ? CFDate::subDate(end, now) : CFDate::create();
    left->setFormat(kRemainFormat);
    return left->getFormatString();
}

void DiscountMallScene::updateRemainTime() {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_OPERATION_INFO operation = data->getOperationInfo(kOperationID);
    // An OperationID of 0 is taken as no such event, which leaves the end null and the label
    // empty.
    const CFDate* end =
        operation.OperationID != 0 ? data->getDateFromGameTime(operation.EndMoment, operation.Timetype) : nullptr;
    const CFDate* now = CFDate::getCurrentDate();
    if (!end || !now)
        engine::log("DiscountMallScene: no time left to show (%s)", end ? "no current date" : "no end of the event");
    if (m_lblRemainTime) m_lblRemainTime->setString(remainTimeText(end, now));
}
